#pragma once
// The MAC-based broadcast domains: the list of domains, added and deleted by name, and the form
// of one domain's member MAC addresses that "Member..." opens for the selected domain.
#include <modules/common/DomainForms.h>

namespace vsm7421g {

struct MacVlanForms;
using TMACVLANForm = modules::TMACVLANForm<MacVlanForms>;
using TMACVLANMemberForm = modules::TMACVLANMemberForm<MacVlanForms>;

extern TMACVLANForm* MACVLANForm;
extern TMACVLANMemberForm* MACVLANMemberForm;

// This switch's tables, captions and sizes of the two forms, and their instance pointers.
struct MacVlanForms {
    static modules::DomainFormsSpec Spec();
    static TMACVLANForm*& Form() { return MACVLANForm; }
    static TMACVLANMemberForm*& MemberForm() { return MACVLANMemberForm; }
};

} // namespace vsm7421g
