// A start of the MIB compiler handed to the compiler that runs already ("Kelvrin FILE -c"), ended
// by a signal at several moments of its start: while its application object is being made (held
// there by a Qt plugin the test names, so that the moment is certain however busy the machine),
// as soon as it takes the signals, and a little later. Counted from outside, as a script sees it:
// every one ends with status 1 and says why on standard error, none dies of the signal; the
// running compiler stays up.
#include "ProgramInstall.h"

#include <plat/WindowDirectory.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using programtest::Installation;
namespace fs = std::filesystem;

constexpr uint64_t kEndSignals = (1u << (SIGINT - 1)) | (1u << (SIGHUP - 1)) | (1u << (SIGTERM - 1));

// Whether process `pid` runs still, without reaping it (its exit status is read later).
bool Alive(int pid)
{
    const std::string stat = orvtest::fileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// An environment variable set while the object lives.
class Env {
public:
    Env(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~Env() { ::unsetenv(name_); }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* name_;
};

TEST(HandOverSignal, AStartEndedAtAnyMomentEndsWithOneAndSaysWhy)
{
    orvtest::ProgramFolders folders;
    Installation inst;
    orvtest::Process running({inst.bin("Kelvrin")}, inst.file("running.log"));
    ASSERT_TRUE(orvtest::waitFor([&] { return !plat::listWindows().empty() || !running.running(); }, 120s))
        << orvtest::fileText(inst.file("running.log"));
    ASSERT_TRUE(running.running()) << orvtest::fileText(inst.file("running.log"));
    // The module cannot be read: the running compiler carries no request out, whenever it takes one.
    const std::string missing = inst.file("MISSING-MIB.my");

    struct Moment {
        const char* name;
        bool held;                       // while its application object is being made
        std::chrono::milliseconds after; // else: this long after it takes the signals
    };
    const Moment moments[] = {{"making its application object", true, 0ms},
                              {"as soon as it takes the signals", false, 0ms},
                              {"100 ms after", false, 100ms},
                              {"300 ms after", false, 300ms}};
    int n = 0;
    for (const Moment& m : moments) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(m.name) + ", signal " + std::to_string(signal));
            const std::string log = inst.file("sender-" + std::to_string(++n) + ".log");
            orvtest::TempDir hold;
            std::unique_ptr<Env> plugins, generic, holdAt;
            if (m.held) {
                ASSERT_EQ(0, ::mkfifo(hold.file("release").c_str(), 0600));
                plugins = std::make_unique<Env>("QT_PLUGIN_PATH", PROBE_PLUGIN_DIR);
                generic = std::make_unique<Env>("QT_QPA_GENERIC_PLUGINS", "orvprobe");
                holdAt = std::make_unique<Env>("ORV_PROBE_HOLD", hold.path());
            }
            orvtest::Process sender({inst.bin("Kelvrin"), missing, "-c"}, log);
            plugins.reset();
            generic.reset();
            holdAt.reset();
            if (m.held) {
                ASSERT_TRUE(
                    orvtest::waitFor([&] { return fs::exists(hold.file("held")) || !Alive(sender.pid()); }, 120s))
                    << orvtest::fileText(log);
                ::kill(sender.pid(), signal);
                // Let the making of the application object go on: the plugin waits for a writer of its
                // pipe (a start that died of the signal has none).
                orvtest::waitFor(
                    [&] {
                        const int release = ::open(hold.file("release").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                        if (release >= 0)
                            ::close(release);
                        return release >= 0 || !Alive(sender.pid());
                    },
                    120s);
            } else {
                ASSERT_TRUE(orvtest::waitFor(
                    [&] {
                        return (programtest::SignalMask(sender.pid(), "SigCgt") & kEndSignals) == kEndSignals ||
                               !Alive(sender.pid());
                    },
                    120s))
                    << orvtest::fileText(log);
                std::this_thread::sleep_for(m.after);
                ::kill(sender.pid(), signal);
            }
            const orvtest::SignalEnd end = sender.endBySignal(0, 120s);
            const std::string said = orvtest::fileText(log);
            std::printf("%-32s signal %2d: status %d, %s", m.name, signal, end.status,
                        said.empty() ? "nothing said\n" : said.c_str());
            EXPECT_EQ(1, end.status) << said;
            EXPECT_NE(std::string::npos, said.find("Kelvrin: ")) << said;
            if (m.held)
                EXPECT_NE(std::string::npos, said.find("Kelvrin was ended before it handed the request over")) << said;
        }
    }
    EXPECT_TRUE(running.running());
}

} // namespace
