// The vsm7421g program as the network manager starts it from an installation: the program
// registered for the agent's sysObjectID, one window per switch, and the failed starts.
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
protected:
    orvtest::ProgramFolders folders;
    orvtest::ModuleInstall install;
    orvtest::SimSwitch agent{"vsm7421g-slot1"};
};

TEST_F(ProgramTest, TheManagersStartOpensOneWindowPerSwitch)
{
    const std::string exe = install.exePathFor(orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public"));
    EXPECT_EQ(install.root() + "/bin/vsm7421g", exe);
    // The same device again: the first window comes to the front, the second start ends with 0.
    const orvtest::TwoStarts starts = orvtest::startTwice(install);
    ASSERT_TRUE(starts.shown) << starts.firstReport;
    EXPECT_NE(std::string::npos, starts.firstReport.find("VSM7421G : 127.0.0.1"));
    EXPECT_EQ(std::string::npos, starts.firstCmdline.find("public"));
    EXPECT_EQ(std::string::npos, starts.firstCmdline.find("private"));
    EXPECT_EQ(0, starts.secondStatus) << starts.secondErr;
    EXPECT_TRUE(starts.raised);
    EXPECT_TRUE(starts.firstRunning);
    EXPECT_EQ(0, starts.terminatedStatus) << "SIGTERM ends the program cleanly";
}

TEST_F(ProgramTest, FailedStartsEndWithTheirMessageAndStatusOne)
{
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    const std::string exe = install.exePathFor(orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public"));
    ASSERT_FALSE(exe.empty());

    // Without a write community: the message, and not one datagram to the agent.
    const size_t logged = agent.log().size();
    auto missing = orvtest::run({exe, "/I127.0.0.1", "/Rpublic"}, 180s);
    EXPECT_EQ(1, missing.exitCode) << missing.err;
    EXPECT_NE(std::string::npos, missing.err.find("This module is only used in the Orvanto or HP-Openview."));
    EXPECT_EQ(logged, agent.log().size());

    // A silent agent: the probe's message.
    ASSERT_EQ("ok", agent.control("silent on"));
    auto silent = orvtest::run({exe, "/I127.0.0.1", "/Rpublic", "/Wprivate"}, 180s);
    EXPECT_EQ(1, silent.exitCode) << silent.err;
    EXPECT_NE(std::string::npos, silent.err.find("Error when getting the device information!\r\nPlease check if the "
                                                 "device has been connected to the network."))
        << silent.err;
    unsetenv("ORV_QUIT_AFTER_START");
}

// The request id of a log line.
long long requestIdOf(const std::string& line)
{
    const size_t at = line.find("\"reqid\":");
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + 8);
}

// Each start numbers its requests from a random value: an answer forged from the agent's address
// cannot count on the first one.
TEST_F(ProgramTest, EachStartNumbersItsRequestsFromARandomValue)
{
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    const std::string exe = install.exePathFor(orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public"));
    ASSERT_FALSE(exe.empty());
    std::vector<long long> first;
    for (int start = 0; start < 2; ++start) {
        const size_t logged = agent.log().size();
        const auto run = orvtest::run({exe, "/I127.0.0.1", "/Rpublic", "/Wprivate"}, 180s);
        EXPECT_EQ(0, run.exitCode) << run.err;
        const std::vector<std::string> log = agent.log();
        ASSERT_LT(logged, log.size());
        first.push_back(requestIdOf(log[logged]));
        // Then counted on.
        if (logged + 1 < log.size())
            EXPECT_NE(first.back(), requestIdOf(log[logged + 1]));
    }
    unsetenv("ORV_QUIT_AFTER_START");
    EXPECT_NE(first[0], first[1]);
    for (long long id : first)
        EXPECT_GT(std::llabs(id), 2) << id;
}

} // namespace
