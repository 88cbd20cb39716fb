#pragma once
// A request joined to its window: reports of its completions into a memo, status bar or status
// panel (else a message box), a list view of its rows, and controls bound to variables or to parts
// of their values (byte ranges, single bits). Also the widget forms of the option-list selection
// and of the check of a value typed for a Set.
//
// Control kinds: QLabel (label and static text), QCheckBox, QComboBox, a QGroupBox of
// QRadioButtons (radio group, entries in creation order), QLineEdit (edit). Report controls:
// QPlainTextEdit (memo), plat::StatusBar, plat::StatusPanel.
#include <mib/snmptools/snmpreq/CvSNMPRequest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QWidget;

namespace plat {
class ListView;
class ListItem;
} // namespace plat

namespace cvsnmp {

// Selects the combo box entry (in the list's order) whose label, else whose value, is `text`.
void SelectOptionInComboBox(const CvOptionList& list, QComboBox* combo, const std::string& text);
void SelectOptionInRadioGroup(const CvOptionList& list, QGroupBox* group, const std::string& text);

// ConvertSetValue with its message shown in a message box.
bool ConvertSetValue(std::string& holder, const std::string& value, int syntax);

class CvSNMPRequest2Controls {
public:
    explicit CvSNMPRequest2Controls(QWidget* owner) : owner_(owner) {}
    virtual ~CvSNMPRequest2Controls() = default;
    CvSNMPRequest2Controls(const CvSNMPRequest2Controls&) = delete;
    CvSNMPRequest2Controls& operator=(const CvSNMPRequest2Controls&) = delete;

    virtual void PrepareView() {}
    virtual void Reserved1() {}
    virtual void ShowResult() = 0;
    virtual void CollectValues() {}
    virtual void ReportStatus(const CvSNMPError& error);
    virtual void ReportError(const CvSNMPError& error);
    virtual void PrepareRow() {}
    virtual void Reserved2() {}

    // One report line from the template of the request kind; nothing without a report control.
    void Report(const std::string& text);

    QWidget* owner() const { return owner_; }
    // A QPlainTextEdit, plat::StatusBar or plat::StatusPanel; null for message boxes.
    void setReportControl(QWidget* control) { report_ = control; }
    QWidget* reportControl() const { return report_; }

    CvSNMPRequest request;
    int requestKind = 0; // 0 Get, 1 Set

private:
    QWidget* owner_;
    QWidget* report_ = nullptr;
};

// Controls standing for one variable, or for a part of its value.
struct CvControlBinding {
    int item = 0;
    int offset = 0;     // where the part starts in the value's bytes
    int partSyntax = 0; // how the part is encoded
    CvOptionList* options = nullptr;
    std::vector<int> bits; // check boxes for single bits: one bit number per control
    std::vector<QWidget*> controls;
};

class CvSNMPRequest2Edits : public CvSNMPRequest2Controls {
public:
    explicit CvSNMPRequest2Edits(QWidget* owner);
    ~CvSNMPRequest2Edits() override;

    void PrepareView() override;
    void ShowResult() override;
    void CollectValues() override;
    void PrepareRow() override;
    // The list view's selection handler: the previous handler first, then the selected row into
    // the items and the bound controls.
    virtual void RowSelected(QObject* sender, plat::ListItem* item, bool selected);

    // Shows rows in the list view (its selection handler is chained).
    void attachListView(plat::ListView* view);
    plat::ListView* listView() const { return listView_; }
    void bind(CvControlBinding binding) { bindings_.push_back(std::move(binding)); }
    const std::vector<CvControlBinding>& bindings() const { return bindings_; }
    const CvEditConstraint& editConstraint() const { return *constraint_; }
    bool rowState() const { return rowState_; }

    void BuildColumns();
    void AddListRow();
    void ReadSelectedRow();
    void ShowInControls();
    void CollectFromControls();

private:
    void enableControls(bool on);

    plat::ListView* listView_ = nullptr;
    std::function<void(QObject*, plat::ListItem*, bool)> chained_;
    std::vector<CvControlBinding> bindings_;
    std::unique_ptr<CvEditConstraint> constraint_;
    bool rowState_ = false;
};

} // namespace cvsnmp
