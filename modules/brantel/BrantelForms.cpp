/*
 * Builds the settings forms of one switch from static description tables and adds by hand what the
 * tables do not cover: checks before a write, buttons that depend on the selection, and the port
 * boxes of a trunk. CreateBrantelForm picks a factory by the table parameter, and the form's
 * constructor hands its FormSpec to the base class. After that the constructor looks up the
 * finished widgets and controls by the names in the tables, so a name changed in a table must be
 * changed in the look-ups too. Handlers read the switch through a control's Refresh and write
 * through its Apply.
 */
#include "BrantelForms.h"

#include "BrantelTables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/common/PortMap.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace brantel {

using namespace modules;
using namespace devlib;

namespace {

constexpr uint32_t kListFlags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES;
constexpr const char* kEmptyIp = "Don't leave empty field in IP address!";
// The address rows of the software file table and of the IP configuration.
constexpr int kSwFileRowAddress = 2;
// These rows must match the first number of the three panel entries in kIpConfEditors, because
// BT_SetClick uses them to ask the record whether the value behind a panel is known.
constexpr int kIpConfRowAddress = 1;
constexpr int kIpConfRowSubnet = 2;
constexpr int kIpConfRowGateway = 3;

// ---- Form descriptions ----

const ButtonSpec kRefreshOnly[] = {{"BT_Get", "Refresh", ButtonRole::Refresh}, {}};

// This Refresh has no role of its own, unlike the one in kRefreshOnly: BT_GetClick is tied to it,
// since two controls have to be read, not just the one described here.
const ButtonSpec kBasicInfoButtons[] = {{"BT_Get", "Refresh", ButtonRole::None}, {}};
const ControlSpec kBasicInfoControls[] = {{"CapabilityControl", ControlKind::Listview, BrantelMibCapabilityOIDs,
                                           CV_MODE_TABLE, 0, 1, kListFlags, "LV_BasicInfo",
                                           "Agent MIB Capability Table", nullptr, nullptr, kBasicInfoButtons},
                                          {}};

const ControlSpec kIgmpInfoControls[] = {{"IgmpInfoControl", ControlKind::Listview, BrantelIgmpGroupOIDs, CV_MODE_TABLE,
                                          0, 2, kListFlags, "LV_IgmpInfo", "IGMP Information Table", nullptr, nullptr,
                                          kRefreshOnly},
                                         {}};

const ControlSpec kIgmpQueryControls[] = {{"IgmpQueryControl", ControlKind::Listview, BrantelIgmpQueryOIDs,
                                           CV_MODE_TABLE, 0, 1, kListFlags, "LV_IGMPQueryInfo", "", nullptr, nullptr,
                                           kRefreshOnly},
                                          {}};

const EditorSpec kTrapSetEditors[] = {{0, EditorKind::Check, "CK_AuthenticationFail", "Authentication Fail Trap"}, {}};
const ButtonSpec kTrapSetButtons[] = {{"Set", "Set", ButtonRole::Set}, {}};
const ControlSpec kTrapSetControls[] = {{"TrapEnableControl", ControlKind::Edits, BrantelTrapEnableOIDs, CV_MODE_SCALAR,
                                         0, 1, CV_FLAG_SCALAR0, nullptr, "Traps Set Table", kTrapSetEditors, nullptr,
                                         kTrapSetButtons},
                                        {}};

// The first number of an editor is the row it edits in the control's OID table. The tables are
// passed without a length, so the empty entry at the end has to stay last.
const EditorSpec kTrapEditors[] = {{0, EditorKind::IpPanel, "PL_IP", "IP Address"},
                                   {1, EditorKind::Edit, "Edit_CmmStr", "Community String"},
                                   {2, EditorKind::Check, "CK_Status", "Status", true},
                                   {}};
const RuleSpec kTrapRules[] = {{0, 0, 0, 0}, {}};
// Add/Modify and Remove have no role because SetClick and RemoveClick must set the status box
// before the write. Refresh needs nothing extra and keeps its role.
const ButtonSpec kTrapButtons[] = {{"Refresh", "Refresh", ButtonRole::Refresh},
                                   {"Set", "Add/Modify", ButtonRole::None},
                                   {"Remove", "Remove", ButtonRole::None},
                                   {"TrapSet", "Trap Set", ButtonRole::None},
                                   {}};
// The limited table mode and CV_FLAG_OWN_INSTANCE are used by this control and IgmpControl, the
// two lists whose forms add and remove rows. The other lists change existing rows or just show
// them.
const ControlSpec kTrapControls[] = {{"ReceiverControl", ControlKind::Listview, BrantelTrapReceiverOIDs,
                                      CV_MODE_TABLE_LIMITED, 4, 1, kListFlags | devlib::CV_FLAG_OWN_INSTANCE,
                                      "TrapListView", "", kTrapEditors, kTrapRules, kTrapButtons},
                                     {}};

const EditorSpec kSwFileEditors[] = {{2, EditorKind::IpPanel, "PL_TFTPServerIP", "Software File Address"},
                                     {4, EditorKind::Edit, "ED_SwFile", "Software File Name"},
                                     {6, EditorKind::Combo, "Combo_LoadType", "Load Type"},
                                     {7, EditorKind::Check, "CK_ActiveStatus", "Active Status"},
                                     {}};
const RuleSpec kSwFileRules[] = {{2, 0, 0, 0}, {}};
// Shared by the software file and the trunk form. Button1 has no role because each of these forms
// ties it to its own Button1Click, which checks the entries before it writes.
const ButtonSpec kRefreshSet[] = {{"BT_Get", "Refresh", ButtonRole::Refresh}, {"Button1", "Set", ButtonRole::None}, {}};
const ControlSpec kSwFileControls[] = {{"SwFileControl", ControlKind::Listview, BrantelSwFileOIDs, CV_MODE_TABLE, 0, 1,
                                        kListFlags, "LV_SwFile", "Software File Table", kSwFileEditors, kSwFileRules,
                                        kRefreshSet},
                                       {}};

// The last field names the caption label of a panel, so that the label can be found and hidden
// together with the panel through kIpConfAddressControls.
const EditorSpec kIpConfEditors[] = {{0, EditorKind::Combo, "Combo_IPMethod", "Get IP From"},
                                     {1, EditorKind::IpPanel, "PL_IP", "IP Address", false, "Label_IP"},
                                     {2, EditorKind::IpPanel, "PL_SubNet", "Subnet Mask", false, "Label_SubNet"},
                                     {3, EditorKind::IpPanel, "PL_Gateway", "Default Gateway", false, "Label_Gateway"},
                                     {}};
// The address controls: the three panels of edits and their captions.
constexpr const char* kIpConfAddressControls[] = {"PL_IP",    "PL_SubNet",    "PL_Gateway",
                                                  "Label_IP", "Label_SubNet", "Label_Gateway"};
const RuleSpec kIpConfRules[] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {}};
const ButtonSpec kIpConfButtons[] = {{"BT_Get", "Refresh", ButtonRole::None}, {"BT_Set", "Set", ButtonRole::None}, {}};
const ControlSpec kIpConfControls[] = {{"IpConfigControl", ControlKind::Edits, BrantelIpConfigOIDs, CV_MODE_SCALAR, 0,
                                        1, CV_FLAG_SCALAR0, nullptr, "", kIpConfEditors, kIpConfRules, kIpConfButtons},
                                       {}};

