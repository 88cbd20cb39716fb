/*
 * Stores and reads the MIB compiler's settings in the registry. Most operations build a full key
 * path, then hand a lambda to one helper that opens the key, runs the lambda and turns exceptions
 * into a fallback result, so callers see a default value and not an error. Histories and the user
 * list share one rule for duplicates and for a full list, while fonts are read and written through
 * a single table of values. No settings are cached: every call goes to the store again. The last
 * three readers take complete key paths and bypass the helper.
 */
#include "CompilerSettings.h"

#include <mib/snmptools/snmpreq/SettingsWatch.h>
#include <plat/Registry.h>
#include <plat/SecretBox.h>

#include <cstdio>
#include <functional>

namespace appwindows {
namespace {

// Runs `work` on the opened (created when missing) key; a store that cannot be opened or written
// makes the operation do nothing, reported once per run.
template <class T>
T WithKey(const std::string& path, const std::function<T(plat::Registry&)>& work, T fallback = T())
{
    // Opening the hive, opening the key and the work itself are all inside the try, so an
    // exception derived from std::exception from any of them ends in `fallback`. Callers name T
    // explicitly because it cannot be deduced from a lambda passed as a std::function.
    try {
        plat::Registry reg(plat::Hive::LocalMachine);
        if (!reg.openKey(path, true))
            return fallback;
        return work(reg);
    } catch (const std::exception& e) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "Kelvrin: settings not available: %s\n", e.what());
        }
        return fallback;
    }
}

std::string KeyPath(const std::string& subKey)
{
    // kCompilerKey already ends in a backslash, so `subKey` is given without a leading one; an
    // empty `subKey` means the compiler's own key.
    return kCompilerKey + subKey;
}

// A user name names one sub-key: a separator would reach another key.
bool IsUserKeyName(const std::string& user)
{
    // An empty name is refused too: appended to "User Data\" it would denote the list's key and
    // not a user in it.
    return !user.empty() && user.find('\\') == std::string::npos && user.find('/') == std::string::npos;
}

// The non-empty values "1" to "last" of the open key, in that order.
std::vector<std::string> NonEmptyValues(const plat::Registry& r, int last)
{
    std::vector<std::string> out;
    // Gaps close up in the result: with only "1" and "3" filled, the list has two entries.
    for (int i = 1; i <= last; ++i)
        if (std::string t = r.readString(std::to_string(i)); !t.empty())
            out.push_back(std::move(t));
    return out;
}

std::vector<std::string> NonEmptyKeyNames(const plat::Registry& r)
{
    std::vector<std::string> out;
    for (std::string& n : r.keyNames())
        if (!n.empty())
            out.push_back(std::move(n));
    return out;
}

// The rule of histories and user lists: a known text (exact comparison) changes nothing more; a
// new one is stored by `store`, told whether the list is full, so that it takes the first one's place.
HistoryChange AddToList(const std::vector<std::string>& list, const std::string& text,
                        const std::function<void(bool full)>& store, HistoryLimits limits = {})
{
    // Both flags start false, so a known text returns "nothing changed" without `store` being
    // called.
    HistoryChange change;
    for (const std::string& s : list)
        if (s == text)
            return change;
    change.added = true;
    const int n = static_cast<int>(list.size());
    // With the default limits, 19 or more entries count as full. With kBrowserHistory only exactly
    // 9 do: 9 entries replace the first, while 10 do not.
    change.replacedFirst = limits.replaceOnlyWhenExact ? n == limits.shown : n >= limits.shown;
    store(change.replacedFirst);
    return change;
}

std::string FontKey(const std::string& view)
{
    return KeyPath("Configuration\\" + view + "\\Font");
}

std::string ColorKey(const std::string& view)
{
    return KeyPath("Configuration\\" + view + "\\Color");
}

// The values of a view's font key, in the order they are read and written: a number, a flag or
// (neither) the font's name. A font is stored once every value but the name is there.
struct FontValue {
    const char* name;
    // At most one of the two pointers is set per row, and a row with neither stands for the name.
    std::int32_t StoredFont::*number = nullptr;
    bool StoredFont::*flag = nullptr;
};

