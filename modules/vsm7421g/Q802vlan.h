#pragma once
// The IEEE 802.1Q VLANs: the VLAN list with each VLAN's name and port sets; from it the VLAN port
// settings (GMRP switch, GMRP and GVRP per port) and from those the static multicast table.
#include <vector>

#include <FormDescription.h>
#include <plat/Form.h>

class QCheckBox;

namespace devlib {
class CvSnmpOIDsListviewControl;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace vsm7421g {

class TGMRPMulticastForm : public plat::Form {
public:
    explicit TGMRPMulticastForm(QWidget* owner);
    ~TGMRPMulticastForm() override;

    void FormCreate();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* Multicast = nullptr;
    std::vector<QCheckBox*> EgressBoxes;
    std::vector<QCheckBox*> ForbiddenBoxes;
};

class TVLANPortForm : public plat::Form {
public:
    explicit TVLANPortForm(QWidget* owner);
    ~TVLANPortForm() override;

    void FormCreate();
    void BT_GMRPMulticastClick();

    modules::BuiltForm Built;
    devlib::CvSnmpSVIOIDsEditsControl* GMRPSwitch = nullptr;
    devlib::CvSnmpOIDsListviewControl* GMRPControl = nullptr;
    devlib::CvSnmpOIDsListviewControl* GVRPControl = nullptr;
};

class TQ802VLANForm : public plat::Form {
public:
    explicit TQ802VLANForm(QWidget* owner);
    ~TQ802VLANForm() override;

    void FormCreate();
    void BT_VLANPortClick();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* Vlans = nullptr;
    std::vector<QCheckBox*> EgressBoxes;
    std::vector<QCheckBox*> ForbiddenBoxes;
    std::vector<QCheckBox*> UntaggedBoxes;
};

extern TQ802VLANForm* Q802VLANForm;
extern TVLANPortForm* VLANPortForm;
extern TGMRPMulticastForm* GMRPMulticastForm;

} // namespace vsm7421g
