#include "Macvlan.h"

#include <QLabel>

#include <CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>

#include "VlanTables.h"

namespace vsm7421g {

using namespace modules;
using devlib::CV_FLAG_MODAL_LINKS;
using devlib::CV_FLAG_SIZE_CAPTIONS;
using devlib::CV_FLAG_SIZE_VALUES;

TMACVLANForm* MACVLANForm = nullptr;
TMACVLANMemberForm* MACVLANMemberForm = nullptr;

namespace {

constexpr int kMacVlanHeaderHeight = 34;

const EditorSpec kDomainEditors[] = {
    {0, EditorKind::Edit, "ED_VLANDomain", "Broadcast Domain"}, {2, EditorKind::Check, "CK_State", nullptr, true}, {}};
const ButtonSpec kDomainButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                     {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                     {"BT_Delete", "Delete", ButtonRole::Delete},
                                     {"BT_Member", "Member...", ButtonRole::None},
                                     {}};
const ControlSpec kDomainControls[] = {{.name = "Domains",
                                        .table = MacVlanDomainOIDs,
                                        .mode = devlib::CV_MODE_TABLE_LIMITED,
                                        .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_MODAL_LINKS,
                                        .listName = "LV_MACVLAN",
                                        .statusName = "Broadcast Domains",
                                        .editors = kDomainEditors,
                                        .buttons = kDomainButtons,
                                        .stateRow = 2},
                                       {}};

const EditorSpec kMemberEditors[] = {
    {0, EditorKind::Edit, "ED_MACAddress", "MAC Address"}, {3, EditorKind::Check, "CK_State", nullptr, true}, {}};
const RuleSpec kMemberRules[] = {{0, 12, 0, 0, true}, {}};
const ButtonSpec kMemberButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                     {"BT_AddUpdate", "Add/Update", ButtonRole::AddUpdate},
                                     {"BT_Delete", "Delete", ButtonRole::Delete},
                                     {}};
const ControlSpec kMemberControls[] = {{.name = "Members",
                                        .table = MacVlanMemberOIDs,
                                        .mode = devlib::CV_MODE_TABLE_LIMITED,
                                        .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES,
                                        .listName = "LV_MACVLANMember",
                                        .statusName = "Member of Broadcast Domains",
                                        .editors = kMemberEditors,
                                        .rules = kMemberRules,
                                        .buttons = kMemberButtons,
                                        .stateRow = 3},
                                       {}};

} // namespace

TMACVLANMemberForm::TMACVLANMemberForm(QWidget* owner) : TSettingsForm(owner, "MACVLANMemberForm")
{
    FormCreate();
}

void TMACVLANMemberForm::FormCreate()
{
    // The domain's name at the top; the list is read when the domain form's link shows it.
    auto* label = new QLabel("Broadcast Domain", client());
    label->setGeometry(8, 8, 110, 20);
    ST_VLANDomain = new plat::StaticText(client());
    ST_VLANDomain->setObjectName("ST_VLANDomain");
    ST_VLANDomain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ST_VLANDomain->setGeometry(120, 6, 200, 22);
    FormSpec spec{"Members of MAC-Based Broadcast Domains", 560, 360, kMemberControls, "Memo_MACVLANMember"};
    spec.headerHeight = kMacVlanHeaderHeight;
    spec.readAtCreate = false;
    build(spec);
    Built.widgets["ST_VLANDomain"] = ST_VLANDomain;
    Members = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("Members"));
    Members->AttachEditor(1, ST_VLANDomain);
}

TMACVLANForm::TMACVLANForm(QWidget* owner) : TSettingsForm(owner, "MACVLANForm")
{
    FormCreate();
}

void TMACVLANForm::FormCreate()
{
    // 1. The member form, shown by the link.
    MemberForm = new TMACVLANMemberForm(this);
    // 2. The domains; "Member..." lists the members whose domain is the one named in the editor.
    FormSpec spec{"MAC-Based Broadcast Domains", 520, 340, kDomainControls, "Memo_MACVLAN"};
    spec.readAtCreate = false;
    build(spec);
    Domains = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(Built.control("Domains"));
    Domains->AttachLink(0, 1, "1=$0", MemberForm->Members, MemberForm, 0, Built.widget("BT_Member"), "0",
                        {MemberForm->ST_VLANDomain});
    // 3. The first read.
    Domains->Refresh(1);
}

} // namespace vsm7421g
