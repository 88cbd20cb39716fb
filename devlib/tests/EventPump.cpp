/*
 * Creates a QCoreApplication when none exists, with static arguments because Qt keeps using argc
 * and argv afterwards.
 */
#include "EventPump.h"

#include <QCoreApplication>

#include <string>

namespace devlibtest {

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

} // namespace devlibtest
