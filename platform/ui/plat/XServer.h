#pragma once
// What the X server itself says of the screen and of a window: where windows are placed from and
// where the window checks measure them (the toolkit may not have taken in the window manager's
// last move or frame yet; the server has).

#include <QMargins>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

class QWidget;

namespace plat::xserver {

// The program's connection to its X server; nullptr when it does not run on one (offscreen).
xcb_connection_t* connection();

// The atom of a name (asked once per name).
xcb_atom_t atom(xcb_connection_t* c, const char* name);

xcb_window_t root(xcb_connection_t* c);

// The 32-bit values of a property (empty when it is not set).
std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                 uint32_t count);

// A window manager has announced itself: the root's _NET_SUPPORTING_WM_CHECK names a window that
// names itself.
bool managerAnnounced(xcb_connection_t* c);

// The announced window manager lists the hint among the ones it supports (_NET_SUPPORTED).
bool managerSupports(xcb_connection_t* c, const char* name);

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
