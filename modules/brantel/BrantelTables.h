#pragma once
// Descriptor tables of Brantel: the common settings of the maker's switches (agent MIB and common
// switch MIB), and the VSM-7422 objects its IP configuration and trap forms share.
#include <ModuleTables.h>
#include <OidDescriptor.h>

#include <vector>

namespace brantel {

extern devlib::OidDescriptor BrantelEntityOIDs[];
extern devlib::OidDescriptor BrantelTrunkOIDs[];
extern devlib::OidDescriptor BrantelAgentStatusOIDs[];
extern devlib::OidDescriptor BrantelMibCapabilityOIDs[];
extern devlib::OidDescriptor BrantelIgmpGroupOIDs[];
extern devlib::OidDescriptor BrantelIgmpQueryOIDs[];
extern devlib::OidDescriptor BrantelTrapReceiverOIDs[];
extern devlib::OidDescriptor BrantelTrapEnableOIDs[];
extern devlib::OidDescriptor BrantelSwFileOIDs[];
extern devlib::OidDescriptor BrantelIpConfigOIDs[];
extern devlib::OidDescriptor BrantelIgmpControlOIDs[];
extern devlib::OidDescriptor BrantelMirrorOIDs[];

// Rows the program refers to.
constexpr int EntityRowClass = 3;
constexpr int EntityRowName = 4;
constexpr int TrunkRowPortList = 3;
constexpr int TrunkRowState = 4;
constexpr int IpConfigRowVlan = 4;
constexpr int IgmpRowState = 6;
constexpr int MirrorRowSource = 1;
constexpr int MirrorRowTarget = 2;

// Every descriptor table of the program, with how its objects are reached.
std::vector<modules::ModuleTable> ModuleTables();

} // namespace brantel
