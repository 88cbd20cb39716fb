/*
 * Builds a tree of Qt menus from a flat table whose rows carry a nesting level. buildMenu walks
 * the rows once, keeping a stack of the menus open at each level, and the small helpers add to
 * either a menu bar or a menu. Handlers are connected on the way, and the actions come back both
 * by row and, on request, by name.
 */
#include "plat/Menus.h"

#include <plat/QtText.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>

namespace plat {

namespace {

// QMenuBar and QMenu share no base class that declares these calls, hence the two branches. The
// cast relies on buildMenu having checked its root and pushing nothing but QMenus after it.
QMenu* addSubmenu(QWidget* into, const QString& caption)
{
    if (auto* bar = qobject_cast<QMenuBar*>(into))
        return bar->addMenu(caption);
    return static_cast<QMenu*>(into)->addMenu(caption);
}

QAction* addSeparator(QWidget* into)
{
    if (auto* bar = qobject_cast<QMenuBar*>(into))
        return bar->addSeparator();
    return static_cast<QMenu*>(into)->addSeparator();
}

QAction* addItem(QWidget* into, const QString& caption)
{
    if (auto* bar = qobject_cast<QMenuBar*>(into))
        return bar->addAction(caption);
    return static_cast<QMenu*>(into)->addAction(caption);
}

} // namespace

// Returns one action per row in table order, separators included, so index i belongs to row i. A
// bad row throws, and the rows before it have by then been added to the root.
std::vector<QAction*> buildMenu(QWidget* root, std::span<const MenuEntry> entries, MenuActions* byName,
                                MenuChecks checks)
{
    if (!qobject_cast<QMenuBar*>(root) && !qobject_cast<QMenu*>(root))
        throw std::invalid_argument("buildMenu: the root is neither a menu bar nor a menu");
    std::vector<QAction*> actions;
    actions.reserve(entries.size());
    // open[n]: where the rows of level n go.
    std::vector<QWidget*> open{root};
    for (const MenuEntry& e : entries) {
        // A row may go at most one level deeper than an open submenu. After a submenu at level 0
        // the stack holds two menus, so level 1 is accepted and level 2 throws.
        if (e.level < 0 || e.level >= static_cast<int>(open.size()))
            throw std::invalid_argument(std::string("buildMenu: row \"") + (e.caption ? e.caption : "") +
                                        "\" has no submenu to go into");
        // Can only shrink the stack after the check above: it closes the submenus deeper than this
        // row.
        open.resize(e.level + 1);
        QWidget* into = open.back();
        const QString caption = toQ(e.caption);
        const QString name = toQ(e.name);
        QAction* a = nullptr;
        if (e.flags & menu::kSubmenu) {
            QMenu* sub = addSubmenu(into, caption);
            if (e.name)
                sub->setObjectName(name);
            open.push_back(sub);
            a = sub->menuAction();
        } else if (caption == "-") {
            a = addSeparator(into);
        } else {
            a = addItem(into, caption);
            if (e.shortcut)
                a->setShortcut(QKeySequence(toQ(e.shortcut)));
        }
        if (e.name)
            a->setObjectName(name);
        // A checked row is made checkable as well, since Qt ignores setChecked on an action that
        // is not.
        if (e.flags & (menu::kCheckable | menu::kChecked)) {
            a->setCheckable(true);
            a->setChecked(e.flags & menu::kChecked);
        }
        if (e.flags & menu::kHidden)
            a->setVisible(false);
        if (e.flags & menu::kDisabled)
            a->setEnabled(false);
        if (e.onClick) {
            const bool undoToggle = checks == MenuChecks::ByHandler;
            QObject::connect(a, &QAction::triggered, a, [a, undoToggle, run = e.onClick] {
                // Qt toggles a checkable action before it emits triggered. Toggling back lets the
                // handler see the state before the click and set the mark itself; setChecked does
                // not emit triggered, so this does not recurse.
                if (undoToggle && a->isCheckable())
                    a->setChecked(!a->isChecked());
                run();
            });
        }
        // When a name occurs twice, the later row wins.
        if (e.name && byName)
            (*byName)[e.name] = a;
        actions.push_back(a);
    }
    return actions;
}

} // namespace plat
