// The system configuration, IP interface and trap receiver forms on the simulated chassis: the
// first reads, the writes checked on the agent, the empty-field checks and the receiver limit.
#include "MonitorFixture.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/core/CvStatus.h>
#include <modules/common/SettingsForm.h>
#include <modules/common/tests/ListFormCases.h>
#include <modules/vsm9000/Igmpforms.h>
#include <modules/vsm9000/Ipinterface.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/Systemconfig.h>
#include <modules/vsm9000/Trapmanager.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vsm9000::testing {
namespace {

// Runs the event loop until the named control has no request outstanding and returns whether that
// happened. The forms talk to the agent asynchronously, so a test waits here before it looks at
// shown values, request counts or the agent's data; the callers assert the result, because going
// on after a failed wait would compare half-read values.
bool idle(modules::TSettingsForm& f, const std::string& control)
{
    return plat::testing::processEventsUntil([&] { return f.Control(control)->Idle(); });
}

// Gives a null pointer when the named widget is not a QLineEdit. The callers use the result
// unchecked, so the name has to be that of a line edit on this form.
QLineEdit* edit(modules::TSettingsForm& f, const std::string& name)
{
    return qobject_cast<QLineEdit*>(f.Widget(name));
}

// Visits the pages by tab index: General is in front at the start, then 2 (switch information), 3
// (switch control) and 5 (server). The steps build on each other, since the Set count taken on
// page 2 is compared again on pages 3 and 5.
TEST_F(ChassisFormTest, SystemConfigurationReadsFivePagesAndWritesThePageInFront)
{
    // A fatal failure inside open() ends only open() itself; this macro stops the test too, so the
    // menu is not used on a window that did not come up.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(fromMenu("Configuration2", "SystemConfigForm", [&](QWidget& w) {
        auto& f = dynamic_cast<TSystemConfigForm&>(w);
        // SwitchInfo is missing from this list because its page has not been in front yet and so
        // has not been read.
        for (const char* page : {"General", "Agent", "SwitchControl", "Traps", "Server"})
            ASSERT_TRUE(idle(f, page)) << page;
        EXPECT_EQ("Device  Configuration", f.windowTitle().toStdString());
        // One object stands for each page read at opening. The count has to be exactly 1, so a
        // page that reads itself twice fails as well as one that does not read.
        for (const std::string& oid :
             {kEnterprise + ".11.28.1.1.2.0", kEnterprise + ".11.1.2.7.0", std::string("1.3.6.1.2.1.17.4.2.0"),
              kEnterprise + ".11.28.2.1.2.1.0", kEnterprise + ".11.1.2.4.0"})
            EXPECT_EQ(1u, requests("get", oid)) << oid;
        // The zero here gives the later count of 1 its meaning: the read comes from the page
        // change and not from the opening of the form.
        EXPECT_EQ(0u, requests("get", kEnterprise + ".11.28.1.1.3.0"));
        EXPECT_EQ(kEnterprise + ".10.28.1.1", shownText(f.Widget("ST_SystemObjectID")));
        // A result of npos means the text is absent, so the first reads left no complaint about a
        // value's type in the memo.
        EXPECT_EQ(std::string::npos, shownText(f.Widget("Memo_SystemConfig")).find("Bad value type"));
        EXPECT_EQ("V2.10", shownText(f.Widget("ST_SoftwareVersion")));
        EXPECT_EQ("300", shownText(f.Widget("ED_MACEntryExpires")));
        EXPECT_EQ("ticked", shownText(f.Widget("CK_PortAutoPartition")));
        EXPECT_EQ("level2", shownText(f.Widget("CB_AddressLookupMode")));
        EXPECT_EQ("ticked", shownText(f.Widget("CK_PortPartition")));
        EXPECT_EQ("10.0.0.5", shownText(f.Widget("ST_LastTFTPServerIP")));
        EXPECT_EQ("6", shownText(f.Widget("ED_TFTPServerIP4")));
        EXPECT_EQ("vsm9000.bin", shownText(f.Widget("ED_FirmwareFileLocation")));
        EXPECT_EQ("Manual", shownText(f.Widget("Combo_GetIPMethod")));
        // The serial port's use decides the baud rate.
        EXPECT_EQ("console", f.CB_RS232Port->currentText().toStdString());
        // Tried in both directions: console locks the baud rate, SLIP frees it, and console locks
        // it again. Ending on console also puts the selection back to what was read before the
        // Sets below.
        EXPECT_FALSE(f.CB_OutOfBandBaudRate->isEnabled());
        plat::testing::choose(f.CB_RS232Port, "SLIP");
        EXPECT_TRUE(f.CB_OutOfBandBaudRate->isEnabled());
        plat::testing::choose(f.CB_RS232Port, "console");
        EXPECT_FALSE(f.CB_OutOfBandBaudRate->isEnabled());
        picture(f, "SystemConfigForm");

        // General: contact, name and location.
        plat::testing::type(edit(f, "ED_SystemContact"), "noc");
        EXPECT_TRUE(press(f, "BT_Set").empty());
        // Set returns before the agent has answered; without this wait the next line could still
        // read the old contact.
        ASSERT_TRUE(idle(f, "General"));
        EXPECT_EQ("noc", snmpValue("1.3.6.1.2.1.1.4.0"));

        auto* pages = qobject_cast<QTabWidget*>(f.Widget("PageControl"));
        // The switch information is read when its page comes to the front; Set there sends nothing.
        pages->setCurrentIndex(2);
        ASSERT_TRUE(idle(f, "SwitchInfo"));
        EXPECT_EQ(1u, requests("get", kEnterprise + ".11.28.1.1.3.0"));
        auto* info = qobject_cast<plat::ListView*>(f.Widget("LV_SwitchInfo"));
        // Both cells are compared, so the name has to stand beside its own value and not merely
        // occur somewhere in the list.
        EXPECT_EQ((std::vector<std::string>{"Maximum Ports Of Module", "16"}),
                  itemTexts(itemWith(info, "Maximum Ports Of Module")));
        // The prefix 1.3 covers all objects this test touches, so a Set of whatever object raises
        // the count. It already includes the contact write, which is why the later checks compare
        // with this number and not with zero.
        const size_t sets = agent.requests("set", "1.3").size();
        EXPECT_TRUE(press(f, "BT_Set").empty());
        // When nothing is sent there is no answer to wait for, so a short spell of event handling
        // gives an unwanted Set the time to show up in the agent's log.
        plat::testing::processEvents(50);
        EXPECT_EQ(sets, agent.requests("set", "1.3").size());

        // Switch control: an empty aging time is refused.
        pages->setCurrentIndex(3);
        // The field stays empty from here on. The Server page is still written further down, which
        // shows that Set checks the fields of the page in front and not those of the other pages.
        plat::testing::type(edit(f, "ED_MACEntryExpires"), "");
        // The whole list of messages is compared, so a second box after the right one would fail
        // too.
        EXPECT_EQ((std::vector<std::string>{"Please Enter MAC Address Entry Expires in(10-9999sec)!"}),
                  press(f, "BT_Set"));
        EXPECT_EQ(sets, agent.requests("set", "1.3").size());

        // Server: an empty octet is refused; with "Update Firmware" ticked the page goes out whole.
        pages->setCurrentIndex(5);
        ASSERT_TRUE(idle(f, "Server"));
        plat::testing::type(edit(f, "ED_TFTPServerIP3"), "");
        EXPECT_EQ((std::vector<std::string>{"Please Enter TFTP Server IP Address !"}), press(f, "BT_Set"));
        EXPECT_EQ(sets, agent.requests("set", "1.3").size());
        plat::testing::type(edit(f, "ED_TFTPServerIP3"), "9");
        plat::testing::tick(qobject_cast<QCheckBox*>(f.Widget("CK_UpdateFirmware")), true);
        EXPECT_TRUE(press(f, "BT_Set").empty());
        ASSERT_TRUE(idle(f, "Server"));
        // Each string is the log entry of one Set request, found through one object of the page.
        // The size is asserted before entry 0 is used, and the loop then looks for the page's
        // other objects in that same entry: separate Sets per object would fail.
        const std::vector<std::string> serverSets = agent.requests("set", kEnterprise + ".11.1.2.4.0");
        ASSERT_EQ(1u, serverSets.size());
        // The search text includes the quotes around the OID, so a longer OID that merely begins
        // with the same numbers does not match.
        for (const std::string& oid :
             {kEnterprise + ".11.1.3.3.0", kEnterprise + ".11.1.2.1.0", kEnterprise + ".11.1.2.2.0",
              kEnterprise + ".11.1.2.3.0", kEnterprise + ".11.1.2.5.0", kEnterprise + ".11.1.3.4.0"})
            EXPECT_NE(std::string::npos, serverSets[0].find("\"oid\":\"" + oid + "\"")) << oid;
        EXPECT_EQ("3", snmpValue(kEnterprise + ".11.1.2.4.0"));
        // The address is put together from four edits: 10, 0 and 6 as they were read, with the
        // typed 9 in third place.
        EXPECT_EQ("10.0.9.6", snmpValue(kEnterprise + ".11.1.3.3.0"));
    }));
}

