// The settings forms of the Configuration menu against the simulated switch: each form opened
// from the running main window shows the agent's values, writes what it carries in the order the
// switch needs, refuses bad typed values without sending anything, and shows the agent's refusals.
#include "SwitchFixture.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/common/tests/ListFormCases.h>
#include <modules/vsm7421g/Bridgeconfig.h>
#include <modules/vsm7421g/Forwarding.h>
#include <modules/vsm7421g/Igmpconfig.h>
#include <modules/vsm7421g/Ipconfig.h>
#include <modules/vsm7421g/Main.h>
#include <modules/vsm7421g/Panel.h>
#include <modules/vsm7421g/Systemconfig.h>
#include <modules/vsm7421g/Trunkingconfig.h>
#include <modules/vsm7421g/logic/MirrorLogic.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <plat/testing/UserInput.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <sstream>

namespace vsm7421g::testing {
namespace {

using plat::testing::ScriptedResponder;

// Both roots stand without a trailing dot, so a use adds a tail that starts with one: kAgent +
// ".3.4.0" gives 1.3.6.1.4.1.32473.11.1.3.4.0.
const std::string kAgent = "1.3.6.1.4.1.32473.11.1";
const std::string kSwitch = "1.3.6.1.4.1.32473.11.24";
const std::string kVlanMode = kSwitch + ".5.1.1.0";
// The simulated switch's system group, as long as an operator's texts run.
constexpr const char* kContact =
    "Network Operations Center, Building 4 Room 112, noc-oncall@lab.example.net, +1 555 0100 ext 2231";

// Waits until no control of the form has a request outstanding.
void settle(const TSettingsForm& f)
{
    // Replies arrive as events, so the wait has to run the event loop instead of sleeping. Every
    // control is asked again on each pass, since one click can start requests on several controls.
    // A test that looks at the agent or at a widget without this wait could look before the answer
    // is in.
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
    // Picks the varbinds out of the logged text by searching for the quoted keys. A line that
    // carries OID 1.2.0 with value 5 and OID 1.3.0 with value 7 becomes the single entry "1.2.0=5
    // 1.3.0=7". One entry per PDU lets a test check both the order of the Sets and which objects
    // travelled together.
    std::vector<std::string> out;
    for (const std::string& line : requestsWith(agent, "set", prefix)) {
        std::string pdu;
        for (size_t at = line.find("\"oid\":\""); at != std::string::npos; at = line.find("\"oid\":\"", at + 1)) {
            // The key with its quotes and colon is 7 characters long, so the OID starts 7 after
            // the match and runs to the next quote.
            const size_t o = at + 7;
            const std::string oid = line.substr(o, line.find('"', o) - o);
            // The search starts at this varbind's OID, so it finds the value that belongs to it
            // and not an earlier one; 9 is the length of the quoted key, the colon and the opening
            // quote.
            const size_t v = line.find("\"value\":\"", o) + 9;
            const std::string value = line.substr(v, line.find('"', v) - v);
            pdu += (pdu.empty() ? "" : " ") + oid + "=" + value;
        }
        out.push_back(pdu);
    }
    return out;
}

plat::ListView* listOf(const TSettingsForm& f, const char* control)
{
    // The dynamic_cast gives null for a control that is not a list, and that null is passed on.
    // rowText and listCount turn it into a text that fails a comparison instead of crashing.
    auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(f.Built.control(control));
    return lv ? lv->List() : nullptr;
}

// The cells of item i: caption, then the sub-items (a row without a name has a cell in a column of
// no width).
std::string rowText(plat::ListView* list, int i)
{
    // A missing list gives "(none)", which no expected row equals. An empty cell still adds its
    // bar, so an entry with caption 4 and three unknown cells reads "4|||".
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
    // Selects through the list itself, without mouse or keyboard. Tests about how a line gets
    // chosen send real input to the report view instead.
    list->setSelected(list->items()[i]);
}

std::string memoText(const TSettingsForm& f, const char* memo)
{
    // A wrong memo name gives an empty text, so a search for an expected message fails in the
    // test.
    auto* m = qobject_cast<QPlainTextEdit*>(f.Built.widget(memo));
    return m ? m->toPlainText().toStdString() : "";
}

// Types into an edit and leaves it, as the user does.
void typeAndLeave(QWidget* w, const std::string& value)
{
    // Leaving the edit matters as much as typing: the range and length rules are applied then, and
    // a refused value is replaced by the one before it. An edit that holds 300 and gets 5 against
    // a lower limit of 10 shows 300 again after this call.
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(nullptr, edit);
    edit->setFocus();
    edit->clear();
    plat::testing::typeText(edit, value);
    plat::testing::leave(edit);
}

// Runs test code inside modal forms. fromMenu and fromButton both go through whileModal, which
// hands the body to the responder and then opens the form. Bodies can nest: a form opened from a
// button of another form runs its own body while the outer one is still active.
class ConfigFormsTest : public SwitchTest {
protected:
    // Opens a form of the main window's menu item; `body` runs once its first reads are in.
    template <typename F>
    void fromMenu(const char* item, const std::function<void(F&)>& body)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so later
        // statements of the test still run.
        QAction* a = form->Menu(item);
        ASSERT_NE(nullptr, a) << item;
        whileModal<F>([a] { a->trigger(); }, body, item);
    }

    // Opens a form from a button of an open form.
    template <typename F>
    void fromButton(TSettingsForm& owner, const char* button, const std::function<void(F&)>& body)
    {
        // Looks the button up as QAbstractButton, so push buttons and other button classes both
        // work; the name is printed when it is missing.
        auto* b = qobject_cast<QAbstractButton*>(owner.Built.widget(button));
        ASSERT_NE(nullptr, b) << button;
        whileModal<F>([b] { b->click(); }, body, button);
    }

    // Opens a modal form and drives it from within. The handler has to be registered first,
    // because the call that opens the form comes back only after the form is closed. The body may
    // rely on finished first reads, and the form is closed only after the requests started by the
    // body are finished too.
    template <typename F>
    void whileModal(const std::function<void()>& open, const std::function<void(F&)>& body, const char* what)
    {
        // Set by the handler after the body. If the form never opens, the handler does not run,
        // and the check at the end reports it instead of letting a test pass with no checks made.
        bool ran = false;
        r.onModal([&](QWidget& w) {
            // A cast to a reference throws std::bad_cast when another kind of form came up, so a
            // body cannot run on the wrong form.
            auto& f = dynamic_cast<F&>(w);
            settle(f);
            body(f);
            settle(f);
            ran = true;
            // Ends the modal loop; without it open() below would not return.
            f.setModalResult(plat::mrOk);
        });
        open();
        EXPECT_TRUE(ran) << what;
    }

    void grab(TSettingsForm& f, const std::string& name)
    {
        // The picture's name is built from the given name, so two grabs under one name would write
        // to the same file.
        EXPECT_TRUE(plat::testing::grabToPng(f, plat::testing::outputDir() + "/vsm7421g-" + name + ".png"));
    }

