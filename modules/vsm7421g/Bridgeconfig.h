#pragma once
// The bridge configuration form: the spanning tree parameters (times shown in seconds, held by
// the switch in hundredths), the per-port priority and the per-port STP state, on three pages.
#include "SwitchSettingsForm.h"

#include <devlib/core/OidDescriptor.h>

namespace vsm7421g {

class TBridgeConfigForm;
extern TBridgeConfigForm* BridgeConfigForm;

class TBridgeConfigForm : public TSettingsForm {
public:
    TBridgeConfigForm(QWidget* owner, TSwitchWindow* sw);

private:
    InstanceOf<TBridgeConfigForm> instance_{BridgeConfigForm, this};
};

extern devlib::OidDescriptor StpParameterOIDs[];
extern devlib::OidDescriptor StpPortOIDs[];
extern devlib::OidDescriptor StpPortStateOIDs[];

} // namespace vsm7421g
