#pragma once
// Input rules of edit boxes: while the user types, a filter keeps the text within its length and
// its allowed characters and moves the focus on when a field is full; when the user leaves the
// edit, a check tests the length or the number range, shows a message and restores the last
// accepted text on failure. A text the program sets (a value read from the device) is neither
// filtered nor checked, whatever its length: the rules apply once the user changes it. The rules take over the edits'
// OnChange and OnExit events and call the edits' own handlers when the input is acceptable (a handler vetoes by setting
// Tag to -1).
#include "CvControlProfile.h"

#include <devlib/core/CvExpression.h>
#include <plat/Events.h>

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace devlib {

// The messages of the leave checks; the program may change the texts.
extern MessageEntry g_CvConstraintMessages[];

struct EditConstraint_s {
    enum class Filter { Length, Hex, Signed, Unsigned, IpOctet, TwoDigit, OidText };
    enum class Check { None, MaxLength, ExactLength, Range };

    QLineEdit* control = nullptr;
    double minimum = 0;
    double maximum = 0;
    int32_t length = 0;
    std::string lastAccepted;
    std::string shownText;    // the text after the last change
    size_t programLength = 0; // the length of the text the program set last (a value read)
    plat::NotifyEvent savedOnChange;
    plat::NotifyEvent savedOnExit;
    Filter filter = Filter::Length;
    Check check = Check::MaxLength;
    bool filtering = false; // set while the filter itself changes the text
};

class CvEditConstraint : public QObject {
public:
    // `form` owns the rules and receives the focus moves; `remember`: a text that passes the leave
    // check becomes the edit's last accepted text.
    // `ruleSet`: the messages and length handling (null: the library's).
    CvEditConstraint(QWidget* form, bool remember, const CvEditRuleSet* ruleSet = nullptr);
    ~CvEditConstraint() override;

    void AddMaxLength(QLineEdit* edit, int n, bool exact);
    void AddExactLength(QLineEdit* edit, int n, bool exact);
    void AddSignedRange(QLineEdit* edit, int64_t minimum, int64_t maximum, int n);
    void AddUnsigned64Range(QLineEdit* edit, uint64_t minimum, uint64_t maximum, int n);
    void AddUnsignedRange(QLineEdit* edit, uint32_t minimum, uint32_t maximum);
    void AddIpOctet(QLineEdit* edit);
    void AddOidText(QLineEdit* edit, int n);
    void AddIpAddress(QLineEdit* e0, QLineEdit* e1, QLineEdit* e2, QLineEdit* e3);
    void AddMacAddress(QLineEdit* edit);
    void AddMacBytes(QLineEdit* const edits[6]);
    void AddTimeTicks(QLineEdit* days, QLineEdit* hours, QLineEdit* minutes, QLineEdit* seconds);

    // Changes the limits of the edit's rule; nothing happens for an edit without one.
    void SetLimits(QWidget* control, double minimum, double maximum, int length);

    void Accept(QLineEdit* edit);
    void AcceptAll();
    const std::vector<std::unique_ptr<EditConstraint_s>>& Rules() const { return rules_; }

    // The number of beeps so far (the speaker sounds at each refused character).
    static int BeepCount();
    // True while a rule changes an edit's text itself (what the user typed filtered or cut, the
    // last accepted text put back): the change is the user's entry gone through its rule.
    static bool Changing();

private:
    EditConstraint_s& ruleFor(QLineEdit* edit);
    void add(QLineEdit* edit, EditConstraint_s::Filter filter, EditConstraint_s::Check check, double minimum,
             double maximum, int length);
    void onChange(EditConstraint_s& rule);
    void onExit(EditConstraint_s& rule);
    void moveOn(QLineEdit* edit);

    std::vector<std::unique_ptr<EditConstraint_s>> rules_;
    bool remember_;
    const CvEditRuleSet* ruleSet_;
};

EditConstraint_s* FindEditConstraint(const std::vector<std::unique_ptr<EditConstraint_s>>& rules,
                                     const QWidget* control);

} // namespace devlib
