/*
 * Shows and sets the control values of a port: thirteen table rows bound to checkboxes, combos and
 * two threshold fields, with the spanning tree state read by a second control into the header. The
 * constructor lays out the header by hand, builds the rest from the static spec and adds a writer
 * for the same rows with the two storm thresholds swapped. Button1 reads through both controls.
 * Button2 checks the thresholds and then writes in one of the two row orders.
 */
#include "PortControl.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/CvConvert.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vsm9000 {

using namespace devlib;
using modules::ButtonRole;
using modules::EditorKind;

// Names the form constructed last; the destructor clears it only if it still points to the form
// being destroyed.
TPortControlForm* PortControlForm = nullptr;

namespace {

// Positions in ChassisPortControlOIDs, counted from 0; kRows leaves out the empty end element.
constexpr int kRowRising = 11;
constexpr int kRowFalling = 12;
constexpr int kRows = 13;

const OidLabel kStpStateLabels[] = {
    {1, "disabled"}, {2, "blocking"}, {3, "listening"}, {4, "learning"}, {5, "forwarding"}, {6, "broken"}, {}};

// The leading number is the row in ChassisPortControlOIDs, so the two tables have to be changed
// together.
const modules::EditorSpec kPortControlEditors[] = {
    {0, EditorKind::Check, "CK_Port", "Enable Port"},
    {1, EditorKind::Check, "CK_Link", "Enable Link-Status-Alarm"},
    {2, EditorKind::Combo, "CB_NWayState", "Speed/Duplex"},
    {3, EditorKind::Check, "CK_FDX", "Enable FDX Flow Control"},
    {4, EditorKind::Check, "CK_HDX", "Enable HDX Backpressure"},
    {5, EditorKind::Check, "CK_Lock", "Enable Port Lock"},
    {6, EditorKind::Combo, "CB_Priority", "Priority"},
    {7, EditorKind::Check, "CK_STP", "Enable STP"},
    {8, EditorKind::Check, "CK_HOL", "Enable HOL", true},
    {9, EditorKind::Combo, "CB_Rising", "Broadcast Storm Rising Action"},
    {10, EditorKind::Combo, "CB_Falling", "Broadcast Storm Falling Action"},
    {11, EditorKind::Edit, "ED_BSRT", "Broadcast Storm Rising Threshold(1...1488000)"},
    {12, EditorKind::Edit, "ED_BSFT", "Broadcast Storm Falling Threshold(1...1488000)"},
    {}};
// The same limit is written out in the two threshold captions and in the message of Button2Click.
constexpr int kThresholdMaximum = 1488000;
const modules::RuleSpec kPortControlRules[] = {
    {kRowRising, 7, 1, kThresholdMaximum}, {kRowFalling, 7, 1, kThresholdMaximum}, {}};
// Refresh and Set carry no role because the constructor connects them itself: Refresh has to read
// two controls, and Set has checks to make before it writes.
const modules::ButtonSpec kPortControlButtons[] = {{"Button1", "Refresh", ButtonRole::None},
                                                   {"Button2", "Set", ButtonRole::None},
                                                   {"BT_Close", "Close", ButtonRole::Close},
                                                   {}};
const modules::ControlSpec kPortControlControls[] = {{.name = "PortControl",
                                                      .kind = modules::ControlKind::Edits,
                                                      .table = ChassisPortControlOIDs,
                                                      .flags = CV_FLAG_CHUNKS,
                                                      .statusName = "Port Control",
                                                      .editors = kPortControlEditors,
                                                      .rules = kPortControlRules,
                                                      .buttons = kPortControlButtons},
                                                     {}};

// The lower header line starts at 32 and is 22 high, ending at 54, which leaves 6 pixels before
// the built part.
constexpr int kPortControlHeaderHeight = 60;

modules::FormSpec portControlSpec()
{
    modules::FormSpec spec{"PortControlForm", 516, 446, kPortControlControls, "Memo1"};
    spec.headerHeight = kPortControlHeaderHeight;
    spec.readAtCreate = false;
    return spec;
}

// The thirteen rows with the two thresholds changing places.
std::vector<int> fallingFirstOrder()
{
    // Yields 0 to 10, then 12, then 11.
    std::vector<int> order;
    for (int i = 0; i < kRows; ++i)
        order.push_back(i == kRowRising ? kRowFalling : i == kRowFalling ? kRowRising : i);
    return order;
}

// Has static storage, so it outlives the forms whose writers are given it; the extra element
// leaves room for the empty end marker.
OidDescriptor FallingFirstOIDs[kRows + 1];

} // namespace

// The values start at 2, not 0, so a label's position is not its value: in the speed table
// "10Mbps-Full" is at position 2 but has value 4.
const OidLabel kPortEnabledLabels[] = {{2, "disabled"}, {3, "enabled"}, {}};
const OidLabel kPortLockLabels[] = {{2, "disable"}, {3, "enable"}, {}};
const OidLabel kPortSpeedLabels[] = {
    {2, "AUTO"},         {3, "10Mbps-Half"},   {4, "10Mbps-Full"},   {5, "100Mbps-Half"},
    {6, "100Mbps-Full"}, {7, "1Gigabps-Half"}, {8, "1Gigabps-Full"}, {}};
const OidLabel kPortPriorityLabels[] = {{2, "default"}, {3, "force-low-priority"}, {4, "force-high-priority"}, {}};
const OidLabel kStormRisingLabels[] = {{2, "do-nothing"}, {3, "blocking"}, {4, "blocking-trap"}, {}};
const OidLabel kStormFallingLabels[] = {{2, "do-nothing"}, {3, "forwarding"}, {4, "forwarding-trap"}, {}};

