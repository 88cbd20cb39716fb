#include "plat/Mdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "plat/Form.h"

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

void attachWindowMenu(QMenu* menu, QMdiArea* area)
{
    auto fill = [menu, area] {
        menu->clear();
        menu->addAction(QObject::tr("&Cascade"), area, &QMdiArea::cascadeSubWindows);
        menu->addAction(QObject::tr("&Tile"), area, &QMdiArea::tileSubWindows);
        menu->addAction(QObject::tr("&Arrange Icons"), area, [area] {
            for (QMdiSubWindow* w : area->subWindowList())
                if (w->isMinimized())
                    w->showMinimized();
        });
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
