// The trap mail service without a window: its timers on the platform's manual clock, its sends to
// aiosmtpd on loopback in the test's private network namespace, and the lines it keeps between runs
// in the user's folder of the installation's spool or, when that cannot take them, in the per-user
// folder.
#include <netmgr/core/data/NetmgrSettings.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/traps/TrapMailService.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/Rtl.h>
#include <plat/Session.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace std::chrono_literals;
using netmgr::TrapMailKept;
using netmgr::TrapMailService;
using netmgr::TrapMailSpool;

namespace {

constexpr int kPort = 2527;

void EnsureCoreApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "traps_mail_service_test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

struct RecordingView : netmgr::TrapMailView {
    void AddMessage(const std::string& text) override { Pane.insert(Pane.begin(), text); }
    void SetStatusText(int panel, const std::string& text) override
    {
        if (panel == 1)
            Status = text;
    }
    std::vector<std::string> Pane;
    std::string Status;
};

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string SelfExe()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Runs the helper test TrapMailServiceHelper.`helper` as a child (`env`, one or more assignments
// separated by blanks, in its environment, its output in `log`) and ends it with SIGKILL once
// `moment` has returned. Returns its process id.
int KillChildAt(const std::string& env, const std::string& helper, const std::string& log,
                const std::function<void()>& moment)
{
    std::vector<std::string> argv{"env"};
    std::istringstream assignments(env);
    for (std::string a; assignments >> a;)
        argv.push_back(a);
    argv.push_back(SelfExe());
    argv.push_back("--gtest_filter=TrapMailServiceHelper." + helper);
    orvtest::Process child(argv, log);
    const int pid = child.pid();
    moment();
    EXPECT_EQ(::kill(pid, SIGKILL), 0);
    child.stop();
    return pid;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines a kept file holds pending, as a program of the user reads them: after the header the
// store writes ("\x01TrapMailUnsent pending from " and where they begin, in hexadecimal), past the
// zeros of lines sent; a file of an earlier version (no header) whole.
std::vector<std::string> KeptLines(const std::string& path)
{
    std::string text = ReadAll(path);
    constexpr std::string_view header = "\x01TrapMailUnsent pending from ";
    if (text.starts_with(header)) {
        const std::size_t begin = std::stoull(text.substr(header.size(), 16), nullptr, 16);
        text.erase(0, std::min(begin, text.size()));
        text.erase(0, std::min(text.find_first_not_of('\0'), text.size()));
    }
    return netmgr::trapmail::parseUnsentMail(text);
}

// What a killed child of TrapMailServiceHelper.KeepsLinesUntilKilled said: the lines it said were
// pending go into `pending`; returns how many lines it took from the ones before. A problem it
// said fails the test, but for part of a line at a file's end (a program killed in the middle of
// an append, before it said the line pending).
int ReadChildLog(const std::string& log, std::set<std::string>& pending)
{
    int taken = 0;
    // A line the child did not end (killed while it printed it) was not said.
    std::string text = ReadAll(log);
    const std::size_t end = text.find_last_of('\n');
    text.erase(end == std::string::npos ? 0 : end + 1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("pending ", 0) == 0)
            pending.insert(line.substr(8));
        else if (line.rfind("ready ", 0) == 0)
            taken = std::max(taken, std::atoi(line.c_str() + 6));
        else if (line.rfind("problem ", 0) == 0 && line.find(" ends in part of a line (") == std::string::npos)
            ADD_FAILURE() << line; // part of a line: one before it was killed while it wrote it
    }
    return taken;
}

// How often each body line is in the mails, closing lines left out.
std::map<std::string, int> MailedLines(const std::vector<std::string>& mails)
{
    std::map<std::string, int> counted;
    for (const std::string& mail : mails) {
        std::istringstream body(mail.substr(mail.find("\r\n\r\n") + 4));
        for (std::string line; std::getline(body, line);)
            if (line.find("Trap Message End") == std::string::npos)
                ++counted[line.substr(0, line.find('\r'))];
    }
    return counted;
}

// Lets events run, asleep between them, until the send of `mail` has ended; false when it had not
// within `limit`. (A loop that polls would take a processor from the send it waits for, and from
// the server, which on a busy machine made a backlog's send several times slower.)
bool SendEnded(TrapMailService& mail, std::chrono::seconds limit)
{
    return plat::waitForEvents(std::chrono::steady_clock::now() + limit, [&] { return !mail.Sender.busy(); });
}

class TrapMailServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        setenv("ORV_ROOT", root.path().c_str(), 1);
        setenv("ORV_USER_DIR", userDir.c_str(), 1);
        plat::makePrivateDir(userDir, "per-user settings folder");
        // How long one mail may take to be handed over is traps_mail_test's subject, not this one's:
        // a backlog's mails of 10 MB to a server on a busy machine get ten minutes.
        std::filesystem::create_directories(root.path() + "/etc");
        plat::Registry machine(plat::Hive::LocalMachine, plat::machineStorePath());
        machine.openKey(netmgr::kOrvantoKey, true);
        machine.writeInteger(netmgr::kTrapMailTimeLimitValue, 600);
        root.write("conf/Mail.ini", "[Smtp]\nServerName=127.0.0.1\nServerPort=" + std::to_string(kPort) +
                                        "\n[Email]\nPersonalEmail=nm@example.com\nTrapEmail=ops@example.com\n"
                                        "CCEmail=None\n");
    }
    void TearDown() override
    {
        plat::setNowSource({});
        plat::disableManualClock();
        ::chmod(userDir.c_str(), 0700);
        unsetenv("ORV_ROOT");
        unsetenv("ORV_USER_DIR");
    }
    // The wall clock follows the manual clock from 2 March 2026, hh:mm:ss on.
    void StartClock(int hh, int mm, int ss)
    {
        plat::enableManualClock();
        const std::uint64_t start = plat::tickCount64();
        const plat::TDateTime base = plat::EncodeDateTime(2026, 3, 2, hh, mm, ss);
        plat::setNowSource([=] { return base + static_cast<double>(plat::tickCount64() - start) / 86400000.0; });
    }
    std::unique_ptr<TrapMailService> Start()
    {
        auto mail = std::make_unique<TrapMailService>(view);
        EXPECT_TRUE(mail->ReadSmtpSettings(resources()));
        return mail;
    }
    std::string resources() const { return root.path() + "/conf/"; }
    static bool Sent(TrapMailService& mail) { return SendEnded(mail, 300s); }
    // The spool as the installation lays it out: sticky, writable by every user of the suite.
    void LayOutSpool()
    {
        const std::string spool = root.path() + "/var/spool/trapmail";
        std::filesystem::create_directories(spool);
        ::chmod(spool.c_str(), 01777);
    }
    static std::string spoolFile() { return TrapMailSpool::SpoolFolder() + "/" + TrapMailSpool::kKeptName; }
    // A start with the SMTP server up, after programs were killed: it takes every kept line and mails
    // them in one mail, each line of `pending` (those the programs said pending) once and no line
    // twice, and leaves no kept file. Gives the mail (empty when none went) and the problems the
    // start named, for the caller to judge.
    std::string MailEveryKeptLine(const std::set<std::string>& pending, std::vector<std::string>& problems);
    // A start with a server that takes mails of `sizeLimit`, after programs were killed: it takes
    // what they left, names nothing in it (but part of a line a program was killed while appending)
    // and mails every line. Gives the mails.
    std::vector<std::string> MailTheRest(long long sizeLimit);
    // The kept files in the spool and the per-user folder.
    std::vector<std::string> PendingFiles() const
    {
        std::vector<std::string> files;
        for (const std::string& folder : {TrapMailSpool::SpoolFolder(), userDir}) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(folder, ec))
                if (e.path().filename().string().rfind("TrapMailUnsent", 0) == 0)
                    files.push_back(e.path().string());
        }
        return files;
    }

    orvtest::TempDir root;
    std::string userDir = root.path() + "/user";
    std::string unsent = userDir + "/TrapMailUnsent.txt";
    RecordingView view;
};

std::string TrapMailServiceTest::MailEveryKeptLine(const std::set<std::string>& pending,
                                                   std::vector<std::string>& problems)
{
    orvtest::SmtpServer server(kPort);
    auto next = Start();
    EXPECT_GE(next->RestoreUnsent(problems), pending.size());
    next->SendTrapMail(" ", " Trap Message End");
    EXPECT_TRUE(Sent(*next));
    EXPECT_EQ(server.messages().size(), 1u) << ::testing::PrintToString(view.Pane);
    if (server.messages().size() != 1u)
        return {};
    std::map<std::string, int> counted = MailedLines(server.messages());
    int missing = 0;
    std::string first;
    for (const std::string& line : pending)
        if (counted[line] != 1 && ++missing == 1)
            first = line;
    EXPECT_EQ(missing, 0) << "of " << pending.size() << " lines pending, the first: " << first;
    for (const auto& [line, n] : counted)
        EXPECT_LE(n, 1) << line;
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    return server.messages()[0];
}

std::vector<std::string> TrapMailServiceTest::MailTheRest(long long sizeLimit)
{
    orvtest::SmtpOptions options;
    options.sizeLimit = sizeLimit;
    orvtest::SmtpServer server(kPort, options);
    auto mail = Start();
    std::vector<std::string> problems;
    mail->RestoreUnsent(problems);
    std::erase_if(problems,
                  [](const std::string& p) { return p.find(" ends in part of a line (") != std::string::npos; });
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    mail->SendTrapMail(" ", " Trap Message End");
    EXPECT_TRUE(SendEnded(*mail, 300s));
    EXPECT_EQ(mail->Sender.pending(), 0u) << ::testing::PrintToString(view.Pane);
    return server.messages();
}

