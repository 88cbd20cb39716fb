#pragma once
// The module registry: one string value per installed device module under
// "\SOFTWARE\Corvane\Modules\ModuleInfo", named by the sysObjectID of the devices it manages,
// holding "role;module name;web path;company". At every start the descriptions are copied into
// DeviceUtilitiesMapTab, where the icons, the module type dialog and the tree loader find them.
#include "NetmgrSettings.h"

#include <array>
#include <string>
#include <vector>

namespace netmgr {

// One DeviceUtilitiesMapTab row. A field not given is empty: a row is often made from what is known
// of it (the object identifier, the role and the icon).
struct ModuleRow {
    std::string OID{};         // 255
    std::string DeviceRole{};  // 64
    std::string ICON{};        // 64
    std::string WebPath{};     // 255
    std::string ExeName{};     // 128
    std::string ModuleName{};  // 128
    std::string CompanyName{}; // 128
};

// The first four tokens of a description: runs of characters between ";" separators; several
// separators in a row count as one, separators at the start are skipped, missing tokens are empty.
std::array<std::string, 4> SplitModuleDescription(const std::string& data);

// Applies one registry value to the rows: the first row whose trimmed OID equals the trimmed name
// takes role, module name, web path and company from the trimmed data (its OID and ICON stay);
// without a match a row is appended with the name and the data as read, the first token also as
// ICON. Returns the index of the row written.
std::size_t ApplyModuleDescription(std::vector<ModuleRow>& rows, const std::string& name, const std::string& data);

} // namespace netmgr
