#pragma once
// The port configuration form: the switch's ports with their type, link, speed and control
// settings; "Control..." opens the port control form for the selected row.
#include <FormDescription.h>
#include <plat/Form.h>

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TPortControlForm;

class TPortConfigForm : public plat::Form {
public:
    explicit TPortConfigForm(QWidget* owner);
    ~TPortConfigForm() override;

    void FormCreate();
    void BT_RefreshClick();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* PortInfo = nullptr;
    TPortControlForm* PortControl = nullptr;
};

extern TPortConfigForm* PortConfigForm;

// Creates the form (owned by the application), shows it modally and frees it.
void OpenPortConfigForm();

} // namespace vsm7421g
