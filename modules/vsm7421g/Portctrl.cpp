/*
 * Edits the settings of one port and writes the two storm thresholds in an order that keeps rising
 * above falling on the switch. The form is built once; later FormCreate calls, made through
 * OnCreate before each showing, only wait for the port's read and update the port lock. The opener
 * fills ST_ModuleNo and ST_PortNo with the port to edit. Row numbers tie the tables together: an
 * editor, its rule and its entry in PortControlOIDs share the same index.
 */
#include "Portctrl.h"

#include "Tables.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/common/OrderedWrite.h>
#include <modules/vsm7421g/logic/SwitchLogic.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Events.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vsm7421g {

using namespace modules;
using devlib::CV_ACCESS_READWRITE;
using devlib::CV_TYPE_INTEGER;
using devlib::OidDescriptor;
using devlib::OidLabel;

TPortControlForm* PortControlForm = nullptr;

namespace {

// Indexes into PortControlOIDs, also used by the editors, the rules and the falling-first order.
// Moving a row in the table means changing them here.
constexpr int kRowRising = 7;
constexpr int kRowFalling = 8;
// BT_SetClick repeats this limit as text in its message, so the two must be changed together.
constexpr int kThresholdMaximum = 1488000;

const EditorSpec kPortCtrlEditors[] = {
    {0, EditorKind::Check, "CK_Port", "Enable Port"},
    {1, EditorKind::Check, "CK_LinkStatusAlarm", "Enable Link-Status-Alarm"},
    {2, EditorKind::Combo, "CB_NWayState", "Speed/Duplex"},
    {3, EditorKind::Check, "CK_FDXFlowControl", "Enable FDX Flow Control"},
    {4, EditorKind::Check, "CK_HDXBackpressure", "Enable HDX Backpressure"},
    {5, EditorKind::Check, "CK_PortLock", "Enable Port Lock"},
    {6, EditorKind::Combo, "CB_Priority", "Priority"},
    {7, EditorKind::Edit, "ED_BroadcastRisingThreshold", "Broadcast Strom Rising Threshold"},
    {8, EditorKind::Edit, "ED_BroadcastFailingThreshold", "Broadcast Strom Falling Threshold"},
    {9, EditorKind::Combo, "CB_BroadcastRisingAction", "Broadcast  Strom Rising Action"},
    {10, EditorKind::Combo, "CB_BroadcastFailingAction", "Broadcast  Strom Falling Action"},
    {}};
const RuleSpec kPortCtrlRules[] = {{kRowRising, 7, 1, kThresholdMaximum}, {kRowFalling, 7, 1, kThresholdMaximum}, {}};
const ButtonSpec kPortCtrlButtons[] = {
    {"BT_Refresh", "Refresh", ButtonRole::None}, {"BT_Set", "Set", ButtonRole::None}, {}};

const ControlSpec kPortCtrlControls[] = {{"PortControl", ControlKind::Edits, PortControlOIDs, devlib::CV_MODE_SCALAR, 0,
                                          1, devlib::CV_FLAG_CHUNKS, nullptr, "Port Control", kPortCtrlEditors,
                                          kPortCtrlRules, kPortCtrlButtons},
                                         {}};

// Room for the module and port line above the editors, whose fields end at y = 6 + 22 = 28.
constexpr int kPortCtrlHeaderHeight = 34;

FormSpec portControlSpec()
{
    FormSpec spec{"Port Control", 520, 430, kPortCtrlControls, "Memo_PortControl"};
    // The header strip holds widgets that build() places by hand, not through the spec.
    spec.headerHeight = kPortCtrlHeaderHeight;
    // At creation no port has been chosen yet, so there is nothing to read.
    spec.readAtCreate = false;
    return spec;
}

// The port's rows in the falling-first order: the falling threshold takes the rising one's place
// and the other way round.
std::vector<int> fallingFirstOrder()
{
    // Gives 0 to 6, then 8, 7, 9, 10: all 11 rows appear once, and only the two thresholds change
    // places.
    std::vector<int> order;
    for (int i = 0; i < 11; ++i)
        order.push_back(i == kRowRising ? kRowFalling : i == kRowFalling ? kRowRising : i);
    return order;
}

// Working table for the ordered writer, with 11 rows and one entry more, as the OID tables end
// with an empty one. It is shared by all instances of the form.
OidDescriptor FallingFirstOIDs[12];

} // namespace

TPortControlForm::TPortControlForm(QWidget* owner) : plat::Form(owner)
{
    setObjectName("PortControlForm");
    setBorderStyle(plat::bsDialog);
    PortControlForm = this;
    // The link runs FormCreate again before each showing.
    OnCreate = [this](QObject*) { FormCreate(); };
    FormCreate();
}

TPortControlForm::~TPortControlForm()
{
    if (PortControlForm == this)
        PortControlForm = nullptr;
}

