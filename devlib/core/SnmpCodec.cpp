// BER codec of SNMPv1 messages and the request builder.
#include "SnmpPdu.h"

#include <plat/Registry.h>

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
// The default read community is an installation setting, read once; nothing is built in.
std::string& defaultReadCommunity()
{
    static std::string community = [] {
        try {
            return plat::regReadString(plat::Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\SNMP Defaults",
                                       "Read Community");
        } catch (const std::exception&) {
            return std::string();   // an unreadable store leaves the community to the caller
        }
    }();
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
    std::memcpy(vb.name, name, std::min<size_t>(count, SNMP_MAX_SUBIDS) * 4);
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

int SnmpPduAddOctetsVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag,
                            const uint8_t* bytes, size_t length)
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

int SnmpPduAddOidVarBind(SnmpPduBuilder* b, const uint32_t* name, uint16_t count, uint8_t tag,
                         const uint32_t* value, uint16_t valueCount)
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

// Appends the length octets: short form below 128, then 81 n, then 82 hi lo. False above 65535.
bool putLength(std::vector<uint8_t>& out, size_t len)
{
    if (len < 128) {
        out.push_back(static_cast<uint8_t>(len));
    } else if (len < 256) {
        out.push_back(0x81);
        out.push_back(static_cast<uint8_t>(len));
    } else if (len <= 65535) {
        out.push_back(0x82);
        out.push_back(static_cast<uint8_t>(len >> 8));
        out.push_back(static_cast<uint8_t>(len));
    } else {
        return false;
    }
    return true;
}

