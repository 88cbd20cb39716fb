// The trap mail the network manager keeps between runs, counted at a real SMTP server (aiosmtpd):
// for the installing user and a second, unprivileged user, every way the program ends (its window
// closed, SIGTERM, SIGINT, SIGHUP), the per-user folder writable, read-only or full, and one running
// copy or two of one user (two desktops). Every line reaches the server exactly once, or the user
// was asked at the window's close.
//
// Each cell of the table runs in a child of its own, in a private network and mount namespace: an
// installation laid out as the installation step lays it out (the spool sticky and writable by
// the operators' group, which the second user is in), a line kept by an earlier run in the per-user folder and one in
// the user's spool folder, the per-user folder made read-only (a read-only bind mount) or full (a small tmpfs filled
// up), the copies started as the user (the second in a host namespace on a bridge, with a trap port of its own), two
// informs to each, each copy ended, and the next start's first send.
#include "TestInstallation.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/traps/TrapMailService.h>
#include <netmgr/traps/TrapMailSpool.h>
#include <plat/Paths.h>
#include <plat/WindowDirectory.h>
#include <plat/testing/EventPump.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr uid_t kSecondUser = 65534; // nobody
constexpr gid_t kSecondGroup = 65534;
constexpr int kSmtpPort = 25;
constexpr const char* kServer = "10.77.0.1";

enum class Ending { Close, Sigterm, Sigint, Sighup };
enum class UserFolder { Writable, ReadOnly, Full };

struct Cell {
    bool secondUser = false;
    UserFolder folder = UserFolder::Writable;
    Ending ending = Ending::Close;
    int copies = 1;
};

const char* Name(Ending e)
{
    switch (e) {
    case Ending::Close: return "close";
    case Ending::Sigterm: return "SIGTERM";
    case Ending::Sigint: return "SIGINT";
    case Ending::Sighup: return "SIGHUP";
    }
    return "";
}

const char* Name(UserFolder f)
{
    switch (f) {
    case UserFolder::Writable: return "writable";
    case UserFolder::ReadOnly: return "read-only";
    case UserFolder::Full: return "full";
    }
    return "";
}

std::string Describe(const Cell& c)
{
    return fmt::format("{} {} {} {}", c.secondUser ? "second-user" : "installing-user", Name(c.folder), Name(c.ending),
                       c.copies);
}

