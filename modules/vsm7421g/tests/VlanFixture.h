#pragma once
// The VLAN forms' tests: the switch put into a VLAN mode before the main window opens, forms
// opened from its menus, and what the agent was sent.
#include "SwitchFixture.h"

#include <plat/testing/GuiTest.h>

#include <functional>
#include <string>

class QWidget;

namespace plat {
class ListItem;
class ListView;
} // namespace plat

namespace vsm7421g::testing {

constexpr const char* kVlan = "1.3.6.1.4.1.32473.11.24.5.1";

// The value sent for `oid` in the last Set that carried it ("" when none did).
std::string lastSetValue(const orvtest::SimSwitch& agent, const std::string& oid);
using plat::testing::itemTexts;
using plat::testing::itemWith;

class VlanTest : public SwitchTest {
protected:
    // Opens the main window on a switch that runs in `mode` (2 disabled, 3 MAC-based, 4 802.1Q,
    // 5 port-based).
    bool openInMode(int mode);
    // Runs the menu command; its modal form runs `inside`. False when no such form came.
    bool fromMenu(const std::string& menu, const std::string& formName, const std::function<void(QWidget&)>& inside);
    // Clicks the button of `parent`; the modal form it opens runs `inside`.
    bool fromButton(QWidget& parent, const std::string& button, const std::string& formName,
                    const std::function<void(QWidget&)>& inside);
    // Runs `trigger` (false: it opened nothing); the modal form it opens runs `inside`.
    bool runModal(const std::string& formName, const std::function<void(QWidget&)>& inside,
                  const std::function<bool()>& trigger);
    // Grabs the form to <output>/vsm7421g-<name>.png.
    void picture(QWidget& form, const std::string& name);
};

} // namespace vsm7421g::testing
