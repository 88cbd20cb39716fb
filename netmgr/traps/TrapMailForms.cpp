// The trap mail dialogs: the SMTP settings with a test mail, the alarm rules and times.
#include "TrapMailForms.h"

#include "TrapMailService.h"
#include "TrapTexts.h"

#include <netmgr/ui/SmallDialogs.h>
#include <plat/Dialogs.h>
#include <plat/IniFile.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace netmgr {

// Has the service load the rules file found under `resourcePath` and shows a message when that
// fails. The failure is not returned, so a caller goes on either way; BitBtn1Click of the rules
// dialog relies on this and still closes.
void ReadTrapMailListOrSay(TrapMailService& service, const std::string& resourcePath)
{
    if (!service.ReadTrapMailList(resourcePath))
        plat::ShowMessage("Can not read trap mail list information.");
}

// Builds the message box on the stack with `owner` as its parent and blocks in showModal until the
// user closes it. A click handler can therefore move the focus right after the call, and the box
// is destroyed before control returns.
void ShowMailMessage(QWidget* owner, const std::string& text, const char* caption)
{
    TMessageForm box(owner);
    box.setCaption(caption);
    box.Label1->setText(plat::toQ(text));
    box.showModal();
}

namespace {

// Adds one labelled row to a grid: the label in column 0, the edit in column 1. The buddy link
// lets an "&" shortcut in the label move the focus to the edit. A `maxLength` of 0 keeps Qt's own
// limit. The widgets are created without a parent and get one through the grid, once that grid
// belongs to a widget's layout.
QLineEdit* MailEdit(QGridLayout* grid, int row, const char* name, const char* label, int maxLength = 0)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    auto* caption = new QLabel(label);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton* MailButton(const char* name, const char* text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

} // namespace

// Builds the widgets in code, loads the saved settings into them through FormCreate and connects
// the change signals last. "Set" is the default button, so Enter saves when it is enabled.
TSMTPSettingForm::TSMTPSettingForm(QWidget* owner, TrapMailService& service, std::string resourcePath)
    : plat::Form(owner), service_(service), resourcePath_(std::move(resourcePath))
{
    setObjectName("SMTPSettingForm");
    setCaption("Trap Mail SMTP Setting ");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poScreenCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(client());
    auto* smtp = new QGroupBox("SMTP Setting");
    auto* grid = new QGridLayout(smtp);
    SMTPServer = MailEdit(grid, 0, "SMTPServer", "SMTP Server");
    SMTPPort = MailEdit(grid, 1, "SMTPPort", "Po&rt", 4);
    SMTPPort->setText("25");
    // Limits typing to digits. The empty text matches as well, so the field can be cleared;
    // BitBtn1Click then refuses to save it. The edit owns the validator.
    SMTPPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), SMTPPort));
    cboAuthType = new QComboBox;
    cboAuthType->setObjectName("cboAuthType");
    cboAuthType->addItems({"None", "Simple Login"});
    auto* typeLabel = new QLabel("&Type:");
    typeLabel->setBuddy(cboAuthType);
    grid->addWidget(typeLabel, 2, 0);
    grid->addWidget(cboAuthType, 2, 1);
    edtAccount = MailEdit(grid, 3, "edtAccount", "&Sender Account", 50);
    edtPassword = MailEdit(grid, 4, "edtPassword", "&Sender Password", 50);
    edtPassword->setEchoMode(QLineEdit::Password);
    UserNameEdit = MailEdit(grid, 5, "UserNameEdit", "Mail Sender Name", 24);
    Email = MailEdit(grid, 6, "Email", "Sender Mail Address");
    layout->addWidget(smtp);
    auto* receivers = new QGroupBox("Mail Receiver");
    auto* grid2 = new QGridLayout(receivers);
    TrapMailEdit = MailEdit(grid2, 0, "TrapMailEdit", "Receiver Mail Address");
    CCMailEdit = MailEdit(grid2, 1, "CCMailEdit", "Carbon Copy Recipient");
    // What is not set shows empty, with a hint of what it takes: nothing stands in for a setting.
    for (auto [edit, hint] : {std::pair{SMTPServer, "host name or address, e.g. smtp.example.com"},
                              {edtAccount, "account on the SMTP server"},
                              {edtPassword, "password of that account"},
                              {UserNameEdit, "name the mail shows as sender"},
                              {Email, "e.g. orvanto@example.com"},
                              {TrapMailEdit, "e.g. admin@example.com, ops@example.com"},
                              {CCMailEdit, "optional"}})
        edit->setPlaceholderText(hint);
    layout->addWidget(receivers);
    auto* row = new QHBoxLayout;
    row->addStretch();
    BitBtn1 = MailButton("BitBtn1", "Set");
    BitBtn1->setDefault(true);
    BitBtn2 = MailButton("BitBtn2", "Close");
    Button1 = MailButton("Button1", "Mail Test");
    for (QPushButton* b : {BitBtn1, BitBtn2, Button1})
        row->addWidget(b);
    layout->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    setClientSize(380, 400);
    // Must run before the change signals are connected below: its setText and setCurrentIndex
    // calls would otherwise enable "Set" although the user has edited nothing.
    FormCreate();
    // Every change after the opening enables "Set".
    for (QLineEdit* e : {SMTPServer, SMTPPort, edtAccount, edtPassword, UserNameEdit, Email, TrapMailEdit, CCMailEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { BitBtn1->setEnabled(true); });
    connect(cboAuthType, &QComboBox::currentIndexChanged, this, [this] { BitBtn1->setEnabled(true); });
    doCreate();
}

