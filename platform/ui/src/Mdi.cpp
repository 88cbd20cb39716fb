#include <plat/Form.h>
#include <plat/Mdi.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

namespace plat {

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
    if (!w)
        w = area->currentSubWindow();
    return w ? qobject_cast<Form*>(w->widget()) : nullptr;
}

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

void attachWindowMenu(QMenu* menu, QMdiArea* area)
{
    auto fill = [menu, area] {
        menu->clear();
        menu->addAction(QObject::tr("&Cascade"), area, &QMdiArea::cascadeSubWindows);
        menu->addAction(QObject::tr("&Tile"), area, &QMdiArea::tileSubWindows);
        menu->addAction(QObject::tr("&Arrange Icons"), area, [area] { arrangeIcons(area); });
        const QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::CreationOrder);
        bool separator = false;
        int n = 1;
        for (QMdiSubWindow* w : list) {
            if (!w->isVisible())
                continue;
            if (!separator) {
                menu->addSeparator();
                separator = true;
            }
            QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == area->activeSubWindow());
            QObject::connect(a, &QAction::triggered, area, [area, w] { area->setActiveSubWindow(w); });
        }
    };
    QObject::connect(menu, &QMenu::aboutToShow, menu, fill);
    fill();
}

} // namespace plat
