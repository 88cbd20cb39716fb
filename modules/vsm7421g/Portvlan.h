#pragma once
// The port-based VLANs: the switch's default VLANs (read-only) and the user's own, added,
// changed and deleted by VLAN ID, description and port set.
#include <vector>

#include <FormDescription.h>
#include <plat/Form.h>

class QCheckBox;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TPortVLANForm : public plat::Form {
public:
    explicit TPortVLANForm(QWidget* owner);
    ~TPortVLANForm() override;

    void FormCreate();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* DefaultPortVLAN = nullptr;
    devlib::CvSnmpOIDsListviewControl* PortVLAN = nullptr;
    std::vector<QCheckBox*> DefaultBoxes;
    std::vector<QCheckBox*> PortBoxes;
};

extern TPortVLANForm* PortVLANForm;

} // namespace vsm7421g
