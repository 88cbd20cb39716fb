#pragma once
// The MAC-based broadcast domains: the list of domains, added and deleted by name, and the form
// of one domain's member MAC addresses that "Member..." opens for the selected domain.
#include "SwitchSettingsForm.h"

#include <modules/common/DomainForms.h>

namespace vsm7421g {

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

} // namespace vsm7421g
