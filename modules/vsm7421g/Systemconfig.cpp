/*
 * Shows and changes the switch's system settings on five pages, with two modal forms for the MIB
 * capability list and the firmware download. Constant tables pair editors with rows of the OID
 * tables by position. The system form builds its pages without reading, adds its own Refresh and
 * Set buttons, then reads all pages. Refresh works on the page in front, whereas Set writes the
 * pages in turn and stops when one it waits for fails. After an agent read or write, the baud rate
 * box is enabled or disabled to follow the RS232 choice.
 */
#include "Systemconfig.h"

#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/core/SnmpPdu.h>
#include <modules/common/SystemEditors.h>

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace vsm7421g {

using namespace modules;
using namespace devlib;

TSystemConfigForm* SystemConfigForm = nullptr;
TMibCapabilityForm* MibCapabilityForm = nullptr;
TDownloadForm* DownloadForm = nullptr;

namespace {

const OidLabel kManagementLabels[] = {{2, "snmp-ip"}, {3, "snmp-ipx"}, {4, "snmp-ip-ipx"}, {}};
// CB_RS232PortChange compares the combo's text with "console", so changing that label here changes
// when the baud rate can be edited.
const OidLabel kRs232Labels[] = {{2, "console"}, {3, "out-of-band"}, {}};
const OidLabel kBaudLabels[] = {{2, "2400"}, {3, "9600"}, {4, "19200"}, {5, "38400"}, {}};
const OidLabel kConsoleLabels[] = {{2, "in-use"}, {3, "not-in-use"}, {}};
const OidLabel kConfigStatusLabels[] = {
    {2, "proceeding"}, {3, "completed"}, {4, "changed-not-save"}, {5, "failed"}, {}};
// Here 1 means enabled and 2 disabled, as the standard SNMP object defines it. The other traps use
// kEnabledLabels instead.
const OidLabel kAuthTrapLabels[] = {{2, "disabled"}, {1, "enabled"}, {}};
const OidLabel kMibTypeLabels[] = {{2, "standard"}, {3, "proprietary"}, {4, "experiment"}, {}};
const OidLabel kUpdateModeLabels[] = {{2, "network-load"}, {3, "out-of-band-load"}, {}};

constexpr uint32_t kScalar = devlib::CV_FLAG_SCALAR0;

const EditorSpec kAgentEditors[] = {{0, EditorKind::Static, "ST_SoftwareVersion", "Runtime Software Version"},
                                    {1, EditorKind::Static, "ST_FirmwareVersion", "PROM Firmware Version"},
                                    {2, EditorKind::Static, "ST_HardwareVersion", "Hardware Version"},
                                    {3, EditorKind::Static, "ST_ManagementProtocols", "Management Protocols"},
                                    {4, EditorKind::Combo, "CB_RS232Port", "RS232 Port Config"},
                                    {5, EditorKind::Combo, "CB_OutOfBandBaudRate", "Out-Of-Band Baud Rate"},
                                    {}};
// Neither button has a role; FormCreate connects both to the methods that open the modal forms.
const ButtonSpec kAgentButtons[] = {{"BT_MibCapability", "Mib Capability ...", ButtonRole::None},
                                    {"BT_Download", "Download ...", ButtonRole::None},
                                    {}};
const EditorSpec kSwitchControlEditors[] = {
    {0, EditorKind::Check, "CK_PortAutoPartition", "Port Auto-Partition Capability on All Ports"},
    {1, EditorKind::Check, "CK_HOLPrevention", "Head of Line(HOL) Blocking Prevention"},
    {2, EditorKind::Check, "CK_LockAddressTable", "Lock Address Table(Stops Auto-Learning)"},
    {3, EditorKind::Combo, "CB_AddressLookupMode", "Address Table Lookup(Hit Rate) Mode"},
    {4, EditorKind::Edit, "ED_MACAddressAgingTime", "MAC Address Aging Time(sec)(10-1000000)"},
    {}};
// The rule is for row 4, the aging time. Its limits of 10 and 1000000 are repeated in the editor's
// caption, so change both together.
const RuleSpec kSwitchControlRules[] = {{4, 7, 10, 1000000}, {}};
// The order here is the order of the pages, and BT_RefreshClick indexes its own array by page
// number: a page moved or added here must be moved or added there. None of the pages describes a
// Refresh or Set button, since the form supplies one pair for all of them. SwitchInfo shows scalar
// objects in a list view and has no editors.
const ControlSpec kSystemControls[] = {{.name = "General",
                                        .kind = ControlKind::Edits,
                                        .table = SystemGroupOIDs,
                                        .flags = kScalar,
                                        .statusName = "General Information",
                                        .editors = modules::kSystemGroupEditors,
                                        .pageCaption = "General"},
                                       {.name = "Agent",
                                        .kind = ControlKind::Edits,
                                        .table = AgentInfoOIDs,
                                        .flags = kScalar,
                                        .statusName = "Agent Information",
                                        .editors = kAgentEditors,
                                        .buttons = kAgentButtons,
                                        .pageCaption = "Agent"},
                                       {.name = "SwitchInfo",
                                        .kind = ControlKind::Listview,
                                        .table = DeviceInfoOIDs,
                                        .mode = devlib::CV_MODE_SCALAR,
                                        .flags = kScalar | kListFlags,
                                        .listName = "LV_SwitchInfo",
                                        .statusName = "Switch Information",
                                        .countLabel = false},
                                       {.name = "SwitchControl",
                                        .kind = ControlKind::Edits,
                                        .table = SwitchControlOIDs,
                                        .flags = kScalar,
                                        .statusName = "Swicth Control",
                                        .editors = kSwitchControlEditors,
                                        .rules = kSwitchControlRules,
                                        .pageCaption = "Switch Control"},
                                       {.name = "Traps",
                                        .kind = ControlKind::Edits,
                                        .table = TrapEnableOIDs,
                                        .flags = kScalar,
                                        .statusName = "Traps",
                                        .editors = modules::kTrapEnableEditors},
                                       {}};

// Leaves a strip above the pages for Refresh and Set, which FormCreate puts at y 6 with a height
// of 25, so they end at 31.
constexpr int kSystemHeaderHeight = 36;
// Also the base for placing the two buttons, so they keep to the right edge if the width changes.
constexpr int kSystemWidth = 600;

// The five pages are read by the form itself, the agent's waited for.
const FormSpec kSystemSpec{.caption = "System Configuration",
                           .width = kSystemWidth,
                           .height = 470,
                           .controls = kSystemControls,
                           .memoName = "Memo_SystemConfig",
                           .headerHeight = kSystemHeaderHeight,
                           .readAtCreate = false};

const ButtonSpec kRefreshButton[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh}, {}};
// clang-format off
const ControlSpec kMibControls[] = {
    {.name = "MibCapability", .table = MibCapabilityOIDs, .mode = devlib::CV_MODE_TABLE, .flags = kListFlags,
     .listName = "LV_MibCapability", .statusName = "MIB Capability", .buttons = kRefreshButton},
    {}};
// clang-format on

const EditorSpec kDownloadEditors[] = {
    {0, EditorKind::Static, "ST_LastTFTPServerIP", "Last TFTP Server IP"},
    {1, EditorKind::IpPanel, "PL_TFTPServerIP", "TFTP Server IP"},
    {2, EditorKind::Combo, "CB_SoftwareUpdateMode", "Software Update Mode"},
    {3, EditorKind::Check, "CK_UpdateConfiguration", "Update Configuration"},
    {4, EditorKind::Edit, "ED_ConfigurationFileLocation", "Configuration File Location"},
    {5, EditorKind::Check, "CK_UpdateFirmware", "Update Firmware"},
    {6, EditorKind::Edit, "ED_FirmwareFileLocation", "Firmware File Location"},
    {}};
// Row 1 is the TFTP server address, and 0 to 255 is the range of one part of an IPv4 address.
const RuleSpec kDownloadRules[] = {{1, 3, 0, 255}, {}};
const ButtonSpec kDownloadButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::Refresh}, {"BT_Apply", "Apply", ButtonRole::Set}, {}};
// Apply has the Set role and Refresh its own, so the form needs no click handlers.
const ControlSpec kDownloadControls[] = {{.name = "Download",
                                          .kind = ControlKind::Edits,
                                          .table = DownloadOIDs,
                                          .flags = kScalar,
                                          .statusName = "Agent Download",
                                          .editors = kDownloadEditors,
                                          .rules = kDownloadRules,
                                          .buttons = kDownloadButtons},
                                         {}};

} // namespace

