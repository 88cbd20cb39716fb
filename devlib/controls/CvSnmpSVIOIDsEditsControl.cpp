#include "CvSnmpSVIOIDsEditsControl.h"

#include <plat/Form.h>

#include <QLineEdit>

namespace devlib {

CvSnmpSVIOIDsEditsControl::CvSnmpSVIOIDsEditsControl(QObject* owner, plat::Form* form)
    : CvSnmpOIDsVisualControl(owner, form), rules_(new CvEditConstraint(form, true, ActiveControlProfile().editRules))
{
}

CvSnmpSVIOIDsEditsControl::~CvSnmpSVIOIDsEditsControl() = default;

void CvSnmpSVIOIDsEditsControl::Bind(OidDescriptor* table)
{
    CvSnmpOIDsControl::Bind(table, CV_MODE_SCALAR, 0);
    controls_.Reset(CountDescriptors(table));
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
    const std::vector<QWidget*>& e = controls_.Editors(row);
    if (position >= 0 && position < static_cast<int>(e.size()))
        rules_->SetLimits(e[position], minimum, maximum, length);
}

bool CvSnmpSVIOIDsEditsControl::IsRowModified(int row) const
{
    if (row < 0 || row >= controls_.Rows())
        return false;
    for (QWidget* w : controls_.Editors(row))
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isModified())
            return true;
    return false;
}

void CvSnmpSVIOIDsEditsControl::ClearRowModified(int row)
{
    if (row < 0 || row >= controls_.Rows())
        return;
    for (QWidget* w : controls_.Editors(row))
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setModified(false);
}

void CvSnmpSVIOIDsEditsControl::CollectValues()
{
    OidDescriptor* table = Table();
    if (!table)
        return;
    for (int r = 0; table[r].oid; ++r) {
        if (!IsListedRow(table[r], CV_MODE_SCALAR) || !table[r].value)
            continue;
        // Controls that still show a value not read keep the row without one.
        std::string text;
        if (controls_.Collect(table[r], r, text)) {
            *table[r].value = text;
            table[r].unknown = false;
        }
    }
}

void CvSnmpSVIOIDsEditsControl::OnValuesReceived(OidDescriptor* table)
{
    if (!table)
        return;
    for (int r = 0; table[r].oid; ++r)
        if (IsListedRow(table[r], CV_MODE_SCALAR))
            controls_.Show(table[r], r, RowValue(table[r]), true, !RowValueKnown(table[r]));
}

void CvSnmpSVIOIDsEditsControl::AfterResult(const CvSnmpError&)
{
    if (GetCount() == 0) {
        EnableLinks(false);
    } else {
        EnableLinks(true);
        rules_->AcceptAll();
    }
}

}  // namespace devlib
