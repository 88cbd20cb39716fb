/*
 * Builds the IGMP form from constant tables: each ControlSpec joins an OID table with its editors,
 * rules and buttons, and the shared build() turns the list into the form's controls. Editors and
 * rules address an OID table by row position, so a row moved in a table must be moved in them too.
 * FormCreate then fits the form to the VLAN mode, which it takes from the main window's menu
 * items. The OID tables are globals that outlive the form, so what one opening writes into them is
 * still there at the next.
 */
#include "Igmpconfig.h"

#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsControl.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace vsm7421g {

using namespace modules;
using namespace devlib;

TIGMPConfigForm* IGMPConfigForm = nullptr;

namespace {

// The empty last entry ends the list, as in the other tables here.
const OidLabel kControlStateLabels[] = {{2, "disable"}, {3, "enable"}, {}};

// Position of the switch-wide timer in IgmpSettingOIDs; FormCreate changes the access of that row.
constexpr int kRowSwitchAgeOut = 0;
// Pages count from 0: IGMPControl is the fourth entry of kIgmpControls, hence 3. A control added
// or moved in front of it changes this number.
constexpr int kControlPage = 3;

// The timer's label has a name of its own because FormCreate must hide it together with the edit
// box.
const EditorSpec kSwitchEditors[] = {{0, EditorKind::Edit, "ED_SwitchAgeOutTimer",
                                      "IP Multicast Filtering Age-out Timer(30-9999)", false, "LB_SwitchAgeOutTimer"},
                                     {1, EditorKind::Combo, "CB_IGMPSwitch", "IP Multicast Filtering(IGMP Snooping)"},
                                     {}};
// The limits repeat the range in the editor's caption, so the two change together.
const RuleSpec kSwitchRules[] = {{0, 4, 30, 9999}, {}};
const ButtonSpec kSwitchButtons[] = {{"BT_IGMPSet", "Set", ButtonRole::Set}, {}};

const EditorSpec kGroupEditors[] = {{3, EditorKind::PortMap, "CK_P", "IGMP Port Map"}, {}};
const ButtonSpec kGroupButtons[] = {{"BT_IGMPInfoRefresh", "Refresh", ButtonRole::Refresh}, {}};
const ButtonSpec kQueryButtons[] = {{"BT_QueryInfoRefresh", "Refresh", ButtonRole::Refresh}, {}};

// The numbers are rows of IgmpControlOIDs. Row 0, the read-only index, gets no editor.
const EditorSpec kControlEditors[] = {{1, EditorKind::Edit, "ED_VLANID", "VLAN ID"},
                                      {2, EditorKind::Edit, "ED_AgeOutTimer", "Age-out Timer(30-9999)"},
                                      {3, EditorKind::Combo, "CB_Status", "Status"},
                                      {}};
// Row 2 is the timer of one VLAN, held to the same 30 to 9999 as the switch-wide one.
const RuleSpec kControlRules[] = {{2, 4, 30, 9999}, {}};
const ButtonSpec kControlButtons[] = {
    {"BT_IGMPControlRefresh", "Refresh", ButtonRole::Refresh}, {"BT_IGMPControlSet", "Set", ButtonRole::Set}, {}};

// clang-format off
const ControlSpec kIgmpControls[] = {
    {.name = "IGMPSwitch", .kind = ControlKind::Edits, .table = IgmpSettingOIDs, .statusName = "IGMP Switch",
     .editors = kSwitchEditors, .rules = kSwitchRules, .buttons = kSwitchButtons},
    {.name = "IGMPInfo", .table = IgmpGroupOIDs, .mode = devlib::CV_MODE_TABLE, .indexCount = 2, .flags = kListFlags,
     .listName = "LV_IGMPInfo", .statusName = "IGMP Current Information", .editors = kGroupEditors,
     .buttons = kGroupButtons, .countName = "ST_IGMPInfoCount", .pageCaption = "Current IGMP Information"},
    {.name = "IGMPQueryInfo", .table = IgmpQueryOIDs, .mode = devlib::CV_MODE_TABLE, .indexCount = 2,
     .flags = kListFlags, .listName = "LV_IGMPQueryInfo", .statusName = "IGMP Query Information",
     .buttons = kQueryButtons, .countName = "ST_QueryInfoCount"},
    {.name = "IGMPControl", .table = IgmpControlOIDs, .mode = devlib::CV_MODE_TABLE, .flags = kListFlags,
     .listName = "LV_IGMPControl", .statusName = "IGMP Control", .editors = kControlEditors,
     .rules = kControlRules, .buttons = kControlButtons, .countName = "ST_IGMPControlCount"},
    {}};
// clang-format on

bool menuEnabled(const TSwitchWindow* sw, const char* name)
{
    // A null window or an unknown item counts as disabled, which leads FormCreate to the
    // switch-wide layout.
    QAction* a = sw ? sw->Menu(name) : nullptr;
    return a && a->isEnabled();
}

} // namespace

