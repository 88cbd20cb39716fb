/*
 * Builds one edits control over ChassisVlanModeOIDs and drives a chassis restart from it.
 * FormCreate and SetClick read through that control and wait, so that ShowManagementVlan judges
 * fresh text. SetClick runs its writes strictly in turn through applyStep, using the main window's
 * SaveControl and ResetControl for the last two, and then brings the session, title and menus up
 * to date.
 */
#include "VlanMode.h"

#include "ChassisTables.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/MessageWindow.h>

#include <QComboBox>

namespace vsm9000 {

using namespace modules;
using devlib::CvSnmpOIDsControl;
using devlib::CvSnmpOIDsVisualControl;

TVLAN_Setting* VLAN_Setting = nullptr;

namespace {

constexpr uint64_t kRestartPauseMs = 3000;
constexpr uint32_t kWaitTickMs = 2000;
constexpr uint32_t kWaitTicks = 120;
constexpr int kWaitBarWidth = 200;

// The leading number is the entry of ChassisVlanModeOIDs that the editor shows; SetClick reads
// entry 1, the current mode, directly, so the two must stay in step.
const EditorSpec kVlanModeEditors[] = {
    {0, EditorKind::Static, "Edit_SnmpPort", "Management ID", false, "StaticText4"},
    {1, EditorKind::Static, "Edit_CurrentMode", "Current Mode", false, "StaticText1"},
    {2, EditorKind::Combo, "Combo_RestartMode", "Restart Mode", false, "StaticText2"},
    {}};
const ButtonSpec kVlanModeButtons[] = {{"Set", "Set", ButtonRole::None}, {"Button1", "Close", ButtonRole::Close}, {}};
const ControlSpec kVlanModeControls[] = {
    {.name = "VlanMode",
     .kind = ControlKind::Edits,
     .table = ChassisVlanModeOIDs,
     .flags = devlib::CV_FLAG_ALLOID | devlib::CV_FLAG_SCALAR0 | devlib::CV_FLAG_OKBOX,
     .statusName = "",
     .editors = kVlanModeEditors,
     .buttons = kVlanModeButtons},
    {}};

// Processes window messages for `ms` milliseconds of the system tick count.
void pause(uint64_t ms)
{
    // The end is fixed once and each pass hands over only the time left: with 3000 ms from tick
    // 10000, a return at 11200 leaves 1800. The loop test keeps the unsigned subtraction from
    // wrapping.
    const uint64_t until = plat::tickCount64() + ms;
    for (uint64_t now = plat::tickCount64(); now < until; now = plat::tickCount64())
        devlib::CvProcessMessages(uint32_t(until - now));
}

} // namespace

TVLAN_Setting::TVLAN_Setting(QWidget* owner, TChassisWindow* chassis) : TChassisForm(owner, "VLAN_Setting", chassis)
{
    FormCreate();
}

void TVLAN_Setting::FormCreate()
{
    FormSpec spec{"VLAN_Setting", 430, 190, kVlanModeControls};
    // FormCreate does the first read itself, once the widget pointers are set, because
    // ShowManagementVlan needs the answer.
    spec.readAtCreate = false;
    build(spec);
    VlanMode = control<devlib::CvSnmpSVIOIDsEditsControl>("VlanMode");
    Edit_SnmpPort = widget<plat::StaticText>("Edit_SnmpPort");
    Edit_CurrentMode = widget<plat::StaticText>("Edit_CurrentMode");
    Combo_RestartMode = widget<QComboBox>("Combo_RestartMode");
    onClick("Set", [this] { SetClick(); });
    VlanMode->Refresh(1);
    VlanMode->Wait(1, 0);
    ShowManagementVlan();
}

// Only the two listed modes hide the field and its label; an empty text, as before a successful
// read, leaves both shown.
void TVLAN_Setting::ShowManagementVlan()
{
    const std::string mode = Edit_CurrentMode->text().toStdString();
    const bool shown = mode != "Disable" && mode != "MAC-base";
    Edit_SnmpPort->setVisible(shown);
    if (QWidget* label = Built.widget("StaticText4"))
        label->setVisible(shown);
}

bool TVLAN_Setting::applyStep(CvSnmpOIDsControl* control)
{
    control->Apply(1, 0, 0);
    control->Wait(1, 0);
    return control->LastResult().status == 0;
}

void TVLAN_Setting::SetClick()
{
    // No restart mode chosen (the first read failed) changes nothing either.
    const std::string chosen = Combo_RestartMode->currentText().toStdString();
    // The choice is compared with the current mode, not with an earlier restart mode.
    if (chosen.empty() || chosen == devlib::RowValue(ChassisVlanModeOIDs[1])) {
        plat::ShowMessage("You didn't change VLAN mode !");
        return;
    }
    if (plat::messageBox("Are you sure?", "Resetting Device", plat::MsgIcon::Information, plat::MsgButtons::OkCancel) !=
        plat::mrOk)
        return;
    // Each step waits for the previous one; the first that fails ends the change (the restart mode
    // says so in the memo; the main window's save and reset report nothing). A chassis whose mode
    // was not written is neither saved nor restarted.
    if (!applyStep(VlanMode) || !Chassis)
        return;
    // The new mode has to be saved before the cold start, and the pause between them keeps
    // handling window messages.
    Chassis->SaveControl->SetCommand(0, "1");
    if (!applyStep(Chassis->SaveControl))
        return;
    pause(kRestartPauseMs);
    Chassis->ResetControl->SetCommand(0, "cold-start");
    if (!applyStep(Chassis->ResetControl))
        return;
    VlanMode->ShowWaitDialog("Rebooting system", "Rebooting system,please waiting...", 1, kWaitTickMs, kWaitTicks,
                             kWaitBarWidth);
    // Read again after the restart, since the values on the form date from before it.
    VlanMode->Refresh(1);
    VlanMode->Wait(1, 0);
    if (!Chassis)
        return;
    devlib::SetSessionAgent(Chassis->AgentAddress);
    Chassis->ShowTitle();
    Chassis->UpdateVlanMenus();
    VlanMode->Refresh(1);
    VlanMode->Wait(1, 0);
    ShowManagementVlan();
}

} // namespace vsm9000
