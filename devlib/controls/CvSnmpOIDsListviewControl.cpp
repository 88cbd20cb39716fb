#include "CvSnmpOIDsListviewControl.h"

#include "CvPlantedFault.h"

#include <plat/Form.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace devlib {

namespace {

// Tells whether a mouse button is down on a list's lines: a line chosen then is followed by the
// list's click (OnClick, on the release); a line made current otherwise is followed here.
class PressWatch : public QObject {
public:
    explicit PressWatch(QObject* parent) : QObject(parent) {}
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::MouseButtonRelease)
            pressed = false;
        return false;
    }
};

} // namespace

namespace {
constexpr int kIntakeIntervalMs = 250;
}

CvSnmpOIDsListviewControl::CvSnmpOIDsListviewControl(QObject* owner, plat::Form* form)
    : CvSnmpOIDsVisualControl(owner, form), rules_(new CvEditConstraint(form, true, ActiveControlProfile().editRules))
{
    intake_ = new QTimer(this);
    intake_->setSingleShot(true);
    intake_->setInterval(kIntakeIntervalMs);
    connect(intake_, &QTimer::timeout, this, [this] { TakeHeldRows(); });
}

CvSnmpOIDsListviewControl::~CvSnmpOIDsListviewControl() = default;

void CvSnmpOIDsListviewControl::SetCaptions(const std::string& name, const std::string& value)
{
    nameCaption_ = name;
    valueCaption_ = value;
}

void CvSnmpOIDsListviewControl::buildColumns()
{
    if (Mode() == CV_MODE_SCALAR)
        BuildNameValueColumns(list_, nameCaption_, valueCaption_, Flags() & CV_FLAG_SIZE_CAPTIONS);
    else
        BuildTableColumns(Table(), list_, Flags() & CV_FLAG_SIZE_CAPTIONS);
}

void CvSnmpOIDsListviewControl::Attach(plat::ListView* list, OidDescriptor* table, int mode, uint32_t maxRows)
{
    Bind(table, mode, maxRows);
    Record().NameRowsByIndex(list != nullptr);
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
        auto* watch = new PressWatch(this);
        press_ = watch;
        for (QAbstractItemView* v :
             {static_cast<QAbstractItemView*>(list_->reportView()), static_cast<QAbstractItemView*>(list_->iconView())})
            if (v)
                v->viewport()->installEventFilter(watch);
        buildColumns();
    }
    editors_.Reset(CountDescriptors(table));
    // An index typed over the chosen line names a new row, which starts from nothing: the other
    // editors let go of the line's values (its ports, its name) before the user enters the new
    // row's. So do the entries a Set wrote for the row typed before: they were that row's.
    editors_.OnEntered = [this](int row) {
        if (!Table() || !isIndexRow(row) || editors_.ShowsLine(row))
            return;
        if (Record().Chosen())
            letGoOfOtherRows([this](int r) { return editors_.ShowsLine(r); });
        else
            letGoOfOtherRows([this](int r) { return editors_.Written(r) && editors_.Open(r); });
    };
    // What the form's code put into editors the user had entered is no entry of the user's.
    editors_.OnEntryEnded = [this](int row) { Record().LetGoOfEntry(row); };
}

void CvSnmpOIDsListviewControl::letGoOfOtherRows(const std::function<bool(int)>& lets)
{
    const OidDescriptor* t = Table();
    for (int r = 0; t && t[r].oid; ++r) {
        if (isIndexRow(r) || !IsListedRow(t[r], Mode()) || !lets(r))
            continue;
        // Boxes start clear and open to the user's ticks, a port map with no port, and edits
        // empty and open to typing; any other value (a choice) is not known yet.
        const bool bits = t[r].type == CV_TYPE_BINARY;
        if (editors_.Boxes(r) || editors_.Edits(r))
            editors_.ShowClear(r);
        else
            editors_.Show(t[r], r, {}, false, !bits, bits ? std::string() : "A new entry");
        Record().LetGoOfEntry(r);
        for (QWidget* w : editors_.Editors(r))
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                rules_->Accept(edit);
    }
}

