/*
 * Builds ICMP echo requests and recognises the replies to them, working on byte buffers only and
 * leaving sockets to the caller. A request carries an identifier and a sequence number, which the
 * reply check compares and hands back, so both sides must keep the same byte order.
 */
#include "IcmpEcho.h"

#include <cstring>

namespace netmgr::discovery {

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (i < length)
        sum += static_cast<uint32_t>(data[i] << 8);
    // One fold can carry again: 0x2FFFF becomes 0x10001, then 0x0002.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

std::vector<uint8_t> BuildEchoRequest(const uint8_t identifier[2], uint16_t sequence, uint32_t tick, size_t dataLength)
{
    if (dataLength > kIcmpMaxData)
        dataLength = kIcmpMaxData;
    std::vector<uint8_t> p(kIcmpHeaderSize + dataLength, kIcmpFill);
    p[0] = 8; // echo request
    p[1] = 0;
    // The checksum field must be zero while the sum is taken.
    p[2] = p[3] = 0;
    p[4] = identifier[0];
    p[5] = identifier[1];
    p[6] = static_cast<uint8_t>(sequence & 0xFF);
    p[7] = static_cast<uint8_t>(sequence >> 8);
    for (int i = 0; i < 4; ++i)
        p[8 + i] = static_cast<uint8_t>(tick >> (8 * i));
    const uint16_t sum = InternetChecksum(p.data(), p.size());
    p[2] = static_cast<uint8_t>(sum >> 8);
    p[3] = static_cast<uint8_t>(sum & 0xFF);
    return p;
}

bool CheckEchoReply(const uint8_t* data, size_t length, bool withIpHeader, const uint8_t identifier[2],
                    uint16_t& sequence)
{
    size_t header = 0;
    if (withIpHeader) {
        if (length == 0)
            return false;
        // The low four bits count 32-bit words, so 0x45 means 20 bytes.
        header = 4u * (data[0] & 0x0F);
        if (header == 0)
            return false;
    }
    // Bytes up to icmp[7] are read below.
    if (length < header + 8)
        return false;
    const uint8_t* icmp = data + header;
    if (icmp[0] != 0) // echo reply
        return false;
    if (icmp[4] != identifier[0] || icmp[5] != identifier[1])
        return false;
    sequence = static_cast<uint16_t>(icmp[6] | icmp[7] << 8);
    return true;
}

} // namespace netmgr::discovery
