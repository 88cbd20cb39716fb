// The VSM-9000 main window on the simulated chassis (a Tx module in slot 1, an Sx module in slot
// 4), offscreen, in a private network namespace: start-up and the column of panels, the LEDs on
// the platform clock, selection, the collapse and rebuild, the trunk-free ports, the menus.
#include "ChassisFixture.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/profile/CvSnmpDevicePanelStacker.h>
#include <modules/vsm9000/About.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/Panels.h>
#include <modules/vsm9000/PortForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace vsm9000;
using namespace std::chrono_literals;

namespace {

const std::string kEnterprise = "1.3.6.1.4.1.32473";

// Counts the log lines that hold both the request type and the object identifier. The quotes
// around the identifier are part of the search text, so one ending in .2 does not also count one
// ending in .25.
int requests(const orvtest::SimSwitch& agent, const std::string& type, const std::string& oid)
{
    // One copy of the log is taken, so that both iterators belong to the same vector.
    const std::vector<std::string> log = agent.log();
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
        return l.find("\"type\":\"" + type + "\"") != std::string::npos &&
               l.find("\"oid\":\"" + oid + "\"") != std::string::npos;
    }));
}

// Helpers that look at the stacked panels by index: 0 is the top panel and 1 to 8 are the slots.
class MainTest : public ChassisTest {
protected:
    // Top, Slot1 Tx, two empty slots, Slot4 Sx, four empty slots: 9 x 77 + 8 x 2 + 6 high.
    void expectTxAndSxColumn() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < main->Stacker->GetCount(); ++i)
            names.push_back(panel(i)->objectName().toStdString());
        EXPECT_EQ(
            (std::vector<std::string>{"PanelTopForm", "PanelTxForm", "panelNullForm", "panelNullForm", "PanelSxForm",
                                      "panelNullForm", "panelNullForm", "panelNullForm", "panelNullForm"}),
            names);
        EXPECT_EQ(715, main->ClientHeight());
    }
    // A Monitor item without a pressed port button only says so.
    void expectMonitorRefused(const char* item)
    {
        // The answer is scripted before the item is triggered, because a modal box would otherwise
        // hold the test inside trigger(). Comparing the whole list of texts also proves that there
        // was just one box.
        plat::testing::ScriptedResponder responder;
        responder.answerMessage(plat::mrOk);
        main->Menu(item)->trigger();
        EXPECT_EQ((std::vector<std::string>{"Please select a port first!"}), responder.messageTexts());
    }
    // The cast is unchecked: it relies on the stacker holding only chassis panels here, and on an
    // index below GetCount().
    TChassisPanel* panel(int i) const { return static_cast<TChassisPanel*>(main->Stacker->GetPanel(i).form.data()); }
    plat::TColor led(int panelIndex, int shape) const
    {
        return panel(panelIndex)->LedControl->Shapes()[size_t(shape)]->brushColor();
    }
};

