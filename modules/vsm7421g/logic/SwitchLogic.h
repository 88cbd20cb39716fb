#pragma once
// Rules of the VSM-7421G module that decide what its windows show, without widgets: the port
// numbering, the front panel's button places and the VLAN menu states.
#include <optional>
#include <string>
#include <vector>

namespace vsm7421g {

// Base ports 1-22, then slot 1 ports 1-2 and slot 2 ports 1-2.
constexpr int kPortCount = 26;

// A port the panel has a button for.
struct SwitchPort {
    std::string button; // "SB_M" + module + "P" + port
    int option = 0;     // the port option value (1 .. 26)
    std::string text;   // the option text ("Port5", "Slot1P2")
};

// The port of a row of the port table; none when the panel has no button for it (module outside
// 1-3, base port outside 1-22, slot port outside 1-2).
std::optional<SwitchPort> PortOfRow(int module, int port);

// The label of a module number: "Base", "Slot1", "Slot2".
std::string ModuleLabel(int module);

struct ButtonPlace {
    std::string name;
    int left = 0;
    int top = 0;
    int tag = 0;   // the port number
    int group = 0; // the module number
};

// The 28 port buttons of the front panel at their places: the uplinks, the base ports, the slot
// ports.
std::vector<ButtonPlace> PanelButtonPlaces();

// Which of the five mode-dependent menu items are enabled for a "Current Mode" value text.
struct VlanMenuState {
    bool macBased = false;
    bool ieee8021q = false;
    bool portBased = false;
    bool forwarding = true;
    bool macFiltering = true;
};
VlanMenuState VlanMenusFor(const std::string& currentMode);

} // namespace vsm7421g
