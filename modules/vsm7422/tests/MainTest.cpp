// The main window against the simulated switch: start-up, the front panel with its slot module and
// LEDs, save and reset with their time-out, the status texts, and closing with Brantel running.
#include "Vsm7422Fixture.h"

#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/common/tests/DesktopRun.h>
#include <modules/vsm7422/Vsm7422Forms.h>
#include <modules/vsm7422/Vsm7422MainForm.h>
#include <modules/vsm7422/Vsm7422PanelFormUnit.h>
#include <modules/vsm7422/Vsm7422Tables.h>
#include <modules/vsm7422/aboutVSM7422.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>

#include <QAction>
#include <QRegularExpression>

#include <functional>

namespace vsm7422::testing {
namespace {

using plat::testing::processEventsUntil;

// The LED of a control that shows `byte` (the first such), or null.
const devlib::LedRecord* ledOfByte(const devlib::CvSnmpSVIOIDsLedsControl* leds, int byte)
{
    for (const devlib::LedRecord& led : leds->Leds())
        if (led.byteIndex == byte)
            return &led;
    return nullptr;
}

std::string statusLine(TMain_Form* form)
{
    return form->StatusBar->panel(0)->text();
}

bool matches(const std::string& text, const char* pattern)
{
    return QRegularExpression(pattern).match(QString::fromStdString(text)).hasMatch();
}

using MainWindowTest = SwitchTest;

TEST_F(MainWindowTest, StartUpReadsTheListsThenShowsTheSlotModule)
{
    ASSERT_TRUE(open());
    EXPECT_EQ("VSM-7422:127.0.0.1", form->caption());
    EXPECT_FALSE(form->Menu("IGMPInformation1")->isVisible());
    EXPECT_FALSE(form->Menu("ForwardingTable1")->isVisible());
    EXPECT_TRUE(form->Menu("PortCounters1")->isVisible());

    // The DSCP and TOS walks end before the first LED read.
    const auto log = agent->log();
    size_t lastDscp = 0, lastTos = 0, firstLed = log.size();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].find(oid(".7.2.1.")) != std::string::npos)
            lastDscp = i;
        if (log[i].find(oid(".7.3.1.")) != std::string::npos)
            lastTos = i;
        if (log[i].find(kLedStatus) != std::string::npos && firstLed == log.size())
            firstLed = i;
    }
    EXPECT_LT(lastDscp, lastTos);
    EXPECT_LT(lastTos, firstLed);
    EXPECT_EQ(26, form->LV_Dscp->items().count());
    EXPECT_EQ("Change-If-Zero", form->LV_Dscp->items().item(0)->subItem(0));

    // The 1000TX module in the slot; port 25 runs at 1 Gbit/s, port 26 at 100 Mbit/s.
    TVsm7422PanelForm* panel = form->Panel;
    EXPECT_EQ("1.3.6.1.4.1.32473.10.36.1.4.8", panel->SlotModuleType);
    ASSERT_NE(nullptr, panel->SlotModule);
    EXPECT_EQ("Panel2Port1000TXForm", panel->SlotModule->objectName().toStdString());
    EXPECT_TRUE(panel->SlotPanel->isVisible());
    const devlib::CvSnmpSVIOIDsLedsControl* slotLeds = panel->SlotModule->LedControl;
    const devlib::LedRecord* gigabit = ledOfByte(slotLeds, 52);
    ASSERT_NE(nullptr, gigabit);
    EXPECT_EQ(panel->SlotModule->LedPanel("LedPort11000M"), gigabit->shape->parentWidget());
    EXPECT_EQ(nullptr, ledOfByte(slotLeds, 54));
    EXPECT_EQ(5u, slotLeds->Leds().size());
    EXPECT_EQ(50u, panel->LedControl->Leds().size());

    ASSERT_TRUE(processEventsUntil([&] { return panel->LedControl->Idle() && slotLeds->Idle(); }));
    EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/vsm7422-Main_Form.png"));

    // Help > About: the version line whole beside its Ok button.
    form->Menu("About1")->trigger();
    ASSERT_NE(nullptr, form->About);
    plat::testing::processEvents(0);
    for (const plat::testing::CutText& cut : plat::testing::cutTexts(*form->About))
        ADD_FAILURE() << plat::testing::describe(cut);
    EXPECT_TRUE(plat::testing::grabToPng(*form->About, plat::testing::outputDir() + "/vsm7422-AboutVSM7422Form.png"));
}

