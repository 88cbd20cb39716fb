// The Brantel program: the form named by /T, the wrong name, and the close request of vsm7422.
#include <plat/WindowDirectory.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

class BrantelProgramTest : public ::testing::Test {
protected:
    std::string exe = orvtest::binaryDir() + "/bin/Brantel";
    orvtest::ProgramFolders folders;
    orvtest::SimSwitch agent{"vsm7422"};
};

TEST_F(BrantelProgramTest, AWrongTableNameEndsWithItsMessage)
{
    for (const char* table : {"/Tbrantel_trap", ""}) {
        SCOPED_TRACE(table);
        std::vector<std::string> argv = {exe, "/I127.0.0.1", "/Rpublic", "/Wprivate"};
        if (*table)
            argv.push_back(table);
        auto r = orvtest::run(argv, 180s);
        EXPECT_EQ(1, r.exitCode) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("The Table Parameter is wrong !")) << r.err;
    }
    // The port walks ran before the message.
    EXPECT_FALSE(agent.requests("getnext", "1.3.6.1.2.1.47.1.1.1.1").empty());
    EXPECT_FALSE(agent.requests("getnext", "1.3.6.1.4.1.32473.12.2.1.3.1").empty());
}

// A signal that asks the program to end while "The Table Parameter is wrong !" is up (on an X
// server, where the box waits for its user) ends it with status 0, as each of them ends it anywhere
// else.
TEST_F(BrantelProgramTest, AnEndSignalWhileTheWrongTableMessageIsUpEndsWithZero)
{
    if (!orvtest::XServer::available())
        GTEST_SKIP() << "Xvfb is not installed";
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        orvtest::TempDir out;
        orvtest::XServer x(out.file("xvfb.log"));
        ASSERT_TRUE(x.ok()) << x.problem();
        orvtest::Process brantel({"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display(), "ASAN_OPTIONS=detect_leaks=0",
                                  exe, "/I127.0.0.1", "/Rpublic", "/Wprivate", "/Tbrantel_trap"},
                                 out.file("brantel.log"));
        ASSERT_TRUE(x.waitForDialog(60s)) << orvtest::fileText(out.file("brantel.log"));
        const orvtest::SignalEnd end = brantel.endBySignal(signal, 30s);
        EXPECT_EQ(0, end.status) << orvtest::fileText(out.file("brantel.log"));
    }
}

// The close request of the module and SIGTERM, as the system sends it at shutdown, each end the open
// form; nothing is left behind.
TEST_F(BrantelProgramTest, TheCloseRequestOfTheModuleOrSigtermEndsTheOpenForm)
{
    for (const bool bySigterm : {false, true}) {
        SCOPED_TRACE(bySigterm ? "SIGTERM" : "close request");
        orvtest::TempDir out;
        const size_t walked = agent.requests("getnext", "1.3.6.1.4.1.32473.12.1.1.2.1").size();
        orvtest::Process brantel({exe, "/I127.0.0.1", "/Rpublic", "/Wprivate", "/TBrantel_BasicInfo"},
                                 out.file("brantel.log"));
        std::optional<plat::RemoteWindow> window;
        ASSERT_TRUE(
            orvtest::waitFor([&] { return (window = plat::findWindow("CorvaneCreatorForm")).has_value(); }, 180s));
        ASSERT_TRUE(orvtest::waitFor(
            [&] { return agent.requests("getnext", "1.3.6.1.4.1.32473.12.1.1.2.1").size() > walked; }, 20s));
        EXPECT_TRUE(brantel.running());
        const std::string cmdline = orvtest::fileText("/proc/" + std::to_string(brantel.pid()) + "/cmdline");
        EXPECT_NE(std::string::npos, cmdline.find("/TBrantel_BasicInfo"));
        EXPECT_EQ(std::string::npos, cmdline.find("private"));
        const int pid = brantel.pid();
        if (bySigterm) {
            EXPECT_EQ(0, brantel.terminate(30s)) << orvtest::fileText(out.file("brantel.log"));
        } else {
            EXPECT_TRUE(plat::closeWindow(*window));
            EXPECT_TRUE(orvtest::waitFor([&] { return !brantel.running(); }, 60s))
                << orvtest::fileText(out.file("brantel.log"));
        }
        EXPECT_EQ(std::vector<std::string>{}, folders.leftBehind(pid));
    }
}

} // namespace
