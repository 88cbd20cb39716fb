#include "Trunkingconfig.h"

#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/vsm7421g/logic/MirrorLogic.h>

#include <QComboBox>

namespace vsm7421g {

using namespace modules;
using namespace devlib;

TTrunkingConfigForm* TrunkingConfigForm = nullptr;
TMirroringConfigForm* MirroringConfigForm = nullptr;

namespace {

constexpr int kRowSource = 1;
constexpr int kRowDestination = 2;

const EditorSpec kTrunkEditors[] = {{1, EditorKind::Edit, "ED_GroupName", "Group Name"},
                                    {2, EditorKind::Static, "ST_Module", "Module"},
                                    {3, EditorKind::Static, "ST_MasterPort", "Master Port"},
                                    {4, EditorKind::Edit, "ED_NumberOfPorts", "Member of Ports"},
                                    {5, EditorKind::Combo, "CB_Status", "Status"},
                                    {}};
const RuleSpec kTrunkRules[] = {{1, 8}, {4, 1, 0, 9}, {}};
const ButtonSpec kTrunkButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::Refresh}, {"BT_Set", "Set", ButtonRole::Set}, {}};
// clang-format off
const ControlSpec kTrunkControls[] = {{.name = "Trunking", .table = TrunkOIDs, .mode = devlib::CV_MODE_TABLE,
                                       .flags = kListFlags, .listName = "LV_TrunkingConfig", .statusName = "Trunking",
                                       .editors = kTrunkEditors, .rules = kTrunkRules, .buttons = kTrunkButtons},
                                      {}};
// clang-format on

const EditorSpec kMirrorEditors[] = {{1, EditorKind::Combo, "CB_SourcePort", "Source Port"},
                                     {2, EditorKind::Combo, "CB_DestinationPort", "Destination Port"},
                                     {3, EditorKind::Combo, "CB_Status", "Status"},
                                     {}};
const ButtonSpec kMirrorButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::Refresh}, {"BT_Set", "Set", ButtonRole::None}, {}};
// One Set per row, in row order: source, destination, status.
// clang-format off
const ControlSpec kMirrorControls[] = {
    {.name = "Mirroring", .table = MirrorOIDs, .mode = devlib::CV_MODE_TABLE,
     .flags = kListFlags | devlib::CV_FLAG_CHUNKS, .listName = "LV_MirroringConfig", .statusName = "Mirroring",
     .editors = kMirrorEditors, .buttons = kMirrorButtons},
    {}};
// clang-format on

const OidLabel kMirrorStateLabels[] = {{2, "disable"}, {3, "enable"}, {}};

} // namespace

OidDescriptor TrunkOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.6.1.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.6.1.1.2", "Group Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.24.6.1.1.3", "Module", CV_TYPE_INTEGER, CV_ACCESS_READ, kModuleLabels},
    {"1.3.6.1.4.1.32473.11.24.6.1.1.4", "Master Port", CV_TYPE_INTEGER, CV_ACCESS_READ},
    // Named in status lines as its editor's label says.
    {.oid = "1.3.6.1.4.1.32473.11.24.6.1.1.5",
     .name = "Number of Ports",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .label = "Member of Ports"},
    {"1.3.6.1.4.1.32473.11.24.6.1.1.6", "Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {}};

// The port columns' labels are the main window's port choices, given when the form is built.
OidDescriptor MirrorOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.7.1.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.7.1.1.2", "Source Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.24.7.1.1.3", "Destination Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.24.7.1.1.4", "Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kMirrorStateLabels},
    {}};

TTrunkingConfigForm::TTrunkingConfigForm(QWidget* owner, TSwitchWindow* sw)
    : TSettingsForm(owner, "TrunkingConfigForm", sw)
{
    build({"Trunking Configuration", 560, 400, kTrunkControls, "Memo_TrunkingConfig"});
}

TMirroringConfigForm::TMirroringConfigForm(QWidget* owner, TSwitchWindow* sw)
    : TSettingsForm(owner, "MirroringConfigForm", sw)
{
    MirrorOIDs[kRowSource].labels = PortChoices(Switch);
    MirrorOIDs[kRowDestination].labels = MirrorOIDs[kRowSource].labels;
    build({"Mirroring Configuration", 520, 360, kMirrorControls, "Memo_MirroringConfig"});
    Mirroring = control<devlib::CvSnmpOIDsListviewControl>("Mirroring");
    CB_SourcePort = widget<QComboBox>("CB_SourcePort");
    onClick("BT_Set", [this] { BT_SetClick(); });
}

void TMirroringConfigForm::BT_SetClick()
{
    if (!Mirroring->Idle())
        return;
    // 1. The entry as its line was read (the page's record holds the chosen line).
    const devlib::CvField old = Mirroring->Record().Field(kRowDestination);
    const std::string oldDestination = old.value;
    // 2. A source that is the destination now: first the entry with a spare source and the new
    // destination. Its failure does not stop the chosen write. A destination nobody knows (not
    // read whole) is no port to step around: the write below withholds and names it.
    if (old.Known() && !oldDestination.empty() && CB_SourcePort->currentText().toStdString() == oldDestination) {
        Mirroring->CollectValues();
        // The spare source is this step's alone: the entry goes back to what the form shows.
        const devlib::CvPageRecord::Kept shown = Mirroring->Record().Keep();
        Mirroring->SetComputed(kRowSource,
                               SpareMirrorPort(oldDestination, Mirroring->Record().Field(kRowDestination).value),
                               {{nullptr, kRowDestination}});
        Mirroring->Apply(0, 0, 0);
        Mirroring->Wait(1, 0);
        Mirroring->Record().Restore(shown);
    }
    // 3. The entry as chosen (the source as shown, chosen or as read).
    Mirroring->Apply(1, 1, 0);
}

} // namespace vsm7421g