// Fills the fields from Mail.ini, with a default SmtpSettings for what a missing file does not
// give. On a bad value it reports and leaves the fields as the constructor made them: port 25, the
// other edits empty.
void TSMTPSettingForm::FormCreate()
{
    BitBtn1->setEnabled(false);
    Button1->setEnabled(true);
    trapmail::SmtpSettings s;
    if (!trapmail::readSmtpSettings(resourcePath_ + trapmail::kMailIniName, s, trapmail::SmtpSettings{})) {
        ShowMailMessage(this, "'" + s.serverPortText + "' is not a valid integer value");
        return;
    }
    SMTPServer->setText(plat::toQ(s.serverName));
    SMTPPort->setText(plat::toQ(std::to_string(s.serverPort)));
    edtAccount->setText(plat::toQ(s.serverUser));
    edtPassword->setText(plat::toQ(s.serverPassword));
    // The index doubles as the stored authentication type: 0 is "None", 1 is "Simple Login". A
    // stored value outside these, such as 7, shows no selection rather than a wrong one.
    cboAuthType->setCurrentIndex(s.authType == 0 || s.authType == 1 ? s.authType : -1);
    Email->setText(plat::toQ(s.personalEmail));
    UserNameEdit->setText(plat::toQ(s.userName));
    TrapMailEdit->setText(plat::toQ(s.trapEmail));
    CCMailEdit->setText(plat::toQ(s.ccEmail));
}

