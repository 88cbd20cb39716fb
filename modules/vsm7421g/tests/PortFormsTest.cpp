// The port configuration and port control forms against the simulated switch: the list of the
// agent's ports, the link to one port's control form, its Set of all rows, the order of the storm
// threshold writes, the threshold checks, and the port lock under the switch-wide lock.
#include "SwitchFixture.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/common/tests/DesktopRun.h>
#include <modules/vsm7421g/Main.h>
#include <modules/vsm7421g/Panel.h>
#include <modules/vsm7421g/Portconfig.h>
#include <modules/vsm7421g/Portctrl.h>
#include <modules/vsm7421g/Portstatistics.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <plat/testing/UserInput.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <vector>

namespace vsm7421g::testing {
namespace {

const std::string kControl = "1.3.6.1.4.1.32473.11.24.3.2.1";
const std::string kRising5 = kControl + ".12.1.5";
const std::string kFalling5 = kControl + ".13.1.5";
const std::string kLockTable = "1.3.6.1.4.1.32473.11.24.1.2.4.0";

using PortFormsTest = SwitchTest;

plat::ListItem* rowOf(plat::ListView* list, const std::string& module, const std::string& port)
{
    for (int i = 0; i < list->items().count(); ++i) {
        plat::ListItem* item = list->items()[i];
        if (item->caption() == module && item->subItem(0) == port)
            return item;
    }
    return nullptr;
}

TEST_F(PortFormsTest, TheListShowsEveryPortOrTheOneSelectedOnThePanel)
{
    ASSERT_TRUE(open());
    {
        TPortConfigForm config(nullptr);
        EXPECT_EQ("Port Configuration", config.caption());
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return config.PortInfo->Idle(); }));
        plat::ListView* list = config.PortInfo->List();
        EXPECT_EQ(24, list->items().count());
        ASSERT_NE(nullptr, rowOf(list, "Slot1", "2"));
        EXPECT_EQ("Fiber-SC", rowOf(list, "Slot1", "2")->subItem(1));
        EXPECT_EQ("24", qobject_cast<QLabel*>(config.Built.widget("ST_Count"))->text().toStdString());
        config.show();
        EXPECT_TRUE(plat::testing::grabToPng(config, plat::testing::outputDir() + "/vsm7421g-PortConfigForm.png"));
    }
    // A double-click on port 5 opens the form on that port alone.
    plat::testing::ScriptedResponder r;
    int rows = -1;
    std::string module, port;
    r.onModal(
        [&](QWidget& w) {
            auto& config = dynamic_cast<TPortConfigForm&>(w);
            plat::testing::processEventsUntil([&] { return config.PortInfo->Idle(); });
            plat::ListView* list = config.PortInfo->List();
            rows = list->items().count();
            if (rows == 1) {
                module = list->items()[0]->caption();
                port = list->items()[0]->subItem(0);
            }
            config.setModalResult(plat::mrOk);
        },
        "PortConfigForm");
    form->Panel->SB_Uplink1DblClick(form->Panel->Button("SB_M1P5"));
    EXPECT_EQ(1, rows);
    EXPECT_EQ("Base", module);
    EXPECT_EQ("5", port);
    EXPECT_TRUE(form->Panel->Button("SB_M1P5")->Down());
}

