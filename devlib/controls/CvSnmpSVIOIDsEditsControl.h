#pragma once
// A scalar group bound to ordinary input controls of a form: each row gets its edit, combo box,
// check box, label, static text or a panel of split edits. A read fills the controls; Apply with
// collect takes their contents back into the rows and writes them.
#include "CvConstraint.h"
#include "CvRowEditors.h"
#include "CvSnmpOIDsControl.h"

#include <vector>

namespace devlib {

class CvSnmpSVIOIDsEditsControl : public CvSnmpOIDsVisualControl {
public:
    CvSnmpSVIOIDsEditsControl(QObject* owner, plat::Form* form);
    ~CvSnmpSVIOIDsEditsControl() override;

    void Bind(OidDescriptor* table);
    void AttachControl(int row, QWidget* control, const std::vector<QWidget*>& further = {}, int panelEdits = 0);
    void AddRowConstraint(int row, int length, double minimum, double maximum, bool exact);

    // Changes the rule limits of the row's editor at `position` (from 0).
    void SetControlLimits(int row, int position, int length, double minimum, double maximum);
    // Whether an edit of the row carries the modified mark; clearing removes the marks (editors
    // that showed the record's value still do).
    bool IsRowModified(int row) const;
    void ClearRowModified(int row);
    // Whether the row holds a value the user typed (or the form gave): the record holds one, or
    // the row's editors show a change since the record's value was shown, which the next
    // collection gives to the record. A row without editors answers from the record alone.
    bool Typed(int row) const;
    // Whether any row the group carries holds a typed value.
    bool AnyTyped() const;
    // Empties the row's editors: the field holds no value (one the agent is never asked for, as a
    // password), and what the user types into them afterwards is the user's.
    void ShowNoValue(int row);

    void CollectValues() override;
    void OnValuesReceived(OidDescriptor* table) override;
    void AfterResult(const CvSnmpError& result) override;

    const CvRowEditors& RowControls() const { return controls_; }
    CvEditConstraint& Rules() { return *rules_; }

protected:
    void OnReadFailed() override;
    void OnValueGiven(int row) override { controls_.TakeAgain(row); }
    CvRowEditors* BoundEditors() override { return &controls_; }

private:
    CvRowEditors controls_;
    CvEditConstraint* rules_;
};

} // namespace devlib
