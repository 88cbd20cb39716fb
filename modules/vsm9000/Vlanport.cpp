/*
 * Shows a VLAN table whose selected row feeds a set of editors, three port pickers and two linked
 * forms. FormCreate makes the linked forms, builds the table, fits the pickers beneath the fields,
 * attaches the links and only then starts the first read. Adding and deleting are the same write
 * with a different state: both handlers set CK_State and apply the row that the editors name.
 */
#include "Vlanport.h"

#include "FormConventions.h"
#include "PortForm.h"
#include "Q802Tables.h"
#include "Q802forwarding.h"
#include "Q802macfilter.h"
#include "Vlangmrp.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>
#include <plat/ListView.h>

#include <QCheckBox>

namespace vsm9000 {

using namespace modules;
using namespace devlib;

TVLANPortSetting* VLANPortSetting = nullptr;

namespace {

constexpr int kQ802VlanWidth = 640;
constexpr int kQ802VlanListHeight = 160;

// Columns 2 to 4 are missing here because they are the port maps, which FormCreate binds to the
// pickers.
const EditorSpec kQ802VlanEditors[] = {{0, EditorKind::Edit, "ED_VLANID", "VLAN ID"},
                                       {1, EditorKind::Edit, "ED_VLANName", "VLAN Name"},
                                       {5, EditorKind::Check, "CK_State", "CK_State", true},
                                       {}};
// Buttons without a role get their action in FormCreate, from a click handler or an attached link.
const ButtonSpec kQ802VlanButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                       {"BT_AddUpdate", "Add/Update"},
                                       {"BT_Delete", "Delete"},
                                       {"BT_Forwarding", "Forwarding"},
                                       {"BT_MacFiltering", "MAC Filtering"},
                                       {"BT_PortSetting", "Port Setting"},
                                       {"BT_Close", "Close", ButtonRole::Close},
                                       {"BT_Multicast", "Multicast"},
                                       {}};
const ControlSpec kQ802VlanControls[] = {
    {.name = "Q802Vlan",
     .table = ChassisQ802VlanOIDs,
     .mode = CV_MODE_TABLE_LIMITED,
     .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_MODAL_LINKS | CV_FLAG_OWN_INSTANCE,
     .listName = "ListView1",
     .statusName = "802.1Q VLAN",
     .editors = kQ802VlanEditors,
     .buttons = kQ802VlanButtons},
    {}};

} // namespace

TVLANPortSetting::TVLANPortSetting(QWidget* owner, TChassisWindow* chassis)
    : TSettingsForm(owner, "VLANPortSetting"), Chassis(chassis)
{
    VLANPortSetting = this;
    FormCreate();
}

TVLANPortSetting::~TVLANPortSetting()
{
    // A newer form may have taken the global over; it is cleared only if it still names this one.
    if (VLANPortSetting == this)
        VLANPortSetting = nullptr;
}

void TVLANPortSetting::FormCreate()
{
    // The VLAN's forwarding and filter tables live as long as this form.
    Forwarding = new Tq802ForwardingForm(this, Chassis);
    // Both forms must exist before the links below, which use their controls and ST_VLANID.
    MacFilter = new Tq802_MacFilter(this);

    // The fixed parts of the height add up to 8 + 160 + 6 + 48 + 8 + 12 + 72 = 314, to which the
    // picker pages' height is added.
    FormSpec spec{"802.1QVLAN", kQ802VlanWidth, 8 + kQ802VlanListHeight + 6 + 2 * 24 + 8 + kPickerPagesHeight + 12 + 72,
                  kQ802VlanControls, "Memo_Q802VLAN"};
    spec.readAtCreate = false; // the links are attached first
    build(spec);
    Q802Vlan = ListControl("Q802Vlan");
    CK_State = qobject_cast<QCheckBox*>(Widget("CK_State"));
    for (const char* hidden : {"BT_Close", "BT_Multicast"})
        Widget(hidden)->hide();

    // The three port maps on the pages under the VLAN's fields.
    QWidget* list = Widget("ListView1");
    // Passes the surplus over the wanted height: a list 250 high gives 250 - 160 = 90.
    ShortenList(list, list->height() - kQ802VlanListHeight);
    const QRect name = Widget("ED_VLANName")->geometry();
    const std::vector<TPortForm*> pickers = AddPickerPages(
        Built, this, list->parentWidget(), QRect(8, name.bottom() + 8, list->width(), kPickerPagesHeight), Q802Vlan,
        {{"TS_Egress", "Egress Port", "SB_Egress", "Engress Port", 2},
         {"TS_Forbidden", "Forbidden Port", "SB_Forbidden", "Forbidden Engress Port", 3},
         {"TS_Untagged", "Untagged Port", "SB_Untagged", "Untagged Engress Port", 4}},
        SlotsOf(Chassis));
    // The pickers are taken in the order of the page specs above, so reordering those means
    // reordering these.
    EgressPorts = pickers[0];
    ForbiddenPorts = pickers[1];
    UntaggedPorts = pickers[2];

    onClick("BT_AddUpdate", [this] { BT_AddUpdateClick(); });
    onClick("BT_Delete", [this] { BT_DeleteClick(); });
    onClick("BT_PortSetting", [this] { BT_PortSettingClick(); });
    // The selected VLAN's tables: its ID fills their `ST_VLANID` and filters their lists.
    Q802Vlan->AttachLink(0, 1, "0=$0", Forwarding->Forwarding, Forwarding, 0, Widget("BT_Forwarding"), "0",
                         {Forwarding->ST_VLANID});
    Q802Vlan->AttachLink(0, 1, "0=$0", MacFilter->MacFilter, MacFilter, 0, Widget("BT_MacFiltering"), "0",
                         {MacFilter->ST_VLANID});
    // Started last, with pickers and links in place, and not waited for: the constructor may
    // return before the rows have arrived.
    Q802Vlan->Refresh(1);
}

// With 20 in the ID field, the ticked box goes out as state 3, "valid", for row 20. The same path
// serves a new VLAN and a changed one.
void TVLANPortSetting::BT_AddUpdateClick()
{
    CK_State->setChecked(true);
    Q802Vlan->SetCommandOf(CK_State);
    Q802Vlan->Apply(1, 1, 0);
}

// Sends state 2, "invalid", for the VLAN ID in the edit, whichever line is selected.
void TVLANPortSetting::BT_DeleteClick()
{
    CK_State->setChecked(false);
    Q802Vlan->SetCommandOf(CK_State);
    Q802Vlan->Apply(1, 1, 0);
}

void TVLANPortSetting::BT_PortSettingClick()
{
    ShowSettingsForm<TVlan1q_PortSetting>(this, Chassis);
}

} // namespace vsm9000
