// Datagrams read from an ICMP socket: the echo reply check with and without the IP header.
#include <netmgr/discovery/probe/IcmpEcho.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t identifier[2] = {0x34, 0x12};
    uint16_t sequence = 0;
    netmgr::discovery::CheckEchoReply(data, size, true, identifier, sequence);
    netmgr::discovery::CheckEchoReply(data, size, false, identifier, sequence);
    return 0;
}
