#include "Sniff.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/CvConvert.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <charconv>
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
    InitialSource = portOf(1, Combo_SourcePort).value_or(-1);
    InitialTarget = portOf(2, Combo_TargetPort).value_or(-1);
}

std::optional<int32_t> TSniffCtrl::portOf(int row, const QComboBox* list) const
{
    if (const OidLabel* port = portAt(ChassisMirrorOIDs[row].labels, list->currentIndex()))
        return port->value;
    // A list that shows none of its ports as the read left it shows a port it leaves out (the
    // destination may be a trunk member): the port as the agent answered it.
    const CvField& field = Control->Record().Field(row);
    if (!field.Known() || !Control->RowControls().Unchanged(row))
        return std::nullopt;
    const std::string& answered = field.exact.empty() ? field.value : field.exact;
    int32_t port = 0;
    const auto [end, error] = std::from_chars(answered.data(), answered.data() + answered.size(), port);
    if (error != std::errc() || end != answered.data() + answered.size())
        return std::nullopt;
    return port;
}

void TSniffCtrl::BT_SetClick()
{
    if (Control->RefusedForFailedRead())
        return;
    const std::optional<int32_t> source = portOf(1, Combo_SourcePort);
    const std::optional<int32_t> target = portOf(2, Combo_TargetPort);
    // With nothing chosen in either list both show the same: no port.
    if (source == target) {
        plat::ShowMessage("The destination port can't be the same as the source port!");
        return;
    }
    // An end that shows no port (its value answered in a type the list does not take, or nothing
    // chosen) has no bandwidth to compare and nothing to write: the refusal names it.
    std::vector<int> unknown;
    if (!source)
        unknown.push_back(1);
    if (!target)
        unknown.push_back(2);
    if (Control->RefuseWithout(unknown))
        return;
    if (speedOf(Chassis, *source) > speedOf(Chassis, *target)) {
        plat::ShowMessage("The destination port must have equal or higher bandwidth!");
        return;
    }
    // Both ends move to two spare ports first, the destination's among the trunk-free ports; with
    // fewer than two spares that step is left out. The spares are the step's alone: the record is
    // put back after it, and the last Set writes the pair as the lists show it, each end as read
    // or as chosen.
    std::vector<int32_t> taken = {InitialSource, InitialTarget, *source, *target};
    const OidLabel* spareSource = sparePort(Chassis, ChassisMirrorOIDs[1].labels, taken);
    const OidLabel* spareTarget = nullptr;
    if (spareSource) {
        taken.push_back(spareSource->value);
        spareTarget = sparePort(Chassis, ChassisMirrorOIDs[2].labels, taken);
    }
    if (spareSource && spareTarget) {
        const CvPageRecord::Kept shown = Control->Record().Keep();
        Control->SetComputed(1, spareSource->label, {});
        Control->SetComputed(2, spareTarget->label, {});
        Control->Apply(0, 0, 0);
        Control->Wait(1, 0);
        Control->Record().Restore(shown);
    }
    Control->Apply(1, 1, 0);
}

} // namespace vsm9000
