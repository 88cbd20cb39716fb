#pragma once
// The query window's set dialogs: "Set Value" writes one object's instance, "Set Table" writes
// the columns of a listed table row and "Add Table Entry" creates a row from typed index values.
// Each sends one Set through the window's SNMP layer with the communities the window shows,
// refuses to close while it waits (never longer than a reply can take), and writes "Set OK" or
// the error text into the window's status bar, then closes.
#include "QueryAgent.h"
#include "SetFormHost.h"

#include <plat/Form.h>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QElapsedTimer;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
namespace mibprogress {
class TRpnButton;
}

namespace snmpquery {

class TSet_Form : public plat::Form {
    Q_OBJECT
public:
    // `owner`: the window the dialog belongs to; `query`: the query window it sets for.
    TSet_Form(QWidget* owner, snmpquery::SetFormHost& query);
    ~TSet_Form() override;

    QLineEdit* Edit1 = nullptr;     // agent address
    QLineEdit* Edit7 = nullptr;     // object name
    QLineEdit* Edit2 = nullptr;     // OID of the instance
    QLineEdit* Edit3 = nullptr;     // syntax text
    QGroupBox* GroupBox6 = nullptr; // the communities
    QLineEdit* ED_Read_Comm_Str = nullptr;
    QLineEdit* ED_Write_Comm_Str = nullptr;
    QComboBox* ComboBox1 = nullptr;                // the value to set
    mibprogress::TRpnButton* RpnButton1 = nullptr; // Set
    mibprogress::TRpnButton* RpnButton2 = nullptr; // Cancel

    // The object to set: its entry with the instance's OID, and the value sent.
    snmpquery::QueryVar Row;

    // Fills the dialog with the object and the record of its value, `shown` being the text its
    // cell shows: the value field shows that text, or nothing (with the reason as its hint) for an
    // unknown value. Set sends the record's value while the field still shows what it was filled
    // with, else the text typed.
    void Fill(const snmpquery::QueryVar& record, const std::string& shown);
    void SetClick();
    bool busy() const;

private:
    void OnSetReply(const snmpquery::QueryReply& reply);

    snmpquery::SetFormHost& query_;
    snmpquery::QueryVar record_; // what the value field was filled from
    std::string shown_;          // and the text it showed then
    std::unique_ptr<snmpquery::SnmpQueryAgent> agent_;
    qint64 sentAt_ = -1;
    int replyWaitMs_ = 0; // of the request in flight
    std::unique_ptr<QElapsedTimer> clock_;
};

class TSet_Table : public plat::Form {
    Q_OBJECT
public:
    // Add mode ("Add Table Entry").
    TSet_Table(QWidget* owner, snmpquery::SetFormHost& query, int indexCount,
               const std::vector<snmpquery::QueryEntry>& table);
    // Set mode ("Set Table") for the row with `instance`; the fields are filled from the record of
    // the query window's selected row.
    TSet_Table(QWidget* owner, snmpquery::SetFormHost& query, int indexCount, bool writable,
               const std::string& instance, const std::vector<snmpquery::QueryEntry>& table);
    ~TSet_Table() override;

    int mode() const { return mode_; } // 0 Set, 1 Add
    // Per column: its edit or combo box (one of them), check box and label, by column number.
    QLineEdit* edit(int column) const;
    QComboBox* combo(int column) const;
    QCheckBox* check(int column) const;
    QLabel* label(int column) const;
    mibprogress::TRpnButton* FirstButton = nullptr;  // "Set All" / "Add All"
    mibprogress::TRpnButton* SecondButton = nullptr; // "Set Checked" / "Add Checked"

    void SetAllClick();
    void SetCheckedClick();
    void AddAllClick();
    void AddCheckedClick();
    bool busy() const;

private:
    void FormCreate();
    bool HasEmptyCheckedField() const;
    bool CollectValues();
    void SendSet();
    void SendAdd();
    void Send(snmpquery::ItemKind kind, int keyCount);
    void OnSetReply(const snmpquery::QueryReply& reply);
    void SetBusy(bool on);

    struct Column {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QComboBox* combo = nullptr;
        QCheckBox* check = nullptr;
        // What the field was filled from and what it showed then (the text of an edit, the item
        // of a list).
        snmpquery::QueryVar record;
        std::string shown;
    };

    snmpquery::SetFormHost& query_;
    int mode_;
    int indexCount_;
    bool buttonsEnabled_;
    std::vector<snmpquery::QueryVar> rows_;
    std::vector<Column> columns_;
    // The fields the last Set left out, unknown and not typed into: named with its reply.
    std::vector<snmpquery::QueryVar> withheld_;
    std::unique_ptr<snmpquery::SnmpQueryAgent> agent_;
    qint64 sentAt_ = -1;
    int replyWaitMs_ = 0; // of the request in flight
    std::unique_ptr<QElapsedTimer> clock_;
};

} // namespace snmpquery
