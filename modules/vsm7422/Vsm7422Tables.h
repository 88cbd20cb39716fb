#pragma once
// Descriptor tables of the VSM-7422 module. A table's rows carry the values its controls last
// read, so two instances of one form share what they show of it.
#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/core/OidDescriptor.h>
#include <modules/common/ModuleTables.h>

#include <vector>

namespace vsm7422 {

// Main window: save and reset of the agent MIB.
extern devlib::OidDescriptor SaveConfigOIDs[];
extern devlib::OidDescriptor SystemResetOIDs[];

// Front panel: the LED status string (two bytes per port from byte 3), the ENTITY-MIB physical
// table, and the speed of the 1000TX module's two ports.
extern devlib::OidDescriptor FrontPanelLedOIDs[];
extern devlib::OidDescriptor EntityPhysicalOIDs[];
extern devlib::OidDescriptor Port1StatusOIDs[];
extern devlib::OidDescriptor Port2StatusOIDs[];
extern const devlib::LedColor FrontPanelLedColours[];

// Settings forms.
extern devlib::OidDescriptor BandwidthGeneralOIDs[];
extern devlib::OidDescriptor DeviceInfoOIDs[];
extern devlib::OidDescriptor DeviceCtrlOIDs[];
extern devlib::OidDescriptor IngressPortBwOIDs[];
extern devlib::OidDescriptor EgressPortBwOIDs[];
extern devlib::OidDescriptor PortInfoOIDs[];
extern devlib::OidDescriptor PortCtrlOIDs[];
extern devlib::OidDescriptor PortSecurityOIDs[];
extern devlib::OidDescriptor CosScheduleOIDs[];
extern devlib::OidDescriptor CosQueueOIDs[];
extern devlib::OidDescriptor IgmpInfoOIDs[];

// DiffServ: the type table twice (the form's list and the row-by-row reader of its merge), and
// the per-port DSCP and TOS tables shared by the main window's lists and the form's Sets.
extern devlib::OidDescriptor DiffServTypeOIDs[];
extern devlib::OidDescriptor DiffServTypeWalkOIDs[];
extern devlib::OidDescriptor DscpOIDs[];
extern devlib::OidDescriptor TosOIDs[];

// Rows the program refers to.
constexpr int kBwRowPort = 0;
constexpr int kBwRowRequestUnit = 3;
constexpr int kBwRowState = 5;
constexpr int kEntityRowVendorType = 2;
constexpr int kEntityRowName = 4;

// Every descriptor table of the program, with how its objects are reached.
std::vector<modules::ModuleTable> ModuleTables();

} // namespace vsm7422
