#pragma once
// The wake-up of waits that sleep in poll() outside the event loop (a second start waiting for the
// running instance's answer): a signal that asks the program to end, taken in by whichever thread
// of the process, wakes them all the same.

namespace plat {

// A descriptor that is readable once the program has been asked to end (markSessionEnding), or -1
// when it cannot be made.
int sessionEndingFd();

} // namespace plat
