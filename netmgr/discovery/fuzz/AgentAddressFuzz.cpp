// Addresses agents report for themselves (the first ipAdEntAddr of a sweep's answer, a special
// device's address object): the check, and the directed broadcast of what passes.
#include <netmgr/discovery/probe/DiscoveryAddress.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t address = 0;
    if (netmgr::discovery::AcceptableDeviceAddress(text, &address))
        netmgr::discovery::DirectedBroadcast({address}, 0);
    return 0;
}