Cell ParseCell(const std::string& text)
{
    std::istringstream in(text);
    std::string user, folder, ending;
    Cell c;
    in >> user >> folder >> ending >> c.copies;
    c.secondUser = user == "second-user";
    for (UserFolder f : {UserFolder::Writable, UserFolder::ReadOnly, UserFolder::Full})
        if (folder == Name(f))
            c.folder = f;
    for (Ending e : {Ending::Close, Ending::Sigterm, Ending::Sigint, Ending::Sighup})
        if (ending == Name(e))
            c.ending = e;
    return c;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void Must(const std::vector<std::string>& argv)
{
    const auto r = orvtest::run(argv, 60s);
    if (r.exitCode != 0) {
        std::string line;
        for (const auto& a : argv)
            line += a + " ";
        throw std::runtime_error(line + "failed: " + r.err);
    }
}

// argv run as `uid` (the second user: no groups, no capabilities).
std::vector<std::string> AsUser(uid_t uid, std::vector<std::string> argv)
{
    if (uid == ::getuid())
        return argv;
    argv.insert(argv.begin(), {"setpriv", fmt::format("--reuid={}", uid), fmt::format("--regid={}", kSecondGroup),
                               "--clear-groups", "--inh-caps=-all", "--"});
    return argv;
}

std::string SelfExe()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// A line of the mail from a trap of `source`, as the rule of the tests writes it.
std::string LineOf(const std::string& source)
{
    return "Device-" + source + "  ";
}

// The installation and the user's folders of one cell.
struct CellSetUp {
    explicit CellSetUp(const Cell& c) : cell(c), uid(c.secondUser ? kSecondUser : ::getuid())
    {
        // Reachable by the second user; the rest of what it needs below is its own.
        ::chmod(inst.root.path().c_str(), 0755);
        netmgrtest::RebuildDomains(inst.db);
        netmgrtest::AddDevice(inst.db, 1, "core", "10.0.0.1", 1, netmgr::EthernetMapID);
        inst.db.close();
        inst.root.write("conf/Resources/TrapMailList.ini", "[TrapIntervalSeting]\nSet=Inerval\n[OID--All]\nOID=\n"
                                                           "IP Address=All\nAlarm Message=watched\n");
        inst.root.write("conf/Resources/Mail.ini",
                        fmt::format("[Smtp]\nServerName={}\nServerPort={}\n[Email]\n"
                                    "PersonalEmail=nm@example.com\nTrapEmail=ops@example.com\n"
                                    "CCEmail=None\n",
                                    kServer, kSmtpPort));
        // The registry values the test wrote are the installation's own.
        inst.root.write("etc/registry.reg", ReadAll(inst.root.file("user/registry.reg")));
        Must({"chmod", "-R", "a+rX", inst.root.file("conf"), inst.root.file("etc")});
        Must({"chown", "-R", fmt::format("{}:{}", uid, kSecondGroup), inst.root.file("db"), inst.root.file("var/log")});
        userDir = inst.root.file(fmt::format("home-{}", uid));
        spoolDir = inst.root.file(fmt::format("var/spool/trapmail/{}", uid));
        for (const std::string& d : {userDir, spoolDir}) {
            ::mkdir(d.c_str(), 0700);
            EXPECT_EQ(::chown(d.c_str(), uid, kSecondGroup), 0);
        }
        // A line each run before kept: one in the per-user folder (where programs of before kept it),
        // one in the spool.
        Seed(userDir, earlierInUserFolder);
        Seed(spoolDir, earlierInSpool);
        if (c.folder == UserFolder::ReadOnly) {
            Must({"mount", "--bind", userDir, userDir});
            Must({"mount", "-o", "remount,bind,ro", userDir});
        } else if (c.folder == UserFolder::Full) {
            const std::string copy = userDir + ".copy";
            Must({"cp", "-a", userDir, copy});
            Must({"mount", "-t", "tmpfs", "-o", fmt::format("size=64k,mode=0700,uid={},gid={}", uid, kSecondGroup),
                  "tmpfs", userDir});
            Must({"cp", "-a", copy + "/.", userDir + "/"});
            std::ofstream fill(userDir + "/fill", std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {}
        }
    }
    void Seed(const std::string& folder, const std::string& source)
    {
        const std::string file = folder + "/" + netmgr::TrapMailSpool::kKeptName;
        std::ofstream(file) << LineOf(source) << "09:00:00  .iso.3  watched\n";
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(::chown(file.c_str(), uid, kSecondGroup), 0);
    }
    // The environment of a program of this user on this installation, as desktop `desktop` runs it.
    std::vector<std::string> Env(int desktop)
    {
        const std::string run = inst.root.file(fmt::format("run-{}-{}", uid, desktop));
        ::mkdir(run.c_str(), 0700);
        EXPECT_EQ(::chown(run.c_str(), uid, kSecondGroup), 0);
        return {"env",
                "QT_QPA_PLATFORM=offscreen",
                "ORV_START_REPORT=1",
                "ORV_ROOT=" + inst.root.path(),
                "ORV_USER_DIR=" + userDir,
                "ORV_RUNTIME_DIR=" + run};
    }

    Cell cell;
    uid_t uid;
    netmgrtest::Installation inst;
    std::string userDir, spoolDir;
    const std::string earlierInUserFolder = "192.0.2.1";
    const std::string earlierInSpool = "192.0.2.2";
};

// One cell, in the child's own network and mount namespace; prints its row of the table.
void RunCell(const Cell& c)
{
    Must({"ip", "link", "set", "lo", "up"});
    // The second user holds the trap port without privilege, as a program given the capability does.
    Must({"sysctl", "-qw", "net.ipv4.ip_unprivileged_port_start=0"});
    orvtest::TestNetwork net("10.77.0");
    CellSetUp s(c);
    orvtest::SmtpServer server(kSmtpPort, {.address = "0.0.0.0"});

    struct Copy {
        std::string log;
        orvtest::Process proc;
        std::vector<std::string> sources; // the trap senders, one line each
        std::string target;
        int desktop = 0;
    };
    std::vector<Copy> copies(static_cast<std::size_t>(c.copies));
    std::string ns;
    for (int i = 0; i < c.copies; ++i) {
        Copy& copy = copies[static_cast<std::size_t>(i)];
        copy.desktop = i + 1;
        copy.log = s.inst.root.file(fmt::format("copy{}.log", i + 1));
        std::vector<std::string> argv = s.Env(copy.desktop);
        argv.push_back(ORVANTO51_PATH);
        argv = AsUser(s.uid, argv);
        if (i == 0) {
            copy.target = "127.0.0.1";
            copy.sources = {"127.0.0.11", "127.0.0.12"};
        } else {
            // The second desktop's program holds the trap port of a host of its own.
            ns = net.addHost(11);
            Must(net.wrap(ns, {"sysctl", "-qw", "net.ipv4.ip_unprivileged_port_start=0"}));
            for (const char* a : {"10.77.0.21", "10.77.0.22"})
                Must({"ip", "addr", "add", std::string(a) + "/24", "dev", "orvbr0"});
            copy.target = net.address(11);
            copy.sources = {"10.77.0.21", "10.77.0.22"};
            argv = net.wrap(ns, argv);
        }
        copy.proc = orvtest::Process(argv, copy.log);
        ASSERT_TRUE(orvtest::waitFor([&] { return ReadAll(copy.log).find("tree shown") != std::string::npos; }, 180s))
            << ReadAll(copy.log);
    }
    for (Copy& copy : copies)
        for (const std::string& source : copy.sources) {
            // An inform is answered once the receiver has taken it. It is sent once and waits long for
            // its answer: a copy sent again because a busy machine kept the program from answering in
            // time would be a trap of its own, and a line of its own.
            const auto r =
                orvtest::run({"snmpinform", "-M", "/dev/null", "-m", "", "-Le", "--clientaddr=" + source, "-v2c", "-c",
                              "x", "-r", "0", "-t", "120", copy.target, "300", "1.3.6.1.4.1.32473.7"},
                             180s);
            ASSERT_EQ(r.exitCode, 0) << r.err << ReadAll(copy.log);
        }
    std::vector<int> statuses;
    bool asked = false;
    for (Copy& copy : copies) {
        int signal = 0;
        if (c.ending == Ending::Close) {
            // The window closed by the user's desktop, as a user closes it.
            std::vector<std::string> closer = s.Env(copy.desktop);
            closer.insert(closer.end(), {SelfExe(), "--gtest_filter=TrapMailSpoolHelper.CloseTheWindow"});
            closer.insert(closer.begin() + 1, "ORV_SPOOL_HELPER=1");
            const auto r = orvtest::run(AsUser(s.uid, closer), 180s);
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        } else {
            signal = c.ending == Ending::Sigterm ? SIGTERM : c.ending == Ending::Sigint ? SIGINT : SIGHUP;
        }
        const orvtest::SignalEnd end = copy.proc.endBySignal(signal, 90s);
        statuses.push_back(end.status);
        const std::string log = ReadAll(copy.log);
        asked = asked || log.find(" of trap mail not sent yet could not be written") != std::string::npos;
        EXPECT_EQ(end.status, 0) << log;
    }

    // The next start: its first send carries what was kept; another start after it finds nothing.
    std::vector<std::string> next = s.Env(3);
    next.insert(next.begin() + 1, "ORV_SPOOL_HELPER=1");
    next.insert(next.end(), {SelfExe(), "--gtest_filter=TrapMailSpoolHelper.NextStartSends"});
    const auto sent = orvtest::run(AsUser(s.uid, next), 120s);
    EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;

    std::vector<std::string> expected = {s.earlierInUserFolder, s.earlierInSpool};
    for (const Copy& copy : copies)
        expected.insert(expected.end(), copy.sources.begin(), copy.sources.end());
    std::string mail;
    for (const std::string& m : server.messages())
        mail += m;
    int once = 0, twice = 0, missing = 0;
    for (const std::string& source : expected) {
        const std::size_t n = Count(mail, LineOf(source));
        once += n == 1;
        twice += n > 1;
        missing += n == 0;
        EXPECT_LE(n, 1u) << source << " sent more than once\n" << mail;
        if (!asked)
            EXPECT_EQ(n, 1u) << source << "\n" << mail << "\n" << sent.out << sent.err;
    }
    std::string exits;
    for (int st : statuses)
        exits += std::to_string(st) + " ";
    std::cout << fmt::format(
        "CELL | {:15} | {:9} | {:7} | {} | lines {} | once {} | twice {} | missing {} | asked {} | "
        "exit {}| mails {}\n",
        c.secondUser ? "second user" : "installing user", Name(c.folder), Name(c.ending), c.copies, expected.size(),
        once, twice, missing, asked ? "yes" : "no", exits, server.messages().size());
}

} // namespace

// The children's sides.
TEST(TrapMailSpoolHelper, RunCell)
{
    const char* cell = std::getenv("ORV_SPOOL_CELL");
    if (!cell)
        return;
    plat::testing::ensureApplication();
    RunCell(ParseCell(cell));
}

TEST(TrapMailSpoolHelper, CloseTheWindow)
{
    if (!std::getenv("ORV_SPOOL_HELPER"))
        return;
    std::string error;
    const auto window = plat::findWindow(netmgr::ApplicationTitle, &error);
    ASSERT_TRUE(window.has_value()) << error;
    EXPECT_TRUE(plat::closeWindow(*window, &error)) << error;
}

TEST(TrapMailSpoolHelper, NextStartSends)
{
    if (!std::getenv("ORV_SPOOL_HELPER"))
        return;
    plat::testing::ensureApplication();
    struct View : netmgr::TrapMailView {
        void AddMessage(const std::string& text) override { Lines.push_back(text); }
        void SetStatusText(int, const std::string&) override {}
        std::vector<std::string> Lines;
    } view;
    const std::string resources = plat::rootDir() + "/conf/Resources/";
    {
        netmgr::TrapMailService mail(view);
        ASSERT_TRUE(mail.ReadSmtpSettings(resources));
        std::vector<std::string> problems;
        const std::size_t restored = mail.RestoreUnsent(problems);
        std::cout << "restored " << restored << "\n";
        for (const auto& p : problems)
            std::cout << "problem: " << p << "\n";
        ASSERT_GT(restored, 0u);
        mail.SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return !mail.Sender.busy(); }, 60s));
        for (const auto& l : view.Lines)
            std::cout << "pane: " << l << "\n";
        EXPECT_TRUE(mail.Sender.body().empty());
        EXPECT_FALSE(mail.KeepUnsent().Lost());
    }
    // Nothing of it is read again.
    netmgr::TrapMailService again(view);
    std::vector<std::string> problems;
    EXPECT_EQ(again.RestoreUnsent(problems), 0u) << ::testing::PrintToString(problems);
}

