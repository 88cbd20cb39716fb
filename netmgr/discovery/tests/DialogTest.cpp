// The discovery windows driven as a user drives them, on the probes' test network: the community
// and repolling settings and the ping tool.
#include "EngineSupport.h"
#include "ProbeSupport.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <netmgr/discovery/PingControl.h>
#include <netmgr/discovery/PingTool.h>
#include <netmgr/discovery/SettingsDialogs.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace netmgr::discovery;
using namespace probetest;
using namespace std::chrono_literals;
using plat::testing::clickButton;
using plat::testing::typeText;

using DialogTest = EngineWindowTest;

// The installation writes commstring.ini; a start after a user removed it says so in its box and
// takes the installation's settings, a start with it says nothing and takes the file's.
TEST_F(DialogTest, RemovedCommunityFileIsToldAtStart)
{
    // Each round has its own installation. The default communities are set to texts that differ
    // from the file's, so the engine's values at the end show which source it read.
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "installed");
        netmgrtest::Installation inst;
        netmgrtest::SetPath(netmgr::kDefaultCommunitiesKey, "site-read", netmgr::kReadCommunityValue);
        netmgrtest::SetPath(netmgr::kDefaultCommunitiesKey, "site-write", netmgr::kWriteCommunityValue);
        // The file can be removed only once the installation has written it. This comes before the
        // manual clock is turned on, so a failed assertion here leaves the clock as it was.
        if (removed)
            ASSERT_EQ(0, ::unlink(netmgr::CommunityFilePath().c_str()));
        plat::enableManualClock();
        plat::testing::ScriptedResponder r;
        // The answer is queued before the window starts, because the box comes up during the
        // start. With the file in place none is queued, and the count below must be 0.
        if (removed)
            r.answerMessage(plat::mrOk, "No CommINI Files Exsits");
        auto form = StartMainWindow(inst.db, r);
        const auto texts = r.messageTexts();
        EXPECT_EQ(removed ? 1 : 0, std::count(texts.begin(), texts.end(), "No CommINI Files Exsits"));
        EXPECT_EQ(0, r.pending());
        EXPECT_EQ(removed ? "site-read" : "kestro", EngineOf(*form)->ReadComm);
        EXPECT_EQ(removed ? "site-write" : "tamsone", EngineOf(*form)->WriteComm);
        // The window is destroyed while the manual clock is still on, so its whole life runs on
        // one clock.
        form.reset();
        plat::disableManualClock();
    }
}

