#pragma once
// The MAC-based VLANs: the list of named domains, added, enabled and disabled by name, and the form
// of one domain's member MAC addresses that "Member..." opens over it for the selected domain.
#include "FormConventions.h"

#include <modules/common/DomainForms.h>

namespace vsm9000 {

class TMACVLANMemberForm;
extern TMACVLANMemberForm* MACVLANMemberForm;

class TMACVLANMemberForm : public modules::TDomainMemberForm {
public:
    explicit TMACVLANMemberForm(QWidget* owner);

private:
    InstanceOf<TMACVLANMemberForm> instance_{MACVLANMemberForm, this};
};

class TMACVLANForm;
extern TMACVLANForm* MACVLANForm;

class TMACVLANForm : public modules::TDomainForm {
public:
    explicit TMACVLANForm(QWidget* owner);

private:
    InstanceOf<TMACVLANForm> instance_{MACVLANForm, this};
};

} // namespace vsm9000
