#pragma once
// The SNMP settings of a MIB program have one keeper, the settings store: every request reads them
// from there when it is made, and every save of them (agent address, communities, version, user)
// tells the windows that show them, so that a window open since before a save shows what its next
// request uses.
#include <QObject>

#include <functional>

namespace cvsnmp {

// `changed` runs after every save of the settings, for as long as `receiver` lives.
void WatchSettings(QObject* receiver, std::function<void()> changed);
// Tells the watchers; the writers of the settings call it after each save.
void SettingsSaved();

} // namespace cvsnmp
