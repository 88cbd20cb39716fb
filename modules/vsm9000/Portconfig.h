#pragma once
// The port information form: the information and control settings of the chassis's ports, one
// line per port, or the name and value lines of the port selected on the chassis view. From a
// port's line "Control.." opens the port control form for that port.
#include "ChassisWindow.h"

#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm9000 {

class TPortControlForm;

class TPortConfigForm : public plat::Form {
public:
    TPortConfigForm(QWidget* owner, TChassisWindow* chassis);
    ~TPortConfigForm() override;

    void FormCreate();
    // Runs before the links of "Control..": the selected line's values into the rows.
    void BT_ControlClick();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* PortInfo = nullptr;
    // 1: the selected port with one Get, 2: every port with a walk.
    int Mode = 2;
    TChassisWindow* const Chassis;
};

extern TPortConfigForm* PortConfigForm;
extern devlib::OidDescriptor ChassisPortInfoOIDs[];

} // namespace vsm9000
