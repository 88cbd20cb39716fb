#include "Portconfig.h"

#include "PortControl.h"

#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/Controls.h>
#include <plat/Events.h>

namespace vsm9000 {

using namespace devlib;
using modules::ButtonRole;

TPortConfigForm* PortConfigForm = nullptr;

namespace {

// The module index as the slot number the chassis view shows.
const OidLabel kSlotLabels[] = {{1, "0"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"},
                                {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {}};
const OidLabel kPortTypeLabels[] = {
    {1, "portType-100TX"},     {2, "portType-100FX"},     {3, "portType-GIGA-MTRJSX"}, {4, "portType-GIGA-MTRJLX"},
    {5, "portType-GIGA-SCSX"}, {6, "portType-GIGA-SCLX"}, {7, "portType-GIGA-T"},      {}};
const OidLabel kLinkLabels[] = {{2, "link-pass"}, {3, "link-fail"}, {}};
const OidLabel kNwayLabels[] = {{1, "no traffic"},   {2, "half-10Mbps"},   {3, "full-10Mbps"},   {4, "half-100Mbps"},
                                {5, "full-100Mbps"}, {6, "half-1Gigabps"}, {7, "full-1Gigabps"}, {}};
constexpr int kRowPosition = 7;
constexpr const char* kPositionExpression = "($1-1)*16+$2";

const modules::ButtonSpec kPortConfigButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                                  {"BT_Control", "Control..", ButtonRole::None},
                                                  {"BT_Close", "Close", ButtonRole::Close},
                                                  {}};
const modules::ControlSpec kPortInfo = {.name = "PortInfo",
                                        .table = ChassisPortInfoOIDs,
                                        .mode = CV_MODE_TABLE,
                                        .indexCount = 3,
                                        .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_MODAL_LINKS,
                                        .listName = "LV_PortInfo",
                                        .statusName = "Port Information",
                                        .buttons = kPortConfigButtons};

} // namespace

OidDescriptor ChassisPortInfoOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.4.1.1.1", "Unit", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.1.1.2", "Slot", CV_TYPE_INTEGER, CV_ACCESS_READ, kSlotLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.1.1.3", "Port", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.1.1.4", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ, kPortTypeLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.1.1.5", "Descr", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.1.1.6", "LinkStatus", CV_TYPE_INTEGER, CV_ACCESS_READ, kLinkLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.1.1.7", "NwayStatus", CV_TYPE_INTEGER, CV_ACCESS_READ, kNwayLabels},
    {"", "", CV_TYPE_INTEGER, CV_ACCESS_COMPUTED},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.4", "Enable Port", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.5", "Link Status-Alarm", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.6", "Speed/Duplex", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortSpeedLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.7", "FlowCtrlState", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.8", "BackPressState", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.9", "LockState", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortLockLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.10", "Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortPriorityLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.11", "STPState", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.12", "", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.13", "BcastRisingAct", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kStormRisingLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.14", "BcastFallingAct", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kStormFallingLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.15", "BcastRisingThr", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.16", "BcastFallingThr", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {}};

TPortConfigForm::TPortConfigForm(QWidget* owner, TChassisWindow* chassis) : plat::Form(owner), Chassis(chassis)
{
    setObjectName("PortConfigForm");
    setBorderStyle(plat::bsSingle);
    PortConfigForm = this;
    OnClose = [](QObject*, plat::CloseAction& action) { action = plat::caHide; };
    FormCreate();
}

TPortConfigForm::~TPortConfigForm()
{
    if (PortConfigForm == this)
        PortConfigForm = nullptr;
}

void TPortConfigForm::FormCreate()
{
    // 1. One port when a port button of the chassis view is down.
    Mode =
        Chassis && Chassis->SelectedPortButton && Chassis->SelectedPortButton->Down() ? CV_MODE_SCALAR : CV_MODE_TABLE;
    // 2. The port control form, opened by the links.
    auto* control = new TPortControlForm(this);
    // 3.-4. The list with the port position computed from slot and port.
    modules::ControlSpec controls[2] = {kPortInfo, {}};
    controls[0].mode = Mode;
    modules::FormSpec spec{"Port Information", 640, 420, controls, "Memo_PortConfig"};
    spec.readAtCreate = false;
    Built = modules::BuildForm(this, spec);
    PortInfo = dynamic_cast<CvSnmpOIDsListviewControl*>(Built.control("PortInfo"));
    PortInfo->AddExpression(kRowPosition, kPositionExpression, "", "");
    if (QWidget* close = Built.widget("BT_Close"))
        close->setVisible(false);
    // 5.-6. "Control..": the port control settings by unit, slot and port; the spanning tree
    // state by the port's position.
    QWidget* trigger = Built.widget("BT_Control");
    plat::events(trigger).OnClick = [this](QObject*) { BT_ControlClick(); };
    PortInfo->AttachLink(0, 3, "", control->PortControl, control, 0, trigger, "0,1,2",
                         std::vector<QWidget*>{control->ST_Unit, control->ST_ModuleNo, control->ST_PortNo});
    PortInfo->AttachLink(kRowPosition, 1, "", control->StpState, control, 0, trigger, "");
    // 7. The selected port's instance.
    if (Mode == CV_MODE_SCALAR)
        PortInfo->SetIndex("1." + std::to_string(Chassis->SelectedSlot) + "." + std::to_string(Chassis->SelectedPort));
    // 11. The first read.
    PortInfo->Refresh(1);
}

void TPortConfigForm::BT_ControlClick()
{
    // The links copy only the index columns of the selected line into the rows; the position
    // computed at the walk's last line would name another port, so it is computed again for
    // the line selected.
    // The link hands on what the record holds: the position goes in as worked out from the slot
    // and port read, and with either unknown it is unknown too.
    PortInfo->CollectValues();
    PortInfo->Record().LoadInto(ChassisPortInfoOIDs);
    std::vector<SnmpOIDExpression> position = {{kRowPosition, kPositionExpression, "", "", ""}};
    ApplyOidExpressions(position, ChassisPortInfoOIDs, false);
    PortInfo->SetComputed(kRowPosition, RowValue(ChassisPortInfoOIDs[kRowPosition]), {{nullptr, 1}, {nullptr, 2}});
}

} // namespace vsm9000
