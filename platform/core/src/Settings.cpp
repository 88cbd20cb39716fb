/*
 * Reads single settings from the registry store and turns a RegistryError into a report and a
 * fallback value. The typed readers go through readSettingValue(), which, like settingKeyExists(),
 * does its store access inside guarded(). Each call uses its own Registry object, so no state is
 * kept here between reads.
 */
#include "plat/Settings.h"

#include <cstdio>
#include <utility>

namespace plat {

namespace {

// The fallback has the type read() returns, so it must convert to that. Exceptions other than
// RegistryError pass through.
template <typename F>
auto guarded(F&& read, decltype(read()) fallback)
{
    try {
        return read();
    } catch (const RegistryError& e) {
        reportRegistryProblem(e.what());
        return fallback;
    }
}

} // namespace

std::optional<RegValue> readSettingValue(std::string_view key, std::string_view name)
{
    return guarded(
        [&]() -> std::optional<RegValue> {
            Registry registry;
            if (!registry.openKeyReadOnly(key))
                return std::nullopt;
            return registry.readValue(name);
        },
        std::nullopt);
}

std::string readSetting(std::string_view key, std::string_view name, const std::string& def)
{
    auto value = readSettingValue(key, name);
    // A value of another type counts as missing: an integer under this name yields def.
    return value && value->type == RegValue::Type::String ? value->text : def;
}

std::int32_t readSettingInteger(std::string_view key, std::string_view name, std::int32_t def)
{
    auto value = readSettingValue(key, name);
    return value && value->type == RegValue::Type::Integer ? static_cast<std::int32_t>(value->number) : def;
}

bool settingKeyExists(std::string_view key)
{
    return guarded([&] { return Registry().keyExists(key); }, false);
}

SettingsReporter setSettingsReporter(SettingsReporter r)
{
    // One reporter for the whole store layer, so a problem is never told twice.
    return setRegistryReporter(std::move(r));
}

} // namespace plat
