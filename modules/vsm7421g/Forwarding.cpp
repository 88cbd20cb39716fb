/*
 * Builds two similar forms, static forwarding and MAC filtering, whose entries are indexed by VLAN
 * and MAC address. Each constructor passes its spec to TVlanEntryForm::create(), which builds the
 * form, moves the VLAN ID into a panel at the top and decides who does the first read. If the
 * form's own menu item is enabled, it reads the whole table at once; otherwise it waits for a VLAN
 * form to supply the ID.
 */
#include "Forwarding.h"

#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>

#include <QAction>
#include <QLabel>

namespace vsm7421g {

using namespace modules;
using namespace devlib;

TForwardingForm* ForwardingForm = nullptr;
TMACFilteringForm* MACFilteringForm = nullptr;

namespace {

const OidLabel kUsingLabels[] = {{2, "apply"}, {3, "not-apply"}, {}};
const OidLabel kForwardingStateLabels[] = {{2, "invalid"}, {3, "valid"}, {}};
// The numbers differ from the forwarding states: "invalid" is 3 here but 2 there, so the two label
// tables cannot be exchanged.
const OidLabel kFilterStateLabels[] = {{3, "invalid"}, {2, "dst-src-addr"}, {}};

// Reserved by the form spec and used for the panel's size: the panel starts at 4 and is 34 - 6 =
// 28 high, so it ends at 32, inside the header.
constexpr int kForwardingHeaderHeight = 34;

const ButtonSpec kForwardingButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                         {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                         {"BT_Delete", "Delete", ButtonRole::Delete},
                                         {}};
// Shared by both forms, which works because the MAC address is row 1 in both tables.
const RuleSpec kMacRule[] = {{1, 12, 0, 0, true}, {}};

// Row 4, the using status, is read-only and has no editor. Row 0 has no caption because create()
// moves its text into the VLAN panel, next to a label of its own.
const EditorSpec kForwardingEditors[] = {{0, EditorKind::Static, "ST_VLANID"},
                                         {1, EditorKind::Edit, "ED_MACAddress", "MAC Address"},
                                         {2, EditorKind::PortMap, "CK_P"},
                                         {3, EditorKind::Check, "CK_IGMPSnooping", "IGMP Snooping(Only for multicast)"},
                                         {5, EditorKind::Check, "CK_State", "State", true},
                                         {}};
// clang-format off
const ControlSpec kForwardingControls[] = {
    {.name = "StaticForwarding", .table = ForwardingOIDs, .mode = devlib::CV_MODE_TABLE_LIMITED, .indexCount = 2,
     .flags = kListFlags | devlib::CV_FLAG_OWN_INSTANCE, .listName = "LV_StaticForwarding", .statusName = "Static Forwarding",
     .editors = kForwardingEditors, .rules = kMacRule, .buttons = kForwardingButtons, .stateRow = 5,
     .countName = "ST_StaticCount"},
    {}};
// clang-format on

const EditorSpec kFilterEditors[] = {{0, EditorKind::Static, "ST_VLANID"},
                                     {1, EditorKind::Edit, "ED_MACAddress", "MAC Address"},
                                     {2, EditorKind::Check, "CK_State", "State", true},
                                     {}};
// clang-format off
const ControlSpec kFilterControls[] = {
    {.name = "MACFiltering", .table = MacFilterOIDs, .mode = devlib::CV_MODE_TABLE_LIMITED, .indexCount = 2,
     .flags = kListFlags | devlib::CV_FLAG_OWN_INSTANCE, .listName = "LV_MACFiltering", .statusName = "MAC Filtering", .editors = kFilterEditors,
     .rules = kMacRule, .buttons = kForwardingButtons, .stateRow = 2},
    {}};
// clang-format on

// The form reads once it knows its VLAN.
FormSpec vlanEntrySpec(const char* caption, int height, const ControlSpec* controls, const char* memo)
{
    // With readAtCreate off, build() leaves the first read to create() or to the VLAN form.
    return {.caption = caption,
            .width = 600,
            .height = height,
            .controls = controls,
            .memoName = memo,
            .headerHeight = kForwardingHeaderHeight,
            .readAtCreate = false};
}

} // namespace

// Rows count by position, not by the last number of the OID: the state column ends in 5 and stands
// after the one ending in 6, which makes it row 5, as stateRow and the CK_State editor expect.
OidDescriptor ForwardingOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.4.1.1.1", "", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.4.1.1.2", "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.4.1.1.3", "Port Map", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.24.4.1.1.4", "IGMP Snooping", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.24.4.1.1.6", "Using Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kUsingLabels},
    {"1.3.6.1.4.1.32473.11.24.4.1.1.5", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kForwardingStateLabels},
    {}};

