// BER codec of SNMPv1 messages and the request builder.
#include "SnmpPdu.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>

namespace devlib {

// ---------------------------------------------------------------- varbind values

uint32_t SnmpVarBind::intValue() const
{
    if (value.size() != 4)
        return 0;
    uint32_t v;
    std::memcpy(&v, value.data(), 4);
    return v;
}

std::vector<uint32_t> SnmpVarBind::oidValue() const
{
    std::vector<uint32_t> out(value.size() / 4);
    if (!out.empty())
        std::memcpy(out.data(), value.data(), out.size() * 4);
    return out;
}

void SnmpVarBind::setInt(uint32_t v)
{
    value.resize(4);
    std::memcpy(value.data(), &v, 4);
}

void SnmpVarBind::setOid(const uint32_t* subids, size_t count)
{
    value.resize(count * 4);
    if (count)
        std::memcpy(value.data(), subids, count * 4);
}

// ---------------------------------------------------------------- request ids

namespace {

uint32_t randomStart()
{
    std::random_device rd;
    return static_cast<uint32_t>(rd());
}

// Starts at a random value so that ids of one run don't repeat those of the last one.
std::atomic<uint32_t> g_requestCounter{randomStart()};

} // namespace

uint32_t SnmpNextRequestId()
{
    uint32_t next = g_requestCounter.load() + 1;
    return next == 0 ? 1 : next;
}

uint32_t SnmpTakeRequestId()
{
    uint32_t next = g_requestCounter.load() + 1;
    if (next == 0)
        next = 1;
    g_requestCounter.store(next);
    return next;
}

void SnmpSetRequestIdCounter(uint32_t value)
{
    g_requestCounter.store(value);
}

// ---------------------------------------------------------------- builder

int SnmpPduCreate(SnmpPduBuilder* b, const uint8_t address[4], uint16_t count, uint16_t type)
{
    if (!b)
        return 0;
    delete b->pdu;
    auto* pdu = new SnmpPdu;
    pdu->type = type;
    pdu->varbinds.resize(count);
    pdu->varbindCount = count;
    pdu->agent.sin_family = AF_INET;
    pdu->agent.sin_port = 0;
    std::memcpy(&pdu->agent.sin_addr.s_addr, address, 4);
    b->pdu = pdu;
    b->slot = 0;
    return 1;
}

namespace {
// The default read community is an installation setting the program hands over at start-up
// (SnmpSetDefaultReadCommunity); nothing is built in, and the codec reads no store of its own.
std::string& defaultReadCommunity()
{
    static std::string community;
    return community;
}
} // namespace

const std::string& SnmpDefaultReadCommunity()
{
    return defaultReadCommunity();
}

void SnmpSetDefaultReadCommunity(const std::string& community)
{
    defaultReadCommunity() = community;
}

int SnmpPduSetCommunity(SnmpPduBuilder* b, const char* text)
{
    if (!b)
        return 0;
    std::memset(b->community, 0, sizeof b->community);
    std::strncpy(b->community, text ? text : defaultReadCommunity().c_str(), sizeof b->community - 1);
    return 1;
}

namespace {

SnmpVarBind* nextSlot(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag)
{
    if (!b || !b->pdu || b->slot >= b->pdu->varbinds.size())
        return nullptr;
    SnmpVarBind& vb = b->pdu->varbinds[b->slot++];
    // A name longer than the record holds keeps a length above the limit, so it fails to encode.
    vb.nameLength = count;
    std::memcpy(vb.name, name, std::min<size_t>(count, kMaxSubIds) * 4);
    vb.tag = tag;
    vb.value.clear();
    return &vb;
}

} // namespace

int SnmpPduAddIntVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag, uint32_t value)
{
    SnmpVarBind* vb = nextSlot(b, name, count, tag);
    if (!vb)
        return 0;
    vb->setInt(value);
    return 1;
}

int SnmpPduAddOctetsVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag, const uint8_t* bytes,
                            size_t length)
{
    if (length > 65535)
        return 0;
    SnmpVarBind* vb = nextSlot(b, name, count, tag);
    if (!vb)
        return 0;
    if (length)
        vb->value.assign(bytes, bytes + length);
    return 1;
}

int SnmpPduAddOidVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag, const uint32_t* value,
                         uint16_t valueCount)
{
    SnmpVarBind* vb = nextSlot(b, name, count, tag);
    if (!vb)
        return 0;
    vb->setOid(value, valueCount);
    return 1;
}

int SnmpPduAddNullVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count)
{
    return nextSlot(b, name, count, SNMP_TAG_NULL) ? 1 : 0;
}

void SnmpPduFree(SnmpPdu* pdu)
{
    delete pdu;
}

// ---------------------------------------------------------------- encoder

namespace {

// Writes BER from the end of a buffer towards its start: an element's contents first, then its
// length and tag in front of them, so every length is known when it is written and nothing is
// copied or allocated. Each step is false when the buffer has no room left.
struct BackWriter {
    uint8_t* start;
    uint8_t* front; // the octets written are [front, end of buffer)

    bool byte(uint8_t b)
    {
        if (front == start)
            return false;
        *--front = b;
        return true;
    }

    bool bytes(const uint8_t* data, size_t n)
    {
        if (size_t(front - start) < n)
            return false;
        front -= n;
        if (n)
            std::memcpy(front, data, n);
        return true;
    }

    // Length octets: short form below 128, then 81 n, then 82 hi lo; false above 65535.
    bool header(uint8_t tag, size_t len)
    {
        if (len < 128)
            return byte(static_cast<uint8_t>(len)) && byte(tag);
        if (len < 256)
            return byte(static_cast<uint8_t>(len)) && byte(0x81) && byte(tag);
        if (len <= 65535)
            return byte(static_cast<uint8_t>(len)) && byte(static_cast<uint8_t>(len >> 8)) && byte(0x82) && byte(tag);
        return false;
    }

    // Two's complement in the fewest octets.
    bool signedInt(uint8_t tag, uint32_t v)
    {
        const uint8_t octets[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        int first = 0;
        // Drop a leading octet while it and the top bit of the next are all zeros or all ones.
        while (first < 3) {
            const bool zeros = octets[first] == 0x00 && !(octets[first + 1] & 0x80);
            const bool ones = octets[first] == 0xFF && (octets[first + 1] & 0x80);
            if (!zeros && !ones)
                break;
            ++first;
        }
        return bytes(octets + first, size_t(4 - first)) && header(tag, size_t(4 - first));
    }

    // Counter, Gauge and TimeTicks: a leading zero octet keeps values from 2^31 up positive.
    bool unsignedInt(uint8_t tag, uint32_t v)
    {
        if (v < 0x80000000u)
            return signedInt(tag, v);
        const uint8_t octets[5] = {0, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        return bytes(octets, 5) && header(tag, 5);
    }

    bool base128(uint64_t v)
    {
        if (!byte(static_cast<uint8_t>(v & 0x7F)))
            return false;
        for (v >>= 7; v; v >>= 7) {
            if (!byte(static_cast<uint8_t>((v & 0x7F) | 0x80)))
                return false;
        }
        return true;
    }

    // An OID element; false with more sub-identifiers or contents octets than a request may
    // carry. `subid(i)` gives sub-identifier i.
    template <typename SubId>
    bool oid(size_t count, SubId subid)
    {
        if (count > kMaxSubIds)
            return false;
        const uint8_t* end = front;
        if (count >= 2) {
            for (size_t i = count; i-- > 2;) {
                if (!base128(subid(i)))
                    return false;
            }
            if (!base128(uint64_t(subid(0)) * 40 + subid(1)))
                return false;
        }
        const size_t len = size_t(end - front);
        return len <= kMaxOidOctets && header(SNMP_TAG_OID, len);
    }
};

// One varbind as 30 L name value; false when it can't be encoded or has no room.
bool encodeVarBind(const SnmpVarBind& vb, BackWriter& w)
{
    const uint8_t* end = w.front;
    bool ok = false;
    switch (vb.tag) {
    case SNMP_TAG_INTEGER: ok = vb.value.size() == 4 && w.signedInt(vb.tag, vb.intValue()); break;
    case SNMP_TAG_COUNTER:
    case SNMP_TAG_GAUGE:
    case SNMP_TAG_TIMETICKS: ok = vb.value.size() == 4 && w.unsignedInt(vb.tag, vb.intValue()); break;
    case SNMP_TAG_OCTETS:
    case SNMP_TAG_IPADDRESS:
    case SNMP_TAG_OPAQUE: ok = w.bytes(vb.value.data(), vb.value.size()) && w.header(vb.tag, vb.value.size()); break;
    case SNMP_TAG_NULL: ok = w.header(SNMP_TAG_NULL, 0); break;
    case SNMP_TAG_OID: {
        const uint8_t* value = vb.value.data();
        ok = w.oid(vb.value.size() / 4, [value](size_t i) {
            uint32_t v;
            std::memcpy(&v, value + i * 4, 4);
            return v;
        });
        break;
    }
    default: break;
    }
    return ok && w.oid(vb.nameLength, [&vb](size_t i) { return vb.name[i]; }) && w.header(0x30, size_t(end - w.front));
}

} // namespace

int EncodeSnmpMessage(const SnmpRequestHeader* header, const SnmpPdu* pdu, uint8_t* out, size_t* length)
{
    if (!header || !pdu || !out || !length)
        return CVSNMP_E_HEADER;
    const size_t capacity = std::min(*length, kMaxRequestSize);
    // The message is written backwards into the caller's buffer and moved to its start at the end.
    BackWriter w{out, out + capacity};

    const size_t count = std::min<size_t>(pdu->varbindCount, pdu->varbinds.size());
    for (size_t i = count; i-- > 0;) {
        if (!encodeVarBind(pdu->varbinds[i], w))
            return CVSNMP_E_VARBIND;
    }
    const size_t listLength = size_t(out + capacity - w.front);
    if (!w.header(0x30, listLength) || !w.signedInt(SNMP_TAG_INTEGER, static_cast<uint32_t>(pdu->errorIndex)) ||
        !w.signedInt(SNMP_TAG_INTEGER, static_cast<uint32_t>(pdu->errorStatus)) ||
        !w.signedInt(SNMP_TAG_INTEGER, static_cast<uint32_t>(pdu->requestId)))
        return CVSNMP_E_TOOBIG;
    const size_t pduLength = size_t(out + capacity - w.front);
    if (!w.header(static_cast<uint8_t>(pdu->type & 0xFF), pduLength))
        return CVSNMP_E_TOOBIG;

    size_t communityLength = strnlen(header->community, sizeof header->community - 1);
    communityLength = std::min<size_t>(communityLength, header->communityLength);
    static constexpr uint8_t kVersion1[] = {0x02, 0x01, 0x00};
    if (!w.bytes(reinterpret_cast<const uint8_t*>(header->community), communityLength) ||
        !w.header(SNMP_TAG_OCTETS, communityLength) || !w.bytes(kVersion1, sizeof kVersion1) ||
        !w.header(0x30, size_t(out + capacity - w.front)))
        return CVSNMP_E_TOOBIG;

    const size_t total = size_t(out + capacity - w.front);
    std::memmove(out, w.front, total);
    *length = total;
    return 0;
}

// ---------------------------------------------------------------- decoder

namespace {

// The decoder's small steps run for every element of every datagram; they are kept inline
// whatever else the compiler is given in the same unit.
#define ORV_CODEC_INLINE [[gnu::always_inline]] inline

struct Reader {
    const uint8_t* data;
    size_t pos;
    size_t end;

