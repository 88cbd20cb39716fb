// Every form of the chassis's configuration and monitor menus against plain snmpsimd serving the
// simulated chassis's data file: its first read shows the file's values.
#include "MonitorFixture.h"

#include <devlib/controls/CvSnmpOIDsChartControl.h>
#include <modules/common/PortStatistics.h>
#include <modules/common/SettingsForm.h>
#include <modules/vsm9000/Igmpforms.h>
#include <modules/vsm9000/Main.h>
#include <plat/testing/GuiTest.h>

#include <QWidget>

namespace vsm9000::testing {
namespace {

// Three ways of opening a form follow: settings forms from their menu items, one form constructed
// directly, and the port statistics forms, which need a selected port first.
TEST_F(ChassisFormTest, EveryFormsFirstReadShowsTheFileValuesFromPlainSnmpsimd)
{
    // A fatal assertion inside a helper returns only from that helper, so the wrapper is what
    // stops the test here when the agent did not come up.
    ASSERT_NO_FATAL_FAILURE(openOnPlainSnmpsim());
    struct Case {
        const char* item;
        const char* form;
        const char* control;
        const char* widget;
        // Compared as displayed text, not as a number, so it has to match the widget's wording
        // exactly, as in "Slot1 Port3".
        const char* shows;
    } cases[] = {
        {"Configuration2", "SystemConfigForm", "SwitchControl", "ED_MACEntryExpires", "300"},
        {"Configuration2", "SystemConfigForm", "Server", "ST_LastTFTPServerIP", "10.0.0.5"},
        {"Configuration2", "SystemConfigForm", "Agent", "CB_OutOfBandBaudRate", "9600"},
        {"IPInterface1", "IP_Interface", "Interface", "ST_Sample", "1"},
        {"TrapReceiver1", "Trap_Receiver", "Receivers", "ST_Sample", "3"},
        {"CM_IGMPSet", "IGMP_Setting", "Setting", "Edit_TimeOut", "300"},
        {"CM_IGMPQueryInfo", "IGMP_Info_Table", "Query", "ST_Sample", "2"},
        {"CM_IGMPInformationTable", "IGMP_Table", "Group", "ST_Sample", "2"},
        {"PortMirroring1", "SniffCtrl", "Mirror", "Combo_SourcePort", "Slot1 Port3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.widget);
        EXPECT_TRUE(fromMenu(c.item, c.form, [&](QWidget& w) {
            // The reference cast throws std::bad_cast if the menu item opened a form of another
            // type.
            auto& f = dynamic_cast<modules::TSettingsForm&>(w);
            // The read completes through the event loop, so the widget is looked at only once the
            // control is idle. On a timeout the assertion leaves just this lambda, and the loop
            // goes on with the next row.
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control(c.control)->Idle(); }));
            // Idle does not mean success: a failed read ends too, and its message is printed here.
            EXPECT_EQ(0, f.Control(c.control)->LastResult().status) << f.Control(c.control)->LastResult().message;
            EXPECT_EQ(c.shows, shownText(f.Widget(c.widget)));
        }));
    }
    // The control table's menu item waits for a VLAN mode that has one.
    TIGMP_Ctrl_Table control(nullptr);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control.Control("Control")->Idle(); }));
    EXPECT_EQ("2", shownText(control.Widget("ST_Sample")));
    // The Monitor forms poll the selected port's counters.
    selectPort(1, 6);
    for (const auto& [item, form] :
         {std::pair{"PortTraffics1", "PortTrafficForm"}, std::pair{"PortErrors1", "PortErrorForm"},
          std::pair{"PortAnalysis1", "PortPacketForm"}}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(fromMenu(item, form, [&](QWidget& w) {
            auto& f = dynamic_cast<modules::TPortStatisticsForm&>(w);
            // Idle alone could already hold before the first poll, so a non-zero pduType is also
            // required as the sign of a result.
            ASSERT_TRUE(plat::testing::processEventsUntil(
                [&] { return f.Chart->Idle() && f.Chart->LastResult().pduType != 0; }));
            EXPECT_EQ(0, f.Chart->LastResult().status) << f.Chart->LastResult().message;
            // The port argument 6 given to selectPort appears as 7 in the title, while slot 1
            // stays 1.
            EXPECT_EQ("Slot:1   Port:7", f.Title);
        }));
    }
}

} // namespace
} // namespace vsm9000::testing
