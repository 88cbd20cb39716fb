/*
 * Shows the port table in a list and links its selected row to the port control form. The
 * constructor builds that form first, then the list, then the link between them, and finally sets
 * the row filter and starts the first read. OpenPortConfigForm wraps the whole life of the form
 * around one modal showing.
 */
#include "Portconfig.h"

#include "Portctrl.h"
#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/vsm7421g/logic/SwitchLogic.h>
#include <plat/Controls.h>

#include <QPushButton>

namespace vsm7421g {

using namespace modules;

TPortConfigForm* PortConfigForm = nullptr;

namespace {

const ButtonSpec kPortConfigButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::None}, {"BT_Control", "Control...", ButtonRole::None}, {}};

const ControlSpec kPortConfigControls[] = {
    {"PortInfo", ControlKind::Listview, PortTableOIDs, devlib::CV_MODE_TABLE, 0, 2,
     devlib::CV_FLAG_SIZE_CAPTIONS | devlib::CV_FLAG_SIZE_VALUES | devlib::CV_FLAG_MODAL_LINKS, "LV_PortInfo",
     "Port Information", nullptr, nullptr, kPortConfigButtons},
    {}};

FormSpec portConfigSpec()
{
    FormSpec spec{"Port Configuration", 640, 460, kPortConfigControls, "Memo_PortConfig"};
    // FormCreate starts the first read itself, once the row filter is in place.
    spec.readAtCreate = false;
    return spec;
}

} // namespace

TPortConfigForm::TPortConfigForm(QWidget* owner, const TPortButton* pressedPort) : plat::Form(owner)
{
    setObjectName("PortConfigForm");
    PortConfigForm = this;
    FormCreate(pressedPort);
}

TPortConfigForm::~TPortConfigForm()
{
    if (PortConfigForm == this)
        PortConfigForm = nullptr;
}

void TPortConfigForm::FormCreate(const TPortButton* pressedPort)
{
    // 1. The port control form, built once, shown by the link on each click.
    PortControl = new TPortControlForm(this);
    // 2. The list.
    Built = BuildForm(this, portConfigSpec());
    // PortInfo is looked up by the name given in kPortConfigControls, so the two strings must stay
    // equal.
    PortInfo = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("PortInfo"));
    // 3. "Control..." opens the selected row's port.
    PortInfo->AttachLink(0, 2, "", PortControl->PortControl, PortControl, 1, Built.widget("BT_Control"), "0,1",
                         {PortControl->ST_ModuleNo, PortControl->ST_PortNo});
    // 4. Only the port selected on the panel.
    std::string filter;
    // Column 0 holds the module and column 1 the port, so Tag 5 gives a filter ending in "&1=5".
    // The module goes in as its label, not as the plain number. Without a port the filter stays
    // empty and every port is listed.
    if (const TPortButton* port = pressedPort)
        filter = "0=" + ModuleLabel(port->GroupIndex) + "&1=" + std::to_string(port->Tag);
    PortInfo->SetRowFilter(filter);
    QObject::connect(qobject_cast<QPushButton*>(Built.widget("BT_Refresh")), &QPushButton::clicked, this,
                     [this] { BT_RefreshClick(); });
    // 5. The first read.
    PortInfo->Refresh(1);
}

void TPortConfigForm::BT_RefreshClick()
{
    PortInfo->Refresh(1);
}

// showModal returns when the form closes, so the port button is used only while the form is being
// created.
void OpenPortConfigForm(const TPortButton* pressedPort)
{
    auto* form = new TPortConfigForm(nullptr, pressedPort);
    form->showModal();
    delete form;
}

} // namespace vsm7421g
