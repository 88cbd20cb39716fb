#pragma once
// The MAC-based VLAN forms the switch modules share: the list of named domains (added, enabled
// and disabled by name) and the form of one domain's member MAC addresses, which "Member..." shows
// modally over it with the members of the selected domain. The switches differ in their tables,
// captions and names only.
#include "FormDescription.h"
#include "FormInstance.h"

#include <plat/Form.h>

namespace plat {
class StaticText;
} // namespace plat

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace modules {

struct DomainFormsSpec {
    devlib::OidDescriptor* domains = nullptr; // row 0 the name, row 2 the state (disabled, enabled)
    devlib::OidDescriptor* members = nullptr; // row 0 the MAC address, row 1 the domain, row 3 the state
    const char* domainLabel = nullptr;        // "VLAN Domain" and the like
    const char* domainsCaption = nullptr;
    const char* membersCaption = nullptr;
    const char* domainsStatus = nullptr; // the names in the status lines
    const char* membersStatus = nullptr;
    int domainsWidth = 520;
    int domainsHeight = 340;
    int membersWidth = 560;
    int membersHeight = 360;
};

// Builds the member form into `form`: the domain's name (`ST_VLANDomain`) at the top, the members'
// list (`LV_MACVLANMember`) with `ED_MACAddress`. It reads nothing: the domain form's link does.
BuiltForm BuildDomainMemberForm(plat::Form* form, const DomainFormsSpec& spec);

// Builds the domain form into `form` (`LV_MACVLAN`, `ED_VLANDomain`, the buttons and "Member..."),
// reads the domains and links "Member..." to the member form built by BuildDomainMemberForm.
BuiltForm BuildDomainForm(plat::Form* form, const DomainFormsSpec& spec, plat::Form* memberForm,
                          const BuiltForm& member);

// The two forms' common parts; TMACVLANForm and TMACVLANMemberForm below complete them.
class TDomainMemberForm : public plat::Form {
public:
    BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* Members = nullptr;
    plat::StaticText* ST_VLANDomain = nullptr;

protected:
    TDomainMemberForm(QWidget* owner, const char* name, const DomainFormsSpec& spec);
};

class TDomainForm : public plat::Form {
public:
    BuiltForm Built;
    devlib::CvSnmpOIDsListviewControl* Domains = nullptr;
    TDomainMemberForm* MemberForm = nullptr;

protected:
    TDomainForm(QWidget* owner, const char* name);
    // Builds the form with its member form (owned by this form) and reads the domains.
    void build(const DomainFormsSpec& spec, TDomainMemberForm* memberForm);
};

// A module's two forms, "MACVLANForm" and "MACVLANMemberForm". `Switch` gives the module's form texts and tables
// (`static DomainFormsSpec Spec()`) and its instance pointers (`static TMACVLANForm<Switch>*& Form()`,
// `static TMACVLANMemberForm<Switch>*& MemberForm()`).
template <typename Switch>
class TMACVLANMemberForm : public TDomainMemberForm {
public:
    explicit TMACVLANMemberForm(QWidget* owner) : TDomainMemberForm(owner, "MACVLANMemberForm", Switch::Spec()) {}

private:
    InstanceOf<TMACVLANMemberForm> instance_{Switch::MemberForm(), this};
};

template <typename Switch>
class TMACVLANForm : public TDomainForm {
public:
    explicit TMACVLANForm(QWidget* owner) : TDomainForm(owner, "MACVLANForm")
    {
        build(Switch::Spec(), new TMACVLANMemberForm<Switch>(this));
    }

private:
    InstanceOf<TMACVLANForm> instance_{Switch::Form(), this};
};

} // namespace modules
