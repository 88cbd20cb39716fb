/*
 * Describes the switch's objects to the forms: each row gives an SNMP object's identifier,
 * caption, type and access, and, where its numbers stand for choices, the texts for them. The
 * arrays carry no length, so an empty entry closes each one and new rows go before it. A row's
 * position is its identity for the program, since forms and the row constants in the header refer
 * to rows by index. ModuleTables gathers these tables and those of the other units into one list.
 */
#include "Tables.h"

#include "ConfigMenus.h"
#include "VlanTables.h"

namespace vsm7421g {

using devlib::CV_ACCESS_READ;
using devlib::CV_ACCESS_READWRITE;
using devlib::CV_TYPE_INTEGER;
using devlib::OidDescriptor;
using devlib::OidLabel;

namespace {

// A new type goes before the empty entry; anything placed after it would not be reached.
const OidLabel kPortTypeLabels[] = {{2, "UTP"}, {3, "AUI"}, {4, "Fiber-MTRJ"}, {5, "Fiber-SC"}, {6, "BNC"}, {}};
// Speeds as negotiated, for the read-only column. The codes differ from those of kNwayStateLabels:
// 5 is full-100Mbps here but 100Mbps-Half there, so the two lists can't be swapped.
const OidLabel kNwayStatusLabels[] = {{2, "half-10Mbps"},
                                      {3, "full-10Mbps"},
                                      {4, "half-100Mbps"},
                                      {5, "full-100Mbps"},
                                      {6, "half-1Gigabps"},
                                      {7, "full-1Gigabps"},
                                      {}};
// One status column reports on both mechanisms, while each has its own control column with codes 2
// and 3. Backpressure that is set as 3 in its control column has the code 5 here.
const OidLabel kFlowStatusLabels[] = {
    {2, "flowctrl-disabled"}, {3, "flowctrl-enabled"}, {4, "backpressure-disabled"}, {5, "backpressure-enabled"}, {}};
const OidLabel kVlanModeLabels[] = {
    {2, "disabled"}, {3, "MAC-Based-Broadcast-Domain"}, {4, "IEEE 802.1Q"}, {5, "Port-Based"}, {}};
// The code is one more than the level it names: 1 is level0 and 8 is level7. Unlike the other port
// and mode lists, this one starts at 1, not 2.
const OidLabel kLookupLabels[] = {{1, "level0"}, {2, "level1"}, {3, "level2"},
                                  {4, "level3"}, {5, "level4"}, {6, "level5"},
                                  {7, "level6"}, {8, "level7"}, {}};

} // namespace

// A const array is local to its unit by default; the extern declaration in the header is what lets
// other units link to this one and those below.
const OidLabel kModuleLabels[] = {{1, "Base"}, {2, "Slot1"}, {3, "Slot2"}, {}};
const OidLabel kLinkLabels[] = {{2, "link-pass"}, {3, "link-fail"}, {}};
// On and off are coded 3 and 2, not 1 and 0. Port, switch control and trunk rows share this list,
// so a changed text shows in all of them.
const OidLabel kEnabledLabels[] = {{2, "disabled"}, {3, "enabled"}, {}};
const OidLabel kNwayStateLabels[] = {{2, "nway-enabled"},
                                     {3, "nway-disabled-10Mbps-Half"},
                                     {4, "nway-disabled-10Mbps-Full"},
                                     {5, "nway-disabled-100Mbps-Half"},
                                     {6, "nway-disabled-100Mbps-Full"},
                                     {7, "nway-disabled-1Gigabps-Half"},
                                     {8, "nway-disabled-1Gigabps-Full"},
                                     {}};
const OidLabel kLockLabels[] = {{2, "disable"}, {3, "enable"}, {}};
const OidLabel kPriorityLabels[] = {{2, "default"}, {3, "force-low-priority"}, {4, "force-high-priority"}, {}};
// Code 3 blocks here but forwards in kFallingActionLabels, so each list belongs to its own action
// column.
const OidLabel kRisingActionLabels[] = {{2, "do-nothing"}, {3, "blocking"}, {4, "blocking-trap"}, {}};
const OidLabel kFallingActionLabels[] = {{2, "do-nothing"}, {3, "forwarding"}, {4, "forwarding-trap"}, {}};

// The port control columns, rows of both the port table and one port's control group.
constexpr OidDescriptor kPortState{"1.3.6.1.4.1.32473.11.24.3.2.1.3", "Port State", CV_TYPE_INTEGER,
                                   CV_ACCESS_READWRITE, kEnabledLabels};
constexpr OidDescriptor kLinkAlarm{"1.3.6.1.4.1.32473.11.24.3.2.1.4", "Link-Status-Alarm State", CV_TYPE_INTEGER,
                                   CV_ACCESS_READWRITE, kEnabledLabels};
constexpr OidDescriptor kNwayState{"1.3.6.1.4.1.32473.11.24.3.2.1.5", "NWay State", CV_TYPE_INTEGER,
                                   CV_ACCESS_READWRITE, kNwayStateLabels};
constexpr OidDescriptor kFlowControl{"1.3.6.1.4.1.32473.11.24.3.2.1.6", "FDX Flow Control", CV_TYPE_INTEGER,
                                     CV_ACCESS_READWRITE, kEnabledLabels};
constexpr OidDescriptor kBackpressure{"1.3.6.1.4.1.32473.11.24.3.2.1.7", "HDX Backpressure", CV_TYPE_INTEGER,
                                      CV_ACCESS_READWRITE, kEnabledLabels};
constexpr OidDescriptor kLockState{"1.3.6.1.4.1.32473.11.24.3.2.1.8", "Lock State", CV_TYPE_INTEGER,
                                   CV_ACCESS_READWRITE, kLockLabels};
constexpr OidDescriptor kPriority{"1.3.6.1.4.1.32473.11.24.3.2.1.9", "Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
                                  kPriorityLabels};
// Neither threshold has labels, so the value is a plain number. The column number jumps from 9 to
// 12 here; the identifiers can't be derived by counting rows.
constexpr OidDescriptor kRisingThreshold{"1.3.6.1.4.1.32473.11.24.3.2.1.12", "Broadcast Rising Threshold",
                                         CV_TYPE_INTEGER, CV_ACCESS_READWRITE};
constexpr OidDescriptor kFallingThreshold{"1.3.6.1.4.1.32473.11.24.3.2.1.13", "Broadcast Falling Threshold",
                                          CV_TYPE_INTEGER, CV_ACCESS_READWRITE};
constexpr OidDescriptor kRisingAction{"1.3.6.1.4.1.32473.11.24.3.2.1.14", "Broadcast Rising Action", CV_TYPE_INTEGER,
                                      CV_ACCESS_READWRITE, kRisingActionLabels};
constexpr OidDescriptor kFallingAction{"1.3.6.1.4.1.32473.11.24.3.2.1.15", "Broadcast Falling Action", CV_TYPE_INTEGER,
                                       CV_ACCESS_READWRITE, kFallingActionLabels};

// The first six rows are read-only columns of one SNMP table, the other eleven are writable
// columns of another; the same module.port instance joins them into one line. Module, Port and
// Type must stay rows 0, 1 and 2, as the header's constants say.
OidDescriptor PortTableOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.3.1.1.1", "Module", CV_TYPE_INTEGER, CV_ACCESS_READ, kModuleLabels},
    {"1.3.6.1.4.1.32473.11.24.3.1.1.2", "Port", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.24.3.1.1.3", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ, kPortTypeLabels},
    {"1.3.6.1.4.1.32473.11.24.3.1.1.4", "Link Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kLinkLabels},
    {"1.3.6.1.4.1.32473.11.24.3.1.1.5", "Nway Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kNwayStatusLabels},
    {"1.3.6.1.4.1.32473.11.24.3.1.1.6", "Flow Control Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kFlowStatusLabels},
    kPortState,
    kLinkAlarm,
    kNwayState,
    kFlowControl,
    kBackpressure,
    kLockState,
    kPriority,
    kRisingThreshold,
    kFallingThreshold,
    kRisingAction,
    kFallingAction,
    {}};

// These are separate copies of the shared descriptors, so a change made to a row at run time here
// does not reach the port table's row. The order is the same, shifted by six: Priority is row 6
// here and row 12 there.
OidDescriptor PortControlOIDs[] = {kPortState,        kLinkAlarm,    kNwayState,     kFlowControl,
                                   kBackpressure,     kLockState,    kPriority,      kRisingThreshold,
                                   kFallingThreshold, kRisingAction, kFallingAction, {}};

// Rows follow the display order, not the object numbers: row 0 is object 2 and row 1 is object 1.
// Only the restart mode can be written, and both modes read with the same labels.
OidDescriptor VlanModeOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.5.1.2", "Current Mode", CV_TYPE_INTEGER, CV_ACCESS_READ, kVlanModeLabels},
    {"1.3.6.1.4.1.32473.11.24.5.1.1", "Restart Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kVlanModeLabels},
    {"1.3.6.1.4.1.32473.11.24.5.1.3", "Management VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {}};

// Inserting a row above the address table lock would break kSwitchRowLockAddressTable, which
// expects it at row 2. The aging time is the standard bridge MIB object, in seconds, not one of
// the switch's own.
OidDescriptor SwitchControlOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.1.2.3", "Port Auto-Partition Capability on All Ports", CV_TYPE_INTEGER,
     CV_ACCESS_READWRITE, kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.24.1.2.6", "Head of Line(HOL) Blocking Prevention", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.24.1.2.4", "Lock Address Table(Stops Auto-Learning)", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kEnabledLabels},
    {"1.3.6.1.4.1.32473.11.24.1.2.7", "Address Table Lookup(Hit Rate) Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kLookupLabels},
    {"1.3.6.1.2.1.17.4.2", "MAC Address Aging Time", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {}};

// Builds a new list on each call, this unit's tables first, then the configuration tables, then
// the VLAN ones. A new table has to be entered here or in one of those two lists to be part of the
// result.
std::vector<modules::ModuleTable> ModuleTables()
{
    using modules::TableReach;
    // The reach must fit the objects: Column for those with one instance per port, Scalar for
    // those that exist once. The port control identifiers occur in two entries, PortTableOIDs and
    // PortControlOIDs, so an identifier alone does not tell which table is meant; the name does.
    std::vector<modules::ModuleTable> tables{{"PortTableOIDs", PortTableOIDs, TableReach::Column},
                                             {"VlanModeOIDs", VlanModeOIDs, TableReach::Scalar},
                                             {"SwitchControlOIDs", SwitchControlOIDs, TableReach::Scalar},
                                             {"ClearCountersOIDs", ClearCountersOIDs, TableReach::Column},
                                             {"SaveConfigOIDs", SaveConfigOIDs, TableReach::Scalar},
                                             {"SystemResetOIDs", SystemResetOIDs, TableReach::Scalar},
                                             {"PanelLedOIDs", PanelLedOIDs, TableReach::Exact},
                                             {"GigaLinkStatusOIDs", GigaLinkStatusOIDs, TableReach::Exact},
                                             {"PortControlOIDs", PortControlOIDs, TableReach::Column}};
    // Entries are appended as they come, without a check for duplicates, so a table belongs in
    // just one of the three lists.
    for (const modules::ModuleTable& t : ConfigurationTables())
        tables.push_back(t);
    for (const modules::ModuleTable& t : VlanModuleTables())
        tables.push_back(t);
    return tables;
}

} // namespace vsm7421g