// The master port is a static text: it is shown for the selected trunk but cannot be edited.
const EditorSpec kTrunkEditors[] = {{1, EditorKind::Edit, "ED_Name", "Name"},
                                    {2, EditorKind::Static, "ST_MasterPort", "Master Port"},
                                    {4, EditorKind::Check, "CK_State", "Trunk  Status"},
                                    {}};
const ControlSpec kTrunkControls[] = {{"TrunkControl", ControlKind::Listview, BrantelTrunkOIDs, CV_MODE_TABLE, 0, 1,
                                       kListFlags, "LV_PortTrunk", "Port Trunk Table", kTrunkEditors, nullptr,
                                       kRefreshSet},
                                      {}};

const EditorSpec kIgmpEditors[] = {{0, EditorKind::Edit, "ED_VID", "VLAN  ID"},
                                   {1, EditorKind::Edit, "ED_Interval", "Query Interval"},
                                   {2, EditorKind::Edit, "ED_MaxResponse", "Max Response Time (1-25)"},
                                   {3, EditorKind::Edit, "ED_Robustness", "Robustness Variable(1-255)"},
                                   {5, EditorKind::Combo, "CB_QuerierVersion", "Querier Version"},
                                   {6, EditorKind::Check, "CK_IGMP", "IGMP Status"},
                                   {}};
