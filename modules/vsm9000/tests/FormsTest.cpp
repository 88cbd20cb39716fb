// The chassis module's trunking, spanning tree, port information and port control and MIB
// capability forms, opened from the running main window (chassis view polling) against the
// simulated chassis in a private network namespace, offscreen; each write is checked on the
// agent's side.
#include "ChassisFixture.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/profile/CvSnmpDevicePanelStacker.h>
#include <modules/common/tests/ListFormCases.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/MibCapability.h>
#include <modules/vsm9000/Panels.h>
#include <modules/vsm9000/PortControl.h>
#include <modules/vsm9000/Portconfig.h>
#include <modules/vsm9000/STPPortSet.h>
#include <modules/vsm9000/STPSet.h>
#include <modules/vsm9000/Trunkex.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace vsm9000;
using namespace std::chrono_literals;

namespace {

// Root of the private OIDs used here. Tables append their path, then column, then row instance, so
// a request can be matched by table, by column or by a single cell.
const std::string kEnterprise = "1.3.6.1.4.1.32473";
// Trunk group table, with the group number as instance. Column 2 holds the anchor, 4 the name, 5
// the member bits and 6 the status, so kTrunk + ".5.2" is the member string of group 2.
const std::string kTrunk = kEnterprise + ".11.28.2.6.1.1";
// Port control table, with unit, module index and port as instance. Columns 4 to 16 are used; 12
// is the HOL state, 15 the rising and 16 the falling storm threshold. Slot1 Port1 is ".1.2.1",
// because the module index is one above the slot number.
const std::string kPortCtrl = kEnterprise + ".11.28.2.4.2.1";

// A name that matches no widget of type T is recorded as a failure, but the test runs on and gets
// a null pointer. Callers use the result at once, so the name and the type both have to fit the
// form.
template <typename T>
T* child(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(name);
    EXPECT_NE(nullptr, w) << name;
    return w;
}

// Looks the widget up as a plain QWidget, so one call serves labels, edits and combo boxes alike.
std::string text(QWidget& form, const char* name)
{
    return plat::testing::shownText(child<QWidget>(form, name));
}

// The first column of the list, top to bottom. Comparing the whole vector checks the rows' number
// and order together with their names.
std::vector<std::string> captions(plat::ListView* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->items().count(); ++i)
        out.push_back(list->items().item(i)->caption());
    return out;
}

