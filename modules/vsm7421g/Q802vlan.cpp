/*
 * Manages the IEEE 802.1Q VLANs through three forms that open one from another: the VLAN list, the
 * per-port GMRP and GVRP settings, and the static multicast table. Each is built from the constant
 * tables below, after which FormCreate picks up the controls by name. Port sets are not among the
 * described editors: the list and multicast forms add their check boxes by hand, bind them to
 * table rows and only then start the first read. Constructors that put port labels into the shared
 * OID tables do so before calling FormCreate.
 */
#include "Q802vlan.h"

#include "VlanForms.h"
#include "VlanTables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/ListView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace vsm7421g {

using namespace modules;
using devlib::CV_FLAG_MODAL_LINKS;
using devlib::CV_FLAG_OWN_INSTANCE;
using devlib::CV_FLAG_SCALAR0;
using devlib::CV_FLAG_SIZE_CAPTIONS;
using devlib::CV_FLAG_SIZE_VALUES;
using devlib::CV_MODE_SCALAR;
using devlib::CV_MODE_TABLE;
using devlib::CV_MODE_TABLE_LIMITED;

TQ802VLANForm* Q802VLANForm = nullptr;
TVLANPortForm* VLANPortForm = nullptr;
TGMRPMulticastForm* GMRPMulticastForm = nullptr;

