/*
 * Writes BER elements for the tests, taking each length from the finished body, so nested elements
 * are built from the inside out.
 */
#include "Ber.h"

namespace devlibtest {

Bytes tlv(uint8_t tag, const Bytes& body)
{
    Bytes out{tag};
    size_t n = body.size();
    if (n < 128) {
        out.push_back(uint8_t(n));
    } else if (n < 256) {
        out.push_back(0x81);
        out.push_back(uint8_t(n));
    } else {
        // 300 octets give 82 01 2C; a body must stay below 65536.
        out.push_back(0x82);
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(n));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace devlibtest
