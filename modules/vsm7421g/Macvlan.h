#pragma once
// The MAC-based broadcast domains: the list of domains, added and deleted by name, and the form
// of one domain's member MAC addresses that "Member..." opens for the selected domain.
#include <FormDescription.h>
#include <plat/Form.h>

namespace plat {
class StaticText;
}

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TMACVLANMemberForm : public plat::Form {
public:
    explicit TMACVLANMemberForm(QWidget* owner);
    ~TMACVLANMemberForm() override;

    void FormCreate();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* Members = nullptr;
    plat::StaticText* ST_VLANDomain = nullptr;
};

class TMACVLANForm : public plat::Form {
public:
    explicit TMACVLANForm(QWidget* owner);
    ~TMACVLANForm() override;

    void FormCreate();

    modules::BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* Domains = nullptr;
    TMACVLANMemberForm* MemberForm = nullptr;
};

extern TMACVLANForm* MACVLANForm;
extern TMACVLANMemberForm* MACVLANMemberForm;

} // namespace vsm7421g
