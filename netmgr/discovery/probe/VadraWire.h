#pragma once
// The Vadra protocol as the maker's devices speak it: requests broadcast to UDP port 64512,
// protected by an MD5 digest over the request and a password; request and reply bodies are
// attribute lists described by request tables.
#include <devlib/core/CvConvert.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netmgr::discovery {

constexpr uint16_t kVadraPort = 64512;
constexpr size_t kVadraHeaderSize = 36;
constexpr size_t kVadraRequestBuffer = 8192;
constexpr size_t kVadraReplyBuffer = 8912;
constexpr uint8_t kVadraMagic[4] = {0x09, 0x2B, 0x13, 0x38};

constexpr uint8_t kVadraDiscovery = 1;
constexpr uint8_t kVadraSet = 3;
constexpr uint8_t kVadraGet = 5;

// Attribute value types.
constexpr uint8_t kVadraByte = 1;
constexpr uint8_t kVadraInt32 = 2;
constexpr uint8_t kVadraString = 3;
constexpr uint8_t kVadraIpAddress = 4;
constexpr uint8_t kVadraMac = 5;
constexpr uint8_t kVadraBytes = 6;

// Entry flags.
constexpr uint8_t kVadraAsked = 1;   // asked for by a get request, expected in replies
constexpr uint8_t kVadraWritten = 2; // sent with its value by a set request

// Result codes.
constexpr int kVadraOk = 0;
constexpr int kVadraNoMemory = -1;
constexpr int kVadraBadTimeout = -2;
constexpr int kVadraPasswordError = -3;
constexpr int kVadraNotDone = -4;
constexpr int kVadraBadRequestType = -5;
constexpr int kVadraBadValueType = -6;
constexpr int kVadraSocketNotReady = -7;
constexpr int kVadraSocketError = -8;
constexpr int kVadraTimeout = -9;
constexpr int kVadraBadPacket = -10;
constexpr int kVadraUnknownStatus = -11;

struct VadraSubEntry {
    VadraSubEntry(const char* n = nullptr, uint8_t i = 0, uint8_t t = 0, const devlib::OidLabel* l = nullptr)
        : name(n), id(i), type(t), labels(l)
    {}
    const char* name = nullptr; // null ends a sub-list
    uint8_t id = 0;
    uint8_t type = 0;
    const devlib::OidLabel* labels = nullptr;
    std::string value;
};

// One entry of a request table; a table ends with an entry whose name is null.
struct VadraEntry {
    VadraEntry(const char* n = nullptr, uint8_t i = 0, uint8_t t = 0, uint8_t f = 0,
               const devlib::OidLabel* l = nullptr, VadraSubEntry* s = nullptr)
        : name(n), id(i), type(t), flags(f), labels(l), subs(s)
    {}
    const char* name = nullptr;
    uint8_t id = 0;
    uint8_t type = 0;
    uint8_t flags = 0;
    const devlib::OidLabel* labels = nullptr;
    VadraSubEntry* subs = nullptr;
    std::string value;
};

// The text of a result code.
std::string VadraErrorText(int code);

// Builds the request (without the password) into `out`: header, attributes of the table for the
// request type, total length, and the digest of the request followed by the password. 0, or
// kVadraBadRequestType / kVadraBadValueType.
int EncodeVadraRequest(uint8_t type, uint8_t sequence, const uint8_t mac[6], const VadraEntry* table,
                       const std::string& password, std::vector<uint8_t>& out);

// The header fields a reply is checked by; false when the datagram is shorter than the header,
// lacks the magic or its length field is not its size.
struct VadraReplyHeader {
    uint8_t type = 0;
    uint8_t sequence = 0;
    uint8_t status = 0; // low four bits of byte 10
    uint8_t mac[6] = {};
};
bool ParseVadraReplyHeader(const uint8_t* data, size_t length, VadraReplyHeader& header);

// Decodes the attributes after the header into the table's value texts, in table order: the
// sub-entries of an entry with a sub-list, else an entry asked for. 0, or kVadraBadPacket when an
// attribute is missing, out of order, shorter than its header, runs past the datagram or does
// not decode.
int DecodeVadraAttributes(const uint8_t* data, size_t length, VadraEntry* table);

} // namespace netmgr::discovery
