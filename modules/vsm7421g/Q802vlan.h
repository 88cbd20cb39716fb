#pragma once
// The IEEE 802.1Q VLANs: the VLAN list with each VLAN's name and port sets; from it the VLAN port
// settings (GMRP switch, GMRP and GVRP per port) and from those the static multicast table.
#include "SwitchSettingsForm.h"

#include <vector>

class QCheckBox;

namespace devlib {
class CvSnmpOIDsListviewControl;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace vsm7421g {

class TGMRPMulticastForm;
extern TGMRPMulticastForm* GMRPMulticastForm;

class TGMRPMulticastForm : public TSettingsForm {
public:
    TGMRPMulticastForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();

    devlib::CvSnmpOIDsListviewControl* Multicast = nullptr;
    std::vector<QCheckBox*> EgressBoxes;
    std::vector<QCheckBox*> ForbiddenBoxes;

private:
    InstanceOf<TGMRPMulticastForm> instance_{GMRPMulticastForm, this};
};

class TVLANPortForm;
extern TVLANPortForm* VLANPortForm;

class TVLANPortForm : public TSettingsForm {
public:
    TVLANPortForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();
    void BT_GMRPMulticastClick();

    devlib::CvSnmpSVIOIDsEditsControl* GMRPSwitch = nullptr;
    devlib::CvSnmpOIDsListviewControl* GMRPControl = nullptr;
    devlib::CvSnmpOIDsListviewControl* GVRPControl = nullptr;

private:
    InstanceOf<TVLANPortForm> instance_{VLANPortForm, this};
};

class TQ802VLANForm;
extern TQ802VLANForm* Q802VLANForm;

class TQ802VLANForm : public TSettingsForm {
public:
    TQ802VLANForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();
    void BT_VLANPortClick();

    devlib::CvSnmpOIDsListviewControl* Vlans = nullptr;
    std::vector<QCheckBox*> EgressBoxes;
    std::vector<QCheckBox*> ForbiddenBoxes;
    std::vector<QCheckBox*> UntaggedBoxes;

private:
    InstanceOf<TQ802VLANForm> instance_{Q802VLANForm, this};
};

} // namespace vsm7421g