// A rule holds the row, a length and the lowest and highest value. The length equals the digits of
// the highest value: row 1 goes up to 65535 and has 5, row 2 goes up to 25 and has 2. The captions
// of rows 2 and 3 repeat their ranges, so change both together.
const RuleSpec kIgmpRules[] = {{0, 4, 1, 4094}, {1, 5, 1, 65535}, {2, 2, 1, 25}, {3, 3, 1, 255}, {}};
// Set keeps its role and has no handler in TIGMPForm. Refresh has none because BT_RefreshClick
// must also empty the edits and switch the buttons, and Add and Remove send a row state of their
// own.
const ButtonSpec kIgmpButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::None},
                                   {"BT_Set", "Set", ButtonRole::Set},
                                   {"BT_Remove", "Remove", ButtonRole::None},
                                   {"BT_Add", "Add", ButtonRole::None},
                                   {}};
const ControlSpec kIgmpControls[] = {{"IgmpControl", ControlKind::Listview, BrantelIgmpControlOIDs,
                                      CV_MODE_TABLE_LIMITED, 0, 1, kListFlags | devlib::CV_FLAG_OWN_INSTANCE,
                                      "LV_IGMPCtrl", "IGMP Table", kIgmpEditors, kIgmpRules, kIgmpButtons},
                                     {}};

const EditorSpec kMirrorEditors[] = {{1, EditorKind::Combo, "Combo_SourcePort", "Source Port"},
                                     {2, EditorKind::Combo, "Combo_TargetPort", "Target Port"},
                                     {3, EditorKind::Combo, "Combo_Direction", "Mirror Direction"},
                                     {4, EditorKind::Check, "CK_Status", "Mirroring Status"},
                                     {}};
const ButtonSpec kMirrorButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::Refresh}, {"BT_Set", "Set", ButtonRole::None}, {}};
const ControlSpec kMirrorControls[] = {{"MirrorControl", ControlKind::Edits, BrantelMirrorOIDs, CV_MODE_SCALAR, 0, 1, 0,
                                        nullptr, "Port Mirror Table", kMirrorEditors, nullptr, kMirrorButtons},
                                       {}};

// The edits an address panel made, named prefix1 .. prefix4.
std::vector<QLineEdit*> addressEdits(TBrantelForm* f, const char* panel, const std::string& prefix)
{
    // A missing panel gives an empty vector, not an error; anyEmpty then reports the address as
    // incomplete.
    std::vector<QLineEdit*> edits;
    if (QWidget* p = f->Widget(panel))
        for (QLineEdit* e : p->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            edits.push_back(e);
    // Numbering starts at 1, so the prefix "ED_IP" gives ED_IP1, ED_IP2 and so on. Each edit is
    // also entered in Built.widgets, which makes it known to the form under its new name.
    for (size_t i = 0; i < edits.size(); ++i) {
        const std::string name = prefix + std::to_string(i + 1);
        edits[i]->setObjectName(QString::fromStdString(name));
        f->Built.widgets[name] = edits[i];
    }
    return edits;
}

bool anyEmpty(const std::vector<QLineEdit*>& edits)
{
    for (const QLineEdit* e : edits)
        if (e->text().isEmpty())
            return true;
    // No edits at all count as an empty field, so an address whose panel was not found does not
    // pass as filled in.
    return edits.empty();
}

// An address nobody knows (answered in a type its edits do not take, or not at all) shows empty
// edits: left so, they hold no empty entry of the user's, and the write names the field as one
// whose value is not known rather than as an address left empty.
bool unknownAndUntouched(const devlib::CvSnmpOIDsControl* control, int row, const std::vector<QLineEdit*>& edits)
{
    // With a known value the edits had something to show, so blanks in them are the user's doing
    // and the caller must refuse them.
    if (control->Record().Field(row).Known())
        return false;
    // One filled edit is enough to make the address an entry of the user's. With "10" in the first
    // edit and three blanks the result is false, and the caller refuses the address.
    for (const QLineEdit* e : edits)
        if (!e->text().isEmpty())
            return false;
    return true;
}

void setStatus(const TBrantelForm* f, const char* text)
{
    // If the form has no status panel, or one of another type, the cast gives null and the text is
    // dropped.
    if (auto* panel = qobject_cast<plat::StatusPanel*>(f->StatusPanel()))
        panel->setText(text);
}

} // namespace

namespace {

// Nothing fixes the width of these forms: each is as wide as its lists need to show their captions.
FormSpec widthFittingLists(FormSpec spec)
{
    // The spec comes in by value, so setting the flag here leaves constant specs such as
    // kBasicInfoSpec unchanged.
    spec.widthFitsLists = true;
    return spec;
}

} // namespace

// The address is appended to the prefix as it stands, so a prefix has to bring its own separator
// and space.
TBrantelForm::TBrantelForm(const char* name, const FormSpec& spec, const std::string& captionPrefix,
                           const TSwitchPorts& sw, plat::CloseAction closeAction)
    : modules::TSettingsForm(name, widthFittingLists(spec), captionPrefix + sw.AgentAddress, closeAction)
{}

