/*
 * Defines the two form pointers, which start as null, and fills the spec that gives the shared
 * domain and member form templates this chassis's SNMP tables, captions, status names and window
 * sizes.
 */
#include "MacVlanForms.h"

#include "ChassisVlanTables.h"

namespace vsm9000 {

TMACVLANForm* MACVLANForm = nullptr;
TMACVLANMemberForm* MACVLANMemberForm = nullptr;

modules::DomainFormsSpec MacVlanForms::Spec()
{
    modules::DomainFormsSpec spec;
    spec.domains = ChassisMacVlanDomainOIDs;
    spec.members = ChassisMacVlanMemberOIDs;
    spec.domainLabel = "VLAN Domain";
    spec.domainsCaption = "MAC-Based VLANs";
    spec.membersCaption = "Members of MAC-Based VLAN";
    spec.domainsStatus = "MAC VLAN Domain";
    spec.membersStatus = "MAC VLAN Member";
    spec.domainsWidth = 456;
    spec.domainsHeight = 330;
    spec.membersWidth = 448;
    spec.membersHeight = 330;
    return spec;
}

} // namespace vsm9000
