// The trap mail service without a window: its timers on the platform's manual clock, its sends to
// aiosmtpd on loopback in the test's private network namespace, and the lines it keeps between runs
// in the user's folder of the installation's spool or, when that cannot take them, in the per-user
// folder.
#include <netmgr/traps/TrapMailService.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Rtl.h>
#include <plat/testing/EventPump.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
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

class TrapMailServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        setenv("ORV_ROOT", root.path().c_str(), 1);
        setenv("ORV_USER_DIR", userDir.c_str(), 1);
        plat::makePrivateDir(userDir, "per-user settings folder");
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
    static bool Sent(TrapMailService& mail)
    {
        return plat::testing::processEventsUntil([&] { return !mail.Sender.busy(); }, 60s);
    }
    // The spool as the installation lays it out: sticky, writable by every user of the suite.
    void LayOutSpool()
    {
        const std::string spool = root.path() + "/var/spool/trapmail";
        std::filesystem::create_directories(spool);
        ::chmod(spool.c_str(), 01777);
    }
    static std::string spoolFile() { return TrapMailSpool::SpoolFolder() + "/" + TrapMailSpool::kKeptName; }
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
                const TrapMailKept kept = mail->KeepUnsent(true);
                EXPECT_EQ(kept.Lines, 2u);
                EXPECT_EQ(kept.File, c.spool ? spoolFile() : c.refused ? "" : unsent);
                EXPECT_EQ(kept.Failures.size(), (c.spool ? 0u : 1u) + (c.refused && !c.spool ? 1u : 0u));
                if (c.refused && !c.spool)
                    EXPECT_NE(kept.Failures.back().find(userDir + " is open to other users (mode 0755"),
                              std::string::npos)
                        << kept.Failures.back();
            }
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
        EXPECT_FALSE(next->KeepUnsent(true).Lost());
        EXPECT_EQ(PendingFiles(), std::vector<std::string>{});
    }
}

// A kept file stays until a send has carried its lines (a program that crashes before finds them
// again); a failed send leaves it, the send that succeeds removes it or keeps what came meanwhile.
// While one program holds it, another of the same user (a second desktop) neither reads nor
// overwrites it: it keeps its own lines in a file of its own, and the next start takes both, once.
TEST_F(TrapMailServiceTest, KeptFileIsOneRunningProgramsUntilItsLinesAreSent)
{
    LayOutSpool();
    ASSERT_EQ(::mkdir(TrapMailSpool::SpoolFolder().c_str(), 0700), 0);
    ASSERT_TRUE(netmgr::trapmail::writeUnsentMail(spoolFile(), {"a\nb", "", "c"}));
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(spoolFile()), (std::vector<std::string>{"a b", "", "c"}));
    auto mail = Start();
    mail->Sender.setTimeouts(3, 3);
    std::vector<std::string> problems;
    EXPECT_EQ(mail->RestoreUnsent(problems), 3u);
    EXPECT_TRUE(plat::fileExists(spoolFile())) << "read, not yet sent";
    mail->AppendMailLine("new");
    EXPECT_EQ(mail->KeepUnsent(true).File, spoolFile());
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(spoolFile()), (std::vector<std::string>{"a b", "", "c", "new"}));
    mail->SendTrapMail(" ", " Trap Message End"); // nobody listens
    ASSERT_TRUE(Sent(*mail));
    EXPECT_EQ(view.Pane.at(0).rfind("Send trap mail failed at ", 0), 0u);
    EXPECT_TRUE(plat::fileExists(spoolFile()));
    {
        orvtest::SmtpServer server(kPort);
        mail->SendTrapMail(" ", " Trap Message End");
        mail->AppendMailLine("during");
        ASSERT_TRUE(Sent(*mail));
        ASSERT_EQ(server.messages().size(), 1u);
    }
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(spoolFile()), std::vector<std::string>{"during"});

    // A second program of the user, while the first runs: nothing to take, its line in its own file.
    {
        TrapMailService second(view);
        problems.clear();
        EXPECT_EQ(second.RestoreUnsent(problems), 0u);
        EXPECT_TRUE(problems.empty());
        second.AppendMailLine("trap");
        const TrapMailKept kept = second.KeepUnsent(true);
        EXPECT_TRUE(kept.Failures.empty());
        EXPECT_NE(kept.File, spoolFile());
        EXPECT_EQ(netmgr::trapmail::readUnsentMail(kept.File), std::vector<std::string>{"trap"});
        EXPECT_EQ(netmgr::trapmail::readUnsentMail(spoolFile()), std::vector<std::string>{"during"});
    }
    // The first ends too, taking the second's line with its own; the next start takes them, each
    // line once.
    EXPECT_EQ(mail->KeepUnsent(true).File, spoolFile());
    mail.reset();
    EXPECT_EQ(PendingFiles(), std::vector<std::string>{spoolFile()});
    {
        orvtest::SmtpServer server(kPort);
        auto next = Start();
        problems.clear();
        EXPECT_EQ(next->RestoreUnsent(problems), 2u);
        EXPECT_EQ(next->Sender.body(), (std::vector<std::string>{"trap", "during"}));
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
    EXPECT_NE(problems[0].find("TrapMailUnsent-1-1.txt cannot be read (not a regular file)"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("TrapMailUnsent.txt cannot be read (it is a link)"), std::string::npos) << problems[1];
    other.AppendMailLine("x");
    const TrapMailKept kept = other.KeepUnsent(true);
    EXPECT_FALSE(kept.Lost());
    EXPECT_NE(kept.File, spoolFile());
    EXPECT_TRUE(std::filesystem::is_directory(TrapMailSpool::SpoolFolder() + "/TrapMailUnsent-1-1.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(spoolFile()));
}

// The user's spool folder must be the user's own: a link, another's folder or one open to others is
// not used, and said so; the per-user folder takes the lines.
TEST_F(TrapMailServiceTest, SpoolFolderThatIsNotTheUsersOwnIsNotUsed)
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
        auto mail = Start();
        mail->AppendMailLine("line");
        const TrapMailKept kept = mail->KeepUnsent(true);
        EXPECT_EQ(kept.File, unsent);
        ASSERT_EQ(kept.Failures.size(), 1u);
        EXPECT_EQ(kept.Failures[0], "The folder for unsent trap mail " + folder + c.said);
        EXPECT_EQ(netmgr::trapmail::readUnsentMail(unsent), std::vector<std::string>{"line"});
    }
}

} // namespace
