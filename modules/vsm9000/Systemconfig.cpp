/*
 * Builds a six-page SNMP settings form out of static tables. OID descriptor tables name the
 * agent's objects, editor tables tie descriptor rows to widgets by row number, and the control
 * table joins both into named pages that the base form lays out. The constructor then finds the
 * finished widgets by name, adds Refresh and Set, and starts the first reads. Both buttons go
 * through page(), which turns the front tab's index into a control name, so tab order, control
 * order and names have to agree. The descriptor tables have external linkage, and the trap enables
 * are also used by the Trap Set form.
 */
#include "Systemconfig.h"

#include "FormConventions.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <modules/common/SystemEditors.h>
#include <plat/Dialogs.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace vsm9000 {

using namespace devlib;
using namespace modules;

// Null until a form is built; the constructor stores itself here.
TSystemConfigForm* SystemConfigForm = nullptr;

namespace {
// Each label table pairs the integer the agent uses with its text and ends with an empty entry.
// The integers here start at 2, so a value is not a list position: "SLIP" is value 3 but the
// second entry.
const OidLabel kProtocols[] = {{2, "snmp-ip"}, {3, "snmp-ipx"}, {4, "snmp-ip-ipx"}, {}};
const OidLabel kRs232Uses[] = {{2, "console"}, {3, "SLIP"}, {}};
const OidLabel kBaudRates[] = {{2, "2400"}, {3, "9600"}, {4, "19200"}, {5, "38400"}, {}};
const OidLabel kConsoleUses[] = {{2, "in-use"}, {3, "not-in-use"}, {}};
const OidLabel kConfigStates[] = {{2, "proceeding"}, {3, "completed"}, {4, "changed-not-save"}, {5, "failed"}, {}};
const OidLabel kEnabled[] = {{2, "disabled"}, {3, "enabled"}, {}};
// Values start at 1 while the names start at 0, so "level4" is sent as 5.
const OidLabel kLookupModes[] = {{1, "level0"}, {2, "level1"}, {3, "level2"},
                                 {4, "level3"}, {5, "level4"}, {6, "level5"},
                                 {7, "level6"}, {8, "level7"}, {}};
// This object uses 1 for enabled and 2 for disabled, unlike kEnabled with 3 and 2, so the two
// tables cannot be swapped. The disabled entry still comes first, as in kEnabled.
const OidLabel kAuthTraps[] = {{2, "disabled"}, {1, "enabled"}, {}};
const OidLabel kUpdateModes[] = {{2, "network-load"}, {3, "out-of-band-load"}, {}};
const OidLabel kIpMethods[] = {{2, "Manual"}, {3, "BOOTP"}, {4, "DHCP"}, {}};
} // namespace

// Row order is a contract: editors and rules refer to rows by position, so a new row in the middle
// shifts every number after it. The ids leave out the .0 instance that SNMP scalars carry; the
// controls over these tables pass CV_FLAG_SCALAR0 for that.
OidDescriptor ChassisSystemGroupOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.1.1.2", "System Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.1.1.1", "System Object ID", CV_TYPE_OID, CV_ACCESS_READ},
    {"1.3.6.1.2.1.1.3", "System Uptime", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
    {"1.3.6.1.2.1.1.4", "System Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.1.5", "System Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.2.1.1.6", "System Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {}};
// The first four rows are read only and get static texts in kAgentEditors; the last two can be
// written and get combo boxes.
OidDescriptor ChassisAgentInfoOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.1.1", "Runtime Software Version", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.2", "PROM Firmware Version", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.3", "Hardware Vevision", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.4", "Management Protocols", CV_TYPE_INTEGER, CV_ACCESS_READ, kProtocols},
    {"1.3.6.1.4.1.32473.11.1.2.7", "RS232 Port Config", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kRs232Uses},
    {"1.3.6.1.4.1.32473.11.1.2.8", "Out-Of-Band Baud Rate Config", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kBaudRates},
    {}};
