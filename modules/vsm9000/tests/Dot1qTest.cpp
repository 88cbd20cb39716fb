// The chassis's IEEE 802.1Q forms on the simulated VSM-9000 in its "IEEE802.1Q" mode, opened from
// the running main window with the chassis view polling: the VLAN table with its three port
// pickers, the VLAN's forwarding and MAC filter tables, the GARP port settings and the static
// multicast entries; each write read back on the agent's side. The first reads also against plain
// snmpsimd serving the same data.
#include "MonitorFixture.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/common/tests/ListFormCases.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/Multicast.h>
#include <modules/vsm9000/PortForm.h>
#include <modules/vsm9000/Q802forwarding.h>
#include <modules/vsm9000/Q802macfilter.h>
#include <modules/vsm9000/Vlangmrp.h>
#include <modules/vsm9000/Vlanport.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>
#include <tests/support/TestSupport.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

using namespace vsm9000;
using namespace vsm9000::testing;
using namespace std::chrono_literals;

namespace {

const std::string kQBridge = "1.3.6.1.4.1.32473.11.28.2";
const std::string kVlanMode = "1.3.6.1.4.1.32473.11.28.2.8.1";

bool idle(devlib::CvSnmpOIDsControl* c)
{
    return plat::testing::processEventsUntil([&] { return c->Idle(); });
}

std::string text(const modules::TSettingsForm& f, const std::string& name)
{
    return plat::testing::shownText(f.Widget(name));
}

void type(QWidget* edit, const std::string& text)
{
    EXPECT_NE(nullptr, qobject_cast<QLineEdit*>(edit));
    plat::testing::typeInto(edit, text);
}

void choose(QWidget* combo, const std::string& label)
{
    auto* c = qobject_cast<QComboBox*>(combo);
    ASSERT_NE(nullptr, c);
    const int i = c->findText(QString::fromStdString(label));
    ASSERT_LE(0, i) << label;
    plat::testing::choose(c, i);
}

void click(const modules::TSettingsForm& f, const std::string& button)
{
    QPushButton* b = f.Button(button);
    ASSERT_TRUE(b && b->isEnabled()) << button;
    b->click();
}

// snmpget of an octet string as upper-case hex digits.
std::string hexValue(const std::string& oid)
{
    std::string hex;
    for (char c : orvtest::snmpGetValue(oid))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += char(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

const std::string kNoPorts(32, '0');

void tickOnly(TPortForm* picker, std::initializer_list<int> positions)
{
    // As the user clicks them.
    for (QCheckBox* box : picker->CheckBoxes())
        plat::testing::tick(box, false);
    for (int n : positions)
        plat::testing::tick(picker->CheckBoxes()[size_t(n)]);
}

// One request of the agent's log, without the chassis view's LED and slot reads.
struct Request {
    std::string type;
    std::vector<std::pair<std::string, std::string>> varbinds; // OID, value
};

std::vector<Request> formRequests(const orvtest::SimSwitch& agent, size_t from = 0)
{
    std::vector<Request> out;
    const std::vector<std::string> log = agent.log();
    for (size_t i = from; i < log.size(); ++i) {
        const std::string& line = log[i];
        Request r;
        const size_t t = line.find("\"type\":\"") + 8;
        r.type = line.substr(t, line.find('"', t) - t);
        for (size_t at = line.find("{\"oid\":\""); at != std::string::npos; at = line.find("{\"oid\":\"", at + 1)) {
            const size_t o = at + 8;
            const std::string oid = line.substr(o, line.find('"', o) - o);
            const size_t v = line.find("\"value\":\"", o) + 9;
            r.varbinds.emplace_back(oid, line.substr(v, line.find('"', v) - v));
        }
        if (!r.varbinds.empty() && r.varbinds.front().first.rfind(kQBridge + ".", 0) == 0)
            out.push_back(r);
    }
    return out;
}

// The instances (column.row under `entry`) the form's Sets wrote since log line `from`, in order.
std::vector<std::string> setInstances(const orvtest::SimSwitch& agent, size_t from, const std::string& entry)
{
    std::vector<std::string> columns;
    for (const Request& r : formRequests(agent, from))
        if (r.type == "set")
            for (const auto& [oid, value] : r.varbinds)
                columns.push_back(oid.substr(entry.size()));
    return columns;
}

// The value last sent for the OID by a Set ("" when none was).
std::string lastSetValue(const orvtest::SimSwitch& agent, const std::string& oid)
{
    std::string value;
    for (const Request& r : formRequests(agent))
        for (const auto& [o, v] : r.varbinds)
            if (r.type == "set" && o == oid)
                value = v;
    return value;
}

class Dot1qTest : public vsm9000::testing::ChassisFormTest {
protected:
    void SetUp() override
    {
        ChassisFormTest::SetUp();
        ASSERT_EQ("ok", agent.control("set " + kVlanMode + ".2.0 2 4"));
        ASSERT_EQ("ok", agent.control("set " + kVlanMode + ".1.0 2 4"));
    }
    // Runs `trigger`; the modal form named `formName` that it opens runs `inside`, then closes.
    // False when no such form came.
    // Runs `trigger`; the form named `formName` that it opens modally runs `inside`, then closes.
    static bool modal(const std::string& formName, const std::function<void()>& trigger,
                      const std::function<void(QWidget&)>& inside)
    {
        return runModal(formName, trigger, [&](QWidget& w) {
            EXPECT_TRUE(dynamic_cast<plat::Form&>(w).isModal());
            inside(w);
        });
    }
    // The 802.1Q VLAN table from the "VLAN" menu, read.
    bool vlanTable(const std::function<void(TVLANPortSetting&)>& inside)
    {
        QAction* item = main->Menu("N8021QVLAN1");
        EXPECT_TRUE(item->isEnabled());
        return modal(
            "VLANPortSetting", [&] { item->trigger(); },
            [&](QWidget& w) {
                auto& f = dynamic_cast<TVLANPortSetting&>(w);
                ASSERT_TRUE(idle(f.Q802Vlan));
                inside(f);
            });
    }
    // The port settings of the VLAN table, read.
    bool portSettings(TVLANPortSetting& vlans, const std::function<void(TVlan1q_PortSetting&)>& inside)
    {
        return modal(
            "Vlan1q_PortSetting", [&] { click(vlans, "BT_PortSetting"); },
            [&](QWidget& w) {
                auto& f = dynamic_cast<TVlan1q_PortSetting&>(w);
                ASSERT_TRUE(idle(f.GmrpSwitch));
                inside(f);
            });
    }
};

TEST_F(Dot1qTest, VlanTableWritesItsPortMapsAndDeletesTheVlanOfTheEdit)
{
    open();
    const size_t before = agent.requests("getnext", kQBridge + ".8.5.4.3.1.1").size();
    const std::string entry = kQBridge + ".8.5.4.3.1.";
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& f) {
        EXPECT_LT(before, agent.requests("getnext", kQBridge + ".8.5.4.3.1.1").size());
        EXPECT_EQ("802.1QVLAN", f.caption());
        ASSERT_EQ(3, f.Q802Vlan->List()->items().count());
        EXPECT_EQ((std::vector<std::string>{"5", "engineering-building4-floor2", "F" + kNoPorts.substr(1),
                                            "0001" + kNoPorts.substr(4), "7" + kNoPorts.substr(1), "valid"}),
                  itemTexts(itemWith(f.Q802Vlan->List(), "engineering-building4-floor2")));
        EXPECT_EQ("3", text(f, "ST_Count"));
        // The pickers show the slots that hold modules: slot 1 (16 ports) and slot 4 (2 ports).
        EXPECT_TRUE(f.EgressPorts->findChild<QWidget*>("Panel3")->isVisibleTo(f.EgressPorts));
        EXPECT_FALSE(f.EgressPorts->findChild<QWidget*>("Panel4")->isVisibleTo(f.EgressPorts));
        EXPECT_FALSE(f.UntaggedPorts->CheckBoxes()[16 * 3 + 2]->isVisibleTo(f.UntaggedPorts));

        // Selecting VLAN 5 ticks its maps.
        itemWith(f.Q802Vlan->List(), "engineering-building4-floor2")->setSelected(true);
        EXPECT_EQ("5", text(f, "ED_VLANID"));
        EXPECT_TRUE(f.EgressPorts->CheckBoxes()[3]->isChecked());
        EXPECT_FALSE(f.EgressPorts->CheckBoxes()[4]->isChecked());
        EXPECT_TRUE(f.ForbiddenPorts->CheckBoxes()[15]->isChecked());

        // A new VLAN with only slot 1 port 1 as egress port; then only slot 8 port 16.
        f.Q802Vlan->List()->setSelected(nullptr);
        type(f.Widget("ED_VLANID"), "20");
        type(f.Widget("ED_VLANName"), "printers");
        tickOnly(f.EgressPorts, {0});
        tickOnly(f.ForbiddenPorts, {});
        tickOnly(f.UntaggedPorts, {1});
        click(f, "BT_AddUpdate");
        ASSERT_TRUE(idle(f.Q802Vlan));
        EXPECT_EQ("printers", orvtest::snmpGetValue(entry + "1.20"));
        EXPECT_EQ("80" + kNoPorts.substr(2), hexValue(entry + "2.20"));
        EXPECT_EQ(kNoPorts, hexValue(entry + "3.20"));
        EXPECT_EQ("40" + kNoPorts.substr(2), hexValue(entry + "4.20"));
        EXPECT_EQ("3", orvtest::snmpGetValue(entry + "5.20"));
        ASSERT_NE(nullptr, itemWith(f.Q802Vlan->List(), "printers"));
        tickOnly(f.EgressPorts, {127}); // slot 8 is empty: its boxes are hidden but bound
        click(f, "BT_AddUpdate");
        ASSERT_TRUE(idle(f.Q802Vlan));
        EXPECT_EQ(kNoPorts.substr(2) + "01", hexValue(entry + "2.20"));
        f.show();
        picture(f, "VLANPortSetting");

        // Delete writes "invalid" for the VLAN ID in the edit, whatever line is selected.
        itemWith(f.Q802Vlan->List(), "default")->setSelected(true);
        type(f.Widget("ED_VLANID"), "20");
        click(f, "BT_Delete");
        ASSERT_TRUE(idle(f.Q802Vlan));
        EXPECT_EQ("2", lastSetValue(agent, entry + "5.20"));
        EXPECT_EQ("", lastSetValue(agent, entry + "5.1"));
        EXPECT_EQ(nullptr, itemWith(f.Q802Vlan->List(), "printers"));
        EXPECT_NE(nullptr, itemWith(f.Q802Vlan->List(), "default"));
    }));
}

