#pragma once
// The MAC-based broadcast domains: the list of domains, added and deleted by name, and the form
// of one domain's member MAC addresses that "Member..." opens for the selected domain.
#include "SettingsForm.h"

namespace plat {
class StaticText;
}

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TMACVLANMemberForm;
extern TMACVLANMemberForm* MACVLANMemberForm;

class TMACVLANMemberForm : public TSettingsForm {
public:
    explicit TMACVLANMemberForm(QWidget* owner);

    void FormCreate();

    devlib::CvSnmpOIDsListviewControl* Members = nullptr;
    plat::StaticText* ST_VLANDomain = nullptr;

private:
    InstanceOf<TMACVLANMemberForm> instance_{MACVLANMemberForm, this};
};

class TMACVLANForm;
extern TMACVLANForm* MACVLANForm;

class TMACVLANForm : public TSettingsForm {
public:
    explicit TMACVLANForm(QWidget* owner);

    void FormCreate();

    devlib::CvSnmpOIDsListviewControl* Domains = nullptr;
    TMACVLANMemberForm* MemberForm = nullptr;

private:
    InstanceOf<TMACVLANForm> instance_{MACVLANForm, this};
};

} // namespace vsm7421g
