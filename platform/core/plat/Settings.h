#pragma once
// Reading settings the way the programs do: a key path below HKEY_LOCAL_MACHINE and a value name,
// the per-user store over the machine store (see Registry.h). Nothing here throws: a missing key or
// value, or a value of another type, reads as the default. A store that cannot be read is reported
// once per store and problem (through the reporter, standard error by default) and then reads as
// empty, so a damaged file never passes silently and never stops a program.
#include "Registry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

std::optional<RegValue> readSettingValue(std::string_view key, std::string_view name);
std::string readSetting(std::string_view key, std::string_view name, const std::string& def = {});
std::int32_t readSettingInteger(std::string_view key, std::string_view name, std::int32_t def);
bool settingKeyExists(std::string_view key);

// Where unreadable stores are reported (the store layer's reporter, see setRegistryReporter).
// Returns the reporter it replaces.
using SettingsReporter = std::function<void(const std::string& message)>;
SettingsReporter setSettingsReporter(SettingsReporter reporter);

} // namespace plat
