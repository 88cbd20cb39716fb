/*
 * Applies texts from an INI file to live Qt objects, matched by object name. ApplyIniAppearance
 * runs ApplyIni once per kind of override; each run walks the object tree from the root, looks
 * every named object up in that kind's section and hands the value to the apply helper for the
 * kind. The helpers choose what to change by the object's type and leave types they do not handle
 * alone. Objects created or named after the call are not reached, so the window must be built
 * first.
 */
#include "IniAppearance.h"

#include <devlib/core/CvConvert.h>
#include <devlib/core/CvSnmpOIDList.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/QtText.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>

#include <climits>
#include <functional>

namespace skylane {

namespace {

using plat::toQ;

std::vector<std::string> split(const std::string& value)
{
    std::vector<std::string> pieces;
    devlib::SplitText(value, pieces);
    return pieces;
}

// The tab widget and page index of a tab sheet (a page of a QTabWidget), or null.
QTabWidget* tabOfPage(QWidget* w, int* index)
{
    // Only the parent and the grandparent are examined, and a null w skips the loop and gives
    // null.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            *index = tabs->indexOf(w);
            // indexOf gives -1 for a child of the tab widget that is no page, such as its tab bar.
            return *index >= 0 ? tabs : nullptr;
        }
        if (p != w->parentWidget())
            break; // pages sit in the tab widget's stack, one level below it
    }
    return nullptr;
}

// The first matching type wins. The QWidget branch must stay last, because labels, buttons and
// edits are widgets too and would be taken for possible tab pages.
void applyCaption(QObject* o, const std::string& value)
{
    if (o == qApp) {
        plat::setApplicationTitle(value);
        return;
    }
    if (auto* form = qobject_cast<plat::Form*>(o)) {
        form->setCaption(value);
    } else if (auto* label = qobject_cast<QLabel*>(o)) {
        label->setText(toQ(value));
    } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
        button->setText(toQ(value));
    } else if (auto* box = qobject_cast<QGroupBox*>(o)) {
        box->setTitle(toQ(value));
    } else if (auto* list = qobject_cast<plat::ListView*>(o)) {
        const std::vector<std::string> pieces = split(value);
        // Pieces go to columns by position and the shorter side ends the loop: two pieces on four
        // columns change columns 0 and 1 only.
        for (size_t i = 0; i < pieces.size() && static_cast<int>(i) < list->columnCount(); ++i)
            list->setColumnCaption(static_cast<int>(i), pieces[i]);
    } else if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        edit->setText(toQ(value));
    } else if (auto* bar = qobject_cast<plat::StatusBar*>(o)) {
        const std::vector<std::string> pieces = split(value);
        for (size_t i = 0; i < pieces.size() && static_cast<int>(i) < bar->panelCount(); ++i)
            bar->panel(static_cast<int>(i))->setText(pieces[i]);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        int index = -1;
        if (QTabWidget* tabs = tabOfPage(w, &index))
            tabs->setTabText(index, toQ(value));
    }
}

void applyHint(QObject* o, const std::string& value)
{
    if (o == qApp)
        qApp->setProperty("hint", toQ(value));
    else if (auto* action = qobject_cast<QAction*>(o))
        action->setText(toQ(value)); // a menu item takes the hint as its caption
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setToolTip(toQ(value));
}

// The file name is appended to dir as it stands, so dir must already end with a path separator.
void applyImage(QObject* o, const std::string& value, const std::string& dir)
{
    // A picture that cannot be loaded keeps the designed one.
    if (o == qApp || qobject_cast<plat::Form*>(o)) {
        QPixmap pixmap;
        if (!pixmap.load(toQ(dir + value)))
            return;
        if (o == qApp)
            QApplication::setWindowIcon(QIcon(pixmap));
        else
            static_cast<QWidget*>(o)->setWindowIcon(QIcon(pixmap));
    } else if (auto* label = qobject_cast<QLabel*>(o)) {
        QPixmap pixmap;
        if (pixmap.load(toQ(dir + value)))
            label->setPixmap(pixmap);
    } else if (auto* images = qobject_cast<plat::ImageList*>(o)) {
        const std::vector<std::string> pieces = split(value);
        // Each piece replaces the image at its own position. If the second of three files fails to
        // load, images 0 and 2 change and image 1 stays.
        for (size_t i = 0; i < pieces.size() && static_cast<int>(i) < images->count(); ++i) {
            QPixmap pixmap;
            if (pixmap.load(toQ(dir + pieces[i])))
                images->replace(static_cast<int>(i), pixmap);
        }
    }
}

