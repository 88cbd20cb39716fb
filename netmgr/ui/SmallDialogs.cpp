/*
 * Builds the small windows in code and ties their buttons to the main window through
 * SmallDialogHost. Each constructor creates its controls under client(), lays them out, assigns
 * any handlers and calls doCreate last, so the handlers find their controls in place. Answers do
 * not stay in the forms: the click handlers write them to the host, and the delete and
 * new-database questions first reset the answer to "no", so that closing the window counts as a
 * refusal. The host is held by reference and must outlive the forms. The device window also marks
 * its record as in use while open, and the start-up dialog runs the host's start-up work from the
 * event loop.
 */
#include "SmallDialogs.h"

#include "FormHosts.h"

#include <netmgr/ui/logic/MenuRules.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace netmgr {

namespace {

// The font is taken from the label itself, so only its size and weight change. With word wrap a
// text longer than the dialog is wide runs on to further lines instead of being cut.
QLabel* AddLabel(QWidget* parent, const char* name, const std::string& text, int pixelHeight = 11, bool bold = false)
{
    auto* label = new QLabel(plat::toQ(text), parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

// Auto-default follows the default flag because Qt turns it on for push buttons in a dialog; a
// focused second button would otherwise take Enter from the default one. The modal result is
// attached to the button, so click handlers need only record the answer.
QPushButton* AddButton(QWidget* parent, const char* name, const char* text, int modalResult, bool isDefault)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(name);
    b->setDefault(isDefault);
    b->setAutoDefault(isDefault);
    plat::setButtonModalResult(b, modalResult);
    return b;
}

// The common frame of the small dialogs: a fixed dialog border, centred on the main window.
// Room a window manager's title bar takes beside the caption: the window's icon and its three
// buttons, and the margins between them.
constexpr int kTitleBarRoom = 200;

void SetUpDialog(plat::Form& form, const char* name, const char* caption, int width, int height)
{
    form.setObjectName(name);
    form.setCaption(caption);
    form.setBorderStyle(plat::bsDialog);
    form.setPosition(plat::poMainFormCenter);
    // Wide enough for its whole caption in a bold title font (window managers draw titles bold):
    // a caption cut to "Create a... atabase" names nothing.
    QFont title = QApplication::font();
    // The width asked for is a minimum. A caption 150 pixels wide in bold needs 150 + 200 = 350,
    // so a dialog asking for 224 becomes 350 wide, while one asking for 440 keeps its 440.
    title.setBold(true);
    const int needed = QFontMetrics(title).horizontalAdvance(QString::fromUtf8(caption)) + kTitleBarRoom;
    form.setClientSize(std::max(width, needed), height);
}

} // namespace

// Equal stretches on both sides keep the buttons centred at any width. The row has no parent yet;
// it gets one when the caller adds it to the dialog's layout.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (auto* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

// ---- device basic information ---------------------------------------------------------------------

TDeviceBasicInformationForm::TDeviceBasicInformationForm(SmallDialogHost& main, QWidget* owner)
    : plat::Form(owner), main_(main)
{
    setObjectName("DeviceBasicInformationForm");
    setCaption("Device Basic Information ");
    resize(336, 188);
    setPosition(plat::poMainFormCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ListView1 = new plat::ListView(client());
    ListView1->setObjectName("ListView1");
    ListView1->setViewStyle(plat::vsReport);
    ListView1->setGridLines(true);
    ListView1->setRowSelect(true);
    // The values (names and descriptions as long as devices hold them) take the room the window
    // gives them; a value cut there is read whole in its tip.
    ListView1->addColumn("Attribute", plat::ListView::kWidthOfTexts);
    ListView1->addColumn("Value", plat::ListView::kWidthOfRoom);
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView1);
    // Both handlers are set before doCreate, and ListView1 is complete by then, since FormCreate
    // adds its rows to the two columns made above.
    OnClose = [this](QObject*, plat::CloseAction& action) { FormClose(action); };
    OnCreate = [this](QObject*) { FormCreate(); };
    doCreate();
}

void TDeviceBasicInformationForm::FormCreate()
{
    // Without a current record the list stays empty and node_ stays null, which tells FormClose
    // that there is no mark to take back.
    if (!main_.CurrentRecord())
        return;
    // The record is remembered here because the selection may move while the window is open;
    // closing must release the record that was marked, not the one current by then. The record has
    // to live until the window closes, as its IDs are read again there.
    node_ = main_.CurrentRecord();
    main_.SetNodeInUse(node_->GetDeviceID(), node_->GetMapID(), true);
    const std::pair<const char*, std::string> rows[] = {
        {"IP Address", node_->GetIPAddress()}, {"OID", node_->GetSysObjectID()},
        {"System Name", node_->GetSysName()},  {"System Description", node_->GetSysDescr()},
        {"Location", node_->GetSysLocation()}, {"Contact", node_->GetSysContact()},
        {"Role", node_->GetRoleText()},        {"Company", node_->GetCompanyName()},
    };
    for (const auto& [attribute, value] : rows) {
        auto* item = ListView1->items().add();
        item->setCaption(attribute);
        item->addSubItem(value);
    }
}

void TDeviceBasicInformationForm::FormClose(plat::CloseAction& action)
{
    if (node_)
        main_.SetNodeInUse(node_->GetDeviceID(), node_->GetMapID(), false);
    // Cleared after the release, so that a second close cannot take the mark back twice. With
    // caFree the form is destroyed after closing, and callers must not use their pointer to it
    // afterwards.
    node_ = nullptr;
    action = plat::caFree;
}

// ---- delete question --------------------------------------------------------------------------------

TDeleteDialogForm::TDeleteDialogForm(SmallDialogHost& main, QWidget* owner) : plat::Form(owner), main_(main)
{
    SetUpDialog(*this, "DeleteDialogForm", "Delete  Domain", 253, 111);
    Label1 = AddLabel(client(), "Label1", "", 16);
    CheckBox1 = new QCheckBox(" Delete from the selected subdomain ", client());
    CheckBox1->setObjectName("CheckBox1");
    BitBtn1 = AddButton(client(), "BitBtn1", "&Yes", plat::mrYes, true);
    BitBtn2 = AddButton(client(), "BitBtn2", "Cancel", plat::mrCancel, false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(Label1);
    layout->addWidget(CheckBox1);
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));
    OnCreate = [this](QObject*) { FormCreate(); };
    doCreate();
}

