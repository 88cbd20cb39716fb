#pragma once
// The descriptor tables of the chassis's VLAN, forwarding and filtering forms.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/ModuleTables.h>

#include <vector>

namespace vsm9000 {

extern devlib::OidDescriptor ChassisMacFilterOIDs[];
extern devlib::OidDescriptor ChassisDefaultVlanEntryOIDs[];
extern devlib::OidDescriptor ChassisStaticVlanEntryOIDs[];
extern devlib::OidDescriptor ChassisMacVlanDomainOIDs[];
extern devlib::OidDescriptor ChassisMacVlanMemberOIDs[];

// The tables above, for the check of the simulated chassis.
std::vector<modules::ModuleTable> VlanModuleTables();

} // namespace vsm9000
