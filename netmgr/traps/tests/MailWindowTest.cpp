// Trap alarm mail in the main window: traps from Net-SNMP's snmptrap in a host of the private test
// network (10.77.0.2) become mail lines, and the timers send them to aiosmtpd on loopback.
#include "TrapHostTest.h"

#include <netmgr/core/ui/MainForm.h>
#include <netmgr/core/ui/tests/TestInstallation.h>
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
#include <future>
#include <regex>

#include <sys/stat.h>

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
        auto form = std::make_unique<netmgr::TmainForm>(inst_.db);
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
    static bool Pump(const std::function<bool()>& done)
    {
        return plat::testing::processEventsUntil(done, 60s);
    }

};

TEST_F(TrapMailWindowTest, MatchingTrapsGoOutAtTheIntervalTick)
{
    orvtest::SmtpServer server(kWindowPort);
    auto form = Start("[TrapIntervalSeting]\nSet=Inerval\n[IP-10.0.0.5-Link Down]\nIP Address=10.0.0.5\n"
                      "Alarm Level=Link Down\nAlarm Message=uplink\n[TrapMailInterval]\nTimes=5\n");
    EXPECT_TRUE(form->IntervalMailOn);
    EXPECT_FALSE(form->ScheduleMailOn);
    EXPECT_EQ(form->IntervalTimer->interval(), 300000);
    V1Trap("10.0.0.5", "2");
    V1Trap("10.0.0.5", "0");
    ASSERT_TRUE(Pump([&] { return form->TrapListView->items().count() == 2; }));
    const auto& body = form->TrapMailSender->body();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_TRUE(std::regex_match(body[0], std::regex("Device-10\\.0\\.0\\.5  \\d\\d:\\d\\d:\\d\\d  \\.iso\\.3\\.6\\.1\\.4\\.1\\.32473  uplink")))
        << body[0];
    const std::string line = body[0];

    form->ScheduleTimerTimer();   // schedule off: nothing
    form->IntervalTimerTimer();
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at "); })) << Pane(*form)[0];
    EXPECT_EQ(form->StatusBar1->panel(1)->text(), Pane(*form)[0]);
    EXPECT_TRUE(body.empty());
    auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Subject:  Trap Message from Orvanto  \r\n"), std::string::npos) << mails[0];
    EXPECT_NE(mails[0].find(line + "\r\n"), std::string::npos);
    EXPECT_NE(mails[0].find(" Trap Message End"), std::string::npos);
    form->IntervalTimerTimer();   // an empty body is not sent
    EXPECT_FALSE(form->TrapMailSender->busy());
}

TEST_F(TrapMailWindowTest, FailuresAndTheScheduleOnATestClock)
{
    auto form = Start("[TrapIntervalSeting]\nSet=Schedule\n[Schedule:09-05]\ntime=09:05\n");
    plat::TDateTime clock = plat::EncodeDateTime(2026, 3, 2, 9, 4, 50);
    plat::setNowSource([&] { return clock; });
    form->AppendMailLine("pending");
    form->ScheduleTimerTimer();
    EXPECT_FALSE(form->TrapMailSender->busy());

    // No server: both failure lines, the send failure on top; the body keeps its closing line.
    clock = plat::EncodeDateTime(2026, 3, 2, 9, 5, 59);   // late in the minute still sends
    form->ScheduleTimerTimer();
    ASSERT_TRUE(form->TrapMailSender->busy());
    ASSERT_TRUE(Pump([&] { return !form->TrapMailSender->busy(); }));
    auto pane = Pane(*form);
    ASSERT_GE(pane.size(), 2u);
    EXPECT_EQ(pane[0], "Send trap mail failed at 09:05:59");
    EXPECT_EQ(pane[1], "Connect to SMTP server failed 09:05:59");
    EXPECT_EQ(form->StatusBar1->panel(1)->text(), pane[0]);
    EXPECT_EQ(form->TrapMailSender->body(), (std::vector<std::string>{"pending", "09:05:59Trap Message End"}));

    // The same minute is handled once; at 09:05 the next day the mail goes out, its closing line
    // in the place of the failed send's (retries do not grow the mail).
    orvtest::SmtpServer server(kWindowPort);
    form->ScheduleTimerTimer();
    EXPECT_FALSE(form->TrapMailSender->busy());
    clock = plat::EncodeDateTime(2026, 3, 3, 9, 5, 0);
    form->ScheduleTimerTimer();
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at 09:05:00"); }));
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_NE(server.messages()[0].find("pending\r\n09:05:00Trap Message End\r\n"), std::string::npos)
        << server.messages()[0];
    EXPECT_EQ(server.messages()[0].find("09:05:59"), std::string::npos) << server.messages()[0];

    // Over 500 lines goes out at the next tick; "Mail Test" waits for a running send.
    for (int i = 0; i < 501; ++i)
        form->AppendMailLine("l" + std::to_string(i));
    clock = plat::EncodeDateTime(2026, 3, 3, 9, 30, 0);
    form->ScheduleTimerTimer();
    bool tested = false;
    form->SendTrapMail("Mail function test mail ", "Test Messages", true, [&] { tested = true; });
    ASSERT_TRUE(Pump([&] { return tested; }));
    ASSERT_EQ(server.messages().size(), 3u);
    EXPECT_NE(server.messages()[2].find("09:30:00Test Messages"), std::string::npos);
}

