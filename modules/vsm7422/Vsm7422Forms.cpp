/*
 * Builds the settings forms out of constant tables and adds by hand what the tables cannot
 * express. A form's spec points to control descriptions, which tie an OID table to editors, value
 * rules and buttons; the base class turns the spec into widgets and controls that the constructors
 * then fetch by name. Buttons with the role None do nothing until a constructor connects them, and
 * their handlers write through Apply on a control. Most forms leave the first read to the base
 * class, while the class of service and DiffServ forms switch it off and order their own reads.
 * The DiffServ form also reads the two lists that the main window shares through TSwitchWindow.
 */
#include "Vsm7422Forms.h"

#include "Vsm7422PanelFormUnit.h"
#include "Vsm7422Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/CvConvert.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vsm7422 {

using namespace modules;
using namespace devlib;

// One pointer per form class, null at start. No constructor here assigns them; the two port forms
// that are opened from this code pass theirs to OpenForm by name.
TBWGeneralForm* BWGeneralForm = nullptr;
TDeviceInfoForm* DeviceInfoForm = nullptr;
TDeviceCtrlForm* DeviceCtrlForm = nullptr;
TBWIngrPortForm* BWIngrPortForm = nullptr;
TBWEgressPortForm* BWEgressPortForm = nullptr;
TPortInfoForm* PortInfoForm = nullptr;
TPortFlowCtrlForm* PortFlowCtrlForm = nullptr;
TPortLockForm* PortLockForm = nullptr;
TCosForm* CosForm = nullptr;
TIgmpInfoForm* IgmpInfoForm = nullptr;
TDiffForm* DiffForm = nullptr;

