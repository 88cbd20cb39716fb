// The main window against the simulated switch: start-up and the front panel, the VLAN menus,
// the LED polls, and the switch-wide commands (save, reset, clear counters).
#include "SwitchFixture.h"

#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/vsm7421g/About.h>
#include <modules/vsm7421g/Main.h>
#include <modules/vsm7421g/Panel.h>
#include <modules/vsm7421g/Portconfig.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAction>
#include <QRegularExpression>

namespace vsm7421g::testing {
namespace {

// The three port-side LED rows share one column and differ in the last number: 1 for the base
// ports, 2 for slot 1, 3 for the Gigabit row.
const std::string kPortLeds = "1.3.6.1.4.1.32473.11.24.2.1.1.6.1";
const std::string kSystemLeds = "1.3.6.1.4.1.32473.11.24.1.1.7.0";
const std::string kSlotLeds = "1.3.6.1.4.1.32473.11.24.2.1.1.6.2";
const std::string kGigaLeds = "1.3.6.1.4.1.32473.11.24.2.1.1.6.3";
// Ends in module and port, here 3.1, which is the first port of slot 2.
const std::string kGigaLink = "1.3.6.1.4.1.32473.11.24.3.1.1.4.3.1";
const std::string kCurrentMode = "1.3.6.1.4.1.32473.11.24.5.1.2.0";

using MainWindowTest = SwitchTest;

TEST_F(MainWindowTest, StartUpShowsTheReportedPortsAtTheirPlaces)
{
    // Fatal, since everything below goes through the form that open() builds.
    ASSERT_TRUE(open());
    EXPECT_EQ("VSM7421G : 127.0.0.1", form->caption());
    TPanelForm* panel = form->Panel;
    // The switch reports base ports 1-22 and slot 1 (Fiber-SC, twice as wide); slot 2 is empty.
    for (int p = 1; p <= 22; ++p)
        EXPECT_FALSE(panel->Button("SB_M1P" + std::to_string(p))->isHidden()) << p;
    for (const char* name : {"SB_M2P1", "SB_M2P2"}) {
        EXPECT_FALSE(panel->Button(name)->isHidden()) << name;
        EXPECT_EQ(40, panel->Button(name)->width()) << name;
    }
    EXPECT_EQ(20, panel->Button("SB_M1P3")->width());
    EXPECT_TRUE(panel->Button("SB_M3P1")->isHidden());
    EXPECT_TRUE(panel->Button("SB_M3P2")->isHidden());
    EXPECT_FALSE(panel->Button("SB_Uplink1")->isHidden());

    struct Place {
        const char* name;
        int left, top;
    };
    // SB_M3P2 is checked although slot 2 is empty: a hidden button still has to sit at its place.
    const Place places[] = {
        {"SB_M1P7", 462, 33}, {"SB_M1P13", 522, 33}, {"SB_M1P21", 604, 33}, {"SB_M2P1", 323, 32}, {"SB_M3P2", 320, 81}};
    for (const Place& p : places) {
        EXPECT_EQ(p.left, panel->Button(p.name)->x()) << p.name;
        EXPECT_EQ(p.top, panel->Button(p.name)->y()) << p.name;
    }
    // The odd-numbered ports share one row of the picture, so their top edges must be equal.
    for (int p = 1; p <= 21; p += 2)
        EXPECT_EQ(33, panel->Button("SB_M1P" + std::to_string(p))->y()) << p;

    // "All Port", then the reported ports in the probe's order.
    const devlib::OidLabel* options = form->PortOptions.Entries();
    // 1 for "All Port" + 22 base ports + 2 ports of slot 1 = 25. The size is checked first because
    // the lines below index up to 24.
    ASSERT_EQ(25, devlib::CountOptions(options));
    EXPECT_STREQ("All Port", options[0].label);
    EXPECT_EQ(0, options[0].value);
    EXPECT_STREQ("Port5", options[5].label);
    // Slot 1 continues straight after port 22, so in this list index and value agree.
    EXPECT_EQ(23, options[23].value);
    EXPECT_STREQ("Slot1P2", options[24].label);
    // One flag for each of the 26 possible ports, in option order: 22 base ports and 2 of slot 1
    // present, then two zeros for the empty slot 2.
    EXPECT_EQ(std::vector<uint8_t>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}),
              form->PortPresent);
    // The probe walked the port table row by row.
    EXPECT_GE(requestsWith(*agent, "getnext", "1.3.6.1.4.1.32473.11.24.3.1.1.1.1.22").size(), 1u);

