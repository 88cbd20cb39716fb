/*
 * Four IGMP forms, each described by constant tables that the common settings form turns into
 * widgets. An OID table lists the objects, and the editor and rule tables refer to them by row
 * number, so the order of rows ties all three together. The constructors add what a description
 * cannot hold: the click handlers, the limits that depend on the VLAN mode and the port grid.
 * Where a constructor has such work to finish before the first read, the description turns off
 * reading at creation and the constructor calls Refresh last.
 */
#include "Igmpforms.h"

#include "FormConventions.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/common/PortMap.h>
#include <plat/Dialogs.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace vsm9000 {

using namespace devlib;
using namespace modules;

// Each constructor stores its own form here, so a later form of the same class replaces the
// pointer.
TIGMP_Setting* IGMP_Setting = nullptr;
TIGMP_Ctrl_Table* IGMP_Ctrl_Table = nullptr;
TIGMP_Info_Table* IGMP_Info_Table = nullptr;
TIGMP_Table* IGMP_Table = nullptr;

namespace {
const OidLabel kAdminStates[] = {{2, "disabled"}, {3, "enabled"}, {}};
// Both 2 and 4 read "disabled"; "disabled" is written as 2.
const OidLabel kIgmpStates[] = {{2, "disabled"}, {3, "enabled"}, {4, "disabled"}, {}};
} // namespace

// The timeout is row 0 although its OID is the higher one. kSettingEditors and kTimerRule count
// rows in this order, so swapping the entries would put the timer's limits on the admin state.
OidDescriptor ChassisIgmpSettingOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.7.1.2", "swIGMPTimeout", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.1.1", "swIGMPAdminState", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kAdminStates},
    {}};
// Rows 0 to 3 match kControlEditors; row 1 also gets the VLAN ID limits in the constructor, and
// row 2 has the timer rule.
OidDescriptor ChassisIgmpControlOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.7.4.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.4.1.2", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.4.1.3", "Age-Out Timer", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.4.1.4", "IGMP Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kIgmpStates},
    {}};
OidDescriptor ChassisIgmpQueryOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.7.2.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.2.1.2", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.2.1.3", "Number of IGMP Query Receive", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.2.1.4", "Number of IGMP Query Sended", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {}};
// Row 3 holds the member ports as a bit map, which TIGMP_Table attaches to the check boxes of its
// grid; a row inserted before it would need the number there changed too.
OidDescriptor ChassisIgmpGroupOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.7.3.1.1", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.3.1.2", "Group IP Address", CV_TYPE_IPADDRESS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.3.1.3", "IGMP MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.3.1.4", "", CV_TYPE_BINARY, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.7.3.1.5", "Number of IGMP Report Packet Received", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {}};