// Has two uses, told apart by PortControl: null means the form is not built yet, otherwise this is
// the preparation for a showing. The first call therefore builds without reading anything from the
// switch.
void TPortControlForm::FormCreate()
{
    // 1. The reader of the switch-wide controls.
    if (!SwitchControlReader) {
        SwitchControlReader = new devlib::CvSnmpOIDsControl(this, this);
        SwitchControlReader->setObjectName("SwitchControlReader");
        SwitchControlReader->Bind(SwitchControlOIDs, devlib::CV_MODE_SCALAR, 0);
        SwitchControlReader->SetFlags(devlib::CV_FLAG_SCALAR0);
    }
    // 2. Before each showing: the port's read has gone out; the port lock follows the switch.
    if (PortControl) {
        // Lets the port's read finish first.
        PortControl->Wait(1, 0);
        readSwitchControl();
        return;
    }
    // 3. The first call builds the form.
    build();
}

void TPortControlForm::build()
{
    QWidget* c = client();
    auto header = [c](const char* caption, int x, int width) {
        auto* label = new QLabel(caption, c);
        label->setGeometry(x, 8, width, 20);
    };
    header("Module", 8, 50);
    ST_ModuleNo = new plat::StaticText(c);
    ST_ModuleNo->setObjectName("ST_ModuleNo");
    ST_ModuleNo->setGeometry(60, 6, 80, 22);
    header("Port No", 160, 50);
    ST_PortNo = new plat::StaticText(c);
    ST_PortNo->setObjectName("ST_PortNo");
    ST_PortNo->setGeometry(212, 6, 60, 22);

    // The callback receives the editors by name, which is how both threshold fields get the same
    // exit handler.
    Built = BuildForm(this, portControlSpec(), [this](const std::string& name, QWidget* editor) {
        // The order check runs once the range rule has accepted the number.
        if (name == "ED_BroadcastRisingThreshold" || name == "ED_BroadcastFailingThreshold")
            plat::events(editor).OnExit = [this](QObject* sender) { ED_BroadcastRisingThresholdExit(sender); };
    });
    PortControl = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(Built.control("PortControl"));
    CK_PortLock = qobject_cast<QCheckBox*>(Built.widget("CK_PortLock"));
    ED_BroadcastRisingThreshold = qobject_cast<QLineEdit*>(Built.widget("ED_BroadcastRisingThreshold"));
    ED_BroadcastFailingThreshold = qobject_cast<QLineEdit*>(Built.widget("ED_BroadcastFailingThreshold"));
    QObject::connect(qobject_cast<QPushButton*>(Built.widget("BT_Refresh")), &QPushButton::clicked, this,
                     [this] { BT_RefreshClick(); });
    QObject::connect(qobject_cast<QPushButton*>(Built.widget("BT_Set")), &QPushButton::clicked, this,
                     [this] { BT_SetClick(); });

    // Created last because it needs PortControl, which exists only after BuildForm.
    fallingFirst_ =
        std::make_unique<TOrderedWriter>(PortControl, fallingFirstOrder(), FallingFirstOIDs, devlib::kDefaultTimeout);
}

// Reads the switch-wide lock and waits for the outcome before using it. With an answer, the port
// lock can be changed only if the value is exactly "disabled"; a different text, even an empty
// one, greys it out.
void TPortControlForm::readSwitchControl()
{
    SwitchControlReader->Refresh(1);
    SwitchControlReader->Wait(1, 0);
    // Without an answer the port lock stays available.
    const bool locked = SwitchControlReader->State() == devlib::CV_STATE_DONE &&
                        devlib::RowValue(SwitchControlOIDs[kSwitchRowLockAddressTable]) != "disabled";
    CK_PortLock->setEnabled(!locked);
}

// The lock state is settled before the port's own read is started, and that read is not waited for
// here.
void TPortControlForm::BT_RefreshClick()
{
    readSwitchControl();
    PortControl->Refresh(1);
}

// Serves both threshold fields in spite of its name. Falling must be strictly smaller: 500 and 500
// bring up the message, 500 and 499 pass. The result stays in the tag of the field being left, 0
// for accepted and -1 for refused.
void TPortControlForm::ED_BroadcastRisingThresholdExit(QObject* sender)
{
    const std::string rising = ED_BroadcastRisingThreshold->text().toStdString();
    const std::string falling = ED_BroadcastFailingThreshold->text().toStdString();
    // Nothing to compare while one of them is empty.
    if (rising.empty() || falling.empty() || devlib::AtolText(falling) < devlib::AtolText(rising)) {
        plat::setTag(sender, 0);
        return;
    }
    plat::ShowMessage("Rising Threshold must be larger than Falling Threshold!");
    plat::setTag(sender, -1);
}

void TPortControlForm::BT_SetClick()
{
    // The falling value comes from the table, not from the edit field, since the new rising value
    // first meets what is already stored. Take a stored pair of 1000 rising and 500 falling. Going
    // to 400 and 200 with rising first would put 400 below the stored 500, so falling has to go
    // first. Going to 3000 and 2000 is the opposite: falling first would put 2000 above the stored
    // 1000.
    const std::string falling = devlib::RowValue(PortControlOIDs[kRowFalling]);
    switch (ThresholdOrderFor(ED_BroadcastRisingThreshold->text().toStdString(), falling)) {
    case ThresholdOrder::EmptyRising: plat::ShowMessage("Please enter a number between 1 and 1488000."); return;
    case ThresholdOrder::RowOrder: PortControl->Apply(1, 0, 0); return;
    case ThresholdOrder::FallingFirst: fallingFirst_->Write(); return;
    }
}

} // namespace vsm7421g
