#pragma once
// What an X server itself says, asked over a connection: atoms, the root window, 32-bit properties,
// whether a window manager has announced itself. Plain C++ over xcb, for the toolkit's side
// (plat/XServer.h, on the program's own connection) and for tests that watch a server from outside
// (on a connection of their own).

#include <cstdint>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace plat::xserver {

// A connection of one's own to the X server of a display; closed, and the atoms asked on it
// forgotten, when it goes.
class Connection {
public:
    explicit Connection(const std::string& display);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return xcb_connection_has_error(c_) == 0; }
    xcb_connection_t* get() const { return c_; }

private:
    xcb_connection_t* c_;
};

// The atom of a name on the server of the connection, asked once per connection and name: atoms are
// a server's own, and a second server numbers the same name differently.
xcb_atom_t atom(xcb_connection_t* c, const char* name);

// Forgets the atoms asked on a connection about to be closed (a later connection may be given its
// address).
void forgetAtoms(xcb_connection_t* c);

xcb_window_t root(xcb_connection_t* c);

// The 32-bit values of a property (empty when it is not set).
std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                 uint32_t count);

// A window manager has announced itself: the root's _NET_SUPPORTING_WM_CHECK names a window that
// names itself.
bool managerAnnounced(xcb_connection_t* c);

// The announced window manager lists the hint among the ones it supports (_NET_SUPPORTED).
bool managerSupports(xcb_connection_t* c, const char* name);

} // namespace plat::xserver