namespace {

constexpr uint32_t kList = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES;
// Both buttons work through their roles, so the two forms that use them connect no click handlers.
const ButtonSpec kReadOnlyButtons[] = {
    {"Button1", "Refresh", ButtonRole::Refresh}, {"Button3", "Close", ButtonRole::Close}, {}};

const EditorSpec kSettingEditors[] = {{0, EditorKind::Edit, "Edit_TimeOut", "Age-out Timer (30-9999)"},
                                      {1, EditorKind::Combo, "Combo_AdminState", "IGMP Snooping"},
                                      {}};
// Row 0 takes up to 4 characters with a value from 30 to 9999, the range its caption shows.
const RuleSpec kTimerRule[] = {{0, 4, 30, 9999}, {}};
const ButtonSpec kSettingButtons[] = {{"BT_Set", "Set", ButtonRole::None}, {"Button3", "Close", ButtonRole::Close}, {}};
// The two objects are single values and not a table, so there is no list, no row counter and no
// Refresh button.
const ControlSpec kSettingControls[] = {{.name = "Setting",
                                         .kind = ControlKind::Edits,
                                         .table = ChassisIgmpSettingOIDs,
                                         .flags = CV_FLAG_ALLOID | CV_FLAG_SCALAR0 | CV_FLAG_OKBOX,
                                         .statusName = "",
                                         .editors = kSettingEditors,
                                         .rules = kTimerRule,
                                         .buttons = kSettingButtons},
                                        {}};

const EditorSpec kControlEditors[] = {{0, EditorKind::Edit, "Edit_Index", "IGMP  Index (1-24)"},
                                      {1, EditorKind::Edit, "Edit_VID", "VLAN  ID"},
                                      {2, EditorKind::Edit, "Edit_Timer", "Age-out Timer (30-9999)"},
                                      {3, EditorKind::Check, "CK_Status", "IGMP Status"},
                                      {}};
// The same limits as kTimerRule, but on row 2, where this table has its timer.
const RuleSpec kControlTimerRule[] = {{2, 4, 30, 9999}, {}};
const ButtonSpec kControlButtons[] = {{"Refresh", "Refresh", ButtonRole::Refresh},
                                      {"Set", "Set", ButtonRole::None},
                                      {"Remove", "Remove", ButtonRole::None},
                                      {}};
// "Set" has no role here, so the constructor connects it; "Refresh" works through its role.
const ControlSpec kControlControls[] = {{.name = "Control",
                                         .table = ChassisIgmpControlOIDs,
                                         .mode = CV_MODE_TABLE_LIMITED,
                                         .flags = kList | CV_FLAG_OWN_INSTANCE,
                                         .listName = "LV_IGMPCtrl",
                                         .statusName = "",
                                         .editors = kControlEditors,
                                         .rules = kControlTimerRule,
                                         .buttons = kControlButtons,
                                         .countName = "ST_Sample"},
                                        {}};

// Without editors or rules, the list can only be read.
const ControlSpec kQueryControls[] = {{.name = "Query",
                                       .table = ChassisIgmpQueryOIDs,
                                       .mode = CV_MODE_TABLE,
                                       .indexCount = 2,
                                       .flags = kList,
                                       .listName = "LV_IGMPInfo",
                                       .statusName = "",
                                       .buttons = kReadOnlyButtons,
                                       .countName = "ST_Sample"},
                                      {}};

const ControlSpec kGroupControls[] = {{.name = "Group",
                                       .table = ChassisIgmpGroupOIDs,
                                       .mode = CV_MODE_TABLE_LIMITED,
                                       .indexCount = 2,
                                       .flags = kList,
                                       .listName = "LV_IGMP",
                                       .statusName = "",
                                       .buttons = kReadOnlyButtons,
                                       .countName = "ST_Sample"},
                                      {}};

// Pixels taken from the list's height to make room for the chassis grid under it.
constexpr int kGridHeight = 200;

const FormSpec kSettingSpec{
    .caption = "IGMP Control Setting", .width = 420, .height = 200, .controls = kSettingControls};
// Not read at creation, because the constructor first sets the limits of the VLAN ID and then
// reads.
const FormSpec kControlSpec{
    .caption = "IGMP Control Table", .width = 560, .height = 420, .controls = kControlControls, .readAtCreate = false};
const FormSpec kQuerySpec{
    .caption = "IGMP Query Information Table", .width = 620, .height = 340, .controls = kQueryControls};
// Not read at creation either: the grid has to be attached to row 3 before the first values
// arrive.
const FormSpec kGroupSpec{.caption = "Current IGMP Information Table",
                          .width = 660,
                          .height = 480,
                          .controls = kGroupControls,
                          .readAtCreate = false};

} // namespace

// The owner is accepted but not passed on to the base class.
TIGMP_Setting::TIGMP_Setting(QWidget*)
    : TSettingsForm("IGMP_Setting", kSettingSpec, "IGMP Control Setting", plat::caHide)
{
    IGMP_Setting = this;
    onClick("BT_Set", [this] { BT_SetClick(); });
}