TEST_F(PortFormsTest, ControlShowsThePortAndSetWritesAllElevenRows)
{
    ASSERT_TRUE(open());
    ASSERT_EQ("ok", agent->control("set " + kControl + ".9.1.5 2 3")); // force-low-priority
    TPortConfigForm config(nullptr);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return config.PortInfo->Idle(); }));
    plat::ListItem* row = rowOf(config.PortInfo->List(), "Base", "5");
    ASSERT_NE(nullptr, row);
    row->setSelected(true);
    const size_t setsBefore = requestsWith(*agent, "set", kControl).size();

    plat::testing::ScriptedResponder r;
    std::string moduleShown, portShown, priority, rising;
    r.onModal(
        [&](QWidget& w) {
            auto& ctrl = dynamic_cast<TPortControlForm&>(w);
            plat::testing::processEventsUntil([&] { return ctrl.PortControl->Idle(); });
            moduleShown = ctrl.ST_ModuleNo->text().toStdString();
            portShown = ctrl.ST_PortNo->text().toStdString();
            priority = qobject_cast<QComboBox*>(ctrl.Built.widget("CB_Priority"))->currentText().toStdString();
            rising = ctrl.ED_BroadcastRisingThreshold->text().toStdString();
            // Port disabled, flow control off; the rest as read.
            plat::testing::tick(qobject_cast<QCheckBox*>(ctrl.Built.widget("CK_Port")), false);
            plat::testing::tick(qobject_cast<QCheckBox*>(ctrl.Built.widget("CK_FDXFlowControl")), false);
            plat::testing::clickButton(*ctrl.client(), "Set");
            plat::testing::processEventsUntil([&] { return ctrl.PortControl->Idle(); });
            w.grab().save(QString::fromStdString(plat::testing::outputDir() + "/vsm7421g-PortControlForm.png"));
            ctrl.setModalResult(plat::mrOk);
        },
        "PortControlForm");
    ASSERT_TRUE(plat::testing::clickButton(*config.client(), "Control..."));
    EXPECT_TRUE(r.unexpected().empty());
    EXPECT_EQ("Base", moduleShown);
    EXPECT_EQ("5", portShown);
    EXPECT_EQ("force-low-priority", priority);
    EXPECT_EQ("500", rising);

    // Eleven Sets of one varbind each, in row order, each read back.
    std::vector<std::string> sets = requestsWith(*agent, "set", kControl);
    ASSERT_EQ(setsBefore + 11, sets.size());
    const int columns[] = {3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15};
    for (size_t i = 0; i < 11; ++i) {
        const std::string& pdu = sets[setsBefore + i];
        const std::string oid = kControl + "." + std::to_string(columns[i]) + ".1.5";
        EXPECT_NE(std::string::npos, pdu.find("\"oid\":\"" + oid + "\"")) << pdu;
        EXPECT_EQ(pdu.find("\"oid\""), pdu.rfind("\"oid\"")) << "one varbind: " << pdu;
    }
    const std::pair<int, std::string> expected[] = {{3, "2"}, {4, "2"},    {5, "2"},    {6, "2"},  {7, "3"}, {8, "2"},
                                                    {9, "3"}, {12, "500"}, {13, "100"}, {14, "2"}, {15, "2"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(value, snmpValue(kControl + "." + std::to_string(column) + ".1.5")) << column;
}

// The port control form on port 5 as the link leaves it.
class PortControlTest : public SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        ASSERT_TRUE(open());
        ctrl = std::make_unique<TPortControlForm>(nullptr);
        ctrl->PortControl->SetSubIndex("1.5");
    }
    void TearDown() override
    {
        ctrl.reset();
        SwitchTest::TearDown();
    }
    void storeThresholds(const std::string& rising, const std::string& falling)
    {
        ASSERT_EQ("ok", agent->control("set " + kRising5 + " 2 " + rising));
        ASSERT_EQ("ok", agent->control("set " + kFalling5 + " 2 " + falling));
        ctrl->BT_RefreshClick();
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return ctrl->PortControl->Idle(); }));
        ASSERT_EQ(rising, ctrl->ED_BroadcastRisingThreshold->text().toStdString());
    }
    // Types into the edit and leaves it, as a user moving on does.
    void type(QLineEdit* edit, const std::string& text)
    {
        plat::testing::enter(edit);
        plat::testing::typeText(edit, text);
        plat::testing::leave(edit);
    }
    void set()
    {
        ctrl->BT_SetClick();
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return ctrl->PortControl->Idle(); }));
    }
    // Positions of the Sets of the two thresholds in the log (from `from`), -1 when absent.
    std::pair<int, int> thresholdSets(size_t from)
    {
        const auto sets = requestsWith(*agent, "set", kControl);
        int rising = -1, falling = -1;
        for (size_t i = from; i < sets.size(); ++i) {
            if (sets[i].find(kRising5) != std::string::npos)
                rising = int(i);
            if (sets[i].find(kFalling5) != std::string::npos)
                falling = int(i);
        }
        return {rising, falling};
    }
    std::unique_ptr<TPortControlForm> ctrl;
};

