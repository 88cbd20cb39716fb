#pragma once
// The browser's "Add Table Entry" dialog: one field per column of the selected table (a choice
// box for an enumerated column), one per index that is not a column, and Add, which sends one
// SNMPv1 Set of the enabled writable columns at the instance the index fields make, over a
// session of the dialog's own. Its answer is shown in a message box; the dialog stays open.
#include <devlib/core/CvSnmpControl.h>
#include <mib/browser/core/AddTableRows.h>
#include <plat/Form.h>
#include <plat/db/Database.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace maskell {

// Where the browser's send failures go while a query window is open (its status line); without
// one, or when the sink answers false, they are shown in a message box.
using SendErrorSink = std::function<bool(const std::string& text)>;
void SetSendErrorSink(SendErrorSink sink); // an empty sink: none
void ShowSnmpSendError(int32_t code);

// Field tags of the index edits.
inline constexpr int kIntegerIndexTag = 999;
inline constexpr int kIndexNameTag = 65535;

class TAddTable : public plat::Form {
    Q_OBJECT
public:
    // The agent fields of the main window at the time of a request.
    struct AgentFields {
        std::string address, readCommunity, writeCommunity;
    };

    // `module`: the caption of the active tree window; `tableName`: its selected node.
    TAddTable(QWidget* owner, const std::string& tableName, const std::string& module, plat::db::Database db,
              std::function<AgentFields()> agent);
    ~TAddTable() override;

    struct InputField {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;  // an edit, or
        QComboBox* combo = nullptr; // a choice box
        int tag = 0;                // the row, or one of the index tags
        QWidget* widget() const;
    };
    // The input fields in creation order.
    const std::vector<InputField>& fields() const { return fields_; }
    const AddTableModel& model() const { return model_; }
    const std::vector<devlib::OidDescriptor>& RowTable() const { return rowTable_; }
    // The instance suffix of the last press of Add.
    const std::string& InstanceSuffix() const { return suffix_; }

    QPushButton* AddButton = nullptr;
    std::string TableName;

    // The Add button's handler.
    void Add_TableEntry();

private:
    void FormCreate();
    void BuildRowTable();
    void AddField(const std::string& caption, bool index, int top, int tag, const std::string& hint, bool enabled,
                  const ValueList* list);
    void AddTableEntryReply(const devlib::CvSnmpError& result);
    const InputField* FieldOfTag(int tag) const;
    std::unique_ptr<devlib::CvSnmpControl> NewSession();

    plat::db::Database db_;
    std::function<AgentFields()> agent_;
    AddTableModel model_;
    std::vector<std::string> fullOids_;                 // the rows' OIDs with the instance suffix
    std::vector<std::vector<devlib::OidLabel>> labels_; // label tables of the value lists
    std::vector<devlib::OidDescriptor> rowTable_;       // ended by a row without OID
    std::vector<InputField> fields_;
    std::string suffix_;
    // The first session holds the rows' value texts; every press adds one. All live until the
    // dialog goes, the first last.
    std::vector<std::unique_ptr<devlib::CvSnmpControl>> sessions_;
};

} // namespace maskell
