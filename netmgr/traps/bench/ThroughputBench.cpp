// Trap throughput: a replay of SNMPv1 and SNMPv2c traps recorded from snmptrap, sent at rising
// rates (10 s each; doubling up to the first that loses, then in quarters of the step below it) to
// Net-SNMP's snmptrapd (-f -Lf FILE; lines counted) and to the network manager's main window
// (offscreen, trap log on, definition modules loaded; new-trap notices counted), the main window
// once with no trap mail rule and once with a rule every trap matches and the mail server down
// (each trap a line of alarm mail, kept on disk). The three take turns at each rate, so that what
// else the machine does falls on them alike. Each figure is the highest rate at which a receiver
// lost nothing. Goals: the main window lossless at twice snmptrapd's rate, also with every trap
// matching a rule (the "shortfall" figures, 2 x snmptrapd / main window, at most 1), and the
// matching flood within 1.25 times the rate without rules, all with a million lines of alarm mail
// waiting from an earlier run (a storm that met a mail outage). Beside them: the longest a call
// posted to the window waited during the matching floods (a signal to end is such a call; a sync
// the disk holds up would hold it up too, the longest of which stands beside it), and the processor
// time one more line of alarm mail costs with 1,000 and with 1,000,000 lines waiting (their ratio at
// most 1.2: a line costs the same whatever waits before it).
#include <bench/support/GoalTable.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/traps/TrapMailService.h>
#include <netmgr/traps/TrapMailSpool.h>
#include <netmgr/traps/TrapReceiver.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/Paths.h>

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kRates[] = {1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000};
constexpr auto kRateTime = 10s;
constexpr int kPeerPort = 10162;
// The lines of alarm mail waiting from an earlier run.
constexpr int kWaiting = 1'000'000;

const char* const kPortModule = "TRAP_MODULE PortTraps {\r\nOBJECT_ID { 1.3.6.1.4.1.32473 }\r\n"
                                "\tINSTANCE 5 {\r\n\t\tOBJECT { ifIndex , INTEGER, <PortNo> }\r\n"
                                "\t\tDESCRIPTION {\r\n\t\t\t A port changed .\r\n\t\t}\r\n\t}\r\n}\r\nENDOF_MODULE\r\n";

