/*
 * Describes the spanning tree settings as data and hands them to the shared settings form, which
 * builds the window from them. Three control specs tie a descriptor table to its editors, rules
 * and buttons. They refer to table entries by position, so a table and the specs that use it must
 * be changed together. An empty entry ends each list.
 */
#include "Bridgeconfig.h"

#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsControl.h>

namespace vsm7421g {

using namespace modules;
using namespace devlib;

TBridgeConfigForm* BridgeConfigForm = nullptr;

namespace {

const OidLabel kStpLabels[] = {{1, "unknown"}, {2, "decLb100"}, {3, "ieee8021d"}, {}};

// The first number is the row in StpParameterOIDs: 2 is Max Age there, and so in the rules and
// expressions below.
const EditorSpec kParameterEditors[] = {{0, EditorKind::Static, "ST_STProtocol", "Spanning Tree Protocol"},
                                        {1, EditorKind::Check, "CK_STProtocol", "Enable Spanning Tree Protocol"},
                                        {2, EditorKind::Edit, "ED_MaxAge", "Max Age(6-40 sec)"},
                                        {3, EditorKind::Edit, "ED_HelloTime", "Hello Time(1-10 sec)"},
                                        {4, EditorKind::Edit, "ED_ForwardDelay", "Forward Delay(4-30 sec)"},
                                        {5, EditorKind::Edit, "ED_BridgePriority", "Bridge Priority(0-65535)"},
                                        {}};
// A rule names the row first and ends with the lowest and highest value, in the unit shown to the
// user. A Max Age of 20 lies within 6 to 40 and is then written as 20*100 = 2000; a 2000 read back
// is shown as 20.
const RuleSpec kParameterRules[] = {{2, 2, 6, 40}, {3, 2, 1, 10}, {4, 2, 4, 30}, {5, 5, 0, 65535}, {}};
// The switch holds the times in hundredths of a second.
const ExpressionSpec kParameterExpressions[] = {
    {2, "$2/100", "$2*100"}, {3, "$3/100", "$3*100"}, {4, "$4/100", "$4*100"}, {}};
const ButtonSpec kParameterButtons[] = {
    {"BT_STPParametersRefresh", "Refresh", ButtonRole::Refresh}, {"BT_STPParametersSet", "Set", ButtonRole::Set}, {}};

// Row 0, the port, is read-only and gets no editor.
const EditorSpec kPortEditors[] = {
    {1, EditorKind::Edit, "ED_Priority", "Priority"}, {2, EditorKind::Edit, "ED_Cost", "Cost", true}, {}};
// Only the priority has a range; the cost in row 2 has no rule.
const RuleSpec kPortRules[] = {{1, 3, 0, 255}, {}};
const ButtonSpec kPortButtons[] = {
    {"BT_STPPortControlRefresh", "Refresh", ButtonRole::Refresh}, {"BT_STPPortControlSet", "Set", ButtonRole::Set}, {}};

// Rows 0 and 1, module and port, form the two-part index of this table, so only the state in row 2
// can be edited.
const EditorSpec kStateEditors[] = {{2, EditorKind::Combo, "CB_STPState", "STP State"}, {}};
const ButtonSpec kStateButtons[] = {
    {"BT_PortStatusRefresh", "Refresh", ButtonRole::Refresh}, {"BT_PortStatusSet", "Set", ButtonRole::Set}, {}};

// clang-format off
const ControlSpec kBridgeControls[] = {
    {.name = "STPParameters", .kind = ControlKind::Edits, .table = StpParameterOIDs,
     .flags = devlib::CV_FLAG_SCALAR0, .statusName = "STP Parameters", .editors = kParameterEditors,
     .rules = kParameterRules, .buttons = kParameterButtons, .expressions = kParameterExpressions},
    {.name = "STPPortControl", .table = StpPortOIDs, .mode = devlib::CV_MODE_TABLE, .flags = kListFlags,
     .listName = "LV_STPPortControl", .statusName = "STP Port Control", .editors = kPortEditors,
     .rules = kPortRules, .buttons = kPortButtons},
    {.name = "STPPortStatus", .table = StpPortStateOIDs, .mode = devlib::CV_MODE_TABLE, .indexCount = 2,
     .flags = kListFlags, .listName = "LV_PortStatus", .statusName = "STP Port Status", .editors = kStateEditors,
     .buttons = kStateButtons, .countName = "ST_PortStatusCount"},
    {}};
// clang-format on

} // namespace

// Inserting or moving a row shifts the positions that the editors, rules and expressions above
// count by.
OidDescriptor StpParameterOIDs[] = {
    {"1.3.6.1.2.1.17.2.1", "Spanning Tree Protocol", CV_TYPE_INTEGER, CV_ACCESS_READ, kStpLabels},
    {"1.3.6.1.4.1.32473.11.24.1.2.1", "Spanning Tree Protocol State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kEnabledLabels},
    {"1.3.6.1.2.1.17.2.12", "Max Age", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.13", "Hello Time", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.14", "Forward Delay", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.17.2.2", "Bridge Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {}};

// The Port column's labels are the main window's port choices, given when the form is built.
OidDescriptor StpPortOIDs[] = {{"1.3.6.1.2.1.17.2.15.1.1", "Port", CV_TYPE_INTEGER, CV_ACCESS_READ},
                               {"1.3.6.1.2.1.17.2.15.1.2", "Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                               {"1.3.6.1.2.1.17.2.15.1.5", "Cost", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                               {}};

// The two index columns must stay first, in line with indexCount = 2 in the control spec.
OidDescriptor StpPortStateOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.3.2.1.1", "Module", CV_TYPE_INTEGER, CV_ACCESS_READ, kModuleLabels},
    {"1.3.6.1.4.1.32473.11.24.3.2.1.2", "Port", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.3.2.1.10", "STP State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {}};

TBridgeConfigForm::TBridgeConfigForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "BridgeConfigForm", sw)
{
    // Set before build(), which makes the controls from this table. The table is shared, so a
    // later form sets the labels anew for its own switch window.
    StpPortOIDs[0].labels = PortChoices(Switch);
    build({"Bridge Configuration", 560, 440, kBridgeControls, "Memo_BridgeConfig"});
}

} // namespace vsm7421g
