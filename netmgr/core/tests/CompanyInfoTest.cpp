/*
 * Checks two readers of the company table and the file of community texts, on files written to a
 * temporary folder. CCompanyInfo is asked by company number and stops at the first bad line;
 * CCompanyChain is asked by object identifier and skips such a line. The community test builds up
 * state step by step: defaults from the registry, then a written file, then failed reads that must
 * leave the caller's texts alone.
 */
#include <netmgr/core/data/CompanyInfo.h>
#include <plat/Registry.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

using namespace netmgr;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CompanyInfoTest, TableByIdAndNameList)
{
    orvtest::TempDir dir;
    // Covers the accepted forms: tabs or commas, runs of them, separators at the start, blanks
    // around the number and both line ends. The empty line gives no entry, so six lines make five.
    dir.write("CompanyIDTab.ini", "1.3.6.1.4.1.1\tGeneral\t0\r\n"
                                  "1.3.6.1.4.1.32473\tCorvane\t7\r\n"
                                  "\t,1.3.6.1.4.1.32474,,\tCorvane\t7\n"
                                  "1.3.6.1.4.1.9,Brantel,9\n"
                                  "\n"
                                  "1.3.6.1.4.1.32475\tCorvane\t 8 \n");
    CCompanyInfo info(dir.file("CompanyIDTab.ini"));
    EXPECT_EQ(info.ReadError(), "");
    ASSERT_EQ(info.Entries().size(), 5u);
    EXPECT_EQ(info.Entries()[2].Prefix, "1.3.6.1.4.1.32474");
    // "General" first is not listed; Corvane's second run is listed again.
    EXPECT_EQ(info.GetCompanyNames(), (std::vector<std::string>{"Corvane", "Brantel", "Corvane"}));
    EXPECT_EQ(info.GetCompanyName(9), "Brantel");
    // The lookup of 9 just above made its entry the current one, so this check has to come before
    // the next lookup.
    EXPECT_EQ(info.CurrentEntry()->Prefix, "1.3.6.1.4.1.9");
    EXPECT_EQ(info.GetCompanyName(8), "Corvane");
    EXPECT_EQ(info.GetCompanyName(12345), "General");

    CCompanyInfo missing(dir.file("none.ini"));
    EXPECT_TRUE(missing.Entries().empty());
    EXPECT_EQ(missing.GetCompanyName(0), "General");
}

TEST(CompanyInfoTest, BadLineStopsTheMainWindowsReader)
{
    orvtest::TempDir dir;
    // The middle line lacks the number, has a word in its place or has a letter after it.
    for (const char* bad :
         {"1.3.6.1.4.1.9\tBrantel\n", "1.3.6.1.4.1.9\tBrantel\tnine\n", "1.3.6.1.4.1.9\tBrantel\t9x\n"}) {
        dir.write("c.ini", std::string("1.3.6.1.4.1.32473\tCorvane\t7\n") + bad + "1.3.6.1.4.1.5\tLast\t5\n");
        CCompanyInfo info(dir.file("c.ini"));
        EXPECT_EQ(info.ReadError(), "textss") << bad;
        // The entry before the bad line stays and the one after it is not read, which leaves 5
        // unknown below.
        EXPECT_EQ(info.Entries().size(), 1u) << bad;
        EXPECT_EQ(info.GetCompanyName(5), "General") << bad;
    }
}

