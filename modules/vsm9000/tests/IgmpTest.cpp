// The IGMP forms on the simulated chassis: the switch-wide settings, the control table's VLAN ID
// by the VLAN mode and the row it writes, the query information and the current groups on the
// chassis grid.
#include "MonitorFixture.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/vsm9000/Igmpforms.h>
#include <modules/vsm9000/Main.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/UserInput.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vsm9000::testing {
namespace {

// Prefix for the two scalars .1.1.0 (snooping) and .1.2.0 (timer) and for the control table under
// .4, whose cells are .4.1.<column>.<row index>.
const std::string kIgmp = kEnterprise + ".11.28.2.7";

// Finds the rule by the address of its editor and hands out a plain pointer. The control's rule
// set keeps ownership, so the pointer is good only while that rule exists. An editor without a
// rule gives null, which the caller must test before it reads the limits.
const devlib::EditConstraint_s* ruleOf(devlib::CvSnmpOIDsListviewControl* control, QLineEdit* edit)
{
    for (const auto& rule : control->Rules().Rules())
        if (rule->control == edit)
            return rule.get();
    return nullptr;
}

TEST_F(ChassisFormTest, IgmpSettingsReadAndWriteTheTimerAndSnooping)
{
    // A fatal failure inside open() returns only from open(). The wrapper ends the test as well,
    // so nothing below works on a window that did not start.
    ASSERT_NO_FATAL_FAILURE(open());
    // An ASSERT in the lambda leaves only the lambda. Code after the fromMenu call still runs.
    EXPECT_TRUE(fromMenu("CM_IGMPSet", "IGMP_Setting", [&](QWidget& w) {
        auto& f = dynamic_cast<TIGMP_Setting&>(w);
        // The form fills its editors from an asynchronous read, so their texts mean nothing until
        // the control is idle.
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control("Setting")->Idle(); }));
        EXPECT_EQ(1u, requests("get", kIgmp + ".1.2.0"));
        auto* timer = qobject_cast<QLineEdit*>(f.Widget("Edit_TimeOut"));
        auto* snooping = qobject_cast<QComboBox*>(f.Widget("Combo_AdminState"));
        EXPECT_EQ("300", timer->text().toStdString());
        EXPECT_EQ("disabled", snooping->currentText().toStdString());
        ASSERT_EQ(2, snooping->count());
        EXPECT_EQ("enabled", snooping->itemText(1).toStdString());
        picture(f, "IGMP_Setting");

        // An empty timer must be stopped in the form: one message, and no Set in the agent's log.
        // The valid values come afterwards, so the zero count can't be spoiled by them.
        plat::testing::type(timer, "");
        EXPECT_EQ((std::vector<std::string>{"Please Enter Age-out Timer !"}), press(f, "BT_Set"));
        EXPECT_EQ(0u, requests("set", kIgmp));
        plat::testing::type(timer, "600");
        plat::testing::choose(snooping, "enabled");
        EXPECT_TRUE(press(f, "BT_Set").empty());
        // The Set is still under way when press() returns. Only after the wait does the agent hold
        // 600 and, for "enabled", the value 3.
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control("Setting")->Idle(); }));
        EXPECT_EQ("600", snmpValue(kIgmp + ".1.2.0"));
        EXPECT_EQ("3", snmpValue(kIgmp + ".1.1.0"));
    }));
}

