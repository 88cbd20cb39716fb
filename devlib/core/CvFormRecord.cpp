/*
 * Keeps, for each page of a form, one field per descriptor row with its value and where that value
 * came from, and decides from this what a write may send. Fields are filled from answered rows,
 * from the chosen line of a walked table, or by typed, given and computed values, which all pass
 * through give. PlanWrite sorts the rows into sent and withheld ones or refuses the write;
 * LoadInto, PutExactValues and ShowValues carry values into a descriptor table. The form record
 * brackets user clicks, so that given values last for one click and a repeated refusal can be
 * recognised. The field count stays fixed after construction, and lines are sized to match it.
 */
#include "CvFormRecord.h"

#include "CvStatus.h"

#include <algorithm>

namespace devlib {

namespace {

// Lives as long as the program, because Field hands out a reference to it for a row out of range.
const CvField kNoField;

bool writableRow(const OidDescriptor& row)
{
    // The write bit alone is not enough: rows whose access equals the index or computed value are
    // shut out as well.
    return (row.access & CV_ACCESS_WRITE) != 0 && row.access != CV_ACCESS_INDEX && row.access != CV_ACCESS_COMPUTED;
}

} // namespace

CvField FieldOfAnsweredRow(const OidDescriptor& row)
{
    CvField field;
    if (RowValueKnown(row)) {
        field.value = row.value ? *row.value : std::string();
        field.origin = CvOrigin::Read;
        // The exact text is stored only where it differs from the shown one; an empty `exact`
        // therefore means that the value itself is exact, as PutExactValues assumes.
        if (row.exact && *row.exact != field.value)
            field.exact = *row.exact;
    } else {
        field.origin = CvOrigin::WrongType;
        field.answeredTag = row.answeredType;
    }
    return field;
}

// Gives an empty text for the origins that carry a value. A refused field gives its rule, and a
// failed read with the failure "timeout" gives "The read failed: timeout".
std::string UnknownReason(const CvField& field)
{
    switch (field.origin) {
    case CvOrigin::Read:
    case CvOrigin::Typed:
    case CvOrigin::Given:
    case CvOrigin::Computed: return {};
    case CvOrigin::Refused: return field.failure;
    case CvOrigin::NotRead: return "Not read";
    case CvOrigin::ReadFailed: return field.failure.empty() ? "The read failed" : "The read failed: " + field.failure;
    case CvOrigin::WrongType:
        return field.answeredTag ? "The agent answered " + ValueTagName(field.answeredTag) : "The agent gave no value";
    }
    return {};
}

CvRowSource NameRowOfPage(bool chosen, bool ownInstance, const std::vector<CvIndexEditorFacts>& index)
{
    if (chosen)
        return CvRowSource::Chosen;
    if (!ownInstance)
        return CvRowSource::None;
    // One unusable index editor leaves the row unnamed. An open editor is judged by `stale` alone
    // and a closed one by `empty`; absent editors do not count, so a page without present editors
    // is named as typed.
    for (const CvIndexEditorFacts& e : index) {
        if (!e.present)
            continue;
        if (e.disabled || (e.open && e.stale) || (!e.open && e.empty))
            return CvRowSource::None;
    }
    return CvRowSource::Typed;
}

// ---------------------------------------------------------------------------------------------

CvPageRecord::CvPageRecord(const OidDescriptor* table, int mode, std::string name)
    : table_(table), mode_(mode), name_(std::move(name)), fields_(size_t(CountDescriptors(table)))
{}

bool CvPageRecord::IsTable() const
{
    // Mode 1 is a scalar group; 2 and 3 are tables.
    return mode_ != 1;
}

const CvField& CvPageRecord::Field(int row) const
{
    return row >= 0 && row < FieldCount() ? fields_[size_t(row)] : kNoField;
}

bool CvPageRecord::AnyTyped() const
{
    return std::any_of(fields_.begin(), fields_.end(), [](const CvField& f) { return f.origin == CvOrigin::Typed; });
}

// Only the carried rows are replaced, whatever their origin; the others keep their fields, typed
// entries included. The earlier failure is cleared even when no row was carried.
void CvPageRecord::Answered(const OidDescriptor* table, const std::vector<int>& carried)
{
    for (int r : carried)
        if (r >= 0 && r < FieldCount() && table)
            fields_[size_t(r)] = FieldOfAnsweredRow(table[r]);
    readState_ = CvReadState::Read;
    readStatus_ = 0;
    readText_.clear();
}

void CvPageRecord::ReadFailed(int32_t status, const std::string& text)
{
    readState_ = CvReadState::Failed;
    readStatus_ = status;
    readText_ = text;
    // Values already read, typed, given or computed survive a failed read; only fields still
    // without an attempt or with an earlier failure take the new reason.
    for (CvField& f : fields_) {
        if (f.origin != CvOrigin::NotRead && f.origin != CvOrigin::ReadFailed)
            continue;
        f.value.clear();
        f.origin = CvOrigin::ReadFailed;
        f.failure = text;
    }
}

// The choice ends together with the lines, since its key would otherwise name a line that is gone.
// On a scalar page EndChoice changes nothing.
void CvPageRecord::WalkBegun()
{
    lines_.clear();
    EndChoice();
}

void CvPageRecord::WalkEnded()
{
    readState_ = CvReadState::Read;
    readStatus_ = 0;
    readText_.clear();
}

void CvPageRecord::AddLine(const void* key, std::vector<CvField> cells)
{
    // Choose copies a line over all fields, so a line of another length would change the field
    // count.
    cells.resize(fields_.size());
    lines_[key] = std::move(cells);
}

void CvPageRecord::RemoveLine(const void* key)
{
    if (chosen_ == key)
        EndChoice();
    lines_.erase(key);
}

// The pointer is good only until the line is removed or a new walk begins.
const std::vector<CvField>* CvPageRecord::Line(const void* key) const
{
    const auto it = lines_.find(key);
    return it == lines_.end() ? nullptr : &it->second;
}

CvField CvPageRecord::ChosenLineField(int row) const
{
    const std::vector<CvField>* line = chosen_ ? Line(chosen_) : nullptr;
    return line && row >= 0 && size_t(row) < line->size() ? (*line)[size_t(row)] : CvField{};
}

// Replaces every field, typed entries included. A key without a stored line still counts as
// chosen, but with blank fields.
void CvPageRecord::Choose(const void* key)
{
    chosen_ = key;
    row_ = CvRowSource::Chosen;
    const auto it = lines_.find(key);
    if (it != lines_.end())
        fields_ = it->second;
    else
        fields_.assign(fields_.size(), CvField{});
}

void CvPageRecord::EndChoice()
{
    // The fields of a scalar page belong to no line and must survive.
    if (!IsTable())
        return;
    chosen_ = nullptr;
    row_ = CvRowSource::None;
    fields_.assign(fields_.size(), CvField{});
}

void CvPageRecord::NameTypedRow(bool typed)
{
    // A chosen line already names the row; the index editors have no say while it lasts.
    if (chosen_)
        return;
    row_ = typed ? CvRowSource::Typed : CvRowSource::None;
}

void CvPageRecord::Give(int row, const CvEntry& entry)
{
    give(row, entry.Value(), CvOrigin::Typed);
}

void CvPageRecord::Refuse(int row, std::string rule)
{
    // give clears the failure text, so the rule has to be stored after it. The empty value also
    // counts as a change: refusing a filled key field lets go of the chosen line.
    give(row, {}, CvOrigin::Refused);
    if (row >= 0 && row < FieldCount())
        fields_[size_t(row)].failure = std::move(rule);
}

bool CvPageRecord::GiveCommand(const OidDescriptor* table, int row, const std::string& value)
{
    if (!table || row < 0 || row >= FieldCount() || row >= CountDescriptors(table))
        return false;
    const OidLabel* labels = table[row].labels;
    // Without labels any value passes. With an entry {1, "up"} both "up" and "1" pass, while "Up"
    // and "01" do not, as the comparison is exact.
    bool listed = !labels || !labels->label;
    for (const OidLabel* l = labels; l && l->label && !listed; ++l)
        listed = value == l->label || value == std::to_string(l->value);
    if (!listed) {
        // Dropping the row keeps an earlier value from being sent in place of the one not
        // accepted.
        Forget(row);
        return false;
    }
    give(row, value, CvOrigin::Given);
    return true;
}

bool CvPageRecord::GiveComputed(int row, std::string value,
                                const std::vector<std::pair<const CvPageRecord*, int>>& from)
{
    // One unknown source makes the result unknown, so the row is blanked instead of keeping an
    // older result.
    for (const auto& [page, r] : from) {
        if (!page || !page->Field(r).Known()) {
            Forget(row);
            return false;
        }
    }
    give(row, std::move(value), CvOrigin::Computed);
    // Set after give, which resets the mark. It records that the result depends on another key
    // field of this same table page, and ForgetCommands drops such results at the next click.
    fields_[size_t(row)].ofIndex =
        IsTable() && std::any_of(from.begin(), from.end(), [&](const std::pair<const CvPageRecord*, int>& f) {
            return f.first == this && f.second != row && f.second < indexCount_;
        });
    return true;
}

void CvPageRecord::give(int row, std::string value, CvOrigin origin)
{
    if (row < 0 || row >= FieldCount())
        return;
    // Giving a key its present value keeps the choice. With a chosen line whose key is "3", giving
    // "4" names another row: what was read or computed for the old line is blanked, while typed,
    // refused and given fields stay. The comparison must come before `value` is moved from below.
    if (IsTable() && chosen_ && row < indexCount_ && value != fields_[size_t(row)].value) {
        // Another row than the chosen line's: its fields are not that line's.
        chosen_ = nullptr;
        row_ = CvRowSource::Typed;
        for (size_t r = size_t(std::max(indexCount_, 0)); r < fields_.size(); ++r)
            if (fields_[r].origin != CvOrigin::Typed && fields_[r].origin != CvOrigin::Refused &&
                fields_[r].origin != CvOrigin::Given)
                fields_[r] = CvField{};
    }
    CvField& f = fields_[size_t(row)];
    // All marks of the earlier value go with it. A left-over `exact` would be put in place of the
    // new text once Written has turned the field into a read one.
    f.value = std::move(value);
    f.ofIndex = false;
    f.origin = origin;
    f.answeredTag = 0;
    f.failure.clear();
    f.exact.clear();
}

// Returns given values, and computed ones that depend on the page's own index, to the chosen
// line's cells, or to blank fields without a line. Other computed values stay.
void CvPageRecord::ForgetCommands()
{
    const std::vector<CvField>* line = chosen_ ? Line(chosen_) : nullptr;
    for (size_t r = 0; r < fields_.size(); ++r)
        if (fields_[r].origin == CvOrigin::Given || (fields_[r].origin == CvOrigin::Computed && fields_[r].ofIndex))
            fields_[r] = line && r < line->size() ? (*line)[r] : CvField{};
}

void CvPageRecord::LetGoOfEntry(int row)
{
    if (row < 0 || row >= FieldCount())
        return;
    // Only the user's own entries are taken back; a read, given or computed field is left alone.
    const CvOrigin o = fields_[size_t(row)].origin;
    if (o == CvOrigin::Typed || o == CvOrigin::Refused)
        fields_[size_t(row)] = ChosenLineField(row);
}

// Blanks the field even while a line is chosen, unlike LetGoOfEntry, which brings back the line's
// cell.
void CvPageRecord::Forget(int row)
{
    if (row >= 0 && row < FieldCount())
        fields_[size_t(row)] = CvField{};
}

// Drops everything entered or computed since the values were read. An entry that Written has
// marked as read is kept.
void CvPageRecord::NewOpening()
{
    const std::vector<CvField>* line = chosen_ ? Line(chosen_) : nullptr;
    for (size_t r = 0; r < fields_.size(); ++r) {
        const CvOrigin o = fields_[r].origin;
        if (o != CvOrigin::Typed && o != CvOrigin::Given && o != CvOrigin::Computed && o != CvOrigin::Refused)
            continue;
        fields_[r] = line && r < line->size() ? (*line)[r] : CvField{};
    }
    // The typed index entries were just dropped, so they can no longer name a row.
    if (!chosen_ && row_ == CvRowSource::Typed)
        row_ = CvRowSource::None;
}

// Copies the field with its origin and marks, and unlike give never ends the choice.
void CvPageRecord::Take(int row, const CvField& field)
{
    if (row >= 0 && row < FieldCount())
        fields_[size_t(row)] = field;
}

bool CvPageRecord::Restore(const Kept& kept)
{
    // Kept fields fit only the line they were saved from: the same line must be chosen and still
    // stored, or none chosen then and now. On false nothing has changed.
    const bool sameLine = kept.chosen ? chosen_ == kept.chosen && lines_.count(kept.chosen) != 0 : !chosen_;
    if (!sameLine || kept.fields.size() != fields_.size())
        return false;
    fields_ = kept.fields;
    row_ = kept.row;
    return true;
}

// A typed value that was written now counts as read, so NewOpening no longer discards it; given
// and computed fields keep their origin.
void CvPageRecord::Written(const std::vector<int>& rows)
{
    for (int r : rows)
        if (r >= 0 && r < FieldCount() && fields_[size_t(r)].origin == CvOrigin::Typed)
            fields_[size_t(r)].origin = CvOrigin::Read;
}

// Takes over how the row is named but neither the chosen key nor the fields.
void CvPageRecord::TakeReadState(const CvPageRecord& other)
{
    readState_ = other.readState_;
    readStatus_ = other.readStatus_;
    readText_ = other.readText_;
    row_ = other.row_;
}

// A failed read is refused first, then a table without a named row. After that each selected
// writable row (or every writable one with `allRows`) is sent when its value is known and withheld
// when not.
CvWritePlan CvPageRecord::PlanWrite(const OidDescriptor* table, bool allRows) const
{
    CvWritePlan plan;
    if (readState_ == CvReadState::Failed) {
        plan.refusal = CVSNMP_READ_FAILED;
        return plan;
    }
    if (IsTable() && row_ == CvRowSource::None) {
        plan.refusal = CVSNMP_NO_ROW_SELECTED;
        return plan;
    }
    // The row's index says its keys: writing them again would at best repeat the index, and an
    // agent that keeps no object of a key column refuses the whole Set.
    const int keys = IsTable() && rowsByIndex_ ? indexCount_ : 0;
    for (int r = 0; table && table[r].oid && r < FieldCount(); ++r) {
        if (!(allRows || table[r].selected) || !writableRow(table[r]) || r < keys)
            continue;
        const CvField& f = fields_[size_t(r)];
        if (f.origin == CvOrigin::Refused) {
            // An entry against its rule is refused as the edit refuses it when it is left.
            std::string rule = f.failure;
            // The rule continues into a longer sentence: "Too long." becomes "Too long in
            // field(...)". The loop goes on after a refusal, so that all broken rules are reported
            // at once, joined by "; ".
            while (!rule.empty() && (rule.back() == '.' || rule.back() == '!'))
                rule.pop_back();
            plan.rules += (plan.rules.empty() ? "" : "; ") + rule + " in field(" + StatusRowName(table, r) + ")";
            plan.refusal = CVSNMP_ENTRY_REFUSED;
            continue;
        }
        (f.Known() ? plan.sent : plan.withheld).push_back(r);
    }
    if (plan.refusal)
        return plan;
    // Withheld rows stop the write only when nothing is left to send. A plan with neither kind of
    // row carries no refusal.
    if (plan.sent.empty() && !plan.withheld.empty())
        plan.refusal = CVSNMP_NO_VALUE_KNOWN;
    return plan;
}

// Unknown fields are written as empty text with `unknown` set, so that an empty value can be told
// from a missing one.
void CvPageRecord::LoadInto(OidDescriptor* table) const
{
    for (int r = 0; table && table[r].oid && r < FieldCount(); ++r) {
        const CvField& f = fields_[size_t(r)];
        if (table[r].value)
            *table[r].value = f.Known() ? f.value : std::string();
        table[r].unknown = !f.Known();
        table[r].textIsExact = false;
    }
}

// Swaps the exact texts into the table and returns the rows it changed; ShowValues puts the shown
// texts back. A field that was read qualifies also when its row is in `answered`.
std::vector<int> CvPageRecord::PutExactValues(OidDescriptor* table, const std::vector<int>& rows,
                                              const std::vector<int>& answered) const
{
    std::vector<int> put;
    const int count = CountDescriptors(table);
    for (int r : rows) {
        if (r < 0 || r >= count || r >= FieldCount() || !table[r].value)
            continue;
        const CvField& f = fields_[size_t(r)];
        const bool asRead =
            f.origin == CvOrigin::Read && std::find(answered.begin(), answered.end(), r) != answered.end();
        if (!f.SendsExact() && !asRead)
            continue;
        *table[r].value = f.exact.empty() ? f.value : f.exact;
        table[r].unknown = false;
        table[r].textIsExact = true;
        put.push_back(r);
    }
    return put;
}

void CvPageRecord::ShowValues(OidDescriptor* table, const std::vector<int>& rows) const
{
    const int count = CountDescriptors(table);
    for (int r : rows) {
        if (r < 0 || r >= count)
            continue;
        table[r].textIsExact = false;
        if (r < FieldCount() && table[r].value)
            *table[r].value = fields_[size_t(r)].value;
    }
}

// Names keep the order of the rows; a repeated name appears once, at its first place.
std::string FieldNames(const OidDescriptor* table, const std::vector<int>& rows)
{
    // Rows that stand behind one editor (its label names them all) are one field to the user.
    std::vector<std::string> named;
    std::string names;
    for (int r : rows) {
        std::string name = StatusRowName(table, r);
        if (std::find(named.begin(), named.end(), name) != named.end())
            continue;
        names += (names.empty() ? "" : ", ") + name;
        named.push_back(std::move(name));
    }
    return names;
}

// ---------------------------------------------------------------------------------------------

void CvFormRecord::AddPage(CvPageRecord* page)
{
    // The form does not own its pages: a page must be removed before it is destroyed, as
    // BeginClick calls every page listed.
    if (page && std::find(pages_.begin(), pages_.end(), page) == pages_.end())
        pages_.push_back(page);
}

void CvFormRecord::RemovePage(CvPageRecord* page)
{
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    // The refusals go too; otherwise a later page at the same address would seem to have been
    // refused already.
    refused_.erase(std::remove_if(refused_.begin(), refused_.end(), [page](const auto& r) { return r.first == page; }),
                   refused_.end());
}

void CvFormRecord::BeginClick()
{
    // Clicks can nest, and only the outermost one starts afresh. An inner click must not forget
    // the commands given by the click around it.
    if (clicks_++ == 0) {
        refused_.clear();
        ++clickNumber_;
        for (CvPageRecord* page : pages_)
            page->ForgetCommands();
    }
}

void CvFormRecord::EndClick()
{
    // An end without a begin is ignored, so the count never drops below zero.
    if (clicks_ > 0 && --clicks_ == 0)
        refused_.clear();
}

// Outside a click every refusal counts as first and none is recorded. Within one, the same status
// on the same page gives true once and then false, while another page with that status gives true
// again.
bool CvFormRecord::FirstRefusalInClick(const CvPageRecord* page, int32_t status)
{
    if (clicks_ == 0)
        return true;
    const std::pair<const CvPageRecord*, int32_t> key(page, status);
    if (std::find(refused_.begin(), refused_.end(), key) != refused_.end())
        return false;
    refused_.push_back(key);
    return true;
}

} // namespace devlib
