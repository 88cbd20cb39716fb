/*
 * Lets a valid test hook value replace the caller's time-out.
 */
#include "FixedTimeout.h"

#include <plat/TestHooks.h>

#include <cstdlib>

namespace cvsnmp {

int FixedTimeoutSeconds(int seconds)
{
    const char* hook = plat::testHook("ORV_FIXED_TIMEOUT");
    if (!hook || !*hook)
        return seconds;
    char* end = nullptr;
    const long chosen = std::strtol(hook, &end, 10);
    // Trailing text rejects the whole value, so "5s" keeps `seconds`, as "3601" does.
    return *end == '\0' && chosen >= 1 && chosen <= 3600 ? int(chosen) : seconds;
}

} // namespace cvsnmp
