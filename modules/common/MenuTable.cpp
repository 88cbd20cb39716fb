#include "MenuTable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace modules {

std::map<std::string, QAction*> BuildMenus(QMainWindow* window, const MenuSpec* menus)
{
    std::map<std::string, QAction*> actions;
    for (const MenuSpec* m = menus; m && m->caption; ++m) {
        QMenu* menu = window->menuBar()->addMenu(QString::fromUtf8(m->caption));
        for (const MenuItemSpec* i = m->items; i && i->name; ++i) {
            QAction* action = std::string(i->caption ? i->caption : "") == "-"
                                  ? menu->addSeparator()
                                  : menu->addAction(QString::fromUtf8(i->caption ? i->caption : ""));
            action->setObjectName(QString::fromUtf8(i->name));
            actions[i->name] = action;
        }
    }
    return actions;
}

} // namespace modules
