/*
 * Shows a list of trap receivers with editors for one entry, and owns a second form for the trap
 * enables. Adding and removing share one path: the status check box is set by code, handed to the
 * control as the command, and written with the row through Apply. The enable form reuses the
 * descriptor table of the system configuration form and is created and deleted together with the
 * receiver form.
 */
#include "Trapmanager.h"

#include "FormConventions.h"
#include "Systemconfig.h"

#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsControl.h>
#include <modules/common/SystemEditors.h>
#include <plat/Dialogs.h>

#include <QCheckBox>

namespace vsm9000 {

using namespace devlib;
using namespace modules;

TTrap_Receiver* Trap_Receiver = nullptr;
// Points to the form owned by Trap_Receiver and is not a second owner.
TTrap_Set* Trap_Set = nullptr;

namespace {
const OidLabel kReceiverStates[] = {{2, "disable"}, {3, "enable"}, {}};
} // namespace

// Rows are used by number: 0 is the address, 1 the community and 2 the state. The editors, the
// rule and the "0" tests in SetClick all rely on this order.
OidDescriptor ChassisTrapReceiverOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.3.9.1.1", "IP Address", CV_TYPE_IPADDRESS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.3.9.1.2", "Community String", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.9.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kReceiverStates},
    {}};

namespace {

// Passed as maxRows together with CV_MODE_TABLE_LIMITED, which caps the table.
constexpr uint32_t kMaxReceivers = 4;

const EditorSpec kReceiverEditors[] = {{0, EditorKind::IpEdits, "Edit_IP", "IP Address"},
                                       {1, EditorKind::Edit, "Edit_CmmStr", "Community String"},
                                       {2, EditorKind::Check, "CK_Status", "Status", true},
                                       {}};
const RuleSpec kReceiverRules[] = {{0, 3, 0, 255}, {}};
// Buttons with the role None get their handlers in the form's constructor, under the names given
// here.
const ButtonSpec kReceiverButtons[] = {{"Refresh", "Refresh", ButtonRole::Refresh},
                                       {"Set", "Add/Modify", ButtonRole::None},
                                       {"Remove", "Remove", ButtonRole::None},
                                       {"TrapSet", "Trap Set", ButtonRole::None},
                                       {}};
const ControlSpec kReceiverControls[] = {{.name = "Receivers",
                                          .table = ChassisTrapReceiverOIDs,
                                          .mode = CV_MODE_TABLE_LIMITED,
                                          .maxRows = kMaxReceivers,
                                          .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_OWN_INSTANCE,
                                          .listName = "TrapListView",
                                          .statusName = "",
                                          .editors = kReceiverEditors,
                                          .rules = kReceiverRules,
                                          .buttons = kReceiverButtons,
                                          .countName = "ST_Sample"},
                                         {}};
const FormSpec kReceiverSpec{
    .caption = "Trap Receivers Table", .width = 520, .height = 360, .controls = kReceiverControls};

const ButtonSpec kTrapButtons[] = {{"Set", "Set", ButtonRole::Set}, {}};
const ControlSpec kTrapControls[] = {{.name = "Traps",
                                      .kind = ControlKind::Edits,
                                      .table = ChassisTrapEnableOIDs,
                                      .flags = CV_FLAG_SCALAR0,
                                      .statusName = "Traps",
                                      .editors = kTrapEnableEditors,
                                      .buttons = kTrapButtons},
                                     {}};
const FormSpec kTrapSpec{.caption = "Trap Set", .width = 360, .height = 260, .controls = kTrapControls};

} // namespace

TTrap_Set::TTrap_Set(QWidget*) : TSettingsForm("Trap_Set", kTrapSpec, "Trap Set", plat::caHide) {}

TTrap_Receiver::TTrap_Receiver(QWidget*)
    : TSettingsForm("Trap_Receiver", kReceiverSpec, "Trap Receivers Table", plat::caHide)
{
    Trap_Receiver = this;
    // The trap enable form lives with this one and reads the enables at once.
    TrapSetForm = new TTrap_Set(this);
    Trap_Set = TrapSetForm;
    // Starts checked so that a newly typed receiver begins as enabled.
    if (auto* status = qobject_cast<QCheckBox*>(Widget("CK_Status")))
        status->setChecked(true);
    onClick("Set", [this] { SetClick(); });
    onClick("Remove", [this] { RemoveClick(); });
    onClick("TrapSet", [this] { TrapSetClick(); });
}

TTrap_Receiver::~TTrap_Receiver()
{
    // The global is cleared only while it still points to this form's own child, so a pointer set
    // by a later form survives.
    if (Trap_Set == TrapSetForm)
        Trap_Set = nullptr;
    // Deleted by hand because TTrap_Set ignores the owner passed to it.
    delete TrapSetForm;
}

// Serves both adding and changing. A failed read or an empty address part stops it before anything
// is changed.
void TTrap_Receiver::SetClick()
{
    if (Control("Receivers")->RefusedForFailedRead())
        return;
    if (AnyEditEmpty(Built, AddressEdits("Edit_IP"))) {
        plat::ShowMessage("Please Enter IP Address !");
        return;
    }
    // The box is set before SetCommandOf so that the command carries the enabled state, whatever
    // the user had left there.
    qobject_cast<QCheckBox*>(Widget("CK_Status"))->setChecked(true);
    Control("Receivers")->SetCommandOf(Widget("CK_Status"));
    // A receiver whose address or community reads "0" is not written.
    if (RowValue(ChassisTrapReceiverOIDs[0]) != "0" && RowValue(ChassisTrapReceiverOIDs[1]) != "0")
        Control("Receivers")->Apply(1, 1, 0);
}

// Removes by writing the state "disable" (2) through the same Apply call as SetClick; no separate
// delete request is sent.
void TTrap_Receiver::RemoveClick()
{
    qobject_cast<QCheckBox*>(Widget("CK_Status"))->setChecked(false);
    Control("Receivers")->SetCommandOf(Widget("CK_Status"));
    Control("Receivers")->Apply(1, 1, 0);
}

void TTrap_Receiver::TrapSetClick()
{
    // Modal, so the receiver form cannot be used until the trap form closes. Closing hides it, and
    // the same object is shown next time.
    TrapSetForm->showModal();
}

} // namespace vsm9000
