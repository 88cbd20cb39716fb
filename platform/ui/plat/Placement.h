#pragma once
// Where a top-level window of the program lands.
//
// A window manager frames and places a window after the program has shown it, and says so through
// the window system: the window is mapped, and the extents of the frame it was given are set on it
// (_NET_FRAME_EXTENTS, where the manager announces them). The program waits for exactly these
// notifications, however long the manager takes, and then places the window once, by
// placeFrame, from where the program put it (where the manager put it, when the program left that
// to the manager): inside the screen's available area (a resizable window larger than the area made to
// fit it), clear of the menu bar and title bar of the program's main windows (its owners), and a
// second window of the same kind (another window of the same owner) beside the first rather than
// on top of it. No clock decides where a window ends up. Without a window manager (offscreen, a
// bare X server) there is nothing to wait for: the window is placed as it is shown.
//
// Every top-level window, dialog and tool window of the program is placed so (message boxes and
// dialogs of the toolkit too); pop-up menus, tool tips and splash screens are not, but a tool tip
// too wide for the screen is wrapped into lines that fit it.
#include <QMargins>
#include <QRect>

#include <vector>

class QWidget;

namespace plat {

// What the place of a window is decided from, all in screen coordinates.
struct PlacementScene {
    QRect area;                   // the available area of the window's screen
    QRect frame;                  // the window with its frame, where it is now
    QSize minimumFrame;           // the smallest its frame may become (its size when it is fixed)
    std::vector<QRect> keepClear; // what it must not cover: owners' menu and title bars, the title
                                  // bars of the windows of its kind
    std::vector<QRect> sameKind;  // the frames of the other shown windows of its kind
};

// The frame the window gets: inside the area (one larger than the area along an axis is made as
// large as the area where it may shrink so far, else starts where the area does). Where it then
// covers nothing of keepClear, it stays; else it goes to the place that covers least of keepClear,
// then lies least on the windows of its kind, then is nearest, of these: where it is, below or above
// what it must keep clear, beside each window of its kind (right, left, below, above), or cascaded
// below a window's title bar.
QRect placeFrame(const PlacementScene& scene);

// Moves a top-level window so that its frame, as far as it is known yet, lies inside the available
// area of its screen. Forms do it as they are shown, before the window system has them.
void keepInsideScreen(QWidget& window);

// Places a shown top-level window once it is settled (see above); a window that is maximised,
// full-screen or minimised then is left as it is. Forms call it as they are shown; every other
// top-level window gets it from the application's show events.
void placeOnceSettled(QWidget& window);

} // namespace plat
