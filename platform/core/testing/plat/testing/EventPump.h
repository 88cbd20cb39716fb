#pragma once
// Letting Qt's event loop run inside a test, for tests with or without widgets.
#include <chrono>
#include <functional>

namespace plat::testing {

// Lets queued events run for about `ms` milliseconds.
void processEvents(int ms = 0);
void processEventsFor(std::chrono::milliseconds d);
// Lets events run until `pred` holds (true) or `limit` has passed (false).
bool processEventsUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace plat::testing
