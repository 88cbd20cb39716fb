// The chassis's VLAN forms on the simulated VSM-9000, offscreen, in a private network namespace:
// each form opened from the running main window's menu with the chassis put into the VLAN mode
// the form needs, its first reads and values, its writes read back from the agent, the VLAN mode
// change with its pause and wait box on the platform clock, and the inputs that are refused.
#include "ChassisFixture.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/common/tests/ListFormCases.h>
#include <modules/vsm9000/MacFilter.h>
#include <modules/vsm9000/MacVlanForms.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/PortBaseDefaultEntry.h>
#include <modules/vsm9000/PortBaseStaticEntry.h>
#include <modules/vsm9000/Q802forwarding.h>
#include <modules/vsm9000/Q802macfilter.h>
#include <modules/vsm9000/StaticForward.h>
#include <modules/vsm9000/VlanMode.h>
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
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace vsm9000;
using namespace std::chrono_literals;

namespace {

const std::string kEnterprise = "1.3.6.1.4.1.32473";
const std::string kRestartMode = kEnterprise + ".11.28.2.8.1.1.0";
const std::string kCurrentMode = kEnterprise + ".11.28.2.8.1.2.0";
const std::string kSaveCfg = kEnterprise + ".11.1.2.11.0";
const std::string kReset = kEnterprise + ".11.1.2.6.0";
const std::string kFilterState = kEnterprise + ".11.28.2.9.3.1.3";
const std::string kForwarding = kEnterprise + ".11.28.2.9.1.1";
const std::string kDomainState = kEnterprise + ".11.28.2.8.2.2.1.3";
const std::string kStaticEntry = kEnterprise + ".11.28.2.8.3.3.1";
const std::string kMember = kEnterprise + ".11.28.2.8.2.3.1";

constexpr int kDisable = 2;
constexpr int kMacBase = 3;
constexpr int kDot1q = 4;
constexpr int kPortBase = 5;

// Whether the agent answers a Get of the object (within 2 s: asked again until a limit of minutes).
bool answers(const std::string& oid, const std::string& address = "127.0.0.1")
{
    return orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-t", "2", "-r", "0", "-Oqv", address, oid}).exitCode ==
           0;
}

// An octet string read back with snmpget, as upper-case hex digits.
std::string hexValue(const std::string& oid)
{
    std::string hex;
    for (char c : orvtest::snmpGetValue(oid))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += char(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string text(QWidget* w)
{
    return plat::testing::shownText(w);
}

// Types into the edit and leaves it, as a user moving on does.
void type(QWidget* edit, const std::string& typed)
{
    auto* e = qobject_cast<QLineEdit*>(edit);
    ASSERT_NE(nullptr, e);
    plat::testing::enter(e);
    e->clear();
    plat::testing::typeText(e, typed);
    plat::testing::leave(e);
}

bool idle(devlib::CvSnmpOIDsControl* c)
{
    return plat::testing::processEventsUntil([&] { return c->Idle(); });
}

using plat::testing::itemTexts;
using plat::testing::itemWith;

void picture(QWidget& form)
{
    std::string name = form.objectName().toStdString();
    EXPECT_TRUE(plat::testing::grabToPng(form, plat::testing::outputDir() + "/vsm9000-" + name + ".png"));
}

class VlanTest : public ChassisTest {
protected:
    // The main window on the chassis running in `mode`.
    void openInMode(int mode, const std::string& address = "127.0.0.1")
    {
        for (const std::string& oid : {kRestartMode, kCurrentMode})
            set(oid, "2", std::to_string(mode));
        open(address);
    }
    // Runs the menu command; its modal form (named `formName`) runs `inside`, then closes.
    bool fromMenu(const std::string& item, const std::string& formName, const std::function<void(QWidget&)>& inside)
    {
        QAction* a = main->Menu(item);
        EXPECT_TRUE(a && a->isEnabled()) << item;
        std::vector<std::string> unexpected;
        const bool shown = plat::testing::runModalForm(
            formName, inside,
            [&] {
                if (!a || !a->isEnabled())
                    return false;
                a->trigger();
                return true;
            },
            unexpected);
        EXPECT_TRUE(unexpected.empty()) << unexpected.front();
        return shown;
    }
    int requests(const std::string& type, const std::string& oid) const
    {
        return int(agent.requests(type, oid).size());
    }
    // The walks of the column started since `from` (an index into the log): GetNexts of the bare
    // column.
    int walksSince(size_t from, const std::string& column) const
    {
        const std::vector<std::string> log = agent.log();
        int walks = 0;
        for (size_t i = from; i < log.size(); ++i)
            walks += log[i].find("\"type\":\"getnext\"") != std::string::npos &&
                     log[i].find("{\"oid\":\"" + column + "\"") != std::string::npos;
        return walks;
    }
    // The OIDs and values of the Set PDUs since `from` (an index into the log), one "OID=value" per
    // varbind; an octet string shows as its text when printable, else as hex digits.
    std::vector<std::string> setsSince(size_t from) const
    {
        std::vector<std::string> out;
        const std::vector<std::string> log = agent.log();
        auto field = [](const std::string& l, const std::string& name, size_t from) {
            const size_t at = l.find("\"" + name + "\":\"", from) + name.size() + 4;
            return l.substr(at, l.find('"', at) - at);
        };
        for (size_t i = from; i < log.size(); ++i) {
            const std::string& l = log[i];
            if (l.find("\"type\":\"set\"") == std::string::npos)
                continue;
            for (size_t at = l.find("{\"oid\":\""); at != std::string::npos; at = l.find("{\"oid\":\"", at + 1)) {
                const std::string oid = field(l, "oid", at);
                std::string value = field(l, "value", at);
                const std::string hex = field(l, "hex", at);
                if (!hex.empty() || l.find("\"type\":4,", at) == l.find("\"type\":", at)) {
                    std::string bytes;
                    bool printable = true;
                    for (size_t k = 0; k + 1 < hex.size(); k += 2) {
                        const char c = char(std::stoi(hex.substr(k, 2), nullptr, 16));
                        printable = printable && c >= 0x20 && c < 0x7F;
                        bytes += c;
                    }
                    value = printable ? bytes : hex;
                }
                out.push_back(oid + "=" + value);
            }
        }
        return out;
    }
};

// ------------------------------------------------------------------ VLAN mode

TEST_F(VlanTest, ModeChangeSavesRestartsAndWaitsForTheChassis)
{
    plat::enableManualClock();
    openInMode(kDisable);
    EXPECT_TRUE(main->Menu("CM_StaticForwarding")->isEnabled());
    EXPECT_FALSE(main->Menu("N8021QVLAN1")->isEnabled());
    const size_t logged = agent.log().size();

    // The pause between the save and the reset runs on the platform clock: 2999 ms of it leave the
    // reset unsent, the last millisecond sends it. The clock moves from the tick after the one
    // that saw the save answered, when the pause has begun.
    int stage = 0;
    bool resetBeforeThePauseEnded = false;
    QTimer clock;
    clock.setInterval(10);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (stage == 0 && requests("set", kSaveCfg) == 1 && main->SaveControl->Idle()) {
            stage = 1;
        } else if (stage == 1) {
            stage = 2;
            plat::advanceClock(2999);
        } else if (stage == 2) {
            stage = 3;
            resetBeforeThePauseEnded = requests("set", kReset) > 0;
            plat::advanceClock(1);
        } else if (stage == 3 && requests("set", kReset) == 0) {
            plat::advanceClock(100); // a pause that did not end: the test goes on and fails
        }
    });
    clock.start();

    std::string waitCaption;
    bool closedAtFirstAnswer = false;
    EXPECT_TRUE(fromMenu("VLANConfiguration1", "VLAN_Setting", [&](QWidget& w) {
        auto& f = dynamic_cast<TVLAN_Setting&>(w);
        plat::testing::choose(f.Combo_RestartMode, "IEEE802.1Q");
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Are you sure?");
        r.onModal([&](QWidget& box) {
            waitCaption = box.windowTitle().toStdString();
            // The chassis is silent while it restarts; the tick after it is back closes the box.
            ASSERT_TRUE(orvtest::waitFor([] { return answers(kCurrentMode); }, 120s));
            plat::advanceClock(2000);
            closedAtFirstAnswer = !box.isVisible();
        });
        f.SetClick();
        EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
        EXPECT_EQ(1u, r.messages().size());
        EXPECT_EQ("Resetting Device", r.messages()[0].caption);
        // The form shows the chassis as it came back, with its management VLAN.
        EXPECT_EQ("IEEE802.1Q", text(f.Edit_CurrentMode));
        EXPECT_TRUE(f.Edit_SnmpPort->isVisibleTo(&f));
    }));
    EXPECT_EQ(3, stage);
    EXPECT_FALSE(resetBeforeThePauseEnded);
    EXPECT_EQ("Rebooting system", waitCaption);
    EXPECT_TRUE(closedAtFirstAnswer);
    EXPECT_EQ((std::vector<std::string>{kRestartMode + "=4", kSaveCfg + "=1", kReset + "=2"}), setsSince(logged));
    EXPECT_EQ("4", orvtest::snmpGetValue(kCurrentMode));
    EXPECT_TRUE(main->Menu("N8021QVLAN1")->isEnabled());
    EXPECT_TRUE(main->Menu("CM_IGMPControlTable")->isEnabled());
    EXPECT_FALSE(main->Menu("CM_StaticForwarding")->isEnabled());
    EXPECT_FALSE(main->Menu("CM_MACFiltering")->isEnabled());
    EXPECT_EQ("VSM9000 : 127.0.0.1", main->windowTitle().toStdString());
}

TEST_F(VlanTest, UnchangedModeOrCancelSendsNothingAndTheManagementVlanFollowsTheMode)
{
    struct Case {
        int mode;
        const char* label;
        bool managementShown;
    } cases[] = {{kDisable, "Disable", false},
                 {kMacBase, "MAC-base", false},
                 {kDot1q, "IEEE802.1Q", true},
                 {kPortBase, "Port-base", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openInMode(c.mode);
        const size_t logged = agent.log().size();
        EXPECT_TRUE(fromMenu("VLANConfiguration1", "VLAN_Setting", [&](QWidget& w) {
            auto& f = dynamic_cast<TVLAN_Setting&>(w);
            EXPECT_EQ(c.label, text(f.Edit_CurrentMode));
            EXPECT_EQ(c.label, text(f.Combo_RestartMode));
            EXPECT_EQ(c.managementShown, f.Edit_SnmpPort->isVisibleTo(&f));
            EXPECT_EQ(c.managementShown, f.Built.widget("StaticText4")->isVisibleTo(&f));
            if (c.mode == kPortBase)
                picture(f);
            plat::testing::ScriptedResponder r;
            r.answerMessage(plat::mrOk, "You didn't change VLAN mode !");
            f.SetClick();
            plat::testing::choose(f.Combo_RestartMode, c.mode == kDisable ? "Port-base" : "Disable");
            r.answerMessage(plat::mrCancel, "Are you sure?");
            f.SetClick();
            EXPECT_EQ(2u, r.messages().size());
            EXPECT_EQ("You didn't change VLAN mode !", r.messages()[0].text);
            EXPECT_TRUE(r.unexpected().empty());
        }));
        EXPECT_TRUE(setsSince(logged).empty());
        delete main;
        main = nullptr;
    }
}

TEST_F(VlanTest, AFailedStepEndsTheChangeAndSaysSo)
{
    struct Case {
        const char* refused;
        std::vector<std::string> sets;
        const char* memo; // the memo's line, or empty
        const char* box;  // the box that says it, or empty
    } cases[] = {
        {".11.28.2.8.1.1", {kRestartMode + "=5"}, "Set: Gen error!", ""},
        // The main window's save reports nothing, a failure neither.
        {".11.1.2.11", {kRestartMode + "=5", kSaveCfg + "=1"}, "", ""},
    };
    openInMode(kDisable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        const size_t logged = agent.log().size();
        EXPECT_TRUE(fromMenu("VLANConfiguration1", "VLAN_Setting", [&](QWidget& w) {
            auto& f = dynamic_cast<TVLAN_Setting&>(w);
            // Refused once the form has read what it shows.
            ASSERT_TRUE(idle(f.VlanMode));
            ASSERT_EQ("ok", agent.control("error " + kEnterprise + c.refused + " 5"));
            plat::testing::choose(f.Combo_RestartMode, "Port-base");
            plat::testing::ScriptedResponder r; // a wait box would be unexpected
            r.answerMessage(plat::mrOk, "Are you sure?");
            if (*c.box)
                r.answerMessage(plat::mrOk, c.box);
            f.SetClick();
            EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
            EXPECT_EQ(0, r.pending());
            const std::string memo = text(f.Built.widget("Memo_Information"));
            if (*c.memo)
                EXPECT_NE(std::string::npos, memo.find(c.memo)) << memo;
        }));
        EXPECT_EQ(c.sets, setsSince(logged));
        EXPECT_EQ(0, requests("set", kReset));
        ASSERT_EQ("ok", agent.control("error off"));
    }
}

// ------------------------------------------------------------------ MAC filter

TEST_F(VlanTest, MacFilterVidFollowsTheMode)
{
    struct Case {
        int mode;
        bool vidShown;
        const char* refused; // a VID the rule refuses on leaving the edit
        const char* message;
    } cases[] = {
        {kMacBase, false, nullptr, nullptr},
        {kPortBase, true, "25", "Please enter a number between 1 and 24."},
        {kDot1q, true, "4095", "Please enter a number between 1 and 4094."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        openInMode(c.mode);
        // The menu offers the form in the modes without per-VLAN tables; the form itself follows
        // whichever mode the chassis reports.
        TMac_Filter_Table f(nullptr, main);
        ASSERT_TRUE(idle(f.Filters));
        EXPECT_EQ(c.vidShown, f.Edit_VID->isVisibleTo(&f));
        EXPECT_EQ(c.vidShown, f.Built.widget("Label_VID")->isVisibleTo(&f));
        const size_t logged = agent.log().size();
        if (c.refused) {
            type(f.Edit_VID, "7");
            plat::testing::ScriptedResponder r;
            r.answerMessage(plat::mrOk, c.message);
            type(f.Edit_VID, c.refused);
            EXPECT_EQ(0, r.pending());
            EXPECT_EQ("7", text(f.Edit_VID)); // the last accepted text comes back
            // An empty VID or MAC address is refused before anything is sent.
            f.Edit_VID->clear();
            type(f.Edit_MAC, "0000AA000001");
            r.answerMessage(plat::mrOk, "Please Enter VID or MAC Address!");
            f.SetClick();
            EXPECT_EQ(0, r.pending());
            EXPECT_TRUE(r.unexpected().empty());
            EXPECT_TRUE(setsSince(logged).empty());
        } else {
            EXPECT_EQ("0", text(f.Edit_VID));
            type(f.Edit_MAC, "0000AA000001");
            f.SetClick();
            ASSERT_TRUE(idle(f.Filters));
            // Two Sets of the state 3 at VLAN 0, then a walk.
            const std::string oid = kFilterState + ".0.0.0.170.0.0.1";
            EXPECT_EQ((std::vector<std::string>{oid + "=3", oid + "=3"}), setsSince(logged));
            EXPECT_EQ("3", orvtest::snmpGetValue(oid));
            EXPECT_LT(0u, agent.requests("getnext", kFilterState).size());
        }
        delete main;
        main = nullptr;
    }
}

TEST_F(VlanTest, MacFilterAddsAndRemovesEntriesAndReportsFailuresAfterARemove)
{
    openInMode(kDisable);
    EXPECT_TRUE(fromMenu("CM_MACFiltering", "Mac_Filter_Table", [&](QWidget& w) {
        auto& f = dynamic_cast<TMac_Filter_Table&>(w);
        ASSERT_TRUE(idle(f.Filters));
        EXPECT_EQ("3", text(f.Built.widget("ST_Sample")));
        EXPECT_FALSE(f.Edit_VID->isVisibleTo(&f));
        picture(f);
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Please Enter VID or MAC Address!");
        const size_t logged = agent.log().size();
        f.SetClick(); // no MAC address
        EXPECT_TRUE(setsSince(logged).empty());

        // Remove the selected entry: the state 2, then the same Set once more and a walk.
        plat::ListView* list = f.Filters->List();
        list->setSelected(list->items().item(0));
        EXPECT_EQ("080020000001", text(f.Edit_MAC));
        // A MAC address of 11 digits is refused when the edit is left; the last one comes back.
        r.answerMessage(plat::mrOk, "Please eneter a string whose length is  12.");
        type(f.Edit_MAC, "08002000000");
        EXPECT_EQ(0, r.pending());
        EXPECT_EQ("080020000001", text(f.Edit_MAC));
        const std::string oid = kFilterState + ".1.8.0.32.0.0.1";
        f.RemoveClick();
        ASSERT_TRUE(idle(f.Filters));
        EXPECT_EQ((std::vector<std::string>{oid + "=2", oid + "=2"}), setsSince(logged));
        EXPECT_EQ("2", text(f.Built.widget("ST_Sample")));
        EXPECT_NE("3", orvtest::snmpGetValue(oid));

        // Later failures are reported again.
        ASSERT_EQ("ok", agent.control("silent on"));
        f.Built.widget("Refresh")->setFocus();
        qobject_cast<QPushButton*>(f.Built.widget("Refresh"))->click();
        ASSERT_TRUE(idle(f.Filters));
        ASSERT_EQ("ok", agent.control("silent off"));
        const std::string memo = text(f.Built.widget("Memo_Information"));
        EXPECT_NE(std::string::npos, memo.find("Get: Timeout!")) << memo;
        EXPECT_TRUE(r.unexpected().empty());
    }));
}

// ------------------------------------------------------------------ static forwarding

TEST_F(VlanTest, StaticForwardingWritesThePortGridAndRemovesWithTwoSets)
{
    openInMode(kDisable);
    EXPECT_TRUE(fromMenu("CM_StaticForwarding", "Static_Forward", [&](QWidget& w) {
        auto& f = dynamic_cast<TStatic_Forward&>(w);
        ASSERT_TRUE(idle(f.Forwards));
        EXPECT_EQ("0", text(f.Edit_VID));
        EXPECT_TRUE(f.Edit_VID->isReadOnly());
        // Rows of slots without a module are hidden: a Tx module in slot 1, an Sx in slot 4.
        EXPECT_TRUE(f.Built.widget("CK_S1P16")->isVisibleTo(&f));
        EXPECT_FALSE(f.Built.widget("CK_S2P1")->isVisibleTo(&f));
        EXPECT_TRUE(f.Built.widget("CK_S4P2")->isVisibleTo(&f));
        EXPECT_FALSE(f.Built.widget("CK_S4P3")->isVisibleTo(&f));

        // A listed entry fills the edits, the grid and the IGMP box.
        plat::ListView* list = f.Forwards->List();
        list->setSelected(itemWith(list, "01005E00000A"));
        EXPECT_EQ("10", text(f.Edit_VID));
        EXPECT_EQ("01005E00000A", text(f.Edit_MAC));
        EXPECT_TRUE(f.CK_IGMPSnoop->isChecked());
        auto ticked = [&](const char* box) { return qobject_cast<QCheckBox*>(f.Built.widget(box))->isChecked(); };
        EXPECT_TRUE(ticked("CK_S1P3"));
        EXPECT_TRUE(ticked("CK_S1P4"));
        EXPECT_FALSE(ticked("CK_S1P1"));
        EXPECT_FALSE(ticked("CK_S4P2"));
        picture(f);

        // A new entry at VLAN 0 forwarded to slot 1 ports 1 and 2.
        list->setSelected(nullptr);
        plat::testing::type(f.Edit_VID, "0");
        type(f.Edit_MAC, "0000AA000002");
        for (QCheckBox* box : f.findChildren<QCheckBox*>(QRegularExpression("^CK_S\\d+P\\d+$")))
            plat::testing::tick(box, false);
        plat::testing::tick(qobject_cast<QCheckBox*>(f.Built.widget("CK_S1P1")), true);
        plat::testing::tick(qobject_cast<QCheckBox*>(f.Built.widget("CK_S1P2")), true);
        plat::testing::tick(f.CK_IGMPSnoop, false);
        size_t logged = agent.log().size();
        f.SetClick();
        ASSERT_TRUE(idle(f.Forwards));
        const std::string i = ".0.0.0.170.0.0.2";
        EXPECT_EQ((std::vector<std::string>{kForwarding + ".3" + i + "=C0000000000000000000000000000000",
                                            kForwarding + ".4" + i + "=2", kForwarding + ".5" + i + "=3"}),
                  setsSince(logged));
        EXPECT_EQ("C0000000000000000000000000000000", hexValue(kForwarding + ".3" + i));
        EXPECT_EQ("5", text(f.Built.widget("ST_Sample")));

        // Remove: first the entry without IGMP snooping, then the state 2 and a walk.
        list->setSelected(itemWith(list, "01005E00000A"));
        EXPECT_EQ("01005E00000A", text(f.Edit_MAC));
        logged = agent.log().size();
        const size_t walks = agent.requests("getnext", kForwarding).size();
        f.RemoveClick();
        ASSERT_TRUE(idle(f.Forwards));
        const std::string j = ".10.1.0.94.0.0.10";
        EXPECT_EQ((std::vector<std::string>{kForwarding + ".3" + j + "=30000000000000000000000000000000",
                                            kForwarding + ".4" + j + "=2", kForwarding + ".5" + j + "=3",
                                            kForwarding + ".3" + j + "=30000000000000000000000000000000",
                                            kForwarding + ".4" + j + "=2", kForwarding + ".5" + j + "=2"}),
                  setsSince(logged));
        EXPECT_LT(walks, agent.requests("getnext", kForwarding).size());
        EXPECT_EQ("4", text(f.Built.widget("ST_Sample")));
    }));
}

// A Remove the agent refuses names the refused field only when the window has it: the IGMP box is
// named, the entry's state (no column, no editor: the button gives it) is not.
TEST_F(VlanTest, AStaticForwardingRefusalNamesOnlyAFieldOfTheWindow)
{
    openInMode(kDisable);
    const struct {
        const char* column;
        const char* said;
        const char* unsaid;
    } cases[] = {{".4", "Bad value in field(IGMP Snooping)!", nullptr}, {".5", "Set: Bad value!", "field(State)"}};
    EXPECT_TRUE(fromMenu("CM_StaticForwarding", "Static_Forward", [&](QWidget& w) {
        auto& f = dynamic_cast<TStatic_Forward&>(w);
        ASSERT_TRUE(idle(f.Forwards));
        plat::ListView* list = f.Forwards->List();
        auto* memo = qobject_cast<QPlainTextEdit*>(f.Built.widget("Memo_Information"));
        ASSERT_NE(nullptr, memo);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.column);
            list->setSelected(itemWith(list, "01005E00000A"));
            ASSERT_EQ("01005E00000A", text(f.Edit_MAC));
            memo->clear();
            ASSERT_EQ("ok", agent.control("error " + kForwarding + c.column + " 3"));
            qobject_cast<QPushButton*>(f.Built.widget("Remove"))->click();
            ASSERT_TRUE(idle(f.Forwards));
            ASSERT_EQ("ok", agent.control("error off"));
            const std::string said = memo->toPlainText().toStdString();
            EXPECT_NE(std::string::npos, said.find(c.said)) << said;
            if (c.unsaid)
                EXPECT_EQ(std::string::npos, said.find(c.unsaid)) << said;
        }
    }));
}

// A MAC address typed over a chosen entry names another entry: Remove writes that one valid and
// then invalid, its state the button's own as for any typed entry, not left out as unread under a
// field the window does not have.
TEST_F(VlanTest, RemovingAnEntryTypedOverAChosenLineGivesItsState)
{
    openInMode(kDisable);
    EXPECT_TRUE(fromMenu("CM_StaticForwarding", "Static_Forward", [&](QWidget& w) {
        auto& f = dynamic_cast<TStatic_Forward&>(w);
        ASSERT_TRUE(idle(f.Forwards));
        plat::ListView* list = f.Forwards->List();
        list->setSelected(itemWith(list, "01005E00000A"));
        ASSERT_EQ("10", text(f.Edit_VID));
        type(f.Edit_MAC, "0000AA000003");
        const size_t logged = agent.log().size();
        f.RemoveClick();
        ASSERT_TRUE(idle(f.Forwards));
        const std::string state = kForwarding + ".5.10.0.0.170.0.0.3=";
        std::vector<std::string> states;
        for (const std::string& set : setsSince(logged))
            if (set.rfind(state, 0) == 0)
                states.push_back(set.substr(state.size()));
        EXPECT_EQ((std::vector<std::string>{"3", "2"}), states);
        for (auto* memo : f.findChildren<QPlainTextEdit*>())
            EXPECT_EQ(-1, memo->toPlainText().indexOf("Not written")) << memo->toPlainText().toStdString();
    }));
}

// ------------------------------------------------------------------ what the list forms write

// The static VLAN entries write the selected line's VLAN only; the MAC filter and static forwarding
// tables name their entry in editors of their own, and remove nothing with the MAC address cleared.
TEST_F(VlanTest, ListFormsWriteOnlyTheRowTheUserChose)
{
    using modules::testing::ListFormCase;
    auto texts = [](std::vector<std::pair<const char*, const char*>> values) {
        return [values](modules::TSettingsForm* f) {
            for (const auto& [name, value] : values)
                plat::testing::type(qobject_cast<QLineEdit*>(f->Widget(name)), value);
        };
    };
    const struct {
        int mode;
        const char *menu, *formName;
        ListFormCase check;
    } cases[] = {
        {kDisable,
         "CM_MACFiltering",
         "Mac_Filter_Table",
         {"MAC Filter", "Filters", "Remove", nullptr, "1.8.0.32.0.0.1",
          texts({{"Edit_VID", "1"}, {"Edit_MAC", "080020000001"}}), texts({{"Edit_MAC", ""}}), true}},
        {kDisable,
         "CM_StaticForwarding",
         "Static_Forward",
         {"Static Forwarding", "Forwards", "Remove", nullptr, "10.1.0.94.0.0.10",
          texts({{"Edit_VID", "10"}, {"Edit_MAC", "01005E00000A"}}), texts({{"Edit_MAC", ""}})}},
        {kPortBase, "StaticVLANEntry1", "StaticEntry", {"Static VLAN Entry", "Entries", "Set", "3", "3"}},
        {kPortBase, "StaticVLANEntry1", "StaticEntry", {"Static VLAN Entry", "Entries", "Remove", "4", "4"}},
    };
    int mode = 0;
    for (const auto& c : cases) {
        if (c.mode != mode) {
            delete main;
            main = nullptr;
            openInMode(c.mode);
            mode = c.mode;
        }
        EXPECT_TRUE(fromMenu(c.menu, c.formName, [&](QWidget& w) {
            auto& f = dynamic_cast<modules::TSettingsForm&>(w);
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return modules::testing::FormIdle(&f); }));
            modules::testing::CheckListFormCase(&f, agent, c.check);
        }));
    }
}