void CvSnmpOIDsListviewControl::OnWritten()
{
    // A typed entry went out for the row its index named: it stays in the editors, that row's.
    if (Record().Chosen() || Record().Row() != CvRowSource::Typed)
        return;
    for (int r = 0; r < editors_.Rows(); ++r)
        if (!isIndexRow(r))
            editors_.NoteWritten(r);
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

const CvField& CvSnmpOIDsListviewControl::cellField(const plat::ListItem* item, int row) const
{
    if (Mode() != CV_MODE_SCALAR) {
        static const CvField kNotRead;
        const std::vector<CvField>* line = Record().Line(item);
        return line && row >= 0 && size_t(row) < line->size() ? (*line)[size_t(row)] : kNotRead;
    }
    return Record().Field(row);
}

bool CvSnmpOIDsListviewControl::ChoosesRows() const
{
    return Mode() != CV_MODE_SCALAR && list_ != nullptr;
}

void CvSnmpOIDsListviewControl::endChoice()
{
    Record().EndChoice();
    for (int r = 0; r < editors_.Rows(); ++r)
        editors_.RestoreEntry(r);
    // An entry the rules refuse goes back to what the edits show now, not to a line let go of.
    rules_->AcceptAll();
}

void CvSnmpOIDsListviewControl::ListSelectItem(QObject* sender, plat::ListItem* item, bool selected)
{
    if (!item || !Table())
        return;
    if (!selected) {
        // The chosen line is gone, and nothing took its place: the links wait for another.
        if (ChoosesRows() && Record().ChosenLine() == item && !list_->selected()) {
            endChoice();
            EnableLinks(false);
        }
        return;
    }
    if (savedSelect_) {
        savedSelect_(sender, item, selected);
        if (plat::tag(sender) == -1)
            return;
    }
    OidDescriptor* table = Table();
    const bool lines = Mode() != CV_MODE_SCALAR;
    CvPlantedFault* fault = PlantedFault();
    if (lines) {
        if (fault)
            fault->ChoosingLine(*this);
        if (!Record().Chosen())
            for (int r = 0; r < editors_.Rows(); ++r)
                editors_.KeepEntry(r);
        Record().Choose(item);
    }
    const bool intoRows = ActiveControlProfile().selectionIntoRows;
    auto show = [&](int r, const std::string& cell) {
        const CvField& field = cellField(item, r);
        const bool unknown = !field.Known() && cell.empty();
        if (intoRows && table[r].value) {
            *table[r].value = cell;
            table[r].unknown = unknown;
        }
        if (!editors_.Editors(r).empty())
            editors_.Show(table[r], r, cell, false, unknown, UnknownReason(field), lines);
    };
    int c = 0;
    for (int r = 0; table[r].oid; ++r) {
        if (!IsListedRow(table[r], Mode()))
            continue;
        if (Mode() == CV_MODE_SCALAR) {
            if (c == item->index()) {
                show(r, item->subItem(0));
                if (!editors_.Editors(r).empty())
                    return;
            }
        } else {
            show(r, c == 0 ? item->caption() : item->subItem(c - 1));
        }
        ++c;
    }
    if (Mode() == CV_MODE_TABLE)
        EnableEditors(true);
    EnableLinks(true);
    rules_->AcceptAll();
    followChoice();
    if (fault && lines)
        fault->LineShown(*this);
}

void CvSnmpOIDsListviewControl::followChoice()
{
    // A line made current by the keyboard (arrows, Home/End, PageUp/PageDown, type-ahead) or by
    // the program is the page's row as a clicked one is: what the form shows for its row follows
    // it, through the list's click handler, at once (a Set right after the key writes this
    // line). A mouse press leaves it to the release, which calls the handler itself.
    auto* watch = static_cast<PressWatch*>(press_.data());
    if (!list_ || !list_->OnClick || following_ || (watch && watch->pressed))
        return;
    following_ = true;
    QPointer<CvSnmpOIDsListviewControl> self(this);
    const plat::NotifyEvent click = list_->OnClick;
    click(list_);
    if (self)
        following_ = false;
}

void CvSnmpOIDsListviewControl::CollectValues()
{
    OidDescriptor* table = Table();
    if (!table)
        return;
    CvPageRecord& record = Record();
    if (Mode() == CV_MODE_SCALAR) {
        NameValueItemsToRows(list_, table, IndexCount());
        for (int r = 0; table[r].oid; ++r)
            if (IsListedRow(table[r], Mode()) && !editors_.Editors(r).empty())
                collectEntry(r);
        return;
    }
    for (int r = 0; table[r].oid; ++r) {
        if (!IsListedRow(table[r], Mode()) || editors_.Editors(r).empty())
            continue;
        // Asked for each row: an index typed over the chosen line (the leading rows) names a new
        // row, whose other fields are that entry's, not the line's.
        if (record.Chosen()) {
            // The chosen line's fields, but for what the user changed since it was shown.
            collectEntry(r);
            continue;
        }
        // A typed entry: what the user entered, and the parts of the index the form fixed; a
        // disabled editor holds nobody's entry, and one that still shows a line no longer chosen
        // gives nothing of that line (the record keeps what it holds: an index part, or nothing).
        if (!editors_.Enabled(r)) {
            record.Forget(r);
            continue;
        }
        if (editors_.ShowsLine(r))
            continue;
        // The index names the row (typed, or fixed by the form in a hidden, read-only or label
        // editor); it is never written as a value.
        if (isIndexRow(r)) {
            if (std::optional<CvEntry> part = editors_.IndexPart(table[r], r))
                record.Give(r, *part);
            else
                record.Forget(r);
            continue;
        }
        // What the user entered for the new row in this opening stands, given already or not
        // (the record lets go of it with a chosen line, or of a written one on a new read).
        if (collectEntry(r, true) || record.Field(r).origin == CvOrigin::Typed)
            continue;
        if (newRowLeftClear(r) || (!editors_.Open(r) && giveLinkedValue(r)))
            continue;
        // A new entry's empty edit is refused by its rule, as a wrong number is when it is left.
        std::string rule = editors_.Open(r) && (table[r].access & CV_ACCESS_WRITE) && !editors_.Hidden(r)
                               ? editors_.BrokenRule(table[r], r, rules_)
                               : std::string();
        // A command of the button pressed, or a value the form worked out for this entry from
        // known fields (a member's domain, from the domain chosen), stays.
        const CvOrigin origin = record.Field(r).origin;
        if (origin == CvOrigin::Given || origin == CvOrigin::Computed)
            continue;
        if (!rule.empty())
            record.Refuse(r, std::move(rule));
        else
            record.Forget(r);
    }
}

bool CvSnmpOIDsListviewControl::IndexTypedOverLine() const
{
    const OidDescriptor* table = Table();
    if (!table || !Record().Chosen())
        return false;
    for (int r = 0; table[r].oid && r < editors_.Rows(); ++r)
        if (isIndexRow(r) && !editors_.Editors(r).empty() && !editors_.ShowsLine(r))
            return true;
    return false;
}

bool CvSnmpOIDsListviewControl::isIndexRow(int row) const
{
    const OidDescriptor* table = Table();
    int c = 0;
    for (int r = 0; table && table[r].oid && r <= row; ++r) {
        if (!IsListedRow(table[r], Mode()))
            continue;
        if (r == row)
            return c < IndexCount();
        ++c;
    }
    return false;
}

bool CvSnmpOIDsListviewControl::newRowLeftClear(int row)
{
    // A row the user names by its index is created whole: what the user left clear is the new
    // row's "nothing" (no port of a port map, the unticked state of a box, an empty string in an
    // edit whose row takes one). The value is worked out from the index the user entered, and only
    // when every editor shows clear (none ticked or typed into by anyone, none unknown).
    const OidDescriptor* table = Table();
    const std::vector<QWidget*>& editors = editors_.Editors(row);
    if (!(table[row].access & CV_ACCESS_WRITE))
        return false;
    for (QWidget* w : editors) {
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            if (box->checkState() != Qt::Unchecked)
                return false;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // An edit the user cannot type into gives no entry of the user's, and an empty one of
            // a row that takes no empty value is refused by its rule.
            if (!edit->text().isEmpty() || !editors_.Open(row) || editors_.Hidden(row) ||
                !editors_.BrokenRule(table[row], row, rules_).empty())
                return false;
        } else {
            return false;
        }
    }
    // An index that names a listed line names a row the device holds: what the user left clear
    // there is no value of it, and the field keeps the device's (it is withheld and named).
    if (namesListedLine())
        return false;
    std::string text;
    if (!editors_.Collect(table[row], row, text))
        return false;
    std::vector<std::pair<const CvPageRecord*, int>> from;
    for (int r = 0; table[r].oid; ++r)
        if (isIndexRow(r) && Record().Field(r).Known())
            from.emplace_back(&Record(), r);
    return !from.empty() && Record().GiveComputed(row, text, from);
}

