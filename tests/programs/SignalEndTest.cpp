// The eight programs of the suite ended the ways a terminal and a desktop end programs: Ctrl-C
// (SIGINT), a closed terminal (SIGHUP) and SIGTERM, each while the program works; and the MIB
// programs, idle, on a desktop whose accessibility bus is on. Each ends within
// 2 s of the signal with status 0, leaves nothing half written or registered behind, keeps the
// installation whole, and starts cleanly again. The processor time it uses between the signal and
// its end is measured: a program that waits while it ends sleeps, it never spins.
//
// The programs run from an installation laid out as scripts/install.sh lays it out, against real
// agents (Net-SNMP's snmpd, the simulated switch) inside the test's private network namespace,
// offscreen; the two that need a user's key or a box left open run on Qt's VNC platform (no
// screen either), where the test presses the key as a VNC client.
#include "ProgramInstall.h"

#include <plat/WindowDirectory.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programtest::Installation;

constexpr int kVncPort = 5900;
// Slot 2's LED bytes of the chassis switch, polled by vsm9000's panel.
const std::string kChassisLeds = "1.3.6.1.4.1.32473.11.28.1.2.1.8.1.2";

// A module of 20,000 objects in 200 groups.
std::string BigModule()
{
    std::string out = "BIG-MIB DEFINITIONS ::= BEGIN\n"
                      "IMPORTS MODULE-IDENTITY, OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
                      "bigMib MODULE-IDENTITY LAST-UPDATED \"200001010000Z\" ORGANIZATION \"o\" CONTACT-INFO \"c\"\n"
                      "    DESCRIPTION \"d\" ::= { enterprises 32473 }\n";
    int n = 0;
    for (int g = 1; g <= 200; ++g) {
        out += "grp" + std::to_string(g) + " OBJECT IDENTIFIER ::= { bigMib " + std::to_string(g) + " }\n";
        for (int k = 1; k <= 100; ++k) {
            ++n;
            out += "obj" + std::to_string(n) +
                   " OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"object " +
                   std::to_string(n) + "\" ::= { grp" + std::to_string(g) + " " + std::to_string(k) + " }\n";
        }
    }
    return out + "END\n";
}

// ---- a VNC client's key press ----

bool readAll(int fd, void* buffer, size_t size)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* buffer, size_t size)
{
    return ::send(fd, buffer, size, MSG_NOSIGNAL) == ssize_t(size);
}

// Presses and releases the key `keysym` on the VNC desktop of a program on Qt's VNC platform (on
// this namespace's loopback): the RFB handshake without authentication, then two key events.
bool pressKey(uint32_t keysym)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kVncPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    auto handshake = [&]() -> bool {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            return false;
        char version[12];
        if (!readAll(fd, version, sizeof version) || !writeAll(fd, version, sizeof version))
            return false;
        const int minor = std::atoi(std::string(version + 8, 3).c_str());
        uint32_t word = 0;
        if (minor < 7) {
            // 3.3: the server names the security type.
            if (!readAll(fd, &word, 4) || ntohl(word) != 1)
                return false;
        } else {
            unsigned char count = 0, types[255];
            if (!readAll(fd, &count, 1) || count == 0 || !readAll(fd, types, count))
                return false;
            const unsigned char none = 1;
            if (!writeAll(fd, &none, 1))
                return false;
            if (minor >= 8 && (!readAll(fd, &word, 4) || word != 0))
                return false;
        }
        const unsigned char shared = 1;
        unsigned char init[24];
        if (!writeAll(fd, &shared, 1) || !readAll(fd, init, sizeof init))
            return false;
        std::string name(ntohl(*reinterpret_cast<uint32_t*>(init + 20)), '\0');
        if (!readAll(fd, name.data(), name.size()))
            return false;
        for (unsigned char down : {1, 0}) {
            unsigned char key[8] = {4, down, 0, 0};
            const uint32_t sym = htonl(keysym);
            std::memcpy(key + 4, &sym, 4);
            if (!writeAll(fd, key, sizeof key))
                return false;
        }
        return true;
    };
    const bool ok = handshake();
    std::this_thread::sleep_for(200ms); // the server reads the events before the connection goes
    ::close(fd);
    return ok;
}

// ---- the programs at work ----

