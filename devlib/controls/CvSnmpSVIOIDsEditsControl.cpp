/*
 * Carries the values of a scalar group between the page's record and the editors bound to its
 * rows. Bind must come first, since it sets the table and sizes the editor rows; until then
 * attaching a control or adding a rule does nothing. After a read the record's fields are shown in
 * the editors, and a collection takes back only the rows whose editors changed, so that an
 * untouched row keeps its field as the record holds it.
 */
#include "CvSnmpSVIOIDsEditsControl.h"

#include <plat/Form.h>

#include <QLineEdit>

namespace devlib {

CvSnmpSVIOIDsEditsControl::CvSnmpSVIOIDsEditsControl(QObject* owner, plat::Form* form)
    : CvSnmpOIDsVisualControl(owner, form), rules_(new CvEditConstraint(form, true, ActiveControlProfile().editRules))
{}

CvSnmpSVIOIDsEditsControl::~CvSnmpSVIOIDsEditsControl() = default;

void CvSnmpSVIOIDsEditsControl::Bind(OidDescriptor* table)
{
    CvSnmpOIDsControl::Bind(table, CV_MODE_SCALAR, 0);
    // One slot per descriptor, so a table row and its editors share the same index everywhere
    // below.
    controls_.Reset(CountDescriptors(table));
    controls_.OnEntryEnded = [this](int row) { Record().LetGoOfEntry(row); };
}

void CvSnmpSVIOIDsEditsControl::AttachControl(int row, QWidget* control, const std::vector<QWidget*>& further,
                                              int panelEdits)
{
    if (!Table() || row < 0 || row >= controls_.Rows())
        return;
    controls_.Attach(Owner(), Table()[row], row, control, further, panelEdits, false);
}

void CvSnmpSVIOIDsEditsControl::AddRowConstraint(int row, int length, double minimum, double maximum, bool exact)
{
    if (!Table() || row < 0 || row >= controls_.Rows())
        return;
    controls_.AddConstraint(*rules_, Table()[row], row, length, minimum, maximum, exact);
}

void CvSnmpSVIOIDsEditsControl::SetControlLimits(int row, int position, int length, double minimum, double maximum)
{
    if (row < 0 || row >= controls_.Rows())
        return;
    // The position counts the row's own editors: for an address split into four edits, 3 means the
    // last part. A position outside them changes nothing.
    const std::vector<QWidget*>& e = controls_.Editors(row);
    if (position >= 0 && position < static_cast<int>(e.size()))
        rules_->SetLimits(e[position], minimum, maximum, length);
}

bool CvSnmpSVIOIDsEditsControl::IsRowModified(int row) const
{
    if (row < 0 || row >= controls_.Rows())
        return false;
    // Only line edits carry this mark, so a row shown in a combo box or check box answers false
    // even after a change.
    for (QWidget* w : controls_.Editors(row))
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isModified())
            return true;
    return false;
}

void CvSnmpSVIOIDsEditsControl::ClearRowModified(int row)
{
    if (row < 0 || row >= controls_.Rows())
        return;
    // Asked before the marks go, since clearing them may alter the answer. A row the user did
    // change is not noted as unchanged.
    const bool unchanged = controls_.Unchanged(row);
    for (QWidget* w : controls_.Editors(row))
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setModified(false);
    // The marks going is no change of the user's.
    if (unchanged)
        controls_.NoteUnchanged(row);
}

bool CvSnmpSVIOIDsEditsControl::Typed(int row) const
{
    const OidDescriptor* table = Table();
    if (!table || row < 0 || row >= Record().FieldCount())
        return false;
    if (Record().Field(row).origin == CvOrigin::Typed)
        return true;
    if (row >= controls_.Rows() || controls_.Editors(row).empty() || !IsListedRow(table[row], CV_MODE_SCALAR))
        return false;
    std::string text;
    // The text itself is dropped; what counts is that the changed editors give a value at all.
    return controls_.Changed(row) && controls_.Collect(table[row], row, text);
}

bool CvSnmpSVIOIDsEditsControl::AnyTyped() const
{
    for (int r = 0; r < Record().FieldCount(); ++r)
        if (Typed(r))
            return true;
    return false;
}

void CvSnmpSVIOIDsEditsControl::ShowNoValue(int row)
{
    const OidDescriptor* table = Table();
    if (!table || row < 0 || row >= controls_.Rows())
        return;
    // The record lets go of its value as well, or a field would stay behind editors that show
    // none.
    Record().Forget(row);
    controls_.Show(table[row], row, {}, false, true);
}

void CvSnmpSVIOIDsEditsControl::CollectValues()
{
    OidDescriptor* table = Table();
    if (!table)
        return;
    for (int r = 0; table[r].oid; ++r) {
        if (!IsListedRow(table[r], CV_MODE_SCALAR) || controls_.Editors(r).empty())
            continue;
        // What the user changed since the read; controls that still show what the read gave keep
        // the field as the record holds it (a value not read stays unknown).
        if (!controls_.Changed(r))
            continue;
        // The rule is tested first, so an entry that breaks it is refused with the rule's text and
        // never given as a value. Editors that yield no entry leave the record as it is.
        if (std::string rule = controls_.BrokenRule(table[r], r, rules_); !rule.empty()) {
            Record().Refuse(r, std::move(rule));
        } else if (std::optional<CvEntry> entry = controls_.EntryOf(table[r], r)) {
            Record().Give(r, *entry);
            controls_.NoteGiven(r);
        }
    }
}

void CvSnmpSVIOIDsEditsControl::OnValuesReceived(OidDescriptor* table)
{
    if (!table)
        return;
    for (int r = 0; table[r].oid; ++r) {
        if (!IsListedRow(table[r], CV_MODE_SCALAR))
            continue;
        const CvField& field = Record().Field(r);
        controls_.Show(table[r], r, field.value, true, !field.Known(), UnknownReason(field));
    }
}

void CvSnmpSVIOIDsEditsControl::OnReadFailed()
{
    // A field no read has given shows why it is empty; one read before keeps its value.
    const OidDescriptor* table = Table();
    for (int r = 0; table && table[r].oid; ++r) {
        const CvField& field = Record().Field(r);
        // Once a row was shown, its editors are emptied only while unchanged, so a failed read
        // does not wipe out what the user has typed since.
        if (IsListedRow(table[r], CV_MODE_SCALAR) && field.origin == CvOrigin::ReadFailed &&
            (!controls_.WasShown(r) || controls_.Unchanged(r)))
            controls_.Show(table[r], r, {}, false, true, UnknownReason(field));
    }
}

void CvSnmpSVIOIDsEditsControl::AfterResult(const CvSnmpError&)
{
    // The count alone decides, not the result passed in; at zero the rules' accepted contents also
    // stay as they were.
    if (GetCount() == 0) {
        EnableLinks(false);
    } else {
        EnableLinks(true);
        rules_->AcceptAll();
    }
}

} // namespace devlib
