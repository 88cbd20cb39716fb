#include "CvSnmpOIDsListviewControl.h"

#include <plat/Form.h>

#include <QPointer>
#include <QTimer>

namespace devlib {

CvSnmpOIDsListviewControl::CvSnmpOIDsListviewControl(QObject* owner, plat::Form* form)
    : CvSnmpOIDsVisualControl(owner, form), rules_(new CvEditConstraint(form, true, ActiveControlProfile().editRules))
{
}

CvSnmpOIDsListviewControl::~CvSnmpOIDsListviewControl() = default;

void CvSnmpOIDsListviewControl::SetCaptions(const std::string& name, const std::string& value)
{
    nameCaption_ = name;
    valueCaption_ = value;
}

void CvSnmpOIDsListviewControl::buildColumns()
{
    unknownCells_.clear();
    if (Mode() == CV_MODE_SCALAR)
        BuildNameValueColumns(list_, nameCaption_, valueCaption_, Flags() & CV_FLAG_SIZE_CAPTIONS);
    else
        BuildTableColumns(Table(), list_, Flags() & CV_FLAG_SIZE_CAPTIONS);
}

void CvSnmpOIDsListviewControl::Attach(plat::ListView* list, OidDescriptor* table, int mode, uint32_t maxRows)
{
    Bind(table, mode, maxRows);
    list_ = list;
    if (list_) {
        list_->setViewStyle(plat::vsReport);
        list_->setRowSelect(true);
        list_->setMultiSelect(false);
        savedSelect_ = list_->OnSelectItem;
        QPointer<CvSnmpOIDsListviewControl> self(this);
        list_->OnSelectItem = [self](QObject* sender, plat::ListItem* item, bool selected) {
            if (self)
                self->ListSelectItem(sender, item, selected);
        };
        buildColumns();
    }
    editors_.Reset(CountDescriptors(table));
}

void CvSnmpOIDsListviewControl::AttachEditor(int row, QWidget* control, const std::vector<QWidget*>& further,
                                            int panelEdits)
{
    if (!Table() || row < 0 || row >= editors_.Rows())
        return;
    editors_.Attach(Owner(), Table()[row], row, control, further, panelEdits, Mode() == CV_MODE_TABLE);
}

void CvSnmpOIDsListviewControl::SetEditorState(int row, uint32_t firstBit, const std::vector<uint8_t>* visible)
{
    editors_.SetFirstBit(row, firstBit);
    if (!visible)
        return;
    const std::vector<QWidget*>& e = editors_.Editors(row);
    for (size_t j = 0; j < e.size() && j < visible->size(); ++j)
        e[j]->setVisible((*visible)[j] != 0);
}

void CvSnmpOIDsListviewControl::AddRowConstraint(int row, int length, double minimum, double maximum, bool exact)
{
    if (!Table() || row < 0 || row >= editors_.Rows())
        return;
    editors_.AddConstraint(*rules_, Table()[row], row, length, minimum, maximum, exact);
}

void CvSnmpOIDsListviewControl::EnableEditors(bool enable)
{
    editors_.Enable(Table(), enable);
}

void CvSnmpOIDsListviewControl::ListSelectItem(QObject* sender, plat::ListItem* item, bool selected)
{
    if (!selected || !item || !Table())
        return;
    if (savedSelect_) {
        savedSelect_(sender, item, selected);
        if (plat::tag(sender) == -1)
            return;
    }
    OidDescriptor* table = Table();
    const bool intoRows = ActiveControlProfile().selectionIntoRows;
    auto show = [&](int r, const std::string& cell, bool unknown) {
        if (intoRows && table[r].value) {
            *table[r].value = cell;
            table[r].unknown = unknown;
        }
        if (!editors_.Editors(r).empty())
            editors_.Show(table[r], r, cell, false, unknown);
    };
    int c = 0;
    for (int r = 0; table[r].oid; ++r) {
        if (!IsListedRow(table[r], Mode()))
            continue;
        if (Mode() == CV_MODE_SCALAR) {
            if (c == item->index()) {
                show(r, item->subItem(0), cellUnknown(item, 0));
                if (!editors_.Editors(r).empty())
                    return;
            }
        } else {
            show(r, c == 0 ? item->caption() : item->subItem(c - 1), cellUnknown(item, c));
        }
        ++c;
    }
    if (Mode() == CV_MODE_TABLE)
        EnableEditors(true);
    EnableLinks(true);
    rules_->AcceptAll();
}

void CvSnmpOIDsListviewControl::CollectValues()
{
    OidDescriptor* table = Table();
    if (!table)
        return;
    const plat::ListItem* item = nullptr;
    if (Mode() == CV_MODE_SCALAR) {
        NameValueItemsToRows(list_, table, IndexCount());
    } else {
        SelectedItemToRows(list_, table, IndexCount());
        item = list_ ? list_->selected() : nullptr;
    }
    int c = 0;
    for (int r = 0; table[r].oid; ++r) {
        if (!IsListedRow(table[r], Mode()))
            continue;
        const int column = c++;
        if (!table[r].value)
            continue;
        // The key cells of the selected item came with their state.
        if (item && column < IndexCount())
            table[r].unknown = cellUnknown(item, column);
        if (editors_.Editors(r).empty())
            continue;
        std::string text;
        // Without a chosen row a disabled editor holds nobody's entry.
        const bool entry = Mode() == CV_MODE_SCALAR || item || editors_.Enabled(r);
        if (entry && editors_.Collect(table[r], r, text)) {
            *table[r].value = text;
            table[r].unknown = false;
        } else if (!entry || editors_.ShowsUnknown(r)) {
            table[r].value->clear();
            table[r].unknown = true;
        }
    }
}

void CvSnmpOIDsListviewControl::OnValuesReceived(OidDescriptor* table)
{
    const int before = list_ ? list_->items().count() : 0;
    AddNameValueRows(table, list_, Flags() & CV_FLAG_SIZE_VALUES);
    if (!list_ || !table)
        return;
    int k = before;
    for (const OidDescriptor* r = table; r->oid; ++r) {
        if (!IsListedRow(*r, CV_MODE_SCALAR))
            continue;
        if (!RowValueKnown(*r))
            unknownCells_[list_->items().item(k)] = {true};
        ++k;
    }
}

void CvSnmpOIDsListviewControl::OnRowReceived(OidDescriptor* table)
{
    AddTableRow(table, list_, Flags() & CV_FLAG_SIZE_VALUES);
    if (!list_ || !table || list_->items().count() == 0)
        return;
    std::vector<bool> unknown;
    bool any = false;
    for (const OidDescriptor* r = table; r->oid; ++r) {
        if (!IsListedRow(*r, CV_MODE_TABLE))
            continue;
        unknown.push_back(!RowValueKnown(*r));
        any = any || unknown.back();
    }
    if (any)
        unknownCells_[list_->items().item(list_->items().count() - 1)] = std::move(unknown);
}

bool CvSnmpOIDsListviewControl::cellUnknown(const plat::ListItem* item, int column) const
{
    const auto it = unknownCells_.find(item);
    if (!item || it == unknownCells_.end() || column < 0 || size_t(column) >= it->second.size() ||
        !it->second[size_t(column)])
        return false;
    // The cell still shows nothing (an item made since in the same place shows its own values).
    const std::string cell = Mode() == CV_MODE_SCALAR ? item->subItem(0)
                             : column == 0            ? item->caption()
                                                      : item->subItem(column - 1);
    return cell.empty();
}

bool CvSnmpOIDsListviewControl::indexEditorsGiveRow() const
{
    const OidDescriptor* table = Table();
    int c = 0;
    for (int r = 0; table && table[r].oid && c < IndexCount(); ++r) {
        if (!IsListedRow(table[r], Mode()))
            continue;
        ++c;
        if (editors_.Editors(r).empty())
            continue;
        // A disabled editor, or one that still shows the row a selection that is gone put there,
        // names no row of the user's.
        if (!editors_.Enabled(r) || editors_.Unchanged(r))
            return false;
    }
    return true;
}

bool CvSnmpOIDsListviewControl::CanRefresh()
{
    if (Mode() != CV_MODE_SCALAR && list_ && list_->selected())
        selectionLost_ = true;
    buildColumns();
    return true;
}

bool CvSnmpOIDsListviewControl::CanApply()
{
    if (Mode() == CV_MODE_SCALAR || !list_ || list_->selected())
        return CvSnmpOIDsVisualControl::CanApply();
    if ((Flags() & CV_FLAG_OWN_INSTANCE) && indexEditorsGiveRow())
        return CvSnmpOIDsVisualControl::CanApply();
    RefuseApply(CVSNMP_NO_ROW_SELECTED);
    return false;
}

void CvSnmpOIDsListviewControl::notifySelectionLost()
{
    if (!selectionLost_)
        return;
    selectionLost_ = false;
    // Later, from the event loop: the form's handler may wait for this control, which is idle only
    // once the answer's handling has ended.
    QPointer<CvSnmpOIDsListviewControl> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->list_ && !self->list_->selected() && self->list_->OnClick)
            self->list_->OnClick(self->list_);
    });
}