// Row i is column i + 4 of the device's table, e.g. row 11, the rising threshold, is column 15.
// Editors, rules, kRowRising and kRowFalling address rows by position, so inserting or moving a
// row means renumbering them all.
OidDescriptor ChassisPortControlOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.4", "Port status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.5", "Link-Status-Alarm", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.6", "Speed/Duplex", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortSpeedLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.7", "FDX Flow Control", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.8", "HDX Backpressure", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.9", "Port Lock", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortLockLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.10", "Port Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortPriorityLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.11", "Port STP State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.12", "HOL State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kPortEnabledLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.13", "Broadcast Storm Rising Action", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kStormRisingLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.14", "Broadcast Storm Falling Action", CV_TYPE_INTEGER, CV_ACCESS_READWRITE,
     kStormFallingLabels},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.15", "Broadcast Storm Rising Threahold", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.4.2.1.16", "Broadcast Storm Falling Threahold", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {}};

// The port state of the standard bridge MIB. It lies outside the table above and is read-only, so
// it has a descriptor list and a control of its own.
OidDescriptor ChassisPortStpStateOIDs[] = {
    {"1.3.6.1.2.1.17.2.15.1.3", "STP State", CV_TYPE_INTEGER, CV_ACCESS_READ, kStpStateLabels}, {}};

TPortControlForm::TPortControlForm(QWidget* owner) : plat::Form(owner)
{
    setObjectName("PortControlForm");
    setBorderStyle(plat::bsSingle);
    PortControlForm = this;
    // Shown many times by the owner's link: closing only hides it.
    OnClose = [](QObject*, plat::CloseAction& action) { action = plat::caHide; };

    QWidget* c = client();
    // The label is sized to its text first, because the box is placed by the label's width: a
    // caption 50 pixels wide at x = 8 puts the box at 64.
    auto header = [c](const char* caption, int x, int y, int width, const char* name) {
        auto* label = new QLabel(caption, c);
        label->adjustSize();
        label->move(x, y + 3);
        auto* text = new plat::StaticText(c);
        text->setObjectName(name);
        text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        text->setGeometry(x + label->width() + 6, y, width, 22);
        return text;
    };
    ST_Unit = header("Unit No", 8, 6, 60, "ST_Unit");
    ST_ModuleNo = header("Slot No", 140, 6, 60, "ST_ModuleNo");
    ST_PortNo = header("Port No", 272, 6, 60, "ST_PortNo");
    ST_STP = header("STP Status", 8, 32, 120, "ST_STP");

    Built = modules::BuildForm(this, portControlSpec());
    PortControl = dynamic_cast<CvSnmpSVIOIDsEditsControl*>(Built.control("PortControl"));
    PortControl->SetTimeout(kPortControlTimeoutMs);
    StpState = new CvSnmpSVIOIDsEditsControl(this, this);
    StpState->setObjectName("StpState");
    StpState->Bind(ChassisPortStpStateOIDs);
    StpState->AttachControl(0, ST_STP);
    StpState->SetTimeout(kPortControlTimeoutMs);
    // The spec's Close button is hidden; closing the window goes through the OnClose handler,
    // which only hides the form.
    if (QWidget* close = Built.widget("BT_Close"))
        close->setVisible(false);
    if (auto* b = qobject_cast<QPushButton*>(Built.widget("Button1")))
        QObject::connect(b, &QPushButton::clicked, this, [this] { Button1Click(); });
    if (auto* b = qobject_cast<QPushButton*>(Built.widget("Button2")))
        QObject::connect(b, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Needs PortControl, so it is made after the form is built.
    fallingFirst_ = std::make_unique<modules::TOrderedWriter>(PortControl, fallingFirstOrder(), FallingFirstOIDs,
                                                              kPortControlTimeoutMs);
}

TPortControlForm::~TPortControlForm()
{
    if (PortControlForm == this)
        PortControlForm = nullptr;
}

// The STP state is not part of PortControl's table, so each refresh has to start both reads.
void TPortControlForm::Button1Click()
{
    PortControl->Refresh(1);
    StpState->Refresh(1);
}

void TPortControlForm::Button2Click()
{
    // After a failed read the fields need not show the port's real values, so nothing is written.
    if (PortControl->RefusedForFailedRead())
        return;
    const std::string rising = qobject_cast<QLineEdit*>(Built.widget("ED_BSRT"))->text().toStdString();
    const std::string falling = qobject_cast<QLineEdit*>(Built.widget("ED_BSFT"))->text().toStdString();
    // Tested before the comparison, which needs a number in both fields.
    if (rising.empty() || falling.empty()) {
        plat::messageBox("Please enter a number between 1 and 1488000.", "Out of range");
        return;
    }
    // Equal values are refused too: 500 and 500 stops here, 501 and 500 goes on.
    if (AtolText(rising) <= AtolText(falling)) {
        plat::ShowMessage("Rising Threshold must bigger than Falling Threshold !");
        return;
    }
    // The order matters for the state between the two writes. If falling holds 1000 and the new
    // pair is 500 and 400, writing rising first would leave 500 below 1000 for a moment; writing
    // falling first avoids that. The comparison takes the falling value from the table row, not
    // from the edit field.
    switch (modules::ThresholdOrderFor(rising, RowValue(ChassisPortControlOIDs[kRowFalling]))) {
    case modules::ThresholdOrder::FallingFirst: fallingFirst_->Write(); return;
    case modules::ThresholdOrder::RowOrder:
    // An empty rising field has already returned above, so this case simply shares the write in
    // row order.
    case modules::ThresholdOrder::EmptyRising: PortControl->Apply(1, 0, 0); return;
    }
}

} // namespace vsm9000
