#pragma once
// The chassis's static IEEE 802.1Q VLANs: each VLAN's ID, name and three port maps (egress,
// forbidden egress, untagged), edited in port pickers; from the selected VLAN its static
// forwarding and MAC filter entries, and the GARP port settings.
#include "ChassisWindow.h"

#include <modules/common/SettingsForm.h>

#include <vector>

class QCheckBox;

namespace vsm9000 {

class TPortForm;
class Tq802ForwardingForm;
class Tq802_MacFilter;

class TVLANPortSetting : public modules::TSettingsForm {
public:
    TVLANPortSetting(QWidget* owner, TChassisWindow* chassis);
    ~TVLANPortSetting() override;

    void FormCreate();
    void BT_AddUpdateClick();
    void BT_DeleteClick();
    void BT_PortSettingClick();

    devlib::CvSnmpOIDsListviewControl* Q802Vlan = nullptr;
    QCheckBox* CK_State = nullptr;
    Tq802ForwardingForm* Forwarding = nullptr;
    Tq802_MacFilter* MacFilter = nullptr;
    TPortForm* EgressPorts = nullptr;
    TPortForm* ForbiddenPorts = nullptr;
    TPortForm* UntaggedPorts = nullptr;
    TChassisWindow* const Chassis;
};

extern TVLANPortSetting* VLANPortSetting;

} // namespace vsm9000