    // The first LED poll has to finish before the picture is taken, or it would show LEDs that
    // have no answer yet.
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return form->Panel->LedPanels->Idle(); }));
    EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/vsm7421g-MainForm.png"));
}

TEST_F(MainWindowTest, VlanModeDecidesTheModeDependentMenus)
{
    ASSERT_TRUE(open());
    struct Case {
        int mode;
        bool mac, q, port, forwarding;
    };
    // The agent reports the mode as a number; 2, 3, 4 and 5 give the same menu states as
    // "disabled", MAC-based, IEEE 802.1Q and port-based in the logic test.
    const Case cases[] = {{2, false, false, false, true},
                          {3, true, false, false, true},
                          {4, false, true, false, false},
                          {5, false, false, true, false}};
    for (const Case& c : cases) {
        // The 2 before the mode is the type tag for an INTEGER; the mode itself is the last
        // number.
        ASSERT_EQ("ok", agent->control("set " + kCurrentMode + " 2 " + std::to_string(c.mode)));
        // The menus are checked straight after this call with no event loop in between, so the new
        // mode must be read and applied before it returns.
        form->UpdateVlanMenus(true);
        EXPECT_EQ(c.mac, form->Menu("CM_MACBasedVLANs")->isEnabled()) << c.mode;
        EXPECT_EQ(c.q, form->Menu("CM_IEEE8021QVLANs")->isEnabled()) << c.mode;
        EXPECT_EQ(c.port, form->Menu("CM_PortBasedVLANs")->isEnabled()) << c.mode;
        EXPECT_EQ(c.forwarding, form->Menu("CM_Forwarding")->isEnabled()) << c.mode;
        EXPECT_EQ(c.forwarding, form->Menu("CM_MACFiltering")->isEnabled()) << c.mode;
    }
    // The loop accounts for four reads at one per call; the fifth is the one made while the window
    // opened.
    EXPECT_GE(requestsWith(*agent, "get", kCurrentMode).size(), 5u);
}

TEST_F(MainWindowTest, PlainSnmpsimdServingTheSameFileGivesTheSamePorts)
{
    // Has to come before open(), because the ports are probed during start-up. The result is held
    // until the end of the test.
    const auto sim = serveWithSnmpsimd();
    ASSERT_TRUE(open());
    EXPECT_FALSE(form->Panel->Button("SB_M2P2")->isHidden());
    EXPECT_TRUE(form->Panel->Button("SB_M3P1")->isHidden());
    EXPECT_EQ(25, devlib::CountOptions(form->PortOptions.Entries()));
    TPortConfigForm config(nullptr);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return config.PortInfo->Idle(); }));
    // One fewer than the 25 options, because "All Port" is a choice and not a row of the table.
    EXPECT_EQ(24, config.PortInfo->List()->items().count());
}

TEST_F(MainWindowTest, HelpAndAbout)
{
    // The name given here replaces the default "VSM7421G" in front of the address.
    ASSERT_TRUE(open("Core Switch"));
    EXPECT_EQ("Core Switch : 127.0.0.1", form->caption());
    {
        // No help file beside the program.
        plat::testing::ScriptedResponder r;
        // The answer is set up before the menu is triggered, since the message box holds up the
        // trigger until it is answered. The text is a part of the message, so the folder in front
        // of the file name does not matter.
        r.answerMessage(plat::mrOk, "/VSM7421G.HLP.");
        form->Menu("CM_Help")->trigger();
        ASSERT_EQ(1u, r.messages().size());
        // rfind from position 0 returning 0 means "starts with".
        EXPECT_EQ(0u, r.messages()[0].text.rfind("Cannot find the help file ", 0)) << r.messages()[0].text;
    }
    form->Menu("CM_About")->trigger();
    ASSERT_NE(nullptr, form->About);
    EXPECT_TRUE(form->About->isVisible());
    EXPECT_EQ("About VSM-7421G Management Module", form->About->caption());
    ASSERT_TRUE(plat::testing::clickButton(*form->About->client(), "Ok"));
    // Ok hides the box and does not delete it; the form is still used here.
    EXPECT_FALSE(form->About->isVisible());
}