// ---- Information forms ----

const FormSpec kBasicInfoSpec{.width = 520,
                              .height = 360,
                              .controls = kBasicInfoControls,
                              .headerHeight = 58,
                              .readAtCreate = false,
                              .statusBarName = "StatusBar1"};

// Shows two scalar values above the capability list. The base class is told not to read at
// creation, because the control for the scalars is made only in this body; BT_GetClick does the
// first read once that control is bound and attached.
TBasicInfoForm::TBasicInfoForm(const TSwitchPorts& sw)
    : TBrantelForm("BasicInfoForm", kBasicInfoSpec, "Basic Info Table : ", sw)
{
    QWidget* c = client();
    // Makes one caption and value line at height y and enters the value's widget in Built.widgets,
    // as if a table had described it.
    auto staticText = [&](const char* caption, const char* name, int y) {
        auto* label = new QLabel(caption, c);
        label->setGeometry(8, y + 3, 110, 18);
        auto* text = new plat::StaticText(c);
        text->setObjectName(name);
        text->setGeometry(120, y, 180, 22);
        Built.widgets[name] = text;
        return text;
    };
    plat::StaticText* protocol = staticText("Protocol", "ST_Protocol", 6);
    plat::StaticText* console = staticText("Console Status", "ST_Console", 32);
    StatusControl = new devlib::CvSnmpSVIOIDsEditsControl(this, this);
    StatusControl->setObjectName("StatusControl");
    StatusControl->Bind(BrantelAgentStatusOIDs);
    // The numbers are rows of BrantelAgentStatusOIDs. The texts are attached before the first
    // Refresh so that the values read have a place to appear.
    StatusControl->AttachControl(0, protocol);
    StatusControl->AttachControl(1, console);
    StatusControl->SetFlags(CV_FLAG_SCALAR0);
    StatusControl->SetStatusTarget("Agent Basic Info Table", StatusPanel(), nullptr);
    // Enters the hand-made control beside those the base class built from the tables, under the
    // same kind of name.
    Built.controls["StatusControl"] = StatusControl;
    BT_GetClick();
    onClick("BT_Get", [this] { BT_GetClick(); });
}

void TBasicInfoForm::BT_GetClick()
{
    StatusControl->Refresh(1);
    Control("CapabilityControl")->Refresh(1);
}

// The body stays empty because the description does the work: Refresh in kRefreshOnly has its
// role, so no handler is tied here.
TIgmpInfoForm::TIgmpInfoForm(const TSwitchPorts& sw)
    : TBrantelForm("IgmpInfoForm",
                   FormSpec{.width = 544, .height = 375, .controls = kIgmpInfoControls, .statusBarName = "StatusBar1"},
                   "IGMP Information Table : ", sw)
{}

TIgmpQueryInfoForm::TIgmpQueryInfoForm(const TSwitchPorts& sw)
    : TBrantelForm("IgmpQueryInfoForm",
                   FormSpec{.width = 460, .height = 330, .controls = kIgmpQueryControls, .statusBarName = "StatusBar1"},
                   "IGMP Query Information Table : ", sw)
{}

// ---- Trap receivers ----

const FormSpec kTrapSetSpec{.width = 330, .height = 200, .controls = kTrapSetControls, .memoName = "Memo_Information"};

TTrap_Set::TTrap_Set(const TSwitchPorts& sw) : TBrantelForm("Trap_Set", kTrapSetSpec, "Trap Set", sw, plat::caHide)
{
    // Replaces the caption from the base constructor, which would have the switch's address
    // attached directly to "Trap Set".
    setCaption("Trap Set");
}

TTrap_Receiver::TTrap_Receiver(const TSwitchPorts& sw)
    : TBrantelForm("Trap_Receiver",
                   FormSpec{.width = 520,
                            .height = 360,
                            .controls = kTrapControls,
                            .readAtCreate = false,
                            .statusBarName = "StatusBar1"},
                   "Trap Receiver Table : ", sw, plat::caHide)
{
    // This form owns the Trap Set form. It is made without a parent that would free it, so the
    // destructor deletes it.
    Trap_Set = new TTrap_Set(sw);
    ReceiverControl = ListControl("ReceiverControl");
    Edit_IP = addressEdits(this, "PL_IP", "Edit_IP");
    if (QWidget* count = Widget("ST_Count"))
        count->setObjectName("ST_Sample");
    Button("TrapSet")->setVisible(false);
    ReceiverControl->Refresh(1);
    // The edits are emptied after the read, so that nothing the read may have put there is left
    // and the form starts out ready for a new receiver. Remove stays hidden until a row is
    // selected.
    for (QLineEdit* e : Edit_IP)
        e->clear();
    qobject_cast<QLineEdit*>(Widget("Edit_CmmStr"))->clear();
    Button("Remove")->setVisible(false);
    ReceiverControl->List()->OnClick = [this](QObject*) { TrapListViewClick(); };
    onClick("Set", [this] { SetClick(); });
    onClick("Remove", [this] { RemoveClick(); });
    onClick("TrapSet", [this] { Trap_Set->showModal(); });
}

