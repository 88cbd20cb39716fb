#pragma once
// Addresses of discovery: the host's own IPv4 addresses (in place of a look-up of the host's name),
// their classful directed broadcasts, and the check of a device's address.
#include <cstdint>
#include <string>
#include <vector>

namespace netmgr::discovery {

// The host's IPv4 interface addresses (up, not loopback), in the order the system lists them,
// as numbers with the first octet most significant.
std::vector<uint32_t> LocalIPv4Addresses();
// The classful broadcast of address n of `addresses`; "0" past the last.
std::string DirectedBroadcast(const std::vector<uint32_t>& addresses, int n);
// A device's address: four numbers of up to three digits, the first 1 to 223 but not 127 (a
// loopback address names every host), the others 0 to 255, the last three not all 0.
bool AcceptableDeviceAddress(const std::string& text, uint32_t* address = nullptr);

} // namespace netmgr::discovery