TEST_F(MainWindowTest, PortButtonsSelectThePortAndOpenItsInformation)
{
    ASSERT_TRUE(open());
    TVsm7422PanelForm* panel = form->Panel;
    TSlotModulePanel* slot = panel->SlotModule;
    ASSERT_NE(nullptr, slot);
    panel->SB_Port1Click(panel->Button(3));
    slot->SpeedButton1Click(slot->SpeedButton1);
    EXPECT_TRUE(panel->Button(3)->Down());
    EXPECT_TRUE(slot->SpeedButton1->Down());
    EXPECT_EQ(25, SelectedPort);
    panel->Image1Click();
    EXPECT_FALSE(panel->Button(3)->Down());
    EXPECT_TRUE(slot->SpeedButton1->Down());
    EXPECT_EQ(25, SelectedPort);

    // A double-click opens the port information with the port's row focused, not selected.
    slot->SpeedButton1DblClick(slot->SpeedButton1);
    ASSERT_NE(nullptr, PortInfoForm);
    plat::ListView* list = PortInfoForm->ListControl("PortInfoControl")->List();
    ASSERT_EQ(26, list->items().count());
    EXPECT_TRUE(list->items().item(24)->focused());
    EXPECT_FALSE(list->items().item(24)->selected());
    EXPECT_EQ(nullptr, list->selected());
    PortInfoForm->closeForm();
    ASSERT_TRUE(processEventsUntil([] { return PortInfoForm == nullptr; }));
}

TEST_F(MainWindowTest, PlainSnmpsimdServingTheSameFileShowsItsSlotModule)
{
    agent.reset();
    orvtest::TempDir data;
    std::filesystem::copy_file(orvtest::SimSwitch::dataFile("vsm7422-100fx"), data.file("public.snmprec"));
    orvtest::SnmpSim sim(data.path());
    ASSERT_TRUE(open());
    ASSERT_NE(nullptr, form->Panel->SlotModule);
    EXPECT_EQ("Panel1Port100FXForm", form->Panel->SlotModule->objectName().toStdString());
    EXPECT_EQ(nullptr, form->Panel->SlotModule->SpeedButton2);
    EXPECT_EQ(25, form->Panel->SlotModule->SpeedButton1->Tag);
}

TEST_F(MainWindowTest, WithoutThePhysicalTableTheSlotStaysEmpty)
{
    ASSERT_EQ("ok", agent->control("error 1.3.6.1.2.1.47 5"));
    ASSERT_TRUE(open());
    EXPECT_EQ(nullptr, form->Panel->SlotModule);
    EXPECT_TRUE(form->Panel->SlotPanel->isVisible());
    EXPECT_EQ("Get Module Type Error!", statusLine(form));
}

// LED polls under the manual clock.
class LedTest : public SwitchTest {
protected:
    // Timers fire only when the test moves the clock, from before the window opens until the
    // fixture has closed it.
    struct ManualClock {
        ManualClock() { plat::enableManualClock(); }
        ~ManualClock() { plat::disableManualClock(); }
    } clock;

    bool idle() const { return form->Panel->LedControl->Idle() && form->Panel->SlotModule->LedControl->Idle(); }
    void poll()
    {
        plat::advanceClock(3000);
        ASSERT_TRUE(processEventsUntil([&] { return idle(); }));
    }
};

