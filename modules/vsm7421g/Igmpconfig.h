#pragma once
// The IGMP configuration form: IP multicast filtering with IGMP snooping, the learned groups with
// their port maps, the query counters, and in the VLAN modes the age-out timer per VLAN.
#include "SwitchSettingsForm.h"

#include <devlib/core/OidDescriptor.h>

namespace vsm7421g {

class TIGMPConfigForm;
extern TIGMPConfigForm* IGMPConfigForm;

class TIGMPConfigForm : public TSettingsForm {
public:
    TIGMPConfigForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();

private:
    InstanceOf<TIGMPConfigForm> instance_{IGMPConfigForm, this};
};

extern devlib::OidDescriptor IgmpSettingOIDs[];
extern devlib::OidDescriptor IgmpGroupOIDs[];
extern devlib::OidDescriptor IgmpQueryOIDs[];
extern devlib::OidDescriptor IgmpControlOIDs[];

} // namespace vsm7421g
