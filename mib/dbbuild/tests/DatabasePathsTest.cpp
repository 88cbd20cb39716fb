// Database paths from the registry, and the first-run flag written to the per-user store.
#include <mib/dbbuild/DatabasePaths.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/db/Database.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace mibdb;

namespace {

// A machine store under a temporary root and an empty per-user folder beside it.
class RegistryFixture : public ::testing::Test {
protected:
    // Both variables point into this test's own temporary directory, so no test reads or writes a
    // real installation. Only etc is made here, because writeMachineStore puts registry.reg into
    // it.
    void SetUp() override
    {
        ::setenv("ORV_ROOT", tmp.path().c_str(), 1);
        ::setenv("ORV_USER_DIR", tmp.file("user").c_str(), 1);
        plat::makeDirs(tmp.file("etc"));
    }
    // The environment belongs to the whole process, so the variables must go, or a later test
    // would inherit paths into a directory that is already removed.
    void TearDown() override
    {
        ::unsetenv("ORV_ROOT");
        ::unsetenv("ORV_USER_DIR");
    }
    void writeMachineStore(const std::string& body) { tmp.write("etc/registry.reg", body); }
    std::string machineStore()
    {
        std::string s;
        plat::readFile(tmp.file("etc/registry.reg"), s);
        return s;
    }

    orvtest::TempDir tmp;
};

} // namespace

// The rows share one process: each pass rewrites the store and calls GetDatabasePaths again, so a
// path remembered from the row before would fail the test.
TEST_F(RegistryFixture, PathsFollowTheInstallationValue)
{
    const struct {
        const char* value;
        const char* databasePath;
    } cases[] = {
        {"/opt/mib", "/opt/mib/smidb.mdb"},
        {"/opt/mib/", "/opt/mib//smidb.mdb"}, // used as read: the separator doubles
        {"C:\\Tools\\Mib", "C:/Tools/Mib/smidb.mdb"},
    };
    for (const auto& c : cases) {
        std::string value = c.value;
        std::string escaped;
        // The store file keeps a backslash as two, so C:\Tools\Mib is written as C:\\Tools\\Mib.
        // The expected paths then show the separators turned into forward slashes.
        for (char ch : value) {
            if (ch == '\\')
                escaped += '\\';
            escaped += ch;
        }
        writeMachineStore("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath]\n"
                          "\"ExecutePathNoName\"=\"" +
                          escaped + "\"\n");
        const DatabasePaths& p = GetDatabasePaths();
        EXPECT_EQ(p.databasePath, c.databasePath) << c.value;
        // One call of GetDatabasePaths must also update what databasePaths() returns and both
        // database aliases, so all four have to agree in every row.
        EXPECT_EQ(databasePaths().databasePath, c.databasePath);
        EXPECT_EQ(plat::db::aliasPath("SMIDB").value_or(""), c.databasePath);
        EXPECT_EQ(plat::db::aliasPath("mib_database").value_or(""), c.databasePath);
    }
    // These two look at the paths left by the last row, so the C:\Tools\Mib case has to stay at
    // the end of the table.
    EXPECT_EQ(databasePaths().creationToolPath, "C:/Tools/Mib/createdb.exe");
    EXPECT_EQ(databasePaths().sourceFolder(), "C:/Tools/Mib/SMIDB/");
}

TEST_F(RegistryFixture, PathsFallBackToTheCurrentDirectory)
{
    const std::string cwd = std::filesystem::current_path().string();
    // Four ways of having no usable value: no key, an empty string, a number instead of a string,
    // and text that does not parse. Each must lead to the current directory, without an error.
    for (const char* store : {
             "", // no key
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath]\n\"ExecutePathNoName\"=\"\"\n",
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Corvane Mib "
             "Compiler\\ExePath]\n\"ExecutePathNoName\"=dword:00000001\n",
             "this is not a store\n",
         }) {
        writeMachineStore(store);
        EXPECT_EQ(GetDatabasePaths().databasePath, cwd + "/smidb.mdb") << store;
        EXPECT_EQ(databasePaths().directory, cwd);
    }
}

TEST_F(RegistryFixture, FirstTimeRunningGoesToTheUserStore)
{
    const std::string machine =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Fieldnet]\n\"First Time Running\"=dword:00000001\n";
    writeMachineStore(machine);
    std::string error;
    ASSERT_TRUE(ClearFirstTimeRunning(&error)) << error;
    // Reading through the machine hive gives 0 although the machine store still says 1, so the
    // value in the user store takes precedence.
    plat::Registry reg(plat::Hive::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(kFieldnetKey));
    EXPECT_EQ(reg.readInteger(kFirstTimeRunningValue), 0);
    EXPECT_EQ(machineStore(), machine); // the machine store is never written
}

TEST_F(RegistryFixture, FirstTimeRunningCreatesAMissingKey)
{
    writeMachineStore("");
    // Called without an error pointer, which shows that the argument may be left out.
    ASSERT_TRUE(ClearFirstTimeRunning());
    plat::Registry reg(plat::Hive::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(kFieldnetKey));
    EXPECT_EQ(reg.readInteger(kFirstTimeRunningValue), 0);
}

TEST_F(RegistryFixture, FirstTimeRunningReportsAStoreThatCannotBeWritten)
{
    // The per-user folder would have to live below a plain file: nothing can be written there.
    tmp.write("blocker", "x");
    ::setenv("ORV_USER_DIR", tmp.file("blocker/user").c_str(), 1);
    std::string error;
    EXPECT_FALSE(ClearFirstTimeRunning(&error));
    // The message has to name the value that could not be written, not just say that writing
    // failed.
    EXPECT_NE(error.find("First Time Running"), std::string::npos) << error;
}
