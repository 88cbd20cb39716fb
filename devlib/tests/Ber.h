// Building blocks for hand-made BER datagrams.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace devlibtest {

using Bytes = std::vector<uint8_t>;

// `tag`, the length of `body` (short form below 128 octets, else 0x81 or 0x82 and one or two
// octets), then `body`.
Bytes tlv(uint8_t tag, const Bytes& body);

// The parts one after another.
Bytes cat(std::initializer_list<Bytes> parts);

} // namespace devlibtest