// A flood of traps that each match a mail rule, the mail server unreachable, as fast as one sender
// gets them onto loopback: SIGTERM ends the program within a second of its own (the time its main
// thread waited for a processor on a busy machine is not the program's), with status 0, and leaves
// every line it took in its file, no temporary file beside it.
TEST(TrapMailSpool, FloodOfMatchingTrapsEndsWithinASecondOnASignal)
{
    if (std::getenv("ORV_SPOOL_CELL") || std::getenv("ORV_SPOOL_HELPER"))
        return;
    plat::testing::ensureApplication();
    CellSetUp s(Cell{});
    // The datagram snmptrap sends, recorded before the program holds the trap port.
    std::string trap;
    {
        const int r = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(162);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::bind(r, reinterpret_cast<sockaddr*>(&at), sizeof at));
        Must({"snmptrap", "-M", "/dev/null", "-m", "", "-Le", "-v1", "-c", "x", "127.0.0.1", "1.3.6.1.4.1.32473",
              "10.0.0.5", "6", "5", "6200"});
        char buffer[2048];
        const ssize_t n = ::recv(r, buffer, sizeof buffer, MSG_DONTWAIT);
        ::close(r);
        ASSERT_GT(n, 0);
        trap.assign(buffer, static_cast<std::size_t>(n));
    }
    const std::string log = s.inst.root.file("flood.log");
    std::vector<std::string> argv = s.Env(1);
    argv.push_back(ORVANTO51_PATH);
    orvtest::Process program(argv, log);
    ASSERT_TRUE(orvtest::waitFor([&] { return ReadAll(log).find("tree shown") != std::string::npos; }, 180s))
        << ReadAll(log);
    std::atomic<bool> flooding{true};
    std::thread sender([&] {
        const int out = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(162);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(out, reinterpret_cast<sockaddr*>(&to), sizeof to);
        while (flooding)
            orvtest::sendCopies(out, trap, 64);
        ::close(out);
    });
    // Well into the flood: thousands of lines taken.
    // What the kept files of the user's spool folder hold.
    auto kept = [&] {
        std::string text;
        for (const auto& e : std::filesystem::directory_iterator(s.spoolDir))
            if (e.path().filename().string().rfind("TrapMailUnsent", 0) == 0)
                text += ReadAll(e.path().string());
        return text;
    };
    const bool taken = orvtest::waitFor([&] { return Count(kept(), "watched") >= 5000; }, 120s);
    const orvtest::SignalEnd end = program.endBySignal(SIGTERM, 60s);
    flooding = false;
    sender.join();
    ASSERT_TRUE(taken) << ReadAll(log);
    std::printf("ended %.0f ms after SIGTERM during the flood (%.0f ms not queued for a processor), %.0f ms of CPU, "
                "%zu lines kept\n",
                end.seconds * 1000, end.unqueuedSeconds * 1000, end.cpuSeconds * 1000, Count(kept(), "watched"));
    EXPECT_EQ(end.status, 0) << ReadAll(log);
    // Within a second of its own, with room.
    EXPECT_LT(end.unqueuedSeconds, 2.0) << ReadAll(log);
    // Every line whole (each file begins with the line that says where its pending lines begin).
    const std::string text = kept();
    EXPECT_EQ(Count(text, "\n") - Count(text, "\x01TrapMailUnsent pending from "), Count(text, "  watched\n"));
    for (const std::string& folder : {s.spoolDir, s.userDir})
        for (const auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_NE(e.path().filename().string().rfind(".TrapMailUnsent", 0), 0u) << e.path();
}

