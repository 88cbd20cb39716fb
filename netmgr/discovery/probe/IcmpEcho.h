#pragma once
// ICMP echo packets: the echo request as discovery sends it and the check of what comes back.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace netmgr::discovery {

constexpr size_t kIcmpHeaderSize = 12; // type, code, checksum, identifier, sequence, tick count
constexpr size_t kIcmpBufferSize = 1024;
constexpr size_t kIcmpMaxData = kIcmpBufferSize - kIcmpHeaderSize;
constexpr size_t kIcmpDefaultData = 32; // a data length of 0 sends this many bytes
constexpr uint8_t kIcmpFill = 0x45;

// The Internet checksum (RFC 1071) of the bytes, as the big-endian value to store.
uint16_t InternetChecksum(const uint8_t* data, size_t length);

// An echo request of `dataLength` (at most kIcmpMaxData) fill bytes after the 12-byte header.
// The identifier is the two bytes as they go on the wire; the sequence number and the tick count
// are stored little-endian; the checksum is computed last.
std::vector<uint8_t> BuildEchoRequest(const uint8_t identifier[2], uint16_t sequence, uint32_t tick, size_t dataLength);

// Checks a received datagram as an echo reply to one of ours. `withIpHeader` for raw sockets,
// whose datagrams begin with the IP header; the kernel's datagram ICMP sockets strip it. On
// success `sequence` is the reply's sequence number.
bool CheckEchoReply(const uint8_t* data, size_t length, bool withIpHeader, const uint8_t identifier[2],
                    uint16_t& sequence);

} // namespace netmgr::discovery
