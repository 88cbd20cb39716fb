#pragma once
// Descriptor tables of the VLAN and port statistics forms: MAC-based broadcast domains and their
// members, the 802.1Q VLANs with their GMRP and GVRP settings and static multicast entries, the
// port-based VLANs, and the counters of one port.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/ModuleTables.h>

#include <vector>

namespace vsm7421g {

extern devlib::OidDescriptor MacVlanDomainOIDs[];
extern devlib::OidDescriptor MacVlanMemberOIDs[];
extern devlib::OidDescriptor Q802VlanOIDs[];
extern devlib::OidDescriptor GmrpSwitchOIDs[];
extern devlib::OidDescriptor GmrpPortOIDs[];
extern devlib::OidDescriptor GvrpPortOIDs[];
extern devlib::OidDescriptor GmrpMulticastOIDs[];
extern devlib::OidDescriptor PortVlanInfoOIDs[];
extern devlib::OidDescriptor PortVlanOIDs[];
extern devlib::OidDescriptor PortTrafficOIDs[];
extern devlib::OidDescriptor PortPacketOIDs[];
extern devlib::OidDescriptor PortErrorOIDs[];

// The tables above, with how their objects are reached.
std::vector<modules::ModuleTable> VlanModuleTables();

} // namespace vsm7421g