// QT_QPA_PLATFORM for one start.
class Platform {
public:
    explicit Platform(const std::string& name) { ::setenv("QT_QPA_PLATFORM", name.c_str(), 1); }
    ~Platform() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

// A program started as a user starts it and brought to its work, with the peers it works with.
struct WorkingProgram {
    std::vector<std::string> argv; // how it is started (again, for the next start)
    std::string log;
    std::unique_ptr<orvtest::TestNetwork> network;
    std::unique_ptr<orvtest::Snmpd> snmpd;
    std::unique_ptr<orvtest::SimSwitch> agent;
    orvtest::Process process;
    std::string working; // what it was doing when the signal came
    std::function<void()> beforeNextStart = [] {};
};

std::unique_ptr<orvtest::SimSwitch> SlowAgent(const std::string& model, const std::string& listen = "udp:127.0.0.1:161")
{
    orvtest::SimSwitchOptions options;
    options.listen = listen;
    auto agent = std::make_unique<orvtest::SimSwitch>(model, options);
    // Every answer takes 300 ms: the first read lasts seconds.
    if (agent->control("delay 300") != "ok")
        throw std::runtime_error("the simulated switch takes no delay");
    return agent;
}

// The switch modules, Brantel and Skylane: in their first read of the switch.
void StartFirstRead(WorkingProgram& run, const Installation& inst, const std::string& program)
{
    // The access point answers at the address its data holds.
    const bool ap = program == "Skylane";
    std::string model = ap ? "simap" : program;
    if (program == "Brantel")
        model = "brantel";
    run.agent = SlowAgent(model, ap ? "udp:127.0.0.2:161" : "udp:127.0.0.1:161");
    run.argv = {inst.bin(program), ap ? "/I127.0.0.2" : "/I127.0.0.1", "/Rpublic", "/Wprivate"};
    if (ap)
        run.argv.push_back("/NTest AP");
    if (program == "Brantel")
        run.argv.push_back("/TBrantel_BasicInfo");
    run.process = orvtest::Process(run.argv, run.log);
    if (!orvtest::waitFor([&] { return run.agent->log().size() >= 2 || !run.process.running(); }, 60s))
        throw std::runtime_error("no read came: " + orvtest::fileText(run.log));
    run.working = "first read";
    run.beforeNextStart = [&run] { run.agent->control("delay 0"); };
}

// vsm9000: its LED panel reads an object that answers a Counter64 (which once opened a box
// "unknown type!" at every poll; the value is now kept for its cell to refuse).
void StartReadingCounter64(WorkingProgram& run, const Installation& inst)
{
    run.agent = std::make_unique<orvtest::SimSwitch>("vsm9000");
    if (run.agent->control("set " + kChassisLeds + " 70 5") != "ok")
        throw std::runtime_error("the simulated switch takes no Counter64");
    run.argv = {inst.bin("vsm9000"), "/I127.0.0.1", "/Rpublic", "/Wprivate"};
    {
        Platform vnc("vnc:size=1024x768:port=" + std::to_string(kVncPort));
        run.process = orvtest::Process(run.argv, run.log);
    }
    if (!orvtest::waitFor([&] { return !run.agent->requests("get", kChassisLeds).empty() || !run.process.running(); },
                          60s))
        throw std::runtime_error("the LEDs were not read: " + orvtest::fileText(run.log));
    std::this_thread::sleep_for(1s);
    run.working = "Counter64";
    run.beforeNextStart = [&run] { run.agent->control("set " + kChassisLeds + " 4x 22222222222222A0"); };
}

// Kelvrin compiling a module of 20,000 objects given on its command line, then loading its tree.
void StartCompile(WorkingProgram& run, const Installation& inst)
{
    const std::string mib = inst.file("BIG-MIB.my");
    {
        std::FILE* f = std::fopen(mib.c_str(), "w");
        const std::string text = BigModule();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    run.argv = {inst.bin("Kelvrin"), mib, "-c"};
    run.process = orvtest::Process(run.argv, run.log);
    // The compile has begun storing once the copy of its source is being written: a file of
    // db/SMIDB without a name yet, open in the program.
    const std::string copies = fs::canonical(inst.file("db/SMIDB")).string() + "/";
    auto storing = [&] {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(run.process.pid()) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec).string().rfind(copies, 0) == 0)
                return true;
        return false;
    };
    if (!orvtest::waitFor([&] { return storing() || !run.process.running(); }, 120s))
        throw std::runtime_error("the compile did not store: " + orvtest::fileText(run.log));
    run.working = "compile";
    run.argv = {inst.bin("Kelvrin")};
}

