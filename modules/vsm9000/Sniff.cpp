#include "Sniff.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/CvConvert.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <vector>

namespace vsm9000 {

using namespace devlib;
using namespace modules;

TSniffCtrl* SniffCtrl = nullptr;

namespace {

const OidLabel kMirrorStates[] = {{2, "disable"}, {3, "enable"}, {}};
const OidLabel kNoPorts[] = {{}};

} // namespace

// Every OID ends in the entry's instance 1: the group is read and written as it stands.
OidDescriptor ChassisMirrorOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.5.1.1.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.5.1.1.2.1", "Source Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.5.1.1.3.1", "Target Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.5.1.1.4.1", "State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kMirrorStates},
    {}};

namespace {

const EditorSpec kMirrorEditors[] = {{1, EditorKind::Combo, "Combo_SourcePort", "Source Port"},
                                     {2, EditorKind::Combo, "Combo_TargetPort", "Destination Port"},
                                     {3, EditorKind::Check, "CK_Status", "Mirroring Status"},
                                     {}};
const ButtonSpec kMirrorButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::Refresh}, {"BT_Set", "Set", ButtonRole::None}, {}};
const ControlSpec kMirrorControls[] = {{.name = "Mirror",
                                        .kind = ControlKind::Edits,
                                        .table = ChassisMirrorOIDs,
                                        .flags = CV_FLAG_CHUNKS,
                                        .statusName = "",
                                        .editors = kMirrorEditors,
                                        .buttons = kMirrorButtons},
                                       {}};
const FormSpec kMirrorSpec{
    .caption = "Port Mirroring", .width = 420, .height = 250, .controls = kMirrorControls, .readAtCreate = false};

// The options of a port list without its first entry ("All Port").
const OidLabel* portsOf(const CvOptionList& list)
{
    return list.Count() > 1 ? list.Entries() + 1 : kNoPorts;
}

// The trunk-free ports are read again, and the two port rows offer the ports of the main window's
// lists, before the form is built on them.
const FormSpec& prepared(TChassisWindow* chassis)
{
    chassis->BuildTrunkPortList();
    ChassisMirrorOIDs[1].labels = portsOf(chassis->PortOptions);
    ChassisMirrorOIDs[2].labels = portsOf(chassis->FreePortOptions);
    return kMirrorSpec;
}

// The option at `position` of a port list without its first entry.
const OidLabel* portAt(const OidLabel* ports, int position)
{
    if (position < 0)
        return nullptr;
    for (int i = 0; ports[i].label; ++i)
        if (i == position)
            return &ports[i];
    return nullptr;
}

// A port's speed class, read at its own place in the port list (0: no such port).
int32_t speedOf(const TChassisWindow* chassis, int32_t port)
{
    const OidLabel* ports = portsOf(chassis->PortOptions);
    const int k = CvOptionList::IndexOfValue(ports, port);
    return k >= 0 && k < chassis->PortCount && k < kMaxPorts ? chassis->PortSpeed[size_t(k)] : 0;
}

// The first port of `ports` with a known speed that is none of `taken`.
const OidLabel* sparePort(const TChassisWindow* chassis, const OidLabel* ports, const std::vector<int32_t>& taken)
{
    for (int i = 0; ports[i].label; ++i) {
        const int32_t speed = speedOf(chassis, ports[i].value);
        if (std::find(taken.begin(), taken.end(), ports[i].value) == taken.end() && (speed == 100 || speed == 1000))
            return &ports[i];
    }
    return nullptr;
}

} // namespace

TSniffCtrl::TSniffCtrl(QWidget*, TChassisWindow* chassis)
    : TSettingsForm("SniffCtrl", prepared(chassis), "Port Mirroring", plat::caHide), Chassis(chassis)
{
    SniffCtrl = this;
    FormCreate();
}

void TSniffCtrl::FormCreate()
{
    Control = dynamic_cast<CvSnmpSVIOIDsEditsControl*>(Built.control("Mirror"));
    Combo_SourcePort = qobject_cast<QComboBox*>(Widget("Combo_SourcePort"));
    Combo_TargetPort = qobject_cast<QComboBox*>(Widget("Combo_TargetPort"));
    onClick("BT_Set", [this] { BT_SetClick(); });
    // The answers counted under the buttons.
    QWidget* set = Widget("BT_Set");
    auto* count = new plat::StaticText(set->parentWidget());
    count->setObjectName("ST_Sample");
    count->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    count->setAlignment(Qt::AlignCenter);
    count->setGeometry(set->x(), set->geometry().bottom() + 12, set->width(), set->height());
    auto* sample = new QLabel("Sample", set->parentWidget());
    sample->setAlignment(Qt::AlignCenter);
    sample->setGeometry(count->x(), count->geometry().bottom() + 1, count->width(), 18);
    Built.widgets["ST_Sample"] = count;
    Control->SetStatusTarget("", Widget("Memo_Information"), count);
    Control->Refresh(1);
    Control->Wait(1, 0);
    if (const OidLabel* source = portAt(ChassisMirrorOIDs[1].labels, Combo_SourcePort->currentIndex()))
        InitialSource = source->value;
    if (const OidLabel* target = portAt(ChassisMirrorOIDs[2].labels, Combo_TargetPort->currentIndex()))
        InitialTarget = target->value;
}

void TSniffCtrl::BT_SetClick()
{
    if (Control->RefusedForFailedRead())
        return;
    const OidLabel* source = portAt(ChassisMirrorOIDs[1].labels, Combo_SourcePort->currentIndex());
    const OidLabel* target = portAt(ChassisMirrorOIDs[2].labels, Combo_TargetPort->currentIndex());
    // With nothing chosen in either list both texts are empty, the same port.
    if (Combo_SourcePort->currentText() == Combo_TargetPort->currentText()) {
        plat::ShowMessage("The destination port can't be the same as the source port!");
        return;
    }
    // An end that shows no port (its value answered in a type the list does not take, or none of
    // the ports it offers) has no bandwidth to compare and nothing to write: the refusal names it.
    std::vector<int> unknown;
    if (!source)
        unknown.push_back(1);
    if (!target)
        unknown.push_back(2);
    if (Control->RefuseWithout(unknown))
        return;
    if (speedOf(Chassis, source->value) > speedOf(Chassis, target->value)) {
        plat::ShowMessage("The destination port must have equal or higher bandwidth!");
        return;
    }
    // Both ends move to two spare ports first, the destination's among the trunk-free ports; with
    // fewer than two spares that step is left out. The spares and the pair are worked out from the
    // ports the two lists show, read or chosen: they hold whatever the record held for the rows.
    std::vector<int32_t> taken = {InitialSource, InitialTarget, source->value, target->value};
    const OidLabel* spareSource = sparePort(Chassis, ChassisMirrorOIDs[1].labels, taken);
    const OidLabel* spareTarget = nullptr;
    if (spareSource) {
        taken.push_back(spareSource->value);
        spareTarget = sparePort(Chassis, ChassisMirrorOIDs[2].labels, taken);
    }
    if (spareSource && spareTarget) {
        Control->SetComputed(1, spareSource->label, {});
        Control->SetComputed(2, spareTarget->label, {});
        Control->Apply(0, 0, 0);
        Control->Wait(1, 0);
    }
    Control->SetComputed(1, source->label, {});
    Control->SetComputed(2, target->label, {});
    Control->Apply(1, 1, 0);
}

} // namespace vsm9000