TTrap_Receiver::~TTrap_Receiver()
{
    delete Trap_Set;
}

void TTrap_Receiver::SetClick()
{
    // A failed read is dealt with before the address check, so that the user is not asked for an
    // address when the write would be refused anyway.
    if (ReceiverControl->RefusedForFailedRead())
        return;
    if (anyEmpty(Edit_IP)) {
        plat::ShowMessage("Please Enter IP Address !");
        return;
    }
    // Adding, changing and removing a receiver go through the same Apply; the status box tells
    // them apart, checked here and unchecked in RemoveClick. The box must be set before
    // SetCommandOf, which takes the command from it.
    qobject_cast<QCheckBox*>(Widget("CK_Status"))->setChecked(true);
    ReceiverControl->SetCommandOf(Widget("CK_Status"));
    ReceiverControl->Apply(1, 1, 0);
}

void TTrap_Receiver::RemoveClick()
{
    // No address check is needed here, because TrapListViewClick shows this button only while a
    // row is selected.
    qobject_cast<QCheckBox*>(Widget("CK_Status"))->setChecked(false);
    ReceiverControl->SetCommandOf(Widget("CK_Status"));
    ReceiverControl->Apply(1, 1, 0);
}

void TTrap_Receiver::TrapListViewClick()
{
    const bool selected = ReceiverControl->List()->selected() != nullptr;
    // A click beside the rows ends the selection: the edits are emptied for a new entry and Remove
    // disappears. With a row selected the edits are left alone, as they hold that row's values.
    if (!selected) {
        for (QLineEdit* e : Edit_IP)
            e->clear();
        qobject_cast<QLineEdit*>(Widget("Edit_CmmStr"))->clear();
    }
    Button("Remove")->setVisible(selected);
}

// ---- Software files and IP configuration ----

TBasicConfigForm::TBasicConfigForm(const TSwitchPorts& sw)
    : TBrantelForm("BasicConfigForm",
                   FormSpec{.width = 600, .height = 400, .controls = kSwFileControls, .statusBarName = "StatusBar1"},
                   "Basic Configure Table : ", sw)
{
    ED_TFTPServerIP = addressEdits(this, "PL_TFTPServerIP", "ED_TFTPServerIP");
    ListControl("SwFileControl")->List()->OnClick = [this](QObject*) { LV_SwFileClick(); };
    onClick("Button1", [this] { Button1Click(); });
}

void TBasicConfigForm::LV_SwFileClick()
{
    const plat::ListItem* item = ListControl("SwFileControl")->List()->selected();
    // The load type can be changed from the third row on: index 1 disables the box, index 2
    // enables it. Without a selection its state stays as it was.
    if (item)
        Widget("Combo_LoadType")->setEnabled(item->index() >= 2);
}

void TBasicConfigForm::Button1Click()
{
    // Without a selected entry the editors are empty and disabled: the Set is refused as having no
    // row, not for the address.
    devlib::CvSnmpOIDsListviewControl* control = ListControl("SwFileControl");
    // An address is refused here only if a row is selected, a field is blank, and the blanks are
    // not those of an unknown value. Every other case goes on to Apply, which does its own checks.
    if (control->List()->selected() && anyEmpty(ED_TFTPServerIP) &&
        !unknownAndUntouched(control, kSwFileRowAddress, ED_TFTPServerIP)) {
        setStatus(this, kEmptyIp);
        return;
    }
    control->Apply(1, 1, 0);
}

TIPConfForm::TIPConfForm(const TSwitchPorts& sw)
    : TBrantelForm("IPConfForm",
                   FormSpec{.width = 430, .height = 170, .controls = kIpConfControls, .statusBarName = "StatusBar1"},
                   "IP Configure Table :", sw)
{
    ED_IP = addressEdits(this, "PL_IP", "ED_IP");
    ED_SubNet = addressEdits(this, "PL_SubNet", "ED_SubNet");
    ED_Gateway = addressEdits(this, "PL_Gateway", "ED_Gateway");
    // The activated signal comes from a choice by the user, not from a change made by the program,
    // so a read that sets the box does not hide the address controls.
    QObject::connect(qobject_cast<QComboBox*>(Widget("Combo_IPMethod")), &QComboBox::activated, this,
                     [this] { Combo_IPMethodChange(); });
    onClick("BT_Get", [this] { BT_GetClick(); });
    onClick("BT_Set", [this] { BT_SetClick(); });
}