namespace {

// ---- the VLAN list
const EditorSpec kVlanEditors[] = {{0, EditorKind::Edit, "ED_VLANID", "VLAN ID"},
                                   {1, EditorKind::Edit, "ED_VLANName", "VLAN Name"},
                                   {5, EditorKind::Check, "CK_State", "State", true},
                                   {}};
// The last three buttons have no role of their own. FormCreate connects BT_VLANPort with onClick
// and passes the other two to AttachVlanTableLinks.
const ButtonSpec kVlanButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                   {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                   {"BT_Delete", "Delete", ButtonRole::Delete},
                                   {"BT_Forwarding", "Forwarding...", ButtonRole::None},
                                   {"BT_MACFiltering", "MAC Filtering...", ButtonRole::None},
                                   {"BT_VLANPort", "Port Setting...", ButtonRole::None},
                                   {}};
// Rows 2 to 4 of the table have no entry in kVlanEditors, because FormCreate binds them to the
// port boxes it creates. Row 5 is the State box, which stateRow repeats; the two must agree.
const ControlSpec kVlanControls[] = {{.name = "Vlans",
                                      .table = Q802VlanOIDs,
                                      .mode = CV_MODE_TABLE_LIMITED,
                                      .flags = kListFlags | CV_FLAG_MODAL_LINKS | CV_FLAG_OWN_INSTANCE,
                                      .listName = "LV_Q802VLAN",
                                      .statusName = "802.1Q VLAN",
                                      .editors = kVlanEditors,
                                      .buttons = kVlanButtons,
                                      .stateRow = 5},
                                     {}};
// One label is made per line, and kNoticeHeight in FormCreate allows for exactly three, so a line
// added here needs a change there.
const char* const kNotice[] = {"Notice: Egress Ports and Forbidden Egress Ports are mutual exclusive.",
                               "So, if some port is selected in the Egress Ports, the port can not be selected in",
                               "the Forbidden Egress Ports."};

// ---- the VLAN port settings
const EditorSpec kGmrpSwitchEditors[] = {{0, EditorKind::Combo, "CB_GMRPSwitch", "GMRP Switch"}, {}};
const ButtonSpec kGmrpSwitchButtons[] = {{"BT_GMRPSwitchSet", "Set", ButtonRole::Set}, {}};
const EditorSpec kGmrpEditors[] = {{1, EditorKind::Combo, "CB_GMRPStatus", "GMRP Status"}, {}};
const ButtonSpec kGmrpButtons[] = {{"BT_GMRPRefresh", "Refresh", ButtonRole::Refresh},
                                   {"BT_GMRPSet", "Set", ButtonRole::Set},
                                   {"BT_GMRPMulticast", "Multicast...", ButtonRole::None},
                                   {}};
const EditorSpec kGvrpEditors[] = {{0, EditorKind::Combo, "CB_Port", "Port"},
                                   {1, EditorKind::Edit, "ED_VLANID", "PVID"},
                                   {2, EditorKind::Combo, "CB_IngressFiltering", "Ingress Filtering"},
                                   {3, EditorKind::Combo, "CB_GVRPStatus", "GVRP Status"},
                                   {}};
const ButtonSpec kGvrpButtons[] = {
    {"BT_GVRPRefresh", "Refresh", ButtonRole::Refresh}, {"BT_GVRPSet", "Set", ButtonRole::Set}, {}};
// The names are the keys FormCreate uses to fetch the controls. GMRPSwitch is a group of edits
// over scalar objects, while the other two are list views over tables with one line per port; the
// casts in FormCreate depend on this difference.
const ControlSpec kPortControls[] = {{.name = "GMRPSwitch",
                                      .kind = ControlKind::Edits,
                                      .table = GmrpSwitchOIDs,
                                      .flags = CV_FLAG_SCALAR0,
                                      .statusName = "GMRP Switch",
                                      .editors = kGmrpSwitchEditors,
                                      .buttons = kGmrpSwitchButtons},
                                     {.name = "GMRPControl",
                                      .table = GmrpPortOIDs,
                                      .mode = CV_MODE_TABLE,
                                      .flags = kListFlags,
                                      .listName = "LV_GMRPControl",
                                      .statusName = "GMRP Control",
                                      .editors = kGmrpEditors,
                                      .buttons = kGmrpButtons,
                                      .countName = "ST_GMRPCount"},
                                     {.name = "GVRPControl",
                                      .table = GvrpPortOIDs,
                                      .mode = CV_MODE_TABLE,
                                      .flags = kListFlags | CV_FLAG_OWN_INSTANCE,
                                      .listName = "LV_GVRPControl",
                                      .statusName = "GVRP Control",
                                      .editors = kGvrpEditors,
                                      .buttons = kGvrpButtons,
                                      .countName = "ST_GVRPCount"},
                                     {}};

// ---- the static multicast table
const EditorSpec kMulticastEditors[] = {{0, EditorKind::Edit, "ED_VLANID", "VLAN ID"},
                                        {1, EditorKind::Edit, "ED_MACAddress", "MAC Address"},
                                        {2, EditorKind::Combo, "CB_ReceivePort", nullptr, true},
                                        {5, EditorKind::Combo, "CB_Status", "Status"},
                                        {}};
const RuleSpec kMulticastRules[] = {{1, 12, 0, 0, true}, {}};
const ButtonSpec kMulticastButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::Refresh}, {"BT_Set", "Set", ButtonRole::Set}, {}};
// Rows 3 and 4, the egress and forbidden ports, are left out of the editors because FormCreate
// binds them to check boxes afterwards.
const ControlSpec kMulticastControls[] = {{.name = "Multicast",
                                           .table = GmrpMulticastOIDs,
                                           .mode = CV_MODE_TABLE_LIMITED,
                                           .indexCount = 3,
                                           .flags = kListFlags | CV_FLAG_OWN_INSTANCE,
                                           .listName = "LV_Multicast",
                                           .statusName = "Multicast Forwarding",
                                           .editors = kMulticastEditors,
                                           .rules = kMulticastRules,
                                           .buttons = kMulticastButtons},
                                          {}};

