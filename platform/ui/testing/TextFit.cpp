#include "plat/testing/TextFit.h"

#include "Desktop.h"

#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/testing/GuiTest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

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
        // A static text that shortens a long value shows its start and gives the whole as its tool tip.
        auto* value = qobject_cast<plat::StaticText*>(label);
        m.text = value ? value->shownText() : label->text();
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
        // A box of choices shows whichever of them is chosen (a device's value chooses it): the
        // widest must fit. An editable one shows what is typed.
        int shown = combo->currentIndex();
        if (!combo->isEditable())
            for (int i = 0; i < combo->count(); ++i)
                if (fm.horizontalAdvance(combo->itemText(i)) >
                    fm.horizontalAdvance(combo->itemText(std::max(shown, 0))))
                    shown = i;
        m.text = combo->isEditable() || shown < 0 ? combo->currentText() : combo->itemText(shown);
        if (m.text.isEmpty())
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        const QIcon icon = combo->itemIcon(shown);
        m.needed = fm.horizontalAdvance(m.text) + (icon.isNull() ? 0 : combo->iconSize().width() + 4);
        // An editable box's line edit keeps a small margin on each side; the style draws the text
        // of a box that is not editable one pixel in from each side of the field.
        m.needed += opt.editable ? 4 : 2;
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

// The window and the controls of it that are shown with a size, in the window's own order.
std::vector<QWidget*> shownControls(QWidget& root)
{
    std::vector<QWidget*> shown{&root};
    for (QWidget* w : root.findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(&root) && w->width() > 0 && w->height() > 0)
            shown.push_back(w);
    if (root.width() <= 0 || root.height() <= 0)
        shown.erase(shown.begin());
    return shown;
}

} // namespace

std::vector<CutText> cutTexts(QWidget& root)
{
    std::vector<CutText> cuts;
    for (QWidget* w : shownControls(root)) {
        Measure m;
        if (!measure(*w, m) || m.needed <= m.offered || cutByDesign(*w, m.text))
            continue;
        cuts.push_back({captionOf(root), nameOf(*w), fromQ(m.text), m.needed, m.offered});
    }
    return cuts;
}

std::vector<CutText> cutEmptyTexts(QWidget& root)
{
    std::vector<CutText> cuts;
    for (QWidget* w : shownControls(root)) {
        QString text;
        QRect field;
        // The style draws a box's text one pixel in from each side of its field; an edit keeps two
        // pixels of room at each end of what its frame and text margins leave.
        int inset = 0;
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable() && combo->currentIndex() < 0) {
            text = combo->placeholderText();
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.frame = combo->hasFrame();
            field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            inset = 2;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->text().isEmpty()) {
            text = edit->placeholderText();
            QStyleOptionFrame opt;
            opt.initFrom(edit);
            opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
            field = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit) - edit->textMargins();
            inset = 2 * 2;
        }
        if (text.isEmpty())
            continue;
        const int needed = w->fontMetrics().horizontalAdvance(text) + inset;
        const int offered = clippedByParents(*w, field).width();
        if (needed > offered)
            cuts.push_back({captionOf(root), nameOf(*w), fromQ(text), needed, offered});
    }
    return cuts;
}

std::string describe(const CutText& cut)
{
    return "\"" + cut.window + "\" " + cut.control + ": \"" + cut.text + "\" needs " + std::to_string(cut.needed) +
           " px, has " + std::to_string(cut.offered);
}