// ------------------------------------------------------------------ MAC-based VLANs

TEST_F(VlanTest, MacBasedVlanDomainsAndTheMembersOfOne)
{
    openInMode(kMacBase);
    EXPECT_TRUE(fromMenu("CM_MACBasedVLANs", "MACVLANForm", [&](QWidget& w) {
        auto& f = dynamic_cast<TMACVLANForm&>(w);
        ASSERT_TRUE(idle(f.Domains));
        plat::ListView* list = f.Domains->List();
        ASSERT_EQ(2, list->items().count());
        EXPECT_EQ((std::vector<std::string>{"eng", "1", "disabled"}), itemTexts(list->items().item(0)));
        EXPECT_EQ((std::vector<std::string>{"lab", "2", "enabled"}), itemTexts(list->items().item(1)));
        picture(f);

        // Enabling eng: its state 3 at the instance of its name.
        list->setSelected(list->items().item(0));
        EXPECT_EQ("eng", text(f.Built.widget("ED_VLANDomain")));
        size_t logged = agent.log().size();
        qobject_cast<QPushButton*>(f.Built.widget("BT_AddUpdate"))->click();
        ASSERT_TRUE(idle(f.Domains));
        EXPECT_EQ((std::vector<std::string>{kDomainState + ".3.101.110.103=3"}), setsSince(logged));
        EXPECT_EQ("3", orvtest::snmpGetValue(kDomainState + ".3.101.110.103"));

        // "Member..." on lab lists lab's members only; a new member is one Set of two varbinds.
        list->setSelected(list->items().item(1));
        plat::testing::ScriptedResponder r;
        bool shown = false;
        r.onModal(
            [&](QWidget& m) {
                shown = true;
                auto& members = dynamic_cast<TMACVLANMemberForm&>(m);
                ASSERT_TRUE(idle(members.Members));
                EXPECT_EQ("lab", text(members.ST_VLANDomain));
                plat::ListView* memberList = members.Members->List();
                ASSERT_EQ(2, memberList->items().count());
                EXPECT_EQ("000000000002", memberList->items().item(0)->caption());
                EXPECT_EQ("000000000003", memberList->items().item(1)->caption());
                EXPECT_EQ("2", text(members.Built.widget("ST_Count")));
                picture(members);
                type(members.Built.widget("ED_MACAddress"), "020000123456");
                logged = agent.log().size();
                qobject_cast<QPushButton*>(members.Built.widget("BT_AddUpdate"))->click();
                ASSERT_TRUE(idle(members.Members));
                members.setModalResult(plat::mrOk);
            },
            "MACVLANMemberForm");
        qobject_cast<QPushButton*>(f.Built.widget("BT_Member"))->click();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(r.unexpected().empty());
        const std::string i = ".2.0.0.18.52.86";
        EXPECT_EQ((std::vector<std::string>{kMember + ".2" + i + "=lab", kMember + ".3" + i + "=3"}),
                  setsSince(logged));
        EXPECT_EQ(1u, agent.requests("set", kMember).size()); // one Set of both
        EXPECT_EQ("lab", orvtest::snmpGetValue(kMember + ".2" + i));
    }));
}

