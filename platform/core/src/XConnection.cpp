/*
 * Opens an X connection and answers questions about atoms, properties and the window manager over
 * it. Atoms are remembered for the whole process by connection and name, and the manager queries
 * read root window properties through atom() and property32(). Whoever closes a connection without
 * this class must call forgetAtoms() first.
 */
#include "plat/XConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace plat::xserver {

namespace {

// Atoms by connection and name. Tests ask from more than one thread.
struct KnownAtoms {
    std::mutex lock;
    std::map<std::pair<xcb_connection_t*, std::string>, xcb_atom_t> atoms;
};

// Built at the first call, so it is ready even for code that runs during static initialization.
KnownAtoms& known()
{
    static KnownAtoms k;
    return k;
}

} // namespace

Connection::Connection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}

Connection::~Connection()
{
    // Forgotten before disconnecting: a later connection may get the same address and would find
    // atoms of another server.
    forgetAtoms(c_);
    xcb_disconnect(c_);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    KnownAtoms& k = known();
    const std::pair<xcb_connection_t*, std::string> key(c, name);
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        if (auto it = k.atoms.find(key); it != k.atoms.end())
            return it->second;
    }
    // The lock is not held during the round trip. Two threads may ask for the same name; both get
    // the same number.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    // A failed request is asked again next time.
    if (a != XCB_ATOM_NONE) {
        const std::lock_guard<std::mutex> hold(k.lock);
        k.atoms.emplace(key, a);
    }
    return a;
}

void forgetAtoms(xcb_connection_t* c)
{
    KnownAtoms& k = known();
    const std::lock_guard<std::mutex> hold(k.lock);
    std::erase_if(k.atoms, [c](const auto& entry) { return entry.first.first == c; });
}

xcb_window_t root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// `count` is in 32-bit units, the reply's length in bytes. A missing property or another format
// gives an empty list.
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

// The window named on the root must name itself too; a property left by a manager that has gone
// fails this.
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

} // namespace plat::xserver
