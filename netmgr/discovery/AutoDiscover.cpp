/*
 * Runs the dialog that looks for network devices: it sends ICMP echoes or SNMP requests to a range
 * of addresses, or to one broadcast address, lists what answers and inserts the finds into the map
 * tree on request. Start checks the inputs, resets the run's state and picks the broadcast run or
 * one of two sending loops. In a range run a request that has gone out counts in Outstanding until
 * its time-out is reported, even when it was answered, and Drain turns the event loop until a
 * batch has ended. Answers arrive through callbacks, which fill the list and FoundRecords; Save
 * then hands the records to the engine. Running is the stop flag shared by the buttons, the loops
 * and the closing of the dialog.
 */
#include "AutoDiscover.h"

#include "PingControl.h"
#include "SettingsDialogs.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvRowEditors.h>
#include <netmgr/core/data/NetAddress.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Menus.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Process.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>
#include <plat/Text.h>
#include <plat/TreeView.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace netmgr::discovery {

namespace {

// As a target this address sends just the chosen schema, while the limited broadcast sends both an
// echo and an SNMP request (see BroadcastRun).
constexpr const char* kClassABroadcast = "10.255.255.255";
// Milliseconds. The same bounds serve the edit's constraint and the check in CheckInputs, and the
// text beside the edit repeats them as a literal.
constexpr int kMinTimeout = 1000;
constexpr int kMaxTimeout = 10000;
// Rows of the system group (the range table; the broadcast table after its first row).
constexpr int kDescrRow = 0;
// Counted from the system description row, so callers with a broadcast table pass table + 1.
constexpr int kObjectIdRow = 1;
// Serves as an index and as a count: the six rows before it are what the table without sysServices
// receives.
constexpr int kServicesRow = 6;
// The error status of an SNMPv1 answer that names an object the agent does not serve.
constexpr int32_t kNoSuchName = 2;

std::string Text(const QLineEdit* edit)
{
    return plat::fromQ(edit->text());
}

// A row without a value reads as an empty string, so callers need not test the pointer.
std::string Value(const devlib::OidDescriptor& row)
{
    return row.value ? *row.value : std::string();
}

} // namespace

// While one of these lives, Message gathers lines without drawing them. Holds may nest: each puts
// back the state it found, and the memo is drawn when the outermost one ends.
class TForm_AutoDiscover::MemoHold {
public:
    explicit MemoHold(TForm_AutoDiscover* form) : form_(form), held_(std::exchange(form->memoHeld_, true)) {}
    ~MemoHold()
    {
        if (!form_)
            return;
        form_->memoHeld_ = held_;
        // An inner hold leaves the drawing to the outer one, which found memoHeld_ false.
        if (!held_)
            form_->ShowMemo();
    }
    MemoHold(const MemoHold&) = delete;
    MemoHold& operator=(const MemoHold&) = delete;

private:
    QPointer<TForm_AutoDiscover> form_; // the loop may end with the dialog gone
    bool held_;
};

// Around a handler that reads or changes what an echo's end shows: the ends already due are
// reported before it, and the echo control plans its next wake after it.
class TForm_AutoDiscover::EchoEnds {
public:
    explicit EchoEnds(TForm_AutoDiscover* form) : form_(form) { ReportDue(); }
    ~EchoEnds() { ReportDue(); }
    EchoEnds(const EchoEnds&) = delete;
    EchoEnds& operator=(const EchoEnds&) = delete;

private:
    void ReportDue()
    {
        // The echo control does not exist until FormCreate has made it, and the form may be gone
        // by the second call, so both are tested.
        if (form_ && form_->EchoControl)
            form_->EchoControl->ReportDueExpiries();
    }
    QPointer<TForm_AutoDiscover> form_; // a handler may end with the dialog gone
};

// The builders give the controls their starting values before ConnectControls wires them, so
// setting the default radio buttons runs no handler. OnCreate is set before doCreate, and
// FormCreate relies on the tables and all controls being there.
TForm_AutoDiscover::TForm_AutoDiscover(TF_DiscoverEngine& engine, DiscoverDialogHost& main)
    : plat::Form(main.Window()), engine_(engine), main_(main)
{
    setObjectName("Form_AutoDiscover");
    setCaption("Discover");
    setPosition(plat::poMainFormCenter);
    setBorderStyle(plat::bsDialog);

    SetUpTables();

    QWidget* c = client();
    auto* outer = new QVBoxLayout(c);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);

    BuildAddressInputs(left);
    BuildSearchOptions(left);
    BuildListAndButtons(body, left);

    Memo_info = new QPlainTextEdit(c);
    Memo_info->setObjectName("Memo_info");
    Memo_info->setReadOnly(true);
    Memo_info->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_info->setMaximumHeight(140);
    // With this policy Qt emits customContextMenuRequested instead of opening the edit's own menu.
    Memo_info->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(Memo_info);
    auto* popup = new QMenu(Memo_info);
    popup->setObjectName("PopupMenu1");
    // Logging starts off. The actions are fetched below by the names given here, so a name has to
    // be changed in both places.
    const plat::MenuEntry popupRows[] = {
        {0, "Clear1", "Clear"},
        {0, nullptr, "-"},
        {0, nullptr, "Log", {}, plat::menu::kSubmenu},
        {1, "LogOn1", "Log On", {}, plat::menu::kCheckable},
        {1, "LogOff1", "Log Off", {}, plat::menu::kChecked},
        {0, "N2", "View Log"},
    };
    plat::MenuActions items;
    plat::buildMenu(popup, popupRows, &items);
    QAction* clear = items.at("Clear1");
    LogOn1 = items.at("LogOn1");
    LogOff1 = items.at("LogOff1");
    QAction* view = items.at("N2");
    connect(Memo_info, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(Memo_info->mapToGlobal(at)); });

    BuildStatusAndHiddenState(outer);

    ConnectControls();
    connect(clear, &QAction::triggered, this, [this] { Clear1Click(); });
    connect(LogOn1, &QAction::triggered, this, [this] { LogOn1Click(); });
    connect(LogOff1, &QAction::triggered, this, [this] { LogOff1Click(); });
    connect(view, &QAction::triggered, this, [this] { N2Click(); });
    OnClose = [this](QObject*, plat::CloseAction&) { FormClose(); };
    resize(720, 560);
    OnCreate = [this](QObject*) { FormCreate(); };
    doCreate();
}

// Fills the three request tables. They are members because FormCreate registers them by address
// and the answer handlers get pointers to them back; OnRangeSnmpAnswer even tells the first
// request from the second by comparing that pointer.
void TForm_AutoDiscover::SetUpTables()
{
    using devlib::OidDescriptor;
    // The empty last row has no oid, which is where a walk over the rows stops.
    const OidDescriptor range[] = {
        {"1.3.6.1.2.1.1.1.0", "System Description", 4, 1}, {"1.3.6.1.2.1.1.2.0", "System Object ID", 6, 1},
        {"1.3.6.1.2.1.1.3.0", "System Uptime", 67, 1},     {"1.3.6.1.2.1.1.4.0", "System Contact", 4, 3},
        {"1.3.6.1.2.1.1.5.0", "System Name", 4, 3},        {"1.3.6.1.2.1.1.6.0", "System Location", 4, 3},
        {"1.3.6.1.2.1.1.7.0", "sysServices", 2, 1},        {}};
    std::copy(std::begin(kAddressAndSystemGroup), std::end(kAddressAndSystemGroup), broadcastTable_);
    std::copy(std::begin(range), std::end(range), rangeTable_);
    // Takes rows 0 to 5, up to and including the location, and leaves out row 6, sysServices.
    std::copy(std::begin(range), std::begin(range) + kServicesRow, rangeWithoutServicesTable_);
}