// ------------------------------------------------------------------ port-based VLANs

bool ticked(const QWidget& form, const std::string& box)
{
    auto* b = form.findChild<QCheckBox*>(QString::fromStdString(box));
    return b && b->isChecked();
}

bool enabled(const QWidget& form, const std::string& box)
{
    auto* b = form.findChild<QCheckBox*>(QString::fromStdString(box));
    return b && b->isEnabled();
}

TEST_F(VlanTest, DefaultEntriesShowTheirMembersInTheGrid)
{
    openInMode(kPortBase);
    EXPECT_TRUE(fromMenu("DefaultVLANEntryInformation1", "DefaultEntry", [&](QWidget& w) {
        auto& f = dynamic_cast<TDefaultEntry&>(w);
        ASSERT_TRUE(idle(f.Entries));
        EXPECT_EQ("2", text(f.Built.widget("ST_Sample")));
        plat::ListView* list = f.Entries->List();
        EXPECT_EQ((std::vector<std::string>{"1", "Default VLAN 1", "FFFF00000000C0000000000000000000", "18"}),
                  itemTexts(list->items().item(0)));
        list->setSelected(list->items().item(0));
        EXPECT_EQ("1", text(f.Built.widget("ST_VID")));
        EXPECT_EQ("Default VLAN 1", text(f.Built.widget("ST_Des")));
        for (const char* box : {"CK_S1P1", "CK_S1P16", "CK_S4P1", "CK_S4P2"}) {
            EXPECT_TRUE(ticked(f, box)) << box;
            EXPECT_FALSE(enabled(f, box)) << box; // the grid only shows the members
        }
        EXPECT_FALSE(ticked(f, "CK_S2P1"));
        picture(f);

        // "Forwarding" with VLAN 3, "MAC Filtering" with VLAN 1: each table opens over the form,
        // not modally, with the VLAN's entries only.
        list->setSelected(list->items().item(1));
        qobject_cast<QPushButton*>(f.Built.widget("StaticForwarding"))->click();
        ASSERT_NE(nullptr, q802ForwardingForm);
        ASSERT_TRUE(idle(q802ForwardingForm->Forwarding));
        EXPECT_TRUE(q802ForwardingForm->isVisible());
        EXPECT_EQ("Port Base Forwarding Table", q802ForwardingForm->caption());
        EXPECT_EQ("3", text(q802ForwardingForm->ST_VLANID));
        EXPECT_EQ(0, q802ForwardingForm->Forwarding->List()->items().count());
        list->setSelected(list->items().item(0));
        qobject_cast<QPushButton*>(f.Built.widget("MACFiltering"))->click();
        ASSERT_NE(nullptr, q802_MacFilter);
        ASSERT_TRUE(idle(q802_MacFilter->MacFilter));
        EXPECT_TRUE(q802_MacFilter->isVisible());
        EXPECT_EQ("Port Base MAC Filtering", q802_MacFilter->caption());
        EXPECT_EQ("1", text(q802_MacFilter->ST_VLANID));
        ASSERT_EQ(1, q802_MacFilter->MacFilter->List()->items().count());
        EXPECT_EQ("080020000001", q802_MacFilter->MacFilter->List()->items().item(0)->subItem(0));
    }));
    EXPECT_EQ(0u, agent.requests("set", kEnterprise).size());
}