// LED polls under the manual clock: one Get of the LED rows every 3000 ms and one of the
// Gigabit link; a changed byte shows at the next poll.
class LedTest : public SwitchTest {
protected:
    // The base set-up runs first on the real clock, then time stands still until a test advances
    // it.
    void SetUp() override
    {
        SwitchTest::SetUp();
        plat::enableManualClock();
    }
    void TearDown() override
    {
        // The fixture is taken down while the clock is still manual, so no timer runs on real time
        // in between.
        SwitchTest::TearDown();
        plat::disableManualClock();
    }
    // One poll period: the timers fire, then the answers arrive.
    void poll()
    {
        plat::advanceClock(3000);
        // Waits for both readers, as the LED rows and the Gigabit link are separate requests. A
        // failed ASSERT in a helper leaves the helper and not the calling test.
        ASSERT_TRUE(plat::testing::processEventsUntil(
            [&] { return form->Panel->LedPanels->Idle() && form->Panel->GigaLinkReader->Idle(); }));
    }
    // Gives the port row as hex with one byte replaced. Two digits make a byte, so byte 8 starts
    // at digit 16. The byte must be 0-43 and the value two digits long, or the bytes behind it
    // would shift.
    std::string portLedsWith(int byte, const std::string& value)
    {
        std::string hex = "0203020301030282020301030203028201030203020301820203020301030282020301030203028201030203";
        hex.replace(size_t(byte) * 2, 2, value);
        return hex;
    }
};

TEST_F(LedTest, EveryPollReadsTheLedRowsOnceAndShowsTheBytes)
{
    ASSERT_TRUE(open());
    devlib::CvSnmpSVIOIDsLedPanelsControl* leds = form->Panel->LedPanels;
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return leds->Idle(); }));
    // Fatal, because fixed indexes up to 45 and the Gigabit link LED are used below.
    ASSERT_EQ(52u, leds->Leds().size());
    // Counted after the first poll has come to rest, so that the requests from opening the window
    // are not taken for those of the next poll.
    const size_t before = requestsWith(*agent, "get", kPortLeds).size();
    const size_t linkBefore = requestsWith(*agent, "get", kGigaLink).size();

    ASSERT_EQ("ok", agent->control("set " + kPortLeds + " 4x " + portLedsWith(8, "82")));
    poll();
    const auto polls = requestsWith(*agent, "get", kPortLeds);
    // Exactly one more: the test fails both when the poll is missed and when the rows are asked
    // for in several requests.
    ASSERT_EQ(before + 1, polls.size());
    // One Get carries the system, port and slot rows; the Gigabit row is not asked for.
    EXPECT_NE(std::string::npos, polls.back().find(kSystemLeds));
    EXPECT_NE(std::string::npos, polls.back().find(kSlotLeds));
    EXPECT_EQ(std::string::npos, polls.back().find(kGigaLeds));
    EXPECT_EQ(linkBefore + 1, requestsWith(*agent, "get", kGigaLink).size());

    // Byte 8 of "Port Leds" is LED 4 (port 5's A LED): green and blinking.
    EXPECT_EQ(plat::TColor(0x00FF00), leds->Leds()[4].colour);
    EXPECT_TRUE(leds->Leds()[4].blink);
    EXPECT_FALSE(leds->Leds()[5].blink);
    const std::string line = form->StatusBar->panel(0)->text();
    EXPECT_TRUE(QRegularExpression("^Get:Ok!\\.Request:Led Status\\.Received at \\d\\d:\\d\\d:\\d\\d (AM|PM)\\.$")
                    .match(QString::fromStdString(line))
                    .hasMatch())
        << line;

    // A value shorter than the LEDs' bytes: the LEDs beyond it are black.
    ASSERT_EQ("ok", agent->control("set " + kPortLeds + " 4x 0202"));
    // LEDs are not in byte order. The bytes checked in this test fit LED = 2 + byte / 4 + 11 *
    // (byte % 4): byte 1 is 2 + 0 + 11 = 13, byte 8 is 2 + 2 + 0 = 4, and byte 43 is 2 + 10 + 33 =
    // 45. Only bytes 0 and 1 have a value now.
    poll();
    EXPECT_EQ(plat::TColor(0x00FF00), leds->Leds()[2].colour);      // byte 0
    EXPECT_EQ(plat::TColor(0x00FF00), leds->Leds()[13].colour);     // byte 1
    EXPECT_EQ(plat::clBlack, leds->Leds()[3].shape->brushColor());  // byte 4
    EXPECT_EQ(plat::clBlack, leds->Leds()[45].shape->brushColor()); // byte 43

    // The second Gigabit LED follows the link of slot 2, port 1.
    ASSERT_EQ("ok", agent->control("set " + kGigaLink + " 2 3"));
    poll();
    // Link value 3 switches the LED off as a whole, and 2 brings it back below; the LED must
    // follow in both directions.
    EXPECT_FALSE(leds->Leds()[TPanelForm::kGigaLinkLed].enabled);
    EXPECT_EQ(plat::clBlack, leds->Leds()[TPanelForm::kGigaLinkLed].shape->brushColor());
    ASSERT_EQ("ok", agent->control("set " + kGigaLink + " 2 2"));
    poll();
    EXPECT_TRUE(leds->Leds()[TPanelForm::kGigaLinkLed].enabled);

    // A silent agent: every LED black and the time-out in the status bar.
    ASSERT_EQ("ok", agent->control("silent on"));
    // poll() is no use here: it moves the clock once, and then no answer would come to end its
    // wait.
    plat::advanceClock(3000);
    ASSERT_TRUE(plat::testing::processEventsUntil(
        [&] {
            // The time-out runs on the manual clock too, so the waiting condition itself must move
            // time on, or the request would stay open.
            plat::advanceClock(200);
            return leds->Idle();
        },
        20s));
    for (const devlib::LedRecord& led : leds->Leds())
        EXPECT_EQ(plat::clBlack, led.shape->brushColor());
    // Only the start is compared, as the time of day follows.
    EXPECT_EQ(0u, form->StatusBar->panel(0)->text().rfind("Get:Timeout!.Request:Led Status.Received at ", 0))
        << form->StatusBar->panel(0)->text();
}