// The state is row 2 here, matching stateRow in kFilterControls.
OidDescriptor MacFilterOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.4.2.1.1", "", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.4.2.1.2", "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.4.2.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kFilterStateLabels},
    {}};

TVlanEntryForm::TVlanEntryForm(QWidget* owner, const char* name, TSwitchWindow* sw) : TSettingsForm(owner, name, sw) {}

// Expects the list control as the first entry of spec.controls, with an editor named ST_VLANID
// among its editors.
void TVlanEntryForm::create(const FormSpec& spec, const char* menuItem)
{
    // Comes first, because the list control and the ST_VLANID text fetched below are made by it.
    build(spec);
    Entries = control<devlib::CvSnmpOIDsListviewControl>(spec.controls[0].name);
    // The VLAN panel at the top holds the VLAN ID the entries are written for.
    PL_VLANID = new plat::Panel(client());
    PL_VLANID->setObjectName("PL_VLANID");
    PL_VLANID->setCaption("");
    PL_VLANID->setGeometry(8, 4, 200, kForwardingHeaderHeight - 6);
    auto* label = new QLabel("VLAN ID", PL_VLANID);
    // The VLAN is the index's first part, a column the list does not show: its label names it.
    Entries->Table()[0].label = "VLAN ID";
    label->setGeometry(6, 4, 60, 20);
    ST_VLANID = widget<plat::StaticText>("ST_VLANID");
    // The text stays the editor of row 0 and only changes its place, so the VLAN ID shown in the
    // panel is the one the control works with.
    ST_VLANID->setParent(PL_VLANID);
    ST_VLANID->setGeometry(70, 3, 80, 22);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    ST_VLANID->show();
    // Entered by name among the built widgets, since the panel was not made by build().
    Built.widgets["PL_VLANID"] = PL_VLANID;

    // Without a switch window or a menu item the form takes the second branch and reads nothing by
    // itself.
    QAction* item = Switch ? Switch->Menu(menuItem) : nullptr;
    if (item && item->isEnabled()) {
        // Without per-VLAN operation: VLAN ID 0, the whole table.
        ST_VLANID->setText("0");
        PL_VLANID->hide();
        // The ID is set to 0 before this read, the only one started here.
        Entries->Refresh(1);
    } else {
        // A VLAN form fills the VLAN ID, filters the list and reads it.
        PL_VLANID->show();
    }
}

TForwardingForm::TForwardingForm(QWidget* owner, TSwitchWindow* sw) : TVlanEntryForm(owner, "ForwardingForm", sw)
{
    // The menu item is the one that opens this form, so its enabled state selects between
    // whole-table and per-VLAN use.
    create(vlanEntrySpec("Static Forwarding Table", 520, kForwardingControls, "Memo_Forwarding"), "CM_Forwarding");
}

TMACFilteringForm::TMACFilteringForm(QWidget* owner, TSwitchWindow* sw) : TVlanEntryForm(owner, "MACFilteringForm", sw)
{
    create(vlanEntrySpec("MAC Filtering", 380, kFilterControls, "Memo_MACFiltering"), "CM_MACFiltering");
}

} // namespace vsm7421g
