#include "plat/XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace plat::xserver {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> known;
    if (auto it = known.find(name); it != known.end())
        return it->second;
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    known.emplace(name, a);
    return a;
}

xcb_window_t root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                 uint32_t count)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, count), nullptr);
    std::vector<uint32_t> values;
    if (r && r->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        values.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

bool managerAnnounced(xcb_connection_t* c)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> named = property32(c, root(c), check, XCB_ATOM_WINDOW, 1);
    return named.size() == 1 && property32(c, named[0], check, XCB_ATOM_WINDOW, 1) == named;
}

bool managerSupports(xcb_connection_t* c, const char* name)
{
    const std::vector<uint32_t> supported = property32(c, root(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), atom(c, name)) != supported.end();
}

std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t w)
{
    const std::vector<uint32_t> v = property32(c, w, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (v.size() != 4)
        return std::nullopt;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<WindowOnScreen> windowOnScreen(xcb_connection_t* c, QWidget& window)
{
    const auto id = xcb_window_t(window.winId());
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root(c), 0, 0), nullptr);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    std::optional<WindowOnScreen> out;
    if (at && size) {
        // The server counts device pixels.
        const qreal ratio = window.devicePixelRatioF() > 0 ? window.devicePixelRatioF() : 1.0;
        auto scaled = [ratio](int v) { return int(v / ratio); };
        const QMargins m = frameExtents(c, id).value_or(QMargins());
        out = WindowOnScreen{QRect(scaled(at->dst_x), scaled(at->dst_y), scaled(size->width), scaled(size->height)),
                             QMargins(scaled(m.left()), scaled(m.top()), scaled(m.right()), scaled(m.bottom()))};
    }
    std::free(at);
    std::free(size);
    return out;
}

} // namespace plat::xserver