// Maskell during its splash.
void StartSplash(WorkingProgram& run, const Installation& inst)
{
    run.argv = {inst.bin("Maskell")};
    run.process = orvtest::Process(run.argv, run.log);
    // Once it takes the end signals itself (a busy machine may take long to get there): a signal
    // before that ends it by the kernel's default, which tells nothing of the program.
    const uint64_t ends = (1u << (SIGINT - 1)) | (1u << (SIGHUP - 1)) | (1u << (SIGTERM - 1));
    orvtest::waitFor([&] { return (programtest::SignalMask(run.process.pid(), "SigCgt") & ends) == ends; }, 120s);
    std::this_thread::sleep_for(1500ms);
    run.working = "splash";
}

// orvanto51 on a new installation: "Create a New Database" answered with Return (its "Yes"), so
// the first discovery runs, over a bridge to an agent in another namespace.
void StartDiscovery(WorkingProgram& run, const Installation& inst)
{
    run.network = std::make_unique<orvtest::TestNetwork>();
    const std::string host = run.network->addHost(2);
    orvtest::SnmpdConfig config;
    config.listen = "udp:" + run.network->address(2) + ":161";
    run.snmpd = std::make_unique<orvtest::Snmpd>(config, host);
    // snmpInPkts: every request the agent took.
    auto requests = [&] {
        const std::string n = orvtest::snmpGetValue("1.3.6.1.2.1.11.1.0", run.network->address(2));
        return n.empty() ? -1L : std::atol(n.c_str());
    };
    run.argv = {inst.bin("orvanto51")};
    {
        Platform vnc("vnc:size=1024x768:port=" + std::to_string(kVncPort));
        run.process = orvtest::Process(run.argv, run.log);
    }
    if (!orvtest::waitFor([&] { return !plat::listWindows().empty() || !run.process.running(); }, 60s))
        throw std::runtime_error("no window: " + orvtest::fileText(run.log));
    std::this_thread::sleep_for(2s); // the question shows once the main window is up
    const long before = requests();
    if (!pressKey(0xff0d))
        throw std::runtime_error("no VNC desktop: " + orvtest::fileText(run.log));
    // Each read of the counter counts itself once.
    long seen = before;
    if (!orvtest::waitFor([&] { return (seen = requests()) > before + 1 || !run.process.running(); }, 60s))
        throw std::runtime_error("discovery did not reach the agent: " + orvtest::fileText(run.log));
    run.working = "discovery";
}

WorkingProgram StartWorking(const std::string& program, const Installation& inst, const std::string& log)
{
    WorkingProgram run;
    run.log = log;
    if (program == "orvanto51")
        StartDiscovery(run, inst);
    else if (program == "Kelvrin")
        StartCompile(run, inst);
    else if (program == "Maskell")
        StartSplash(run, inst);
    else if (program == "vsm9000")
        StartReadingCounter64(run, inst);
    else
        StartFirstRead(run, inst, program);
    return run;
}

struct Figure {
    std::string program, signal, working;
    double seconds, cpuSeconds;
};
std::vector<Figure>& figures()
{
    static std::vector<Figure> all;
    return all;
}

struct Case {
    const char* program;
    int signal;
};

std::string SignalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
}