TEST_F(TrapMailServiceTest, TimersSendOnTheManualClock)
{
    orvtest::SmtpServer server(kPort);
    StartClock(9, 4, 50);
    auto mail = Start();
    EXPECT_TRUE(mail->IntervalTimerRunning());
    EXPECT_EQ(mail->IntervalMs(), 3600000u);
    EXPECT_TRUE(mail->ScheduleTimerRunning());
    root.write("conf/TrapMailList.ini", "[TrapIntervalSeting]\nSet=Both\n[IP-10.0.0.5-All]\nIP Address=10.0.0.5\n"
                                        "Alarm Level=All\nAlarm Message=uplink\n[Schedule:09-05]\ntime=09:05\n"
                                        "[TrapMailInterval]\nTimes=5\n");
    ASSERT_TRUE(mail->ReadTrapMailList(resources()));
    EXPECT_EQ(mail->IntervalMs(), 300000u);
    mail->OnNewTrap(".iso.3.6.1.6.3.1.1.5.3", "10.0.0.5", 2);
    mail->OnNewTrap(".iso.3.6.1.6.3.1.1.5.3", "10.0.0.9", 2); // no rule for it
    ASSERT_EQ(mail->Sender.body(),
              std::vector<std::string>{"Device-10.0.0.5  09:04:50  .iso.3.6.1.6.3.1.1.5.3  uplink"});

    // The daily time: nothing before 09:05, the mail at its first tick.
    plat::advanceClock(9000);
    EXPECT_FALSE(mail->Sender.busy());
    plat::advanceClock(1010);
    ASSERT_TRUE(mail->Sender.busy());
    ASSERT_TRUE(Sent(*mail));
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_NE(server.messages()[0].find("uplink\r\n09:05:00Trap Message End\r\n"), std::string::npos)
        << server.messages()[0];
    ASSERT_FALSE(view.Pane.empty());
    EXPECT_EQ(view.Pane[0], "Send trap mail completed at 09:05:00");
    EXPECT_EQ(view.Status, view.Pane[0]);

    // The interval counts from the reading of the list (09:04:50): nothing until 09:09:50, though
    // the schedule ticks every minute meanwhile.
    mail->OnNewTrap(".iso.3.6.1.6.3.1.1.5.4", "10.0.0.5", 3);
    plat::advanceClock(300000 - 10010 - 1000);
    EXPECT_FALSE(mail->Sender.busy());
    plat::advanceClock(1000);
    ASSERT_TRUE(mail->Sender.busy());
    ASSERT_TRUE(Sent(*mail));
    ASSERT_EQ(server.messages().size(), 2u);
    EXPECT_NE(server.messages()[1].find(".iso.3.6.1.6.3.1.1.5.4  uplink\r\n09:09:50 Trap Message End\r\n"),
              std::string::npos)
        << server.messages()[1];

    // An interval of 0 stops its timer: no mail for hours.
    root.write("conf/TrapMailList.ini", "[TrapIntervalSeting]\nSet=Inerval\n[IP-10.0.0.5-All]\nIP Address=10.0.0.5\n"
                                        "Alarm Level=All\nAlarm Message=uplink\n[TrapMailInterval]\nTimes=0\n");
    ASSERT_TRUE(mail->ReadTrapMailList(resources()));
    EXPECT_FALSE(mail->IntervalTimerRunning());
    mail->OnNewTrap(".iso.3.6.1.6.3.1.1.5.4", "10.0.0.5", 3);
    plat::advanceClock(3 * 3600000);
    EXPECT_FALSE(mail->Sender.busy());
    EXPECT_EQ(mail->Sender.body().size(), 1u);
    EXPECT_EQ(server.messages().size(), 2u);
}

// The lines pending when the program ends go to the user's folder of the installation's spool, or
// to the per-user folder when the installation has no spool; only when neither takes them are they
// lost, and said so. The next start reads every file, and its first send carries every line once and
// lets go of the files.
TEST_F(TrapMailServiceTest, KeptLinesReachTheNextStartWhereverTheyCouldBeKept)
{
    struct Case {
        const char* name;
        bool spool;       // the installation has laid the spool out
        bool refused;     // the per-user folder is 0755
        bool earlierLine; // the per-user folder holds a line kept by an earlier run
    };
    for (const Case c : {Case{"spool", true, false, false}, Case{"no spool laid out", false, false, false},
                         Case{"refused per-user folder with an earlier line", true, true, true},
                         Case{"no place at all", false, true, false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() + "/var");
        std::filesystem::remove(unsent);
        if (c.spool)
            LayOutSpool();
        std::vector<std::string> lines{"Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink",
                                       "Device-10.0.0.6  10:15:31  .iso.3.6.1.6.3.1.1.5.4  core"};
        if (c.earlierLine) {
            ASSERT_TRUE(netmgr::trapmail::writeUnsentMail(unsent, {"Device-10.0.0.7  09:00:00  .iso.3  earlier"}));
            lines.insert(lines.begin(), "Device-10.0.0.7  09:00:00  .iso.3  earlier");
        }
        const std::string place = c.spool ? spoolFile() : unsent;
        {
            auto mail = Start();
            if (c.refused)
                ASSERT_EQ(::chmod(userDir.c_str(), 0755), 0);
            std::vector<std::string> problems;
            EXPECT_EQ(mail->RestoreUnsent(problems), 0u);
            EXPECT_EQ(problems.size(), c.refused ? 1u : 0u);
            mail->AppendMailLine(lines[lines.size() - 2]);
            mail->AppendMailLine(lines.back());
            // The end of the program, twice over: one file.
            for (int i = 0; i < 2; ++i) {
                const TrapMailKept kept = mail->KeepUnsent();
                EXPECT_EQ(kept.Lines, 2u);
                EXPECT_EQ(kept.File, c.spool ? spoolFile() : c.refused ? "" : unsent);
                // The lines are where they were written at once; only lines kept nowhere name both places.
                EXPECT_EQ(kept.Failures.size(), c.refused && !c.spool ? 2u : 0u);
                if (c.refused && !c.spool)
                    EXPECT_NE(kept.Failures.back().find(userDir + " is open to other users (mode 0755"),
                              std::string::npos)
                        << kept.Failures.back();
            }
            if (!c.spool)
                EXPECT_NE(std::find_if(view.Pane.begin(), view.Pane.end(),
                                       [](const std::string& l) {
                                           return l.find("The installation has no spool for unsent trap mail") !=
                                                  std::string::npos;
                                       }),
                          view.Pane.end())
                    << ::testing::PrintToString(view.Pane);
            if (c.spool || !c.refused) {
                EXPECT_EQ(ModeOf(place), 0600u);
                if (c.spool)
                    EXPECT_EQ(ModeOf(TrapMailSpool::SpoolFolder()), 0700u);
            }
        }
        ASSERT_EQ(::chmod(userDir.c_str(), 0700), 0);
        if (!c.spool && c.refused)
            continue;

        orvtest::SmtpServer server(kPort);
        auto next = Start();
        std::vector<std::string> problems;
        EXPECT_EQ(next->RestoreUnsent(problems), lines.size());
        EXPECT_TRUE(problems.empty()) << problems.front();
        next->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*next));
        ASSERT_EQ(server.messages().size(), 1u);
        for (const std::string& line : lines)
            EXPECT_EQ(Count(server.messages()[0], line + "\r\n"), 1u) << line << "\n" << server.messages()[0];
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
        // Nothing pending: the end keeps nothing.
        EXPECT_FALSE(next->KeepUnsent().Lost());
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    }
}

// A kept file stays until a send has carried its lines (a program that crashes before finds them
// again); a failed send leaves it, the send that succeeds removes it. A program's own lines are in
// a file of its own from the moment they are pending, never written into a file it took. While one
// program holds a file, another of the same user (a second desktop) neither reads nor overwrites
// it: it keeps its own lines in a file of its own, and the next start takes both, once.
TEST_F(TrapMailServiceTest, KeptFileIsOneRunningProgramsUntilItsLinesAreSent)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    ASSERT_TRUE(netmgr::trapmail::writeUnsentMail(spoolFile(), {"a\nb", "", "c", "10:00:00 Trap Message End"}));
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(spoolFile()),
              (std::vector<std::string>{"a b", "", "c", "10:00:00 Trap Message End"}));
    auto mail = Start();
    mail->Sender.setTimeouts(3, 3);
    std::vector<std::string> problems;
    // A closing line an earlier version kept is no line of the body.
    EXPECT_EQ(mail->RestoreUnsent(problems), 3u);
    // Read, not yet sent: it holds them still (written anew with the header of this version).
    EXPECT_EQ(KeptLines(spoolFile()), (std::vector<std::string>{"a b", "", "c"}));
    mail->AppendMailLine("new");
    const std::string own = mail->KeepUnsent().File;
    EXPECT_NE(own, spoolFile());
    EXPECT_EQ(KeptLines(own), std::vector<std::string>{"new"});
    EXPECT_EQ(KeptLines(spoolFile()), (std::vector<std::string>{"a b", "", "c"}));
    mail->SendTrapMail(" ", " Trap Message End"); // nobody listens
    ASSERT_TRUE(Sent(*mail));
    EXPECT_EQ(view.Pane.at(0).rfind("Send trap mail failed at ", 0), 0u);
    EXPECT_TRUE(plat::fileExists(spoolFile()));
    EXPECT_EQ(KeptLines(own), std::vector<std::string>{"new"});
    {
        orvtest::SmtpServer server(kPort);
        mail->SendTrapMail(" ", " Trap Message End");
        mail->AppendMailLine("during");
        ASSERT_TRUE(Sent(*mail));
        ASSERT_EQ(server.messages().size(), 1u);
        EXPECT_EQ(Count(server.messages()[0], "Trap Message End"), 1u) << server.messages()[0];
    }
    EXPECT_FALSE(plat::fileExists(spoolFile()));
    EXPECT_EQ(KeptLines(own), std::vector<std::string>{"during"});

    // A second program of the user, while the first runs: nothing to take, its line in its own file.
    std::string second;
    {
        TrapMailService other(view);
        problems.clear();
        EXPECT_EQ(other.RestoreUnsent(problems), 0u);
        EXPECT_TRUE(problems.empty());
        other.AppendMailLine("trap");
        const TrapMailKept kept = other.KeepUnsent();
        EXPECT_TRUE(kept.Failures.empty());
        second = kept.File;
        EXPECT_NE(second, own);
        EXPECT_EQ(KeptLines(second), std::vector<std::string>{"trap"});
        EXPECT_EQ(KeptLines(own), std::vector<std::string>{"during"});
    }
    // The first ends too: its line is where it was; the next start takes both, each line once.
    EXPECT_EQ(mail->KeepUnsent().File, own);
    mail.reset();
    std::vector<std::string> pending = PendingFiles(), expected{own, second};
    std::sort(pending.begin(), pending.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pending, expected);
    {
        orvtest::SmtpServer server(kPort);
        auto next = Start();
        problems.clear();
        EXPECT_EQ(next->RestoreUnsent(problems), 2u);
        EXPECT_EQ(next->Sender.body(), (std::vector<std::string>{"during", "trap"}));
        next->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*next));
        ASSERT_EQ(server.messages().size(), 1u);
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    }

    // A kept file that is no regular file, or a link, is left as it is, and said so.
    std::filesystem::create_directories(TrapMailSpool::SpoolFolder() + "/TrapMailUnsent-1-1.txt");
    std::filesystem::create_symlink("/etc/hostname", spoolFile());
    TrapMailService other(view);
    problems.clear();
    EXPECT_EQ(other.RestoreUnsent(problems), 0u);
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("TrapMailUnsent-1-1.txt is not taken (not a regular file: a folder)"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("TrapMailUnsent.txt is not taken (it is a link)"), std::string::npos) << problems[1];
    other.AppendMailLine("x");
    const TrapMailKept kept = other.KeepUnsent();
    EXPECT_FALSE(kept.Lost());
    EXPECT_NE(kept.File, spoolFile());
    EXPECT_TRUE(std::filesystem::is_directory(TrapMailSpool::SpoolFolder() + "/TrapMailUnsent-1-1.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(spoolFile()));
}

// The user's spool folder must be the user's own: a link, another's folder or one open to others is
// not used. Another operator who made it first (the spool is shared and sticky) cannot block the
// user for good: the user's lines go to a folder of the user's own beside it, said so at the start,
// found again by every later start, and sent once.
// A kept file is taken whole, whatever its size (one past 16 MB: a quarter of a million lines kept
// while the server was down in a flood), and a part of a line its program was killed while
// appending is no line: it is not sent, the file is named, and every whole line before it is sent.
TEST_F(TrapMailServiceTest, KeptFileIsTakenWholeButNotAPartOfALine)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    const std::string line(72, 'x');
    struct Case {
        const char* what;
        std::size_t lines;
        std::string tail;
    };
    for (const Case& c : {Case{"a whole line, then half of one", 1, "10:00:01 half of a li"},
                          Case{"past 16 MB, no part of a line", 250'000, ""},
                          Case{"past 16 MB, then half of a line", 250'000, "10:00:01 half"}}) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(spoolFile(), std::ios::binary);
            for (std::size_t i = 0; i < c.lines; ++i)
                out << i << ' ' << line << '\n';
            out << c.tail;
        }
        auto mail = Start();
        std::vector<std::string> problems;
        ASSERT_EQ(mail->RestoreUnsent(problems), c.lines);
        EXPECT_EQ(mail->Sender.body().front(), "0 " + line);
        EXPECT_EQ(mail->Sender.body().back(), std::to_string(c.lines - 1) + " " + line);
        if (c.tail.empty()) {
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        } else {
            ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
            EXPECT_NE(problems[0].find(spoolFile() + " ends in part of a line (" + std::to_string(c.tail.size()) +
                                       " bytes without a line end"),
                      std::string::npos)
                << problems[0];
        }
        if (c.lines > 1) {
            // Left for the next start, whole.
            mail.reset();
            EXPECT_EQ(PendingFiles(), std::vector<std::string>{spoolFile()});
            std::filesystem::remove(spoolFile());
            continue;
        }
        orvtest::SmtpServer server(kPort);
        mail->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*mail));
        ASSERT_EQ(server.messages().size(), 1u);
        EXPECT_EQ(MailedLines(server.messages()), (std::map<std::string, int>{{"0 " + line, 1}}));
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    }
}