// Editors refer to these entries by position, so inserting or reordering a row shifts the meaning
// of every editor number after it. The identifiers leave out the .0 that ends a scalar's instance
// in SNMP; the control using them carries CV_FLAG_SCALAR0.
OidDescriptor SystemGroupOIDs[] = {{"1.3.6.1.2.1.1.1", "System Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.1.2", "System Object ID", CV_TYPE_OID, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.1.3", "System Uptime", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.1.4", "System Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                   {"1.3.6.1.2.1.1.5", "System Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                   {"1.3.6.1.2.1.1.6", "System Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                   {}};

// The six rows match kAgentEditors one to one. The first four can only be read and appear as
// static text; the last two can be written and have combos.
OidDescriptor AgentInfoOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.1.1", "Runtime Software Version", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.2", "PROM Firmware Version", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.3", "Hardware Vevision", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.4", "Management Protocols", CV_TYPE_INTEGER, CV_ACCESS_READ, kManagementLabels},
    {"1.3.6.1.4.1.32473.11.1.2.7", "RS232 Port Config", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kRs232Labels},
    {"1.3.6.1.4.1.32473.11.1.2.8", "Out-Of-Band Baud Rate Config", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kBaudLabels},
    {}};

OidDescriptor DeviceInfoOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.1.1.2", "Maximum Number Of Modules", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.1.1.3", "Number Of Modules Present", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.1.1.4", "Number Of Ports Present", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.1.1.5", "Number Of Ports In Use", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.1.1.6", "swDevInfoConsoleInUse", CV_TYPE_INTEGER, CV_ACCESS_READ, kConsoleLabels},
    {"1.3.6.1.4.1.32473.11.24.1.1.8", "Device Configuration Status", CV_TYPE_INTEGER, CV_ACCESS_READ,
     kConfigStatusLabels},
    {}};