void putSigned(std::vector<uint8_t>& out, uint8_t tag, uint32_t v)
{
    uint8_t octets[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    int start = 0;
    // Drop a leading octet while it and the top bit of the next are all zeros or all ones.
    while (start < 3) {
        bool zeros = octets[start] == 0x00 && !(octets[start + 1] & 0x80);
        bool ones = octets[start] == 0xFF && (octets[start + 1] & 0x80);
        if (!zeros && !ones)
            break;
        ++start;
    }
    out.push_back(tag);
    out.push_back(static_cast<uint8_t>(4 - start));
    out.insert(out.end(), octets + start, octets + 4);
}

void putUnsigned(std::vector<uint8_t>& out, uint8_t tag, uint32_t v)
{
    if (v < 0x80000000u) {
        putSigned(out, tag, v);
        return;
    }
    out.push_back(tag);
    out.push_back(5);
    out.push_back(0);
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void putBase128(std::vector<uint8_t>& out, uint64_t v)
{
    uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n > 1)
        out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// The contents octets of an OID; false when it has more sub-identifiers or octets than allowed.
bool oidContents(const uint32_t* subids, size_t count, std::vector<uint8_t>& out)
{
    out.clear();
    if (count > SNMP_MAX_SUBIDS)
        return false;
    if (count < 2)
        return true;
    putBase128(out, uint64_t(subids[0]) * 40 + subids[1]);
    for (size_t i = 2; i < count; ++i)
        putBase128(out, subids[i]);
    return out.size() <= SNMP_MAX_OID_OCTETS;
}

bool putTlv(std::vector<uint8_t>& out, uint8_t tag, const uint8_t* data, size_t len)
{
    out.push_back(tag);
    if (!putLength(out, len))
        return false;
    out.insert(out.end(), data, data + len);
    return true;
}

// One varbind as 30 L name value; false when it can't be encoded.
bool encodeVarBind(const SnmpVarBind& vb, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> body;
    std::vector<uint8_t> oid;
    if (!oidContents(vb.name, vb.nameLength, oid))
        return false;
    putTlv(body, SNMP_TAG_OID, oid.data(), oid.size());
    switch (vb.tag) {
    case SNMP_TAG_INTEGER:
        if (vb.value.size() != 4)
            return false;
        putSigned(body, vb.tag, vb.intValue());
        break;
    case SNMP_TAG_COUNTER:
    case SNMP_TAG_GAUGE:
    case SNMP_TAG_TIMETICKS:
        if (vb.value.size() != 4)
            return false;
        putUnsigned(body, vb.tag, vb.intValue());
        break;
    case SNMP_TAG_OCTETS:
    case SNMP_TAG_IPADDRESS:
    case SNMP_TAG_OPAQUE:
        if (!putTlv(body, vb.tag, vb.value.data(), vb.value.size()))
            return false;
        break;
    case SNMP_TAG_NULL:
        body.push_back(SNMP_TAG_NULL);
        body.push_back(0);
        break;
    case SNMP_TAG_OID: {
        std::vector<uint32_t> subids = vb.oidValue();
        if (!oidContents(subids.data(), subids.size(), oid))
            return false;
        putTlv(body, SNMP_TAG_OID, oid.data(), oid.size());
        break;
    }
    default:
        return false;
    }
    out.push_back(0x30);
    putLength(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

} // namespace

int EncodeSnmpMessage(const SnmpRequestHeader* header, const SnmpPdu* pdu, uint8_t* out, size_t* length)
{
    if (!header || !pdu || !out || !length)
        return CVSNMP_E_HEADER;
    const size_t capacity = std::min(*length, SNMP_MAX_REQUEST);

    std::vector<uint8_t> varbinds;
    varbinds.reserve(256);
    size_t count = std::min<size_t>(pdu->varbindCount, pdu->varbinds.size());
    for (size_t i = 0; i < count; ++i) {
        if (!encodeVarBind(pdu->varbinds[i], varbinds) || varbinds.size() > capacity)
            return CVSNMP_E_VARBIND;
    }

    std::vector<uint8_t> pduBody;
    pduBody.reserve(varbinds.size() + 24);
    putSigned(pduBody, SNMP_TAG_INTEGER, static_cast<uint32_t>(pdu->requestId));
    putSigned(pduBody, SNMP_TAG_INTEGER, static_cast<uint32_t>(pdu->errorStatus));
    putSigned(pduBody, SNMP_TAG_INTEGER, static_cast<uint32_t>(pdu->errorIndex));
    if (!putTlv(pduBody, 0x30, varbinds.data(), varbinds.size()))
        return CVSNMP_E_HEADER;

    size_t communityLength = strnlen(header->community, sizeof header->community - 1);
    communityLength = std::min<size_t>(communityLength, header->communityLength);

    std::vector<uint8_t> message;
    message.reserve(pduBody.size() + communityLength + 16);
    message.push_back(0x02);
    message.push_back(0x01);
    message.push_back(0x00);
    putTlv(message, SNMP_TAG_OCTETS, reinterpret_cast<const uint8_t*>(header->community), communityLength);
    if (!putTlv(message, static_cast<uint8_t>(pdu->type & 0xFF), pduBody.data(), pduBody.size()))
        return CVSNMP_E_HEADER;

    std::vector<uint8_t> whole;
    whole.reserve(message.size() + 4);
    if (!putTlv(whole, 0x30, message.data(), message.size()))
        return CVSNMP_E_HEADER;
    if (whole.size() > capacity)
        return CVSNMP_E_TOOBIG;
    std::memcpy(out, whole.data(), whole.size());
    *length = whole.size();
    return 0;
}

// ---------------------------------------------------------------- decoder

namespace {

struct Reader {
    const uint8_t* data;
    size_t pos;
    size_t end;

    bool atEnd() const { return pos >= end; }

    // One element header; on success the contents are data[start, start + len) and pos moves past them.
    bool element(uint8_t& tag, size_t& start, size_t& len)
    {
        if (end - pos < 2)
            return false;
        tag = data[pos];
        if ((tag & 0x1F) == 0x1F)
            return false;
        uint8_t first = data[pos + 1];
        size_t header = 2;
        uint64_t l = 0;
        if (first < 0x80) {
            l = first;
        } else {
            size_t n = first & 0x7F;
            if (n == 0 || n > 4 || end - pos - 2 < n)
                return false;
            for (size_t i = 0; i < n; ++i)
                l = (l << 8) | data[pos + 2 + i];
            header += n;
        }
        if (l > end - pos - header)
            return false;
        start = pos + header;
        len = static_cast<size_t>(l);
        pos = start + len;
        return true;
    }

    Reader sub(size_t start, size_t len) const { return Reader{data, start, start + len}; }

    // The value of integer contents: at least one octet, and no more than the type holds once
    // redundant leading sign octets are set aside. A signed INTEGER holds 32 bits; the unsigned
    // types (Counter, Gauge, TimeTicks) also take a fifth, leading zero octet.
    bool intContents(size_t start, size_t len, bool isUnsigned, uint32_t& value) const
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
        value = readInteger(start, len);
        return true;
    }

    // An element of the given tag holding an integer value.
    bool integer(uint32_t& value, uint8_t wantTag = SNMP_TAG_INTEGER, bool isUnsigned = false)
    {
        uint8_t tag;
        size_t start, len;
        return element(tag, start, len) && tag == wantTag && intContents(start, len, isUnsigned, value);
    }

    uint32_t readInteger(size_t start, size_t len) const
    {
        if (len == 0)
            return 0;
        uint32_t v = (data[start] & 0x80) ? 0xFFFFFFFFu : 0;
        for (size_t i = 0; i < len; ++i)
            v = (v << 8) | data[start + i];
        return v;
    }

    // OID contents into sub-identifiers; false when empty, beyond SNMP_MAX_SUBIDS or SNMP_MAX_SUBID.
    bool oid(size_t start, size_t len, uint32_t* out, uint16_t& count) const
    {
        count = 0;
        if (len == 0)
            return false;
        size_t i = start;
        bool first = true;
        while (i < start + len) {
            uint32_t v = 0;
            bool done = false;
            while (i < start + len) {
                uint8_t b = data[i++];
                if (v > (SNMP_MAX_SUBID >> 7))
                    return false;
                v = (v << 7) | (b & 0x7F);
                if (!(b & 0x80)) {
                    done = true;
                    break;
                }
            }
            if (!done || v > SNMP_MAX_SUBID)
                return false;
            if (first) {
                if (count + 2 > SNMP_MAX_SUBIDS)
                    return false;
                if (v < 80) {
                    out[count++] = v / 40;
                    out[count++] = v % 40;
                } else {
                    out[count++] = 2;
                    out[count++] = v - 80;
                }
                first = false;
            } else {
                if (count + 1 > SNMP_MAX_SUBIDS)
                    return false;
                out[count++] = v;
            }
        }
        return true;
    }
};

struct Failure {
    int code;
    SnmpDecodeStep step;
};

// The message header up to the PDU header; fills the PDU reader and its tag. With `whole`, the
// datagram must hold the message and nothing after it.
bool readEnvelope(const uint8_t* data, size_t length, Reader& pduReader, uint8_t& pduTag, Failure& f,
                  bool whole = false)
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
    if (!msg.element(tag, start, len) || tag != SNMP_TAG_OCTETS || len > SNMP_MAX_COMMUNITY) {
        f = {CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader};
        return false;
    }
    if (!versionRead || version != 0) {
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

int decode(SnmpPdu* pdu, const uint8_t* data, size_t length, SnmpDecodeStep& step)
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
        if (!r.element(tag, start, len) || tag != SNMP_TAG_OID
            || !r.oid(start, len, pdu->enterprise, pdu->enterpriseLength))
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
    SnmpVarBind scratch;
    while (!list.atEnd()) {
        if (!list.element(tag, start, len) || tag != 0x30)
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
        Reader vbr = list.sub(start, len);
        SnmpVarBind* vb = &scratch;
        if (index < pdu->varbinds.size())
            vb = &pdu->varbinds[index];
        else if (!trap)
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::TooManyVarBinds);
        // Surplus varbinds of a trap are checked but not kept.
        if (!vbr.element(tag, start, len) || tag != SNMP_TAG_OID || !vbr.oid(start, len, vb->name, vb->nameLength))
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
        if (!vbr.element(tag, start, len))
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
        vb->tag = tag;
        switch (tag) {
        case SNMP_TAG_INTEGER:
        case SNMP_TAG_COUNTER:
        case SNMP_TAG_GAUGE:
        case SNMP_TAG_TIMETICKS:
            if (!vbr.intContents(start, len, tag != SNMP_TAG_INTEGER, v))
                return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
            vb->setInt(v);
            break;
        case SNMP_TAG_OCTETS:
        case SNMP_TAG_IPADDRESS:
        case SNMP_TAG_OPAQUE:
            if (len > 65535)
                return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
            vb->value.assign(data + start, data + start + len);
            break;
        case SNMP_TAG_NULL:
            if (len != 0)
                return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
            vb->value.clear();
            break;
        case SNMP_TAG_OID: {
            uint32_t subids[SNMP_MAX_SUBIDS];
            uint16_t n;
            if (!vbr.oid(start, len, subids, n))
                return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
            vb->setOid(subids, n);
            break;
        }
        default:
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::ValueType);
        }
        if (!vbr.atEnd())
            return fail(CVSNMP_E_VALUE, SnmpDecodeStep::VarBind);
        ++index;
        if (trap && index <= pdu->varbinds.size())
            pdu->varbindCount = static_cast<uint16_t>(index);
    }
    return 0;
}

} // namespace

int DecodeSnmpResponse(SnmpPdu* pdu, const uint8_t* data, size_t length, SnmpDecodeStep* step)
{
    SnmpDecodeStep s = SnmpDecodeStep::None;
    int rc = (pdu && data) ? decode(pdu, data, length, s) : CVSNMP_E_MSGHEADER;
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
    if (!readEnvelope(data, length, r, tag, f) || tag == SNMP_PDU_TRAP)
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
    return out.size() <= SNMP_MAX_SUBIDS;
}

std::string SubidsToText(const uint32_t* subids, size_t count)
{
    std::string s;
    s.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) {
        if (i)
            s += '.';
        s += std::to_string(subids[i]);
    }
    return s;
}

}  // namespace devlib