void TForm_AutoDiscover::BuildAddressInputs(QVBoxLayout* left)
{
    QWidget* c = client();
    // The inputs.
    auto* inputs = new QGridLayout;
    left->addLayout(inputs);
    auto octets = [&](const char* n1, const char* n2, const char* n3, const char* n4, QLineEdit** out) {
        auto* row = new QHBoxLayout;
        const char* names[4] = {n1, n2, n3, n4};
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                row->addWidget(new QLabel(".", c));
            out[i] = NamedEdit(c, names[i]);
            out[i]->setMaximumWidth(44);
            row->addWidget(out[i]);
        }
        row->addStretch();
        return row;
    };
    QLineEdit* from[4];
    QLineEdit* to[4];
    inputs->addWidget(new QLabel("From IP Address", c), 0, 0);
    inputs->addLayout(octets("ED_a1", "ED_a2", "ED_a3", "ED_a4", from), 0, 1);
    inputs->addWidget(new QLabel("To IP Address", c), 1, 0);
    inputs->addLayout(octets("ED_b1", "ED_b2", "ED_b3", "ED_b4", to), 1, 1);
    // The order is from the highest octet to the lowest; Octets and the joining of the address at
    // Start depend on it.
    ED_a1 = from[0], ED_a2 = from[1], ED_a3 = from[2], ED_a4 = from[3];
    ED_b1 = to[0], ED_b2 = to[1], ED_b3 = to[2], ED_b4 = to[3];
    inputs->addWidget(new QLabel("SNMP Read", c), 2, 0);
    ED_SRead = NamedEdit(c, "ED_SRead");
    inputs->addWidget(ED_SRead, 2, 1);
    auto* writeLabel = new QLabel("SNMP Write", c);
    writeLabel->hide();
    ED_SWrite = NamedEdit(c, "ED_SWrite");
    // Hidden but still in use: FormCreate fills it from the engine, its text goes with the SNMP
    // requests, and AddRecord stores it in the found device.
    ED_SWrite->hide();
    auto* timeout = new QHBoxLayout;
    ED_Timeout = NamedEdit(c, "ED_Timeout", "1000");
    ED_Timeout->setMaximumWidth(70);
    timeout->addWidget(ED_Timeout);
    timeout->addWidget(new QLabel("msec", c));
    auto* bounds = new QLabel("(1000......10000)", c);
    bounds->setStyleSheet("color: blue");
    timeout->addWidget(bounds);
    timeout->addStretch();
    inputs->addWidget(new QLabel("TimeOut", c), 3, 0);
    inputs->addLayout(timeout, 3, 1);
}

void TForm_AutoDiscover::BuildSearchOptions(QVBoxLayout* left)
{
    QWidget* c = client();
    auto* groups = new QHBoxLayout;
    left->addLayout(groups);
    auto radio = [&](QGroupBox* box, const char* name, const char* caption) {
        // Radio buttons exclude each other among the children of one parent, so each group box
        // must be the parent of its own buttons; otherwise choosing a schema would clear the
        // search approach.
        auto* b = new QRadioButton(caption, box);
        b->setObjectName(name);
        box->layout()->addWidget(b);
        return b;
    };
    auto* approach = new QGroupBox("Search Approach", c);
    approach->setLayout(new QVBoxLayout);
    RB_Unicast = radio(approach, "RB_Unicast", "Unicast");
    RB_Broadcast = radio(approach, "RB_Broadcast", "Broadcast");
    RB_Unicast->setChecked(true);
    auto* schema = new QGroupBox("Discover Schema", c);
    schema->setLayout(new QVBoxLayout);
    RB_SNMP = radio(schema, "RB_SNMP", "SNMP");
    RB_Ping = radio(schema, "RB_Ping", "ICMP");
    RB_SNMP->setChecked(true);
    auto* search = new QGroupBox("Search", c);
    search->setLayout(new QVBoxLayout);
    RB_All = radio(search, "RB_All", "All Agents");
    RB_Select = radio(search, "RB_Select", "Select Device");
    RB_All->setChecked(true);
    search->layout()->addWidget(new QLabel("EnterpriseID", search));
    ED_EnterpriseID = NamedEdit(search, "ED_EnterpriseID");
    // Matches the preset All Agents; RB_AllClick enables the edit when Select Device is chosen.
    ED_EnterpriseID->setEnabled(false);
    SetBaseColor(ED_EnterpriseID, plat::clMenu);
    search->layout()->addWidget(ED_EnterpriseID);
    auto* samples = new QVBoxLayout;
    samples->addWidget(new QLabel("Samples", c));
    ST_Count = new plat::StaticText(c);
    ST_Count->setObjectName("ST_Count");
    // The text is more than display: RequestEnded and the echo control's QuietExpiries read "0" as
    // nothing found yet.
    ST_Count->setText("0");
    samples->addWidget(ST_Count);
    samples->addStretch();
    for (QGroupBox* g : {approach, schema, search})
        groups->addWidget(g);
    groups->addLayout(samples);
}

void TForm_AutoDiscover::BuildListAndButtons(QHBoxLayout* body, QVBoxLayout* left)
{
    QWidget* c = client();
    ListView1 = new plat::ListView(c);
    ListView1->setObjectName("ListView1");
    ListView1->setViewStyle(plat::vsReport);
    ListView1->setGridLines(true);
    ResetList(); // headed by its columns before the first run
    left->addWidget(ListView1, 1);

    auto* buttons = new QVBoxLayout;
    body->addLayout(buttons);
    BT_Ping = NamedButton(c, "BT_Ping", "Start");
    BT_Stop = NamedButton(c, "BT_Stop", "Stop");
    BT_Save = NamedButton(c, "BT_Save", "Save");
    // Qt takes a single ampersand as a shortcut mark; the doubled one shows as one.
    BT_Close = NamedButton(c, "BT_Close", "Save && Exit");
    BT_Exit = NamedButton(c, "BT_Exit", "Exit");
    // BT_SaveClick serves both save buttons and closes the dialog when the tag is not 0.
    plat::setTag(BT_Close, 1);
    for (QPushButton* b : {BT_Ping, BT_Stop, BT_Save, BT_Close, BT_Exit})
        buttons->addWidget(b);
    buttons->addStretch();
    BT_Stop->setEnabled(false);
    BT_Save->setEnabled(false);
    BT_Close->setEnabled(false);
}

// Besides the status bar this makes invisible edits that serve as variables: the run's first and
// last address, the current echo target, the echo length and the number of requests out. The echo
// control reads its target and length straight from two of them.
void TForm_AutoDiscover::BuildStatusAndHiddenState(QVBoxLayout* outer)
{
    QWidget* c = client();
    StatusBar1 = new plat::StatusBar(c);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->addPanel(150);
    StatusBar1->addPanel(50);
    outer->addWidget(StatusBar1);

    // Hidden state of the form.
    ED_Temp = NamedEdit(c, "ED_Temp");
    ED_TIP = NamedEdit(c, "ED_TIP");
    ED_FIP = NamedEdit(c, "ED_FIP");
    ED_Data = NamedEdit(c, "ED_Data", "32");
    ED_Wait = NamedEdit(c, "ED_Wait");
    CB_Auto = new QCheckBox("insert Tree", c);
    CB_Auto->setObjectName("CB_Auto");
    CB_Auto->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{ED_Temp, ED_TIP, ED_FIP, ED_Data, ED_Wait, CB_Auto})
        w->hide();
    // A range run sets the target and the outstanding count for every address and every ending:
    // an edit that shows no text lays none out, which each of these changes cost otherwise.
    for (QLineEdit* e : {ED_Temp, ED_TIP, ED_FIP, ED_Data, ED_Wait})
        e->setEchoMode(QLineEdit::NoEcho);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Created stopped; SendRangeGet starts it with the first deadline and Timer1Timer stops it
    // after the last.
    Timer1->setInterval(1000);
}

