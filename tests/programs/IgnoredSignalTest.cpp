// orvanto51 and Kelvrin started as nohup starts a program (SIGHUP ignored) or as a shell starts a
// job in the background (SIGINT ignored) keep that signal ignored: it does not end them, their
// windows go on answering, and SIGTERM still ends them with status 0. Started plainly, SIGHUP ends
// them at once with status 0 (the other signals, and the other programs: program_signal_end_test).
#include "ProgramInstall.h"

#include <plat/WindowDirectory.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using programtest::SignalMask;

enum class Start { Nohup, Background, Plain };

struct Case {
    const char* program;
    Start start;
    int signal;
};

std::string Name(const Case& c)
{
    const char* start = c.start == Start::Nohup ? "Nohup" : c.start == Start::Background ? "Background" : "Plain";
    return std::string(c.program) + "_" + start + (c.signal == SIGHUP ? "_SIGHUP" : "_SIGINT");
}

// A signal mask of /proc/PID/status ("SigIgn", "SigCgt").
class IgnoredSignal : public ::testing::TestWithParam<Case> {};

TEST_P(IgnoredSignal, StaysIgnoredAndTheRestEndTheProgramAsAlways)
{
    const Case& c = GetParam();
    orvtest::ProgramFolders folders;
    programtest::Installation inst;
    const std::string log = inst.file("run.log");
    const std::string program = inst.bin(c.program);
    std::vector<std::string> argv = {program};
    if (c.start == Start::Nohup)
        argv = {"/usr/bin/nohup", program};
    else if (c.start == Start::Background)
        argv = {"/bin/sh", "-c", "trap '' INT; exec \"$0\"", program};
    orvtest::Process run(argv, log);
    ASSERT_TRUE(orvtest::waitFor([&] { return !plat::listWindows().empty() || !run.running(); }, 120s))
        << orvtest::fileText(log);
    ASSERT_TRUE(run.running()) << orvtest::fileText(log);
    const plat::RemoteWindow window = plat::listWindows().front();

    // As the kernel has it: ignored, or caught by the program.
    const uint64_t bit = uint64_t(1) << (c.signal - 1);
    const bool ignored = c.start != Start::Plain;
    EXPECT_EQ(ignored, (SignalMask(run.pid(), "SigIgn") & bit) != 0);
    EXPECT_EQ(!ignored, (SignalMask(run.pid(), "SigCgt") & bit) != 0);
    if (!ignored) {
        const orvtest::SignalEnd end = run.endBySignal(c.signal, 30s);
        EXPECT_EQ(0, end.status) << orvtest::fileText(log);
        // Within a second of its own, with room: the time its main thread waited for a processor on a
        // busy machine is not the program's.
        EXPECT_LT(end.unqueuedSeconds, 2.0) << orvtest::fileText(log);
        return;
    }
    ASSERT_EQ(0, ::kill(run.pid(), c.signal));
    // Longer than a program takes to end on the signal; it still runs and its window answers.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(run.running()) << orvtest::fileText(log);
    std::string error;
    EXPECT_TRUE(plat::raiseWindow(window, &error)) << error;
    const orvtest::SignalEnd end = run.endBySignal(SIGTERM, 30s);
    EXPECT_EQ(0, end.status) << orvtest::fileText(log);
    EXPECT_LT(end.unqueuedSeconds, 2.0) << orvtest::fileText(log);
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const char* p : {"orvanto51", "Kelvrin"})
        for (const Case c :
             {Case{p, Start::Nohup, SIGHUP}, Case{p, Start::Background, SIGINT}, Case{p, Start::Plain, SIGHUP}})
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TwoPrograms, IgnoredSignal, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return Name(info.param); });

} // namespace