// Follows one line from the list into the editors and back to the agent. The refusal comes first,
// so that the count of zero Sets on the table can be checked before the valid write.
TEST_F(ChassisFormTest, IpInterfaceRefusesAnEmptyOctetAndWritesTheSelectedInterface)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(fromMenu("IPInterface1", "IP_Interface", [&](QWidget& w) {
        auto& f = dynamic_cast<TIP_Interface&>(w);
        ASSERT_TRUE(idle(f, "Interface"));
        auto* list = qobject_cast<plat::ListView*>(f.Widget("LV_IPInterface"));
        ASSERT_EQ(1, list->items().count());
        EXPECT_EQ((std::vector<std::string>{"1", "10.1.1.1", "255.255.255.0", "10.1.1.254", "0060B3112233",
                                            "ethernet-csmacd"}),
                  itemTexts(list->items().item(0)));
        list->setSelected(list->items().item(0));
        EXPECT_EQ("254", shownText(f.Widget("Edit_Router4")));
        EXPECT_EQ("0060B3112233", shownText(f.Widget("ST_MAC")));
        picture(f, "IP_Interface");

        plat::testing::type(edit(f, "Edit_Router4"), "");
        EXPECT_EQ((std::vector<std::string>{"Please Enter IP Address!"}), press(f, "Set"));
        EXPECT_EQ(0u, requests("set", kEnterprise + ".11.1.3.2"));
        plat::testing::type(edit(f, "Edit_Router4"), "253");
        EXPECT_TRUE(press(f, "Set").empty());
        ASSERT_TRUE(idle(f, "Interface"));
        // The last number of the OID is the interface's index, the 1 in the line's first cell. The
        // router changes in column 4, while column 2 still holds the address the line brought into
        // the edits.
        EXPECT_EQ("10.1.1.253", snmpValue(kEnterprise + ".11.1.3.2.1.4.1"));
        EXPECT_EQ("10.1.1.1", snmpValue(kEnterprise + ".11.1.3.2.1.2.1"));
    }));
}