// What no program of the user writes in a kept file costs only itself: a run of NUL bytes a power
// cut left at the end of an appended file (with the part of a line it cut off), a line with bytes
// that are no text, a line past the bound among 105 others. Each is skipped, the file named with
// what it held, and every other line is taken and mailed once.
TEST_F(TrapMailServiceTest, KeptFileSkipsWhatNoProgramWrites)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    std::vector<std::string> good;
    std::string text;
    auto line = [&](const std::string& l) {
        good.push_back(l);
        text += l + "\n";
    };
    for (int i = 0; i < 50; ++i)
        line(fmt::format("Device-10.0.0.5  10:00:{:02}  .iso.3.6.1.6.3.1.1.5.3  before {}", i % 60, i));
    text += "Device-10.0.0.5  10:01:00  cut off by the power" + std::string(4096, '\0');
    line("Device-10.0.0.5  10:02:00  .iso.3.6.1.6.3.1.1.5.3  after the cut");
    text += "junk \x01\x02\x1b[0m\x7f bytes\n";
    text += std::string(TrapMailSpool::kMaxKeptLineBytes + 10, 'x') + "\n";
    for (int i = 0; i < 55; ++i)
        line(fmt::format("Device-10.0.0.6  10:03:{:02}  .iso.3.6.1.6.3.1.1.5.4  after {}", i % 60, i));
    std::ofstream(spoolFile(), std::ios::binary) << text;

    orvtest::SmtpServer server(kPort);
    auto mail = Start();
    std::vector<std::string> problems;
    EXPECT_EQ(mail->RestoreUnsent(problems), good.size());
    EXPECT_EQ(mail->Sender.body(), good);
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0], spoolFile() + " holds what no program of the user writes there: 4096 NUL bytes, 1 part "
                                         "of a line cut off by them, 1 line with bytes that are no text and 1 line "
                                         "longer than 1048576 bytes; skipped, not sent");
    mail->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(Sent(*mail));
    ASSERT_EQ(server.messages().size(), 1u);
    std::map<std::string, int> expected;
    for (const std::string& l : good)
        expected[l] = 1;
    EXPECT_EQ(MailedLines(server.messages()), expected);
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
}

TEST_F(TrapMailServiceTest, SpoolFolderMadeFirstByAnotherOperatorDoesNotBlockTheUser)
{
    const std::string folder = TrapMailSpool::SpoolFolder();
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"a link", [&] { std::filesystem::create_directory_symlink(userDir, folder); }, " is not a folder"},
        {"open to others",
         [&] {
             ::mkdir(folder.c_str(), 0777);
             ::chmod(folder.c_str(), 0777);
         },
         " is open to other users (mode 0777; it must be 0700)"},
        {"another user's",
         [&] {
             ::mkdir(folder.c_str(), 0700);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         },
         " belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() + "/var");
        std::filesystem::remove(unsent);
        LayOutSpool();
        c.spoil();
        std::string beside;
        {
            auto mail = Start();
            std::vector<std::string> problems;
            EXPECT_EQ(mail->RestoreUnsent(problems), 0u);
            ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
            const std::string prefix = "The folder for unsent trap mail " + folder + c.said +
                                       ": unsent trap mail is kept in " + TrapMailSpool::SpoolRoot() + "/" +
                                       std::to_string(::getuid()) + "-";
            EXPECT_EQ(problems[0].rfind(prefix, 0), 0u) << problems[0];
            mail->AppendMailLine("line");
            const TrapMailKept kept = mail->KeepUnsent();
            EXPECT_TRUE(kept.Failures.empty()) << ::testing::PrintToString(kept.Failures);
            beside = kept.File.substr(0, kept.File.rfind('/'));
            EXPECT_EQ(beside.rfind(TrapMailSpool::SpoolRoot() + "/" + std::to_string(::getuid()) + "-", 0), 0u)
                << kept.File;
            EXPECT_EQ(ModeOf(beside), 0700u);
            EXPECT_EQ(KeptLines(kept.File), std::vector<std::string>{"line"});
            EXPECT_FALSE(plat::fileExists(unsent));
        }
        // The next start finds that folder again, and sends the line once.
        orvtest::SmtpServer server(kPort);
        auto next = Start();
        std::vector<std::string> problems;
        EXPECT_EQ(next->RestoreUnsent(problems), 1u);
        next->AppendMailLine("more");
        EXPECT_EQ(next->KeepUnsent().File.rfind(beside + "/", 0), 0u);
        next->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*next));
        ASSERT_EQ(server.messages().size(), 1u);
        EXPECT_EQ(Count(server.messages()[0], "\r\nline\r\n"), 1u) << server.messages()[0];
        EXPECT_TRUE(
            std::filesystem::is_empty(beside) ||
            std::filesystem::directory_iterator(beside)->path().filename().string().rfind("TrapMailUnsent", 0) != 0);
    }
}

// The lines of killed programs (ORV_KILLS=1000 for a longer run). Each program (a child of the
// test) takes what the ones before left,
// then makes lines one after another and tries to send them, with the SMTP server down; after each
// line is pending it says so. SIGKILL ends each at a random moment (seeded): while it takes files,
// writes its own, or sends. A start with the server up then sends every line a program said was
// pending exactly once, and no other line twice; one closing line ends the mail.
TEST_F(TrapMailServiceTest, KilledAtAnyMomentLosesNoLineAndSendsNoneTwice)
{
    LayOutSpool();
    const int kills = std::getenv("ORV_KILLS") ? std::atoi(std::getenv("ORV_KILLS")) : 100;
    std::mt19937 random(102);
    std::set<std::string> pending;
    int taken = 0;
    for (int run = 0; run < kills; ++run) {
        const std::string log = root.path() + fmt::format("/run{}.log", run);
        KillChildAt(fmt::format("ORV_KILLED_RUN={}", run), "KeepsLinesUntilKilled", log, [&] {
            // Every fourth at a moment of its start (while it may be taking files), the others
            // while they make and send lines.
            if (run % 4 == 3) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)));
                return;
            }
            // Once its first line is pending: each of these has lines of its own when it is killed.
            ASSERT_TRUE(orvtest::waitFor([&] { return ReadAll(log).find("pending ") != std::string::npos; }, 60s))
                << ReadAll(log);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(random)));
        });
        ASSERT_FALSE(HasFatalFailure());
        taken = std::max(taken, ReadChildLog(log, pending));
    }
    EXPECT_GE(pending.size(), static_cast<std::size_t>(kills - kills / 4))
        << "most programs made lines before the kill";
    EXPECT_GT(taken, 0) << "later programs took what earlier ones left";

    std::vector<std::string> problems;
    const std::string mail = MailEveryKeptLine(pending, problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    ASSERT_FALSE(mail.empty());
    EXPECT_EQ(Count(mail, "Trap Message End"), 1u);
}

// Killed right after the server took a mail: the server holds each QUIT for minutes, longer than
// the program waits for its answer, and each program is killed at a random moment (seeded) of that
// hold, once the session after its first mail has reached QUIT. With the QUIT unanswered no next
// session starts, so the one mail the server took from each program is the mail just before the
// kill. The lines that mail carried were marked sent the moment the server took it: no start sends
// them again, and every line a program said was pending still arrives, each once in all the mails
// together.
TEST_F(TrapMailServiceTest, KilledRightAfterTheServerTookTheMailSendsNoLineTwice)
{
    LayOutSpool();
    std::vector<std::string> mails;
    std::set<std::string> pending;
    {
        orvtest::SmtpOptions holding;
        holding.holdQuitSeconds = 600;
        orvtest::SmtpServer server(kPort, holding);
        std::mt19937 random(1021);
        for (int run = 0; run < 20; ++run) {
            const std::string log = root.path() + fmt::format("/took{}.log", run);
            const std::size_t quits = server.quits();
            const std::size_t taken = server.messageCount();
            KillChildAt(fmt::format("ORV_KILLED_RUN={}", run), "KeepsLinesUntilKilled", log, [&] {
                ASSERT_TRUE(orvtest::waitFor([&] { return server.quits() > quits; }, 300s))
                    << "the program's first session did not reach QUIT in 5 minutes:\n"
                    << ReadAll(log);
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
            });
            ASSERT_FALSE(HasFatalFailure());
            ReadChildLog(log, pending);
            // The kill met the held QUIT: the program sent one mail, and no session after it.
            EXPECT_EQ(server.messageCount(), taken + 1) << ReadAll(log);
            EXPECT_EQ(server.quits(), quits + 1) << ReadAll(log);
        }
        mails = server.messages();
    }
    // The last start's QUIT is answered at once.
    orvtest::SmtpServer server(kPort);
    auto next = Start();
    std::vector<std::string> problems;
    next->RestoreUnsent(problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    if (!next->Sender.body().empty()) {
        next->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*next));
    }
    EXPECT_EQ(mails.size(), 20u);
    for (std::string& m : server.messages())
        mails.push_back(std::move(m));
    std::map<std::string, int> counted = MailedLines(mails);
    for (const std::string& line : pending)
        EXPECT_EQ(counted[line], 1) << line;
    for (const auto& [line, n] : counted)
        EXPECT_LE(n, 1) << line;
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
}

// The child's side of the test above.
TEST(TrapMailServiceHelper, KeepsLinesUntilKilled)
{
    const char* run = std::getenv("ORV_KILLED_RUN");
    if (!run)
        return;
    EnsureCoreApplication();
    RecordingView view;
    TrapMailService mail(view);
    ASSERT_TRUE(mail.ReadSmtpSettings(plat::rootDir() + "/conf/"));
    std::vector<std::string> problems;
    const std::size_t taken = mail.RestoreUnsent(problems);
    for (const std::string& p : problems)
        std::printf("problem %s\n", p.c_str());
    std::printf("ready %zu\n", taken);
    std::fflush(stdout);
    for (int n = 0;; ++n) {
        const std::string line = fmt::format("Device-10.0.0.5  run {} line {}  watched", run, n);
        mail.AppendMailLine(line);
        std::printf("pending %s\n", line.c_str());
        std::fflush(stdout);
        if (n % 3 == 0)
            mail.SendTrapMail(" ", " Trap Message End"); // nobody listens
        QCoreApplication::processEvents();
    }
}

