#pragma once
// The static forwarding table: a MAC address of a VLAN is forwarded to a fixed set of the
// chassis's ports, edited in the port grid, with IGMP snooping per multicast entry. The VLAN ID
// follows the chassis's VLAN mode.
#include "FormConventions.h"

class QCheckBox;
class QLineEdit;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm9000 {

class TStatic_Forward;
extern TStatic_Forward* Static_Forward;

class TStatic_Forward : public TChassisForm {
public:
    TStatic_Forward(QWidget* owner, TChassisWindow* chassis);

    void FormCreate();
    void SetClick();
    void RemoveClick();

    devlib::CvSnmpOIDsListviewControl* Forwards = nullptr;
    QLineEdit* Edit_VID = nullptr;
    QLineEdit* Edit_MAC = nullptr;
    QCheckBox* CK_IGMPSnoop = nullptr;

private:
    InstanceOf<TStatic_Forward> instance_{Static_Forward, this};
};

} // namespace vsm9000
