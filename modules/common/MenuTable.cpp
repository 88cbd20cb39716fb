/*
 * Turns static menu tables into Qt menus: BuildMenus makes a top-level menu for each table entry,
 * and addItems fills it, calling itself for submenus, while one shared map collects the actions by
 * item name.
 */
#include "MenuTable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace modules {

namespace {

void addItems(QMenu* menu, const MenuItemSpec* items, std::map<std::string, QAction*>& actions)
{
    for (const MenuItemSpec* i = items; i && i->name; ++i) {
        const QString caption = QString::fromUtf8(i->caption ? i->caption : "");
        QAction* action = nullptr;
        if (i->submenu) {
            QMenu* sub = menu->addMenu(caption);
            addItems(sub, i->submenu, actions);
            // A submenu is stood for by its own menu action, so the name and the hidden flag below
            // apply to the entry that opens it.
            action = sub->menuAction();
        } else {
            action = caption == "-" ? menu->addSeparator() : menu->addAction(caption);
        }
        action->setObjectName(QString::fromUtf8(i->name));
        action->setVisible(!i->hidden);
        // A repeated name overwrites the earlier map entry, though both actions stay in the menu.
        actions[i->name] = action;
    }
}

} // namespace

std::map<std::string, QAction*> BuildMenus(QMainWindow* window, const MenuSpec* menus)
{
    std::map<std::string, QAction*> actions;
    for (const MenuSpec* m = menus; m && m->caption; ++m)
        addItems(window->menuBar()->addMenu(QString::fromUtf8(m->caption)), m->items, actions);
    return actions;
}

} // namespace modules