int Spawn(const std::vector<std::string>& argv, const std::string& out = "/dev/null")
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* f = std::fopen(out.c_str(), "w");
        if (f) {
            ::dup2(::fileno(f), 1);
            ::dup2(::fileno(f), 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(int pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// One datagram snmptrap sends for these arguments.
std::string Record(const std::vector<std::string>& args)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback(19162);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::vector<std::string> argv = {"snmptrap", "-M", "/dev/null", "-m", "", "-Le"};
    argv.insert(argv.end(), args.begin(), args.end());
    Wait(Spawn(argv));
    char buffer[2048];
    const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
    ::close(s);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

const std::vector<std::string>& Datagrams()
{
    static const std::vector<std::string> d = [] {
        std::vector<std::string> v = {Record({"-v1", "-c", "public", "127.0.0.1:19162", "1.3.6.1.4.1.32473", "10.0.0.5",
                                              "6", "5", "6200", "1.3.6.1.2.1.2.2.1.1.3", "i", "3"}),
                                      Record({"-v2c", "-c", "public", "127.0.0.1:19162", "200", "1.3.6.1.6.3.1.1.5.3",
                                              "1.3.6.1.2.1.2.2.1.1.3", "i", "3"})};
        return v;
    }();
    return d;
}

// Sends the recorded datagrams in turn at `rate` per second for kRateTime; returns how many went.
long Replay(int port, int rate, std::atomic<bool>& done)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in to = Loopback(port);
    const auto start = std::chrono::steady_clock::now();
    long sent = 0;
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed >= kRateTime)
            break;
        const long due = static_cast<long>(std::chrono::duration<double>(elapsed).count() * rate);
        while (sent < due) {
            const std::string& d = Datagrams()[static_cast<std::size_t>(sent % 2)];
            ::sendto(s, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            ++sent;
        }
        std::this_thread::sleep_for(200us);
    }
    ::close(s);
    done = true;
    return sent;
}

struct Installation {
    plat::PrivateTempDir root{"orv-trapbench"};
    Installation()
    {
        for (const char* d : {"bin", "conf/traps", "conf/Resources", "db", "var/log", "etc"})
            plat::makeDirs(root.file(d));
        ::setenv("ORV_ROOT", root.path().c_str(), 1);
        ::setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
        ::setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
        std::ofstream(root.file("conf/traps/port.trf"), std::ios::binary) << kPortModule;
    }
};

// The highest rate at which each side's `lossless` holds, the sides taking turns at each rate (so
// that what else the machine does meanwhile falls on them alike): the rates of kRates, doubling, up
// to the first that loses; then a quarter, a half and three quarters of the way from the last
// lossless one to it.
std::vector<int> HighestLossless(const std::vector<std::function<bool(int rate)>>& sides)
{
    std::vector<int> best(sides.size(), 0);
    std::vector<bool> lost(sides.size(), false);
    for (int rate : kRates) {
        for (std::size_t i = 0; i < sides.size(); ++i)
            if (!lost[i]) {
                if (sides[i](rate))
                    best[i] = rate;
                else
                    lost[i] = true;
            }
        if (std::find(lost.begin(), lost.end(), false) == lost.end())
            break;
    }
    const std::vector<int> doubled = best;
    std::vector<bool> refining(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i)
        refining[i] = doubled[i] > 0 && doubled[i] != kRates[std::size(kRates) - 1];
    for (int quarter = 1; quarter < 4; ++quarter)
        for (std::size_t i = 0; i < sides.size(); ++i) {
            if (!refining[i])
                continue;
            const int rate = doubled[i] + doubled[i] * quarter / 4;
            if (sides[i](rate))
                best[i] = rate;
            else
                refining[i] = false;
        }
    return best;
}

// snmptrapd (logging to a file of `inst`) took every trap of a replay at `rate`.
bool SnmptrapdLossless(const Installation& inst, int rate)
{
    const std::string conf = inst.root.file("snmptrapd.conf");
    if (!plat::fileExists(conf))
        std::ofstream(conf) << "disableAuthorization yes\nformat1 trap %a\\n\nformat2 trap %a\\n\n";
    const std::string log = inst.root.file("snmptrapd.log");
    ::unlink(log.c_str());
    const int pid = Spawn({"snmptrapd", "-f", "-n", "-C", "-c", conf, "-M", "/dev/null", "-m", "", "-X", "-Lf", log,
                           "-F", "trap %a\n", "udp:127.0.0.1:" + std::to_string(kPeerPort)});
    std::this_thread::sleep_for(1s);
    std::atomic<bool> done{false};
    const long sent = Replay(kPeerPort, rate, done);
    std::this_thread::sleep_for(2s);
    ::kill(pid, SIGTERM);
    Wait(pid);
    std::ifstream in(log);
    long lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += line.rfind("trap ", 0) == 0;
    std::printf("snmptrapd at %d/s: %ld sent, %ld logged\n", rate, sent, lines);
    return lines >= sent;
}

// Milliseconds of processor time the calling thread has used.
double ThreadCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The rule of the matching runs: every trap, from every source.
std::vector<netmgr::TrapMailAlarmCondiction> EveryTrap()
{
    return {{2, "", "All", "watched"}};
}

// The mail server of the matching runs: a port of loopback where nobody listens.
// `lines` lines of alarm mail an earlier run of the user kept, unsent, in the installation's spool,
// on disk as that run left them (synced: the first sync of the floods must not write them back).
void KeptFromAnEarlierRun(int lines)
{
    const std::string folder = netmgr::TrapMailSpool::SpoolFolder();
    plat::makeDirs(folder);
    ::chmod(folder.c_str(), 0700);
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 64);
    for (int n = 0; n < lines; ++n)
        text += "Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  earlier " + std::to_string(n) + "\n";
    const std::string path = folder + "/" + netmgr::TrapMailSpool::kKeptName;
    std::ofstream(path, std::ios::binary) << text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
}

