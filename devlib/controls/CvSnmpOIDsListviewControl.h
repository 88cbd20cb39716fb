#pragma once
// A descriptor table shown in a report-style list view: mode 1 as name and value items, modes 2
// and 3 one item per table row of the walk. Selecting an item fills the row editors of the form,
// however the line became current (a click, the arrow keys, Home/End, PageUp/PageDown, type-ahead,
// the program), and a line chosen other than by a click calls the list's OnClick as the click's
// release does, so that what the form shows of its row follows it at once;
// Apply writes what the page's record holds (CvPageRecord): the selected line's fields, with those
// the user changed in the editors. In the table modes the row written is the chosen line's:
// without one nothing is sent and the refusal is reported as a failed Set, unless the control has
// CV_FLAG_OWN_INSTANCE (its form gives the index from editors of its own) and the entry is typed:
// no index editor is disabled and none open to typing still shows a line chosen before; an index
// editor the form hides or makes read-only gives the part the form put there. When the chosen line
// goes (unselected, or the list read again), the editors show again what they showed before it
// was chosen, and no field of it is written. A cell whose value was not read whole shows empty;
// its editors show it as unknown, with the reason, and give nothing until the user changes them.
// A read that empties a list with a selected item calls the list's OnClick once it is done, as a
// click beside the items would, so that what the form shows for a selection follows it.
#include "CvConstraint.h"
#include "CvRowEditors.h"
#include "CvSnmpOIDsControl.h"

#include <plat/ListView.h>

#include <QPointer>

class QTimer;

#include <memory>
#include <string>
#include <vector>

namespace devlib {

class CvSnmpOIDsListviewControl : public CvSnmpOIDsVisualControl {
public:
    CvSnmpOIDsListviewControl(QObject* owner, plat::Form* form);
    ~CvSnmpOIDsListviewControl() override;

    void Attach(plat::ListView* list, OidDescriptor* table, int mode, uint32_t maxRows);
    // See CvRowEditors::Attach for `further` and `panelEdits`.
    void AttachEditor(int row, QWidget* control, const std::vector<QWidget*>& further = {}, int panelEdits = 0);
    // `visible`: one byte per editor (null: leave them as they are).
    void SetEditorState(int row, uint32_t firstBit, const std::vector<uint8_t>* visible = nullptr);
    void AddRowConstraint(int row, int length, double minimum, double maximum, bool exact);
    void EnableEditors(bool enable);
    // The form put into the row's editors a value it shows itself (a cell of a line it keeps, an
    // editor it emptied): what the user entered there before is no entry any more.
    void EditorsShownByForm(int row) { editors_.NoteShownByForm(row); }
    void ListSelectItem(QObject* sender, plat::ListItem* item, bool selected);
    void SetCaptions(const std::string& name, const std::string& value);

    void CollectValues() override;
    void OnValuesReceived(OidDescriptor* table) override;
    void OnRowReceived(OidDescriptor* table) override;
    bool CanRefresh() override;
    bool CanApply() override;
    bool IsRowLimitReached(uint32_t maximum, OidDescriptor* table, int indexCount) override;
    void AfterResult(const CvSnmpError& result) override;

    // Whether an index the user typed over the chosen line names another row than that line: the
    // values its read gave are then none of that row's.
    bool IndexTypedOverLine() const;
    // What the page's index editors say of the row it would write without a chosen line.
    std::vector<CvIndexEditorFacts> IndexEditorFacts() const;

    plat::ListView* List() const { return list_; }
    const CvRowEditors& RowEditors() const { return editors_; }
    CvEditConstraint& Rules() { return *rules_; }

protected:
    bool ChoosesRows() const override;
    void TakeHeldRows() override;
    void OnValueGiven(int row) override { editors_.TakeAgain(row); }
    void OnWritten() override;
    CvRowEditors* BoundEditors() override { return &editors_; }

private:
    // Whether the row is one of the leading rows that make up a line's index.
    bool isIndexRow(int row) const;
    // Gives the record what the user entered into the row's editors (or the rule the entry
    // breaks); false when the user entered nothing there.
    // With `standing`, an entry given before counts too (see CvRowEditors::EntryOf).
    bool collectEntry(int row, bool standing = false);
    // A typed entry's editors left clear (a port map or a state box with none ticked, an empty
    // edit of a row that takes an empty string): held as the new row's value, worked out from its
    // index (false when the row's editors are no such editors, or not clear, or the index names a
    // listed line).
    bool newRowLeftClear(int row);
    // Whether the index the page's record holds is that of a listed line.
    bool namesListedLine() const;
    void buildColumns();
    // The field of row `row` that item shows (its line's, or in mode 1 the page's).
    const CvField& cellField(const plat::ListItem* item, int row) const;
    // The chosen line is gone: the editors show the form's entry again.
    void endChoice();
    // The user names another row than the one the editors' other entries were for: they let go
    // of those values (the rows `lets` says), showing clear what starts from nothing (boxes and
    // edits) and unknown what does not (a choice).
    void letGoOfOtherRows(const std::function<bool(int)>& lets);
    // A line chosen other than by a mouse press: the form's click handler follows it.
    void followChoice();

    void notifySelectionLost();

    // The lines of a walk that asks for each next row itself go into the list a few times a
    // second, the first at once: a list view lays out all its lines each time it takes some, so
    // taken one by one a long walk would cost more with every line. Each keeps its cells.
    std::vector<plat::NewListItem> heldLines_;
    std::vector<std::vector<CvField>> heldCells_;
    QTimer* intake_ = nullptr;

    plat::SelectItemEvent savedSelect_;
    bool selectionLost_ = false;
    QPointer<QObject> press_; // tells a mouse press on the lines
    bool following_ = false;  // in the click handler followChoice calls
    plat::ListView* list_ = nullptr;
    CvRowEditors editors_;
    CvEditConstraint* rules_;
    std::string nameCaption_ = "Name";
    std::string valueCaption_ = "Value";
};

} // namespace devlib