TEST_F(LedTest, BothPanelsPollTheLedStatusAndShowItsBytes)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(processEventsUntil([&] { return idle(); }));
    const size_t before = agent->requests("get", kLedStatus).size();
    std::string hex(110, '0');
    auto put = [&hex](int byte, const char* value) { hex.replace(size_t(byte) * 2, 2, value); };
    put(3, "82");
    put(5, "05");
    put(7, "06");
    put(51, "82");
    put(52, "02");
    put(54, "02");
    ASSERT_EQ("ok", agent->control(std::string("set ") + kLedStatus + " 4x " + hex));
    poll();
    EXPECT_EQ(before + 2, agent->requests("get", kLedStatus).size());

    const devlib::CvSnmpSVIOIDsLedsControl* front = form->Panel->LedControl;
    const devlib::CvSnmpSVIOIDsLedsControl* slot = form->Panel->SlotModule->LedControl;
    EXPECT_EQ(plat::TColor(0x00FF00), ledOfByte(front, 3)->colour);
    EXPECT_TRUE(ledOfByte(front, 3)->blink);
    EXPECT_EQ(plat::TColor(0x0000FF), ledOfByte(front, 5)->colour);
    EXPECT_FALSE(ledOfByte(front, 5)->blink);
    EXPECT_EQ(plat::clBlack, ledOfByte(front, 7)->colour);
    EXPECT_EQ(plat::clWhite, ledOfByte(front, 9)->colour); // 0x00
    EXPECT_TRUE(ledOfByte(slot, 51)->blink);
    EXPECT_EQ(plat::TColor(0x00FF00), ledOfByte(slot, 52)->colour);
    // The 1000M LED of port 26 does not exist: its panel stays white.
    plat::Panel* port26 = form->Panel->SlotModule->LedPanel("LedPort21000M");
    EXPECT_TRUE(port26->findChildren<plat::Shape*>().empty());
    EXPECT_EQ(QColor(Qt::white), port26->palette().color(QPalette::Window));
    EXPECT_TRUE(matches(statusLine(form), "^Get:Ok!\\.Request:(Module )?Led Status\\.Received at "))
        << statusLine(form);

    // A value shorter than the string: the LEDs beyond it show the off colour.
    ASSERT_EQ("ok", agent->control(std::string("set ") + kLedStatus + " 4x 02020002"));
    poll();
    EXPECT_EQ(plat::TColor(0x00FF00), ledOfByte(front, 3)->colour);
    EXPECT_EQ(plat::clBlack, ledOfByte(front, 5)->shape->brushColor());
    EXPECT_EQ(plat::clBlack, ledOfByte(slot, 52)->shape->brushColor());

    // A silent agent: every LED in its control's off colour, and the time-out in the status bar.
    ASSERT_EQ("ok", agent->control("silent on"));
    plat::advanceClock(3000);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            plat::advanceClock(200);
            return idle();
        },
        20s));
    for (const devlib::LedRecord& led : front->Leds())
        EXPECT_EQ(plat::clBlack, led.shape->brushColor());
    for (const devlib::LedRecord& led : slot->Leds())
        EXPECT_EQ(plat::clBlack, led.shape->brushColor());
    EXPECT_TRUE(matches(statusLine(form), "^Get:Timeout!\\.Request:(Module )?Led Status\\.")) << statusLine(form);
}

// Save and Reset: confirmed, written, reported in the status bar; their time-out is 3000 ms.
using CommandTest = SwitchTest;