TEST_F(MainTest, StartUpStacksAPanelPerSlotAndNumbersThePorts)
{
    open();
    EXPECT_EQ("VSM9000 : 127.0.0.1", main->windowTitle().toStdString());
    EXPECT_EQ(630, main->width());
    expectTxAndSxColumn();
    // Slot n is read at index n + 1, so 2 to 9 are the eight slots. A count of one shows that
    // start-up doesn't ask twice.
    for (int s = 2; s <= 9; ++s)
        EXPECT_EQ(1, requests(agent, "get", kEnterprise + ".11.28.1.2.1.2.1." + std::to_string(s))) << s;
    // These arrays start at 0 for Slot1, so the Sx module in slot 4 is found at index 3.
    EXPECT_EQ((std::array<uint8_t, 8>{1, 0, 0, 1, 0, 0, 0, 0}), main->SlotPresent);
    EXPECT_EQ(16, main->SlotPortCount[0]);
    EXPECT_EQ(2, main->SlotPortCount[3]);

    // "All Port" comes first, then 16 Tx ports and 2 Sx ports: 1 + 16 + 2 = 19.
    ASSERT_EQ(19, main->PortOptions.Count());
    EXPECT_EQ("All Port", std::string(main->PortOptions.Entries()[0].label));
    EXPECT_EQ("Slot1 Port1", std::string(main->PortOptions.Entries()[1].label));
    EXPECT_EQ(16, main->PortOptions.Entries()[16].value);
    EXPECT_EQ("Slot4 Port2", std::string(main->PortOptions.Entries()[18].label));
    // The value is 16 x (slot - 1) + port, not the position in the list. Slot4 Port1 is 16 x 3 + 1
    // = 49 although it is entry 17.
    EXPECT_EQ(49, main->PortOptions.Entries()[17].value);
    EXPECT_EQ(50, main->PortOptions.Entries()[18].value);
    // PortCount leaves out "All Port", so PortSpeed[15] is Slot1 Port16 and [16] and [17] are the
    // two Sx ports.
    ASSERT_EQ(18, main->PortCount);
    EXPECT_EQ(100, main->PortSpeed[15]);
    EXPECT_EQ(1000, main->PortSpeed[16]);
    EXPECT_EQ(1000, main->PortSpeed[17]);

    // The trunk-free ports: groups 1 (C0) and 2 (80) are enabled, group 3 is disabled.
    main->BuildTrunkPortList();
    // The three trunk members are taken from the 19 entries, which leaves 16. Entry 1 is then the
    // first free port, Slot1 Port3.
    EXPECT_EQ(16, main->FreePortOptions.Count());
    for (const char* gone : {"Slot1 Port1", "Slot1 Port2", "Slot1 Port9"})
        for (int i = 0; i < main->FreePortOptions.Count(); ++i)
            EXPECT_NE(gone, std::string(main->FreePortOptions.Entries()[i].label));
    EXPECT_EQ("Slot1 Port3", std::string(main->FreePortOptions.Entries()[1].label));

    main->show();
    // Lets the shown window lay out and paint itself before the picture is taken.
    plat::testing::processEvents(50);
    EXPECT_TRUE(plat::testing::grabToPng(*main, plat::testing::outputDir() + "/vsm9000-Main.png"));
}

TEST_F(MainTest, PlainSnmpsimdServingTheSameDataGivesTheSameColumn)
{
    // Here the column is judged by the window alone, without the request log or the control
    // commands the other tests use.
    openOnPlainSnmpsim();
    expectTxAndSxColumn();
    EXPECT_EQ(19, main->PortOptions.Count());
}

TEST_F(MainTest, LedsFollowTheirBytesAndArePolledOnThePlatformClock)
{
    // Switched on before open(), so that polling starts on a clock that moves only when the test
    // advances it.
    plat::enableManualClock();
    // Set before open(), so that the first LED read already brings these eight bytes.
    ASSERT_EQ("ok", agent.control("set " + kEnterprise + ".11.28.1.2.1.8.1.2 4x 22222222222222A0"));
    open();
    // True once no LED control has a read pending. Panels without LEDs, such as the empty slots,
    // have a null pointer and are passed over.
    auto answered = [&] {
        return plat::testing::processEventsUntil([&] {
            for (int i = 0; i < main->Stacker->GetCount(); ++i)
                if (auto* c = main->Stacker->GetPanel(i).leds.data(); c && !c->Idle())
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(answered());
    const std::string oids[3] = {kEnterprise + ".11.28.1.1.4.0", kEnterprise + ".11.28.1.2.1.8.1.2",
                                 kEnterprise + ".11.28.1.2.1.8.1.5"};
    for (const std::string& oid : oids)
        EXPECT_EQ(1, requests(agent, "get", oid)) << oid;
    // E0 05: the three status LEDs and CPU 1 to 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plat::clLime, led(0, i)) << i;
    // The second byte is a level, not a bit map: 05 lights k = 1 to 5, which are shapes 3 to 7,
    // and leaves shapes 8 to 10 white.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(k <= 5 ? plat::clLime : plat::clWhite, led(0, 2 + k)) << k;
    // Tx port 15: byte 7 (A0), left LED bit 0x80, right LED bit 0x40.
    EXPECT_EQ(plat::clLime, led(1, 28));
    // A0 is binary 1010 0000: bit 0x80 is set, so shape 28 is lime, and bit 0x40 is clear, so
    // shape 30 stays white.
    EXPECT_EQ(plat::clWhite, led(1, 30));
    // Sx "80": port 1 green, port 2 white.
    EXPECT_EQ(plat::clLime, led(4, 0));
    EXPECT_EQ(plat::clWhite, led(4, 1));

    // One millisecond short of the 3000 ms period must bring no new read. The next single
    // millisecond must bring one for each panel with LEDs.
    plat::advanceClock(2999);
    plat::testing::processEvents(50);
    EXPECT_EQ(1, requests(agent, "get", oids[0]));
    plat::advanceClock(1);
    ASSERT_TRUE(answered());
    for (const std::string& oid : oids)
        EXPECT_EQ(2, requests(agent, "get", oid)) << oid;

    // The agent answers one request after the other, each 400 ms late: when the next pass comes
    // the top panel has its answer and Slot1 still waits, so the pass ends there and Slot4 is not
    // read.
    ASSERT_EQ("ok", agent.control("delay 400"));
    // This pass asks three panels. The answers come at about 400, 800 and 1200 ms of real time,
    // while the manual clock stands still until the next advance.
    plat::advanceClock(3000);
    auto* top = main->Stacker->GetPanel(0).leds.data();
    auto* slot1 = main->Stacker->GetPanel(1).leds.data();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return top->Idle(); }));
    // Guards the premise of the next step: if Slot1 had its answer already, the pass would not be
    // cut short and the counts below would mean nothing.
    ASSERT_FALSE(slot1->Idle());
    plat::advanceClock(3000);
    ASSERT_TRUE(answered());
    ASSERT_EQ("ok", agent.control("delay 0"));
    // The top panel was read at start-up and in three passes. The two slots were left out of the
    // last pass and stay at three.
    EXPECT_EQ(4, requests(agent, "get", oids[0]));
    EXPECT_EQ(3, requests(agent, "get", oids[1]));
    EXPECT_EQ(3, requests(agent, "get", oids[2]));
}

