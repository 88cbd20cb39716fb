#pragma once
// Letting Qt's event loop run inside a test, for tests with or without widgets.
#include <chrono>
#include <functional>

namespace plat::testing {

// Lets queued events run for about `ms` milliseconds.
void processEvents(int ms = 0);
void processEventsFor(std::chrono::milliseconds d);
// Lets events run until `pred` holds (true) or `limit` has passed (false): asleep between them, so
// that it takes no processor from the work it waits for (an agent, a program, another thread), and
// looking at `pred` after each and at least every 5 ms (a state that comes with no event of this
// thread: a file, another program's work). The limit only catches a hang: minutes by default, for a
// busy machine may be slow to bring what is waited for.
bool processEventsUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::minutes(2));

} // namespace plat::testing
