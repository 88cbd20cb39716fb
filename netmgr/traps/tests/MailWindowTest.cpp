// Trap alarm mail in the main window: traps from Net-SNMP's snmptrap in a host of the private test
// network (10.77.0.2) become mail lines, and the timers send them to aiosmtpd on loopback.
#include "TrapHostTest.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/traps/TrapMailSpool.h>
#include <netmgr/traps/TrapReceiver.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/Rtl.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QListWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kWindowPort = 2526;

class TrapMailWindowTest : public TrapHostTest {
protected:
    void SetUp() override
    {
        TrapHostTest::SetUp();
        inst_.root.write("conf/Resources/Mail.ini",
                         "[Smtp]\nServerName=127.0.0.1\nServerPort=" + std::to_string(kWindowPort) +
                             "\n[Email]\nPersonalEmail=nm@example.com\n"
                             "TrapEmail=ops@example.com\nCCEmail=None\n");
    }
    void TearDown() override { plat::setNowSource({}); }

    std::unique_ptr<netmgr::TmainForm> Start(const std::string& rules)
    {
        inst_.root.write("conf/Resources/TrapMailList.ini", rules);
        plat::testing::ScriptedResponder r;
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        auto form = std::make_unique<netmgr::TmainForm>(inst_.db, Parts());
        form->showForm();
        form->FormActivate();
        return form;
    }
    void V1Trap(const std::string& agent, const std::string& generic)
    {
        auto argv = network_->wrap(host_, {"snmptrap", "-M", "/dev/null", "-m", "", "-Le", "-v1", "-c", "x",
                                           "10.77.0.1", "1.3.6.1.4.1.32473", agent, generic, "0", "100"});
        auto result = std::async(std::launch::async, [argv] { return orvtest::run(argv); });
        plat::testing::processEventsUntil([&] { return result.wait_for(0ms) == std::future_status::ready; }, 30s);
        ASSERT_EQ(0, result.get().exitCode);
    }
    static std::vector<std::string> Pane(netmgr::TmainForm& f)
    {
        std::vector<std::string> out;
        for (int i = 0; i < f.msgList->count(); ++i)
            out.push_back(f.msgList->item(i)->text().toStdString());
        return out;
    }
    static bool PaneStartsWith(netmgr::TmainForm& f, const std::string& text)
    {
        return f.msgList->count() > 0 && f.msgList->item(0)->text().toStdString().rfind(text, 0) == 0;
    }
    static bool Pump(const std::function<bool()>& done) { return plat::testing::processEventsUntil(done, 60s); }
};

TEST_F(TrapMailWindowTest, MatchingTrapsGoOutAtTheIntervalTick)
{
    orvtest::SmtpServer server(kWindowPort);
    auto form = Start("[TrapIntervalSeting]\nSet=Inerval\n[IP-10.0.0.5-Link Down]\nIP Address=10.0.0.5\n"
                      "Alarm Level=Link Down\nAlarm Message=uplink\n[TrapMailInterval]\nTimes=5\n");
    EXPECT_TRUE(form->TrapMail->IntervalMailOn);
    EXPECT_FALSE(form->TrapMail->ScheduleMailOn);
    EXPECT_EQ(form->TrapMail->IntervalMs(), 300000u);
    V1Trap("10.0.0.5", "2");
    V1Trap("10.0.0.5", "0");
    ASSERT_TRUE(Pump([&] { return form->TrapListView->items().count() == 2; }));
    const std::vector<std::string> body = form->TrapMail->Sender.body();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        body[0],
        std::regex(
            "Device-10\\.0\\.0\\.5  \\d\\d:\\d\\d:\\d\\d  \\.iso\\.3\\.6\\.1\\.4\\.1\\.32473 generic 2 specific 0  "
            "uplink")))
        << body[0];
    const std::string line = body[0];

    form->TrapMail->ScheduleTimerTimer(); // schedule off: nothing
    form->TrapMail->IntervalTimerTimer();
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at "); })) << Pane(*form)[0];
    EXPECT_EQ(form->StatusBar1->panel(1)->text(), Pane(*form)[0]);
    EXPECT_TRUE(form->TrapMail->Sender.body().empty());
    auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Subject:  Trap Message from Orvanto  \r\n"), std::string::npos) << mails[0];
    EXPECT_NE(mails[0].find(line + "\r\n"), std::string::npos);
    EXPECT_NE(mails[0].find(" Trap Message End"), std::string::npos);
    form->TrapMail->IntervalTimerTimer(); // an empty body is not sent
    EXPECT_FALSE(form->TrapMail->Sender.busy());
}

