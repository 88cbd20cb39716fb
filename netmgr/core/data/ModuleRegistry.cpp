/*
 * Cuts a module description into its four parts and writes them into a list of module rows,
 * changing the row with the same OID or adding a new one.
 */
#include "ModuleRegistry.h"

#include <plat/Rtl.h>

namespace netmgr {

std::array<std::string, 4> SplitModuleDescription(const std::string& data)
{
    std::array<std::string, 4> tokens;
    std::size_t i = 0;
    for (std::string& token : tokens) {
        // For ";;switch;;Core" the tokens are "switch", "Core" and two empty ones. At the end of
        // the text `start` equals the size, where substr still gives an empty string.
        while (i < data.size() && data[i] == ';')
            ++i;
        std::size_t start = i;
        while (i < data.size() && data[i] != ';')
            ++i;
        token = data.substr(start, i - start);
    }
    return tokens;
}

std::size_t ApplyModuleDescription(std::vector<ModuleRow>& rows, const std::string& name, const std::string& data)
{
    const std::string trimmedName = plat::Trim(name);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (plat::Trim(rows[i].OID) == trimmedName) {
            auto tokens = SplitModuleDescription(plat::Trim(data));
            rows[i].DeviceRole = tokens[0];
            rows[i].ModuleName = tokens[1];
            rows[i].WebPath = tokens[2];
            rows[i].CompanyName = tokens[3];
            return i;
        }
    }
    // The data is not trimmed on this path: " a;b" gives the role " a".
    auto tokens = SplitModuleDescription(data);
    ModuleRow row;
    row.OID = name;
    row.DeviceRole = tokens[0];
    row.ICON = tokens[0];
    row.ModuleName = tokens[1];
    row.WebPath = tokens[2];
    row.CompanyName = tokens[3];
    rows.push_back(std::move(row));
    return rows.size() - 1;
}

} // namespace netmgr