// Makes room under the editors of the list's page for `groups` port map groups with their captions
// and creates them there.
std::vector<std::vector<QCheckBox*>> addPortMaps(BuiltForm& built, QWidget* list,
                                                 const std::vector<std::pair<const char*, const char*>>& groups)
{
    QWidget* page = list->parentWidget();
    // Each group takes its boxes plus 20 pixels: 18 for the caption and 2 to spare. If the boxes
    // were 60 high, two groups would need 2 * (60 + 20) = 160. The loop below advances by the same
    // step, so both expressions must change together.
    const int height = groups.size() * (PortMapBoxesHeight() + 20);
    int y = MakeRoomUnderEditors(page, list, height);
    std::vector<std::vector<QCheckBox*>> maps;
    for (const auto& [caption, prefix] : groups) {
        auto* label = new QLabel(caption, page);
        label->setGeometry(8, y, 300, 18);
        maps.push_back(CreatePortMapBoxes(page, prefix, 8, y + 18));
        // Registering each box under its object name makes it reachable through the form's widget
        // lookup, like those the builder created. The page stays the parent of the caption labels.
        for (QCheckBox* box : maps.back())
            built.widgets[box->objectName().toStdString()] = box;
        y += PortMapBoxesHeight() + 20;
    }
    return maps;
}

} // namespace

// ------------------------------------------------------------------ TGMRPMulticastForm

TGMRPMulticastForm::TGMRPMulticastForm(QWidget* owner, TSwitchWindow* sw)
    : TSettingsForm(owner, "GMRPMulticastForm", sw)
{
    // The receive port's labels: the main window's whole port list, "All Port" = 0 included.
    GmrpMulticastOIDs[2].labels = Switch ? Switch->PortOptions.Entries() : nullptr;
    // Comes after the labels are set, so the table that build receives already has them. Without a
    // main window the receive port has no labels.
    FormCreate();
}

void TGMRPMulticastForm::FormCreate()
{
    FormSpec spec{"GMRP Multicast Forwarding Table", 640, 720, kMulticastControls, "Memo_Multicast"};
    // The port boxes do not exist yet when build runs, so the read waits for the Refresh at the
    // end.
    spec.readAtCreate = false;
    build(spec);
    Multicast = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("Multicast"));
    auto maps = addPortMaps(Built, Built.widget("LV_Multicast"),
                            {{"Egress Ports", "CK_Engress"}, {"Forbidden Egress Ports", "CK_Forbidden"}});
    // The maps come back in the order the groups were passed: egress first, forbidden second.
    EgressBoxes = maps[0];
    ForbiddenBoxes = maps[1];
    // Rows 3 and 4 are the port sets missing from kMulticastEditors. They are bound before Refresh
    // so that the first values read find their boxes attached.
    BindPortMap(Multicast, 3, EgressBoxes, Switch);
    BindPortMap(Multicast, 4, ForbiddenBoxes, Switch);
    Multicast->Refresh(1);
}

// ------------------------------------------------------------------ TVLANPortForm

TVLANPortForm::TVLANPortForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "VLANPortForm", sw)
{
    setBorderStyle(plat::bsSizeable);
    // The Port columns' labels are the main window's port choices.
    GmrpPortOIDs[0].labels = PortChoices(Switch);
    // Both tables share the result of a single PortChoices call. They keep the pointer, not a
    // copy, and it has to be in place before FormCreate builds the combos.
    GvrpPortOIDs[0].labels = GmrpPortOIDs[0].labels;
    FormCreate();
}

void TVLANPortForm::FormCreate()
{
    // The three pages; the GMRP Switch page is read first, the others when selected.
    build(FormSpec{"VLAN Port Setting", 560, 420, kPortControls, "Memo_VLANPort"});
    // A control of another kind than the cast expects would give null here, so these types must
    // follow the kinds in kPortControls.
    GMRPSwitch = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(Built.control("GMRPSwitch"));
    GMRPControl = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("GMRPControl"));
    GVRPControl = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("GVRPControl"));
    // The port lists' editors, shut until a line is chosen, show no line's values before one is.
    for (const char* name : {"CB_GMRPStatus", "CB_Port", "CB_IngressFiltering", "CB_GVRPStatus"})
        if (auto* box = qobject_cast<QComboBox*>(Built.widget(name)))
            box->setCurrentIndex(-1);
    onClick("BT_GMRPMulticast", [this] { BT_GMRPMulticastClick(); });
}

