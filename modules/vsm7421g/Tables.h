#pragma once
// Descriptor tables of the VSM-7421G that more than one form binds: a read through any control
// bound to a table changes the value texts every other control of that table sees.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/ModuleTables.h>

#include <vector>

namespace vsm7421g {

// Value labels shared by several tables.
extern const devlib::OidLabel kModuleLabels[];
extern const devlib::OidLabel kLinkLabels[];
extern const devlib::OidLabel kEnabledLabels[];
extern const devlib::OidLabel kNwayStateLabels[];
extern const devlib::OidLabel kLockLabels[];
extern const devlib::OidLabel kPriorityLabels[];
extern const devlib::OidLabel kRisingActionLabels[];
extern const devlib::OidLabel kFallingActionLabels[];

// The port table: module, port, type, link, nway and flow control status, then the eleven port
// control columns; instance module.port.
extern devlib::OidDescriptor PortTableOIDs[];
// One port's control rows (the port table's control columns); instance module.port, given by the
// link of the port list.
extern devlib::OidDescriptor PortControlOIDs[];
// The VLAN mode: current mode, restart mode, management VLAN id.
extern devlib::OidDescriptor VlanModeOIDs[];
// The switch-wide controls; row 2 is the address table lock.
extern devlib::OidDescriptor SwitchControlOIDs[];
// The descriptor tables of the main window's commands.
extern devlib::OidDescriptor ClearCountersOIDs[];
extern devlib::OidDescriptor SaveConfigOIDs[];
extern devlib::OidDescriptor SystemResetOIDs[];
// The LED table of the panel: "System Leds", "Port Leds", "Slot Leds", "Giga Leds".
extern devlib::OidDescriptor PanelLedOIDs[];
// The link status of slot 2, port 1.
extern devlib::OidDescriptor GigaLinkStatusOIDs[];

// Every descriptor table of the program, with how its objects are reached.
std::vector<modules::ModuleTable> ModuleTables();

// Rows of PortTableOIDs and SwitchControlOIDs the program refers to.
constexpr int kPortRowModule = 0;
constexpr int kPortRowPort = 1;
constexpr int kPortRowType = 2;
constexpr int kSwitchRowLockAddressTable = 2;

} // namespace vsm7421g