    // Answers the modal windows of a test and keeps the texts of message boxes, which tests read
    // back through messageTexts() once the form is closed.
    ScriptedResponder r;
};

// ---------------------------------------------------------------------------------------------
// Every form's first reads show the data file's values (against simswitch and plain snmpsimd).

struct Shown {
    // One expected value of a form. The value is a function and not a text because the tables are
    // built before a form exists; it is called with the open form.
    const char* what;
    std::function<std::string(TSettingsForm&)> value;
    const char* expected;
};

// The lambda keeps the bare pointer, so the name has to outlive it; the tables pass string
// literals. Check boxes come back as "ticked" or "clear" and combos as their chosen text, as the
// tables below show.
std::function<std::string(TSettingsForm&)> widgetText(const char* name)
{
    return [name](TSettingsForm& f) { return text(f.Built.widget(name)); };
}

// Both captures are copies, so the returned function can be stored in a table and called long
// after this call has ended.
std::function<std::string(TSettingsForm&)> listRow(const char* control, int i)
{
    return [control, i](TSettingsForm& f) { return rowText(listOf(f, control), i); };
}

// "(no list)" keeps a missing list apart from an empty one, which gives "0".
std::function<std::string(TSettingsForm&)> listCount(const char* control)
{
    return [control](TSettingsForm& f) {
        plat::ListView* l = listOf(f, control);
        return l ? std::to_string(l->items().count()) : "(no list)";
    };
}

// Values of all the form's pages sit in one table, although only one page is in front: the widgets
// of the other pages exist and are filled by the same first reads.
const Shown kSystemShown[] = {
    {"description", widgetText("ST_SystemDescription"),
     "VSM-7421G Stackable Switch, 22 Ports, 100FX Slot, Gigabit Slot, Firmware 2.10.07"},
    {"contact", widgetText("ED_SystemContact"), kContact},
    // Longer than its edit, it shows from its start.
    {"contact shown from",
     [](TSettingsForm& f) {
         auto* e = qobject_cast<QLineEdit*>(f.Widget("ED_SystemContact"));
         return e ? std::to_string(e->cursorPosition()) : std::string("(no edit)");
     },
     "0"},
    {"name", widgetText("ED_SystemName"), "vsm7421g-b4-f2-closet2b-stack1.lab.example.net"},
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
                             {"first", listRow("Trunking", 0), "1|srv-lag1|Base|1|2|enabled"}};
// A row reads index, source, destination, status; the mirroring tests start from this entry, Port5
// to Port1.
const Shown kMirrorShown[] = {{"entry", listRow("Mirroring", 0), "1|Port5|Port1|enable"}};
const Shown kIgmpShown[] = {{"snooping", widgetText("CB_IGMPSwitch"), "enabled"},
                            {"timer", widgetText("ED_SwitchAgeOutTimer"), "260"}};
// The third cell is a port map in hex with port 1 in the highest bit of the first byte, so
// 40000000 is port 2 alone. The first cell is the VLAN, 0 for entries written outside the VLAN
// modes.
const Shown kForwardingShown[] = {
    {"entries", widgetText("ST_StaticCount"), "2"},
    {"first", listRow("StaticForwarding", 0), "0|001122334455|40000000|disabled|apply|valid"},
    {"vlan", widgetText("ST_VLANID"), "0"}};
const Shown kFilterShown[] = {{"entries", widgetText("ST_Count"), "2"},
                              {"second", listRow("MACFiltering", 1), "5|0800200A0B0D|dst-src-addr"}};

// Describes how one form is opened and what it has to show. Exactly one of menu and button is set,
// and a button is looked up on the system form, so those cases open two forms, one inside the
// other.
struct FormCase {
    const char* menu; // null: opened from the system form's button
    const char* button;
    const char* png;
    std::vector<Shown> shown;
    std::vector<std::string> firstReads; // OIDs the first reads carry
};

std::vector<FormCase> formCases()
{
    // Takes the array by reference, so its length is kept and tables of different sizes all become
    // a vector. The length need not be written down anywhere.
    auto v = [](const auto& a) { return std::vector<Shown>(std::begin(a), std::end(a)); };
    return {
        {"CM_System",
         nullptr,
         "SystemConfigForm",
         v(kSystemShown),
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
    // Uses EXPECT, so one wrong field does not hide the others; the form's and the field's name
    // are printed with a mismatch.
    for (const Shown& s : c.shown)
        EXPECT_EQ(s.expected, s.value(f)) << c.png << ": " << s.what;
}

TEST_F(ConfigFormsTest, EveryFormShowsTheAgentsValues)
{
    ASSERT_TRUE(open());
    // Stops early when the panel has not got its LED part, before the forms are opened one by one.
    ASSERT_TRUE(form->Panel->LedPanels);
    for (const FormCase& c : formCases()) {
        // Captures the case by reference and is used up before the loop moves on, since opening a
        // form returns only after it is closed.
        auto check = [&](TSettingsForm& f) {
            expectShown(f, c);
            // The form is shown before the picture is taken, so the picture has the form as it is
            // laid out on screen.
            f.show();
            grab(f, c.png);
        };
        if (c.menu) {
            fromMenu<TSettingsForm>(c.menu, check);
        } else {
            fromMenu<TSystemConfigForm>(
                "CM_System", [&](TSystemConfigForm& sys) { fromButton<TSettingsForm>(sys, c.button, check); });
        }
        // Checked from the request log after the form is closed. Scalars are fetched with get and
        // table columns are walked with getnext, so either kind counts; an entry such as kAgent +
        // ".3.2.1.2" names a column and has no instance part.
        for (const std::string& oid : c.firstReads) {
            const bool read =
                !requestsWith(*agent, "get", oid).empty() || !requestsWith(*agent, "getnext", oid).empty();
            EXPECT_TRUE(read) << c.png << " read " << oid;
        }
    }
    // front() is evaluated only when the check fails, that is, when the list has at least one
    // entry, so an empty list does no harm here.
    EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
}

TEST_F(ConfigFormsTest, AgainstPlainSnmpsimEveryFormShowsTheFilesValues)
{
    // The simulated switch is stopped first, as snmpsim takes its place and answers the same
    // requests. With it goes the request log, so this test compares shown values only and leaves
    // the firstReads lists alone.
    agent.reset();
    orvtest::TempDir data;
    // snmpsim chooses its data file by the community name, so the copy has to be called
    // public.snmprec to answer the community public.
    ASSERT_EQ(0, system(("cp " + orvtest::SimSwitch::dataFile(model) + " " + data.file("public.snmprec")).c_str()));
    orvtest::SnmpSim sim(data.path());
    // The new process needs a moment before it answers. The system name is asked again and again
    // for up to 20 seconds, and the window is opened only once a value comes back; otherwise its
    // first reads would time out.
    ASSERT_TRUE(plat::testing::processEventsUntil([] { return !snmpValue("1.3.6.1.2.1.1.5.0").empty(); },
                                                  std::chrono::seconds(20)));
    ASSERT_TRUE(open());
    for (const FormCase& c : formCases()) {
        auto check = [&](TSettingsForm& f) { expectShown(f, c); };
        if (c.menu)
            fromMenu<TSettingsForm>(c.menu, check);
        else
            fromMenu<TSystemConfigForm>(
                "CM_System", [&](TSystemConfigForm& sys) { fromButton<TSettingsForm>(sys, c.button, check); });
    }
}

// ---------------------------------------------------------------------------------------------
// System, MIB capability and download.

// The first OID of each Set PDU, in order.
std::vector<std::string> firstOidsOfSets(const orvtest::SimSwitch& agent)
{
    // The empty prefix matches every PDU, so this is the full order of Sets since the log began.
    // Callers that open a form twice note the length first and compare only what came after.
    std::vector<std::string> out;
    for (const std::string& pdu : setsUnder(agent, ""))
        out.push_back(pdu.substr(0, pdu.find('=')));
    return out;
}

// This and the next two helpers give null when the name is missing or belongs to another kind of
// widget.
QCheckBox* check(const TSettingsForm& f, const char* name)
{
    return qobject_cast<QCheckBox*>(f.Built.widget(name));
}

QComboBox* combo(const TSettingsForm& f, const char* name)
{
    return qobject_cast<QComboBox*>(f.Built.widget(name));
}

QLineEdit* edit(const TSettingsForm& f, const char* name)
{
    return qobject_cast<QLineEdit*>(f.Built.widget(name));
}

// The four number edits a panel of an IP address holds, left to right.
std::vector<QLineEdit*> addressEdits(const TSettingsForm& f, const char* panel)
{
    // findChildren returns the edits in the order of the object tree, which need not be the order
    // on screen. Sorting by x makes the first edit the first number of the address.
    std::vector<QLineEdit*> edits;
    for (QLineEdit* e : f.Built.widget(panel)->findChildren<QLineEdit*>())
        edits.push_back(e);
    std::sort(edits.begin(), edits.end(), [](QLineEdit* a, QLineEdit* b) { return a->x() < b->x(); });
    return edits;
}

void setAddress(const TSettingsForm& f, const char* panel, const std::string& dotted)
{
    std::vector<QLineEdit*> edits = addressEdits(f, panel);
    ASSERT_EQ(4u, edits.size());
    std::stringstream in(dotted);
    std::string part;
    for (QLineEdit* e : edits) {
        std::getline(in, part, '.');
        plat::testing::type(e, QString::fromStdString(part));
    }
}

void click(const TSettingsForm& f, const char* button)
{
    // A Qt click on a disabled button does nothing, so a test that clicks one sees no request and
    // no error from here.
    auto* b = qobject_cast<QAbstractButton*>(f.Built.widget(button));
    ASSERT_NE(nullptr, b) << button;
    b->click();
}

TEST_F(ConfigFormsTest, SystemReadsFivePagesWritesThemInOrderAndTheConsoleDisablesTheBaudRate)
{
    ASSERT_TRUE(open());
    // The counts of the five pages' first objects are added up: 1 + 1 + 1 + 1 + 1. A page read
    // twice on opening would make it 6.
    fromMenu<TSystemConfigForm>("CM_System", [&](TSystemConfigForm& f) {
        // Five reads, one per page.
        EXPECT_EQ(5u, requestsWith(*agent, "get", "1.3.6.1.2.1.1.1.0").size() +
                          requestsWith(*agent, "get", kAgent + ".1.1.0").size() +
                          requestsWith(*agent, "get", kSwitch + ".1.1.2.0").size() +
                          requestsWith(*agent, "get", kSwitch + ".1.2.3.0").size() +
                          requestsWith(*agent, "get", "1.3.6.1.2.1.11.30.0").size());
        // The data file has the serial port on "console", where the baud rate has no use. Both
        // directions are tried, so the edit must follow the choice and not just start out
        // disabled.
        EXPECT_FALSE(f.CB_OutOfBandBaudRate->isEnabled());
        plat::testing::choose(f.CB_RS232Port, "out-of-band");
        EXPECT_TRUE(f.CB_OutOfBandBaudRate->isEnabled());
        plat::testing::choose(f.CB_RS232Port, "console");
        EXPECT_FALSE(f.CB_OutOfBandBaudRate->isEnabled());

        // Touches three different pages before a single Set, so the order of the writes can be
        // seen in one go.
        plat::testing::type(edit(f, "ED_SystemLocation"), "rack 4");
        plat::testing::tick(check(f, "CK_AuthenticationFail"), true);
        plat::testing::tick(check(f, "CK_LockAddressTable"), true);
        f.BT_SetClick();
        settle(f);
        // Checked once more because a Set is followed by fresh values in the editors, and the baud
        // rate must still be off for "console".
        EXPECT_FALSE(f.CB_OutOfBandBaudRate->isEnabled());
        // Four Sets for five pages: the switch information page has nothing to write. The general
        // page begins with the contact, since the description before it cannot be written.
        const std::vector<std::string> order{"1.3.6.1.2.1.1.4.0", kAgent + ".2.7.0", kSwitch + ".1.2.3.0",
                                             "1.3.6.1.2.1.11.30.0"};
        EXPECT_EQ(order, firstOidsOfSets(*agent));
        // snmpValue gives strings with their quotes, so the expected text has them too; numbers
        // come without.
        EXPECT_EQ("\"rack 4\"", snmpValue("1.3.6.1.2.1.1.6.0"));
        EXPECT_EQ("1", snmpValue("1.3.6.1.2.1.11.30.0"));
        // The two check boxes use different numbers: a ticked address table lock is written as 3,
        // a ticked authentication trap as 1.
        EXPECT_EQ("3", snmpValue(kSwitch + ".1.2.4.0"));
        EXPECT_EQ("2", snmpValue(kAgent + ".2.7.0"));

        // Clearing the box has to write 2; leaving the object out would keep the 1 on the agent.
        plat::testing::tick(check(f, "CK_AuthenticationFail"), false);
        f.BT_SetClick();
        settle(f);
        EXPECT_EQ("2", snmpValue("1.3.6.1.2.1.11.30.0"));
    });
}

// A description as long as the object allows (255 characters) is shown from its start, cut with
// "…" at the page's edge, and read whole in its tool tip.
TEST_F(ConfigFormsTest, ALongestDescriptionIsReadWholeInItsToolTip)
{
    // The current length goes into each added piece, so the text does not repeat itself and a cut
    // in a wrong place would be noticed. The last piece runs past the end, and resize then brings
    // the text to exactly 255 characters.
    std::string description = "VSM-7421G Stackable Switch, 22 Ports, 100FX Slot, Gigabit Slot, Firmware 2.10.07";
    while (description.size() < 255)
        description += ", stack member " + std::to_string(description.size()) + " of the core closet";
    description.resize(255);
    // The 4 is the type tag of an OCTET STRING; 2 stands for INTEGER, 6 for OBJECT IDENTIFIER and
    // 64 for IpAddress in the other tests.
    ASSERT_EQ("ok", agent->control("set 1.3.6.1.2.1.1.1.0 4 " + description));
    ASSERT_TRUE(open());
    fromMenu<TSystemConfigForm>("CM_System", [&](TSystemConfigForm& f) {
        auto* shown = qobject_cast<plat::StaticText*>(f.Built.widget("ST_SystemDescription"));
        ASSERT_NE(nullptr, shown);
        f.show();
        plat::testing::processEvents(0);
        EXPECT_EQ(description, shown->text().toStdString());
        // text() keeps the whole description while shownText() is what fits on the page, so the
        // two differ only when something was cut.
        const QString start = shown->shownText();
        ASSERT_TRUE(start.endsWith(QChar(0x2026))) << start.toStdString();
        // Taking off the last character removes the ellipsis; finding the rest at position 0
        // proves that the beginning is what is shown.
        EXPECT_EQ(0u, description.find(start.chopped(1).toStdString()));
        // The event is sent directly, so the test does not depend on a mouse pointer or on the
        // delay before a tool tip appears.
        QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), shown->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(shown, &hover);
        EXPECT_EQ(description, QToolTip::text().toStdString());
        // Takes the tip away before the picture, so that it does not lie over the form.
        QToolTip::hideText();
        grab(f, "SystemConfigForm-longest-description");
    });
}

TEST_F(ConfigFormsTest, SystemStopsAtARefusedPageAndSkipsAPageWhoseReadFailed)
{
    // Covers two different failures in one run: a Set refused in the middle of a press, and a read
    // that failed before it. The first stops the pages after it, the second leaves out one page
    // only.
    ASSERT_TRUE(open());
    // A refused contact: its status line, and nothing after the general page.
    fromMenu<TSystemConfigForm>("CM_System", [&](TSystemConfigForm& f) {
        ASSERT_EQ("ok", agent->control("error 1.3.6.1.2.1.1.4.0 3"));
        // The refusal is switched on after the form has opened, so the first reads are complete
        // and only the Set meets it. Error 3 is SNMP's badValue, which the status line gives as
        // "Bad value".
        f.BT_SetClick();
        settle(f);
        EXPECT_EQ(std::vector<std::string>{"1.3.6.1.2.1.1.4.0"}, firstOidsOfSets(*agent));
        const std::string memo = memoText(f, "Memo_SystemConfig");
        EXPECT_NE(std::string::npos,
                  memo.find("Set:Bad value in field(System Contact)!.Request:General Information.Received at "))
            << memo;
        ASSERT_EQ("ok", agent->control("error off"));
    });
    // The switch control page could not be read: the other pages are written, that one is not.
    ASSERT_EQ("ok", agent->control("error " + kSwitch + ".1.2.3.0 5"));
    fromMenu<TSystemConfigForm>("CM_System", [&](TSystemConfigForm& f) {
        // The spelling in the searched text is the one the form prints, and the comparison is
        // exact, so a change of the caption has to be made in both places.
        EXPECT_NE(std::string::npos,
                  memoText(f, "Memo_SystemConfig").find("Get:General error!.Request:Swicth Control"));
        // The error ends before the press. If the page is still not written, that is the form's
        // decision after the failed read and not another refusal by the agent. Error 5 is genErr.
        ASSERT_EQ("ok", agent->control("error off"));
        // The log still holds the Set of the first half, so only the entries after this count
        // belong to this press.
        const size_t before = firstOidsOfSets(*agent).size();
        f.BT_SetClick();
        settle(f);
        const std::vector<std::string> sets = firstOidsOfSets(*agent);
        const std::vector<std::string> now(sets.begin() + long(before), sets.end());
        EXPECT_EQ((std::vector<std::string>{"1.3.6.1.2.1.1.4.0", kAgent + ".2.7.0", "1.3.6.1.2.1.11.30.0"}), now);
    });
}

TEST_F(ConfigFormsTest, AnAgingTimeOutsideItsRangeIsRefusedAndNothingIsSent)
{
    // 5 lies below the lower limit of 10. The refusal has three visible parts, each checked: the
    // old value is back, no Set was sent, and a message named the range.
    ASSERT_TRUE(open());
    fromMenu<TSystemConfigForm>("CM_System", [&](TSystemConfigForm& f) {
        // The page is brought to the front first, because an edit on a hidden page cannot take the
        // focus that typing and leaving need.
        auto* pages = qobject_cast<QTabWidget*>(f.Built.widget("PageControl"));
        pages->setCurrentIndex(3);
        settle(f);
        typeAndLeave(f.Built.widget("ED_MACAddressAgingTime"), "5");
        EXPECT_EQ("300", text(f.Built.widget("ED_MACAddressAgingTime")));
        EXPECT_TRUE(setsUnder(*agent, "").empty());
    });
    // The texts are read after the form is closed; the responder has answered the box in the
    // meantime, so it did not block the test.
    const std::vector<std::string> messages = r.messageTexts();
    EXPECT_NE(messages.end(),
              std::find(messages.begin(), messages.end(), "Please enter a number between 10 and 1000000."));
}

TEST_F(ConfigFormsTest, DownloadWritesTheServerTheModeTheSwitchesAndTheFiles)
{
    ASSERT_TRUE(open());
    // The download form opens on top of the system form, so its body runs inside the outer body
    // and is closed first.
    fromMenu<TSystemConfigForm>("CM_System", [&](TSystemConfigForm& sys) {
        fromButton<TDownloadForm>(sys, "BT_Download", [&](TDownloadForm& f) {
            setAddress(f, "PL_TFTPServerIP", "192.0.2.77");
            plat::testing::choose(combo(f, "CB_SoftwareUpdateMode"), "out-of-band-load");
            plat::testing::tick(check(f, "CK_UpdateConfiguration"), true);
            plat::testing::tick(check(f, "CK_UpdateFirmware"), true);
            plat::testing::type(edit(f, "ED_FirmwareFileLocation"), "v2.bin");
            click(f, "BT_Apply");
            settle(f);
        });
    });
    // Ticked switches and the load mode "out-of-band-load" both come out as 3, but at different
    // objects. The configuration file name was not touched and must still be switch.cfg, so
    // writing the others must not empty it.
    EXPECT_EQ("192.0.2.77", snmpValue(kAgent + ".3.3.0"));
    EXPECT_EQ("3", snmpValue(kAgent + ".2.1.0"));
    EXPECT_EQ("3", snmpValue(kAgent + ".2.2.0"));
    EXPECT_EQ("3", snmpValue(kAgent + ".2.4.0"));
    EXPECT_EQ("\"v2.bin\"", snmpValue(kAgent + ".2.5.0"));
    EXPECT_EQ("\"switch.cfg\"", snmpValue(kAgent + ".2.3.0"));
}

// ---------------------------------------------------------------------------------------------
// TCP/IP and trap receivers.

TEST_F(ConfigFormsTest, InterfaceOneKeepsItsNewAddressInTheMainWindowAndBootPFollowsASuccess)
{
    ASSERT_TRUE(open());
    // Kept to show later that a new address for interface 1 does not change the window's caption
    // at once.
    const std::string title = form->caption();
    const std::string bootp = kAgent + ".3.4.0";
    fromMenu<TIPConfigForm>("CM_TCPIP", [&](TIPConfigForm& f) {
        plat::ListView* list = listOf(f, "IPInterface");
        // Interface 2: the main window's address stays.
        select(list, 1);
        // Only the gateway is changed, in the row of index 2, so the instance at the end of the
        // OID checked below is 2.
        setAddress(f, "PL_Gateway", "192.0.2.254");
        plat::testing::choose(combo(f, "CB_EnableBootPServer"), "dhcp");
        f.BT_IPSetClick();
        settle(f);
        EXPECT_EQ("192.0.2.254", snmpValue(kAgent + ".3.2.1.4.2"));
        // The choice "dhcp" is written as 4, in the same press and after the interface row.
        EXPECT_EQ("4", snmpValue(bootp));
        EXPECT_EQ("127.0.0.1", form->AgentAddress);
        // Interface 1: kept for the next restart of the session; the title stays.
        select(list, 0);
        setAddress(f, "PL_IPAddress", "10.1.2.3");
        f.BT_IPSetClick();
        settle(f);
        EXPECT_EQ("10.1.2.3", snmpValue(kAgent + ".3.2.1.2.1"));
        EXPECT_EQ("10.1.2.3", form->AgentAddress);
        EXPECT_EQ(title, form->caption());
        // A refused interface Set: no BootP write.
        ASSERT_EQ("ok", agent->control("error " + kAgent + ".3.2.1.3 3"));
        // The BootP value is already 4 from the earlier press, so reading it could not show a
        // second write. The number of Sets can: it must be the same before and after the refused
        // press.
        const size_t bootpSets = setsUnder(*agent, bootp).size();
        select(list, 1);
        f.BT_IPSetClick();
        settle(f);
        EXPECT_EQ(bootpSets, setsUnder(*agent, bootp).size());
        EXPECT_NE(std::string::npos, memoText(f, "Memo_IPConfig").find("Set:Bad value in field(Netmask)!"));
        ASSERT_EQ("ok", agent->control("error off"));
    });
}

// Interface 1 written without its address (the switch answered it in another type, so the form
// withheld it) gives the main window no address: it keeps talking to the switch where it is.
TEST_F(ConfigFormsTest, InterfaceOneWrittenWithoutItsAddressKeepsTheMainWindowsAddress)
{
    ASSERT_TRUE(open());
    const std::string address = kAgent + ".3.2.1.2.1";
    // Puts an OCTET STRING where an IpAddress belongs, so the form cannot show the address and
    // leaves it out of the Set.
    ASSERT_EQ("ok", agent->control("set " + address + " 4 bad"));
    fromMenu<TIPConfigForm>("CM_TCPIP", [&](TIPConfigForm& f) {
        select(listOf(f, "IPInterface"), 0);
        setAddress(f, "PL_Netmask", "255.255.0.0");
        // Counts Sets that begin with the address object. The netmask must arrive without adding
        // to this number, which proves the address was left out and not sent empty.
        const size_t sets = setsUnder(*agent, address).size();
        f.BT_IPSetClick();
        settle(f);
        EXPECT_EQ("255.255.0.0", snmpValue(kAgent + ".3.2.1.3.1"));
        EXPECT_EQ(sets, setsUnder(*agent, address).size());
        EXPECT_EQ("127.0.0.1", form->AgentAddress);
    });
    // Puts a proper IpAddress back, so that what follows finds the interface row readable again.
    ASSERT_EQ("ok", agent->control("set " + address + " 64 127.0.0.1"));
}

TEST_F(ConfigFormsTest, TrapReceiversAreEnabledAndDisabledAndAFifthIsRefused)
{
    ASSERT_TRUE(open());
    // The row's index is the receiver's address itself, so the full OID ends in the dotted
    // address, such as .3.9.1.3.192.0.2.53.
    const std::string status = kAgent + ".3.9.1.3.";
    fromMenu<TTrapReceiversForm>("CM_TrapReceivers", [&](TTrapReceiversForm& f) {
        // A fourth receiver.
        setAddress(f, "PL_TrapIPAddress", "192.0.2.53");
        plat::testing::type(edit(f, "ED_TrapCommStr"), "ops");
        click(f, "BT_TrapAddUpdate");
        settle(f);
        // Adding writes 3 for "enabled" together with the community; deleting further down writes
        // 2 and keeps the row.
        EXPECT_EQ("3", snmpValue(status + "192.0.2.53"));
        EXPECT_EQ("\"ops\"", snmpValue(kAgent + ".3.9.1.2.192.0.2.53"));
        EXPECT_EQ("4", text(f.Built.widget("ST_TrapCount")));
        // Delete writes "disabled".
        select(listOf(f, "TrapReceivers"), 1);
        click(f, "BT_TrapDelete");
        settle(f);
        EXPECT_EQ("2", snmpValue(status + "192.0.2.51"));
        // A fifth address: refused before anything is sent.
        const size_t sets = setsUnder(*agent, "").size();
        // There are four rows at this point, one of them disabled. The fifth address is refused
        // all the same, so a disabled receiver still takes up a place.
        setAddress(f, "PL_TrapIPAddress", "192.0.2.60");
        click(f, "BT_TrapAddUpdate");
        settle(f);
        EXPECT_EQ(sets, setsUnder(*agent, "").size());
        EXPECT_NE(std::string::npos, memoText(f, "Memo_TrapReceivers").find("Too many items!"));
        // The community takes at most 20 characters.
        QLineEdit* community = edit(f, "ED_TrapCommStr");
        // 21 letters are typed, a to u, and the last one is not taken. The limit works while
        // typing, so the edit need not be left first.
        community->setFocus();
        community->clear();
        plat::testing::typeText(community, "abcdefghijklmnopqrstu");
        EXPECT_EQ("abcdefghijklmnopqrst", community->text().toStdString());
    });
}

// ---------------------------------------------------------------------------------------------
// Bridge.

TEST_F(ConfigFormsTest, BridgeShowsSecondsWritesHundredthsAndChecksItsRanges)
{
    ASSERT_TRUE(open());
    // The agent holds hundredths of a second: 2050 is 20.5 seconds and is shown as 20, with the
    // fraction dropped.
    ASSERT_EQ("ok", agent->control("set 1.3.6.1.2.1.17.2.12.0 2 2050"));
    fromMenu<TBridgeConfigForm>("CM_Bridge", [&](TBridgeConfigForm& f) {
        EXPECT_EQ("20", text(f.Built.widget("ED_MaxAge")));
        typeAndLeave(f.Built.widget("ED_MaxAge"), "15");
        // 11 is just above the limit and goes back to 2, while 10 is the limit itself and is
        // accepted. Together they pin the upper end of the range.
        typeAndLeave(f.Built.widget("ED_HelloTime"), "11");
        EXPECT_EQ("2", text(f.Built.widget("ED_HelloTime")));
        typeAndLeave(f.Built.widget("ED_HelloTime"), "10");
        EXPECT_EQ("10", text(f.Built.widget("ED_HelloTime")));
        plat::testing::tick(check(f, "CK_STProtocol"), false);
        click(f, "BT_STPParametersSet");
        settle(f);
        // 15 seconds arrive as 1500 and 10 as 1000. The forward delay was not touched, yet it is
        // written back as 1500 and not as the 15 on screen.
        EXPECT_EQ("1500", snmpValue("1.3.6.1.2.1.17.2.12.0"));
        EXPECT_EQ("1000", snmpValue("1.3.6.1.2.1.17.2.13.0"));
        EXPECT_EQ("1500", snmpValue("1.3.6.1.2.1.17.2.14.0"));
        // Clearing the spanning tree box writes 2.
        EXPECT_EQ("2", snmpValue(kSwitch + ".1.2.1.0"));

        // Port 23 is the first port of slot 1; priority and the hidden cost go back.
        auto* pages = qobject_cast<QTabWidget*>(f.Built.widget("PageControl"));
        pages->setCurrentIndex(1);
        settle(f);
        plat::ListView* ports = listOf(f, "STPPortControl");
        // The list counts from 0, so the port with index 23 is item 22. Its caption shows that
        // ports after the 22 base ports are named by their slot.
        ASSERT_EQ(24, ports->items().count());
        EXPECT_EQ("Slot1P1", ports->items()[22]->caption());
        select(ports, 22);
        plat::testing::type(edit(f, "ED_Priority"), "64");
        click(f, "BT_STPPortControlSet");
        settle(f);
        EXPECT_EQ("64", snmpValue("1.3.6.1.2.1.17.2.15.1.2.23"));
        // The cost has no editor on this page but goes out with the priority; it must keep the
        // value 4 that was read.
        EXPECT_EQ("4", snmpValue("1.3.6.1.2.1.17.2.15.1.5.23"));

        pages->setCurrentIndex(2);
        settle(f);
        plat::ListView* states = listOf(f, "STPPortStatus");
        // Item 23 is the last of the 24 ports, the second port of slot 1. This table is indexed by
        // module and port, hence the ending .2.2 where the page before used one running number.
        select(states, 23);
        plat::testing::choose(combo(f, "CB_STPState"), "enabled");
        click(f, "BT_PortStatusSet");
        settle(f);
        EXPECT_EQ("3", snmpValue(kSwitch + ".3.2.1.10.2.2"));
    });
    // The message comes from the 11 typed as hello time; it was answered while the form was open
    // and is looked up now.
    EXPECT_NE(r.messageTexts().end(),
              std::find(r.messageTexts().begin(), r.messageTexts().end(), "Please enter a number between 1 and 10."));
}

// ---------------------------------------------------------------------------------------------
// Trunking and mirroring.

TEST_F(ConfigFormsTest, TrunkGroupNameIsCutAtEightAndSetWritesNamePortsAndStatus)
{
    ASSERT_TRUE(open());
    fromMenu<TTrunkingConfigForm>("CM_Trunking", [&](TTrunkingConfigForm& f) {
        select(listOf(f, "Trunking"), 1);
        QLineEdit* name = edit(f, "ED_GroupName");
        name->setFocus();
        name->clear();
        // The beep count belongs to the class and not to one edit, so it may not be 0 at this
        // point. Only the growth is compared.
        const int beeps = devlib::CvEditConstraint::BeepCount();
        plat::testing::typeText(name, "uplinks12");
        // Nine characters are typed and the last is dropped with a beep, so "uplinks12" ends as
        // "uplinks1".
        EXPECT_EQ("uplinks1", name->text().toStdString());
        EXPECT_LT(beeps, devlib::CvEditConstraint::BeepCount());
        typeAndLeave(f.Built.widget("ED_NumberOfPorts"), "3");
        plat::testing::choose(combo(f, "CB_Status"), "enabled");
        click(f, "BT_Set");
        settle(f);
    });
    EXPECT_EQ("\"uplinks1\"", snmpValue(kSwitch + ".6.1.1.2.2"));
    EXPECT_EQ("3", snmpValue(kSwitch + ".6.1.1.5.2"));
    EXPECT_EQ("3", snmpValue(kSwitch + ".6.1.1.6.2"));

    // A refused number of ports is named as its editor's label says.
    fromMenu<TTrunkingConfigForm>("CM_Trunking", [&](TTrunkingConfigForm& f) {
        select(listOf(f, "Trunking"), 1);
        // Changes the value so that the press has something to write to the object the agent is
        // about to refuse.
        typeAndLeave(f.Built.widget("ED_NumberOfPorts"), "4");
        ASSERT_EQ("ok", agent->control("error " + kSwitch + ".6.1.1.5 3"));
        click(f, "BT_Set");
        settle(f);
        // The refusal is lifted before the memo is checked, so it cannot spill over into later
        // requests even when the check fails.
        ASSERT_EQ("ok", agent->control("error off"));
        const std::string memo = memoText(f, "Memo_TrunkingConfig");
        EXPECT_NE(std::string::npos, memo.find("Bad value in field(Member of Ports)!")) << memo;
    });
}

// Every list form that writes: nothing without a selected line (TCP/IP used to zero interface 2,
// the last line read; Trunking, Mirroring and the STP ports rewrote their last line), the selected
// line's row with one.
TEST_F(ConfigFormsTest, ListFormsWriteOnlyTheRowTheUserChose)
{
    using modules::testing::ListFormCase;
    ASSERT_TRUE(open());
    // One list form to check. The helper gets the list, the button and the instance expected in
    // the Set; page tells which tab to open first, 0 being the one in front already.
    struct Case {
        const char* menu;
        int page;
        ListFormCase check;
        bool dot1q = false; // the page shows in 802.1Q mode only
    };
    // Returns a function with both texts captured as pointers, which works because string literals
    // live as long as the program.
    auto address = [](const char* panel, const char* dotted) {
        return
            [panel, dotted](modules::TSettingsForm* f) { setAddress(*static_cast<TSettingsForm*>(f), panel, dotted); };
    };
    auto typed = [](const char* name, const char* value) {
        return [name, value](modules::TSettingsForm* f) {
            plat::testing::type(qobject_cast<QLineEdit*>(f->Widget(name)), value);
        };
    };
    // Empties the four number edits one by one. The receiver form takes the row from the typed
    // address, so "no row chosen" means an empty address there.
    auto noAddress = [](const char* panel) {
        return [panel](modules::TSettingsForm* f) {
            for (QLineEdit* e : addressEdits(*static_cast<TSettingsForm*>(f), panel))
                e->clear();
        };
    };
    // The instances are the keys in dotted form. VLAN 0 with the MAC address 001122334455 gives
    // 0.0.17.34.51.68.85, the VLAN first and then each byte in decimal. The three Delete cases
    // find their row by the typed key, so they also say how to fill in and how to empty that key.
    const Case cases[] = {
        {"CM_TCPIP", 0, {"TCP/IP", "IPInterface", "BT_IPSet", "2", "2"}},
        {"CM_Trunking", 0, {"Trunking", "Trunking", "BT_Set", "2", "2"}},
        {"CM_Mirroring", 0, {"Mirroring", "Mirroring", "BT_Set", "1", "1"}},
        {"CM_Bridge", 1, {"STP Port Control", "STPPortControl", "BT_STPPortControlSet", "Port3", "3"}},
        {"CM_Bridge", 2, {"STP Port Status", "STPPortStatus", "BT_PortStatusSet", "Base", "1.1"}},
        {"CM_TrapReceivers",
         0,
         {"Trap Receivers", "TrapReceivers", "BT_TrapDelete", nullptr, "192.0.2.51",
          address("PL_TrapIPAddress", "192.0.2.51"), noAddress("PL_TrapIPAddress")}},
        {"CM_Forwarding",
         0,
         {"Static Forwarding", "StaticForwarding", "BT_Delete", nullptr, "0.0.17.34.51.68.85",
          typed("ED_MACAddress", "001122334455"), typed("ED_MACAddress", "")}},
        {"CM_MACFiltering",
         0,
         {"MAC Filtering", "MACFiltering", "BT_Delete", nullptr, "0.8.0.32.10.11.12",
          typed("ED_MACAddress", "0800200A0B0C"), typed("ED_MACAddress", "")}},
        {"CM_IGMPFiltering", 3, {"IGMP Control", "IGMPControl", "BT_IGMPControlSet", "2", "2"}, true},
    };
    for (const Case& c : cases) {
        // The mode is not set back, so this case has to stay last: in 802.1Q mode the Static
        // Forwarding and MAC Filtering items are disabled and their cases could not open a form.
        if (c.dot1q) {
            ASSERT_EQ("ok", agent->control("set " + kSwitch + ".5.1.2.0 2 4"));
            // The main window has to read the mode again, since a value changed on the agent alone
            // does not reach its menus.
            form->UpdateVlanMenus(true);
        }
        fromMenu<TSettingsForm>(c.menu, [&](TSettingsForm& f) {
            if (c.page > 0) {
                auto* pages = qobject_cast<QTabWidget*>(f.Built.widget("PageControl"));
                ASSERT_NE(nullptr, pages);
                pages->setCurrentIndex(c.page);
                settle(f);
            }
            modules::testing::CheckListFormCase(&f, *agent, c.check);
        });
    }
}

TEST(MirrorSpareTest, TheSpareIsNeitherTheOldNorTheNewDestination)
{
    // The five rows take the five ways out of SpareMirrorPort. The second and fourth have Port2 as
    // the other destination, so the answer has to move on to Port3; the last has Port1 free and
    // gets it.
    const struct {
        const char *oldDestination, *newDestination, *spare;
    } cases[] = {{"Port1", "Port7", "Port2"},
                 {"Port1", "Port2", "Port3"},
                 {"Port5", "Port1", "Port2"},
                 {"Port2", "Port1", "Port3"},
                 {"Port5", "Port7", "Port1"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.spare, SpareMirrorPort(c.oldDestination, c.newDestination))
            << c.oldDestination << " -> " << c.newDestination;
}

TEST_F(ConfigFormsTest, MirroringWritesObjectByObjectWithASpareSourceFirstWhenNeeded)
{
    ASSERT_TRUE(open());
    // In this table column 2 is the source, 3 the destination and 4 the status, and the 1 at the
    // end is the entry, so m + "2.1=6" reads as "source of entry 1 set to Port6".
    const std::string m = kSwitch + ".7.1.1.";
    struct Case {
        const char *source, *destination; // the entry on the switch: Port5 -> Port1
        const char *newSource, *newDestination;
        std::vector<std::string> sets;
    } cases[] = {
        {"5", "1", "Port1", "Port7", {m + "2.1=2", m + "3.1=7", m + "4.1=3", m + "2.1=1", m + "3.1=7", m + "4.1=3"}},
        {"5", "1", "Port6", "Port1", {m + "2.1=6", m + "3.1=1", m + "4.1=3"}},
        {"5", "1", "Port1", "Port2", {m + "2.1=3", m + "3.1=2", m + "4.1=3", m + "2.1=1", m + "3.1=2", m + "4.1=3"}},
    };
    // The entry is put back to Port5 and Port1 before each case. The first case needs a spare
    // because its new source, Port1, is the present destination: Port2 goes out first as it is
    // neither Port1 nor Port7, and then the three objects follow again with the real source. The
    // second case keeps Port1 as destination and needs one round only.
    for (const Case& c : cases) {
        ASSERT_EQ("ok", agent->control("set " + m + "2.1 2 " + c.source));
        ASSERT_EQ("ok", agent->control("set " + m + "3.1 2 " + c.destination));
        fromMenu<TMirroringConfigForm>("CM_Mirroring", [&](TMirroringConfigForm& f) {
            const size_t before = setsUnder(*agent, m).size();
            select(listOf(f, "Mirroring"), 0);
            plat::testing::choose(f.CB_SourcePort, c.newSource);
            plat::testing::choose(combo(f, "CB_DestinationPort"), c.newDestination);
            f.BT_SetClick();
            settle(f);
            const std::vector<std::string> sets = setsUnder(*agent, m);
            // Comparing the whole sequence catches a missing, an extra and a misplaced Set alike;
            // checking the final values on the agent would not show the order.
            EXPECT_EQ(c.sets, std::vector<std::string>(sets.begin() + long(before), sets.end()))
                << c.newSource << " " << c.newDestination;
            EXPECT_EQ(std::string("1|") + c.newSource + "|" + c.newDestination + "|enable",
                      rowText(listOf(f, "Mirroring"), 0));
        });
    }
}

// A spare source is a step of one press only: the press ends with the entry as shown. The entry
// Port5 -> Port1 gets the source Port1 (a spare step, then Port1 -> Port1); the line chosen again
// and Set with nothing touched writes that entry back, the spare step before it, and the switch
// keeps Port1, however the line was chosen.
TEST_F(ConfigFormsTest, MirroringEndsEachPressWithTheEntryAsShown)
{
    ASSERT_TRUE(open());
    const std::string m = kSwitch + ".7.1.1.";
    // Both presses send this. The old and the new destination are both Port1, so the spare is
    // Port2; the second round then writes Port1 as source.
    const std::vector<std::string> samePort = {m + "2.1=2", m + "3.1=1", m + "4.1=3",
                                               m + "2.1=1", m + "3.1=1", m + "4.1=3"};
    // Qt::Key_unknown stands for a mouse click. The three real keys each have to reach the only
    // line from a list that has no current line yet.
    const struct {
        const char* name;
        Qt::Key key; // chooses the line from the list with no current line (none: a click)
    } ways[] = {
        {"click", Qt::Key_unknown}, {"Home", Qt::Key_Home}, {"Down", Qt::Key_Down}, {"PageDown", Qt::Key_PageDown}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ("ok", agent->control("set " + m + "2.1 2 5"));
        ASSERT_EQ("ok", agent->control("set " + m + "3.1 2 1"));
        fromMenu<TMirroringConfigForm>("CM_Mirroring", [&](TMirroringConfigForm& f) {
            QTreeView* rows = listOf(f, "Mirroring")->reportView();
            // Gives the list the focus first, since a key press goes to the focused widget. The
            // click aims at the middle of the second column, and the assertion makes sure that the
            // line is really selected before the press.
            auto chooseLine = [&] {
                rows->setFocus();
                if (w.key == Qt::Key_unknown)
                    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                                      rows->visualRect(rows->model()->index(0, 1)).center());
                else
                    QTest::keyClick(rows, w.key);
                settle(f);
                ASSERT_EQ(listOf(f, "Mirroring")->items().item(0), listOf(f, "Mirroring")->selected());
            };
            // The first turn chooses Port1 as source and the second touches no editor. Without the
            // second turn a spare port left behind in the form would go unseen.
            for (int press = 0; press < 2; ++press) {
                SCOPED_TRACE(press == 0 ? "source chosen" : "nothing touched");
                const size_t before = setsUnder(*agent, m).size();
                chooseLine();
                if (press == 0)
                    plat::testing::choose(f.CB_SourcePort, "Port1");
                click(f, "BT_Set");
                settle(f);
                const std::vector<std::string> sets = setsUnder(*agent, m);
                EXPECT_EQ(samePort, std::vector<std::string>(sets.begin() + long(before), sets.end()));
                EXPECT_EQ("1|Port1|Port1|enable", rowText(listOf(f, "Mirroring"), 0));
                // The last word on the switch must be Port1 and not the spare Port2 from the first
                // round.
                EXPECT_EQ("1", snmpValue(m + "2.1"));
            }
        });
    }
}

// A mirroring entry the switch answers only with a source port of another type exists on the
// switch: it is listed by its index, its cells unknown, between entries read whole or as the only
// one, whether the switch serves the index column or not; the read names the field.
TEST_F(ConfigFormsTest, MirroringListsAnEntryAnsweredOnlyInAnotherType)
{
    ASSERT_TRUE(open());
    const std::string m = kSwitch + ".7.1.1.";
    // Each case says how entry 4 is broken, whether the agent answers the index column and whether
    // entry 4 stands alone. With the index hidden, the entry can be found only through its wrongly
    // typed source port.
    const struct {
        const char* source; // entry 4's source port, its only object
        bool hideIndex;
        bool alone; // entries 1 and 7, read whole, gone
    } cases[] = {{"4 bad", false, false},
                 {"6 1.3.6.1.4.1.32473.99", false, false},
                 {"4 bad", true, false},
                 {"4 bad", false, true},
                 {"6 1.3.6.1.4.1.32473.99", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.hideIndex ? ", index hidden" : "") + (c.alone ? ", alone" : ""));
        // Brings back the agent's starting data, so that objects set or removed by one case do not
        // reach the next.
        ASSERT_EQ("ok", agent->control("reset"));
        for (const char* column : {"2.7 2 5", "3.7 2 1", "4.7 2 3"})
            ASSERT_EQ("ok", agent->control("set " + m + column));
        // Takes away every column of entries 1 and 7, so that no readable row is left to lean on.
        if (c.alone)
            for (const char* column : {"1.1", "2.1", "3.1", "4.1", "2.7", "3.7", "4.7"})
                ASSERT_EQ("ok", agent->control("unset " + m + column));
        if (c.hideIndex)
            ASSERT_EQ("ok", agent->control("hide " + m + "1"));
        // Entry 4 gets a source port and nothing else, so its destination and status have no value
        // either.
        ASSERT_EQ("ok", agent->control("set " + m + "2.4 " + c.source));
        fromMenu<TMirroringConfigForm>("CM_Mirroring", [&](TMirroringConfigForm& f) {
            plat::ListView* list = listOf(f, "Mirroring");
            std::vector<std::string> lines;
            for (int i = 0; i < list->items().count(); ++i)
                lines.push_back(rowText(list, i));
            // "4|||" is the caption 4 with three empty cells. Entry 7 was made from 5, 1 and 3,
            // which read as Port5, Port1 and enable.
            const std::vector<std::string> expected =
                c.alone ? std::vector<std::string>{"4|||"}
                        : std::vector<std::string>{"1|Port5|Port1|enable", "4|||", "7|Port5|Port1|enable"};
            EXPECT_EQ(expected, lines);
            EXPECT_NE(std::string::npos, memoText(f, "Memo_MirroringConfig").find("Source Port"))
                << memoText(f, "Memo_MirroringConfig");
        });
        // Ends the hiding before the next case sets its own.
        ASSERT_EQ("ok", agent->control("hide off"));
    }
    ASSERT_EQ("ok", agent->control("reset"));
}

// A sparse mirroring table whose later entry answers first in another type, the index column
// served or not: every entry the switch holds is listed.
TEST_F(ConfigFormsTest, MirroringListsEveryEntryWhenALaterOneAnswersFirstInAnotherType)
{
    ASSERT_TRUE(open());
    const std::string m = kSwitch + ".7.1.1.";
    // The same table is walked twice, once with the index column out of reach and once with it
    // served, and both walks must find the same entries.
    for (const bool hideIndex : {true, false}) {
        SCOPED_TRACE(hideIndex ? "index hidden" : "index served");
        ASSERT_EQ("ok", agent->control("reset"));
        if (hideIndex)
            ASSERT_EQ("ok", agent->control("hide " + m + "1"));
        // The shared helper prepares the entries on the agent and compares them with the list;
        // this test only supplies the list and the state of the index column.
        fromMenu<TMirroringConfigForm>("CM_Mirroring", [&](TMirroringConfigForm& f) {
            modules::testing::CheckEveryHeldEntryListed(f.Mirroring, *agent);
        });
        ASSERT_EQ("ok", agent->control("hide off"));
    }
    ASSERT_EQ("ok", agent->control("reset"));
}

// Why a field has no value is read whole in its box: each box of an entry answered in another type
// shows the reason uncut.
TEST_F(ConfigFormsTest, MirroringShowsWhyAFieldHasNoValueWhole)
{
    ASSERT_TRUE(open());
    const std::string m = kSwitch + ".7.1.1.";
    // Only the two port columns get a wrong type. The status stays readable, so the entry is
    // listed and can be selected.
    for (const char* column : {"2.1", "3.1"})
        ASSERT_EQ("ok", agent->control("set " + m + column + " 4 bad"));
    fromMenu<TMirroringConfigForm>("CM_Mirroring", [&](TMirroringConfigForm& f) {
        select(listOf(f, "Mirroring"), 0);
        settle(f);
        // The reason is the placeholder text, which a combo shows while nothing is chosen; it is
        // no item and cannot be picked.
        for (const char* name : {"CB_SourcePort", "CB_DestinationPort"})
            EXPECT_EQ("The agent answered OCTET STRING", combo(f, name)->placeholderText().toStdString()) << name;
        // Reports each text that does not fit its box as a failure of its own, so one run names
        // them all.
        for (const plat::testing::CutText& cut : plat::testing::cutEmptyTexts(f))
            ADD_FAILURE() << plat::testing::describe(cut);
    });
    ASSERT_EQ("ok", agent->control("reset"));
}

// With no line chosen the list forms' editors show nothing: no port, no status, before a line is
// chosen and once it is let go of.
TEST_F(ConfigFormsTest, EditorsWithNoLineChosenShowNothing)
{
    ASSERT_TRUE(open());
    const struct {
        const char* menu;
        const char* list;
        std::vector<const char*> boxes;
    } forms[] = {{"CM_Mirroring", "Mirroring", {"CB_SourcePort", "CB_DestinationPort", "CB_Status"}},
                 {"CM_Trunking", "Trunking", {"CB_Status"}}};
    for (const auto& c : forms) {
        SCOPED_TRACE(c.menu);
        fromMenu<TSettingsForm>(c.menu, [&](TSettingsForm& f) {
            // Puts a slash after each box's text, so the number of slashes stays the same and an
            // empty box cannot be mistaken for a missing one.
            auto shown = [&] {
                std::string texts;
                for (const char* name : c.boxes)
                    texts += text(f.Built.widget(name)) + "/";
                return texts;
            };
            // Three boxes without text give "///" and one gives "/".
            const std::string nothing(c.boxes.size(), '/');
            EXPECT_EQ(nothing, shown());
            plat::ListView* list = listOf(f, c.list);
            select(list, 0);
            settle(f);
            EXPECT_NE(nothing, shown());
            // The second half of the rule: the texts of the line that was let go must not stay
            // behind in the boxes.
            list->clearSelection();
            settle(f);
            EXPECT_EQ(nothing, shown());
        });
    }
}

// The entry answered as OCTET STRING: nothing of it is known, so Set sends nothing and says why
// once for the click; a choice made in one opening is gone in the next, and Set then sends nothing
// either.
TEST_F(ConfigFormsTest, MirroringOfAnEntryAnsweredInAnotherTypeSendsNothing)
{
    ASSERT_TRUE(open());
    const std::string m = kSwitch + ".7.1.1.";
    // The text "Port5" looks like an option of the box, but it is a string where a number belongs.
    // The type decides and not the look, so no value is taken from it.
    for (const char* column : {"2.1", "3.1", "4.1"})
        ASSERT_EQ("ok", agent->control("set " + m + column + " 4 Port5"));
    const size_t before = setsUnder(*agent, m).size();
    fromMenu<TMirroringConfigForm>("CM_Mirroring", [&](TMirroringConfigForm& f) {
        EXPECT_NE(std::string::npos, memoText(f, "Memo_MirroringConfig").find("Source Port"))
            << memoText(f, "Memo_MirroringConfig");
        select(listOf(f, "Mirroring"), 0);
        // An index of -1 is Qt's sign for no choice. Index 0 would be the first port, which a Set
        // could then write by mistake.
        for (const char* name : {"CB_SourcePort", "CB_DestinationPort", "CB_Status"})
            EXPECT_EQ(-1, combo(f, name)->currentIndex()) << name;
        auto lines = [&] {
            std::vector<std::string> out;
            std::istringstream in(memoText(f, "Memo_MirroringConfig"));
            for (std::string line; std::getline(in, line);)
                out.push_back(line);
            return out;
        };
        // The memo already has lines from the read, so their number is noted and only what the
        // click adds is looked at.
        const size_t shown = lines().size();
        click(f, "BT_Set");
        settle(f);
        const std::vector<std::string> all = lines();
        // The smaller of the two counts keeps the start inside the vector should the memo have
        // become shorter.
        const std::vector<std::string> said(all.begin() + long(std::min(shown, all.size())), all.end());
        ASSERT_EQ(1u, said.size()) << memoText(f, "Memo_MirroringConfig");
        EXPECT_NE(std::string::npos, said[0].find("nothing was written!")) << said[0];
        // A destination chosen in this opening, left unwritten.
        plat::testing::choose(combo(f, "CB_DestinationPort"), "Port7");
    });
    fromMenu<TMirroringConfigForm>("CM_Mirroring", [&](TMirroringConfigForm& f) {
        select(listOf(f, "Mirroring"), 0);
        // The Port7 from the opening before must be gone, or this Set would send a destination for
        // an entry that was never read.
        EXPECT_EQ(-1, combo(f, "CB_DestinationPort")->currentIndex());
        click(f, "BT_Set");
        settle(f);
    });
    // Covers both openings at once: the count was taken before the first, and nothing at all may
    // have been added since.
    const std::vector<std::string> sets = setsUnder(*agent, m);
    EXPECT_EQ(std::vector<std::string>{}, std::vector<std::string>(sets.begin() + long(before), sets.end()));
    // Gives the three objects their INTEGER values back: source 5, destination 1 and status 3.
    ASSERT_EQ("ok", agent->control("set " + m + "2.1 2 5"));
    ASSERT_EQ("ok", agent->control("set " + m + "3.1 2 1"));
    ASSERT_EQ("ok", agent->control("set " + m + "4.1 2 3"));
}

// ---------------------------------------------------------------------------------------------
// IGMP.

TEST_F(ConfigFormsTest, IgmpFollowsTheVlanMode)
{
    ASSERT_TRUE(open());
    const std::string timer = kSwitch + ".8.1.1.3.1";
    const std::string snooping = kSwitch + ".1.2.2.0";
    // Disabled mode: the switch-wide timer is shown and written; no IGMP Control page.
    fromMenu<TIGMPConfigForm>("CM_IGMPFiltering", [&](TIGMPConfigForm& f) {
        auto* pages = qobject_cast<QTabWidget*>(f.Built.widget("PageControl"));
        EXPECT_FALSE(pages->isTabVisible(3));
        // Nor reachable: the keys that step through the tabs pass it, and its Set stays shut.
        EXPECT_FALSE(pages->isTabEnabled(3));
        EXPECT_FALSE(f.Built.widget("BT_IGMPControlSet")->isEnabled());
        // Page 2 is the neighbour of the hidden page 3, so one press of Right would land there if
        // the tab were open to the keyboard.
        pages->setCurrentIndex(2);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(pages->tabBar(), &right);
        EXPECT_NE(3, pages->currentIndex());
        pages->setCurrentIndex(0);
        EXPECT_TRUE(f.Built.widget("ED_SwitchAgeOutTimer")->isVisibleTo(&f));
        // 29 is one below the lower limit, so the edit goes back to 260. The 400 after it is
        // within the range and is the one value that reaches the agent.
        typeAndLeave(f.Built.widget("ED_SwitchAgeOutTimer"), "29");
        EXPECT_EQ("260", text(f.Built.widget("ED_SwitchAgeOutTimer")));
        typeAndLeave(f.Built.widget("ED_SwitchAgeOutTimer"), "400");
        click(f, "BT_IGMPSet");
        settle(f);
        EXPECT_EQ("400", snmpValue(timer));
        // Exactly one Set for the timer; the refused 29 must not have been sent. The number is
        // used again in the second half.
        EXPECT_EQ(1u, setsUnder(*agent, timer).size());
        // The group 224.1.2.3 is on ports 1 and 16.
        pages->setCurrentIndex(1);
        settle(f);
        // The group's port map is spread over the check boxes, and each box is compared, so a
        // shifted bit shows up as a wrong port number.
        select(listOf(f, "IGMPInfo"), 0);
        for (int p = 1; p <= 24; ++p)
            EXPECT_EQ(p == 1 || p == 16, check(f, ("CK_P" + std::to_string(p)).c_str())->isChecked()) << p;
        EXPECT_FALSE(check(f, "CK_P25")->isVisibleTo(&f));
        f.show();
        grab(f, "IGMPConfigForm");
    });
    EXPECT_NE(r.messageTexts().end(), std::find(r.messageTexts().begin(), r.messageTexts().end(),
                                                "Please enter a number between 30 and 9999."));
    // 802.1Q: the control page instead of the switch-wide timer.
    ASSERT_EQ("ok", agent->control("set " + kSwitch + ".5.1.2.0 2 4"));
    // Makes the main window read the new mode before the form is opened; the form takes its choice
    // of pages from there.
    form->UpdateVlanMenus(true);
    fromMenu<TIGMPConfigForm>("CM_IGMPFiltering", [&](TIGMPConfigForm& f) {
        auto* pages = qobject_cast<QTabWidget*>(f.Built.widget("PageControl"));
        EXPECT_TRUE(pages->isTabVisible(3));
        EXPECT_FALSE(f.Built.widget("ED_SwitchAgeOutTimer")->isVisibleTo(&f));
        EXPECT_FALSE(f.Built.widget("LB_SwitchAgeOutTimer")->isVisibleTo(&f));
        // "disabled" is written as 2. Only the snooping object may change, as the switch-wide
        // timer is hidden in this mode.
        plat::testing::choose(combo(f, "CB_IGMPSwitch"), "disabled");
        click(f, "BT_IGMPSet");
        settle(f);
        EXPECT_EQ("2", snmpValue(snooping));
        // Still the one Set from the first half: pressing the button in 802.1Q mode must leave the
        // switch-wide timer out.
        EXPECT_EQ(1u, setsUnder(*agent, timer).size());
        // The per-VLAN timer.
        pages->setCurrentIndex(3);
        settle(f);
        // Item 1 is the second line, the entry with instance 2, which is why the value is looked
        // up at the OID ending in .3.2.
        select(listOf(f, "IGMPControl"), 1);
        typeAndLeave(f.Built.widget("ED_AgeOutTimer"), "600");
        click(f, "BT_IGMPControlSet");
        settle(f);
        EXPECT_EQ("600", snmpValue(kSwitch + ".8.1.1.3.2"));
    });
}

// ---------------------------------------------------------------------------------------------
// Static forwarding and MAC filtering.

TEST_F(ConfigFormsTest, ForwardingFromTheMenuWritesVlanZeroEntries)
{
    ASSERT_TRUE(open());
    // In this table column 3 is the port map and column 5 the status; the instance after them is
    // the VLAN followed by the six bytes of the MAC address.
    const std::string fw = kSwitch + ".4.1.1.";
    fromMenu<TForwardingForm>("CM_Forwarding", [&](TForwardingForm& f) {
        EXPECT_FALSE(f.PL_VLANID->isVisibleTo(&f));
        EXPECT_EQ("0", f.ST_VLANID->text().toStdString());
        // Eleven digits are one short. There was no earlier value to go back to, so the edit
        // becomes empty.
        typeAndLeave(f.Built.widget("ED_MACAddress"), "0A0B0C0D0E0");
        EXPECT_EQ("", text(f.Built.widget("ED_MACAddress")));
        typeAndLeave(f.Built.widget("ED_MACAddress"), "0A0B0C0D0E0F");
        // Sets all 26 boxes and not just number 3, so boxes ticked by default cannot add a port to
        // the map.
        for (int p = 1; p <= 26; ++p)
            plat::testing::tick(check(f, ("CK_P" + std::to_string(p)).c_str()), p == 3);
        click(f, "BT_AddUpdate");
        settle(f);
        // VLAN 0, then 0A to 0F in decimal, which gives 10 to 15.
        const std::string i = "0.10.11.12.13.14.15";
        // Port 1 is the highest bit, 80 in hex, port 2 is 40 and port 3 is 20, so port 3 alone
        // makes the first byte 20. The blank before the closing quote comes from the way hex
        // strings are printed.
        EXPECT_EQ("\"20 00 00 00 \"", snmpValue(fw + "3." + i));
        EXPECT_EQ("3", snmpValue(fw + "5." + i));
        EXPECT_EQ("3", text(f.Built.widget("ST_StaticCount")));
        // Delete writes "invalid" (2); the switch drops the entry.
        select(listOf(f, "StaticForwarding"), 0);
        // Item 0 is the data file's entry 001122334455 and not the one just added, so the instance
        // expected below ends in .0.17.34.51.68.85.
        click(f, "BT_Delete");
        settle(f);
        const std::vector<std::string> sets = setsUnder(*agent, fw);
        // back() on an empty vector is undefined, so the test stops here when no Set was logged.
        ASSERT_FALSE(sets.empty());
        EXPECT_NE(std::string::npos, sets.back().find(fw + "5.0.0.17.34.51.68.85=2")) << sets.back();
    });
    const std::vector<std::string> messages = r.messageTexts();
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), "Please enter a string whose length is 12."))
        << (messages.empty() ? "" : messages.front());
}

