#include "CvRowEditors.h"

#include "CvConstraint.h"
#include "CvControlProfile.h"
#include "CvOidRows.h"

#include <plat/Controls.h>
#include <plat/Text.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace devlib {

namespace {

const std::vector<QWidget*> kNone;

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string s(const QString& t)
{
    return t.toStdString();
}

int64_t toInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return INT64_MAX;
    if (v <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

uint64_t toUint64(double v)
{
    if (!std::isnan(v) && v >= 18446744073709551615.0)
        return UINT64_MAX;
    if (!std::isnan(v) && v >= 9223372036854775808.0)
        return static_cast<uint64_t>(v);
    return static_cast<uint64_t>(toInt64(v));
}

std::vector<std::string> splitDots(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool isBinaryBits(const OidDescriptor& row, const std::vector<QWidget*>& e)
{
    return row.type == CV_TYPE_BINARY && !e.empty() && qobject_cast<QCheckBox*>(e[0]);
}

} // namespace

void SelectComboLabel(QComboBox* box, const std::string& label)
{
    box->setCurrentIndex(box->findText(q(label), Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void SetComboEmptyText(QComboBox* box, const QString& text)
{
    // Qt makes the first item current when an empty text is set on a box that shows no choice: the
    // box keeps the choice it shows, and nobody hears of the change in between.
    const QSignalBlocker quiet(box);
    const int current = box->currentIndex();
    box->setPlaceholderText(text);
    if (box->currentIndex() != current)
        box->setCurrentIndex(current);
    // The reason a box shows no value is read whole.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QSize content(box->fontMetrics().horizontalAdvance(text), box->fontMetrics().height());
    plat::widenToShow(
        box, text.isEmpty() ? 0 : box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, box).width());
}

void SetEditEmptyText(QLineEdit* edit, const QString& text)
{
    edit->setPlaceholderText(text);
    // As QLineEdit lays out its text: two pixels of room at each end, its text margins, its frame.
    constexpr int kTextRoom = 2 * 2;
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QSize content(edit->fontMetrics().horizontalAdvance(text) + kTextRoom + margins.left() + margins.right(),
                        edit->fontMetrics().height());
    plat::widenToShow(edit, text.isEmpty()
                                ? 0
                                : edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, edit).width());
}

void FillComboFromLabels(QComboBox* box, const OidLabel* labels)
{
    box->clear();
    for (const OidLabel* l = labels; l && l->label; ++l)
        box->addItem(q(l->label));
}

void CvRowEditors::Reset(int rows)
{
    const size_t n = size_t(std::max(rows, 0));
    editors_.assign(n, {});
    firstBit_.assign(n, 0);
    shown_.assign(n, {});
    entered_.assign(n, 0);
    enteredState_.assign(n, {});
    written_.assign(n, 0);
    entries_.assign(n, {});
    keptShown_.assign(n, {});
    keptEntered_.assign(n, 0);
    keptWritten_.assign(n, 0);
}

const std::vector<QWidget*>& CvRowEditors::Editors(int row) const
{
    return row >= 0 && row < Rows() ? editors_[size_t(row)] : kNone;
}

void CvRowEditors::SetFirstBit(int row, uint32_t bit)
{
    if (row >= 0 && row < Rows())
        firstBit_[size_t(row)] = bit;
}

uint32_t CvRowEditors::FirstBit(int row) const
{
    return row >= 0 && row < Rows() ? firstBit_[size_t(row)] : 0;
}

void CvRowEditors::Attach(QObject* owner, const OidDescriptor& row, int index, QWidget* control,
                          const std::vector<QWidget*>& further, int panelEdits, bool disabled)
{
    if (index < 0 || index >= Rows() || !control)
        return;
    std::vector<QWidget*> list;
    const bool splitsAll = ActiveControlProfile().splitsMacAndBinary;
    const bool splitRow = row.type == CV_TYPE_IPADDRESS || row.type == CV_TYPE_TIMETICKS;
    auto* panel = qobject_cast<plat::Panel*>(control);
    if (panel && (splitsAll || splitRow)) {
        int n = 1;
        if (row.type == CV_TYPE_IPADDRESS || row.type == CV_TYPE_TIMETICKS)
            n = 4;
        else if (row.type == CV_TYPE_MAC)
            n = 6;
        else if (row.type == CV_TYPE_BINARY)
            n = std::max(panelEdits, 1);
        int x = 0;
        for (int i = 0; i < n; ++i) {
            auto* edit = new QLineEdit(panel);
            const int points = edit->font().pointSize() > 0 ? edit->font().pointSize() : 9;
            edit->resize(points * 4, edit->sizeHint().height());
            edit->move(x, 0);
            edit->setEnabled(!disabled);
            edit->show();
            x += edit->width() + 1;
            list.push_back(edit);
            if (i + 1 < n) {
                std::string sep;
                if (row.type == CV_TYPE_IPADDRESS)
                    sep = ".";
                else if (row.type == CV_TYPE_TIMETICKS)
                    sep = i == 0 ? "days, " : ":";
                else if (row.type == CV_TYPE_MAC)
                    sep = ":";
                auto* label = new QLabel(q(sep), panel);
                label->adjustSize();
                label->move(x, (edit->height() - label->height()) / 2);
                label->show();
                x += label->width() + 1;
            }
        }
        panel->setCaption("");
        panel->setBevelInner(plat::bvNone);
        panel->setBevelOuter(plat::bvNone);
        for (size_t i = 0; i < list.size(); ++i)
            if (i > 0)
                QWidget::setTabOrder(list[i - 1], list[i]);
    } else {
        list.push_back(control);
        // A value longer than its static text is shown cut with its whole text in the tool tip.
        if (auto* value = qobject_cast<plat::StaticText*>(control))
            value->setElidesLongText(true);
        auto* combo = qobject_cast<QComboBox*>(control);
        const bool edit = qobject_cast<QLineEdit*>(control) != nullptr;
        switch (row.type) {
        case CV_TYPE_BOOL:
        case CV_TYPE_INTEGER:
        case CV_TYPE_OCTETS:
        case CV_TYPE_OID:
            if (combo) {
                combo->setEditable(false);
                if (row.type == CV_TYPE_BOOL) {
                    combo->clear();
                    combo->addItems({"false", "true"});
                } else if (row.labels) {
                    FillComboFromLabels(combo, row.labels);
                }
                // Until a value is shown the box chooses nothing (its first option is nobody's);
                // a box the form hides gives the part it fixes there, its first option.
                if (!combo->isHidden())
                    combo->setCurrentIndex(-1);
            }
            break;
        case CV_TYPE_IPADDRESS:
        case CV_TYPE_TIMETICKS:
            if (edit)
                for (size_t i = 0; i < 3 && i < further.size(); ++i)
                    list.push_back(further[i]);
            break;
        case CV_TYPE_MAC:
            if (edit && splitsAll)
                for (QWidget* w : further)
                    list.push_back(w);
            break;
        case CV_TYPE_BINARY:
            if ((edit && splitsAll) || qobject_cast<QCheckBox*>(control))
                for (QWidget* w : further)
                    list.push_back(w);
            break;
        default: break;
        }
        if (disabled)
            for (QWidget* w : list)
                w->setEnabled(false);
    }
    // Only the user's own signals mark an entry: a key typed, a choice made, a box clicked. What a
    // form's code sets (setText, setCurrentIndex, setChecked) emits none of them, and it ends the
    // entry the user made there (a form emptying its editors): every change is watched, and one
    // that is not the user's, nor the user's text going through its edit rule, lets go of it.
    for (QWidget* w : list) {
        QObject* context = owner ? owner : w;
        auto mark = [this, index] {
            if (index >= Rows())
                return;
            entered_[size_t(index)] = 1;
            enteredState_[size_t(index)] = stateOf(index);
            written_[size_t(index)] = 0;
            if (OnEntered)
                OnEntered(index);
        };
        auto changed = [this, index] { anyChange(index); };
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QObject::connect(edit, &QLineEdit::textEdited, context, mark);
            QObject::connect(edit, &QLineEdit::textChanged, context, changed);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QObject::connect(combo, qOverload<int>(&QComboBox::activated), context, mark);
            QObject::connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), context, changed);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QObject::connect(box, &QCheckBox::clicked, context, [box, mark] {
                // A box that showed no value (partly ticked) has the user's value now: two states
                // from here on.
                if (box->isTristate() && box->checkState() != Qt::PartiallyChecked)
                    box->setTristate(false);
                mark();
            });
            QObject::connect(box, &QCheckBox::stateChanged, context, changed);
        }
    }
    editors_[size_t(index)] = std::move(list);
}

