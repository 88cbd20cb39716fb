// Start-up of a module program built on the shared start-up, run as its own process against the
// simulated switch: communities leave the process table, a second start for the same title
// raises the first window, another address opens a second one, and the failures exit with 1.
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

std::string demo()
{
    return orvtest::binaryDir() + "/modules/common/tests/module_demo";
}

class ModuleStartTest : public ::testing::Test {
protected:
    orvtest::ProgramFolders folders;
};

TEST_F(ModuleStartTest, CommunitiesLeaveTheProcessTableAndASecondStartRaisesTheFirst)
{
    orvtest::SimSwitchOptions options;
    options.listen = "udp:0.0.0.0:161"; // answers on 127.0.0.1 and 127.0.0.2 alike
    orvtest::SimSwitch agent("vsm7421g", options);
    orvtest::TempDir out;
    orvtest::Process first({demo(), "/I127.0.0.1", "/Rpublic", "/Wprivate"}, out.file("first.log"));
    ASSERT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(out.file("first.log")).find("window shown") != std::string::npos; }, 180s))
        << orvtest::fileText(out.file("first.log"));
    EXPECT_NE(std::string::npos, orvtest::fileText(out.file("first.log")).find("DEMO : 127.0.0.1"));
    const std::string cmdline = orvtest::fileText("/proc/" + std::to_string(first.pid()) + "/cmdline");
    EXPECT_NE(std::string::npos, cmdline.find("/I127.0.0.1"));
    EXPECT_EQ(std::string::npos, cmdline.find("public"));
    EXPECT_EQ(std::string::npos, cmdline.find("private"));

    // The same address and name: the first window comes to the front, the second start ends with 0.
    auto second = orvtest::run({demo(), "/I127.0.0.1", "/Rpublic", "/Wprivate"}, 180s);
    EXPECT_EQ(0, second.exitCode) << second.err;
    EXPECT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(out.file("first.log")).find("raised by another start") != std::string::npos; },
        60s));

    // Another address is another switch: a second window.
    orvtest::Process other({demo(), "/I127.0.0.2", "/Rpublic", "/Wprivate"}, out.file("other.log"));
    EXPECT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(out.file("other.log")).find("DEMO : 127.0.0.2") != std::string::npos; }, 180s))
        << orvtest::fileText(out.file("other.log"));
    EXPECT_TRUE(first.running());
}

TEST_F(ModuleStartTest, MissingArgumentsAndAFailedProbeExitWithOne)
{
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    auto missing = orvtest::run({demo(), "/I127.0.0.1", "/Rpublic", "/W"}, 180s);
    EXPECT_EQ(1, missing.exitCode) << missing.err;
    // Offscreen, message boxes answer themselves and write their text to stderr.
    EXPECT_NE(std::string::npos, missing.err.find("This module is only used in the Orvanto or HP-Openview."));
    // Nothing answers on this address: the probe times out.
    auto failed = orvtest::run({demo(), "/I127.0.0.9", "/Rpublic", "/Wprivate"}, 180s);
    EXPECT_EQ(1, failed.exitCode) << failed.err;
    EXPECT_NE(std::string::npos, failed.err.find("Error when getting the device information!"));
    unsetenv("ORV_QUIT_AFTER_START");
}

} // namespace