void TIPConfForm::Combo_IPMethodChange()
{
    // The first entry of the box shows the panels and their captions; any other entry hides all
    // six.
    const bool manual = qobject_cast<QComboBox*>(Widget("Combo_IPMethod"))->currentIndex() == 0;
    for (const char* name : kIpConfAddressControls)
        Widget(name)->setVisible(manual);
}

void TIPConfForm::BT_GetClick()
{
    Control("IpConfigControl")->Refresh(1);
    // A refresh brings the address controls back whatever method was read, so that the addresses
    // just read can be seen. They are hidden again by the user's next choice of another method.
    for (const char* name : kIpConfAddressControls)
        Widget(name)->setVisible(true);
}

void TIPConfForm::BT_SetClick()
{
    // The fields are checked in the order address, subnet mask, gateway, and the first one refused
    // ends the Set with its own text and nothing written. A known mask with one part blanked is
    // refused, while a mask that could not be read and was left blank goes on to Apply.
    const devlib::CvSnmpOIDsControl* control = Control("IpConfigControl");
    if (anyEmpty(ED_IP) && !unknownAndUntouched(control, kIpConfRowAddress, ED_IP))
        return setStatus(this, kEmptyIp);
    if (anyEmpty(ED_SubNet) && !unknownAndUntouched(control, kIpConfRowSubnet, ED_SubNet))
        return setStatus(this, "Don't leave empty field in Subnet address!");
    if (anyEmpty(ED_Gateway) && !unknownAndUntouched(control, kIpConfRowGateway, ED_Gateway))
        return setStatus(this, "Don't leave empty field in Gateway address!");
    // The management VLAN has no editor: it goes with the value the form's record holds from the
    // last read, and is left out, by name, while it holds none.
    Control("IpConfigControl")->Apply(1, 0, 0);
}

// ---- Port trunks ----

TPortTrunkForm::TPortTrunkForm(const TSwitchPorts& sw)
    : TBrantelForm("PortTrunkForm",
                   FormSpec{.width = 600,
                            .height = 440,
                            .controls = kTrunkControls,
                            .readAtCreate = false,
                            .statusBarName = "StatusBar1"},
                   "Port Trunk Table :", sw)
{
    // The base class does not read at creation, because the port boxes made below must be attached
    // as an editor before the first Refresh can fill them.
    TrunkControl = ListControl("TrunkControl");
    plat::ListView* list = TrunkControl->List();
    constexpr int kBoxRows = 66;
    // The list is shortened before the positions are measured, so that the boxes are placed by the
    // layout as it will stay.
    ShortenList(list, kBoxRows);
    QWidget* page = list->parentWidget();
    int bottom = 0;
    // Finds the lowest edge among the widgets that start left of the list's right edge; those
    // further right do not count. If the lowest of them ends at 320, the boxes start at 324.
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->x() < list->geometry().right() && w != list)
            bottom = std::max(bottom, w->geometry().bottom());
    PortBoxes = CreateBrantelPortBoxes(page, 8, bottom + 4, sw.SlotPortsShown);
    for (QCheckBox* box : PortBoxes)
        Built.widgets[box->objectName().toStdString()] = box;
    // The whole row of boxes edits one value, the port list: the first box is the editor proper
    // and the rest go with it. There must be at least one box.
    TrunkControl->AttachEditor(kTrunkRowPortList, PortBoxes[0],
                               std::vector<QWidget*>(PortBoxes.begin() + 1, PortBoxes.end()));
    TrunkControl->Refresh(1);
    list->OnClick = [this](QObject*) { LV_PortTrunkClick(); };
    onClick("Button1", [this] { Button1Click(); });
}

