#include "CvConstraint.h"

#include <plat/Dialogs.h>
#include <plat/Rtl.h>
#include <plat/Text.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace devlib {

MessageEntry g_CvConstraintMessages[] = {
    {1, "Please enter a string whose length is less than [MAXLEN]."},
    {2, "Please enter a string whose length is [LEN]."},
    {3, "Please enter a number between [MIN] and [MAX]."},
    {4, "Please enter correct IP address whose format is xxx.xxx.xxx.xxx\nHere,the value of xxx must be 0-255."},
    {5, "Please enter correct timeticks whose format is xxxxxxdays, hh:mm:ss\nHere,xxxxxx is a integer and the value "
        "of hh,mm,ss must be 0-23,0-59,0-59."},
    {6, "Please enter correct MAC address whose format is XXXXXXXXXXXX\nHere,X is an alphanumeric character which is "
        "0-9 or A-F."},
    {7, "Please enter correct hex string whose format is XX...\nHere,X is an alphanumeric character which is 0-9 or "
        "A-F."},
    {8, "Please enter a hex string whose length is [LEN]."},
    {CV_MESSAGE_DEFAULT, "Unexcept constraint error!"},
    {0, ""},
};

namespace {

int g_beeps = 0;
int g_ruleChanges = 0; // rule changes of an edit's text in progress

// Sets an edit's text as its rule changes it: what the user typed, gone through the rule.
void ruleSets(QLineEdit* edit, const std::string& text)
{
    ++g_ruleChanges;
    edit->setText(QString::fromStdString(text));
    --g_ruleChanges;
}

void beep()
{
    ++g_beeps;
    QApplication::beep();
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int CvEditConstraint::BeepCount()
{
    return g_beeps;
}

bool CvEditConstraint::Changing()
{
    return g_ruleChanges > 0;
}

EditConstraint_s* FindEditConstraint(const std::vector<std::unique_ptr<EditConstraint_s>>& rules,
                                     const QWidget* control)
{
    for (const auto& r : rules)
        if (r->control == control)
            return r.get();
    return nullptr;
}

CvEditConstraint::CvEditConstraint(QWidget* form, bool remember, const CvEditRuleSet* ruleSet)
    : QObject(form), remember_(remember), ruleSet_(ruleSet ? ruleSet : &kLibraryEditRules)
{}

CvEditConstraint::~CvEditConstraint() = default;

EditConstraint_s& CvEditConstraint::ruleFor(QLineEdit* edit)
{
    if (EditConstraint_s* r = FindEditConstraint(rules_, edit))
        return *r;
    auto rule = std::make_unique<EditConstraint_s>();
    rule->control = edit;
    plat::ControlEvents& ev = plat::events(edit);
    rule->savedOnChange = ev.OnChange;
    rule->savedOnExit = ev.OnExit;
    EditConstraint_s* r = rule.get();
    QPointer<CvEditConstraint> self(this);
    ev.OnChange = [self, r](QObject*) {
        if (self)
            self->onChange(*r);
    };
    ev.OnExit = [self, r](QObject* sender) {
        // An edit destroyed while it has the focus loses it from QWidget's destructor, when it is
        // an edit no more: there is nothing to check.
        if (self && qobject_cast<QLineEdit*>(sender))
            self->onExit(*r);
    };
    rules_.push_back(std::move(rule));
    return *r;
}

void CvEditConstraint::add(QLineEdit* edit, EditConstraint_s::Filter filter, EditConstraint_s::Check check,
                           double minimum, double maximum, int length)
{
    if (!edit)
        return;
    EditConstraint_s& r = ruleFor(edit);
    r.filter = filter;
    r.check = check;
    r.minimum = minimum;
    r.maximum = maximum;
    r.length = length;
}

void CvEditConstraint::AddMaxLength(QLineEdit* edit, int n, bool exact)
{
    add(edit, EditConstraint_s::Filter::Length,
        exact ? EditConstraint_s::Check::ExactLength : EditConstraint_s::Check::MaxLength, 0, 0, n);
}

void CvEditConstraint::AddExactLength(QLineEdit* edit, int n, bool exact)
{
    add(edit, EditConstraint_s::Filter::Hex,
        exact ? EditConstraint_s::Check::ExactLength : EditConstraint_s::Check::MaxLength, 0, 0, n);
}

void CvEditConstraint::AddSignedRange(QLineEdit* edit, int64_t minimum, int64_t maximum, int n)
{
    add(edit, EditConstraint_s::Filter::Signed, EditConstraint_s::Check::Range, double(minimum), double(maximum), n);
}

void CvEditConstraint::AddUnsigned64Range(QLineEdit* edit, uint64_t minimum, uint64_t maximum, int n)
{
    add(edit, EditConstraint_s::Filter::Unsigned, EditConstraint_s::Check::Range, double(minimum), double(maximum), n);
}

void CvEditConstraint::AddUnsignedRange(QLineEdit* edit, uint32_t minimum, uint32_t maximum)
{
    add(edit, EditConstraint_s::Filter::TwoDigit, EditConstraint_s::Check::Range, double(minimum), double(maximum), 2);
}

void CvEditConstraint::AddIpOctet(QLineEdit* edit)
{
    add(edit, EditConstraint_s::Filter::IpOctet, EditConstraint_s::Check::Range, 0, 255, 3);
}

void CvEditConstraint::AddOidText(QLineEdit* edit, int n)
{
    add(edit, EditConstraint_s::Filter::OidText, EditConstraint_s::Check::MaxLength, 0, 0, n);
}

void CvEditConstraint::AddIpAddress(QLineEdit* e0, QLineEdit* e1, QLineEdit* e2, QLineEdit* e3)
{
    for (QLineEdit* e : {e0, e1, e2, e3})
        AddIpOctet(e);
}

void CvEditConstraint::AddMacAddress(QLineEdit* edit)
{
    AddExactLength(edit, 12, true);
}

void CvEditConstraint::AddMacBytes(QLineEdit* const edits[6])
{
    for (int i = 0; i < 6; ++i)
        AddExactLength(edits[i], 2, true);
}

void CvEditConstraint::AddTimeTicks(QLineEdit* days, QLineEdit* hours, QLineEdit* minutes, QLineEdit* seconds)
{
    AddUnsigned64Range(days, 0, 4294967295u, 10);
    AddUnsignedRange(hours, 0, 23);
    AddUnsignedRange(minutes, 0, 59);
    AddUnsignedRange(seconds, 0, 59);
}

void CvEditConstraint::SetLimits(QWidget* control, double minimum, double maximum, int length)
{
    if (EditConstraint_s* rule = FindEditConstraint(rules_, control)) {
        rule->minimum = minimum;
        rule->maximum = maximum;
        rule->length = length;
    }
}

void CvEditConstraint::Accept(QLineEdit* edit)
{
    if (EditConstraint_s* r = FindEditConstraint(rules_, edit))
        r->lastAccepted = edit->text().toStdString();
}

void CvEditConstraint::AcceptAll()
{
    for (auto& r : rules_)
        r->lastAccepted = r->control->text().toStdString();
}

void CvEditConstraint::moveOn(QLineEdit* edit)
{
    // Only an edit the user is typing in hands the focus on; a text set by the program leaves the
    // focus where it is.
    if (!edit->hasFocus())
        return;
    QPointer<QLineEdit> e(edit);
    QTimer::singleShot(0, this, [e] {
        if (!e || !e->hasFocus())
            return;
        for (QWidget* w = e->nextInFocusChain(); w && w != e; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    });
}

namespace {

// An exact-length rule whose length is none (not positive): no text fits it.
bool takesNoText(const EditConstraint_s& r)
{
    return r.check == EditConstraint_s::Check::ExactLength && r.length <= 0;
}

} // namespace

// Each pass of the filter handles one refused character (or the length), as the text change that
// a pass causes would run the filter again; the passes run in a loop and the text is set once.
void CvEditConstraint::onChange(EditConstraint_s& r)
{
    if (r.filtering)
        return;
    QLineEdit* edit = r.control;
    const std::string original = edit->text().toStdString();
    const std::string before = std::exchange(r.shownText, original);
    std::string t = original;
    const size_t n = r.length > 0 ? size_t(r.length) : 0;
    bool focusOn = false;
    if (r.filter != EditConstraint_s::Filter::Length && t.empty())
        return;
    // The rule limits what the user types: a text the program set (a value read from the device)
    // stands as it is.
    if (!edit->isModified()) {
        r.programLength = original.size();
        if (r.savedOnChange)
            r.savedOnChange(edit);
        return;
    }
    // A text already longer than the rule (one the device gave) may be shortened, not lengthened:
    // what is typed into it beyond its length is refused. An exact length that is none (no
    // positive length) takes no typed character at all.
    const bool takesNothing = takesNoText(r);
    const size_t limit = takesNothing ? 0 : std::max(n, before.size());
    for (;;) {
        if (t.size() > limit && ruleSet_->cutWhileTyping) {
            if (before.size() > n && !takesNothing)
                t = before;
            else
                t.resize(n);
            beep();
            continue;
        }
        if (r.filter == EditConstraint_s::Filter::Length)
            break;
        size_t bad = std::string::npos;
        for (size_t i = 0; i < t.size() && bad == std::string::npos; ++i) {
            const char c = t[i];
            bool ok = false;
            switch (r.filter) {
            case EditConstraint_s::Filter::Hex: ok = isHex(c); break;
            case EditConstraint_s::Filter::Signed: ok = isDigit(c) || (c == '-' && i == 0); break;
            case EditConstraint_s::Filter::Unsigned:
            case EditConstraint_s::Filter::IpOctet:
            case EditConstraint_s::Filter::TwoDigit: ok = isDigit(c); break;
            case EditConstraint_s::Filter::OidText: ok = isDigit(c) || (c == '.' && i > 0 && t[i - 1] != '.'); break;
            default: ok = true;
            }
            if (!ok)
                bad = i;
        }
        if (bad == std::string::npos)
            break;
        const char c = t[bad];
        const bool separator = (r.filter == EditConstraint_s::Filter::IpOctet && c == '.') ||
                               (r.filter == EditConstraint_s::Filter::TwoDigit && c == ':');
        if (separator && t.size() > 1)
            focusOn = true;
        else
            beep();
        t.erase(bad, 1);
        if (t.empty())
            break;
    }
    if (t != original) {
        // The user's change stays a change: setting the filtered text would clear the mark.
        const bool modified = edit->isModified();
        r.filtering = true;
        ruleSets(edit, t);
        edit->setModified(modified);
        r.filtering = false;
        r.shownText = t;
    }
    if (t.empty() && r.filter != EditConstraint_s::Filter::Length) {
        if (focusOn)
            moveOn(edit);
        return;
    }
    if (r.savedOnChange) {
        r.savedOnChange(edit);
        if (plat::tag(edit) == -1)
            return;
    }
    // The focus moves on when typing fills the field, not at each key in a value that was longer
    // already (a value read from the device being shortened).
    if (focusOn || (n > 0 && t.size() >= n && before.size() < n))
        moveOn(edit);
}

void CvEditConstraint::onExit(EditConstraint_s& r)
{
    QLineEdit* edit = r.control;
    const std::string t = edit->text().toStdString();
    if (t.empty())
        return;
    const MessageEntry* texts = ruleSet_->messages;
    std::string message;
    // Only what the user typed is checked: a value the program showed stands as it is.
    const EditConstraint_s::Check check = edit->isModified() ? r.check : EditConstraint_s::Check::None;
    switch (check) {
    case EditConstraint_s::Check::None: break;
    case EditConstraint_s::Check::MaxLength:
        // A value the program showed longer than the rule may be shortened and left so.
        if (t.size() > std::max(size_t(std::max(r.length, 0)), r.programLength)) {
            if (ruleSet_->leavingCutsOne) {
                // One character goes, whatever the excess; the text is not recorded.
                r.filtering = true;
                ruleSets(edit, t.substr(0, t.size() - 1));
                r.filtering = false;
                beep();
                return;
            }
            message = plat::replaceFirst(MessageText(texts, 1), "[MAXLEN]", std::to_string(r.length + 1));
        }
        break;
    case EditConstraint_s::Check::ExactLength:
        // No length to ask for: what was typed goes, with a beep and no box.
        if (takesNoText(r)) {
            r.filtering = true;
            ruleSets(edit, {});
            r.filtering = false;
            r.shownText.clear();
            beep();
            return;
        }
        if (t.size() != size_t(std::max(r.length, 0)))
            message = plat::replaceFirst(MessageText(texts, 2), "[LEN]", std::to_string(r.length));
        break;
    case EditConstraint_s::Check::Range: {
        const double v = std::strtod(t.c_str(), nullptr);
        if (v < r.minimum || v > r.maximum) {
            message = plat::replaceFirst(MessageText(texts, 3), "[MIN]", plat::FloatToStr(r.minimum));
            message = plat::replaceFirst(message, "[MAX]", plat::FloatToStr(r.maximum));
        }
        break;
    }
    }
    QPointer<QLineEdit> guard(edit);
    if (!message.empty()) {
        if (ruleSet_->caption)
            plat::messageBox(message, ruleSet_->caption);
        else
            plat::ShowMessage(message);
        if (guard)
            ruleSets(edit, r.lastAccepted);
        return;
    }
    if (r.savedOnExit) {
        r.savedOnExit(edit);
        if (!guard)
            return;
        if (plat::tag(edit) == -1) {
            ruleSets(edit, r.lastAccepted);
            return;
        }
    }
    if (remember_)
        r.lastAccepted = t;
}

} // namespace devlib
