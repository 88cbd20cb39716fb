// Message pumping for the tests that drive the transport through Qt's event loop.
#pragma once

#include <chrono>
#include <functional>

namespace devlibtest {

// Makes sure a QCoreApplication exists, named `name` when this call creates it.
void ensureApp(const char* name);

// Processes messages for `d`.
void pumpFor(std::chrono::milliseconds d);

// Processes messages until `pred` holds or the time is up; false when the time ran out.
bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit);

} // namespace devlibtest