// Checks the required fields, writes Mail.ini and then hands the settings to the service. Any
// refusal or failure returns early, with the dialog open, "Set" still enabled and the service's
// settings unchanged.
void TSMTPSettingForm::BitBtn1Click()
{
    // Empties the status slot that the mail test writes "Mail Test Finished." to.
    service_.View().SetStatusText(0, "");
    auto text = [](QLineEdit* e) { return plat::fromQ(e->text()); };
    // The required fields in the order they are checked. With `trim` a text of blanks counts as
    // missing; the password is taken as typed, so blanks alone are accepted there. Sender name,
    // authentication type and carbon copy are not in the table and may stay unset.
    const struct {
        QLineEdit* edit;
        bool trim;
        const char* message;
    } required[] = {
        {SMTPServer, true, "Please input SMTP Server"},    {SMTPPort, true, "Please input SMTP server port number"},
        {edtAccount, true, "Please input sender account"}, {edtPassword, false, "Please input sender account password"},
        {Email, true, "Please input sender mail address"}, {TrapMailEdit, true, "Please input receiver mail address"},
    };
    // Stops at the first missing field and puts the cursor there, so the user sees one message per
    // click even when several fields are empty.
    for (const auto& r : required) {
        if ((r.trim ? plat::Trim(text(r.edit)) : text(r.edit)).empty()) {
            ShowMailMessage(this, r.message);
            r.edit->setFocus();
            return;
        }
    }
    // Trimming served the check alone: the texts are stored as typed, blanks around them included.
    trapmail::SmtpSettings s;
    s.serverName = text(SMTPServer);
    s.serverPortText = text(SMTPPort);
    // The edited text and its number are kept side by side: "587" gives 587. Text that does not
    // convert gives 25, the same port the defaults use.
    s.serverPort = plat::StrToIntDef(s.serverPortText, 25);
    s.serverUser = text(edtAccount);
    s.serverPassword = text(edtPassword);
    s.userName = text(UserNameEdit);
    s.authType = cboAuthType->currentIndex();
    s.personalEmail = text(Email);
    s.trapEmail = text(TrapMailEdit);
    s.ccEmail = text(CCMailEdit);
    if (!trapmail::writeSmtpSettings(resourcePath_ + trapmail::kMailIniName, s)) {
        ShowMailMessage(this, "Can not initial smtp information.");
        return;
    }
    // Set after the file is written, so a failed write does not leave the running service with
    // settings that the next start would not find.
    service_.Smtp = s;
    Button1->setEnabled(true);
    // Nothing is left to save; the next change in a field enables the button again.
    BitBtn1->setEnabled(false);
}

// Queues a test mail through the service. No field content is passed along, so edits not yet
// stored with "Set" are not part of the request.
void TSMTPSettingForm::Button1Click()
{
    // Waits for a send that is running; the dialog stays usable meanwhile.
    TrapMailService& service = service_;
    // The callback captures the service and not `this`: it can run after the dialog has been
    // closed and destroyed, when a pointer to the form would dangle.
    service.SendTrapMail("Mail function test mail ", "Test Messages", true,
                         [&service] { service.View().SetStatusText(0, "Mail Test Finished."); });
}

// ---- rules dialog ------------------------------------------------------------------------------

namespace {

// Makes a flat table whose cells cannot be edited in place and where one row can be selected. Rows
// thus change through the Add and Remove buttons alone, which keeps the duplicate checks made on
// adding valid.
QTreeWidget* RuleList(const char* name, QStringList columns)
{
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

// Restricts what can be typed: the validator matches the pattern against the whole text and
// refuses a key that cannot lead to a match. Text put in with setText is not held back by it, so
// values loaded from a file still need their own check. The edit owns the validator.
void Digits(QLineEdit* edit, const char* pattern)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

std::string EditText(QLineEdit* e)
{
    return plat::fromQ(e->text());
}

// Tells whether `same` accepts a row of the list, going from the top and stopping at the first
// hit; an empty list gives false. The Add handlers use it to refuse duplicates, each with its own
// idea of which columns count.
bool HasRow(QTreeWidget* list, const std::function<bool(QTreeWidgetItem*)>& same)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (same(list->topLevelItem(i)))
            return true;
    return false;
}

// One Remove button: enabled by a selected row of its list, disabled again after removing.
void RemoveRow(QTreeWidget* list, QPushButton* remove)
{
    remove->setEnabled(false);
    // Each of the two connections names the other captured widget as its context, so destroying
    // either the list or the button ends both and no lambda runs with a dead pointer.
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, remove,
                     [list, remove] { remove->setEnabled(!list->selectedItems().isEmpty()); });
    QObject::connect(remove, &QPushButton::clicked, list, [list, remove] {
        // selectedItems() returns a list of its own, so deleting items while going through it is
        // sound. Deleting a QTreeWidgetItem also takes it out of its tree.
        for (auto* item : list->selectedItems())
            delete item;
        // The tree may pick another row once one is gone; clearing the selection and disabling the
        // button make the user choose again before the next removal.
        list->clearSelection();
        remove->setEnabled(false);
    });
}

} // namespace