TEST_F(MainTest, OnePortButtonIsDownAndThePictureReleasesIt)
{
    open();
    main->show();
    TChassisPanel* tx = panel(1);
    TChassisPanel* sx = panel(4);
    click(tx->SpeedButtons[4]);
    EXPECT_TRUE(tx->SpeedButtons[4]->Down());
    // SelectedSlot counts the top panel as 1, so Slot1 is 2 and Slot4 is 5. SelectedPort is the
    // button index plus one.
    EXPECT_EQ(2, main->SelectedSlot);
    // The buttons sit on different panels, yet pressing one must release the other.
    click(sx->SpeedButtons[1]);
    EXPECT_FALSE(tx->SpeedButtons[4]->Down());
    EXPECT_TRUE(sx->SpeedButtons[1]->Down());
    EXPECT_EQ(5, main->SelectedSlot);
    EXPECT_EQ(2, main->SelectedPort);

    click(panel(2)->Image1); // an empty slot's picture
    EXPECT_FALSE(sx->SpeedButtons[1]->Down());
    // The slot number stays after the release, so it can't tell whether a port is chosen. The
    // Monitor items must go by the pressed button.
    EXPECT_EQ(5, main->SelectedSlot);
    expectMonitorRefused("PortTraffics1");
}

TEST_F(MainTest, ViewCollapsesAfterFiveTimeOutsAndIsRebuiltWhenTheChassisAnswers)
{
    open();
    auto* top = main->Stacker->GetPanel(0).leds.data();
    // One LED pass and its end.
    auto pass = [&] {
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return top->Idle(); }));
        main->Stacker->ReadLedControls();
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return top->Idle(); }, 120s));
    };
    ASSERT_EQ("ok", agent.control("silent on"));
    // Goes by the counter and not by a number of passes, and stops at four, one time-out before
    // the view collapses.
    while (main->LedTimeoutCount < 4)
        pass();
    ASSERT_EQ("ok", agent.control("silent off"));
    // A single answered pass sets the counter back to 0, so only time-outs in a row add up.
    pass();
    EXPECT_EQ(0u, main->LedTimeoutCount);
    ASSERT_EQ("ok", agent.control("silent on"));
    // Four more time-outs make eight in this test, but only four in a row, so the view must still
    // stand at 715.
    for (int i = 0; i < 4; ++i)
        pass();
    EXPECT_EQ(4u, main->LedTimeoutCount);
    EXPECT_EQ(715, main->ClientHeight());
    // The fifth in a row collapses the view and starts the counter again from 0.
    pass();
    EXPECT_EQ(0, main->ClientHeight());
    EXPECT_EQ(0u, main->LedTimeoutCount);
    // The window shrinks to its caption and menu bar, and still offers no maximise button.
    plat::testing::processEvents(20);
    EXPECT_EQ(main->menuBar()->sizeHint().height(), main->height());
    EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(plat::testing::grabToPng(*main, plat::testing::outputDir() + "/vsm9000-collapsed.png"));

    // Collapsed: the panels go at the first tick, then one probe a second until answered.
    int probes = 0;
    // Counts the reports of the probe's reader, whether the read ended in an answer or a time-out.
    main->InfoReader->ShowStatusEvent = [&](uint32_t, const devlib::CvSnmpError&) { ++probes; };
    // From here on the first panel is gone and the pointer taken from it with it, so the pass
    // helper must not be called again.
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return main->Stacker->GetCount() == 0; }, 120s));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return probes >= 2; }, 120s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms); // a second apart, each waiting its time-out
    const std::string info = kEnterprise + ".11.28.1.1.1.0";
    // Taken while the agent is still silent, so the one further request counted below is the probe
    // that was answered and brought the view back.
    const int logged = requests(agent, "get", info);
    ASSERT_EQ("ok", agent.control("silent off"));
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return main->ClientHeight() == 715; }, 120s));
    EXPECT_EQ(715, main->client()->height());
    EXPECT_EQ(logged + 1, requests(agent, "get", info));
    // The chassis answers with its object identifier, which the probe's octet row can't show: an
    // answer all the same.
    EXPECT_EQ(devlib::CVSNMP_BAD_VALUE_TYPE, main->InfoReader->LastResult().status);
    EXPECT_EQ(9, main->Stacker->GetCount());
    // The rebuilt panels start without a pressed button, so the Monitor item at the end must be
    // refused again.
    EXPECT_EQ(nullptr, main->SelectedPortButton);
    const int answeredProbes = probes;
    // Long enough for two more probes at one a second, had the timer gone on.
    plat::testing::processEvents(2500);
    EXPECT_EQ(answeredProbes, probes); // the timer stopped
    expectMonitorRefused("PortErrors1");
}