// A VLAN ID typed over a selected line names a new VLAN: the boxes let go of the line's ports, and
// the new VLAN is created whole, its port maps left clear sent as no port.
TEST_F(Dot1qTest, NewVlanTypedAfterASelectionIsCreatedWhole)
{
    open();
    const std::string entry = kQBridge + ".8.5.4.3.1.";
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& f) {
        itemWith(f.Q802Vlan->List(), "engineering-building4-floor2")->setSelected(true);
        EXPECT_TRUE(f.ForbiddenPorts->CheckBoxes()[15]->isChecked());
        type(f.Widget("ED_VLANID"), "30");
        type(f.Widget("ED_VLANName"), "cameras");
        for (TPortForm* picker : {f.ForbiddenPorts, f.UntaggedPorts})
            for (QCheckBox* box : picker->CheckBoxes()) {
                EXPECT_FALSE(box->isChecked());
                EXPECT_TRUE(box->isEnabled());
            }
        plat::testing::tick(f.EgressPorts->CheckBoxes()[0]);
        const size_t mark = agent.log().size();
        click(f, "BT_AddUpdate");
        ASSERT_TRUE(idle(f.Q802Vlan));
        EXPECT_EQ((std::vector<std::string>{"1.30", "2.30", "3.30", "4.30", "5.30"}), setInstances(agent, mark, entry));
        EXPECT_EQ(kNoPorts, hexValue(entry + "3.30"));
        EXPECT_EQ(kNoPorts, hexValue(entry + "4.30"));
        EXPECT_EQ("3", orvtest::snmpGetValue(entry + "5.30"));
        EXPECT_EQ(std::string::npos, text(f, "Memo_Q802VLAN").find("Not written")) << text(f, "Memo_Q802VLAN");
    }));
}