TEST_F(ConfigFormsTest, ForwardingForOneVlanListsAndWritesThatVlan)
{
    ASSERT_TRUE(open());
    ASSERT_EQ("ok", agent->control("set " + kSwitch + ".5.1.2.0 2 4"));
    form->UpdateVlanMenus(true);
    // In 802.1Q mode the menu item is disabled, so the form cannot be opened through fromMenu here
    // and is built directly.
    ASSERT_FALSE(form->Menu("CM_Forwarding")->isEnabled());
    const std::string fw = kSwitch + ".4.1.1.";
    // Counts the walks so far. The form may not add one until it has been given its VLAN.
    const size_t walks = requestsWith(*agent, "getnext", fw).size();
    // Lives on the stack and is not modal, so the test runs beside it without the responder and
    // calls settle itself.
    TForwardingForm f(nullptr, form);
    // Without the menu the form waits for its VLAN: the panel shows, nothing is read.
    EXPECT_TRUE(f.PL_VLANID->isVisibleTo(&f));
    // Lets events run for a while, so a read started by mistake would have time to reach the log.
    // settle would not do here: with no request outstanding it returns at once.
    plat::testing::processEvents(100);
    EXPECT_EQ(walks, requestsWith(*agent, "getnext", fw).size());
    // What the 802.1Q form's link does for VLAN 5.
    f.ST_VLANID->setText("5");
    // The filter has to be set before Refresh. It keeps the rows whose first index part is 5, and
    // of the data file's entries one remains.
    f.Entries->SetRowFilter("0=5");
    f.Entries->Refresh(1);
    settle(f);
    plat::ListView* list = listOf(f, "StaticForwarding");
    ASSERT_EQ(1, list->items().count());
    // The map 00200000 has its bit in the second byte: 8 ports for the first byte and the third
    // bit of the next make port 11.
    EXPECT_EQ("5|00AABBCCDDEE|00200000|enabled|apply|valid", rowText(list, 0));
    typeAndLeave(f.Built.widget("ED_MACAddress"), "00AABBCCDD01");
    click(f, "BT_AddUpdate");
    settle(f);
    // The 5 after the column is the status object and the next 5 is the VLAN, taken from the form
    // and not typed; AA, BB, CC and DD are 170, 187, 204 and 221.
    EXPECT_EQ("3", snmpValue(fw + "5.5.0.170.187.204.221.1"));
    EXPECT_EQ(2, list->items().count());
}

