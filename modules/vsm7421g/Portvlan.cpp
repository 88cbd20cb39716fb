#include "Portvlan.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include <CvSnmpOIDsListviewControl.h>

#include "VlanForms.h"
#include "VlanTables.h"

namespace vsm7421g {

using namespace modules;
using devlib::CV_FLAG_MODAL_LINKS;
using devlib::CV_FLAG_SIZE_CAPTIONS;
using devlib::CV_FLAG_SIZE_VALUES;

TPortVLANForm* PortVLANForm = nullptr;

namespace {

const ButtonSpec kDefaultButtons[] = {{"BT_DefaultRefresh", "Refresh", ButtonRole::Refresh},
                                      {"BT_DefaultForwarding", "Forwarding...", ButtonRole::None},
                                      {"BT_DefaultMACFiltering", "MAC Filtering...", ButtonRole::None},
                                      {}};
const EditorSpec kUserEditors[] = {{0, EditorKind::Edit, "ED_VLANID", "VLAN ID"},
                                   {1, EditorKind::Edit, "ED_Description", "Description"},
                                   {4, EditorKind::Check, "CK_State", nullptr, true},
                                   {}};
const ButtonSpec kUserButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                   {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                   {"BT_Delete", "Delete", ButtonRole::Delete},
                                   {"BT_Forwarding", "Forwarding...", ButtonRole::None},
                                   {"BT_MACFiltering", "MAC Filtering...", ButtonRole::None},
                                   {}};
const ControlSpec kControls[] = {{"DefaultPortVLAN", ControlKind::Listview, PortVlanInfoOIDs, devlib::CV_MODE_TABLE, 0,
                                  1, CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES, "LV_DefaultPortVLAN",
                                  "Default Port VLAN", nullptr, nullptr, kDefaultButtons},
                                 {"PortVLAN", ControlKind::Listview, PortVlanOIDs, devlib::CV_MODE_TABLE_LIMITED, 0, 1,
                                  CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_MODAL_LINKS, "LV_PortVLAN",
                                  "Port VLAN", kUserEditors, nullptr, kUserButtons, 4},
                                 {}};

} // namespace

TPortVLANForm::TPortVLANForm(QWidget* owner) : plat::Form(owner)
{
    setObjectName("PortVLANForm");
    setBorderStyle(plat::bsDialog);
    PortVLANForm = this;
    FormCreate();
}

TPortVLANForm::~TPortVLANForm()
{
    if (PortVLANForm == this)
        PortVLANForm = nullptr;
}

void TPortVLANForm::FormCreate()
{
    // Both lists with their editors; the default page is read first.
    FormSpec spec{"Port-Based VLANs", 660, 560, kControls, "Memo_PortVLAN"};
    spec.readAtCreate = false;
    Built = BuildForm(this, spec);
    DefaultPortVLAN = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("DefaultPortVLAN"));
    PortVLAN = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("PortVLAN"));
    auto* pages = qobject_cast<QTabWidget*>(Built.widget("PageControl"));
    pages->setTabText(0, "Default Port-Based VLANs");
    pages->setTabText(1, "User-Defined Port-Based VLANs");

    // The port sets under each list; the counters under their own names.
    struct Page {
        const char* list;
        const char* prefix;
        const char* counter;
        devlib::CvSnmpOIDsListviewControl* control;
        std::vector<QCheckBox*>* boxes;
    };
    const Page built[] = {{"LV_DefaultPortVLAN", "CK_Def", "ST_DefaultCount", DefaultPortVLAN, &DefaultBoxes},
                          {"LV_PortVLAN", "CK_", "ST_Count", PortVLAN, &PortBoxes}};
    for (const Page& p : built) {
        QWidget* list = Built.widget(p.list);
        QWidget* page = list->parentWidget();
        const int y = MakeRoomUnderEditors(page, list, PortMapBoxesHeight() + 4);
        *p.boxes = CreatePortMapBoxes(page, p.prefix, 8, y);
        for (QCheckBox* box : *p.boxes)
            Built.widgets[box->objectName().toStdString()] = box;
        BindPortMap(p.control, 2, *p.boxes);
        if (auto* count = page->findChild<QLabel*>("ST_Count", Qt::FindDirectChildrenOnly)) {
            count->setObjectName(p.counter);
            Built.widgets[p.counter] = count;
        }
    }
    // The default VLANs' port sets are shown, never edited.
    for (QCheckBox* box : DefaultBoxes)
        box->setEnabled(false);
    // The selected VLAN's forwarding and filtering tables: from the default page without blocking
    // this form, from the user's page modally.
    AttachVlanTableLinks(
        this, {{DefaultPortVLAN, Built.widget("BT_DefaultForwarding"), Built.widget("BT_DefaultMACFiltering")},
               {PortVLAN, Built.widget("BT_Forwarding"), Built.widget("BT_MACFiltering")}});
    pages->setCurrentIndex(0);
    DefaultPortVLAN->Refresh(1);
}

} // namespace vsm7421g
