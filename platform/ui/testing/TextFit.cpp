#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/QtText.h>
#include <plat/testing/TextFit.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace plat::testing {

namespace {

// Texts that the forms' own design cuts, each with the reason.
struct CutByDesign {
    std::string_view control;
    std::string_view text; // empty: any text of that control
    std::string_view reason;
};
constexpr std::array<CutByDesign, 0> kCutsByDesign{};

bool cutByDesign(const QWidget& w, const QString& text)
{
    const std::string name = fromQ(w.objectName());
    const std::string shown = fromQ(text);
    return std::any_of(kCutsByDesign.begin(), kCutsByDesign.end(),
                       [&](const CutByDesign& c) { return c.control == name && (c.text.empty() || c.text == shown); });
}

QString withoutMnemonics(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int widestLine(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The part of `r` (in w's coordinates) that w's parents leave visible, up to the window or to the
// page of a scroll area (whose content scrolls into view).
QRect clippedByParents(const QWidget& w, QRect r)
{
    const QWidget* child = &w;
    for (const QWidget* p = w.parentWidget(); p && !child->isWindow(); child = p, p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) || qobject_cast<const QAbstractScrollArea*>(p))
            break;
        const QPoint origin = w.mapTo(p, QPoint(0, 0));
        r = r.intersected(p->rect().translated(-origin));
    }
    return r;
}

struct Measure {
    QString text;
    int needed = 0;
    int offered = 0;
};

bool measure(QWidget& w, Measure& m)
{
    const QFontMetrics fm = w.fontMetrics();
    QStyle* style = w.style();
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        m.text = label->text();
        if (m.text.isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(m.text)))
            return false;
        if (label->buddy())
            m.text = withoutMnemonics(m.text);
        QRect area = clippedByParents(w, label->contentsRect());
        const int margin = label->margin();
        if (label->wordWrap()) {
            // A wrapped text must fit in height instead.
            m.needed = label->heightForWidth(label->width());
            m.offered = clippedByParents(w, label->rect()).height();
            return true;
        }
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        m.needed = widestLine(fm, m.text) + 2 * margin + indent;
        m.offered = area.width();
        return true;
    }
    if (auto* panel = qobject_cast<plat::Panel*>(&w)) {
        m.text = toQ(panel->caption());
        m.needed = fm.horizontalAdvance(m.text);
        m.offered = clippedByParents(w, panel->contentsRect()).width();
        return !m.text.isEmpty();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        m.text = withoutMnemonics(button->text());
        if (m.text.isEmpty())
            return false;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement contents;
        if (qobject_cast<QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else if (qobject_cast<QPushButton*>(button))
            contents = QStyle::SE_PushButtonContents;
        else
            return false;
        const QRect r = style->subElementRect(contents, &opt, button);
        m.needed = fm.horizontalAdvance(m.text) + (opt.icon.isNull() ? 0 : opt.iconSize.width() + 4);
        m.offered = clippedByParents(w, r).width();
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(&w)) {
        m.text = withoutMnemonics(group->title());
        if (m.text.isEmpty())
            return false;
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (group->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
        // The caption starts where the style puts it and may run to the box's right edge.
        const QRect visible =
            clippedByParents(w, QRect(label.left(), 0, std::max(0, w.width() - label.left()), w.height()));
        m.needed = fm.horizontalAdvance(m.text);
        m.offered = visible.width();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        m.text = combo->currentText();
        if (m.text.isEmpty())
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        const QIcon icon = combo->itemIcon(combo->currentIndex());
        m.needed = fm.horizontalAdvance(m.text) + (icon.isNull() ? 0 : combo->iconSize().width() + 4);
        // An editable box's line edit keeps a small margin on each side.
        if (opt.editable)
            m.needed += 4;
        m.offered = clippedByParents(w, field).width();
        return true;
    }
    return false;
}

std::string nameOf(const QWidget& w)
{
    const QString name = w.objectName();
    return fromQ(name.isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : name);
}

std::string captionOf(const QWidget& root)
{
    if (auto* form = qobject_cast<const plat::Form*>(&root))
        return form->caption();
    return fromQ(root.windowTitle());
}

} // namespace

std::vector<CutText> cutTexts(QWidget& root)
{
    std::vector<CutText> cuts;
    QList<QWidget*> all = root.findChildren<QWidget*>();
    all.prepend(&root);
    for (QWidget* w : all) {
        if (w != &root && (w->isWindow() || !w->isVisibleTo(&root)))
            continue;
        if (w->width() <= 0 || w->height() <= 0)
            continue;
        Measure m;
        if (!measure(*w, m) || m.needed <= m.offered || cutByDesign(*w, m.text))
            continue;
        cuts.push_back({captionOf(root), nameOf(*w), fromQ(m.text), m.needed, m.offered});
    }
    return cuts;
}

std::string describe(const CutText& cut)
{
    return "\"" + cut.window + "\" " + cut.control + ": \"" + cut.text + "\" needs " + std::to_string(cut.needed) +
           " px, has " + std::to_string(cut.offered);
}

namespace {

class TextFitWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !(w->isWindow() || qobject_cast<plat::Form*>(w)) || (w->windowType() == Qt::Popup) ||
            w->windowType() == Qt::ToolTip)
            return false;
        if (event->type() == QEvent::Hide) {
            check(*w);
        } else {
            // After the window's own show handlers have filled it.
            QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
                if (p && p->isVisible())
                    check(*p);
            });
        }
        return false;
    }

private:
    void check(QWidget& w)
    {
        for (const CutText& cut : cutTexts(w)) {
            const std::string what = describe(cut);
            if (reported_.insert(what).second)
                ADD_FAILURE() << "text cut: " << what;
        }
    }

    std::set<std::string> reported_;
};

} // namespace

void watchTextFit()
{
    static TextFitWatch* watch = nullptr;
    if (watch)
        return;
    watch = new TextFitWatch(qApp);
    qApp->installEventFilter(watch);
}

} // namespace plat::testing
