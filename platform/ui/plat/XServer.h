#pragma once
// What the X server itself says of the screen and of a window: where windows are placed from and
// where the window checks measure them (the toolkit may not have taken in the window manager's
// last move or frame yet; the server has). The questions of plat/XConnection.h, on the program's
// own connection, and the toolkit's windows measured by the server.

#include <plat/XConnection.h>

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace plat::xserver {

// The program's connection to its X server; nullptr when it does not run on one (offscreen).
xcb_connection_t* connection();

// The extents of the frame the window manager gave the window (left, top, right, bottom), once it
// has set them.
std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t w);

// A top-level window's client area on the screen and the extents of its frame, in the toolkit's
// pixels.
struct WindowOnScreen {
    QRect client;
    QMargins extents;

    QRect frame() const { return client.marginsAdded(extents); }
};
std::optional<WindowOnScreen> windowOnScreen(xcb_connection_t* c, QWidget& window);

} // namespace plat::xserver