// Sets the starting answer and the check box from where the record sits in the tree. The box's
// checked state counts even while it is hidden, because BitBtn1Click reads only that.
void TDeleteDialogForm::FormCreate()
{
    // A question closed by its close box must not leave an earlier answer behind.
    main_.SetDeleteConfirmed(false);
    CNode* current = main_.CurrentRecord();
    if (!current)
        return;
    // This first setting stands for domains, and for devices whose tree node is not found; a
    // device with a known node has it decided again by its parent below.
    CheckBox1->setVisible(current->GetMapType() == FavoriteMapType);
    if (!current->IsDevice())
        return;
    plat::TreeNode* found = nullptr;
    // The tree holds its own entries, so the device is matched by parent MapID and device ID
    // together: the same device may appear under several domains, and the device ID alone could
    // find the wrong one. The first match ends the search.
    for (const auto& entry : main_.TreeEntries()) {
        if (entry.Node->GetParentMapID() == current->GetParentMapID() &&
            entry.Node->GetDeviceID() == current->GetDeviceID()) {
            found = main_.FindTreeNode(entry.Node);
            break;
        }
    }
    if (!found)
        return;
    // A node at the top of the tree has no parent; parentNode is then null, and the box ends up
    // hidden and unchecked.
    plat::TreeNode* parent = found->parent();
    auto* parentNode = parent ? static_cast<CNode*>(parent->data()) : nullptr;
    if (parentNode && parentNode->GetMapType() == FavoriteMapType) {
        CheckBox1->setVisible(true);
        CheckBox1->setChecked(true);
        return;
    }
    CheckBox1->setChecked(false);
    CheckBox1->setVisible(false);
    // Under a topology the box is checked but stays hidden: the user is given no choice, and "Yes"
    // still calls KeepInOtherDomains.
    if (parentNode && parentNode->GetMapType() == TopologyMapType)
        CheckBox1->setChecked(true);
}

void TDeleteDialogForm::BitBtn1Click()
{
    // The check box and the topology pane are tested separately. For a device under a topology,
    // chosen in the topology pane, both hold and KeepInOtherDomains is called twice, so it has to
    // bear a repeated call.
    main_.SetDeleteConfirmed(true);
    if (CheckBox1->isChecked())
        main_.KeepInOtherDomains();
    if (main_.SelectionPaneCode() == TopologyPaneCode)
        main_.KeepInOtherDomains();
}

void TDeleteDialogForm::BitBtn2Click()
{
    main_.SetDeleteConfirmed(false);
}

// ---- new database question ----------------------------------------------------------------------------

TCreateNewDatabaseForm::TCreateNewDatabaseForm(SmallDialogHost& main, QWidget* owner) : plat::Form(owner)
{
    SetUpDialog(*this, "CreateNewDatabaseForm", "Create a New Database", 224, 119);
    auto* label = AddLabel(client(), "Label1", " Create a New Database", 13, true);
    BitBtn1 = AddButton(client(), "BitBtn1", "Yes", plat::mrOk, true);
    CancelBtn = AddButton(client(), "CancelBtn", "No", plat::mrCancel, false);
    // The answer goes straight to the host through the captured reference, which is why this form
    // keeps no main_ member. OnCreate below sets false first, so only a press of "Yes" leaves true
    // behind.
    connect(BitBtn1, &QPushButton::clicked, this, [&main] { main.SetFirstRunDiscovery(true); });
    connect(CancelBtn, &QPushButton::clicked, this, [&main] { main.SetFirstRunDiscovery(false); });
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(label);
    layout->addLayout(ButtonRow({BitBtn1, CancelBtn}));
    OnCreate = [&main](QObject*) { main.SetFirstRunDiscovery(false); };
    doCreate();
}