    bool atEnd() const { return pos >= end; }

    // One element header; on success the contents are data[start, start + len) and pos moves past them.
    ORV_CODEC_INLINE bool element(uint8_t& tag, size_t& start, size_t& len)
    {
        const size_t left = end - pos;
        if (left < 2)
            return false;
        tag = data[pos];
        if ((tag & 0x1F) == 0x1F)
            return false;
        const uint8_t first = data[pos + 1];
        if (first >= 0x80)
            return longElement(first, left, start, len);
        if (first > left - 2)
            return false;
        start = pos + 2;
        len = first;
        pos = start + len;
        return true;
    }

    // An element whose length takes 1 to 4 further octets.
    bool longElement(uint8_t first, size_t left, size_t& start, size_t& len)
    {
        const size_t n = first & 0x7F;
        if (n == 0 || n > 4 || left - 2 < n)
            return false;
        uint64_t l = 0;
        for (size_t i = 0; i < n; ++i)
            l = (l << 8) | data[pos + 2 + i];
        if (l > left - 2 - n)
            return false;
        start = pos + 2 + n;
        len = static_cast<size_t>(l);
        pos = start + len;
        return true;
    }

    Reader sub(size_t start, size_t len) const { return Reader{data, start, start + len}; }

    // The value of integer contents: at least one octet, and no more than the type holds once
    // redundant leading sign octets are set aside. A signed INTEGER holds 32 bits; the unsigned
    // types (Counter, Gauge, TimeTicks) also take a fifth, leading zero octet.
    ORV_CODEC_INLINE bool intContents(size_t start, size_t len, bool isUnsigned, uint32_t& value) const
    {
        if (len == 0)
            return false;
        while (len > 1) {
            const uint8_t a = data[start], b = data[start + 1];
            if (!((a == 0x00 && !(b & 0x80)) || (a == 0xFF && (b & 0x80))))
                break;
            ++start;
            --len;
        }
        if (len == 5) {
            if (!isUnsigned || data[start] != 0x00)
                return false;
            ++start;
            --len;
        } else if (len > 5) {
            return false;
        }
        uint32_t v = (data[start] & 0x80) ? 0xFFFFFFFFu : 0;
        for (size_t i = 0; i < len; ++i)
            v = (v << 8) | data[start + i];
        value = v;
        return true;
    }

