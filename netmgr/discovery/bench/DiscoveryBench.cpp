// Discovery of a /24 holding 10 agents: Net-SNMP's snmpd on .11 to .20 of 192.168.77.0/24 (a bridge
// in this process's private namespace, this host at .1). Timed in one run: the Discover dialog's
// ICMP range run and SNMP range run over .1 to .254 and the engine's ICMP sweep (its broadcast
// echoes, then SNMP probes of the hosts that answered, until every agent is known), beside
// fping -g over the same /24 (with its defaults, and with -r 0 -t 1000) followed by snmpget of
// sysDescr.0 from each host fping found.
//
// Our runs wait as they are designed to: a range run sends back to back and pauses after every
// batch (51 echoes, 11 Gets) until the batch's last request has timed out, and the controls
// expire one request per 20 ms tick. Each run's bound is that wait: per batch the time-out plus
// 20 ms per request of the batch; the engine's sweep waits for each of its echoes in turn. Goal:
// each of our runs within 10 % of its bound. Beside each wall time stands the processor time the
// whole process used meanwhile; a dialog's run counts from the click on Start, and opening and
// closing the dialog are shown apart. The dialog's ICMP sweep may use at most twice the engine's
// sweep's (both wait on the network nearly all the time: what either does per answer or per wake
// is what shows), judged on the median of the ratios of paired rounds, an engine sweep and then
// the dialog's taken in turn, with the ratio of each side's least beside it. Its echo control keeps the expiry ticks in
// arithmetic and wakes only for what the dialog shows (a reply, the end of a batch, the tick that enables Save): its
// wake-ups are counted beside it.
#include <bench/support/GoalTable.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/discovery/AutoDiscover.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <netmgr/discovery/PingControl.h>
#include <netmgr/discovery/probe/DiscoveryAddress.h>
#include <netmgr/ui/Panes.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char* kSubnet = "192.168.77";
constexpr int kFirstAgent = 11;
constexpr int kAgents = 10;
constexpr int kHosts = 254;
constexpr double kTimeoutMs = 1000;
constexpr double kTickMs = 20;
constexpr double kGoalOverEngine = 2.0;
constexpr int kPairedRounds = 3;

// The bound of a range run over `n` addresses in batches of `batch` requests.
double RangeBound(int n, int batch)
{
    double bound = 0;
    for (int left = n; left > 0; left -= batch)
        bound += kTimeoutMs + kTickMs * std::min(left, batch);
    return bound;
}

struct Network {
    orvtest::TestNetwork net{kSubnet};
    std::vector<std::unique_ptr<orvtest::Snmpd>> agents;
    Network()
    {
        orvtest::TestHostOptions answering;
        answering.answerBroadcastEcho = true;
        answering.noLoopbackAddress = true;
        for (int n = kFirstAgent; n < kFirstAgent + kAgents; ++n) {
            const std::string ns = net.addHost(n, answering);
            orvtest::SnmpdConfig cfg;
            cfg.listen = "udp:161";
            cfg.roCommunity = "kestro";
            cfg.extraLines = {"sysDescr Bench agent " + std::to_string(n)};
            agents.push_back(std::make_unique<orvtest::Snmpd>(cfg, ns));
        }
        // No default route here: the limited broadcast goes to the bridge.
        orvtest::run({"ip", "route", "add", "255.255.255.255/32", "dev", "orvbr0"});
        for (int n = kFirstAgent; n < kFirstAgent + kAgents; ++n)
            orvtest::waitFor(
                [&] {
                    return orvtest::snmpTool("snmpget",
                                             {"-v1", "-c", "kestro", "-r0", "-t1", net.address(n), "1.3.6.1.2.1.1.1.0"})
                               .exitCode == 0;
                },
                10s);
    }
};

struct Installation {
    plat::PrivateTempDir root{"orv-discoverybench"};
    // Message boxes take their default button, modal forms are cancelled.
    plat::testing::ScriptedResponder answers;
    std::unique_ptr<netmgr::TmainForm> form;
    Installation()
    {
        for (const char* d : {"bin", "conf/Resources", "db", "var/log", "etc"})
            plat::makeDirs(root.file(d));
        ::setenv("ORV_ROOT", root.path().c_str(), 1);
        ::setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
        ::setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
        std::ofstream(root.file("conf/Resources/commstring.ini")) << "kestro\ntamsone";
        plat::db::Database db = netmgr::OpenNetworkDatabase(root.file("db/NodeInfoDB.mdb"));
        netmgr::CCompanyInfo none;
        int next = 0;
        netmgr::RebuildMaps(db, none, next);
        form = std::make_unique<netmgr::TmainForm>(
            std::move(db), netmgr::MainWindowParts{.Discover = {}, .TrapReceiver = false, .MapWindows = false});
        form->showForm();
        form->FormActivate();
    }
    netmgr::discovery::TF_DiscoverEngine& engine()
    {
        return dynamic_cast<netmgr::discovery::TF_DiscoverEngine&>(*form->F_Discover);
    }
};

