#pragma once
// The Configuration menu's settings forms: their menu items and their descriptor tables.
#include <modules/common/ModuleTables.h>

#include <vector>

class QObject;

namespace vsm7421g {

class TSwitchWindow;

// Opens each form from its item of the main window's Configuration menu; `context` is the main
// window itself, whose lifetime the connections follow.
void ConnectConfigurationMenus(TSwitchWindow* window, QObject* context);

// The descriptor tables of those forms, with how their objects are reached.
std::vector<modules::ModuleTable> ConfigurationTables();

} // namespace vsm7421g
