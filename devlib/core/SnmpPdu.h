#pragma once
// SNMPv1 message records, the request builder and the BER codec of the device library.
// The library speaks SNMPv1 only (RFC 1157 message layout, RFC 1155 value types).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <netinet/in.h>

namespace devlib {

// Value tags of a variable binding.
constexpr uint8_t SNMP_TAG_INTEGER = 2;
constexpr uint8_t SNMP_TAG_OCTETS = 4;
constexpr uint8_t SNMP_TAG_NULL = 5;
constexpr uint8_t SNMP_TAG_OID = 6;
constexpr uint8_t SNMP_TAG_IPADDRESS = 64;
constexpr uint8_t SNMP_TAG_COUNTER = 65;
constexpr uint8_t SNMP_TAG_GAUGE = 66;
constexpr uint8_t SNMP_TAG_TIMETICKS = 67;
constexpr uint8_t SNMP_TAG_OPAQUE = 68;
// SNMPv2's 64-bit counter: no SNMPv1 type, though some agents answer SNMPv1 requests with it.
constexpr uint8_t SNMP_TAG_COUNTER64 = 70;

// PDU types (the tag octet of the PDU).
constexpr uint16_t SNMP_PDU_GET = 160;
constexpr uint16_t SNMP_PDU_GETNEXT = 161;
constexpr uint16_t SNMP_PDU_RESPONSE = 162;
constexpr uint16_t SNMP_PDU_SET = 163;
constexpr uint16_t SNMP_PDU_TRAP = 164;
constexpr uint16_t SNMP_PDU_SET_STORE = 165; // a Set whose answer values are stored back into the rows

constexpr int kMaxSubIds = 64;            // sub-identifiers of any OID
constexpr uint32_t kMaxSubId = 268435455; // largest sub-identifier accepted on receive (2^28 - 1)
constexpr int kMaxOidOctets = 64;         // encoded contents of one request OID
constexpr size_t kMaxRequestSize = 8164;  // encoded request message
constexpr size_t kMaxDatagramSize = 8192; // received datagram
constexpr size_t kMaxCommunity = 128;     // received community
constexpr size_t kCommunityBuffer = 32;   // request community, at most 31 characters
constexpr size_t kMaxTrapVarbinds = 64;   // varbinds kept of one received trap

// Encoding errors (CVSNMP_E_ENCODE).
constexpr int CVSNMP_E_VARBIND = 4031;
constexpr int CVSNMP_E_TOOBIG = 4032;
constexpr int CVSNMP_E_HEADER = 4034;
// Decoding errors (CVSNMP_E_DECODE).
constexpr int CVSNMP_E_VBLIST = 4030;
constexpr int CVSNMP_E_VERSION = 4060;
constexpr int CVSNMP_E_MSGHEADER = 4061;
constexpr int CVSNMP_E_PDUHEADER = 4062;
constexpr int CVSNMP_E_REQID = 4063;
constexpr int CVSNMP_E_ERRSTATUS = 4064;
constexpr int CVSNMP_E_ERRINDEX = 4065;
constexpr int CVSNMP_E_ENTERPRISE = 4066;
constexpr int CVSNMP_E_AGENTADDR = 4067;
constexpr int CVSNMP_E_GENERIC = 4068;
constexpr int CVSNMP_E_SPECIFIC = 4069;
constexpr int CVSNMP_E_TIMESTAMP = 4070;
constexpr int CVSNMP_E_VALUE = 4071;

// Where a decode stopped, finer than the result code (4071 covers both a broken varbind and an
// unknown value tag); lets a caller word its own message for each step.
enum class SnmpDecodeStep {
    None,
    MessageHeader,     // 4061
    Version,           // 4060
    PduHeader,         // 4062
    RequestId,         // 4063
    ErrorStatus,       // 4064
    ErrorIndex,        // 4065
    TrapField,         // 4066 - 4070
    VarBindListHeader, // 4062
    VarBindListTag,    // 4030
    VarBind,           // 4071: the varbind itself, its name or its value header
    ValueType,         // 4071: a value tag the library does not know (or does not keep)
    TooManyVarBinds,   // 4071: more varbinds than the record has slots
};

// The value octets of a varbind. Values up to kInline octets (every integer, most strings and
// OIDs) are held in the record itself, so building or decoding them allocates nothing; longer
// ones go to the heap.
class SnmpValue {
public:
    static constexpr size_t kInline = 48;