namespace {

// Bits common to the list forms. The bandwidth lists add CV_FLAG_OWN_INSTANCE to these with a
// further OR.
constexpr uint32_t kListFlags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES;

// ---- Form descriptions ----

const ButtonSpec kRefreshSet[] = {{"BT_Get", "Refresh", ButtonRole::Refresh}, {"Button1", "Set", ButtonRole::Set}, {}};
// The tables travel as bare pointers without a length, so the empty last entry marks the end. A
// new entry has to go before it.
const ButtonSpec kRefreshOnly[] = {{"BT_Get", "Refresh", ButtonRole::Refresh}, {}};

// The leading number of an editor is the row of the control's OID table that it shows, so
// reordering the OID table means renumbering here.
const EditorSpec kGeneralEditors[] = {
    {0, EditorKind::Static, "ST_FEPBw", "Fast Ethernet Port Bandwidth"},
    {1, EditorKind::Static, "ST_GEPBw", "Gigabit Ethernet Port Bandwidth"},
    {2, EditorKind::Combo, "Combo_GrapAddrFilterMode", "Group Address Filtering Mode"},
    {}};
// Refresh and Set both carry their roles in kRefreshSet, which is why the form's constructor
// connects no handler.
const ControlSpec kGeneralControls[] = {{"GeneralControl", ControlKind::Edits, BandwidthGeneralOIDs, CV_MODE_SCALAR, 0,
                                         1, CV_FLAG_SCALAR0, nullptr, "Device General Info Table", kGeneralEditors,
                                         nullptr, kRefreshSet},
                                        {}};

// Static texts throughout, so the form has nothing to write and its button set holds a Refresh
// alone.
const EditorSpec kDeviceInfoEditors[] = {{0, EditorKind::Static, "ST_SysUpTime", "SystemUp Time"},
                                         {1, EditorKind::Static, "ST_TotalPortNum", "Total Port Number "},
                                         {2, EditorKind::Static, "ST_PortUseNum", "Number Of Port In Use"},
                                         {3, EditorKind::Static, "ST_ConsoleStatus", "Console Status"},
                                         {}};
const ButtonSpec kDeviceInfoButtons[] = {{"Button1", "Refresh", ButtonRole::Refresh}, {}};
const ControlSpec kDeviceInfoControls[] = {{"DeviceInfoControl", ControlKind::Edits, DeviceInfoOIDs, CV_MODE_SCALAR, 0,
                                            1, 0, nullptr, "Device Info Table", kDeviceInfoEditors, nullptr,
                                            kDeviceInfoButtons},
                                           {}};

// Numbering starts at 4 because the rows before it have no widget on this form. They still belong
// to the OID table, and so to what Button2Click applies.
const EditorSpec kDeviceCtrlEditors[] = {{4, EditorKind::Check, "CK_STP", "STP State"},
                                         {5, EditorKind::Check, "CK_IGMP", "IGMP Snooping"},
                                         {6, EditorKind::Check, "CK_Broadcast", "Broadcast Storm"},
                                         {7, EditorKind::Check, "CK_Multicast", "Multicast Storm"},
                                         {8, EditorKind::Check, "Ck_DAUnknow", "DA-Unknown Storm"},
                                         {9, EditorKind::Edit, "ED_Threshold", "Threshold(Pkts/sec)"},
                                         {10, EditorKind::Check, "CK_Authentication", "Authentication Failure Traps"},
                                         {}};
// A rule gives the row, a digit count, the smallest and the largest value. The digit count matches
// the largest value: 262143 has six digits, and in the tables below 255 has three and 10 has two.
const RuleSpec kDeviceCtrlRules[] = {{9, 6, 0, 262143}, {}};
// Button2 has no role: the constructor connects it by this name, so a rename has to be made in
// both places.
const ButtonSpec kDeviceCtrlButtons[] = {
    {"Button1", "Refresh", ButtonRole::Refresh}, {"Button2", "Set", ButtonRole::None}, {}};
const ControlSpec kDeviceCtrlControls[] = {{"DeviceCtrlControl", ControlKind::Edits, DeviceCtrlOIDs, CV_MODE_SCALAR, 0,
                                            1, 0, nullptr, "Device Control Table", kDeviceCtrlEditors, kDeviceCtrlRules,
                                            kDeviceCtrlButtons},
                                           {}};

// Shared by the ingress and egress forms. The row kBwRowState has no editor here; applyState fills
// it when an entry is added or deleted.
const EditorSpec kBandwidthEditors[] = {{kBwRowPort, EditorKind::Edit, "ED_PortIndex", "Port Index"},
                                        {kBwRowRequestUnit, EditorKind::Edit, "ED_RequestUnit", "Request Unit"},
                                        {}};
// Port index 1 to 255 and request unit 1 to 127, for both directions, since the two control tables
// point to the same rules.
const RuleSpec kBandwidthRules[] = {{kBwRowPort, 3, 1, 255}, {kBwRowRequestUnit, 3, 1, 127}, {}};
// Set, Delete and Add have no role because which of them shows depends on the selection;
// TBWPortForm connects them and switches their visibility.
const ButtonSpec kBandwidthButtons[] = {{"BT_Get", "Refresh", ButtonRole::Refresh},
                                        {"BT_Set", "Set", ButtonRole::None},
                                        {"BT_Delete", "Delete", ButtonRole::None},
                                        {"BT_Add", "Add", ButtonRole::None},
                                        {}};
// The control is called PortControl here and in the egress table, so the one TBWPortForm
// constructor finds it by the same name in either direction.
const ControlSpec kIngressControls[] = {{"PortControl", ControlKind::Listview, IngressPortBwOIDs, CV_MODE_TABLE_LIMITED,
                                         0, 1, kListFlags | devlib::CV_FLAG_OWN_INSTANCE, "LV_IngrPortCtrl",
                                         "Ingress Port Ctrl Table", kBandwidthEditors, kBandwidthRules,
                                         kBandwidthButtons},
                                        {}};
// Differs from the ingress table in the OID table, the list's name and the title; editors, rules
// and buttons are the same objects, so a change to them reaches both forms.
const ControlSpec kEgressControls[] = {{"PortControl", ControlKind::Listview, EgressPortBwOIDs, CV_MODE_TABLE_LIMITED,
                                        0, 1, kListFlags | devlib::CV_FLAG_OWN_INSTANCE, "LV_EgressPortCtrl",
                                        "Egress Port Ctrl Table", kBandwidthEditors, kBandwidthRules,
                                        kBandwidthButtons},
                                       {}};

// BT_CTRL writes nothing. It opens the port control form, which holds the editors that this
// read-only list lacks.
const ButtonSpec kPortInfoButtons[] = {
    {"BT_Get", "Refresh", ButtonRole::Refresh}, {"BT_CTRL", "Control", ButtonRole::None}, {}};
const ControlSpec kPortInfoControls[] = {{"PortInfoControl", ControlKind::Listview, PortInfoOIDs, CV_MODE_TABLE, 0, 1,
                                          kListFlags, "LV_PortInfo", "Port Information Table", nullptr, nullptr,
                                          kPortInfoButtons},
                                         {}};

// Row 0 of the OID table has no editor, so the numbering begins at 1.
const EditorSpec kPortCtrlEditors[] = {{1, EditorKind::Check, "CK_AdminState", "Admin State"},
                                       {2, EditorKind::Combo, "Combo_NwayState", "Port Nway State"},
                                       {3, EditorKind::Check, "CK_FlowState", "Flow State"},
                                       {4, EditorKind::Combo, "Combo_CleanStatCounter", "Clean Statistic Counter"},
                                       {}};
const ButtonSpec kPortCtrlButtons[] = {
    {"BT_Get", "Refresh", ButtonRole::Refresh}, {"Button1", "Set", ButtonRole::None}, {}};
const ControlSpec kPortCtrlControls[] = {{"PortCtrlControl", ControlKind::Listview, PortCtrlOIDs, CV_MODE_TABLE, 0, 1,
                                          kListFlags, "LV_PortCtrl", "Port Ctrol Table", kPortCtrlEditors, nullptr,
                                          kPortCtrlButtons},
                                         {}};

const EditorSpec kPortLockEditors[] = {{1, EditorKind::Edit, "ED_MaxLearnAddr", "Max Learn Address(0-10)"},
                                       {2, EditorKind::Combo, "Combo_PortLockMode", "Port Security Mode"},
                                       {3, EditorKind::Check, "CK_AdminState", "Administration State"},
                                       {}};
// The range 0 to 10 is also spelled out in the editor's caption; the two have to be changed
// together.
const RuleSpec kPortLockRules[] = {{1, 2, 0, 10}, {}};
const ControlSpec kPortLockControls[] = {{"PortLockControl", ControlKind::Listview, PortSecurityOIDs, CV_MODE_TABLE, 0,
                                          1, kListFlags, "LV_PortLock", "Port Security Table", kPortLockEditors,
                                          kPortLockRules, kRefreshSet},
                                         {}};

const EditorSpec kCosEditors[] = {{0, EditorKind::Static, "ST_Index", "Index"},
                                  {1, EditorKind::Edit, "ED_MaxPacket", "Max Packets(1-255)"},
                                  {2, EditorKind::Edit, "ED_MaxLatency", "Max Latency"},
                                  {}};
// Packets start at 1 and latency at 0, both ending at 255. The packet range is repeated in its
// caption, the latency range is not.
const RuleSpec kCosRules[] = {{1, 3, 1, 255}, {2, 3, 0, 255}, {}};
// No roles, because both buttons have to act on two controls: the queue list described here and
// the schedule control that TCosForm makes itself.
const ButtonSpec kCosButtons[] = {{"BT_Get", "Refresh", ButtonRole::None}, {"Button1", "Set", ButtonRole::None}, {}};
const ControlSpec kCosControls[] = {{"QueueControl", ControlKind::Listview, CosQueueOIDs, CV_MODE_TABLE, 0, 1,
                                     kListFlags, "LV_Cos", "CosControl Table", kCosEditors, kCosRules, kCosButtons},
                                    {}};

// Without editors or rules the list is for reading only, which fits its single Refresh button.
const ControlSpec kIgmpInfoControls[] = {{"IgmpInfoControl", ControlKind::Listview, IgmpInfoOIDs, CV_MODE_TABLE, 0, 2,
                                          kListFlags, "LV_IgmpInfo", "IGMP Information Table", nullptr, nullptr,
                                          kRefreshOnly},
                                         {}};

// ST_Port has a second use: TDiffForm attaches it as row 0 of its two hidden Set lists, where it
// names the port to write. The mode and value editors are not listed because the constructor makes
// them.
const EditorSpec kDiffEditors[] = {{0, EditorKind::Static, "ST_Port", nullptr, true},
                                   {1, EditorKind::Combo, "Combo_DiffServType", "DiffSer Type"},
                                   {}};
// Refresh has to rebuild the merged columns and Set has to write up to two tables, so both are
// left to handlers of the form.
const ButtonSpec kDiffButtons[] = {{"BT_Get", "Refresh", ButtonRole::None}, {"Button2", "Set", ButtonRole::None}, {}};
const ControlSpec kDiffControls[] = {{"DiffServListControl", ControlKind::Listview, DiffServTypeOIDs, CV_MODE_TABLE, 0,
                                      1, kListFlags, "LV_DiffServ", "DiffServ Setting Table", kDiffEditors, nullptr,
                                      kDiffButtons},
                                     {}};

std::string valueOf(const devlib::OidDescriptor& row)
{
    // A row without a value gives an empty string instead of a null access. In the type walk such
    // a row then matches neither DSCP nor TOS.
    return row.value ? *row.value : std::string();
}

// Marks the row of the selected port once the form's read has ended without error.
void markSelectedPort(devlib::CvSnmpOIDsListviewControl* control)
{
    // The lines exist only after the read, so this blocks until it ends. In any state but
    // CV_STATE_DONE the list is left without a marked line.
    if (control->Wait(1, 0) != devlib::CV_STATE_DONE)
        return;
    // Ports count from 1 and lines from 0, so port 5 is item 4. The lookup assumes lines in port
    // order, and a null item is passed over.
    if (plat::ListItem* item = control->List()->items().item(SelectedPort - 1))
        item->setFocused();
}

// A whole number in [minimum, maximum] written in decimal digits only.
bool wholeNumberIn(const std::string& text, int minimum, int maximum)
{
    // The length limit keeps std::stol from overflowing: nine digits reach 999999999, which fits a
    // 32-bit long. The empty check matters too, as std::stol throws on text without a number.
    // Signs, blanks and decimal points are refused, while leading zeros pass, so "007" counts as
    // 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long n = std::stol(text);
    return n >= minimum && n <= maximum;
}

} // namespace