TEST_F(MainTest, MenusFollowTheVlanModeAndSaveResetHelpAbout)
{
    open();
    QMenu* configuration = nullptr;
    QMenu* vlan = nullptr;
    // The menus are found by their text, in which the ampersand marks the shortcut letter and
    // belongs to the comparison.
    for (QAction* a : main->menuBar()->actions()) {
        if (a->text() == "&Configuration")
            configuration = a->menu();
        if (a->text() == "&VLAN")
            vlan = a->menu();
    }
    ASSERT_TRUE(configuration && vlan);
    const char* items[6] = {"CM_MACBasedVLANs",    "N8021QVLAN1",         "CM_PortBasedVLANs",
                            "CM_IGMPControlTable", "CM_StaticForwarding", "CM_MACFiltering"};
    struct Mode {
        int value;
        bool on[6];
    } modes[] = {
        {2, {false, false, false, false, true, true}},
        {3, {true, false, false, false, true, true}},
        {4, {false, true, false, true, false, false}},
        {5, {false, false, true, true, false, false}},
    };
    for (const Mode& m : modes) {
        ASSERT_EQ("ok", agent.control("set " + kEnterprise + ".11.28.2.8.1.2.0 2 " + std::to_string(m.value)));
        // Raises the signal without opening a popup. Odd modes go through Configuration and even
        // ones through VLAN, so either menu is shown to update the items of both. The direct
        // connection lets the items be checked at once.
        QMetaObject::invokeMethod(m.value % 2 ? configuration : vlan, "aboutToShow", Qt::DirectConnection);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(m.on[i], main->Menu(items[i])->isEnabled()) << m.value << " " << items[i];
    }
    // A silent chassis: the menu opens after the read's time-out, in the last mode read.
    ASSERT_EQ("ok", agent.control("silent on"));
    const auto start = std::chrono::steady_clock::now();
    QMetaObject::invokeMethod(vlan, "aboutToShow", Qt::DirectConnection);
    // The limit lies a little under the time-out and proves that the read was really tried.
    // CM_PortBasedVLANs is enabled in mode 5 alone, the last mode of the loop, so that mode was
    // kept.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    EXPECT_TRUE(main->Menu("CM_PortBasedVLANs")->isEnabled());
    ASSERT_EQ("ok", agent.control("silent off"));

    plat::testing::ScriptedResponder responder;
    // Cancel must end it there: no Set leaves, though the box still counts as message 0 in the
    // indexes used below.
    responder.answerMessage(plat::mrCancel, "Are you sure?");
    main->Menu("SaveChanges1")->trigger();
    EXPECT_EQ(0, requests(agent, "set", kEnterprise + ".11.1.2.11.0"));
    // Save and Reset report nothing after the confirmation: one Set each, answered or refused,
    // and no box.
    responder.answerMessage(plat::mrOk, "Are you sure?");
    main->Menu("SaveChanges1")->trigger();
    // Idle alone is not enough, since it may also hold before the Set has started. The request
    // count shows that it went out.
    ASSERT_TRUE(plat::testing::processEventsUntil(
        [&] { return main->SaveControl->Idle() && requests(agent, "set", kEnterprise + ".11.1.2.11.0") == 1; }));
    EXPECT_EQ(0, main->SaveControl->LastResult().status);
    EXPECT_EQ("Save Change into Device", responder.messages()[1].caption);
    // The agent now refuses this object with error status 3, and the same number must come back in
    // LastResult().
    ASSERT_EQ("ok", agent.control("error " + kEnterprise + ".11.1.2.11 3"));
    responder.answerMessage(plat::mrOk, "Are you sure?");
    main->Menu("SaveChanges1")->trigger();
    ASSERT_TRUE(plat::testing::processEventsUntil(
        [&] { return main->SaveControl->Idle() && requests(agent, "set", kEnterprise + ".11.1.2.11.0") == 2; }));
    EXPECT_EQ(3, main->SaveControl->LastResult().status);
    ASSERT_EQ("ok", agent.control("error off"));

    responder.answerMessage(plat::mrOk, "Are you sure?");
    main->Menu("Reset2")->trigger();
    // Message 3 is the fourth box, after the cancelled, the answered and the refused save.
    EXPECT_EQ("Resetting Device", responder.messages()[3].caption);
    ASSERT_TRUE(plat::testing::processEventsUntil(
        [&] { return main->ResetControl->Idle() && requests(agent, "set", kEnterprise + ".11.1.2.6.0") == 1; }));
    // back() is just the newest log entry, so this has to follow the wait for the reset's Set
    // directly.
    EXPECT_NE(std::string::npos, agent.log().back().find("\"value\":\"2\""));
    EXPECT_EQ("VSM9000 : 127.0.0.1", main->windowTitle().toStdString());
    // A box would have been shown before the control became idle.
    EXPECT_EQ(4u, responder.messages().size());

    // The script gives only the fixed start of the text. The rest depends on the folder of the
    // test program, so the whole message is compared afterwards.
    responder.answerMessage(plat::mrOk, "Cannot find the help file ");
    main->Menu("Help2")->trigger();
    EXPECT_EQ("Cannot find the help file " + QCoreApplication::applicationDirPath().toStdString() + "/VSM-9000.HLP.",
              responder.messages().back().text);
    std::string caption;
    // Has to be in place before About1 is triggered, because the form runs modally. The caption is
    // copied out while the form exists, and the click on Ok lets trigger() return.
    responder.onModal(
        [&](QWidget& w) {
            caption = w.windowTitle().toStdString();
            plat::testing::grabToPng(w, plat::testing::outputDir() + "/vsm9000-AboutForm.png");
            plat::testing::clickButton(w, "Ok");
        },
        "AboutForm");
    main->Menu("About1")->trigger();
    EXPECT_EQ("About VSM-9000 Management Module", caption);
    // Catches boxes that came up without a scripted answer at any point since the responder was
    // made.
    EXPECT_TRUE(responder.unexpected().empty());
}

} // namespace

