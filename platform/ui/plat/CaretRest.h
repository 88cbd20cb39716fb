#pragma once
// The text caret rests after a while without input, as the desktop's own caret does: after
// `idleMs` with no key or mouse input the caret stops blinking and stays shown, and it blinks
// again from the next input. A program left alone then has no timer of its own running for a
// focused edit box.
namespace plat {

constexpr int kCaretRestMs = 10000;

// Installs the rest for this process (once; a later call only sets the delay). Needs the
// application object.
void restCaretWhenIdle(int idleMs = kCaretRestMs);

} // namespace plat