    SnmpValue() = default;
    SnmpValue(const SnmpValue& other) { assign(other.begin(), other.end()); }
    SnmpValue(SnmpValue&& other) noexcept { take(other); }
    SnmpValue& operator=(const SnmpValue& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    SnmpValue& operator=(SnmpValue&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    SnmpValue& operator=(const std::vector<uint8_t>& bytes)
    {
        assign(bytes.data(), bytes.data() + bytes.size());
        return *this;
    }
    ~SnmpValue() { release(); }

    const uint8_t* data() const { return heap_ ? heap_ : inline_; }
    uint8_t* data() { return heap_ ? heap_ : inline_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }
    void clear() { size_ = 0; }
    // New octets past the old size are zero.
    void resize(size_t n)
    {
        reserve(n);
        if (n > size_)
            std::memset(data() + size_, 0, n - size_);
        size_ = n;
    }
    void assign(const uint8_t* first, const uint8_t* last)
    {
        const size_t n = size_t(last - first);
        reserve(n);
        if (n)
            std::memmove(data(), first, n);
        size_ = n;
    }
    friend bool operator==(const SnmpValue& a, const SnmpValue& b)
    {
        return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_) == 0);
    }
    friend bool operator==(const std::vector<uint8_t>& a, const SnmpValue& b)
    {
        return a.size() == b.size_ && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
    }

private:
    void reserve(size_t n)
    {
        if (n <= capacity_)
            return;
        auto* bigger = new uint8_t[n];
        if (size_)
            std::memcpy(bigger, data(), size_);
        delete[] heap_;
        heap_ = bigger;
        capacity_ = n;
    }
    void release()
    {
        delete[] heap_;
        heap_ = nullptr;
        capacity_ = kInline;
        size_ = 0;
    }
    void take(SnmpValue& other)
    {
        if (other.heap_) {
            heap_ = other.heap_;
            capacity_ = other.capacity_;
            other.heap_ = nullptr;
            other.capacity_ = kInline;
        } else if (other.size_) {
            std::memcpy(inline_, other.inline_, other.size_);
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    uint8_t* heap_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = kInline;
    uint8_t inline_[kInline];
};

struct SnmpVarBind {
    // Only the first nameLength sub-identifiers are ever set: the rest of the array is left
    // unwritten, since a record is made for every request and answer and nothing reads past the
    // length. Copies carry the name's sub-identifiers, not the whole array.
    uint32_t name[kMaxSubIds];
    uint16_t nameLength = 0;
    uint8_t tag = 0;
    // Value memory: 4 octets (host order) for the integer-like tags, the octets of a string,
    // 4 octets per sub-identifier (host order) for an OBJECT IDENTIFIER; empty for NULL, for an
    // empty string and for a slot without value.
    SnmpValue value;

    SnmpVarBind() {}
    SnmpVarBind(const SnmpVarBind& other) : nameLength(other.nameLength), tag(other.tag), value(other.value)
    {
        copyName(other);
    }
    SnmpVarBind(SnmpVarBind&& other) noexcept
        : nameLength(other.nameLength), tag(other.tag), value(std::move(other.value))
    {
        copyName(other);
    }
    SnmpVarBind& operator=(const SnmpVarBind& other)
    {
        if (this != &other) {
            nameLength = other.nameLength;
            tag = other.tag;
            value = other.value;
            copyName(other);
        }
        return *this;
    }
    SnmpVarBind& operator=(SnmpVarBind&& other) noexcept
    {
        if (this != &other) {
            nameLength = other.nameLength;
            tag = other.tag;
            value = std::move(other.value);
            copyName(other);
        }
        return *this;
    }

    uint16_t valueLength() const { return static_cast<uint16_t>(value.size()); }
    bool hasValue() const { return !value.empty(); }
    uint32_t intValue() const;              // the 4-octet value (0 without one)
    std::vector<uint32_t> oidValue() const; // the sub-identifiers of an OID value
    void setInt(uint32_t v);
    void setOid(const uint32_t* subids, size_t count);

private:
    // A builder may leave a length above the array (the name then fails to encode).
    void copyName(const SnmpVarBind& other)
    {
        std::memcpy(name, other.name, (nameLength < kMaxSubIds ? nameLength : kMaxSubIds) * sizeof name[0]);
    }
};

// Room for the sub-identifiers of one OID, of which a length kept beside it says how many are
// set: like a varbind's name, it is left unwritten when made and copied as the octets it holds.
struct SnmpSubidBuffer {
    uint32_t subids[kMaxSubIds];

    SnmpSubidBuffer() {}
    SnmpSubidBuffer(const SnmpSubidBuffer& other) noexcept { std::memcpy(subids, other.subids, sizeof subids); }
    SnmpSubidBuffer& operator=(const SnmpSubidBuffer& other) noexcept
    {
        std::memmove(subids, other.subids, sizeof subids);
        return *this;
    }
    operator uint32_t*() { return subids; }
    operator const uint32_t*() const { return subids; }
};

struct SnmpPdu {
    sockaddr_in agent{}; // destination of a request; sender of a decoded answer
    uint16_t type = 0;
    int32_t requestId = 0;
    int32_t errorStatus = 0;
    int32_t errorIndex = 0;
    SnmpSubidBuffer enterprise; // Trap only
    uint16_t enterpriseLength = 0;
    uint8_t trapAgent[4] = {};
    uint16_t trapAgentLength = 0;
    int32_t genericTrap = 0;
    int32_t specificTrap = 0;
    uint32_t timeStamp = 0;
    // Slots fixed at creation; a decoded answer overwrites them in order. For a Trap the decoder
    // counts the received varbinds into varbindCount (at most the slots).
    std::vector<SnmpVarBind> varbinds;
    uint16_t varbindCount = 0;
};

// The request under construction; one per session.
struct SnmpPduBuilder {
    SnmpPdu* pdu = nullptr;
    uint16_t slot = 0;
    char community[kCommunityBuffer] = {};
};

// The header given with every send (the transport keeps a copy).
struct SnmpRequestHeader {
    char community[kCommunityBuffer] = {};
    uint16_t communityLength = 0;
    int16_t broadcast = -1;  // -2 broadcast, -1 ordinary request, 0 stored trap
    uint32_t timeout = 1000; // ms
    intptr_t session = 0;    // tells the sending program's sessions apart for _OVSnmpDone
    intptr_t owner = 0;      // window told about the answer or the time-out
};

constexpr int16_t kBroadcastRequest = -2;
constexpr int16_t kOrdinaryRequest = -1;

// Builder operations: 1 on success, 0 when the record can't be made or the slot doesn't exist.
// The community is left as the caller sets it (SnmpPduSetCommunity); a null text there takes the
// default read community setting.
int SnmpPduCreate(SnmpPduBuilder* b, const uint8_t address[4], uint16_t count, uint16_t type);
int SnmpPduSetCommunity(SnmpPduBuilder* b, const char* text);
int SnmpPduAddIntVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag, uint32_t value);
int SnmpPduAddOctetsVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag, const uint8_t* bytes,
                            size_t length);
int SnmpPduAddOidVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag, const uint32_t* value,
                         uint16_t valueCount);
int SnmpPduAddNullVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count);
void SnmpPduFree(SnmpPdu* pdu);
// The default read community: empty until the program sets it at start-up from its settings.
const std::string& SnmpDefaultReadCommunity();
void SnmpSetDefaultReadCommunity(const std::string& community);

// Request ids: one process-wide 32-bit counter; 0 is never used.
uint32_t SnmpNextRequestId();
uint32_t SnmpTakeRequestId(); // advances the counter and returns the new id
void SnmpSetRequestIdCounter(uint32_t value);

// What the decoder does with a varbind value of a type SNMPv1 does not have (a Counter64, an
// SNMPv2 exception, any other primitive tag): refuse the message (SnmpDecodeStep::ValueType), or
// keep the value's octets under its tag, so that only the row it answers fails.
enum class SnmpOtherValueTypes { Refuse, Keep };

// Codec.
int EncodeSnmpMessage(const SnmpRequestHeader* header, const SnmpPdu* pdu, uint8_t* out, size_t* length);
int DecodeSnmpResponse(SnmpPdu* pdu, const uint8_t* data, size_t length, SnmpDecodeStep* step = nullptr,
                       SnmpOtherValueTypes other = SnmpOtherValueTypes::Refuse);
int32_t SnmpPeekRequestId(const uint8_t* data, size_t length);
// The request id and the PDU tag; false when SnmpPeekRequestId would give 0.
bool SnmpPeekMessage(const uint8_t* data, size_t length, int32_t* requestId, uint8_t* pduTag);

// Helpers for the session and the tests.
bool OidTextToSubids(const std::string& text, std::vector<uint32_t>& out); // strict dotted decimal
std::string SubidsToText(const uint32_t* subids, size_t count);
// The same into `text`, whose room is used again (no allocation per answer once it is large enough).
void SubidsToText(const uint32_t* subids, size_t count, std::string& text);

} // namespace devlib
