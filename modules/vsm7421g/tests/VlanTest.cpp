// The VLAN forms against the simulated switch: every form's first reads and values, the writes of
// each writing form read back with snmpget, the VLAN mode change with its restart and the menus,
// the port bit maps, and the input rules that refuse and send nothing.
#include "VlanFixture.h"

#include <devlib/controls/CvSnmpOIDsChartControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/common/tests/ListFormCases.h>
#include <modules/vsm7421g/Forwarding.h>
#include <modules/vsm7421g/Macvlan.h>
#include <modules/vsm7421g/Main.h>
#include <modules/vsm7421g/Portstatistics.h>
#include <modules/vsm7421g/Portvlan.h>
#include <modules/vsm7421g/Q802vlan.h>
#include <modules/vsm7421g/Vlanmode.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <cctype>

namespace vsm7421g::testing {
namespace {

const std::string kVlanGroup = kVlan;

bool idle(devlib::CvSnmpOIDsControl* c)
{
    return plat::testing::processEventsUntil([&] { return c->Idle(); });
}

// Types into the edit and leaves it, as a user moving on does.
void type(QWidget* edit, const std::string& text)
{
    ASSERT_NE(nullptr, qobject_cast<QLineEdit*>(edit));
    plat::testing::typeInto(edit, text);
}

// snmpget of an octet string as hex digits.
std::string hexValue(const std::string& oid)
{
    std::string hex;
    for (char c : snmpValue(oid))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
    return hex;
}

bool click(const modules::BuiltForm& built, const std::string& name)
{
    auto* b = qobject_cast<QAbstractButton*>(built.widget(name));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

using vsm7421g::testing::text;

std::string text(const modules::BuiltForm& built, const std::string& name)
{
    return text(built.widget(name));
}

// ------------------------------------------------------------------ first reads

// Each form opened from the menu of its mode reads its table and shows the data file's values.
TEST_F(VlanTest, EveryFormShowsTheAgentsValues)
{
    struct Case {
        int mode;
        const char* menu;
        const char* form;
        std::string requested; // the first column the form asks for
        std::function<void(QWidget&)> check;
    };
    auto listShows = [](const char* control, std::vector<std::string> row) {
        return [control, row](QWidget& w) {
            auto* f = dynamic_cast<plat::Form*>(&w);
            auto* lv = f->findChild<devlib::CvSnmpOIDsListviewControl*>(control);
            ASSERT_NE(nullptr, lv) << control;
            ASSERT_TRUE(idle(lv));
            plat::ListItem* item = itemWith(lv->List(), row[0]);
            ASSERT_NE(nullptr, item) << row[0];
            EXPECT_EQ(row, itemTexts(item));
        };
    };
    const Case cases[] = {
        {2, "CM_VLANModeSetting", "VLANModeForm", kVlanGroup + ".2.0",
         [](QWidget& w) {
             auto& f = dynamic_cast<TVLANModeForm&>(w);
             EXPECT_EQ("disabled", text(f.Built, "ST_CurrentVLANMode"));
             EXPECT_EQ("disabled", text(f.Built, "CB_RestartVLANMode"));
             EXPECT_EQ("1", text(f.Built, "ED_ManagementVLANID"));
         }},
        {3, "CM_MACBasedVLANs", "MACVLANForm", kVlanGroup + ".4.2.1.1",
         listShows("Domains", {"sales", "2", "enabled"})},
        {4, "CM_IEEE8021QVLANs", "Q802VLANForm", kVlanGroup + ".7.4.3.1.1",
         listShows("Vlans", {"5", "engineering-building4-floor2", "F0000000", "00000300", "70000000", "valid"})},
        {5, "CM_PortBasedVLANs", "PortVLANForm", kVlanGroup + ".5.2.1.1",
         listShows("DefaultPortVLAN", {"2", "Default VLAN 2", "00003FC0", "8"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_TRUE(openInMode(c.mode));
        EXPECT_TRUE(form->Menu(c.menu)->isEnabled());
        const size_t before = requestsWith(*agent, c.mode == 2 ? "get" : "getnext", c.requested).size();
        EXPECT_TRUE(fromMenu(c.menu, c.form, [&](QWidget& w) {
            c.check(w);
            picture(w, w.objectName().toStdString());
        }));
        EXPECT_LT(before, requestsWith(*agent, c.mode == 2 ? "get" : "getnext", c.requested).size());
        delete form;
        form = nullptr;
    }
}

// ------------------------------------------------------------------ mode setting

TEST_F(VlanTest, ModeSettingLimitsTheVlanIdByTheRestartMode)
{
    ASSERT_TRUE(open());
    TVLANModeForm f(nullptr, form);
    ASSERT_TRUE(idle(f.VlanMode));
    struct Case {
        const char* mode;
        bool enabled;
        const char* typed;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"Port-Based", true, "12", ""},
        {"Port-Based", true, "13", "Please enter a number between 1 and 12."},
        {"IEEE 802.1Q", true, "4094", ""},
        {"IEEE 802.1Q", true, "4095", "Please enter a number between 1 and 4094."},
        {"IEEE 802.1Q", true, "0", "Please enter a number between 1 and 4094."},
        {"disabled", false, nullptr, nullptr},
        {"MAC-Based-Broadcast-Domain", false, nullptr, nullptr},
    };
    const size_t sets = requestsWith(*agent, "set", kVlanGroup).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + (c.typed ? c.typed : ""));
        plat::testing::choose(f.CB_RestartVLANMode, c.mode);
        EXPECT_EQ(c.enabled, f.ED_ManagementVLANID->isEnabled());
        if (!c.typed)
            continue;
        type(f.ED_ManagementVLANID, "7");
        plat::testing::ScriptedResponder r;
        if (*c.refusal)
            r.answerMessage(plat::mrOk, c.refusal);
        type(f.ED_ManagementVLANID, c.typed);
        EXPECT_EQ(0, r.pending());
        EXPECT_TRUE(r.unexpected().empty());
        // A refused number gives the last accepted text back.
        EXPECT_EQ(*c.refusal ? "7" : c.typed, f.ED_ManagementVLANID->text().toStdString());
    }
    // Four digits at most while typing in 802.1Q mode, two in port-based mode.
    plat::testing::choose(f.CB_RestartVLANMode, "Port-Based");
    plat::testing::typeText(f.ED_ManagementVLANID, "123");
    EXPECT_LE(f.ED_ManagementVLANID->text().size(), 2);
    EXPECT_EQ(sets, requestsWith(*agent, "set", kVlanGroup).size());
}

TEST_F(VlanTest, ModeChangeRestartsTheSwitchAndTheMenusFollow)
{
    ASSERT_TRUE(open());
    EXPECT_FALSE(form->Menu("CM_IEEE8021QVLANs")->isEnabled());
    EXPECT_TRUE(form->Menu("CM_Forwarding")->isEnabled());
    bool waitBox = false;
    std::chrono::steady_clock::duration waited{}, waitedOwn{};
    EXPECT_TRUE(fromMenu("CM_VLANModeSetting", "VLANModeForm", [&](QWidget& w) {
        auto& f = dynamic_cast<TVLANModeForm&>(w);
        plat::testing::choose(f.CB_RestartVLANMode, "IEEE 802.1Q");
        type(f.ED_ManagementVLANID, "10");
        plat::testing::ScriptedResponder r;
        r.onModal([&](QWidget& box) { waitBox = box.windowTitle() == "Rebooting system"; });
        const auto started = std::chrono::steady_clock::now();
        const orvtest::ThreadClock own; // its own waits: a busy machine does not stretch them
        ASSERT_TRUE(click(f.Built, "BT_Set"));
        waited = std::chrono::steady_clock::now() - started;
        waitedOwn = own.waited();
        EXPECT_TRUE(r.unexpected().empty());
        // The form shows what the switch answered after its restart.
        EXPECT_EQ("IEEE 802.1Q", text(f.Built, "ST_CurrentVLANMode"));
    }));
    EXPECT_TRUE(waitBox);
    // One Set with both objects.
    const auto sets = requestsWith(*agent, "set", kVlanGroup);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NE(std::string::npos, sets[0].find("\"oid\":\"" + kVlanGroup + ".3.0\""));
    EXPECT_EQ("4", lastSetValue(*agent, kVlanGroup + ".1.0"));
    EXPECT_EQ("10", lastSetValue(*agent, kVlanGroup + ".3.0"));
    // The agent was silent for 6 s; the box closed at its first answer, a tick (2 s) later at most.
    EXPECT_GE(waited, 6s);
    EXPECT_LT(waitedOwn, 12s);
    EXPECT_EQ("4", snmpValue(kVlanGroup + ".2.0"));
    EXPECT_EQ("10", snmpValue(kVlanGroup + ".3.0"));
    EXPECT_TRUE(form->Menu("CM_IEEE8021QVLANs")->isEnabled());
    EXPECT_FALSE(form->Menu("CM_PortBasedVLANs")->isEnabled());
    EXPECT_FALSE(form->Menu("CM_Forwarding")->isEnabled());
    EXPECT_FALSE(form->Menu("CM_MACFiltering")->isEnabled());
    EXPECT_EQ("VSM7421G : 127.0.0.1", form->caption());
}

TEST_F(VlanTest, ARefusedModeChangeSaysSoAndWaitsForNothing)
{
    ASSERT_TRUE(open());
    TVLANModeForm f(nullptr, form);
    ASSERT_TRUE(idle(f.VlanMode));
    ASSERT_EQ("ok", agent->control("error " + kVlanGroup + ".1.0 5"));
    plat::testing::choose(f.CB_RestartVLANMode, "Port-Based");
    type(f.ED_ManagementVLANID, "3");
    plat::testing::ScriptedResponder r; // a wait box would be unexpected
    // Its own waits, which a busy machine does not stretch.
    const orvtest::ThreadClock own;
    f.BT_SetClick();
    EXPECT_LT(own.waited(), 5s);
    EXPECT_TRUE(r.unexpected().empty());
    const std::string memo = text(f.Built, "Memo_VLANMode");
    EXPECT_NE(std::string::npos, memo.find("Set:General error!.Request:Mode.")) << memo;
    EXPECT_EQ("2", snmpValue(kVlanGroup + ".2.0"));
    EXPECT_EQ(1u, requestsWith(*agent, "set", kVlanGroup).size());
}

// ------------------------------------------------------------------ MAC-based domains

TEST_F(VlanTest, MacBasedDomainsAndTheirMembers)
{
    ASSERT_TRUE(openInMode(3));
    TMACVLANForm f(nullptr);
    ASSERT_TRUE(idle(f.Domains));
    QWidget* member = f.Built.widget("BT_Member");
    EXPECT_FALSE(member->isEnabled());

    // A new domain: its name is the instance; Add/Update writes "enabled", Delete "disabled".
    const std::string abc = kVlanGroup + ".4.2.1.3.3.97.98.99";
    type(f.Built.widget("ED_VLANDomain"), "abc");
    ASSERT_TRUE(click(f.Built, "BT_AddUpdate"));
    ASSERT_TRUE(idle(f.Domains));
    EXPECT_EQ("3", lastSetValue(*agent, abc));
    EXPECT_EQ("3", snmpValue(abc));
    ASSERT_TRUE(click(f.Built, "BT_Delete"));
    ASSERT_TRUE(idle(f.Domains));
    EXPECT_EQ("2", lastSetValue(*agent, abc));
    EXPECT_EQ("", snmpValue(abc)); // the switch dropped the entry

    // "Member..." for "sales" lists that domain's members only and adds to it.
    plat::ListItem* sales = itemWith(f.Domains->List(), "sales");
    ASSERT_NE(nullptr, sales);
    sales->setSelected(true);
    EXPECT_TRUE(member->isEnabled());
    const std::string mac = "0.160.201.0.0.9";
    EXPECT_TRUE(fromButton(*f.client(), "Member...", "MACVLANMemberForm", [&](QWidget& w) {
        auto& m = dynamic_cast<TMACVLANMemberForm&>(w);
        ASSERT_TRUE(idle(m.Members));
        EXPECT_EQ("sales", m.ST_VLANDomain->text().toStdString());
        ASSERT_EQ(2, m.Members->List()->items().count());
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ("sales", m.Members->List()->items()[i]->subItem(0));
        EXPECT_EQ("2", text(m.Built, "ST_Count"));
        // A MAC address of another length is refused and nothing is sent.
        const size_t sets = requestsWith(*agent, "set", kVlanGroup).size();
        {
            plat::testing::ScriptedResponder r;
            r.answerMessage(plat::mrOk, "Please enter a string whose length is 12.");
            type(m.Built.widget("ED_MACAddress"), "00A0C9");
            EXPECT_EQ(0, r.pending());
        }
        EXPECT_EQ(sets, requestsWith(*agent, "set", kVlanGroup).size());
        type(m.Built.widget("ED_MACAddress"), "00A0C9000009");
        ASSERT_TRUE(click(m.Built, "BT_AddUpdate"));
        ASSERT_TRUE(idle(m.Members));
        picture(w, "MACVLANMemberForm");
    }));
    EXPECT_EQ("\"sales\"", snmpValue(kVlanGroup + ".4.4.1.2." + mac));
    EXPECT_EQ("3", snmpValue(kVlanGroup + ".4.4.1.3." + mac));
}

// ------------------------------------------------------------------ 802.1Q

TEST_F(VlanTest, Ieee8021qVlanWithItsPortSets)
{
    ASSERT_TRUE(openInMode(4));
    TQ802VLANForm f(nullptr, form);
    ASSERT_TRUE(idle(f.Vlans));
    // Slot 2 holds no ports on this switch: its boxes are hidden.
    for (auto* boxes : {&f.EgressBoxes, &f.ForbiddenBoxes, &f.UntaggedBoxes}) {
        ASSERT_EQ(26u, boxes->size());
        EXPECT_FALSE((*boxes)[23]->isHidden());
        EXPECT_TRUE((*boxes)[24]->isHidden());
        EXPECT_TRUE((*boxes)[25]->isHidden());
    }
    EXPECT_EQ("CK_EngressSlot1P2", f.EgressBoxes[23]->objectName().toStdString());
    // The VLAN's tables open once a VLAN is selected.
    EXPECT_FALSE(f.Built.widget("BT_Forwarding")->isEnabled());
    EXPECT_FALSE(f.Built.widget("BT_MACFiltering")->isEnabled());

    // Selecting VLAN 5 ticks its sets.
    itemWith(f.Vlans->List(), "engineering-building4-floor2")->setSelected(true);
    EXPECT_EQ("5", text(f.Built, "ED_VLANID"));
    for (int n = 0; n < 26; ++n)
        EXPECT_EQ(n < 4, f.EgressBoxes[size_t(n)]->isChecked()) << n;
    EXPECT_TRUE(f.ForbiddenBoxes[22]->isChecked());

    // VLAN 9: egress port 1 and slot 1 port 2, port 1 also forbidden: sent as entered.
    type(f.Built.widget("ED_VLANID"), "9");
    type(f.Built.widget("ED_VLANName"), "lab9");
    for (QCheckBox* b : f.EgressBoxes)
        plat::testing::tick(b, false);
    for (QCheckBox* b : f.ForbiddenBoxes)
        plat::testing::tick(b, false);
    for (QCheckBox* b : f.UntaggedBoxes)
        plat::testing::tick(b, false);
    plat::testing::tick(f.EgressBoxes[0], true);
    plat::testing::tick(f.EgressBoxes[23], true);
    plat::testing::tick(f.ForbiddenBoxes[0], true);
    plat::testing::tick(f.UntaggedBoxes[1], true);
    ASSERT_TRUE(click(f.Built, "BT_AddUpdate"));
    ASSERT_TRUE(idle(f.Vlans));
    const std::string entry = kVlanGroup + ".7.4.3.1.";
    EXPECT_EQ("\"lab9\"", snmpValue(entry + "1.9"));
    EXPECT_EQ("80000100", hexValue(entry + "2.9"));
    EXPECT_EQ("80000000", hexValue(entry + "3.9"));
    EXPECT_EQ("40000000", hexValue(entry + "4.9"));
    EXPECT_EQ("3", snmpValue(entry + "5.9"));
    ASSERT_NE(nullptr, itemWith(f.Vlans->List(), "lab9"));
    f.show();
    picture(f, "Q802VLANForm");

    itemWith(f.Vlans->List(), "lab9")->setSelected(true);
    ASSERT_TRUE(click(f.Built, "BT_Delete"));
    ASSERT_TRUE(idle(f.Vlans));
    EXPECT_EQ("2", lastSetValue(*agent, entry + "5.9"));
    EXPECT_EQ(nullptr, itemWith(f.Vlans->List(), "lab9"));
}

// The list read again holds no current line: End chooses the last VLAN, so that Delete then
// takes that one, never DEFAULT_VLAN, the first.
TEST_F(VlanTest, EndWithNoCurrentLineChoosesTheLastVlan)
{
    ASSERT_TRUE(openInMode(4));
    TQ802VLANForm f(nullptr, form);
    f.show();
    ASSERT_TRUE(idle(f.Vlans));
    plat::ListView* list = f.Vlans->List();
    const int count = list->items().count();
    ASSERT_GE(count, 2);
    ASSERT_EQ("1", list->items().item(0)->caption());
    QTreeView* rows = list->reportView();
    rows->setFocus();
    ASSERT_TRUE(click(f.Built, "BT_Refresh"));
    ASSERT_TRUE(idle(f.Vlans));
    ASSERT_FALSE(rows->currentIndex().isValid());
    QTest::keyClick(rows, Qt::Key_End);
    plat::ListItem* last = list->items().item(count - 1);
    ASSERT_EQ(last, list->selected());
    const std::string id = last->caption();
    EXPECT_EQ(id, text(f.Built, "ED_VLANID"));
    const size_t before = requestsWith(*agent, "set", kVlanGroup + ".7.4.3.1.5.1").size();
    ASSERT_TRUE(click(f.Built, "BT_Delete"));
    ASSERT_TRUE(idle(f.Vlans));
    EXPECT_EQ(before, requestsWith(*agent, "set", kVlanGroup + ".7.4.3.1.5.1").size());
    EXPECT_EQ("2", lastSetValue(*agent, kVlanGroup + ".7.4.3.1.5." + id));
}

// A VLAN ID typed over the chosen VLAN names a new VLAN: it takes the name typed for it and none
// of the chosen VLAN's port sets. It is created whole: its port sets, left clear on every page,
// go as no port, and the memo names no field.
TEST_F(VlanTest, ANewVlanTypedOverAChosenOneTakesNoneOfItsPorts)
{
    ASSERT_TRUE(openInMode(4));
    TQ802VLANForm f(nullptr, form);
    ASSERT_TRUE(idle(f.Vlans));
    itemWith(f.Vlans->List(), "engineering-building4-floor2")->setSelected(true);
    ASSERT_TRUE(f.EgressBoxes[0]->isChecked());
    ASSERT_TRUE(f.ForbiddenBoxes[22]->isChecked());
    type(f.Built.widget("ED_VLANID"), "11");
    type(f.Built.widget("ED_VLANName"), "lab11");
    EXPECT_FALSE(f.EgressBoxes[0]->isChecked());
    EXPECT_FALSE(f.ForbiddenBoxes[22]->isChecked());
    const size_t before = requestsWith(*agent, "set", kVlanGroup + ".7.4.3.1.").size();
    ASSERT_TRUE(click(f.Built, "BT_AddUpdate"));
    ASSERT_TRUE(idle(f.Vlans));
    const std::vector<std::string> sets = requestsWith(*agent, "set", kVlanGroup + ".7.4.3.1.");
    ASSERT_EQ(before + 1, sets.size());
    const std::string entry = kVlanGroup + ".7.4.3.1.";
    EXPECT_NE(std::string::npos, sets.back().find(entry + "1.11\""));
    EXPECT_NE(std::string::npos, sets.back().find(entry + "5.11\""));
    for (const char* column : {"2.", "3.", "4."})
        EXPECT_NE(std::string::npos, sets.back().find(entry + column + "11\",\"type\":4,\"value\":\"\\u0000"))
            << column << sets.back();
    EXPECT_EQ("00000000", hexValue(entry + "2.11"));
    EXPECT_EQ(std::string::npos, text(f.Built, "Memo_Q802VLAN").find("field(")) << text(f.Built, "Memo_Q802VLAN");
}

TEST_F(VlanTest, VlanPortSettingsAndTheMulticastTable)
{
    ASSERT_TRUE(openInMode(4));
    TQ802VLANForm q(nullptr, form);
    ASSERT_TRUE(idle(q.Vlans));
    EXPECT_TRUE(fromButton(*q.client(), "Port Setting...", "VLANPortForm", [&](QWidget& w) {
        auto& f = dynamic_cast<TVLANPortForm&>(w);
        auto* pages = qobject_cast<QTabWidget*>(f.Built.widget("PageControl"));
        // GMRP switch: read, set.
        ASSERT_TRUE(idle(f.GMRPSwitch));
        EXPECT_EQ("disabled", text(f.Built, "CB_GMRPSwitch"));
        plat::testing::choose(qobject_cast<QComboBox*>(f.Built.widget("CB_GMRPSwitch")), "enabled");
        ASSERT_TRUE(click(f.Built, "BT_GMRPSwitchSet"));
        ASSERT_TRUE(idle(f.GMRPSwitch));
        EXPECT_EQ("1", snmpValue(kVlanGroup + ".6.1.3.0"));

        // GMRP per port: the selected port's status.
        const size_t gmrpReads = requestsWith(*agent, "getnext", kVlanGroup + ".6.4.1.1.1").size();
        pages->setCurrentIndex(1);
        ASSERT_TRUE(idle(f.GMRPControl));
        EXPECT_LT(gmrpReads, requestsWith(*agent, "getnext", kVlanGroup + ".6.4.1.1.1").size());
        plat::ListItem* port4 = itemWith(f.GMRPControl->List(), "Port4");
        ASSERT_NE(nullptr, port4);
        EXPECT_EQ("disabled", port4->subItem(0));
        port4->setSelected(true);
        plat::testing::choose(qobject_cast<QComboBox*>(f.Built.widget("CB_GMRPStatus")), "enabled");
        ASSERT_TRUE(click(f.Built, "BT_GMRPSet"));
        ASSERT_TRUE(idle(f.GMRPControl));
        EXPECT_EQ("1", snmpValue(kVlanGroup + ".6.4.1.1.1.4"));

        // GVRP: the ports the switch has, then PVID, filtering and status of the port chosen.
        pages->setCurrentIndex(2);
        ASSERT_TRUE(idle(f.GVRPControl));
        plat::ListView* gvrp = f.GVRPControl->List();
        ASSERT_EQ(24, gvrp->items().count());
        for (int n = 1; n <= 22; ++n)
            EXPECT_EQ("Port" + std::to_string(n), gvrp->items()[n - 1]->caption());
        EXPECT_EQ("Slot1P1", gvrp->items()[22]->caption());
        EXPECT_EQ("Slot1P2", gvrp->items()[23]->caption());
        EXPECT_EQ("24", text(f.Built, "ST_GVRPCount"));
        itemWith(gvrp, "Slot1P1")->setSelected(true);
        type(f.Built.widget("ED_VLANID"), "7");
        plat::testing::choose(qobject_cast<QComboBox*>(f.Built.widget("CB_IngressFiltering")), "true");
        plat::testing::choose(qobject_cast<QComboBox*>(f.Built.widget("CB_GVRPStatus")), "enabled");
        ASSERT_TRUE(click(f.Built, "BT_GVRPSet"));
        ASSERT_TRUE(idle(f.GVRPControl));
        EXPECT_EQ("7", snmpValue(kVlanGroup + ".7.4.4.1.1.23"));
        EXPECT_EQ("1", snmpValue(kVlanGroup + ".7.4.4.1.2.23"));
        EXPECT_EQ("1", snmpValue(kVlanGroup + ".7.4.4.1.3.23"));
        picture(w, "VLANPortForm");

        pages->setCurrentIndex(1);
        ASSERT_TRUE(idle(f.GMRPControl));
        EXPECT_TRUE(fromButton(*f.client(), "Multicast...", "GMRPMulticastForm", [&](QWidget& mw) {
            auto& m = dynamic_cast<TGMRPMulticastForm&>(mw);
            ASSERT_TRUE(idle(m.Multicast));
            plat::ListItem* entry = itemWith(m.Multicast->List(), "01005E0000FB");
            ASSERT_NE(nullptr, entry);
            // The receive port is a column of no width.
            EXPECT_EQ((std::vector<std::string>{"5", "01005E0000FB", "Port3", "30000000", "00000100", "permanent"}),
                      itemTexts(entry));
            // Without a selected line: receive port 0 in the instance.
            type(m.Built.widget("ED_VLANID"), "5");
            type(m.Built.widget("ED_MACAddress"), "01005E0000AA");
            plat::testing::choose(qobject_cast<QComboBox*>(m.Built.widget("CB_Status")), "permanent");
            plat::testing::tick(m.EgressBoxes[1], true);
            ASSERT_TRUE(click(m.Built, "BT_Set"));
            ASSERT_TRUE(idle(m.Multicast));
            const std::string instance = "5.1.0.94.0.0.170.0";
            EXPECT_EQ("40000000", hexValue(kVlanGroup + ".7.3.2.1.3." + instance));
            EXPECT_EQ("3", snmpValue(kVlanGroup + ".7.3.2.1.5." + instance));
            EXPECT_TRUE(m.EgressBoxes[25]->isHidden());
            picture(mw, "GMRPMulticastForm");
        }));
    }));
}

TEST_F(VlanTest, Ieee8021qVlanOpensItsForwardingAndFilterTables)
{
    ASSERT_TRUE(openInMode(4));
    TQ802VLANForm f(nullptr, form);
    ASSERT_TRUE(idle(f.Vlans));
    itemWith(f.Vlans->List(), "engineering-building4-floor2")->setSelected(true);
    EXPECT_TRUE(f.Built.widget("BT_Forwarding")->isEnabled());
    // "Forwarding..." for VLAN 5: only its entries; a new entry goes to instance 5.<MAC>.
    const std::string mac = "0.170.187.204.221.1";
    EXPECT_TRUE(fromButton(*f.client(), "Forwarding...", "ForwardingForm", [&](QWidget& w) {
        auto& fw = dynamic_cast<TForwardingForm&>(w);
        ASSERT_TRUE(idle(fw.Entries));
        EXPECT_EQ("5", fw.ST_VLANID->text().toStdString());
        EXPECT_TRUE(fw.PL_VLANID->isVisible());
        ASSERT_EQ(1, fw.Entries->List()->items().count());
        EXPECT_NE(nullptr, itemWith(fw.Entries->List(), "00AABBCCDDEE"));
        type(fw.Built.widget("ED_MACAddress"), "00AABBCCDD01");
        ASSERT_TRUE(click(fw.Built, "BT_AddUpdate"));
        ASSERT_TRUE(idle(fw.Entries));
    }));
    EXPECT_EQ("3", snmpValue("1.3.6.1.4.1.32473.11.24.4.1.1.5.5." + mac));
    EXPECT_TRUE(fromButton(*f.client(), "MAC Filtering...", "MACFilteringForm", [&](QWidget& w) {
        auto& mf = dynamic_cast<TMACFilteringForm&>(w);
        ASSERT_TRUE(idle(mf.Entries));
        EXPECT_EQ("5", mf.ST_VLANID->text().toStdString());
        ASSERT_EQ(1, mf.Entries->List()->items().count());
        EXPECT_NE(nullptr, itemWith(mf.Entries->List(), "0800200A0B0D"));
    }));
}

// The VLAN list forms that write (the MAC-based domains too) name their row in editors of their
// own: they write the row those editors name, and nothing with an editor of the index emptied.
TEST_F(VlanTest, ListFormsWriteOnlyTheRowTheUserChose)
{
    using modules::testing::CheckListFormCase;
    using modules::testing::ListFormCase;
    ASSERT_TRUE(openInMode(4));
    auto text = [](std::vector<std::pair<const char*, const char*>> values) {
        return [values](modules::TSettingsForm* f) {
            for (const auto& [name, value] : values)
                plat::testing::typeText(qobject_cast<QLineEdit*>(f->Widget(name)), value);
        };
    };
    TQ802VLANForm q(nullptr, form);
    ASSERT_TRUE(idle(q.Vlans));
    itemWith(q.Vlans->List(), "engineering-building4-floor2")->setSelected(true);
    // The forwarding and filter tables of VLAN 5.
    const struct {
        const char *button, *formName;
        ListFormCase check;
    } opened[] = {
        {"Forwarding...",
         "ForwardingForm",
         {"802.1Q Forwarding", "StaticForwarding", "BT_Delete", nullptr, "5.0.170.187.204.221.238",
          text({{"ED_MACAddress", "00AABBCCDDEE"}}), text({{"ED_MACAddress", ""}})}},
        {"MAC Filtering...",
         "MACFilteringForm",
         {"802.1Q MAC Filtering", "MACFiltering", "BT_Delete", nullptr, "5.8.0.32.10.11.13",
          text({{"ED_MACAddress", "0800200A0B0D"}}), text({{"ED_MACAddress", ""}})}},
    };
    for (const auto& c : opened)
        EXPECT_TRUE(fromButton(*q.client(), c.button, c.formName, [&](QWidget& w) {
            auto& f = dynamic_cast<TVlanEntryForm&>(w);
            ASSERT_TRUE(idle(f.Entries));
            CheckListFormCase(&f, *agent, c.check);
        }));
    {
        TGMRPMulticastForm m(nullptr, form);
        ASSERT_TRUE(idle(m.Multicast));
        CheckListFormCase(&m, *agent,
                          {"802.1Q Multicast", "Multicast", "BT_Set", nullptr, "5.1.0.94.0.0.170.0",
                           text({{"ED_VLANID", "5"}, {"ED_MACAddress", "01005E0000AA"}}), text({{"ED_VLANID", ""}})});
    }
    {
        TPortVLANForm p(nullptr, form);
        qobject_cast<QTabWidget*>(p.Built.widget("PageControl"))->setCurrentIndex(1);
        ASSERT_TRUE(idle(p.PortVLAN));
        CheckListFormCase(&p, *agent,
                          {"Port VLAN", "PortVLAN", "BT_Delete", nullptr, "3", text({{"ED_VLANID", "3"}}),
                           text({{"ED_VLANID", ""}})});
    }
    {
        // The MAC-based broadcast domains: the name typed is the instance.
        TMACVLANForm d(nullptr);
        ASSERT_TRUE(idle(d.Domains));
        auto* name = qobject_cast<QLineEdit*>(d.Built.widget("ED_VLANDomain"));
        CheckListFormCase(d.Built, nullptr, *agent,
                          {"MAC-Based Broadcast Domains", "Domains", "BT_Delete", nullptr, "5.115.97.108.101.115",
                           [name](modules::TSettingsForm*) { plat::testing::typeText(name, "sales"); },
                           [name](modules::TSettingsForm*) { plat::testing::typeText(name, ""); }});
    }
    // Last: VLAN 5 goes.
    q.Vlans->List()->clearSelection();
    CheckListFormCase(
        &q, *agent,
        {"802.1Q VLAN", "Vlans", "BT_Delete", nullptr, "5", text({{"ED_VLANID", "5"}}), text({{"ED_VLANID", ""}})});
}

// The GVRP page names its port in a box of its own, enabled while a line is chosen. Without a line
// (none chosen yet, the box and the PVID filled while disabled, the line gone with a Refresh or
// deselected) Set sends nothing and says so; with one it writes that port.
TEST_F(VlanTest, GvrpWritesOnlyThePortOfTheChosenLine)
{
    ASSERT_TRUE(openInMode(4));
    TQ802VLANForm q(nullptr, form);
    ASSERT_TRUE(idle(q.Vlans));
    EXPECT_TRUE(fromButton(*q.client(), "Port Setting...", "VLANPortForm", [&](QWidget& w) {
        auto& f = dynamic_cast<TVLANPortForm&>(w);
        qobject_cast<QTabWidget*>(f.Built.widget("PageControl"))->setCurrentIndex(2);
        ASSERT_TRUE(idle(f.GVRPControl));
        plat::ListView* list = f.GVRPControl->List();
        auto* port = qobject_cast<QComboBox*>(f.Built.widget("CB_Port"));
        auto* pvid = qobject_cast<QLineEdit*>(f.Built.widget("ED_VLANID"));
        const std::string gvrp = kVlanGroup + ".7.4.4.1.";
        // No line chosen yet: the shut editors show no line (not the first port's choices).
        for (const char* name : {"CB_Port", "CB_IngressFiltering", "CB_GVRPStatus"}) {
            auto* box = qobject_cast<QComboBox*>(f.Built.widget(name));
            EXPECT_FALSE(box->isEnabled()) << name;
            EXPECT_EQ(-1, box->currentIndex()) << name;
        }
        EXPECT_EQ("", pvid->text().toStdString());
        const struct {
            const char* what;
            std::function<void()> before;
        } cases[] = {
            {"no line", [] {}},
            {"box and PVID filled while disabled",
             [&] {
                 plat::testing::choose(port, "Port2");
                 plat::testing::type(pvid, "9");
             }},
            {"line gone with a Refresh",
             [&] {
                 itemWith(list, "Port3")->setSelected(true);
                 ASSERT_TRUE(click(f.Built, "BT_GVRPRefresh"));
                 ASSERT_TRUE(idle(f.GVRPControl));
             }},
            {"line deselected",
             [&] {
                 itemWith(list, "Port3")->setSelected(true);
                 list->clearSelection();
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.before();
            const size_t sets = requestsWith(*agent, "set", gvrp).size();
            ASSERT_TRUE(click(f.Built, "BT_GVRPSet"));
            ASSERT_TRUE(idle(f.GVRPControl));
            EXPECT_EQ(sets, requestsWith(*agent, "set", gvrp).size()) << requestsWith(*agent, "set", gvrp).back();
            EXPECT_EQ(devlib::CVSNMP_NO_ROW_SELECTED, f.GVRPControl->LastResult().status);
            const std::string memo = text(f.Built, "Memo_VLANPort");
            EXPECT_NE(std::string::npos, memo.find("Set:No row is selected: nothing was written!.Request:GVRP Control"))
                << memo;
        }
        picture(f, "GVRP-set-nothing-selected");
        // A line: its port only, the values of the line but the one changed.
        itemWith(list, "Port3")->setSelected(true);
        const std::string ingress = snmpValue(gvrp + "2.3"), status = snmpValue(gvrp + "3.3");
        type(pvid, "7");
        ASSERT_TRUE(click(f.Built, "BT_GVRPSet"));
        ASSERT_TRUE(idle(f.GVRPControl));
        const std::vector<std::string> sets = requestsWith(*agent, "set", gvrp);
        ASSERT_FALSE(sets.empty());
        for (const char* column : {".1.3\"", ".2.3\"", ".3.3\""})
            EXPECT_NE(std::string::npos, sets.back().find(gvrp.substr(0, gvrp.size() - 1) + column)) << sets.back();
        EXPECT_EQ("7", snmpValue(gvrp + "1.3"));
        EXPECT_EQ(ingress, snmpValue(gvrp + "2.3"));
        EXPECT_EQ(status, snmpValue(gvrp + "3.3"));
    }));
}

// ------------------------------------------------------------------ port-based

TEST_F(VlanTest, PortBasedVlansDefaultAndUserDefined)
{
    ASSERT_TRUE(openInMode(5));
    TPortVLANForm f(nullptr, form);
    ASSERT_TRUE(idle(f.DefaultPortVLAN));
    // The default page as it opens: its rows are seen, and a click on one selects it.
    f.show();
    plat::testing::processEvents(10);
    QTreeView* rows = f.DefaultPortVLAN->List()->reportView();
    const QRect first = rows->visualRect(rows->model()->index(0, 1));
    EXPECT_TRUE(rows->viewport()->rect().contains(first)) << rows->viewport()->width() << " px wide";
    EXPECT_FALSE(f.Built.widget("BT_DefaultForwarding")->isEnabled());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(f.Built.widget("BT_DefaultForwarding")->isEnabled());
    EXPECT_TRUE(f.Built.widget("BT_DefaultMACFiltering")->isEnabled());
    // The defaults' port lists, ticks only where the switch has ports.
    itemWith(f.DefaultPortVLAN->List(), "Default VLAN 1")->setSelected(true);
    for (int n = 0; n < 26; ++n)
        EXPECT_EQ(n < 18, f.DefaultBoxes[size_t(n)]->isChecked()) << n;
    EXPECT_TRUE(f.DefaultBoxes[24]->isHidden());
    EXPECT_FALSE(f.DefaultBoxes[22]->isHidden());
    EXPECT_FALSE(f.DefaultBoxes[0]->isEnabled());
    EXPECT_EQ("2", text(f.Built, "ST_DefaultCount"));

    // The default page opens the VLAN's forwarding table without blocking this form.
    {
        plat::testing::ScriptedResponder r; // a modal form would be unexpected
        ASSERT_TRUE(click(f.Built, "BT_DefaultForwarding"));
        EXPECT_TRUE(r.unexpected().empty());
        ASSERT_NE(nullptr, ForwardingForm);
        EXPECT_TRUE(ForwardingForm->isVisible());
        EXPECT_FALSE(ForwardingForm->isModal());
        EXPECT_EQ("1", ForwardingForm->ST_VLANID->text().toStdString());
        ASSERT_TRUE(idle(ForwardingForm->Entries));
        EXPECT_EQ(0, ForwardingForm->Entries->List()->items().count());
        ForwardingForm->closeForm();
    }

    // The user's page is read when it is selected.
    const size_t reads = requestsWith(*agent, "getnext", kVlanGroup + ".5.3.1.1").size();
    qobject_cast<QTabWidget*>(f.Built.widget("PageControl"))->setCurrentIndex(1);
    ASSERT_TRUE(idle(f.PortVLAN));
    EXPECT_LT(reads, requestsWith(*agent, "getnext", kVlanGroup + ".5.3.1.1").size());
    ASSERT_NE(nullptr, itemWith(f.PortVLAN->List(), "servers"));
    EXPECT_EQ("2", text(f.Built, "ST_Count"));

    type(f.Built.widget("ED_VLANID"), "9");
    type(f.Built.widget("ED_Description"), "printers");
    plat::testing::tick(f.PortBoxes[2], true);
    ASSERT_TRUE(click(f.Built, "BT_AddUpdate"));
    ASSERT_TRUE(idle(f.PortVLAN));
    const std::string entry = kVlanGroup + ".5.3.1.";
    EXPECT_EQ("\"printers\"", snmpValue(entry + "2.9"));
    EXPECT_EQ("20000000", hexValue(entry + "3.9"));
    EXPECT_EQ("3", snmpValue(entry + "5.9"));
    f.show();
    picture(f, "PortVLANForm-user");

    // The user's page opens the VLAN's forwarding table modally.
    itemWith(f.PortVLAN->List(), "servers")->setSelected(true);
    EXPECT_TRUE(fromButton(*f.client(), "Forwarding...", "ForwardingForm", [&](QWidget& w) {
        EXPECT_EQ("3", dynamic_cast<TForwardingForm&>(w).ST_VLANID->text().toStdString());
    }));
    ASSERT_TRUE(click(f.Built, "BT_Delete"));
    ASSERT_TRUE(idle(f.PortVLAN));
    EXPECT_EQ("2", lastSetValue(*agent, entry + "5.3"));
    EXPECT_EQ(nullptr, itemWith(f.PortVLAN->List(), "servers"));
}

// What a press worked out for one typed VLAN (a new VLAN's edits left clear: no description, no
// port) is that VLAN's alone: the next VLAN ID typed names another row, an existing one here, and
// the press for it keeps its description and ports as the switch holds them.
TEST_F(VlanTest, WhatAPressGaveATypedVlanGoesToNoOther)
{
    ASSERT_TRUE(openInMode(5));
    TPortVLANForm f(nullptr, form);
    ASSERT_TRUE(idle(f.DefaultPortVLAN));
    qobject_cast<QTabWidget*>(f.Built.widget("PageControl"))->setCurrentIndex(1);
    ASSERT_TRUE(idle(f.PortVLAN));
    ASSERT_NE(nullptr, itemWith(f.PortVLAN->List(), "uplinks"));
    const std::string entry = kVlanGroup + ".5.3.1.";
    // The first VLAN's Set taken, then one the switch refuses (its entries are not let go of).
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        const std::string id = refused ? "12" : "9";
        if (refused)
            ASSERT_EQ("ok", agent->control("error " + entry + "2.12 8"));
        type(f.Built.widget("ED_VLANID"), id);
        ASSERT_TRUE(click(f.Built, "BT_AddUpdate"));
        ASSERT_TRUE(idle(f.PortVLAN));
        ASSERT_EQ("", lastSetValue(*agent, entry + "2." + id));
        const size_t before = requestsWith(*agent, "set", entry + "2.7").size();
        type(f.Built.widget("ED_VLANID"), "7");
        ASSERT_TRUE(click(f.Built, "BT_AddUpdate"));
        ASSERT_TRUE(idle(f.PortVLAN));
        EXPECT_EQ(before, requestsWith(*agent, "set", entry + "2.7").size())
            << requestsWith(*agent, "set", entry).back();
        EXPECT_EQ("\"uplinks\"", snmpValue(entry + "2.7"));
        EXPECT_EQ("00000300", hexValue(entry + "3.7"));
    }
}

// ------------------------------------------------------------------ plain snmpsimd

TEST_F(VlanTest, PlainSnmpsimdServingTheSameFileGivesTheSameValues)
{
    const auto sim = serveWithSnmpsimd();
    ASSERT_TRUE(open());
    {
        TVLANModeForm f(nullptr, form);
        ASSERT_TRUE(idle(f.VlanMode));
        EXPECT_EQ("disabled", text(f.Built, "ST_CurrentVLANMode"));
    }
    {
        TMACVLANForm f(nullptr);
        ASSERT_TRUE(idle(f.Domains));
        EXPECT_EQ(2, f.Domains->List()->items().count());
        EXPECT_NE(nullptr, itemWith(f.Domains->List(), "lab"));
    }
    {
        TQ802VLANForm f(nullptr, form);
        ASSERT_TRUE(idle(f.Vlans));
        EXPECT_NE(nullptr, itemWith(f.Vlans->List(), "engineering-building4-floor2"));
    }
    {
        TPortVLANForm f(nullptr, form);
        ASSERT_TRUE(idle(f.DefaultPortVLAN));
        EXPECT_NE(nullptr, itemWith(f.DefaultPortVLAN->List(), "Default VLAN 1"));
        qobject_cast<QTabWidget*>(f.Built.widget("PageControl"))->setCurrentIndex(1);
        ASSERT_TRUE(idle(f.PortVLAN));
        EXPECT_NE(nullptr, itemWith(f.PortVLAN->List(), "uplinks"));
    }
    {
        TMACVLANMemberForm f(nullptr);
        f.Members->SetRowFilter("1=sales");
        f.Members->Refresh(1);
        ASSERT_TRUE(idle(f.Members));
        EXPECT_EQ(2, f.Members->List()->items().count());
    }
    {
        TVLANPortForm f(nullptr, form);
        ASSERT_TRUE(idle(f.GMRPSwitch));
        EXPECT_EQ("disabled", text(f.Built, "CB_GMRPSwitch"));
        qobject_cast<QTabWidget*>(f.Built.widget("PageControl"))->setCurrentIndex(2);
        ASSERT_TRUE(idle(f.GVRPControl));
        EXPECT_EQ(24, f.GVRPControl->List()->items().count());
    }
    {
        TGMRPMulticastForm f(nullptr, form);
        ASSERT_TRUE(idle(f.Multicast));
        EXPECT_NE(nullptr, itemWith(f.Multicast->List(), "01005E0000FB"));
    }
    {
        TPortTrafficForm f(nullptr, 2, 2);
        ASSERT_TRUE(idle(f.Chart));
        EXPECT_EQ(0u, f.StatusBar->panel(0)->text().find("Get:Ok!")) << f.StatusBar->panel(0)->text();
    }
}

} // namespace
} // namespace vsm7421g::testing