namespace {

// What the windows' own design places over or outside another control, each with the reason.
// Names are object names (class names for unnamed controls); "*" stands for any control.
struct ByDesign {
    std::string_view control;
    std::string_view other; // the other control of an overlap, the parent of a control outside it
    std::string_view reason;
};
// A pair matches in either order.
constexpr std::array kOverlapsByDesign{
    ByDesign{"Image1", "*",
             "a front panel's picture: its port buttons and LED panels stand on it where the panel's design puts them"},
    ByDesign{"PanelImage", "*",
             "a front panel's picture: its port buttons and LED panels stand on it where the panel's design puts them"},
    ByDesign{"SB_M2P1", "SB_M2P2", "VSM-7421G panel: a Fiber-SC port doubles its button's width over the next"},
    ByDesign{"SB_M2P2", "SB_Uplink1", "VSM-7421G panel: a Fiber-SC port doubles its button's width over the next"},
    ByDesign{"SB_M3P1", "SB_M3P2", "VSM-7421G panel: a Fiber-SC port doubles its button's width over the next"},
    ByDesign{"LV_Dscp", "*", "VSM-7422 main window: the DSCP and TOS lists lie under the front panel, never seen"},
    ByDesign{"LV_Tos", "*", "VSM-7422 main window: the DSCP and TOS lists lie under the front panel, never seen"},
};
constexpr std::array kOutsideByDesign{
    ByDesign{"plat::Shape", "*",
             "an LED row's shapes stand at top 1 of their LED panel, a level LED's larger than its panel: the "
             "panel shows them clipped"},
    ByDesign{"ProgressBar1", "*",
             "the MIB tools' progress window: its gauge fills the window, placed past its edges so that only the bar "
             "is seen"},
};
// List columns whose texts have no bound in length: the window gives them their width and the user
// widens a column to read more; their captions are still checked.
constexpr std::array kUnboundedColumns{
    ByDesign{"TrapListView", "Trap Messages", "a trap's message is as long as its variables make it"},
    ByDesign{"Module_Panel", "*", "module names and their import lists are as long as the MIB modules make them"},
    ByDesign{"ListView1", "OID", "an object identifier is as long as its MIB tree is deep"},
};
// Lists that the design covers whole: their columns are never seen.
constexpr std::array kListsCoveredByDesign{
    ByDesign{"LV_Dscp", "", "VSM-7422 main window: under the front panel"},
    ByDesign{"LV_Tos", "", "VSM-7422 main window: under the front panel"},
};

template <size_t N>
bool byDesign(const std::array<ByDesign, N>& table, const std::string& a, const std::string& b, bool eitherOrder)
{
    auto matches = [](std::string_view pattern, const std::string& name) { return pattern == "*" || pattern == name; };
    return std::any_of(table.begin(), table.end(), [&](const ByDesign& o) {
        return (matches(o.control, a) && matches(o.other, b)) ||
               (eitherOrder && matches(o.control, b) && matches(o.other, a));
    });
}

// A parent whose children the program places (a page, a panel, a group, a form's client), as
// opposed to the parts of a composite control (a list's viewport, a combo box's button), which
// the toolkit places itself.
bool placesItsChildren(const QWidget& w)
{
    const QMetaObject* m = w.metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || m == &QGroupBox::staticMetaObject ||
           qobject_cast<const plat::Panel*>(&w);
}

bool checkedChild(const QWidget& w, const QWidget& root)
{
    return !w.isWindow() && w.isVisibleTo(&root) && w.width() > 0 && w.height() > 0 &&
           !w.objectName().startsWith(QLatin1String("qt_"));
}

std::string rectText(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The area of a parent its children may use: a group's below its caption.
QRect usableArea(const QWidget& parent)
{
    QRect area = parent.rect();
    if (auto* group = qobject_cast<const QGroupBox*>(&parent); group && !group->title().isEmpty()) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
        area.setTop(label.bottom() + 1);
    }
    return area;
}

void checkChildren(const std::string& window, QWidget& parent, const QWidget& root, std::vector<std::string>& faults)
{
    std::vector<QWidget*> children;
    for (QWidget* c : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (checkedChild(*c, root))
            children.push_back(c);
    // A scroll area's page scrolls its children into view; any other parent cuts what lies outside it.
    const bool scrolls = qobject_cast<const QAbstractScrollArea*>(parent.parentWidget()) != nullptr;
    const QRect area = usableArea(parent);
    for (size_t i = 0; i < children.size(); ++i) {
        QWidget* a = children[i];
        if (!scrolls && !area.contains(a->geometry()) && !byDesign(kOutsideByDesign, nameOf(*a), nameOf(parent), false))
            faults.push_back("\"" + window + "\" " + nameOf(*a) + " " + rectText(a->geometry()) +
                             " lies outside its parent " + nameOf(parent) + " (" + rectText(area) + ")");
        for (size_t j = i + 1; j < children.size(); ++j) {
            QWidget* b = children[j];
            const QRect both = a->geometry().intersected(b->geometry());
            if (both.isEmpty() || byDesign(kOverlapsByDesign, nameOf(*a), nameOf(*b), true))
                continue;
            // Windows of a multiple-document area lie over each other as the user arranges them.
            if (qobject_cast<QMdiSubWindow*>(a) && qobject_cast<QMdiSubWindow*>(b))
                continue;
            faults.push_back("\"" + window + "\" " + nameOf(*a) + " and " + nameOf(*b) + " overlap by " +
                             std::to_string(both.width()) + "x" + std::to_string(both.height()) + " px in " +
                             nameOf(parent));
        }
    }
}

// A list's column captions and cells against the columns' widths.
void checkColumns(const std::string& window, QTreeView& view, std::vector<std::string>& faults)
{
    QHeaderView* header = view.header();
    // A list view's report is named by its list.
    QWidget* owner = view.parentWidget();
    const std::string list = nameOf(qobject_cast<plat::ListView*>(owner) ? *owner : view);
    if (byDesign(kListsCoveredByDesign, list, "", false))
        return;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
            continue;
        const QString caption = view.model() ? view.model()->headerData(c, Qt::Horizontal).toString() : QString();
        if (!header->isHidden() && header->sectionSizeHint(c) > header->sectionSize(c))
            faults.push_back("\"" + window + "\" " + list + " column " + std::to_string(c) + " caption \"" +
                             fromQ(caption) + "\" needs " + std::to_string(header->sectionSizeHint(c)) + " px, has " +
                             std::to_string(header->sectionSize(c)));
        if (byDesign(kUnboundedColumns, list, fromQ(caption), false))
            continue;
        // A list's column that takes the room its list leaves shows a cut cell's text whole in the
        // cell's tip.
        if (qobject_cast<plat::ListView*>(owner) && header->sectionResizeMode(c) == QHeaderView::Stretch)
            continue;
        const int cells = static_cast<QAbstractItemView&>(view).sizeHintForColumn(c);
        if (cells > header->sectionSize(c))
            faults.push_back("\"" + window + "\" " + list + " column " + std::to_string(c) + " (\"" + fromQ(caption) +
                             "\") cells need " + std::to_string(cells) + " px, have " +
                             std::to_string(header->sectionSize(c)));
    }
}

// A panel's caption, centred in it, needs the height of a line.
void checkPanelCaption(const std::string& window, plat::Panel& panel, std::vector<std::string>& faults)
{
    if (panel.caption().empty())
        return;
    const int needed = panel.fontMetrics().height();
    const int offered = clippedByParents(panel, panel.contentsRect()).height();
    if (needed > offered)
        faults.push_back("\"" + window + "\" " + nameOf(panel) + ": caption \"" + panel.caption() + "\" needs " +
                         std::to_string(needed) + " px in height, has " + std::to_string(offered));
}

// A shown list needs room for one row of text and an edit for one character (its body above the
// baseline: a field as low as its design gives may cut a descender): a control sized or clipped to
// less shows nothing of what it holds and cannot be used. Controls of no size are left out of the
// other checks; this one looks at them.
void checkRoom(const std::string& window, QWidget& root, std::vector<std::string>& faults)
{
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(&root))
            continue;
        const QFontMetrics fm = w->fontMetrics();
        const QWidget* named = w;
        QRect area;
        int height = fm.height();
        std::string what = "row";
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QStyleOptionFrame opt;
            opt.initFrom(edit);
            opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
            // The text lies inside the frame, the text margins and two pixels on each side.
            area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
            area = area.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
            height = fm.ascent();
            what = "character";
        } else if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w);
                   scroll && !qobject_cast<QHeaderView*>(w) &&
                   (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                    qobject_cast<QTextEdit*>(w))) {
            // What the frame and the header leave of it (laid out: the window is shown).
            area = scroll->viewport()->geometry();
            // A list view's report is named by its list.
            if (qobject_cast<plat::ListView*>(w->parentWidget()))
                named = w->parentWidget();
        } else {
            continue;
        }
        // (A rectangle of negative size would be taken as turned round.)
        const QRect offered = area.isEmpty() ? QRect() : clippedByParents(*w, area);
        const int width = std::max(0, offered.width());
        const int high = std::max(0, offered.height());
        if (width >= fm.averageCharWidth() && high >= height)
            continue;
        faults.push_back("\"" + window + "\" " + nameOf(*named) + " shows " + std::to_string(width) + "x" +
                         std::to_string(high) + " px of what it holds, less than one " + what + " (" +
                         std::to_string(fm.averageCharWidth()) + "x" + std::to_string(height) + ")");
    }
}

} // namespace

