// The vsm9000 program as the network manager starts it from an installation: the program
// registered for the chassis's sysObjectID, one window per chassis, and a start without its
// address.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"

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
    orvtest::TempDir out;
    orvtest::Process first = install.start("127.0.0.1", "public", "private", out.file("first.log"));
    ASSERT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(out.file("first.log")).find("window shown") != std::string::npos; }, 30s))
        << orvtest::fileText(out.file("first.log"));
    EXPECT_NE(std::string::npos, orvtest::fileText(out.file("first.log")).find("VSM9000 : 127.0.0.1"));
    const std::string cmdline = orvtest::fileText("/proc/" + std::to_string(first.pid()) + "/cmdline");
    EXPECT_EQ(std::string::npos, cmdline.find("public"));
    EXPECT_EQ(std::string::npos, cmdline.find("private"));

    auto second = install.run("127.0.0.1", "public", "private", 30s);
    EXPECT_EQ(0, second.exitCode) << second.err;
    EXPECT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(out.file("first.log")).find("raised by another start") != std::string::npos; },
        5s));
    EXPECT_TRUE(first.running());

    // A lower-case "/i" is no address: the start-up message, status 1, nothing sent.
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    const size_t logged = agent.log().size();
    auto lower = orvtest::run({exe, "/i127.0.0.1", "/Rpublic", "/Wprivate"}, 30s);
    unsetenv("ORV_QUIT_AFTER_START");
    EXPECT_EQ(1, lower.exitCode) << lower.err;
    EXPECT_NE(std::string::npos, lower.err.find("This module is only used in the Orvanto or HP-Openview."));
    EXPECT_EQ(logged, agent.log().size());
}

} // namespace
