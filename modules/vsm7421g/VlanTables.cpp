/*
 * Describes the switch's VLAN and port counter objects as constant-like data that other code
 * walks. A row joins a full OID, a caption, a value type, an access mode and, for coded integers,
 * a label list that turns the number into text. The OIDs are put together from one common prefix
 * and a tail given as template arguments. The header declares the arrays without a size, so the
 * empty row at the end of each table, and of each label list, is what marks its end.
 * VlanModuleTables pairs the arrays with their names and says whether their objects are table
 * columns or a scalar.
 */
#include "VlanTables.h"

#include <devlib/core/OidText.h>

namespace vsm7421g {

using devlib::CV_ACCESS_INDEX;
using devlib::CV_ACCESS_READ;
using devlib::CV_ACCESS_READWRITE;
using devlib::CV_TYPE_BINARY;
using devlib::CV_TYPE_COUNTER;
using devlib::CV_TYPE_INTEGER;
using devlib::CV_TYPE_MAC;
using devlib::CV_TYPE_OCTETS;
using devlib::OidDescriptor;
using devlib::OidJoin;
using devlib::OidLabel;
using devlib::OidPiece;

namespace {

// Enabled is 3 here but 1 in kOnOffLabels, while 2 is "disabled" in both. With the wrong list a
// disabled object would still look right, and only enabling it would show or write the wrong
// number.
const OidLabel kStateLabels[] = {{2, "disabled"}, {3, "enabled"}, {}};
const OidLabel kValidLabels[] = {{2, "invalid"}, {3, "valid"}, {}};
// The positive word has the lower number here, 2 for "apply" and 3 for "not-apply", the reverse of
// the order in the state and valid lists.
const OidLabel kApplyLabels[] = {{2, "apply"}, {3, "not-apply"}, {}};
const OidLabel kOnOffLabels[] = {{1, "enabled"}, {2, "disabled"}, {}};
const OidLabel kTrueFalseLabels[] = {{1, "true"}, {2, "false"}, {}};
// Numbering starts at 2, so a 1 from the agent has no text in this list.
const OidLabel kMulticastStatusLabels[] = {
    {2, "invalid"}, {3, "permanent"}, {4, "deleteOnReset"}, {5, "deleteOnTimeout"}, {}};

// The prefix ends in a dot and the tails start without one: joined with "5.1.6.1.3" it gives
// 1.3.6.1.4.1.32473.11.24.5.1.6.1.3. It is constexpr because OidJoin takes it as a template
// argument.
constexpr OidPiece kSwitch{"1.3.6.1.4.1.32473.11.24."};

} // namespace

OidDescriptor MacVlanDomainOIDs[] = {
    {OidJoin<kSwitch, "5.1.4.2.1.1">(), "Broadcast Domain", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.4.2.1.2">(), "Number of Members", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.4.2.1.3">(), "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kStateLabels},
    {}};

// Rows stand in their own order, not in column order: column 4, the using status, comes before
// column 3. Code that picks a row by position must follow this array and not the last number of
// the OID.
OidDescriptor MacVlanMemberOIDs[] = {
    {OidJoin<kSwitch, "5.1.4.4.1.1">(), "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.4.4.1.2">(), "Broadcast Domain", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.4.4.1.4">(), "Using Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kApplyLabels},
    {OidJoin<kSwitch, "5.1.4.4.1.3">(), "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kValidLabels},
    {}};

// The VLAN ID row has an empty OID and index access: there is no column to read for it, and the
// number comes from the instance part of the other columns.
OidDescriptor Q802VlanOIDs[] = {
    {"", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kSwitch, "5.1.7.4.3.1.1">(), "VLAN Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.7.4.3.1.2">(), "Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.7.4.3.1.3">(), "Forbidden Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.7.4.3.1.4">(), "Untagged Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.7.4.3.1.5">(), "Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kValidLabels},
    {}};

// The one table of a single object; VlanModuleTables marks it as scalar where the others are
// columns.
OidDescriptor GmrpSwitchOIDs[] = {
    {OidJoin<kSwitch, "5.1.6.1.3">(), "GMRP Switch", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kOnOffLabels}, {}};

OidDescriptor GmrpPortOIDs[] = {
    {"", "Port", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kSwitch, "5.1.6.4.1.1.1">(), "GMRP Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kOnOffLabels},
    {OidJoin<kSwitch, "5.1.6.4.1.1.2">(), "", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.6.4.1.1.3">(), "GMRP Last Pdu Origin", CV_TYPE_MAC, CV_ACCESS_READ},
    {}};

// Two label lists with the same numbers meet here: a 1 reads as "true" for ingress filtering and
// as "enabled" for the GVRP status.
OidDescriptor GvrpPortOIDs[] = {
    {"", "Port", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kSwitch, "5.1.7.4.4.1.1">(), "PVID", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.7.4.4.1.2">(), "Ingress Filtering", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kTrueFalseLabels},
    {OidJoin<kSwitch, "5.1.7.4.4.1.3">(), "GVRP Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kOnOffLabels},
    {OidJoin<kSwitch, "5.1.7.4.4.1.4">(), "", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.7.4.4.1.5">(), "GVRP Last Pdu Origin", CV_TYPE_MAC, CV_ACCESS_READ},
    {}};

// Three rows together form the index. The VLAN ID has no OID of its own, while the MAC address and
// the unnamed integer after it are index parts that also carry a column OID.
OidDescriptor GmrpMulticastOIDs[] = {
    {"", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kSwitch, "5.1.7.3.2.1.1">(), "MAC Address", CV_TYPE_MAC, CV_ACCESS_INDEX},
    {OidJoin<kSwitch, "5.1.7.3.2.1.2">(), "", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kSwitch, "5.1.7.3.2.1.3">(), "Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.7.3.2.1.4">(), "Forbidden Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.7.3.2.1.5">(), "Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kMulticastStatusLabels},
    {}};

OidDescriptor PortVlanInfoOIDs[] = {
    {OidJoin<kSwitch, "5.1.5.2.1.1">(), "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.5.2.1.2">(), "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.5.2.1.3">(), "Port List", CV_TYPE_BINARY, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.5.2.1.4">(), "Number of Ports", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {}};

OidDescriptor PortVlanOIDs[] = {
    {OidJoin<kSwitch, "5.1.5.3.1.1">(), "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.5.3.1.2">(), "Description", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.5.3.1.3">(), "Port List", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kSwitch, "5.1.5.3.1.4">(), "Numbers of Ports", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "5.1.5.3.1.5">(), "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kStateLabels},
    {}};

// The blanks at the start of the captions here and in the next two tables are part of the text, so
// trimming them changes the caption a lookup or a label sees.
OidDescriptor PortTrafficOIDs[] = {
    {OidJoin<kSwitch, "3.3.1.3">(), "      Bytes Received", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.4">(), "      Bytes Transmitted", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.5">(), "Frames Received", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.6">(), "Frames Transmitted", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {}};

// Received and transmitted counters are paired by caption, so the columns jump: broadcast uses 9
// and 25, multicast 10 and 24. The frame sizes then run from 17 to 22 in order.
OidDescriptor PortPacketOIDs[] = {
    {OidJoin<kSwitch, "3.3.1.9">(), " Broadcast Received", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.25">(), " Broadcast Transmitted", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.10">(), " Multicast Received", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.24">(), " Multicast Transmitted", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.17">(), "  64 bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.18">(), "  65-127 bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.19">(), "  128-255 bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.20">(), "  256-511 bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.21">(), "  512-1023 bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kSwitch, "3.3.1.22">(), "  1024-1536 bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {}};

OidDescriptor PortErrorOIDs[] = {{OidJoin<kSwitch, "3.3.1.11">(), "  CRC Errors", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {OidJoin<kSwitch, "3.3.1.13">(), "  Fragments", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {OidJoin<kSwitch, "3.3.1.15">(), "  Collision", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {OidJoin<kSwitch, "3.3.1.16">(), "  Late Collision", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {OidJoin<kSwitch, "3.3.1.12">(), "Oversize Frames", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {OidJoin<kSwitch, "3.3.1.14">(), "Jabber", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {OidJoin<kSwitch, "3.3.1.23">(), "Dropped Frames", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {OidJoin<kSwitch, "3.3.1.26">(), "Undersize Frames", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                 {}};

std::vector<modules::ModuleTable> VlanModuleTables()
{
    using modules::TableReach;
    // A new table needs an entry here besides its declaration in the header, or callers of this
    // list do not see it. The name is plain text that repeats the variable, so a renamed array
    // needs both changed.
    return {{"MacVlanDomainOIDs", MacVlanDomainOIDs, TableReach::Column},
            {"MacVlanMemberOIDs", MacVlanMemberOIDs, TableReach::Column},
            {"Q802VlanOIDs", Q802VlanOIDs, TableReach::Column},
            {"GmrpSwitchOIDs", GmrpSwitchOIDs, TableReach::Scalar},
            {"GmrpPortOIDs", GmrpPortOIDs, TableReach::Column},
            {"GvrpPortOIDs", GvrpPortOIDs, TableReach::Column},
            {"GmrpMulticastOIDs", GmrpMulticastOIDs, TableReach::Column},
            {"PortVlanInfoOIDs", PortVlanInfoOIDs, TableReach::Column},
            {"PortVlanOIDs", PortVlanOIDs, TableReach::Column},
            {"PortTrafficOIDs", PortTrafficOIDs, TableReach::Column},
            {"PortPacketOIDs", PortPacketOIDs, TableReach::Column},
            {"PortErrorOIDs", PortErrorOIDs, TableReach::Column}};
}

} // namespace vsm7421g