TEST(CompanyInfoTest, EngineChainMatchesWholeOidComponents)
{
    orvtest::TempDir dir;
    dir.write("c.ini", "1.3.6.1.4.1.32473\tCorvane\t7\n"
                       "broken line\n"
                       "1.3.6.1.4.1.9,Brantel,9\n");
    CCompanyChain chain;
    chain.ReadCompanyTable(dir.file("c.ini"));
    EXPECT_EQ(chain.Count(), 2);
    struct Case {
        const char* oid;
        int id;
        const char* name;
    };
    // A prefix matches when a dot and more follow it: 1.3.6.1.4.1.32473.10.36 is Corvane, but
    // 324731 goes on with a digit and the bare prefix has nothing after it.
    for (const Case& c : {Case{"1.3.6.1.4.1.32473.10.36", 7, "Corvane"}, Case{"1.3.6.1.4.1.324731.2", 0, "General"},
                          Case{"1.3.6.1.4.1.32473", 0, "General"}, Case{"1.3.6.1.4.1.9.1.5", 9, "Brantel"},
                          Case{"9.9.1.3.6.1.4.1.9.1", 9, "Brantel"}, // found anywhere in the text
                          Case{"", 0, "General"}}) {
        EXPECT_EQ(chain.FindCompanyID(c.oid), c.id) << c.oid;
        EXPECT_EQ(chain.FindCompanyName(c.oid), c.name) << c.oid;
    }
    // A new read drops the old chain even when the file is absent.
    chain.ReadCompanyTable(dir.file("absent.ini"));
    EXPECT_EQ(chain.Count(), 0);
}

TEST(CompanyInfoTest, CommunitiesFileRoundTrip)
{
    orvtest::TempDir dir;
    const std::string path = dir.file("commstring.ini");
    // The defaults come from the installation's settings, and nothing is built in.
    ::setenv("ORV_ROOT", dir.path().c_str(), 1);
    ::setenv("ORV_USER_DIR", dir.file("user").c_str(), 1);
    EXPECT_EQ(DefaultReadCommunity(), "");
    plat::regWriteString(plat::Hive::LocalMachine, kDefaultCommunitiesKey, "Read Community", "kestro");
    plat::regWriteString(plat::Hive::LocalMachine, kDefaultCommunitiesKey, "Write Community", "tamsone");
    // Fetched while the variables still point to the temporary folder; both are unset right after.
    std::string readComm = DefaultReadCommunity(), writeComm = DefaultWriteCommunity();
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
    // There is no file yet: the read fails and the defaults survive in the caller's strings.
    EXPECT_FALSE(ReadCommunities(path, readComm, writeComm));
    EXPECT_EQ(readComm, "kestro");
    EXPECT_EQ(writeComm, "tamsone");

    const std::string longest(32, 'c');
    ASSERT_TRUE(WriteCommunities(path, "public", longest));
    EXPECT_EQ(ReadAll(path), "public\n" + longest);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file holds both texts as plain characters, so its mode must give access to the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(ReadCommunities(path, readComm, writeComm));
    EXPECT_EQ(readComm, "public");
    EXPECT_EQ(writeComm, longest);

    // A hand-edited file with Windows line ends and overlong values.
    dir.write("commstring.ini", "r0\r\n" + std::string(40, 'w') + "\r\n");
    ASSERT_TRUE(ReadCommunities(path, readComm, writeComm));
    EXPECT_EQ(readComm, "r0");
    // 40 characters are cut to 32, the length that was written and read back whole above.
    EXPECT_EQ(writeComm, std::string(32, 'w'));

    EXPECT_FALSE(WriteCommunities(dir.file("no/such/folder/commstring.ini"), "a", "b"));
    std::string error;
    EXPECT_FALSE(WriteCommunities(dir.file("no/such/folder/commstring.ini"), "a", "b", &error));
    EXPECT_NE(error.find("no/such/folder/commstring.ini"), std::string::npos) << error;
    EXPECT_FALSE(ReadCommunities(dir.path(), readComm, writeComm)); // a folder, not a file
    EXPECT_EQ(readComm, "r0");
    // A file that is missing and one that is there but cannot be read are told apart: the second is
    // named, with the reason.
    std::string why = "?";
    // The text starts as "?", so finding it empty proves that the call cleared it.
    EXPECT_FALSE(ReadCommunities(dir.file("missing.ini"), readComm, writeComm, &why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(ReadCommunities(dir.path(), readComm, writeComm, &why));
    // With position 0 rfind can match at the start alone, so this tests how the text begins and
    // leaves the system's reason open.
    EXPECT_EQ(why.rfind("Cannot read " + dir.path(), 0), 0u) << why;
    EXPECT_EQ(readComm, "r0");
}