// The list forms that write: the IP interface writes the selected line's interface only; the trap
// receivers and the IGMP control table name their row in editors of their own (the table's empty
// editors are refused by the form itself), and a receiver's address left partial removes nothing.
TEST_F(ChassisFormTest, ListFormsWriteOnlyTheRowTheUserChose)
{
    using modules::testing::ListFormCase;
    // The 2 is the SNMP type tag of an integer and the 4 is the 802.1Q mode, in which the menu
    // offers the IGMP control table. It is set before open() because the main window enables its
    // menu items by the mode it finds.
    ASSERT_EQ("ok", agent.control("set " + kEnterprise + ".11.28.2.8.1.2.0 2 4"));
    ASSERT_NO_FATAL_FAILURE(open());
    // Makes a function that fills the named edits. The inner lambda copies the list, because it is
    // called long after this call's parameter is gone; a reference would dangle.
    auto texts = [](std::vector<std::pair<const char*, const char*>> values) {
        return [values](modules::TSettingsForm* f) {
            for (const auto& [name, value] : values)
                plat::testing::type(edit(*f, name), value);
        };
    };
    // A null fourth entry in the check marks a form whose row is named in its editors; the string
    // after it is that row's instance, such as 10.1.1.10. The second function of the trap receiver
    // case clears the third octet, which leaves the address partial.
    const struct {
        const char *menu, *formName;
        ListFormCase check;
    } cases[] = {
        // Every octet filled: the form's own check passes, the list's refuses.
        {"IPInterface1",
         "IP_Interface",
         {"IP Interface", "Interface", "Set", "1", "1",
          texts({{"Edit_IP1", "10"},
                 {"Edit_IP2", "1"},
                 {"Edit_IP3", "1"},
                 {"Edit_IP4", "1"},
                 {"Edit_NetMask1", "255"},
                 {"Edit_NetMask2", "255"},
                 {"Edit_NetMask3", "255"},
                 {"Edit_NetMask4", "0"},
                 {"Edit_Router1", "10"},
                 {"Edit_Router2", "1"},
                 {"Edit_Router3", "1"},
                 {"Edit_Router4", "254"}})}},
        {"TrapReceiver1",
         "Trap_Receiver",
         {"Trap Receivers", "Receivers", "Remove", nullptr, "10.1.1.10",
          texts({{"Edit_IP1", "10"}, {"Edit_IP2", "1"}, {"Edit_IP3", "1"}, {"Edit_IP4", "10"}}),
          texts({{"Edit_IP3", ""}})}},
        {"CM_IGMPControlTable",
         "IGMP_Ctrl_Table",
         {"IGMP Control", "Control", "Set", nullptr, "2",
          texts({{"Edit_Index", "2"}, {"Edit_VID", "5"}, {"Edit_Timer", "400"}})}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(fromMenu(c.menu, c.formName, [&](QWidget& w) {
            auto& f = dynamic_cast<modules::TSettingsForm&>(w);
            // Waits for the whole form and not for one named control, since the shared check may
            // touch more than the list.
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return modules::testing::FormIdle(&f); }));
            modules::testing::CheckListFormCase(&f, agent, c.check);
        }));
}