std::vector<std::string> CvRowEditors::stateOf(int index) const
{
    // What the editors show, and nothing else: an edit typed back to the text it showed is no
    // change (its modified mark says only that keys were pressed).
    std::vector<std::string> state;
    for (QWidget* w : Editors(index)) {
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            state.push_back(s(edit->text()));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            state.push_back(std::to_string(combo->currentIndex()) + ":" + s(combo->currentText()));
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            state.push_back(std::to_string(int(box->checkState())));
        else if (auto* label = qobject_cast<QLabel*>(w))
            state.push_back(s(label->text()));
        else
            state.emplace_back();
    }
    return state;
}

void CvRowEditors::anyChange(int index)
{
    // The user's own change (its signal came first, or follows: a box's click, a box's choice)
    // or the user's text put through its rule is the entry; any other is the form's.
    if (index < 0 || index >= Rows() || !entered_[size_t(index)])
        return;
    std::vector<std::string> now = stateOf(index);
    if (now == enteredState_[size_t(index)])
        return;
    if (CvEditConstraint::Changing()) {
        enteredState_[size_t(index)] = std::move(now);
        return;
    }
    entered_[size_t(index)] = 0;
    written_[size_t(index)] = 0;
    if (OnEntryEnded)
        OnEntryEnded(index);
}

