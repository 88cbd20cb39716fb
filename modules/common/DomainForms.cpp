/*
 * Describes two list forms as tables of editors, rules and buttons and has BuildForm turn them
 * into widgets and controls. The member form must be built first, because the domain form's link
 * needs its list control and its domain text. Only the domain form reads while it is built; the
 * member list waits for the link.
 */
#include "DomainForms.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>
#include <plat/Form.h>

#include <QFrame>
#include <QLabel>

namespace modules {

using devlib::CV_FLAG_MODAL_LINKS;
using devlib::CV_FLAG_SIZE_CAPTIONS;
using devlib::CV_FLAG_SIZE_VALUES;

namespace {

// The page with the list starts here, clear of the domain line above it, which ends at 28.
constexpr int kHeaderHeight = 34;

const ButtonSpec kMemberButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                     {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                     {"BT_Delete", "Delete", ButtonRole::Delete},
                                     {}};
// BuildForm connects no click for the role None; "Member..." gets its action from AttachLink.
const ButtonSpec kDomainButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                     {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                     {"BT_Delete", "Delete", ButtonRole::Delete},
                                     {"BT_Member", "Member...", ButtonRole::None},
                                     {}};
// Row 0 takes twelve hex digits, the six octets of a MAC address.
const RuleSpec kMacRule[] = {{0, 12, 0, 0, true}, {}};

} // namespace

BuiltForm BuildDomainMemberForm(plat::Form* form, const DomainFormsSpec& spec)
{
    auto* label = new QLabel(QString::fromUtf8(spec.domainLabel), form->client());
    label->setGeometry(8, 8, 110, 20);
    auto* domain = new plat::StaticText(form->client());
    domain->setObjectName("ST_VLANDomain");
    domain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    domain->setGeometry(120, 6, 200, 22);
    const EditorSpec editors[] = {
        {0, EditorKind::Edit, "ED_MACAddress", "MAC Address"}, {3, EditorKind::Check, "CK_State", "State", true}, {}};
    // Both entry buttons write row 3: "Add/Update" sets its second label (enabled), "Delete" its
    // first (disabled).
    const ControlSpec controls[] = {
        {.name = "Members",
         .table = spec.members,
         .mode = devlib::CV_MODE_TABLE_LIMITED,
         .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | devlib::CV_FLAG_OWN_INSTANCE,
         .listName = "LV_MACVLANMember",
         .statusName = spec.membersStatus,
         .editors = editors,
         .rules = kMacRule,
         .buttons = kMemberButtons,
         .stateRow = 3},
        {}};
    FormSpec formSpec{spec.membersCaption, spec.membersWidth, spec.membersHeight, controls, "Memo_MACVLANMember"};
    formSpec.headerHeight = kHeaderHeight;
    // No domain is chosen yet, so there is nothing to filter the members by.
    formSpec.readAtCreate = false;
    BuiltForm built = BuildForm(form, formSpec);
    // BuildForm records only the widgets it makes itself. Without this entry the domain form would
    // find no text to hand to its link.
    built.widgets["ST_VLANDomain"] = domain;
    // The member's domain is tied to the text at the top and not listed among the editors, which
    // would lay out a field for it under the list.
    if (auto* members = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(built.control("Members")))
        members->AttachEditor(1, domain);
    return built;
}

BuiltForm BuildDomainForm(plat::Form* form, const DomainFormsSpec& spec, plat::Form* memberForm,
                          const BuiltForm& member)
{
    const EditorSpec editors[] = {{0, EditorKind::Edit, "ED_VLANDomain", spec.domainLabel},
                                  {2, EditorKind::Check, "CK_State", "State", true},
                                  {}};
    const ControlSpec controls[] = {
        {.name = "Domains",
         .table = spec.domains,
         .mode = devlib::CV_MODE_TABLE_LIMITED,
         .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_MODAL_LINKS | devlib::CV_FLAG_OWN_INSTANCE,
         .listName = "LV_MACVLAN",
         .statusName = spec.domainsStatus,
         .editors = editors,
         .buttons = kDomainButtons,
         .stateRow = 2},
        {}};
    FormSpec formSpec{spec.domainsCaption, spec.domainsWidth, spec.domainsHeight, controls, "Memo_MACVLAN"};
    // The read is made below instead, ahead of the link.
    formSpec.readAtCreate = false;
    BuiltForm built = BuildForm(form, formSpec);
    auto* domains = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(built.control("Domains"));
    // The first read, then "Member...": the selected domain's name fills the member form's top line
    // and its list shows the members whose domain (row 1) is that name.
    domains->Refresh(1);
    // With "Sales" selected, "1=$0" becomes "1=Sales", and the member form's top line shows
    // "Sales".
    domains->AttachLink(0, 1, "1=$0", member.control("Members"), memberForm, 0, built.widget("BT_Member"), "0",
                        {member.widget("ST_VLANDomain")});
    return built;
}

// The form is complete when this returns, so its Built can go straight to TDomainForm::build.
TDomainMemberForm::TDomainMemberForm(QWidget* owner, const char* name, const DomainFormsSpec& spec) : plat::Form(owner)
{
    setObjectName(name);
    setBorderStyle(plat::bsDialog);
    Built = BuildDomainMemberForm(this, spec);
    Members = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("Members"));
    ST_VLANDomain = qobject_cast<plat::StaticText*>(Built.widget("ST_VLANDomain"));
}

// Building is left to the derived constructor, which first creates the member form with this form
// as its owner.
TDomainForm::TDomainForm(QWidget* owner, const char* name) : plat::Form(owner)
{
    setObjectName(name);
    setBorderStyle(plat::bsDialog);
}

// Call once, with a constructed member form; the domains are read before it returns.
void TDomainForm::build(const DomainFormsSpec& spec, TDomainMemberForm* memberForm)
{
    MemberForm = memberForm;
    Built = BuildDomainForm(this, spec, memberForm, memberForm->Built);
    Domains = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("Domains"));
}

} // namespace modules
