#include "plat/Privileges.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

std::map<int, int>& reserved()
{
    static std::map<int, int> sockets;
    return sockets;
}

// The capability sets, as the kernel's interface has them (two words of 32 bits each).
struct CapabilitySets {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

bool readCapabilities(CapabilitySets& sets)
{
    return ::syscall(SYS_capget, &sets.header, sets.data) == 0;
}

bool holdsAny(const CapabilitySets& sets)
{
    for (const auto& d : sets.data)
        if (d.effective || d.permitted || d.inheritable)
            return true;
    return false;
}

[[noreturn]] void refuse(const char* what)
{
    std::fprintf(stderr, "%s: cannot give up the capabilities it was started with (%s: %s)\n",
                 program_invocation_short_name, what, std::strerror(errno));
    std::_Exit(1);
}

} // namespace

void reserveUdpPort(int port)
{
    if (reserved().count(port) != 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(static_cast<uint16_t>(port));
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return;
    }
    reserved()[port] = fd;
}

int takeReservedUdpSocket(int port)
{
    auto it = reserved().find(port);
    if (it == reserved().end())
        return -1;
    const int fd = it->second;
    reserved().erase(it);
    return fd;
}

void releaseReservedUdpPorts()
{
    for (const auto& [port, fd] : reserved())
        ::close(fd);
    reserved().clear();
}

void dropPrivileges()
{
    // Root's own programs keep root's rights: its environment is its own.
    if (::getuid() == 0 && ::geteuid() == 0)
        return;
    CapabilitySets sets;
    if (!readCapabilities(sets))
        refuse("capget");
    int ambient = 0;
    for (int cap = 0; cap <= CAP_LAST_CAP && ambient == 0; ++cap)
        ambient = ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, cap, 0, 0) == 1 ? 1 : 0;
    if (!holdsAny(sets) && ambient == 0)
        return;
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0)
        refuse("clearing the ambient set");
    CapabilitySets none;
    if (::syscall(SYS_capset, &none.header, none.data) != 0)
        refuse("capset");
    CapabilitySets after;
    if (!readCapabilities(after) || holdsAny(after))
        refuse("capget after capset");
    // The process keeps sockets its user could not open: its user may not trace it or read its
    // memory, and it leaves no core file (the kernel set this at the start; it stays so).
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace plat
