/*
 * Shows the spanning tree's port table in a list and writes back the selected port's settings. The
 * form is described by constant tables, but the Port row's labels are filled in at run time from
 * the chassis window. TakeStpPortNames therefore runs before the form is built, before each
 * Refresh and before each Set. The OID table and the name list are shared by the whole program,
 * not held per form.
 */
#include "STPPortSet.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <plat/Dialogs.h>

#include <QLineEdit>

namespace vsm9000 {

using namespace devlib;
using modules::ButtonRole;
using modules::EditorKind;

TStpPort* StpPort = nullptr;

namespace {

// dot1dStpPortEnable: "disabled" first, so that a ticked box is "enabled".
const OidLabel kEnableLabels[] = {{2, "disabled"}, {1, "enabled"}, {}};

// The first number is a row of ChassisStpPortOIDs, not a position on the form: Cost is row 2 but
// is shown before Priority, row 1.
const modules::EditorSpec kStpPortEditors[] = {{0, EditorKind::Static, "ST_Port", "Port"},
                                               {2, EditorKind::Static, "ST_Cost", "Cost"},
                                               {1, EditorKind::Edit, "Edit_Priority", "Priority"},
                                               {3, EditorKind::Check, "CK_Status", "STP Status"},
                                               {}};
const modules::RuleSpec kStpPortRules[] = {{1, 3, 0, 255}, {}};
// Refresh has no built-in role because its handler must renew the port names before it reads.
const modules::ButtonSpec kStpPortButtons[] = {{"Refresh", "Refresh", ButtonRole::None},
                                               {"Set", "Set", ButtonRole::None},
                                               {"Button3", "Close", ButtonRole::Close},
                                               {}};
const modules::ControlSpec kStpPortControls[] = {
    {.name = "StpPortList",
     .table = ChassisStpPortOIDs,
     .mode = CV_MODE_TABLE,
     .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_SCALAR0,
     .listName = "LV_STPPort",
     .statusName = "",
     .editors = kStpPortEditors,
     .rules = kStpPortRules,
     .buttons = kStpPortButtons,
     .countName = "ST_Sample"},
    {}};
const modules::FormSpec kStpPortForm{"STP Port Control Table", 449, 340, kStpPortControls};

// The port names as the Port row's labels; a copy, so that a rebuild of the chassis view between
// two reads leaves the row's labels valid.
CvOptionList& portNames()
{
    // Static, so the entries that the OID table points to outlive any single form.
    static CvOptionList names;
    return names;
}

const modules::FormSpec& formWithPortNames(const TChassisWindow* chassis)
{
    // Called while the base class's arguments are evaluated, so the labels are in place before the
    // base builds the controls from the table.
    TakeStpPortNames(chassis);
    return kStpPortForm;
}

} // namespace

OidDescriptor ChassisStpPortOIDs[] = {
    {"1.3.6.1.2.1.17.2.15.1.1", "Port", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.2.1.17.2.15.1.2", "Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.15.1.5", "Cost", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.15.1.4", "State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnableLabels},
    {}};

void TakeStpPortNames(const TChassisWindow* chassis)
{
    // Without a chassis the Port row keeps the labels it had.
    if (!chassis)
        return;
    portNames().Assign(chassis->PortOptions);
    // The pointer is taken again after each Assign, since the list's contents have just been
    // replaced.
    ChassisStpPortOIDs[0].labels = portNames().Entries();
}

// The parameter is passed on rather than the member Chassis, which is not yet initialised when the
// base is constructed.
TStpPort::TStpPort(QWidget*, TChassisWindow* chassis)
    : modules::TSettingsForm("StpPort", formWithPortNames(chassis), "STP Port Control Table", plat::caHide),
      Chassis(chassis)
{
    StpPort = this;
    onClick("Refresh", [this] { RefreshClick(); });
    onClick("Set", [this] { SetClick(); });
}

TStpPort::~TStpPort()
{
    if (StpPort == this)
        StpPort = nullptr;
}

void TStpPort::RefreshClick()
{
    TakeStpPortNames(Chassis);
    Control("StpPortList")->Refresh(1);
}

void TStpPort::SetClick()
{
    if (Control("StpPortList")->RefusedForFailedRead())
        return;
    auto* priority = qobject_cast<QLineEdit*>(Widget("Edit_Priority"));
    // Only emptiness is checked here; the range 0 to 255 is stated in kStpPortRules.
    if (!priority || priority->text().isEmpty()) {
        plat::ShowMessage("Please Enter Priority!");
        return;
    }
    TakeStpPortNames(Chassis);
    Control("StpPortList")->Apply(1, 1, 0);
}

} // namespace vsm9000