TEST_F(TrapMailWindowTest, WrongPasswordFailsWithoutShowingIt)
{
    orvtest::SmtpServer server(kWindowPort, {"trapuser", "right pw", false});
    inst_.root.write("conf/Resources/Mail.ini", "");
    auto form = Start("");
    form->Smtp.serverName = "127.0.0.1";
    form->Smtp.serverPort = kWindowPort;
    form->Smtp.authType = 1;
    form->Smtp.serverUser = "trapuser";
    form->Smtp.serverPassword = "Wr0ngSecret";
    form->AppendMailLine("x");
    form->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail failed at "); }));
    auto pane = Pane(*form);
    ASSERT_GE(pane.size(), 2u);
    EXPECT_EQ(pane[1].rfind("SMTP: ", 0), 0u) << pane[1];
    for (auto& l : pane)
        EXPECT_EQ(l.find("Wr0ngSecret"), std::string::npos) << l;
    EXPECT_EQ(form->StatusBar1->panel(1)->text().find("Wr0ngSecret"), std::string::npos);
    EXPECT_EQ(form->TrapMailSender->body().size(), 2u);
}

TEST_F(TrapMailWindowTest, ExitDuringASendEndsAtOnceAndKeepsItsLinesForTheNextStart)
{
    orvtest::SmtpServer server(kWindowPort, {.trickle = true});
    auto form = Start("");
    form->AppendMailLine("Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink");
    form->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(form->TrapMailSender->busy());
    {
        plat::testing::ScriptedResponder r;
        r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MsgYesNOForm");
        form->Close1Click();
        EXPECT_TRUE(form->ExitConfirmed);
        EXPECT_FALSE(form->isVisible());
    }
    // What the program does once its window has closed.
    const auto start = std::chrono::steady_clock::now();
    form.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    const std::string kept = plat::userDir() + "/TrapMailUnsent.txt";
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next start puts them back before anything new and says so; the next send carries them.
    server.stop();
    orvtest::SmtpServer next(kWindowPort);
    form = Start("");
    EXPECT_TRUE(plat::fileExists(kept)) << "kept until a send has carried it";
    const auto& body = form->TrapMailSender->body();
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0], "Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink");
    EXPECT_TRUE(std::regex_match(body[1], std::regex("\\d\\d:\\d\\d:\\d\\d Trap Message End"))) << body[1];
    EXPECT_TRUE(
        PaneStartsWith(*form, "Trap mail not sent when the program last ended: 2 lines kept for the next send"));
    form->SendTrapMail(" ", " Trap Message End");
    ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail completed at "); }));
    ASSERT_EQ(next.messages().size(), 1u);
    EXPECT_NE(next.messages()[0].find("uplink\r\n"), std::string::npos);
    EXPECT_FALSE(plat::fileExists(kept));
}

// Lines not sent when the window closes, with no send running: waiting for the next tick, or left
// by a failed send. The next start shows them and its first send carries every line once.
TEST_F(TrapMailWindowTest, ExitKeepsEveryLineNotSentForTheNextStart)
{
    const std::string kept = plat::userDir() + "/TrapMailUnsent.txt";
    struct Case {
        const char* name;
        bool failedSend;
    };
    for (const Case c : {Case{"pending lines", false}, Case{"a failed send", true}}) {
        SCOPED_TRACE(c.name);
        auto form = Start("");
        form->AppendMailLine("Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink");
        form->AppendMailLine("Device-10.0.0.6  10:15:31  .iso.3.6.1.6.3.1.1.5.4  core");
        std::size_t lines = 2;
        if (c.failedSend) {
            form->SendTrapMail(" ", " Trap Message End"); // nobody listens
            ASSERT_TRUE(Pump([&] { return PaneStartsWith(*form, "Send trap mail failed at "); }));
            // Retries during the outage do not grow the mail.
            form->SendTrapMail(" ", " Trap Message End");
            ASSERT_TRUE(Pump([&] { return !form->TrapMailSender->busy(); }));
            lines = 3;
        }
        EXPECT_FALSE(form->TrapMailSender->busy());
        ASSERT_EQ(form->TrapMailSender->body().size(), lines);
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
        form->SendTrapMail(" ", " Trap Message End");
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

} // namespace
