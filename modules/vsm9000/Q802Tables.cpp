/*
 * Holds the descriptor tables of the 802.1Q forms and the value labels their rows refer to. Forms
 * address the rows by number, so the order within a table is part of its interface. Most tables
 * are complete as they stand, but three of them have a port row whose labels depend on the
 * chassis. TakeQ802PortLabels fills those in at run time from a list of ports, and has to run
 * before a form can show port names from them.
 */
#include "Q802Tables.h"

#include <devlib/core/CvConvert.h>
#include <devlib/core/OidText.h>

namespace vsm9000 {

using namespace devlib;

namespace {

// The forwarding form passes these texts as commands for its state row, so a changed wording has
// to be changed there too.
const OidLabel kValidStates[] = {{2, "invalid"}, {3, "valid"}, {}};
// The GARP tables count "enabled" as 1, unlike the chassis's other tables.
const OidLabel kGarpStates[] = {{1, "enabled"}, {2, "disabled"}, {}};
const OidLabel kMulticastStates[] = {
    {2, "invalid"}, {3, "permanent"}, {4, "deleteOnReset"}, {5, "deleteOnTimeout"}, {}};
// Here 2 is disabled and 3 enabled, so the GARP labels can't stand in for these. The order matters
// as well: the forwarding form selects the first choice to switch snooping off.
const OidLabel kSnoopingStates[] = {{2, "disabled"}, {3, "enabled"}, {}};
const OidLabel kQ802ApplyStates[] = {{2, "apply"}, {3, "not-apply"}, {}};
// The values are not consecutive, so a label's place in the list can't be used as its value.
const OidLabel kQ802FilterStates[] = {{2, "invalid"}, {4, "dst-src-addr"}, {}};

// It is constexpr because OidJoin takes it as a template argument. Joined with ".9.1.1.1" it gives
// 1.3.6.1.4.1.32473.11.28.2.9.1.1.1.
constexpr OidPiece kQ802{"1.3.6.1.4.1.32473.11.28.2"};

} // namespace

// The VLAN ID row has no OID of its own: it is marked as an index, a part of the instance rather
// than a column to read.
OidDescriptor ChassisQ802VlanOIDs[] = {
    {"", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kQ802, ".8.5.4.3.1.1">(), "VLAN Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".8.5.4.3.1.2">(), "Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".8.5.4.3.1.3">(), "Forbidden Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".8.5.4.3.1.4">(), "Untagged Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".8.5.4.3.1.5">(), "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kValidStates},
    {}};

OidDescriptor ChassisGmrpSwitchOIDs[] = {
    {OidJoin<kQ802, ".8.4.1.3">(), "GMRP Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kGarpStates}, {}};

// Row 0 gets its port labels from TakeQ802PortLabels and has to stay first.
OidDescriptor ChassisGmrpPortOIDs[] = {
    {"", "Port", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kQ802, ".8.4.4.1.1.1">(), "GMRP Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kGarpStates},
    {OidJoin<kQ802, ".8.4.4.1.1.2">(), "GMRP Failed Registrations", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kQ802, ".8.4.4.1.1.3">(), "GMRP Last Pdu Origin", CV_TYPE_MAC, CV_ACCESS_READ},
    {}};

OidDescriptor ChassisGvrpPortOIDs[] = {
    {"", "Port", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kQ802, ".8.5.4.4.1.1">(), "PVID", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".8.5.4.4.1.2">(), "Ingress Filtering", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kGarpStates},
    {OidJoin<kQ802, ".8.5.4.4.1.3">(), "GVRP Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kGarpStates},
    {OidJoin<kQ802, ".8.5.4.4.1.4">(), "GVRP Failed Registrations", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {OidJoin<kQ802, ".8.5.4.4.1.5">(), "GVRP Last Pdu Origin", CV_TYPE_MAC, CV_ACCESS_READ},
    {}};

// Row 2 is the port row labelled at run time; unlike the GMRP and GVRP port rows it also offers
// the entry for all ports.
OidDescriptor ChassisStaticMulticastOIDs[] = {
    {"", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kQ802, ".8.5.3.2.1.1">(), "MAC Address", CV_TYPE_MAC, CV_ACCESS_INDEX},
    {OidJoin<kQ802, ".8.5.3.2.1.2">(), "", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {OidJoin<kQ802, ".8.5.3.2.1.3">(), "Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".8.5.3.2.1.4">(), "Forbidden Egress Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".8.5.3.2.1.5">(), "Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kMulticastStates},
    {}};

// The forwarding form binds editors to rows 0, 1 and 3, the port picker to row 2 and its commands
// to row 4.
OidDescriptor ChassisStaticForwardingOIDs[] = {
    {OidJoin<kQ802, ".9.1.1.1">(), "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {OidJoin<kQ802, ".9.1.1.2">(), "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {OidJoin<kQ802, ".9.1.1.3">(), "PortMap", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {OidJoin<kQ802, ".9.1.1.4">(), "IGMP Snooping", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kSnoopingStates},
    // The entry's state has no column and no editor: status lines name it "State".
    {.oid = OidJoin<kQ802, ".9.1.1.5">(),
     .name = "",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .labels = kValidStates,
     .label = "State"},
    {OidJoin<kQ802, ".9.1.1.6">(), "Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kQ802ApplyStates},
    {}};

OidDescriptor ChassisQ802MacFilterOIDs[] = {
    {OidJoin<kQ802, ".9.3.1.1">(), "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {OidJoin<kQ802, ".9.3.1.2">(), "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {OidJoin<kQ802, ".9.3.1.3">(), "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kQ802FilterStates},
    {}};

void TakeQ802PortLabels(const CvOptionList& ports)
{
    static CvOptionList copy;
    // A list holding just the end entry, so a row without ports gets an empty list rather than a
    // null pointer.
    static const OidLabel none[] = {{}};
    copy.Assign(ports);
    const OidLabel* all = copy.Count() > 0 ? copy.Entries() : none;
    // Skips the first entry only when another follows: with four entries the port tables get the
    // last three, with one or none they get the empty list.
    const OidLabel* present = copy.Count() > 1 ? copy.Entries() + 1 : none;
    ChassisStaticMulticastOIDs[2].labels = all;
    ChassisGmrpPortOIDs[0].labels = present;
    ChassisGvrpPortOIDs[0].labels = present;
}

} // namespace vsm9000