TEST_F(ChassisFormTest, IgmpControlTableFollowsTheVlanMode)
{
    // In mode 5 the VLAN ID is read-only with a range of 1 to 24, so two digits are enough. In
    // mode 4 it can be edited from 1 to 4094, which takes four digits.
    struct Case {
        int mode;
        bool vidReadOnly;
        int length;
        double maximum;
    } cases[] = {{5, true, 2, 24}, {4, false, 4, 4094}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is set on the agent before the window is opened, so whatever the new window
        // reads is already in this mode.
        ASSERT_EQ("ok", agent.control("set " + kEnterprise + ".11.28.2.8.1.2.0 2 " + std::to_string(c.mode)));
        // Each mode gets a fresh window. Clearing the pointer keeps the fixture from holding a
        // deleted window should open() stop early.
        delete main;
        main = nullptr;
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_TRUE(main->Menu("CM_IGMPControlTable")->isEnabled());
        EXPECT_TRUE(fromMenu("CM_IGMPControlTable", "IGMP_Ctrl_Table", [&](QWidget& w) {
            auto& f = dynamic_cast<TIGMP_Ctrl_Table&>(w);
            devlib::CvSnmpOIDsListviewControl* control = f.ListControl("Control");
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control->Idle(); }));
            EXPECT_TRUE(f.Edit_Index->isReadOnly());
            EXPECT_EQ(c.vidReadOnly, f.Edit_VID->isReadOnly());
            const devlib::EditConstraint_s* rule = ruleOf(control, f.Edit_VID);
            ASSERT_NE(nullptr, rule);
            EXPECT_EQ(1, rule->minimum);
            EXPECT_EQ(c.maximum, rule->maximum);
            EXPECT_EQ(c.length, rule->length);
            EXPECT_FALSE(f.Button("Remove")->isVisible());
            // The first read: two VLANs.
            auto* list = qobject_cast<plat::ListView*>(f.Widget("LV_IGMPCtrl"));
            ASSERT_EQ(2, list->items().count());
            EXPECT_EQ((std::vector<std::string>{"2", "5", "260", "disabled"}), itemTexts(list->items().item(1)));
            EXPECT_EQ("2", shownText(f.Widget("ST_Sample")));
            // No line chosen: the editors show no value of a line.
            for (QLineEdit* edit : {f.Edit_Index, f.Edit_VID, f.Edit_Timer})
                EXPECT_EQ("", edit->text().toStdString()) << edit->objectName().toStdString();
            // Both passes would use the same picture name, so only the mode 5 pass takes one.
            if (c.mode == 5)
                picture(f, "IGMP_Ctrl_Table");

            // The second line is row index 2: VLAN 5, timer 260, disabled. The Set further down
            // must reach exactly this row.
            list->setSelected(list->items().item(1));
            // Later checks compare against this count and not against zero, so Sets logged
            // earlier, such as those of the first pass, do no harm.
            const size_t setsBefore = requests("set", kIgmp + ".4");
            plat::testing::type(f.Edit_Timer, "");
            EXPECT_EQ((std::vector<std::string>{"Please Enter Index or VID or Age-out Timer !"}), press(f, "Set"));
            EXPECT_EQ(setsBefore, requests("set", kIgmp + ".4"));
            plat::testing::type(f.Edit_Timer, "400");
            plat::testing::tick(qobject_cast<QCheckBox*>(f.Widget("CK_Status")), true);
            EXPECT_TRUE(press(f, "Set").empty());
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control->Idle(); }));
            // The last number is the row index and the one before it the column: 3 is the timer, 4
            // the status, 2 the VLAN ID. The VLAN ID was not edited and must still be 5.
            EXPECT_EQ("400", snmpValue(kIgmp + ".4.1.3.2"));
            EXPECT_EQ("3", snmpValue(kIgmp + ".4.1.4.2"));
            EXPECT_EQ("5", snmpValue(kIgmp + ".4.1.2.2"));

            // A line chosen and deselected again takes its values out of the editors, what was
            // typed over them too: the entry is empty again, and Set writes nothing. The index
            // is read-only, so no row is named: that is the reason given.
            list->setSelected(list->items().item(1));
            plat::testing::typeText(f.Edit_Timer, "500");
            list->clearSelection();
            EXPECT_EQ("", f.Edit_Index->text().toStdString());
            EXPECT_EQ("", f.Edit_Timer->text().toStdString()); // neither the line's nor the one typed
            const size_t setsAfter = requests("set", kIgmp + ".4");
            EXPECT_TRUE(press(f, "Set").empty());
            EXPECT_EQ(devlib::CVSNMP_NO_ROW_SELECTED, control->LastResult().status);
            // Waiting before the count matters: a Set sent by mistake would have ended by then and
            // would show up in the log.
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control->Idle(); }));
            EXPECT_EQ(setsAfter, requests("set", kIgmp + ".4"));
            EXPECT_EQ("400", snmpValue(kIgmp + ".4.1.3.2"));
        }));
        // Puts row 2 back to disabled and 260, the values the next pass expects in its first read.
        // This stands outside the lambda so that it also runs when an ASSERT in there failed.
        ASSERT_EQ("ok", agent.control("set " + kIgmp + ".4.1.4.2 2 2"));
        ASSERT_EQ("ok", agent.control("set " + kIgmp + ".4.1.3.2 2 260"));
    }
}

