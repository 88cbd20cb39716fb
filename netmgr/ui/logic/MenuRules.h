#pragma once
// Which of the network manager's menu items and tool buttons are shown and enabled, decided from
// what is selected: the node the update is for, the tree pane's selection, the panes and the
// clipboard go in; a {shown, enabled} change per item comes out. No widgets here: the main window
// gathers the facts, runs the rules and applies what they set.
#include <netmgr/core/data/CNode.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace netmgr {

// Pane codes of ActivePane and SelectionPane.
enum PaneCode : int { TreePaneCode = 1, ListPaneCode = 2, TopologyPaneCode = 3 };

// The eleven drawing buttons of the drawing tool bar.
inline constexpr const char* kDrawingButtonNames[11] = {
    "LineToolButton", "RoundRecBitBtn", "DomainToolButton", "EllipseToolButton", "CirBitBtn",   "RecBitBtn",
    "BrushStyBtn",    "ToolButton1",    "MoveBtn",          "MultiToolButton",   "ToolButton7",
};

} // namespace netmgr

namespace netmgr::ui {

// The tree pane's selected node as the rules see it.
struct MenuSelection {
    const CNode* Node = nullptr; // its record
    int Level = 0;               // root 0
    bool HasChildren = false;
    bool HasDeviceChild = false;   // a device among its direct children
    const CNode* Parent = nullptr; // the parent's record; null at the top
};

struct MenuFacts {
    const CNode* Given = nullptr; // the node the update is for (may be none)
    bool FromView = false;        // the flag: the rules look at the tree's selection
    std::optional<MenuSelection> Selection;
    int ActivePane = TreePaneCode;
    int SelectionPane = TreePaneCode;
    bool TreePaneHidden = false; // the tree pane exists and cannot be seen
    bool ListPaneExists = false;
    bool ListPaneActive = false; // the active MDI child is the list pane
    int ListSelectionCount = 0;
    bool PagesHidden = false; // the message and trap pages
    std::vector<const CNode*> Clipboard;
};

struct ItemState {
    std::optional<bool> Shown; // unset: the rules left it as it was
    std::optional<bool> Enabled;
    bool operator==(const ItemState&) const = default;
};
// The items the rules set, by item name; an item not listed keeps its state.
using MenuState = std::map<std::string, ItemState>;

// The update rules. An item the rules name that is not in MenuItemNames() is a programming error
// (std::logic_error).
MenuState ComputeMenuState(const MenuFacts& facts);

// Every item name the rules may set.
const std::vector<std::string>& MenuItemNames();

} // namespace netmgr::ui
