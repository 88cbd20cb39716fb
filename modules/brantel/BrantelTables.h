#pragma once
// Descriptor tables of Brantel: the common settings of the maker's switches (agent MIB and common
// switch MIB), and the VSM-7422 objects its IP configuration and trap forms share.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/ModuleTables.h>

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
constexpr int kEntityRowClass = 3;
constexpr int kEntityRowName = 4;
constexpr int kTrunkRowPortList = 3;
constexpr int kTrunkRowState = 4;
constexpr int kIgmpRowState = 6;
constexpr int kMirrorRowSource = 1;
constexpr int kMirrorRowTarget = 2;

// Every descriptor table of the program, with how its objects are reached.
std::vector<modules::ModuleTable> ModuleTables();

} // namespace brantel
