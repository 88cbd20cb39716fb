// The Skylane program started with the four switches: how it ends when the system ends it.
#include <plat/WindowDirectory.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;

// SIGTERM while the first read of the access point is running (its answers come slowly): the
// program ends cleanly and leaves nothing behind.
TEST(SkylaneProgramTest, SigtermDuringTheFirstReadEndsItCleanly)
{
    orvtest::ProgramFolders folders;
    // The access point answers on the address its data gives it.
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.2:161";
    orvtest::SimSwitch agent("simap", options);
    ASSERT_EQ("ok", agent.control("delay 300"));
    orvtest::TempDir out;
    orvtest::Process skylane(
        {orvtest::binaryDir() + "/bin/Skylane", "/I127.0.0.2", "/NTest AP", "/Rpublic", "/Wprivate"},
        out.file("skylane.log"));
    std::optional<plat::RemoteWindow> window;
    ASSERT_TRUE(orvtest::waitFor(
        [&] {
            return (window = plat::findWindow("Test AP SNMP Utility : 127.0.0.2")).has_value() || !skylane.running();
        },
        60s))
        << orvtest::fileText(out.file("skylane.log"));
    ASSERT_TRUE(window.has_value()) << orvtest::fileText(out.file("skylane.log"));
    ASSERT_TRUE(orvtest::waitFor([&] { return !agent.log().empty(); }, 30s))
        << orvtest::fileText(out.file("skylane.log"));
    const int pid = skylane.pid();
    EXPECT_EQ(0, skylane.terminate(60s)) << orvtest::fileText(out.file("skylane.log"));
    EXPECT_EQ(std::vector<std::string>{}, folders.leftBehind(pid));
}

} // namespace