void TPortTrunkForm::LV_PortTrunkClick()
{
    // The states of the boxes are read right below, so the control has to be done with the clicked
    // row first.
    TrunkControl->Wait(1, 0);
    std::vector<bool> enabled;
    for (const QCheckBox* box : PortBoxes)
        enabled.push_back(box->isEnabled());
    // Every listed trunk's members are taken (the counter's rows; all items when it holds no number).
    plat::ListView* list = TrunkControl->List();
    int rows = list->items().count();
    if (const auto* count = qobject_cast<QLabel*>(Widget("ST_Count"))) {
        bool ok = false;
        const int n = count->text().toInt(&ok);
        // The count may limit the rows but not exceed the items present: with 8 items a count of 6
        // gives 6 rows, and a count of 10 gives 8.
        if (ok)
            rows = std::min(rows, n);
    }
    std::vector<bool> taken(PortBoxes.size(), false);
    for (int i = 0; i < rows; ++i) {
        // Sub items are counted from 0 after the item's own caption, so a table row is found one
        // place lower.
        const std::vector<uint8_t> map =
            devlib::CvBinaryString(list->items().item(i)->subItem(kTrunkRowPortList - 1)).Bytes();
        for (size_t p = 0; p < taken.size(); ++p)
            taken[p] = taken[p] || PortMapBit(map, int(p));
    }
    // A port of the selected trunk is checked and stays enabled, even though the loop above marked
    // it as taken, so that it can be removed. A port held by another trunk is unchecked and taken,
    // and is disabled. A free port keeps the state the control gave it.
    for (size_t p = 0; p < PortBoxes.size(); ++p)
        PortBoxes[p]->setEnabled(PortBoxes[p]->isChecked() || (enabled[p] && !taken[p]));
}

void TPortTrunkForm::Button1Click()
{
    // Boxes 24 and 25 must be both checked or both clear. They are indexed without a check, so
    // CreateBrantelPortBoxes has to deliver at least 26 boxes.
    if (PortBoxes[24]->isChecked() != PortBoxes[25]->isChecked()) {
        plat::ShowMessage("The Media Type must be the same!");
        return;
    }
    int front = 0;
    // Boxes 24 and 25 are left out of the count. Eight of the first 24 together with both of those
    // pass; nine of the first 24 are refused.
    for (size_t p = 0; p < 24; ++p)
        front += PortBoxes[p]->isChecked() ? 1 : 0;
    if (front > 8) {
        plat::ShowMessage("The trunk member can't over eight!");
        return;
    }
    TrunkControl->Apply(1, 1, 0);
}

// ---- IGMP control ----

TIGMPForm::TIGMPForm(const TSwitchPorts& sw)
    : TBrantelForm("IGMPForm",
                   FormSpec{.width = 600,
                            .height = 440,
                            .controls = kIgmpControls,
                            .readAtCreate = false,
                            .statusBarName = "StatusBar1"},
                   "IGMP Control Table :", sw)
{
    IgmpControl = ListControl("IgmpControl");
    // Add and Set can share one place because showButtons shows one of them at a time.
    Button("BT_Add")->setGeometry(Button("BT_Set")->geometry());
    IgmpControl->List()->OnClick = [this](QObject*) { LV_IGMPCtrlClick(); };
    onClick("BT_Refresh", [this] { BT_RefreshClick(); });
    onClick("BT_Add", [this] { BT_AddClick(); });
    onClick("BT_Remove", [this] { BT_RemoveClick(); });
    // The first read goes through the button's handler, so that the form opens with the edits
    // emptied and Add showing.
    BT_RefreshClick();
}

// Switches between the form's two states: a row selected, with Set and Remove, or a new row being
// entered, with Add.
void TIGMPForm::showButtons(bool editing)
{
    Button("BT_Add")->setVisible(!editing);
    Button("BT_Set")->setVisible(editing);
    Button("BT_Remove")->setVisible(editing);
}

void TIGMPForm::emptyEdits()
{
    // The maximum response time, the querier version and the status are not emptied; they keep
    // their last values for the next entry.
    for (const char* name : {"ED_VID", "ED_Interval", "ED_Robustness"})
        qobject_cast<QLineEdit*>(Widget(name))->clear();
}

void TIGMPForm::BT_RefreshClick()
{
    IgmpControl->Refresh(1);
    // Emptying follows the read, so that values of a row shown before do not remain as the start
    // of a new one.
    emptyEdits();
    showButtons(false);
}

void TIGMPForm::LV_IGMPCtrlClick()
{
    const bool selected = IgmpControl->List()->selected() != nullptr;
    if (!selected)
        emptyEdits();
    showButtons(selected);
}

void TIGMPForm::BT_AddClick()
{
    // The order matters: the editors' values are collected first and the row state is set on top
    // of them. Apply then gets 0 as its first argument, where the handlers that do not collect for
    // themselves pass 1. The state createAndGo asks the agent to create the row and make it active
    // in one step.
    IgmpControl->CollectValues();
    IgmpControl->SetCommand(kIgmpRowState, "createAndGo");
    IgmpControl->Apply(0, 1, 0);
}