// The temporary files of the spool's folders: a file written anew that was never put in place.
std::vector<std::string> Leftovers(const std::vector<std::string>& folders)
{
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().filename().string().rfind(".TrapMailUnsent", 0) == 0)
                files.push_back(e.path().string());
    }
    return files;
}

// Killed during a flood of traps that every one matches a rule, the mail server down
// (ORV_KILLS=200 for a longer run). Each program (a child of the test) takes what the ones before
// left, then takes batches of traps as the receiver hands them over (each trap a line, the batch
// synced at its end), says the lines of each batch pending once it has ended, and tries to send now
// and then. SIGKILL ends each at a seeded moment. A start with the server up then mails every line
// a program said was pending once, no line twice, and leaves no temporary file of a program that
// ended in either folder (one is put there as a program killed while it wrote its file anew leaves
// it); one of a program that still runs stays.
TEST_F(TrapMailServiceTest, KilledDuringAFloodOfMatchingTrapsMailsEveryLineOnce)
{
    LayOutSpool();
    const int kills = std::getenv("ORV_KILLS") ? std::atoi(std::getenv("ORV_KILLS")) : 30;
    std::mt19937 random(112);
    std::set<std::string> pending;
    int ended = 0;
    for (int run = 0; run < kills; ++run) {
        const std::string log = root.path() + fmt::format("/flood{}.log", run);
        ended = KillChildAt(fmt::format("ORV_FLOOD_RUN={}", run), "TakesFloodsUntilKilled", log, [&] {
            ASSERT_TRUE(orvtest::waitFor([&] { return ReadAll(log).find("pending ") != std::string::npos; }, 60s))
                << ReadAll(log);
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
        });
        ASSERT_FALSE(HasFatalFailure());
        ReadChildLog(log, pending);
    }
    EXPECT_GE(pending.size(), static_cast<std::size_t>(kills) * 100);
    const std::string ownFile = ReadAll(spoolFile());
    const std::string leftover = fmt::format("{}/.TrapMailUnsent-{}-1.tmp", TrapMailSpool::SpoolFolder(), ended);
    const std::string running = fmt::format("{}/.TrapMailUnsent-{}-1.tmp", userDir, ::getpid());
    root.write(leftover.substr(root.path().size() + 1), ownFile);
    root.write(running.substr(root.path().size() + 1), ownFile);

    std::vector<std::string> problems;
    ASSERT_FALSE(MailEveryKeptLine(pending, problems).empty());
    // The last program may have been killed in the middle of an append: that part of a line (of a
    // batch it never said pending) is named, the rest is taken.
    std::erase_if(problems,
                  [](const std::string& p) { return p.find(" ends in part of a line (") != std::string::npos; });
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_EQ(Leftovers({TrapMailSpool::SpoolFolder(), userDir}), std::vector<std::string>{running});
}

// The child's side of the test above.
TEST(TrapMailServiceHelper, TakesFloodsUntilKilled)
{
    const char* run = std::getenv("ORV_FLOOD_RUN");
    if (!run)
        return;
    EnsureCoreApplication();
    RecordingView view;
    TrapMailService mail(view);
    ASSERT_TRUE(mail.ReadSmtpSettings(plat::rootDir() + "/conf/"));
    mail.TrapMailAlarmList = {{2, "1.3.6.1.4.1.32473", "All", "watched"}};
    std::vector<std::string> problems;
    mail.RestoreUnsent(problems);
    for (const std::string& p : problems)
        std::printf("problem %s\n", p.c_str());
    std::fflush(stdout);
    for (int batch = 0;; ++batch) {
        for (int n = 0; n < 100; ++n) {
            const std::string name = fmt::format("run {} trap {}", run, batch * 100 + n);
            mail.OnNewTrap(".iso.3.6.1.4.1.32473.5", "10.0.0.5", 6, name);
        }
        // The batch's lines are the last hundred pending.
        const std::vector<std::string> body = mail.Sender.body();
        std::string said;
        for (std::size_t i = body.size() - std::min<std::size_t>(100, body.size()); i < body.size(); ++i)
            said += fmt::format("pending {}\n", body[i]);
        mail.SyncUnsent();
        std::fputs(said.c_str(), stdout);
        std::fflush(stdout);
        if (batch % 5 == 0)
            mail.SendTrapMail(" ", " Trap Message End");
        QCoreApplication::processEvents();
        if (const char* pause = std::getenv("ORV_FLOOD_PAUSE_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
    }
}

// What a server had done when a program sending to it was killed, counted from its start: the
// mail ends that came, the mails it took, the connections it accepted and those it saw end.
struct ServerCounts {
    std::size_t ends = 0, taken = 0, opened = 0, lost = 0;
};

ServerCounts CountsOf(const orvtest::SmtpServer& server)
{
    const std::string log = server.log();
    return {server.ends(), server.messageCount(), Count(log, "Peer: "), Count(log, " connection lost\n")};
}

// Once a program sending to `server` was killed while the server held the end of a mail: waits
// until the server has seen each of its connections end (a mail whose end it held then is never
// taken), and gives the lines of the last mail it took from it when it took every mail whose end
// came, which is when the kill came after the server took it. The program marks a mail's lines
// sent right after the server's answer; a kill between the two leaves them pending, and the next
// start mails them again. No client can close that window, so these lines may arrive twice; they
// must still arrive.
std::set<std::string> LinesTakenAsTheKillCame(const orvtest::SmtpServer& server, const ServerCounts& before)
{
    const auto ended = [&] {
        const ServerCounts now = CountsOf(server);
        return now.lost >= now.opened;
    };
    EXPECT_TRUE(orvtest::waitFor(ended, 300s)) << "the server did not see the killed program's connection end, in 5 "
                                                  "minutes:\n"
                                               << server.log();
    const ServerCounts after = CountsOf(server);
    std::set<std::string> lines;
    if (after.taken > before.taken && after.taken - before.taken == after.ends - before.ends)
        for (const auto& [line, n] : MailedLines({server.messages()[after.taken - 1]}))
            lines.insert(line);
    return lines;
}

// Whether each line of `pending` arrived once (or twice, for a line of `mayRepeat`) and no other
// line more than once: the failures name the first few.
void ExpectEveryLineOnce(const std::map<std::string, int>& counted, const std::set<std::string>& pending,
                         const std::set<std::string>& mayRepeat)
{
    const auto allowed = [&](const std::string& line) { return mayRepeat.count(line) != 0 ? 2 : 1; };
    int missing = 0;
    for (const std::string& line : pending) {
        const auto at = counted.find(line);
        const int n = at == counted.end() ? 0 : at->second;
        if ((n < 1 || n > allowed(line)) && ++missing < 5)
            ADD_FAILURE() << line << " arrived " << n << " times";
    }
    EXPECT_EQ(missing, 0) << "of " << pending.size() << " lines pending";
    int repeated = 0;
    for (const auto& [line, n] : counted)
        if (n > allowed(line) && ++repeated < 5)
            ADD_FAILURE() << line << " arrived " << n << " times";
    EXPECT_EQ(repeated, 0) << "lines that arrived more than once, not taken as a program was killed";
    std::printf("%zu of %zu lines were taken as their program was killed; %zu of them arrived twice\n",
                mayRepeat.size(), pending.size(),
                static_cast<std::size_t>(std::count_if(mayRepeat.begin(), mayRepeat.end(), [&](const std::string& l) {
                    const auto at = counted.find(l);
                    return at != counted.end() && at->second == 2;
                })));
}

// Killed during a flood of matching traps while the mail server is up but slow and takes small
// mails only: each program sends mail after mail (a size of 8 kB), each mail's end answered two
// seconds after it came, and SIGKILL ends it while the server holds the end of its first, second,
// third or fourth mail (seeded): the mails before were taken, that one never is (its client is
// gone when its answer is due). A start with a server that takes larger mails then mails the rest:
// every line a program said was pending arrives once in all the mails together.
TEST_F(TrapMailServiceTest, KilledDuringAFloodWhileASlowServerTakesSmallMailsMailsEveryLineOnce)
{
    LayOutSpool();
    const int kills = std::getenv("ORV_KILLS") ? std::atoi(std::getenv("ORV_KILLS")) : 10;
    std::mt19937 random(118);
    std::set<std::string> pending, mayRepeat;
    orvtest::SmtpOptions slow;
    slow.sizeLimit = 8000;
    slow.holdEndSeconds = 2;
    orvtest::SmtpServer server(kPort, slow);
    // A steady flood, so that the lines stay few enough for the mails of 8 kB to matter.
    setenv("ORV_FLOOD_PAUSE_MS", "20", 1);
    for (int run = 0; run < kills; ++run) {
        const std::string log = root.path() + fmt::format("/slow{}.log", run);
        const std::size_t ends = server.ends();
        const std::size_t nth = std::uniform_int_distribution<std::size_t>(1, 4)(random);
        // Every other program on a file system that makes no holes: the lines its mails carried stay
        // in its file until it is written anew.
        const std::string env = fmt::format("ORV_FLOOD_RUN={}{}", run, run % 2 == 1 ? " ORV_NO_HOLES=1" : "");
        const ServerCounts before = CountsOf(server);
        KillChildAt(env, "TakesFloodsUntilKilled", log, [&] {
            ASSERT_TRUE(orvtest::waitFor([&] { return server.ends() >= ends + nth; }, 120s)) << ReadAll(log);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1000)(random)));
        });
        ASSERT_FALSE(HasFatalFailure());
        ReadChildLog(log, pending);
        mayRepeat.merge(LinesTakenAsTheKillCame(server, before));
    }
    unsetenv("ORV_FLOOD_PAUSE_MS");
    server.stop();
    std::vector<std::string> mails = server.messages();
    EXPECT_GE(mails.size(), static_cast<std::size_t>(kills)) << "each program's first mails were taken";
    for (const std::string& m : mails)
        EXPECT_LE(m.size(), 8000u + 200u) << "within the size (the sink adds two lines)";

    for (std::string& m : MailTheRest(2'000'000))
        mails.push_back(std::move(m));
    ExpectEveryLineOnce(MailedLines(mails), pending, mayRepeat);
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
}

// Writes `count` lines, as a program keeps them, to `path`: "... watched <n>" for n from 0.
void WriteKeptLines(const std::string& path, std::size_t count)
{
    // A piece at a time, not a character at a time: a million lines are four of this test's cases.
    constexpr std::string_view prefix = "Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  watched ";
    std::string text;
    text.reserve(count * 64);
    char digits[24];
    for (std::size_t n = 0; n < count; ++n) {
        text.append(prefix);
        text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
        text.push_back('\n');
    }
    std::ofstream(path, std::ios::binary) << text;
}