void TForm_AutoDiscover::ConnectControls()
{
    connect(BT_Ping, &QPushButton::clicked, this, [this] { BT_PingClick(); });
    connect(BT_Stop, &QPushButton::clicked, this, [this] { BT_StopClick(); });
    connect(BT_Exit, &QPushButton::clicked, this, [this] { BT_ExitClick(); });
    connect(BT_Save, &QPushButton::clicked, this, [this] { BT_SaveClick(BT_Save); });
    connect(BT_Close, &QPushButton::clicked, this, [this] { BT_SaveClick(BT_Close); });
    // toggled fires for the button going off as well as for the one going on, so the test keeps
    // one switch from running both mode handlers.
    connect(RB_Unicast, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB_UnicastClick();
    });
    connect(RB_Broadcast, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB_BroadcastClick();
    });
    // One connection covers both directions, as RB_SNMP changes whenever RB_Ping is chosen or
    // left.
    connect(RB_SNMP, &QRadioButton::toggled, this, [this] { RB_SNMPClick(); });
    connect(RB_All, &QRadioButton::toggled, this, [this] { RB_AllClick(); });
    // textChanged also fires for setText, so the handler's own correction comes back to it and is
    // stopped by correcting_.
    connect(ED_EnterpriseID, &QLineEdit::textChanged, this, [this] { ED_EnterpriseIDChange(); });
    ListView1->OnColumnClick = [this](QObject*, int column) { ListView1ColumnClick(column); };
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TForm_AutoDiscover::~TForm_AutoDiscover()
{
    // A dialog freed without being closed gives the repolling switch back too.
    FormClose();
}

// May be null; the callers here test it and then go on without a tree.
plat::TreeView* TForm_AutoDiscover::Tree() const
{
    return main_.DomainTree();
}

// Indexes 0 to 3 are the From octets and 4 to 7 the To octets. The index is not checked.
QLineEdit* TForm_AutoDiscover::Octets(int i) const
{
    QLineEdit* const all[8] = {ED_a1, ED_a2, ED_a3, ED_a4, ED_b1, ED_b2, ED_b3, ED_b4};
    return all[i];
}

// Prepares what lives as long as the dialog: the company table, the two request controls with
// their callbacks, the preset addresses and the input rules. The engine's repolling is switched
// off here and given back by FormClose.
void TForm_AutoDiscover::FormCreate()
{
    ReadCompanyTable();
    // Must be read before the next line overwrites the switch, since FormClose restores this
    // value.
    SavedRepolling = engine_.RepollingEnabled ? 1 : 0;
    engine_.RepollingEnabled = false;
    BroadcastMode = 0;
    ED_SRead->setText(plat::toQ(engine_.ReadComm));
    ED_SWrite->setText(plat::toQ(engine_.WriteComm));

    SnmpControl = std::make_unique<devlib::CvSnmpControl>();
    SnmpControl->RegisterTable(broadcastTable_);
    SnmpControl->RegisterTable(rangeTable_);
    SnmpControl->RegisterTable(rangeWithoutServicesTable_);
    SnmpControl->SetAgent(kLimitedBroadcast, Text(ED_SRead), Text(ED_SWrite));
    SnmpControl->SetTimeout(kMinTimeout);
    SnmpControl->SetBroadcast(1);
    // Closing waits for the requests still out (at most the session's close wait).
    hookClose(this, [this](QObject*, plat::CloseAction& action) {
        int a = action;
        SnmpControl->FormClose(a);
    });

    EchoControl = std::make_unique<PingControl>(this);
    EchoControl->BindListView(ListView1);
    // The control takes its target from this edit, so SendEcho writes the address there before it
    // calls Send.
    EchoControl->SetTargetEdit(ED_FIP);
    EchoControl->SetLengthEdit(ED_Data);
    EchoControl->OnResult = [this](int code, const std::string& address) { OnEchoResult(code, address); };
    // An echo's end shows something only when it ends the last request out (Stop goes off, and
    // with nothing found the memo says so), or when a device was found while the Save buttons are
    // off (it enables them): the control need not wake for the ends before such a one. What else
    // changes those (Start, Save, the SNMP answers) holds an EchoEnds.
    EchoControl->QuietExpiries = [this] {
        // With 51 requests out and nothing found, 50 ends may pass without waking the control.
        // With a device found and a save button still off the answer is 0, because the very next
        // end enables the buttons.
        const bool enablesSave =
            ST_Count->text() != QLatin1String("0") && !(BT_Save->isEnabled() && BT_Close->isEnabled());
        return enablesSave ? 0 : Outstanding - 1;
    };
    timeoutMs_ = ED_Timeout->text().toInt();
    EchoControl->SetTimeout(timeoutMs_);

    FoundCount = 0;
    PendingDeadlines.clear();

    // The address of the selected tree node, then of the list pane's selected row, as preset.
    std::string preset;
    bool presetDone = false;
    // Fills From and To with the same address, so Start would search just the selected device. A
    // row or tree node without a CNode leaves an earlier preset as it is.
    auto presetFrom = [&](const netmgr::CNode* node) {
        if (!node)
            return;
        preset = node->GetIPAddress();
        presetDone = true;
        ED_Temp->setText(plat::toQ(preset));
        ED_TIP->setText(plat::toQ(preset));
        QLineEdit* const f[4] = {ED_a1, ED_a2, ED_a3, ED_a4};
        QLineEdit* const t[4] = {ED_b1, ED_b2, ED_b3, ED_b4};
        devlib::SplitIpToEdits(f, preset);
        devlib::SplitIpToEdits(t, preset);
    };
    if (plat::TreeView* tree = Tree(); tree && tree->selected())
        presetFrom(static_cast<const netmgr::CNode*>(tree->selected()->data()));
    // Runs after the tree's turn, so a row selected in the list pane overrides the tree's
    // selection.
    if (plat::ListView* list = main_.ListPaneList(); list && list->selected())
        presetFrom(static_cast<const netmgr::CNode*>(list->selected()->data()));

    for (int i = 0; i < 8; ++i) {
        QLineEdit* edit = Octets(i);
        // Attached after the presets are written, so ED_a1Change does not correct those; unusable
        // presets are cleared further down.
        plat::events(edit).OnChange = [this, edit](QObject*) { ED_a1Change(edit); };
    }
    Constraint = std::make_unique<devlib::CvEditConstraint>(this, true);
    Constraint->AddIpAddress(ED_a1, ED_a2, ED_a3, ED_a4);
    Constraint->AddIpAddress(ED_b1, ED_b2, ED_b3, ED_b4);
    Constraint->AddMaxLength(ED_SRead, static_cast<int>(netmgr::kMaxCommunityLength), false);
    Constraint->AddSignedRange(ED_Timeout, kMinTimeout, kMaxTimeout, 5);

    uint8_t first[4] = {0, 0, 0, 0};
    if (presetDone && (!devlib::IpTextToBytes(preset, first) || first[0] == 0))
        for (int i = 0; i < 8; ++i)
            SetOctet(Octets(i), "");
    // Timer1 runs while PendingDeadlines holds entries (SendRangeGet starts it): a tick with none
    // does nothing, and would wake the program every second the dialog is open.
}

// Runs at closing and once more from the destructor. repollingRestored_ lets the saved switch be
// written back a single time, so the second call cannot undo a change made in between. Clearing
// Running makes a sending loop still on the stack give up.
void TForm_AutoDiscover::FormClose()
{
    Running = 0;
    if (!repollingRestored_) {
        repollingRestored_ = true;
        engine_.RepollingEnabled = SavedRepolling != 0;
    }
}

// Writes an octet without ED_a1Change judging the text, which would otherwise call itself again or
// refuse the 255 of broadcast mode.
void TForm_AutoDiscover::SetOctet(QLineEdit* edit, const char* text)
{
    correcting_ = true;
    edit->setText(text);
    correcting_ = false;
}

