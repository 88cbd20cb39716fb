// Vadra replies from the network: the header checks and the attribute decoder over a table of
// every value type and over the discovery table.
#include <netmgr/discovery/probe/VadraWire.h>

#include <cstddef>
#include <cstdint>

using namespace netmgr::discovery;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const devlib::OidLabel labels[] = {{1, "one", "k1"}, {2, "two", "k2"}, {}};
    VadraSubEntry discoverySubs[] = {{"Module Name", 1, kVadraString},
                                     {"Mac Address", 2, kVadraMac},
                                     {"IP Address", 3, kVadraIpAddress},
                                     {"Netmask", 4, kVadraIpAddress},
                                     {}};
    VadraEntry discovery[] = {{"Discovery", 0, 0, kVadraAsked, nullptr, discoverySubs}, {}};
    VadraEntry every[] = {{"b", 1, kVadraByte, kVadraAsked, labels},
                          {"i", 2, kVadraInt32, kVadraAsked, labels},
                          {"s", 3, kVadraString, kVadraAsked, labels},
                          {"ip", 4, kVadraIpAddress, kVadraAsked},
                          {"mac", 5, kVadraMac, kVadraAsked},
                          {"hex", 6, kVadraBytes, kVadraAsked},
                          {"other", 7, 9, kVadraAsked},
                          {}};
    VadraReplyHeader header;
    if (ParseVadraReplyHeader(data, size, header)) {
        DecodeVadraAttributes(data, size, discovery);
        DecodeVadraAttributes(data, size, every);
    }
    // The decoder alone, on datagrams whose header would not pass.
    if (size >= kVadraHeaderSize)
        DecodeVadraAttributes(data, size, every);
    return 0;
}
