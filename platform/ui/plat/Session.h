#pragma once
// How a program ends when it is asked to rather than closed by the user: on SIGINT (Ctrl-C in its
// terminal), SIGHUP (its terminal closed), SIGTERM (a shutdown, a service manager, `kill`) and at
// the end of the desktop session. The three signals end it alike, with status 0. A signal that was
// ignored when the program started stays ignored (`nohup` ignores SIGHUP, a shell ignores SIGINT
// for a job it runs in the background).
//
// A signal marks the program asked to end at once (plat::sessionEnding(), plat/MessageWindow.h),
// so waits and long work stop at their next step; the rest is taken in through a socket pair and a
// socket notifier, so everything it starts runs in the event loop between two events, never
// inside the signal handler or in the middle of a save: a file being written is finished first.
// Then `keep` runs (the program keeps what it must not lose), every window is closed and the
// event loops end; the program returns from its main loop as after its last window. From then on
// message boxes are answered without being shown, with the answer that changes nothing (Cancel,
// else No, else the default button), and modal forms return Cancel at once: edits a user has not
// confirmed are not saved, what has been committed stays as it is.
//
// The session manager's request to save (the user logs out) runs `keep` too, and so does the end of
// the main loop, for whatever reason it ends.
#include <functional>

namespace plat {

// Takes the three signals from the first moment of the program, before anything else of its start
// (plat/ProgramStart.h calls it first): until handleSessionEnd, a signal only marks the program
// asked to end (plat::sessionEnding()), so that the start's steps stop at their next check, and is
// taken in by the event loop once handleSessionEnd has made its socket. Without it a signal that
// came while the application object was being made ended the program by the kernel's default.
void takeEndSignals();
// Installs the handling for this process (once; a later call replaces `keep`: the one place a
// program names what it keeps). Needs the application object; the program start
// (plat/ProgramStart.h) installs it.
void handleSessionEnd(std::function<void()> keep = {});
// What a signal does, for tests that cannot send one to themselves.
void endSessionNow();
// True once endSessionNow has run (the windows closed, the event loops told to end).
bool sessionEnded();

} // namespace plat
