#pragma once
// The trap mail dialogs: the SMTP settings with a test mail, the alarm rules and times. Both work on
// the trap mail service and the resource folder that holds Mail.ini and TrapMailList.ini (its text
// ends with the separator).
#include "TrapMail.h"

#include <plat/Form.h>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace netmgr {

class TrapMailService;

// Reads TrapMailList.ini of the resource folder into the service again; a file that cannot be read
// is said in a message box.
void ReadTrapMailListOrSay(TrapMailService& service, const std::string& resourcePath);

// "Trap Mail SMTP Setting ": Mail.ini's nine settings; "Set" saves them and the service sends with
// them from now on, "Mail Test" sends the pending body with a test closing line.
class TSMTPSettingForm : public plat::Form {
    Q_OBJECT
public:
    TSMTPSettingForm(QWidget* owner, TrapMailService& service, std::string resourcePath);
    QLineEdit* SMTPServer = nullptr;
    QLineEdit* SMTPPort = nullptr;
    QComboBox* cboAuthType = nullptr;
    QLineEdit* edtAccount = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* Email = nullptr;
    QLineEdit* TrapMailEdit = nullptr;
    QLineEdit* CCMailEdit = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Set"
    QPushButton* BitBtn2 = nullptr; // "Close"
    QPushButton* Button1 = nullptr; // "Mail Test"
    void FormCreate();
    void BitBtn1Click();
    void Button1Click();

private:
    TrapMailService& service_;
    std::string resourcePath_;
};

// "Trap Mail Setting ": the alarm rules, the interval and the daily times; "OK" writes
// TrapMailList.ini and the service reads it again.
class TTrapMailSetingForm : public plat::Form {
    Q_OBJECT
public:
    TTrapMailSetingForm(QWidget* owner, TrapMailService& service, std::string resourcePath);
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* IPEdit = nullptr;
    QComboBox* AlarmCBox = nullptr;
    QLineEdit* AlarmMsgEdit = nullptr;
    QPushButton* Button1 = nullptr; // "Add"
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Button2 = nullptr; // "Remove"
    QLineEdit* OIDEdit = nullptr;
    QLineEdit* IPAddEdit2 = nullptr;
    QLineEdit* AlarmMsgEdit2 = nullptr;
    QPushButton* Button3 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QPushButton* Button4 = nullptr;
    QCheckBox* AlarmItervalCB = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* AlarmScheduleCB = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* AddBtn = nullptr;
    QTreeWidget* ListView3 = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Cancel"
    void FormCreate();
    void Button1Click();
    void Button3Click();
    void AddBtnClick();
    void BitBtn1Click();
    static bool IsValidIPAddress(const std::string& text) { return trapmail::isValidIPAddress(text); }

private:
    void Message(const std::string& text, QWidget* focus = nullptr, const char* caption = "Confirm");
    void ScheduleTicked(bool on);
    TrapMailService& service_;
    std::string resourcePath_;
};

// A message of the trap mail dialogs (one "Yes" button).
void ShowMailMessage(QWidget* owner, const std::string& text, const char* caption = "Confirm");

} // namespace netmgr
