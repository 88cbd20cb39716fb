/*
 * Describes the SNMP objects behind the chassis view and the main window's commands, and the kinds
 * of module a slot can hold. Each descriptor row pairs an object identifier with a display name, a
 * value type, an access right and, for some enumerations, a label list. ModuleKindOf turns a
 * module type identifier into its panel class, port count and speed. ModuleTables gathers these
 * tables with those of the module's other forms, each with the way its identifiers reach their
 * instances.
 */
#include "ChassisTables.h"

#include "Igmpforms.h"
#include "Ipinterface.h"
#include "MibCapability.h"
#include "PortControl.h"
#include "Portconfig.h"
#include "Portstatistics.h"
#include "Q802Tables.h"
#include "STPPortSet.h"
#include "STPSet.h"
#include "Sniff.h"
#include "Systemconfig.h"
#include "Trapmanager.h"
#include "Trunkex.h"

namespace vsm9000 {

using namespace devlib;

namespace {
// Label lists, like the descriptor tables below, have no stored length: the closing {} marks the
// end and must stay last. The numbers are the values exchanged with the agent, so the labels may
// be reworded but not renumbered.
const OidLabel kTrunkStates[] = {{2, "disable"}, {3, "enable"}, {4, "clear"}, {}};
const OidLabel kVlanModes[] = {{2, "Disable"}, {3, "MAC-base"}, {4, "IEEE802.1Q"}, {5, "Port-base"}, {}};
const OidLabel kResetModes[] = {{1, "other"}, {2, "cold-start"}, {3, "warm-start"}, {4, "no-reset"}, {}};
} // namespace

OidDescriptor ChassisModuleOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.1.2.1.1", "swStructUnitIndex", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {"1.3.6.1.4.1.32473.11.28.1.2.1.2", "swStructModuleIndex", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
    {"1.3.6.1.4.1.32473.11.28.1.2.1.3", "swStructModuleType", CV_TYPE_OID, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.1.2.1.8", "swStructModuleLEDInfo", CV_TYPE_BINARY, CV_ACCESS_READ},
    {}};
OidDescriptor ChassisSlotOIDs[] = {{"1.3.6.1.4.1.32473.11.28.1.2.1.2.1", "Slot xx", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {}};
OidDescriptor ChassisPortCountOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.1.2.1.6.1", "Port xx", CV_TYPE_INTEGER, CV_ACCESS_READ}, {}};
OidDescriptor ChassisInfoOIDs[] = {{"1.3.6.1.4.1.32473.11.28.1.1.1", "Info", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};
// Rows do not follow the agent's column numbers: they run 1, 4, 5, 2, 3, 6. The two
// CV_ACCESS_COMPUTED rows after them are marked as neither read from nor written to the agent.
OidDescriptor TrunkCheckOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.4", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.5", "Member", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.2", "Anchor Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.6", "State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kTrunkStates},
    {"", "", CV_TYPE_INTEGER, CV_ACCESS_COMPUTED},
    {"", "Anchor", CV_TYPE_INTEGER, CV_ACCESS_COMPUTED},
    {}};
// CurrentMode is read-only while RestartMode can be written, both with the same labels: a new mode
// is set through RestartMode and shows in CurrentMode once the chassis has restarted.
OidDescriptor ChassisVlanModeOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.8.1.3", "SnmpPort", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.8.1.2", "CurrentMode", CV_TYPE_INTEGER, CV_ACCESS_READ, kVlanModes},
    {"1.3.6.1.4.1.32473.11.28.2.8.1.1", "RestartMode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kVlanModes},
    {}};
OidDescriptor AgentSaveCfgOIDs[] = {{"1.3.6.1.4.1.32473.11.1.2.11", "agentSaveCfg", CV_TYPE_INTEGER, CV_ACCESS_WRITE},
                                    {}};
OidDescriptor AgentResetOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.2.6", "agentSystemReset", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kResetModes}, {}};
// The same object as the last row of ChassisModuleOIDs, in a table of its own so that the LED
// octets can be read without the other columns.
OidDescriptor ModuleLedOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.1.2.1.8", "swStructModuleLEDInfo", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};
// Unlike the other tables here, this identifier already ends in the instance, .0, which is why
// ModuleTables lists it as Exact; listed as Scalar it would be taken for an object still lacking
// its instance.
OidDescriptor ChassisTopLedOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.1.1.4.0", "swStructModuleLEDInfo", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};

// Ends with a null typeOid, which stops the loop in ModuleKindOf, so new kinds go above that row.
// The type identifiers are all different, so their order does not change the result. Top has a
// panel but no ports, hence its zeros: code that divides by the port count or speed must allow for
// them.
const ModuleKind kModuleKinds[] = {
    {"1.3.6.1.4.1.32473.10.28.4.1", PanelClass::Tx, 16, 100},
    {"1.3.6.1.4.1.32473.10.28.4.2", PanelClass::Fx12, 12, 100},
    {"1.3.6.1.4.1.32473.10.28.4.3", PanelClass::Sx, 2, 1000},
    {"1.3.6.1.4.1.32473.10.28.4.4", PanelClass::Lx, 2, 1000},
    {"1.3.6.1.4.1.32473.10.28.4.5", PanelClass::Sc, 2, 1000},
    {"1.3.6.1.4.1.32473.10.28.4.6", PanelClass::ScLx, 2, 1000},
    {"1.3.6.1.4.1.32473.10.28.4.7", PanelClass::Tx2, 2, 1000},
    {"1.3.6.1.4.1.32473.10.28.4.8", PanelClass::Top, 0, 0},
    {nullptr, PanelClass::None, 0, 0},
};