void TIGMPForm::BT_RemoveClick()
{
    IgmpControl->CollectValues();
    // Follows the same path as BT_AddClick, but destroy asks the agent to delete the row. The
    // edits are emptied afterwards, as they still describe it.
    IgmpControl->SetCommand(kIgmpRowState, "destroy");
    IgmpControl->Apply(0, 1, 0);
    emptyEdits();
}

// ---- Port mirroring ----

namespace {

// The port lists of the main window without their "All Port" entry, as the port rows' labels.
FormSpec mirrorSpec(const TSwitchPorts& sw)
{
    // Skips the first entry by pointing one past it: "All Port", "1", "2" becomes "1", "2". A
    // missing or empty list gives null. Nothing is copied, so the lists in sw must live as long as
    // the labels are in use.
    auto ports = [](const devlib::CvOptionList& list) {
        const devlib::OidLabel* entries = list.Entries();
        return entries && entries[0].label ? entries + 1 : nullptr;
    };
    // The labels go into the shared OID table, so the form made last decides them for all. This
    // runs while the base constructor's arguments are evaluated, and so before the base class
    // builds the port boxes from that table.
    BrantelMirrorOIDs[kMirrorRowSource].labels = ports(sw.PortOptions);
    BrantelMirrorOIDs[kMirrorRowTarget].labels = ports(sw.FreePortOptions);
    return FormSpec{
        .width = 430, .height = 170, .controls = kMirrorControls, .readAtCreate = false, .statusBarName = "StatusBar1"};
}

} // namespace

TPortMirrorForm::TPortMirrorForm(const TSwitchPorts& sw)
    : TBrantelForm("PortMirrorForm", mirrorSpec(sw), "Port Mirror Table:", sw)
{
    devlib::CvSnmpOIDsVisualControl* control = Control("MirrorControl");
    control->Refresh(1);
    // Waits for the read within the constructor, so that the form is not handed out with the read
    // still under way.
    control->Wait(1, 0);
    onClick("BT_Set", [this] { BT_SetClick(); });
}

void TPortMirrorForm::BT_SetClick()
{
    // The texts are compared, not the indexes, because the two boxes are filled from different
    // lists and the same index may stand for different ports.
    const QString target = qobject_cast<QComboBox*>(Widget("Combo_TargetPort"))->currentText();
    const QString source = qobject_cast<QComboBox*>(Widget("Combo_SourcePort"))->currentText();
    // Ports nobody knows (not read whole, not chosen) are no ports at all: the write names them.
    if (target == source && !target.isEmpty()) {
        plat::ShowMessage("The target port can't be the same as the source port!");
        return;
    }
    Control("MirrorControl")->Apply(1, 0, 0);
}

namespace {

// Nothing is built until a factory is called. The factories hold sw by reference, so they may be
// called only while it exists.
std::map<std::string, std::function<plat::Form*()>> brantelForms(const TSwitchPorts& sw)
{
    return {
        {"Brantel_BasicInfo", [&sw] { return new TBasicInfoForm(sw); }},
        {"Brantel_Trap", [&sw] { return new TTrap_Receiver(sw); }},
        {"Brantel_IPConf", [&sw] { return new TIPConfForm(sw); }},
        {"Brantel_BasicConf", [&sw] { return new TBasicConfigForm(sw); }},
        {"Brantel_PortTrunk", [&sw] { return new TPortTrunkForm(sw); }},
        {"Brantel_PortMirror", [&sw] { return new TPortMirrorForm(sw); }},
        {"Brantel_IGMP", [&sw] { return new TIGMPForm(sw); }},
        {"Brantel_IGMPInfo", [&sw] { return new TIgmpInfoForm(sw); }},
        {"Brantel_IGMPQueryInfo", [&sw] { return new TIgmpQueryInfoForm(sw); }},
    };
}

} // namespace

plat::Form* CreateBrantelForm(const std::string& tableParameter, const TSwitchPorts& sw)
{
    const auto forms = brantelForms(sw);
    auto it = forms.find(tableParameter);
    // An unknown name gives null, which the caller must check. Otherwise the caller receives a
    // newly made form.
    return it == forms.end() ? nullptr : it->second();
}

std::vector<std::string> BrantelTableParameters()
{
    std::vector<std::string> names;
    // The empty switch is just a temporary to get the map. The factories refer to it and must not
    // be called here; the loop takes the names alone, in the map's sorted order.
    for (const auto& [name, make] : brantelForms(TSwitchPorts{}))
        names.push_back(name);
    return names;
}

} // namespace brantel