// The mails hold each line "... watched <n>" for n below `count` once, each mail within `limit`
// bytes as the client sent it (the sink adds two lines of its own) and with one closing line.
void ExpectEachLineOnce(const std::vector<std::string>& mails, std::size_t count, std::size_t limit)
{
    std::vector<unsigned char> seen(count);
    std::size_t other = 0;
    for (const std::string& mail : mails) {
        std::size_t sent = mail.size();
        for (int added = 0, at = 0; added < 2; ++added) {
            const std::size_t end = mail.find("\r\n", static_cast<std::size_t>(at));
            sent -= end + 2 - static_cast<std::size_t>(at);
            at = static_cast<int>(end + 2);
        }
        EXPECT_LE(sent, limit);
        EXPECT_EQ(Count(mail, "Trap Message End\r\n"), 1u);
        for (std::size_t at = mail.find("\r\n\r\n") + 4; at < mail.size();) {
            std::size_t end = mail.find("\r\n", at);
            if (end == std::string::npos)
                end = mail.size();
            const std::string_view line(mail.data() + at, end - at);
            at = end + 2;
            const std::size_t word = line.find("  watched ");
            if (word == std::string_view::npos) {
                ++other;
                continue;
            }
            const std::size_t n = std::strtoul(std::string(line.substr(word + 10)).c_str(), nullptr, 10);
            if (n < count && seen[n] < 255)
                ++seen[n];
        }
    }
    EXPECT_EQ(other, mails.size()) << "one closing line a mail, no other line";
    const auto missing = std::count(seen.begin(), seen.end(), 0);
    const auto twice = std::count_if(seen.begin(), seen.end(), [](unsigned char n) { return n > 1; });
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
}

// A backlog larger than the server takes in one mail goes out in one occasion as several mails,
// oldest lines first, each within the size the server announced (or, announcing none, takes: a
// mail it refuses for its size is split again), each line once; the next occasion carries the next
// alarm. A backlog of a million lines (left by an earlier run, 60 MB) and a server that takes
// 10 MB; 30,000 lines and one that announces nothing but refuses more than 400 kB.
TEST_F(TrapMailServiceTest, BacklogGoesOutInMailsTheServerTakesEachLineOnce)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::size_t lines;
        long long announced, hidden;
        std::size_t limit;
    };
    for (const Case& c : {Case{"a million lines, 10 MB announced", 1'000'000, 10'000'000, 0, 10'000'000},
                          Case{"no size announced, 400 kB taken", 30'000, 0, 400'000, 400'000}}) {
        SCOPED_TRACE(c.what);
        view.Pane.clear();
        WriteKeptLines(spoolFile(), c.lines);
        orvtest::SmtpOptions options;
        options.sizeLimit = c.announced;
        options.hiddenSizeLimit = c.hidden;
        orvtest::SmtpServer server(kPort, options);
        // The send runs in a program of its own, which says what its memory held: freed memory is
        // given back at once, as a program built without the address checks does.
        const orvtest::RunResult sent =
            orvtest::run({"env", "ORV_BACKLOG_SEND=1", "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=1", SelfExe(),
                          "--gtest_filter=TrapMailServiceHelper.SendsTheBacklog"},
                         400s);
        ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
        std::map<std::string, std::string> said;
        std::istringstream out(sent.out);
        for (std::string line; std::getline(out, line);)
            if (const std::size_t blank = line.find(' '); blank != std::string::npos)
                said[line.substr(0, blank)] = line.substr(blank + 1);
        EXPECT_EQ(said["taken"], std::to_string(c.lines)) << sent.out;
        EXPECT_EQ(said["pending"], "0") << sent.out;
        EXPECT_EQ(said["pane"].rfind("Send trap mail completed at ", 0), 0u) << sent.out;
        const std::size_t restKb = std::strtoull(said["rest"].c_str(), nullptr, 10);
        const std::size_t peakKb = std::strtoull(said["peak"].c_str(), nullptr, 10);
        ASSERT_GT(restKb, 0u) << sent.out;
        // A few lines at a time, whatever the backlog (a million lines are 60 MB on disk) and the
        // size of a mail (10 MB).
        EXPECT_LT(peakKb, restKb + 16 * 1024) << sent.out;
        auto mail = Start();
        EXPECT_TRUE(mail->Sender.body().empty());
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
        const std::vector<std::string> mails = server.messages();
        ASSERT_GE(mails.size(), c.lines * 60 / c.limit);
        ExpectEachLineOnce(mails, c.lines, c.limit);
        std::printf("%s: %zu mails, the largest %zu bytes; %zu MB peak, %zu MB at rest\n", c.what, mails.size(),
                    std::max_element(mails.begin(), mails.end(),
                                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); })
                        ->size(),
                    peakKb / 1024, restKb / 1024);

        // The next alarm goes out at the next occasion, alone.
        mail->AppendMailLine("Device-10.0.0.9  10:30:00  .iso.3.6.1.6.3.1.1.5.3  next alarm");
        mail->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*mail));
        const std::vector<std::string> after = server.messages();
        ASSERT_EQ(after.size(), mails.size() + 1);
        EXPECT_EQ(MailedLines({after.back()}),
                  (std::map<std::string, int>{{"Device-10.0.0.9  10:30:00  .iso.3.6.1.6.3.1.1.5.3  next alarm", 1}}));
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    }
}