TEST_F(TrapMailWindowTest, FailuresAndTheScheduleOnATestClock)
{
    auto form = Start("[TrapIntervalSeting]\nSet=Schedule\n[Schedule:09-05]\ntime=09:05\n");
    plat::TDateTime clock = plat::EncodeDateTime(2026, 3, 2, 9, 4, 50);
    plat::setNowSource([&] { return clock; });
    form->TrapMail->AppendMailLine("pending");
    form->TrapMail->ScheduleTimerTimer();
    EXPECT_FALSE(form->TrapMail->Sender.busy());

    // No server: both failure lines, the send failure on top; the body stays as it was (the closing
    // line is the mail's, never the body's).
    clock = plat::EncodeDateTime(2026, 3, 2, 9, 5, 59); // late in the minute still sends
    form->TrapMail->ScheduleTimerTimer();
    ASSERT_TRUE(form->TrapMail->Sender.busy());
    ASSERT_TRUE(Pump([&] { return !form->TrapMail->Sender.busy(); }));
    auto pane = Pane(*form);
    ASSERT_GE(pane.size(), 2u);
    EXPECT_EQ(pane[0], "Send trap mail failed at 09:05:59");
    EXPECT_EQ(pane[1], "Connect to SMTP server failed 09:05:59");
    EXPECT_EQ(form->StatusBar1->panel(1)->text(), pane[0]);
    EXPECT_EQ(form->TrapMail->Sender.body(), std::vector<std::string>{"pending"});

    // The same minute is handled once; at 09:05 the next day the mail goes out with its own
    // closing line only (retries do not grow the mail).
    orvtest::SmtpServer server(kWindowPort);
    form->TrapMail->ScheduleTimerTimer();
    EXPECT_FALSE(form->TrapMail->Sender.busy());
    clock = plat::EncodeDateTime(2026, 3, 3, 9, 5, 0);
    form->TrapMail->ScheduleTimerTimer();
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at 09:05:00"); }));
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_NE(server.messages()[0].find("pending\r\n09:05:00Trap Message End\r\n"), std::string::npos)
        << server.messages()[0];
    EXPECT_EQ(server.messages()[0].find("09:05:59"), std::string::npos) << server.messages()[0];

    // Over 500 lines goes out at the next tick; "Mail Test" waits for a running send.
    for (int i = 0; i < 501; ++i)
        form->TrapMail->AppendMailLine("l" + std::to_string(i));
    clock = plat::EncodeDateTime(2026, 3, 3, 9, 30, 0);
    form->TrapMail->ScheduleTimerTimer();
    bool tested = false;
    form->TrapMail->SendTrapMail("Mail function test mail ", "Test Messages", true, [&] { tested = true; });
    ASSERT_TRUE(Pump([&] { return tested; }));
    ASSERT_EQ(server.messages().size(), 3u);
    EXPECT_NE(server.messages()[2].find("09:30:00Test Messages"), std::string::npos);
}

TEST_F(TrapMailWindowTest, WrongPasswordFailsWithoutShowingIt)
{
    orvtest::SmtpServer server(kWindowPort, {"trapuser", "right pw", false});
    inst_.root.write("conf/Resources/Mail.ini", "");
    auto form = Start("");
    form->TrapMail->Smtp.serverName = "127.0.0.1";
    form->TrapMail->Smtp.serverPort = kWindowPort;
    form->TrapMail->Smtp.authType = 1;
    form->TrapMail->Smtp.serverUser = "trapuser";
    form->TrapMail->Smtp.serverPassword = "Wr0ngSecret";
    form->TrapMail->AppendMailLine("x");
    form->TrapMail->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail failed at "); }));
    auto pane = Pane(*form);
    ASSERT_GE(pane.size(), 2u);
    EXPECT_EQ(pane[1].rfind("SMTP: ", 0), 0u) << pane[1];
    for (auto& l : pane)
        EXPECT_EQ(l.find("Wr0ngSecret"), std::string::npos) << l;
    EXPECT_EQ(form->StatusBar1->panel(1)->text().find("Wr0ngSecret"), std::string::npos);
    EXPECT_EQ(form->TrapMail->Sender.body(), std::vector<std::string>{"x"});
}

