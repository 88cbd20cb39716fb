/*
 * Sets up a private installation step by step: folders, environment, registry paths, default files
 * and then the database. The environment variables belong to the whole process, so two
 * installations alive at once would overwrite each other's settings.
 */
#include "TestInstallation.h"

#include "Defaults.h"

#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/testing/GuiTest.h>

#include <gtest/gtest.h>

#include <NetworkDatabase.h>

#include <cstdlib>

namespace netmgrtest {

// A failed ASSERT_TRUE leaves only this function, so the caller carries on without the path.
void SetPath(const std::string& key, const std::string& value, const char* name)
{
    plat::Registry r;
    ASSERT_TRUE(r.openKey(key, true));
    r.writeString(name, value);
}

Installation::Installation()
{
    plat::testing::ensureApplication();
    for (const char* d : {"bin", "conf/Resources", "conf/Bitmaps", "db", "var/log", "etc"})
        plat::makeDirs(root.file(d));
    setenv("ORV_ROOT", root.path().c_str(), 1);
    setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
    setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
    const std::string nm = "\\SOFTWARE\\Corvane\\Orvanto5.1\\";
    SetPath(nm + "DatabasePath", root.path() + "/db/");
    SetPath(nm + "ResourcePath", resources);
    SetPath(nm + "Bitmaps", bitmaps);
    SetPath(nm + "TopologyPath", root.path() + "/db/Topology/");
    netmgr::WriteMissingDefaults(resources);
    db = netmgr::OpenNetworkDatabase(root.path() + "/db/NodeInfoDB.mdb");
}

Installation::~Installation()
{
    // The variables are removed, not put back to values they had before the constructor ran.
    for (const char* v : {"ORV_ROOT", "ORV_USER_DIR", "ORV_RUNTIME_DIR"})
        unsetenv(v);
}

} // namespace netmgrtest
