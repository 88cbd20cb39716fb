#pragma once
// The IP interface form: the agent's IP interfaces, and the address, netmask and default router
// of the selected one.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

namespace vsm9000 {

extern devlib::OidDescriptor ChassisIpInterfaceOIDs[];

class TIP_Interface : public modules::TSettingsForm {
public:
    explicit TIP_Interface(QWidget* owner);
    void SetClick();
};

extern TIP_Interface* IP_Interface;

} // namespace vsm9000