// A user's click on a list line: the line is selected, then the click arrives.
void clickItem(plat::ListView* list, int index)
{
    // The index takes effect here and not through the mouse event, whose position is the same
    // fixed point for any row. The selection has to come first, since a click handler that reads
    // the selected line would otherwise see the old one.
    list->setSelected(list->items().item(index));
    QWidget* viewport = list->findChild<QTreeView*>()->viewport();
    const QPointF at(4, 4);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// Runs the event loop until the control has no request under way, and returns false after 30
// seconds. Requests are answered through the event loop, so a test has to pass through here
// between starting a read or a Set and looking at its result.
bool idle(devlib::CvSnmpOIDsControl* control)
{
    return plat::testing::processEventsUntil([control] { return control->Idle(); }, 30s);
}

// Pending events run first so that the picture shows the form after its last update. The name
// becomes part of a file name in the output directory, so two grabs with the same name share one
// file.
void grab(QWidget& form, const std::string& name)
{
    plat::testing::processEvents(30);
    EXPECT_TRUE(plat::testing::grabToPng(form, plat::testing::outputDir() + "/vsm9000-" + name + ".png"));
}

// Shared ground of the tests: rows are put on the simulated agent, open() starts the main window,
// and a form is driven from a modal handler while its menu action is still running. The two add
// helpers are called before open() in the tests that use them, so the rows are there for the first
// poll.
class FormsTest : public ChassisTest {
protected:
    // A 16-port module at module index 3 (Slot2), with the information and control rows of its
    // port 5 and the spanning tree rows of its ports 3 (19) and 5 (21).
    void addSlot2Module()
    {
        // Rows are named column first, then unit 1 and module index 3. The second argument of
        // set() is the snmpsim type tag: 2 is an integer, 4 a string, 4x a string given in hex and
        // 6 an object identifier.
        const std::string m = kEnterprise + ".11.28.1.2.1";
        set(m + ".1.1.3", "2", "1");
        set(m + ".2.1.3", "2", "3");
        set(m + ".3.1.3", "6", kEnterprise + ".10.28.4.1");
        set(m + ".6.1.3", "2", "16");
        set(m + ".8.1.3", "4x", "2222222222222222");
        // Values of columns 1 to 7, found at index c - 1. The empty fifth entry only keeps the
        // places aligned: column 5 is a string and is set on its own in the loop. The first three
        // repeat the instance: unit 1, module index 3, port 5.
        const char* info[] = {"1", "3", "5", "1", "", "2", "5"};
        for (int c = 1; c <= 7; ++c)
            if (c == 5)
                set(kEnterprise + ".11.28.2.4.1.1.5.1.3.5", "4", "Slot2 Port5");
            else
                set(kEnterprise + ".11.28.2.4.1.1." + std::to_string(c) + ".1.3.5", "2", info[c - 1]);
        for (int c = 4; c <= 16; ++c)
            set(kPortCtrl + "." + std::to_string(c) + ".1.3.5", "2", c == 15 ? "1000" : c == 16 ? "500" : "2");
        // Spanning tree rows are numbered by position across the chassis, (slot - 1) x 16 + port:
        // slot 2 gives 16 + 3 = 19 and 16 + 5 = 21. Port 21 gets state 2 and port 19 state 5, so a
        // form that reads the wrong row shows another state.
        for (int n : {19, 21}) {
            const std::string i = "." + std::to_string(n);
            set("1.3.6.1.2.1.17.2.15.1.1" + i, "2", std::to_string(n));
            set("1.3.6.1.2.1.17.2.15.1.2" + i, "2", "128");
            set("1.3.6.1.2.1.17.2.15.1.3" + i, "2", n == 21 ? "2" : "5");
            set("1.3.6.1.2.1.17.2.15.1.4" + i, "2", "1");
            set("1.3.6.1.2.1.17.2.15.1.5" + i, "2", "100");
        }
    }
    // Groups 7 and 8 (Slot4.1 and Slot4.2): disabled, without anchor, Slot4 Port1 and Port2.
    void addGigaTrunks()
    {
        // The member string is 32 hex digits, 16 octets, with the first box in the highest bit.
        // "02" is 0000 0010, which ticks box 6, and "01" ticks box 7: the two ports of slot 4 when
        // boxes are dealt two to a slot.
        for (auto [g, member] : {std::pair{7, "02"}, std::pair{8, "01"}}) {
            const std::string i = "." + std::to_string(g);
            set(kTrunk + ".1" + i, "2", std::to_string(g));
            set(kTrunk + ".2" + i, "2", "0");
            set(kTrunk + ".3" + i, "2", "0");
            set(kTrunk + ".4" + i, "4", "trunk" + std::to_string(g));
            set(kTrunk + ".5" + i, "4x", std::string(member) + std::string(30, '0'));
            set(kTrunk + ".6" + i, "2", "2");
        }
    }
    // Opens the form of a menu item and runs `body` while it is shown; the form is closed after.
    void withForm(const char* item, const char* name, const std::function<void(plat::Form&)>& body)
    {
        // Set from inside the handler. Without it a menu item that opens nothing would let the
        // test pass with none of the body's checks run.
        bool ran = false;
        responder.onModal(
            [&](QWidget& w) {
                ran = true;
                // The body is a function of its own, so a failed ASSERT in it returns to this
                // point and the form is still closed. Otherwise the modal loop would go on and
                // trigger() would not return.
                body(static_cast<plat::Form&>(w));
                static_cast<plat::Form&>(w).closeForm();
            },
            name);
        // The handler has to be registered by now: the form runs modally inside trigger(), which
        // comes back after the form is closed. Code after withForm() therefore sees what the whole
        // visit to the form left on the agent.
        main->Menu(item)->trigger();
        EXPECT_TRUE(ran) << item;
    }
    // One string per logged Set request, holding the request's text. The size counts requests, and
    // searching a string for an OID tells which cells travelled in that request. The log grows
    // through the whole test, so tests with several writes compare against an earlier size.
    std::vector<std::string> sets(const std::string& oid) const { return agent.requests("set", oid); }

    // Holds the handlers for modal forms, by form name, and the prepared answers to message boxes.
    // Both have to be given before the action that brings the window up. What came without being
    // scripted is found in unexpected().
    plat::testing::ScriptedResponder responder;
};

// Each form's first read reaches the agent and shows the data file's values; the same against
// plain snmpsimd serving the same file.
struct FirstRead {
    const char* item;
    // Object name under which the handler is registered; it has to match the form that the menu
    // item or the preceding form opens.
    const char* form;
    const char* png;
    // Either a Get or a GetNext for the OID counts, because some forms read scalars and others
    // walk a table.
    std::vector<std::string> requested; // OIDs the first read asks for
    // Runs after the form's SNMP controls have become idle, so it may compare contents directly.
    std::function<void(plat::Form&)> check;
};

// The table is a function-local static, built on first use and alive until the program ends. The
// modal handlers keep references to its entries, so those references stay valid after the loop
// that made them.
const std::vector<FirstRead>& firstReads()
{
    static const std::vector<FirstRead> reads = {
        {"MIBCapability1",
         "Mib_Capability",
         "Mib_Capability",
         {kEnterprise + ".11.1.1.5.1.1"},
         [](plat::Form& f) {
             auto* list = child<plat::ListView>(f, "ListView1");
             ASSERT_EQ(3, list->items().count());
             EXPECT_EQ("BRIDGE-MIB", list->items().item(1)->subItem(0));
             EXPECT_EQ("proprietary", list->items().item(2)->subItem(2));
             EXPECT_EQ("3", text(f, "ST_Sample"));
         }},
        {"STPParameter1",
         "STP_Setting",
         "STP_Setting",
         {kEnterprise + ".11.28.2.1.1.1.0", "1.3.6.1.2.1.17.2.12.0"},
         [](plat::Form& f) {
             EXPECT_EQ("enabled", text(f, "Combo_STPState"));
             EXPECT_EQ("20", text(f, "Edit_MaxAge"));
             EXPECT_EQ("2", text(f, "Edit_HelloTime"));
             EXPECT_EQ("15", text(f, "Edit_ForwardDelay"));
             EXPECT_EQ("32768", text(f, "Edit_BridgePriority"));
         }},
        {"STPPortControlTable1",
         "StpPort",
         "StpPort",
         {"1.3.6.1.2.1.17.2.15.1.1"},
         [](plat::Form& f) {
             auto* list = child<plat::ListView>(f, "LV_STPPort");
             // Two modules are in the data: sixteen ports of slot 1 in rows 0 to 15, then the two
             // ports of slot 4 in rows 16 and 17. The first and last captions pin both ends of
             // that range.
             ASSERT_EQ(18, list->items().count());
             EXPECT_EQ("Slot1 Port1", list->items().item(0)->caption());
             EXPECT_EQ("Slot4 Port2", list->items().item(17)->caption());
             EXPECT_EQ("4", list->items().item(17)->subItem(1));
         }},
        {"Port_Info",
         "PortConfigForm",
         "PortConfigForm",
         {kEnterprise + ".11.28.2.4.1.1.1", kPortCtrl + ".4"},
         [](plat::Form& f) {
             auto* list = child<plat::ListView>(f, "LV_PortInfo");
             ASSERT_EQ(18, list->items().count());
             EXPECT_EQ("1", list->items().item(0)->subItem(0)); // module index 2 is slot 1
             EXPECT_EQ("portType-GIGA-MTRJSX", list->items().item(17)->subItem(2));
             EXPECT_EQ("Slot4 Port2", list->items().item(17)->subItem(3));
             EXPECT_EQ("18", text(f, "ST_Count"));
             // The port control form of Slot4 Port1 (position 49, not that of the walk's last line).
             clickItem(list, 16);
             // The control form opens inside this click, while the port information form is still
             // up, so its handler must already be registered. The clicked row is slot 4, port 1,
             // and (4 - 1) x 16 + 1 = 49 is the spanning tree instance the next entry looks for.
             plat::testing::clickButton(f, "Control..");
         }},
        {nullptr,
         "PortControlForm",
         "PortControlForm",
         {kPortCtrl + ".4.1.5.1", "1.3.6.1.2.1.17.2.15.1.3.49"},
         [](plat::Form& f) {
             EXPECT_EQ("4", text(f, "ST_ModuleNo"));
             EXPECT_EQ("1", text(f, "ST_PortNo"));
             EXPECT_TRUE(child<QCheckBox>(f, "CK_Port")->isChecked());
             EXPECT_FALSE(child<QCheckBox>(f, "CK_Link")->isChecked());
             EXPECT_EQ("AUTO", text(f, "CB_NWayState"));
             EXPECT_EQ("1000", text(f, "ED_BSRT"));
             EXPECT_EQ("500", text(f, "ED_BSFT"));
             // Spanning tree state 5 is shown as its label. It comes from a separate read at
             // instance 49, not from the port control row.
             EXPECT_EQ("forwarding", text(f, "ST_STP"));
         }},
        {"PortTrunking1",
         "Port_Trunk",
         "Port_Trunk",
         {kTrunk + ".1"},
         [](plat::Form& f) {
             auto* list = child<plat::ListView>(f, "LV_Trunk");
             // There are two groups to a slot, so group 1 is Slot1.1, group 2 is Slot1.2 and group
             // 3 is Slot2.1. Group 3 is in the data as well, but slot 2 holds no module here and
             // this page leaves it out.
             EXPECT_EQ((std::vector<std::string>{"Slot1.1", "Slot1.2"}), captions(list));
             EXPECT_EQ("trunk1", list->items().item(0)->subItem(0));
         }},
    };
    return reads;
}

// Works in two passes: first a handler for each form in the table, then the menu items in table
// order. A null agent stands for a server without a request log; the contents are still checked,
// while the request checks and the pictures are skipped.
void expectFirstReads(TMain* main, plat::testing::ScriptedResponder& responder, const orvtest::SimSwitch* agent)
{
    // A form without menu item is opened by the form before it.
    std::vector<bool> ran(firstReads().size(), false);
    for (size_t k = 0; k < firstReads().size(); ++k) {
        const FirstRead& r = firstReads()[k];
        // ran and r are captured by reference and k by value. The handlers run in the second pass,
        // when the loop counter is gone but ran and the static table are still there.
        responder.onModal(
            [&ran, k, &r, agent](QWidget& w) {
                ran[k] = true;
                auto& form = static_cast<plat::Form&>(w);
                // Forms differ in the number and the names of their SNMP controls, so all widgets
                // are tried by cast. Waiting for one known control would not do for a form that
                // reads through two, such as the port control form with its separate spanning tree
                // state.
                for (QWidget* w : form.findChildren<QWidget*>())
                    if (auto* c = dynamic_cast<devlib::CvSnmpOIDsControl*>(w))
                        EXPECT_TRUE(idle(c)) << r.form;
                r.check(form);
                if (agent) {
                    for (const std::string& oid : r.requested)
                        EXPECT_FALSE(agent->requests("get", oid).empty() && agent->requests("getnext", oid).empty())
                            << r.form << " " << oid;
                    grab(form, r.png);
                }
                form.closeForm();
            },
            r.form);
    }
    // Entries without a menu item are skipped here; their handlers run while the preceding entry's
    // form is open. Each trigger returns once its form has closed, so the forms come up one after
    // another.
    for (const FirstRead& r : firstReads())
        if (r.item)
            main->Menu(r.item)->trigger();
    // A form that did not open has run none of its checks, so this loop is what turns that into a
    // failure.
    for (size_t k = 0; k < ran.size(); ++k)
        EXPECT_TRUE(ran[k]) << firstReads()[k].form;
}

TEST_F(FormsTest, EveryFormsFirstReadShowsTheDataFile)
{
    open();
    expectFirstReads(main, responder, &agent);
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(FormsTest, PlainSnmpsimdServingTheSameDataGivesTheSameFirstReads)
{
    // The same expectations have to hold against a second server, which shows that they come from
    // the data and not from the way the simulated agent answers. No agent is passed below, as its
    // request log would not describe this server.
    openOnPlainSnmpsim();
    expectFirstReads(main, responder, nullptr);
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(FormsTest, MibCapabilityShowsAnUnlabelledTypeAsItsNumberAndAnEmptyTableAsZero)
{
    set(kEnterprise + ".11.1.1.5.1.4.1", "2", "5");
    // Column 4 of the first capability entry now holds 5, a value for which the form has no label.
    // The third column must then show the bare number instead of an empty cell or a neighbour's
    // label.
    open();
    withForm("MIBCapability1", "Mib_Capability", [&](plat::Form& f) {
        auto* control = static_cast<TMib_Capability&>(f).Control("MibCapability");
        ASSERT_TRUE(idle(control));
        EXPECT_EQ("5", child<plat::ListView>(f, "ListView1")->items().item(0)->subItem(2));
        // An agent whose table is empty (a walk answered from beyond the table).
        ASSERT_EQ("ok", agent.control("error " + kEnterprise + ".11.1.1.5 2"));
        plat::testing::clickButton(f, "Refresh");
        // The error answer has to stay switched on until the walk is over. Turning it off before
        // the control is idle could let later requests of the same walk find rows again.
        ASSERT_TRUE(idle(control));
        ASSERT_EQ("ok", agent.control("error off"));
        // The list was filled by the first read, so this also checks that a refresh which finds
        // nothing removes the old rows and resets the count.
        EXPECT_EQ(0, child<plat::ListView>(f, "ListView1")->items().count());
        EXPECT_EQ("0", text(f, "ST_Sample"));
    });
}

// A sparse MIB capability table whose later entry answers first in another type: every entry
// the chassis holds is listed.
TEST_F(FormsTest, MibCapabilityListsEveryEntryWhenALaterOneAnswersFirstInAnotherType)
{
    open();
    withForm("MIBCapability1", "Mib_Capability", [&](plat::Form& f) {
        // The check is shared by the list forms of several modules and takes a general list
        // control, so the form and its list are wrapped for it. It works on the open form and
        // needs the agent to alter the answers.
        auto* list = child<plat::ListView>(f, "ListView1");
        modules::testing::CheckEveryHeldEntryListed(modules::testing::ListControlOf(&f, list), agent);
    });
}

TEST_F(FormsTest, StpParametersAreShownInSecondsAndWrittenInHundredths)
{
    set("1.3.6.1.2.1.17.2.13.0", "2", "250");
    open();
    withForm("STPParameter1", "STP_Setting", [&](plat::Form& f) {
        auto& form = static_cast<TSTP_Setting&>(f);
        auto* control = form.Control("StpBridge");
        ASSERT_TRUE(idle(control));
        EXPECT_EQ("20", text(f, "Edit_MaxAge"));
        // The chassis holds 250 hundredths here, which is 2.5 seconds. The edit shows whole
        // seconds with the rest dropped: 250 / 100 gives 2.
        EXPECT_EQ("2", text(f, "Edit_HelloTime"));
        // An empty edit: the message, nothing sent.
        child<QLineEdit>(f, "Edit_HelloTime")->clear();
        responder.answerMessage(plat::mrOk, "Don't leave empty in the blocks !");
        plat::testing::clickButton(f, "Set");
        // Asking for the whole spanning tree branch makes sure that no part of the parameters went
        // out ahead of the message, not just that the hello time stayed back.
        EXPECT_TRUE(sets("1.3.6.1.2.1.17.2").empty());
        plat::testing::typeText(child<QLineEdit>(f, "Edit_HelloTime"), "3");
        plat::testing::typeText(child<QLineEdit>(f, "Edit_MaxAge"), "15");
        plat::testing::clickButton(f, "Set");
        ASSERT_TRUE(idle(control));
    });
    // Checked once the form is closed. A single Set for the maximum age means that the refused
    // click left nothing behind to be sent later.
    EXPECT_EQ(1u, sets("1.3.6.1.2.1.17.2.12.0").size());
    // The typed seconds are multiplied by 100: 15 becomes 1500 and 3 becomes 300. The forward
    // delay was not touched, yet it goes through the same conversion, shown as 15 and written as
    // 1500.
    EXPECT_EQ("1500", orvtest::snmpGetValue("1.3.6.1.2.1.17.2.12.0"));
    EXPECT_EQ("300", orvtest::snmpGetValue("1.3.6.1.2.1.17.2.13.0"));
    EXPECT_EQ("1500", orvtest::snmpGetValue("1.3.6.1.2.1.17.2.14.0"));
    EXPECT_EQ("3", orvtest::snmpGetValue(kEnterprise + ".11.28.2.1.1.1.0"));
    // The one message is that of the empty edit; the accepted Set brings up no box.
    EXPECT_EQ(1, responder.messages().size());
}

TEST_F(FormsTest, StpPortsAreNamedByTheChassisAndWriteTheCostBackAsRead)
{
    addSlot2Module();
    open();
    withForm("STPPortControlTable1", "StpPort", [&](plat::Form& f) {
        auto& form = static_cast<TStpPort&>(f);
        auto* control = form.Control("StpPortList");
        ASSERT_TRUE(idle(control));
        auto* list = child<plat::ListView>(f, "LV_STPPort");
        const std::vector<std::string> names = captions(list);
        // The row is found by its name, so the test does not depend on where the added module's
        // ports come in the list. The name itself comes from position 19: slot 2, port 3.
        const auto at = std::find(names.begin(), names.end(), "Slot2 Port3");
        ASSERT_NE(names.end(), at);
        clickItem(list, int(at - names.begin()));
        EXPECT_EQ("Slot2 Port3", text(f, "ST_Port"));
        // The cost sits in a label that the user cannot edit, yet it is part of what the form
        // writes. It has to be taken from the clicked row, or the Set would change the port's path
        // cost.
        EXPECT_EQ("100", text(f, "ST_Cost"));
        EXPECT_TRUE(child<QCheckBox>(f, "CK_Status")->isChecked());
        child<QLineEdit>(f, "Edit_Priority")->clear();
        responder.answerMessage(plat::mrOk, "Please Enter Priority!");
        plat::testing::clickButton(f, "Set");
        // The empty priority is refused before anything is sent, so the later count of one Set
        // belongs to the second click alone.
        EXPECT_TRUE(sets("1.3.6.1.2.1.17.2.15").empty());
        plat::testing::typeText(child<QLineEdit>(f, "Edit_Priority"), "64");
        plat::testing::tick(child<QCheckBox>(f, "CK_Status"), false);
        plat::testing::clickButton(f, "Set");
        ASSERT_TRUE(idle(control));
        grab(f, "StpPort");
    });
    // Instance 19 is (2 - 1) x 16 + 3, the port that was clicked. Priority, cost and enable state
    // are then read back: 64 as typed, 100 as read, and 2 for the unticked box, where 1 is
    // enabled.
    ASSERT_EQ(1u, sets("1.3.6.1.2.1.17.2.15.1.2.19").size());
    EXPECT_EQ("64", orvtest::snmpGetValue("1.3.6.1.2.1.17.2.15.1.2.19"));
    EXPECT_EQ("100", orvtest::snmpGetValue("1.3.6.1.2.1.17.2.15.1.5.19"));
    EXPECT_EQ("2", orvtest::snmpGetValue("1.3.6.1.2.1.17.2.15.1.4.19"));
    EXPECT_EQ(1, responder.messages().size());
}

// The STP port list writes the selected line's port only: without a line nothing goes out.
TEST_F(FormsTest, StpPortListWritesOnlyTheSelectedPort)
{
    open();
    withForm("STPPortControlTable1", "StpPort", [&](plat::Form& f) {
        auto& form = static_cast<TStpPort&>(f);
        ASSERT_TRUE(idle(form.Control("StpPortList")));
        // The shared case gets the line to select, Slot1 Port3, together with the instance its Set
        // must carry: (1 - 1) x 16 + 3 = 3. The function at the end makes the edit that is to be
        // written.
        modules::testing::CheckListFormCase(
            &form, agent, {"STP Port Control", "StpPortList", "Set", "Slot1 Port3", "3", [](modules::TSettingsForm* t) {
                               plat::testing::type(qobject_cast<QLineEdit*>(t->Widget("Edit_Priority")), "64");
                           }});
    });
}

// Escape closes each modal form from the editor that has the focus, as its system button does.
TEST_F(FormsTest, EscapeClosesTheModalForms)
{
    open();
    const struct {
        const char *item, *name;
    } forms[] = {{"PortTrunking1", "Port_Trunk"}, {"MIBCapability1", "Mib_Capability"}};
    for (const auto& c : forms) {
        SCOPED_TRACE(c.item);
        bool closed = false;
        responder.onModal(
            [&](QWidget& w) {
                // Gives the form time to finish showing, since the focus widget is looked up on
                // the next line.
                plat::testing::processEvents(10);
                // The key goes to the editor with the focus, as from a keyboard, so the form has
                // to receive it by way of that editor. A form without a focused child gets it
                // directly.
                QWidget* focused = w.focusWidget() ? w.focusWidget() : &w;
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(focused, &key);
                // sendEvent() returns after the key has been handled, so visibility can be checked
                // at once. If the form is still open it is closed by hand, because trigger() would
                // not return otherwise; closed keeps the failure for the check below.
                closed = !w.isVisible();
                if (!closed)
                    static_cast<plat::Form&>(w).closeForm();
            },
            c.name);
        main->Menu(c.item)->trigger();
        EXPECT_TRUE(closed);
    }
}

// The trunk groups write the selected group only: Set without a line (no anchor typed) sends
// nothing.
TEST_F(FormsTest, TrunkGroupsWriteOnlyTheSelectedGroup)
{
    open();
    withForm("PortTrunking1", "Port_Trunk", [&](plat::Form& f) {
        auto& form = static_cast<TPort_Trunk&>(f);
        ASSERT_TRUE(idle(form.TrunkList));
        // The trunk form is handed over as a set of named parts instead of a settings form. The
        // names have to be those the case below asks for: "Trunk" for the control and "BT_Set" for
        // the button.
        modules::BuiltForm built;
        built.widgets["BT_Set"] = form.BT_Set;
        built.widgets["Memo_Information"] = form.Memo_Information;
        built.controls["Trunk"] = form.TrunkList;
        modules::testing::CheckListFormCase(built, nullptr, agent,
                                            {"Port Trunking", "Trunk", "BT_Set", "Slot1.2", "2",
                                             [&form](modules::TSettingsForm*) {
                                                 // With a line selected the edit keeps the anchor
                                                 // read from that group. Without one, a 0 is typed,
                                                 // which stands for no anchor, so that the anchor's
                                                 // own checks are not what holds the Set back.
                                                 if (!form.LV_Trunk->selected())
                                                     plat::testing::type(form.ED_Port, "0");
                                             },
                                             nullptr, true});
    });
}

TEST_F(FormsTest, TrunkGroupsArePagedByModuleKindAndWrittenInTheChassisOrder)
{
    addGigaTrunks();
    open();
    withForm("PortTrunking1", "Port_Trunk", [&](plat::Form& f) {
        auto& form = static_cast<TPort_Trunk&>(f);
        ASSERT_TRUE(idle(form.TrunkList));
        // The filter names the rows to keep by column 0, with a bar between the alternatives. Slot
        // 4 holds the gigabit module, so its two groups belong to this page and the 10/100M page
        // lists the others.
        EXPECT_EQ("0=Slot4.1|0=Slot4.2", form.GigaTrunkList->RowFilter());
        EXPECT_EQ((std::vector<std::string>{"Slot1.1", "Slot1.2"}), captions(form.LV_Trunk));
        // A click before any group is selected does nothing.
        form.LV_TrunkClick();
        EXPECT_FALSE(form.LB_Member->isVisible());

        // Slot1.2: ports 9 to 16; anchor 12 without its box.
        clickItem(form.LV_Trunk, 1);
        EXPECT_EQ("Slot1", form.LB_Member->text().toStdString());
        // The second group of a slot starts at port 9, so box i stands for port 9 + i: box 0 is
        // port 9 and box 7 is port 16. Box 8 and those after it are not needed for a half of eight
        // ports.
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(form.CB[size_t(i)]->isVisible()) << i;
            EXPECT_EQ(std::to_string(9 + i), form.Labels[size_t(i)]->text().toStdString());
        }
        EXPECT_FALSE(form.CB[8]->isVisible());
        EXPECT_TRUE(form.CB[0]->isChecked()); // "80": port 9
        // Port 12 would be box 3, which is not ticked; the group's single member is port 9. The
        // anchor is within 9 to 16, so it is the membership check that refuses it.
        plat::testing::typeText(form.ED_Port, "12");
        responder.answerMessage(plat::mrOk, "Anchor Port must be in the members!");
        form.BT_SetClick();
        EXPECT_TRUE(sets(kTrunk).empty());
        // The anchor of the second half is a port from 9 to 16.
        responder.answerMessage(plat::mrOk, "Please enter a number between 9 and 16.");
        // Entering and leaving the edit imitates the focus moving through it. 5 is a port of the
        // slot's first half, outside 9 to 16, and the range message comes without Set being
        // pressed.
        plat::testing::enter(form.ED_Port);
        plat::testing::typeText(form.ED_Port, "5");
        plat::testing::leave(form.ED_Port);
        EXPECT_EQ("Out of range", responder.messages().back().caption);

        // Slot4.1 on the gigabit page: the boxes of slots without gigabit modules and the port
        // group 8 holds are disabled; its own member stays enabled.
        form.PageControl1->setCurrentWidget(form.TS_Giga);
        // The gigabit page has a list control of its own, with its own requests, so the idle state
        // of TrunkList says nothing about it.
        ASSERT_TRUE(idle(form.GigaTrunkList));
        EXPECT_EQ((std::vector<std::string>{"Slot4.1", "Slot4.2"}), captions(form.LV_Giga));
        clickItem(form.LV_Giga, 0);
        EXPECT_EQ("Slot4Port1", form.LB_Member->text().toStdString());
        EXPECT_EQ("Giga Port", form.LB_Giga->text().toStdString());
        EXPECT_FALSE(form.ED_Port->isEnabled());
        // On this page the boxes stand for two ports per slot, at 2 x (slot - 1) + (port - 1).
        // Slot 4 port 1 is box 6, the group's own member; box 7 is port 2, held by group 8. The
        // label of box 7 is therefore "2", counted anew within the slot.
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(k == 6, form.CB[size_t(k)]->isEnabled()) << k;
        EXPECT_TRUE(form.CB[6]->isChecked());
        EXPECT_EQ("2", form.Labels[7]->text().toStdString());
        grab(f, "Port_Trunk");

        // An anchor for a group that had none: name and members, then all four with the anchor.
        ASSERT_EQ("ok", agent.control("set " + kTrunk + ".2.2 2 0"));
        form.PageControl1->setCurrentWidget(form.TS_100M);
        // Going back to the 10/100M page reads the groups again, which is how the form learns of
        // the anchor changed on the agent. The wait keeps the click from using the earlier row,
        // which still had an anchor.
        ASSERT_TRUE(idle(form.TrunkList));
        clickItem(form.LV_Trunk, 1);
        EXPECT_EQ("0", form.ED_Port->text().toStdString());
        // A group without an anchor offers no choice of status. In the moved anchor test below,
        // where the group has one, the same box is enabled.
        EXPECT_FALSE(form.CB_Status->isEnabled());
        plat::testing::typeText(form.ED_Port, "10");
        // Box 1 is port 10, the new anchor. Without this tick the membership check would refuse
        // the Set, as it did for port 12 above.
        plat::testing::tick(form.CB[1], true);
        form.BT_SetClick();
        ASSERT_TRUE(idle(form.TrunkList));
    });
    const std::vector<std::string> written = sets(kTrunk);
    ASSERT_EQ(2u, written.size());
    // The first Set carries the members but neither anchor nor status, so the new member is on the
    // chassis before the second Set names it as anchor. Sending everything at once would put the
    // anchor ahead of the member it relies on.
    EXPECT_EQ(std::string::npos, written[0].find(kTrunk + ".2.2"));
    EXPECT_EQ(std::string::npos, written[0].find(kTrunk + ".6.2"));
    EXPECT_NE(std::string::npos, written[0].find(kTrunk + ".5.2"));
    EXPECT_NE(std::string::npos, written[1].find(kTrunk + ".6.2"));
    EXPECT_EQ("10", orvtest::snmpGetValue(kTrunk + ".2.2")); // (1 - 1) x 16 + 10
    std::string member = orvtest::snmpGetValue(kTrunk + ".5.2");
    // The octets are read back as hex with spaces between them, so the spaces are removed before
    // comparing. Boxes 0 and 1 give 80 + 40 = C0, and sixteen boxes make two octets, "C000".
    member.erase(std::remove(member.begin(), member.end(), ' '), member.end());
    EXPECT_EQ("C000", member); // the sixteen member boxes
    EXPECT_TRUE(responder.unexpected().empty());
}

// Anchors the form cannot work out from a slot and a port (negative, past the last slot): a group
// whose name alone is changed writes its anchor as the chassis holds it, or not at all.
TEST_F(FormsTest, AnAnchorNobodyEnteredGoesBackAsRead)
{
    addGigaTrunks();
    open();
    // A slot and a port can be worked out of an anchor as (slot - 1) x 16 + port. The negative
    // values fit no slot, and 200 would be port 8 of slot 13. Rebuilding such a value from the
    // form's fields could change it, so it has to go back as it was read.
    for (const char* anchor : {"-3", "-20", "200"}) {
        SCOPED_TRACE(anchor);
        ASSERT_EQ("ok", agent.control("set " + kTrunk + ".2.7 2 " + anchor));
        // The log is not emptied between the anchors, so the Sets of this round are those from
        // this index on.
        const size_t before = sets(kTrunk).size();
        withForm("PortTrunking1", "Port_Trunk", [&](plat::Form& f) {
            auto& form = static_cast<TPort_Trunk&>(f);
            ASSERT_TRUE(idle(form.TrunkList));
            form.PageControl1->setCurrentWidget(form.TS_Giga);
            ASSERT_TRUE(idle(form.GigaTrunkList));
            clickItem(form.LV_Giga, 0);
            // The name is the only thing edited. Adding the anchor makes it different in each
            // round, so a name left over from the round before cannot satisfy the check at the
            // end.
            plat::testing::typeText(form.ED_GroupName, std::string("renamed") + anchor);
            form.BT_SetClick();
            ASSERT_TRUE(idle(form.GigaTrunkList));
        });
        const std::vector<std::string> written = sets(kTrunk);
        // At least one Set must have gone out; otherwise the loop below would have nothing to look
        // at and the unchanged anchor would prove little.
        ASSERT_LT(before, written.size());
        for (size_t i = before; i < written.size(); ++i) {
            const std::string& line = written[i];
            const size_t at = line.find(kTrunk + ".2.7");
            if (at == std::string::npos)
                continue;
            // The value belonging to the anchor is the first one after its OID in the logged text.
            // The 9 is the length of the searched text, from its opening quote to the quote before
            // the value, so value points at the first character of the number.
            const size_t value = line.find("\"value\":\"", at) + 9;
            EXPECT_EQ(anchor, line.substr(value, line.find('"', value) - value));
        }
        EXPECT_EQ(anchor, orvtest::snmpGetValue(kTrunk + ".2.7"));
        EXPECT_EQ(std::string("renamed") + anchor, orvtest::snmpGetValue(kTrunk + ".4.7"));
    }
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(FormsTest, WithoutAGigabitModuleTheGigabitPageListsEveryGroup)
{
    // Slot4 holds a 12-port module.
    set(kEnterprise + ".11.28.1.2.1.3.1.5", "6", kEnterprise + ".10.28.4.2");
    set(kEnterprise + ".11.28.1.2.1.6.1.5", "2", "12");
    addGigaTrunks();
    open();
    withForm("PortTrunking1", "Port_Trunk", [&](plat::Form& f) {
        auto& form = static_cast<TPort_Trunk&>(f);
        ASSERT_TRUE(idle(form.TrunkList));
        // With no gigabit module in the chassis the groups of slot 4 move to this page. Group 3,
        // Slot2.1, is still left out, as slot 2 is empty.
        EXPECT_EQ((std::vector<std::string>{"Slot1.1", "Slot1.2", "Slot4.1", "Slot4.2"}), captions(form.LV_Trunk));
        // The second half of a 12-port module: ports 9 to 12.
        clickItem(form.LV_Trunk, 3);
        EXPECT_EQ("10/100M Port", form.LB_Giga->text().toStdString());
        // The second half starts at port 9 and the module ends at port 12, which leaves 12 - 8 = 4
        // boxes. The last of them, box 3, is labelled 9 + 3 = 12.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(i < 4, form.CB[size_t(i)]->isVisible()) << i;
        EXPECT_EQ("12", form.Labels[3]->text().toStdString());
        EXPECT_TRUE(form.ED_Port->isEnabled());
        EXPECT_EQ("", form.GigaTrunkList->RowFilter());
        form.PageControl1->setCurrentWidget(form.TS_Giga);
        ASSERT_TRUE(idle(form.GigaTrunkList));
        // An empty filter keeps all rows, so Slot2.1 shows up here too although no module is in
        // that slot.
        EXPECT_EQ((std::vector<std::string>{"Slot1.1", "Slot1.2", "Slot2.1", "Slot4.1", "Slot4.2"}),
                  captions(form.LV_Giga));
    });
}

TEST_F(FormsTest, AMovedAnchorIsWrittenThreeTimesUnlessTheGroupIsCleared)
{
    open();
    withForm("PortTrunking1", "Port_Trunk", [&](plat::Form& f) {
        auto& form = static_cast<TPort_Trunk&>(f);
        ASSERT_TRUE(idle(form.TrunkList));
        // Group 1 ("C0": ports 1 and 2) has its anchor at port 1; it moves to port 2.
        clickItem(form.LV_Trunk, 0);
        EXPECT_EQ("1", form.ED_Port->text().toStdString());
        EXPECT_TRUE(form.CB_Status->isEnabled());
        plat::testing::typeText(form.ED_Port, "2");
        form.BT_SetClick();
        ASSERT_TRUE(idle(form.TrunkList));
        const std::vector<std::string> written = sets(kTrunk);
        // An anchor that moves from one port to another takes one Set more than a first anchor
        // does. The first leaves the anchor out and the next two both carry it. The memo is added
        // to the failure text because the form reports its writes there.
        ASSERT_EQ(3u, written.size()) << form.Memo_Information->toPlainText().toStdString();
        EXPECT_EQ(std::string::npos, written[0].find(kTrunk + ".2.1"));
        EXPECT_NE(std::string::npos, written[1].find(kTrunk + ".2.1"));
        EXPECT_NE(std::string::npos, written[2].find(kTrunk + ".2.1"));
        EXPECT_EQ("2", orvtest::snmpGetValue(kTrunk + ".2.1"));
        // The anchor is compared with the selected group's (the walk's last line, group 3, has
        // its anchor at port 1 too). With "clear" chosen the full Set goes once.
        clickItem(form.LV_Trunk, 0);
        plat::testing::typeText(form.ED_Port, "1");
        // Entry 2 of the box is "clear". The anchor moves again, from 2 back to 1, so it is this
        // choice alone that saves the repeated Set.
        plat::testing::choose(form.CB_Status, 2);
        form.BT_SetClick();
        ASSERT_TRUE(idle(form.TrunkList));
        // The count covers the whole test: three Sets from the first move and two from this one,
        // the first without the anchor and then the full one.
        EXPECT_EQ(5u, sets(kTrunk).size());
    });
}

// The page in front names its group: with a group chosen and a bad anchor typed on the 10/100M
// page, the Giga page, where nothing is chosen, writes no group and says so once per click; its
// refusal comes before the anchor's check.
TEST_F(FormsTest, TheGigaPageWithoutAGroupWritesNoGroupOfTheOtherPage)
{
    open();
    withForm("PortTrunking1", "Port_Trunk", [&](plat::Form& f) {
        auto& form = static_cast<TPort_Trunk&>(f);
        ASSERT_TRUE(idle(form.TrunkList));
        clickItem(form.LV_Trunk, 1);
        // Port 12 is not a member of group 2, whose single member is port 9, so the anchor check
        // would bring up a message box if it were reached.
        plat::testing::typeText(form.ED_Port, "12");
        form.PageControl1->setCurrentWidget(form.TS_Giga);
        ASSERT_TRUE(idle(form.GigaTrunkList));
        ASSERT_EQ(nullptr, form.LV_Giga->selected());
        const size_t before = sets(kTrunk).size();
        // The memo's line count before the click. One line more afterwards shows that the refusal
        // is reported once, even though two list controls share the button.
        const int lines = form.Memo_Information->blockCount();
        // Pressed through the button itself, so whatever is connected to its click runs, as it
        // would for a user.
        form.BT_Set->click();
        ASSERT_TRUE(idle(form.TrunkList));
        ASSERT_TRUE(idle(form.GigaTrunkList));
        EXPECT_EQ(before, sets(kTrunk).size());
        // No box means that the anchor check was not reached. The text after << is evaluated when
        // the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(responder.messages().empty()) << responder.messageTexts().front();
        const QStringList memo = form.Memo_Information->toPlainText().split('\n');
        ASSERT_EQ(lines + 1, memo.size()) << form.Memo_Information->toPlainText().toStdString();
        EXPECT_TRUE(memo.back().startsWith(QString("Set: ") + devlib::kNoRowSelectedText)) << memo.back().toStdString();
    });
}

TEST_F(FormsTest, PortInformationOfTheDoubleClickedPortOpensItsControlForm)
{
    addSlot2Module();
    open();
    main->show();
    TChassisPanel* slot2 = static_cast<TChassisPanel*>(main->Stacker->GetPanel(2).form.data());
    // One button per port: the panel was built from the port count of 16 that addSlot2Module() put
    // in the module table.
    ASSERT_EQ(16u, slot2->SpeedButtons.size());
    bool controlShown = false;
    responder.onModal(
        [&](QWidget& w) {
            auto& form = static_cast<TPortConfigForm&>(w);
            ASSERT_TRUE(idle(form.PortInfo));
            // Opened for one port the form reads single values; opened from the menu it walks the
            // whole table, as the test after this one shows.
            EXPECT_EQ(devlib::CV_MODE_SCALAR, form.Mode);
            // One Get whose OIDs end in unit 1, module index 3, port 5.
            const std::vector<std::string> gets = agent.requests("get", kEnterprise + ".11.28.2.4.1.1.1.1.3.5");
            ASSERT_EQ(1u, gets.size());
            // Finding the last control column in the same request shows that the information row
            // and the control row of the port are fetched together.
            EXPECT_NE(std::string::npos, gets[0].find(kPortCtrl + ".16.1.3.5"));
            // In this mode a line is a field, with its name as caption and its value in the next
            // column. Collecting the lines in a map lets the checks go by field name, whatever the
            // order.
            std::map<std::string, std::string> lines;
            for (int i = 0; i < form.PortInfo->List()->items().count(); ++i)
                lines[form.PortInfo->List()->items().item(i)->caption()] =
                    form.PortInfo->List()->items().item(i)->subItem(0);
            EXPECT_EQ("2", lines["Slot"]);
            EXPECT_EQ("Slot2 Port5", lines["Descr"]);
            EXPECT_EQ("1000", lines["BcastRisingThr"]);
            grab(form, "PortConfigForm");
            plat::testing::clickButton(form, "Control..");
            // The click returns after the control form has closed, so the flag set by the other
            // handler can be checked here.
            EXPECT_TRUE(controlShown);
            form.closeForm();
        },
        "PortConfigForm");
    responder.onModal(
        [&](QWidget& w) {
            controlShown = true;
            auto& form = static_cast<TPortControlForm&>(w);
            ASSERT_TRUE(idle(form.PortControl));
            ASSERT_TRUE(idle(form.StpState));
            EXPECT_EQ("1", form.ST_Unit->text().toStdString());
            EXPECT_EQ("2", form.ST_ModuleNo->text().toStdString());
            EXPECT_EQ("5", form.ST_PortNo->text().toStdString());
            // The computed position (2 - 1) x 16 + 5 is the spanning tree state's instance.
            EXPECT_EQ(1u, agent.requests("get", "1.3.6.1.2.1.17.2.15.1.3.21").size());
            EXPECT_EQ("blocking", form.ST_STP->text().toStdString());
            EXPECT_EQ("1000", text(form, "ED_BSRT"));
            EXPECT_EQ("500", text(form, "ED_BSFT"));
            // isVisibleTo() asks whether the box would show if the form were shown. It tests the
            // box's own hidden state and not that of the window around it.
            EXPECT_FALSE(child<QWidget>(form, "CK_HOL")->isVisibleTo(&form));
            grab(form, "PortControlForm");
            form.closeForm();
        },
        "PortControlForm");
    // Button 4 is port 5, as the buttons count from 0. Both handlers above have to be in place,
    // because the two forms run inside this click.
    click(slot2->SpeedButtons[4], true);
    EXPECT_TRUE(controlShown);
    // The selection holds the module index, 3, and not the slot number, 2, while the port is
    // counted from 1.
    EXPECT_EQ(3, main->SelectedSlot);
    EXPECT_EQ(5, main->SelectedPort);

    // The second port button of a 1000Base-LX panel opens the port information too.
    std::unique_ptr<TChassisPanel> lx(CreatePanel(PanelClass::Lx, main));
    ASSERT_EQ(2u, lx->SpeedButtons.size());
    bool opened = false;
    responder.onModal(
        [&](QWidget& w) {
            opened = true;
            static_cast<plat::Form&>(w).closeForm();
        },
        "PortConfigForm");
    click(lx->SpeedButtons[1], true);
    EXPECT_TRUE(opened);
    EXPECT_EQ(2, main->SelectedPort);
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(FormsTest, ControlWithNothingReadDoesNothing)
{
    ASSERT_EQ("ok", agent.control("error " + kEnterprise + ".11.28.2.4 2"));
    // The error is in place before the window opens, so the form's walk finds no port row at all.
    open();
    withForm("Port_Info", "PortConfigForm", [&](plat::Form& f) {
        auto& form = static_cast<TPortConfigForm&>(f);
        ASSERT_TRUE(idle(form.PortInfo));
        EXPECT_EQ(devlib::CV_MODE_TABLE, form.Mode);
        EXPECT_EQ(0, form.PortInfo->List()->items().count());
        plat::testing::clickButton(f, "Control..");
        // Leaves time for a form or a request that should not come, so that the checks below would
        // see it.
        plat::testing::processEvents(50);
    });
    // The control form reads its port's row and its spanning tree state. Neither Get in the log
    // means that it was not opened for a port made up from an empty list.
    EXPECT_TRUE(agent.requests("get", kPortCtrl).empty());
    EXPECT_TRUE(agent.requests("get", "1.3.6.1.2.1.17.2.15.1.3").empty());
    EXPECT_TRUE(responder.unexpected().empty());
}

// The storm thresholds of Slot1 Port1 with the device holding rising 1000 and falling 500.
TEST_F(FormsTest, StormThresholdsGoOutInTheOrderTheChassisTakes)
{
    // Unit 1, module index 2, port 1. The index 2 is slot 1, the first line of the port list.
    const std::string rising = kPortCtrl + ".15.1.2.1";
    const std::string falling = kPortCtrl + ".16.1.2.1";
    open();
    bool ran = false;
    responder.onModal(
        [&](QWidget& w) {
            auto& form = static_cast<TPortConfigForm&>(w);
            ASSERT_TRUE(idle(form.PortInfo));
            clickItem(form.PortInfo->List(), 0);
            plat::testing::clickButton(form, "Control..");
            form.closeForm();
        },
        "PortConfigForm");
    responder.onModal(
        [&](QWidget& w) {
            ran = true;
            auto& form = static_cast<TPortControlForm&>(w);
            ASSERT_TRUE(idle(form.PortControl));
            auto* edRising = child<QLineEdit>(form, "ED_BSRT");
            auto* edFalling = child<QLineEdit>(form, "ED_BSFT");
            // The rising threshold has to stay above the falling one after each single Set,
            // starting from 1000 and 500. For 800/300, rising can go first, since 800 is above
            // 500. For 400/100 it cannot, since 400 is below 500, so falling drops to 100 first.
            // 300/300 is refused because equal is not bigger.
            enum Outcome { TableOrder, FallingFirst, Refused, Empty };
            struct Case {
                const char* rising;
                const char* falling;
                Outcome outcome;
            } cases[] = {
                {"800", "300", TableOrder}, {"400", "100", FallingFirst}, {"300", "300", Refused},
                {"", "100", Empty},         {"400", "", Empty},
            };
            for (const Case& c : cases) {
                set(rising, "2", "1000");
                set(falling, "2", "500");
                // Refresh, so that the form knows the values just put on the agent. The order of
                // writing depends on what the device holds, and the case before may have left
                // other thresholds in the form.
                form.Button1Click();
                ASSERT_TRUE(idle(form.PortControl));
                ASSERT_EQ("1000", edRising->text().toStdString());
                // The whole log is used here and not the requests for one OID, because the order
                // between different Sets is what matters.
                const size_t before = agent.log().size();
                plat::testing::typeText(edRising, c.rising);
                plat::testing::typeText(edFalling, c.falling);
                if (c.outcome == Refused)
                    responder.answerMessage(plat::mrOk, "Rising Threshold must bigger than Falling Threshold !");
                if (c.outcome == Empty)
                    responder.answerMessage(plat::mrOk, "Please enter a number between 1 and 1488000.");
                form.Button2Click();
                ASSERT_TRUE(idle(form.PortControl));
                std::vector<std::string> written;
                const std::vector<std::string> log = agent.log();
                for (size_t i = before; i < log.size(); ++i)
                    if (log[i].find("\"type\":\"set\"") != std::string::npos)
                        written.push_back(log[i]);
                if (c.outcome == Refused || c.outcome == Empty) {
                    EXPECT_TRUE(written.empty()) << c.rising << "/" << c.falling;
                    if (c.outcome == Empty)
                        EXPECT_EQ("Out of range", responder.messages().back().caption);
                    continue;
                }
                // One Set per row.
                ASSERT_EQ(13u, written.size()) << c.rising;
                // Gives the place of the first Set that names the OID, or -1 if there is none. The
                // comparison tells the order; that both values arrived is shown by reading them
                // back afterwards.
                auto position = [&](const std::string& oid) {
                    for (size_t i = 0; i < written.size(); ++i)
                        if (written[i].find(oid) != std::string::npos)
                            return int(i);
                    return -1;
                };
                if (c.outcome == TableOrder)
                    EXPECT_LT(position(rising), position(falling));
                else
                    EXPECT_GT(position(rising), position(falling));
                EXPECT_EQ(c.rising, orvtest::snmpGetValue(rising));
                EXPECT_EQ(c.falling, orvtest::snmpGetValue(falling));
                // The table is as it was: Refresh fills the rising threshold's edit with it.
                edRising->clear();
                form.Button1Click();
                ASSERT_TRUE(idle(form.PortControl));
                EXPECT_EQ(c.rising, edRising->text().toStdString());
                EXPECT_EQ(c.falling, edFalling->text().toStdString());
            }
            // The reversed order must be confined to that one Set. The table starts at column 4,
            // so column 15 is entry 15 - 4 = 11 and column 12 is entry 8.
            EXPECT_EQ(std::string(kPortCtrl + ".15"), ChassisPortControlOIDs[11].oid);

            // The HOL state, whose box this window hides, answered in a wrong type: a Set of the
            // thresholds writes what is known, leaves the HOL state out, and names no field the
            // user cannot find.
            const std::string hol = kPortCtrl + ".12.1.2.1";
            ASSERT_EQ(std::string(kPortCtrl + ".12"), ChassisPortControlOIDs[8].oid);
            set(hol, "6", kEnterprise + ".99");
            form.Button1Click();
            ASSERT_TRUE(idle(form.PortControl));
            auto* memo = child<QPlainTextEdit>(form, "Memo1");
            // Marks the end of what the memo says now, so that the checks look at the report of
            // the next Set and not at those of the earlier cases.
            const std::size_t saidBefore = memo->toPlainText().size();
            const std::size_t setsBefore = agent.requests("set", hol).size();
            // The last case put 1000 and 500 back and was refused, so 900 over 500 is valid and
            // goes out in table order.
            plat::testing::typeText(edRising, "900");
            plat::testing::typeText(edFalling, "500");
            form.Button2Click();
            ASSERT_TRUE(idle(form.PortControl));
            EXPECT_EQ("900", orvtest::snmpGetValue(rising));
            // Earlier cases did write the HOL state, so the count is compared with the one before
            // and not with zero.
            EXPECT_EQ(setsBefore, agent.requests("set", hol).size());
            const std::string said = memo->toPlainText().toStdString().substr(saidBefore);
            EXPECT_NE(std::string::npos, said.find("Set: Ok!")) << said;
            EXPECT_EQ(std::string::npos, said.find("HOL")) << said;
            set(hol, "2", "1");

            // The form's requests wait 10000 ms for an answer, on the platform clock.
            // The spanning tree state's control has no status target: its time-out is a box.
            responder.answerMessage(plat::mrOk, "Timeout!");
            ASSERT_EQ("ok", agent.control("silent on"));
            // From here on time moves through advanceClock() alone, so the ten seconds pass at
            // once and the limit can be tested to the millisecond.
            plat::enableManualClock();
            form.Button1Click();
            plat::testing::processEvents(100);
            plat::advanceClock(10000);
            plat::testing::processEvents(100);
            // Exactly 10000 ms is still within the time allowed; the request ends at 10001. The
            // events processed before this check would have let an early time-out show.
            EXPECT_FALSE(form.PortControl->Idle());
            plat::advanceClock(1);
            ASSERT_TRUE(idle(form.PortControl));
            // The real clock is back before the agent answers again, so nothing after this point
            // waits on a clock that stands still.
            plat::disableManualClock();
            ASSERT_EQ("ok", agent.control("silent off"));
            EXPECT_NE(std::string::npos,
                      child<QPlainTextEdit>(form, "Memo1")->toPlainText().toStdString().find("Timeout!"));
            form.closeForm();
        },
        "PortControlForm");
    main->Menu("Port_Info")->trigger();
    EXPECT_TRUE(ran);
    // One refused pair, two empty edits and the time-out box of the spanning tree state. The
    // accepted Sets and the one without the HOL state bring up no box.
    EXPECT_EQ(4u, responder.messages().size());
    EXPECT_TRUE(responder.unexpected().empty());
}

} // namespace