// The forwarding and MAC filter tables of a default entry write under the VLAN of the line each
// opening was made for, the VLAN they show: VLAN 3, then VLAN 1.
TEST_F(VlanTest, DefaultEntryTablesWriteUnderTheVlanTheyShow)
{
    openInMode(kPortBase);
    EXPECT_TRUE(fromMenu("DefaultVLANEntryInformation1", "DefaultEntry", [&](QWidget& w) {
        auto& f = dynamic_cast<TDefaultEntry&>(w);
        ASSERT_TRUE(idle(f.Entries));
        plat::ListView* list = f.Entries->List();
        struct Opening {
            int line;
            std::string vlan;
            std::string mac, macIndex; // typed; as the instance gives it
        };
        for (const Opening& o : {Opening{1, "3", "00A0C9000031", "0.160.201.0.0.49"},
                                 Opening{0, "1", "00A0C9000011", "0.160.201.0.0.17"}}) {
            SCOPED_TRACE("VLAN " + o.vlan);
            list->setSelected(list->items().item(o.line));
            qobject_cast<QPushButton*>(f.Built.widget("StaticForwarding"))->click();
            ASSERT_NE(nullptr, q802ForwardingForm);
            ASSERT_TRUE(idle(q802ForwardingForm->Forwarding));
            EXPECT_EQ(o.vlan, text(q802ForwardingForm->ST_VLANID));
            plat::testing::typeInto(q802ForwardingForm->Widget("ED_MACAddress"), o.mac);
            size_t mark = agent.log().size();
            q802ForwardingForm->Button("BT_AddUpdate")->click();
            ASSERT_TRUE(idle(q802ForwardingForm->Forwarding));
            std::vector<std::string> sets = setsSince(mark);
            EXPECT_NE(sets.end(),
                      std::find(sets.begin(), sets.end(), kForwarding + ".5." + o.vlan + "." + o.macIndex + "=3"))
                << ::testing::PrintToString(sets);
            q802ForwardingForm->Button("BT_Close")->click();

            qobject_cast<QPushButton*>(f.Built.widget("MACFiltering"))->click();
            ASSERT_NE(nullptr, q802_MacFilter);
            ASSERT_TRUE(idle(q802_MacFilter->MacFilter));
            EXPECT_EQ(o.vlan, text(q802_MacFilter->ST_VLANID));
            plat::testing::typeInto(q802_MacFilter->Widget("ED_MACAddress"), o.mac);
            mark = agent.log().size();
            q802_MacFilter->Button("BT_Update")->click();
            ASSERT_TRUE(idle(q802_MacFilter->MacFilter));
            sets = setsSince(mark);
            EXPECT_NE(sets.end(),
                      std::find(sets.begin(), sets.end(), kFilterState + "." + o.vlan + "." + o.macIndex + "=4"))
                << ::testing::PrintToString(sets);
            q802_MacFilter->Button("BT_Close")->click();
        }
    }));
}

