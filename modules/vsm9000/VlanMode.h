#pragma once
// The VLAN mode form: the chassis's current VLAN mode and management VLAN, and the mode it runs
// after its next start. A change writes the restart mode, saves the configuration, cold-starts the
// chassis and waits for it to answer again; the main window's menus then follow the new mode.
#include "FormConventions.h"

class QComboBox;

namespace plat {
class StaticText;
}

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace vsm9000 {

class TVLAN_Setting;
extern TVLAN_Setting* VLAN_Setting;

class TVLAN_Setting : public TChassisForm {
public:
    TVLAN_Setting(QWidget* owner, TChassisWindow* chassis);

    void FormCreate();
    void SetClick();
    // "Management ID" is shown only in the modes that have a management VLAN.
    void ShowManagementVlan();

    devlib::CvSnmpSVIOIDsEditsControl* VlanMode = nullptr;
    plat::StaticText* Edit_SnmpPort = nullptr;
    plat::StaticText* Edit_CurrentMode = nullptr;
    QComboBox* Combo_RestartMode = nullptr;

private:
    // Writes one step of the change and waits for its answer; false when it failed.
    static bool applyStep(devlib::CvSnmpOIDsControl* control);

    InstanceOf<TVLAN_Setting> instance_{VLAN_Setting, this};
};

} // namespace vsm9000
