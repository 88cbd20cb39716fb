// "Get Walk" waiting on an agent that has stopped answering when the program is asked to end
// (Ctrl-C in its terminal): the walk gives up its request at once rather than after the agent's
// time-out and retries, spends the wait asleep, and the program's windows go.
#include "KelvrinGui.h"

#include <mib/appwindows/testing/Installation.h>
#include <mib/snmptools/walk/WalkForm.h>
#include <plat/Controls.h>
#include <plat/Session.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace kelvrin;
using namespace snmpwalk;

namespace {

// The datagrams waiting in the receive queues of this network namespace's UDP sockets on `port`
// (in bytes, as /proc/net/udp counts them): a frozen agent's requests stay there.
long QueuedForPort(int port)
{
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line); // the heading
    long queued = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const std::size_t colon = local.rfind(':');
        const std::size_t split = queues.find(':');
        if (colon == std::string::npos || split == std::string::npos ||
            std::stoi(local.substr(colon + 1), nullptr, 16) != port)
            continue;
        queued += std::stol(queues.substr(split + 1), nullptr, 16);
    }
    return queued;
}

double CpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(WalkEnd, SignalDuringTheWaitForASilentAgentEndsTheWalkAtOnce)
{
    using Clock = std::chrono::steady_clock;
    plat::testing::ensureApplication();
    appwindows::testing::Installation inst;
    orvtest::Snmpd agent(kelvrintest::AgentWithUsers());
    appwindows::testing::StoreSnmpSettings({"1", "public", "", "", "", ""});
    {
        TMainForm compiler;
        compiler.RunRequest(appwindows::testing::Installation::mib("SNMPv2-MIB"), "-c");
    }
    plat::handleSessionEnd();

    QPointer<TMainForm> main = new TMainForm;
    main->CB_IP->setEditText("127.0.0.1");
    mibtree::TMDIChild* tree = kelvrintest::OpenTreeAt(*main, "SNMPv2-MIB", "system");
    ASSERT_TRUE(tree);
    agent.pause();
    const auto before = QApplication::topLevelWidgets();
    main->GetWalkCommand(tree);
    QPointer<TWalk_Form> walk;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TWalk_Form*>(w); found && !before.contains(w))
            walk = found;
    ASSERT_TRUE(walk);

    // The walk's first request waits for the silent agent (a minute a try with the installation's
    // time-outs, and one retry); the signal comes from another thread once the request has
    // reached the agent, while the program is blocked in that wait.
    std::atomic<Clock::rep> signalled{0};
    std::atomic<bool> requestSeen{false};
    std::atomic<double> cpuAtSignal{0};
    // What this thread waits of its own accord from the signal on: a busy machine does not stretch
    // it, while the rest of the request's tries (about two minutes) would be in it.
    const int mainThread = orvtest::ThreadClock::currentThread();
    std::optional<orvtest::ThreadClock> fromSignal;
    std::thread terminal([&] {
        requestSeen = orvtest::waitFor([] { return QueuedForPort(161) > 0; }, std::chrono::minutes(3));
        cpuAtSignal = CpuSeconds();
        fromSignal.emplace(int(::getpid()), mainThread);
        signalled = Clock::now().time_since_epoch().count();
        ::kill(::getpid(), SIGINT);
    });
    const bool ended = kelvrintest::PumpUntil([&] { return signalled && (!walk || walk->walked()); }, 300000);
    const auto waited = signalled ? fromSignal->waited() : std::chrono::milliseconds::max();
    const double cpu = CpuSeconds() - cpuAtSignal;
    terminal.join();
    agent.resume();
    EXPECT_TRUE(requestSeen) << "the walk's request did not reach the agent within 3 minutes";
    ASSERT_TRUE(ended);
    EXPECT_LT(waited, std::chrono::seconds(1));
    EXPECT_LT(cpu, 0.5);
    if (walk) {
        EXPECT_EQ(TWalk_Form::Stopped, walk->walkState());
        EXPECT_EQ(std::string::npos, walk->StatusBar1->panel(3)->text().find("timed out"));
    }
    // The windows close as the program ends.
    EXPECT_TRUE(kelvrintest::PumpUntil([&] { return (!walk || !walk->isVisible()) && (!main || !main->isVisible()); }));
    delete main.data();
}

} // namespace