TEST_F(ChassisFormTest, IgmpQueryAndGroupTablesAreListedWithTheMemberPorts)
{
    // Added before open(), so that start-up already finds the module. The first argument counts
    // the top panel as 1, which makes Slot3 number 4.
    addModule(4, 2, 12); // a 12-port module in Slot3
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(fromMenu("CM_IGMPQueryInfo", "IGMP_Info_Table", [&](QWidget& w) {
        auto& f = dynamic_cast<TIGMP_Info_Table&>(w);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control("Query")->Idle(); }));
        auto* list = qobject_cast<plat::ListView*>(f.Widget("LV_IGMPInfo"));
        ASSERT_EQ(2, list->items().count());
        EXPECT_EQ((std::vector<std::string>{"1", "1", "12", "3"}), itemTexts(list->items().item(0)));
        EXPECT_EQ((std::vector<std::string>{"2", "5", "7", "0"}), itemTexts(list->items().item(1)));
        picture(f, "IGMP_Info_Table");
    }));
    EXPECT_TRUE(fromMenu("CM_IGMPInformationTable", "IGMP_Table", [&](QWidget& w) {
        auto& f = dynamic_cast<TIGMP_Table&>(w);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control("Group")->Idle(); }));
        auto* list = qobject_cast<plat::ListView*>(f.Widget("LV_IGMP"));
        ASSERT_EQ(2, list->items().count());
        // The member ports are a bit map of 16 bytes, two hex digits each, with the highest bit of
        // the first byte standing for Slot1 Port1.
        EXPECT_EQ((std::vector<std::string>{"1", "224.1.1.1", "01005E010101", "C0000000000000004000000000000000", "4"}),
                  itemTexts(list->items().item(0)));
        // Slot3 holds 12 ports: 13 to 16 hidden; empty slots hidden.
        EXPECT_TRUE(f.Grid[32 + 11]->isVisibleTo(&f));
        // A box has the index 16 x (slot - 1) + (port - 1). So 32 + 12 is Slot3 Port13, the first
        // one past the module, and 16 x 5 is Slot6 Port1.
        EXPECT_FALSE(f.Grid[32 + 12]->isVisibleTo(&f));
        EXPECT_FALSE(f.Grid[16 * 5]->isVisibleTo(&f));
        // Choosing the line is what ticks the boxes from its bit map.
        list->setSelected(list->items().item(0));
        std::vector<int> ticked;
        for (size_t n = 0; n < f.Grid.size(); ++n)
            if (f.Grid[n]->isChecked())
                ticked.push_back(int(n));
        // Byte 0 is C0, binary 1100 0000, which gives boxes 0 and 1. Byte 8 is 40, binary 0100
        // 0000, which gives box 8 x 8 + 1 = 65, Slot5 Port2.
        EXPECT_EQ((std::vector<int>{0, 1, 65}), ticked);
        f.resize(660, 480);
        picture(f, "IGMP_Table");
    }));
}

} // namespace
} // namespace vsm9000::testing