TEST_F(PortControlTest, ThresholdsGoOutInTheOrderTheSwitchAccepts)
{
    // Stored 1000 / 500, new 400 / 300: falling first.
    storeThresholds("1000", "500");
    size_t from = requestsWith(*agent, "set", kControl).size();
    type(ctrl->ED_BroadcastFailingThreshold, "300");
    type(ctrl->ED_BroadcastRisingThreshold, "400");
    set();
    auto [rising, falling] = thresholdSets(from);
    ASSERT_GE(falling, 0);
    ASSERT_GE(rising, 0);
    EXPECT_LT(falling, rising);
    EXPECT_EQ("400", snmpValue(kRising5));
    EXPECT_EQ("300", snmpValue(kFalling5));
    EXPECT_EQ(from + 11, requestsWith(*agent, "set", kControl).size());
    EXPECT_NE(std::string::npos, ctrl->Built.widget("Memo_PortControl")
                                     ->property("plainText")
                                     .toString()
                                     .toStdString()
                                     .find("Set:Ok!.Request:Port Control."));

    // Stored falling 500, new 800 / 600: row order.
    storeThresholds("1000", "500");
    from = requestsWith(*agent, "set", kControl).size();
    type(ctrl->ED_BroadcastRisingThreshold, "800");
    type(ctrl->ED_BroadcastFailingThreshold, "600");
    set();
    std::tie(rising, falling) = thresholdSets(from);
    ASSERT_GE(falling, 0);
    EXPECT_LT(rising, falling);
    EXPECT_EQ("800", snmpValue(kRising5));
    EXPECT_EQ("600", snmpValue(kFalling5));
}

// A threshold the switch refuses in a falling-first write is named as the window labels it, as
// the same refusal in the row order is.
TEST_F(PortControlTest, ARefusedThresholdIsNamedAsTheWindowLabelsIt)
{
    struct Case {
        const char* rising;
        const char* falling;
    } cases[] = {{"400", "300"}, {"800", "600"}}; // falling first, then row order
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rising);
        storeThresholds("1000", "500");
        type(ctrl->ED_BroadcastFailingThreshold, c.falling);
        type(ctrl->ED_BroadcastRisingThreshold, c.rising);
        ASSERT_EQ("ok", agent->control("error " + kFalling5 + " 3"));
        set();
        ASSERT_EQ("ok", agent->control("error off"));
        const std::string memo = ctrl->Built.widget("Memo_PortControl")->property("plainText").toString().toStdString();
        const std::string last = memo.substr(memo.rfind("Set:"));
        EXPECT_EQ(0u, last.rfind("Set:Bad value in field(Broadcast Strom Falling Threshold)!", 0)) << memo;
    }
}

TEST_F(PortControlTest, ThresholdEditsRefuseWhatTheSwitchWouldNot)
{
    storeThresholds("1000", "500");
    const size_t from = requestsWith(*agent, "set", kControl).size();
    {
        // Falling not below rising: the message, and the edit left gets its text back.
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Rising Threshold must be larger than Falling Threshold!");
        type(ctrl->ED_BroadcastFailingThreshold, "1000");
        EXPECT_EQ(0, r.pending());
        EXPECT_EQ("500", ctrl->ED_BroadcastFailingThreshold->text().toStdString());
        r.answerMessage(plat::mrOk, "Rising Threshold must be larger than Falling Threshold!");
        type(ctrl->ED_BroadcastRisingThreshold, "200");
        EXPECT_EQ(0, r.pending());
        EXPECT_EQ("1000", ctrl->ED_BroadcastRisingThreshold->text().toStdString());
    }
    {
        // Out of range: the range message and the old text.
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Please enter a number between 1 and 1488000.");
        type(ctrl->ED_BroadcastRisingThreshold, "1488001");
        EXPECT_EQ(0, r.pending());
        EXPECT_EQ("1000", ctrl->ED_BroadcastRisingThreshold->text().toStdString());
        // Empty: Set refuses, nothing is sent.
        r.answerMessage(plat::mrOk, "Please enter a number between 1 and 1488000.");
        plat::testing::typeText(ctrl->ED_BroadcastRisingThreshold, "");
        ctrl->BT_SetClick();
        EXPECT_EQ(0, r.pending());
        EXPECT_TRUE(r.unexpected().empty());
    }
    EXPECT_EQ(from, requestsWith(*agent, "set", kControl).size());
}

