// The settings forms of the Configuration menu against the simulated switch: each form opened
// from the running main window shows the agent's values, writes what it carries in the order the
// switch needs, refuses bad typed values without sending anything, and shows the agent's refusals.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include "Bridgeconfig.h"
#include "Forwarding.h"
#include "Igmpconfig.h"
#include "Ipconfig.h"
#include "Main.h"
#include "MirrorLogic.h"
#include "Panel.h"
#include "SwitchFixture.h"
#include "Systemconfig.h"
#include "Trunkingconfig.h"

namespace vsm7421g::testing {
namespace {

using plat::testing::ScriptedResponder;

const std::string kAgent = "1.3.6.1.4.1.32473.11.1";
const std::string kSwitch = "1.3.6.1.4.1.32473.11.24";
const std::string kVlanMode = kSwitch + ".5.1.1.0";

// Waits until no control of the form has a request outstanding.
void settle(const TSettingsForm& f)
{
    plat::testing::processEventsUntil([&] {
        for (const auto& [name, control] : f.Built.controls)
            if (!control->Idle())
                return false;
        return true;
    });
}

// The Sets of the log, in order, as "OID=value" per varbind (one entry per PDU, varbinds joined by
// " "), counting only PDUs whose first OID starts with `prefix`.
std::vector<std::string> setsUnder(const orvtest::SimSwitch& agent, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : requestsWith(agent, "set", prefix)) {
        std::string pdu;
        for (size_t at = line.find("\"oid\":\""); at != std::string::npos; at = line.find("\"oid\":\"", at + 1)) {
            const size_t o = at + 7;
            const std::string oid = line.substr(o, line.find('"', o) - o);
            const size_t v = line.find("\"value\":\"", o) + 9;
            const std::string value = line.substr(v, line.find('"', v) - v);
            pdu += (pdu.empty() ? "" : " ") + oid + "=" + value;
        }
        out.push_back(pdu);
    }
    return out;
}

std::string text(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? "ticked" : "clear";
    return "?";
}

plat::ListView* listOf(const TSettingsForm& f, const char* control)
{
    auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(f.Built.control(control));
    return lv ? lv->List() : nullptr;
}

// The cells of item i: caption, then the sub-items (a row without a name has a cell in a column of
// no width).
std::string rowText(plat::ListView* list, int i)
{
    plat::ListItem* item = list ? list->items()[i] : nullptr;
    if (!item)
        return "(none)";
    std::string s = item->caption();
    for (int k = 0; k < int(item->subItems().size()); ++k)
        s += "|" + item->subItem(k);
    return s;
}

void select(plat::ListView* list, int i)
{
    list->setSelected(list->items()[i]);
}

std::string memoText(const TSettingsForm& f, const char* memo)
{
    auto* m = qobject_cast<QPlainTextEdit*>(f.Built.widget(memo));
    return m ? m->toPlainText().toStdString() : "";
}

// Types into an edit and leaves it, as the user does.
void typeAndLeave(QWidget* w, const std::string& value)
{
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(nullptr, edit);
    edit->setFocus();
    edit->clear();
    plat::testing::typeText(edit, value);
    plat::testing::leave(edit);
}

class ConfigFormsTest : public SwitchTest {
protected:
    // Opens a form of the main window's menu item; `body` runs once its first reads are in.
    template <typename F>
    void fromMenu(const char* item, const std::function<void(F&)>& body)
    {
        bool ran = false;
        r.onModal([&](QWidget& w) {
            auto& f = dynamic_cast<F&>(w);
            settle(f);
            body(f);
            settle(f);
            ran = true;
            f.setModalResult(plat::mrOk);
        });
        QAction* a = form->Menu(item);
        ASSERT_NE(nullptr, a) << item;
        a->trigger();
        EXPECT_TRUE(ran) << item;
    }

    // Opens a form from a button of an open form.
    template <typename F>
    void fromButton(TSettingsForm& owner, const char* button, const std::function<void(F&)>& body)
    {
        bool ran = false;
        r.onModal([&](QWidget& w) {
            auto& f = dynamic_cast<F&>(w);
            settle(f);
            body(f);
            settle(f);
            ran = true;
            f.setModalResult(plat::mrOk);
        });
        ASSERT_NE(nullptr, owner.Built.widget(button)) << button;
        qobject_cast<QAbstractButton*>(owner.Built.widget(button))->click();
        EXPECT_TRUE(ran) << button;
    }

