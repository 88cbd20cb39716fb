#include "StaticForward.h"

#include "Q802Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Dialogs.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace vsm9000 {

using namespace modules;

TStatic_Forward* Static_Forward = nullptr;

namespace {

constexpr int kRowForwardVlanId = 0;
constexpr int kRowForwardState = 4;

const EditorSpec kStaticForwardEditors[] = {{0, EditorKind::Edit, "Edit_VID", "VLAN ID"},
                                            {1, EditorKind::Edit, "Edit_MAC", "MAC Address"},
                                            {3, EditorKind::Check, "CK_IGMPSnoop", "IGMP Snooping"},
                                            {2, EditorKind::ChassisGrid, "Grid"},
                                            {}};
} // namespace

TStatic_Forward::TStatic_Forward(QWidget* owner, TChassisWindow* chassis)
    : TChassisForm(owner, "Static_Forward", chassis)
{
    FormCreate();
}

void TStatic_Forward::FormCreate()
{
    const ControlSpec controls[] = {VlanMacEntries("Forwards", ChassisStaticForwardingOIDs, "StaticForwardListView",
                                                   kStaticForwardEditors,
                                                   devlib::CV_FLAG_SIZE_CAPTIONS | devlib::CV_FLAG_SIZE_VALUES |
                                                       devlib::CV_FLAG_SCALAR0 | devlib::CV_FLAG_OWN_INSTANCE),
                                    {}};
    FormSpec spec{"Static Forwarding Table", 671, 547, controls};
    spec.readAtCreate = false;
    build(spec);
    Forwards = control<devlib::CvSnmpOIDsListviewControl>("Forwards");
    Edit_VID = widget<QLineEdit>("Edit_VID");
    Edit_MAC = widget<QLineEdit>("Edit_MAC");
    CK_IGMPSnoop = widget<QCheckBox>("CK_IGMPSnoop");
    // The note beside the box's caption.
    CK_IGMPSnoop->resize(CK_IGMPSnoop->sizeHint().width(), CK_IGMPSnoop->height());
    auto* note = new QLabel("(Just for multicast)", CK_IGMPSnoop->parentWidget());
    note->move(CK_IGMPSnoop->geometry().right() + 12, CK_IGMPSnoop->y() + 2);
    note->adjustSize();
    FollowVlanMode(Forwards, kRowForwardVlanId, Edit_VID, nullptr, FixedVlanId::ReadOnly);
    onClick("Set", [this] { SetClick(); });
    onClick("Remove", [this] { RemoveClick(); });
    Forwards->Refresh(1);
}

void TStatic_Forward::SetClick()
{
    if (Forwards->RefusedForFailedRead())
        return;
    // An entry's instance is its VLAN ID and MAC address; without either there is none to write.
    if (Edit_VID->text().isEmpty() || Edit_MAC->text().isEmpty()) {
        plat::ShowMessage("Please Enter VID or MAC Address!");
        return;
    }
    // Port map, IGMP snooping and the state "valid" in one Set, then a new walk.
    ApplyEntryState(Forwards, kRowForwardState, true);
}

void TStatic_Forward::RemoveClick()
{
    // First the entry without IGMP snooping, in the state it was read in, then "invalid".
    CK_IGMPSnoop->setChecked(false);
    Forwards->SetCommandOf(CK_IGMPSnoop);
    KeepEntryState(Forwards, kRowForwardState);
    Forwards->Apply(1, 0, 0);
    Forwards->Wait(1, 0);
    ApplyEntryState(Forwards, kRowForwardState, false);
}

} // namespace vsm9000