// Both objects carry their instance.
OidDescriptor IgmpSettingOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.8.1.1.3.1", "IP Multicast Filtering Age-out Timer", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.24.1.2.2.0", "IP Multicast Filtering & IGMP Snooping", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kEnabledLabels},
    {}};

OidDescriptor IgmpGroupOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.8.3.1.1", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.3.1.2", "Group IP Address", CV_TYPE_IPADDRESS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.3.1.3", "IGMP MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.3.1.4", "IGMP Port Map", CV_TYPE_BINARY, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.3.1.5", "Number of IGMP Report Packet Received", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {}};

// Every column is read-only, and the control that shows this table has a Refresh button but no
// editors.
OidDescriptor IgmpQueryOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.8.2.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.2.1.2", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.2.1.3", "Number of IGMP Query Received", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.2.1.4", "Number of IGMP Query Sent", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {}};

OidDescriptor IgmpControlOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.8.1.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.8.1.1.2", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.24.8.1.1.3", "Age-out Timer", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.24.8.1.1.4", " Status ", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kControlStateLabels},
    {}};

TIGMPConfigForm::TIGMPConfigForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "IGMPConfigForm", sw)
{
    // The VLAN mode is sampled here, while the form is being made.
    FormCreate();
}

void TIGMPConfigForm::FormCreate()
{
    // 1. The four controls; the first read waits for the VLAN mode's choices.
    build({.caption = "IGMP Configuration",
           .width = 600,
           .height = 480,
           .controls = kIgmpControls,
           .memoName = "Memo_IGMPConfig",
           .readAtCreate = false});
    // 2. In the VLAN modes the age-out timer is kept per VLAN, not switch-wide.
    const bool perVlan = menuEnabled(Switch, "CM_IEEE8021QVLANs") || menuEnabled(Switch, "CM_PortBasedVLANs");
    // Both outcomes must be assigned because the table is global. An opening in a VLAN mode leaves
    // the row at CV_ACCESS_READ; without the other branch, a later opening with VLANs disabled
    // would still find it read-only.
    IgmpSettingOIDs[kRowSwitchAgeOut].access = perVlan ? CV_ACCESS_READ : CV_ACCESS_READWRITE;
    widget<QLabel>("LB_SwitchAgeOutTimer")->setVisible(!perVlan);
    widget<QLineEdit>("ED_SwitchAgeOutTimer")->setVisible(!perVlan);
    auto* pages = widget<QTabWidget>("PageControl");
    // Out of the VLAN modes the page is neither shown nor reachable: its tab is disabled too, so
    // keys that step through the tabs pass it and its buttons write nothing.
    pages->setTabVisible(kControlPage, perVlan);
    pages->setTabEnabled(kControlPage, perVlan);
    // 3. The IGMP Switch page.
    pages->setCurrentIndex(0);
    // build() was told not to read, so the first request is made here, after the row's access has
    // been settled. It covers the switch page only.
    Built.control("IGMPSwitch")->Refresh(1);
}

} // namespace vsm7421g
