/*
 * Turns module and port numbers into option values, labels, button places and menu states.
 * PortOfRow numbers the slots after the 22 base ports, so module 2 port 2 is option 24 and module
 * 3 port 1 is option 25.
 */
#include "SwitchLogic.h"

#include <devlib/core/CvConvert.h>

namespace vsm7421g {

std::optional<SwitchPort> PortOfRow(int module, int port)
{
    const std::string button = "SB_M" + std::to_string(module) + "P" + std::to_string(port);
    switch (module) {
    case 1:
        if (port >= 1 && port <= 22)
            return SwitchPort{button, port, "Port" + std::to_string(port)};
        break;
    case 2:
        if (port >= 1 && port <= 2)
            return SwitchPort{button, 22 + port, "Slot1P" + std::to_string(port)};
        break;
    case 3:
        if (port >= 1 && port <= 2)
            return SwitchPort{button, 24 + port, "Slot2P" + std::to_string(port)};
        break;
    default: break;
    }
    return std::nullopt;
}

std::string ModuleLabel(int module)
{
    switch (module) {
    case 1: return "Base";
    case 2: return "Slot1";
    case 3: return "Slot2";
    default: return std::to_string(module);
    }
}

std::vector<ButtonPlace> PanelButtonPlaces()
{
    std::vector<ButtonPlace> places;
    // The uplinks stand above each other at 380, then the base ports in pairs, 20 pixels a pair
    // and 2 more after every eighth button.
    for (int i = 1; i <= 24; ++i) {
        const std::string name = i <= 2 ? "SB_Uplink" + std::to_string(i) : "SB_M1P" + std::to_string(i - 2);
        // Integer division does the grouping: buttons 1 and 2 both get 380, button 3 gets 400, and
        // button 9 gets 2 + 80 + 380 = 462.
        const int left = ((i - 1) / 8) * 2 + ((i - 1) / 2) * 20 + 380;
        const int top = i % 2 ? 33 : 74;
        // The first two buttons keep tags 1 and 2, then tags start again at 1 for SB_M1P1, so a
        // tag alone does not identify a button.
        places.push_back({name, left, top, i <= 2 ? i : i - 2, 1});
    }
    for (int n = 1; n <= 2; ++n) {
        places.push_back({"SB_M2P" + std::to_string(n), 303 + 20 * n, 32, n, 2});
        places.push_back({"SB_M3P" + std::to_string(n), 280 + 20 * n, 81, n, 3});
    }
    return places;
}

VlanMenuState VlanMenusFor(const std::string& currentMode)
{
    VlanMenuState s;
    s.macBased = currentMode == "MAC-Based-Broadcast-Domain";
    s.ieee8021q = currentMode == "IEEE 802.1Q";
    s.portBased = currentMode == "Port-Based";
    // An empty or unknown mode text also ends here, with both items enabled.
    s.forwarding = !s.ieee8021q && !s.portBased;
    s.macFiltering = s.forwarding;
    return s;
}

} // namespace vsm7421g
