// Message pumping for the tests that drive the transport through Qt's event loop.
#pragma once

#include <plat/testing/EventPump.h>

#include <chrono>
#include <functional>

namespace devlibtest {

// Makes sure a QCoreApplication exists, named `name` when this call creates it.
void ensureApp(const char* name);

// Processes messages for `d`.
inline constexpr auto& pumpFor = plat::testing::processEventsFor;

// Processes messages until `pred` holds or the time is up; false when the time ran out.
inline constexpr auto& pumpUntil = plat::testing::processEventsUntil;

} // namespace devlibtest