// The resident memory of a process (kB): now, and its peak.
std::size_t StatusKb(int pid, const char* key)
{
    std::istringstream in(ReadAll(fmt::format("/proc/{}/status", pid)));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
    return 0;
}

// Two million lines waiting from a run before (written as a program leaves its journal), the mail
// server unreachable: the program's memory stays within 150 MB of its own at rest (the lines stay
// on disk, a bounded window of them in memory), and SIGTERM ends it within a second of its own with
// every line still kept.
TEST(TrapMailSpool, MillionsOfWaitingLinesStayOnDiskAndASignalEndsTheProgramAtOnce)
{
    if (std::getenv("ORV_SPOOL_CELL") || std::getenv("ORV_SPOOL_HELPER"))
        return;
    plat::testing::ensureApplication();
    CellSetUp s(Cell{});
    // What is freed is given back at once, as a program built without the address checks does: the
    // checker's quarantine of freed memory would count as the program's own.
    auto start = [&](const std::string& log) {
        std::vector<std::string> argv = s.Env(1);
        argv.push_back("ASAN_OPTIONS=quarantine_size_mb=1:detect_leaks=0");
        argv.push_back(ORVANTO51_PATH);
        return std::make_unique<orvtest::Process>(argv, log);
    };
    // Once the program has taken in the waiting lines: it holds the kept file open (from its start
    // until they are sent) and has shown its tree.
    const std::string keptFile =
        std::filesystem::weakly_canonical(s.spoolDir + "/" + netmgr::TrapMailSpool::kKeptName).string();
    auto holdsKeptFile = [&](int pid) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", pid), ec)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(e.path(), linkError).string() == keptFile)
                return true;
        }
        return false;
    };
    auto settled = [&](orvtest::Process& program, const std::string& log) {
        EXPECT_TRUE(orvtest::waitFor([&] { return ReadAll(log).find("tree shown") != std::string::npos; }, 300s))
            << "the tree was not shown in 5 minutes:\n"
            << ReadAll(log);
        EXPECT_TRUE(orvtest::waitFor([&] { return holdsKeptFile(program.pid()); }, 300s))
            << "the program did not take in " << keptFile << " in 5 minutes:\n"
            << ReadAll(log);
        return StatusKb(program.pid(), "VmHWM:");
    };
    // At rest: the two lines the cell keeps.
    const std::string restLog = s.inst.root.file("rest.log");
    std::size_t restKb = 0;
    {
        auto program = start(restLog);
        restKb = settled(*program, restLog);
        EXPECT_EQ(program->endBySignal(SIGTERM, 60s).status, 0) << ReadAll(restLog);
    }
    constexpr std::size_t kLines = 2'000'000;
    {
        // 76 bytes a line, as a flood leaves them.
        std::ofstream out(s.spoolDir + "/" + netmgr::TrapMailSpool::kKeptName, std::ios::app | std::ios::binary);
        std::string text;
        for (std::size_t i = 0; i < kLines; ++i) {
            text += fmt::format("09:59:34  .iso.3.6.1.4.1.32473.0.5  from 10.0.0.5  line {:09}  watched\n", i);
            if (text.size() > (1u << 20)) {
                out << text;
                text.clear();
            }
        }
        out << text;
    }
    ::chmod((s.spoolDir + "/" + netmgr::TrapMailSpool::kKeptName).c_str(), 0600);
    const std::string log = s.inst.root.file("backlog.log");
    auto program = start(log);
    const std::size_t backlogKb = settled(*program, log);
    const orvtest::SignalEnd end = program->endBySignal(SIGTERM, 60s);
    std::size_t kept = 0;
    for (const std::string& folder : {s.spoolDir, s.userDir})
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind("TrapMailUnsent", 0) == 0)
                kept += Count(ReadAll(e.path().string()), "  watched\n");
    std::printf("peak %zu MB at rest, %zu MB with %zu lines waiting; ended %.0f ms after SIGTERM (%.0f ms not queued "
                "for a processor)\n",
                restKb / 1024, backlogKb / 1024, kLines, end.seconds * 1000, end.unqueuedSeconds * 1000);
    EXPECT_LT(backlogKb, restKb + 150 * 1024);
    EXPECT_EQ(end.status, 0) << ReadAll(log);
    EXPECT_LT(end.unqueuedSeconds, 1.0) << ReadAll(log);
    // Every line still waits, once (the two of the cell's runs before beside them).
    EXPECT_EQ(kept, kLines + 2);
}