// The first object comes from the standard SNMP group and has its own label table; the rest are
// the device's and share kEnabledLabels.
OidDescriptor TrapEnableOIDs[] = {
    {"1.3.6.1.2.1.11.30", "Authentication Fail Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kAuthTrapLabels},
    {"1.3.6.1.4.1.32473.11.24.1.3.1", "Port Partition Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.24.1.3.2", "Sapnning Tree Root Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.24.1.3.3", "Topology Changed Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.24.1.3.4", "Link Changed Trap", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {}};

// These are columns of a table, not scalars, so the control reads them in CV_MODE_TABLE and
// without the scalar flag.
OidDescriptor MibCapabilityOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.1.5.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.5.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.5.1.3", "Version", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.5.1.4", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ, kMibTypeLabels},
    {}};

// Row numbers in kDownloadEditors and kDownloadRules count from here. Row 0, the last server used,
// is read-only; the other six can be written.
OidDescriptor DownloadOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.3.7", "Last TFTP Server IP", CV_TYPE_IPADDRESS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.3.3", " TFTP Server IP", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.2.1", "Software Update Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kUpdateModeLabels},
    {"1.3.6.1.4.1.32473.11.1.2.2", "Configuration File Update", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.1.2.3", "Configuration File Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.2.4", "Firmware File Update", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.1.2.5", "Firmware File Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {}};

TSystemConfigForm::TSystemConfigForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "SystemConfigForm", sw)
{
    FormCreate();
}

void TSystemConfigForm::FormCreate()
{
    // Everything below looks up what this creates, so it has to come first. The description turns
    // off reading at creation, which leaves the reads to the end of this method.
    build(kSystemSpec);
    General = Built.control("General");
    Agent = Built.control("Agent");
    SwitchInfo = Built.control("SwitchInfo");
    SwitchControl = Built.control("SwitchControl");
    Traps = Built.control("Traps");
    // Both pointers are used by CB_RS232PortChange without a check, so they are set before its
    // signal is connected.
    CB_RS232Port = widget<QComboBox>("CB_RS232Port");
    CB_OutOfBandBaudRate = widget<QComboBox>("CB_OutOfBandBaudRate");

    // Refresh and Set beside the pages; a page chosen reads its control (the builder's hook).
    const int right = kSystemWidth - 8;
    // With a width of 600, right is 592. Set covers 502 to 592 and Refresh 406 to 496, because 186
    // is two widths of 90 and a gap of 6.
    auto* set = new QPushButton("Set", client());
    set->setObjectName("BT_Set");
    set->setGeometry(right - 90, 6, 90, 25);
    auto* refresh = new QPushButton("Refresh", client());
    refresh->setObjectName("BT_Refresh");
    refresh->setGeometry(right - 186, 6, 90, 25);
    // The builder did not make these buttons, so they are entered under their names before onClick
    // is asked to connect them by name.
    Built.widgets["BT_Set"] = set;
    Built.widgets["BT_Refresh"] = refresh;
    onClick("BT_Refresh", [this] { BT_RefreshClick(); });
    onClick("BT_Set", [this] { BT_SetClick(); });
    onClick("BT_MibCapability", [this] { BT_MibCapabilityClick(); });
    onClick("BT_Download", [this] { BT_DownloadClick(); });
    QObject::connect(CB_RS232Port, &QComboBox::currentIndexChanged, this, [this] { CB_RS232PortChange(); });

    // All five pages are read at once; the baud rate follows the serial port's use.
    General->Refresh(1);
    // The agent page is waited for because the next call looks at the text of its RS232 combo. The
    // explicit call is needed as well as the signal: currentIndexChanged is not sent when the
    // value read leaves the index as it was.
    Agent->Refresh(1);
    Agent->Wait(1, 0);
    CB_RS232PortChange();
    SwitchInfo->Refresh(1);
    SwitchControl->Refresh(1);
    Traps->Refresh(1);
}

