#pragma once
// A descriptor table shown in a report-style list view: mode 1 as name and value items, modes 2
// and 3 one item per table row of the walk. Selecting an item fills the row editors of the form;
// Apply takes the editors and the selected item's key cells back into the rows and writes them.
// In the table modes the row written is the selected item's: without one nothing is sent and the
// refusal is reported as a failed Set, unless the control has CV_FLAG_OWN_INSTANCE (its form
// gives the index from an editor of its own) and every editor of the index is enabled and holds
// what was put there since the last selection showed its row. Without a selection a disabled
// editor gives nothing. A cell whose value was not read whole shows empty; its editors
// show it as unknown and give nothing until the user changes them. A read that empties a list with
// a selected item calls the list's OnClick once it is done, as a click beside the items would, so
// that what the form shows for a selection follows it.
#include "CvConstraint.h"
#include "CvRowEditors.h"
#include "CvSnmpOIDsControl.h"

#include <plat/ListView.h>

#include <memory>
#include <string>
#include <unordered_map>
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
    void ListSelectItem(QObject* sender, plat::ListItem* item, bool selected);
    void SetCaptions(const std::string& name, const std::string& value);

    void CollectValues() override;
    void OnValuesReceived(OidDescriptor* table) override;
    void OnRowReceived(OidDescriptor* table) override;
    bool CanRefresh() override;
    bool CanApply() override;
    bool IsRowLimitReached(uint32_t maximum, OidDescriptor* table, int indexCount) override;
    void AfterResult(const CvSnmpError& result) override;

    plat::ListView* List() const { return list_; }
    const CvRowEditors& RowEditors() const { return editors_; }
    CvEditConstraint& Rules() { return *rules_; }

private:
    void buildColumns();
    // Notes which cells of the list's last item hold no value (the rows of the table not known).
    void noteUnknownCells(const OidDescriptor* table, int mode);
    bool cellUnknown(const plat::ListItem* item, int column) const;
    bool indexEditorsGiveRow() const;

    void notifySelectionLost();

    plat::SelectItemEvent savedSelect_;
    bool selectionLost_ = false;
    plat::ListView* list_ = nullptr;
    CvRowEditors editors_;
    CvEditConstraint* rules_;
    std::string nameCaption_ = "Name";
    std::string valueCaption_ = "Value";
    // The items with cells that hold no value: per column (mode 1: the one value), true for those.
    std::unordered_map<const plat::ListItem*, std::vector<bool>> unknownCells_;
};

}  // namespace devlib
