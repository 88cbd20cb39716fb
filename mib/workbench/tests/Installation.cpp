/*
 * Gives a test its own directories and MIB database, and stores SNMP settings for it. The
 * constructor points three environment variables into a temporary directory and registers a fresh
 * database path; the destructor clears the variables. StoreSnmpSettings belongs between the two,
 * while an Installation exists.
 */
#include "Installation.h"

#include <CompilerSettings.h>
#include <DatabasePaths.h>
#include <plat/Paths.h>
#include <plat/Registry.h>

#include <cstdlib>

namespace kelvrintest {

Installation::Installation()
{
    ::setenv("ORV_ROOT", tmp.file("root").c_str(), 1);
    ::setenv("ORV_USER_DIR", tmp.file("user").c_str(), 1);
    ::setenv("ORV_RUNTIME_DIR", tmp.file("run").c_str(), 1);
    plat::makeDirs(tmp.file("root/etc"));
    fresh = std::make_unique<mibctest::FreshDatabase>();
    plat::regWriteString(plat::Hive::LocalMachine, mibdb::kExePathKey, mibdb::kExePathValue, fresh->dir.path());
    // Comes last because the registry value written above must already name the fresh database.
    mibdb::GetDatabasePaths();
}

// The variables are removed, not put back to earlier values, so two Installations must not
// overlap.
Installation::~Installation()
{
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
    ::unsetenv("ORV_RUNTIME_DIR");
}

std::string Installation::mib(const std::string& name)
{
    // "IANAifType-MIB" is looked for under iana/, "IF-MIB" under ietf/.
    return orvtest::sourceDir() + "/tests/data/mibs/" + (name.rfind("IANA", 0) == 0 ? "iana/" : "ietf/") + name;
}

// s.user is dereferenced, so no user is "" and not null; protocols and passwords are then not
// written.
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

} // namespace kelvrintest