// Save, reset and clear, each checked on the agent's side.
using CommandTest = SwitchTest;

TEST_F(CommandTest, SaveWritesTheSaveObjectAndReportsTheResult)
{
    ASSERT_TRUE(open());
    const std::string save = "1.3.6.1.4.1.32473.11.24.1.2.5.0";
    {
        plat::testing::ScriptedResponder r;
        // Answers are used in this order: Yes to the question, then OK to the result message.
        r.answerMessage(plat::mrYes, "Do you want to save the changes?").answerMessage(plat::mrOk, "OK!");
        form->CM_SaveChangesClick();
        // Both conditions are needed: the request may be finished before its result message has
        // been answered.
        ASSERT_TRUE(
            plat::testing::processEventsUntil([&] { return form->SaveConfigControl->Idle() && r.pending() == 0; }));
        ASSERT_EQ(2u, r.messages().size());
        EXPECT_EQ("Save Changes", r.messages()[0].caption);
        // Asks the agent for the stored value, so the test does not rely on the message alone.
        EXPECT_EQ("1", snmpValue(save));
        const auto sets = requestsWith(*agent, "set", save);
        ASSERT_EQ(1u, sets.size());
        EXPECT_NE(std::string::npos, sets[0].find("\"value\":\"1\""));
    }
    {
        // No: nothing is sent.
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrNo, "Do you want to save the changes?");
        form->CM_SaveChangesClick();
        // Still the one Set from the first block.
        EXPECT_EQ(1u, requestsWith(*agent, "set", save).size());
    }
    {
        // Error status 5 is genErr in SNMP, which the user sees as "General error!".
        ASSERT_EQ("ok", agent->control("error " + save + " 5"));
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrYes).answerMessage(plat::mrOk, "General error!");
        form->CM_SaveChangesClick();
        ASSERT_TRUE(
            plat::testing::processEventsUntil([&] { return form->SaveConfigControl->Idle() && r.pending() == 0; }));
        EXPECT_TRUE(r.unexpected().empty());
    }
}

