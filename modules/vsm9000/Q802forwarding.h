#pragma once
// The static forwarding entries of one VLAN: the MAC addresses forwarded to fixed ports, with
// IGMP snooping for multicast addresses. A VLAN form owns it and shows it through its link, which
// fills `ST_VLANID`, filters the list to that VLAN and reads it.
#include "ChassisWindow.h"

#include <modules/common/SettingsForm.h>

namespace plat {
class StaticText;
}

namespace vsm9000 {

class TPortForm;

class Tq802ForwardingForm : public modules::TSettingsForm {
public:
    Tq802ForwardingForm(QWidget* owner, TChassisWindow* chassis);
    ~Tq802ForwardingForm() override;

    void FormCreate();
    void BT_AddUpdateClick();
    void BT_DeleteClick();

    devlib::CvSnmpOIDsListviewControl* Forwarding = nullptr;
    plat::StaticText* ST_VLANID = nullptr;
    TPortForm* PortPicker = nullptr;
    TChassisWindow* const Chassis;
};

extern Tq802ForwardingForm* q802ForwardingForm;

} // namespace vsm9000
