#include "plat/testing/EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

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
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        processEvents(5);
    }
    return true;
}

} // namespace plat::testing