namespace {

// Builds a chassis without an agent from pairs of slot and port count. Slots are given from 1 and
// stored from 0: {5, 12} sets present[4] and portCount[4] = 12.
modules::ChassisSlots slotsWith(std::initializer_list<std::pair<int, int>> modulesBySlot)
{
    modules::ChassisSlots chassis;
    for (auto [slot, ports] : modulesBySlot) {
        chassis.present[slot - 1] = 1;
        chassis.portCount[slot - 1] = ports;
    }
    return chassis;
}

// Looks through the children at any depth. isVisibleTo() tells whether a widget would show if the
// form did, so forms that are never shown can be tested, and a box in a hidden panel counts as
// hidden. The order is that of text, so "Panel10" would come before "Panel2".
std::vector<std::string> visible(const QWidget& form, const QString& prefix)
{
    std::vector<std::string> names;
    for (QWidget* w : form.findChildren<QWidget*>())
        if (w->objectName().startsWith(prefix) && w->isVisibleTo(&form))
            names.push_back(w->objectName().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PortFormTest, SlotPanelsAndBoxesFollowTheChassis)
{
    // Qt needs the application object before the first widget, and this test has no fixture to
    // create it.
    plat::testing::ensureApplication();
    TPortForm twoSlots(nullptr, slotsWith({{2, 16}, {5, 12}}));
    // Slot n lies on Panel(n + 2), so slots 2 and 5 give Panel4 and Panel7. Panel2 belongs to no
    // slot and is there even for an empty chassis.
    EXPECT_EQ((std::vector<std::string>{"Panel2", "Panel4", "Panel7"}), visible(twoSlots, "Panel"));
    EXPECT_TRUE(twoSlots.CheckBoxes()[16 * 4 + 11]->isVisibleTo(&twoSlots));  // slot 5 port 12
    EXPECT_FALSE(twoSlots.CheckBoxes()[16 * 4 + 12]->isVisibleTo(&twoSlots)); // slot 5 port 13
    TPortForm lastSlot(nullptr, slotsWith({{8, 2}}));
    // The box names count from 1: slot 8 begins at 16 x 7 + 1 = 113.
    EXPECT_EQ((std::vector<std::string>{"CheckBox113", "CheckBox114"}), visible(lastSlot, "CheckBox"));
    TPortForm empty(nullptr, modules::ChassisSlots{});
    EXPECT_EQ((std::vector<std::string>{"Panel2"}), visible(empty, "Panel"));
    // Eight slots of 16 boxes are made whatever the chassis holds. Empty slots are hidden, not
    // left out, so an index means the same port in any chassis.
    EXPECT_EQ(128u, empty.CheckBoxes().size());

    // A grid form hides rows and ports by slot the same way.
    plat::Form form;
    const std::vector<QCheckBox*> grid = modules::CreateChassisGrid(form.client(), 0, 0);
    modules::AdaptGridToChassis(grid, slotsWith({{8, 2}}));
    EXPECT_EQ((std::vector<std::string>{"CK_S8P1", "CK_S8P2"}), visible(form, "CK_S"));
}

TEST_F(MainTest, PortPickerBoundToABitMapRowPicksPorts)
{
    open();
    plat::Form form;
    auto* list = new plat::ListView(form.client());
    auto* picker = new TPortForm(&form, main->Slots());
    // Qt::Widget turns the picker from a window of its own into a part of the form, which also
    // owns it.
    picker->setParent(form.client(), Qt::Widget);
    EXPECT_EQ((std::vector<std::string>{"Panel2", "Panel3", "Panel6"}), visible(*picker, "Panel"));
    static devlib::OidDescriptor egress[] = {
        {"1.3.6.1.4.1.32473.11.28.2.6.1.1.1", "Index", devlib::CV_TYPE_INTEGER, devlib::CV_ACCESS_READ},
        {"1.3.6.1.4.1.32473.11.28.2.6.1.1.5", "Member", devlib::CV_TYPE_BINARY, devlib::CV_ACCESS_READWRITE},
        {}};
    auto* control = new devlib::CvSnmpOIDsListviewControl(&form, &form);
    control->Attach(list, egress, devlib::CV_MODE_TABLE, 0);
    // Column 1 is "Member" in the array above. The first box and the further ones together act as
    // one editor for the bit map.
    control->AttachEditor(1, picker->CheckBoxes()[0], picker->FurtherBoxes());
    control->Refresh(1);
    // The list has lines only after the read is done, so the selection has to wait for it.
    ASSERT_EQ(devlib::CV_STATE_DONE, control->Wait(1, 0));
    list->setSelected(list->items().item(0)); // group 1, "C0..."
    EXPECT_TRUE(picker->CheckBoxes()[0]->isChecked());
    EXPECT_TRUE(picker->CheckBoxes()[1]->isChecked());
    EXPECT_FALSE(picker->CheckBoxes()[2]->isChecked());
    plat::testing::tick(picker->CheckBoxes()[0], false);
    // Box 16 x 3 + 1 = 49 is bit 1 of byte 6, as 49 = 6 x 8 + 1, and so the 40 in the seventh byte
    // of the expected map.
    plat::testing::tick(picker->CheckBoxes()[16 * 3 + 1], true); // Slot4 Port2
    control->Apply(1, 0, 0);
    ASSERT_EQ(devlib::CV_STATE_DONE, control->Wait(1, 0)) << control->LastResult().message;
    // Read back from the agent and not from the control, so the check covers what was really
    // written. The spaces are removed so that the text is plain hex digits.
    std::string map = orvtest::snmpGetValue("1.3.6.1.4.1.32473.11.28.2.6.1.1.5.1");
    map.erase(std::remove(map.begin(), map.end(), ' '), map.end());
    EXPECT_EQ("40000000000040000000000000000000", map); // Slot1 Port2 and Slot4 Port2
}

} // namespace