bool CvSnmpOIDsListviewControl::IsRowLimitReached(uint32_t maximum, OidDescriptor* table, int indexCount)
{
    if (!list_ || !table || uint32_t(list_->items().count()) < maximum)
        return false;
    std::vector<const OidDescriptor*> keys;
    for (int r = 0; table[r].oid && r < indexCount; ++r)
        if (IsListedRow(table[r], Mode()))
            keys.push_back(&table[r]);
    for (int i = 0; i < list_->items().count(); ++i) {
        const plat::ListItem* item = list_->items().item(i);
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k)
            all = RowValue(*keys[k]) == (k == 0 ? item->caption() : item->subItem(int(k) - 1));
        if (all)
            return false;
    }
    return true;
}

void CvSnmpOIDsListviewControl::AfterResult(const CvSnmpError& result)
{
    if (result.pduType == SNMP_PDU_SET)
        return;
    if (result.end)
        notifySelectionLost();
    const bool selected = list_ && list_->selected();
    switch (Mode()) {
    case CV_MODE_SCALAR:
        EnableEditors(true);
        EnableLinks(true);
        break;
    case CV_MODE_TABLE:
        EnableEditors(selected);
        EnableLinks(selected);
        break;
    default:
        EnableEditors(true);
        EnableLinks(selected);
        break;
    }
}

}  // namespace devlib
