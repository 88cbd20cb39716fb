/*
 * Describes the SNMP tables for MAC filters, for default and static VLANs, and for MAC-based VLAN
 * domains with their members. The rows are plain data: the access right in each decides whether a
 * column is marked for reading only or for writing too, and the label lists name the values of the
 * state columns. VlanModuleTables hands all five tables out together.
 */
#include "ChassisVlanTables.h"

namespace vsm9000 {

using namespace devlib;

namespace {
// The same number means different things from list to list: 2 is "invalid" for a filter or a
// member entry but "disabled" for a domain and "apply" for a member's using status. A column given
// the wrong list would still show a plausible label.
const OidLabel kMacFilterStates[] = {{2, "invalid"}, {3, "valid"}, {4, "dst-src-addr"}, {}};
const OidLabel kEnabledStates[] = {{2, "disabled"}, {3, "enabled"}, {}};
const OidLabel kEntryStates[] = {{2, "invalid"}, {3, "valid"}, {}};
const OidLabel kMacApplyStates[] = {{2, "apply"}, {3, "not-apply"}, {}};
} // namespace

OidDescriptor ChassisMacFilterOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.9.3.1.1", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.9.3.1.2", "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.9.3.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kMacFilterStates},
    {}};
OidDescriptor ChassisDefaultVlanEntryOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.8.3.2.1.1", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.3.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.3.2.1.3", "Port List", CV_TYPE_BINARY, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.3.2.1.4", "Port Number", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {}};
// Has the same four columns as the default VLAN table, under …8.3.3 instead of …8.3.2, but here
// the description and port list can be written. The port number stays read-only in both.
OidDescriptor ChassisStaticVlanEntryOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.8.3.3.1.1", "VLAN ID", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.3.3.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.8.3.3.1.3", "Port List", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.8.3.3.1.4", "Port Number", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {}};
OidDescriptor ChassisMacVlanDomainOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.8.2.2.1.1", "VLAN Domain", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.2.2.1.2", "Number of Members", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.2.2.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEnabledStates},
    {}};
// Column 4 comes before column 3, which keeps the writable entry state as the last row, as in the
// filter and domain tables.
OidDescriptor ChassisMacVlanMemberOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.8.2.3.1.1", "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.2.3.1.2", "VLAN Domain", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.8.2.3.1.4", "Using Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kMacApplyStates},
    {"1.3.6.1.4.1.32473.11.28.2.8.2.3.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kEntryStates},
    {}};

// Returns a new vector on each call, unlike ModuleTables, so a caller keeps its own copy.
std::vector<modules::ModuleTable> VlanModuleTables()
{
    using modules::TableReach;
    return {
        {"ChassisMacFilterOIDs", ChassisMacFilterOIDs, TableReach::Column},
        {"ChassisDefaultVlanEntryOIDs", ChassisDefaultVlanEntryOIDs, TableReach::Column},
        {"ChassisStaticVlanEntryOIDs", ChassisStaticVlanEntryOIDs, TableReach::Column},
        {"ChassisMacVlanDomainOIDs", ChassisMacVlanDomainOIDs, TableReach::Column},
        {"ChassisMacVlanMemberOIDs", ChassisMacVlanMemberOIDs, TableReach::Column},
    };
}

} // namespace vsm9000