// Down moves the current line, and the line the list shows as current is the one the editors
// show and the buttons write: a line chosen by a click, then Down, makes the next line current.
TEST_F(ConfigFormsTest, DownMovesTheCurrentEntry)
{
    ASSERT_TRUE(open());
    const struct {
        const char* menu;
        const char* list;
    } forms[] = {{"CM_Forwarding", "StaticForwarding"}, {"CM_MACFiltering", "MACFiltering"}};
    for (const auto& c : forms) {
        SCOPED_TRACE(c.menu);
        // Both forms are handled through TVlanEntryForm, so one body serves for the two lists.
        fromMenu<TVlanEntryForm>(c.menu, [&](TVlanEntryForm& f) {
            plat::ListView* list = listOf(f, c.list);
            ASSERT_GE(list->items().count(), 2);
            QTreeView* rows = list->reportView();
            rows->setFocus();
            ASSERT_FALSE(rows->currentIndex().isValid());
            for (int line = 0; line < 2; ++line) {
                QTest::keyClick(rows, Qt::Key_Down);
                settle(f);
                // Three things have to agree after each key: the view's current row, the list's
                // selected item and the address in the editor. If they drifted apart, a button
                // would write another entry than the one on show.
                EXPECT_EQ(line, rows->currentIndex().row());
                EXPECT_EQ(list->items().item(line), list->selected());
                // The caption is the VLAN, so the MAC address is the first sub-item.
                EXPECT_EQ(list->items().item(line)->subItem(0), text(f.Built.widget("ED_MACAddress")));
            }
        });
    }
}

