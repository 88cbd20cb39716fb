#include "Vlanmode.h"

#include "Tables.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vsm7421g {

using namespace modules;

TVLANModeForm* VLANModeForm = nullptr;

namespace {

constexpr int kRowManagementVlan = 2;
// Items of the restart mode box, in the order of the row's labels.
constexpr int kItem8021Q = 2;
constexpr int kItemPortBased = 3;

const EditorSpec kModeEditors[] = {{0, EditorKind::Static, "ST_CurrentVLANMode", "Current Mode"},
                                   {1, EditorKind::Combo, "CB_RestartVLANMode", "Restart Mode"},
                                   {2, EditorKind::Edit, "ED_ManagementVLANID", "Management VLAN ID"},
                                   {}};
const RuleSpec kModeRules[] = {{kRowManagementVlan, 4, 1, 4094}, {}};
const ButtonSpec kModeButtons[] = {{"BT_Set", "Set", ButtonRole::None}, {"BT_Close", "Close", ButtonRole::Close}, {}};
const ControlSpec kModeControls[] = {{.name = "VlanMode",
                                      .kind = ControlKind::Edits,
                                      .table = VlanModeOIDs,
                                      .flags = devlib::CV_FLAG_SCALAR0,
                                      .statusName = "Mode",
                                      .editors = kModeEditors,
                                      .rules = kModeRules,
                                      .buttons = kModeButtons},
                                     {}};

FormSpec vlanModeSpec()
{
    FormSpec spec{"Mode Setting", 470, 210, kModeControls, "Memo_VLANMode"};
    spec.readAtCreate = false;
    return spec;
}

} // namespace

TVLANModeForm::TVLANModeForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "VLANModeForm", sw)
{
    FormCreate();
}

void TVLANModeForm::FormCreate()
{
    // 1. The control, read once.
    build(vlanModeSpec());
    VlanMode = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(Built.control("VlanMode"));
    CB_RestartVLANMode = qobject_cast<QComboBox*>(Built.widget("CB_RestartVLANMode"));
    ED_ManagementVLANID = qobject_cast<QLineEdit*>(Built.widget("ED_ManagementVLANID"));
    QObject::connect(qobject_cast<QPushButton*>(Built.widget("BT_Set")), &QPushButton::clicked, this,
                     [this] { BT_SetClick(); });
    VlanMode->Refresh(1);
    VlanMode->Wait(1, 0);
    // 2. The main window's menus follow what was just read.
    if (Switch)
        Switch->UpdateVlanMenus(false);
    // 3. The VLAN ID edit follows the restart mode.
    CB_RestartVLANModeChange();
    QObject::connect(CB_RestartVLANMode, &QComboBox::currentIndexChanged, this, [this] { CB_RestartVLANModeChange(); });
}

void TVLANModeForm::CB_RestartVLANModeChange()
{
    const int item = CB_RestartVLANMode->currentIndex();
    if (item == kItem8021Q) {
        ED_ManagementVLANID->setEnabled(true);
        VlanMode->Rules().SetLimits(ED_ManagementVLANID, 1, 4094, 4);
    } else if (item == kItemPortBased) {
        ED_ManagementVLANID->setEnabled(true);
        VlanMode->Rules().SetLimits(ED_ManagementVLANID, 1, 12, 2);
    } else {
        ED_ManagementVLANID->setEnabled(false);
    }
}

void TVLANModeForm::BT_SetClick()
{
    if (!VlanMode->Idle())
        return;
    // The restart mode and the management VLAN in one Set. A refused Set says so in the memo and
    // the switch does not restart, so nothing is waited for.
    VlanMode->Apply(1, 0, 0);
    VlanMode->Wait(1, 0);
    if (VlanMode->LastResult().status != 0)
        return;
    // The switch restarts: its silence while it does is no failure worth a line.
    VlanMode->SetFlags(devlib::CV_FLAG_QUIET_FAIL);
    VlanMode->ShowWaitDialog("Rebooting system", "Rebooting system,please waiting...", 1, 2000, 60, 250);
    VlanMode->ClearFlags(devlib::CV_FLAG_QUIET_FAIL);
    if (!Switch)
        return;
    devlib::SetSessionAgent(Switch->AgentAddress);
    Switch->ShowTitle();
    Switch->UpdateVlanMenus(true);
}

void TVLANModeForm::BT_CloseClick()
{
    closeForm();
}

} // namespace vsm7421g