TEST_F(TrapMailWindowTest, ExitDuringASendEndsAtOnceAndKeepsItsLinesForTheNextStart)
{
    orvtest::SmtpServer server(kWindowPort, {.trickle = true});
    auto form = Start("");
    form->TrapMail->AppendMailLine("Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink");
    form->TrapMail->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(form->TrapMail->Sender.busy());
    {
        plat::testing::ScriptedResponder r;
        r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MsgYesNOForm");
        form->Close1Click();
        EXPECT_TRUE(form->ExitConfirmed);
        EXPECT_FALSE(form->isVisible());
    }
    // What the program does once its window has closed.
    // It waits a second at most for the send to stop, not for the send (its own waits: a busy
    // machine does not stretch them).
    const orvtest::ThreadClock own;
    form.reset();
    EXPECT_LT(own.waited(), 2s);
    const std::string kept = netmgr::TrapMailSpool::SpoolFolder() + "/TrapMailUnsent.txt";
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next start puts them back before anything new and says so; the next send carries them.
    server.stop();
    orvtest::SmtpServer next(kWindowPort);
    form = Start("");
    EXPECT_TRUE(plat::fileExists(kept)) << "kept until a send has carried it";
    EXPECT_EQ(form->TrapMail->Sender.body(),
              std::vector<std::string>{"Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink"});
    EXPECT_TRUE(PaneStartsWith(*form, "Trap mail not sent when the program last ended: 1 line kept for the next send"));
    form->TrapMail->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at "); }));
    ASSERT_EQ(next.messages().size(), 1u);
    EXPECT_NE(next.messages()[0].find("uplink\r\n"), std::string::npos);
    EXPECT_FALSE(plat::fileExists(kept));
}

