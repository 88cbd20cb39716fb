#pragma once
// The TCP/IP form (the switch's IP interfaces and its BootP/DHCP setting) and the trap receiver
// form (at most four receivers).
#include "SwitchSettingsForm.h"

#include <devlib/core/OidDescriptor.h>

namespace devlib {
class CvSnmpOIDsVisualControl;
}

namespace vsm7421g {

class TIPConfigForm;
class TTrapReceiversForm;
extern TIPConfigForm* IPConfigForm;
extern TTrapReceiversForm* TrapReceiversForm;

class TIPConfigForm : public TSettingsForm {
public:
    TIPConfigForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();
    void BT_IPRefreshClick();
    void BT_IPSetClick();

    devlib::CvSnmpOIDsVisualControl* IPInterface = nullptr;
    devlib::CvSnmpOIDsVisualControl* BootPServer = nullptr;

private:
    InstanceOf<TIPConfigForm> instance_{IPConfigForm, this};
};

class TTrapReceiversForm : public TSettingsForm {
public:
    TTrapReceiversForm(QWidget* owner, TSwitchWindow* sw);

private:
    InstanceOf<TTrapReceiversForm> instance_{TrapReceiversForm, this};
};

extern devlib::OidDescriptor IPInterfaceOIDs[];
extern devlib::OidDescriptor BootPServerOIDs[];
extern devlib::OidDescriptor TrapReceiverOIDs[];

} // namespace vsm7421g