void skipGeometryCheck(QWidget& window)
{
    window.setProperty("orv_skipGeometryCheck", true);
}

std::vector<std::string> geometryFaults(QWidget& root)
{
    std::vector<std::string> faults;
    if (root.property("orv_skipGeometryCheck").toBool())
        return faults;
    const std::string window = captionOf(root);
    for (QWidget* w : shownControls(root)) {
        if (placesItsChildren(*w))
            checkChildren(window, *w, root, faults);
        if (auto* view = qobject_cast<QTreeView*>(w))
            checkColumns(window, *view, faults);
        if (auto* panel = qobject_cast<plat::Panel*>(w))
            checkPanelCaption(window, *panel, faults);
    }
    // What a window shows: one hidden (a minimised window of a multiple-document area) shows nothing.
    if (root.isVisible())
        checkRoom(window, root, faults);
    // Under a window manager the window is where it stays only once the manager has placed it:
    // the watch checks it then.
    if (!windowManagerRunning())
        if (std::string fault = screenFault(root); !fault.empty())
            faults.push_back(std::move(fault));
    return faults;
}

std::vector<std::string> captionsPastListEdge(QWidget& root)
{
    std::vector<std::string> faults;
    const std::string window = captionOf(root);
    for (QWidget* w : shownControls(root)) {
        auto* view = qobject_cast<QTreeView*>(w);
        if (!view || !view->isVisible() || view->header()->isHidden())
            continue;
        QHeaderView* header = view->header();
        QWidget* owner = view->parentWidget();
        const std::string list = nameOf(qobject_cast<plat::ListView*>(owner) ? *owner : *view);
        // The list shows its columns from their start (laid out: the window is shown).
        const int shown = header->viewport()->width();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
                continue;
            const int end = header->sectionPosition(c) + header->sectionSizeHint(c);
            if (end <= shown)
                continue;
            const QString caption = view->model() ? view->model()->headerData(c, Qt::Horizontal).toString() : QString();
            faults.push_back("\"" + window + "\" " + list + " column " + std::to_string(c) + " caption \"" +
                             fromQ(caption) + "\" ends at " + std::to_string(end) + " px, past the list's edge at " +
                             std::to_string(shown));
        }
    }
    return faults;
}