// ---- The pattern ----

TSettingsForm::TSettingsForm(const char* name, const FormSpec& spec, const std::string& captionPrefix,
                             const TSwitchWindow& sw)
    : modules::TSettingsForm(name, spec, captionPrefix + sw.AgentAddress), Switch(sw)
{}

// ---- Device forms ----

// 30 pixels wider than its design: the filtering mode box shows its longest choice
// ("forwardAllUnregGrpAddr") whole beside the captions' column, in the forms' font and in the wider
// family that stands in for it where that font is missing.
TBWGeneralForm::TBWGeneralForm(const TSwitchWindow& sw)
    : TSettingsForm("BWGeneralForm",
                    FormSpec{.width = 460, .height = 137, .controls = kGeneralControls, .statusBarName = "StatusBar1"},
                    " General Info Table : ", sw)
{}

TDeviceInfoForm::TDeviceInfoForm(const TSwitchWindow& sw)
    : TSettingsForm(
          "DeviceInfoForm",
          FormSpec{.width = 369, .height = 155, .controls = kDeviceInfoControls, .statusBarName = "StatusBar1"},
          "Device Info Table : ", sw)
{
    // No Refresh is needed first: the spec leaves readAtCreate alone, so the base constructor has
    // started the read. The form is then finished only once that read has ended.
    Control("DeviceInfoControl")->Wait(1, 0);
}

