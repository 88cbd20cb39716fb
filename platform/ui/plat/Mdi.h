#pragma once
// MDI frames on QMdiArea: the child forms in z-order, the active child and the window menu.
// Cascade and tile are QMdiArea::cascadeSubWindows / tileSubWindows.
#include <vector>

class QMdiArea;
class QMenu;

namespace plat {

class Form;

// The MDI child forms of `area`, the topmost (active) first, as the class library's MDIChildren.
std::vector<Form*> mdiChildren(const QMdiArea* area);
// The active MDI child form, or null.
Form* activeMdiChild(const QMdiArea* area);
// "Arrange Icons": lines the minimised children up along the bottom of the area, left to right and
// row above row, in the order they were created; windows that are not minimised stay where they are.
void arrangeIcons(QMdiArea* area);
// Fills `menu` as a window menu: "Cascade", "Tile", "Arrange Icons", then one checkable entry per
// child (the active one checked) that activates it. The menu refills itself each time it opens.
void attachWindowMenu(QMenu* menu, QMdiArea* area);

} // namespace plat
