#pragma once
// Main-window menus described as data: per menu its caption and items, per item the name the
// form design gives it and its caption as stored ("-" is a separator). The actions are named
// after their items, so handlers and tests find them by name.
#include <map>
#include <string>

class QAction;
class QMainWindow;

namespace modules {

struct MenuItemSpec {
    const char* name = nullptr;            // null ends the list
    const char* caption = nullptr;         // "-": a separator
    const MenuItemSpec* submenu = nullptr; // the items of a submenu
    bool hidden = false;                   // exists but is not shown
};

struct MenuSpec {
    const char* caption = nullptr; // null ends the list
    const MenuItemSpec* items = nullptr;
};

// Adds the menus to the window's menu bar; the actions by item name (separators included).
std::map<std::string, QAction*> BuildMenus(QMainWindow* window, const MenuSpec* menus);

} // namespace modules