bool CvSnmpOIDsListviewControl::namesListedLine() const
{
    const OidDescriptor* table = Table();
    for (int i = 0; list_ && table && i < list_->items().count(); ++i) {
        const std::vector<CvField>* line = Record().Line(list_->items().item(i));
        bool same = line != nullptr;
        for (int r = 0; same && table[r].oid; ++r)
            if (isIndexRow(r))
                same = size_t(r) < line->size() && (*line)[size_t(r)].Known() &&
                       (*line)[size_t(r)].value == Record().Field(r).value;
        if (same)
            return true;
    }
    return false;
}

bool CvSnmpOIDsListviewControl::collectEntry(int row, bool standing)
{
    const OidDescriptor* table = Table();
    if (!editors_.Changed(row) && !(standing && editors_.Entered(row)))
        return false;
    if (std::string rule = editors_.BrokenRule(table[row], row, rules_); !rule.empty()) {
        Record().Refuse(row, std::move(rule));
        return true;
    }
    std::optional<CvEntry> entry = editors_.EntryOf(table[row], row, standing);
    if (!entry)
        return false;
    Record().Give(row, *entry);
    editors_.NoteGiven(row);
    return true;
}

void CvSnmpOIDsListviewControl::OnValuesReceived(OidDescriptor* table)
{
    AddNameValueRows(table, list_, Flags() & CV_FLAG_SIZE_VALUES);
}

