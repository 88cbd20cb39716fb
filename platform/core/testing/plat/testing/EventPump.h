#pragma once
// Letting Qt's event loop run inside a test, for tests with or without widgets.
#include <chrono>
#include <functional>

namespace plat::testing {

// Lets queued events run for about `ms` milliseconds. A check never follows it alone: what the
// events bring about comes at a busy machine's pace, later than any such time.
void processEvents(int ms = 0);
void processEventsFor(std::chrono::milliseconds d);
// How long a test waits for a state that events bring about (a window grown, an answer read): only
// a hang takes this long, however busy the machine.
inline constexpr std::chrono::milliseconds kStateWait = std::chrono::minutes(2);
// Lets events run until `pred` holds (true) or `limit` has passed (false): asleep between them, so
// that it takes no processor from the work it waits for (an agent, a program, another thread), and
// looking at `pred` after each and at least every 5 ms (a state that comes with no event of this
// thread: a file, another program's work). A test asserts on the result and says which state it
// waited for.
bool processEventsUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = kStateWait);

} // namespace plat::testing