// A VLAN deleted is gone: Add/Update with its ID typed again creates it anew, whole, from what the
// editors show (the name left clear goes as an empty name, the maps as no port).
TEST_F(Dot1qTest, VlanDeletedAndAddedAgainIsCreatedWhole)
{
    open();
    const std::string entry = kQBridge + ".8.5.4.3.1.";
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& f) {
        itemWith(f.Q802Vlan->List(), "engineering-building4-floor2")->setSelected(true);
        click(f, "BT_Delete");
        ASSERT_TRUE(idle(f.Q802Vlan));
        ASSERT_EQ(nullptr, itemWith(f.Q802Vlan->List(), "engineering-building4-floor2"));
        type(f.Widget("ED_VLANID"), "5");
        EXPECT_EQ("", text(f, "ED_VLANName"));
        const size_t mark = agent.log().size();
        click(f, "BT_AddUpdate");
        ASSERT_TRUE(idle(f.Q802Vlan));
        EXPECT_EQ((std::vector<std::string>{"1.5", "2.5", "3.5", "4.5", "5.5"}), setInstances(agent, mark, entry));
        EXPECT_EQ("", orvtest::snmpGetValue(entry + "1.5"));
        EXPECT_EQ(kNoPorts, hexValue(entry + "2.5"));
        EXPECT_EQ("3", orvtest::snmpGetValue(entry + "5.5"));
    }));
}

