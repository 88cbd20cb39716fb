// The vsm7422 program as the network manager starts it from an installation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
protected:
    orvtest::ProgramFolders folders;
    orvtest::ModuleInstall install;
    orvtest::SimSwitch agent{"vsm7422"};
};

TEST_F(ProgramTest, TheManagersStartOpensTheSwitchsWindow)
{
    const std::string exe = install.exePathFor(orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public"));
    EXPECT_EQ(install.root() + "/bin/vsm7422", exe);
    orvtest::TempDir out;
    orvtest::Process first = install.start("127.0.0.1", "public", "private", out.file("first.log"));
    ASSERT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(out.file("first.log")).find("window shown") != std::string::npos; }, 30s))
        << orvtest::fileText(out.file("first.log"));
    EXPECT_NE(std::string::npos, orvtest::fileText(out.file("first.log")).find("VSM-7422:127.0.0.1"));
    const std::string cmdline = orvtest::fileText("/proc/" + std::to_string(first.pid()) + "/cmdline");
    EXPECT_EQ(std::string::npos, cmdline.find("public"));
    EXPECT_EQ(std::string::npos, cmdline.find("private"));
    // No single-instance test: a second start for the same switch opens its own window.
    orvtest::Process second = install.start("127.0.0.1", "public", "private", out.file("second.log"));
    EXPECT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(out.file("second.log")).find("window shown") != std::string::npos; }, 30s));
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
}

TEST_F(ProgramTest, WithoutACommunityTheStartEndsWithItsMessage)
{
    const std::string exe = install.exePathFor(orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public"));
    ASSERT_FALSE(exe.empty());
    const size_t logged = agent.log().size();
    // An empty /W counts as missing.
    auto missing = orvtest::run({exe, "/I127.0.0.1", "/Rpublic", "/W"}, 30s);
    EXPECT_EQ(1, missing.exitCode) << missing.err;
    EXPECT_NE(std::string::npos, missing.err.find("This module is only used in the Orvanto or HP-Openview."));
    EXPECT_EQ(logged, agent.log().size());
}

} // namespace