Network* g_network = nullptr;
Installation* g_inst = nullptr;

// Waits as the program's event loop does: asleep until an event comes. (Processing events for a
// time slice returns at once when none is pending, so looping on it spun the processor through
// every wait, and that was charged to the run measured.) `done` can turn true only in an event's
// handling, so it is checked after each; one timer at the limit ends a wait that nothing ends.
// (A periodic wake to check it added wake-ups of the benchmark's own to the run measured.)
void PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    bool late = false;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, [&] { late = true; });
    end.start(limit);
    while (!done() && !late)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

struct DialogFigures {
    int found = 0;
    double openCpuMs = 0;  // the dialog's opening and closing
    double sweepCpuMs = 0; // from the click on Start until the run has ended
    double wakeups = 0;    // of the dialog's echo control during the run
};

// One range run of the dialog over .1 to .254.
DialogFigures DialogRun(bool icmp)
{
    DialogFigures figures;
    double before = orvbench::processCpuMs();
    auto dialog =
        std::make_unique<netmgr::discovery::TForm_AutoDiscover>(g_inst->engine(), g_inst->engine().DiscoverHost());
    dialog->show();
    (icmp ? dialog->RB_Ping : dialog->RB_SNMP)->setChecked(true);
    QLineEdit* edits[8] = {dialog->ED_a1, dialog->ED_a2, dialog->ED_a3, dialog->ED_a4,
                           dialog->ED_b1, dialog->ED_b2, dialog->ED_b3, dialog->ED_b4};
    const char* from[4] = {"192", "168", "77", "1"};
    const char* to[4] = {"192", "168", "77", "254"};
    for (int i = 0; i < 4; ++i) {
        edits[i]->setText(from[i]);
        edits[4 + i]->setText(to[i]);
    }
    QCoreApplication::processEvents(); // drawn as the user sees it before the click
    figures.openCpuMs = orvbench::processCpuMs() - before;

    before = orvbench::processCpuMs();
    const uint64_t woken = dialog->Echo().Wakeups();
    // Clicked as a user clicks it, with the mouse or after a tab to it: Start takes the focus from
    // the last address edit, whose blinking cursor would otherwise be drawn through the run.
    dialog->BT_Ping->setFocus(Qt::MouseFocusReason);
    dialog->BT_Ping->click();
    PumpUntil([&] { return dialog->Outstanding <= 0 && dialog->BT_Ping->isEnabled() && !dialog->BT_Stop->isEnabled(); },
              120s);
    figures.sweepCpuMs = orvbench::processCpuMs() - before;
    figures.wakeups = double(dialog->Echo().Wakeups() - woken);
    figures.found = dialog->ListView1->items().count();

    before = orvbench::processCpuMs();
    dialog->closeForm();
    dialog.reset();
    QCoreApplication::processEvents();
    figures.openCpuMs += orvbench::processCpuMs() - before;
    return figures;
}

struct SweepFigures {
    size_t found = 0;
    double cpuMs = 0;
};