TEST_F(Dot1qTest, ForwardingAndFilterTablesOfTheSelectedVlan)
{
    open();
    const std::string forwarding = kQBridge + ".9.1.1.";
    const std::string filter = kQBridge + ".9.3.1.";
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& f) {
        // Nothing selected: the links wait for a line.
        EXPECT_FALSE(f.Widget("BT_Forwarding")->isEnabled());
        itemWith(f.Q802Vlan->List(), "lab")->setSelected(true);
        const std::string vlan10 = "0.160.201.0.0.10";
        EXPECT_TRUE(modal(
            "q802ForwardingForm", [&] { click(f, "BT_Forwarding"); },
            [&](QWidget& w) {
                auto& fw = dynamic_cast<Tq802ForwardingForm&>(w);
                ASSERT_TRUE(idle(fw.Forwarding));
                EXPECT_EQ("10", fw.ST_VLANID->text().toStdString());
                plat::ListView* list = fw.Forwarding->List();
                ASSERT_EQ(2, list->items().count());
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ("10", list->items()[i]->caption());
                EXPECT_EQ((std::vector<std::string>{"10", "01005E00000A", "3000" + kNoPorts.substr(4), "enabled",
                                                    "valid", "not-apply"}),
                          itemTexts(itemWith(list, "01005E00000A")));
                EXPECT_EQ("2", text(fw, "ST_StaticCount"));
                fw.show();
                picture(fw, "q802ForwardingForm");

                // Delete: snooping off, then the entry "invalid", then the list again.
                itemWith(list, "00A0C900000A")->setSelected(true);
                const size_t mark = agent.log().size();
                click(fw, "BT_Delete");
                ASSERT_TRUE(idle(fw.Forwarding));
                const std::vector<Request> sent = formRequests(agent, mark);
                ASSERT_GE(sent.size(), 3u);
                EXPECT_EQ("set", sent[0].type);
                EXPECT_EQ((std::pair<std::string, std::string>{forwarding + "4.10." + vlan10, "2"}),
                          sent[0].varbinds[1]);
                EXPECT_EQ("3", sent[0].varbinds[2].second);
                EXPECT_EQ("set", sent[1].type);
                EXPECT_EQ((std::pair<std::string, std::string>{forwarding + "5.10." + vlan10, "2"}),
                          sent[1].varbinds[2]);
                EXPECT_EQ("getnext", sent[2].type);
                EXPECT_EQ(1, list->items().count());
            }));

        // Opened for VLAN 5: its one entry; an empty MAC is refused; a new entry goes to VLAN 5.
        itemWith(f.Q802Vlan->List(), "engineering-building4-floor2")->setSelected(true);
        EXPECT_TRUE(modal(
            "q802ForwardingForm", [&] { click(f, "BT_Forwarding"); },
            [&](QWidget& w) {
                auto& fw = dynamic_cast<Tq802ForwardingForm&>(w);
                ASSERT_TRUE(idle(fw.Forwarding));
                EXPECT_EQ("5", fw.ST_VLANID->text().toStdString());
                ASSERT_EQ(1, fw.Forwarding->List()->items().count());
                type(fw.Widget("ED_MACAddress"), ""); // it kept the entry of the last opening
                {
                    plat::testing::ScriptedResponder r;
                    r.answerMessage(plat::mrOk);
                    const size_t sets = agent.requests("set", forwarding).size();
                    click(fw, "BT_AddUpdate");
                    EXPECT_EQ((std::vector<std::string>{"Please Enter MAC Address !"}), r.messageTexts());
                    plat::testing::processEvents(100);
                    EXPECT_EQ(sets, agent.requests("set", forwarding).size());
                }
                type(fw.Widget("ED_MACAddress"), "00A0C9000055");
                tickOnly(fw.PortPicker, {16 * 3 + 1});
                click(fw, "BT_AddUpdate");
                ASSERT_TRUE(idle(fw.Forwarding));
                const std::string instance = "5.0.160.201.0.0.85";
                EXPECT_EQ("3", orvtest::snmpGetValue(forwarding + "5." + instance));
                EXPECT_EQ("000000000000"
                          "40" +
                              kNoPorts.substr(14),
                          hexValue(forwarding + "3." + instance));
                EXPECT_EQ(2, fw.Forwarding->List()->items().count());
            }));

        EXPECT_TRUE(modal(
            "q802_MacFilter", [&] { click(f, "BT_MacFiltering"); },
            [&](QWidget& w) {
                auto& mf = dynamic_cast<Tq802_MacFilter&>(w);
                ASSERT_TRUE(idle(mf.MacFilter));
                EXPECT_EQ("5", mf.ST_VLANID->text().toStdString());
                ASSERT_EQ(1, mf.MacFilter->List()->items().count());
                EXPECT_EQ((std::vector<std::string>{"5", "080020000005", "dst-src-addr"}),
                          itemTexts(mf.MacFilter->List()->items()[0]));
                {
                    plat::testing::ScriptedResponder r;
                    r.answerMessage(plat::mrOk);
                    click(mf, "BT_Update");
                    EXPECT_EQ((std::vector<std::string>{"Please Enter MAC Address !"}), r.messageTexts());
                }
                type(mf.Widget("ED_MACAddress"), "080020000055");
                click(mf, "BT_Update");
                ASSERT_TRUE(idle(mf.MacFilter));
                const std::string instance = "5.8.0.32.0.0.85";
                EXPECT_EQ("4", orvtest::snmpGetValue(filter + "3." + instance));
                EXPECT_EQ(2, mf.MacFilter->List()->items().count());
                mf.show();
                picture(mf, "q802_MacFilter");
                click(mf, "BT_Delete");
                ASSERT_TRUE(idle(mf.MacFilter));
                EXPECT_EQ("2", lastSetValue(agent, filter + "3." + instance));
                EXPECT_EQ(1, mf.MacFilter->List()->items().count());
            }));
    }));
    // Only the filter's two Sets reached its table: the value 4, then 2.
    std::vector<std::string> states;
    for (const Request& r : formRequests(agent))
        if (r.type == "set")
            for (const auto& [oid, value] : r.varbinds)
                if (oid.rfind(filter + "3.", 0) == 0)
                    states.push_back(value);
    EXPECT_EQ((std::vector<std::string>{"4", "2"}), states);
}