// Reading, writing and the completeness check all walk this table, so a new numeric or boolean
// font property needs a field in StoredFont and a row here. Fonts stored before such a row existed
// then count as not stored, because its value is missing.
constexpr FontValue kFontValues[] = {
    {"Charset", &StoredFont::charset},
    {"Color", &StoredFont::color},
    {"Height", &StoredFont::height},
    {"Name"},
    {"Pitch", &StoredFont::pitch},
    {"Size", &StoredFont::size},
    {"fsBold", nullptr, &StoredFont::bold},
    {"fsItalic", nullptr, &StoredFont::italic},
    {"fsUnderline", nullptr, &StoredFont::underline},
    {"fsStrikeOut", nullptr, &StoredFont::strikeOut},
};

} // namespace

std::string ReadKeyValue(const std::string& subKey, const std::string& value)
{
    return WithKey<std::string>(KeyPath(subKey), [&](plat::Registry& r) { return r.readString(value); });
}

void WriteKeyValue(const std::string& subKey, const std::string& value, const std::string& text)
{
    // The result is unused; bool merely gives the helper something to return.
    WithKey<bool>(KeyPath(subKey), [&](plat::Registry& r) {
        r.writeString(value, text);
        return true;
    });
    cvsnmp::SettingsSaved();
}

std::vector<std::string> ReadHistory(const std::string& subKey, HistoryLimits limits)
{
    return WithKey<std::vector<std::string>>(KeyPath(subKey),
                                             [&](plat::Registry& r) { return NonEmptyValues(r, limits.shown); });
}

HistoryChange SaveHistory(const std::string& subKey, const std::string& text, HistoryLimits limits)
{
    const HistoryChange change = WithKey<HistoryChange>(KeyPath(subKey), [&](plat::Registry& r) {
        // One entry more than is shown is read so that "exactly full" can be told from "more than
        // full": for the browser's limit of 9, up to 10 are counted.
        const std::vector<std::string> stored = NonEmptyValues(r, limits.shown + 1);
        // The current value is written even when the text is already in the history; only the
        // numbered entries depend on the check that follows.
        r.writeString(kCurrentValue, text);
        return AddToList(
            stored, text,
            [&](bool full) { r.writeString(full ? std::string("1") : std::to_string(stored.size() + 1), text); },
            limits);
    });
    cvsnmp::SettingsSaved();
    return change;
}

std::vector<std::string> ReadUserNames(const std::string& subKey)
{
    return WithKey<std::vector<std::string>>(KeyPath(subKey), [](plat::Registry& r) { return NonEmptyKeyNames(r); });
}

HistoryChange SaveUserName(const std::string& subKey, const std::string& user)
{
    return WithKey<HistoryChange>(KeyPath(subKey), [&](plat::Registry& r) {
        // The names are taken before anything changes, so the duplicate check and the choice of
        // the user to drop rest on the same list.
        const std::vector<std::string> names = NonEmptyKeyNames(r);
        r.writeString(kUserValue, user);
        // A name that cannot be a sub-key is still remembered as the current user, but gets no
        // sub-key and is reported as not added.
        if (!IsUserKeyName(user))
            return HistoryChange();
        return AddToList(names, user, [&](bool full) {
            // The first user goes with all its values, its passwords included.
            if (full)
                r.deleteKey(names.front());
            r.openKey(user, true);
        });
    });
}

std::optional<StoredUser> ReadUser(const std::string& user)
{
    // nullopt also stands for a name that cannot be a sub-key, so no key is opened or created for
    // it.
    if (!IsUserKeyName(user))
        return std::nullopt;
    return WithKey<std::optional<StoredUser>>(KeyPath(std::string(kUserDataKey) + "\\" + user), [](plat::Registry& r) {
        StoredUser u;
        u.authPassword = plat::openSecret(r.readString(kAuthPasswordValue));
        u.privPassword = plat::openSecret(r.readString(kPrivPasswordValue));
        u.contextEngineId = r.readString("Context Engine ID");
        u.port = r.readString("Port");
        u.authProtocol = r.readString("Auth Protocol");
        u.privProtocol = r.readString("Priv Protocol");
        u.securityLevel = r.readString("Security Level");
        u.contextName = r.readString("Context Name");
        return std::optional<StoredUser>(u);
    });
}

void WriteUserPassword(const std::string& user, const std::string& value, const std::string& plain)
{
    if (!IsUserKeyName(user))
        return;
    // Only the value named by `value` changes; the user's other settings stay as they are.
    WithKey<bool>(KeyPath(std::string(kUserDataKey) + "\\" + user), [&](plat::Registry& r) {
        r.writeString(value, plat::sealSecret(plain));
        return true;
    });
}

