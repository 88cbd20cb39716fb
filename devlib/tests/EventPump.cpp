#include "EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <string>

#include <unistd.h>

namespace devlibtest {

using Clock = std::chrono::steady_clock;

void ensureApp(const char* name)
{
    static int argc = 1;
    static std::string appName;
    static char* argv[] = {nullptr, nullptr};
    if (!QCoreApplication::instance()) {
        appName = name;
        argv[0] = appName.data();
        new QCoreApplication(argc, argv);
    }
}

void pumpFor(std::chrono::milliseconds d)
{
    const auto end = Clock::now() + d;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(1000);
    }
}

bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(1000);
    }
    return true;
}

} // namespace devlibtest
