#pragma once
// The VLAN mode form: the switch's current VLAN mode, and the mode and management VLAN it takes
// after the restart that a Set starts; the form waits for the switch to come back and the main
// window's menus follow the new mode.
#include "SwitchSettingsForm.h"

class QComboBox;
class QLineEdit;

namespace devlib {
class CvSnmpSVIOIDsEditsControl;
}

namespace vsm7421g {

class TVLANModeForm;
extern TVLANModeForm* VLANModeForm;

class TVLANModeForm : public TSettingsForm {
public:
    TVLANModeForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();
    void BT_SetClick();
    void BT_CloseClick();
    void CB_RestartVLANModeChange();

    devlib::CvSnmpSVIOIDsEditsControl* VlanMode = nullptr;
    QComboBox* CB_RestartVLANMode = nullptr;
    QLineEdit* ED_ManagementVLANID = nullptr;

private:
    InstanceOf<TVLANModeForm> instance_{VLANModeForm, this};
};

} // namespace vsm7421g
