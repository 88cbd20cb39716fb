#pragma once
// The descriptor tables of the chassis view and of the main window's commands, and the module
// kinds the chassis can hold.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/ModuleTables.h>

#include <string>
#include <vector>

namespace vsm9000 {

extern devlib::OidDescriptor ChassisModuleOIDs[];
extern devlib::OidDescriptor ChassisSlotOIDs[];
extern devlib::OidDescriptor ChassisPortCountOIDs[];
extern devlib::OidDescriptor ChassisInfoOIDs[];
extern devlib::OidDescriptor TrunkCheckOIDs[];
extern devlib::OidDescriptor ChassisVlanModeOIDs[];
extern devlib::OidDescriptor AgentSaveCfgOIDs[];
extern devlib::OidDescriptor AgentResetOIDs[];
extern devlib::OidDescriptor ModuleLedOIDs[];
extern devlib::OidDescriptor ChassisTopLedOIDs[];

// The tables above, for the check of the simulated chassis.
const std::vector<modules::ModuleTable>& ModuleTables();

enum class PanelClass { Tx, Fx12, Sx, Lx, Sc, ScLx, Tx2, Top, None };

struct ModuleKind {
    const char* typeOid;
    PanelClass panel;
    int ports;
    int speed;
};
// The module kinds in the order they are compared; the kind of a type text, null when none.
extern const ModuleKind kModuleKinds[];
const ModuleKind* ModuleKindOf(const std::string& typeOid);

} // namespace vsm9000