void TSystemConfigForm::BT_RefreshClick()
{
    auto* pages = widget<QTabWidget>("PageControl");
    // Same order as kSystemControls, so the tab's index picks the control. The bound of 5 below is
    // the length of this array.
    devlib::CvSnmpOIDsVisualControl* const order[] = {General, Agent, SwitchInfo, SwitchControl, Traps};
    // Without a page control the General page is taken. A tab widget with no current page gives
    // -1, which the range check turns away.
    const int i = pages ? pages->currentIndex() : 0;
    if (i < 0 || i >= 5)
        return;
    order[i]->Refresh(1);
    // As in FormCreate, the new RS232 value has to be there before the baud rate box is adjusted.
    if (order[i] == Agent) {
        Agent->Wait(1, 0);
        CB_RS232PortChange();
    }
}

// Returns false only when a write was waited for and ended in CV_STATE_FAILED. A refused page and
// one that is not waited for both count as true, so the caller goes on to the next page.
bool TSystemConfigForm::writePage(devlib::CvSnmpOIDsVisualControl* page, bool wait)
{
    // The page's record decides what goes out: a page whose read failed shows no values of the
    // switch and writes nothing, its refusal named in the memo beside the other pages' lines; a
    // page read but for some objects writes the others and names those.
    page->Apply(1, 0, 0);
    // LastApplyRefused is asked right after Apply, since it tells about that call. With nothing
    // sent there is nothing to wait for.
    if (page->LastApplyRefused() || !wait)
        return true;
    return page->Wait(1, 0) != devlib::CV_STATE_FAILED;
}

void TSystemConfigForm::BT_SetClick()
{
    // The || stops at the first failure: if General fails, Agent is not written, and neither are
    // the pages after it. Pages already written stay written.
    if (!writePage(General, true) || !writePage(Agent, true))
        return;
    // Done once the agent's write has ended, so the baud rate box matches the RS232 choice now
    // shown even if a later page fails.
    CB_RS232PortChange();
    if (!writePage(SwitchControl, true))
        return;
    // Nothing follows the traps, so their result is not waited for and the return value is not
    // used.
    writePage(Traps, false);
}

void TSystemConfigForm::CB_RS232PortChange()
{
    // The baud rate applies to out-of-band use, so only the exact text "console" locks it. Other
    // text, including the empty text of a combo with no choice, leaves it enabled.
    CB_OutOfBandBaudRate->setEnabled(CB_RS232Port->currentText() != "console");
}

void TSystemConfigForm::BT_MibCapabilityClick()
{
    // Returns after the modal form is closed and destroyed.
    ShowSettingsForm<TMibCapabilityForm>(this, Switch);
}

void TSystemConfigForm::BT_DownloadClick()
{
    ShowSettingsForm<TDownloadForm>(this, Switch);
}

TMibCapabilityForm::TMibCapabilityForm(QWidget* owner, TSwitchWindow* sw)
    : TSettingsForm(owner, "MibCapabilityForm", sw)
{
    // No readAtCreate is given, so unlike the system form this one keeps the description's default
    // for its first read.
    build({"Mib Capability", 520, 360, kMibControls, "Memo_MibCapability"});
}

TDownloadForm::TDownloadForm(QWidget* owner, TSwitchWindow* sw) : TSettingsForm(owner, "DownloadForm", sw)
{
    // Port presence plays no part in what is shown, as none of the editors is a port map.
    build({"Download Firmware and Configuration File", 560, 330, kDownloadControls, "Memo_Download"});
}

} // namespace vsm7421g
