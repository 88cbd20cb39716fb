/*
 * Edits the bridge-wide spanning tree parameters as one group of five values and sends them with a
 * single Apply. Constant tables tie each editor to a row of ChassisStpBridgeOIDs, with its limits
 * and, for the three times, a conversion between the switch's unit and seconds. BT_SetClick checks
 * the four text fields before anything is sent; the state combo needs no such check. Row numbers
 * link all these tables, so a row that moves must move in each of them.
 */
#include "STPSet.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/Dialogs.h>

#include <QLineEdit>

#include <iterator>

namespace vsm9000 {

using namespace devlib;
using modules::ButtonRole;
using modules::EditorKind;

TSTP_Setting* STP_Setting = nullptr;

namespace {

const OidLabel kStpBridgeStateLabels[] = {{2, "disabled"}, {3, "enabled"}, {}};

const modules::EditorSpec kStpBridgeEditors[] = {
    {0, EditorKind::Combo, "Combo_STPState", "Spanning Tree Protocol"},
    {1, EditorKind::Edit, "Edit_MaxAge", "Max Age(6-40 Sec)"},
    {2, EditorKind::Edit, "Edit_HelloTime", "Hello Time(1-10sec)"},
    {3, EditorKind::Edit, "Edit_ForwardDelay", "Forward Delay(4-30sec)"},
    {4, EditorKind::Edit, "Edit_BridgePriority", "Bridge Priority(0-65535)"},
    {}};
// The limits are in the units shown, as the captions give them: Max Age is checked as 6 to 40
// seconds, not 600 to 4000.
const modules::RuleSpec kStpBridgeRules[] = {{1, 2, 6, 40}, {2, 2, 1, 10}, {3, 2, 4, 30}, {4, 5, 0, 65535}, {}};
// The switch holds the times in hundredths of a second.
const modules::ExpressionSpec kExpressions[] = {
    {1, "$1/100", "$1*100"}, {2, "$2/100", "$2*100"}, {3, "$3/100", "$3*100"}, {}};
const modules::ButtonSpec kStpBridgeButtons[] = {
    {"BT_Set", "Set", ButtonRole::None}, {"Button3", "Close", ButtonRole::Close}, {}};
const modules::ControlSpec kStpBridgeControls[] = {{.name = "StpBridge",
                                                    .kind = modules::ControlKind::Edits,
                                                    .table = ChassisStpBridgeOIDs,
                                                    .flags = CV_FLAG_ALLOID | CV_FLAG_SCALAR0 | CV_FLAG_OKBOX,
                                                    .statusName = "",
                                                    .editors = kStpBridgeEditors,
                                                    .rules = kStpBridgeRules,
                                                    .buttons = kStpBridgeButtons,
                                                    .expressions = kExpressions},
                                                   {}};
const modules::FormSpec kStpBridgeForm{"STP Parameter Settings", 375, 223, kStpBridgeControls};

// In row order from row 1, since BT_SetClick checks entry i against row i + 1; row 0 is the combo.
const char* const kTimeEdits[] = {"Edit_MaxAge", "Edit_HelloTime", "Edit_ForwardDelay", "Edit_BridgePriority"};

} // namespace

OidDescriptor ChassisStpBridgeOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.1.1.1", "STP State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kStpBridgeStateLabels},
    {"1.3.6.1.2.1.17.2.12", "Max Age", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.13", "Hello Time", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.14", "Forward Delay", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.2", "STP Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {}};

TSTP_Setting::TSTP_Setting(QWidget*)
    : modules::TSettingsForm("STP_Setting", kStpBridgeForm, "STP Parameter Settings", plat::caHide)
{
    STP_Setting = this;
    setBorderStyle(plat::bsDialog);
    onClick("BT_Set", [this] { BT_SetClick(); });
}

TSTP_Setting::~TSTP_Setting()
{
    if (STP_Setting == this)
        STP_Setting = nullptr;
}

void TSTP_Setting::BT_SetClick()
{
    // An edit the user emptied is refused; one that is empty because its value was never read
    // whole is left out of the Set (and named after it).
    auto* control = static_cast<CvSnmpSVIOIDsEditsControl*>(Control("StpBridge"));
    if (control->RefusedForFailedRead())
        return;
    for (int i = 0; i < int(std::size(kTimeEdits)); ++i) {
        auto* edit = qobject_cast<QLineEdit*>(Widget(kTimeEdits[i]));
        // A field counts as unknown only if it was neither read nor typed in. A Max Age read as 20
        // and then cleared is refused; one that was never read and never touched passes; one typed
        // into and emptied again is refused.
        const bool unknown = !control->Record().Field(i + 1).Known() && !control->Typed(i + 1);
        if (!edit || (edit->text().isEmpty() && !unknown)) {
            plat::ShowMessage("Don't leave empty in the blocks !");
            return;
        }
    }
    control->Apply(1, 0, 0);
}

} // namespace vsm9000