TEST_F(CommandTest, SaveWritesTheSaveCommandAndReportsIt)
{
    ASSERT_TRUE(open());
    auto save = [&](int answer) {
        plat::testing::ScriptedResponder r;
        r.answerMessage(answer, "Are you sure?");
        form->Menu("SaveChanges1")->trigger();
        EXPECT_TRUE(processEventsUntil([&] { return form->SaveControl->Idle(); }, 20s));
        EXPECT_TRUE(r.unexpected().empty());
        return r.messages().empty() ? std::string() : r.messages()[0].caption;
    };
    EXPECT_EQ("Save Change into Device", save(plat::mrOk));
    EXPECT_EQ("3", orvtest::snmpGetValue(kSave));
    EXPECT_TRUE(matches(statusLine(form), "^Set:Ok!\\.Request:Save\\.\\.\\.\\.Received at \\d\\d:\\d\\d:\\d\\d"))
        << statusLine(form);
    save(plat::mrCancel);
    EXPECT_EQ(1u, agent->requests("set", kSave).size());

    // The module's status texts. (An SNMPv1 agent has no error-status above 5: the session's
    // table is asked for one directly.)
    struct Case {
        const char* status;
        const char* text;
    };
    for (const Case& c :
         {Case{"5", "Gen error!"}, Case{"3", "Bad value in field(agentSaveCfg)!"}, Case{"1", "Packet is too big!"}}) {
        ASSERT_EQ("ok", agent->control(std::string("error ") + kSave + " " + c.status));
        save(plat::mrOk);
        EXPECT_EQ(0u, statusLine(form).rfind(std::string("Set:") + c.text + ".Request:Save....", 0))
            << statusLine(form);
    }
    devlib::CvSnmpError authorization;
    authorization.status = 16;
    std::string text;
    devlib::SnmpSession()->StatusText(authorization, SaveConfigOIDs, text);
    EXPECT_EQ("Unexcept SNMP Error!", text);
    ASSERT_EQ("ok", agent->control("error off"));

    // A silent agent: the Save times out after 3000 ms on the platform clock, a form's read after
    // 1000 ms (a read the menu waits for in place, so on the real clock).
    ASSERT_EQ("ok", agent->control("silent on"));
    {
        plat::enableManualClock();
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Are you sure?");
        form->Menu("SaveChanges1")->trigger();
        plat::testing::processEvents(100);
        plat::advanceClock(3000);
        plat::testing::processEvents(100);
        EXPECT_FALSE(form->SaveControl->Idle());
        plat::advanceClock(1);
        EXPECT_TRUE(processEventsUntil([&] { return form->SaveControl->Idle(); }, 20s));
        plat::disableManualClock();
        EXPECT_TRUE(r.unexpected().empty());
    }
    EXPECT_EQ(0u, statusLine(form).rfind("Set:Timeout!.Request:Save....", 0)) << statusLine(form);
    auto started = std::chrono::steady_clock::now();
    // Its own waits, which a busy machine does not stretch.
    const orvtest::ThreadClock own;
    form->Menu("DeviceInformation1")->trigger(); // waits for its read
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(own.waited(), 2000ms); // the read's 1000 ms, not the Save's 3000
    ASSERT_NE(nullptr, DeviceInfoForm);
    EXPECT_EQ(0u, DeviceInfoForm->StatusText().rfind("Get:Timeout!.Request:Device Info Table.", 0))
        << DeviceInfoForm->StatusText();
    delete DeviceInfoForm;
}

TEST_F(CommandTest, ResetRestartsTheSwitchAndChangesTheCaption)
{
    ASSERT_TRUE(open());
    {
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrCancel, "Are you sure?");
        form->Menu("Reset2")->trigger();
        EXPECT_EQ("Resetting Device", r.messages().at(0).caption);
    }
    EXPECT_EQ(0u, agent->requests("set", kReset).size());
    EXPECT_EQ("VSM-7422:127.0.0.1", form->caption());
    plat::testing::ScriptedResponder r;
    r.answerMessage(plat::mrOk, "Are you sure?");
    form->Menu("Reset2")->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return form->ResetControl->Idle(); }, 20s));
    const auto sets = agent->requests("set", kReset);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NE(std::string::npos, sets[0].find("\"value\":\"2\""));
    EXPECT_EQ("VSM-7422 : 127.0.0.1", form->caption());
    EXPECT_EQ(0u, statusLine(form).rfind("Set:Ok!.Request:reset....", 0)) << statusLine(form);
}

// Closing the main window closes every running Brantel (its hidden window's title).
using CloseTest = SwitchTest;