// ---- the inputs --------------------------------------------------------------------------------

void TForm_AutoDiscover::ED_a1Change(QLineEdit* edit)
{
    // An empty octet is let through so that the user can delete and retype; CheckInputs refuses
    // blanks at Start. Disabled edits hold the values of broadcast mode and are left alone.
    if (correcting_ || !edit->isEnabled() || edit->text().isEmpty())
        return;
    bool number = false;
    const int v = edit->text().toInt(&number);
    plat::StatusPanel* panel = StatusBar1->panel(1);
    if (edit == ED_a1 || edit == ED_b1) {
        // The first octet stops at 223, the end of the unicast classes: 224 becomes 1 here, while
        // 300 in another octet becomes 255 below.
        if (!number || v < 1 || v > 223) {
            SetOctet(edit, "1");
            panel->setText("IP Address is 1 ~ 223");
            return;
        }
    } else if (!number || v < 0 || v > 255) {
        SetOctet(edit, "255");
        panel->setText("IP Address is 0 ~ 255");
        return;
    }
    // Reached with a good value, so the hint of an earlier correction goes away. A correction
    // itself does not come here, and its hint stays readable.
    panel->setText("");
}

// Keeps digits and single dots that do not come first. The text "1..3a" loses its second dot and
// the letter, with two tones, and becomes "1.3"; a dot at the end stays, since more digits may
// follow.
void TForm_AutoDiscover::ED_EnterpriseIDChange()
{
    if (correcting_)
        return;
    std::string t = Text(ED_EnterpriseID);
    bool cut = false;
    // The index moves on after a kept character alone: erasing brings the next one to the same
    // place, and the dot test then looks at text already cleaned.
    for (size_t i = 0; i < t.size();) {
        const char ch = t[i];
        const bool ok = (ch >= '0' && ch <= '9') || (ch == '.' && i > 0 && t[i - 1] != '.');
        if (ok) {
            ++i;
            continue;
        }
        // Every refused character goes with its own tone, as a text set again would cut them in turn.
        t.erase(i, 1);
        plat::Beep(1000, 200);
        cut = true;
    }
    if (!cut)
        return;
    correcting_ = true;
    ED_EnterpriseID->setText(plat::toQ(t));
    correcting_ = false;
}

// An echo needs neither a community nor an object ID filter, so ICMP switches those inputs off.
// Back on SNMP, RB_AllClick decides about the EnterpriseID edit from the search choice.
void TForm_AutoDiscover::RB_SNMPClick()
{
    const bool icmp = RB_Ping->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ED_SRead, RB_Select, RB_All})
        w->setEnabled(!icmp);
    if (icmp) {
        ED_EnterpriseID->setEnabled(false);
        SetBaseColor(ED_SRead, plat::clMenu);
        SetBaseColor(ED_EnterpriseID, plat::clMenu);
        return;
    }
    SetBaseColor(ED_SRead, plat::clWhite);
    RB_AllClick();
}

void TForm_AutoDiscover::RB_AllClick()
{
    // isEnabled matters because RB_Select keeps its check mark while the ICMP schema has it
    // disabled.
    const bool select = RB_Select->isChecked() && RB_Select->isEnabled();
    ED_EnterpriseID->setEnabled(select);
    SetBaseColor(ED_EnterpriseID, select ? plat::clWhite : plat::clMenu);
}

void TForm_AutoDiscover::RB_BroadcastClick()
{
    EnterBroadcastMode();
}

void TForm_AutoDiscover::RB_UnicastClick()
{
    LeaveBroadcastMode();
}

// Saves the range inputs, then fills the octets with 255 and locks them. LeaveBroadcastMode puts
// the saved texts back.
void TForm_AutoDiscover::EnterBroadcastMode()
{
    BroadcastMode = 1;
    // Thirteen texts follow, eight octets and five edits, in the order in which LeaveBroadcastMode
    // reads them.
    savedTexts_.clear();
    for (int i = 0; i < 8; ++i)
        savedTexts_.push_back(Text(Octets(i)));
    for (QLineEdit* e : {ED_Temp, ED_TIP, ED_SRead, ED_SWrite, ED_Timeout})
        savedTexts_.push_back(Text(e));
    for (int i = 0; i < 8; ++i) {
        Octets(i)->setEnabled(false);
        SetOctet(Octets(i), "255");
    }
    ED_Temp->setText(kLimitedBroadcast);
    ED_TIP->setText(kLimitedBroadcast);
    ED_Timeout->setText("1000");
    RB_All->setChecked(true);
    CB_Auto->setChecked(true);
    RB_SNMP->setChecked(true);
    EnableRangeControls(false);
}

void TForm_AutoDiscover::LeaveBroadcastMode()
{
    BroadcastMode = 0;
    setCaption("Discover");
    // Nothing is restored unless a full set was saved; the edits then keep what they show.
    if (savedTexts_.size() == 13) {
        for (int i = 0; i < 8; ++i)
            SetOctet(Octets(i), savedTexts_[i].c_str());
        QLineEdit* const rest[5] = {ED_Temp, ED_TIP, ED_SRead, ED_SWrite, ED_Timeout};
        for (int i = 0; i < 5; ++i)
            rest[i]->setText(plat::toQ(savedTexts_[8 + i]));
    }
    EnableRangeControls(true);
}

void TForm_AutoDiscover::EnableRangeControls(bool on)
{
    for (int i = 0; i < 8; ++i) {
        Octets(i)->setEnabled(on);
        SetBaseColor(Octets(i), on ? plat::clWindow : plat::clMenu);
    }
    for (QLineEdit* e : {ED_TIP, ED_Temp}) {
        e->setEnabled(on);
        SetBaseColor(e, on ? plat::clWindow : plat::clMenu);
    }
    for (QRadioButton* b : {RB_Ping, RB_SNMP, RB_All, RB_Select})
        b->setEnabled(on);
    // Has to come last: with SNMP chosen it enables the read community, RB_All and RB_Select
    // again, so in broadcast mode the object ID filter can still be set.
    RB_SNMPClick();
}

// ---- Start ---------------------------------------------------------------------------------------

bool TForm_AutoDiscover::CheckInputs()
{
    // The checks run from top to bottom, and the first that fails shows its message and ends the
    // start. BT_PingClick must have joined the octets into ED_Temp and ED_TIP beforehand, since
    // the whole addresses are read from there.
    auto fail = [](const std::string& message) {
        plat::ShowMessage(message);
        return false;
    };
    auto octet = [this](int i) { return Text(Octets(i)); };
    // The limited broadcast address is refused as a range end; it is accepted through broadcast
    // mode, which skips this test.
    auto valid = [](const std::string& text) {
        return text != kLimitedBroadcast && netmgr::ParseAddress(text).has_value();
    };
    const std::string temp = Text(ED_Temp);
    if (BroadcastMode != 1 && (!valid(temp) || !valid(Text(ED_TIP))))
        return fail("IP Address is invalid!");
    if (ED_Timeout->text().isEmpty())
        return fail("Please input TimeOut value!");
    // The edit's range rule checks the value when the edit is left; a value that never left the
    // edit is held to the same range here.
    bool number = false;
    const int timeout = ED_Timeout->text().trimmed().toInt(&number);
    if (!number || timeout < kMinTimeout || timeout > kMaxTimeout) {
        std::string m = devlib::MessageText(devlib::g_CvConstraintMessages, 3);
        // Puts 1000 and 10000 in place of the two marks of the shared message. A mark that the
        // text lacks is passed over.
        for (auto [mark, value] : {std::pair{"[MIN]", kMinTimeout}, {"[MAX]", kMaxTimeout}})
            if (const size_t at = m.find(mark); at != std::string::npos)
                m.replace(at, std::strlen(mark), std::to_string(value));
        return fail(m);
    }
    // Taken over once the value has passed; the two controls get it later in BT_PingClick.
    timeoutMs_ = timeout;
    for (int i = 0; i < 4; ++i)
        if (octet(i).empty())
            return fail("From IP Address can't have blank value!");
    for (int i = 4; i < 8; ++i)
        if (octet(i).empty())
            return fail("To IP Address can't have blank value!");
    auto allZero = [&](int first) {
        for (int i = first; i < first + 4; ++i)
            if (octet(i) != "0")
                return false;
        return true;
    };
    if (allZero(0))
        return fail("From IP Address 0.0.0.0 is not valid IP Address!");
    if (allZero(4))
        return fail("To IP Address 0.0.0.0 is not valid IP Address!");
    if (octet(0) == "0" || octet(3) == "0")
        return fail("From IP Address is not valid IP Address!");
    const bool broadcastFrom = temp == kClassABroadcast || temp == kLimitedBroadcast;
    if (!broadcastFrom && (octet(0) == "255" || octet(3) == "255"))
        return fail("From IP Address is not valid IP Address!");
    if (octet(4) == "0" || octet(7) == "0" || (!broadcastFrom && (octet(4) == "255" || octet(7) == "255")))
        return fail("To IP Address is not valid IP Address!");
    if (RB_Select->isChecked() && plat::Trim(Text(ED_EnterpriseID)).empty())
        return fail("Enterprise ID can't be NULL!");
    return true;
}

