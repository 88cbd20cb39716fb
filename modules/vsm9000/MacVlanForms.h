#pragma once
// The MAC-based VLANs: the list of named domains, added, enabled and disabled by name, and the form
// of one domain's member MAC addresses that "Member..." opens over it for the selected domain.
#include <modules/common/DomainForms.h>

namespace vsm9000 {

struct MacVlanForms;
using TMACVLANForm = modules::TMACVLANForm<MacVlanForms>;
using TMACVLANMemberForm = modules::TMACVLANMemberForm<MacVlanForms>;

extern TMACVLANForm* MACVLANForm;
extern TMACVLANMemberForm* MACVLANMemberForm;

// The chassis's tables, captions and sizes of the two forms, and their instance pointers.
struct MacVlanForms {
    static modules::DomainFormsSpec Spec();
    static TMACVLANForm*& Form() { return MACVLANForm; }
    static TMACVLANMemberForm*& MemberForm() { return MACVLANMemberForm; }
};

} // namespace vsm9000
