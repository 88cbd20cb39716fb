/*
 * Gives the shared broadcast domain form templates this switch's OID tables and wording, through
 * one spec object.
 */
#include "Macvlan.h"

#include "VlanTables.h"

namespace vsm7421g {

TMACVLANForm* MACVLANForm = nullptr;
TMACVLANMemberForm* MACVLANMemberForm = nullptr;

modules::DomainFormsSpec MacVlanForms::Spec()
{
    // Fields not assigned below keep the values that the spec type gives them.
    modules::DomainFormsSpec spec;
    spec.domains = MacVlanDomainOIDs;
    spec.members = MacVlanMemberOIDs;
    spec.domainLabel = "Broadcast Domain";
    spec.domainsCaption = "MAC-Based Broadcast Domains";
    spec.membersCaption = "Members of MAC-Based Broadcast Domains";
    spec.domainsStatus = "Broadcast Domains";
    spec.membersStatus = "Member of Broadcast Domains";
    return spec;
}

} // namespace vsm7421g