// Builds three pages, for address rules, OID rules and times, then connects the signals and loads
// the file last. The order is the reverse of the SMTP dialog's: here FormCreate relies on the
// check box signals to disable the fields of a mode that the file turns off.
TTrapMailSetingForm::TTrapMailSetingForm(QWidget* owner, TrapMailService& service, std::string resourcePath)
    : plat::Form(owner), service_(service), resourcePath_(std::move(resourcePath))
{
    setObjectName("TrapMailSetingForm");
    setCaption("Trap Mail Setting ");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poScreenCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(client());
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1);

    auto* ipPage = new QWidget;
    auto* ipLayout = new QVBoxLayout(ipPage);
    auto* ipGrid = new QGridLayout;
    IPEdit = MailEdit(ipGrid, 0, "IPEdit", "IP Address");
    // Filters characters and no more: "1..2" can be typed, and Button1Click tests the whole
    // address.
    Digits(IPEdit, "[0-9.]*");
    AlarmCBox = new QComboBox;
    AlarmCBox->setObjectName("AlarmCBox");
    // Offers the names of the generic trap types 0 to 6 in that order, taken from alarmLevelName.
    // A rule keeps the chosen name as text, not its number.
    for (std::int32_t t = 0; t < 7; ++t)
        AlarmCBox->addItem(plat::toQ(std::string(trapmail::alarmLevelName(t))));
    ipGrid->addWidget(new QLabel("Alarm Level"), 1, 0);
    ipGrid->addWidget(AlarmCBox, 1, 1);
    AlarmMsgEdit = MailEdit(ipGrid, 2, "AlarmMsgEdit", "Alarm Message", 36);
    Button1 = MailButton("Button1", "Add");
    ipGrid->addWidget(Button1, 2, 2);
    ipLayout->addLayout(ipGrid);
    ListView1 = RuleList("ListView1", {"IP Address", "Alarm Level", "Alarm Message"});
    ipLayout->addWidget(ListView1);
    Button2 = MailButton("Button2", "Remove");
    ipLayout->addWidget(Button2, 0, Qt::AlignRight);
    PageControl1->addTab(ipPage, "IP Address");

    auto* oidPage = new QWidget;
    auto* oidLayout = new QVBoxLayout(oidPage);
    auto* oidGrid = new QGridLayout;
    OIDEdit = MailEdit(oidGrid, 0, "OIDEdit", "OID");
    // An OID has to begin with a digit: "1.3.6" can be typed, ".1.3.6" cannot.
    Digits(OIDEdit, "([0-9][0-9.]*)?");
    IPAddEdit2 = MailEdit(oidGrid, 1, "IPAddEdit2", "IP Address");
    Digits(IPAddEdit2, "[0-9. ]*");
    AlarmMsgEdit2 = MailEdit(oidGrid, 2, "AlarmMsgEdit2", "Alarm Message", 36);
    Button3 = MailButton("Button3", "Add");
    oidGrid->addWidget(Button3, 2, 2);
    oidLayout->addLayout(oidGrid);
    ListView2 = RuleList("ListView2", {"OID", "IP Address", "Alarm Message"});
    oidLayout->addWidget(ListView2);
    Button4 = MailButton("Button4", "Remove");
    oidLayout->addWidget(Button4, 0, Qt::AlignRight);
    PageControl1->addTab(oidPage, "OID");

    auto* timePage = new QWidget;
    auto* timeLayout = new QVBoxLayout(timePage);
    auto* intervalBox = new QGroupBox("Alarm Interval");
    auto* intervalRow = new QHBoxLayout(intervalBox);
    AlarmItervalCB = new QCheckBox("Alarm Interval");
    AlarmItervalCB->setObjectName("AlarmItervalCB");
    AlarmItervalCB->setChecked(true);
    Edit1 = new QLineEdit("60");
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(4);
    // No leading zero, and with the length limit of 4 this allows 1 to 9999 minutes by typing.
    Digits(Edit1, "([1-9][0-9]*)?");
    for (QWidget* w : std::initializer_list<QWidget*>{AlarmItervalCB, new QLabel("Send trap mail every"), Edit1,
                                                      new QLabel("minutes")})
        intervalRow->addWidget(w);
    timeLayout->addWidget(intervalBox);
    auto* timeBox = new QGroupBox("Alarm Time");
    auto* timeRow = new QHBoxLayout(timeBox);
    AlarmScheduleCB = new QCheckBox("Alarm Time");
    AlarmScheduleCB->setObjectName("AlarmScheduleCB");
    AlarmScheduleCB->setChecked(true);
    Edit2 = new QLineEdit("00");
    Edit2->setObjectName("Edit2");
    Edit2->setMaxLength(2);
    // Hours 0 to 23 with one or two digits: after "2" the keys 0 to 3 are accepted, so "23" passes
    // and "24" does not; after "3" to "9" no second digit fits.
    Digits(Edit2, "([0-1][0-9]?|2[0-3]?|[3-9])?");
    Edit3 = new QLineEdit("00");
    Edit3->setObjectName("Edit3");
    Edit3->setMaxLength(2);
    // Minutes 0 to 59 in the same way: "5" may become "59", while "6" stands alone and "60" cannot
    // be typed.
    Digits(Edit3, "([0-5][0-9]?|[6-9])?");
    AddBtn = MailButton("AddBtn", "Add");
    for (QWidget* w : std::initializer_list<QWidget*>{AlarmScheduleCB, new QLabel("Send trap mail at"), Edit2,
                                                      new QLabel(":"), Edit3, new QLabel("daily"), AddBtn})
        timeRow->addWidget(w);
    timeLayout->addWidget(timeBox);
    ListView3 = RuleList("ListView3", {"Hour", "Minute"});
    timeLayout->addWidget(ListView3);
    RemoveBtn = MailButton("RemoveBtn", "Remove");
    timeLayout->addWidget(RemoveBtn, 0, Qt::AlignRight);
    PageControl1->addTab(timePage, "Alarm Mail Interval");

    auto* row = new QHBoxLayout;
    row->addStretch();
    BitBtn1 = MailButton("BitBtn1", "OK");
    BitBtn1->setDefault(true);
    BitBtn2 = MailButton("BitBtn2", "Cancel");
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    layout->addLayout(row);

    RemoveRow(ListView1, Button2);
    RemoveRow(ListView2, Button4);
    RemoveRow(ListView3, RemoveBtn);
    // Changing the page disables all three Remove buttons; a new selection in a list enables its
    // own button again.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        for (QPushButton* b : {Button2, Button4, RemoveBtn})
            b->setEnabled(false);
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    connect(AlarmItervalCB, &QCheckBox::toggled, this, [this](bool on) { Edit1->setEnabled(on); });
    connect(AlarmScheduleCB, &QCheckBox::toggled, this, [this](bool on) { ScheduleTicked(on); });
    setClientSize(460, 380);
    // Runs after the connections above. Both boxes start ticked, so unticking one from the file
    // emits `toggled` and disables the widgets that go with it.
    FormCreate();
    doCreate();
}