// Opens the dialog three times on the same file: both texts stored, then an empty write community
// refused and confirmed, then Cancel. Each step starts from what the one before it stored, so
// their order matters.
TEST_F(DialogTest, CommunityDialogWritesTheFileOwnerOnlyAndAsksAboutAnEmptyCommunity)
{
    netmgrtest::Installation inst;
    auto form = Start(inst);
    TF_DiscoverEngine* engine = EngineOf(*form);
    ASSERT_NE(nullptr, engine);
    const std::string path = netmgr::CommunityFilePath();

    plat::testing::ScriptedResponder r;
    // The handler has to be registered before the menu item is triggered: trigger() returns only
    // after the dialog has closed, and the checks on the file and the engine follow it.
    r.onModal(
        [](QWidget& w) {
            auto& d = As<TComm_Config>(w);
            EXPECT_EQ(QLineEdit::Password, d.ED_Write->echoMode());
            typeText(d.ED_Read, "site-read");
            typeText(d.ED_Write, "site-write");
            clickButton(w, "OK");
        },
        "Comm_Config");
    QAction* menuItem = form->findChild<QAction*>("CommConfig1"); // System > Community String Configure
    ASSERT_NE(nullptr, menuItem);
    menuItem->trigger();
    // The read community, a line feed, then the write community with nothing after it. An empty
    // write community therefore leaves "site-read\n" further down.
    EXPECT_EQ("site-read\nsite-write", ReadAll(path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // The mask drops the file type bits of st_mode; what is left must be read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ("site-read", engine->ReadComm);
    EXPECT_EQ("site-write", engine->WriteComm);

    // An empty write community: No keeps the dialog open with the texts as typed, Yes stores them.
    r.onModal(
        [&r](QWidget& w) {
            auto& d = As<TComm_Config>(w);
            // The dialog opens with the stored text, so only the write edit has to be changed
            // here.
            EXPECT_EQ("site-read", d.ED_Read->text().toStdString());
            typeText(d.ED_Write, "");
            // Queued inside the handler, just before the click that raises the question. The same
            // question comes twice, and queuing one answer at a time ties No to the first click
            // and Yes to the second.
            r.answerMessage(plat::mrNo, "The Comm String is Empty! Are you sure?");
            clickButton(w, "OK");
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ("", d.ED_Write->text().toStdString());
            r.answerMessage(plat::mrYes, "The Comm String is Empty! Are you sure?");
            clickButton(w, "OK");
        },
        "Comm_Config");
    engine->ShowCommunityDialog();
    EXPECT_EQ("site-read\n", ReadAll(path));
    EXPECT_EQ("", engine->WriteComm);

    // Cancel changes nothing.
    r.onModal(
        [](QWidget& w) {
            typeText(As<TComm_Config>(w).ED_Read, "other");
            clickButton(w, "Cancel");
        },
        "Comm_Config");
    engine->ShowCommunityDialog();
    EXPECT_EQ("site-read\n", ReadAll(path));
    // Nothing pending means that every scripted dialog and question did appear; nothing unexpected
    // means that no other one did.
    EXPECT_EQ(0, r.pending());
    EXPECT_TRUE(r.unexpected().empty());
}

// Three visits to the window: refused values that must leave the engine alone, accepted values
// that must reach it, and a reopening that must show them again.
TEST_F(DialogTest, RepollingDialogChecksItsValuesAndSetsTheEngine)
{
    netmgrtest::Installation inst;
    auto form = Start(inst);
    TF_DiscoverEngine* engine = EngineOf(*form);
    ASSERT_NE(nullptr, engine);
    ASSERT_TRUE(engine->RepollingEnabled);

    plat::testing::ScriptedResponder r;
    // Bad values: the message, and repolling keeps its settings.
    r.onModal(
        [&r](QWidget& w) {
            auto& d = As<TForm_Repolling>(w);
            // The window shows seconds where the engine keeps the interval in milliseconds: 30000
            // is shown as 30. The check box has the opposite sense of RepollingEnabled, so it is
            // clear while repolling is on.
            EXPECT_EQ("30", d.ED_Interval->text().toStdString());
            EXPECT_EQ("3", d.ED_Timeout->text().toStdString());
            EXPECT_FALSE(d.CB_Enable->isChecked());
            // Each row spoils one edit and keeps the other valid, so just one message can be due.
            // 61 and 9 are refused for the interval, 11 and 0 for the time-out. A lone "-" counts
            // as out of range here, while an empty edit has a message of its own.
            const struct {
                const char *interval, *timeout, *message;
            } cases[] = {{"61", "3", "Interval timer is out of range !"},
                         {"9", "3", "Interval timer is out of range !"},
                         {"-", "3", "Interval timer is out of range !"},
                         {"", "3", "Interval Time is Empty! Please key in valid integer"},
                         {"30", "", "TimeOut is Empty! Please key in valid integer"},
                         {"30", "11", "TimeOut timer is out of range !"},
                         {"30", "0", "TimeOut timer is out of range !"}};
            // All rows run in one opening of the window: a refused Set leaves it open for the next
            // row.
            for (const auto& c : cases) {
                typeText(d.ED_Interval, c.interval);
                typeText(d.ED_Timeout, c.timeout);
                r.answerMessage(plat::mrOk, c.message);
                clickButton(w, "Set");
            }
            // "Don't Repolling" greys both edits; Default brings them back without applying anything.
            d.CB_Enable->click();
            EXPECT_FALSE(d.ED_Interval->isEnabled());
            EXPECT_FALSE(d.ED_Timeout->isEnabled());
            clickButton(w, "Default");
            EXPECT_TRUE(d.ED_Interval->isEnabled());
            EXPECT_EQ("30", d.ED_Interval->text().toStdString());
            clickButton(w, "Close");
        },
        "Form_Repolling");
    QAction* menuItem = form->findChild<QAction*>("Repolling1"); // System > Repolling Configuration
    ASSERT_NE(nullptr, menuItem);
    menuItem->trigger();
    // Neither the refused Sets nor Default reached the engine. The sweep's ping still has 1000 ms,
    // not the 3 seconds of repolling, because the window hands its time-out to that control only
    // at an accepted Set.
    EXPECT_EQ(30000u, engine->RepollIntervalMs);
    EXPECT_EQ(3.0f, engine->RepollTimeoutSeconds);
    EXPECT_EQ(1000, engine->SweepPing().Timeout());
    EXPECT_TRUE(engine->RepollingEnabled);
    EXPECT_TRUE(engine->RepollTimerActive());

    // Interval 20, time-out 2, repolling off: the engine takes them at "Set".
    r.onModal(
        [](QWidget& w) {
            auto& d = As<TForm_Repolling>(w);
            // The edits are filled in before the box is ticked, since ticking it disables both.
            typeText(d.ED_Interval, "20");
            typeText(d.ED_Timeout, "2");
            d.CB_Enable->click();
            clickButton(w, "Set");
            // An accepted Set doesn't close the window either; without the click on Close the
            // modal call would not return.
            EXPECT_TRUE(d.isVisible());
            clickButton(w, "Close");
        },
        "Form_Repolling");
    engine->ShowRepollingDialog();
    // One time-out of 2 arrives in two places: as 2.0 seconds for repolling and as 2000 ms in the
    // sweep's ping control.
    EXPECT_EQ(20000u, engine->RepollIntervalMs);
    EXPECT_EQ(2.0f, engine->RepollTimeoutSeconds);
    EXPECT_FALSE(engine->RepollingEnabled);
    EXPECT_EQ(2000, engine->SweepPing().Timeout());
    // The sweep's and repolling's echoes now wait 2000 ms.
    engine->SweepPing().SetTarget(std::string(kSubnet) + ".200");
    // Read right before Send, because the request's deadline is the tick count at sending plus the
    // time-out.
    const uint64_t sent = plat::tickCount64();
    engine->SweepPing().Send();
    // Has to be an assertion that stops the test: back() on an empty list is undefined.
    ASSERT_FALSE(engine->SweepPing().Pending().empty());
    EXPECT_EQ(sent + 2000, engine->SweepPing().Pending().back().deadline);

    // Opened again while repolling is off: ticked, both edits disabled, the values shown.
    r.onModal(
        [](QWidget& w) {
            auto& d = As<TForm_Repolling>(w);
            EXPECT_TRUE(d.CB_Enable->isChecked());
            EXPECT_FALSE(d.ED_Interval->isEnabled());
            EXPECT_FALSE(d.ED_Timeout->isEnabled());
            EXPECT_EQ("20", d.ED_Interval->text().toStdString());
            EXPECT_EQ("2", d.ED_Timeout->text().toStdString());
            EXPECT_TRUE(plat::testing::grabToPng(w, plat::testing::outputDir() + "/repolling_dialog.png"));
            clickButton(w, "Close");
        },
        "Form_Repolling");
    engine->ShowRepollingDialog();
    EXPECT_EQ(0, r.pending());
    EXPECT_TRUE(r.unexpected().empty());
}

// The repolling window alone, on a host that records what it is told: the timer is stopped before
// the settings change and started again after them, so no repoll runs on half-set values.
TEST(RepollingDialogAlone, StopsTheTimerWhileItSetsTheEngine)
{
    // This test has no window fixture, and a widget can't be created without an application
    // object.
    plat::testing::ensureApplication();
    // Notes each call that would change something, in order. Repolling() returns the settings
    // stored last, so the window can read back what it has set.
    struct Host : DiscoverySettingsHost {
        std::vector<std::string> calls;
        RepollSettings now{30000, true, 1, 1, 3.0f};
        std::string DefaultReadCommunity() const override { return "public"; }
        std::string DefaultWriteCommunity() const override { return "private"; }
        void SetCommunities(const std::string&, const std::string&) override { calls.push_back("communities"); }
        RepollSettings Repolling() const override { return now; }
        void SetRepolling(const RepollSettings& s) override
        {
            now = s;
            calls.push_back("settings");
        }
        void SetSweepPingTimeout(int ms) override { calls.push_back("ping " + std::to_string(ms)); }
        void StopRepollTimer() override { calls.push_back("stop"); }
        void StartRepollTimer() override { calls.push_back("start"); }
    } host;
    // Declared after the host it calls, so it is destroyed first.
    TForm_Repolling d(host, nullptr);
    EXPECT_EQ("30", d.ED_Interval->text().toStdString());
    EXPECT_EQ("3", d.ED_Timeout->text().toStdString());
    // Drops whatever the window called while it was built; the list compared below then holds the
    // calls of Set alone.
    host.calls.clear();
    typeText(d.ED_Interval, "20");
    typeText(d.ED_Timeout, "2");
    d.RB_SNMP->setChecked(true);
    d.CB_Enable->click();
    // Runs the button's handler directly, so the window needs neither to be shown nor to run
    // modally.
    d.BT_SetClick();
    // Comparing the whole list checks the order and rules out further calls. "start" is expected
    // although repolling has just been turned off: the window restarts the timer either way, and
    // the host learns of the switch from the settings.
    EXPECT_EQ((std::vector<std::string>{"stop", "settings", "ping 2000", "start"}), host.calls);
    EXPECT_EQ(20000u, host.now.IntervalMs);
    EXPECT_FALSE(host.now.Enabled);
    // Selecting RB_SNMP is what makes the packet type 2.
    EXPECT_EQ(2, host.now.PacketType);
    EXPECT_EQ(2.0f, host.now.TimeoutSeconds);
}

namespace {

// Takes the four parts as texts rather than numbers, so that a test can also type an empty or
// out-of-range part.
void TypeAddress(TThePing& p, const std::string& a1, const std::string& a2, const std::string& a3,
                 const std::string& a4)
{
    typeText(p.ED_a1, a1);
    typeText(p.ED_a2, a2);
    typeText(p.ED_a3, a3);
    typeText(p.ED_a4, a4);
}

void TypeHost(TThePing& p, int host)
{
    TypeAddress(p, "192", "168", "77", std::to_string(host));
}

} // namespace

// Two runs in one window, first against an address that answers and then against a silent one. The
// second also shows that Start empties the list and the info lines of the run before.
TEST_F(DialogTest, PingToolListsRepliesAndTimeOuts)
{
    TThePing ping;
    ping.show();
    // Without an ICMP socket every Send fails, so the test stops here with the system's reason
    // instead of waiting a minute for replies.
    ASSERT_TRUE(ping.Ping().HasSocket()) << ping.Ping().SocketError();
    TypeHost(ping, 11);
    typeText(ping.ED_Interval, "1");
    typeText(ping.ED_Iteration, "3");
    typeText(ping.ED_DataLength, "100");
    clickButton(ping, "Start");
    // Waits for both the third row and the end of the timer, so nothing is added while the rows
    // are compared. The 60 seconds are an upper limit, not a delay.
    ASSERT_TRUE(pumpUntil([&] { return !ping.TimerRunning() && ping.LV_Ping->items().count() == 3; }, 60s));
    const auto rows = Rows(ping.LV_Ping);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(3u, rows[i].size());
        EXPECT_EQ(std::to_string(3 - i), rows[i][0]); // the newest on top
        EXPECT_EQ("192.168.77.11", rows[i][1]);
        // rfind with position 0 tests for a prefix; the measured time after it differs from run to
        // run. The 132 bytes are the 100 typed above plus 32.
        EXPECT_EQ(0u, rows[i][2].rfind("Reply from 192.168.77.11 : byte = 132 , at ", 0)) << rows[i][2];
    }
    const auto info = ping.InfoLines();
    // Three pings give two lines each, the "Ping" line and its reply. The newest line comes first,
    // so back() is the line of the first ping and front() the reply that also stands in the top
    // row.
    ASSERT_EQ(6u, info.size());
    EXPECT_EQ("Ping : 192.168.77.11 with 132 bytes .", info.back());
    EXPECT_EQ(rows[0][2], info.front());

    // A silent address: "TimeOut !" in red.
    TypeHost(ping, 200);
    typeText(ping.ED_Iteration, "1");
    typeText(ping.ED_TimeOut, "1");
    typeText(ping.ED_DataLength, "0");
    clickButton(ping, "Start");
    // The list held three rows before this Start, so a count of 1 can be reached only if they were
    // cleared. The new row is numbered from 1 again.
    ASSERT_TRUE(pumpUntil([&] { return ping.LV_Ping->items().count() == 1; }, 60s));
    EXPECT_EQ((std::vector<std::string>{"1", "192.168.77.200", "TimeOut !"}), Rows(ping.LV_Ping)[0]);
    // A data length of 0 is shown as 32 bytes.
    EXPECT_EQ((std::deque<std::string>{"TimeOut !", "Ping : 192.168.77.200 with 32 bytes ."}), ping.InfoLines());
    EXPECT_NE(-1, ping.RE_Info->toHtml().indexOf("#ff0000")) << ping.RE_Info->toHtml().toStdString();
    EXPECT_TRUE(plat::testing::grabToPng(ping, plat::testing::outputDir() + "/ping_tool.png"));
}

TEST_F(DialogTest, PingToolRefusesBadInputAndSendsNothing)
{
    TThePing ping;
    plat::testing::ScriptedResponder r;
    const struct {
        const char *a1, *a4, *length, *interval, *timeout, *iteration, *message;
        // Serves as both the second and the third part of the address. Its default lets the rows
        // leave it out; only the first sets it, to make 255.255.255.255.
        const char* middle = "168";
    } cases[] = {
        {"255", "255", "0", "2", "5", "1", "IP Address is invalid!", "255"},
        {"0", "1", "0", "2", "5", "1", "IP Address is invalid!"},
        {"192", "", "0", "2", "5", "1", "IP Address is invalid!"},
        {"192", "300", "0", "2", "5", "1", "IP Address is invalid!"},
        {"192", "11", "257", "2", "5", "1", "Data Length value must between 0 ........256"},
        {"192", "11", "-1", "2", "5", "1", "Data Length value must between 0 ........256"},
        {"192", "11", "x", "2", "5", "1", "Data Length value is invalid!"},
        {"192", "11", "0", "0", "5", "1", "Interval Value must between 1 ........10"},
        {"192", "11", "0", "", "5", "1", "Interval Value is invalid!"},
        {"192", "11", "0", "2", "11", "1", "TimeOut Value must between 1 ........10"},
        {"192", "11", "0", "2", "-", "1", "TimeOut Value is invalid!"},
        {"192", "11", "0", "2", "5", "0", "Iteration Value must between 1 ........99999"},
        {"192", "11", "0", "2", "5", "", "Iteration Value is invalid!"},
    };
    // The window is shared by all rows, and each row types every field anew, so nothing spoiled by
    // one row is left for the next. Numbers outside the range and texts that are no number have
    // different messages: a length of -1 is out of range, "x" is invalid.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TypeAddress(ping, c.a1, c.middle, c.middle, c.a4);
        typeText(ping.ED_DataLength, c.length);
        typeText(ping.ED_Interval, c.interval);
        typeText(ping.ED_TimeOut, c.timeout);
        typeText(ping.ED_Iteration, c.iteration);
        r.answerMessage(plat::mrOk, c.message);
        clickButton(ping, "Start");
        // The message alone is not enough: a refused Start must also leave no request pending, no
        // timer running and no line in the info box.
        EXPECT_TRUE(ping.Ping().Pending().empty());
        EXPECT_FALSE(ping.TimerRunning());
        EXPECT_TRUE(ping.InfoLines().empty());
    }
    EXPECT_EQ(0, r.pending());
    EXPECT_TRUE(r.unexpected().empty());

    // 10.0.0.1 is an address like any other (it has no link here: the echo just times out).
    TypeAddress(ping, "10", "0", "0", "1");
    typeText(ping.ED_Iteration, "1");
    typeText(ping.ED_TimeOut, "1");
    typeText(ping.ED_Interval, "1");
    typeText(ping.ED_DataLength, "0");
    clickButton(ping, "Start");
    // Checked right after the click without processing messages, so the "Ping" line has to be
    // written by Start itself and not by a later timer tick.
    EXPECT_EQ("Ping : 10.0.0.1 with 32 bytes .", ping.InfoLines().back());
    // Still one message for each refused row, so the valid Start raised none.
    EXPECT_TRUE(r.messageTexts().size() == std::size(cases));
}