// With no line chosen (none yet, or one let go) the list forms that write a chosen line say that
// no row is selected, once per click, before any check of their own empty editors; nothing is
// sent and no message box comes.
TEST_F(ChassisFormTest, WithoutALineTheRefusalIsThatNoRowIsSelected)
{
    // The IGMP control table is offered in the 802.1Q mode.
    ASSERT_EQ("ok", agent.control("set " + kEnterprise + ".11.28.2.8.1.2.0 2 4"));
    ASSERT_NO_FATAL_FAILURE(open());
    const struct {
        // The prefix is the part of the written table's OID below the enterprise number. It is
        // empty for the STP form, whose port table lies in the standard bridge MIB and gets its
        // full OID below.
        const char *menu, *formName, *control, *prefix;
    } cases[] = {
        {"IPInterface1", "IP_Interface", "Interface", ".11.1.3.2"},
        {"STPPortControlTable1", "StpPort", "StpPortList", ""},
        {"CM_IGMPControlTable", "IGMP_Ctrl_Table", "Control", ".11.28.2.7.4"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(fromMenu(c.menu, c.formName, [&](QWidget& w) {
            SCOPED_TRACE(c.formName);
            auto& f = dynamic_cast<modules::TSettingsForm&>(w);
            ASSERT_TRUE(idle(f, c.control));
            auto* list = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(f.Control(c.control))->List();
            // The second round picks item 0, and a refusal for want of a choice proves something
            // only if there was a line to choose.
            ASSERT_GT(list->items().count(), 0);
            const std::string objects = *c.prefix ? kEnterprise + c.prefix : std::string("1.3.6.1.2.1.17.2.15");
            // Counts how often the refusal stands in the status text. Finding it once would not
            // do: the line from the first round may still be there in the second, so only the
            // growth shows that this click was answered.
            auto count = [](const std::string& text) {
                size_t n = 0;
                for (size_t at = text.find(devlib::kNoRowSelectedText); at != std::string::npos;
                     at = text.find(devlib::kNoRowSelectedText, at + 1))
                    ++n;
                return n;
            };
            // Round 0 presses Set with no line chosen since the form opened, round 1 after a line
            // was chosen and dropped. The second catches a form that still remembers the row from
            // the filled editors.
            for (int way = 0; way < 2; ++way) {
                if (way == 1) {
                    // A line chosen and let go again.
                    list->setSelected(list->items().item(0));
                    if (list->OnClick)
                        list->OnClick(list);
                    // Whatever the click started has to end before the line is let go, or its late
                    // answer could fill the editors or change the status text after the counts are
                    // taken.
                    ASSERT_TRUE(idle(f, c.control));
                    list->clearSelection();
                    if (list->OnClick)
                        list->OnClick(list);
                }
                ASSERT_EQ(nullptr, list->selected());
                // Both counts are taken afresh in each round, just before the press, so earlier
                // rounds do not matter.
                const size_t sets = requests("set", objects);
                const size_t said = count(modules::testing::FormStatusText(f.Built));
                EXPECT_EQ(std::vector<std::string>{}, press(f, "Set")) << way;
                ASSERT_TRUE(idle(f, c.control));
                EXPECT_EQ(sets, requests("set", objects)) << way;
                // Exactly one more: no growth would be a silent refusal, and two would be the same
                // click reported twice.
                EXPECT_EQ(said + 1, count(modules::testing::FormStatusText(f.Built)))
                    << way << ": " << modules::testing::FormStatusText(f.Built);
            }
        })) << c.formName;
}

// The order matters: the chassis starts with three receivers, the fourth fills the table, and only
// then can the fifth meet the limit. The disabling and the trap enables follow on the same open
// form.
TEST_F(ChassisFormTest, TrapReceiversAreAddedUpToFourAndDisabled)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string receivers = kEnterprise + ".11.1.3.9.1";
    EXPECT_TRUE(fromMenu("TrapReceiver1", "Trap_Receiver", [&](QWidget& w) {
        auto& f = dynamic_cast<TTrap_Receiver&>(w);
        ASSERT_TRUE(idle(f, "Receivers"));
        // The Trap Set form exists and reads its enables along with the receivers, before it is
        // shown. That is why one Get of them is expected here, although its button is pressed only
        // at the end.
        ASSERT_TRUE(idle(*f.TrapSetForm, "Traps"));
        // A walk of the receivers and a Get of the five enables.
        EXPECT_LE(1u, requests("getnext", receivers));
        EXPECT_EQ(1u, requests("get", "1.3.6.1.2.1.11.30.0"));
        auto* list = qobject_cast<plat::ListView*>(f.Widget("TrapListView"));
        ASSERT_EQ(3, list->items().count());
        const std::vector<std::string> first = itemTexts(list->items().item(0));
        ASSERT_LE(2u, first.size());
        EXPECT_EQ("10.1.1.10", first[0]);
        EXPECT_EQ("public", first[1]);
        picture(f, "Trap_Receiver");

        // Add a fourth: community and state with the address as instance.
        plat::testing::type(edit(f, "Edit_IP1"), "10");
        plat::testing::type(edit(f, "Edit_IP2"), "1");
        // With the third octet empty the address is 10.1._.13, which names no instance, so the
        // form has to refuse it before it builds a Set.
        plat::testing::type(edit(f, "Edit_IP3"), "");
        plat::testing::type(edit(f, "Edit_IP4"), "13");
        EXPECT_EQ((std::vector<std::string>{"Please Enter IP Address !"}), press(f, "Set"));
        EXPECT_EQ(0u, requests("set", receivers));
        plat::testing::type(edit(f, "Edit_IP3"), "1");
        plat::testing::type(edit(f, "Edit_CmmStr"), "ops");
        EXPECT_TRUE(press(f, "Set").empty());
        ASSERT_TRUE(idle(f, "Receivers"));
        EXPECT_EQ("ops", snmpValue(receivers + ".2.10.1.1.13"));
        // Adding leaves 3 in the state column; Remove further down leaves 2 in the same column of
        // another receiver.
        EXPECT_EQ("3", snmpValue(receivers + ".3.10.1.1.13"));
        EXPECT_EQ(4, list->items().count());
        // A fifth is refused before anything is sent.
        const size_t sets = requests("set", receivers);
        plat::testing::type(edit(f, "Edit_IP4"), "14");
        // No message box is expected although the receiver is refused: this limit is reported in
        // the memo, unlike the empty octet above, which brings up a box.
        EXPECT_TRUE(press(f, "Set").empty());
        ASSERT_TRUE(idle(f, "Receivers"));
        EXPECT_EQ(sets, requests("set", receivers));
        EXPECT_NE(std::string::npos, shownText(f.Widget("Memo_Information")).find("Too many items!"));

        // Remove writes the receiver in the edits as disabled.
        list->setSelected(itemWith(list, "10.1.1.10"));
        EXPECT_TRUE(press(f, "Remove").empty());
        ASSERT_TRUE(idle(f, "Receivers"));
        EXPECT_EQ("2", snmpValue(receivers + ".3.10.1.1.10"));

        // A selected receiver whose community reads "0" (not the last one read): Add/Modify sends
        // nothing.
        ASSERT_EQ("ok", agent.control("set " + receivers + ".2.10.1.1.10 4 0"));
        // The community was changed directly on the agent, so the list has to be read again before
        // the line can bring the "0" into the edit.
        ASSERT_TRUE(press(f, "Refresh").empty());
        ASSERT_TRUE(idle(f, "Receivers"));
        // Makes sure the receiver is the first of several lines, so its "0" is not simply what the
        // last read left behind.
        ASSERT_EQ("10.1.1.10", list->items().item(0)->caption());
        list->setSelected(itemWith(list, "10.1.1.10"));
        EXPECT_EQ("0", edit(f, "Edit_CmmStr")->text().toStdString());
        const size_t before = requests("set", receivers);
        EXPECT_TRUE(press(f, "Set").empty());
        plat::testing::processEvents(50);
        EXPECT_EQ(before, requests("set", receivers));

        // Trap Set: the five enables.
        plat::testing::ScriptedResponder r;
        // The handler has to be in place before the button is clicked: the click runs the modal
        // form and returns only once the handler has closed it through its modal result.
        r.onModal(
            [&](QWidget& t) {
                auto& trapSet = dynamic_cast<TTrap_Set&>(t);
                EXPECT_EQ("ticked", shownText(trapSet.Widget("CK_PortPartition")));
                plat::testing::tick(qobject_cast<QCheckBox*>(trapSet.Widget("CK_LinkChanged")), true);
                trapSet.Button("Set")->click();
                // The form is closed only after its Set is answered, so the two values read from
                // the agent after the click are the written ones.
                ASSERT_TRUE(idle(trapSet, "Traps"));
                picture(trapSet, "Trap_Set");
                trapSet.setModalResult(plat::mrOk);
            },
            "Trap_Set");
        f.Button("TrapSet")->click();
        EXPECT_EQ("3", snmpValue(kEnterprise + ".11.28.2.1.2.4.0"));
        // This is the standard switch for authentication traps, where 1 is enabled and 2 is
        // disabled, so its numbers differ from the 3 found in the enterprise object above.
        EXPECT_EQ("2", snmpValue("1.3.6.1.2.1.11.30.0"));
    }));
}

} // namespace
} // namespace vsm9000::testing
