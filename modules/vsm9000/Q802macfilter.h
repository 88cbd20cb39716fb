#pragma once
// The MAC filter entries of one VLAN (frames to or from the address are dropped). A VLAN form
// owns it and shows it through its link, which fills `ST_VLANID`, filters the list to that VLAN
// and reads it.
#include <modules/common/SettingsForm.h>

class QCheckBox;

namespace plat {
class StaticText;
}

namespace vsm9000 {

class Tq802_MacFilter : public modules::TSettingsForm {
public:
    explicit Tq802_MacFilter(QWidget* owner);
    ~Tq802_MacFilter() override;

    void FormCreate();
    void BT_UpdateClick();
    void BT_DeleteClick();

    devlib::CvSnmpOIDsListviewControl* MacFilter = nullptr;
    plat::StaticText* ST_VLANID = nullptr;
    QCheckBox* CK_State = nullptr;
};

extern Tq802_MacFilter* q802_MacFilter;

} // namespace vsm9000