// Each opening of a VLAN's forwarding or filter table reads the table of the VLAN it shows, also
// after the form was closed by its Close button for another VLAN; with no VLAN chosen their
// buttons wait.
TEST_F(Dot1qTest, EveryOpeningReadsTheTablesOfTheVlanItShows)
{
    open();
    const std::string forwarding = kQBridge + ".9.1.1.";
    const std::string filter = kQBridge + ".9.3.1.";
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& f) {
        struct Opening {
            const char* vlanName;
            const char* vlan;
            size_t entries;
        };
        for (const Opening& o :
             {Opening{"lab", "10", 2}, Opening{"engineering-building4-floor2", "5", 1}, Opening{"lab", "10", 2}}) {
            SCOPED_TRACE(o.vlan);
            itemWith(f.Q802Vlan->List(), o.vlanName)->setSelected(true);
            size_t mark = agent.requests("getnext", forwarding).size();
            EXPECT_TRUE(modal(
                "q802ForwardingForm", [&] { click(f, "BT_Forwarding"); },
                [&](QWidget& w) {
                    auto& fw = dynamic_cast<Tq802ForwardingForm&>(w);
                    ASSERT_TRUE(idle(fw.Forwarding));
                    EXPECT_LT(mark, agent.requests("getnext", forwarding).size());
                    EXPECT_EQ(o.vlan, fw.ST_VLANID->text().toStdString());
                    plat::ListView* list = fw.Forwarding->List();
                    EXPECT_EQ(int(o.entries), list->items().count());
                    for (int i = 0; i < list->items().count(); ++i)
                        EXPECT_EQ(o.vlan, list->items()[i]->caption());
                    click(fw, "BT_Close");
                }));
            mark = agent.requests("getnext", filter).size();
            EXPECT_TRUE(modal(
                "q802_MacFilter", [&] { click(f, "BT_MacFiltering"); },
                [&](QWidget& w) {
                    auto& mf = dynamic_cast<Tq802_MacFilter&>(w);
                    ASSERT_TRUE(idle(mf.MacFilter));
                    EXPECT_LT(mark, agent.requests("getnext", filter).size());
                    EXPECT_EQ(o.vlan, mf.ST_VLANID->text().toStdString());
                    plat::ListView* list = mf.MacFilter->List();
                    EXPECT_EQ(1, list->items().count());
                    for (int i = 0; i < list->items().count(); ++i)
                        EXPECT_EQ(o.vlan, list->items()[i]->caption());
                    click(mf, "BT_Close");
                }));
        }
        // No VLAN chosen any more: the buttons wait for one.
        f.Q802Vlan->List()->clearSelection();
        plat::testing::processEvents(50);
        EXPECT_FALSE(f.Widget("BT_Forwarding")->isEnabled());
        EXPECT_FALSE(f.Widget("BT_MacFiltering")->isEnabled());
    }));
}