bool CvRowEditors::Unchanged(int index) const
{
    if (index < 0 || index >= Rows() || !shown_[size_t(index)].valid)
        return false;
    return shown_[size_t(index)].state == stateOf(index);
}

bool CvRowEditors::Entered(int index) const
{
    return index >= 0 && index < Rows() && entered_[size_t(index)];
}

bool CvRowEditors::Changed(int index) const
{
    // Only the user's own keys, choices and clicks since the editors last showed a value: what a
    // form's code puts into them is no entry, whatever they showed before.
    return Entered(index) && !Unchanged(index);
}

void CvRowEditors::ForgetEntries()
{
    std::fill(entered_.begin(), entered_.end(), 0);
    std::fill(keptEntered_.begin(), keptEntered_.end(), 0);
    std::fill(written_.begin(), written_.end(), 0);
    std::fill(keptWritten_.begin(), keptWritten_.end(), 0);
}

void CvRowEditors::NoteWritten(int index)
{
    if (index >= 0 && index < Rows() && entered_[size_t(index)])
        written_[size_t(index)] = 1;
}

bool CvRowEditors::Written(int index) const
{
    return index >= 0 && index < Rows() && written_[size_t(index)] && entered_[size_t(index)];
}

std::optional<CvEntry> CvRowEditors::EntryOf(const OidDescriptor& row, int index, bool standing) const
{
    std::string text;
    if (!(Changed(index) || (standing && Entered(index))) || !Collect(row, index, text))
        return std::nullopt;
    return CvEntry(std::move(text));
}

std::optional<CvEntry> CvRowEditors::IndexPart(const OidDescriptor& row, int index) const
{
    std::string text;
    if (!Collect(row, index, text) || text.empty())
        return std::nullopt;
    return CvEntry(std::move(text));
}