std::string screenFault(QWidget& root)
{
    if (!root.isWindow() || !root.isVisible() || qobject_cast<QMdiSubWindow*>(root.parentWidget()) ||
        root.property("orv_skipGeometryCheck").toBool())
        return {};
    const QScreen* screen = root.screen();
    if (!screen)
        return {};
    // On an X server, the frame as the server has it (the toolkit may lag behind it).
    const QRect frame = desktop::frameOnScreen(root).value_or(root.frameGeometry());
    // Along an axis where the window is larger than the area, it starts where the area does.
    auto inside = [](int start, int length, int areaStart, int areaLength) {
        return length > areaLength ? start == areaStart
                                   : start >= areaStart && start + length <= areaStart + areaLength;
    };
    const QRect a = screen->availableGeometry();
    if (inside(frame.x(), frame.width(), a.x(), a.width()) && inside(frame.y(), frame.height(), a.y(), a.height()))
        return {};
    return "\"" + captionOf(root) + "\" window " + rectText(frame) + " is not inside the screen's available area " +
           rectText(a);
}

namespace {

// The bars at the top of a shown window, by the window system: its title bar (the frame above the
// client area, where that is higher than the frame's side) and the menus of its menu bar.
struct TopBars {
    QRect title;
    std::vector<QRect> menus;
};

TopBars topBarsOf(QWidget& w)
{
    TopBars bars;
    const QRect frame = frameOnScreen(w);
    const QRect client = desktop::clientOnScreen(w).value_or(w.geometry());
    if (client.top() - frame.top() > client.left() - frame.left())
        bars.title = QRect(frame.topLeft(), QSize(frame.width(), client.top() - frame.top()));
    if (auto* main = qobject_cast<QMainWindow*>(&w))
        if (auto* menu = qobject_cast<QMenuBar*>(main->menuWidget()); menu && menu->isVisible())
            for (QAction* a : menu->actions())
                if (a->isVisible() && !menu->actionGeometry(a).isEmpty())
                    bars.menus.push_back(
                        menu->actionGeometry(a).translated(client.topLeft() + menu->mapTo(&w, QPoint(0, 0))));
    return bars;
}

constexpr const char* kShownOrder = "orv_shownOrder";

bool isModalWindow(const QWidget& w)
{
    const auto* form = qobject_cast<const plat::Form*>(&w);
    return w.windowModality() != Qt::NonModal || (form && form->isModal());
}

QWidget* ownerOf(const QWidget& w)
{
    return w.parentWidget() ? w.parentWidget()->window() : nullptr;
}

} // namespace