TDeviceCtrlForm::TDeviceCtrlForm(const TSwitchWindow& sw)
    : TSettingsForm(
          "DeviceCtrlForm",
          FormSpec{.width = 423, .height = 221, .controls = kDeviceCtrlControls, .statusBarName = "StatusBar1"},
          "Device Control Table : ", sw)
{
    onClick("Button2", [this] { Button2Click(); });
}

void TDeviceCtrlForm::Button2Click()
{
    // The address rows have no editor: they go with the values the form's record holds from the
    // last read, and are left out, by name, while it holds none.
    Control("DeviceCtrlControl")->Apply(1, 0, 0);
}

// ---- Bandwidth forms ----

TBWPortForm::TBWPortForm(bool egress, const TSwitchWindow& sw)
    : TSettingsForm(
          egress ? "BWEgressPortForm" : "BWIngrPortForm",
          egress ? FormSpec{.width = 512, .height = 325, .controls = kEgressControls, .statusBarName = "StatusBar1"}
                 : FormSpec{.width = 544, .height = 375, .controls = kIngressControls, .statusBarName = "StatusBar1"},
          egress ? "Egress Port  Table : " : "Ingress Port  Table : ", sw)
{
    PortControl = ListControl("PortControl");
    List = PortControl->List();
    // The cast gives null if the widget is not a QLineEdit, and ListClick uses the pointer without
    // a check, so this editor's kind has to stay Edit in kBandwidthEditors.
    ED_PortIndex = qobject_cast<QLineEdit*>(Widget("ED_PortIndex"));
    // "Set" and "Add" share one place; one of them shows at a time.
    Button("BT_Add")->setGeometry(Button("BT_Set")->geometry());
    // The selection decides which buttons fit, so each click on the list runs ListClick.
    List->OnClick = [this](QObject*) { ListClick(); };
    onClick("BT_Add", [this] { BT_AddClick(); });
    onClick("BT_Set", [this] { BT_SetClick(); });
    onClick("BT_Delete", [this] { BT_DeleteClick(); });
    // The same state ListClick sets when no line is selected. It has to be set here as well
    // because no click has happened yet.
    Button("BT_Set")->setVisible(false);
    Button("BT_Delete")->setVisible(false);
    Button("BT_Add")->setVisible(true);
}

// Switches the form between two uses. With a line selected the port index is locked, since it
// identifies the entry, and Set and Delete show; without one the index is open and Add takes Set's
// place.
void TBWPortForm::ListClick()
{
    const bool selected = List->selected() != nullptr;
    ED_PortIndex->setReadOnly(selected);
    // The button colour marks the index as locked; an empty style sheet brings back the normal
    // look.
    ED_PortIndex->setStyleSheet(selected ? "QLineEdit { background: palette(button); }" : QString());
    Button("BT_Set")->setVisible(selected);
    Button("BT_Delete")->setVisible(selected);
    Button("BT_Add")->setVisible(!selected);
}

void TBWPortForm::applyState(const char* state)
{
    // The editors go into the rows first; the entry's state is the value given here.
    PortControl->CollectValues();
    // Has to follow CollectValues, so that the state given here is what stands in the row when
    // Apply runs.
    PortControl->SetCommand(kBwRowState, state);
    // The first argument is 0 here, after an explicit CollectValues, and 1 in BT_SetClick, which
    // does no collecting of its own.
    PortControl->Apply(0, 1, 0);
}

// Add and Delete take the same path through applyState and differ in the state they pass: 3 here,
// 2 for Delete.
void TBWPortForm::BT_AddClick()
{
    applyState("3");
}

// The entry is named by the port index in the editor, which ListClick keeps locked to the selected
// line while this button shows.
void TBWPortForm::BT_DeleteClick()
{
    applyState("2");
}

// Changes an existing entry, so unlike Add and Delete it gives kBwRowState no value.
void TBWPortForm::BT_SetClick()
{
    PortControl->Apply(1, 1, 0);
}

// ---- Port forms ----

TPortInfoForm::TPortInfoForm(const TSwitchWindow& sw)
    : TSettingsForm("PortInfoForm",
                    FormSpec{.width = 541, .height = 378, .controls = kPortInfoControls, .statusBarName = "StatusBar1"},
                    "Port Information Table : ", sw)
{
    onClick("BT_CTRL", [this] { BT_CTRLClick(); });
    // Waits for the read that the base constructor started, so the form is complete with its
    // marked line when the constructor returns.
    markSelectedPort(ListControl("PortInfoControl"));
}

// Passes its own TSwitchWindow on, so the control form gets the same agent address and the same
// shared lists.
void TPortInfoForm::BT_CTRLClick()
{
    OpenForm(PortFlowCtrlForm, Switch);
}

