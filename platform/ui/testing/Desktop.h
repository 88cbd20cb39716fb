#pragma once
// The tests' side of a desktop with a window manager (openbox on the test's own X server): what
// the window system says of the program's windows, from the start of the test's application, and
// waits on exactly those notifications. Elsewhere (offscreen) nothing is watched and nothing waits.
#include <QRect>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace plat::testing::desktop {

// Starts watching the window system (on an X server; nothing elsewhere). ensureApplication does it.
void watch();
// True once a window manager has announced itself on the X server (its _NET_SUPPORTING_WM_CHECK
// window set), waiting for that at most `limit`; false at once elsewhere.
bool waitForManager(std::chrono::milliseconds limit);
// Waits until the shown window is settled as the program sees it (mapped by the window manager,
// the extents of its frame set), the program has placed it, and the window manager has carried out
// every request made until then. Empty when so; else what did not happen, saying whether the
// test's environment (the window manager) or the program failed.
std::string waitUntilPlaced(QWidget& window, std::chrono::milliseconds limit);
// Calls `then` once the same holds for the window, without waiting; never when the window goes
// before.
void whenPlaced(QWidget& window, std::function<void()> then);
// The window's frame as the X server has it: its place on the screen and the extents the window
// manager set around it (nullopt off an X server).
std::optional<QRect> frameOnScreen(QWidget& window);
// The window's client area (without the frame) as the X server has it (nullopt off an X server).
std::optional<QRect> clientOnScreen(QWidget& window);

} // namespace plat::testing::desktop