// Starts a run. The order counts: join the addresses, check them, reset counters and records, and
// send last, because answers and time-outs work on the state reset here.
void TForm_AutoDiscover::BT_PingClick()
{
    // Ends already due belong to the previous run and are reported before its counters are
    // cleared.
    const EchoEnds echoEnds(this);
    Running = 0;
    ST_Count->setText("0");
    auto joined = [this](int first) {
        return Text(Octets(first)) + "." + Text(Octets(first + 1)) + "." + Text(Octets(first + 2)) + "." +
               Text(Octets(first + 3));
    };
    ED_Temp->setText(plat::toQ(joined(0)));
    ED_TIP->setText(plat::toQ(joined(4)));
    if (!CheckInputs())
        return;
    BT_Stop->setEnabled(true);
    BT_Close->setEnabled(false);
    BT_Save->setEnabled(false);
    plat::TreeView* tree = Tree();
    // Collected at the first start that finds a tree with nodes, and kept for later runs: the map
    // nodes whose parent map is 1. InsertDeviceNode passes them on when the finds are placed.
    if (TopDomains.empty() && tree && tree->items().count() > 0) {
        for (int i = 0; i < tree->items().count(); ++i) {
            plat::TreeNode* n = tree->items().item(i);
            const auto* c = static_cast<const netmgr::CNode*>(n->data());
            if (c && c->GetNodeKind() == netmgr::MapNodeKind && c->GetParentMapID() == 1)
                TopDomains.push_back(n);
        }
    }
    EchoControl->SetTimeout(timeoutMs_);
    SnmpControl->SetTimeout(static_cast<uint32_t>(timeoutMs_));
    // Finds of the last run that were not saved are dropped here.
    FoundRecords.reset();
    FoundCount = 0;
    Outstanding = 0;
    ED_Wait->setText("0");
    Running = 1;
    sendErrorShown_ = false;
    // True means no end is owed. A send clears it and RequestEnded sets it when the count reaches
    // 0, so the test at the bottom of this method can tell whether the end was already reported.
    endedSinceSend_ = true;
    const std::string temp = Text(ED_Temp);
    ED_FIP->setText(plat::toQ(temp));
    const uint32_t from = netmgr::ParseAddress(temp).value_or(0);
    const uint32_t to = netmgr::ParseAddress(Text(ED_TIP)).value_or(0);
    // Read once at Start, so editing the ID during a run does not change what is accepted.
    EnterpriseFilter = RB_Select->isChecked() ? Text(ED_EnterpriseID) : "0";
    BroadcastMode = temp == kClassABroadcast || temp == kLimitedBroadcast ? 1 : 0;
    if (BroadcastMode == 1) {
        BroadcastRun();
        return;
    }
    // Equal addresses pass and make a run of one address.
    if (to < from) {
        plat::ShowMessage("From IPAddress must smaller than To IPAddress");
        return;
    }
    // A run's sending loop cannot be started again from within itself.
    QPointer<TForm_AutoDiscover> self(this);
    BT_Ping->setEnabled(false);
    if (RB_Ping->isChecked()) {
        IcmpRangeRun(from, to);
    } else {
        ResetList();
        SnmpRangeSearch(from, to);
    }
    // Drain runs the event loop, in which the dialog may be deleted; no member may be touched
    // before this test.
    if (!self)
        return;
    BT_Ping->setEnabled(true);
    // Nothing is out (every request failed to go or has ended already): the run ends now.
    if (Outstanding <= 0 && !endedSinceSend_)
        RequestEnded();
}

// Lowers the flag and nothing more. The sending loop sees it at its next test, and requests
// already out still end through their callbacks.
void TForm_AutoDiscover::BT_StopClick()
{
    Running = 0;
}

void TForm_AutoDiscover::BT_ExitClick()
{
    Running = 0;
    closeForm();
}

void TForm_AutoDiscover::ResetList()
{
    // Holds addresses of rows in the list, so the two are emptied together.
    echoListed_.clear();
    ListView1->items().clear();
    ListView1->clearColumns();
    ListView1->addColumn("No.", 50);
    ListView1->addColumn("IP Address", 100);
    // Descriptions take the room the list gives them; one cut there is read whole in its tip.
    ListView1->addColumn("System Description", plat::ListView::kWidthOfRoom);
}

// Waits inside a sending loop until no request is out. True means that the run may send its next
// batch; false means that it was stopped, the session is ending or the dialog is gone, and the
// caller must return without using its members.
bool TForm_AutoDiscover::Drain()
{
    QPointer<TForm_AutoDiscover> self(this);
    // The loop's lines show before anything can be drawn, and the lines of the answers as they come.
    const bool held = std::exchange(memoHeld_, false);
    ShowMemo();
    // The guard sets the hold again on each way out, and skips it if the dialog was deleted
    // meanwhile.
    const auto holdAgain = qScopeGuard([&] {
        if (self)
            memoHeld_ = held;
    });
    // The batch is out: the echo control sleeps until the first of its ends that shows.
    EchoControl->ReportDueExpiries();
    // self is tested before Outstanding, which is a member and must not be read once the form is
    // gone. Answers alone do not end the wait, as the count falls with the time-outs.
    while (self && Outstanding > 0) {
        if (!Running || plat::sessionEnding())
            return false;
        // The controls wake the loop: their answers, and their timers at the deadlines.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Delivers what the handlers just run have posted before the loop's conditions are tested
        // again.
        QCoreApplication::sendPostedEvents();
    }
    return self && Running && !plat::sessionEnding();
}

// Returns whether the echo went out. The caller does the counting: a failed send must not be
// counted, as no end would come for it.
bool TForm_AutoDiscover::SendEcho(const std::string& address)
{
    endedSinceSend_ = false;
    ED_FIP->setText(plat::toQ(address));
    EchoControl->Send();
    if (EchoControl->State() < 0) {
        const std::string& why = EchoControl->SendError();
        SendFailed(EchoControl->StatusText() + (why.empty() ? "" : ": " + why));
        return false;
    }
    return true;
}

// Shows the first failure of a run and drops the rest. With the network down each address of a
// range would fail alike and push everything else out of the memo.
void TForm_AutoDiscover::SendFailed(const std::string& why)
{
    if (sendErrorShown_)
        return;
    sendErrorShown_ = true;
    Message(why, false);
}