TEST_F(ConfigFormsTest, MacFilterAddWritesTwoAndDeleteThree)
{
    ASSERT_TRUE(open());
    // An entry of this table is a single object, the filter kind. Its value 2 is what Add writes
    // and 3 is what Delete writes, unlike forwarding, where deleting writes 2 into a status
    // column.
    const std::string mf = kSwitch + ".4.2.1.3.";
    fromMenu<TMACFilteringForm>("CM_MACFiltering", [&](TMACFilteringForm& f) {
        EXPECT_FALSE(f.PL_VLANID->isVisibleTo(&f));
        typeAndLeave(f.Built.widget("ED_MACAddress"), "0800200A0B0E");
        click(f, "BT_AddUpdate");
        settle(f);
        EXPECT_EQ("2", snmpValue(mf + "0.8.0.32.10.11.14"));
        select(listOf(f, "MACFiltering"), 0);
        click(f, "BT_Delete");
        settle(f);
        const std::vector<std::string> sets = setsUnder(*agent, mf);
        // One Set for the addition and one for the deletion. The deletion goes to the selected
        // first line, 0800200A0B0C, whose last byte is 12 in the instance.
        ASSERT_EQ(2u, sets.size());
        EXPECT_EQ(mf + "0.8.0.32.10.11.12=3", sets.back());
    });
}

