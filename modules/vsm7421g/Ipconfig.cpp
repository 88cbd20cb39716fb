/*
 * Builds the TCP/IP form and the trap receiver form from constant tables whose editors and rules
 * refer to OID rows by position. The trap form leaves its work to the button roles of the shared
 * form code. The TCP/IP form wires its two buttons itself, because one click has to serve two
 * controls in a fixed order. Setting an interface also updates the agent address kept in the main
 * window, through the Switch pointer both forms receive.
 */
#include "Ipconfig.h"

#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsControl.h>

namespace vsm7421g {

using namespace modules;
using namespace devlib;

TIPConfigForm* IPConfigForm = nullptr;
TTrapReceiversForm* TrapReceiversForm = nullptr;

namespace {

const OidLabel kInterfaceTypeLabels[] = {{6, "ethernet-csma/cd"}, {28, "slip"}, {}};
const OidLabel kBootPLabels[] = {{2, "disabled"}, {3, "bootp"}, {4, "dhcp"}, {}};

// Rows of IPInterfaceOIDs that BT_IPSetClick reads back after a Set.
constexpr int kRowIndex = 0;
constexpr int kRowAddress = 1;

// Only the three writable rows get editors; the index (row 0) and the type (row 4) are just
// listed.
const EditorSpec kInterfaceEditors[] = {{1, EditorKind::IpPanel, "PL_IPAddress", "IP Address"},
                                        {2, EditorKind::IpPanel, "PL_Netmask", "IP Netmask"},
                                        {3, EditorKind::IpPanel, "PL_Gateway", "Default Gateway"},
                                        {}};
// 0 to 255 is the range of one octet of a dotted address, and 255 needs three digits.
const RuleSpec kInterfaceRules[] = {{1, 3, 0, 255}, {2, 3, 0, 255}, {3, 3, 0, 255}, {}};
// Role None leaves both buttons without a shared action; FormCreate attaches the handlers.
const ButtonSpec kInterfaceButtons[] = {
    {"BT_IPRefresh", "Refresh", ButtonRole::None}, {"BT_IPSet", "Set", ButtonRole::None}, {}};
const EditorSpec kBootPEditors[] = {{0, EditorKind::Combo, "CB_EnableBootPServer", "Enable BootP Server"}, {}};

// clang-format off
const ControlSpec kIPControls[] = {
    {.name = "IPInterface", .table = IPInterfaceOIDs, .mode = devlib::CV_MODE_TABLE, .flags = kListFlags,
     .listName = "LV_IPInterface", .statusName = "IP Interface", .editors = kInterfaceEditors,
     .rules = kInterfaceRules, .buttons = kInterfaceButtons, .countName = "ST_IPCount"},
    {.name = "BootPServer", .kind = ControlKind::Edits, .table = BootPServerOIDs, .flags = devlib::CV_FLAG_SCALAR0,
     .statusName = "BootP Server", .editors = kBootPEditors, .samePage = true},
    {}};
// clang-format on

const EditorSpec kTrapEditors[] = {{0, EditorKind::IpPanel, "PL_TrapIPAddress", "Receiver IP Address"},
                                   {1, EditorKind::Edit, "ED_TrapCommStr", "Community String"},
                                   {2, EditorKind::Check, "CK_TrapReceiverStatus", "Receiver Status", true},
                                   {}};
// Row 1 is text, so it gets a 20 but no numeric limits, unlike the address in row 0.
const RuleSpec kTrapRules[] = {{0, 3, 0, 255}, {1, 20}, {}};
const ButtonSpec kTrapButtons[] = {{"BT_TrapRefresh", "Refresh", ButtonRole::Refresh},
                                   {"BT_TrapAddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                   {"BT_TrapDelete", "Delete", ButtonRole::Delete},
                                   {}};
// clang-format off
const ControlSpec kTrapControls[] = {
    {.name = "TrapReceivers", .table = TrapReceiverOIDs, .mode = devlib::CV_MODE_TABLE_LIMITED, .maxRows = 4,
     .flags = kListFlags | devlib::CV_FLAG_OWN_INSTANCE, .listName = "LV_TrapReceivers", .statusName = "Trap Receivers", .editors = kTrapEditors,
     .rules = kTrapRules, .buttons = kTrapButtons, .stateRow = 2, .countName = "ST_TrapCount"},
    {}};
// clang-format on

} // namespace

// A row's position is not its column number: the OIDs skip column 5, so "Type" is column 6 but row
// 4. Editors, rules and the kRow constants use the position.
OidDescriptor IPInterfaceOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.3.2.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.2", "IP Address", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.3", "Netmask", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.4", "Default Gateway", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.6", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ, kInterfaceTypeLabels},
    {}};