std::string CvRowEditors::BrokenRule(const OidDescriptor& row, int index, const CvEditConstraint* rules) const
{
    const std::vector<QWidget*>& e = Editors(index);
    auto* edit = e.empty() ? nullptr : qobject_cast<QLineEdit*>(e[0]);
    if (!edit)
        return {};
    bool empty = false;
    for (QWidget* w : e)
        if (auto* part = qobject_cast<QLineEdit*>(w); part && part->text().trimmed().isEmpty())
            empty = true;
    if (!empty)
        return {};
    const EditConstraint_s* rule = rules ? FindEditConstraint(rules->Rules(), edit) : nullptr;
    const MessageEntry* texts = g_CvConstraintMessages;
    if (rule && rule->check == EditConstraint_s::Check::Range) {
        std::string m = plat::replaceFirst(MessageText(texts, 3), "[MIN]", plat::FloatToStr(rule->minimum));
        return plat::replaceFirst(m, "[MAX]", plat::FloatToStr(rule->maximum));
    }
    if (rule && rule->check == EditConstraint_s::Check::ExactLength && rule->length > 0)
        return plat::replaceFirst(MessageText(texts, 2), "[LEN]", std::to_string(rule->length));
    switch (row.type) {
    case CV_TYPE_OCTETS:
    case CV_TYPE_OID: return {}; // an empty string is a value
    case CV_TYPE_IPADDRESS: return MessageText(texts, 4);
    case CV_TYPE_TIMETICKS: return MessageText(texts, 5);
    case CV_TYPE_MAC: return MessageText(texts, 6);
    case CV_TYPE_BINARY: return MessageText(texts, 7);
    default: return "Please enter a number.";
    }
}

void CvRowEditors::NoteGiven(int index)
{
    if (index >= 0 && index < Rows())
        shown_[size_t(index)] = Shown{true, false, false, {}, stateOf(index)};
}

void CvRowEditors::NoteUnchanged(int index)
{
    if (index >= 0 && index < Rows() && shown_[size_t(index)].valid)
        shown_[size_t(index)].state = stateOf(index);
}

void CvRowEditors::NoteShownByForm(int index)
{
    if (index < 0 || index >= Rows())
        return;
    entered_[size_t(index)] = 0;
    written_[size_t(index)] = 0;
    shown_[size_t(index)] = Shown{true, false, false, {}, stateOf(index)};
}

void CvRowEditors::TakeAgain(int index)
{
    if (index >= 0 && index < Rows())
        shown_[size_t(index)].valid = false;
}

bool CvRowEditors::ShowsLine(int index) const
{
    return Unchanged(index) && shown_[size_t(index)].fromLine;
}

void CvRowEditors::KeepEntry(int index)
{
    if (index < 0 || index >= Rows() || !entries_[size_t(index)].empty())
        return;
    std::vector<Entry> kept;
    for (QWidget* w : Editors(index)) {
        Entry e;
        e.enabled = w->isEnabled();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            e.text = edit->text();
            e.placeholder = edit->placeholderText();
            e.modified = edit->isModified();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            e.index = combo->currentIndex();
            e.placeholder = combo->placeholderText();
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            e.check = int(box->checkState());
            e.tristate = box->isTristate();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            e.text = label->text();
        }
        kept.push_back(e);
    }
    entries_[size_t(index)] = std::move(kept);
    keptShown_[size_t(index)] = shown_[size_t(index)];
    keptEntered_[size_t(index)] = entered_[size_t(index)];
    keptWritten_[size_t(index)] = written_[size_t(index)];
}