// The resident memory of this process (kB), now or at its peak.
std::size_t OwnKb(const char* key)
{
    std::istringstream in(ReadAll("/proc/self/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
    return 0;
}

// The sending side of the test above: takes the backlog and sends it, and says what it took, what
// is left, its memory at rest and at its peak, and what the pane said last.
TEST(TrapMailServiceHelper, SendsTheBacklog)
{
    if (!std::getenv("ORV_BACKLOG_SEND"))
        return;
    EnsureCoreApplication();
    RecordingView view;
    TrapMailService mail(view);
    ASSERT_TRUE(mail.ReadSmtpSettings(plat::rootDir() + "/conf/"));
    const std::size_t rest = OwnKb("VmRSS:");
    std::vector<std::string> problems;
    const std::size_t taken = mail.RestoreUnsent(problems);
    mail.SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(SendEnded(mail, 300s));
    std::printf("taken %zu\npending %zu\nrest %zu\npeak %zu\npane %s\n", taken, mail.Sender.pending(), rest,
                OwnKb("VmHWM:"), view.Pane.empty() ? "" : view.Pane[0].c_str());
}

// A million lines kept by an earlier run go out under a server's 2 MB: the server takes five mails
// and refuses the rest, and the program is ended (SIGTERM, as a shutdown ends it; SIGKILL) once the
// server has taken the fifth: while it writes a file anew, when it does, else once the server has
// refused the sixth; on a file system that makes holes and on one that makes none. The next start,
// the server well again, names nothing in the files damaged, and every line arrives once in all
// the mails together.
TEST_F(TrapMailServiceTest, AMillionLinesEndedAfterFiveMailsArriveOnceAfterTheRestart)
{
    LayOutSpool();
    constexpr std::size_t kLines = 1'000'000;
    constexpr long long kLimit = 2'000'000;
    struct Case {
        const char* what;
        int signal;
        bool holes;
    };
    for (const Case& c : {Case{"SIGTERM", SIGTERM, true}, Case{"SIGKILL", SIGKILL, true},
                          Case{"SIGTERM, no holes", SIGTERM, false}, Case{"SIGKILL, no holes", SIGKILL, false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(TrapMailSpool::SpoolFolder());
        ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
        WriteKeptLines(spoolFile(), kLines);
        std::vector<std::string> mails;
        const std::string log = root.path() + "/ended.log";
        {
            orvtest::SmtpOptions five;
            five.sizeLimit = kLimit;
            five.takeMessages = 5;
            orvtest::SmtpServer server(kPort, five);
            std::vector<std::string> argv{"env", "ORV_SEND_UNTIL_ENDED=1"};
            if (!c.holes)
                argv.push_back("ORV_NO_HOLES=1");
            argv.insert(argv.end(), {SelfExe(), "--gtest_filter=TrapMailServiceHelper.SendsUntilEnded"});
            orvtest::Process child(argv, log);
            ASSERT_TRUE(orvtest::waitFor(
                [&] {
                    return server.messageCount() >= 5 &&
                           (server.ends() >= 6 || !Leftovers({TrapMailSpool::SpoolFolder()}).empty());
                },
                300s))
                << ReadAll(log);
            // A limit for a hang only: what the program keeps as it ends may be written anew (50 MB).
            const orvtest::SignalEnd end = child.endBySignal(c.signal, 300s);
            if (c.signal == SIGTERM)
                EXPECT_EQ(end.status, 0) << ReadAll(log);
            mails = server.messages();
        }
        EXPECT_EQ(mails.size(), 5u);
        orvtest::SmtpOptions well;
        well.sizeLimit = kLimit;
        orvtest::SmtpServer server(kPort, well);
        if (!c.holes)
            setenv("ORV_NO_HOLES", "1", 1);
        auto next = Start();
        std::vector<std::string> problems;
        const std::size_t taken = next->RestoreUnsent(problems);
        EXPECT_GT(taken, kLines / 2);
        EXPECT_LT(taken, kLines);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        next->SendTrapMail(" ", " Trap Message End");
        EXPECT_TRUE(SendEnded(*next, 600s));
        unsetenv("ORV_NO_HOLES");
        EXPECT_EQ(next->Sender.pending(), 0u) << ::testing::PrintToString(view.Pane);
        for (std::string& m : server.messages())
            mails.push_back(std::move(m));
        ExpectEachLineOnce(mails, kLines, kLimit);
        next.reset();
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    }
}

// The side of the test above that is ended: takes the kept files and sends them, then waits to be
// ended as the program is (a signal: the send abandoned, the lines kept).
TEST(TrapMailServiceHelper, SendsUntilEnded)
{
    if (!std::getenv("ORV_SEND_UNTIL_ENDED"))
        return;
    EnsureCoreApplication();
    RecordingView view;
    TrapMailService mail(view);
    ASSERT_TRUE(mail.ReadSmtpSettings(plat::rootDir() + "/conf/"));
    plat::handleSessionEnd([&] {
        mail.AbandonSend(1s);
        mail.KeepUnsent();
    });
    std::vector<std::string> problems;
    std::printf("taken %zu\n", mail.RestoreUnsent(problems));
    for (const std::string& p : problems)
        std::printf("problem %s\n", p.c_str());
    std::fflush(stdout);
    mail.SendTrapMail(" ", " Trap Message End");
    QCoreApplication::exec();
}

// Killed while files over 1 MiB go out in many mails: 100,000 lines an earlier run kept (6.5 MB)
// and a flood of matching traps, a server that takes mails of 64 kB, and SIGKILL ending each
// program while the server holds the end of its 21st to 41st mail (seeded; a mail whose client is
// gone when its answer is due is not taken), every other program on a file system that makes no
// holes. Each start takes what the ones before left and names nothing in it damaged; a start with
// a server that takes larger mails then mails the rest: every line kept before and every line a
// program said was pending arrives once in all the mails together.
TEST_F(TrapMailServiceTest, KilledWhileFilesOverOneMiBGoOutInManyMailsMailsEveryLineOnce)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    constexpr std::size_t kKept = 100'000;
    WriteKeptLines(spoolFile(), kKept);
    const int kills = std::getenv("ORV_KILLS") ? std::atoi(std::getenv("ORV_KILLS")) : 8;
    std::mt19937 random(124);
    std::set<std::string> pending, mayRepeat;
    std::vector<std::string> mails;
    setenv("ORV_FLOOD_PAUSE_MS", "20", 1);
    for (int run = 0; run < kills; ++run) {
        const std::string log = root.path() + fmt::format("/many{}.log", run);
        orvtest::SmtpOptions small;
        small.sizeLimit = 64'000;
        small.holdEndSeconds = 2;
        small.holdEndAfter = std::uniform_int_distribution<long long>(20, 40)(random);
        orvtest::SmtpServer server(kPort, small);
        const std::string env = fmt::format("ORV_FLOOD_RUN={}{}", run, run % 2 == 1 ? " ORV_NO_HOLES=1" : "");
        KillChildAt(env, "TakesFloodsUntilKilled", log, [&] {
            ASSERT_TRUE(
                orvtest::waitFor([&] { return server.ends() > static_cast<std::size_t>(small.holdEndAfter); }, 300s))
                << ReadAll(log);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1000)(random)));
        });
        ASSERT_FALSE(HasFatalFailure());
        ReadChildLog(log, pending);
        mayRepeat.merge(LinesTakenAsTheKillCame(server, ServerCounts{}));
        server.stop();
        for (std::string& m : server.messages())
            mails.push_back(std::move(m));
    }
    unsetenv("ORV_FLOOD_PAUSE_MS");
    for (std::string& m : MailTheRest(10'000'000))
        mails.push_back(std::move(m));
    std::map<std::string, int> counted = MailedLines(mails);
    for (std::size_t n = 0; n < kKept; ++n)
        pending.insert(fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  watched {}", n));
    ExpectEveryLineOnce(counted, pending, mayRepeat);
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
}

// A kept file that shrinks or grows while a send reads it (another program of the user, or the
// user, truncates it or appends to it): the lines a mail carried are marked sent where they are,
// so the next file's lines go once, and the lines appended are sent at the next occasion, not
// removed with the file.
TEST_F(TrapMailServiceTest, KeptFileThatShrinksOrGrowsDuringASendCostsNoLine)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    const std::string first = TrapMailSpool::SpoolFolder() + "/TrapMailUnsent-1-1.txt";
    const std::string second = TrapMailSpool::SpoolFolder() + "/TrapMailUnsent-1-2.txt";
    auto write = [](const std::string& path, const char* what, int lines, int age) {
        std::string text;
        for (int n = 0; n < lines; ++n)
            text += fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  {} {}\n", what, n);
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), 0600);
        const timespec times[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    for (const bool shrinks : {true, false}) {
        SCOPED_TRACE(shrinks ? "shrinks" : "grows");
        write(first, "first", 20'000, 120);
        write(second, "second", 600, 60);
        std::vector<std::string> mails;
        {
            orvtest::SmtpOptions slow;
            slow.sizeLimit = 200'000;
            slow.holdEndSeconds = 1;
            orvtest::SmtpServer server(kPort, slow);
            auto mail = Start();
            std::vector<std::string> problems;
            EXPECT_EQ(mail->RestoreUnsent(problems), 20'600u);
            mail->SendTrapMail(" ", " Trap Message End");
            ASSERT_TRUE(orvtest::waitFor([&] { return server.ends() >= 1; }, 60s));
            if (shrinks) {
                ASSERT_EQ(::truncate(first.c_str(), static_cast<off_t>(std::filesystem::file_size(first) / 2)), 0);
            } else {
                std::ofstream out(first, std::ios::app | std::ios::binary);
                for (int n = 0; n < 50; ++n)
                    out << fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  appended {}\n", n);
            }
            ASSERT_TRUE(SendEnded(*mail, 300s));
            mails = server.messages();
        }
        {
            orvtest::SmtpServer server(kPort);
            auto mail = Start();
            std::vector<std::string> problems;
            mail->RestoreUnsent(problems);
            mail->SendTrapMail(" ", " Trap Message End");
            ASSERT_TRUE(Sent(*mail));
            for (std::string& m : server.messages())
                mails.push_back(std::move(m));
        }
        std::map<std::string, int> counted = MailedLines(mails);
        // How many of the lines "<what> <n>" for n below `lines` did not arrive once.
        auto notOnce = [&](const char* what, int lines) {
            int n = 0;
            for (int i = 0; i < lines; ++i)
                n += counted[fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  {} {}", what, i)] != 1;
            return n;
        };
        EXPECT_EQ(notOnce("second", 600), 0);
        if (!shrinks) {
            EXPECT_EQ(notOnce("appended", 50), 0);
            EXPECT_EQ(notOnce("first", 20'000), 0);
        }
        EXPECT_EQ(std::count_if(counted.begin(), counted.end(), [](const auto& c) { return c.second > 1; }), 0);
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    }
}

// A kept file is taken only when it is the user's own regular file with one name, as the folder
// itself is checked. A hard link to a file of the user's elsewhere (a "backup" made with ln),
// another user's file, a pipe, a device and a symbolic link are each named with their cause and
// left as they are, the file the hard link names unchanged; so is a file whose header, which says
// where its pending lines begin, is damaged. The user's own kept file beside them is mailed, once.
TEST_F(TrapMailServiceTest, OnlyTheUsersOwnKeptFilesAreTaken)
{
    LayOutSpool();
    const std::string folder = TrapMailSpool::SpoolFolder();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string notes = root.path() + "/notes.txt";
    std::string notesText;
    for (int n = 0; n < 3000; ++n)
        notesText += fmt::format("note {} of the user's own, kept beside the spool\n", n);
    std::ofstream(notes, std::ios::binary) << notesText;
    ASSERT_EQ(::link(notes.c_str(), (folder + "/TrapMailUnsent-1-1.txt").c_str()), 0);
    const std::string other = folder + "/TrapMailUnsent-1-2.txt";
    const std::string otherText = "Device-10.0.0.9  09:00:00  .iso.3  another user's line\n";
    std::ofstream(other, std::ios::binary) << otherText;
    ASSERT_EQ(::chmod(other.c_str(), 0644), 0);
    ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::mkfifo((folder + "/TrapMailUnsent-1-3.txt").c_str(), 0600), 0);
    const bool device = ::mknod((folder + "/TrapMailUnsent-1-4.txt").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    std::filesystem::create_symlink(notes, folder + "/TrapMailUnsent-1-5.txt");
    // A file of the store's own whose header (where its pending lines begin) no longer checks.
    const std::string damaged = folder + "/TrapMailUnsent-1-6.txt";
    const std::string damagedText = "\x01TrapMailUnsent pending from 000000000000003d check 00000000\nline\n";
    std::ofstream(damaged, std::ios::binary) << damagedText;
    ::chmod(damaged.c_str(), 0600);
    std::ofstream(spoolFile(), std::ios::binary) << "Device-10.0.0.5  10:00:00  .iso.3  own line\n";
    ::chmod(spoolFile().c_str(), 0600);

    // Small mails: a file taken would go in several, each marked sent in it.
    orvtest::SmtpOptions small;
    small.sizeLimit = 40'000;
    orvtest::SmtpServer server(kPort, small);
    auto mail = Start();
    std::vector<std::string> problems;
    EXPECT_EQ(mail->RestoreUnsent(problems), 1u);
    std::vector<std::string> said = {
        folder + "/TrapMailUnsent-1-1.txt is not taken (a hard link: the file has 2 names)",
        folder + "/TrapMailUnsent-1-2.txt is not taken (it belongs to another user, uid 65534)",
        folder + "/TrapMailUnsent-1-3.txt is not taken (not a regular file: a pipe)",
        folder + "/TrapMailUnsent-1-5.txt is not taken (it is a link)",
        folder + "/TrapMailUnsent-1-6.txt is not taken (its record of where its pending lines begin is damaged)",
    };
    if (device)
        said.insert(said.begin() + 3, folder + "/TrapMailUnsent-1-4.txt is not taken (not a regular file: a device)");
    for (std::string& line : said)
        line += ", and is left as it is";
    EXPECT_EQ(problems, said);
    mail->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(Sent(*mail));
    const std::map<std::string, int> mailed = MailedLines(server.messages());
    EXPECT_EQ(mailed.size(), 1u);
    EXPECT_EQ(mailed.count("Device-10.0.0.5  10:00:00  .iso.3  own line"), 1u);
    mail.reset();
    const std::string notesNow = ReadAll(notes);
    EXPECT_TRUE(notesNow == notesText) << std::count(notesNow.begin(), notesNow.end(), '\0') << " NUL bytes in "
                                       << notesNow.size();
    EXPECT_TRUE(ReadAll(folder + "/TrapMailUnsent-1-1.txt") == notesText);
    EXPECT_EQ(ReadAll(other), otherText);
    struct stat st {};
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_TRUE(std::filesystem::is_fifo(folder + "/TrapMailUnsent-1-3.txt"));
    EXPECT_TRUE(!device || std::filesystem::is_character_file(folder + "/TrapMailUnsent-1-4.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/TrapMailUnsent-1-5.txt"));
    EXPECT_EQ(ReadAll(damaged), damagedText);
    EXPECT_FALSE(std::filesystem::exists(spoolFile()));
}

// A kept file whose header holds its check but names no place where a line begins is as damaged as
// one whose check fails: a place past the file's end (its 500 whole lines were never sent), inside a
// line, inside the part of a line the file ends in, or within the header itself. Each is named and
// left as it is, byte for byte, once a mail has gone, and none of its lines is mailed. Beside them
// a file whose header names the start of its third line mails the lines from there on, and one
// whose header names its end (all its lines sent) goes.
TEST_F(TrapMailServiceTest, KeptFileWhoseHeaderNamesNoLineStartIsLeftAsItIs)
{
    LayOutSpool();
    const std::string folder = TrapMailSpool::SpoolFolder();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The header the store writes: where the pending lines begin, and its check of that number.
    constexpr std::uint64_t kHeader = 61;
    auto header = [&](std::uint64_t begin) {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (int i = 0; i < 8; ++i) {
            h ^= (begin >> (8 * i)) & 0xff;
            h *= 0x100000001b3ULL;
        }
        const std::string text = fmt::format("\x01TrapMailUnsent pending from {:016x} check {:08x}\n", begin,
                                             static_cast<std::uint32_t>(h ^ (h >> 32)));
        EXPECT_EQ(text.size(), kHeader);
        return text;
    };
    auto lines = [](const std::string& what, int count) {
        std::string text;
        for (int n = 0; n < count; ++n)
            text += fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  {} {}\n", what, n);
        return text;
    };
    const std::string pastEnd = lines("past the end", 500);
    const std::string inside = lines("inside a line", 5);
    const std::string torn = lines("before a torn line", 5) + "Device-10.0.0.5  10:00:00  .iso.3  torn";
    const std::string within = lines("within the header", 5);
    const std::string third = lines("from the third", 5);
    const std::string sent = lines("sent", 3);
    const struct {
        const char* name;
        std::string text;
        bool damaged;
    } files[] = {
        {"TrapMailUnsent-1-1.txt", header(kHeader + pastEnd.size() + 4096) + pastEnd, true},
        {"TrapMailUnsent-1-2.txt", header(kHeader + 10) + inside, true},
        {"TrapMailUnsent-1-3.txt", header(kHeader + torn.size()) + torn, true},
        {"TrapMailUnsent-1-4.txt", header(20) + within, true},
        {"TrapMailUnsent-1-5.txt", header(kHeader + 2 * third.find('\n') + 2) + third, false},
        {"TrapMailUnsent-1-6.txt", header(kHeader + sent.size()) + sent, false},
    };
    std::vector<std::string> said;
    int age = 600;
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        std::ofstream(path, std::ios::binary) << f.text;
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        // Taken oldest first: named in this order.
        const timespec times[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        age -= 60;
        if (f.damaged)
            said.push_back(path + " is not taken (its record of where its pending lines begin is damaged), and is "
                                  "left as it is");
    }

    orvtest::SmtpServer server(kPort);
    auto mail = Start();
    std::vector<std::string> problems;
    EXPECT_EQ(mail->RestoreUnsent(problems), 3u);
    EXPECT_EQ(problems, said);
    mail->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(Sent(*mail));
    const std::map<std::string, int> mailed = MailedLines(server.messages());
    std::map<std::string, int> expected;
    for (int n = 2; n < 5; ++n)
        expected[fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  from the third {}", n)] = 1;
    EXPECT_EQ(mailed, expected);
    mail.reset();
    std::vector<std::string> left;
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        EXPECT_EQ(std::filesystem::exists(path), f.damaged) << path;
        if (f.damaged) {
            EXPECT_TRUE(ReadAll(path) == f.text) << path;
            left.push_back(path);
        }
    }
    std::vector<std::string> pending = PendingFiles();
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(pending, left);
}

// A kept file cut shorter (by another hand) while a send read it, all its lines sent: they are
// recorded sent with no place past the file's end, so that a program ended before it wrote its
// file anew leaves nothing the next start takes for damaged.
TEST_F(TrapMailServiceTest, KeptFileCutShorterWhileSentLeavesNoDamagedHeader)
{
    LayOutSpool();
    std::vector<std::string> lines;
    for (int n = 0; n < 500; ++n)
        lines.push_back(fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  cut {}", n));
    {
        TrapMailSpool spool;
        const TrapMailKept kept = spool.Keep(netmgr::trapmail::unsentMailText(lines), lines.size(), true);
        ASSERT_EQ(kept.File, spoolFile());
        TrapMailSpool::SendTable table;
        const auto source = spool.Open({}, &table);
        std::size_t read = 0;
        for (std::string line; source->next(line);)
            ++read;
        ASSERT_EQ(read, lines.size());
        ASSERT_EQ(::truncate(kept.File.c_str(), static_cast<off_t>(std::filesystem::file_size(kept.File) / 2)), 0);
        std::vector<std::string> stuck;
        std::vector<int> toSync;
        spool.Sent(table, source->where(), stuck, toSync);
        for (const int fd : toSync)
            ::close(fd);
        EXPECT_EQ(stuck, std::vector<std::string>{});
        // Ended here, before the file is written anew.
    }
    TrapMailSpool next;
    std::vector<std::string> problems;
    EXPECT_EQ(next.Take(&problems), 0u);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// Another hand at a kept file that a running program holds: an operator who empties it (": >"),
// writes a backup over it in place (cp: the same file), appends lines to it (">>"), or cuts it
// inside a line (truncate) and appends lines, while the program is idle or while the server holds
// the answer to the first mail of a send that reads it. Afterwards the interval timer's mails carry every whole line
// the file holds once; a mail goes only with an alarm line, and a tick that sends nothing says
// nothing; no part of a line goes: the part a cut left is dropped where the program saw the cut
// (its pending count follows it), and where it could not, the line the part is joined to is named
// in the message pane instead of being mailed. Lines the program read before the change go at most
// once. Nothing is left in the spool.
TEST_F(TrapMailServiceTest, KeptFileChangedByAnotherHandMailsEachWholeLineOnce)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    enum class Change { Empty, WriteOver, Append, CutSeenThenAppend, CutAndAppend };
    // While the program is idle, or while the server holds the answer to a send's first mail: one of
    // many (the lines after it not read yet), or the only one (all of the file read).
    enum class When { Idle, FirstMail, OnlyMail };
    struct Case {
        const char* what;
        bool own;         // the program's own file (else one kept by an earlier run, taken at the start)
        bool failedFirst; // a send failed first (no server), as in an outage
        When when;
        Change change;
    };
    const Case cases[] = {
        {"emptied after a failed send, taken", false, true, When::Idle, Change::Empty},
        {"emptied after a failed send, own", true, true, When::Idle, Change::Empty},
        {"emptied during a mail", false, false, When::FirstMail, Change::Empty},
        {"written over in place", false, false, When::Idle, Change::WriteOver},
        {"written over in place during a mail", false, false, When::FirstMail, Change::WriteOver},
        {"appended to, own", true, false, When::Idle, Change::Append},
        {"appended to during its only mail", false, false, When::OnlyMail, Change::Append},
        {"cut inside a line, seen, then appended to, own", true, false, When::Idle, Change::CutSeenThenAppend},
        {"cut inside a line, seen, then appended to, during a mail", false, false, When::FirstMail,
         Change::CutSeenThenAppend},
        {"cut inside a line and appended to", false, false, When::Idle, Change::CutAndAppend},
        {"cut inside a line and appended to during a mail", false, false, When::FirstMail, Change::CutAndAppend},
        {"cut inside a line and appended to during its only mail", false, false, When::OnlyMail, Change::CutAndAppend},
    };
    auto line = [](const char* what, int n) {
        return fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  {} {}", what, n);
    };
    auto text = [&](const char* what, int from, int to) {
        std::string t;
        for (int n = from; n < to; ++n)
            t += line(what, n) + "\n";
        return t;
    };
    // As ">>" appends: the file opened by its name for each write.
    auto append = [](const std::string& path, const std::string& t) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, t.data(), t.size()), static_cast<ssize_t>(t.size()));
        ::close(fd);
    };
    const std::string backup = root.path() + "/backup.txt";
    std::ofstream(backup, std::ios::binary) << text("backup", 0, 300);
    StartClock(10, 0, 0);
    root.write("conf/TrapMailList.ini", "[TrapIntervalSeting]\nSet=Inerval\n[TrapMailInterval]\nTimes=1\n");
    constexpr std::size_t kCutPart = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.Pane.clear();
        const bool duringMail = c.when != When::Idle;
        const int lines = c.when == When::FirstMail ? 20'000 : 500;
        // Far beyond what the first mail (200 kB) and the reading ahead of it hold.
        const int cutLine = c.when == When::FirstMail ? 15'000 : 300;
        orvtest::SmtpOptions options;
        options.sizeLimit = 200'000;
        options.holdEnds = duringMail;
        std::optional<orvtest::SmtpServer> server;
        if (!c.failedFirst)
            server.emplace(kPort, options);
        if (!c.own) {
            std::ofstream(spoolFile(), std::ios::binary) << text("kept", 0, lines);
            ::chmod(spoolFile().c_str(), 0600);
        }
        auto mail = Start();
        ASSERT_TRUE(mail->ReadTrapMailList(resources()));
        std::vector<std::string> problems;
        mail->RestoreUnsent(problems);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        for (int n = 0; c.own && n < lines; ++n)
            mail->AppendMailLine(line("kept", n));
        ASSERT_EQ(mail->Sender.pending(), static_cast<std::size_t>(lines));
        if (c.failedFirst) {
            mail->SendTrapMail(" ", " Trap Message End");
            ASSERT_TRUE(Sent(*mail));
            ASSERT_EQ(view.Pane.front().rfind("Send trap mail failed at ", 0), 0u);
            server.emplace(kPort, options);
        }
        if (duringMail) {
            plat::advanceClock(60'000);
            ASSERT_TRUE(mail->Sender.busy());
            ASSERT_TRUE(orvtest::waitFor([&] { return server->ends() >= 1; }, 120s));
        }

        std::set<std::string> whole; // what the file holds afterwards: each line mailed once
        std::set<std::string> named; // lines named in the pane, none of them mailed
        const std::string held = ReadAll(spoolFile());
        const std::size_t cutAt = held.find(line("kept", cutLine) + "\n") + kCutPart;
        const int keptLines = c.change == Change::Append ? lines : cutLine;
        for (int n = 0; n < keptLines && c.change != Change::Empty && c.change != Change::WriteOver; ++n)
            whole.insert(line("kept", n));
        switch (c.change) {
        case Change::Empty: ASSERT_EQ(::truncate(spoolFile().c_str(), 0), 0); break;
        case Change::WriteOver: {
            const orvtest::RunResult cp = orvtest::run({"cp", backup, spoolFile()}, 60s);
            ASSERT_EQ(cp.exitCode, 0) << cp.err;
            for (int n = 0; n < 300; ++n)
                whole.insert(line("backup", n));
            break;
        }
        case Change::Append:
            append(spoolFile(), text("appended", 0, 100));
            for (int n = 0; n < 100; ++n)
                whole.insert(line("appended", n));
            break;
        case Change::CutSeenThenAppend:
        case Change::CutAndAppend:
            ASSERT_EQ(::truncate(spoolFile().c_str(), static_cast<off_t>(cutAt)), 0);
            // The program looks at what it holds (as a timer's tick does): the cut line is gone.
            if (c.change == Change::CutSeenThenAppend)
                EXPECT_EQ(mail->Sender.pending(), static_cast<std::size_t>(cutLine));
            append(spoolFile(), text("appended", 0, 100));
            for (int n = c.change == Change::CutAndAppend ? 1 : 0; n < 100; ++n)
                whole.insert(line("appended", n));
            if (c.change == Change::CutAndAppend)
                named.insert(line("kept", cutLine).substr(0, kCutPart) + line("appended", 0));
            break;
        }
        if (duringMail) {
            server->release();
            ASSERT_TRUE(Sent(*mail));
        }
        // The timer's ticks until nothing is pending: a tick that sends no mail says nothing of a send.
        auto sendsSaid = [&] {
            return std::count_if(view.Pane.begin(), view.Pane.end(),
                                 [](const std::string& p) { return p.rfind("Send trap mail ", 0) == 0; });
        };
        for (int tick = 0; tick < 3; ++tick) {
            const std::size_t before = server->messageCount();
            const auto said = sendsSaid();
            plat::advanceClock(60'000);
            ASSERT_TRUE(!mail->Sender.busy() || Sent(*mail));
            if (server->messageCount() == before)
                EXPECT_EQ(sendsSaid(), said) << ::testing::PrintToString(view.Pane);
        }
        EXPECT_EQ(mail->Sender.pending(), 0u) << ::testing::PrintToString(view.Pane);
        const std::vector<std::string> mails = server->messages();
        for (const std::string& m : mails)
            EXPECT_GE(MailedLines({m}).size(), 1u) << "a mail without an alarm line:\n" << m;
        const std::map<std::string, int> mailed = MailedLines(mails);
        for (const std::string& l : whole)
            EXPECT_EQ(mailed.count(l) ? mailed.at(l) : 0, 1) << l;
        for (const auto& [l, n] : mailed) {
            // Lines read before the change may have gone, once.
            EXPECT_TRUE(whole.count(l) || l.find("  kept ") != std::string::npos) << "mailed: " << l;
            EXPECT_EQ(n, 1) << l;
        }
        for (const std::string& l : named)
            EXPECT_TRUE(std::any_of(view.Pane.begin(), view.Pane.end(),
                                    [&](const std::string& p) { return p.find(l) != std::string::npos; }))
                << l << " not named in " << ::testing::PrintToString(view.Pane);
        mail.reset();
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
        for (const std::string& f : PendingFiles())
            std::filesystem::remove(f);
    }
}

// A kept file cut below the place its header records (the lines before it sent, their space given
// back as zeros), or inside the header itself, by another hand while the program holds it: what it
// holds is nothing pending, and the next start takes it so, naming nothing damaged.
TEST_F(TrapMailServiceTest, KeptFileCutBelowItsRecordedPlaceIsNotCalledDamaged)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    constexpr std::uint64_t kHeader = 61;
    for (const bool inHeader : {false, true}) {
        SCOPED_TRACE(inHeader ? "inside the header" : "below the recorded place");
        WriteKeptLines(spoolFile(), 2'000);
        std::uint64_t begin = 0;
        {
            // One mail taken, the next refused: the place after the first is recorded.
            orvtest::SmtpOptions one;
            one.sizeLimit = 40'000;
            one.takeMessages = 1;
            orvtest::SmtpServer server(kPort, one);
            auto mail = Start();
            std::vector<std::string> problems;
            ASSERT_EQ(mail->RestoreUnsent(problems), 2'000u);
            mail->SendTrapMail(" ", " Trap Message End");
            ASSERT_TRUE(Sent(*mail));
            ASSERT_EQ(server.messageCount(), 1u);
            const std::string held = ReadAll(spoolFile());
            ASSERT_GE(held.size(), kHeader);
            begin = std::stoull(held.substr(29, 16), nullptr, 16);
            ASSERT_GT(begin, kHeader + 1000);
            const off_t cut = inHeader ? 40 : static_cast<off_t>(kHeader + (begin - kHeader) / 2);
            ASSERT_EQ(::truncate(spoolFile().c_str(), cut), 0);
            // The program ends as a signal ends it.
            mail->KeepUnsent();
        }
        orvtest::SmtpServer server(kPort);
        auto next = Start();
        std::vector<std::string> problems;
        EXPECT_EQ(next->RestoreUnsent(problems), 0u);
        EXPECT_EQ(problems, std::vector<std::string>{});
        next.reset();
        for (const std::string& f : PendingFiles())
            std::filesystem::remove(f);
    }
}

// Lines appended by hand (">>", a line at a time) to a kept file of an earlier version (no header)
// while the program's start takes it, counting its lines and writing it anew with its header: every
// line goes once, those appended included.
TEST_F(TrapMailServiceTest, OldKeptFileAppendedToWhileItIsTakenLosesNoLine)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    constexpr std::size_t kLines = 100'000;
    WriteKeptLines(spoolFile(), kLines);
    ::chmod(spoolFile().c_str(), 0600);
    orvtest::SmtpServer server(kPort);
    auto mail = Start();
    std::atomic<int> appended{0};
    std::atomic<bool> appending{true};
    std::thread hand([&] {
        while (appending) {
            const std::string l =
                fmt::format("Device-10.0.0.5  10:00:00  .iso.3.6.1.4.1.32473.5  watched {}\n", kLines + appended);
            const int fd = ::open(spoolFile().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd < 0 || ::write(fd, l.data(), l.size()) != static_cast<ssize_t>(l.size()))
                ADD_FAILURE() << std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            ++appended;
        }
    });
    // The hand appends from before the take until after it.
    ASSERT_TRUE(orvtest::waitFor([&] { return appended > 0; }, 60s));
    std::vector<std::string> problems;
    EXPECT_GE(mail->RestoreUnsent(problems), kLines);
    appending = false;
    hand.join();
    for (int send = 0; send < 3 && mail->Sender.pending() > 0; ++send) {
        mail->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*mail));
    }
    EXPECT_EQ(mail->Sender.pending(), 0u);
    ExpectEachLineOnce(server.messages(), kLines + static_cast<std::size_t>(appended), 40'000'000);
    std::printf("%d lines appended during the take\n", appended.load());
    mail.reset();
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
}

// A server that answers the end of a mail after 40 s (past the 30 s every other reply may take)
// took it: one mail, said sent, nothing pending.
TEST_F(TrapMailServiceTest, MailWhoseEndIsAnsweredAfterFortySecondsIsSentOnce)
{
    LayOutSpool();
    orvtest::SmtpOptions slow;
    slow.holdEndSeconds = 40;
    orvtest::SmtpServer server(kPort, slow);
    auto mail = Start();
    mail->AppendMailLine("Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink");
    mail->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(SendEnded(*mail, 200s));
    EXPECT_EQ(server.messages().size(), 1u);
    EXPECT_EQ(server.ends(), 1u);
    ASSERT_FALSE(view.Pane.empty());
    EXPECT_EQ(view.Pane[0].rfind("Send trap mail completed at ", 0), 0u) << ::testing::PrintToString(view.Pane);
    EXPECT_TRUE(mail->Sender.body().empty());
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
}

// Each refusal names the cause the system gave, for the trap mail kept between runs and for the
// network database: a folder on the way closed to the user, a read-only file system, a folder
// protected as immutable, a full disk, a missing folder, a write-protected write-ahead log. Each
// state is made in a mount namespace of its own, and the program's side runs without the
// privilege that passes permissions.
TEST_F(TrapMailServiceTest, EveryRefusalNamesTheCauseTheSystemGave)
{
    if (std::getenv("ORV_CAUSE"))
        return;
    ASSERT_EQ(::getuid(), 0u) << "the table needs root: mounts and a process without the privilege to pass permissions";
    struct Row {
        const char* state;
        std::string mail, open, write; // what the mail, the database's opening and its saving say ("" nothing)
    };
    const std::string top = root.path() + "/t", place = top + "/place", db = place + "/NodeInfoDB.mdb";
    const std::vector<Row> rows = {
        {"denied", "the folder " + top + " on the way to " + place + " is closed to the user (mode 0000, owner root)",
         "the folder " + top + " on the way to " + db + " is closed to the user (mode 0000, owner root)",
         "the folder " + top + " on the way to " + db + " is closed to the user (mode 0000, owner root)"},
        {"read-only", "the file system that holds " + place + " is read-only", "",
         "the file system that holds " + db + " is read-only"},
        {"immutable", place + " is protected (immutable)", "", place + " is protected (immutable)"},
        {"full", "the disk that holds " + place + "/TrapMailUnsent.txt is full", "",
         "the disk that holds " + db + " is full"},
        {"missing", "", db + " does not exist", db + " does not exist"},
        {"wal", "", "", "the permission of " + db + "-wal does not allow it (mode 0444, owner root)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        const auto r = orvtest::run({"env", std::string("ORV_CAUSE=") + row.state, "ORV_CAUSE_TOP=" + top, "unshare",
                                     "-m", "--propagation", "private", SelfExe(),
                                     "--gtest_filter=TrapMailServiceHelper.MakesTheStateAndKeeps"},
                                    120s);
        if (r.out.find("SKIP ") != std::string::npos) {
            std::cout << row.state << ": " << r.out.substr(r.out.find("SKIP ")) << "\n";
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        auto said = [&](const char* what) {
            const std::string key = std::string(what) + ": ";
            const auto at = r.out.find(key);
            return at == std::string::npos ? std::string()
                                           : r.out.substr(at + key.size(), r.out.find('\n', at) - at - key.size());
        };
        if (row.mail.empty())
            EXPECT_EQ(said("mail"), "") << r.out;
        else
            EXPECT_NE(said("mail").find(row.mail), std::string::npos) << said("mail");
        if (row.open.empty())
            EXPECT_EQ(said("open"), "") << r.out;
        else
            EXPECT_NE(said("open").find(row.open), std::string::npos) << said("open");
        if (row.write.empty())
            EXPECT_EQ(said("write"), "") << r.out;
        else
            EXPECT_NE(said("write").find(row.write), std::string::npos) << said("write");
    }
}

// The table's side in a mount namespace of its own: makes the state with root's privileges, then
// runs the keeping without the privilege to pass permissions.
TEST(TrapMailServiceHelper, MakesTheStateAndKeeps)
{
    const char* state = std::getenv("ORV_CAUSE");
    const char* topText = std::getenv("ORV_CAUSE_TOP");
    if (!state || !topText)
        return;
    const std::string top = topText, place = top + "/place", db = place + "/NodeInfoDB.mdb";
    if (std::getenv("ORV_CAUSE_KEEPER")) {
        EnsureCoreApplication();
        RecordingView view;
        setenv("ORV_USER_DIR", place.c_str(), 1);
        TrapMailService mail(view);
        mail.AppendMailLine("line");
        const TrapMailKept kept = mail.KeepUnsent();
        std::string failures;
        // What is said of this place (the installation here has no spool: that is said too).
        for (const std::string& f : kept.Failures)
            if (f.find(place) != std::string::npos)
                failures += f + " | ";
        std::printf("mail: %s\nopen: %s\nwrite: %s\n", failures.c_str(), netmgr::NetworkDatabaseOpenProblem(db).c_str(),
                    netmgr::NetworkDatabaseWriteProblem(db).c_str());
        return;
    }
    auto must = [](const std::vector<std::string>& argv) {
        const auto r = orvtest::run(argv, 60s);
        return r.exitCode == 0 ? std::string() : r.err + r.out;
    };
    const std::string s = state;
    std::filesystem::create_directories(place);
    ::chmod(place.c_str(), 0700);
    if (s != "missing")
        std::ofstream(db) << "";
    if (s == "denied") {
        ASSERT_EQ(::chmod(top.c_str(), 0), 0);
    } else if (s == "read-only") {
        ASSERT_EQ(must({"mount", "--bind", place, place}), "");
        ASSERT_EQ(must({"mount", "-o", "remount,bind,ro", place}), "");
    } else if (s == "immutable") {
        if (const std::string e = must({"chattr", "+i", place}); !e.empty()) {
            std::printf("SKIP the file system of %s cannot make a folder immutable: %s\n", place.c_str(), e.c_str());
            return;
        }
    } else if (s == "full") {
        ASSERT_EQ(must({"mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", place}), "");
        std::ofstream(db) << "";
        std::ofstream fill(place + "/fill", std::ios::binary);
        const std::string block(4096, 'x');
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {}
    } else if (s == "missing") {
        std::filesystem::remove_all(place);
        // The per-user folder is made when missing: the database's folder is the missing one here.
        std::filesystem::create_directories(top);
    } else if (s == "wal") {
        std::ofstream(db + "-wal") << "";
        ASSERT_EQ(::chmod((db + "-wal").c_str(), 0444), 0);
    }
    const auto r =
        orvtest::run({"env", "ORV_CAUSE_KEEPER=1", "setpriv",
                      "--bounding-set=-dac_override,-dac_read_search,-fowner,-linux_immutable", "--inh-caps=-all", "--",
                      SelfExe(), "--gtest_filter=TrapMailServiceHelper.MakesTheStateAndKeeps"},
                     60s);
    std::printf("%s", r.out.c_str());
    if (s == "immutable")
        must({"chattr", "-i", place});
    ::chmod(top.c_str(), 0700);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

} // namespace