TPortFlowCtrlForm::TPortFlowCtrlForm(const TSwitchWindow& sw)
    : TSettingsForm("PortFlowCtrlForm",
                    FormSpec{.width = 554, .height = 391, .controls = kPortCtrlControls, .statusBarName = "StatusBar1"},
                    "Port Ctrol Table : ", sw)
{
    devlib::CvSnmpOIDsVisualControl* control = Control("PortCtrlControl");
    // The lambda keeps the control's pointer rather than the form's, so it depends on the control
    // living as long as the button.
    onClick("Button1", [control] { control->Apply(1, 0, 0); });
    markSelectedPort(ListControl("PortCtrlControl"));
}

TPortLockForm::TPortLockForm(const TSwitchWindow& sw)
    : TSettingsForm("PortLockForm",
                    FormSpec{.width = 544, .height = 375, .controls = kPortLockControls, .statusBarName = "StatusBar1"},
                    "Port Security Table : ", sw)
{}

// ---- Class of service and IGMP information ----

const FormSpec kCosSpec{.width = 544,
                        .height = 375,
                        .controls = kCosControls,
                        .headerHeight = 36,
                        .readAtCreate = false,
                        .statusBarName = "StatusBar1"};

// Two controls share this form: the queue list comes from the tables, and the schedule method, a
// single value of the switch, gets a control made by hand. As kCosSpec turns the automatic read
// off, both are read here once everything is bound.
TCosForm::TCosForm(const TSwitchWindow& sw) : TSettingsForm("CosForm", kCosSpec, "Cos Table : ", sw)
{
    QueueControl = ListControl("QueueControl");
    // Label and box sit in the strip that headerHeight reserves. The box runs from 8 to 30 and the
    // label from 10 to 30, inside the 36 pixels; a taller widget needs a larger headerHeight.
    auto* label = new QLabel("Cos Schedule Method", client());
    label->setGeometry(8, 10, 140, 20);
    Combo_CosMethod = new QComboBox(client());
    Combo_CosMethod->setObjectName("Combo_CosMethod");
    Combo_CosMethod->setGeometry(150, 8, 180, 22);
    // Widgets made by hand are entered in Built under their object names, and the control below
    // likewise, so that a search by name there finds them too.
    Built.widgets["Combo_CosMethod"] = Combo_CosMethod;
    ScheduleControl = new devlib::CvSnmpSVIOIDsEditsControl(this, this);
    ScheduleControl->setObjectName("ScheduleControl");
    ScheduleControl->Bind(CosScheduleOIDs);
    ScheduleControl->AttachControl(0, Combo_CosMethod);
    ScheduleControl->SetStatusTarget("CosScheduleMethod", StatusPanel(), nullptr);
    Built.controls["ScheduleControl"] = ScheduleControl;
    // The schedule is read to its end before the queue's read begins. The queue's read is not
    // waited for, so its lines may still be arriving when the constructor returns.
    ScheduleControl->Refresh(1);
    ScheduleControl->Wait(1, 0);
    QueueControl->Refresh(1);
    onClick("BT_Get", [this] { BT_GetClick(); });
    onClick("Button1", [this] { Button1Click(); });
}

// Starts both reads without waiting for either, unlike the constructor, so the click returns at
// once.
void TCosForm::BT_GetClick()
{
    QueueControl->Refresh(1);
    ScheduleControl->Refresh(1);
}

void TCosForm::Button1Click()
{
    // Two Sets, the queue first; the second goes without waiting for the first's answer. A
    // schedule whose read failed is named as withheld whatever the queue does, and so is a queue
    // list whose read failed. The method is the switch's own, no queue's: without a queue chosen
    // (the queue's editors are shut then) it is written alone.
    const bool scheduleRead = !ScheduleControl->RefusedForFailedRead();
    if (QueueControl->List()->selected() || QueueControl->Record().ReadState() == devlib::CvReadState::Failed)
        QueueControl->Apply(1, 0, 0);
    // The answer was taken before the queue's Apply, so nothing that Set does can change whether
    // the schedule is applied.
    if (scheduleRead)
        ScheduleControl->Apply(1, 0, 0);
}

// Names a memo where the other specs name a status bar.
const FormSpec kIgmpInfoSpec{.width = 544, .height = 375, .controls = kIgmpInfoControls, .memoName = "Memo_Message"};

TIgmpInfoForm::TIgmpInfoForm(const TSwitchWindow& sw)
    : TSettingsForm("IgmpInfoForm", kIgmpInfoSpec, "IGMP Information Table : ", sw)
{}

// ---- DiffServ ----

