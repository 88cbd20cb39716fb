// The trap mail service without a window: its timers on the platform's manual clock, its sends to
// aiosmtpd on loopback in the test's private network namespace, and the lines it keeps between runs
// in the per-user folder or, when that folder cannot take them, in the installation's fallback.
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

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using netmgr::TrapMailKept;
using netmgr::TrapMailService;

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
    std::string fallback() const
    {
        return root.path() + "/var/spool/trapmail/" + std::to_string(::getuid()) + "/TrapMailUnsent.txt";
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

// The lines pending when the program ends go to the per-user folder, or to the fallback when that
// folder is refused (not 0700); only when neither takes them are they lost, and said so. The next
// start (the per-user folder set right) reads both files, and its first send carries every line
// once and removes them.
TEST_F(TrapMailServiceTest, KeptLinesReachTheNextStartWhereverTheyCouldBeWritten)
{
    struct Case {
        const char* name;
        bool refused;         // the per-user folder is 0755
        bool fallbackBlocked; // the fallback's folder cannot be made
        bool earlierLine;     // the per-user file holds a line of an earlier run
    };
    for (const Case c :
         {Case{"per-user folder", false, false, false}, Case{"refused folder", true, false, false},
          Case{"refused folder with an earlier line", true, false, true}, Case{"no place at all", true, true, false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() + "/var");
        std::filesystem::remove(unsent);
        std::vector<std::string> lines{"Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink",
                                       "Device-10.0.0.6  10:15:31  .iso.3.6.1.6.3.1.1.5.4  core"};
        if (c.earlierLine) {
            ASSERT_TRUE(netmgr::trapmail::writeUnsentMail(unsent, {"Device-10.0.0.7  09:00:00  .iso.3  earlier"}));
            lines.insert(lines.begin(), "Device-10.0.0.7  09:00:00  .iso.3  earlier");
        }
        if (c.fallbackBlocked)
            root.write("var/spool/trapmail", "a file where the folder should be");
        {
            auto mail = Start();
            if (c.refused)
                ASSERT_EQ(::chmod(userDir.c_str(), 0755), 0);
            std::vector<std::string> problems;
            EXPECT_EQ(mail->RestoreUnsent(problems), 0u);
            EXPECT_EQ(problems.size(), c.refused ? 1u : 0u);
            mail->AppendMailLine(lines[lines.size() - 2]);
            mail->AppendMailLine(lines.back());
            // The per-user folder alone (the question at Exit is asked from this).
            const TrapMailKept own = mail->KeepUnsent(false);
            EXPECT_EQ(own.Lines, 2u);
            EXPECT_EQ(own.File.empty(), c.refused);
            if (c.refused) {
                ASSERT_EQ(own.Failures.size(), 1u);
                EXPECT_NE(own.Failures[0].find(userDir + " is open to other users (mode 0755"), std::string::npos)
                    << own.Failures[0];
            }
            // The end of the program: the fallback where the folder refuses them; twice is once.
            for (int i = 0; i < 2; ++i) {
                const TrapMailKept kept = mail->KeepUnsent(true);
                EXPECT_EQ(kept.Lost(), c.fallbackBlocked);
                EXPECT_EQ(kept.File, c.fallbackBlocked ? "" : c.refused ? fallback() : unsent);
                EXPECT_EQ(kept.Failures.size(), c.refused ? (c.fallbackBlocked ? 2u : 1u) : 0u);
            }
            if (!c.fallbackBlocked) {
                const std::string file = c.refused ? fallback() : unsent;
                EXPECT_EQ(ModeOf(file), 0600u);
                if (c.refused)
                    EXPECT_EQ(ModeOf(root.path() + "/var/spool/trapmail/" + std::to_string(::getuid())), 0700u);
            }
        }
        ASSERT_EQ(::chmod(userDir.c_str(), 0700), 0);

        orvtest::SmtpServer server(kPort);
        auto next = Start();
        std::vector<std::string> problems;
        const std::size_t restored = next->RestoreUnsent(problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(restored, c.fallbackBlocked ? (c.earlierLine ? 1u : 0u) : lines.size());
        if (restored == 0)
            continue;
        next->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Sent(*next));
        ASSERT_EQ(server.messages().size(), 1u);
        for (const std::string& line : lines)
            EXPECT_EQ(Count(server.messages()[0], line + "\r\n"), 1u) << line << "\n" << server.messages()[0];
        EXPECT_FALSE(plat::fileExists(unsent));
        EXPECT_FALSE(plat::fileExists(fallback()));
        // Nothing pending: the end keeps nothing.
        EXPECT_FALSE(next->KeepUnsent(true).Lost());
        EXPECT_FALSE(plat::fileExists(unsent));
    }
}

// The kept file stays until a send has carried its lines (a program that crashes before finds them
// again); a failed send leaves it, the send that succeeds removes it or keeps what came meanwhile.
TEST_F(TrapMailServiceTest, KeptFileGoesOnlyAfterTheSendThatCarriedIt)
{
    ASSERT_TRUE(netmgr::trapmail::writeUnsentMail(unsent, {"a\nb", "", "c"}));
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(unsent), (std::vector<std::string>{"a b", "", "c"}));
    auto mail = Start();
    mail->Sender.setTimeouts(3, 3);
    std::vector<std::string> problems;
    EXPECT_EQ(mail->RestoreUnsent(problems), 3u);
    EXPECT_TRUE(plat::fileExists(unsent)) << "read, not yet sent";
    mail->AppendMailLine("new");
    EXPECT_EQ(mail->KeepUnsent(true).File, unsent);
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(unsent), (std::vector<std::string>{"a b", "", "c", "new"}));
    mail->SendTrapMail(" ", " Trap Message End"); // nobody listens
    ASSERT_TRUE(Sent(*mail));
    EXPECT_EQ(view.Pane.at(0).rfind("Send trap mail failed at ", 0), 0u);
    EXPECT_TRUE(plat::fileExists(unsent));
    {
        orvtest::SmtpServer server(kPort);
        mail->SendTrapMail(" ", " Trap Message End");
        mail->AppendMailLine("during");
        ASSERT_TRUE(Sent(*mail));
        ASSERT_EQ(server.messages().size(), 1u);
    }
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(unsent), std::vector<std::string>{"during"});

    // A program that ends before it read the file keeps the file's lines before its own.
    TrapMailService early(view);
    early.AppendMailLine("trap");
    EXPECT_EQ(early.KeepUnsent(true).File, unsent);
    EXPECT_EQ(netmgr::trapmail::readUnsentMail(unsent), (std::vector<std::string>{"during", "trap"}));

    // A file that cannot be read is left as it is, and said so.
    std::filesystem::remove(unsent);
    std::filesystem::create_directories(unsent);
    TrapMailService other(view);
    problems.clear();
    EXPECT_EQ(other.RestoreUnsent(problems), 0u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(unsent), std::string::npos) << problems[0];
    other.AppendMailLine("x");
    const TrapMailKept kept = other.KeepUnsent(false);
    EXPECT_TRUE(kept.Lost());
    EXPECT_TRUE(std::filesystem::is_directory(unsent));
}

} // namespace