void CvSnmpOIDsListviewControl::OnRowReceived(OidDescriptor* table)
{
    if (!list_ || !table)
        return;
    heldLines_.push_back(TableRowLine(table));
    if (Flags() & CV_FLAG_SIZE_VALUES)
        WidenToLine(table, list_, heldLines_.back());
    heldCells_.push_back(LastCells());
    if (!WalksOn() || list_->items().count() == 0)
        TakeHeldRows();
    else if (!intake_->isActive())
        intake_->start();
}

void CvSnmpOIDsListviewControl::TakeHeldRows()
{
    intake_->stop();
    if (heldLines_.empty() || !list_)
        return;
    const int first = list_->items().count();
    list_->items().addItems(std::move(heldLines_));
    heldLines_.clear();
    for (size_t i = 0; i < heldCells_.size(); ++i)
        Record().AddLine(list_->items().item(first + int(i)), std::move(heldCells_[i]));
    heldCells_.clear();
}

std::vector<CvIndexEditorFacts> CvSnmpOIDsListviewControl::IndexEditorFacts() const
{
    std::vector<CvIndexEditorFacts> facts;
    const OidDescriptor* table = Table();
    int c = 0;
    for (int r = 0; table && table[r].oid && c < IndexCount(); ++r) {
        if (!IsListedRow(table[r], Mode()))
            continue;
        ++c;
        CvIndexEditorFacts f;
        f.present = !editors_.Editors(r).empty();
        if (f.present) {
            f.open = editors_.Open(r);
            f.disabled = !editors_.Hidden(r) && !editors_.Enabled(r);
            f.stale = editors_.ShowsLine(r);
            f.empty = !editors_.IndexPart(table[r], r);
        }
        facts.push_back(f);
    }
    return facts;
}

bool CvSnmpOIDsListviewControl::CanRefresh()
{
    // The lines held from a walk before go with the list.
    intake_->stop();
    heldLines_.clear();
    heldCells_.clear();
    if (ChoosesRows()) {
        if (list_->selected())
            selectionLost_ = true;
        // The lines go, and the chosen one with them.
        endChoice();
    }
    buildColumns();
    return true;
}

bool CvSnmpOIDsListviewControl::CanApply()
{
    TakeHeldRows();
    if (!ChoosesRows())
        return CvSnmpOIDsVisualControl::CanApply();
    CvPageRecord& record = Record();
    plat::ListItem* item = list_->selected();
    if (CvPlantedFault* fault = PlantedFault())
        item = fault->LineWritten(*this, item);
    if (item) {
        // The selected line, unless an index typed over it names another row.
        if (record.Chosen() ? record.ChosenLine() != item : record.Row() != CvRowSource::Typed)
            record.Choose(item);
        return CvSnmpOIDsVisualControl::CanApply();
    }
    if (record.Chosen())
        endChoice();
    const CvRowSource source = NameRowOfPage(false, Flags() & CV_FLAG_OWN_INSTANCE, IndexEditorFacts());
    record.NameTypedRow(source == CvRowSource::Typed);
    if (source == CvRowSource::None) {
        RefuseApply(CVSNMP_NO_ROW_SELECTED);
        return false;
    }
    return CvSnmpOIDsVisualControl::CanApply();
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
    TakeHeldRows();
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

} // namespace devlib