// Switches the daily time widgets with their check box. Turning it on leaves RemoveBtn alone,
// since that button follows the row selection and not this box.
void TTrapMailSetingForm::ScheduleTicked(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ListView3, Edit2, Edit3, AddBtn})
        w->setEnabled(on);
    if (!on)
        RemoveBtn->setEnabled(false);
}

// Shows the text and then focuses the widget to correct; null leaves the focus where it is.
// Returning void lets a handler refuse and end in one statement, `return Message(...)`.
void TTrapMailSetingForm::Message(const std::string& text, QWidget* focus, const char* caption)
{
    ShowMailMessage(this, text, caption);
    if (focus)
        focus->setFocus();
}

// Fills the three lists and the boxes from TrapMailList.ini. A missing file is no error: the text
// stays empty, no section is found, and the constructor's values remain, with both boxes ticked
// and 60 minutes.
void TTrapMailSetingForm::FormCreate()
{
    const std::string path = resourcePath_ + trapmail::kTrapMailListName;
    std::string text;
    if (plat::fileExists(path) && !plat::readFile(path, text)) {
        Message("Can not initial trap mail list information.");
        return;
    }
    const auto doc = plat::IniDocument::parse(text);
    const std::string set = doc.readString("TrapIntervalSeting", "Set");
    // Each mode word unticks the box of what it leaves out, and "Disabled" unticks both. The words
    // are compared exactly as spelled here; a missing or different word leaves both boxes ticked.
    if (set == "Inerval" || set == "Disabled")
        AlarmScheduleCB->setChecked(false);
    if (set == "Schedule" || set == "Disabled")
        AlarmItervalCB->setChecked(false);
    auto add = [](QTreeWidget* list, QStringList cells) { new QTreeWidgetItem(list, cells); };
    // The start of a section's name decides which list its row goes to, whatever follows it; the
    // interval's section has to match in full. Rows appear in the order in which the document
    // gives its sections.
    for (const auto& name : doc.sections()) {
        auto key = [&](const char* k) { return plat::toQ(doc.readString(name, k)); };
        if (name.compare(0, 3, "OID") == 0) {
            add(ListView2, {key("OID"), key("IP Address"), key("Alarm Message")});
        } else if (name.compare(0, 2, "IP") == 0) {
            add(ListView1, {key("IP Address"), key("Alarm Level"), key("Alarm Message")});
        } else if (name.compare(0, 8, "Schedule") == 0) {
            // Cuts the time by position, skipping the separator at index 2: "08:30" gives "08" and
            // "30". The hour therefore needs both its digits in the file.
            const QString time = key("time");
            add(ListView3, {time.mid(0, 2), time.mid(3, 2)});
        } else if (name == "TrapMailInterval") {
            Edit1->setText(plat::toQ(doc.readString(name, "Times", "60")));
        }
    }
    AlarmCBox->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);
}

