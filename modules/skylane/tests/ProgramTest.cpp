// The Skylane program started with the four switches: how it ends when the system ends it.
#include <plat/WindowDirectory.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <optional>

#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

// The program asked to end while its first read of the access point is running: by SIGTERM or by
// a close of its window, as the user's title bar gives it. It ends cleanly and leaves nothing
// behind. Against an agent whose answers come slowly, and one whose answers come only after the
// requests have timed out: the close waits for the request in flight, never for the reads after
// it, so the program ends well within the 30 s a closing form may wait.
struct CloseCase {
    const char* name;
    int delayMs;
    bool bySignal;
};

class SkylaneEndDuringTheFirstRead : public ::testing::TestWithParam<CloseCase> {};

TEST_P(SkylaneEndDuringTheFirstRead, EndsItCleanlyAndSoon)
{
    const CloseCase& c = GetParam();
    orvtest::ProgramFolders folders;
    // The access point answers on the address its data gives it.
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.2:161";
    orvtest::SimSwitch agent("simap", options);
    ASSERT_EQ("ok", agent.control("delay " + std::to_string(c.delayMs)));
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
    constexpr auto kSoon = 10s; // a third of a closing form's longest wait
    if (c.bySignal) {
        EXPECT_EQ(0, skylane.terminate(kSoon)) << orvtest::fileText(out.file("skylane.log"));
    } else {
        ASSERT_TRUE(plat::closeWindow(*window));
        int status = -1;
        ASSERT_TRUE(orvtest::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, kSoon))
            << orvtest::fileText(out.file("skylane.log"));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(std::vector<std::string>{}, folders.leftBehind(pid));
}

INSTANTIATE_TEST_SUITE_P(Skylane, SkylaneEndDuringTheFirstRead,
                         ::testing::Values(CloseCase{"SigtermWithSlowAnswers", 300, true},
                                           CloseCase{"SigtermWithAnswersAfterTheTimeOut", 1500, true},
                                           CloseCase{"WindowCloseWithAnswersAfterTheTimeOut", 1500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
