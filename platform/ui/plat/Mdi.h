#pragma once
// MDI frames on QMdiArea: the child forms in z-order, the active child and the window menu.
// Cascade and tile are QMdiArea::cascadeSubWindows / tileSubWindows.
#include <functional>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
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
// How a window menu lists the open children.
struct WindowMenuStyle {
    // The menu keeps the commands it was built with and the entries follow them; otherwise the
    // menu holds "Cascade", "Tile" and "Arrange Icons" above the entries.
    bool ownCommands = false;
    bool numbered = true;    // "&1 caption", "&2 caption", ...; else the caption alone
    bool separator = true;   // a separator above the entries (none while no child is listed)
    bool visibleOnly = true; // hidden children (closed with caHide) are left out
    // What choosing an entry does; by default the area activates the child.
    std::function<void(QMdiSubWindow*)> activate;
};

// Fills `menu` as a window menu: its commands, then one checkable entry per child in the order
// the children were created (the active one checked) that activates it. The entries are listed
// afresh each time the menu opens.
void attachWindowMenu(QMenu* menu, QMdiArea* area, WindowMenuStyle style = {});

} // namespace plat
