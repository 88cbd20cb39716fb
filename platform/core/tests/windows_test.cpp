// The window directory across processes: find by title, raise, WM_CLOSE, hand-over, peer checks.
#include <plat/Paths.h>
#include <plat/WindowDirectory.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace plat;
using namespace std::chrono_literals;

namespace {

const std::string winpeer = WINPEER_PATH;

// The time a sent message waits for the window's answer: the window's program shares a busy machine
// with the test, and no test here is about that time.
constexpr int kAnswerMs = 60000;

std::string slurp(const std::string& path)
{
    std::string s;
    readFile(path, s);
    return s;
}

class WindowDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = tmp.path() + "/rt";
        ::setenv("ORV_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("ORV_RUNTIME_DIR"); }

    // Starts a first instance serving `title` and waits until it is registered.
    orvtest::Process serve(const std::string& title, const std::string& log)
    {
        orvtest::Process p({winpeer, "serve", title}, log);
        EXPECT_TRUE(orvtest::waitFor([&] { return slurp(log).find("READY") != std::string::npos; }, 60s));
        return p;
    }
    bool logHas(const std::string& log, const std::string& what)
    {
        return orvtest::waitFor([&] { return slurp(log).find(what) != std::string::npos; }, 60s);
    }

    orvtest::TempDir tmp;
    std::string runtime;
};

TEST_F(WindowDirectoryTest, SecondInstanceHandsOverToTheFirstAndRaisesIt)
{
    const std::string log = tmp.file("first.log");
    orvtest::Process first({winpeer, "single", "Orvanto Mib Compiler"}, log);
    ASSERT_TRUE(logHas(log, "READY"));
    struct stat st;
    ASSERT_EQ(::stat(runtime.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto second = orvtest::run({winpeer, "single", "orvanto MIB compiler", "/I10.0.0.1", "a b.mib"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, "HANDED\n");
    ASSERT_TRUE(logHas(log, "RAISED"));
    EXPECT_EQ(slurp(log), "READY\nARGS|/I10.0.0.1|a b.mib\nRAISED\n");
    EXPECT_TRUE(first.running());
}

TEST_F(WindowDirectoryTest, CloseAndMessagesAcrossProcesses)
{
    const std::string log = tmp.file("w.log");
    orvtest::Process win = serve("Skylane - 10.0.0.7", log);

    EXPECT_FALSE(findWindow("Skylane"));
    auto w = findWindow("SKYLANE - 10.0.0.7");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pid, win.pid());
    EXPECT_EQ(listWindows().size(), 1u);

    std::string error;
    auto result = sendWindowMessage(*w, 0x81F5, 5, -2, kAnswerMs, &error);
    ASSERT_TRUE(result) << error;
    EXPECT_EQ(*result, 0x81F5 + 5 - 2);
    ASSERT_TRUE(postWindowMessage(*w, 1025, 1, 2, &error)) << error;
    ASSERT_TRUE(logHas(log, "MSG 1025 1 2"));
    // Texts sent with a message arrive with it, whole.
    std::string text = "left over";
    result = sendWindowMessage(*w, 0x81F5, {"/tmp/a b/IF-MIB", "-c"}, kAnswerMs, &error, &text);
    EXPECT_EQ(result, 2) << error;
    EXPECT_EQ(text, "left over") << "no text answered, none taken";
    ASSERT_TRUE(logHas(log, "SENT 33269|/tmp/a b/IF-MIB|-c"));
    // The window's answer may carry a text back with its result.
    result = sendWindowMessage(*w, 0x81F5, {std::string(3000, 'm'), "-x"}, kAnswerMs, &error, &text);
    EXPECT_EQ(result, -1) << error;
    EXPECT_EQ(text, "cannot do " + std::string(3000, 'm'));

    // A message the window answers later: the sender waits for that answer, and the window serves
    // other requests meanwhile.
    std::optional<LResult> late;
    std::thread sender([&] { late = sendWindowMessage(*w, 2000, 0, 77, kAnswerMs); });
    ASSERT_TRUE(logHas(log, "LATE")) << slurp(log);
    result = sendWindowMessage(*w, 1026, 0, 0, kAnswerMs, &error);
    EXPECT_EQ(result, 1026) << error;
    sender.join();
    EXPECT_EQ(late, 77);
    EXPECT_NE(slurp(log).find("MSG 1026 0 0\nANSWERED LATE"), std::string::npos) << slurp(log);

    ASSERT_TRUE(closeWindow("skylane - 10.0.0.7"));
    ASSERT_TRUE(orvtest::waitFor([&] { return !win.running(); }, 60s));
    EXPECT_TRUE(logHas(log, "CLOSED"));
    // The closed window has left the directory.
    EXPECT_FALSE(findWindow("Skylane - 10.0.0.7"));
    EXPECT_FALSE(raiseWindow("Skylane - 10.0.0.7"));
}

// A sent message whose answer comes after a nested event loop (a box), while its sender has
// connected, sent and gone meanwhile (ended, killed or given up): the window's program stays up,
// and serves the next message.
TEST_F(WindowDirectoryTest, AnAnswerAfterItsSenderWentLeavesTheWindowServing)
{
    const std::string log = tmp.file("w.log");
    orvtest::Process win = serve("Corvane Box", log);
    auto w = findWindow("Corvane Box");
    ASSERT_TRUE(w);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, w->socketPath.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The connection is taken before the message comes, as a sender's usually is.
        std::this_thread::sleep_for(300ms);
        // Sent message 2001 (length, "ORVW", op 3, msg, wParam, lParam 7, no texts).
        unsigned char frame[4 + 32] = {32, 0, 0, 0, 'O', 'R', 'V', 'W', 3, 0, 0, 0, 0xD1, 0x07};
        frame[4 + 20] = 7;
        ASSERT_EQ(::send(fd, frame, sizeof frame, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof frame));
        // Rounds 0 and 2 go while the box is up, round 1 at once, with its message.
        if (round != 1)
            ASSERT_TRUE(logHas(log, std::string(round + 1 == 1 ? "" : "\n") + "NESTED\n"));
        ::close(fd);
        ASSERT_TRUE(orvtest::waitFor(
            [&] {
                const std::string text = slurp(log);
                std::size_t n = 0;
                for (std::size_t at = text.find("NESTED ANSWERED"); at != std::string::npos;
                     at = text.find("NESTED ANSWERED", at + 1))
                    ++n;
                return n == std::size_t(round + 1);
            },
            60s))
            << slurp(log);
        std::string error;
        EXPECT_EQ(sendWindowMessage(*w, 1026, 1, 2, kAnswerMs, &error), 1029) << error << slurp(log);
        EXPECT_TRUE(win.running());
    }
}

// A sender asked to end while the window holds its request stops waiting and says so, however
// soon after its send the signal lands: here the window ends it the moment the request arrives,
// often before the sender is back from its send.
TEST_F(WindowDirectoryTest, ASenderAskedToEndRightAfterItsSendStopsWaiting)
{
    const std::string log = tmp.file("w.log");
    orvtest::Process win = serve("Corvane Holder", log);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const orvtest::RunResult r = orvtest::run({winpeer, "send", "Corvane Holder"}, 120s);
        EXPECT_EQ(r.out, "ENDED\n") << r.err;
    }
    EXPECT_TRUE(win.running());
}

TEST_F(WindowDirectoryTest, PeerOfAnotherUserIsRefused)
{
    const std::string log = tmp.file("w.log");
    orvtest::Process win = serve("vsm7421g", log);
    auto w = findWindow("vsm7421g");
    ASSERT_TRUE(w);

    // Open the folders and the socket to everyone, so that only the peer check stands in the way,
    // and run a client under another user id.
    const std::string tools = tmp.path() + "/tools";
    makeDirs(tools);
    std::filesystem::copy_file(winpeer, tools + "/winpeer");
    for (const std::string& p : {tmp.path(), runtime, tools, tools + "/winpeer", w->socketPath})
        ASSERT_EQ(::chmod(p.c_str(), 0777), 0) << p;
    auto r = orvtest::run(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", tools + "/winpeer", "raw", w->socketPath});
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_EQ(r.out, "REFUSED\n");

    // The same request from our own user is answered.
    r = orvtest::run({tools + "/winpeer", "raw", w->socketPath});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_TRUE(logHas(log, "RAISED"));
    EXPECT_EQ(slurp(log), "READY\nRAISED\n") << "the refused peer must not have raised the window";

    // A runtime folder open to others is not used.
    EXPECT_THROW(runtimeDir(), std::runtime_error);
    EXPECT_FALSE(findWindow("vsm7421g"));
}

// Without a session runtime folder, a folder another user made under the old fixed name in /tmp
// neither stops a start nor is used. The test runs in a private mount namespace with its own /tmp,
// so the machine's /tmp is not touched (the peer is copied in, since the build may lie below /tmp).
TEST_F(WindowDirectoryTest, FolderPlantedByAnotherUserDoesNotStopTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder owned by another user needs root";
    const std::string uid = std::to_string(::getuid());
    const std::string script = "set -e\n"
                               // The peer may itself live below /tmp: keep it open and copy it into the new /tmp.
                               "exec 3< \"$0\"\n"
                               "mount -t tmpfs tmpfs /tmp\n"
                               "cat <&3 > /tmp/winpeer\n"
                               "chmod 0755 /tmp/winpeer\n"
                               "peer=/tmp/winpeer\n"
                               "mkdir -m 0777 /tmp/orvanto-" +
                               uid +
                               "\n"
                               "chown 65534:65534 /tmp/orvanto-" +
                               uid +
                               "\n"
                               "unset XDG_RUNTIME_DIR ORV_RUNTIME_DIR TMPDIR\n"
                               "export ORV_USER_DIR=/tmp/user\n"
                               "\"$peer\" single Maskell > /tmp/first.log 2>&1 &\n"
                               "for i in $(seq 1200); do grep -q READY /tmp/first.log && break; sleep 0.1; done\n"
                               "\"$peer\" single MASKELL /Iagain\n"
                               "for i in $(seq 1200); do grep -q RAISED /tmp/first.log && break; sleep 0.1; done\n"
                               "kill $! || true\n"
                               "echo first: $(cat /tmp/first.log)\n"
                               "dir=$(cat /tmp/user/runtime-folder)\n"
                               "echo folder: $(stat -c '%a %u' \"$dir\") $(ls \"$dir\" | grep -c sock || true)\n"
                               "echo planted: $(ls -A /tmp/orvanto-" +
                               uid + " | wc -l)\n";
    auto r = orvtest::run({"unshare", "-m", "--propagation", "private", "sh", "-c", script, winpeer}, 300s);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("HANDED\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("first: READY ARGS|/Iagain RAISED\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("folder: 700 " + uid + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("planted: 0\n"), std::string::npos) << r.out;
}

TEST_F(WindowDirectoryTest, StaleEntriesOfDeadProcessesAreIgnored)
{
    const std::string log = tmp.file("w.log");
    {
        orvtest::Process win = serve("Maskell", log);
        ::kill(win.pid(), SIGKILL);
        win.stop();
    }
    EXPECT_FALSE(findWindow("Maskell"));
    EXPECT_TRUE(listWindows().empty());
    // A new first instance starts although the old one died without cleaning up.
    const std::string log2 = tmp.file("w2.log");
    orvtest::Process again({winpeer, "single", "Maskell"}, log2);
    EXPECT_TRUE(logHas(log2, "READY"));
}

} // namespace
