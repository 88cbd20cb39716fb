/*
 * Edits static multicast entries in one list whose selected line also feeds two port pickers.
 * FormCreate lets the shared settings form build the list and editors from the tables below, then
 * rearranges the widgets and adds the pickers by hand. The first read waits until all of that is
 * in place. BT_SetClick collects the fields, supplies a receive port if no line is selected and
 * applies the entry.
 */
#include "Multicast.h"

#include "FormConventions.h"
#include "PortForm.h"
#include "Q802Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/ListView.h>

namespace vsm9000 {

using namespace modules;
using namespace devlib;

TMulticastForm* MulticastForm = nullptr;

namespace {

// The receive port's row in the descriptor table; it must agree with the 2 of CB_ReceivePort in
// kMulticastEditors.
constexpr int kReceivePortRow = 2;
constexpr int kMulticastWidth = 640;
constexpr int kMulticastListHeight = 150;
constexpr int kMulticastHeaderHeight = 32;

// The VLAN ID goes above the list; it is last so that the fields under the list close up. The
// receive port has no editor of its own: its hidden box shows nothing to choose from.
const EditorSpec kMulticastEditors[] = {{1, EditorKind::Edit, "ED_MACAddress", "MAC Address"},
                                        {5, EditorKind::Combo, "CB_Status", "Status"},
                                        {2, EditorKind::Combo, "CB_ReceivePort", "Receive Port", true},
                                        {0, EditorKind::Edit, "ED_VALNID", "VLAN ID", false, "LB_VLANID"},
                                        {}};
const RuleSpec kMulticastMacRule[] = {{1, 0, 0, 0}, {}};
const ButtonSpec kMulticastButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh}, {"BT_Set", "Set"}, {}};
// Three index parts identify an entry: VLAN ID, MAC address and receive port. The Set button has
// no role here, so FormCreate connects it to BT_SetClick itself.
const ControlSpec kMulticastControls[] = {{.name = "Multicast",
                                           .table = ChassisStaticMulticastOIDs,
                                           .mode = CV_MODE_TABLE_LIMITED,
                                           .indexCount = 3,
                                           .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_OWN_INSTANCE,
                                           .listName = "LV_Multicast",
                                           .statusName = "Multicast Forwarding",
                                           .editors = kMulticastEditors,
                                           .rules = kMulticastMacRule,
                                           .buttons = kMulticastButtons},
                                          {}};

} // namespace

// Chassis is set in the initializer list because FormCreate, called from the body, already needs
// its slots for the pickers.
TMulticastForm::TMulticastForm(QWidget* owner, TChassisWindow* chassis)
    : TSettingsForm(owner, "MulticastForm"), Chassis(chassis)
{
    MulticastForm = this;
    FormCreate();
}

TMulticastForm::~TMulticastForm()
{
    if (MulticastForm == this)
        MulticastForm = nullptr;
}

void TMulticastForm::FormCreate()
{
    // The height is summed from top to bottom; 2 * 24 stands for the two visible fields under the
    // list, MAC address and status. Without the picker pages the sum is 336.
    FormSpec spec{"Multicast Forwarding Table", kMulticastWidth,
                  kMulticastHeaderHeight + 8 + kMulticastListHeight + 6 + 2 * 24 + 8 + kPickerPagesHeight + 12 + 72,
                  kMulticastControls, "Memo_Multicast"};
    spec.headerHeight = kMulticastHeaderHeight;
    // A read during build would come before the pickers are attached to the list, so the first one
    // is made at the end of this method.
    spec.readAtCreate = false;
    build(spec);
    Multicast = ListControl("Multicast");
    MoveWidgets(Built, {"LB_VLANID", "ED_VALNID"}, client(), 8, 6);

    QWidget* list = Widget("LV_Multicast");
    // Shortens the list by its excess, so it ends up kMulticastListHeight high whatever height
    // build gave it.
    ShortenList(list, list->height() - kMulticastListHeight);
    const QRect status = Widget("CB_Status")->geometry();
    // The pickers cover rows 3 and 4, the two that have no editor in kMulticastEditors. They are
    // returned in the order given: egress first, forbidden second.
    const std::vector<TPortForm*> pickers = AddPickerPages(
        Built, this, list->parentWidget(), QRect(8, status.bottom() + 8, list->width(), kPickerPagesHeight), Multicast,
        {{"TS_Egress", "Egress Port", "SB_Egress", "Egress Port", 3},
         {"TS_Forbidden", "Forbidden port", "SB_Forbidden", "Forbidden Engress Port", 4}},
        SlotsOf(Chassis));
    EgressPorts = pickers[0];
    ForbiddenPorts = pickers[1];

    onClick("BT_Set", [this] { BT_SetClick(); });
    Multicast->Refresh(1);
}

void TMulticastForm::BT_SetClick()
{
    // An entry written without a selected line is received on port 0.
    Multicast->CollectValues();
    // This follows CollectValues so that the 0 is not replaced by what the hidden box yields. With
    // a line selected, the collected receive port is kept.
    if (!Multicast->List()->selected())
        Multicast->SetCommand(kReceivePortRow, "0");
    Multicast->Apply(0, 1, 0);
}

} // namespace vsm9000
