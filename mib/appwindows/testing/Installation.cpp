#include "Installation.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/WindowDirectory.h>

#include <cstdlib>

#include <sys/stat.h>

namespace kelvrintest {

Installation::Installation()
{
    ::setenv("ORV_ROOT", tmp.file("root").c_str(), 1);
    ::setenv("ORV_USER_DIR", tmp.file("user").c_str(), 1);
    ::setenv("ORV_RUNTIME_DIR", tmp.file("run").c_str(), 1);
    plat::makeDirs(tmp.file("root/etc"));
    fresh = std::make_unique<mibctest::FreshDatabase>();
    plat::regWriteString(plat::Hive::LocalMachine, mibdb::kExePathKey, mibdb::kExePathValue, fresh->dir.path());
    mibdb::GetDatabasePaths();
}

Installation::~Installation()
{
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
    ::unsetenv("ORV_RUNTIME_DIR");
}

std::string Installation::mib(const std::string& name)
{
    return orvtest::sourceDir() + "/tests/data/mibs/" + (name.rfind("IANA", 0) == 0 ? "iana/" : "ietf/") + name;
}

void StoreSnmpSettings(const SnmpSettings& s)
{
    kelvrin::WriteKeyValue(kelvrin::kAgentIpKey, "0", "127.0.0.1");
    kelvrin::WriteKeyValue(kelvrin::kReadCommunityKey, "0", s.community);
    kelvrin::WriteKeyValue(kelvrin::kUserDataKey, kelvrin::kVersionValue, s.version);
    kelvrin::WriteKeyValue(kelvrin::kUserDataKey, kelvrin::kUserValue, s.user);
    if (!*s.user)
        return;
    const std::string key = std::string(kelvrin::kUserDataKey) + "\\" + s.user;
    kelvrin::WriteKeyValue(key, "Auth Protocol", s.authProtocol);
    kelvrin::WriteKeyValue(key, "Priv Protocol", "1");
    kelvrin::WriteKeyValue(key, "Security Level", "2");
    kelvrin::WriteUserPassword(s.user, kelvrin::kAuthPasswordValue, s.authPassword);
    kelvrin::WriteUserPassword(s.user, kelvrin::kPrivPasswordValue, s.privPassword);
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
    orvtest::Process p({"env", "-C", inst.tmp.file("root/bin"), program}, log);
    end.windowShown = orvtest::waitFor(
        [&] {
            try {
                return plat::findWindow(title).has_value() || !p.running();
            } catch (const std::exception&) {
                return !p.running();
            }
        },
        std::chrono::seconds(60));
    end.windowShown = end.windowShown && p.running();
    end.status = p.terminate(std::chrono::seconds(30));
    plat::readFile(log, end.err);
    return end;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace kelvrintest
