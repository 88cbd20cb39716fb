/*
 * Asks the X server where a window and its frame are, in the units Qt uses; connection() gives
 * null when the program does not run on X11.
 */
#include "plat/XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

namespace plat::xserver {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t w)
{
    // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom,
    // hence the swapped middle values. Anything but four values counts as no frame known.
    const std::vector<uint32_t> v = property32(c, w, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (v.size() != 4)
        return std::nullopt;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<WindowOnScreen> windowOnScreen(xcb_connection_t* c, QWidget& window)
{
    const auto id = xcb_window_t(window.winId());
    // The window's own origin (0, 0) translated to the root window gives the client area's place
    // on the screen.
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root(c), 0, 0), nullptr);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    std::optional<WindowOnScreen> out;
    if (at && size) {
        // The server counts device pixels.
        const qreal ratio = window.devicePixelRatioF() > 0 ? window.devicePixelRatioF() : 1.0;
        // Fractions are cut off: at ratio 2, 801 pixels become 400.
        auto scaled = [ratio](int v) { return int(v / ratio); };
        const QMargins m = frameExtents(c, id).value_or(QMargins());
        out = WindowOnScreen{QRect(scaled(at->dst_x), scaled(at->dst_y), scaled(size->width), scaled(size->height)),
                             QMargins(scaled(m.left()), scaled(m.top()), scaled(m.right()), scaled(m.bottom()))};
    }
    // The caller owns xcb replies; free accepts the null of a failed request.
    std::free(at);
    std::free(size);
    return out;
}

} // namespace plat::xserver