std::string placementFault(QWidget& window)
{
    if (std::string fault = screenFault(window); !fault.empty())
        return fault;
    if (!window.isWindow() || !window.isVisible() || window.property("orv_skipGeometryCheck").toBool())
        return {};
    const QRect frame = frameOnScreen(window);
    const bool main = !topBarsOf(window).menus.empty();
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || other->isMinimized() || window.isAncestorOf(other) ||
            (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog && other->windowType() != Qt::Tool))
            continue;
        const TopBars bars = topBarsOf(*other);
        // Of its kind, and there before it.
        const bool ofItsKind = !main && bars.menus.empty() && !isModalWindow(window) && !isModalWindow(*other) &&
                               ownerOf(window) == ownerOf(*other) &&
                               other->property(kShownOrder).toLongLong() < window.property(kShownOrder).toLongLong();
        const std::string what = "\"" + captionOf(window) + "\" window " + rectText(frame);
        for (const QRect& menu : bars.menus)
            if (frame.intersects(menu))
                return what + " covers a menu of \"" + captionOf(*other) + "\"";
        // A title bar stays three quarters in sight.
        if ((!bars.menus.empty() || ofItsKind) && frame.intersected(bars.title).width() * 4 > bars.title.width())
            return what + " covers the title bar of \"" + captionOf(*other) + "\"";
        if (ofItsKind && frameOnScreen(*other).topLeft() == frame.topLeft())
            return what + " lies on \"" + captionOf(*other) + "\"";
    }
    return {};
}

std::string iconFault(QWidget& window)
{
    const QIcon program = QGuiApplication::windowIcon();
    // A form in a multiple-document area shows its icon on the frame the area gives it.
    QWidget* frame = &window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        frame = sub;
    if (program.isNull() || (!frame->isWindow() && !qobject_cast<QMdiSubWindow*>(frame)))
        return {};
    const QIcon icon = frame->windowIcon();
    if (icon.cacheKey() == program.cacheKey() ||
        (!icon.isNull() && icon.pixmap(32, 32).toImage() == program.pixmap(32, 32).toImage()))
        return {};
    return "\"" + captionOf(window) + "\" " + nameOf(*frame) + " carries an icon that is not its program's";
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
            // A window hidden as its owner is destroyed is measured, never painted: its
            // pictures may reach parts of the owner that are already gone.
            check(*w, false);
        } else {
            // The order windows are shown in: a window of a kind is checked against those shown
            // before it.
            static qlonglong shown = 0;
            w->setProperty(kShownOrder, ++shown);
            // After the window's own show handlers have filled it.
            QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
                if (p && p->isVisible())
                    check(*p, true);
            });
            if (windowManagerRunning() && w->isWindow())
                checkOncePlaced(w);
        }
        return false;
    }

private:
    // Under a window manager: once the manager has framed the window and the program has placed
    // it, is it inside the screen?
    void checkOncePlaced(QWidget* w)
    {
        desktop::whenPlaced(*w, [this, window = QPointer<QWidget>(w)] {
            if (!window)
                return;
            if (const std::string fault = placementFault(*window); !fault.empty() && reported_.insert(fault).second)
                ADD_FAILURE() << "geometry: " << fault;
        });
    }

    void check(QWidget& w, bool grab)
    {
        for (const CutText& cut : cutTexts(w)) {
            const std::string what = describe(cut);
            if (reported_.insert(what).second)
                ADD_FAILURE() << "text cut: " << what;
        }
        for (const std::string& fault : geometryFaults(w))
            if (reported_.insert(fault).second)
                ADD_FAILURE() << "geometry: " << fault;
        if (const std::string fault = iconFault(w); !fault.empty() && reported_.insert(fault).second)
            ADD_FAILURE() << "icon: " << fault;
        // To look at the windows as the tests show them: ORV_GRAB_WINDOWS names a folder that gets a
        // picture of each window checked once shown, named by its caption (the last one kept).
        if (const char* dir = std::getenv("ORV_GRAB_WINDOWS"); grab && dir && *dir && w.isWindow()) {
            std::string name = captionOf(w).empty() ? nameOf(w) : captionOf(w);
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c)))
                    c = '_';
            w.grab().save(toQ(std::string(dir) + "/" + name + ".png"), "PNG");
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