TDiffForm::TDiffForm(const TSwitchWindow& sw)
    : TSettingsForm("DiffForm",
                    FormSpec{.width = 519,
                             .height = 371,
                             .controls = kDiffControls,
                             .readAtCreate = false,
                             .statusBarName = "StatusBar1"},
                    "DiffServ Setting Table : ", sw)
{
    // 2. The type list, read at once.
    DiffServListControl = ListControl("DiffServListControl");
    // The three pointers are kept because the click handlers work on them directly; the casts
    // depend on the widget kinds given in kDiffEditors.
    LV_DiffServ = DiffServListControl->List();
    ST_Port = qobject_cast<plat::StaticText*>(Widget("ST_Port"));
    Combo_DiffServType = qobject_cast<QComboBox*>(Widget("Combo_DiffServType"));
    // The order is fixed: the handlers go by index, with 1 for DSCP and 2 for TOS. Index -1 leaves
    // the box blank until a line is chosen.
    Combo_DiffServType->clear();
    Combo_DiffServType->addItems({"Disabled", "DSCP", "TOS"});
    Combo_DiffServType->setCurrentIndex(-1);
    // Room under the type for the mode and the value: the list gives up two rows.
    ShortenList(LV_DiffServ, 52);
    // The type box is the measure for the rows below it, 26 pixels apart. With the type at y 300
    // the mode stands at 326 and the value at 352, which uses the 52 pixels taken from the list;
    // the labels sit one pixel lower than their boxes.
    QWidget* typeRow = Combo_DiffServType;
    auto* modeLabel = new QLabel("Mode", typeRow->parentWidget());
    modeLabel->setGeometry(8, typeRow->y() + 27, 150, 20);
    Combo_Mode = new QComboBox(typeRow->parentWidget());
    Combo_Mode->setObjectName("Combo_Mode");
    Combo_Mode->setGeometry(typeRow->x(), typeRow->y() + 26, typeRow->width(), typeRow->height());
    auto* valueLabel = new QLabel("Value", typeRow->parentWidget());
    valueLabel->setGeometry(8, typeRow->y() + 53, 150, 20);
    ED_Value = new QLineEdit(typeRow->parentWidget());
    ED_Value->setObjectName("ED_Value");
    ED_Value->setGeometry(typeRow->x(), typeRow->y() + 52, typeRow->width(), typeRow->height());
    Built.widgets["Combo_Mode"] = Combo_Mode;
    Built.widgets["ED_Value"] = ED_Value;
    // Mode and value stay shut until a line is selected, because until then there is no port they
    // could belong to.
    Combo_Mode->setEnabled(false);
    setValueEditable(false);
    // The wait matters: FillModeValueColumns writes into existing lines, and before the read has
    // ended there may be none.
    DiffServListControl->Refresh(1);
    DiffServListControl->Wait(1, 0);

    // 3, 4. The Sets of the mode and value, on hidden lists that are never read: their row is the
    // port that the type list's selected line put in `ST_Port`.
    QWidget* status = StatusPanel();
    // Both Set lists are attached to the same three widgets, the port text, the mode box and the
    // value box. Button2Click then picks the list by type, and the user sees one pair of editors
    // for two tables.
    auto setControl = [&](const char* name, const char* list, devlib::OidDescriptor* table, const char* statusName) {
        auto* lv = new plat::ListView(client());
        lv->setObjectName(list);
        lv->setVisible(false);
        auto* control = new devlib::CvSnmpOIDsListviewControl(this, this);
        control->setObjectName(name);
        control->Attach(lv, table, CV_MODE_TABLE, 0);
        control->SetFlags(devlib::CV_FLAG_OWN_INSTANCE);
        control->AttachEditor(0, ST_Port);
        control->AttachEditor(1, Combo_Mode);
        control->AttachEditor(2, ED_Value);
        control->SetStatusTarget(statusName, status, nullptr);
        Built.controls[name] = control;
        return control;
    };
    DscpSetControl = setControl("DscpSetControl", "LV_DscpSet", DscpOIDs, "Dscp Get Message");
    TosSetControl = setControl("TosSetControl", "LV_TosSet", TosOIDs, "Tos Get Message");
    // Which modes exist depends on the type, so the box is emptied after the attachments and
    // filled later by a line click or a change of type.
    Combo_Mode->clear();

    // 5. The merged columns; 6. the row-by-row reader of the type table; 7. the merge.
    addModeValueColumns();
    // A separate control for the type table, so that its rows can be taken one at a time while the
    // visible list keeps its lines.
    TypeWalkControl = new devlib::CvSnmpOIDsControl(this, this);
    TypeWalkControl->setObjectName("TypeWalkControl");
    TypeWalkControl->Bind(DiffServTypeWalkOIDs, CV_MODE_TABLE, 0);
    FillModeValueColumns();

    LV_DiffServ->OnClick = [this](QObject*) { LV_DiffServClick(); };
    // Qt emits activated for a user's choice and not for setCurrentIndex, so LV_DiffServClick can
    // fill the boxes without starting these handlers.
    QObject::connect(Combo_DiffServType, &QComboBox::activated, this, [this] { Combo_DiffServTypeChange(); });
    QObject::connect(Combo_Mode, &QComboBox::activated, this, [this] { Combo_ModeChange(); });
    onClick("BT_Get", [this] { BT_GetClick(); });
    onClick("Button2", [this] { Button2Click(); });
}

