/*
 * Prepares the surroundings in which a test starts programs: environment variables, temporary
 * folders, stored settings and a fresh database. The environment belongs to the whole process, so
 * the objects here set it when constructed and change it back or clear it when destroyed, and only
 * one installation can be in force at a time. The helpers store settings, spoil the store or run a
 * program on top of a living installation.
 */
#include "Installation.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/WindowDirectory.h>

#include <cstdlib>

#include <sys/stat.h>

namespace appwindows::testing {

namespace {

constexpr const char* kFixedTimeoutHook = "ORV_FIXED_TIMEOUT";

void SetFixedTimeouts(const std::optional<std::string>& seconds)
{
    // No value and an empty one both remove the variable, so a variable that was set but empty
    // comes back as unset.
    if (seconds && !seconds->empty())
        ::setenv(kFixedTimeoutHook, seconds->c_str(), 1);
    else
        ::unsetenv(kFixedTimeoutHook);
}

} // namespace

FixedTimeouts::FixedTimeouts(const std::string& seconds)
{
    // The old value is copied into a string before the variable changes, as the pointer from
    // getenv may not outlive a setenv.
    if (const char* now = std::getenv(kFixedTimeoutHook))
        before_ = now;
    SetFixedTimeouts(seconds);
}

FixedTimeouts::~FixedTimeouts()
{
    SetFixedTimeouts(before_);
}

Installation::Installation()
{
    SetFixedTimeouts("60");
    ::setenv("ORV_ROOT", tmp.file("root").c_str(), 1);
    ::setenv("ORV_USER_DIR", tmp.file("user").c_str(), 1);
    ::setenv("ORV_RUNTIME_DIR", tmp.file("run").c_str(), 1);
    plat::makeDirs(tmp.file("root/etc"));
    fresh = std::make_unique<mibctest::FreshDatabase>();
    // The path must be stored before the look-up below, so that the look-up finds the fresh
    // database's folder.
    plat::regWriteString(plat::Hive::LocalMachine, mibdb::kExePathKey, mibdb::kExePathValue, fresh->dir.path());
    mibdb::GetDatabasePaths();
}

Installation::~Installation()
{
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
    ::unsetenv("ORV_RUNTIME_DIR");
    // Clears the time-out instead of restoring one. A FixedTimeouts made during the installation
    // puts "60" back, so it has to end first.
    SetFixedTimeouts(std::nullopt);
}

std::string Installation::mib(const std::string& name)
{
    // IANAifType-MIB is taken from iana/, IF-MIB from ietf/.
    return orvtest::sourceDir() + "/tests/data/mibs/" + (name.rfind("IANA", 0) == 0 ? "iana/" : "ietf/") + name;
}

void StoreSnmpSettings(const SnmpSettings& s)
{
    appwindows::WriteKeyValue(appwindows::kAgentIpKey, "0", "127.0.0.1");
    appwindows::WriteKeyValue(appwindows::kReadCommunityKey, "0", s.community);
    appwindows::WriteKeyValue(appwindows::kUserDataKey, appwindows::kVersionValue, s.version);
    appwindows::WriteKeyValue(appwindows::kUserDataKey, appwindows::kUserValue, s.user);
    // The user must be a valid pointer; an empty text means no user, and no per-user values are
    // written.
    if (!*s.user)
        return;
    const std::string key = std::string(appwindows::kUserDataKey) + "\\" + s.user;
    appwindows::WriteKeyValue(key, "Auth Protocol", s.authProtocol);
    appwindows::WriteKeyValue(key, "Priv Protocol", "1");
    appwindows::WriteKeyValue(key, "Security Level", "2");
    appwindows::WriteUserPassword(s.user, appwindows::kAuthPasswordValue, s.authPassword);
    appwindows::WriteUserPassword(s.user, appwindows::kPrivPasswordValue, s.privPassword);
}

std::string Installation::userStore() const
{
    std::string s;
    plat::readFile(plat::userStorePath(), s);
    return s;
}

std::string SpoilUserStore(Installation& inst, SpoiledStore how)
{
    std::string values;
    plat::readFile(plat::userStorePath(), values);
    // The values are copied to the machine store before the user's store is spoiled, since the
    // damaged case overwrites the file they came from.
    inst.tmp.write("root/etc/registry.reg", values);
    const std::string user = inst.tmp.file("user");
    if (how == SpoiledStore::FolderOpenToOthers) {
        ::chmod(user.c_str(), 0755);
        return "The per-user settings folder " + user + " is open to other users";
    }
    inst.tmp.write("user/registry.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n\"Broken\"=dword:\n");
    return user + "/registry.reg: line 2: bad dword value";
}

ProgramEnd RunUntilWindowThenTerminate(Installation& inst, const std::string& program, const std::string& title)
{
    ProgramEnd end;
    plat::makeDirs(inst.tmp.file("root/bin"));
    const std::string log = inst.tmp.file("program.log");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // env changes the folder and then replaces itself with the program, so the signal sent later
    // reaches the program itself.
    orvtest::Process p({"env", "-C", inst.tmp.file("root/bin"), program}, log);
    end.windowShown = orvtest::waitFor(
        [&] {
            // A failed window look-up counts as not found yet, and the wait still ends once the
            // program has.
            try {
                return plat::findWindow(title).has_value() || !p.running();
            } catch (const std::exception&) {
                return !p.running();
            }
        },
        std::chrono::minutes(3));
    // The wait also succeeds when the program ends early, so the window counts as shown only if
    // the program still runs.
    end.windowShown = end.windowShown && p.running();
    end.status = p.terminate(std::chrono::minutes(3));
    // Read after the program was told to end, so that its last messages are included.
    plat::readFile(log, end.err);
    return end;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace appwindows::testing
