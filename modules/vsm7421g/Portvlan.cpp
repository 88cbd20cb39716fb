/*
 * Shows the switch's port-based VLANs in two lists on separate pages, the default ones and the
 * user's own. The constant tables describe columns, editors and buttons, and FormCreate hands them
 * to build, which makes the widgets. FormCreate then looks the controls and port boxes up by the
 * names given in those tables, so a renamed entry must be renamed there too. Reading starts after
 * the links to the forwarding and filtering forms are in place.
 */
#include "Portvlan.h"

#include "VlanForms.h"
#include "VlanTables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/vsm7421g/logic/SwitchLogic.h>

#include <QCheckBox>
#include <QTabWidget>

namespace vsm7421g {

using namespace modules;
using devlib::CV_FLAG_MODAL_LINKS;
using devlib::CV_FLAG_OWN_INSTANCE;
using devlib::CV_FLAG_SIZE_CAPTIONS;
using devlib::CV_FLAG_SIZE_VALUES;

TPortVLANForm* PortVLANForm = nullptr;

namespace {

// Only Refresh has a role here. The two buttons with ButtonRole::None get their action from
// AttachVlanTableLinks in FormCreate, which is handed them by name.
const ButtonSpec kDefaultButtons[] = {{"BT_DefaultRefresh", "Refresh", ButtonRole::Refresh},
                                      {"BT_DefaultForwarding", "Forwarding...", ButtonRole::None},
                                      {"BT_DefaultMACFiltering", "MAC Filtering...", ButtonRole::None},
                                      {}};
// The default VLANs' port sets are shown, never edited.
const EditorSpec kDefaultEditors[] = {{2, EditorKind::PortMap, "CK_DefP"}, {}};
// The first number is the row in PortVlanOIDs. Row 3 has no editor, and row 4, the State box, is
// the one that stateRow in the control's description points to.
const EditorSpec kUserEditors[] = {{0, EditorKind::Edit, "ED_VLANID", "VLAN ID"},
                                   {1, EditorKind::Edit, "ED_Description", "Description"},
                                   {2, EditorKind::PortMap, "CK_P"},
                                   {4, EditorKind::Check, "CK_State", "State", true},
                                   {}};
const ButtonSpec kUserButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                   {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                   {"BT_Delete", "Delete", ButtonRole::Delete},
                                   {"BT_Forwarding", "Forwarding...", ButtonRole::None},
                                   {"BT_MACFiltering", "MAC Filtering...", ButtonRole::None},
                                   {}};
const ControlSpec kPortVlanControls[] = {
    {.name = "DefaultPortVLAN",
     .table = PortVlanInfoOIDs,
     .mode = devlib::CV_MODE_TABLE,
     .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES,
     .listName = "LV_DefaultPortVLAN",
     .statusName = "Default Port VLAN",
     .editors = kDefaultEditors,
     .buttons = kDefaultButtons,
     .countName = "ST_DefaultCount",
     .pageCaption = "Default Port-Based VLANs"},
    {.name = "PortVLAN",
     .table = PortVlanOIDs,
     .mode = devlib::CV_MODE_TABLE_LIMITED,
     .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_MODAL_LINKS | CV_FLAG_OWN_INSTANCE,
     .listName = "LV_PortVLAN",
     .statusName = "Port VLAN",
     .editors = kUserEditors,
     .buttons = kUserButtons,
     .stateRow = 4,
     .pageCaption = "User-Defined Port-Based VLANs"},
    {}};

} // namespace

TPortVLANForm::TPortVLANForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "PortVLANForm", sw)
{
    FormCreate();
}

void TPortVLANForm::FormCreate()
{
    // Both lists with their editors; the default page is read first.
    FormSpec spec{"Port-Based VLANs", 660, 600, kPortVlanControls, "Memo_PortVLAN"};
    // Held back so that the first read is the Refresh at the end, when the boxes and links exist.
    spec.readAtCreate = false;
    build(spec);
    DefaultPortVLAN = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("DefaultPortVLAN"));
    PortVLAN = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("PortVLAN"));
    auto* pages = qobject_cast<QTabWidget*>(Built.widget("PageControl"));

    // Box names count from 1 and the vectors from 0, so port 1 is CK_DefP1 and DefaultBoxes[0].
    // Both sets need a box for every number up to kPortCount.
    for (int n = 1; n <= kPortCount; ++n) {
        DefaultBoxes.push_back(qobject_cast<QCheckBox*>(Built.widget("CK_DefP" + std::to_string(n))));
        DefaultBoxes.back()->setEnabled(false);
        PortBoxes.push_back(qobject_cast<QCheckBox*>(Built.widget("CK_P" + std::to_string(n))));
    }
    // The selected VLAN's forwarding and filtering tables: from the default page without blocking
    // this form, from the user's page modally.
    AttachVlanTableLinks(
        this,
        {{DefaultPortVLAN, Built.widget("BT_DefaultForwarding"), Built.widget("BT_DefaultMACFiltering")},
         {PortVLAN, Built.widget("BT_Forwarding"), Built.widget("BT_MACFiltering")}},
        Switch);
    // The page in front is the one read next, so the form opens on the list being filled.
    pages->setCurrentIndex(0);
    DefaultPortVLAN->Refresh(1);
}

} // namespace vsm7421g
