// Trap throughput: a replay of SNMPv1 and SNMPv2c traps recorded from snmptrap, sent at rising rates
// (10 s each) to the network manager's main window (offscreen, trap log on, definition modules
// loaded; new-trap notices counted) and to Net-SNMP's snmptrapd (-f -Lf FILE; lines counted). Each
// receiver's figure is the highest rate at which it lost nothing. Goal: the main window lossless at
// twice snmptrapd's rate (the "shortfall" figure, 2 x snmptrapd / main window, at most 1).
#include <bench/support/GoalTable.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/traps/TrapReceiver.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/Paths.h>

#include <QApplication>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kRates[] = {1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000};
constexpr auto kRateTime = 10s;
constexpr int kPeerPort = 10162;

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

int g_peerRate = 0;

void BM_Snmptrapd(benchmark::State& state)
{
    Installation inst;
    std::ofstream(inst.root.file("snmptrapd.conf"))
        << "disableAuthorization yes\nformat1 trap %a\\n\nformat2 trap %a\\n\n";
    int best = 0;
    for (auto _ : state) {
        for (int rate : kRates) {
            const std::string log = inst.root.file("snmptrapd.log");
            ::unlink(log.c_str());
            const int pid =
                Spawn({"snmptrapd", "-f", "-n", "-C", "-c", inst.root.file("snmptrapd.conf"), "-M", "/dev/null", "-m",
                       "", "-X", "-Lf", log, "-F", "trap %a\n", "udp:127.0.0.1:" + std::to_string(kPeerPort)});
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
            if (lines < sent)
                break;
            best = rate;
        }
    }
    g_peerRate = best;
    state.counters["rate"] = best;
}

void BM_MainWindow(benchmark::State& state)
{
    Installation inst;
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
    receiver->SetLog(true);
    long notices = 0;
    receiver->OnNewTrap = [&](const netmgr::CTrapData&) { ++notices; };
    int best = 0;
    for (auto _ : state) {
        for (int rate : kRates) {
            notices = 0;
            std::atomic<bool> done{false};
            long sent = 0;
            std::thread sender([&] { sent = Replay(162, rate, done); });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            sender.join();
            const auto drain = std::chrono::steady_clock::now() + 3s;
            while (notices < sent && std::chrono::steady_clock::now() < drain)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::printf("main window at %d/s: %ld sent, %ld listed\n", rate, sent, notices);
            if (notices < sent)
                break;
            best = rate;
        }
    }
    receiver->SetLog(false);
    form.reset();
    state.counters["rate"] = best;
    state.counters["shortfall"] = best > 0 ? 2.0 * g_peerRate / best : 99.0;
}

BENCHMARK(BM_Snmptrapd)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MainWindow)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (Datagrams()[0].empty() || Datagrams()[1].empty()) {
        std::fprintf(stderr, "traps_throughput_bench: snmptrap recorded no trap\n");
        return 1;
    }
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_Snmptrapd", "snmptrapd: highest lossless rate", 0, "/s", "rate"},
         {"BM_MainWindow", "main window: highest lossless rate", 0, "/s", "rate"},
         {"BM_MainWindow", "2 x snmptrapd's rate / main window's", 1.0, "", "shortfall", "snmptrapd"}});
}