void TCreateNewDatabaseForm::keyPressEvent(QKeyEvent* event)
{
    // Escape, which no button takes, leaves the question as "No" does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // A simulated click takes the same path as a real one, so the host gets its answer and the
        // button's modal result applies. The event ends here; Escape with a modifier key goes on
        // to the base form.
        CancelBtn->click();
        return;
    }
    plat::Form::keyPressEvent(event);
}

// ---- About ------------------------------------------------------------------------------------------------

TVersionInformationForm::TVersionInformationForm(QWidget* owner) : plat::Form(owner)
{
    SetUpDialog(*this, "VersionInformationForm", "About", 440, 296);
    // A plain widget does not paint its own background unless asked to, so the white set in the
    // palette would not show without this. Starting from the present palette leaves the other
    // colours alone.
    client()->setAutoFillBackground(true);
    QPalette pal = client()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    client()->setPalette(pal);
    auto* title = AddLabel(client(), "Label2", "Orvanto 5.1", 24, true);
    title->setAlignment(Qt::AlignCenter);
    Label1 = AddLabel(client(), "Label1", "Version  5.1-B33");
    Label1->setAlignment(Qt::AlignCenter);
    Label5 = AddLabel(client(), "Label5", "Update 2002/01/23 ", 11, true);
    Label5->setAlignment(Qt::AlignCenter);
    auto* notice = AddLabel(client(), "Label3", "Network management suite for SNMP devices.");
    notice->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(title, 1);
    layout->addWidget(Label1);
    layout->addWidget(Label5);
    layout->addWidget(notice);
    doCreate();
}

// ---- one-button message box ------------------------------------------------------------------------------

TMessageForm::TMessageForm(QWidget* owner) : plat::Form(owner)
{
    SetUpDialog(*this, "MessageForm", "Confirm", 267, 96);
    Label1 = AddLabel(client(), "Label1", "");
    // No click handler is connected: there is just one answer, and the button carries it as its
    // modal result. The label starts empty, so the text has to be set before the box is shown.
    BitBtn3 = AddButton(client(), "BitBtn3", "&Yes", plat::mrYes, true);
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(Label1);
    layout->addLayout(ButtonRow({BitBtn3}));
    doCreate();
}

// ---- Yes/No question ---------------------------------------------------------------------------------------

TMsgYesNOForm::TMsgYesNOForm(SmallDialogHost& main, QWidget* owner) : plat::Form(owner), main_(main)
{
    setObjectName("MsgYesNOForm");
    setCaption("Confirm");
    // Centred on its owner rather than on the main window, since another dialog may be the one
    // asking.
    setPosition(plat::poOwnerFormCenter);
    resize(265, 117);
    Label1 = AddLabel(client(), "Label1", "");
    BitBtn1 = AddButton(client(), "BitBtn1", "&Yes", plat::mrYes, true);
    BitBtn2 = AddButton(client(), "BitBtn2", "&No", plat::mrNo, false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(Label1);
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));
    doCreate();
}

void TMsgYesNOForm::BitBtn1Click()
{
    // Calling an empty std::function throws, hence the test. The asking dialog's answer is set
    // before the host is called, and the host is called on every "Yes", with or without such a
    // dialog.
    if (AskingDialog)
        AskingDialog();
    main_.ConfirmExitAndSave();
}

void TMsgYesNOForm::BitBtn2Click()
{
    // "No" changes nothing in the host and does not run AskingDialog; a dialog that asks must
    // therefore hold its "no" answer beforehand.
    closeForm();
}

// ---- start-up dialog ------------------------------------------------------------------------------------------

TFindWaitingForm::TFindWaitingForm(SmallDialogHost& main) : plat::Form(nullptr), main_(main)
{
    setObjectName("FindWaitingForm");
    setCaption(" Discovering Device  ");
    setBorderStyle(plat::bsDialog);
    // The close button is taken away so that the user cannot dismiss the dialog with it while the
    // start-up work runs.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setPosition(plat::poMainFormCenter);
    setClientSize(300, 140);
    Animate1 = new plat::BusyIndicator(client());
    Animate1->setObjectName("Animate1");
    Animate2 = new plat::BusyIndicator(client());
    Animate2->setObjectName("Animate2");
    // Both indicators share the layout, but a hidden widget takes no room there, so Animate1 has
    // the whole space until Animate2 is shown.
    Animate2->hide();
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(Animate1, 1);
    layout->addWidget(Animate2, 1);
    StatusBar1 = new plat::StatusBar(this);
    StatusBar1->addPanel(50);
    setStatusBar(StatusBar1);
    // The work starts once the dialog is up (inside its modal loop), whatever the window manager
    // does with activation.
    OnShow = [this](QObject*) { QTimer::singleShot(0, this, [this] { FormActivate(); }); };
    doCreate();
}

void TFindWaitingForm::FormActivate()
{
    // The flag is cleared before the work starts, not after it: should the dialog be shown again
    // during or after RunStartup, the work is not started a second time and the dialog only
    // closes.
    if (firstActivation_) {
        firstActivation_ = false;
        main_.RunStartup(*this);
    }
    // Closing is posted to the event loop, so this handler has returned before the form goes. With
    // this as the timer's context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] { closeForm(); });
}

} // namespace netmgr
