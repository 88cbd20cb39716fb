#include "SettingsWatch.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace cvsnmp {
namespace {

struct Watch {
    QPointer<QObject> receiver;
    std::function<void()> changed;
};

// The user-interface thread's watchers; the settings are saved only there.
std::vector<Watch>& watches()
{
    static std::vector<Watch> list;
    return list;
}

} // namespace

void WatchSettings(QObject* receiver, std::function<void()> changed)
{
    std::erase_if(watches(), [](const Watch& w) { return !w.receiver; });
    watches().push_back({receiver, std::move(changed)});
}

void SettingsSaved()
{
    // A watcher may save in its turn, or close its window: it works on a copy of the list.
    const std::vector<Watch> now = watches();
    for (const Watch& w : now)
        if (w.receiver && w.changed)
            w.changed();
}

} // namespace cvsnmp