class ProgramEnd : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramEnd, EndsAtOnceKeepsWhatItHoldsAndStartsCleanAgain)
{
    const Case& c = GetParam();
    orvtest::ProgramFolders folders;
    Installation inst;
    const std::string log = inst.file("run.log");
    WorkingProgram run = StartWorking(c.program, inst, log);
    ASSERT_TRUE(run.process.running()) << orvtest::fileText(log);
    // The communities it was started with are no longer in its argument memory.
    const int pid = run.process.pid();
    const std::string cmdline = orvtest::fileText("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_EQ(std::string::npos, cmdline.find("public")) << cmdline;
    EXPECT_EQ(std::string::npos, cmdline.find("private")) << cmdline;

    const orvtest::SignalEnd end = run.process.endBySignal(c.signal, 30s);
    figures().push_back({c.program, SignalName(c.signal), run.working, end.seconds, end.cpuSeconds});
    std::printf("%-9s %-7s during %-9s: ended after %5.0f ms (%5.0f ms not queued), %4.0f ms of CPU, status %d\n",
                c.program, SignalName(c.signal).c_str(), run.working.c_str(), end.seconds * 1000,
                end.unqueuedSeconds * 1000, end.cpuSeconds * 1000, end.status);
    EXPECT_EQ(0, end.status) << orvtest::fileText(log);
    // Within a second of its own, with room: the time its main thread waited for a processor on a
    // busy machine is not the program's, while a wait for an answer or a time-out is.
    EXPECT_LT(end.unqueuedSeconds, 2.0) << orvtest::fileText(log);
    // Ending is work, waiting is not: the processor time stays well under the time it took.
    EXPECT_LT(end.cpuSeconds, 0.5 * end.seconds + 0.3) << orvtest::fileText(log);
    EXPECT_EQ(std::vector<std::string>{}, folders.leftBehind(pid));
    EXPECT_EQ(std::vector<std::string>{}, inst.halfWritten(pid));

    // The next start finds everything as it should: it shows its first window, asks nothing on
    // the way and ends cleanly.
    run.beforeNextStart();
    ::setenv("ORV_FIRST_WINDOW_EXIT", "1", 1);
    const orvtest::RunResult next = orvtest::run(run.argv, 120s);
    ::unsetenv("ORV_FIRST_WINDOW_EXIT");
    EXPECT_EQ(0, next.exitCode) << next.err;
    EXPECT_NE(std::string::npos, next.err.find("first window: ")) << next.err;
    EXPECT_EQ(std::string::npos, next.err.find("message box answered")) << next.err;
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const char* p : {"orvanto51", "Kelvrin", "Maskell", "Skylane", "vsm7421g", "vsm7422", "vsm9000", "Brantel"})
        for (int s : {SIGINT, SIGHUP, SIGTERM})
            cases.push_back({p, s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EightPrograms, ProgramEnd, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(info.param.program) + "_" + SignalName(info.param.signal);
});

// ---- a desktop session with the accessibility bus on ----

// The words of a gdbus call's answer between quotes ("('unix:path=...',)" gives unix:path=...).
std::vector<std::string> Quoted(const std::string& answer)
{
    std::vector<std::string> words;
    for (std::size_t at = answer.find('\''); at != std::string::npos; at = answer.find('\'', at)) {
        const std::size_t end = answer.find('\'', at + 1);
        if (end == std::string::npos)
            break;
        words.push_back(answer.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return words;
}

// What a desktop whose accessibility support is turned on runs, with the test's own X server and
// window manager: a D-Bus session bus, at-spi's bus launcher with the accessibility bus, its
// status "IsEnabled" set (the desktop's switch for assistive technologies), and at-spi's registry,
// which the bus starts when the first program registers. The programs started while it lives run
// on it with Qt's X11 platform, whose accessibility bridge joins that bus.
class AccessibleDesktop {
public:
    static bool available()
    {
        return orvtest::XServer::available(true) && fs::exists("/usr/libexec/at-spi-bus-launcher") &&
               fs::exists("/usr/bin/dbus-daemon") && fs::exists("/usr/bin/gdbus");
    }

    explicit AccessibleDesktop(const std::string& folder)
        : x_(folder + "/x.log", orvtest::XServer::Options{1280, 1000, true}), folder_(folder)
    {
        if (!x_.ok()) {
            problem_ = x_.problem();
            return;
        }
        bus_ = orvtest::Process({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, folder + "/bus.log");
        std::string address;
        orvtest::waitFor(
            [&] {
                const std::string text = orvtest::fileText(folder + "/bus.log");
                if (const std::size_t at = text.find("unix:");
                    at != std::string::npos && text.find('\n', at) != text.npos)
                    address = text.substr(at, text.find('\n', at) - at);
                return !address.empty() || !bus_.running();
            },
            120s);
        if (address.empty()) {
            problem_ = "no session bus: " + orvtest::fileText(folder + "/bus.log");
            return;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        launcher_ =
            orvtest::Process({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, folder + "/launcher.log");
        std::string a11y;
        orvtest::waitFor(
            [&] {
                const std::vector<std::string> got =
                    Quoted(Session({"--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
                                    "org.a11y.Bus.GetAddress"}));
                a11y = got.empty() ? std::string() : got.front();
                return !a11y.empty() || !launcher_.running();
            },
            120s);
        if (a11y.empty()) {
            problem_ = "no accessibility bus: " + orvtest::fileText(folder + "/launcher.log");
            return;
        }
        a11yAddress_ = a11y;
        Session({"--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
                 "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"});
    }
    ~AccessibleDesktop()
    {
        launcher_.stop();
        bus_.stop();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    const std::string& problem() const { return problem_; }
    const std::string& display() const { return x_.display(); }

    // Whether process `pid` has joined the accessibility bus.
    bool onAccessibilityBus(int pid) const
    {
        for (const std::string& name : Quoted(A11y({"--method", "org.freedesktop.DBus.ListNames"})))
            if (name.rfind(':', 0) == 0 && A11y({"--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name})
                                                   .find("(uint32 " + std::to_string(pid) + ",)") != std::string::npos)
                return true;
        return false;
    }

private:
    static std::string Session(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"gdbus", "call", "--session"});
        return orvtest::run(args, 60s).out;
    }
    std::string A11y(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"gdbus", "call", "--address", a11yAddress_, "--dest", "org.freedesktop.DBus",
                                   "--object-path", "/org/freedesktop/DBus"});
        return orvtest::run(args, 60s).out;
    }

    orvtest::XServer x_;
    std::string folder_;
    orvtest::Process bus_;
    orvtest::Process launcher_;
    std::string a11yAddress_;
    std::string problem_;
};

// The MIB programs on a desktop with the accessibility bus on, idle with their first window up
// when the signal comes: each ends as everywhere else, Qt's accessibility bridge on that bus
// included.
class AccessibleEnd : public ::testing::TestWithParam<Case> {};

TEST_P(AccessibleEnd, EndsAtOnceWithTheAccessibilityBusOn)
{
    if (!AccessibleDesktop::available())
        GTEST_SKIP() << "Xvfb, openbox, dbus-daemon, gdbus or at-spi2-core is not installed";
    const Case& c = GetParam();
    orvtest::ProgramFolders folders;
    Installation inst;
    const AccessibleDesktop desktop(inst.file(""));
    ASSERT_EQ("", desktop.problem());
    const std::string log = inst.file("run.log");
    orvtest::Process process;
    {
        Platform xcb("xcb");
        ::setenv("DISPLAY", desktop.display().c_str(), 1);
        process = orvtest::Process({inst.bin(c.program)}, log);
        ::unsetenv("DISPLAY");
    }
    ASSERT_TRUE(orvtest::waitFor([&] { return !plat::listWindows().empty() || !process.running(); }, 120s))
        << orvtest::fileText(log);
    ASSERT_TRUE(orvtest::waitFor([&] { return desktop.onAccessibilityBus(process.pid()) || !process.running(); }, 120s))
        << orvtest::fileText(log);
    ASSERT_TRUE(process.running()) << orvtest::fileText(log);
    // Idle a moment, as a user leaves a program before logging out.
    std::this_thread::sleep_for(1s);

    const int pid = process.pid();
    const orvtest::SignalEnd end = process.endBySignal(c.signal, 30s);
    figures().push_back({c.program, SignalName(c.signal), "a11y idle", end.seconds, end.cpuSeconds});
    std::printf("%-9s %-7s idle, accessibility bus on: ended after %5.0f ms (%5.0f ms not queued), %4.0f ms of CPU, "
                "status %d\n",
                c.program, SignalName(c.signal).c_str(), end.seconds * 1000, end.unqueuedSeconds * 1000,
                end.cpuSeconds * 1000, end.status);
    EXPECT_EQ(0, end.status) << orvtest::fileText(log);
    // As above: within a second of its own, with room; a busy machine's queue is not the program's.
    EXPECT_LT(end.unqueuedSeconds, 2.0) << orvtest::fileText(log);
    EXPECT_LT(end.cpuSeconds, 0.5 * end.seconds + 0.3) << orvtest::fileText(log);
    EXPECT_EQ(std::vector<std::string>{}, folders.leftBehind(pid));
    EXPECT_EQ(std::vector<std::string>{}, inst.halfWritten(pid));
}

INSTANTIATE_TEST_SUITE_P(MibPrograms, AccessibleEnd,
                         ::testing::Values(Case{"Kelvrin", SIGTERM}, Case{"Maskell", SIGTERM}, Case{"Kelvrin", SIGINT},
                                           Case{"Maskell", SIGHUP}),
                         [](const auto& info) {
                             return std::string(info.param.program) + "_" + SignalName(info.param.signal);
                         });

// The figures of every case in one table.
class FigureTable : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (figures().empty())
            return;
        std::printf("\nprogram   signal  working   end ms  CPU ms\n");
        for (const Figure& f : figures())
            std::printf("%-9s %-7s %-9s %6.0f  %6.0f\n", f.program.c_str(), f.signal.c_str(), f.working.c_str(),
                        f.seconds * 1000, f.cpuSeconds * 1000);
    }
};
const auto* const kTable = ::testing::AddGlobalTestEnvironment(new FigureTable);

} // namespace