TEST_F(Dot1qTest, PortSettingsReadTheirPageAndWriteGarpStates)
{
    open();
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& vlans) {
        const size_t mark = agent.log().size();
        EXPECT_TRUE(portSettings(vlans, [&](TVlan1q_PortSetting& f) {
            // Opening reads the switch-wide GMRP status alone.
            const std::vector<Request> sent = formRequests(agent, mark);
            ASSERT_EQ(1u, sent.size());
            EXPECT_EQ("get", sent[0].type);
            EXPECT_EQ(kQBridge + ".8.4.1.3.0", sent[0].varbinds[0].first);
            EXPECT_EQ("disabled", text(f, "CB_GMRP"));
            EXPECT_TRUE(f.Widget("BT_Multicast")->isVisible());

            choose(f.Widget("CB_GMRP"), "enabled");
            click(f, "BT_Set");
            ASSERT_TRUE(idle(f.GmrpSwitch));
            EXPECT_EQ("1", orvtest::snmpGetValue(kQBridge + ".8.4.1.3.0"));

            // GMRP per port: the button shows, the table is read.
            f.PageControl1->setCurrentIndex(1);
            EXPECT_TRUE(f.Widget("BT_Multicast")->isVisible());
            EXPECT_EQ(18, f.GmrpPorts->List()->items().count());
            EXPECT_EQ("18", text(f, "ST_Count"));
            // The ports are named as the chassis view names them.
            EXPECT_EQ("Slot1 Port1", f.GmrpPorts->List()->items().item(0)->caption());

            // GVRP: the port's PVID, ingress filtering and status, "enabled" sent as 1.
            f.PageControl1->setCurrentIndex(2);
            EXPECT_FALSE(f.Widget("BT_Multicast")->isVisible());
            EXPECT_EQ("Slot1 Port1", f.GvrpPorts->List()->items().item(0)->caption());
            // The port box offers every port of the chassis.
            auto* ports = qobject_cast<QComboBox*>(f.Widget("CB_Port"));
            ASSERT_NE(nullptr, ports);
            std::vector<std::string> offered;
            for (int i = 0; i < ports->count(); ++i)
                offered.push_back(ports->itemText(i).toStdString());
            std::vector<std::string> present;
            for (int p = 1; p <= 16; ++p)
                present.push_back("Slot1 Port" + std::to_string(p));
            present.insert(present.end(), {"Slot4 Port1", "Slot4 Port2"});
            EXPECT_EQ(present, offered);
            plat::ListItem* port49 = itemWith(f.GvrpPorts->List(), "Slot4 Port1");
            ASSERT_NE(nullptr, port49);
            port49->setSelected(true);
            EXPECT_EQ("Slot4 Port1", text(f, "CB_Port"));
            EXPECT_EQ("1", text(f, "ED_VLANID"));
            type(f.Widget("ED_VLANID"), "7");
            choose(f.Widget("CB_Ingress"), "enabled");
            choose(f.Widget("CB_GVRPStatus"), "enabled");
            const size_t sets = agent.requests("set", kQBridge + ".8.5.4.4.1").size();
            click(f, "BT_Set");
            ASSERT_TRUE(idle(f.GvrpPorts));
            EXPECT_EQ(sets + 1, agent.requests("set", kQBridge + ".8.5.4.4.1").size());
            EXPECT_EQ("7", orvtest::snmpGetValue(kQBridge + ".8.5.4.4.1.1.49"));
            EXPECT_EQ("1", lastSetValue(agent, kQBridge + ".8.5.4.4.1.2.49"));
            EXPECT_EQ("1", lastSetValue(agent, kQBridge + ".8.5.4.4.1.3.49"));
            EXPECT_EQ("2", orvtest::snmpGetValue(kQBridge + ".8.5.4.4.1.2.50"));
            f.show();
            picture(f, "Vlan1q_PortSetting");

            f.PageControl1->setCurrentIndex(0);
            EXPECT_FALSE(f.Widget("BT_Multicast")->isVisible());
        }));
    }));
}