TEST_F(CloseTest, ClosingClosesEveryBrantelWindow)
{
    ASSERT_TRUE(open());
    {
        // None running: the window closes at once.
        const orvtest::ThreadClock own; // its own waits: a busy machine does not stretch them
        EXPECT_TRUE(form->closeForm());
        EXPECT_LT(own.waited(), 1s); // not the 10 s it gives running ones
    }
    orvtest::TempDir out;
    orvtest::Process first({WINPEER_PATH, "serve", "CorvaneCreatorForm"}, out.file("first.log"));
    orvtest::Process second({WINPEER_PATH, "serve", "CorvaneCreatorForm"}, out.file("second.log"));
    for (const char* log : {"first.log", "second.log"})
        ASSERT_TRUE(
            orvtest::waitFor([&] { return orvtest::fileText(out.file(log)).find("READY") != std::string::npos; }, 60s));
    form->showForm();
    const orvtest::ThreadClock own;
    EXPECT_TRUE(form->closeForm());
    EXPECT_LT(own.waited(), 5s); // ended once they had gone, not at its 10 s limit
    EXPECT_TRUE(orvtest::waitFor([&] { return !first.running() && !second.running(); }, 60s));
    EXPECT_NE(std::string::npos, orvtest::fileText(out.file("first.log")).find("CLOSED"));
    EXPECT_NE(std::string::npos, orvtest::fileText(out.file("second.log")).find("CLOSED"));
}

// Under a window manager (openbox on an X server of the test's own), the port windows (port
// information, port control, port security, ingress and egress bandwidth) open from the menus
// inside the screen, clear of the main window's title and menu bar (the main window where it
// starts), and of Port Security and CoS opened together the second lies beside the first, not on
// it: run in a child by PortWindows.UnderAWindowManager.
using PortWindowsTest = SwitchTest;

TEST_F(PortWindowsTest, OpenInsideTheScreenUnderAWindowManager)
{
    if (!modules::testing::OnDesktopChild())
        GTEST_SKIP() << "runs on the X server of PortWindows.UnderAWindowManager";
    ASSERT_TRUE(plat::testing::waitForWindowManager());
    ASSERT_TRUE(open());
    ASSERT_TRUE(plat::testing::waitForPlacement(*form));
    // Each menu item, and the window it opened (the form's global, null again once it closed).
    const std::pair<const char*, std::function<plat::Form*()>> windows[] = {
        {"PortInformation1", [] { return static_cast<plat::Form*>(PortInfoForm); }},
        {"PortControl1", [] { return static_cast<plat::Form*>(PortFlowCtrlForm); }},
        {"PortLockManagement1", [] { return static_cast<plat::Form*>(PortLockForm); }},
        {"IngrPortBwControl1", [] { return static_cast<plat::Form*>(BWIngrPortForm); }},
        {"EgressPortBwControl1", [] { return static_cast<plat::Form*>(BWEgressPortForm); }},
    };
    for (const auto& [item, opened] : windows) {
        SCOPED_TRACE(item);
        const std::function<plat::Form*()>& window = opened;
        form->Menu(item)->trigger();
        plat::Form* w = window();
        ASSERT_NE(nullptr, w);
        EXPECT_TRUE(plat::testing::waitForPlacement(*w));
        EXPECT_EQ("", plat::testing::placementFault(*w));
        w->closeForm();
        ASSERT_TRUE(processEventsUntil([&] { return window() == nullptr; }));
    }
    // Two open together: the second beside the first, not on it (most of the first stays in sight).
    form->Menu("PortLockManagement1")->trigger();
    ASSERT_NE(nullptr, PortLockForm);
    ASSERT_TRUE(plat::testing::waitForPlacement(*PortLockForm));
    form->Menu("CosManagement1")->trigger();
    ASSERT_NE(nullptr, CosForm);
    ASSERT_TRUE(plat::testing::waitForPlacement(*CosForm));
    EXPECT_EQ("", plat::testing::placementFault(*CosForm));
    const QRect first = plat::testing::frameOnScreen(*PortLockForm);
    const QRect both = plat::testing::frameOnScreen(*CosForm).intersected(first);
    EXPECT_LT(both.width() * both.height() * 2, first.width() * first.height());
    CosForm->closeForm();
    PortLockForm->closeForm();
    ASSERT_TRUE(processEventsUntil([&] { return CosForm == nullptr && PortLockForm == nullptr; }));
    EXPECT_EQ("", plat::testing::placementFault(*form));
}

} // namespace

TEST(PortWindows, UnderAWindowManager)
{
    modules::testing::ExpectPassesOnDesktop("vsm7422", "PortWindowsTest.OpenInsideTheScreenUnderAWindowManager");
}

} // namespace vsm7422::testing
