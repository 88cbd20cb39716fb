#pragma once
// Menus described as data. A form lists its menu bar or pop-up menu as one table of rows in the
// order the menu shows them; `buildMenu` makes the actions, names them, sets their state and
// connects their handlers. A row's level says where it goes: 0 into the menu bar or menu being
// built, 1 into the submenu opened by the nearest submenu row above it at level 0, and so on.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace plat {

// Row flags.
namespace menu {
inline constexpr unsigned kSubmenu = 1u << 0;   // opens a submenu: the rows below one level deeper
inline constexpr unsigned kCheckable = 1u << 1; // shows a check mark
inline constexpr unsigned kChecked = 1u << 2;   // checkable and checked at the start
inline constexpr unsigned kHidden = 1u << 3;    // exists but is not shown
inline constexpr unsigned kDisabled = 1u << 4;  // shown greyed
} // namespace menu

struct MenuEntry {
    int level = 0;
    const char* name = nullptr;    // the object name of the action (and submenu); null: unnamed
    const char* caption = nullptr; // "-": a separator
    std::function<void()> onClick = {};
    unsigned flags = 0;
    const char* shortcut = nullptr; // a key sequence as text ("Ctrl+O"), or null
};

// Who sets the check mark of a checkable row that has a handler: Qt's toggle on the click, or the
// handler alone (the click's toggle is taken back before the handler runs).
enum class MenuChecks { Toggle, ByHandler };

using MenuActions = std::map<std::string, QAction*>;

// Adds the rows to `root` (a QMenuBar or a QMenu) and returns their actions, one per row in row
// order (a submenu row's is the submenu's menuAction()). Named rows are also entered in `byName`.
std::vector<QAction*> buildMenu(QWidget* root, std::span<const MenuEntry> entries, MenuActions* byName = nullptr,
                                MenuChecks checks = MenuChecks::Toggle);

} // namespace plat
