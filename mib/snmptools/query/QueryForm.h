#pragma once
// The query window ("Browser Result"): the objects below one MIB node queried on the agent, in
// Info (one row per variable: name, OID, syntax, access, value) or Table View (one row per table
// row, one column per table column, the index columns marked). It repeats the query on a poll
// timer, saves or prints the list as tab-separated text, and opens the set dialogs (SetForms.h)
// for the selected row. Requests go through an SnmpQueryAgent, so the MIB compiler and the MIB
// browser run the same window on their own SNMP layers.
#include "QueryAgent.h"
#include "QueryContext.h"
#include "QueryTable.h"
#include "SetFormHost.h"

#include <plat/Color.h>
#include <plat/Form.h>
#include <plat/db/Database.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTimer;
namespace mibprogress {
class TRpnButton;
}
namespace plat {
class ListView;
class StatusBar;
class ImageList;
class UpDown;
struct NewListItem;
} // namespace plat

namespace snmpquery {

class Tbrowser_form : public plat::Form, public snmpquery::SetFormHost {
    Q_OBJECT
public:
    enum State { Done = 0, Busy = 1, Failed = 2, Interrupted = 3 };

    // viewFlag 1: Table View; 0: Info.
    Tbrowser_form(QWidget* owner, int viewFlag, QueryContext context);
    ~Tbrowser_form() override;

    // ---- controls ----
    QLineEdit* Node_name = nullptr;
    QLineEdit* Agent_IP = nullptr;
    QLineEdit* Time_Out = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;      // poll interval in seconds
    plat::UpDown* UpDown1 = nullptr; // the poll interval's, the time-out's
    plat::UpDown* UpDown2 = nullptr;
    QLineEdit* Read_Comm_Str = nullptr;
    QLineEdit* Write_Comm_Str = nullptr;
    plat::ListView* ListView1 = nullptr;
    plat::StatusBar* StatusBar = nullptr;
    mibprogress::TRpnButton* RpnButton_Query = nullptr;
    mibprogress::TRpnButton* RpnButton_Set = nullptr;
    mibprogress::TRpnButton* RpnButton_Add = nullptr;
    mibprogress::TRpnButton* RpnButton_Stop = nullptr;
    mibprogress::TRpnButton* RB_Close = nullptr;
    QAction* ButtonSave = nullptr;
    QAction* ButtonPrint = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Set1 = nullptr;
    QAction* AddNewEntry = nullptr;
    QTimer* Timer1 = nullptr;

    int viewFlag() const { return viewFlag_; }
    int queryState() const { return state_; }
    const snmpquery::QueryTable& table() const { return table_; }
    // How many queries were started (polls included).
    int queriesSent() const { return queriesSent_; }

    void ShowStatus(int panel, const std::string& text) override;
    // Told every message text as it is shown.
    std::function<void(const std::string& text)> OnStatus;
    std::string status(int panel) const;
    void SendQuery();
    // 1 when the agent address is given (the texts are then stored), else 0. The window takes the
    // program's settings as saved last first.
    int CheckParameters(int mode);
    // Shows the settings the next request uses: the agent address and communities as saved last,
    // the SNMP layer's version and port. Run at every save of them, whichever window saved.
    void TakeSettings();

    // ---- commands ----
    void QueryClick();
    void StopClick();
    void SetAction();     // Set button and double click
    void Set1Click();     // one object (Info)
    void SetTableClick(); // a table row (Table View)
    void AddNewEntryClick();
    void PollClick(); // "Poll every " toggled
    void UpDown1Changing(int value);
    void ButtonSaveClick();
    void ButtonPrintClick();
    // The rows as the report writes them (Table View rows end with the instance).
    std::string FillReportText() const;

    // ---- for the set dialogs ----
    snmpquery::QuerySettings Settings() const override;
    std::unique_ptr<snmpquery::SnmpQueryAgent> NewAgent() const override;
    const QueryContext& context() const override { return ctx_; }
    // The SNMP version of the window's requests (0 v1, 1 v2c, 3 v3).
    int agentVersion() const override { return agent_ ? agent_->version() : 0; }
    // How long a reply to a request sent with these settings may take at most, in ms.
    int ReplyWaitMs(const snmpquery::QuerySettings& sent) const override;
    // The cell texts of the selected row (column 0 is the caption), empty when none.
    std::vector<std::string> SelectedCells() const override;
    std::vector<snmpquery::QueryVar> SelectedRecord() const override;
    void SetWriteCommunity(const QString& text) override;

private:
    void BuildControls();
    void FormCreate();
    void BuildColumns();
    void OnQueryReply(snmpquery::QueryReply reply);
    // Puts an Info row with the rows the list takes in next (ShowRows) and keeps its record.
    void ShowValue(snmpquery::QueryVar& v);
    // The text of a value's cell; a value its cell cannot show becomes unknown in the record.
    std::string CellText(snmpquery::QueryVar& v, bool table);
    // Keeps an object whose value the agent answered in a form it cannot be shown in, once.
    void NoteUnknown(const snmpquery::QueryVar& v);
    void EnableCommands(bool on);
    // Lists the rows received since the list last took some in.
    void ShowRows();
    void FitColumns();
    bool IsSelectedWritable() const;
    void SelectionChanged();
    std::vector<snmpquery::QueryVar> Variables() const;
    void CloseWindow(plat::CloseAction& action);

    QueryContext ctx_;
    int viewFlag_;
    snmpquery::QueryTable table_;
    std::unique_ptr<snmpquery::SnmpQueryAgent> agent_;
    int state_ = Done;
    int replyWaitMs_ = 0; // of the query in flight
    bool stopRequested_ = false;
    bool closing_ = false;
    int queriesSent_ = 0;
    std::string statusText_;       // the single status text
    QTimer* paintTimer_ = nullptr; // shows the rows of a running query a few times a second
    bool paintRows_ = false;       // a query runs: rows that come are shown by the paint timer
    std::vector<plat::NewListItem> pendingRows_;
    std::uint64_t lastIntake_ = 0; // when the list last took in rows (tick count, ms)
    // Keeps a row's record: its variables' values move in.
    void KeepRecord(std::vector<snmpquery::QueryVar>& record);
    // The record of every row received on this query, listed or held for the next paint, in list
    // order: what each cell holds and where it came from. The set dialogs write from it. A row's
    // record is kept packed in one string (KeepRecord, SelectedRecord), its entries named by their
    // place in recordEntries_: a long table keeps a few dozen octets a row, not a copy of the
    // entries in every row (the memory a row keeps is what a walk's cost per row grows with).
    std::vector<std::string> records_;
    // The entries the records of this query name, each once.
    std::vector<snmpquery::QueryEntry> recordEntries_;
    // The objects of this query whose values the agent answered in a form they cannot be shown in.
    std::vector<snmpquery::QueryVar> unknownAnswers_;
    // Texts measured for the column widths (pixels), in the font named by textWidthsFont_: a
    // text listed again, on this query or a later one, is not measured again.
    std::unordered_map<std::string, int> textWidths_;
    std::string textWidthsFont_;
    plat::ImageList* ImageList1 = nullptr;
};

} // namespace snmpquery