// Adds an address rule after checking the fields from top to bottom. A refusal leaves the typed
// text in place, so the user can correct it.
void TTrapMailSetingForm::Button1Click()
{
    Button2->setEnabled(false);
    const std::string ip = EditText(IPEdit), message = EditText(AlarmMsgEdit);
    if (ip.empty())
        return Message("You should input IP Address", IPEdit);
    if (!IsValidIPAddress(ip))
        return Message("IP Address From 1.0.0.0 To 223.255.255.255", IPEdit);
    if (AlarmCBox->currentIndex() < 0)
        return Message("You should select a alarm level", AlarmCBox);
    if (message.empty())
        return Message("You should input the alarm message", AlarmMsgEdit);
    if (HasRow(ListView1, [&](QTreeWidgetItem* r) {
            return r->text(0) == IPEdit->text() && r->text(1) == AlarmCBox->currentText();
        }))
        return Message("The IP existed already ", nullptr, "Warning");
    new QTreeWidgetItem(ListView1, {IPEdit->text(), AlarmCBox->currentText(), AlarmMsgEdit->text()});
    IPEdit->clear();
    // Leaves no level selected, so the next rule cannot silently take over the last one; the index
    // check above refuses an Add until a level is chosen.
    AlarmCBox->setCurrentIndex(-1);
    AlarmMsgEdit->clear();
}

// Adds an OID rule. The address is optional here and is tested when something other than blanks is
// entered.
void TTrapMailSetingForm::Button3Click()
{
    Button4->setEnabled(false);
    if (plat::Trim(EditText(OIDEdit)).empty())
        return Message("You should input OID", OIDEdit);
    if (!plat::Trim(EditText(IPAddEdit2)).empty() && !IsValidIPAddress(EditText(IPAddEdit2)))
        return Message("IP Address From 1.0.0.0 To 223.255.255.255", IPAddEdit2);
    if (EditText(AlarmMsgEdit2).empty())
        return Message("You should input the alarm message", AlarmMsgEdit2);
    if (HasRow(ListView2, [&](QTreeWidgetItem* r) { return r->text(0) == OIDEdit->text(); }))
        return Message("The OID existed already ", nullptr, "Warning");
    // An empty address field is stored as the word "All", the qualifier for a rule not tied to one
    // source.
    new QTreeWidgetItem(ListView2, {OIDEdit->text(), IPAddEdit2->text().isEmpty() ? QString("All") : IPAddEdit2->text(),
                                    AlarmMsgEdit2->text()});
    OIDEdit->clear();
    IPAddEdit2->clear();
    AlarmMsgEdit2->clear();
}

