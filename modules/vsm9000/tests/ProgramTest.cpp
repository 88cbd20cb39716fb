// The vsm9000 program as the network manager starts it from an installation: the program
// registered for the chassis's sysObjectID, one window per chassis, and a start without its
// address.
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
protected:
    orvtest::ProgramFolders folders;
    orvtest::ModuleInstall install;
};

TEST_F(ProgramTest, TheManagersStartOpensOneWindowPerChassis)
{
    orvtest::SimSwitch agent("vsm9000");
    EXPECT_EQ("1.3.6.1.4.1.32473.10.28.1.1", orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public"));
    const std::string exe = install.exePathFor("1.3.6.1.4.1.32473.10.28.1.1");
    EXPECT_EQ(install.root() + "/bin/vsm9000", exe);
    // The same device again: the first window comes to the front, the second start ends with 0.
    const orvtest::TwoStarts starts = orvtest::startTwice(install);
    ASSERT_TRUE(starts.shown) << starts.firstReport;
    EXPECT_NE(std::string::npos, starts.firstReport.find("VSM9000 : 127.0.0.1"));
    // Its message boxes are captioned with the application's title.
    EXPECT_NE(std::string::npos, starts.firstReport.find("application title: Vsm9000\n")) << starts.firstReport;
    EXPECT_EQ(std::string::npos, starts.firstCmdline.find("public"));
    EXPECT_EQ(std::string::npos, starts.firstCmdline.find("private"));
    EXPECT_EQ(0, starts.secondStatus) << starts.secondErr;
    EXPECT_TRUE(starts.raised);
    EXPECT_TRUE(starts.firstRunning);
    EXPECT_EQ(0, starts.terminatedStatus) << "SIGTERM ends the program cleanly";

    // A lower-case "/i" is no address: the start-up message, status 1, nothing sent.
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    const size_t logged = agent.log().size();
    auto lower = orvtest::run({exe, "/i127.0.0.1", "/Rpublic", "/Wprivate"}, 180s);
    unsetenv("ORV_QUIT_AFTER_START");
    EXPECT_EQ(1, lower.exitCode) << lower.err;
    EXPECT_NE(std::string::npos, lower.err.find("This module is only used in the Orvanto or HP-Openview."));
    EXPECT_EQ(logged, agent.log().size());
}

} // namespace