TEST(StaticEntryPortsTest, FreeOwnAndAnchorPortsAreEnabled)
{
    modules::ChassisSlots chassis;
    chassis.present[0] = 1;
    chassis.portCount[0] = 16;
    chassis.present[4] = 1;
    chassis.portCount[4] = 2;
    std::vector<uint8_t> slot1(16, 0);
    auto map = [](std::initializer_list<int> positions) {
        std::vector<uint8_t> m(16, 0);
        for (int n : positions)
            modules::SetPortMapBit(m, n, true);
        return m;
    };
    const std::vector<bool> all(128, true);
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> entries;
        std::vector<int> ticked;
        std::vector<EntryTrunk> trunks;
        std::vector<int> off; // positions among 0 .. 15 and 64, 65 that end disabled
    } cases[] = {
        {"entries VLAN 2 (ports 1, 2) and VLAN 3 (port 3), VLAN 3 clicked", {map({0, 1}), map({2})}, {2}, {}, {0, 1}},
        {"trunk group 1 of ports 1 to 4, anchor 1", {}, {}, {{1, {0xF0}, 1}}, {1, 2, 3}},
        {"trunk of the 2-port module in slot 5, anchor 65", {}, {}, {{9, {0x00, 0xC0}, 65}}, {65}},
        {"an anchor outside its trunk: every member is disabled", {}, {}, {{1, {0x60}, 1}}, {1, 2}},
        {"a ticked port of a trunk's non-anchor member stays disabled", {map({1})}, {1}, {{1, {0xC0}, 1}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> ticks(128, false);
        for (int n : c.ticked)
            ticks[size_t(n)] = true;
        const std::vector<bool> on = EntryPortsEnabled(all, ticks, c.entries, c.trunks, chassis);
        std::vector<int> off;
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 64, 65})
            if (!on[size_t(n)])
                off.push_back(n);
        EXPECT_EQ(c.off, off);
    }
    // A port disabled by an earlier click counts as not free.
    std::vector<bool> some = all;
    some[5] = false;
    EXPECT_FALSE(EntryPortsEnabled(some, std::vector<bool>(128, false), {}, {}, chassis)[5]);
    EXPECT_EQ("0=1|0=2|0=9|0=10", TrunkGroupFilter(chassis));
}

