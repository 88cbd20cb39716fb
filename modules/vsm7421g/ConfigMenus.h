#pragma once
// The Configuration menu's settings forms: their menu items and their descriptor tables.
#include <ModuleTables.h>

#include <vector>

namespace vsm7421g {

class TMainForm;

// Opens each form from its item of the main window's Configuration menu.
void ConnectConfigurationMenus(TMainForm* window);

// The descriptor tables of those forms, with how their objects are reached.
std::vector<modules::ModuleTable> ConfigurationTables();

} // namespace vsm7421g
