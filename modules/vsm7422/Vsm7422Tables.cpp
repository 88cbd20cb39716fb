/*
 * Defines the SNMP objects that the module reads and writes, with their types, access rights and
 * the texts of their enumerated values. The label arrays come first because the descriptor rows
 * name them; both kinds of array end with an empty {} entry, which must stay last. OIDs below the
 * switch's own root are joined from kSwitch and a suffix, while those for save, reset, entity and
 * IGMP lie elsewhere and are written in full. ModuleTables then pairs tables with a name and a
 * reach, and the reach has to agree with how the table's OIDs end.
 */
#include "Vsm7422Tables.h"

#include <devlib/core/OidText.h>

namespace vsm7422 {

using namespace devlib;

namespace {

// Short names keep a descriptor row readable; the unnamed namespace keeps them from clashing with
// names in other files.
constexpr auto I = CV_TYPE_INTEGER;
constexpr auto R = CV_ACCESS_READ;
constexpr auto RW = CV_ACCESS_READWRITE;

// In the label arrays the number is the value carried by SNMP, not a position: here the first
// entry is value 2. A lookup has to compare numbers, not index the array.
const OidLabel kSaveLabels[] = {{2, "idle"}, {3, "set"}, {}};
const OidLabel kResetLabels[] = {{1, "other"}, {2, "cold-start"}, {3, "warm-start"}, {4, "no-reset"}, {}};
const OidLabel kEntityClassLabels[] = {{1, "other"},     {2, "unknown"},     {3, "chassis"}, {4, "backplane"},
                                       {5, "container"}, {6, "powerSupply"}, {7, "fan"},     {8, "sensor"},
                                       {9, "module"},    {10, "port"},       {11, "stack"},  {}};
const OidLabel kGroupFilterLabels[] = {
    {2, "forwardAllGrpAddr"}, {3, "forwardAllUnregGrpAddr"}, {4, "filterAllUnregGrpAddr"}, {}};
const OidLabel kConsoleLabels[] = {{1, "other"}, {2, "in-use"}, {3, "not-in-use"}, {}};
// On is 3 and off is 2 in this array, but that is not a general rule of the switch:
// kAuthTrapLabels and kSecurityStateLabels number the same two states differently. Check the
// object before reusing it.
const OidLabel kEnabledLabels[] = {{2, "disabled"}, {3, "enabled"}, {}};
// Enabled is 1 here, a value that kEnabledLabels does not contain, so the two arrays cannot be
// exchanged.
const OidLabel kAuthTrapLabels[] = {{2, "disabled"}, {1, "enabled"}, {}};
const OidLabel kCountTypeLabels[] = {{1, "fastEthernetPort"}, {2, "gigabitEthernetPort"}, {}};
// The speed as reported by a port. The setting in kNwayStateLabels numbers the same speeds one
// higher: full duplex at 100 Mbit/s is reported as 5 but set as 6.
const OidLabel kNwayStatusLabels[] = {
    {1, "other"},        {2, "half-10Mbps"},   {3, "full-10Mbps"},   {4, "half-100Mbps"},
    {5, "full-100Mbps"}, {6, "half-1Gigabps"}, {7, "full-1Gigabps"}, {}};
const OidLabel kEntryStateLabels[] = {{1, "other"}, {2, "disabled"}, {3, "enabled"}, {}};
const OidLabel kPortTypeLabels[] = {{1, "other"},
                                    {2, "portType-UTP"},
                                    {3, "portType-AUI"},
                                    {4, "portType-Fiber-MTRJ"},
                                    {5, "portType-Fiber-SC"},
                                    {6, "portType-Fiber-GBIC"},
                                    {7, "portType-BNC"},
                                    {}};
const OidLabel kLinkLabels[] = {{1, "other"}, {2, "link-pass"}, {3, "link-fail"}, {}};
// Value 2 leaves the speed to negotiation; 3 to 8 fix speed and duplex. Never compare these
// directly with a reported status: 7 is half duplex at 1 Gbit/s here, but full duplex in
// kNwayStatusLabels.
const OidLabel kNwayStateLabels[] = {{2, "nway-enabled"},
                                     {3, "nway-disabled-10Mbps-Half"},
                                     {4, "nway-disabled-10Mbps-Full"},
                                     {5, "nway-disabled-100Mbps-Half"},
                                     {6, "nway-disabled-100Mbps-Full"},
                                     {7, "nway-disabled-1Gigabps-Half"},
                                     {8, "nway-disabled-1Gigabps-Full"},
                                     {}};
const OidLabel kCleanCounterLabels[] = {{1, "normal"}, {2, "active"}, {}};
const OidLabel kSecurityModeLabels[] = {{2, "deleteOnTimeout"}, {3, "deleteOnReset"}, {}};
// Enable is 2 and disable is 3, the reverse of kEnabledLabels. With that array in its place, a
// port whose security is on would be shown as disabled.
const OidLabel kSecurityStateLabels[] = {{3, "disable"}, {2, "enable"}, {}};
const OidLabel kCosMethodLabels[] = {{2, "strict"}, {3, "roundRobin"}, {}};
// Choices 2 and 3 each have a table with their mode and value per port: DscpOIDs and TosOIDs.
const OidLabel kDiffServLabels[] = {{1, "Disabled"}, {2, "DSCP"}, {3, "TOS"}, {}};
// Value 2 has another meaning in kTosModeLabels, so each mode column needs its own array.
const OidLabel kDscpModeLabels[] = {{1, "Force-Overwrite"}, {2, "Change-If-Zero"}, {}};
const OidLabel kTosModeLabels[] = {
    {1, "Force-Overwrite"}, {2, "TOS-Overwrite-802.1p"}, {3, "802.1p-Overwrite-TOS"}, {}};

// Root of the switch's own objects, without a final dot because the suffixes begin with one:
// joined with ".5.1.5.0" it gives 1.3.6.1.4.1.32473.11.36.2.5.1.5.0. It is constexpr because
// OidJoin takes it as a template argument.
constexpr OidPiece kSwitch{"1.3.6.1.4.1.32473.11.36.2"};

} // namespace

// This OID and the reset one below stop at the object, without the .0 instance, which is why
// ModuleTables gives them the reach Scalar.
OidDescriptor SaveConfigOIDs[] = {{"1.3.6.1.4.1.32473.12.1.2.6", "agentSaveCfg", I, RW, kSaveLabels}, {}};
OidDescriptor SystemResetOIDs[] = {{"1.3.6.1.4.1.32473.12.1.2.3", "agentSystemReset", I, RW, kResetLabels}, {}};

// One binary value holds the LED status, so it is typed as bytes and not as text. The OID already
// ends in its .0 instance.
OidDescriptor FrontPanelLedOIDs[] = {
    {OidJoin<kSwitch, ".5.1.5.0">(), "swL2DevInfoFrontPanelLedStatus", CV_TYPE_BINARY, R}, {}};

// Maps an LED code to its colour, for example code 2 to 0x0000FF00, which is green. Code 0 is a
// real entry as well as the code of the closing one, so only the colour -1 marks the end.
const devlib::LedColor FrontPanelLedColours[] = {{0, 0x00FFFFFF}, {1, 0x00FFFFFF}, {2, 0x0000FF00}, {3, 0x000080FF},
                                                 {4, 0x00FF0000}, {5, 0x000000FF}, {0, -1}};

// Columns of the ENTITY-MIB physical table; 4 and 6 are not listed. The MIB makes entPhysicalIndex
// not-accessible, so its value is found in the instance part of the other columns' OIDs, hence the
// index access. The vendor type is itself an OID, and its text is what identifies a slot module.
OidDescriptor EntityPhysicalOIDs[] = {{"1.3.6.1.2.1.47.1.1.1.1.1", "entPhysicalIndex", I, CV_ACCESS_INDEX},
                                      {"1.3.6.1.2.1.47.1.1.1.1.2", "entPhysicalDescr", CV_TYPE_OCTETS, R},
                                      {"1.3.6.1.2.1.47.1.1.1.1.3", "entPhysicalVendorType", CV_TYPE_OID, R},
                                      {"1.3.6.1.2.1.47.1.1.1.1.5", "entPhysicalClass", I, R, kEntityClassLabels},
                                      {"1.3.6.1.2.1.47.1.1.1.1.7", "entPhysicalName", CV_TYPE_OCTETS, R},
                                      {}};

// A single cell of the column listed as swL2PortInfoNwayStatus in PortInfoOIDs: suffix .6.1.1.5 is
// the column and .25 the port, the first one of the slot module. The next table does the same for
// port 26. No labels are attached; by kNwayStatusLabels a value of 7 means 1 Gbit/s at full
// duplex.
OidDescriptor Port1StatusOIDs[] = {{OidJoin<kSwitch, ".6.1.1.5.25">(), "Port1Status", I, R}, {}};
OidDescriptor Port2StatusOIDs[] = {{OidJoin<kSwitch, ".6.1.1.5.26">(), "Port2Status", I, R}, {}};

// Single objects written without .0, unlike those in DeviceInfoOIDs. Only the group address filter
// mode can be written.
OidDescriptor BandwidthGeneralOIDs[] = {{OidJoin<kSwitch, ".1.1">(), "swL2BwMgmtFEPortUnitBandwidth", I, R},
                                        {OidJoin<kSwitch, ".1.2">(), "swL2BwMgmtGEPortUnitBandwidth", I, R},
                                        {OidJoin<kSwitch, ".2">(), "swL2GrpAddrFltrMode", I, RW, kGroupFilterLabels},
                                        {}};

// These OIDs already carry the .0 instance, so nothing may be appended to them. The up time is in
// TimeTicks, hundredths of a second: 6000 is one minute.
OidDescriptor DeviceInfoOIDs[] = {{OidJoin<kSwitch, ".5.1.1.0">(), "swL2DevInfoSystemUpTime", CV_TYPE_TIMETICKS, R},
                                  {OidJoin<kSwitch, ".5.1.2.0">(), "swL2DevInfoTotalNumOfPort", I, R},
                                  {OidJoin<kSwitch, ".5.1.3.0">(), "swL2DevInfoNumOfPortInUse", I, R},
                                  {OidJoin<kSwitch, ".5.1.4.0">(), "swL2DevInfoConsoleInUse", I, R, kConsoleLabels},
                                  {}};

// All rows here are writable. The suffixes have gaps, .5.2.12 for example, so an OID cannot be
// worked out from a row's position. The authentication trap row needs its own labels because its
// enabled value is 1, not 3.
OidDescriptor DeviceCtrlOIDs[] = {
    {OidJoin<kSwitch, ".5.2.2.0">(), "swL2DevCtrlSystemIP", CV_TYPE_IPADDRESS, RW},
    {OidJoin<kSwitch, ".5.2.3.0">(), "swL2DevCtrlSubnetMask", CV_TYPE_IPADDRESS, RW},
    {OidJoin<kSwitch, ".5.2.4.0">(), "swL2DevCtrlDefaultGateway", CV_TYPE_IPADDRESS, RW},
    {OidJoin<kSwitch, ".5.2.5.0">(), "swL2DevCtrlManagementVlanId", I, RW},
    {OidJoin<kSwitch, ".5.2.6.0">(), "swL2DevCtrlStpState", I, RW, kEnabledLabels},
    {OidJoin<kSwitch, ".5.2.7.0">(), "swL2DevCtrlIGMPSnooping", I, RW, kEnabledLabels},
    {OidJoin<kSwitch, ".5.2.8.0">(), "swL2DevCtrlBcastStormCtrl", I, RW, kEnabledLabels},
    {OidJoin<kSwitch, ".5.2.9.0">(), "swL2DevCtrlMcastStormCtrl", I, RW, kEnabledLabels},
    {OidJoin<kSwitch, ".5.2.10.0">(), "swL2DevCtrlDestLookupFailureCtrl", I, RW, kEnabledLabels},
    {OidJoin<kSwitch, ".5.2.11.0">(), "swL2DevCtrlBMDStormLimit", I, RW},
    {OidJoin<kSwitch, ".5.2.13.0">(), "swL2DevCtrlSnmpEnableAuthenTraps", I, RW, kAuthTrapLabels},
    {}};

// The bandwidth lists name their columns as a user reads them: port, count type, speed and duplex,
// request unit, rate.
OidDescriptor IngressPortBwOIDs[] = {{OidJoin<kSwitch, ".1.3.3.1.1">(), "Port", I, CV_ACCESS_INDEX},
                                     {OidJoin<kSwitch, ".1.3.3.1.2">(), "Count Type", I, R, kCountTypeLabels},
                                     {OidJoin<kSwitch, ".1.3.3.1.3">(), "Speed and Duplex", I, R, kNwayStatusLabels},
                                     {OidJoin<kSwitch, ".1.3.3.1.4">(), "Request Unit", I, RW},
                                     {OidJoin<kSwitch, ".1.3.3.1.5">(), "Rate", I, R},
                                     // The entry's state has no column and no editor: status lines name it "State".
                                     {.oid = OidJoin<kSwitch, ".1.3.3.1.6">(),
                                      .name = "",
                                      .type = I,
                                      .access = RW,
                                      .labels = kEntryStateLabels,
                                      .label = "State"},
                                     {}};

// Has the same six columns and names as IngressPortBwOIDs, but under .1.4.3 instead of .1.3.3, so
// a change of layout belongs in both. The state row names its fields to reach label; C++ requires
// such designators to follow the order in which the fields are declared.
OidDescriptor EgressPortBwOIDs[] = {{OidJoin<kSwitch, ".1.4.3.1.1">(), "Port", I, CV_ACCESS_INDEX},
                                    {OidJoin<kSwitch, ".1.4.3.1.2">(), "Count Type", I, R, kCountTypeLabels},
                                    {OidJoin<kSwitch, ".1.4.3.1.3">(), "Speed and Duplex", I, R, kNwayStatusLabels},
                                    {OidJoin<kSwitch, ".1.4.3.1.4">(), "Request Unit", I, RW},
                                    {OidJoin<kSwitch, ".1.4.3.1.5">(), "Rate", I, R},
                                    // The entry's state has no column and no editor: status lines name it "State".
                                    {.oid = OidJoin<kSwitch, ".1.4.3.1.6">(),
                                     .name = "",
                                     .type = I,
                                     .access = RW,
                                     .labels = kEntryStateLabels,
                                     .label = "State"},
                                    {}};

// The port index is listed as an ordinary readable column, not with the index access that the
// bandwidth tables use.
OidDescriptor PortInfoOIDs[] = {{OidJoin<kSwitch, ".6.1.1.1">(), "swL2PortInfoPortIndex", I, R},
                                {OidJoin<kSwitch, ".6.1.1.2">(), "swL2PortInfoType", I, R, kPortTypeLabels},
                                {OidJoin<kSwitch, ".6.1.1.3">(), "swL2PortInfoDescr", CV_TYPE_OCTETS, R},
                                {OidJoin<kSwitch, ".6.1.1.4">(), "swL2PortInfoLinkStatus", I, R, kLinkLabels},
                                {OidJoin<kSwitch, ".6.1.1.5">(), "swL2PortInfoNwayStatus", I, R, kNwayStatusLabels},
                                {}};

// Only the port index is read-only. The Nway column takes the numbers of kNwayStateLabels, so a
// status read through PortInfoOIDs must be converted before it is written here: a reported 5
// becomes 6.
OidDescriptor PortCtrlOIDs[] = {
    {OidJoin<kSwitch, ".6.2.1.1">(), "swL2PortCtrlPortIndex", I, R},
    {OidJoin<kSwitch, ".6.2.1.2">(), "swL2PortCtrlAdminState", I, RW, kEnabledLabels},
    {OidJoin<kSwitch, ".6.2.1.3">(), "swL2PortCtrlNwayState", I, RW, kNwayStateLabels},
    {OidJoin<kSwitch, ".6.2.1.4">(), "swL2PortCtrlFlowCtrlState", I, RW, kEnabledLabels},
    {OidJoin<kSwitch, ".6.2.1.5">(), "swL2PortCtrlCleanStatCounter", I, RW, kCleanCounterLabels},
    {}};

// The state column must keep kSecurityStateLabels, in which 2 turns security on.
OidDescriptor PortSecurityOIDs[] = {
    {OidJoin<kSwitch, ".4.1.1.1">(), "swL2PortSecurityPortIndex", I, R},
    {OidJoin<kSwitch, ".4.1.1.2">(), "swL2PortSecurityMaxLernAddr", I, RW},
    {OidJoin<kSwitch, ".4.1.1.3">(), "swL2PortSecurityMode", I, RW, kSecurityModeLabels},
    {OidJoin<kSwitch, ".4.1.1.4">(), "swL2PortSecurityAdmState", I, RW, kSecurityStateLabels},
    {}};

// A single object with its .0 instance, kept apart from the per-queue columns in CosQueueOIDs
// because one table has only one reach: Exact here, Column there.
OidDescriptor CosScheduleOIDs[] = {{OidJoin<kSwitch, ".3.1.0">(), "swL2CosScheduleMethod", I, RW, kCosMethodLabels},
                                   {}};
OidDescriptor CosQueueOIDs[] = {{OidJoin<kSwitch, ".3.2.1.1">(), "swL2CosQueueIndex", I, R},
                                {OidJoin<kSwitch, ".3.2.1.2">(), "swL2CosMaxPackets", I, RW},
                                {OidJoin<kSwitch, ".3.2.1.3">(), "swL2CosMaxLatency", I, RW},
                                {}};

// These columns lie under 32473.12, as the save and reset objects do, so kSwitch cannot be their
// prefix. The MAC address and port map have types of their own because their bytes are not text.
OidDescriptor IgmpInfoOIDs[] = {{"1.3.6.1.4.1.32473.12.2.3.7.1.1", "Vid", I, R},
                                {"1.3.6.1.4.1.32473.12.2.3.7.1.2", "IP Address", CV_TYPE_IPADDRESS, R},
                                {"1.3.6.1.4.1.32473.12.2.3.7.1.3", "Mac Address", CV_TYPE_MAC, R},
                                {"1.3.6.1.4.1.32473.12.2.3.7.1.4", "Port Map", CV_TYPE_BINARY, R},
                                {"1.3.6.1.4.1.32473.12.2.3.7.1.5", "IP Group Report Count", I, R},
                                {}};

OidDescriptor DiffServTypeOIDs[] = {{OidJoin<kSwitch, ".7.1.1.1">(), "Port", I, R},
                                    {devlib::OidJoin<kSwitch, ".7.1.1.2">(), "DiffServ", I, RW, kDiffServLabels},
                                    {}};
// Repeats the two columns of DiffServTypeOIDs in an array of its own, so a changed OID, access or
// label set has to be entered in both.
OidDescriptor DiffServTypeWalkOIDs[] = {{OidJoin<kSwitch, ".7.1.1.1">(), "Port", I, R},
                                        {devlib::OidJoin<kSwitch, ".7.1.1.2">(), "DiffServ", I, RW, kDiffServLabels},
                                        {}};
// The mode and value are named in status lines as the DiffServ form labels their editors; the main
// window's lists of them are never seen.
OidDescriptor DscpOIDs[] = {
    {OidJoin<kSwitch, ".7.2.1.1">(), "Port Index", I, R},
    {.oid = OidJoin<kSwitch, ".7.2.1.2">(),
     .name = "DSCP Mode",
     .type = I,
     .access = RW,
     .labels = kDscpModeLabels,
     .label = "Mode"},
    {.oid = OidJoin<kSwitch, ".7.2.1.3">(), .name = "DSCP Value", .type = I, .access = RW, .label = "Value"},
    {}};
// Laid out like DscpOIDs, but under .7.3 and with the TOS mode numbers. The value row has no label
// array: its designators skip labels, which keeps its default, and the value stays a plain number.
OidDescriptor TosOIDs[] = {
    {OidJoin<kSwitch, ".7.3.1.1">(), "Port Index", I, R},
    {.oid = OidJoin<kSwitch, ".7.3.1.2">(),
     .name = "TOS Mode",
     .type = I,
     .access = RW,
     .labels = kTosModeLabels,
     .label = "Mode"},
    {.oid = OidJoin<kSwitch, ".7.3.1.3">(), .name = "TOS Value", .type = I, .access = RW, .label = "Value"},
    {}};

// Builds a new list on each call. Each name repeats the identifier of its array as text, which the
// compiler does not check, so a renamed array needs its string changed by hand.
std::vector<modules::ModuleTable> ModuleTables()
{
    using modules::TableReach;
    // The reach follows from how a table's OIDs end. Scalar tables stop at the object without .0,
    // Exact ones already end in an instance (.0, or .25 and .26 for the two port status tables),
    // and Column ones stop at a table column that has one value per row. A new table has to keep
    // to one of these forms in all its rows.
    return {{"SaveConfigOIDs", SaveConfigOIDs, TableReach::Scalar},
            {"SystemResetOIDs", SystemResetOIDs, TableReach::Scalar},
            {"FrontPanelLedOIDs", FrontPanelLedOIDs, TableReach::Exact},
            {"EntityPhysicalOIDs", EntityPhysicalOIDs, TableReach::Column},
            {"Port1StatusOIDs", Port1StatusOIDs, TableReach::Exact},
            {"Port2StatusOIDs", Port2StatusOIDs, TableReach::Exact},
            {"BandwidthGeneralOIDs", BandwidthGeneralOIDs, TableReach::Scalar},
            {"DeviceInfoOIDs", DeviceInfoOIDs, TableReach::Exact},
            {"DeviceCtrlOIDs", DeviceCtrlOIDs, TableReach::Exact},
            {"IngressPortBwOIDs", IngressPortBwOIDs, TableReach::Column},
            {"EgressPortBwOIDs", EgressPortBwOIDs, TableReach::Column},
            {"PortInfoOIDs", PortInfoOIDs, TableReach::Column},
            {"PortCtrlOIDs", PortCtrlOIDs, TableReach::Column},
            {"PortSecurityOIDs", PortSecurityOIDs, TableReach::Column},
            {"CosScheduleOIDs", CosScheduleOIDs, TableReach::Exact},
            {"CosQueueOIDs", CosQueueOIDs, TableReach::Column},
            {"IgmpInfoOIDs", IgmpInfoOIDs, TableReach::Column},
            {"DiffServTypeOIDs", DiffServTypeOIDs, TableReach::Column},
            {"DscpOIDs", DscpOIDs, TableReach::Column},
            {"TosOIDs", TosOIDs, TableReach::Column}};
}

} // namespace vsm7422