// The 802.1Q list forms that write: the GMRP and GVRP port lists write the selected line's port
// only; the multicast, VLAN and forwarding tables name their row in editors of their own and keep
// writing without a line, but never with an empty or partial index (a Delete with the MAC address
// cleared used to go to the VLAN-only instance).
TEST_F(Dot1qTest, ListFormsWriteOnlyTheRowTheUserChose)
{
    using modules::testing::CheckListFormCase;
    using modules::testing::ListFormCase;
    open();
    auto edit = [](const char* name, const char* value) {
        return [name, value](modules::TSettingsForm* f) { type(f->Widget(name), value); };
    };
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& vlans) {
        EXPECT_TRUE(portSettings(vlans, [&](TVlan1q_PortSetting& f) {
            f.PageControl1->setCurrentIndex(1);
            ASSERT_TRUE(idle(f.GmrpPorts));
            CheckListFormCase(&f, agent, {"GMRP Control", "GMRP", "BT_Set", "Slot1 Port2", "2"});
            f.PageControl1->setCurrentIndex(2);
            ASSERT_TRUE(idle(f.GvrpPorts));
            // The GVRP page writes the port of its line: its editors are disabled without one.
            CheckListFormCase(&f, agent,
                              {"GVRP Control", "GVRP", "BT_Set", "Slot1 Port3", "3",
                               [](modules::TSettingsForm* form) { type(form->Widget("ED_VLANID"), "1"); }});
            // The static multicast table names its entry in its own editors.
            f.PageControl1->setCurrentIndex(1);
            EXPECT_TRUE(modal(
                "MulticastForm", [&] { click(f, "BT_Multicast"); },
                [&](QWidget& w) {
                    auto& m = dynamic_cast<TMulticastForm&>(w);
                    ASSERT_TRUE(idle(m.Multicast));
                    CheckListFormCase(&m, agent,
                                      {"Multicast Forwarding", "Multicast", "BT_Set", nullptr, "5.1.0.94.0.0.170.0",
                                       [](modules::TSettingsForm* form) {
                                           type(form->Widget("ED_VALNID"), "5");
                                           type(form->Widget("ED_MACAddress"), "01005E0000AA");
                                           choose(form->Widget("CB_Status"), "permanent");
                                       },
                                       [](modules::TSettingsForm* form) {
                                           qobject_cast<QLineEdit*>(form->Widget("ED_VALNID"))->clear();
                                       }});
                }));
        }));
        itemWith(vlans.Q802Vlan->List(), "lab")->setSelected(true);
        EXPECT_TRUE(modal(
            "q802ForwardingForm", [&] { click(vlans, "BT_Forwarding"); },
            [&](QWidget& w) {
                auto& fw = dynamic_cast<Tq802ForwardingForm&>(w);
                ASSERT_TRUE(idle(fw.Forwarding));
                fw.Forwarding->List()->clearSelection();
                CheckListFormCase(&fw, agent,
                                  {"802.1Q Forwarding", "Forwarding", "BT_Delete", nullptr, "10.0.160.201.0.0.10",
                                   edit("ED_MACAddress", "00A0C900000A"), edit("ED_MACAddress", "")});
            }));
        vlans.Q802Vlan->List()->clearSelection();
        CheckListFormCase(
            &vlans, agent,
            {"802.1Q VLAN", "Q802Vlan", "BT_Delete", nullptr, "20", edit("ED_VLANID", "20"), edit("ED_VLANID", "")});
    }));
}

