#include "Macvlan.h"

#include "VlanTables.h"

namespace vsm7421g {

TMACVLANForm* MACVLANForm = nullptr;
TMACVLANMemberForm* MACVLANMemberForm = nullptr;

namespace {

modules::DomainFormsSpec domainForms()
{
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

} // namespace

TMACVLANMemberForm::TMACVLANMemberForm(QWidget* owner)
    : modules::TDomainMemberForm(owner, "MACVLANMemberForm", domainForms())
{}

TMACVLANForm::TMACVLANForm(QWidget* owner) : modules::TDomainForm(owner, "MACVLANForm")
{
    build(domainForms(), new TMACVLANMemberForm(this));
}

} // namespace vsm7421g