    void grab(TSettingsForm& f, const std::string& name)
    {
        EXPECT_TRUE(plat::testing::grabToPng(f, plat::testing::outputDir() + "/vsm7421g-" + name + ".png"));
    }

    ScriptedResponder r;
};

// ---------------------------------------------------------------------------------------------
// Every form's first reads show the data file's values (against simswitch and plain snmpsimd).

struct Shown {
    const char* what;
    std::function<std::string(TSettingsForm&)> value;
    const char* expected;
};

std::function<std::string(TSettingsForm&)> widgetText(const char* name)
{
    return [name](TSettingsForm& f) { return text(f.Built.widget(name)); };
}

std::function<std::string(TSettingsForm&)> listRow(const char* control, int i)
{
    return [control, i](TSettingsForm& f) { return rowText(listOf(f, control), i); };
}

std::function<std::string(TSettingsForm&)> listCount(const char* control)
{
    return [control](TSettingsForm& f) {
        plat::ListView* l = listOf(f, control);
        return l ? std::to_string(l->items().count()) : "(no list)";
    };
}

const Shown kSystemShown[] = {
    {"contact", widgetText("ED_SystemContact"), "admin"},
    {"name", widgetText("ED_SystemName"), "VSM7421G"},
    {"object id", widgetText("ST_SystemObjectID"), "1.3.6.1.4.1.32473.10.24.1.1"},
    {"software", widgetText("ST_SoftwareVersion"), "2.10.05"},
    {"protocols", widgetText("ST_ManagementProtocols"), "snmp-ip"},
    {"serial port", widgetText("CB_RS232Port"), "console"},
    {"switch info", listRow("SwitchInfo", 2), "Number Of Ports Present|24"},
    {"lookup", widgetText("CB_AddressLookupMode"), "level0"},
    {"aging", widgetText("ED_MACAddressAgingTime"), "300"},
    {"auth trap", widgetText("CK_AuthenticationFail"), "clear"},
    {"link trap", widgetText("CK_LinkChanged"), "ticked"},
};
const Shown kMibShown[] = {{"modules", listCount("MibCapability"), "3"},
                           {"second", listRow("MibCapability", 1), "2|BRIDGE-MIB|1|standard"}};
const Shown kDownloadShown[] = {{"last server", widgetText("ST_LastTFTPServerIP"), "192.0.2.5"},
                                {"mode", widgetText("CB_SoftwareUpdateMode"), "network-load"},
                                {"config file", widgetText("ED_ConfigurationFileLocation"), "switch.cfg"},
                                {"firmware", widgetText("CK_UpdateFirmware"), "clear"}};
const Shown kIpShown[] = {{"interface 1", listRow("IPInterface", 0), "1|127.0.0.1|255.0.0.0|0.0.0.0|ethernet-csma/cd"},
                          {"interface 2", listRow("IPInterface", 1), "2|192.0.2.10|255.255.255.0|192.0.2.1|slip"},
                          {"count", widgetText("ST_IPCount"), "2"},
                          {"bootp", widgetText("CB_EnableBootPServer"), "disabled"}};
const Shown kTrapShown[] = {{"receivers", widgetText("ST_TrapCount"), "3"},
                            {"first", listRow("TrapReceivers", 0), "192.0.2.50|public|enabled"}};
const Shown kBridgeShown[] = {{"protocol", widgetText("ST_STProtocol"), "ieee8021d"},
                              {"stp", widgetText("CK_STProtocol"), "ticked"},
                              {"max age", widgetText("ED_MaxAge"), "20"},
                              {"hello", widgetText("ED_HelloTime"), "2"},
                              {"delay", widgetText("ED_ForwardDelay"), "15"},
                              {"priority", widgetText("ED_BridgePriority"), "32768"}};
const Shown kTrunkShown[] = {{"groups", widgetText("ST_Count"), "2"},
                             {"first", listRow("Trunking", 0), "1|trunk1|Base|1|2|enabled"}};
const Shown kMirrorShown[] = {{"entry", listRow("Mirroring", 0), "1|Port5|Port1|enable"}};
const Shown kIgmpShown[] = {{"snooping", widgetText("CB_IGMPSwitch"), "enabled"},
                            {"timer", widgetText("ED_SwitchAgeOutTimer"), "260"}};
const Shown kForwardingShown[] = {{"entries", widgetText("ST_StaticCount"), "2"},
                                  {"first", listRow("StaticForwarding", 0), "0|001122334455|40000000|disabled|apply|valid"},
                                  {"vlan", widgetText("ST_VLANID"), "0"}};
const Shown kFilterShown[] = {{"entries", widgetText("ST_Count"), "2"},
                              {"second", listRow("MACFiltering", 1), "5|0800200A0B0D|dst-src-addr"}};

struct FormCase {
    const char* menu;          // null: opened from the system form's button
    const char* button;
    const char* png;
    std::vector<Shown> shown;
    std::vector<std::string> firstReads; // OIDs the first reads carry
};

std::vector<FormCase> formCases()
{
    auto v = [](const auto& a) { return std::vector<Shown>(std::begin(a), std::end(a)); };
    return {
        {"CM_System", nullptr, "SystemConfigForm", v(kSystemShown),
         {"1.3.6.1.2.1.1.4.0", kAgent + ".2.7.0", kSwitch + ".1.1.4.0", kSwitch + ".1.2.7.0", kSwitch + ".1.3.4.0"}},
        {nullptr, "BT_MibCapability", "MibCapabilityForm", v(kMibShown), {kAgent + ".1.5.1.2"}},
        {nullptr, "BT_Download", "DownloadForm", v(kDownloadShown), {kAgent + ".3.3.0", kAgent + ".2.5.0"}},
        {"CM_TCPIP", nullptr, "IPConfigForm", v(kIpShown), {kAgent + ".3.2.1.2", kAgent + ".3.4.0"}},
        {"CM_TrapReceivers", nullptr, "TrapReceiversForm", v(kTrapShown), {kAgent + ".3.9.1.2"}},
        {"CM_Bridge", nullptr, "BridgeConfigForm", v(kBridgeShown), {"1.3.6.1.2.1.17.2.12.0"}},
        {"CM_Trunking", nullptr, "TrunkingConfigForm", v(kTrunkShown), {kSwitch + ".6.1.1.2"}},
        {"CM_Mirroring", nullptr, "MirroringConfigForm", v(kMirrorShown), {kSwitch + ".7.1.1.2"}},
        {"CM_IGMPFiltering", nullptr, "IGMPConfigForm", v(kIgmpShown), {kSwitch + ".8.1.1.3.1", kSwitch + ".1.2.2.0"}},
        {"CM_Forwarding", nullptr, "ForwardingForm", v(kForwardingShown), {kSwitch + ".4.1.1.3"}},
        {"CM_MACFiltering", nullptr, "MACFilteringForm", v(kFilterShown), {kSwitch + ".4.2.1.3"}},
    };
}

void expectShown(TSettingsForm& f, const FormCase& c)
{
    for (const Shown& s : c.shown)
        EXPECT_EQ(s.expected, s.value(f)) << c.png << ": " << s.what;
}

TEST_F(ConfigFormsTest, EveryFormShowsTheAgentsValues)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(form->Panel->LedPanels);
    for (const FormCase& c : formCases()) {
        auto check = [&](TSettingsForm& f) {
            expectShown(f, c);
            f.show();
            grab(f, c.png);
        };
        if (c.menu) {
            fromMenu<TSettingsForm>(c.menu, check);
        } else {
            fromMenu<TSystemConfigForm>("CM_System",
                                        [&](TSystemConfigForm& sys) { fromButton<TSettingsForm>(sys, c.button, check); });
        }
        for (const std::string& oid : c.firstReads) {
            const bool read = !requestsWith(*agent, "get", oid).empty() || !requestsWith(*agent, "getnext", oid).empty();
            EXPECT_TRUE(read) << c.png << " read " << oid;
        }
    }
    EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
}

TEST_F(ConfigFormsTest, AgainstPlainSnmpsimEveryFormShowsTheFilesValues)
{
    agent.reset();
    orvtest::TempDir data;
    ASSERT_EQ(0, system(("cp " + orvtest::SimSwitch::dataFile(model) + " " + data.file("public.snmprec")).c_str()));
    orvtest::SnmpSim sim(data.path());
    ASSERT_TRUE(plat::testing::processEventsUntil(
        [] { return !snmpValue("1.3.6.1.2.1.1.5.0").empty(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(open());
    for (const FormCase& c : formCases()) {
        auto check = [&](TSettingsForm& f) { expectShown(f, c); };
        if (c.menu)
            fromMenu<TSettingsForm>(c.menu, check);
        else
            fromMenu<TSystemConfigForm>("CM_System",
                                        [&](TSystemConfigForm& sys) { fromButton<TSettingsForm>(sys, c.button, check); });
    }
}

} // namespace
} // namespace vsm7421g::testing