TEST_F(Dot1qTest, StaticMulticastEntriesAddedWithoutALineAndDeleted)
{
    open();
    const std::string entry = kQBridge + ".8.5.3.2.1.";
    EXPECT_TRUE(vlanTable([&](TVLANPortSetting& vlans) {
        EXPECT_TRUE(portSettings(vlans, [&](TVlan1q_PortSetting& p) {
            p.PageControl1->setCurrentIndex(1);
            EXPECT_TRUE(modal(
                "MulticastForm", [&] { click(p, "BT_Multicast"); },
                [&](QWidget& w) {
                    auto& f = dynamic_cast<TMulticastForm&>(w);
                    ASSERT_TRUE(idle(f.Multicast));
                    plat::ListView* list = f.Multicast->List();
                    ASSERT_EQ(2, list->items().count());
                    // All VLANs; the receive port is a column of no width.
                    EXPECT_EQ((std::vector<std::string>{"5", "01005E0000FB", "Slot1 Port3", "3000" + kNoPorts.substr(4),
                                                        "0001" + kNoPorts.substr(4), "permanent"}),
                              itemTexts(itemWith(list, "01005E0000FB")));
                    EXPECT_EQ(0, list->columnWidth(2));

                    // A new entry, no line selected, nothing ticked: receive port 0, two empty maps.
                    type(f.Widget("ED_VALNID"), "5");
                    type(f.Widget("ED_MACAddress"), "01005E0000AA");
                    choose(f.Widget("CB_Status"), "permanent");
                    tickOnly(f.EgressPorts, {});
                    tickOnly(f.ForbiddenPorts, {});
                    click(f, "BT_Set");
                    ASSERT_TRUE(idle(f.Multicast));
                    const std::string added = "5.1.0.94.0.0.170.0";
                    EXPECT_EQ(kNoPorts, hexValue(entry + "3." + added));
                    EXPECT_EQ(kNoPorts, hexValue(entry + "4." + added));
                    EXPECT_EQ("3", orvtest::snmpGetValue(entry + "5." + added));
                    EXPECT_EQ(3, list->items().count());
                    f.show();
                    picture(f, "MulticastForm");

                    // "invalid" deletes the selected entry and the list is read again.
                    itemWith(list, "01005E0000FB")->setSelected(true);
                    choose(f.Widget("CB_Status"), "invalid");
                    const size_t reads = agent.requests("getnext", entry).size();
                    click(f, "BT_Set");
                    ASSERT_TRUE(idle(f.Multicast));
                    EXPECT_EQ("2", lastSetValue(agent, entry + "5.5.1.0.94.0.0.251.3"));
                    EXPECT_LT(reads, agent.requests("getnext", entry).size());
                    EXPECT_EQ(nullptr, itemWith(list, "01005E0000FB"));
                    EXPECT_EQ(2, list->items().count());
                }));
        }));
    }));
}

// The same data served by plain snmpsimd: each form's first read. The file's chassis runs without
// VLANs, so the VLAN table is opened directly.
TEST_F(Dot1qTest, PlainSnmpsimdServingTheSameDataGivesEachFormsFirstRead)
{
    openOnPlainSnmpsim();
    {
        TVLANPortSetting f(nullptr, main);
        ASSERT_TRUE(idle(f.Q802Vlan));
        EXPECT_NE(nullptr, itemWith(f.Q802Vlan->List(), "engineering-building4-floor2"));
        itemWith(f.Q802Vlan->List(), "lab")->setSelected(true);
        EXPECT_TRUE(modal(
            "q802ForwardingForm", [&] { click(f, "BT_Forwarding"); },
            [&](QWidget& w) {
                auto& fw = dynamic_cast<Tq802ForwardingForm&>(w);
                ASSERT_TRUE(idle(fw.Forwarding));
                EXPECT_EQ(2, fw.Forwarding->List()->items().count());
                EXPECT_NE(nullptr, itemWith(fw.Forwarding->List(), "01005E00000A"));
            }));
        EXPECT_TRUE(modal(
            "q802_MacFilter", [&] { click(f, "BT_MacFiltering"); },
            [&](QWidget& w) {
                auto& mf = dynamic_cast<Tq802_MacFilter&>(w);
                ASSERT_TRUE(idle(mf.MacFilter));
                EXPECT_NE(nullptr, itemWith(mf.MacFilter->List(), "08002000000A"));
            }));
        EXPECT_TRUE(portSettings(f, [&](TVlan1q_PortSetting& p) {
            EXPECT_EQ("disabled", text(p, "CB_GMRP"));
            p.PageControl1->setCurrentIndex(2);
            EXPECT_EQ(18, p.GvrpPorts->List()->items().count());
            EXPECT_NE(nullptr, itemWith(p.GvrpPorts->List(), "00A0C9020031"));
            p.PageControl1->setCurrentIndex(1);
            EXPECT_TRUE(modal(
                "MulticastForm", [&] { click(p, "BT_Multicast"); },
                [&](QWidget& w) {
                    auto& m = dynamic_cast<TMulticastForm&>(w);
                    ASSERT_TRUE(idle(m.Multicast));
                    EXPECT_NE(nullptr, itemWith(m.Multicast->List(), "01005E000001"));
                }));
        }));
    }
}

} // namespace