TEST_F(VlanTest, StaticEntriesEnablePortsPerTrunksAndEntriesAndRemoveWithTwoSets)
{
    openInMode(kPortBase);
    EXPECT_TRUE(fromMenu("StaticVLANEntry1", "StaticEntry", [&](QWidget& w) {
        auto& f = dynamic_cast<TStaticEntry&>(w);
        ASSERT_TRUE(idle(f.Entries));
        // The trunks of slots 1 and 4 (groups 1, 2, 7 and 8): groups 1 and 2 are listed.
        EXPECT_EQ("2", text(f.ST_Trunk));
        EXPECT_EQ("3", text(f.Built.widget("ST_Sample")));

        // VLAN 3 (port 3) clicked: VLAN 2's port 1, VLAN 4's port 4 and the trunk members 2 (group 1,
        // anchor 1) and 9 (group 2, anchor 1 outside it) are disabled; the rest may be given.
        plat::ListView* list = f.LV_StaticEntry;
        list->setSelected(itemWith(list, "VLAN 3"));
        list->OnClick(list);
        EXPECT_TRUE(ticked(f, "CK_S1P3"));
        for (const char* box : {"CK_S1P1", "CK_S1P2", "CK_S1P4", "CK_S1P9"})
            EXPECT_FALSE(enabled(f, box)) << box;
        for (const char* box : {"CK_S1P3", "CK_S1P5", "CK_S1P16", "CK_S4P1", "CK_S4P2"})
            EXPECT_TRUE(enabled(f, box)) << box;
        picture(f);

        // Set: the description and the grid of VLAN 3.
        plat::testing::tick(f.findChild<QCheckBox*>("CK_S1P5"));
        type(f.Edit_Des, "lab3");
        size_t logged = agent.log().size();
        qobject_cast<QPushButton*>(f.Built.widget("Set"))->click();
        ASSERT_TRUE(idle(f.Entries));
        EXPECT_EQ((std::vector<std::string>{kStaticEntry + ".2.3=lab3",
                                            kStaticEntry + ".3.3=28000000000000000000000000000000"}),
                  setsSince(logged));
        EXPECT_EQ("28000000000000000000000000000000", hexValue(kStaticEntry + ".3.3"));

        // Remove VLAN 4: the entry as selected, then no description and no ports, then one walk.
        list->setSelected(itemWith(list, "VLAN 4"));
        logged = agent.log().size();
        f.RemoveClick();
        ASSERT_TRUE(idle(f.Entries));
        EXPECT_EQ((std::vector<std::string>{
                      kStaticEntry + ".2.4=VLAN 4", kStaticEntry + ".3.4=10000000000000000000000000000000",
                      kStaticEntry + ".2.4=", kStaticEntry + ".3.4=00000000000000000000000000000000"}),
                  setsSince(logged));
        EXPECT_EQ(1, walksSince(logged, kStaticEntry + ".1"));
        EXPECT_EQ(3, list->items().count());
        EXPECT_EQ("3", text(f.Built.widget("ST_Sample")));
        EXPECT_EQ("00000000000000000000000000000000", hexValue(kStaticEntry + ".3.4"));
    }));
}

