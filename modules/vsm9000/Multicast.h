#pragma once
// The chassis's IEEE 802.1Q static multicast entries of all VLANs (VLAN, multicast MAC address,
// receive port), each with its egress and forbidden egress port maps and its status; "invalid"
// deletes an entry.
#include "ChassisWindow.h"

#include <modules/common/SettingsForm.h>

namespace vsm9000 {

class TPortForm;

class TMulticastForm : public modules::TSettingsForm {
public:
    TMulticastForm(QWidget* owner, TChassisWindow* chassis);
    ~TMulticastForm() override;

    void FormCreate();
    void BT_SetClick();

    devlib::CvSnmpOIDsListviewControl* Multicast = nullptr;
    TPortForm* EgressPorts = nullptr;
    TPortForm* ForbiddenPorts = nullptr;
    TChassisWindow* const Chassis;
};

extern TMulticastForm* MulticastForm;

} // namespace vsm9000