void TDiffForm::addModeValueColumns()
{
    // Runs at creation and again on each refresh. The list begins with two columns, so a count
    // above two means that Mode and Value are already there.
    if (LV_DiffServ->columnCount() > 2)
        return;
    // Sub-items do not count the first column: the type is sub-item 0, Mode is 1 and Value is 2.
    // The indexes in FillModeValueColumns and LV_DiffServClick depend on this order.
    LV_DiffServ->addColumn("Mode", 120);
    LV_DiffServ->addColumn("Value");
}

// More than looks: Button2Click reads the enabled state to decide whether the user must enter a
// value or 0 is sent.
void TDiffForm::setValueEditable(bool on)
{
    ED_Value->setEnabled(on);
    ED_Value->setStyleSheet(on ? QString() : "QLineEdit { background: palette(button); }");
}

// Walks the type table row by row and, for DSCP and TOS ports, fetches mode and value from the
// matching list of the main window. Tables are joined by position, so the n-th row in each has to
// be the same port. Both shared list pointers must be set before a port of their type is met.
void TDiffForm::FillModeValueColumns()
{
    TypeWalkControl->Refresh(0);
    // The loop has no bound of its own. It ends at the first state other than CV_STATE_ROW, which
    // covers the end of the table and a failed read alike.
    for (int position = 0;; ++position) {
        if (TypeWalkControl->Wait(1, 0) != devlib::CV_STATE_ROW)
            return;
        // The walk leaves the current row in this shared table, so the type has to be copied out
        // before ReadNext replaces it.
        const std::string type = valueOf(DiffServTypeWalkOIDs[1]);
        plat::ListItem* row = LV_DiffServ->items().item(position);
        // Ports beyond the form's 26 keep empty cells.
        const bool kept = position < kPorts;
        // The arrays hold kPorts entries, so later positions must not be written to them.
        if (kept)
            PortDiffServTypes[position] = type;
        if (type == "DSCP" || type == "TOS") {
            const bool dscp = type == "DSCP";
            devlib::CvSnmpOIDsListviewControl* list = dscp ? Switch.DscpListControl : Switch.TosListControl;
            // The whole list is read again for each port of its type, so three DSCP ports mean
            // three reads of the DSCP list. The wait is needed because the cells are taken right
            // after it.
            list->Refresh(1);
            list->Wait(1, 0);
            // In the shared lists sub-item 0 is the mode and 1 the value, one less than in the
            // merged list. A missing line gives empty texts.
            const plat::ListItem* cells = list->List()->items().item(position);
            const std::string mode = kept && cells ? cells->subItem(0) : std::string();
            const std::string value = kept && cells ? cells->subItem(1) : std::string();
            if (kept) {
                (dscp ? PortDscpModes : PortTosModes)[position] = mode;
                (dscp ? PortDscpValues : PortTosValues)[position] = value;
            }
            if (row) {
                row->setSubItem(1, mode);
                // A TOS value is shown only under Force-Overwrite, the one TOS mode that takes a
                // value. With "TOS-Overwrite-802.1p" and 5, the array keeps 5 and the cell stays
                // empty.
                row->setSubItem(2, dscp || mode == "Force-Overwrite" ? value : std::string());
            }
        } else if (row) {
            row->setSubItem(1, "");
        }
        // Asks for the next row only after this one is dealt with; the Wait at the top of the loop
        // receives it.
        TypeWalkControl->ReadNext();
    }
}

// Reads the type list to its end first and then fills the merged columns, since these need the
// finished lines. Button2Click uses the same path to show the result of a Set.
void TDiffForm::BT_GetClick()
{
    DiffServListControl->Refresh(1);
    DiffServListControl->Wait(1, 0);
    addModeValueColumns();
    FillModeValueColumns();
}

// Rows 1 and 2 are the mode and value editors. Both Set lists share those widgets, so both are
// told whenever the form itself has filled them; row 0, the port, is left out.
void TDiffForm::modeValueShown()
{
    for (devlib::CvSnmpOIDsListviewControl* set : {DscpSetControl, TosSetControl})
        for (int row : {1, 2})
            set->EditorsShownByForm(row);
}

// Fills mode and value from the merged cells of the clicked line. It goes by the index of the type
// box, so that box must already show the line's type when this runs.
void TDiffForm::LV_DiffServClick()
{
    plat::ListItem* item = LV_DiffServ->selected();
    Combo_Mode->clear();
    if (!item) {
        // No line: no mode or value of one is shown, nor open to change.
        Combo_Mode->setEnabled(false);
        ED_Value->clear();
        setValueEditable(false);
        modeValueShown();
        return;
    }
    const std::string mode = item->subItem(1);
    const std::string value = item->subItem(2);
    // Fills the box and picks the line's mode. valueFor says, by mode index, whether a mode takes
    // a value; where it does not, the field is emptied and shut.
    auto show = [&](const QStringList& modes, bool valueFor[3]) {
        Combo_Mode->setEnabled(true);
        setValueEditable(true);
        Combo_Mode->addItems(modes);
        // An unknown mode gives -1, which becomes 0 so that the first choice is selected. The
        // check on known then keeps the value blank, so an old value is not shown under a mode it
        // does not belong to.
        const int index = std::max(0, int(modes.indexOf(QString::fromStdString(mode))));
        Combo_Mode->setCurrentIndex(index);
        const bool known = modes.contains(QString::fromStdString(mode));
        ED_Value->setText(known && valueFor[index] ? QString::fromStdString(value) : QString());
        if (!valueFor[index])
            setValueEditable(false);
    };
    switch (Combo_DiffServType->currentIndex()) {
    case 1: {
        // DSCP has two modes, but show takes three flags; the third is never reached.
        bool valueFor[3] = {true, true, true};
        show({"Force-Overwrite", "Change-If-Zero"}, valueFor);
        break;
    }
    case 2: {
        bool valueFor[3] = {true, false, false};
        show({"Force-Overwrite", "TOS-Overwrite-802.1p", "802.1p-Overwrite-TOS"}, valueFor);
        break;
    }
    // Covers Disabled and a box without a choice: neither has a mode or a value.
    default:
        Combo_Mode->setCurrentIndex(-1);
        Combo_Mode->setEnabled(false);
        ED_Value->clear();
        setValueEditable(false);
        break;
    }
    modeValueShown();
}