// ---------------------------------------------------------------------------------------------
// Values as a device holds them.

// The value of a string object as snmpget prints it, of a number as it stands.
std::string agentText(const std::string& tag, const std::string& value)
{
    // Only tag 4 gets quotes, so the result can be compared directly with what snmpValue returns.
    return tag == "4" ? "\"" + value + "\"" : value;
}

// A value read that is longer than its edit's rule (a community of 30 characters, a trunk name of
// 17) or of more digits (an age-out timer of 12000) is shown whole and written back whole by a Set
// of its row that changes another field: the rules limit what the user types.
TEST_F(ConfigFormsTest, ValuesLongerThanTheirRuleAreWrittenBackWhole)
{
    ASSERT_TRUE(open());
    // The IGMP control page is there in the VLAN modes: the switch's current mode is 802.1Q.
    ASSERT_EQ("ok", agent->control("set " + kSwitch + ".5.1.2.0 2 4"));
    // Without this the form would still follow the old mode and keep the page of the third case
    // closed.
    form->UpdateVlanMenus(true);
    // A case names the list and line, the editor under test, the object behind it with tag and
    // value, and a step that changes some other field. That step is empty for the trap receiver,
    // as its button writes the row without a change.
    const struct {
        const char *menu, *control, *editor;
        int page; // the list's page (-1: the form has one)
        int line;
        std::string oid, tag, value;
        std::function<void(TSettingsForm&)> change; // another field of the row
        const char* button;
    } cases[] = {
        {"CM_TrapReceivers", "TrapReceivers", "ED_TrapCommStr", -1, 1, kAgent + ".3.9.1.2.192.0.2.51", "4",
         "monitoring-community-2024-long", [](TSettingsForm&) {}, "BT_TrapAddUpdate"},
        {"CM_Trunking", "Trunking", "ED_GroupName", -1, 1, kSwitch + ".6.1.1.2.2", "4", "SlotTrunk-to-Core",
         [](TSettingsForm& f) { plat::testing::choose(combo(f, "CB_Status"), "enabled"); }, "BT_Set"},
        {"CM_IGMPFiltering", "IGMPControl", "ED_AgeOutTimer", 3, 1, kSwitch + ".8.1.1.3.2", "2", "12000",
         [](TSettingsForm& f) { plat::testing::choose(combo(f, "CB_Status"), "enable"); }, "BT_IGMPControlSet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ("ok", agent->control("set " + c.oid + " " + c.tag + " " + c.value));
        fromMenu<TSettingsForm>(c.menu, [&](TSettingsForm& f) {
            if (c.page >= 0) {
                qobject_cast<QTabWidget*>(f.Built.widget("PageControl"))->setCurrentIndex(c.page);
                settle(f);
            }
            select(listOf(f, c.control), c.line);
            QWidget* editor = f.Built.widget(c.editor);
            // Shown whole, although the community is 30 characters long against a limit of 20 and
            // the timer of 12000 is above the 9999 a user may type.
            EXPECT_EQ(c.value, text(editor));
            // Going in and out without typing must not count as input. If leaving applied the rule
            // to an untouched value, it would be cut or refused at this point.
            plat::testing::enter(editor);
            plat::testing::leave(editor);
            c.change(f);
            const size_t before = setsUnder(*agent, "").size();
            click(f, c.button);
            settle(f);
            const std::vector<std::string> sets = setsUnder(*agent, "");
            // One press gives one Set, and that Set must carry the long value's object; the value
            // on the agent is compared after the form is closed.
            ASSERT_EQ(before + 1, sets.size());
            EXPECT_NE(std::string::npos, sets.back().find(c.oid + "=")) << sets.back();
        });
        EXPECT_EQ(agentText(c.tag, c.value), snmpValue(c.oid));
    }
    // A message that asks for another value would mean that a rule was applied to something the
    // user never typed.
    for (const std::string& m : r.messageTexts())
        EXPECT_EQ(std::string::npos, m.find("Please enter")) << m;
}

// A value of a type its field does not show (an INTEGER for the system name, a string for the
// bridge priority, an INTEGER for a netmask) is a failed read of that object alone: the field shows
// nothing, the status line names the object and the type, the other fields and rows show their
// values, and a Set after a change of another field leaves the object out.
TEST_F(ConfigFormsTest, AValueOfAnotherTypeIsAFailedReadOfThatObjectAlone)
{
    ASSERT_TRUE(open());
    // shownAndChanged both checks what the form shows and changes one other field, so the same
    // function serves for the simulated switch and for snmpsim. The expected line ends before the
    // time of receipt, which differs from run to run.
    const struct {
        const char* menu;
        std::string oid, tag, value;
        const char *memo, *line;
        std::function<void(TSettingsForm&)> shownAndChanged; // what the form shows; another field changed
        const char* button;
    } cases[] = {
        {"CM_System", "1.3.6.1.2.1.1.5.0", "2", "12345", "Memo_SystemConfig",
         "Get:Bad value type in field(System Name)! The agent answered INTEGER.Request:General Information.",
         [](TSettingsForm& f) {
             EXPECT_EQ("", text(f.Built.widget("ED_SystemName")));
             EXPECT_EQ(kContact, text(f.Built.widget("ED_SystemContact")));
             typeAndLeave(f.Built.widget("ED_SystemLocation"), "rack 9");
         },
         "BT_Set"},
        {"CM_Bridge", "1.3.6.1.2.1.17.2.2.0", "4", "abc", "Memo_BridgeConfig",
         "Get:Bad value type in field(Bridge Priority)! The agent answered OCTET STRING.Request:STP Parameters.",
         [](TSettingsForm& f) {
             EXPECT_EQ("", text(f.Built.widget("ED_BridgePriority")));
             EXPECT_TRUE(check(f, "CK_STProtocol")->isChecked());
             EXPECT_EQ("15", text(f.Built.widget("ED_ForwardDelay")));
             typeAndLeave(f.Built.widget("ED_HelloTime"), "3");
         },
         "BT_STPParametersSet"},
        {"CM_TCPIP", kAgent + ".3.2.1.3.2", "2", "16777215", "Memo_IPConfig",
         "Get:Bad value type in field(Netmask)! The agent answered INTEGER.Request:IP Interface.",
         [](TSettingsForm& f) {
             plat::ListView* list = listOf(f, "IPInterface");
             ASSERT_EQ(2, list->items().count());
             // The empty cell between the two bars is the netmask; the cells on both sides keep
             // their values, so one bad object does not spoil its row.
             EXPECT_EQ("2|192.0.2.10||192.0.2.1|slip", rowText(list, 1));
             select(list, 1);
             for (QLineEdit* octet : addressEdits(f, "PL_Netmask"))
                 EXPECT_EQ("", octet->text().toStdString());
             setAddress(f, "PL_Gateway", "192.0.2.254");
         },
         "BT_IPSet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oid);
        ASSERT_EQ("ok", agent->control("set " + c.oid + " " + c.tag + " " + c.value));
        fromMenu<TSettingsForm>(c.menu, [&](TSettingsForm& f) {
            const std::string memo = memoText(f, c.memo);
            EXPECT_NE(std::string::npos, memo.find(c.line)) << memo;
            c.shownAndChanged(f);
            const size_t before = setsUnder(*agent, "").size();
            click(f, c.button);
            settle(f);
            const std::vector<std::string> sets = setsUnder(*agent, "");
            // At least one new Set is required first. Otherwise the loop after it would have
            // nothing to look at and would pass even if the press did nothing.
            ASSERT_LT(before, sets.size());
            for (size_t i = before; i < sets.size(); ++i)
                EXPECT_EQ(std::string::npos, sets[i].find(c.oid + "=")) << sets[i];
        });
        // The odd value is still on the agent, which shows that it was not overwritten with an
        // empty or a zero value.
        EXPECT_EQ(agentText(c.tag, c.value), snmpValue(c.oid));
    }

    // The same values served by plain snmpsimd from the data file: read alike.
    delete form;
    // The window is gone before its agent is, and the pointer is cleared so that nothing uses the
    // deleted window before open() builds a new one.
    form = nullptr;
    agent.reset();
    std::string data = orvtest::fileText(orvtest::SimSwitch::dataFile(model));
    for (const auto& c : cases) {
        // The line break in front and the bar behind make this match a whole OID at the start of a
        // line, so 1.3.6.1.2.1.1.5.0 is not found inside a longer number.
        const size_t at = data.find("\n" + c.oid + "|");
        ASSERT_NE(std::string::npos, at) << c.oid;
        const size_t end = data.find('\n', at + 1);
        // Replaces the line's text but keeps its line break. A record has the form OID, tag and
        // value with bars between, for example 1.3.6.1.2.1.1.5.0|2|12345.
        data.replace(at + 1, end - at - 1, c.oid + "|" + c.tag + "|" + c.value);
    }
    snmpsimData.write("public.snmprec", data);
    orvtest::SnmpSim sim(snmpsimData.path());
    // Waits for the altered value and not just for an answer, so it is certain that the new data
    // file is the one being served.
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return snmpValue(cases[0].oid) == cases[0].value; },
                                                  std::chrono::seconds(20)));
    ASSERT_TRUE(open());
    for (const auto& c : cases) {
        SCOPED_TRACE("snmpsimd " + c.oid);
        fromMenu<TSettingsForm>(c.menu, [&](TSettingsForm& f) {
            const std::string memo = memoText(f, c.memo);
            EXPECT_NE(std::string::npos, memo.find(c.line)) << memo;
            // Nothing is sent in this half: the function checks the fields and types into one, and
            // the form closes without a press of its button.
            c.shownAndChanged(f);
        });
    }
}