void WriteUser(const std::string& user, const StoredUser& u)
{
    if (!IsUserKeyName(user))
        return;
    // Opening creates the sub-key for a new name, and the limit on the number of users is not
    // applied here; that happens in SaveUserName.
    WithKey<bool>(KeyPath(std::string(kUserDataKey) + "\\" + user), [&](plat::Registry& r) {
        r.writeString("UserName", user);
        r.writeString(kAuthPasswordValue, plat::sealSecret(u.authPassword));
        r.writeString(kPrivPasswordValue, plat::sealSecret(u.privPassword));
        r.writeString("Context Engine ID", u.contextEngineId);
        r.writeString("Port", u.port);
        r.writeString("Auth Protocol", u.authProtocol);
        r.writeString("Priv Protocol", u.privProtocol);
        r.writeString("Security Level", u.securityLevel);
        r.writeString("Context Name", u.contextName);
        return true;
    });
}

void DeleteUser(const std::string& user)
{
    if (!IsUserKeyName(user))
        return;
    // The parent key is opened, not the user's own, because the sub-key is deleted by name from
    // its parent. "User" is emptied whichever name it held.
    WithKey<bool>(KeyPath(kUserDataKey), [&](plat::Registry& r) {
        r.deleteKey(user);
        r.writeString(kUserValue, "");
        return true;
    });
}

void WriteHandOver(const std::string& file, const std::string& option)
{
    // The empty sub-key places both values directly in the compiler's key, where
    // ReadHandOverValues looks for them.
    WriteKeyValue("", kInputFileValue, file);
    WriteKeyValue("", kInputOptionValue, option);
}

void ReadHandOverValues(std::string& file, std::string& option)
{
    file = ReadKeyValue("", kInputFileValue);
    option = ReadKeyValue("", kInputOptionValue);
}

std::optional<StoredFont> ReadFontSetting(const std::string& view)
{
    return WithKey<std::optional<StoredFont>>(FontKey(view), [](plat::Registry& r) -> std::optional<StoredFont> {
        // Everything is checked before anything is read, so a partly stored font is never returned
        // mixed with defaults. A missing "Name" does not count as incomplete.
        for (const FontValue& v : kFontValues)
            if ((v.number || v.flag) && !r.valueExists(v.name))
                return std::nullopt; // not stored yet: the designed font stays
        StoredFont f;
        for (const FontValue& v : kFontValues) {
            // `f.*v.number` means `f.*(v.number)`: the row's member pointer selects the field of
            // `f` to fill.
            if (v.number)
                f.*v.number = r.readInteger(v.name);
            else if (v.flag)
                f.*v.flag = r.readBool(v.name);
            else
                f.name = r.readString(v.name);
        }
        return f;
    });
}

void WriteFontSetting(const std::string& view, const StoredFont& f)
{
    WithKey<bool>(FontKey(view), [&](plat::Registry& r) {
        // Writing every row is what lets the next ReadFontSetting find the font complete.
        for (const FontValue& v : kFontValues) {
            if (v.number)
                r.writeInteger(v.name, f.*v.number);
            else if (v.flag)
                r.writeBool(v.name, f.*v.flag);
            else
                r.writeString(v.name, f.name);
        }
        return true;
    });
}

std::optional<std::int32_t> ReadColorSetting(const std::string& view)
{
    return WithKey<std::optional<std::int32_t>>(ColorKey(view), [](plat::Registry& r) -> std::optional<std::int32_t> {
        // The check separates "no colour stored" from a stored colour of 0. This "Color" lies in
        // the view's Color key, apart from the font's own "Color" value in its Font key.
        if (!r.valueExists("Color"))
            return std::nullopt;
        return r.readInteger("Color");
    });
}

void WriteColorSetting(const std::string& view, std::int32_t color)
{
    WithKey<bool>(ColorKey(view), [&](plat::Registry& r) {
        r.writeInteger("Color", color);
        return true;
    });
}

std::string ReadBrowserProgram()
{
    // The key constant is already a complete path, so KeyPath must not be applied to it; the same
    // holds for the two readers below.
    return plat::regReadString(plat::Hive::LocalMachine, kBrowserExePathKey, kExecutePathValue);
}

std::string ReadHomePage()
{
    return plat::regReadString(plat::Hive::LocalMachine, kHomePageKey, kHomePageValue);
}

std::string ReadOidTableCode()
{
    return plat::regReadString(plat::Hive::LocalMachine, kOidTableKey, kOidTableCodeValue, kOidTableCodeDefault);
}

} // namespace appwindows