// Runs two windows side by side against different hosts. Each must number its rows from 1 and list
// only its own host's replies.
TEST_F(DialogTest, PingWindowsKeepTheirOwnCountsAndAtMostFiftyInfoLines)
{
    TThePing first, second;
    for (TThePing* p : {&first, &second}) {
        TypeHost(*p, p == &first ? 11 : 12);
        // With 10 seconds between pings and 99999 of them, each window has one row soon after
        // Start and its timer keeps running for the rest of the test.
        typeText(p->ED_Interval, "10");
        typeText(p->ED_Iteration, "99999");
        clickButton(*p, "Start");
    }
    ASSERT_TRUE(
        pumpUntil([&] { return first.LV_Ping->items().count() == 1 && second.LV_Ping->items().count() == 1; }, 60s));
    EXPECT_EQ("1", Rows(first.LV_Ping)[0][0]);
    EXPECT_EQ("192.168.77.11", Rows(first.LV_Ping)[0][1]);
    EXPECT_EQ("1", Rows(second.LV_Ping)[0][0]);
    EXPECT_EQ("192.168.77.12", Rows(second.LV_Ping)[0][1]);

    // Ticks of the first window's timer: its info box keeps the 50 newest lines.
    for (int i = 0; i < 30; ++i)
        first.Timer1Timer();
    // The first ping and the 30 ticks make 31 rows. The comparison is >= because the window's own
    // timer may add a ping while the test waits.
    ASSERT_TRUE(pumpUntil([&] { return first.LV_Ping->items().count() >= 31; }, 60s));
    const auto info = first.InfoLines();
    // 31 pings with two lines each would make 62, so the limit of 50 has been reached.
    EXPECT_EQ(50u, info.size());
    EXPECT_EQ(0u, info.front().rfind("Reply from 192.168.77.11", 0)) << info.front();
    // The top row's number equals the row count, so the numbering ran on through the burst without
    // a gap or a restart.
    EXPECT_EQ(std::to_string(first.LV_Ping->items().count()), Rows(first.LV_Ping)[0][0]);
    // The second window was not ticked, and the first one's burst must not have added rows to it.
    EXPECT_EQ(1, second.LV_Ping->items().count());
}