// Only the timer is tested for empty text, since the other editor is a combo box. The range is
// left to kTimerRule.
void TIGMP_Setting::BT_SetClick()
{
    if (Control("Setting")->RefusedForFailedRead())
        return;
    if (AnyEditEmpty(Built, {"Edit_TimeOut"})) {
        plat::ShowMessage("Please Enter Age-out Timer !");
        return;
    }
    // The second argument is 0, so no new walk follows the Set; there is no list to bring up to
    // date.
    Control("Setting")->Apply(1, 0, 0);
}

TIGMP_Ctrl_Table::TIGMP_Ctrl_Table(QWidget*)
    : TSettingsForm("IGMP_Ctrl_Table", kControlSpec, "IGMP Control Table", plat::caHide)
{
    IGMP_Ctrl_Table = this;
    Edit_Index = qobject_cast<QLineEdit*>(Widget("Edit_Index"));
    Edit_VID = qobject_cast<QLineEdit*>(Widget("Edit_VID"));
    // The timer shows a line's value only: with no line chosen it is empty, as the others are.
    Edit_Timer = qobject_cast<QLineEdit*>(Widget("Edit_Timer"));
    Button("Remove")->setVisible(false);
    onClick("Set", [this] { SetClick(); });
    // The VLAN ID follows the mode the switch runs in.
    CvSnmpOIDsListviewControl* control = ListControl("Control");
    // Read once, while the form is being built: a mode that changes while the form is open takes
    // effect only when it is opened again.
    const VlanMode mode = CurrentVlanMode();
    // With a rule, the index cannot be typed, and the VLAN ID can be typed only in 802.1Q mode,
    // from 1 to 4094. In the remaining modes both edits stay as the builder made them and row 1
    // gets no limits.
    if (const std::optional<VlanIdRule> rule = VlanIdRuleOf(mode)) {
        SetEditReadOnly(Edit_Index, true);
        SetEditReadOnly(Edit_VID, mode == VlanMode::PortBase);
        control->AddRowConstraint(1, rule->length, rule->minimum, rule->maximum, false);
    }
    // Comes last, so that the limits are in place when the first rows arrive.
    control->Refresh(1);
}

void TIGMP_Ctrl_Table::SetClick()
{
    if (Control("Control")->RefusedForFailedRead())
        return;
    // Where the index is read-only, it is filled by choosing a line, so pressing "Set" with no
    // line chosen ends in this message.
    if (AnyEditEmpty(Built, {"Edit_Index", "Edit_VID", "Edit_Timer"})) {
        plat::ShowMessage("Please Enter Index or VID or Age-out Timer !");
        return;
    }
    // The second argument is 1, so a new walk follows the Set and the list shows what the switch
    // now holds.
    Control("Control")->Apply(1, 1, 0);
}

TIGMP_Info_Table::TIGMP_Info_Table(QWidget*)
    : TSettingsForm("IGMP_Info_Table", kQuerySpec, "IGMP Query Information Table", plat::caHide)
{
    IGMP_Info_Table = this;
}

TIGMP_Table::TIGMP_Table(QWidget*, TChassisWindow* chassis)
    : TSettingsForm("IGMP_Table", kGroupSpec, "Current IGMP Information Table", plat::caHide)
{
    IGMP_Table = this;
    // The member ports of the selected group on the chassis grid under the list.
    QWidget* list = Widget("LV_IGMP");
    // The list has to shrink before its bottom edge is read below, or the grid would be placed too
    // low.
    modules::ShortenList(list, kGridHeight);
    // QRect::bottom is the last row inside the list, so adding 6 leaves 5 pixels free: a list that
    // ends at 257 puts the grid at 263.
    Grid = modules::CreateChassisGrid(list->parentWidget(), list->x(), list->geometry().bottom() + 6);
    modules::AdaptGridToChassis(Grid, SlotsOf(chassis));
    CvSnmpOIDsListviewControl* control = ListControl("Group");
    // The first box stands for the whole row and the others go with it, so the grid must not be
    // empty here.
    control->AttachEditor(3, Grid.front(), std::vector<QWidget*>(Grid.begin() + 1, Grid.end()));
    control->Refresh(1);
}

} // namespace vsm9000