void CvRowEditors::RestoreEntry(int index)
{
    if (index < 0 || index >= Rows() || entries_[size_t(index)].empty())
        return;
    const std::vector<QWidget*>& e = Editors(index);
    const std::vector<Entry>& kept = entries_[size_t(index)];
    for (size_t j = 0; j < e.size() && j < kept.size(); ++j) {
        e[j]->setEnabled(kept[j].enabled);
        if (auto* edit = qobject_cast<QLineEdit*>(e[j])) {
            edit->setText(kept[j].text);
            SetEditEmptyText(edit, kept[j].placeholder);
            edit->setModified(kept[j].modified);
            edit->setCursorPosition(0);
        } else if (auto* combo = qobject_cast<QComboBox*>(e[j])) {
            SetComboEmptyText(combo, kept[j].placeholder);
            combo->setCurrentIndex(kept[j].index);
        } else if (auto* box = qobject_cast<QCheckBox*>(e[j])) {
            box->setTristate(kept[j].tristate);
            box->setCheckState(Qt::CheckState(kept[j].check));
        } else if (auto* label = qobject_cast<QLabel*>(e[j])) {
            label->setText(kept[j].text);
        }
    }
    entries_[size_t(index)].clear();
    // What the user had entered there is an entry again: the editors are as they were before the
    // line was shown, what they showed then and whether the user changed them since.
    shown_[size_t(index)] = keptShown_[size_t(index)];
    entered_[size_t(index)] = keptEntered_[size_t(index)];
    written_[size_t(index)] = keptWritten_[size_t(index)];
    enteredState_[size_t(index)] = stateOf(index);
}

bool CvRowEditors::Open(int index) const
{
    const std::vector<QWidget*>& e = Editors(index);
    if (e.empty())
        return false;
    if (Hidden(index))
        return false;
    for (const QWidget* w : e) {
        if (!w->isEnabled())
            return false;
        if (auto* edit = qobject_cast<const QLineEdit*>(w); edit && edit->isReadOnly())
            return false;
        if (qobject_cast<const QLabel*>(w))
            return false;
    }
    return true;
}

bool CvRowEditors::Hidden(int index) const
{
    // Hidden by the form: the editor or a widget it lies on, other than the page of a tab widget
    // that shows another page.
    for (const QWidget* w : Editors(index)) {
        for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
            const QWidget* parent = p->parentWidget();
            const bool page = parent && parent->inherits("QStackedWidget");
            if (p->isHidden() && !page)
                return true;
        }
    }
    return false;
}

bool CvRowEditors::ShowsUnknown(int index) const
{
    return Unchanged(index) && shown_[size_t(index)].unknown;
}

bool CvRowEditors::Enabled(int index) const
{
    const std::vector<QWidget*>& e = Editors(index);
    return !e.empty() && std::all_of(e.begin(), e.end(), [](const QWidget* w) { return w->isEnabled(); });
}

void CvRowEditors::Show(const OidDescriptor& row, int index, const std::string& text, bool refillChoices, bool unknown,
                        const std::string& reason, bool fromLine)
{
    const std::vector<QWidget*>& e = Editors(index);
    if (e.empty())
        return;
    // A value none of a choice's options holds shows as it is, never as an option: a box with no
    // choice whose empty text is the value, the one box of a state neither ticked nor not. Left
    // so, the editors give nothing and the field stays as the agent answered it.
    const bool unoffered = !unknown && !offers(row, index, text, refillChoices);
    std::vector<char> held = showBoxes(index, unknown || unoffered);
    showText(row, index, unknown || unoffered ? std::string() : text, refillChoices, unknown || unoffered);
    // An empty editor says why it holds nothing.
    const QString why = unknown ? q(reason) : unoffered ? q(text) : QString();
    if (auto* edit = qobject_cast<QLineEdit*>(e[0]))
        SetEditEmptyText(edit, why);
    else if (auto* combo = qobject_cast<QComboBox*>(e[0]))
        SetComboEmptyText(combo, why);
    shown_[size_t(index)] = Shown{true, unknown, fromLine, std::move(held), stateOf(index)};
    entered_[size_t(index)] = 0;
    written_[size_t(index)] = 0;
}