// Every row is read only. The table feeds a list view and has no editors, which is why Set skips
// its page.
OidDescriptor ChassisDeviceInfoOIDs[] = {
    {"1.3.6.1.2.1.1.3", "System Up Time", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.1.1.3", "Maximum Ports Of Module", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.1.1.5", "Maximum Number Of Modules", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.1.1.6", "Maximum Number Of Ports", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.6", "Console In Use", CV_TYPE_INTEGER, CV_ACCESS_READ, kConsoleUses},
    {"1.3.6.1.4.1.32473.11.1.1.7", "Device Configuration Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kConfigStates},
    {}};
// Row 0 is a plain number limited by kSwitchControlRules, rows 1 to 4 are on/off values shown as
// check boxes, and row 5 picks from kLookupModes.
OidDescriptor ChassisSwitchControlOIDs[] = {
    {"1.3.6.1.2.1.17.4.2", "MAC Address Entry Expires in(sec)", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.1.1", "IP Multicast Filtering & IGMP Snooping", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kEnabled},
    {"1.3.6.1.4.1.32473.11.28.2.1.1.2", "Port Auto-Partition Capability on All Ports", CV_TYPE_INTEGER,
     CV_ACCESS_READWRITE, kEnabled},
    {"1.3.6.1.4.1.32473.11.28.2.1.1.3", "Lock Address Table", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabled},
    {"1.3.6.1.4.1.32473.11.28.2.1.1.4", "Head of Line(HOL) Blocking Prevention", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kEnabled},
    {"1.3.6.1.4.1.32473.11.28.2.1.1.5", "Address Lookup(Hit Rate) Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kLookupModes},
    {}};
// Shared with the Trap Set form, which binds the same kTrapEnableEditors to it. A change of row
// order here has to suit both forms.
OidDescriptor ChassisTrapEnableOIDs[] = {
    {"1.3.6.1.2.1.11.30", "Authentication Fail Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kAuthTraps},
    {"1.3.6.1.4.1.32473.11.28.2.1.2.1", "Port Partition Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabled},
    {"1.3.6.1.4.1.32473.11.28.2.1.2.2", "Sapnning Tree Root Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabled},
    {"1.3.6.1.4.1.32473.11.28.2.1.2.3", "Topology Changed Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabled},
    {"1.3.6.1.4.1.32473.11.28.2.1.2.4", "Link Changed Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabled},
    {}};
// Row 0 only reports the last server address, while row 1 is the one that can be written. The two
// stay separate rows so that editing the address never touches the reported one.
OidDescriptor ChassisDownloadOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.3.7", "Last TFTP Server IP", CV_TYPE_IPADDRESS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.3.3", " TFTP Server IP", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.2.1", "Software Update Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kUpdateModes},
    {"1.3.6.1.4.1.32473.11.1.2.2", "Configuration File Update", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabled},
    {"1.3.6.1.4.1.32473.11.1.2.3", "Configuration File Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.2.4", "Firmware File Update", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabled},
    {"1.3.6.1.4.1.32473.11.1.2.5", "Firmware File Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.4", "GetIPMethod", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kIpMethods},
    {}};

namespace {

// Every control of this form passes this flag, since all its tables hold single values and no
// table columns.
constexpr uint32_t kScalar = CV_FLAG_SCALAR0;

// The leading number is the row in ChassisAgentInfoOIDs: entry 4 ties CB_RS232Port to "RS232 Port
// Config". The constructor looks up both combo boxes by the names given here.
const EditorSpec kAgentEditors[] = {{0, EditorKind::Static, "ST_SoftwareVersion", "Runtime Software Version"},
                                    {1, EditorKind::Static, "ST_FirmwareVersion", "PROM Firmware Version"},
                                    {2, EditorKind::Static, "ST_HardwareVersion", "Hardware Vevision"},
                                    {3, EditorKind::Static, "ST_ManagementProtocols", "Management Protocols"},
                                    {4, EditorKind::Combo, "CB_RS232Port", "RS-232 Port Used As"},
                                    {5, EditorKind::Combo, "CB_OutOfBandBaudRate", "Out-Of-Band Baud Rate"},
                                    {}};
// The doubled ampersand is needed because Qt takes a single one in a check box caption as a
// shortcut mark; "&&" shows as one "&".
const EditorSpec kSwitchControlEditors[] = {
    {0, EditorKind::Edit, "ED_MACEntryExpires", "MAC Address Entry Expires in(10-9999sec)"},
    {1, EditorKind::Check, "CK_IGMPSnooping", "IP Multicast Filtering && IGMP Snooping"},
    {2, EditorKind::Check, "CK_PortAutoPartition", "Port Auto-Partition Capability on All Ports"},
    {3, EditorKind::Check, "CK_LockAddressTable", "Lock Address Table"},
    {4, EditorKind::Check, "CK_HOLPrevention", "Head of Line(HOL) Blocking Prevention"},
    {5, EditorKind::Combo, "CB_AddressLookupMode", "Address Lookup(Hit Rate) Mode"},
    {}};
// Holds row 0, the address expiry time, to 10 through 9999. The caption above and the message in
// BT_SetClick quote the same range, so change all three together.
const RuleSpec kSwitchControlRules[] = {{0, 4, 10, 9999}, {}};
// The address in row 1 is spread over several edits that share the base name "ED_TFTPServerIP";
// BT_SetClick gets their names from AddressEdits with that same base.
const EditorSpec kServerEditors[] = {
    {0, EditorKind::Static, "ST_LastTFTPServerIP", "Last TFTP Server IP Address"},
    {1, EditorKind::IpEdits, "ED_TFTPServerIP", "TFTP Server IP Address"},
    {2, EditorKind::Combo, "CB_SoftwareUpdateMode", "Software Update Mode"},
    {3, EditorKind::Check, "CK_UpdateConfiguration", "Update Configuration"},
    {4, EditorKind::Edit, "ED_ConfigurationFileLocation", "Configuration File Location"},
    {5, EditorKind::Check, "CK_UpdateFirmware", "Update Firmware"},
    {6, EditorKind::Edit, "ED_FirmwareFileLocation", "Firmware File Location"},
    {7, EditorKind::Combo, "Combo_GetIPMethod", "Assign IP Method"},
    {}};
// Applies to row 1, the server address, and keeps its numbers within 0 to 255, the range of one
// IPv4 address byte.
const RuleSpec kServerRules[] = {{1, 3, 0, 255}, {}};

// The entry order has to match kOrder in page(), because a tab is matched to its control by
// position alone. The names are also the keys given to Control() throughout the form, so renaming
// an entry means changing those calls too.
const ControlSpec kSystemControls[] = {{.name = "General",
                                        .kind = ControlKind::Edits,
                                        .table = ChassisSystemGroupOIDs,
                                        .flags = kScalar,
                                        .statusName = "General Information",
                                        .editors = kSystemGroupEditors,
                                        .pageCaption = "General"},
                                       {.name = "Agent",
                                        .kind = ControlKind::Edits,
                                        .table = ChassisAgentInfoOIDs,
                                        .flags = kScalar,
                                        .statusName = "Agent Information",
                                        .editors = kAgentEditors,
                                        .pageCaption = "Agent"},
                                       {.name = "SwitchInfo",
                                        .kind = ControlKind::Listview,
                                        .table = ChassisDeviceInfoOIDs,
                                        .mode = CV_MODE_SCALAR,
                                        .flags = kScalar | CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES,
                                        .listName = "LV_SwitchInfo",
                                        .statusName = "Switch Information",
                                        .countLabel = false},
                                       {.name = "SwitchControl",
                                        .kind = ControlKind::Edits,
                                        .table = ChassisSwitchControlOIDs,
                                        .flags = kScalar,
                                        .statusName = "Swicth Control",
                                        .editors = kSwitchControlEditors,
                                        .rules = kSwitchControlRules,
                                        .pageCaption = "Switch Control"},
                                       {.name = "Traps",
                                        .kind = ControlKind::Edits,
                                        .table = ChassisTrapEnableOIDs,
                                        .flags = kScalar,
                                        .statusName = "Traps",
                                        .editors = kTrapEnableEditors},
                                       {.name = "Server",
                                        .kind = ControlKind::Edits,
                                        .table = ChassisDownloadOIDs,
                                        .flags = kScalar,
                                        .statusName = "Server",
                                        .editors = kServerEditors,
                                        .rules = kServerRules},
                                       {}};

// Leaves a band above the pages for Refresh and Set, which end at 6 + 25 = 31 pixels and so fit
// within 36.
constexpr int kSystemHeaderHeight = 36;
// Used both for the form's width and for placing the buttons from the right edge, so the two stay
// in step.
constexpr int kSystemWidth = 600;
// With readAtCreate off, the constructor decides what is read at the start, which lets it leave
// out the switch information page.
const FormSpec kSystemSpec{.caption = "Device  Configuration",
                           .width = kSystemWidth,
                           .height = 480,
                           .controls = kSystemControls,
                           .memoName = "Memo_SystemConfig",
                           .headerHeight = kSystemHeaderHeight,
                           .readAtCreate = false};

} // namespace

// The owner argument is not used. The base constructor has to finish first, because the body looks
// up widgets that it builds from kSystemSpec.
TSystemConfigForm::TSystemConfigForm(QWidget*)
    : TSettingsForm("SystemConfigForm", kSystemSpec, "Device  Configuration", plat::caHide)
{
    SystemConfigForm = this;
    // The cast gives null when the name is missing or the widget is of another type.
    // CB_RS232PortChange uses both pointers without a test, so the names and kinds in
    // kAgentEditors must stay as they are.
    CB_RS232Port = qobject_cast<QComboBox*>(Widget("CB_RS232Port"));
    CB_OutOfBandBaudRate = qobject_cast<QComboBox*>(Widget("CB_OutOfBandBaudRate"));
    // Refresh and Set beside the pages.
    const int right = kSystemWidth - 8;
    // With the right edge at 592, Set covers 502 to 592 and Refresh 406 to 496, which leaves a gap
    // of 6 pixels.
    auto* set = new QPushButton("Set", client());
    set->setObjectName("BT_Set");
    set->setGeometry(right - 90, 6, 90, 25);
    auto* refresh = new QPushButton("Refresh", client());
    refresh->setObjectName("BT_Refresh");
    refresh->setGeometry(right - 186, 6, 90, 25);
    // These buttons come from no table, so they are entered in the builder's map by hand before
    // onClick refers to them by name.
    Built.widgets["BT_Set"] = set;
    Built.widgets["BT_Refresh"] = refresh;
    onClick("BT_Refresh", [this] { BT_RefreshClick(); });
    onClick("BT_Set", [this] { BT_SetClick(); });
    // Qt emits this signal for changes made by code as well as by the user, so a value read from
    // the agent also updates the baud rate box.
    QObject::connect(CB_RS232Port, &QComboBox::currentIndexChanged, this, [this] { CB_RS232PortChange(); });
    // The hidden switch no control binds.
    auto* stp = new QCheckBox("Spanning Tree Protocol(STP) for all ports", Widget("TS_SwitchControl"));
    stp->setObjectName("CK_SpanningTree");
    stp->setVisible(false);
    // A page brought to the front is read (the builder's hook), its baud rate rule applied.
    if (auto* pages = qobject_cast<QTabWidget*>(Widget("PageControl")))
        QObject::connect(pages, &QTabWidget::currentChanged, this, [this] {
            // Runs on every page change, not just for the Agent page. The wait comes first so that
            // the rule sees the port use that was read and not the one before it.
            Control("Agent")->Wait(1, 0);
            CB_RS232PortChange();
        });

    // Five pages are read at once; the switch information when its page comes to the front.
    CB_RS232PortChange();
    Control("Agent")->Refresh(1);
    Control("SwitchControl")->Refresh(1);
    Control("Traps")->Refresh(1);
    Control("Server")->Refresh(1);
    Control("General")->Refresh(1);
    // Only the Agent read is waited for, since the rule on the next line depends on its combo box;
    // nothing here depends on the other four.
    Control("Agent")->Wait(1, 0);
    // Called directly because Qt sends no change signal when the value read leaves the combo box
    // on the same index.
    CB_RS232PortChange();
}

// Maps the front tab to its control: index 3 gives "SwitchControl". Without a tab widget it falls
// back to "General"; with no current tab (index -1) or an index past the list it returns null,
// which both callers check.
CvSnmpOIDsVisualControl* TSystemConfigForm::page() const
{
    // Has to list the controls in the same order as kSystemControls.
    static const char* const kOrder[] = {"General", "Agent", "SwitchInfo", "SwitchControl", "Traps", "Server"};
    auto* pages = qobject_cast<QTabWidget*>(Widget("PageControl"));
    const int i = pages ? pages->currentIndex() : 0;
    return i >= 0 && i < int(std::size(kOrder)) ? Control(kOrder[i]) : nullptr;
}

// Reads only the front page again. The wait and the baud rate rule follow whichever page that was,
// so the combo box state is right even if the Agent page was not the one refreshed.
void TSystemConfigForm::BT_RefreshClick()
{
    if (CvSnmpOIDsVisualControl* control = page())
        control->Refresh(1);
    Control("Agent")->Wait(1, 0);
    CB_RS232PortChange();
}

// The checks run from general to specific: a page that can be written, a read that succeeded, then
// no empty required field. Apply is reached only when all of them pass, so a refused Set writes
// nothing.
void TSystemConfigForm::BT_SetClick()
{
    CvSnmpOIDsVisualControl* control = page();
    if (!control || control == Control("SwitchInfo"))
        return;
    // A page whose read failed is refused as such before the page's own checks.
    if (control->RefusedForFailedRead())
        return;
    // Tests only for an empty field; the 10 to 9999 range is the job of kSwitchControlRules.
    if (control == Control("SwitchControl") && AnyEditEmpty(Built, {"ED_MACEntryExpires"})) {
        plat::ShowMessage("Please Enter MAC Address Entry Expires in(10-9999sec)!");
        return;
    }
    // The address is made of several edits, so the check is given all their names and not just the
    // base name.
    if (control == Control("Server") && AnyEditEmpty(Built, AddressEdits("ED_TFTPServerIP"))) {
        plat::ShowMessage("Please Enter TFTP Server IP Address !");
        return;
    }
    control->Apply(1, 0, 0);
}

// Index 0 is "console", the first entry of kRs232Uses, and locks the baud rate. Any other index
// leaves it open, including "SLIP" at 1 and -1 for an empty box. Reordering kRs232Uses would turn
// the rule round.
void TSystemConfigForm::CB_RS232PortChange()
{
    CB_OutOfBandBaudRate->setEnabled(CB_RS232Port->currentIndex() != 0);
}

} // namespace vsm9000
