#pragma once
// "Discover": sweeps an address range, or a broadcast address, by ICMP echo or by SNMP with the
// dialog's own echo control and SNMP session, lists every answering device with its description,
// writes its progress into the memo (and into discover_message.log while "Log On" is checked) and
// keeps the devices found, which Save puts into the domain tree under their subnet and company
// domains. The engine's repolling is off while the dialog is open.
#include "DiscoverEngine.h"

#include <devlib/core/CvSnmpControl.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <plat/Form.h>

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QVBoxLayout;

namespace devlib {
class CvEditConstraint;
}

namespace plat {
class ListView;
class StatusBar;
class TreeNode;
class TreeView;
} // namespace plat

namespace netmgr::discovery {

class PingControl;

// The memo keeps at most this many lines before an insertion (so 201 after it).
constexpr int kMemoLines = 200;
// A range run pauses once more than these requests are out, until all have timed out.
constexpr int kEchoBatch = 50;
constexpr int kGetBatch = 10;
inline constexpr const char* kDiscoverLog = "..\\var\\log\\discover_message.log";

// What the Discover dialog needs of the main window.
class DiscoverDialogHost {
public:
    virtual ~DiscoverDialogHost() = default;
    // The dialog's owner.
    virtual QWidget* Window() = 0;
    // The domain tree (null before the tree pane exists) and the list pane's list (null while
    // there is no list pane).
    virtual plat::TreeView* DomainTree() const = 0;
    virtual plat::ListView* ListPaneList() const = 0;
    // Has the tree pane show the node in the list pane.
    virtual void RefreshNodeItem(plat::TreeNode* node) = 0;
};

class TForm_AutoDiscover : public plat::Form {
    Q_OBJECT
public:
    TForm_AutoDiscover(TF_DiscoverEngine& engine, DiscoverDialogHost& main);
    ~TForm_AutoDiscover() override;

    // Event handlers.
    void FormCreate();
    void FormClose();
    void BT_PingClick();
    void BT_StopClick();
    void BT_ExitClick();
    void BT_SaveClick(QPushButton* button);
    void RB_UnicastClick();
    void RB_BroadcastClick();
    void RB_SNMPClick();
    void RB_AllClick();
    void ED_a1Change(QLineEdit* edit);
    void ED_EnterpriseIDChange();
    void ListView1ColumnClick(int column);
    void Timer1Timer();
    void Clear1Click();
    void LogOn1Click();
    void LogOff1Click();
    void N2Click();

    // Operations.
    void SnmpRangeSearch(uint32_t from, uint32_t to);
    void OnEchoResult(int code, const std::string& address);
    // An answer whose values are not the objects asked, or not of their rows' types, gets a memo
    // line and is not taken (RefusedSystemAnswer).
    bool Refused(const devlib::CvSnmpError& result, const devlib::OidDescriptor* table);
    void OnBroadcastSnmpAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table);
    void OnRangeSnmpAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table);
    void AddEchoRow(const std::string& address);
    void AddSnmpRow(const devlib::OidDescriptor* table, int descrRow, const std::string& address);
    // Adds a row unless one holds the address already.
    void AddRow(const std::string& address, const std::string& description);
    bool IsListed(const std::string& address) const;
    std::string FindRequestAddress(uint32_t requestId) const;
    void FreeRequestRecords();
    void WriteDiscoverLog(const std::string& text);
    void EnterBroadcastMode();
    void LeaveBroadcastMode();
    void EnableRangeControls(bool on);

    // Saving into the tree.
    void InsertFoundDevices();
    void BuildDeviceNode(const DataList& record);
    void InsertDeviceNode(std::unique_ptr<netmgr::CNode> device);
    void ReadCompanyTable();
    std::string FindCompanyName(const std::string& sysObjectID) const;
    int FindCompanyID(const std::string& sysObjectID) const;

    // The memo's lines, newest first.
    std::vector<std::string> MemoLines() const;
    bool LogOn() const;
    PingControl& Echo() { return *EchoControl; }
    devlib::CvSnmpControl& Snmp() { return *SnmpControl; }

    QLineEdit* ED_a1 = nullptr;
    QLineEdit* ED_a2 = nullptr;
    QLineEdit* ED_a3 = nullptr;
    QLineEdit* ED_a4 = nullptr;
    QLineEdit* ED_b1 = nullptr;
    QLineEdit* ED_b2 = nullptr;
    QLineEdit* ED_b3 = nullptr;
    QLineEdit* ED_b4 = nullptr;
    QLineEdit* ED_SRead = nullptr;
    QLineEdit* ED_SWrite = nullptr;
    QLineEdit* ED_Timeout = nullptr;
    QRadioButton* RB_Unicast = nullptr;
    QRadioButton* RB_Broadcast = nullptr;
    QRadioButton* RB_SNMP = nullptr;
    QRadioButton* RB_Ping = nullptr;
    QRadioButton* RB_All = nullptr;
    QRadioButton* RB_Select = nullptr;
    QLineEdit* ED_EnterpriseID = nullptr;
    QPushButton* BT_Ping = nullptr;
    QPushButton* BT_Stop = nullptr;
    QPushButton* BT_Save = nullptr;
    QPushButton* BT_Close = nullptr;
    QPushButton* BT_Exit = nullptr;
    QLabel* ST_Count = nullptr;
    plat::ListView* ListView1 = nullptr;
    QPlainTextEdit* Memo_info = nullptr;
    QAction* LogOn1 = nullptr;
    QAction* LogOff1 = nullptr;
    plat::StatusBar* StatusBar1 = nullptr;
    QLineEdit* ED_Temp = nullptr;
    QLineEdit* ED_TIP = nullptr;
    QLineEdit* ED_FIP = nullptr;
    QLineEdit* ED_Data = nullptr;
    QLineEdit* ED_Wait = nullptr;
    QCheckBox* CB_Auto = nullptr;
    QTimer* Timer1 = nullptr;

    uint8_t Running = 0;
    std::string LastMessage;
    std::list<ASNMPList> PendingDeadlines;
    std::unique_ptr<std::vector<DataList>> FoundRecords;
    std::vector<plat::TreeNode*> TopDomains;
    std::unique_ptr<std::list<ASNMPExList>> RequestAddresses;
    int FoundCount = 0;
    int Outstanding = 0;
    uint8_t SavedRepolling = 0;
    uint8_t BroadcastMode = 0;
    std::string EnterpriseFilter = "0";