// Adds a daily time, bringing both parts to two digits before it compares and stores them.
void TTrapMailSetingForm::AddBtnClick()
{
    if (EditText(Edit2).empty())
        return Message("You should input the hours", Edit2);
    if (EditText(Edit3).empty())
        return Message("Please input the minutes", Edit3);
    // Text that is no number converts to 99 and so fails the same range test as an hour that is
    // too large; the minutes below work alike.
    if (plat::StrToIntDef(EditText(Edit2), 99) > 23)
        return Message("The hours should smaller than 24");
    if (plat::StrToIntDef(EditText(Edit3), 99) > 59)
        return Message("The minitues should smaller than 60");
    // Puts a zero before a single digit, so "7" and "5" become "07" and "05". The duplicate check
    // then recognises 7:05 and 07:05 as the same time, and the row has the two-digit form that
    // FormCreate cuts out of the file.
    auto pad = [](std::string s) {
        s = plat::Trim(s);
        return s.size() == 1 ? "0" + s : s;
    };
    const QString hour = plat::toQ(pad(EditText(Edit2))), minute = plat::toQ(pad(EditText(Edit3)));
    if (HasRow(ListView3, [&](QTreeWidgetItem* r) { return r->text(0) == hour && r->text(1) == minute; }))
        return Message("The time existed already ", nullptr, "Warning");
    new QTreeWidgetItem(ListView3, {hour, minute});
    Edit2->clear();
    Edit3->clear();
}

// Checks the interval, gathers all rows, replaces the file, and then brings the service in line
// with it. Until the file is written nothing outside the dialog changes, so "Cancel" or a failure
// before that leaves the old rules working.
void TTrapMailSetingForm::BitBtn1Click()
{
    // A refused interval keeps the dialog open with every row.
    const auto minutes = plat::StrToIntDef(plat::Trim(EditText(Edit1)), -1);
    // The interval is checked whether or not its box is ticked. The test for 0 is needed besides
    // the validator, because FormCreate puts the file's text in without validation.
    if (plat::Trim(EditText(Edit1)).empty())
        return Message("Alarm interval should not be empty", Edit1);
    if (minutes == 0)
        return Message("Alarm interval should not be 0", Edit1);
    trapmail::TrapMailListContent c;
    // Goes through a list from top to bottom, so the rules are handed on in the order shown. That
    // order matters: matchTrap produces its mail lines in rule order.
    auto rows = [](QTreeWidget* list, const std::function<void(QTreeWidgetItem*)>& f) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            f(list->topLevelItem(i));
    };
    auto s = [](QTreeWidgetItem* r, int c) { return plat::fromQ(r->text(c)); };
    // The columns are passed by position and must stay in step with the fields of IpRule (address,
    // level, message) and, below, OidRule (OID, address, message).
    rows(ListView1, [&](QTreeWidgetItem* r) { c.ipRules.push_back({s(r, 0), s(r, 1), s(r, 2)}); });
    rows(ListView2, [&](QTreeWidgetItem* r) { c.oidRules.push_back({s(r, 0), s(r, 1), s(r, 2)}); });
    rows(ListView3, [&](QTreeWidgetItem* r) { c.times.emplace_back(s(r, 0), s(r, 1)); });
    c.interval = AlarmItervalCB->isChecked();
    c.schedule = AlarmScheduleCB->isChecked();
    c.intervalText = EditText(Edit1);
    // The file is replaced in one step. When that fails, the dialog stays open with its rows and
    // the service's timers are not touched.
    if (!plat::writeFileAtomic(resourcePath_ + trapmail::kTrapMailListName, trapmail::buildTrapMailList(c))) {
        Message("Can not initial trap mail list information.");
        return;
    }
    // Stops the mode the user has switched off; a mode that stays on gets no call here, and the
    // reload below passes the new content to the service.
    if (!c.interval)
        service_.StopIntervalMail();
    if (!c.schedule)
        service_.StopScheduleMail();
    // Comes after the write, so the service reads the new rules. If reading fails the user is
    // told, yet the dialog closes with OK because the file is already saved.
    ReadTrapMailListOrSay(service_, resourcePath_);
    setModalResult(plat::mrOk);
}

} // namespace netmgr
