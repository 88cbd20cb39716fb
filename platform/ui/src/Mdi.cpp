/*
 * Keeps order among the windows of a QMdiArea and drives the menu that lists them. The first three
 * functions work on the area directly and accept a null area. attachWindowMenu instead ties a menu
 * to an area and rebuilds its entries each time the menu opens, so nothing has to tell it about
 * windows opening, closing or changing caption.
 */
#include "plat/Mdi.h"

#include <plat/Form.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace plat {

// Walks the stacking list backwards, so the topmost visible form comes first. Sub-windows whose
// widget is not a Form are left out.
std::vector<Form*> mdiChildren(const QMdiArea* area)
{
    std::vector<Form*> out;
    if (!area)
        return out;
    const QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::StackingOrder);
    // Stacking order lists the topmost last.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!(*it)->isVisible())
            continue;
        if (auto* f = qobject_cast<Form*>((*it)->widget()))
            out.push_back(f);
    }
    return out;
}

Form* activeMdiChild(const QMdiArea* area)
{
    if (!area)
        return nullptr;
    QMdiSubWindow* w = area->activeSubWindow();
    // No sub-window is active while the area itself is not, for instance when another top-level
    // window has the focus; the current one is then still known.
    if (!w)
        w = area->currentSubWindow();
    return w ? qobject_cast<Form*>(w->widget()) : nullptr;
}

// Lays minimized windows out in rows from the bottom left upwards. In a viewport 400 wide, icons
// of 160 by 30 go to x 0 and 160; the third would end at 480, so it starts a new row 30 higher.
void arrangeIcons(QMdiArea* area)
{
    if (!area)
        return;
    const QSize room = area->viewport()->size();
    int x = 0;
    int bottom = room.height();
    int rowHeight = 0;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isVisible() || !w->isMinimized())
            continue;
        const QSize icon = w->size();
        // The test for x > 0 keeps an icon wider than the viewport from wrapping out of a row that
        // is still empty.
        if (x > 0 && x + icon.width() > room.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, std::max(0, bottom - icon.height()));
        x += icon.width();
        rowHeight = std::max(rowHeight, icon.height());
    }
}

// Both pointers must be valid, and the area must live as long as the menu can open, since the fill
// uses it each time.
void attachWindowMenu(QMenu* menu, QMdiArea* area, WindowMenuStyle style)
{
    auto fill = [menu, area, style] {
        if (style.ownCommands) {
            // Only entries tagged by an earlier fill go; the menu's own commands stay. actions()
            // returns a copy of the list, so removing during the loop does not disturb it.
            for (QAction* a : menu->actions())
                if (a->property("windowMenuEntry").toBool()) {
                    menu->removeAction(a);
                    a->deleteLater();
                }
        } else {
            menu->clear();
            menu->addAction(QObject::tr("&Cascade"), area, &QMdiArea::cascadeSubWindows);
            menu->addAction(QObject::tr("&Tile"), area, &QMdiArea::tileSubWindows);
            menu->addAction(QObject::tr("&Arrange Icons"), area, [area] { arrangeIcons(area); });
        }
        const QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::CreationOrder);
        // Starts as true when no separator is wanted. Otherwise the line is added just before the
        // first listed window, so an empty list leaves no stray line.
        bool separator = !style.separator;
        int n = 1;
        for (QMdiSubWindow* w : list) {
            if (style.visibleOnly && !w->isVisible())
                continue;
            if (!separator) {
                menu->addSeparator()->setProperty("windowMenuEntry", true);
                separator = true;
            }
            const QString caption = w->widget() ? w->widget()->windowTitle() : w->windowTitle();
            QAction* a = menu->addAction(style.numbered ? QStringLiteral("&%1 %2").arg(n++).arg(caption) : caption);
            a->setProperty("windowMenuEntry", true);
            a->setCheckable(true);
            a->setChecked(w == area->activeSubWindow());
            // The window may be closed between the fill and the click; the guarded pointer is then
            // null and the click does nothing.
            QPointer<QMdiSubWindow> target(w);
            QObject::connect(a, &QAction::triggered, area, [area, target, activate = style.activate] {
                if (!target)
                    return;
                if (activate)
                    activate(target);
                else
                    area->setActiveSubWindow(target);
            });
        }
    };
    QObject::connect(menu, &QMenu::aboutToShow, menu, fill);
    fill();
}

} // namespace plat