// The value itself is not passed in: any non-empty text hides the widget, even "0".
void applyHidden(QObject* o)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return;
    int index = -1;
    // Hiding a page does not remove its tab, so the tab is hidden as well. TMainForm's constructor
    // relies on this when it selects the first visible tab of PC_System.
    if (QTabWidget* tabs = tabOfPage(w, &index))
        tabs->setTabVisible(index, false);
    w->setVisible(false);
    w->setProperty("iniHidden", true);
}

// Each kind changes one number and passes the current value of its partner back, so Left and Top,
// or Width and Height, can be given separately. Positions may be negative; sizes are raised to at
// least 0.
void applyGeometry(QObject* o, IniKind kind, int n)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return;
    switch (kind) {
    case IniKind::Left: w->move(n, w->y()); break;
    case IniKind::Top: w->move(w->x(), n); break;
    case IniKind::Width: w->resize(std::max(n, 0), w->height()); break;
    case IniKind::Height: w->resize(w->width(), std::max(n, 0)); break;
    default: break;
    }
}

void visit(QObject* o, const std::function<void(QObject*)>& f)
{
    f(o);
    // The list is copied, so the loop does not depend on the object's own list staying unchanged
    // while f runs.
    const QObjectList children = o->children();
    for (QObject* c : children)
        visit(c, f);
    if (o == qApp) {
        // The application owns the forms created without an owner.
        const QWidgetList tops = QApplication::topLevelWidgets();
        // Parentless forms are not among the application's children. Forms with a parent are
        // skipped here because the walk meets them under their owner.
        for (QWidget* w : tops)
            if (!w->parent() && qobject_cast<plat::Form*>(w))
                visit(w, f);
    }
}

} // namespace

// Reading stops at the first character that does not fit: " -12px" gives -12, and "- 5" gives 0
// because a blank follows the sign.
int LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long n = 0;
    // Capping at every digit keeps n within INT_MAX, so the next multiplication by ten cannot
    // overflow long long and the negated result still fits an int.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (text[i] - '0'), INT_MAX);
    return static_cast<int>(negative ? -n : n);
}

void ApplyIni(IniKind kind, QObject* root, const std::string& iniPath, const std::string& section,
              const std::string& programDir)
{
    const devlib::CvIni ini(iniPath);
    visit(root, [&](QObject* o) {
        const std::string name = plat::fromQ(o->objectName());
        // TMainForm names the application object before applying the INI, which lets it pass this
        // test and have entries of its own.
        if (name.empty())
            return;
        const std::string value = ini.ReadString(section, name, "");
        // An empty value counts as no override, so the INI file cannot blank a caption.
        if (value.empty())
            return;
        switch (kind) {
        case IniKind::Caption: applyCaption(o, value); break;
        case IniKind::Hint: applyHint(o, value); break;
        case IniKind::Image: applyImage(o, value, programDir); break;
        case IniKind::Hidden: applyHidden(o); break;
        // The four geometry kinds end here. For Left, "10" moves the widget to x = 10; a text
        // without digits counts as 0.
        default: applyGeometry(o, kind, LeadingNumber(value)); break;
        }
    });
}

void ApplyIniAppearance(QObject* root, const std::string& prefix, const std::string& iniPath,
                        const std::string& programDir)
{
    static const struct {
        IniKind kind;
        const char* name;
    } kinds[] = {{IniKind::Caption, "Caption"}, {IniKind::Hint, "Hint"},    {IniKind::Image, "Image"},
                 {IniKind::Hidden, "Hidden"},   {IniKind::Left, "Left"},    {IniKind::Top, "Top"},
                 {IniKind::Width, "Width"},     {IniKind::Height, "Height"}};
    // The table order is the order of the walks. Prefix "MainForm" gives the sections "MainForm
    // Caption", "MainForm Hint" and so on.
    for (const auto& k : kinds)
        ApplyIni(k.kind, root, iniPath, prefix + " " + k.name, programDir);
}

} // namespace skylane
