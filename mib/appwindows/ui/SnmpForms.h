#pragma once
// The MIB compiler's SNMP set-up dialogs: "SNMP Configuration" (version, port, time-out, retries,
// communities and SNMPv3 users; stored, made the default settings of every later request and
// tried at once against the agent), "Browse Parameters" (agent address and communities with their
// histories), and the small "Add Table Entry" and "Confirm" forms.
#include "ConfigFormHost.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/snmptools/snmpreq/CvSNMPRequest.h>
#include <plat/Form.h>

#include <QElapsedTimer>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace mibprogress {
class TRpnButton;
}
namespace plat {
class StatusBar;
}

namespace appwindows {

class TConfigForm : public plat::Form {
    Q_OBJECT
public:
    enum Contact { Idle = 0, Running = 1, Failed = 2 };

    // `owner`: the window the dialog is centred on; `main`: the main window it reads and fills.
    TConfigForm(QWidget* owner, ConfigFormHost& main);
    ~TConfigForm() override;

    QGroupBox* RG_SNMPProtoclVersion = nullptr;
    QRadioButton* Version[3] = {};
    QLineEdit* ED_IP = nullptr;
    QComboBox* CB_RComm = nullptr;
    QComboBox* CB_WComm = nullptr;
    QLineEdit* ED_Port = nullptr;
    QLineEdit* ED_TimeOut = nullptr;
    QLineEdit* ED_Retries = nullptr;
    QComboBox* CB_UserName = nullptr;
    QLineEdit* ED_AuthPassword = nullptr;
    QComboBox* CB_AuthProtocol = nullptr;
    QLineEdit* ED_PrivPassword = nullptr;
    QComboBox* CB_PrivProtocol = nullptr;
    QComboBox* CB_SecurityLevel = nullptr;
    QLineEdit* ED_ContextID = nullptr;
    QComboBox* CB_ContextName = nullptr;
    QLineEdit* ED_Version = nullptr;
    QPushButton* BT_Set = nullptr;
    QPushButton* BT_Exit = nullptr;
    QPushButton* BT_Delete = nullptr;
    QPushButton* BT_Add = nullptr;
    QPushButton* BT_Edit = nullptr;
    plat::StatusBar* StatusBar1 = nullptr;

    int versionIndex() const;
    void SetVersionIndex(int index);
    int contactState() const { return contactState_; }

    void SetClick();    // OK
    void ExitClick();   // Cancel
    void DeleteClick(); // Delete User
    void UserChosen();  // a user picked from the list
    void UserEntered(); // Enter in the user name

private:
    void FormShow();
    void EnablingRules();
    void AuthProtocolChange();
    void PrivProtocolChange();
    void LoadUser(const std::string& name);
    void SaveUser(const std::string& name);
    void ShowConfigStatus(int panel, const std::string& text);
    // The typing checks: a refused change goes back to the text before it.
    void CheckNumber(QLineEdit* edit, bool port);
    void CheckAddress();
    void OnContactReply(const cvsnmp::CvSNMPError& error);
    void CloseDialog(plat::CloseAction& action);

    ConfigFormHost& main_;
    int contactState_ = Idle;
    bool closing_ = false;
    std::unique_ptr<cvsnmp::CvSNMPRequest> contact_;
    std::string address_;
    QElapsedTimer clock_;
    std::string lastPort_, lastTimeOut_, lastRetries_, lastIp_;
    friend struct ConfigReply;
};

// "Browse Parameters": the agent address and the two communities with their histories. OK writes
// them into the owner's agent fields (address, read and write community) and the histories.
class TSet_SNMP_Params : public plat::Form {
    Q_OBJECT
public:
    struct AgentEdits {
        QLineEdit* address = nullptr;
        QLineEdit* readCommunity = nullptr;
        QLineEdit* writeCommunity = nullptr;
    };
    // `limits`: how many entries the histories show (the MIB browser shows nine).
    TSet_SNMP_Params(QWidget* owner, AgentEdits edits, appwindows::HistoryLimits limits = {});

    QComboBox* CB_Agent_IP = nullptr;
    QComboBox* CB_Read_Comm_Str = nullptr;
    QComboBox* CB_Write_Comm_Str = nullptr;
    mibprogress::TRpnButton* Set_RpnButton = nullptr;
    mibprogress::TRpnButton* Cancel_RpnButton = nullptr;

    void OkClick();

private:
    AgentEdits edits_;
    appwindows::HistoryLimits limits_;
};

// The compiler's empty "Add Table Entry" form.
class TAddTable : public plat::Form {
    Q_OBJECT
public:
    explicit TAddTable(QWidget* owner, const std::string& tableName = {});
};

// "Confirm": Overwrite (1), Ignore (5) or Stop (7).
class TForm_Message : public plat::Form {
    Q_OBJECT
public:
    explicit TForm_Message(QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
};

} // namespace appwindows