// Sends at most one echo and one SNMP request, and returns at once; the devices report through the
// callbacks. An echo reply and an SNMP answer may name the same device, which
// OnBroadcastSnmpAnswer sorts out.
void TForm_AutoDiscover::BroadcastRun()
{
    ResetList();
    const std::string target = Text(ED_Temp);
    ED_FIP->setText(plat::toQ(target));
    const bool classA = target == kClassABroadcast;
    if (!(classA && !RB_Ping->isChecked()))
        SendEcho(target);
    SnmpControl->SetAgent(target, Text(ED_SRead), Text(ED_SWrite));
    Message("Broadcast Discover .", true);
    if (!(classA && !RB_SNMP->isChecked())) {
        // GetNext asks for the object after each given name, and many agents may answer this one
        // request, each with a callback of its own.
        const int32_t sent = SnmpControl->SendRequest(
            broadcastTable_, "", "", "", devlib::SNMP_PDU_GETNEXT,
            [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { OnBroadcastSnmpAnswer(r, t); }, -1);
        if (sent < 0)
            SendFailed("SNMP request to " + target + " not sent (" + std::to_string(sent) + ")");
    }
    // Both requests are out and no loop is sending, so there is nothing for Stop to break off.
    BT_Stop->setEnabled(false);
}

void TForm_AutoDiscover::IcmpRangeRun(uint32_t from, uint32_t to)
{
    ResetList();
    MemoHold hold(this);
    for (uint32_t a = from;; ++a) {
        const std::string address = netmgr::FormatAddress(a);
        if (SendEcho(address))
            ++Outstanding;
        // Set again for every address because the last end of a batch, reported inside Drain,
        // switches the button off.
        BT_Stop->setEnabled(true);
        ED_Wait->setText(QString::number(Outstanding));
        Message("ICMP Search : " + address, true);
        if (!Running)
            return;
        // Once more than kEchoBatch echoes are out, the loop waits for all of them. What is out
        // after the last address ends later, in the normal event loop.
        if (Outstanding > kEchoBatch && !Drain())
            return;
        if (a == to)
            return;
    }
}

void TForm_AutoDiscover::SnmpRangeSearch(uint32_t from, uint32_t to)
{
    // Drops the requests of an earlier run, so an answer that arrives late finds no address in
    // EndRequest and is not listed.
    if (RequestAddresses && !freeing_) {
        FreeRequestRecords();
        RequestAddresses = std::make_unique<std::list<ASNMPExList>>();
    }
    MemoHold hold(this);
    for (uint32_t a = from;; ++a) {
        if (!RequestAddresses)
            RequestAddresses = std::make_unique<std::list<ASNMPExList>>();
        const std::string address = netmgr::FormatAddress(a);
        ED_FIP->setText(plat::toQ(address));
        SendRangeGet(address, rangeTable_);
        BT_Stop->setEnabled(true);
        Message("SNMP Search : " + address, true);
        if (!Running)
            return;
        if (Outstanding > kGetBatch && !Drain())
            return;
        if (a == to)
            return;
    }
}

// Asks one address and books the request under its id, because the answer handler gets the id and
// looks the address up. Used by the sending loop and again when an agent does not serve
// sysServices.
bool TForm_AutoDiscover::SendRangeGet(const std::string& address, devlib::OidDescriptor* table)
{
    if (!RequestAddresses)
        RequestAddresses = std::make_unique<std::list<ASNMPExList>>();
    SnmpControl->SetAgent(address, Text(ED_SRead), Text(ED_SWrite));
    endedSinceSend_ = false;
    uint32_t id = 0;
    const int32_t sent = SnmpControl->SendRequest(
        table, "", "", "", devlib::SNMP_PDU_GET,
        [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { OnRangeSnmpAnswer(r, t); }, -1, &id);
    if (sent < 0) {
        SendFailed("SNMP request to " + address + " not sent (" + std::to_string(sent) + ")");
        return false;
    }
    RequestAddresses->push_back({address, id});
    // Kept beside the request and removed by EndRequest or, once it has passed, by Timer1Timer. It
    // does not touch the count, which falls with the SNMP control's time-out report.
    PendingDeadlines.push_back({address, plat::tickCount64() + static_cast<uint64_t>(timeoutMs_)});
    if (!Timer1->isActive())
        Timer1->start();
    // A repeated request counts as well: an agent asked twice adds two to the count and takes two
    // off through its two time-outs.
    ++Outstanding;
    ED_Wait->setText(QString::number(Outstanding));
    return true;
}

// Takes a request off the books and returns the address it was sent to, or "0" when the id is not
// known. The first call for an id wins, so the time-out that follows an answer gets "0", as does a
// second answer.
std::string TForm_AutoDiscover::EndRequest(uint32_t requestId)
{
    if (!RequestAddresses)
        return "0";
    const auto e = std::find_if(RequestAddresses->begin(), RequestAddresses->end(),
                                [&](const ASNMPExList& r) { return r.RequestId == requestId; });
    if (e == RequestAddresses->end())
        return "0";
    const std::string address = e->Address;
    RequestAddresses->erase(e);
    // Deadlines carry no id and are matched by address, first entry first. None may be left if the
    // timer has already dropped it.
    const auto p = std::find_if(PendingDeadlines.begin(), PendingDeadlines.end(),
                                [&](const ASNMPList& d) { return d.Address == address; });
    if (p != PendingDeadlines.end())
        PendingDeadlines.erase(p);
    return address;
}

// ---- results ----------------------------------------------------------------------------------------

void TForm_AutoDiscover::RequestEnded()
{
    // Callers lower Outstanding first. The save buttons come on at the first end after a find,
    // even in the middle of a run; the message about finding nothing and the switching off of Stop
    // wait until the count is 0.
    const bool none = ST_Count->text() == "0";
    if (Outstanding == 0) {
        endedSinceSend_ = true;
        if (none)
            Message("Can't Found Device !  at " + TimeOfDay(), false);
    }
    if (!none) {
        BT_Close->setEnabled(true);
        BT_Save->setEnabled(true);
    }
    if (Outstanding == 0)
        BT_Stop->setEnabled(false);
}

// Without a filled tree there is nowhere to insert, so devices are listed and counted but not
// recorded, and Save then finds nothing to do.
bool TForm_AutoDiscover::KeepRecords() const
{
    plat::TreeView* tree = Tree();
    return CB_Auto->isChecked() && tree && tree->items().count() > 0;
}

// Adds the communities as the edits show them when the answer arrives, and makes the vector if the
// run has none yet.
void TForm_AutoDiscover::AddRecord(DataList record)
{
    record.ReadComm = Text(ED_SRead);
    record.WriteComm = Text(ED_SWrite);
    record.Version = 1;
    if (!FoundRecords)
        FoundRecords = std::make_unique<std::vector<DataList>>();
    FoundRecords->push_back(std::move(record));
}

// Must run before RequestEnded can enable the save buttons, which it does by the text set here.
void TForm_AutoDiscover::DeviceFound(const std::string& address)
{
    ++FoundCount;
    ST_Count->setText(QString::number(FoundCount));
    Message("Found Device ! IP = " + address + " at " + TimeOfDay(), true);
}

// A time-out lowers the count; a reply adds a device and leaves the count alone, since the echo's
// own end is still to come.
void TForm_AutoDiscover::OnEchoResult(int code, const std::string& address)
{
    if (code == kPingTimeout) {
        // An echo's end lowers the count but leaves the hidden ED_Wait as the sending loop last
        // wrote it: the ends of a batch are reported together when the control wakes, and writing
        // the edit (its text layout, its accessibility event) for each was most of the work.
        --Outstanding;
        RequestEnded();
        return;
    }
    // The list test works in broadcast mode, where one device may reply more than once.
    if (code != kPingReply || address.empty() || address == "0.0.0.0" || IsListed(address))
        return;
    DeviceFound(address);
    AddEchoRow(address);
    // Marks the row as known by echo alone, so a later SNMP answer may complete it instead of
    // being dropped as a duplicate.
    if (BroadcastMode == 1)
        echoListed_.insert(address);
    const auto ip = netmgr::ParseAddress(address);
    if (!KeepRecords() || !ip)
        return;
    DataList record(FoundByIcmp);
    record.IP = *ip;
    // An echo tells nothing beyond the address, so the system fields get fixed texts; the SNMP
    // path fills them from the answer.
    record.SysName = record.SysObjectID = record.SysContact = record.SysUpTime = record.SysLocation = "Unknown";
    record.SysDescr = "NULL";
    record.SysServices = 0;
    AddRecord(std::move(record));
}

void TForm_AutoDiscover::RequestTimedOut()
{
    --Outstanding;
    ED_Wait->setText(QString::number(Outstanding));
    RequestEnded();
}

// Compares the whole object ID, not its beginning: a filter of 1.3.6.1.4.1.99999 does not accept a
// device that reports 1.3.6.1.4.1.99999.1.
bool TForm_AutoDiscover::OtherObjectID(const devlib::OidDescriptor* system) const
{
    return RB_Select->isChecked() && Value(system[kObjectIdRow]) != EnterpriseFilter;
}

// The record is made before anything is shown, so an answer that yields no record is neither
// counted nor listed.
void TForm_AutoDiscover::SnmpDeviceFound(const devlib::OidDescriptor* system, const std::string& address, uint32_t ip)
{
    DataList record(FoundBySnmp);
    if (!TF_DiscoverEngine::RecordFromTable(system, ip, record))
        return;
    DeviceFound(address);
    AddSnmpRow(system, kDescrRow, address);
    if (KeepRecords())
        AddRecord(std::move(record));
}

// True means that the answer was dropped with a reason in the memo. Other error statuses give
// false without a word, which is why the callers test the status themselves afterwards.
bool TForm_AutoDiscover::Refused(const devlib::CvSnmpError& result, const devlib::OidDescriptor* table)
{
    if (result.status != 0 && !FaultyAnswer(result.status))
        return false;
    const std::string why = RefusedSystemAnswer(result, table);
    if (why.empty())
        return false;
    Message("answer from " + result.agent + " refused: " + why, false);
    return true;
}

// Called for each answer to the single broadcast request and for its time-out. New devices are
// added; one already listed through its echo is upgraded in place.
void TForm_AutoDiscover::OnBroadcastSnmpAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table)
{
    const EchoEnds echoEnds(this);
    if (result.status == devlib::CVSNMP_TIMEOUT) {
        RequestTimedOut();
        return;
    }
    // The first row is the interface address, the system group follows.
    if (!table || Refused(result, table) || result.status != 0 || OtherObjectID(table + 1))
        return;
    // One request went to everybody, so the sender cannot be looked up by request id as in a range
    // run; it is worked out from the answer and its first row.
    std::string address;
    uint32_t ip = 0;
    if (!engine_.AnswerAddress(result, Value(table[0]), address, ip))
        return;
    if (!IsListed(address)) {
        SnmpDeviceFound(table + 1, address, ip);
        return;
    }
    // Listed by its echo reply, which came first: the agent's answer makes it the SNMP device it
    // is, in its row and its record, still counted once.
    if (echoListed_.count(address) == 0)
        return;
    DataList record(FoundBySnmp);
    if (!TF_DiscoverEngine::RecordFromTable(table + 1, ip, record))
        return;
    // From here on the device counts as an SNMP one, so a second answer from it returns at the
    // test above.
    echoListed_.erase(address);
    for (int i = 0; i < ListView1->items().count(); ++i)
        if (plat::ListItem* item = ListView1->items().item(i); item->subItem(0) == address)
            item->setSubItem(1, Value(table[1 + kDescrRow]));
    if (!KeepRecords())
        return;
    // The echo's record goes before the SNMP one is added; with both left, Save would insert the
    // device twice.
    if (FoundRecords)
        std::erase_if(*FoundRecords, [&](const DataList& r) { return r.IP == ip && r.Kind == FoundByIcmp; });
    AddRecord(std::move(record));
}

// The device is listed under the address that was asked, found by request id, and not under one
// read from the answer.
void TForm_AutoDiscover::OnRangeSnmpAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table)
{
    const EchoEnds echoEnds(this);
    if (result.status == devlib::CVSNMP_TIMEOUT) {
        // Takes the request off the books, so an answer that comes after its time-out finds no
        // address.
        EndRequest(result.requestId);
        RequestTimedOut();
        return;
    }
    // The agent has answered: whatever the answer, the request needs no more bookkeeping (its
    // time-out still comes and is counted). A second answer to it finds no address.
    const std::string address = EndRequest(result.requestId);
    if (!table)
        return;
    // The pointer test limits this to the full table, so an agent is asked a second time at most
    // once. A stopped run does not ask again.
    if (result.status == kNoSuchName && result.row == kServicesRow && table == rangeTable_) {
        // An agent need not serve sysServices, and one that does not fails the whole Get: the rest
        // of the group is asked again without it, and sysServices is 0.
        if (address != "0" && Running)
            SendRangeGet(address, rangeWithoutServicesTable_);
        return;
    }
    if (Refused(result, table) || result.status != 0 || OtherObjectID(table))
        return;
    const auto ip = netmgr::ParseAddress(address);
    if (address == "0" || !ip || IsListed(address))
        return;
    SnmpDeviceFound(table, address, *ip);
    // The answers of a run are delivered in the same member table, so this device's values are
    // overwritten once recorded and cannot pass for the next one's. The loop stops at the row
    // without an oid.
    if (KeepRecords())
        for (devlib::OidDescriptor* r = table; r->oid; ++r)
            if (r->value)
                *r->value = "0";
}

