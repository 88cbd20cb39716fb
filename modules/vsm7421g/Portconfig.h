#pragma once
// The port configuration form: the switch's ports with their type, link, speed and control
// settings; "Control..." opens the port control form for the selected row.
#include <modules/common/FormDescription.h>
#include <modules/common/PortButton.h>
#include <plat/Form.h>

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TPortControlForm;

class TPortConfigForm : public plat::Form {
public:
    // `pressedPort`: the port selected on the front panel, the only one listed; null lists every port.
    explicit TPortConfigForm(QWidget* owner, const modules::TPortButton* pressedPort = nullptr);
    ~TPortConfigForm() override;

    void FormCreate(const modules::TPortButton* pressedPort);
    void BT_RefreshClick();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* PortInfo = nullptr;
    TPortControlForm* PortControl = nullptr;
};

extern TPortConfigForm* PortConfigForm;

// Creates the form (owned by the application) for the port selected on the front panel (null:
// every port), shows it modally and frees it.
void OpenPortConfigForm(const modules::TPortButton* pressedPort);

} // namespace vsm7421g
