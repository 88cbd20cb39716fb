// The module's rules without windows: port numbering of the port table's rows and the VLAN menu
// states per mode.
#include <modules/vsm7421g/logic/SwitchLogic.h>

#include <gtest/gtest.h>

using namespace vsm7421g;

// Port numbers run on across modules: module 1 keeps its own 1-22 and each slot adds two, so for
// modules 2 and 3 the option is 22 + 2 * (module - 2) + port. Module 3 port 2 gives 22 + 2 + 2 =
// 26. Ports past a module's range must give no result: by count alone, row 1.23 would run into
// option 23, which belongs to Slot1P1.
TEST(SwitchLogicTest, PortRowsMapToButtonsAndOptions)
{
    struct Case {
        int module, port;
        const char* button;
        int option;
        const char* text;
    };
    const Case cases[] = {{1, 1, "SB_M1P1", 1, "Port1"},    {1, 22, "SB_M1P22", 22, "Port22"},
                          {2, 1, "SB_M2P1", 23, "Slot1P1"}, {2, 2, "SB_M2P2", 24, "Slot1P2"},
                          {3, 1, "SB_M3P1", 25, "Slot2P1"}, {3, 2, "SB_M3P2", 26, "Slot2P2"}};
    for (const Case& c : cases) {
        auto p = PortOfRow(c.module, c.port);
        // A fatal check, because the lines below dereference the result.
        ASSERT_TRUE(p) << c.button;
        EXPECT_EQ(c.button, p->button);
        EXPECT_EQ(c.option, p->option);
        EXPECT_EQ(c.text, p->text);
    }
    // Rows the panel has no button for are skipped.
    for (auto [module, port] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 23}, {2, 3}, {3, 0}, {-1, -1}})
        EXPECT_FALSE(PortOfRow(module, port)) << module << "." << port;
}

TEST(SwitchLogicTest, VlanModeEnablesItsMenus)
{
    struct Case {
        const char* mode;
        bool mac, q, port, forwarding;
    };
    // An empty mode gives the same menus as "disabled", so a mode that is not known leaves
    // forwarding usable and the VLAN menus off.
    const Case cases[] = {{"disabled", false, false, false, true},
                          {"MAC-Based-Broadcast-Domain", true, false, false, true},
                          {"IEEE 802.1Q", false, true, false, false},
                          {"Port-Based", false, false, true, false},
                          {"", false, false, false, true}};
    for (const Case& c : cases) {
        const VlanMenuState s = VlanMenusFor(c.mode);
        EXPECT_EQ(c.mac, s.macBased) << c.mode;
        EXPECT_EQ(c.q, s.ieee8021q) << c.mode;
        EXPECT_EQ(c.port, s.portBased) << c.mode;
        EXPECT_EQ(c.forwarding, s.forwarding) << c.mode;
        // MAC filtering has no column of its own; it must follow forwarding in each mode.
        EXPECT_EQ(c.forwarding, s.macFiltering) << c.mode;
    }
}