// Outside broadcast mode the answer is false without a look at the list, since a range run asks
// each address in turn and AddRow has its own test for duplicates.
bool TForm_AutoDiscover::IsListed(const std::string& address) const
{
    if (BroadcastMode != 1)
        return false;
    for (int i = 0; i < ListView1->items().count(); ++i)
        if (ListView1->items().item(i)->subItem(0) == address)
            return true;
    return false;
}

void TForm_AutoDiscover::AddEchoRow(const std::string& address)
{
    AddRow(address, "Unknown");
}

void TForm_AutoDiscover::AddSnmpRow(const devlib::OidDescriptor* table, int descrRow, const std::string& address)
{
    AddRow(address, Value(table[descrRow]));
}

// An address already in the list gets no second row. Sub-item 0 is the address and 1 the
// description, matching the columns of ResetList.
void TForm_AutoDiscover::AddRow(const std::string& address, const std::string& description)
{
    for (int i = 0; i < ListView1->items().count(); ++i)
        if (ListView1->items().item(i)->subItem(0) == address)
            return;
    plat::ListItem* item = ListView1->items().add();
    // The count already includes the new row, so the first row is numbered 1.
    item->setCaption(std::to_string(ListView1->items().count()));
    item->setSubItems({address, description});
}

// Like EndRequest it answers "0" for an unknown id, but the request stays on the books.
std::string TForm_AutoDiscover::FindRequestAddress(uint32_t requestId) const
{
    if (RequestAddresses)
        for (const ASNMPExList& e : *RequestAddresses)
            if (e.RequestId == requestId)
                return e.Address;
    return "0";
}

// The flag is up while the list is being destroyed, and SnmpRangeSearch does not free it again
// then.
void TForm_AutoDiscover::FreeRequestRecords()
{
    freeing_ = true;
    RequestAddresses.reset();
    freeing_ = false;
}

// Clears out deadlines that have passed and stops the timer when none is left. It ends no request.
void TForm_AutoDiscover::Timer1Timer()
{
    const uint64_t now = plat::tickCount64();
    PendingDeadlines.remove_if([now](const ASNMPList& d) { return d.Deadline < now; });
    if (PendingDeadlines.empty())
        Timer1->stop();
}