TEST_F(CommandTest, ResetRestartsTheSwitchAndWaitsForItsFirstAnswer)
{
    ASSERT_TRUE(open());
    const std::string reset = "1.3.6.1.4.1.32473.11.1.2.6.0";
    {
        // Refused: its text, and no wait box.
        ASSERT_EQ("ok", agent->control("error " + reset + " 5"));
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrYes, "Do you want to restart the system?").answerMessage(plat::mrOk, "General error!");
        form->CM_ResetClick();
        // Unlike Save, nothing is waited for here: both messages must be done by the time the
        // click returns.
        EXPECT_EQ(0, r.pending());
        EXPECT_TRUE(r.unexpected().empty());
        // The refusal has to be lifted before the real restart below, which writes to the same
        // object.
        ASSERT_EQ("ok", agent->control("error off"));
    }
    // The refused attempt may have been logged too, so the later count is measured from here.
    const size_t refused = requestsWith(*agent, "set", reset).size();
    plat::testing::ScriptedResponder r;
    r.answerMessage(plat::mrYes, "It will take several minutes to restart the system!");
    bool waitBoxShown = false;
    // The flag is overwritten by each window reported, so the last one must be the wait box.
    r.onModal([&](QWidget& w) { waitBoxShown = w.windowTitle() == "Rebooting system"; });
    // Two measures of the same wait: wall time for the lower limit and the thread's own waiting
    // for the upper one.
    const auto started = std::chrono::steady_clock::now();
    const orvtest::ThreadClock own; // its own waits: a busy machine does not stretch them
    // Returns when the wait box has closed, so the time around this call is the length of the
    // wait.
    form->CM_ResetClick();
    const auto waited = std::chrono::steady_clock::now() - started;
    const auto waitedOwn = own.waited();
    EXPECT_TRUE(waitBoxShown);
    EXPECT_TRUE(r.unexpected().empty());
    EXPECT_EQ("Restart System", r.messages().at(0).caption);
    const auto sets = requestsWith(*agent, "set", reset);
    ASSERT_EQ(refused + 1, sets.size());
    EXPECT_NE(std::string::npos, sets.back().find("\"value\":\"2\""));
    // The agent was silent for 6 s; the box closed at its first answer, a tick (2 s) later at most.
    EXPECT_GE(waited, 6s);
    // 6 s of silence plus one 2 s tick is 8 s, which leaves 4 s to spare.
    EXPECT_LT(waitedOwn, 12s);
    EXPECT_EQ(devlib::CV_STATE_DONE, form->ResetControl->State());
    EXPECT_EQ("VSM7421G : 127.0.0.1", form->caption());
}

TEST_F(CommandTest, ClearAndMonitorNeedASelectedPort)
{
    ASSERT_TRUE(open());
    {
        plat::testing::ScriptedResponder r;
        // One answer for each of the two menu entries triggered below.
        r.answerMessage(plat::mrOk, "Please select a port!").answerMessage(plat::mrOk, "Please select a port!");
        form->Menu("CM_ClearCounter")->trigger();
        form->Menu("CM_PortTraffic")->trigger();
        EXPECT_EQ(0, r.pending());
        EXPECT_TRUE(r.unexpected().empty());
    }
    // Port 5 clicked, then the picture: no port is down any more.
    TPanelForm* panel = form->Panel;
    // One click handler serves the port buttons; the button passed in tells it which port was
    // meant.
    panel->SB_Uplink1Click(panel->Button("SB_M1P5"));
    panel->SB_Uplink1Click(panel->Button("SB_M1P9"));
    // Ports exclude each other: pressing port 9 releases port 5.
    EXPECT_FALSE(panel->Button("SB_M1P5")->Down());
    EXPECT_TRUE(panel->Button("SB_M1P9")->Down());
    panel->PanelImageClick();
    EXPECT_EQ(nullptr, panel->PressedPort());
    {
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Please select a port!");
        // With the selection gone, the command must ask for a port again and not fall back on the
        // last one.
        form->CM_ClearCounterClick();
        EXPECT_EQ(0, r.pending());
    }
    panel->SB_Uplink1Click(panel->Button("SB_M1P5"));
    plat::testing::ScriptedResponder r;
    r.answerMessage(plat::mrOk, "OK!");
    form->CM_ClearCounterClick();
    ASSERT_TRUE(
        plat::testing::processEventsUntil([&] { return form->ClearCountersControl->Idle() && r.pending() == 0; }));
    // The object ends in module and port, 1.5, so this also proves that the pressed button decides
    // which counters are cleared.
    const auto sets = requestsWith(*agent, "set", "1.3.6.1.4.1.32473.11.24.3.2.1.16.1.5");
    // Exactly one: the attempts without a selected port sent nothing to this row.
    ASSERT_EQ(1u, sets.size());
    EXPECT_NE(std::string::npos, sets[0].find("\"value\":\"0\""));
}

} // namespace
} // namespace vsm7421g::testing