    // An element of the given tag holding an integer value.
    ORV_CODEC_INLINE bool integer(uint32_t& value, uint8_t wantTag = SNMP_TAG_INTEGER, bool isUnsigned = false)
    {
        uint8_t tag;
        size_t start, len;
        return element(tag, start, len) && tag == wantTag && intContents(start, len, isUnsigned, value);
    }

    // The rest of a sub-identifier whose first octet `v` has its top bit set; false past `e` or
    // above kMaxSubId.
    static bool subidTail(uint32_t& v, const uint8_t*& p, const uint8_t* e)
    {
        v &= 0x7F;
        for (;;) {
            if (p == e || v > (kMaxSubId >> 7))
                return false;
            const uint8_t b = *p++;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        return v <= kMaxSubId;
    }

    // OID contents into sub-identifiers; false when empty, beyond kMaxSubIds or kMaxSubId.
    ORV_CODEC_INLINE bool oid(size_t start, size_t len, uint32_t* out, uint16_t& count) const
    {
        count = 0;
        if (len == 0)
            return false;
        const uint8_t* p = data + start;
        const uint8_t* const e = p + len;
        // The first octets carry the first two sub-identifiers.
        uint32_t v = *p++;
        if ((v & 0x80) && !subidTail(v, p, e))
            return false;
        if (v < 80) {
            out[0] = v / 40;
            out[1] = v % 40;
        } else {
            out[0] = 2;
            out[1] = v - 80;
        }
        size_t n = 2;
        while (p < e) {
            if (n == kMaxSubIds)
                return false;
            v = *p++;
            if ((v & 0x80) && !subidTail(v, p, e))
                return false;
            out[n++] = v;
        }
        count = static_cast<uint16_t>(n);
        return true;
    }
};

struct Failure {
    int code;
    SnmpDecodeStep step;
};

// The message header up to the PDU header; fills the PDU reader and its tag. With `whole`, the
// datagram must hold the message and nothing after it.
// anyVersion: a version other than 0 passes (the peek leaves it to the full decode to report).
bool readEnvelope(const uint8_t* data, size_t length, Reader& pduReader, uint8_t& pduTag, Failure& f,
                  bool whole = false, bool anyVersion = false)
{
    Reader top{data, 0, length};
    uint8_t tag;
    size_t start, len;
    if (!top.element(tag, start, len) || tag != 0x30 || (whole && !top.atEnd())) {
        f = {CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader};
        return false;
    }
    Reader msg = top.sub(start, len);
    if (!msg.element(tag, start, len)) {
        f = {CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader};
        return false;
    }
    uint32_t version = 0;
    const bool versionRead = tag == SNMP_TAG_INTEGER && msg.intContents(start, len, false, version);
    if (!msg.element(tag, start, len) || tag != SNMP_TAG_OCTETS || len > kMaxCommunity) {
        f = {CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader};
        return false;
    }
    if (!versionRead || (version != 0 && !anyVersion)) {
        f = {CVSNMP_E_VERSION, SnmpDecodeStep::Version};
        return false;
    }
    if (!msg.element(pduTag, start, len)) {
        f = {CVSNMP_E_PDUHEADER, SnmpDecodeStep::PduHeader};
        return false;
    }
    if (whole && !msg.atEnd()) {
        f = {CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader};
        return false;
    }
    pduReader = msg.sub(start, len);
    return true;
}

// The contents of one varbind (name, then value) into `vb`; on failure `step` says whether the
// varbind was malformed or its value of a type the library does not know.
ORV_CODEC_INLINE bool readVarBind(Reader& vbr, SnmpVarBind& vb, SnmpDecodeStep& step, SnmpOtherValueTypes other)
{
    step = SnmpDecodeStep::VarBind;
    uint8_t tag;
    size_t start, len;
    if (!vbr.element(tag, start, len) || tag != SNMP_TAG_OID || !vbr.oid(start, len, vb.name, vb.nameLength))
        return false;
    if (!vbr.element(tag, start, len))
        return false;
    vb.tag = tag;
    switch (tag) {
    case SNMP_TAG_INTEGER:
    case SNMP_TAG_COUNTER:
    case SNMP_TAG_GAUGE:
    case SNMP_TAG_TIMETICKS: {
        uint32_t v;
        if (!vbr.intContents(start, len, tag != SNMP_TAG_INTEGER, v))
            return false;
        vb.setInt(v);
        break;
    }
    case SNMP_TAG_OCTETS:
    case SNMP_TAG_IPADDRESS:
    case SNMP_TAG_OPAQUE:
        if (len > 65535)
            return false;
        vb.value.assign(vbr.data + start, vbr.data + start + len);
        break;
    case SNMP_TAG_NULL:
        if (len != 0)
            return false;
        vb.value.clear();
        break;
    case SNMP_TAG_OID: {
        uint32_t subids[kMaxSubIds];
        uint16_t n;
        if (!vbr.oid(start, len, subids, n))
            return false;
        vb.setOid(subids, n);
        break;
    }
    default:
        // A primitive value of one tag octet (a Counter64, an SNMPv2 exception) may be kept as it
        // is, for the row it answers to refuse.
        if (other != SnmpOtherValueTypes::Keep || (tag & 0x20) || (tag & 0x1F) == 0x1F || len > 65535) {
            step = SnmpDecodeStep::ValueType;
            return false;
        }
        vb.value.assign(vbr.data + start, vbr.data + start + len);
        break;
    }
    return vbr.atEnd();
}

int decode(SnmpPdu* pdu, const uint8_t* data, size_t length, SnmpDecodeStep& step, SnmpOtherValueTypes other)
{
    Failure f{0, SnmpDecodeStep::None};
    Reader r{data, 0, 0};
    uint8_t pduTag = 0;
    if (!readEnvelope(data, length, r, pduTag, f, true)) {
        step = f.step;
        return f.code;
    }
    pdu->type = pduTag;
    const bool trap = pduTag == SNMP_PDU_TRAP;
    uint8_t tag;
    size_t start, len;
    uint32_t v;

    auto fail = [&](int code, SnmpDecodeStep s) {
        step = s;
        return code;
    };

    if (trap) {
        if (!r.element(tag, start, len) || tag != SNMP_TAG_OID ||
            !r.oid(start, len, pdu->enterprise, pdu->enterpriseLength))
            return fail(CVSNMP_E_ENTERPRISE, SnmpDecodeStep::TrapField);
        if (!r.element(tag, start, len) || tag != SNMP_TAG_IPADDRESS || len != 4)
            return fail(CVSNMP_E_AGENTADDR, SnmpDecodeStep::TrapField);
        std::memcpy(pdu->trapAgent, data + start, 4);
        pdu->trapAgentLength = 4;
        if (!r.integer(v))
            return fail(CVSNMP_E_GENERIC, SnmpDecodeStep::TrapField);
        pdu->genericTrap = static_cast<int32_t>(v);
        if (!r.integer(v))
            return fail(CVSNMP_E_SPECIFIC, SnmpDecodeStep::TrapField);
        pdu->specificTrap = static_cast<int32_t>(v);
        if (!r.integer(v, SNMP_TAG_TIMETICKS, true))
            return fail(CVSNMP_E_TIMESTAMP, SnmpDecodeStep::TrapField);
        pdu->timeStamp = v;
        pdu->varbindCount = 0;
        if (r.atEnd())
            return 0;
    } else {
        if (!r.integer(v))
            return fail(CVSNMP_E_REQID, SnmpDecodeStep::RequestId);
        pdu->requestId = static_cast<int32_t>(v);
        if (!r.integer(v))
            return fail(CVSNMP_E_ERRSTATUS, SnmpDecodeStep::ErrorStatus);
        pdu->errorStatus = static_cast<int32_t>(v);
        if (!r.integer(v))
            return fail(CVSNMP_E_ERRINDEX, SnmpDecodeStep::ErrorIndex);
        pdu->errorIndex = static_cast<int32_t>(v);
    }

    if (!r.element(tag, start, len))
        return fail(CVSNMP_E_PDUHEADER, SnmpDecodeStep::VarBindListHeader);
    if (tag != 0x30)
        return fail(CVSNMP_E_VBLIST, SnmpDecodeStep::VarBindListTag);
    if (!r.atEnd())
        return fail(CVSNMP_E_PDUHEADER, SnmpDecodeStep::VarBindListHeader);
    Reader list = r.sub(start, len);
    size_t index = 0;
    SnmpVarBind surplus; // surplus varbinds of a trap are checked but not kept
    while (!list.atEnd()) {
        if (!list.element(tag, start, len) || tag != 0x30)
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
        Reader vbr = list.sub(start, len);
        SnmpVarBind* vb = index < pdu->varbinds.size() ? &pdu->varbinds[index] : nullptr;
        if (!vb && !trap)
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::TooManyVarBinds);
        SnmpDecodeStep s;
        if (!readVarBind(vbr, vb ? *vb : surplus, s, other))
            return fail(CVSNMP_E_VALUE, s);
        ++index;
        if (trap && index <= pdu->varbinds.size())
            pdu->varbindCount = static_cast<uint16_t>(index);
    }
    // An answer may carry fewer varbinds than its request: the slots beyond it hold no answer.
    if (!trap)
        pdu->varbindCount = static_cast<uint16_t>(index);
    return 0;
}

} // namespace

#undef ORV_CODEC_INLINE

int DecodeSnmpResponse(SnmpPdu* pdu, const uint8_t* data, size_t length, SnmpDecodeStep* step,
                       SnmpOtherValueTypes other)
{
    SnmpDecodeStep s = SnmpDecodeStep::None;
    int rc = (pdu && data) ? decode(pdu, data, length, s, other) : CVSNMP_E_MSGHEADER;
    if (!pdu || !data)
        s = SnmpDecodeStep::MessageHeader;
    if (step)
        *step = s;
    return rc;
}

bool SnmpPeekMessage(const uint8_t* data, size_t length, int32_t* requestId, uint8_t* pduTag)
{
    if (!data)
        return false;
    Failure f{0, SnmpDecodeStep::None};
    Reader r{data, 0, 0};
    uint8_t tag = 0;
    if (!readEnvelope(data, length, r, tag, f, false, true) || tag == SNMP_PDU_TRAP)
        return false;
    // The id's tag is left to the full decode, so a malformed answer is still matched and reported.
    uint8_t idTag;
    size_t start, len;
    uint32_t v;
    if (!r.element(idTag, start, len) || !r.intContents(start, len, false, v))
        return false;
    if (requestId)
        *requestId = static_cast<int32_t>(v);
    if (pduTag)
        *pduTag = tag;
    return true;
}

int32_t SnmpPeekRequestId(const uint8_t* data, size_t length)
{
    int32_t id = 0;
    return SnmpPeekMessage(data, length, &id, nullptr) ? id : 0;
}

// ---------------------------------------------------------------- OID texts

bool OidTextToSubids(const std::string& text, std::vector<uint32_t>& out)
{
    out.clear();
    if (text.empty())
        return false;
    uint64_t v = 0;
    bool digits = false;
    for (char c : text) {
        if (c == '.') {
            if (!digits)
                return false;
            out.push_back(static_cast<uint32_t>(v));
            v = 0;
            digits = false;
        } else if (c >= '0' && c <= '9') {
            v = v * 10 + uint64_t(c - '0');
            if (v > 0xFFFFFFFFull)
                return false;
            digits = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    out.push_back(static_cast<uint32_t>(v));
    return out.size() <= kMaxSubIds;
}

std::string SubidsToText(const uint32_t* subids, size_t count)
{
    std::string s;
    SubidsToText(subids, count, s);
    return s;
}

void SubidsToText(const uint32_t* subids, size_t count, std::string& s)
{
    // Every answer's OIDs are written out: the digits go into a buffer on the stack, the text is
    // made once from it.
    constexpr size_t kChunk = 64; // sub-identifiers per buffer, each at most ten digits and a dot
    char buffer[kChunk * 11];
    s.clear();
    for (size_t from = 0; from < count; from += kChunk) {
        char* out = buffer;
        for (size_t i = from; i < count && i < from + kChunk; ++i) {
            if (i)
                *out++ = '.';
            uint32_t v = subids[i];
            char digits[10];
            char* p = digits + sizeof digits;
            do {
                *--p = char('0' + v % 10);
                v /= 10;
            } while (v != 0);
            const size_t n = size_t(digits + sizeof digits - p);
            std::memcpy(out, p, n);
            out += n;
        }
        s.append(buffer, size_t(out - buffer));
    }
}

} // namespace devlib