// Compares the whole text, not a prefix: "1.3.6.1.4.1.32473.10.28.4.2" gives Fx12 with 12 ports
// and speed 100, while the same text with a leading dot or an extra ".0" matches nothing. The
// result points into the static table, so the caller must not free it.
const ModuleKind* ModuleKindOf(const std::string& typeOid)
{
    for (const ModuleKind* k = kModuleKinds; k->typeOid; ++k)
        if (typeOid == k->typeOid)
            return k;
    // Reached for an empty or unknown type as well, so callers have to test the result before
    // using it.
    return nullptr;
}

// The tables of ChassisVlanTables.cpp are not in this list; VlanModuleTables returns them
// separately, and a check of the whole module needs both.
const std::vector<modules::ModuleTable>& ModuleTables()
{
    using modules::TableReach;
    // Built once, on the first call, and shared by later callers through the reference. A new
    // table has to be entered here by hand, or the checks that go through this list pass over it.
    // Column marks a table with many rows, Scalar an object whose identifier is given without its
    // .0, as in ChassisVlanModeOIDs.
    static const std::vector<modules::ModuleTable> tables = {
        {"ChassisModuleOIDs", ChassisModuleOIDs, TableReach::Column},
        {"ChassisSlotOIDs", ChassisSlotOIDs, TableReach::Column},
        {"ChassisPortCountOIDs", ChassisPortCountOIDs, TableReach::Column},
        // ChassisInfoOIDs is left out: the recovery probe reads the chassis's object identifier
        // with a row of octets and takes any answer as a sign of life.
        {"TrunkCheckOIDs", TrunkCheckOIDs, TableReach::Column},
        {"ChassisVlanModeOIDs", ChassisVlanModeOIDs, TableReach::Scalar},
        {"AgentSaveCfgOIDs", AgentSaveCfgOIDs, TableReach::Scalar},
        {"AgentResetOIDs", AgentResetOIDs, TableReach::Scalar},
        {"ModuleLedOIDs", ModuleLedOIDs, TableReach::Column},
        {"ChassisTopLedOIDs", ChassisTopLedOIDs, TableReach::Exact},
        {"PortTrunkOIDs", PortTrunkOIDs, TableReach::Column},
        {"ChassisStpBridgeOIDs", ChassisStpBridgeOIDs, TableReach::Scalar},
        {"ChassisStpPortOIDs", ChassisStpPortOIDs, TableReach::Column},
        {"ChassisMibCapabilityOIDs", ChassisMibCapabilityOIDs, TableReach::Column},
        {"ChassisPortInfoOIDs", ChassisPortInfoOIDs, TableReach::Column},
        {"ChassisPortControlOIDs", ChassisPortControlOIDs, TableReach::Column},
        {"ChassisPortStpStateOIDs", ChassisPortStpStateOIDs, TableReach::Column},
        {"ChassisSystemGroupOIDs", ChassisSystemGroupOIDs, TableReach::Scalar},
        {"ChassisPortTrafficOIDs", ChassisPortTrafficOIDs, TableReach::Column},
        {"ChassisPortErrorOIDs", ChassisPortErrorOIDs, TableReach::Column},
        {"ChassisPortPacketOIDs", ChassisPortPacketOIDs, TableReach::Column},
        {"ChassisAgentInfoOIDs", ChassisAgentInfoOIDs, TableReach::Scalar},
        {"ChassisDeviceInfoOIDs", ChassisDeviceInfoOIDs, TableReach::Scalar},
        {"ChassisSwitchControlOIDs", ChassisSwitchControlOIDs, TableReach::Scalar},
        {"ChassisTrapEnableOIDs", ChassisTrapEnableOIDs, TableReach::Scalar},
        {"ChassisDownloadOIDs", ChassisDownloadOIDs, TableReach::Scalar},
        {"ChassisIpInterfaceOIDs", ChassisIpInterfaceOIDs, TableReach::Column},
        {"ChassisTrapReceiverOIDs", ChassisTrapReceiverOIDs, TableReach::Column},
        {"ChassisIgmpSettingOIDs", ChassisIgmpSettingOIDs, TableReach::Scalar},
        {"ChassisIgmpControlOIDs", ChassisIgmpControlOIDs, TableReach::Column},
        {"ChassisIgmpQueryOIDs", ChassisIgmpQueryOIDs, TableReach::Column},
        {"ChassisIgmpGroupOIDs", ChassisIgmpGroupOIDs, TableReach::Column},
        {"ChassisMirrorOIDs", ChassisMirrorOIDs, TableReach::Exact},
        {"ChassisQ802VlanOIDs", ChassisQ802VlanOIDs, TableReach::Column},
        {"ChassisGmrpSwitchOIDs", ChassisGmrpSwitchOIDs, TableReach::Scalar},
        {"ChassisGmrpPortOIDs", ChassisGmrpPortOIDs, TableReach::Column},
        {"ChassisGvrpPortOIDs", ChassisGvrpPortOIDs, TableReach::Column},
        {"ChassisStaticMulticastOIDs", ChassisStaticMulticastOIDs, TableReach::Column},
        {"ChassisStaticForwardingOIDs", ChassisStaticForwardingOIDs, TableReach::Column},
        {"ChassisQ802MacFilterOIDs", ChassisQ802MacFilterOIDs, TableReach::Column},
    };
    return tables;
}

} // namespace vsm9000
