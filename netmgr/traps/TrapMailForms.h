#pragma once
// The trap mail dialogs: the SMTP settings with a test mail.
#include "TrapMail.h"

#include <plat/Form.h>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace netmgr {

class TmainForm;

// "Trap Mail SMTP Setting ": Mail.ini's nine settings; "Set" saves them, "Mail Test" sends the
// pending body with a test closing line.
class TSMTPSettingForm : public plat::Form {
    Q_OBJECT
public:
    TSMTPSettingForm(QWidget* owner, TmainForm& main);
    QLineEdit* SMTPServer = nullptr;
    QLineEdit* SMTPPort = nullptr;
    QComboBox* cboAuthType = nullptr;
    QLineEdit* edtAccount = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* Email = nullptr;
    QLineEdit* TrapMailEdit = nullptr;
    QLineEdit* CCMailEdit = nullptr;
    QPushButton* BitBtn1 = nullptr;   // "Set"
    QPushButton* BitBtn2 = nullptr;   // "Close"
    QPushButton* Button1 = nullptr;   // "Mail Test"
    void FormCreate();
    void BitBtn1Click();
    void Button1Click();

private:
    TmainForm& main_;
};

// A message of the trap mail dialogs (one "Yes" button).
void ShowMailMessage(QWidget* owner, const std::string& text);

} // namespace netmgr
