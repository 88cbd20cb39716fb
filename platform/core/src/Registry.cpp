/*
 * Keeps a registry of keys and typed values in text files. RegistryData is the parsed content of
 * one store, RegistryFile reads it through a process-wide cache and changes it under a file lock,
 * and Registry offers the view of one hive with a current key. Reads look in the per-user store
 * first and then in the machine store; changes go to the per-user store, where removal marks hide
 * what the machine store still holds. A Registry made for a single file has just that one layer.
 */
#include "plat/Registry.h"

#include <plat/Paths.h>
#include <plat/TestHooks.h>
#include <plat/Text.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// True when `path` lies strictly below `parent`.
bool isBelow(std::string_view path, std::string_view parent)
{
    // The character after the parent must be a backslash, so "A\B" lies below "A" but "AB" does
    // not, and "A\" alone is too short.
    return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
           sameText(path.substr(0, parent.size()), parent);
}

// The counterpart of readQuoted. Line breaks must be escaped, since parse cuts the text into lines
// before it looks at quotes. Bytes from 0x80 up pass unchanged, which keeps UTF-8 readable.
std::string escape(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    for (unsigned char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += fmt::format("\\x{:02x}", c);
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

// Reads a quoted string starting at s[pos] == '"'; leaves pos after the closing quote.
bool readQuoted(std::string_view s, std::size_t& pos, std::string& out)
{
    // False means a missing quote, an unknown escape or a cut-off one; `out` may then hold the
    // part read so far.
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= s.size())
            return false;
        char e = s[pos++];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Exactly two digits belong to the escape: \x41 is 4 * 16 + 1 = 65, the letter A.
            if (pos + 2 > s.size())
                return false;
            int hi = hexDigit(s[pos]), lo = hexDigit(s[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

std::string hiveFree(std::string_view path)
{
    return normalizeKeyPath(path);
}

// Key paths are written between the brackets unescaped, unlike value names, so a line break in one
// would damage the store's lines.
void checkKeyName(std::string_view path)
{
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            throw RegistryError(fmt::format("invalid character in key name \"{}\"", escape(path)));
}

// Writes the store file atomically. ORV_REGISTRY_WRITE_STALL (a test hook) lets tests stop a writer
// half way through the temporary file, to show that a writer killed there leaves the old content.
void writeStore(const std::string& path, const std::string& content, mode_t createMode)
{
    std::string dir = path.substr(0, path.find_last_of('/'));
    if (!dir.empty())
        makeDirs(dir);
    PendingFile file(path, FileMode{createMode, false});
    if (const char* stall = testHook("ORV_REGISTRY_WRITE_STALL"); stall && *stall == '1') {
        file.write(std::string_view(content).substr(0, content.size() / 2));
        file.sync();
        ::write(STDERR_FILENO, "registry: write stalled\n", 24);
        for (;;)
            ::pause();
    }
    if (!file.write(content) || !file.commit())
        throw RegistryError(file.error());
}

} // namespace

const char* hiveName(Hive hive)
{
    return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Brings a path to the form without hive, with single backslashes and none at the ends:
// "/HKLM//Software/App/" becomes "Software\App". A hive name counts only as a whole first part, so
// "HKLMX\A" stays as it is.
std::string normalizeKeyPath(std::string_view path)
{
    std::string out;
    for (char c : path) {
        if (c == '/')
            c = '\\';
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    for (const char* hive : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKLM", "HKCU"}) {
        std::string_view h(hive);
        if (out.size() >= h.size() && sameText(std::string_view(out).substr(0, h.size()), h) &&
            (out.size() == h.size() || out[h.size()] == '\\')) {
            // The extra one is the backslash after the hive. A path that is just the hive has
            // none, so the length is capped and the result is empty.
            out.erase(0, std::min(out.size(), h.size() + 1));
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// RegistryData

RegistryData RegistryData::parse(std::string_view text)
{
    RegistryData data;
    Key* current = nullptr;
    // Values are found by a scan of their key while it has few, and through an index by name in
    // lower case once it has many: a store of many keys and values is read in linear time.
    constexpr std::size_t kIndexFrom = 16;
    // The outer index is the key's position in keys_, because a pointer to the key would not
    // survive the vector growing.
    std::unordered_map<std::size_t, std::unordered_map<std::string, std::size_t>> valueIndex;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const char* what) { throw RegistryError(fmt::format("line {}: {}", lineNo, what)); };
    // Editors on other systems start a UTF-8 file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimmed(line, " \t");
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2)
                fail("key line without closing ]");
            std::string_view inner = line.substr(1, line.size() - 2);
            bool deleted = !inner.empty() && inner.front() == '-';
            if (deleted)
                inner.remove_prefix(1);
            std::string path = normalizeKeyPath(inner);
            // Keep the hive in the stored path.
            std::string_view hive =
                sameText(inner.substr(0, std::min<std::size_t>(inner.size(), 17)), "HKEY_CURRENT_USER")
                    ? "HKEY_CURRENT_USER"
                    : "HKEY_LOCAL_MACHINE";
            std::string full = path.empty() ? std::string(hive) : std::string(hive) + "\\" + path;
            // `current` points into keys_ and holds until the next key is added, which happens
            // here alone, where it is set anew.
            current = &data.ensureKey(full);
            // A [-key] line for a key that already has values from earlier lines leaves it live,
            // so a key never has both the mark and values.
            if (deleted && current->values.empty())
                current->deleted = true;
            continue;
        }
        if (!current)
            fail("value outside a key");
        std::string name;
        std::size_t p = 0;
        // An @ leaves the name empty. serialize writes the empty name back as @.
        if (line.front() == '@') {
            p = 1;
        } else if (!readQuoted(line, p, name)) {
            fail("bad value name");
        }
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        if (p >= line.size() || line[p] != '=')
            fail("missing = after the value name");
        ++p;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        std::string_view rest = line.substr(p);
        std::optional<RegValue> value;
        // An empty optional is a removal mark: it is stored under its name and hides the machine
        // store's value.
        if (rest == "-") {
            value = std::nullopt;
        } else if (!rest.empty() && rest.front() == '"') {
            std::string s;
            std::size_t q = 0;
            // Text after the closing quote makes the line invalid.
            if (!readQuoted(rest, q, s) || q != rest.size())
                fail("bad string value");
            value = RegValue::string(std::move(s));
        } else if (rest.substr(0, 6) == "dword:") {
            std::string_view digits = rest.substr(6);
            // Eight hex digits are the most that fit in 32 bits, so the sum below cannot overflow:
            // "dword:0000001f" gives 1 * 16 + 15 = 31.
            if (digits.empty() || digits.size() > 8)
                fail("bad dword value");
            std::uint32_t n = 0;
            for (char c : digits) {
                int d = hexDigit(c);
                if (d < 0)
                    fail("bad dword value");
                n = n * 16 + static_cast<std::uint32_t>(d);
            }
            value = RegValue{RegValue::Type::Integer, {}, n};
        } else if (rest.substr(0, 4) == "hex:") {
            std::string bytes;
            std::string_view h = rest.substr(4);
            std::size_t i = 0;
            // Takes pairs of digits with single commas between them: "0a,ff" is two bytes, and
            // nothing at all is an empty value. A comma must be followed by another pair.
            while (i < h.size()) {
                if (i + 2 > h.size())
                    fail("bad hex value");
                int hi = hexDigit(h[i]), lo = hexDigit(h[i + 1]);
                if (hi < 0 || lo < 0)
                    fail("bad hex value");
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                if (i < h.size()) {
                    if (h[i] != ',')
                        fail("bad hex value");
                    ++i;
                    if (i == h.size())
                        fail("bad hex value");
                }
            }
            value = RegValue::binary(std::move(bytes));
        } else {
            fail("unknown value type");
        }
        // A value line under a [-key] makes the key live again.
        if (current->deleted)
            current->deleted = false;
        auto& values = current->values;
        if (values.size() < kIndexFrom) {
            // A name that comes twice, in whatever case, keeps its first place and spelling and
            // takes the later value.
            auto same =
                std::find_if(values.begin(), values.end(), [&](const auto& v) { return sameText(v.first, name); });
            if (same != values.end())
                same->second = std::move(value);
            else
                values.emplace_back(std::move(name), std::move(value));
            continue;
        }
        auto& index = valueIndex[static_cast<std::size_t>(current - data.keys_.data())];
        // An empty index has not been built yet. At the key's 17th value line at the earliest the
        // 16 values present are entered, and from then on each new one is added along with its
        // value.
        if (index.empty())
            for (std::size_t i = 0; i < values.size(); ++i)
                index.try_emplace(lowerText(values[i].first), i);
        // values.size() is the position the new value gets if the name is new. If it is known, the
        // slot keeps the old position.
        auto [slot, added] = index.try_emplace(lowerText(name), values.size());
        if (added)
            values.emplace_back(std::move(name), std::move(value));
        else
            values[slot->second].second = std::move(value);
    }
    return data;
}

// Writes what parse reads back, with keys and values in their stored order. Comment lines of the
// file that was read are not part of the data, so they are gone after a rewrite.
std::string RegistryData::serialize() const
{
    std::string out = "; Orvanto registry store\n";
    for (const Key& key : keys_) {
        out += fmt::format("\n[{}{}]\n", key.deleted ? "-" : "", key.path);
        for (const auto& [name, value] : key.values) {
            if (name.empty())
                out += '@';
            else
                out.append(1, '"').append(escape(name)).append(1, '"');
            out += '=';
            if (!value) {
                out += '-';
            } else if (value->type == RegValue::Type::String) {
                out.append(1, '"').append(escape(value->text)).append(1, '"');
            } else if (value->type == RegValue::Type::Integer) {
                out += fmt::format("dword:{:08x}", value->number);
            } else {
                out += "hex:";
                for (std::size_t i = 0; i < value->text.size(); ++i)
                    out += fmt::format("{}{:02x}", i ? "," : "", static_cast<unsigned char>(value->text[i]));
            }
            out += '\n';
        }
    }
    return out;
}

// Finds the key in any case of letters, including one that carries a removal mark, so callers
// check `deleted` themselves. The pointer holds until keys are added or removed.
RegistryData::Key* RegistryData::findKey(std::string_view fullPath)
{
    auto it = index_.find(lowerText(std::string(fullPath)));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

const RegistryData::Key* RegistryData::findKey(std::string_view fullPath) const
{
    auto it = index_.find(lowerText(std::string(fullPath)));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

// Returns the key, making it if needed, and lifts its removal mark; a caller that wants the mark
// sets it afterwards. Parents are not created, since hasKey takes a key as present when something
// lies below it. The reference holds until the next key is added.
RegistryData::Key& RegistryData::ensureKey(std::string_view fullPath)
{
    // The index gets the position that push_back fills below, so both must happen together.
    auto [it, added] = index_.try_emplace(lowerText(std::string(fullPath)), keys_.size());
    if (!added) {
        Key& k = keys_[it->second];
        k.deleted = false;
        return k;
    }
    keys_.push_back(Key{std::string(fullPath), false, {}});
    return keys_.back();
}

void RegistryData::removeTree(std::string_view fullPath)
{
    std::erase_if(keys_, [&](const Key& k) { return sameText(k.path, fullPath) || isBelow(k.path, fullPath); });
    // Erasing moves the later keys forward, so the stored positions no longer fit.
    reindex();
}

void RegistryData::reindex()
{
    index_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i)
        index_.emplace(lowerText(keys_[i].path), i);
}

// There are three answers: null when the key has no such name, a pointer to an empty optional when
// the value is marked as removed, and a pointer to the value itself.
const std::optional<RegValue>* RegistryData::findValue(const Key& key, std::string_view name)
{
    for (const auto& [n, v] : key.values)
        if (sameText(n, name))
            return &v;
    return nullptr;
}

// Passing nullopt stores a removal mark and does not erase the entry. An existing entry keeps the
// spelling of its name.
void RegistryData::setValue(Key& key, std::string_view name, std::optional<RegValue> value)
{
    for (auto& [n, v] : key.values) {
        if (sameText(n, name)) {
            v = std::move(value);
            return;
        }
    }
    key.values.emplace_back(std::string(name), std::move(value));
}

// ---------------------------------------------------------------------------------------------
// RegistryFile

RegistryFile::RegistryFile(std::string path, unsigned createMode) : path_(std::move(path)), createMode_(createMode) {}

// The reason must not be empty: an empty refusal_ is how the other methods tell a usable store.
RegistryFile RegistryFile::refused(std::string reason)
{
    RegistryFile file({});
    file.refusal_ = std::move(reason);
    return file;
}

bool RegistryFile::exists() const
{
    return refusal_.empty() && fileExists(path_);
}

namespace {

// What this process last read of each store file. A store is parsed once and parsed again only
// when its content changes: an unchanged (inode, size, time) is trusted once the time stamp is old
// enough to show a change; a younger file is read again and its bytes compared by size and hash.
struct ParsedStore {
    std::string stamp;
    // While this is false an equal stamp proves nothing and the bytes are read again.
    bool stable = false;
    std::size_t size = 0;
    std::size_t hash = 0;
    // Readers share this snapshot and may hold it after the cache has moved on to newer content,
    // so it is const and gets replaced, not changed.
    std::shared_ptr<const RegistryData> data;
    std::string error; // the file's damage, when it could not be parsed
};

// Guards parsedStores and the set of paths in removeDeadWritersFilesOnce.
std::mutex& storesMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<std::string, ParsedStore>& parsedStores()
{
    static std::unordered_map<std::string, ParsedStore> stores;
    return stores;
}

std::string stampOf(const struct stat& st)
{
    return fmt::format("{}:{}:{}:{}", st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::size_t hashOf(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

// Guards the reporter and the set of messages already reported.
std::mutex& reportMutex()
{
    static std::mutex m;
    return m;
}

RegistryReporter& reporter()
{
    static RegistryReporter r = [](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    };
    return r;
}

// Tells the user about a store that cannot be used, once per process and problem.
void reportOnce(const std::string& message)
{
    static std::unordered_set<std::string> reported;
    RegistryReporter report;
    {
        std::lock_guard lock(reportMutex());
        if (!reported.insert(message).second)
            return;
        // The reporter is copied and called after the lock is released, so it can report a problem
        // or set another reporter without blocking on this mutex.
        report = reporter();
    }
    if (report)
        report(message);
}

} // namespace

void reportRegistryProblem(const std::string& problem)
{
    reportOnce(problem);
}

RegistryReporter setRegistryReporter(RegistryReporter report)
{
    std::lock_guard lock(reportMutex());
    // The earlier reporter goes back to the caller, who can put it in place again.
    return std::exchange(reporter(), std::move(report));
}

namespace {

// The temporary files "<store>.tmp<pid>" (or ".tmp<pid>.<n>") of writers that died midway, removed
// the first time this process reads the store: a writer killed while it wrote leaves its
// temporary file, and a program that only reads would otherwise keep it for good. A file of a
// process that still runs is its writer's (kept); a pid that came back to life as another
// process keeps a leftover until the next write, which clears it under the store's lock.
void removeDeadWritersFilesOnce(const std::string& path)
{
    static std::unordered_set<std::string> cleaned;
    {
        std::lock_guard lock(storesMutex());
        if (!cleaned.insert(path).second)
            return;
    }
    const std::size_t slash = path.find_last_of('/');
    // "/a/b.reg" gives "/a", "/b.reg" gives "/", and a bare "b.reg" gives the current directory.
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    plat::removeDeadWritersFiles(fd, path.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp");
    ::close(fd);
}

} // namespace

// Returns the store's content as a shared snapshot. A store that does not exist is simply empty;
// one that is refused, unreadable or damaged is reported once but throws on each call.
std::shared_ptr<const RegistryData> RegistryFile::data() const
{
    if (refusal_.empty())
        removeDeadWritersFilesOnce(path_);
    if (!refusal_.empty()) {
        reportOnce(refusal_);
        throw RegistryError(refusal_);
    }
    // A link in place of the store is not followed: it is refused below as a file that cannot be
    // read, whatever it points at.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 && errno == ENOENT) {
        std::lock_guard lock(storesMutex());
        // Forgetting the old content makes a store that appears again later be read as new.
        parsedStores().erase(path_);
        return std::make_shared<RegistryData>();
    }
    // The stamp is from before the read. If the file is replaced in between, the new bytes are
    // kept under the old stamp, and the next call sees a different one and reads again.
    const std::string stamp = stampOf(st);
    std::string problem;
    {
        // Held through reading and parsing, so two threads do not parse the same store side by
        // side.
        std::lock_guard lock(storesMutex());
        ParsedStore& known = parsedStores()[path_];
        std::string text;
        if (known.stable && known.stamp == stamp && (known.data || !known.error.empty())) {
            // Unchanged since it was read.
        } else if (!readFile(path_, text, &problem)) {
            // This ends the life of what `known` refers to. The problem text is what keeps the
            // code below from using it.
            parsedStores().erase(path_);
        } else {
            const std::size_t hash = hashOf(text);
            // Equal bytes under a new stamp keep the earlier result, be it data or error, and
            // spare the parse.
            if (!(known.size == text.size() && known.hash == hash && (known.data || !known.error.empty()))) {
                known.size = text.size();
                known.hash = hash;
                known.data.reset();
                known.error.clear();
                try {
                    known.data = std::make_shared<RegistryData>(RegistryData::parse(text));
                } catch (const RegistryError& e) {
                    known.error = fmt::format("{}: {}", path_, e.what());
                }
            }
            known.stamp = stamp;
            known.stable = stableStamp(st);
        }
        if (problem.empty()) {
            if (known.data)
                return known.data;
            problem = known.error;
        }
    }
    // Reported with storesMutex released, since a reporter may itself want to read a store.
    reportOnce(problem);
    throw RegistryError(problem);
}

// Reads, changes and writes the store as one step against other writers, threads or processes. If
// `change` throws, the file stays as it was. `change` must not call modify for the same store: the
// inner call opens the lock file anew and would wait for the outer one forever.
void RegistryFile::modify(const std::function<void(RegistryData&)>& change)
{
    if (!refusal_.empty()) {
        reportOnce(refusal_);
        throw RegistryError(refusal_);
    }
    std::string dir = path_.substr(0, path_.find_last_of('/'));
    if (!dir.empty())
        makeDirs(dir);
    // The lock needs a file of its own: the store itself is replaced by each write, and a lock on
    // the old file would not hold off a writer that opens the new one.
    std::string lockPath = path_ + ".lock";
    // The lock file is made as the store is (the per-user store's is its user's alone).
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(createMode_));
    if (lockFd < 0)
        throw RegistryError(fmt::format("cannot lock {}: {}", path_, std::strerror(errno)));
    // With 0600 no bits for group or others are set, so the mode is enforced on an existing lock
    // file too. With 0644 the test gives 044 and the file is left alone.
    if ((createMode_ & 077) == 0)
        ::fchmod(lockFd, static_cast<mode_t>(createMode_)); // one an earlier version made open to others
    // Closing the descriptor gives up the lock, so each way out of the function, exceptions
    // included, lets the next writer in.
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lockFd};
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR)
            throw RegistryError(fmt::format("cannot lock {}: {}", path_, std::strerror(errno)));
    }
    // Under the lock no other writer is at work: a temporary file left here is from a writer that
    // died midway.
    if (DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str())) {
        std::string prefix = path_.substr(path_.find_last_of('/') + 1) + ".tmp";
        while (dirent* e = ::readdir(d))
            if (std::string_view(e->d_name).substr(0, prefix.size()) == prefix)
                ::unlinkat(::dirfd(d), e->d_name, 0);
        ::closedir(d);
    }
    // Read under the lock, so no other writer's change is lost. The data is copied because the
    // snapshot is shared with readers. A damaged store throws here and is therefore not
    // overwritten.
    RegistryData fresh = *data();
    change(fresh);
    const std::string text = fresh.serialize();
    writeStore(path_, text, static_cast<mode_t>(createMode_));
    // What was just written is what the next read finds, unless another writer comes first: the
    // next read compares the file's bytes with these before it takes them.
    std::lock_guard lock(storesMutex());
    ParsedStore& known = parsedStores()[path_];
    // The stamp stays empty and `stable` false, which makes the next data() read the file and
    // compare its size and hash. If they match, the parse is spared.
    known = ParsedStore{};
    known.size = text.size();
    known.hash = hashOf(text);
    known.data = std::make_shared<RegistryData>(std::move(fresh));
}

std::string machineStorePath()
{
    return rootDir() + "/etc/registry.reg";
}

std::string userStorePath()
{
    return userDir() + "/registry.reg";
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

// The per-user store, or a store that refuses every use when the per-user folder may not be used.
std::unique_ptr<RegistryFile> userStore()
{
    // The error is kept inside the store and not thrown, so a Registry can still be built and give
    // the machine store's values.
    try {
        return std::make_unique<RegistryFile>(userStorePath(), 0600);
    } catch (const std::exception& e) {
        return std::make_unique<RegistryFile>(RegistryFile::refused(e.what()));
    }
}

} // namespace

// Tries a read and returns the reason it failed, or an empty string if the per-user store is
// usable. A failure is also reported, as with other reads.
std::string userStoreProblem()
{
    try {
        userStore()->data();
        return {};
    } catch (const RegistryError& e) {
        return e.what();
    }
}

Registry::Registry(Hive root)
    : root_(root), user_(userStore()), machine_(std::make_unique<RegistryFile>(machineStorePath()))
{}

// Leaves machine_ null. layers then returns one entry, and deletions erase without leaving marks.
Registry::Registry(Hive root, std::string singleStoreFile)
    : root_(root), user_(std::make_unique<RegistryFile>(std::move(singleStoreFile)))
{}

Registry::~Registry() = default;
Registry::Registry(Registry&&) noexcept = default;
Registry& Registry::operator=(Registry&&) noexcept = default;

void Registry::setRootKey(Hive root)
{
    root_ = root;
    // The current key is a path below the old root, so it cannot stay open.
    closeKey();
}

// With "Software\App" open, "Sub" leads to "Software\App\Sub", "\Other" to "Other", and an empty
// path to the open key itself, each behind the hive's name. A hive named in the path is dropped:
// root_ decides. Control characters in the result throw.
std::string Registry::fullPath(std::string_view path) const
{
    bool absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
    std::string rel = hiveFree(path);
    std::string key = absolute || current_.empty() ? rel : (rel.empty() ? current_ : current_ + "\\" + rel);
    checkKeyName(key);
    return key.empty() ? std::string(hiveName(root_)) : std::string(hiveName(root_)) + "\\" + key;
}

// The first entry is the overlay and the second, if present, the machine store; the callers rely
// on that order. Trouble with the machine store, or with a single store, is passed on as an
// exception.
std::vector<std::shared_ptr<const RegistryData>> Registry::layers() const
{
    std::vector<std::shared_ptr<const RegistryData>> out;
    if (!machine_) {
        out.push_back(user_->data());
        return out;
    }
    // A per-user store that cannot be used (damaged, unreadable, in a folder open to others) has
    // been reported; it hides nothing: the installation's own values still apply.
    try {
        out.push_back(user_->data());
    } catch (const RegistryError& e) {
        reportOnce(e.what());
        static const auto none = std::make_shared<const RegistryData>();
        // The empty layer keeps the overlay at position 0, so the machine store does not slip into
        // its place.
        out.push_back(none);
    }
    out.push_back(machine_->data());
    return out;
}

namespace {

// Hidden in a lower layer by a [-key] of the overlay on the key or one of its parents.
bool hiddenBy(const RegistryData& overlay, std::string_view full)
{
    for (const auto& k : overlay.keys())
        if (k.deleted && (sameText(k.path, full) || isBelow(full, k.path)))
            return true;
    return false;
}

// A key also exists through keys below it: a stored "H\A\B" is enough for "H\A". Keys with a
// removal mark do not count.
bool hasKey(const RegistryData& data, std::string_view full)
{
    for (const auto& k : data.keys())
        if (!k.deleted && (sameText(k.path, full) || isBelow(k.path, full)))
            return true;
    return false;
}

} // namespace

bool Registry::keyExists(std::string_view path) const
{
    std::string full = fullPath(path);
    // The root exists even when the stores are empty.
    if (full == hiveName(root_))
        return true;
    auto ls = layers();
    if (hasKey(*ls[0], full))
        return true;
    return ls.size() > 1 && !hiddenBy(*ls[0], full) && hasKey(*ls[1], full);
}

// On failure the key that was open stays open. A missing key is created in the per-user store, and
// a failure to write it comes back as false, whereas an invalid name or an unusable machine store
// throws.
bool Registry::openKey(std::string_view path, bool canCreate)
{
    std::string full = fullPath(path);
    if (!keyExists(path)) {
        if (!canCreate)
            return false;
        try {
            user_->modify([&](RegistryData& d) { d.ensureKey(full); });
        } catch (const RegistryError&) {
            return false;
        }
    }
    std::string_view rest(full);
    // current_ is kept without the hive. For the root itself there is no backslash to cut:
    // "HKEY_LOCAL_MACHINE" has 18 characters, 19 are asked for, and the smaller number leaves an
    // empty path.
    rest.remove_prefix(std::min(rest.size(), std::strlen(hiveName(root_)) + 1));
    current_ = std::string(rest);
    open_ = true;
    readOnly_ = false;
    return true;
}

bool Registry::openKeyReadOnly(std::string_view path)
{
    if (!openKey(path, false))
        return false;
    readOnly_ = true;
    return true;
}

void Registry::closeKey()
{
    current_.clear();
    open_ = false;
    readOnly_ = false;
}

// Returns the overlay's value if it has an entry for the name, otherwise the machine store's. A
// value that is absent and one that is marked as removed look the same to the caller.
std::optional<RegValue> Registry::readValue(std::string_view name) const
{
    std::string full = fullPath({});
    auto ls = layers();
    if (const auto* k = ls[0]->findKey(full); k && !k->deleted) {
        if (const auto* v = RegistryData::findValue(*k, name))
            return *v; // a removed value stays removed
    }
    // A [-key] on this key or a parent cuts off the machine store's values as a whole, without a
    // mark for each.
    if (ls.size() > 1 && !hiddenBy(*ls[0], full)) {
        if (const auto* k = ls[1]->findKey(full)) {
            if (const auto* v = RegistryData::findValue(*k, name))
                return *v;
        }
    }
    return std::nullopt;
}

bool Registry::valueExists(std::string_view name) const
{
    return readValue(name).has_value();
}

// A missing value reads as an empty string, a value of another type throws. readBinary does the
// same, while readInteger throws in both cases.
std::string Registry::readString(std::string_view name) const
{
    auto v = readValue(name);
    if (!v)
        return {};
    if (v->type != RegValue::Type::String)
        throw RegistryError(fmt::format("Invalid data type for '{}'", name));
    return v->text;
}

std::int32_t Registry::readInteger(std::string_view name) const
{
    auto v = readValue(name);
    if (!v || v->type != RegValue::Type::Integer)
        throw RegistryError(fmt::format("Invalid data type for '{}'", name));
    // Numbers are stored unsigned, and the cast restores the sign: ffffffff in the store reads as
    // -1.
    return static_cast<std::int32_t>(v->number);
}

bool Registry::readBool(std::string_view name) const
{
    return readInteger(name) != 0;
}

std::string Registry::readBinary(std::string_view name) const
{
    auto v = readValue(name);
    if (!v)
        return {};
    if (v->type != RegValue::Type::Binary)
        throw RegistryError(fmt::format("Invalid data type for '{}'", name));
    return v->text;
}

// The write and delete methods call this before they touch a store.
void Registry::requireWritable() const
{
    if (readOnly_)
        throw RegistryError("Failed to set data: the key is open for reading only");
}

void Registry::writeString(std::string_view name, const std::string& value)
{
    requireWritable();
    std::string full = fullPath({});
    // Writes go to user_ even if the value so far came from the machine store, which this class
    // does not modify. The new value then covers the old one.
    user_->modify([&](RegistryData& d) { RegistryData::setValue(d.ensureKey(full), name, RegValue::string(value)); });
}

void Registry::writeInteger(std::string_view name, std::int32_t value)
{
    requireWritable();
    std::string full = fullPath({});
    user_->modify([&](RegistryData& d) { RegistryData::setValue(d.ensureKey(full), name, RegValue::integer(value)); });
}

void Registry::writeBool(std::string_view name, bool value)
{
    writeInteger(name, value ? 1 : 0);
}

void Registry::writeBinary(std::string_view name, const std::string& bytes)
{
    requireWritable();
    std::string full = fullPath({});
    user_->modify([&](RegistryData& d) { RegistryData::setValue(d.ensureKey(full), name, RegValue::binary(bytes)); });
}

// False means there was no visible value to delete, and nothing is written then.
bool Registry::deleteValue(std::string_view name)
{
    requireWritable();
    if (!valueExists(name))
        return false;
    std::string full = fullPath({});
    // Simply erasing the overlay's entry would let a machine value of the same name show again, so
    // in that case a removal mark takes its place. Without one below, the entry is erased and
    // leaves no trace.
    bool inMachine = false;
    if (machine_) {
        auto m = machine_->data();
        if (const auto* k = m->findKey(full))
            inMachine = RegistryData::findValue(*k, name) != nullptr;
    }
    user_->modify([&](RegistryData& d) {
        RegistryData::Key& k = d.ensureKey(full);
        if (inMachine) {
            RegistryData::setValue(k, name, std::nullopt);
        } else {
            std::erase_if(k.values, [&](const auto& v) { return sameText(v.first, name); });
        }
    });
    return true;
}

// Works as deleteValue does, for a key with all that lies below it.
bool Registry::deleteKey(std::string_view path)
{
    requireWritable();
    if (!keyExists(path))
        return false;
    std::string full = fullPath(path);
    bool inMachine = machine_ && hasKey(*machine_->data(), full);
    user_->modify([&](RegistryData& d) {
        // The tree goes first, so the key made again for the mark is empty. That single mark also
        // hides the machine store's keys further down.
        d.removeTree(full);
        if (inMachine)
            d.ensureKey(full).deleted = true;
    });
    return true;
}

// Lists the overlay's names first and then those the machine store adds, each once whatever its
// case.
std::vector<std::string> Registry::valueNames() const
{
    std::string full = fullPath({});
    std::vector<std::string> names;
    // Names with a removal mark are collected too, so that `seen` skips them when they turn up in
    // the machine store.
    std::vector<std::string> removed;
    auto seen = [&](std::string_view n) {
        for (auto& x : names)
            if (sameText(x, n))
                return true;
        for (auto& x : removed)
            if (sameText(x, n))
                return true;
        return false;
    };
    auto ls = layers();
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (i > 0 && hiddenBy(*ls[0], full))
            break;
        const auto* k = ls[i]->findKey(full);
        if (!k || k->deleted)
            continue;
        for (const auto& [n, v] : k->values) {
            if (seen(n))
                continue;
            (v ? names : removed).push_back(n);
        }
    }
    return names;
}

// Names the direct children, including those known only through deeper keys: below "H\A" the key
// "H\A\B\C" yields "B".
std::vector<std::string> Registry::keyNames() const
{
    std::string full = fullPath({});
    std::vector<std::string> names;
    auto ls = layers();
    for (std::size_t i = 0; i < ls.size(); ++i) {
        for (const auto& k : ls[i]->keys()) {
            if (k.deleted || !isBelow(k.path, full))
                continue;
            // isBelow has made sure that a backslash and at least one more character follow the
            // parent.
            std::string_view rest = std::string_view(k.path).substr(full.size() + 1);
            std::string child(rest.substr(0, rest.find('\\')));
            std::string childFull = full + "\\" + child;
            // Tested for the child and not the stored key, so a mark on the child or above it
            // drops the child, while a mark deeper down does not.
            if (i > 0 && hiddenBy(*ls[0], childFull))
                continue;
            bool dup = false;
            for (auto& n : names)
                dup = dup || sameText(n, child);
            if (!dup)
                names.push_back(child);
        }
    }
    return names;
}

// Gives `def` for a missing key or value, a value of another type, an invalid key name or a store
// that cannot be used. A stored empty string is returned as such. Each call builds its own
// Registry, but the parsed stores come from the shared cache.
std::string regReadString(Hive hive, std::string_view key, std::string_view name, const std::string& def)
{
    try {
        Registry reg(hive);
        if (!reg.openKeyReadOnly(key))
            return def;
        // readValue lets the type be tested here, where readString would throw.
        auto v = reg.readValue(name);
        return v && v->type == RegValue::Type::String ? v->text : def;
    } catch (const RegistryError&) {
        return def;
    }
}

// Creates the key if needed. openKey reports a failed creation just as false, so the exception is
// raised here, with the key's name.
void regWriteString(Hive hive, std::string_view key, std::string_view name, const std::string& value)
{
    Registry reg(hive);
    if (!reg.openKey(key, true))
        throw RegistryError(fmt::format("cannot open key {}", key));
    reg.writeString(name, value);
}

} // namespace plat