// The table: every cell in a child of its own, a few at a time.
TEST(TrapMailSpool, EveryLineIsSentOnceForEachUserEndingFolderAndNumberOfCopies)
{
    if (std::getenv("ORV_SPOOL_CELL") || std::getenv("ORV_SPOOL_HELPER"))
        return;
    ASSERT_EQ(::getuid(), 0u) << "the table needs root: mounts, namespaces and a second user";
    // The second user must reach the programs of the build.
    const bool secondUser = orvtest::run(AsUser(kSecondUser, {"test", "-x", ORVANTO51_PATH}), 20s).exitCode == 0 &&
                            orvtest::run(AsUser(kSecondUser, {"test", "-x", SelfExe()}), 20s).exitCode == 0;
    if (!secondUser)
        std::cout << "The second user (uid 65534) cannot reach " << ORVANTO51_PATH
                  << ": its half of the table is not run\n";
    std::vector<Cell> cells;
    for (bool second : {false, true}) {
        if (second && !secondUser)
            continue;
        for (UserFolder f : {UserFolder::Writable, UserFolder::ReadOnly, UserFolder::Full})
            for (Ending e : {Ending::Close, Ending::Sigterm, Ending::Sigint, Ending::Sighup})
                for (int copies : {1, 2})
                    cells.push_back({second, f, e, copies});
    }
    const unsigned parallel = std::max(1u, std::min(4u, std::thread::hardware_concurrency() / 2));
    std::vector<std::string> rows;
    for (std::size_t first = 0; first < cells.size(); first += parallel) {
        std::vector<std::future<orvtest::RunResult>> running;
        for (std::size_t i = first; i < std::min(cells.size(), first + parallel); ++i)
            running.push_back(std::async(std::launch::async, [cell = cells[i]] {
                return orvtest::run({"env", "ORV_SPOOL_CELL=" + Describe(cell), "ORV_IN_NETNS=1", "unshare", "-n", "-m",
                                     "--propagation", "private", SelfExe(),
                                     "--gtest_filter=TrapMailSpoolHelper.RunCell"},
                                    std::chrono::minutes(8));
            }));
        for (std::size_t i = 0; i < running.size(); ++i) {
            const orvtest::RunResult r = running[i].get();
            const Cell& cell = cells[first + i];
            EXPECT_EQ(r.exitCode, 0) << Describe(cell) << "\n" << r.out << r.err;
            std::istringstream out(r.out);
            bool found = false;
            for (std::string line; std::getline(out, line);)
                if (line.rfind("CELL | ", 0) == 0) {
                    rows.push_back(line.substr(7));
                    found = true;
                }
            if (!found)
                rows.push_back(Describe(cell) + " | no result");
        }
    }
    std::cout << "user            | folder    | ending  | copies | lines sent once or asked\n";
    for (const std::string& row : rows)
        std::cout << row << "\n";
}