bool CvRowEditors::offers(const OidDescriptor& row, int index, const std::string& text, bool refillChoices) const
{
    const std::vector<QWidget*>& e = Editors(index);
    if (e.empty() || EditKindOfRow(row) != CV_EDIT_CHOICE)
        return true;
    if (auto* combo = qobject_cast<QComboBox*>(e[0])) {
        if (combo->isEditable())
            return true;
        if (!refillChoices)
            return combo->findText(q(text), Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
        for (const OidLabel* l = row.labels; l && l->label; ++l)
            if (text == l->label)
                return true;
        return false;
    }
    if (qobject_cast<QCheckBox*>(e[0]) && e.size() == 1) {
        const int option = IndexOfLabel(row.labels, text);
        return option == 0 || option == 1;
    }
    return true;
}

bool CvRowEditors::Boxes(int index) const
{
    const std::vector<QWidget*>& e = Editors(index);
    return !e.empty() && std::all_of(e.begin(), e.end(), [](QWidget* w) { return qobject_cast<QCheckBox*>(w); });
}

std::vector<char> CvRowEditors::showBoxes(int index, bool unknown)
{
    // A box has two states, ticked and not: an unknown value never shows as one of them. The one
    // box of a state shows neither (partly ticked), open to the user's click, which gives the
    // value; left so it gives nothing. The boxes of a port map show unticked and stay shut, so
    // that nobody gives the unticked ports by leaving them as they are; only the boxes shut for
    // that open again: one the form keeps shut stays shut.
    const std::vector<QWidget*>& e = Editors(index);
    std::vector<char> held = shown_[size_t(index)].boxesHeld;
    held.resize(e.size(), 0);
    const bool stateBox = e.size() == 1;
    for (size_t j = 0; j < e.size(); ++j) {
        auto* box = qobject_cast<QCheckBox*>(e[j]);
        if (!box)
            continue;
        box->setTristate(false);
        if (unknown && stateBox) {
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        } else if (unknown) {
            held[j] = held[j] || box->isEnabled();
            box->setChecked(false);
            box->setEnabled(false);
        } else if (held[j]) {
            box->setEnabled(true);
            held[j] = 0;
        }
    }
    return unknown ? held : std::vector<char>();
}

bool CvRowEditors::Edits(int index) const
{
    const std::vector<QWidget*>& e = Editors(index);
    return !e.empty() && std::all_of(e.begin(), e.end(), [](QWidget* w) { return qobject_cast<QLineEdit*>(w); });
}

void CvRowEditors::ShowClear(int index)
{
    if (Editors(index).empty())
        return;
    showBoxes(index, false);
    for (QWidget* w : Editors(index)) {
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(false);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->clear();
            SetEditEmptyText(edit, {});
        }
    }
    shown_[size_t(index)] = Shown{true, false, false, {}, stateOf(index)};
    entered_[size_t(index)] = 0;
    written_[size_t(index)] = 0;
}