// Two fields of one read answered in types they do not show: the read's line names both with the
// types answered, the fields show nothing, and a Set of another field names both as not written
// beside its Ok.
TEST_F(ConfigFormsTest, EveryFieldAReadCouldNotShowIsNamedAndLeftOut)
{
    ASSERT_TRUE(open());
    ASSERT_EQ("ok", agent->control("set 1.3.6.1.2.1.1.5.0 2 12345"));
    ASSERT_EQ("ok", agent->control("set 1.3.6.1.2.1.1.6.0 6 1.3.6.1.4.1.32473"));
    fromMenu<TSettingsForm>("CM_System", [&](TSettingsForm& f) {
        // Both names stand in one line in the order of the fields, and the types answered follow
        // in the same order, so the first type belongs to the first name.
        const std::string memo = memoText(f, "Memo_SystemConfig");
        EXPECT_NE(std::string::npos, memo.find("Get:Bad value type in field(System Name, System Location)! The agent "
                                               "answered INTEGER, OBJECT IDENTIFIER.Request:General Information."))
            << memo;
        EXPECT_EQ("", text(f.Built.widget("ED_SystemName")));
        EXPECT_EQ("", text(f.Built.widget("ED_SystemLocation")));
        typeAndLeave(f.Built.widget("ED_SystemContact"), "noc");
        // The dot at the end of the prefix limits the count to the system group; without it the
        // trap object 1.3.6.1.2.1.11.30.0 would be counted as well.
        const size_t before = setsUnder(*agent, "1.3.6.1.2.1.1.").size();
        click(f, "BT_Set");
        settle(f);
        const std::vector<std::string> sets = setsUnder(*agent, "1.3.6.1.2.1.1.");
        ASSERT_EQ(before + 1, sets.size());
        // The PDU holds the contact and nothing else. Name and location are absent from it, not
        // sent as empty strings.
        EXPECT_EQ("1.3.6.1.2.1.1.4.0=noc", sets.back());
        const std::string after = memoText(f, "Memo_SystemConfig");
        // The agent accepted the Set, so this line is not about a refusal; it tells the user which
        // fields the press left out and why.
        EXPECT_NE(std::string::npos,
                  after.find("Set:Not written, no value was read whole or entered in field(System Name, System "
                             "Location)!.Request:General Information."))
            << after;
    });
}

} // namespace
} // namespace vsm7421g::testing