private:
    // A line on top of the memo; `logged` lines go to the log too while "Log On" is checked.
    void Message(const std::string& text, bool logged);
    // Puts the lines the memo window does not show yet on top of it.
    void ShowMemo();
    // Holds the memo window's new lines back while a range loop sends: nothing is drawn until it
    // yields, to wait for a batch (Drain) or at its end, and the lines then go in together.
    class MemoHold;
    class EchoEnds;
    // Sends one echo to the address; false when the control could not send it.
    bool SendEcho(const std::string& address);
    // The memo names what a control could not send, once per run.
    void SendFailed(const std::string& why);
    // The steps after a request of the run has ended.
    void RequestEnded();
    void RequestTimedOut();
    // Under "Select Device": an answer of another sysObjectID (`system`: its system group rows).
    bool OtherObjectID(const devlib::OidDescriptor* system) const;
    // An agent's answer: counted, listed, kept.
    void SnmpDeviceFound(const devlib::OidDescriptor* system, const std::string& address, uint32_t ip);
    // Sends one range Get of the table to the address and keeps its bookkeeping; false when the
    // control could not send it.
    bool SendRangeGet(const std::string& address, devlib::OidDescriptor* table);
    // An answer has come or the time-out has passed: the request's entries of `RequestAddresses`
    // and `PendingDeadlines` go. Returns its address, "0" for a request not in the list.
    std::string EndRequest(uint32_t requestId);
    // Processes messages until nothing of the batch is out; false when the run was stopped.
    bool Drain();
    // The steps of the constructor: the request tables, the address inputs, the option groups, the
    // result list with the buttons, the status bar with the hidden state, the controls' handlers.
    void SetUpTables();
    void BuildAddressInputs(QVBoxLayout* left);
    void BuildSearchOptions(QVBoxLayout* left);
    void BuildListAndButtons(QHBoxLayout* body, QVBoxLayout* left);
    void BuildStatusAndHiddenState(QVBoxLayout* outer);
    void ConnectControls();
    void ResetList();
    void BroadcastRun();
    void IcmpRangeRun(uint32_t from, uint32_t to);
    // The input checks of Start; false after a message.
    bool CheckInputs();
    // A found device: counted, the memo line, the row; a record kept when the tree has nodes.
    void DeviceFound(const std::string& address);
    bool KeepRecords() const;
    void AddRecord(DataList record);
    void SetOctet(QLineEdit* edit, const char* text);
    QLineEdit* Octets(int i) const;
    plat::TreeView* Tree() const;

    TF_DiscoverEngine& engine_;
    DiscoverDialogHost& main_;
    std::unique_ptr<PingControl> EchoControl;
    std::unique_ptr<devlib::CvSnmpControl> SnmpControl;
    std::unique_ptr<devlib::CvEditConstraint> Constraint;
    netmgr::CCompanyChain companies_;
    devlib::OidDescriptor broadcastTable_[9];
    devlib::OidDescriptor rangeTable_[8];
    // The range table without its last row, asked of an agent that serves no sysServices.
    devlib::OidDescriptor rangeWithoutServicesTable_[7];
    std::vector<std::string> savedTexts_;
    // Broadcast mode: the addresses listed by an echo reply that no agent's answer has replaced.
    std::set<std::string> echoListed_;
    std::vector<std::string> memo_;
    // While a range loop sends, its lines wait for it to yield (ShowMemo); how many wait, and how
    // many lines the memo window shows.
    bool memoHeld_ = false;
    int memoUnshown_ = 0;
    int memoShown_ = 0;
    bool freeing_ = false;
    bool correcting_ = false;
    bool sendErrorShown_ = false;
    bool endedSinceSend_ = true;
    bool repollingRestored_ = false;
    int timeoutMs_ = 1000;
};

} // namespace netmgr::discovery