void CvRowEditors::showText(const OidDescriptor& row, int index, const std::string& text, bool refillChoices,
                            bool unknown) const
{
    const std::vector<QWidget*>& e = Editors(index);
    QWidget* first = e[0];
    const int kind = EditKindOfRow(row);
    if (kind == CV_EDIT_CHECK || kind == CV_EDIT_CHOICE) {
        if (auto* box = qobject_cast<QCheckBox*>(first)) {
            if (!unknown)
                box->setChecked(kind == CV_EDIT_CHECK ? text == "true" : IndexOfLabel(row.labels, text) != 0);
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(first)) {
            if (kind == CV_EDIT_CHECK) {
                combo->setCurrentIndex(plat::lowerText(text) == "true" ? 1 : 0);
            } else {
                if (refillChoices)
                    FillComboFromLabels(combo, row.labels);
                SelectComboLabel(combo, text);
            }
            if (unknown)
                combo->setCurrentIndex(-1);
            return;
        }
    }
    if (isBinaryBits(row, e)) {
        CvBinaryString bytes(text);
        const uint32_t firstBit = FirstBit(index);
        for (size_t j = 0; j < e.size(); ++j) {
            const uint32_t bit = firstBit + uint32_t(j);
            const bool set = bit / 8 < bytes.Length() && (bytes.Data()[bit / 8] & (0x80 >> (bit % 8)));
            if (auto* box = qobject_cast<QCheckBox*>(e[j]))
                box->setChecked(!unknown && set);
        }
        return;
    }
    if (qobject_cast<QLineEdit*>(first)) {
        auto set = [&](size_t j, const std::string& t) {
            if (auto* edit = qobject_cast<QLineEdit*>(e[j])) {
                edit->setText(q(t));
                // A value longer than its edit shows from its start, as the agent gave it.
                edit->setCursorPosition(0);
            }
        };
        if (row.type == CV_TYPE_IPADDRESS && e.size() == 4) {
            std::vector<std::string> parts = splitDots(text);
            for (size_t j = 0; j < 4; ++j)
                set(j, j < parts.size() ? parts[j] : std::string());
        } else if (row.type == CV_TYPE_TIMETICKS && e.size() == 4) {
            int32_t d = 0, h = 0, m = 0, sec = 0;
            if (TextToTimeTicksParts(text, d, h, m, sec)) {
                set(0, std::to_string(d));
                set(1, std::to_string(h));
                set(2, std::to_string(m));
                set(3, std::to_string(sec));
            } else {
                for (size_t j = 0; j < 4; ++j)
                    set(j, "");
            }
        } else if ((row.type == CV_TYPE_MAC || row.type == CV_TYPE_BINARY) && e.size() > 1) {
            for (size_t j = 0; j < e.size(); ++j)
                set(j, 2 * j < text.size() ? text.substr(2 * j, 2) : std::string());
        } else if (row.type == CV_TYPE_OCTETS && !row.labels && plat::sameText(text, "(NULL)")) {
            // The empty string a list cell shows as "(NULL)" is an empty edit: the text is no
            // value anybody typed, and a Set of it sends the empty string all the same.
            set(0, "");
        } else {
            set(0, text);
        }
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(first))
        label->setText(q(text));
}

bool CvRowEditors::Collect(const OidDescriptor& row, int index, std::string& text) const
{
    const std::vector<QWidget*>& e = Editors(index);
    if (e.empty() || ShowsUnknown(index))
        return false;
    QWidget* first = e[0];
    const int kind = EditKindOfRow(row);
    if (kind == CV_EDIT_CHECK || kind == CV_EDIT_CHOICE) {
        if (auto* box = qobject_cast<QCheckBox*>(first)) {
            if (box->checkState() == Qt::PartiallyChecked)
                return false;
            if (kind == CV_EDIT_CHECK) {
                text = box->isChecked() ? "true" : "false";
            } else {
                const int n = CountOptions(row.labels);
                const int pick = box->isChecked() ? 1 : 0;
                text = pick < n ? row.labels[pick].label : "";
            }
            return true;
        }
        if (auto* combo = qobject_cast<QComboBox*>(first)) {
            // A box with no choice gives no value (its empty text is none of the row's labels).
            if (combo->currentIndex() < 0 && !combo->isEditable())
                return false;
            text = s(combo->currentText());
            return true;
        }
    }
    if (isBinaryBits(row, e)) {
        const uint32_t firstBit = FirstBit(index);
        std::vector<uint8_t> bytes((firstBit + e.size() + 7) / 8, 0);
        for (size_t j = 0; j < e.size(); ++j) {
            auto* box = qobject_cast<QCheckBox*>(e[j]);
            const uint32_t bit = firstBit + uint32_t(j);
            if (box && box->isChecked())
                bytes[bit / 8] |= uint8_t(0x80 >> (bit % 8));
        }
        text = BinaryToHexText(bytes.data(), bytes.size());
        return true;
    }
    if (qobject_cast<QLineEdit*>(first)) {
        auto get = [&](size_t j) {
            auto* edit = j < e.size() ? qobject_cast<QLineEdit*>(e[j]) : nullptr;
            return edit ? s(edit->text()) : std::string();
        };
        if (row.type == CV_TYPE_IPADDRESS && e.size() == 4) {
            text = get(0) + "." + get(1) + "." + get(2) + "." + get(3);
        } else if (row.type == CV_TYPE_TIMETICKS && e.size() == 4) {
            text = get(0) + "days, " + get(1) + ":" + get(2) + ":" + get(3);
        } else if ((row.type == CV_TYPE_MAC || row.type == CV_TYPE_BINARY) && e.size() > 1) {
            text.clear();
            for (size_t j = 0; j < e.size(); ++j)
                text += get(j);
        } else {
            text = get(0);
        }
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(first)) {
        text = s(label->text());
        return true;
    }
    return false;
}