// The OID has no instance part; the BootPServer control is given CV_FLAG_SCALAR0 for it.
OidDescriptor BootPServerOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.3.4", "Enable BootP Server", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kBootPLabels}, {}};

// Row 2 is both the check box and the control's stateRow, so it has to stay third.
OidDescriptor TrapReceiverOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.3.9.1.1", "Receiver IP Address", CV_TYPE_IPADDRESS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.3.9.1.2", "Community String", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.9.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {}};

TIPConfigForm::TIPConfigForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "IPConfigForm", sw)
{
    FormCreate();
}

void TIPConfigForm::FormCreate()
{
    build({.caption = "TCP/IP Configuration",
           .width = 560,
           .height = 400,
           .controls = kIPControls,
           .memoName = "Memo_IPConfig",
           .readAtCreate = false});
    // Both pointers must be set before a handler can run, since the handlers use them without a
    // null check.
    IPInterface = Built.control("IPInterface");
    BootPServer = Built.control("BootPServer");
    onClick("BT_IPRefresh", [this] { BT_IPRefreshClick(); });
    onClick("BT_IPSet", [this] { BT_IPSetClick(); });
    // With readAtCreate off, this call makes the form's first read.
    BT_IPRefreshClick();
}

void TIPConfigForm::BT_IPRefreshClick()
{
    IPInterface->Refresh(1);
    BootPServer->Refresh(1);
}

// Applies the interface first and the BootP setting last, each step only if the one before it
// succeeded. The agent address is taken between the Set and the new Refresh, while the table still
// holds the row just written. A Set on the interface with index "2" leaves AgentAddress alone;
// only index "1" replaces it.
void TIPConfigForm::BT_IPSetClick()
{
    // 0. The BootP setting whose read failed is named as withheld, whatever the interface does.
    const bool bootPRead = !BootPServer->RefusedForFailedRead();
    // 1. The selected interface.
    IPInterface->Apply(1, 0, 0);
    // After a failed Set neither the agent address nor the BootP setting is touched.
    if (IPInterface->Wait(1, 0) != devlib::CV_STATE_DONE)
        return;
    // 2. The interface the module talks to: its new address is used from the next restart of
    // the session on. A Set that left the address out (nobody knows it) gives none.
    if (RowValue(IPInterfaceOIDs[kRowIndex]) == "1" && Switch && RowValueKnown(IPInterfaceOIDs[kRowAddress]))
        Switch->AgentAddress = RowValue(IPInterfaceOIDs[kRowAddress]);
    // 3. The list again, then the BootP setting.
    IPInterface->Refresh(1);
    // Stops when the list cannot be read again, or when the BootP value was never read and so must
    // not be written back.
    if (IPInterface->Wait(1, 0) != devlib::CV_STATE_DONE || !bootPRead)
        return;
    // The outcome of this last Set is not awaited here.
    BootPServer->Apply(1, 0, 0);
}

TTrapReceiversForm::TTrapReceiversForm(QWidget* owner, TSwitchWindow* sw)
    : TSettingsForm(owner, "TrapReceiversForm", sw)
{
    // The spec is filled by position, so its values must keep the order of FormSpec's fields.
    build({"Trap Receivers", 520, 360, kTrapControls, "Memo_TrapReceivers"});
}

} // namespace vsm7421g
