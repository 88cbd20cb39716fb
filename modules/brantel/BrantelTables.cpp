/*
 * Describes, as data, the SNMP objects that the settings forms and the start-up code work with,
 * and how their numbers turn into text. A descriptor row gives an object's OID, caption, value
 * type and access and, for enumerated integers, a label list. Code elsewhere picks some rows by
 * position through the row constants of the header, so inserting, removing or reordering rows
 * means checking those constants too. ModuleTables then pairs the arrays with the way their
 * objects are reached; that is one setting per table, so objects reached differently need separate
 * tables.
 */
#include "BrantelTables.h"

#include <devlib/core/OidText.h>

namespace brantel {

using namespace devlib;

namespace {

constexpr auto I = CV_TYPE_INTEGER;
constexpr auto R = CV_ACCESS_READ;
constexpr auto RW = CV_ACCESS_READWRITE;

// The texts also serve as keys: the main window compares a trunk's state cell with "Enabled", so
// rewording that label would make it treat no trunk as enabled. Entries carry their number
// explicitly, which is why 2 can stand before 1, and the empty entry closes the list.
const OidLabel kTrunkStateLabels[] = {{2, "Disabled"}, {1, "Enabled"}, {}};
const OidLabel kProtocolLabels[] = {{2, "snmp-ip"}, {3, "snmp-ipx"}, {4, "snmp-ip-ipx"}, {}};
const OidLabel kConsoleLabels[] = {{2, "in-use"}, {3, "not-in-use"}, {}};
const OidLabel kSaveStateLabels[] = {{2, "proceeding"}, {3, "completed"}, {4, "changed-not-save"}, {5, "failed"}, {}};
const OidLabel kMibTypeLabels[] = {{2, "standard"}, {3, "proprietary"}, {4, "experiment"}, {}};
// Disabled and enabled are 2 and 3 here but 2 and 1 in kTrapEnableLabels, so the two lists are not
// interchangeable: with the other list, a receiver status of 3 would have no matching label.
const OidLabel kReceiverStateLabels[] = {{2, "disabled"}, {3, "enabled"}, {}};
const OidLabel kTrapEnableLabels[] = {{2, "disabled"}, {1, "enabled"}, {}};
const OidLabel kTransferTypeLabels[] = {{2, "network-load"}, {3, "out-of-band-load"}, {}};
const OidLabel kLoadTypeLabels[] = {{2, "upload"}, {3, "download"}, {}};
const OidLabel kFileCtrlLabels[] = {{2, "inactive"}, {3, "active"}, {}};
const OidLabel kIpFromLabels[] = {{2, "Manual"}, {3, "BOOTP"}, {4, "DHCP"}, {}};
const OidLabel kQuerierLabels[] = {{2, "v0Querier"}, {3, "v1Querier"}, {4, "v2Querier"}, {}};
// Besides the two states, this list holds two SNMP row-status actions: setting 4 asks the agent to
// create the row, setting 6 to delete it.
const OidLabel kIgmpStateLabels[] = {{2, "Disabled"}, {1, "Enabled"}, {4, "createAndGo"}, {6, "destroy"}, {}};
const OidLabel kDirectionLabels[] = {{2, "Ingress"}, {3, "Egress"}, {4, "Ingress & Egress"}, {}};
const OidLabel kMirrorStateLabels[] = {{2, "disable"}, {1, "enable"}, {}};

// Prefixes for OidJoin, which takes them as template arguments, so they must stay constexpr. The
// suffix brings the joining dot: kCommon with ".1.3.1.2" gives 1.3.6.1.4.1.32473.12.2.1.3.1.2.
constexpr OidPiece kAgent{"1.3.6.1.4.1.32473.12.1"};
constexpr OidPiece kCommon{"1.3.6.1.4.1.32473.12.2"};
constexpr OidPiece kDevice{"1.3.6.1.4.1.32473.11.36.2.5.2"};

} // namespace

// Row positions count from 0 and differ from the MIB's column numbers, because columns 4 and 6 are
// left out: entPhysicalClass is column 5 but row 3, entPhysicalName is column 7 but row 4,
// matching kEntityRowClass and kEntityRowName. The index has its own access mark because the
// standard MIB makes it not accessible; its value is found in the instance part of the OID.
OidDescriptor BrantelEntityOIDs[] = {{"1.3.6.1.2.1.47.1.1.1.1.1", "entPhysicalIndex", I, CV_ACCESS_INDEX},
                                     {"1.3.6.1.2.1.47.1.1.1.1.2", "entPhysicalDescr", CV_TYPE_OCTETS, R},
                                     {"1.3.6.1.2.1.47.1.1.1.1.3", "entPhysicalVendorType", CV_TYPE_OID, R},
                                     {"1.3.6.1.2.1.47.1.1.1.1.5", "entPhysicalClass", I, R},
                                     {"1.3.6.1.2.1.47.1.1.1.1.7", "entPhysicalName", CV_TYPE_OCTETS, R},
                                     {}};

// Port List is a bitmap, one bit per port, which TrunkMemberNames turns into port names. It must
// stay at row 3 and Trunk State at row 4, where the main window looks for them.
OidDescriptor BrantelTrunkOIDs[] = {{OidJoin<kCommon, ".1.3.1.1">(), "Index", I, R},
                                    {OidJoin<kCommon, ".1.3.1.2">(), "Name", CV_TYPE_OCTETS, RW},
                                    {OidJoin<kCommon, ".1.3.1.3">(), "Master Port", I, R},
                                    {OidJoin<kCommon, ".1.3.1.4">(), "Port List", CV_TYPE_BINARY, RW},
                                    {OidJoin<kCommon, ".1.3.1.5">(), "Trunk State", I, RW, kTrunkStateLabels},
                                    {}};

// The suffix .1.2 is absent because that branch is a table with columns of its own, described in
// BrantelMibCapabilityOIDs; the objects here are reached as scalars.
OidDescriptor BrantelAgentStatusOIDs[] = {
    {OidJoin<kAgent, ".1.1">(), "agentMgmtProtocolCapability", I, R, kProtocolLabels},
    {OidJoin<kAgent, ".1.3">(), "agentStatusConsoleInUse", I, R, kConsoleLabels},
    {OidJoin<kAgent, ".1.4">(), "agentStatusSaveCfg", I, R, kSaveStateLabels},
    {}};

OidDescriptor BrantelMibCapabilityOIDs[] = {{OidJoin<kAgent, ".1.2.1.1">(), "Index", I, R},
                                            {OidJoin<kAgent, ".1.2.1.2">(), "Descr", CV_TYPE_OCTETS, R},
                                            {OidJoin<kAgent, ".1.2.1.3">(), "Version", I, R},
                                            {OidJoin<kAgent, ".1.2.1.4">(), "Type", I, R, kMibTypeLabels},
                                            {}};

OidDescriptor BrantelIgmpGroupOIDs[] = {{OidJoin<kCommon, ".3.7.1.1">(), "Vid", I, R},
                                        {OidJoin<kCommon, ".3.7.1.2">(), "IP Address", CV_TYPE_IPADDRESS, R},
                                        {OidJoin<kCommon, ".3.7.1.3">(), "Mac Address", CV_TYPE_MAC, R},
                                        {OidJoin<kCommon, ".3.7.1.4">(), "Port Map", CV_TYPE_BINARY, R},
                                        {OidJoin<kCommon, ".3.7.1.5">(), "IP Group Report Count", I, R},
                                        {}};

OidDescriptor BrantelIgmpQueryOIDs[] = {{OidJoin<kCommon, ".3.5.1.1">(), "Vid", I, R},
                                        {OidJoin<kCommon, ".3.5.1.2">(), "Query Count", I, R},
                                        {OidJoin<kCommon, ".3.5.1.3">(), "Tx Query Count", I, R},
                                        {}};

OidDescriptor BrantelTrapReceiverOIDs[] = {{OidJoin<kAgent, ".4.1.1.1">(), "IP Address", CV_TYPE_IPADDRESS, R},
                                           {OidJoin<kAgent, ".4.1.1.2">(), "Community String", CV_TYPE_OCTETS, RW},
                                           {OidJoin<kAgent, ".4.1.1.3">(), "Status", I, RW, kReceiverStateLabels},
                                           {}};

OidDescriptor BrantelTrapEnableOIDs[] = {
    {OidJoin<kDevice, ".13">(), "Authentication Fail Trap", I, RW, kTrapEnableLabels}, {}};

OidDescriptor BrantelSwFileOIDs[] = {{OidJoin<kAgent, ".2.1.1.1">(), "File Index", I, R},
                                     {OidJoin<kAgent, ".2.1.1.2">(), "File Dscr", CV_TYPE_OCTETS, R},
                                     {OidJoin<kAgent, ".2.1.1.3">(), "File Address", CV_TYPE_IPADDRESS, RW},
                                     {OidJoin<kAgent, ".2.1.1.4">(), "File Transfer Type", I, R, kTransferTypeLabels},
                                     {OidJoin<kAgent, ".2.1.1.5">(), "File", CV_TYPE_OCTETS, RW},
                                     {OidJoin<kAgent, ".2.1.1.6">(), "File Locate Id", I, R},
                                     {OidJoin<kAgent, ".2.1.1.7">(), "File Load Type", I, RW, kLoadTypeLabels},
                                     {OidJoin<kAgent, ".2.1.1.8">(), "File Ctrl", I, RW, kFileCtrlLabels},
                                     {}};

// These rows come from two branches: where the address is obtained from lies under kAgent, the
// addresses and the VLAN under kDevice. They can share one table because all five are scalars.
OidDescriptor BrantelIpConfigOIDs[] = {{OidJoin<kAgent, ".3.3">(), "agentIpGetIpFrom", I, RW, kIpFromLabels},
                                       {OidJoin<kDevice, ".2">(), "swL2DevCtrlSystemIP", CV_TYPE_IPADDRESS, RW},
                                       {OidJoin<kDevice, ".3">(), "swL2DevCtrlSubnetMask", CV_TYPE_IPADDRESS, RW},
                                       {OidJoin<kDevice, ".4">(), "swL2DevCtrlDefaultGateway", CV_TYPE_IPADDRESS, RW},
                                       {OidJoin<kDevice, ".5">(), "swL2DevCtrlManagementVlanId", I, RW},
                                       {}};

// IGMP State must remain at row 6 for kIgmpRowState. Timer is the one row that can only be read.
OidDescriptor BrantelIgmpControlOIDs[] = {{OidJoin<kCommon, ".3.3.1.1">(), "Vid", I, RW},
                                          {OidJoin<kCommon, ".3.3.1.2">(), "Query Interval", I, RW},
                                          {OidJoin<kCommon, ".3.3.1.3">(), "Query Max Response Time", I, RW},
                                          {OidJoin<kCommon, ".3.3.1.4">(), "Robustness", I, RW},
                                          {OidJoin<kCommon, ".3.3.1.5">(), "Timer", I, R},
                                          {OidJoin<kCommon, ".3.3.1.6">(), "Querier Version", I, RW, kQuerierLabels},
                                          {OidJoin<kCommon, ".3.3.1.7">(), "IGMP State", I, RW, kIgmpStateLabels},
                                          {}};

// The last number of these OIDs is already the instance, so .2.2.1.2.1 means column 2 of row 1.
// That is why ModuleTables lists this table as Exact; the other column tables stop at the column
// number.
OidDescriptor BrantelMirrorOIDs[] = {
    {OidJoin<kCommon, ".2.2.1.1.1">(), "swPortMirrorIndex", I, R},
    {OidJoin<kCommon, ".2.2.1.2.1">(), "swPortMirrorSourcePort", I, RW},
    {OidJoin<kCommon, ".2.2.1.3.1">(), "swPortMirrorTargetPort", I, RW},
    {OidJoin<kCommon, ".2.2.1.4.1">(), "swPortMirrorDirection", I, RW, kDirectionLabels},
    {OidJoin<kCommon, ".2.2.1.5.1">(), "swPortMirrorState", I, RW, kMirrorStateLabels},
    {}};

std::vector<modules::ModuleTable> ModuleTables()
{
    using modules::TableReach;
    // The names repeat the array identifiers as text, so renaming an array means changing both. A
    // new table has to be added here by hand, with Scalar for single objects, Column for table
    // columns and Exact where the OID includes the instance.
    return {{"BrantelEntityOIDs", BrantelEntityOIDs, TableReach::Column},
            {"BrantelTrunkOIDs", BrantelTrunkOIDs, TableReach::Column},
            {"BrantelAgentStatusOIDs", BrantelAgentStatusOIDs, TableReach::Scalar},
            {"BrantelMibCapabilityOIDs", BrantelMibCapabilityOIDs, TableReach::Column},
            {"BrantelIgmpGroupOIDs", BrantelIgmpGroupOIDs, TableReach::Column},
            {"BrantelIgmpQueryOIDs", BrantelIgmpQueryOIDs, TableReach::Column},
            {"BrantelTrapReceiverOIDs", BrantelTrapReceiverOIDs, TableReach::Column},
            {"BrantelTrapEnableOIDs", BrantelTrapEnableOIDs, TableReach::Scalar},
            {"BrantelSwFileOIDs", BrantelSwFileOIDs, TableReach::Column},
            {"BrantelIpConfigOIDs", BrantelIpConfigOIDs, TableReach::Scalar},
            {"BrantelIgmpControlOIDs", BrantelIgmpControlOIDs, TableReach::Column},
            {"BrantelMirrorOIDs", BrantelMirrorOIDs, TableReach::Exact}};
}

} // namespace brantel