void TVLANPortForm::BT_GMRPMulticastClick()
{
    // The multicast form is a local object inside ShowSettingsForm: this call returns once the
    // modal form is closed, and the form is gone by then.
    ShowSettingsForm<TGMRPMulticastForm>(this, Switch);
}

// ------------------------------------------------------------------ TQ802VLANForm

TQ802VLANForm::TQ802VLANForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "Q802VLANForm", sw)
{
    FormCreate();
}

void TQ802VLANForm::FormCreate()
{
    FormSpec spec{"IEEE 802.1Q VLANs", 660, 660, kVlanControls, "Memo_Q802VLAN"};
    // The port boxes and their bindings are added after build, so the first read is left to the
    // end of this method.
    spec.readAtCreate = false;
    build(spec);
    Vlans = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("Vlans"));

    // The notice, then the three port sets on the pages of PageControl1.
    QWidget* list = Built.widget("LV_Q802VLAN");
    QWidget* page = list->parentWidget();
    // Three notice lines of 16 pixels and a gap of 4, which makes 52.
    constexpr int kNoticeHeight = 3 * 16 + 4;
    const int pagesHeight = PortMapBoxesHeight() + 36;
    // The room asked for covers the notice and the tabs together. The loop moves y down by 48 and
    // the tabs start 4 below that, which is 52 under the starting point and matches kNoticeHeight.
    int y = MakeRoomUnderEditors(page, list, kNoticeHeight + pagesHeight);
    for (const char* line : kNotice) {
        auto* label = new QLabel(line, page);
        label->setStyleSheet("color: red");
        label->setGeometry(8, y, 540, 16);
        y += 16;
    }
    auto* pages = new QTabWidget(page);
    pages->setObjectName("PageControl1");
    pages->setGeometry(8, y + 4, 540, pagesHeight);
    // Entered by hand because the builder did not create this widget and so does not know its
    // name.
    Built.widgets["PageControl1"] = pages;
    // Adds one tab with a full set of port boxes and returns them. The sheet is made without a
    // parent because addTab hands it over to the tab widget. The lambda captures by reference, so
    // it must not outlive FormCreate.
    auto sheet = [&](const char* caption, const char* prefix) {
        auto* w = new QWidget;
        pages->addTab(w, caption);
        auto boxes = CreatePortMapBoxes(w, prefix, 4, 4);
        for (QCheckBox* box : boxes)
            Built.widgets[box->objectName().toStdString()] = box;
        return boxes;
    };
    // The order of these calls is the order of the tabs.
    EgressBoxes = sheet("Egress Ports", "CK_Engress");
    ForbiddenBoxes = sheet("Forbidden Egress Ports", "CK_Forbidden");
    UntaggedBoxes = sheet("Untagged Ports", "CK_Untagged");
    // Rows 2, 3 and 4 fill the gap between the name (row 1) and the state (row 5) in kVlanEditors.
    // A row paired with the wrong boxes would show and write another port set.
    BindPortMap(Vlans, 2, EgressBoxes, Switch);
    BindPortMap(Vlans, 3, ForbiddenBoxes, Switch);
    BindPortMap(Vlans, 4, UntaggedBoxes, Switch);

    onClick("BT_VLANPort", [this] { BT_VLANPortClick(); });
    // The selected VLAN's forwarding and filtering tables.
    AttachVlanTableLinks(this, {{Vlans, Built.widget("BT_Forwarding"), Built.widget("BT_MACFiltering")}}, Switch);
    // Last, so that the values arrive when the port maps are bound and the buttons connected.
    Vlans->Refresh(1);
}

void TQ802VLANForm::BT_VLANPortClick()
{
    // Blocks until the port settings are closed. The VLAN list is not read again afterwards.
    ShowSettingsForm<TVLANPortForm>(this, Switch);
}

} // namespace vsm7421g