// Lines not sent when the window closes, with no send running: waiting for the next tick, or left
// by a failed send. The next start shows them and its first send carries every line once.
TEST_F(TrapMailWindowTest, ExitKeepsEveryLineNotSentForTheNextStart)
{
    const std::string kept = netmgr::TrapMailSpool::SpoolFolder() + "/TrapMailUnsent.txt";
    struct Case {
        const char* name;
        bool failedSend;
    };
    for (const Case c : {Case{"pending lines", false}, Case{"a failed send", true}}) {
        SCOPED_TRACE(c.name);
        auto form = Start("");
        form->TrapMail->AppendMailLine("Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink");
        form->TrapMail->AppendMailLine("Device-10.0.0.6  10:15:31  .iso.3.6.1.6.3.1.1.5.4  core");
        std::size_t lines = 2;
        if (c.failedSend) {
            form->TrapMail->SendTrapMail(" ", " Trap Message End"); // nobody listens
            ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail failed at "); }));
            // Retries during the outage do not grow the mail.
            form->TrapMail->SendTrapMail(" ", " Trap Message End");
            ASSERT_TRUE(Pump([&] { return !form->TrapMail->Sender.busy(); }));
        }
        EXPECT_FALSE(form->TrapMail->Sender.busy());
        ASSERT_EQ(form->TrapMail->Sender.body().size(), lines);
        {
            plat::testing::ScriptedResponder r;
            r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MsgYesNOForm");
            form->Close1Click();
        }
        form.reset();
        struct stat st {};
        ASSERT_EQ(::stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        orvtest::SmtpServer server(kWindowPort);
        form = Start("");
        EXPECT_TRUE(PaneStartsWith(*form, "Trap mail not sent when the program last ended: " + std::to_string(lines) +
                                              " lines kept for the next send"))
            << Pane(*form)[0];
        form->TrapMail->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at "); }));
        ASSERT_EQ(server.messages().size(), 1u);
        const std::string mail = server.messages()[0];
        for (const char* line : {"uplink\r\n", "core\r\n"}) {
            const auto at = mail.find(line);
            EXPECT_NE(at, std::string::npos) << mail;
            EXPECT_EQ(mail.find(line, at + 1), std::string::npos) << "once: " << mail;
        }
        EXPECT_FALSE(plat::fileExists(kept));
        // Nothing pending: the next end keeps nothing, and the start after it says nothing.
        form.reset();
        EXPECT_FALSE(plat::fileExists(kept));
    }
}

// Every line is on disk from the moment it is pending, so Exit asks nothing while the lines are
// kept somewhere: with the user's spool folder refused (opened to others, 0755) they are in a
// folder of the user's own beside it at once, said so at the start, and the next start sends each
// once. Only when no place can take them (no spool laid out, the per-user folder refused) does
// Exit ask, naming the count and the causes: "No" keeps the program running with its lines; the
// end says they are lost.
TEST_F(TrapMailWindowTest, ExitAsksOnlyWhenTheLinesCannotBeKept)
{
    const std::string userDir = plat::userDir();
    const std::string spool = netmgr::TrapMailSpool::SpoolFolder();
    const std::vector<std::string> lines{"Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink",
                                         "Device-10.0.0.6  10:15:31  .iso.3.6.1.6.3.1.1.5.4  core"};
    auto exitAsking = [&](netmgr::TmainForm& form, int answer, const std::string& question) {
        plat::testing::ScriptedResponder r;
        r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MsgYesNOForm");
        if (!question.empty())
            r.answerMessage(answer, question);
        form.Close1Click();
        EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
        EXPECT_EQ(r.pending(), 0);
        return r.messageTexts();
    };
    std::filesystem::create_directories(spool);
    ASSERT_EQ(::chmod(spool.c_str(), 0755), 0);
    std::string kept;
    {
        auto form = Start("");
        const std::string said = "Trap mail kept from the last run: The folder for unsent trap mail " + spool +
                                 " is open to other users (mode 0755; it must be 0700): unsent trap mail is kept in " +
                                 netmgr::TrapMailSpool::SpoolRoot() + "/" + std::to_string(::getuid()) + "-";
        EXPECT_TRUE(PaneStartsWith(*form, said)) << Pane(*form).at(0);
        for (const auto& line : lines)
            form->TrapMail->AppendMailLine(line);
        kept = form->TrapMail->KeepUnsent().File;
        EXPECT_TRUE(exitAsking(*form, plat::mrYes, "").empty());
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(form->EndTrapMail()) << "nothing lost";
        form.reset();
    }
    // After the line that says where its pending lines begin.
    std::string text;
    ASSERT_TRUE(plat::readFile(kept, text));
    EXPECT_EQ(text.rfind("\x01TrapMailUnsent pending from ", 0), 0u);
    EXPECT_EQ(text.substr(text.find('\n') + 1), lines[0] + "\n" + lines[1] + "\n");
    {
        orvtest::SmtpServer server(kWindowPort);
        auto form = Start("");
        EXPECT_NE(std::find(Pane(*form).begin(), Pane(*form).end(),
                            "Trap mail not sent when the program last ended: 2 lines kept for the next send"),
                  Pane(*form).end());
        form->TrapMail->SendTrapMail(" ", " Trap Message End");
        ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at "); }));
        ASSERT_EQ(server.messages().size(), 1u);
        const std::string mail = server.messages()[0];
        for (const auto& line : lines) {
            const auto at = mail.find(line + "\r\n");
            EXPECT_NE(at, std::string::npos) << mail;
            EXPECT_EQ(mail.find(line + "\r\n", at + 1), std::string::npos) << "once: " << mail;
        }
        EXPECT_FALSE(plat::fileExists(kept));
        form.reset();
    }

    // No place can take them: Exit asks, and says they are lost; so does the end.
    std::filesystem::remove_all(netmgr::TrapMailSpool::SpoolRoot());
    auto form = Start("");
    ASSERT_EQ(::chmod(userDir.c_str(), 0755), 0);
    for (const auto& line : lines)
        form->TrapMail->AppendMailLine(line);
    const std::string question = "2 lines of trap mail not sent yet could not be written: The installation has no "
                                 "spool for unsent trap mail (" +
                                 netmgr::TrapMailSpool::SpoolRoot() + "). Nor: The per-user settings folder " +
                                 userDir + " is open to other users (mode 0755; it must be 0700).";
    for (int answer : {plat::mrNo, plat::mrYes}) {
        const auto asked = exitAsking(*form, answer, question);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("Exit all the same? These lines are then lost."), std::string::npos) << asked[0];
        EXPECT_EQ(form->isVisible(), answer == plat::mrNo) << "No: the program runs on";
        EXPECT_EQ(form->TrapMail->Sender.body(), lines);
    }
    EXPECT_FALSE(form->EndTrapMail());
    ASSERT_EQ(::chmod(userDir.c_str(), 0700), 0);
}

} // namespace
