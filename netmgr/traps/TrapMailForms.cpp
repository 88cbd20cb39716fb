// The main window's side of trap alarm mail that needs the trap record or the dialogs: matching new
// traps, the SMTP settings dialog.
#include "TrapMailForms.h"
#include "TrapTexts.h"

#include <MainForm.h>
#include <SmallDialogs.h>

#include <plat/QtText.h>
#include <plat/Rtl.h>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace netmgr {

void TmainForm::OnNewTrap(const CTrapData& record)
{
    const std::string time = plat::FormatDateTime("hh:nn:ss", plat::Now());
    for (auto& line : trapmail::matchTrap(TrapMailAlarmList, record.OidText, record.SourceIp, record.TrapType, time))
        AppendMailLine(line);
}

void TmainForm::TrapMailSMTPSetting1Click()
{
    TSMTPSettingForm form(nullptr, *this);
    form.showModal();
}

void ShowMailMessage(QWidget* owner, const std::string& text)
{
    TMessageForm box(owner);
    box.Label1->setText(plat::toQ(text));
    box.showModal();
}

namespace {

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

TSMTPSettingForm::TSMTPSettingForm(QWidget* owner, TmainForm& main) : plat::Form(owner), main_(main)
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
    FormCreate();
    // Every change after the opening enables "Set".
    for (QLineEdit* e : {SMTPServer, SMTPPort, edtAccount, edtPassword, UserNameEdit, Email, TrapMailEdit, CCMailEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { BitBtn1->setEnabled(true); });
    connect(cboAuthType, &QComboBox::currentIndexChanged, this, [this] { BitBtn1->setEnabled(true); });
    doCreate();
}

void TSMTPSettingForm::FormCreate()
{
    BitBtn1->setEnabled(false);
    Button1->setEnabled(true);
    trapmail::SmtpSettings s = trapmail::dialogDefaults();
    if (!trapmail::readSmtpSettings(main_.ResourcePath + trapmail::MailIniName, s, trapmail::dialogDefaults())) {
        ShowMailMessage(this, "'" + s.serverPortText + "' is not a valid integer value");
        return;
    }
    SMTPServer->setText(plat::toQ(s.serverName));
    SMTPPort->setText(plat::toQ(std::to_string(s.serverPort)));
    edtAccount->setText(plat::toQ(s.serverUser));
    edtPassword->setText(plat::toQ(s.serverPassword));
    cboAuthType->setCurrentIndex(s.authType == 0 || s.authType == 1 ? s.authType : -1);
    Email->setText(plat::toQ(s.personalEmail));
    UserNameEdit->setText(plat::toQ(s.userName));
    TrapMailEdit->setText(plat::toQ(s.trapEmail));
    CCMailEdit->setText(plat::toQ(s.ccEmail));
}

void TSMTPSettingForm::BitBtn1Click()
{
    main_.SetStatusText(0, "");
    auto text = [](QLineEdit* e) { return plat::fromQ(e->text()); };
    const struct {
        QLineEdit* edit;
        bool trim;
        const char* message;
    } required[] = {
        {SMTPServer, true, "Please input SMTP Server"},
        {SMTPPort, true, "Please input SMTP server port number"},
        {edtAccount, true, "Please input sender account"},
        {edtPassword, false, "Please input sender account password"},
        {Email, true, "Please input sender mail address"},
        {TrapMailEdit, true, "Please input receiver mail address"},
    };
    for (const auto& r : required) {
        if ((r.trim ? plat::Trim(text(r.edit)) : text(r.edit)).empty()) {
            ShowMailMessage(this, r.message);
            r.edit->setFocus();
            return;
        }
    }
    trapmail::SmtpSettings s;
    s.serverName = text(SMTPServer);
    s.serverPortText = text(SMTPPort);
    s.serverPort = plat::StrToIntDef(s.serverPortText, 25);
    s.serverUser = text(edtAccount);
    s.serverPassword = text(edtPassword);
    s.userName = text(UserNameEdit);
    s.authType = cboAuthType->currentIndex();
    s.personalEmail = text(Email);
    s.trapEmail = text(TrapMailEdit);
    s.ccEmail = text(CCMailEdit);
    if (!trapmail::writeSmtpSettings(main_.ResourcePath + trapmail::MailIniName, s)) {
        ShowMailMessage(this, "Can not initial smtp information.");
        return;
    }
    main_.Smtp = s;
    Button1->setEnabled(true);
    BitBtn1->setEnabled(false);
}

void TSMTPSettingForm::Button1Click()
{
    // Waits for a send that is running; the dialog stays usable meanwhile.
    TmainForm& main = main_;
    main.SendTrapMail("Mail function test mail ", "Test Messages", true,
                      [&main] { main.SetStatusText(0, "Mail Test Finished."); });
}

} // namespace netmgr
