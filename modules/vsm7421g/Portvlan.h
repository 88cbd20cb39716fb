#pragma once
// The port-based VLANs: the switch's default VLANs (read-only) and the user's own, added,
// changed and deleted by VLAN ID, description and port set.
#include "SwitchSettingsForm.h"

#include <vector>

class QCheckBox;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TPortVLANForm;
extern TPortVLANForm* PortVLANForm;

class TPortVLANForm : public TSettingsForm {
public:
    TPortVLANForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();

    devlib::CvSnmpOIDsListviewControl* DefaultPortVLAN = nullptr;
    devlib::CvSnmpOIDsListviewControl* PortVLAN = nullptr;
    std::vector<QCheckBox*> DefaultBoxes;
    std::vector<QCheckBox*> PortBoxes;

private:
    InstanceOf<TPortVLANForm> instance_{PortVLANForm, this};
};

} // namespace vsm7421g
