// Addresses of discovery: the host's own IPv4 addresses, their classful directed broadcasts, and
// the check of a device's address.
#include "DiscoveryAddress.h"

#include <netmgr/core/data/NetAddress.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace netmgr::discovery {

std::vector<uint32_t> LocalIPv4Addresses()
{
    std::vector<uint32_t> out;
    ifaddrs* list = nullptr;
    // On failure the list stays empty, so DirectedBroadcast then gives "0" for each index.
    if (::getifaddrs(&list) != 0)
        return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        // Host order puts the first octet in the top byte, which the 127 test below relies on.
        const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if ((address >> 24) == 127)
            continue;
        out.push_back(address);
    }
    ::freeifaddrs(list);
    return out;
}

std::string DirectedBroadcast(const std::vector<uint32_t>& addresses, int n)
{
    if (n < 0 || static_cast<size_t>(n) >= addresses.size())
        return "0";
    const uint32_t a = addresses[static_cast<size_t>(n)];
    return netmgr::FormatAddress(a | ~netmgr::ClassfulMask(a));
}

bool AcceptableDeviceAddress(const std::string& text, uint32_t* address)
{
    if (text.empty() || text == "0.0.0.0" || text == "255.255.255.255")
        return false;
    int part[4] = {0, 0, 0, 0};
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t digits = 0;
        int value = 0;
        // Three digits keep the value at 999 or less; a fourth stops the loop and fails the dot
        // test or the end test.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0)
            return false;
        part[i] = value;
        if (i < 3) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
    }
    if (pos != text.size())
        return false;
    if (part[0] < 1 || part[0] > 223 || part[0] == 127 || part[1] > 255 || part[2] > 255 || part[3] > 255)
        return false;
    if (part[1] == 0 && part[2] == 0 && part[3] == 0)
        return false;
    // The caller's variable is written only on success; the casts keep a first octet above 127
    // from overflowing a signed shift.
    if (address)
        *address = uint32_t(part[0]) << 24 | uint32_t(part[1]) << 16 | uint32_t(part[2]) << 8 | uint32_t(part[3]);
    return true;
}

} // namespace netmgr::discovery