void MailServerDown(const Installation& inst)
{
    std::ofstream(inst.root.file("conf/Resources/Mail.ini"))
        << "[Smtp]\nServerName=127.0.0.1\nServerPort=2599\n[Email]\nPersonalEmail=nm@example.com\n"
           "TrapEmail=ops@example.com\nCCEmail=None\n";
    plat::makeDirs(inst.root.file("var/spool/trapmail"));
    ::chmod(inst.root.file("var/spool/trapmail").c_str(), 01777);
}

// The highest lossless rates of snmptrapd and of the main window without rules and with every trap
// matching a mail rule, the three taking turns at each rate (one window: the rule set and cleared
// between its turns).
void BM_MainWindow(benchmark::State& state)
{
    // The rates are measured with the traps snmptrap made; the figures of the line cost are not.
    if (Datagrams()[0].empty() || Datagrams()[1].empty()) {
        state.SkipWithError("snmptrap recorded no trap");
        return;
    }
    Installation inst;
    MailServerDown(inst);
    plat::DialogHooks hooks;
    hooks.message = [](const plat::MessageRequest& r) { return r.defaultButton; };
    hooks.modalShown = [](QWidget& w) {
        if (auto* f = qobject_cast<plat::Form*>(&w))
            f->setModalResult(plat::mrCancel);
    };
    plat::setDialogHooks(hooks);
    netmgr::MainWindowParts parts = netmgrtest::TestParts();
    parts.TrapReceiver = true;
    auto form = std::make_unique<netmgr::TmainForm>(netmgr::OpenNetworkDatabase(inst.root.file("db/NodeInfoDB.mdb")),
                                                    std::move(parts));
    auto* receiver = dynamic_cast<netmgr::CTrapd*>(form->Trapd);
    if (!receiver || !receiver->HasSession()) {
        state.SkipWithError("the trap port cannot be bound");
        return;
    }
    form->TrapMail->ReadSmtpSettings(inst.root.file("conf/Resources/"));
    KeptFromAnEarlierRun(kWaiting);
    std::vector<std::string> problems;
    std::printf("alarm lines waiting from an earlier run: %zu\n", form->TrapMail->RestoreUnsent(problems));
    receiver->SetLog(true);
    long notices = 0;
    // The main window's own handling, counted.
    auto handle = receiver->OnNewTrap;
    receiver->OnNewTrap = [&](const netmgr::CTrapData& record) {
        ++notices;
        handle(record);
    };
    auto told = receiver->OnNewTrapsTold;
    double longestTold = 0;
    receiver->OnNewTrapsTold = [&] {
        const auto start = std::chrono::steady_clock::now();
        told();
        longestTold = std::max(
            longestTold, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    double longestWait = 0;
    auto flood = [&](bool matching, int rate) {
        form->TrapMail->TrapMailAlarmList = matching ? EveryTrap() : std::vector<netmgr::TrapMailAlarmCondiction>{};
        notices = 0;
        std::atomic<bool> done{false};
        long sent = 0;
        std::thread sender([&] { sent = Replay(162, rate, done); });
        // A call posted every 20 ms, timed from its posting to its running.
        std::atomic<bool> posting{true};
        double waited = 0;
        std::thread poster([&] {
            while (posting) {
                const auto posted = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    form.get(),
                    [&, posted] {
                        waited = std::max(
                            waited, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted)
                                        .count());
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(20ms);
            }
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sender.join();
        const auto drain = std::chrono::steady_clock::now() + 3s;
        while (notices < sent && std::chrono::steady_clock::now() < drain)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        posting = false;
        poster.join();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("main window%s at %d/s: %ld sent, %ld listed, a posted call waited %.0f ms at most\n",
                    matching ? " (every trap matching a mail rule)" : "", rate, sent, notices, waited);
        if (matching)
            longestWait = std::max(longestWait, waited);
        return notices >= sent;
    };
    std::vector<int> best = {0, 0, 0};
    for (auto _ : state)
        best = HighestLossless({[&](int rate) { return SnmptrapdLossless(inst, rate); },
                                [&](int rate) { return flood(false, rate); },
                                [&](int rate) { return flood(true, rate); }});
    // What memory held at its most, with every line of the floods pending on disk.
    std::string peak;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peak = line.substr(6);
    std::printf("alarm lines pending: %zu; memory at its peak:%s\n", form->TrapMail->Sender.pending(), peak.c_str());
    receiver->SetLog(false);
    form.reset();
    const int peer = best[0];
    state.counters["peer_rate"] = peer;
    state.counters["rate"] = best[1];
    state.counters["shortfall"] = best[1] > 0 ? 2.0 * peer / best[1] : 99.0;
    state.counters["matching_rate"] = best[2];
    state.counters["matching_shortfall"] = best[2] > 0 ? 2.0 * peer / best[2] : 99.0;
    state.counters["behind"] = best[2] > 0 ? static_cast<double>(best[1]) / best[2] : 99.0;
    state.counters["wait_ms"] = longestWait;
    state.counters["sync_ms"] = longestTold;
}

// The processor time of one more line of alarm mail (every trap matching a rule, the server down),
// taken in batches of 256 as the receiver hands them over, with `waiting` lines before it: lines an
// earlier run kept, taken at the start, and 1,000 of its own; then 10 more batches are timed.
double LineCostUs(int waiting)
{
    Installation inst;
    MailServerDown(inst);
    struct View : netmgr::TrapMailView {
        void AddMessage(const std::string&) override {}
        void SetStatusText(int, const std::string&) override {}
    } view;
    KeptFromAnEarlierRun(waiting - 1000);
    netmgr::TrapMailService mail(view);
    mail.ReadSmtpSettings(inst.root.file("conf/Resources/"));
    std::vector<std::string> problems;
    mail.RestoreUnsent(problems);
    mail.TrapMailAlarmList = EveryTrap();
    long made = 0;
    auto batch = [&](int lines) {
        for (int i = 0; i < lines; ++i, ++made)
            mail.OnNewTrap(".iso.3.6.1.4.1.32473.5", "10.0.0.5", 6, "trap " + std::to_string(made));
        mail.SyncUnsent();
    };
    while (made < 1000)
        batch(std::min<int>(256, 1000 - static_cast<int>(made)));
    constexpr int kBatches = 10;
    const double cpu = ThreadCpuMs();
    for (int i = 0; i < kBatches; ++i)
        batch(256);
    return (ThreadCpuMs() - cpu) * 1000.0 / (kBatches * 256);
}

// 1,000 and 1,000,000 lines waiting, in turns (seven rounds); each side's figure is its least
// round: other work only ever adds to a round.
void BM_LineCost(benchmark::State& state)
{
    double few = 1e9, many = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            few = std::min(few, LineCostUs(1000));
            many = std::min(many, LineCostUs(kWaiting));
        }
    }
    state.counters["few_us"] = few;
    state.counters["many_us"] = many;
    state.counters["growth"] = many / few;
}

BENCHMARK(BM_MainWindow)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LineCost)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_MainWindow", "snmptrapd: highest lossless rate", 0, "/s", "peer_rate"},
         {"BM_MainWindow", "main window: highest lossless rate", 0, "/s", "rate"},
         {"BM_MainWindow", "2 x snmptrapd's rate / main window's", 1.0, "", "shortfall", "snmptrapd"},
         {"BM_MainWindow", "every trap a mail line: highest lossless rate", 0, "/s", "matching_rate"},
         {"BM_MainWindow", "2 x snmptrapd's rate / the matching flood's", 1.0, "", "matching_shortfall", "snmptrapd"},
         {"BM_MainWindow", "no-rule rate / the matching flood's (in turns)", 1.25, "", "behind"},
         {"BM_MainWindow", "longest wait of a posted call, matching flood", 0, "ms", "wait_ms"},
         {"BM_MainWindow", "longest sync of a batch's lines", 0, "ms", "sync_ms"},
         {"BM_LineCost", "a mail line's processor time, 1,000 waiting", 0, "us", "few_us"},
         {"BM_LineCost", "a mail line's processor time, 1,000,000 waiting", 0, "us", "many_us"},
         {"BM_LineCost", "per-line time, 1,000,000 / 1,000 waiting", 1.2, "", "growth"}});
}
