#include "plat/testing/EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace plat::testing {

void processEvents(int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (!deadline.hasExpired());
}

void processEventsFor(std::chrono::milliseconds d)
{
    processEvents(static_cast<int>(d.count()));
}

bool processEventsUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    QTimer look; // ends a sleep with no event after 5 ms
    look.setSingleShot(true);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        look.start(5);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // An event another thread posted woke the sleep but waits for the next pass: handled
        // before the look.
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

} // namespace plat::testing