// Runs when the user picks another type, before anything is written. Modes of the new type are
// offered, but the line's old mode and value are not carried over.
void TDiffForm::Combo_DiffServTypeChange()
{
    Combo_Mode->clear();
    const int type = Combo_DiffServType->currentIndex();
    if (type == 1 || type == 2) {
        Combo_Mode->setEnabled(true);
        setValueEditable(true);
        if (type == 1)
            Combo_Mode->addItems({"Force-Overwrite", "Change-If-Zero"});
        else
            Combo_Mode->addItems({"Force-Overwrite", "TOS-Overwrite-802.1p", "802.1p-Overwrite-TOS"});
        // No mode of the new type is known until the user chooses one: none is shown for it,
        // nor a value (the one shown was the old type's).
        Combo_Mode->setCurrentIndex(-1);
        // Qt shows the placeholder while the index is -1, which is why the index is reset after
        // addItems.
        Combo_Mode->setPlaceholderText("Choose a mode");
    } else {
        Combo_Mode->setEnabled(false);
        setValueEditable(false);
    }
    // Emptied for all three types, then both Set lists are told that the form changed the editors.
    ED_Value->clear();
    modeValueShown();
}

void TDiffForm::Combo_ModeChange()
{
    ED_Value->clear();
    // Only row 2 is reported, since the value was emptied by the form while the mode is the user's
    // own choice.
    for (devlib::CvSnmpOIDsListviewControl* set : {DscpSetControl, TosSetControl})
        set->EditorsShownByForm(2);
    // Index 0 is Force-Overwrite in both mode lists and takes a value. Change-If-Zero at index 1
    // identifies the DSCP list, where both modes take one. For TOS at index 1 the text is
    // "TOS-Overwrite-802.1p", so the field is shut.
    setValueEditable(Combo_Mode->currentIndex() == 0 || Combo_Mode->itemText(1) == "Change-If-Zero");
}

// Checks the value, writes the type, then writes mode and value to the table of that type, and
// finally reads everything back. Disabled skips the check and the second write.
void TDiffForm::Button2Click()
{
    const int type = Combo_DiffServType->currentIndex();
    const bool dscp = type == 1;
    const bool tos = type == 2;
    // The value is checked before anything goes out; a mode without value sends 0.
    if ((dscp || tos) && ED_Value->isEnabled() && !wholeNumberIn(ED_Value->text().toStdString(), 0, dscp ? 63 : 7)) {
        // The limits follow the field in use: 63 is the largest six-bit DSCP and 7 the largest
        // three-bit TOS value. Returning here leaves the type unwritten too.
        plat::ShowMessage(dscp ? "Please enter 0-63 in Value" : "Please enter 0-7 in Value");
        return;
    }
    // The value of a mode that takes none is the 0 the mode stands for.
    if ((dscp || tos) && !ED_Value->isEnabled()) {
        ED_Value->setText("0");
        (dscp ? DscpSetControl : TosSetControl)->SetCommandOf(ED_Value);
    }
    DiffServListControl->Apply(1, 0, 0);
    // Without a selected line the type list wrote nothing; the mode and value have no port either.
    if (DiffServListControl->State() == devlib::CV_STATE_FAILED &&
        DiffServListControl->LastResult().status == devlib::CVSNMP_NO_ROW_SELECTED)
        return;
    if (dscp || tos) {
        devlib::CvSnmpOIDsListviewControl* set = dscp ? DscpSetControl : TosSetControl;
        // Goes out without waiting for the type's answer. The line it writes is the port in
        // ST_Port, and only the list of the chosen type is applied.
        set->Apply(1, 0, 0);
        set->Wait(1, 0);
    }
    // Both Sets have to be finished before the lists are read again, or the refresh could show
    // values from before the change.
    DiffServListControl->Wait(1, 0);
    BT_GetClick();
}

// Entry point for callers outside the forms; it uses the shared PortInfoForm pointer, in the way
// BT_CTRLClick does for the control form.
TPortInfoForm* OpenPortInfoForm(const TSwitchWindow& sw)
{
    return OpenForm(PortInfoForm, sw);
}

} // namespace vsm7422
