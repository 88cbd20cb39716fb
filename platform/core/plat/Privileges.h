#pragma once
// What a program holds beyond its user's own rights, and giving it up at the start.
//
// A program of the suite may be installed with capabilities (the network manager with
// cap_net_bind_service, for the trap port). Such a program opens what needs the capability first
// (reserveUdpPort), then gives up every capability (dropPrivileges) before any library or plugin
// its caller's environment can name is loaded, that is before the application object exists:
// from then on it holds its user's rights and the sockets it opened, nothing more.
namespace plat {

// Binds a UDP socket to `port` on every IPv4 address and keeps it for takeReservedUdpSocket.
// Nothing is kept when it cannot be bound (no capability for the port, the port held by another
// program): the taker then opens the port itself, or says why it cannot.
void reserveUdpPort(int port);
// The socket reserved for `port`, handed over once (the caller owns it); -1 when none is kept.
int takeReservedUdpSocket(int port);
// Closes every reserved socket not taken yet: a start that ends before its taker exists gives the
// port up before it says why (a box left open must not hold the port).
void releaseReservedUdpPorts();

// Gives up every capability the process holds (effective, permitted, inheritable and ambient
// sets) unless it runs as root, and keeps a process that held one from being traced or dumped by
// its user. Ends the process with status 1, saying why on standard error, when a capability
// cannot be given up.
void dropPrivileges();

} // namespace plat
