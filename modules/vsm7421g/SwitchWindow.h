#pragma once
// What the settings forms use of the main window: the switch's ports as the start-up probe found
// them, the agent's address, the menu items a form enables, and the VLAN mode's follow-up. The
// main window hands itself, as this, to each form it opens; a form opened without one (null)
// shows every port box and leaves the main window alone.
#include <devlib/core/CvConvert.h>

#include <cstdint>
#include <string>
#include <vector>

class QAction;

namespace vsm7421g {

class TSwitchWindow {
public:
    virtual QAction* Menu(const std::string& name) const = 0;
    // The VLAN menus follow the switch's VLAN mode (`reread`: read it again first).
    virtual void UpdateVlanMenus(bool reread) = 0;
    // The caption shows the device and the agent's address.
    virtual void ShowTitle() = 0;

    std::string AgentAddress;
    // One byte per port, not 0 for a port the switch has.
    std::vector<uint8_t> PortPresent;
    devlib::CvOptionList PortOptions;

protected:
    ~TSwitchWindow() = default;
};

} // namespace vsm7421g
