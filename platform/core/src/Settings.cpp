#include "plat/Settings.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace plat {

namespace {

std::mutex reportMutex;
SettingsReporter& reporter()
{
    static SettingsReporter r;
    return r;
}

// Each distinct problem once: a program reads many values from one damaged store.
void reportOnce(const std::string& message)
{
    static std::set<std::string> reported;
    SettingsReporter report;
    {
        std::lock_guard lock(reportMutex);
        if (!reported.insert(message).second)
            return;
        report = reporter();
    }
    if (report)
        report(message);
    else
        std::fprintf(stderr, "settings: %s\n", message.c_str());
}

template <typename F>
auto guarded(F&& read, decltype(read()) fallback)
{
    try {
        return read();
    } catch (const RegistryError& e) {
        reportOnce(e.what());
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
    std::lock_guard lock(reportMutex);
    return std::exchange(reporter(), std::move(r));
}

} // namespace plat