// A user moving from one threshold edit to the other with a pair in the wrong order sees one box:
// the box taking the focus from the edit moved to is no leaving of that edit.
TEST_F(PortControlTest, ABadPairShowsOneBoxWhenTheUserMovesToTheOtherEdit)
{
    storeThresholds("1000", "500");
    ctrl->show();
    QApplication::setActiveWindow(ctrl.get());
    ctrl->ED_BroadcastRisingThreshold->setFocus(Qt::MouseFocusReason);
    plat::testing::processEvents(10);
    ASSERT_TRUE(ctrl->ED_BroadcastRisingThreshold->hasFocus());
    plat::testing::typeText(ctrl->ED_BroadcastRisingThreshold, "200");
    // The boxes as shown, each closed with its button by the user.
    std::vector<std::string> boxes;
    plat::DialogHooks hooks;
    hooks.modalShown = [&](QWidget& w) {
        if (auto* box = qobject_cast<QMessageBox*>(&w)) {
            boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
        }
    };
    const plat::DialogHooks before = plat::setDialogHooks(hooks);
    ctrl->ED_BroadcastFailingThreshold->setFocus(Qt::TabFocusReason);
    plat::testing::processEvents(50);
    plat::setDialogHooks(before);
    EXPECT_EQ(std::vector<std::string>{"Rising Threshold must be larger than Falling Threshold!"}, boxes);
    EXPECT_EQ("1000", ctrl->ED_BroadcastRisingThreshold->text().toStdString());
    EXPECT_EQ("500", ctrl->ED_BroadcastFailingThreshold->text().toStdString());
    ctrl->hide();
}

TEST_F(PortControlTest, PortLockFollowsTheSwitchWideLock)
{
    ASSERT_EQ("ok", agent->control("set " + kLockTable + " 2 3"));
    const size_t reads = requestsWith(*agent, "get", kLockTable).size();
    ctrl->FormCreate(); // as the link runs it before showing the form
    EXPECT_FALSE(ctrl->CK_PortLock->isEnabled());
    EXPECT_EQ(reads + 1, requestsWith(*agent, "get", kLockTable).size());
    ASSERT_EQ("ok", agent->control("set " + kLockTable + " 2 2"));
    ctrl->BT_RefreshClick();
    EXPECT_TRUE(ctrl->CK_PortLock->isEnabled());
    // Unreadable: the lock stays available.
    ASSERT_EQ("ok", agent->control("set " + kLockTable + " 2 3"));
    ASSERT_EQ("ok", agent->control("error " + kLockTable + " 5"));
    ctrl->FormCreate();
    EXPECT_TRUE(ctrl->CK_PortLock->isEnabled());
}

// Under a window manager (openbox on an X server of the test's own), Port Configuration and the
// statistics windows open inside the screen, clear of the main window's title and menu bar (the
// main window where it starts); each statistics window opened while Port Configuration is open
// leaves its title bar in sight: run in a child by PortWindows.UnderAWindowManager.
TEST_F(PortFormsTest, WindowsOpenInsideTheScreenUnderAWindowManager)
{
    if (!modules::testing::OnDesktopChild())
        GTEST_SKIP() << "runs on the X server of PortWindows.UnderAWindowManager";
    ASSERT_TRUE(plat::testing::waitForWindowManager());
    ASSERT_TRUE(open());
    ASSERT_TRUE(plat::testing::waitForPlacement(*form));
    std::vector<std::unique_ptr<plat::Form>> windows;
    windows.push_back(std::make_unique<TPortConfigForm>(nullptr));
    windows.push_back(std::make_unique<TPortTrafficForm>(nullptr, 2, 2));
    windows.push_back(std::make_unique<TPortPacketForm>(nullptr, 2, 2));
    windows.push_back(std::make_unique<TPortErrorForm>(nullptr, 2, 2));
    for (auto& w : windows) {
        SCOPED_TRACE(w->caption());
        w->showForm();
        EXPECT_TRUE(plat::testing::waitForPlacement(*w));
        EXPECT_EQ("", plat::testing::placementFault(*w));
        if (w != windows.front())
            w->closeForm();
    }
    windows.front()->closeForm();
    EXPECT_EQ("", plat::testing::placementFault(*form));
}

} // namespace

TEST(PortWindows, UnderAWindowManager)
{
    modules::testing::ExpectPassesOnDesktop("vsm7421g", "PortFormsTest.WindowsOpenInsideTheScreenUnderAWindowManager");
}

} // namespace vsm7421g::testing
