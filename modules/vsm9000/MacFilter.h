#pragma once
// The MAC address filtering table: frames to or from a MAC address of a VLAN are dropped. The VLAN
// ID follows the chassis's VLAN mode.
#include "FormConventions.h"

class QComboBox;
class QLineEdit;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm9000 {

class TMac_Filter_Table;
extern TMac_Filter_Table* Mac_Filter_Table;

class TMac_Filter_Table : public TChassisForm {
public:
    TMac_Filter_Table(QWidget* owner, TChassisWindow* chassis);

    void FormCreate();
    void SetClick();
    void RemoveClick();

    devlib::CvSnmpOIDsListviewControl* Filters = nullptr;
    QLineEdit* Edit_VID = nullptr;
    QLineEdit* Edit_MAC = nullptr;
    QComboBox* Combo_State = nullptr;

private:
    // Set by Remove for its second Set, whose failure is not reported.
    bool quietSet_ = false;
    InstanceOf<TMac_Filter_Table> instance_{Mac_Filter_Table, this};
};

} // namespace vsm9000