// One ICMP sweep of the engine: its broadcast echoes, then SNMP probes of the hosts that answered.
SweepFigures EngineSweep()
{
    netmgr::discovery::TF_DiscoverEngine& engine = g_inst->engine();
    SweepFigures figures;
    const double before = orvbench::processCpuMs();
    engine.ListView2.clear();
    engine.ActivePage = netmgr::discovery::DiscoverPage::ICMP;
    engine.BT_DiscoverClick();
    PumpUntil([&] { return engine.ListView2.size() >= size_t(kAgents); }, 30s);
    figures.found = engine.ListView2.size();
    figures.cpuMs = orvbench::processCpuMs() - before;
    engine.FoundDevices.reset();
    return figures;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds of an engine sweep and then the dialog's ICMP range run, taken in turn: a burst of the
// machine's other work lands on one round rather than on one side. The time shown is the median
// of the dialog's runs.
void BM_DialogIcmpRange(benchmark::State& state)
{
    std::vector<double> walls, dialogCpu, engineCpu, ratios;
    DialogFigures figures;
    for (auto _ : state) {
        for (int round = 0; round < kPairedRounds; ++round) {
            engineCpu.push_back(EngineSweep().cpuMs);
            const auto start = std::chrono::steady_clock::now();
            figures = DialogRun(true);
            walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            dialogCpu.push_back(figures.sweepCpuMs);
            ratios.push_back(engineCpu.back() > 0 ? dialogCpu.back() / engineCpu.back() : 0);
        }
        state.SetIterationTime(Median(walls));
    }
    state.counters["found"] = figures.found;
    state.counters["wakeups"] = figures.wakeups;
    state.counters["open_cpu_ms"] = figures.openCpuMs;
    state.counters[orvbench::kCpuCounter] = Median(dialogCpu);
    state.counters["cpu_vs_engine"] = Median(ratios);
    const double leastEngine = *std::min_element(engineCpu.begin(), engineCpu.end());
    if (leastEngine > 0)
        state.counters["cpu_vs_engine_least"] = *std::min_element(dialogCpu.begin(), dialogCpu.end()) / leastEngine;
}

void BM_DialogSnmpRange(benchmark::State& state)
{
    DialogFigures figures;
    for (auto _ : state)
        figures = DialogRun(false);
    state.counters["found"] = figures.found;
    state.counters[orvbench::kCpuCounter] = figures.sweepCpuMs;
    state.counters["open_cpu_ms"] = figures.openCpuMs;
}

void BM_EngineIcmpSweep(benchmark::State& state)
{
    SweepFigures figures;
    for (auto _ : state)
        figures = EngineSweep();
    state.counters["found"] = double(figures.found);
    state.counters[orvbench::kCpuCounter] = figures.cpuMs;
}

// fping over the /24, then snmpget of sysDescr.0 from every host it found.
void FpingThenSnmpget(benchmark::State& state, const std::vector<std::string>& options)
{
    int answered = 0;
    for (auto _ : state) {
        std::vector<std::string> argv = {"fping", "-a", "-q", "-g", std::string(kSubnet) + ".0/24"};
        argv.insert(argv.end(), options.begin(), options.end());
        const auto alive = orvtest::run(argv, 120s);
        answered = 0;
        std::istringstream in(alive.out);
        for (std::string host; std::getline(in, host);)
            answered += orvtest::snmpTool("snmpget", {"-v1", "-c", "kestro", "-r0", "-t1", host, "1.3.6.1.2.1.1.1.0"})
                            .exitCode == 0;
    }
    state.counters["found"] = answered;
}

void BM_FpingDefaults(benchmark::State& state)
{
    FpingThenSnmpget(state, {});
}

void BM_FpingOneTry(benchmark::State& state)
{
    FpingThenSnmpget(state, {"-r", "0", "-t", "1000"});
}

BENCHMARK(BM_EngineIcmpSweep)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogIcmpRange)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogSnmpRange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FpingDefaults)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FpingOneTry)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Network network;
    Installation inst;
    g_network = &network;
    g_inst = &inst;
    const double icmpBound = RangeBound(kHosts, netmgr::discovery::kEchoBatch + 1);
    const double snmpBound = RangeBound(kHosts, netmgr::discovery::kGetBatch + 1);
    // The limited broadcast and each directed broadcast of this host, one echo waited for at a time.
    const double sweepBound = double(1 + netmgr::discovery::LocalIPv4Addresses().size()) * (kTimeoutMs + kTickMs);
    std::printf("bounds: dialog ICMP range %.0f ms, dialog SNMP range %.0f ms, engine ICMP sweep %.0f ms\n", icmpBound,
                snmpBound, sweepBound);
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_DialogIcmpRange", "Discover dialog, ICMP range .1-.254", 1.1 * icmpBound, "ms", "", "its wait bound"},
         {"BM_DialogIcmpRange", "  its sweep's processor / the engine's", kGoalOverEngine, "x", "cpu_vs_engine",
          "engine sweep"},
         {"BM_DialogIcmpRange", "  its least sweep / the engine's least", 0, "x", "cpu_vs_engine_least",
          "engine sweep"},
         {"BM_DialogIcmpRange", "  its echo control's wake-ups (254 echoes)", 0, "", "wakeups"},
         {"BM_DialogIcmpRange", "  opening and closing it, processor", 0, "ms", "open_cpu_ms"},
         {"BM_DialogIcmpRange", "  devices listed", 0, "", "found"},
         {"BM_DialogSnmpRange", "Discover dialog, SNMP range .1-.254", 1.1 * snmpBound, "ms", "", "its wait bound"},
         {"BM_DialogSnmpRange", "  agents listed", 0, "", "found"},
         {"BM_DialogSnmpRange", "  opening and closing it, processor", 0, "ms", "open_cpu_ms"},
         {"BM_EngineIcmpSweep", "engine ICMP sweep and SNMP probes", 1.1 * sweepBound, "ms", "", "its wait bound"},
         {"BM_EngineIcmpSweep", "  agents found", 0, "", "found"},
         {"BM_FpingDefaults", "fping -g (defaults), then snmpget", 0, "ms", "", "the peer itself"},
         {"BM_FpingDefaults", "  agents answering", 0, "", "found"},
         {"BM_FpingOneTry", "fping -g -r 0 -t 1000, then snmpget", 0, "ms", "", "the peer itself"},
         {"BM_FpingOneTry", "  agents answering", 0, "", "found"}});
}