// ------------------------------------------------------------------ plain snmpsimd

// Every form's first read against plain snmpsimd serving the simulated chassis's data file (the
// chassis in "Disable" mode): each form is made as its menu command makes it and shows the file's
// values.
TEST_F(VlanTest, PlainSnmpsimdServingTheSameFileGivesEveryFormsFirstRead)
{
    openOnPlainSnmpsim();

    auto listed = [](devlib::CvSnmpOIDsListviewControl* c, const std::string& cell) {
        return idle(c) && itemWith(c->List(), cell) != nullptr;
    };
    struct Case {
        const char* form;
        std::function<bool()> shows;
    } cases[] = {
        {"VLAN_Setting",
         [&] {
             TVLAN_Setting f(nullptr, main);
             return text(f.Edit_CurrentMode) == "Disable" && text(f.Combo_RestartMode) == "Disable";
         }},
        {"Mac_Filter_Table",
         [&] {
             TMac_Filter_Table f(nullptr, main);
             return listed(f.Filters, "080020000001");
         }},
        {"Static_Forward",
         [&] {
             TStatic_Forward f(nullptr, main);
             return listed(f.Forwards, "80000000000000000000000000000000");
         }},
        {"DefaultEntry",
         [&] {
             TDefaultEntry f(nullptr, main);
             return listed(f.Entries, "Default VLAN 3");
         }},
        {"StaticEntry",
         [&] {
             TStaticEntry f(nullptr, main);
             return listed(f.Entries, "VLAN 4") && text(f.ST_Trunk) == "2";
         }},
        {"MACVLANForm",
         [&] {
             TMACVLANForm f(nullptr);
             return listed(f.Domains, "lab");
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.shows()) << c.form;

    // A chassis without default entries: the counter shows 0 and the buttons stay disabled.
    delete main;
    main = nullptr;
    orvtest::TempDir empty;
    {
        std::ifstream in(orvtest::SimSwitch::dataFile("vsm9000"));
        std::ofstream out(empty.file("public.snmprec"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind(kEnterprise + ".11.28.2.8.3.2.", 0) != 0)
                out << line << "\n";
    }
    orvtest::SnmpSim withoutEntries(empty.path(), "127.0.0.3:161");
    ASSERT_TRUE(orvtest::waitFor([] { return answers(kCurrentMode, "127.0.0.3"); }, 120s));
    open("127.0.0.3");
    TDefaultEntry f(nullptr, main);
    ASSERT_TRUE(idle(f.Entries));
    EXPECT_EQ("0", text(f.Built.widget("ST_Sample")));
    for (const char* button : {"StaticForwarding", "MACFiltering"})
        EXPECT_FALSE(f.Built.widget(button)->isEnabled()) << button;
}

} // namespace

// The port grids of the entry forms caption only the slots that hold a module (Slot1 and Slot4):
// an empty slot's row shows neither boxes nor a caption, as the 802.1Q port pickers show it.
TEST_F(VlanTest, PortGridsCaptionOnlyTheSlotsThatHoldAModule)
{
    struct Case {
        int mode;
        const char* item;
        const char* form;
    } cases[] = {{kDisable, "CM_StaticForwarding", "Static_Forward"},
                 {kPortBase, "DefaultVLANEntryInformation1", "DefaultEntry"},
                 {kPortBase, "StaticVLANEntry1", "StaticEntry"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        delete main;
        main = nullptr;
        openInMode(c.mode);
        EXPECT_TRUE(fromMenu(c.item, c.form, [&](QWidget& w) {
            auto& f = dynamic_cast<modules::TSettingsForm&>(w);
            for (int k = 1; k <= 8; ++k) {
                auto* caption = f.findChild<QLabel*>(QString("LB_Slot%1").arg(k));
                ASSERT_NE(nullptr, caption) << k;
                EXPECT_EQ(k == 1 || k == 4, caption->isVisibleTo(&f)) << k;
                EXPECT_EQ(k == 1 || k == 4, f.Built.widget("CK_S" + std::to_string(k) + "P1")->isVisibleTo(&f)) << k;
            }
        }));
    }
}