void CvRowEditors::Enable(const OidDescriptor* table, bool enable) const
{
    if (!table)
        return;
    for (int r = 0; r < Rows(); ++r) {
        for (QWidget* w : editors_[size_t(r)]) {
            // A box of a port map that shows an unknown value stays shut (see showBoxes); the one
            // box of a state shows it partly ticked and opens.
            const bool shutUnknown = enable && ShowsUnknown(r) && editors_[size_t(r)].size() > 1;
            if (qobject_cast<QCheckBox*>(w) && (table[r].access == CV_ACCESS_READ || shutUnknown))
                w->setEnabled(false);
            else
                w->setEnabled(enable);
        }
    }
}

void CvRowEditors::AddConstraint(CvEditConstraint& rules, const OidDescriptor& row, int index, int length,
                                 double minimum, double maximum, bool exact) const
{
    CvRowRuleFn rowRule = ActiveControlProfile().rowRule;
    (rowRule ? rowRule : AddLibraryRowRule)(rules, row, Editors(index), length, minimum, maximum, exact);
}

void AddLibraryRowRule(CvEditConstraint& rules, const OidDescriptor& row, const std::vector<QWidget*>& e, int length,
                       double minimum, double maximum, bool exact)
{
    auto edit = [&](size_t j) { return j < e.size() ? qobject_cast<QLineEdit*>(e[j]) : nullptr; };
    QLineEdit* e0 = edit(0);
    if (!e0)
        return;
    switch (row.type) {
    case CV_TYPE_BOOL: rules.AddMaxLength(e0, length, false); break;
    case CV_TYPE_INTEGER:
    case CV_TYPE_INT64: rules.AddSignedRange(e0, toInt64(minimum), toInt64(maximum), length); break;
    case CV_TYPE_OCTETS: rules.AddMaxLength(e0, length, exact); break;
    case CV_TYPE_OID: rules.AddOidText(e0, length); break;
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE:
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: rules.AddUnsigned64Range(e0, toUint64(minimum), toUint64(maximum), length); break;
    case CV_TYPE_IPADDRESS:
        if (edit(1) && edit(2) && edit(3))
            rules.AddIpAddress(e0, edit(1), edit(2), edit(3));
        break;
    case CV_TYPE_TIMETICKS:
        if (edit(1) && edit(2) && edit(3))
            rules.AddTimeTicks(e0, edit(1), edit(2), edit(3));
        break;
    case CV_TYPE_MAC: rules.AddMacAddress(e0); break;
    case CV_TYPE_BINARY:
        for (size_t j = 0; j < e.size(); ++j)
            if (QLineEdit* ej = edit(j))
                rules.AddExactLength(ej, length, exact);
        break;
    default: break;
    }
}

void SplitIpToEdits(QLineEdit* const edits[4], const std::string& text)
{
    uint8_t ip[4] = {0, 0, 0, 0};
    if (!IpTextToBytes(text, ip))
        std::fill(std::begin(ip), std::end(ip), uint8_t{0});
    for (int i = 0; i < 4; ++i)
        if (edits[i])
            edits[i]->setText(QString::number(ip[i]));
}

} // namespace devlib
