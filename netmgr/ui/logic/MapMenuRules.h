#pragma once
// Which items of a topology map's pop-up menu are shown and enabled when it opens, decided from
// what is marked on the map, its background picture and the clipboards; the main window's map
// items follow. No widgets here: the map window counts the marked objects, runs the rules and
// applies what they set (or opens the device menu when they say so).
#include "MenuRules.h"

#include <cstddef>
#include <string>
#include <vector>

namespace netmgr::ui {

// What the map's pop-up rules see when the menu opens.
struct MapMenuFacts {
    int Objects = 0;     // map objects on the map
    bool Marked = false; // anything marked on the drawing
    // The marked map objects by kind.
    int Texts = 0;
    int Links = 0;
    int Shapes = 0;
    int Networks = 0;
    int Devices = 0;
    std::size_t ClipboardNodes = 0;  // nodes on the node clipboards (the list pane's and the paste's)
    bool ClipboardHasDomain = false; // a domain among the list pane's copied nodes
    bool CopiedObjects = false;      // the map's own clipboard holds objects
    bool Background = false;         // a background picture, shown or hidden
    bool BackgroundShown = false;
};

struct MapMenuState {
    // The device menu opens in place of the map's menu (one device marked, nothing else).
    bool DeviceMenu = false;
    // The map menu's items ("Copy", "Grid" ...) and the main window's map items ("BringToFront1",
    // "SendToBack1", "Grid1"), by item name; an item not listed keeps its state.
    MenuState Popup;
    MenuState Main;
    bool operator==(const MapMenuState&) const = default;
};

MapMenuState ComputeMapMenuState(const MapMenuFacts& facts);

// The map menu's items the rules set, in menu order.
const std::vector<std::string>& MapPopupItemNames();

} // namespace netmgr::ui