void TForm_AutoDiscover::ListView1ColumnClick(int column)
{
    ListView1->customSort([column](const plat::ListItem* a, const plat::ListItem* b) {
        const std::string x = column == 0 ? a->caption() : a->subItem(column - 1);
        const std::string y = column == 0 ? b->caption() : b->subItem(column - 1);
        return plat::lowerText(x).compare(plat::lowerText(y));
    });
}

// ---- the memo and the log -----------------------------------------------------------------------

void TForm_AutoDiscover::Message(const std::string& text, bool logged)
{
    // Newest lines come first and the oldest drops off the end. As the test comes before the
    // insertion, a full memo stays at kMemoLines + 1 lines.
    if (static_cast<int>(memo_.size()) > kMemoLines)
        memo_.pop_back();
    memo_.insert(memo_.begin(), text);
    ++memoUnshown_;
    LastMessage = text;
    // Written at once even while the memo is held, so the log does not wait for the drawing. It
    // takes both the caller's wish and the menu's setting.
    if (logged && LogOn())
        WriteDiscoverLog(text);
    if (!memoHeld_)
        ShowMemo();
}

// Brings the window up to date with memo_. memoUnshown_ says how many lines are new on top, and
// memoShown_ how many the window held after the last call.
void TForm_AutoDiscover::ShowMemo()
{
    if (memoUnshown_ == 0)
        return;
    const int lines = static_cast<int>(memo_.size());
    // More lines may have come than the memo keeps, and those dropped are not shown. With 100
    // lines shown, 30 new and 120 held, 90 are kept: ten leave the bottom and 30 go on top.
    const int added = std::min(memoUnshown_, lines);
    memoUnshown_ = 0;
    // The new lines go on top in one insertion and the oldest leave the bottom in one removal,
    // rather than the memo being laid out afresh (200 lines for every address took seconds of
    // processor time over a /24). A text of several lines would upset the count, so it has the
    // whole memo set again, as has a window showing other than what the count says.
    const int kept = lines - added;
    QTextDocument* doc = Memo_info->document();
    const bool oneLineEach = std::none_of(memo_.begin(), memo_.begin() + added, [](const std::string& line) {
        return line.find_first_of("\r\n") != std::string::npos;
    });
    // An empty document still has one block, so the first filling, where nothing is kept, takes
    // the other branch. The block count shows whether the window really holds the lines that
    // memoShown_ claims.
    if (oneLineEach && kept > 0 && memoShown_ >= kept && doc->blockCount() == memoShown_) {
        QString top;
        for (int i = 0; i < added; ++i)
            top += plat::toQ(memo_[i]) + '\n';
        QTextCursor at(doc);
        // Joins the removal and the insertion into one change of the document.
        at.beginEditBlock();
        if (memoShown_ > kept) {
            const QTextBlock last = doc->findBlockByNumber(kept - 1);
            // A block's length includes its separator, so this is the end of the last kept line.
            // The selection then takes the line break along, and no empty line is left at the
            // bottom.
            at.setPosition(last.position() + last.length() - 1);
            at.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            at.removeSelectedText();
        }
        at.setPosition(0);
        // Every new line ends with a break, so the line that was on top starts a block of its own
        // below them.
        at.insertText(top);
        at.endEditBlock();
    } else {
        QString all;
        for (const std::string& line : memo_) {
            if (!all.isEmpty())
                all += '\n';
            all += plat::toQ(line);
        }
        Memo_info->setPlainText(all);
    }
    memoShown_ = lines;
}

// A copy of all lines, including those held back from the window.
std::vector<std::string> TForm_AutoDiscover::MemoLines() const
{
    return memo_;
}

bool TForm_AutoDiscover::LogOn() const
{
    return LogOn1->isChecked();
}

void TForm_AutoDiscover::Clear1Click()
{
    memo_.clear();
    // The counters must go with the lines; the next message is then set as the whole text.
    memoUnshown_ = memoShown_ = 0;
    Memo_info->clear();
}

void TForm_AutoDiscover::LogOn1Click()
{
    // Triggering a checkable entry flips its mark, so a click on the entry already chosen would
    // clear it. Both marks are therefore set outright.
    LogOn1->setChecked(true);
    LogOff1->setChecked(false);
}

void TForm_AutoDiscover::LogOff1Click()
{
    LogOn1->setChecked(false);
    LogOff1->setChecked(true);
}

void TForm_AutoDiscover::WriteDiscoverLog(const std::string& text)
{
    AppendLogLine(plat::resolvePath(kDiscoverLog), text);
}

void TForm_AutoDiscover::N2Click()
{
    std::string error;
    // A negative result means that the editor did not start; the reason goes to the memo but not
    // to the log.
    if (plat::startCommand(plat::Command::TextEditor, plat::resolvePath(kDiscoverLog), &error) < 0)
        Message(error, false);
}

// ---- saving into the tree ----------------------------------------------------------------------

void TForm_AutoDiscover::ReadCompanyTable()
{
    // Read once when the dialog is created; the lookups made while saving use this table.
    companies_.ReadCompanyTable(netmgr::CompanyTablePath());
}

std::string TForm_AutoDiscover::FindCompanyName(const std::string& sysObjectID) const
{
    return companies_.FindCompanyName(sysObjectID);
}

int TForm_AutoDiscover::FindCompanyID(const std::string& sysObjectID) const
{
    // A maker the table does not know is company 0, as every discovery mode stores it.
    return companies_.FindCompanyID(sysObjectID);
}

// Handles Save and Save & Exit, which differ in the button's tag. Without records, or when the
// question is not answered with yes, it returns early and the dialog stays open in both cases.
void TForm_AutoDiscover::BT_SaveClick(QPushButton* button)
{
    const EchoEnds echoEnds(this);
    if (!FoundRecords || FoundRecords->empty())
        return;
    if (plat::messageBox("Insert Device to TreeView ?", "Confirm", plat::MsgIcon::Question, plat::MsgButtons::YesNo) !=
        plat::mrYes)
        return;
    InsertFoundDevices();
    if (plat::TreeView* tree = Tree()) {
        if (plat::TreeNode* selected = tree->selected(); selected && selected->selectedIndex() != 0) {
            selected->alphaSort(false);
            main_.RefreshNodeItem(selected);
        }
    }
    ListView1->items().clear();
    BT_Stop->setEnabled(false);
    // The records have been handed over, so the buttons go off until RequestEnded enables them
    // again.
    BT_Save->setEnabled(false);
    BT_Close->setEnabled(false);
    if (plat::tag(button) != 0)
        closeForm();
}

// The caller must have checked that FoundRecords is set. It is moved out first, which leaves the
// member empty: the same finds cannot be inserted twice, and AddRecord starts a new vector for
// later ones.
void TForm_AutoDiscover::InsertFoundDevices()
{
    std::unique_ptr<std::vector<DataList>> records = std::move(FoundRecords);
    for (const DataList& r : *records)
        BuildDeviceNode(r);
}

// The engine makes the node from the record first, because the list texts are read back from it.
// Company number and name both come from the object ID.
void TForm_AutoDiscover::BuildDeviceNode(const DataList& record)
{
    std::unique_ptr<netmgr::CNode> d = engine_.NodeFromRecord(record);
    d->SetCompanyID(FindCompanyID(record.SysObjectID));
    d->SetListTexts(d->GetAliasName(), d->GetSysLocation(), d->GetRoleText(), FindCompanyName(record.SysObjectID));
    InsertDeviceNode(std::move(d));
}

// Ownership of the node passes to the engine, which gets the top domains collected at Start along
// with it.
void TForm_AutoDiscover::InsertDeviceNode(std::unique_ptr<netmgr::CNode> device)
{
    engine_.PlaceDevice(std::move(device), Placing::Saved, TopDomains);
}

} // namespace netmgr::discovery
