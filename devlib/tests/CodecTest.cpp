// The SNMPv1 codec against hand-made octets.
#include "Ber.h"

#include <devlib/core/SnmpPdu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace devlib;

namespace {

using devlibtest::Bytes;
using devlibtest::cat;
using devlibtest::tlv;

// Six octets without a terminating zero, since the length octet in front of a BER string says
// where it ends.
const Bytes kPublic{'p', 'u', 'b', 'l', 'i', 'c'};

// A GetResponse message around a varbind list body; `version` and the PDU tag can be varied.
Bytes response(const Bytes& varbinds, uint8_t version = 0, uint8_t pduTag = 0xA2, uint8_t requestId = 7)
{
    // The request id is followed by error status 0 and error index 0, each an INTEGER of one
    // octet. A requestId above 0x7F would therefore be read as a negative number.
    Bytes pdu = cat({{0x02, 0x01, requestId, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, tlv(0x30, varbinds)});
    return tlv(0x30, cat({{0x02, 0x01, version}, tlv(0x04, kPublic), tlv(pduTag, pdu)}));
}

Bytes varbind(const Bytes& oid, const Bytes& value)
{
    // The two arguments differ in form: `oid` is bare contents that get their tag and length here,
    // while `value` must already be a complete element such as 05 00.
    return tlv(0x30, cat({tlv(0x06, oid), value}));
}

// Eight octets for nine sub-identifiers: the first octet joins the first two as 40 * 1 + 3 = 43 =
// 0x2B, giving 1.3.6.1.2.1.1.1.0.
const Bytes kSysDescrOid{0x2B, 6, 1, 2, 1, 1, 1, 0};

// Holds a builder and the header its message needs, set up the way the encoder takes them. The
// constructor creates the record and the destructor frees it, so each test keeps its Request as a
// local and adds its varbinds between construction and encode.
struct Request {
    SnmpPduBuilder builder;
    SnmpRequestHeader header;
    Request(uint16_t type, uint16_t count, const char* community = "public")
    {
        const uint8_t addr[4] = {127, 0, 0, 1};
        SnmpPduCreate(&builder, addr, count, type);
        SnmpPduSetCommunity(&builder, community);
        // strncpy fills the rest of the copied range with zeros, which gives strlen on the next
        // line its end.
        std::strncpy(header.community, builder.community, sizeof header.community - 1);
        header.communityLength = static_cast<uint16_t>(std::strlen(header.community));
        // A fixed id keeps the encoded octets predictable: it is the 02 01 01 at the start of the
        // PDU body.
        builder.pdu->requestId = 1;
    }
    ~Request() { SnmpPduFree(builder.pdu); }
    int encode(Bytes& out)
    {
        out.assign(kMaxRequestSize, 0);
        // Goes in as the room available and comes back as the octets written. After a failure
        // `out` is emptied, so octets of a message that was given up cannot be compared by
        // mistake.
        size_t len = out.size();
        int rc = EncodeSnmpMessage(&header, builder.pdu, out.data(), &len);
        out.resize(rc == 0 ? len : 0);
        return rc;
    }
};

bool endsWith(const Bytes& all, const Bytes& tail)
{
    // The size is tested first because all.end() - tail.size() would otherwise point before the
    // first octet.
    return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - tail.size());
}

bool contains(const Bytes& all, const Bytes& part)
{
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

} // namespace

TEST(Codec, GetOfSysDescrEncodesToTheExpectedOctets)
{
    Request r(SNMP_PDU_GET, 1);
    const uint32_t name[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
    ASSERT_EQ(1, SnmpPduAddNullVarBind(&r.builder, name, 9));
    Bytes out;
    ASSERT_EQ(0, r.encode(out));
    // The lengths add up from the inside: name 10 and NULL 2 make a varbind of 0x0C, with its
    // header a list of 0x0E. The three integers take 9 and the list 16, so the PDU has 0x19.
    // Version 3, community 8 and PDU 27 make the message 0x26.
    Bytes expected = cat({{0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06},
                          kPublic,
                          {0xA0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30,
                           0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00}});
    EXPECT_EQ(expected, out);
}

TEST(Codec, BuilderLeavesTheCommunityToTheCaller)
{
    SnmpPduBuilder b;
    const uint8_t addr[4] = {10, 0, 0, 1};
    ASSERT_EQ(1, SnmpPduCreate(&b, addr, 1, SNMP_PDU_GET));
    EXPECT_STREQ("", b.community);
    SnmpSetDefaultReadCommunity("kestro");
    // Null stands for the default read community as it is at this call. The second round shows
    // that a later change of the default reaches the builder only when the community is set again.
    SnmpPduSetCommunity(&b, nullptr);
    EXPECT_STREQ("kestro", b.community);
    SnmpSetDefaultReadCommunity("other");
    SnmpPduSetCommunity(&b, nullptr);
    EXPECT_STREQ("other", b.community);
    // The default is kept outside the builder and outlasts this test, so the test leaves it at a
    // fixed value.
    SnmpSetDefaultReadCommunity("kestro");
    // The builder fills in the address but leaves the port at zero.
    EXPECT_EQ(0, b.pdu->agent.sin_port);
    EXPECT_EQ(0, std::memcmp(&b.pdu->agent.sin_addr, addr, 4));
    SnmpPduFree(b.pdu);
}

TEST(Codec, SubIdentifiersEncodeInBase128)
{
    // Seven bits go in each octet, and all but the last octet carry 0x80. 32473 is 1 * 16384 + 125
    // * 128 + 89, which gives 81 FD 59. The largest 32-bit number needs five octets, the first
    // with only four bits of it: 8F.
    struct Case {
        uint32_t subid;
        Bytes octets;
    } cases[] = {{32473, {0x81, 0xFD, 0x59}},
                 {128, {0x81, 0x00}},
                 {127, {0x7F}},
                 {0, {0x00}},
                 {4294967295u, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const Case& c : cases) {
        Request r(SNMP_PDU_GET, 1);
        const uint32_t name[] = {1, 3, c.subid};
        SnmpPduAddNullVarBind(&r.builder, name, 3);
        Bytes out;
        ASSERT_EQ(0, r.encode(out));
        // Comparing the end of the message is enough: the name and its NULL come last, and tlv
        // works out the name's length for each case.
        EXPECT_TRUE(endsWith(out, cat({tlv(0x06, cat({{0x2B}, c.octets})), {0x05, 0x00}}))) << c.subid;
    }
}

TEST(Codec, IntegerLikeValuesUseTheFewestOctets)
{
    // The leading bit of the first octet is the sign, which decides the length. 128 needs 00 80
    // because 80 alone is -128, and -129 needs FF 7F. The bits 0x80000000 fit four octets as an
    // INTEGER, where they mean -2^31, but take five as a Gauge, which must not look negative.
    struct Case {
        uint8_t tag;
        uint32_t value;
        Bytes octets;
    } cases[] = {
        {SNMP_TAG_INTEGER, 0, {0x02, 0x01, 0x00}},
        {SNMP_TAG_INTEGER, uint32_t(-1), {0x02, 0x01, 0xFF}},
        {SNMP_TAG_INTEGER, 128, {0x02, 0x02, 0x00, 0x80}},
        {SNMP_TAG_INTEGER, 255, {0x02, 0x02, 0x00, 0xFF}},
        {SNMP_TAG_INTEGER, uint32_t(-129), {0x02, 0x02, 0xFF, 0x7F}},
        {SNMP_TAG_INTEGER, 0x80000000u, {0x02, 0x04, 0x80, 0x00, 0x00, 0x00}},
        {SNMP_TAG_GAUGE, 0x80000000u, {0x42, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}},
        {SNMP_TAG_COUNTER, 4294967295u, {0x41, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {SNMP_TAG_TIMETICKS, 0x7FFFFFFF, {0x43, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        Request r(SNMP_PDU_SET, 1);
        const uint32_t name[] = {1, 3, 6, 1};
        SnmpPduAddIntVarBind(&r.builder, name, 4, c.tag, c.value);
        Bytes out;
        ASSERT_EQ(0, r.encode(out));
        EXPECT_TRUE(endsWith(out, c.octets)) << int(c.tag) << " " << c.value;
    }
}

TEST(Codec, LongVarBindListsGetTwoAndThreeLengthOctets)
{
    // An OCTET STRING of 287 octets makes a varbind list of 300 octets, one of 189 a list of 200.
    struct Case {
        size_t valueLength;
        Bytes listHeader;
    } cases[] = {{287, {0x30, 0x82, 0x01, 0x2C}}, {189, {0x30, 0x81, 0xC8}}};
    for (const Case& c : cases) {
        Request r(SNMP_PDU_SET, 1);
        const uint32_t name[] = {1, 3, 6, 1};
        Bytes value(c.valueLength, 'x');
        SnmpPduAddOctetsVarBind(&r.builder, name, 4, SNMP_TAG_OCTETS, value.data(), value.size());
        Bytes out;
        ASSERT_EQ(0, r.encode(out));
        // The error status and error index stand directly before the list, so searching for them
        // together with the header makes sure the length found is the list's and not that of
        // another element.
        EXPECT_TRUE(contains(out, cat({{0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, c.listHeader}))) << c.valueLength;
    }
}

TEST(Codec, EncodingFailures)
{
    const uint32_t name[] = {1, 3, 6, 1};
    { // a tag the encoder doesn't know
        Request r(SNMP_PDU_SET, 1);
        // The value 5 is an ordinary one; the tag 7 alone causes the failure.
        SnmpPduAddIntVarBind(&r.builder, name, 4, 7, 5);
        Bytes out;
        EXPECT_EQ(CVSNMP_E_VARBIND, r.encode(out));
    }
    { // an integer value that isn't 4 octets
        Request r(SNMP_PDU_SET, 1);
        // Integer values are handed to the encoder as 4 octets of memory, whatever number of
        // octets they take in the message.
        const uint8_t two[2] = {1, 2};
        SnmpPduAddOctetsVarBind(&r.builder, name, 4, SNMP_TAG_INTEGER, two, 2);
        Bytes out;
        EXPECT_EQ(CVSNMP_E_VARBIND, r.encode(out));
    }
    { // varbinds beyond the message capacity
        Request r(SNMP_PDU_SET, 1);
        // The value with its name and headers makes a varbind of 8173 octets, so the failure comes
        // while the varbinds are written and has the varbind code.
        Bytes big(8160, 'x');
        SnmpPduAddOctetsVarBind(&r.builder, name, 4, SNMP_TAG_OCTETS, big.data(), big.size());
        Bytes out;
        EXPECT_EQ(CVSNMP_E_VARBIND, r.encode(out));
    }
    { // varbinds that fit, but not with the headers
        Request r(SNMP_PDU_SET, 1);
        // Twenty octets fewer make a varbind of 8153, which the encoder still takes. The list, PDU
        // and message headers would bring the whole to 8185 octets, and running out of room there
        // has a code of its own.
        Bytes big(8140, 'x');
        SnmpPduAddOctetsVarBind(&r.builder, name, 4, SNMP_TAG_OCTETS, big.data(), big.size());
        Bytes out;
        EXPECT_EQ(CVSNMP_E_TOOBIG, r.encode(out));
    }
    { // a request OID whose contents pass 64 octets
        Request r(SNMP_PDU_GET, 1);
        // 300000 lies between 2^14 and 2^21 and takes three octets. The 38 large sub-identifiers
        // and the shared first octet make 38 * 3 + 1 = 115 octets of contents, although 40
        // sub-identifiers are few enough by count.
        std::vector<uint32_t> longName(40, 300000);
        longName[0] = 1;
        longName[1] = 3;
        SnmpPduAddNullVarBind(&r.builder, longName.data(), uint16_t(longName.size()));
        Bytes out;
        EXPECT_EQ(CVSNMP_E_VARBIND, r.encode(out));
    }
}

TEST(Codec, DecodesValuesOfEveryTag)
{
    // The varbinds share one name, because only the values matter here: each is read back below by
    // its position in the list.
    Bytes list = cat({
        varbind(kSysDescrOid, {0x41, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}),
        varbind(kSysDescrOid, {0x02, 0x01, 0x80}),
        varbind(kSysDescrOid, tlv(0x04, {'a', 'b'})),
        varbind(kSysDescrOid, {0x06, 0x03, 0x2B, 0x06, 0x01}),
        varbind(kSysDescrOid, {0x40, 0x04, 10, 0, 0, 1}),
        varbind(kSysDescrOid, {0x05, 0x00}),
        varbind(kSysDescrOid, {0x04, 0x00}),
    });
    Bytes msg = response(list);
    SnmpPdu pdu;
    // The slots must exist before decoding. An answer with more varbinds than slots is refused, as
    // the case "more varbinds than slots" shows.
    pdu.varbinds.resize(7);
    pdu.varbindCount = 7;
    ASSERT_EQ(0, DecodeSnmpResponse(&pdu, msg.data(), msg.size()));
    EXPECT_EQ(SNMP_PDU_RESPONSE, pdu.type);
    EXPECT_EQ(7, pdu.requestId);
    EXPECT_EQ(4294967295u, pdu.varbinds[0].intValue());
    // intValue gives the 32 bits without a sign. The single octet 80 is extended to 0xFFFFFF80,
    // and the cast turns that into -128.
    EXPECT_EQ(-128, int32_t(pdu.varbinds[1].intValue()));
    EXPECT_EQ((Bytes{'a', 'b'}), pdu.varbinds[2].value);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 6, 1}), pdu.varbinds[3].oidValue());
    EXPECT_EQ((Bytes{10, 0, 0, 1}), pdu.varbinds[4].value);
    // A NULL and an empty OCTET STRING both count as having no value; the tag is what tells them
    // apart.
    EXPECT_FALSE(pdu.varbinds[5].hasValue());
    EXPECT_FALSE(pdu.varbinds[6].hasValue());
    EXPECT_EQ("1.3.6.1.2.1.1.1.0", SubidsToText(pdu.varbinds[0].name, pdu.varbinds[0].nameLength));
}

TEST(Codec, IntegersAtTheEdgesOfTheirTypesDecodeAsBefore)
{
    // The tag decides how a leading 1 bit is read. FF as an INTEGER is -1 and is extended to
    // 0xFFFFFFFF, while FF FF FF FF as a Counter is taken as 4294967295 even without the 00 that
    // BER puts before it.
    struct Case {
        Bytes value;
        uint32_t expected;
    } cases[] = {
        {{0x41, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 4294967295u}, // Counter 2^32 - 1 as BER writes it
        {{0x41, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}, 4294967295u},       // ... and as some agents write it
        {{0x42, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}, 0x80000000u},
        {{0x02, 0x04, 0x80, 0x00, 0x00, 0x00}, 0x80000000u}, // INTEGER -2^31
        {{0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}, 0x7FFFFFFFu},
        {{0x02, 0x01, 0xFF}, 0xFFFFFFFFu},
        {{0x43, 0x01, 0x00}, 0u},
    };
    for (const Case& c : cases) {
        Bytes msg = response(varbind(kSysDescrOid, c.value));
        SnmpPdu pdu;
        pdu.varbinds.resize(1);
        ASSERT_EQ(0, DecodeSnmpResponse(&pdu, msg.data(), msg.size())) << c.expected;
        EXPECT_EQ(c.expected, pdu.varbinds[0].intValue());
    }
    // Request ids at the ends of their range.
    for (uint32_t id : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        // All four octets are written even where fewer would do: 0xFFFFFFFF goes out as FF FF FF
        // FF and is read as -1. The full decode and the peek must agree on such an id, because the
        // peek is what matches an answer with its request.
        Bytes ids{0x02, 0x04, uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
        Bytes pduBody =
            cat({ids, {0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, tlv(0x30, varbind(kSysDescrOid, {0x05, 0x00}))});
        Bytes msg = tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x04, kPublic), tlv(0xA2, pduBody)}));
        SnmpPdu pdu;
        pdu.varbinds.resize(1);
        ASSERT_EQ(0, DecodeSnmpResponse(&pdu, msg.data(), msg.size())) << id;
        EXPECT_EQ(id, uint32_t(pdu.requestId));
        EXPECT_EQ(int32_t(id), SnmpPeekRequestId(msg.data(), msg.size()));
    }
}

TEST(Codec, LongLengthForms)
{
    // The varbind list's length written as 84 00 00 00 10 (16) is read; 85 and 80 are refused.
    Bytes vb = varbind(kSysDescrOid, {0x04, 0x02, 'a', 'b'});
    // The name takes 10 octets, the value 4 and the header 2. The length octets below say 0x10 and
    // hold only while this is true.
    ASSERT_EQ(16u, vb.size());
    auto build = [&](const Bytes& listLength) {
        // The list's tag is written by hand, since tlv would pick the shortest length form. The
        // lengths around it still come from tlv and are right, so the form of the list's length is
        // the one thing that varies.
        Bytes pdu = cat({{0x02, 0x01, 0x07, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30}, listLength, vb});
        return tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x04, kPublic), tlv(0xA2, pdu)}));
    };
    SnmpPdu pdu;
    pdu.varbinds.resize(1);
    Bytes ok = build({0x84, 0x00, 0x00, 0x00, 0x10});
    EXPECT_EQ(0, DecodeSnmpResponse(&pdu, ok.data(), ok.size()));
    // The length is 16 again, so it is the count of five length octets that is refused and not the
    // size.
    Bytes five = build({0x85, 0x00, 0x00, 0x00, 0x00, 0x10});
    EXPECT_EQ(CVSNMP_E_PDUHEADER, DecodeSnmpResponse(&pdu, five.data(), five.size()));
    Bytes indefinite = build({0x80});
    EXPECT_EQ(CVSNMP_E_PDUHEADER, DecodeSnmpResponse(&pdu, indefinite.data(), indefinite.size()));
}

TEST(Codec, EveryDecodeErrorHasItsCode)
{
    // One varbind without a list header; the cases put it in a sequence of their own, twice over
    // where a second varbind is wanted.
    const Bytes goodList = varbind(kSysDescrOid, {0x05, 0x00});
    // Puts a good version and community around a PDU body, so that decoding gets as far as the PDU
    // and what fails lies inside it.
    auto envelope = [](const Bytes& pduBody, uint8_t tag = 0xA2) {
        return tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x04, kPublic), tlv(tag, pduBody)}));
    };
    // Request id 7, error status 0 and error index 0: the part of an answer before its varbind
    // list.
    const Bytes ids{0x02, 0x01, 0x07, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00};
    // A trap has other fields than an answer: enterprise, agent address, generic, specific, time
    // stamp, in this order. The cases cut the sequence after each field to reach the failure of
    // the next one.
    const Bytes trapHead = cat({tlv(0x06, {0x2B, 6, 1, 4, 1}), tlv(0x40, {10, 0, 0, 1})});
    const Bytes trapTail{0x02, 0x01, 0x06, 0x02, 0x01, 0x01, 0x43, 0x01, 0x64}; // generic, specific, time stamp
    // A datagram is broken at one element and well formed before it, so a decoder reading from the
    // front meets the intended fault first. A new case should keep to that, or it may end at an
    // earlier step than the one it names.
    struct Case {
        const char* what;
        // The oversized numbers are chosen to look right when cut to 32 bits: version 2^32 would
        // become 0, request id 2^32 + 7 would become 7, and the value 2^32 + 5 would become 5.
        // Their refusal shows that the range is checked before the number is narrowed. INTEGER
        // 2^31 is one above the largest signed value and would turn into -2^31.
        Bytes msg;
        int code;
        // Finer than the code: CVSNMP_E_VALUE comes with VarBind, ValueType or TooManyVarBinds,
        // and CVSNMP_E_PDUHEADER with PduHeader or VarBindListHeader. Both are compared, because
        // the older profile picks its message by the step.
        SnmpDecodeStep step;
    } cases[] = {
        {"not a sequence", cat({{0x31, 0x03, 0x02, 0x01, 0x00}}), CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader},
        {"message longer than the datagram",
         {0x30, 0x10, 0x02, 0x01, 0x00},
         CVSNMP_E_MSGHEADER,
         SnmpDecodeStep::MessageHeader},
        {"community too long", tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x04, Bytes(129, 'c'))})), CVSNMP_E_MSGHEADER,
         SnmpDecodeStep::MessageHeader},
        {"high tag number", tlv(0x30, cat({{0x1F, 0x01, 0x00}})), CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader},
        {"version 1", response(goodList, 1), CVSNMP_E_VERSION, SnmpDecodeStep::Version},
        {"no PDU", tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x04, kPublic)})), CVSNMP_E_PDUHEADER,
         SnmpDecodeStep::PduHeader},
        {"no request id", envelope({}), CVSNMP_E_REQID, SnmpDecodeStep::RequestId},
        {"no error status", envelope({0x02, 0x01, 0x07}), CVSNMP_E_ERRSTATUS, SnmpDecodeStep::ErrorStatus},
        {"error index too long", envelope({0x02, 0x01, 0x07, 0x02, 0x01, 0x00, 0x02, 0x05, 0x00}), CVSNMP_E_ERRINDEX,
         SnmpDecodeStep::ErrorIndex},
        {"no varbind list", envelope(ids), CVSNMP_E_PDUHEADER, SnmpDecodeStep::VarBindListHeader},
        {"varbind list not a sequence", envelope(cat({ids, tlv(0x31, goodList)})), CVSNMP_E_VBLIST,
         SnmpDecodeStep::VarBindListTag},
        {"varbind not a sequence", envelope(cat({ids, tlv(0x30, tlv(0x31, {0x05, 0x00}))})), CVSNMP_E_VALUE,
         SnmpDecodeStep::VarBind},
        {"name not an OID", envelope(cat({ids, tlv(0x30, tlv(0x30, {0x04, 0x01, 0x2B, 0x05, 0x00}))})), CVSNMP_E_VALUE,
         SnmpDecodeStep::VarBind},
        {"value tag 7", response(varbind(kSysDescrOid, {0x07, 0x00})), CVSNMP_E_VALUE, SnmpDecodeStep::ValueType},
        {"noSuchObject exception", response(varbind(kSysDescrOid, {0x80, 0x00})), CVSNMP_E_VALUE,
         SnmpDecodeStep::ValueType},
        {"sub-identifier 2^28", response(varbind({0x2B, 0x81, 0x80, 0x80, 0x80, 0x00}, {0x05, 0x00})), CVSNMP_E_VALUE,
         SnmpDecodeStep::VarBind},
        {"unfinished sub-identifier", response(varbind({0x2B, 0x81}, {0x05, 0x00})), CVSNMP_E_VALUE,
         SnmpDecodeStep::VarBind},
        {"more varbinds than slots", response(cat({goodList, goodList})), CVSNMP_E_VALUE,
         SnmpDecodeStep::TooManyVarBinds},
        {"trap without enterprise", envelope({0x02, 0x01, 0x00}, 0xA4), CVSNMP_E_ENTERPRISE, SnmpDecodeStep::TrapField},
        {"trap agent address of 5 octets", envelope(cat({tlv(0x06, {0x2B}), tlv(0x40, {1, 2, 3, 4, 5})}), 0xA4),
         CVSNMP_E_AGENTADDR, SnmpDecodeStep::TrapField},
        {"trap without generic", envelope(trapHead, 0xA4), CVSNMP_E_GENERIC, SnmpDecodeStep::TrapField},
        {"trap without specific", envelope(cat({trapHead, {0x02, 0x01, 0x06}}), 0xA4), CVSNMP_E_SPECIFIC,
         SnmpDecodeStep::TrapField},
        {"trap without time stamp", envelope(cat({trapHead, {0x02, 0x01, 0x06, 0x02, 0x01, 0x01}}), 0xA4),
         CVSNMP_E_TIMESTAMP, SnmpDecodeStep::TrapField},
        // Encodings that are not BER, or not the type their field holds.
        {"version 2^32",
         tlv(0x30, cat({{0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00},
                        tlv(0x04, kPublic),
                        tlv(0xA2, cat({ids, tlv(0x30, goodList)}))})),
         CVSNMP_E_VERSION, SnmpDecodeStep::Version},
        {"version as a Gauge",
         tlv(0x30, cat({{0x42, 0x01, 0x00}, tlv(0x04, kPublic), tlv(0xA2, cat({ids, tlv(0x30, goodList)}))})),
         CVSNMP_E_VERSION, SnmpDecodeStep::Version},
        {"community as an OID",
         tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x06, {0x2B}), tlv(0xA2, cat({ids, tlv(0x30, goodList)}))})),
         CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader},
        {"request id as an OCTET STRING",
         envelope(cat({{0x04, 0x01, 0x07, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, tlv(0x30, goodList)})), CVSNMP_E_REQID,
         SnmpDecodeStep::RequestId},
        {"request id of zero length",
         envelope(cat({{0x02, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, tlv(0x30, goodList)})), CVSNMP_E_REQID,
         SnmpDecodeStep::RequestId},
        {"request id 2^32 + 7",
         envelope(cat(
             {{0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x07, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, tlv(0x30, goodList)})),
         CVSNMP_E_REQID, SnmpDecodeStep::RequestId},
        {"error status as a Counter",
         envelope(cat({{0x02, 0x01, 0x07, 0x41, 0x01, 0x00, 0x02, 0x01, 0x00}, tlv(0x30, goodList)})),
         CVSNMP_E_ERRSTATUS, SnmpDecodeStep::ErrorStatus},
        {"error index as NULL", envelope(cat({{0x02, 0x01, 0x07, 0x02, 0x01, 0x00, 0x05, 0x00}, tlv(0x30, goodList)})),
         CVSNMP_E_ERRINDEX, SnmpDecodeStep::ErrorIndex},
        {"INTEGER value 2^32 + 5", response(varbind(kSysDescrOid, {0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x05})),
         CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"INTEGER value 2^31", response(varbind(kSysDescrOid, {0x02, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00})),
         CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"Counter value 2^32", response(varbind(kSysDescrOid, {0x41, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00})),
         CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"TimeTicks 2^32 in six octets",
         response(varbind(kSysDescrOid, {0x43, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00})), CVSNMP_E_VALUE,
         SnmpDecodeStep::VarBind},
        {"zero-length INTEGER", response(varbind(kSysDescrOid, {0x02, 0x00})), CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"zero-length Gauge", response(varbind(kSysDescrOid, {0x42, 0x00})), CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"NULL with contents", response(varbind(kSysDescrOid, {0x05, 0x01, 0x00})), CVSNMP_E_VALUE,
         SnmpDecodeStep::VarBind},
        {"empty name", response(varbind({}, {0x05, 0x00})), CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"empty OID value", response(varbind(kSysDescrOid, {0x06, 0x00})), CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"octets after the value", response(tlv(0x30, cat({tlv(0x06, kSysDescrOid), {0x05, 0x00, 0x05, 0x00}}))),
         CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
        {"octets after the varbind list", envelope(cat({ids, tlv(0x30, goodList), {0x05, 0x00}})), CVSNMP_E_PDUHEADER,
         SnmpDecodeStep::VarBindListHeader},
        {"octets after the PDU",
         tlv(0x30,
             cat({{0x02, 0x01, 0x00}, tlv(0x04, kPublic), tlv(0xA2, cat({ids, tlv(0x30, goodList)})), {0x05, 0x00}})),
         CVSNMP_E_MSGHEADER, SnmpDecodeStep::MessageHeader},
        {"octets after the message", cat({response(goodList), {0x00}}), CVSNMP_E_MSGHEADER,
         SnmpDecodeStep::MessageHeader},
        {"trap with an empty enterprise", envelope(cat({tlv(0x06, {}), tlv(0x40, {10, 0, 0, 1})}), 0xA4),
         CVSNMP_E_ENTERPRISE, SnmpDecodeStep::TrapField},
        {"trap agent address of 3 octets", envelope(cat({tlv(0x06, {0x2B}), tlv(0x40, {1, 2, 3})}), 0xA4),
         CVSNMP_E_AGENTADDR, SnmpDecodeStep::TrapField},
        {"trap agent address as an OCTET STRING", envelope(cat({tlv(0x06, {0x2B}), tlv(0x04, {1, 2, 3, 4})}), 0xA4),
         CVSNMP_E_AGENTADDR, SnmpDecodeStep::TrapField},
        {"trap generic of zero length", envelope(cat({trapHead, {0x02, 0x00}}), 0xA4), CVSNMP_E_GENERIC,
         SnmpDecodeStep::TrapField},
        {"trap specific as a Gauge", envelope(cat({trapHead, {0x02, 0x01, 0x06, 0x42, 0x01, 0x01}}), 0xA4),
         CVSNMP_E_SPECIFIC, SnmpDecodeStep::TrapField},
        {"trap time stamp as an INTEGER",
         envelope(cat({trapHead, {0x02, 0x01, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x64}}), 0xA4), CVSNMP_E_TIMESTAMP,
         SnmpDecodeStep::TrapField},
        // A trap's varbinds beyond the record's slots are not kept, but still checked.
        {"trap's surplus varbind of value tag 7",
         envelope(cat({trapHead, trapTail, tlv(0x30, cat({goodList, varbind(kSysDescrOid, {0x07, 0x00})}))}), 0xA4),
         CVSNMP_E_VALUE, SnmpDecodeStep::ValueType},
        {"trap's surplus varbind with an unfinished name",
         envelope(cat({trapHead, trapTail, tlv(0x30, cat({goodList, varbind({0x2B, 0x81}, {0x05, 0x00})}))}), 0xA4),
         CVSNMP_E_VALUE, SnmpDecodeStep::VarBind},
    };
    for (const Case& c : cases) {
        SnmpPdu pdu;
        // Exactly one slot: the answer with two varbinds must overflow it, and in the trap cases
        // the second varbind must be a surplus one.
        pdu.varbinds.resize(1);
        pdu.varbindCount = 1;
        // Reset for each case, so a step that the decoder failed to report is seen as None and not
        // as the one left by the case before.
        SnmpDecodeStep step = SnmpDecodeStep::None;
        EXPECT_EQ(c.code, DecodeSnmpResponse(&pdu, c.msg.data(), c.msg.size(), &step)) << c.what;
        EXPECT_EQ(c.step, step) << c.what;
    }
}

// Kept on request, a value of a type SNMPv1 does not have decodes with its tag and octets, so that
// only the row it answers fails; a constructed value or a tag of several octets stays malformed.
TEST(Codec, ValuesOfOtherTypesAreKeptWhenAsked)
{
    // The first octet settles the outcome. 25 has the bit 0x20, which marks a constructed value,
    // and 5F has its low five bits all set, which announces a tag number in further octets. The
    // first three tags have neither mark and are kept as they come.
    struct Case {
        const char* what;
        Bytes value;
        int code;
    } cases[] = {
        {"Counter64", {0x46, 0x03, 0x01, 0x00, 0x00}, 0},
        {"noSuchObject", {0x80, 0x00}, 0},
        {"value tag 7", {0x07, 0x01, 0x2A}, 0},
        {"constructed", {0x25, 0x00}, CVSNMP_E_VALUE},
        {"high tag number", {0x5F, 0x01, 0x00}, CVSNMP_E_VALUE},
    };
    for (const Case& c : cases) {
        const Bytes msg = response(varbind(kSysDescrOid, c.value));
        SnmpPdu pdu;
        pdu.varbinds.resize(1);
        SnmpDecodeStep step = SnmpDecodeStep::None;
        EXPECT_EQ(c.code, DecodeSnmpResponse(&pdu, msg.data(), msg.size(), &step, SnmpOtherValueTypes::Keep)) << c.what;
        // A refused value leaves nothing to compare.
        if (c.code != 0)
            continue;
        EXPECT_EQ(c.value[0], pdu.varbinds[0].tag) << c.what;
        // Skips the tag and the one length octet: 46 03 01 00 00 must be kept as 01 00 00, raw
        // octets and not a converted number.
        EXPECT_EQ(Bytes(c.value.begin() + 2, c.value.end()),
                  Bytes(pdu.varbinds[0].value.begin(), pdu.varbinds[0].value.end()))
            << c.what;
        // Refused by default.
        EXPECT_EQ(CVSNMP_E_VALUE, DecodeSnmpResponse(&pdu, msg.data(), msg.size(), &step)) << c.what;
    }
}

TEST(Codec, ObjectIdentifiersDecodeUpToTheirLimits)
{
    auto repeat = [](Bytes head, size_t n, uint8_t octet) {
        head.insert(head.end(), n, octet);
        return head;
    };
    // 1.3 and 62 more make the 64 sub-identifiers that are still accepted. The table below keeps a
    // pointer into this string, so it must stay unchanged while the cases run.
    std::string sixtyFour = "1.3";
    for (int i = 0; i < 62; ++i)
        sixtyFour += ".1";
    struct Case {
        // The first number stands for two sub-identifiers, 40 * first + second, with the first at
        // most 2. 4F is 79 = 40 + 39 and gives 1.39, 50 is 80 and gives 2.0, and 88 37 is 8 * 128
        // + 55 = 1079 = 80 + 999 and gives 2.999.
        Bytes contents;
        const char* text; // nullptr: refused
    } cases[] = {
        {{0x00}, "0.0"},
        {{0x4F}, "1.39"},
        {{0x50}, "2.0"},
        {{0x88, 0x37, 0x05}, "2.999.5"},                   // a first octet pair above 127
        {{0x2B, 0xFF, 0xFF, 0xFF, 0x7F}, "1.3.268435455"}, // the largest sub-identifier
        {{0x2B, 0x80, 0x80, 0x01}, "1.3.1"},               // padded with 80 octets, as read before
        {repeat({0x2B}, 62, 0x01), sixtyFour.c_str()},
        {repeat({0x2B}, 63, 0x01), nullptr},       // 65 sub-identifiers
        {{0x81, 0x80, 0x80, 0x80, 0x00}, nullptr}, // first pair of 2^28
        {{0x2B, 0x06, 0x81}, nullptr},             // last sub-identifier unfinished
    };
    for (const Case& c : cases) {
        // The raw octets in dotted form, used only to name the case when it fails; it is not the
        // decoded identifier. Octet 88 shows as 136.
        const std::string what =
            SubidsToText(std::vector<uint32_t>(c.contents.begin(), c.contents.end()).data(), c.contents.size());
        // As a varbind's name and as its value.
        Bytes asName = response(varbind(c.contents, {0x05, 0x00}));
        // The same contents again where a value stands: names and values must obey the same
        // limits.
        Bytes asValue = response(varbind(kSysDescrOid, tlv(0x06, c.contents)));
        SnmpPdu pdu;
        pdu.varbinds.resize(1);
        // Copied while still empty, so both decodes start from a record with one slot.
        SnmpPdu valuePdu = pdu;
        const int nameRc = DecodeSnmpResponse(&pdu, asName.data(), asName.size());
        const int valueRc = DecodeSnmpResponse(&valuePdu, asValue.data(), asValue.size());
        if (!c.text) {
            EXPECT_EQ(CVSNMP_E_VALUE, nameRc) << what;
            EXPECT_EQ(CVSNMP_E_VALUE, valueRc) << what;
            // A refused identifier has no text to compare, and c.text is null here.
            continue;
        }
        ASSERT_EQ(0, nameRc) << what;
        ASSERT_EQ(0, valueRc) << what;
        EXPECT_EQ(c.text, SubidsToText(pdu.varbinds[0].name, pdu.varbinds[0].nameLength)) << what;
        const std::vector<uint32_t> value = valuePdu.varbinds[0].oidValue();
        EXPECT_EQ(c.text, SubidsToText(value.data(), value.size())) << what;
    }
}

TEST(Codec, TruncatedAnswersFailAtTheElementThatDoesNotFit)
{
    Bytes msg = response(varbind(kSysDescrOid, {0x02, 0x01, 0x05}));
    // Shortening the datagram makes the outermost length overrun it.
    for (size_t n = 0; n < msg.size(); ++n) {
        // The whole message has 41 octets and its header announces 39 after the first two. Any
        // shorter datagram, down to none at all, breaks that first promise, so the inner elements
        // are never reached and the code is the same for each length.
        SnmpPdu pdu;
        pdu.varbinds.resize(1);
        EXPECT_EQ(CVSNMP_E_MSGHEADER, DecodeSnmpResponse(&pdu, msg.data(), n)) << n;
    }
}

TEST(Codec, TrapsCountTheirVarBindsAndKeepOnlyTheSlots)
{
    // The octets 81 FD 59 at the end of the enterprise are the sub-identifier 32473 in base 128.
    Bytes trapBody = cat({tlv(0x06, {0x2B, 6, 1, 4, 1, 0x81, 0xFD, 0x59}),
                          tlv(0x40, {10, 0, 0, 9}),
                          {0x02, 0x01, 0x06, 0x02, 0x01, 0x03, 0x43, 0x01, 0x64},
                          tlv(0x30, cat({varbind(kSysDescrOid, {0x02, 0x01, 1}), varbind(kSysDescrOid, {0x02, 0x01, 2}),
                                         varbind(kSysDescrOid, {0x02, 0x01, 3})}))});
    Bytes msg = tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x04, kPublic), tlv(0xA4, trapBody)}));
    SnmpPdu pdu;
    // One slot fewer than the trap has varbinds. An answer would be refused for this; a trap is
    // accepted without its surplus.
    pdu.varbinds.resize(2);
    ASSERT_EQ(0, DecodeSnmpResponse(&pdu, msg.data(), msg.size()));
    EXPECT_EQ(SNMP_PDU_TRAP, pdu.type);
    EXPECT_EQ("1.3.6.1.4.1.32473", SubidsToText(pdu.enterprise, pdu.enterpriseLength));
    EXPECT_EQ(6, pdu.genericTrap);
    EXPECT_EQ(3, pdu.specificTrap);
    EXPECT_EQ(100u, pdu.timeStamp);
    // The count is that of the varbinds kept, not the three sent, so it can serve as a limit when
    // walking the slots.
    EXPECT_EQ(2, pdu.varbindCount);
    // The varbinds are kept from the front: the second slot has the second value, and the third is
    // the one dropped.
    EXPECT_EQ(2u, pdu.varbinds[1].intValue());
    // A trap carries no request id, and 0 cannot be mistaken for one because the id counter skips
    // it.
    EXPECT_EQ(0, SnmpPeekRequestId(msg.data(), msg.size()));
}

// A record's fields, each name and value by its own length.
std::string describe(const SnmpPdu& p)
{
    // Turns a record into one line of text, so that a single comparison covers all the fields
    // listed. A field added to the record must be added here too, or a copy that loses it goes
    // unnoticed.
    std::string out = std::to_string(p.agent.sin_addr.s_addr) + "/" + std::to_string(p.agent.sin_port) + " " +
                      std::to_string(p.type) + " " + std::to_string(p.requestId) + " " + std::to_string(p.errorStatus) +
                      " " + std::to_string(p.errorIndex) + " " + SubidsToText(p.enterprise, p.enterpriseLength) + " " +
                      SubidsToText(std::vector<uint32_t>(p.trapAgent, p.trapAgent + 4).data(), p.trapAgentLength) +
                      " " + std::to_string(p.genericTrap) + " " + std::to_string(p.specificTrap) + " " +
                      std::to_string(p.timeStamp) + " " + std::to_string(p.varbindCount) + ":";
    // Walks all slots and not just varbindCount of them, so a copy with a different number of
    // slots gives a different text.
    for (const SnmpVarBind& vb : p.varbinds) {
        out += " " + SubidsToText(vb.name, vb.nameLength) + "=" + std::to_string(vb.tag) + "/";
        // The octets are widened to 32 bits because SubidsToText takes sub-identifiers; "eth"
        // shows as 101.116.104.
        out += SubidsToText(std::vector<uint32_t>(vb.value.begin(), vb.value.end()).data(), vb.value.size());
    }
    return out;
}

TEST(Codec, RecordsCopyAndMoveEveryField)
{
    Bytes trapBody = cat({tlv(0x06, {0x2B, 6, 1, 4, 1, 0x81, 0xFD, 0x59}),
                          tlv(0x40, {10, 0, 0, 9}),
                          {0x02, 0x01, 0x06, 0x02, 0x01, 0x03, 0x43, 0x01, 0x64},
                          tlv(0x30, cat({varbind(kSysDescrOid, tlv(0x04, {'e', 't', 'h'})),
                                         varbind({0x2B, 6}, {0x06, 0x03, 0x2B, 0x06, 0x01})}))});
    Bytes msg = tlv(0x30, cat({{0x02, 0x01, 0x00}, tlv(0x04, kPublic), tlv(0xA4, trapBody)}));
    SnmpPdu trap;
    // Two varbinds arrive, so the third slot stays unused and must still be there in the copies.
    trap.varbinds.resize(3);
    ASSERT_EQ(0, DecodeSnmpResponse(&trap, msg.data(), msg.size()));
    // These fields get values other than zero by hand, so that a copy or move that leaves one at
    // its initial value changes the text.
    trap.agent.sin_addr.s_addr = 0x0100007F;
    trap.agent.sin_port = 162;
    trap.requestId = -5;
    trap.errorStatus = 2;
    trap.errorIndex = 1;
    const std::string want = describe(trap);

    // The record copied over holds longer names and another count of slots.
    Bytes answer = response(cat({varbind({0x2B, 6, 1, 2, 1, 2, 2, 1, 10, 0x81, 0x00}, {0x41, 0x01, 0x05})}));
    // Gives a target that is already in use: its name has 11 sub-identifiers against 9 and 3 in
    // the trap, and it has one slot against three. Assignment must replace all of that, not just
    // write over the front of it.
    auto other = [&answer] {
        SnmpPdu p;
        p.varbinds.resize(1);
        DecodeSnmpResponse(&p, answer.data(), answer.size());
        return p;
    };
    SnmpPdu copied(trap);
    EXPECT_EQ(want, describe(copied));
    SnmpPdu assigned = other();
    assigned = trap;
    EXPECT_EQ(want, describe(assigned));
    // `copied` has been compared already and is not read after the move; the same holds for
    // `assigned` below.
    SnmpPdu moved(std::move(copied));
    EXPECT_EQ(want, describe(moved));
    SnmpPdu moveAssigned = other();
    moveAssigned = std::move(assigned);
    EXPECT_EQ(want, describe(moveAssigned));
    // A single slot assigned on its own: 11 sub-identifiers give way to 3, and a length left over
    // from before would show as extra numbers after 1.3.6.
    SnmpVarBind slot = other().varbinds[0];
    slot = trap.varbinds[1];
    EXPECT_EQ("1.3.6", SubidsToText(slot.name, slot.nameLength));
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 6, 1}), slot.oidValue());
}

TEST(Codec, PeekReadsOnlyTheRequestId)
{
    Bytes ok = response(varbind(kSysDescrOid, {0x05, 0x00}), 0, 0xA2, 0x42);
    EXPECT_EQ(0x42, SnmpPeekRequestId(ok.data(), ok.size()));
    int32_t id = 0;
    uint8_t tag = 0;
    // A0 is the tag of a Get, not of an answer. The peek accepts it and hands the tag back, which
    // leaves the decision to the caller.
    Bytes get = response(varbind(kSysDescrOid, {0x05, 0x00}), 0, 0xA0, 0x42);
    EXPECT_TRUE(SnmpPeekMessage(get.data(), get.size(), &id, &tag));
    EXPECT_EQ(0xA0, tag);
    // An answer of another version is matched with its request, whose decode then reports it.
    Bytes v2 = response(varbind(kSysDescrOid, {0x05, 0x00}), 1, 0xA2, 0x42);
    EXPECT_EQ(0x42, SnmpPeekRequestId(v2.data(), v2.size()));
    SnmpPdu pdu;
    pdu.varbinds.resize(1);
    SnmpDecodeStep step = SnmpDecodeStep::None;
    EXPECT_EQ(CVSNMP_E_VERSION, DecodeSnmpResponse(&pdu, v2.data(), v2.size(), &step));
    EXPECT_EQ(SnmpDecodeStep::Version, step);
    // Five octets end right after the version, before the community and the id. The peek then
    // gives 0, the value that is no request's id.
    EXPECT_EQ(0, SnmpPeekRequestId(ok.data(), 5));
}

TEST(Codec, RequestIdsSkipZero)
{
    // Starts two steps before the wrap. SnmpNextRequestId shows the coming id without using it up,
    // so the take after it returns the same number. After 0xFFFFFFFF the counter goes to 1,
    // because 0 is what SnmpPduSend returns for a failed send.
    SnmpSetRequestIdCounter(0xFFFFFFFEu);
    EXPECT_EQ(0xFFFFFFFFu, SnmpNextRequestId());
    EXPECT_EQ(0xFFFFFFFFu, SnmpTakeRequestId());
    EXPECT_EQ(1u, SnmpNextRequestId());
    EXPECT_EQ(1u, SnmpTakeRequestId());
    EXPECT_EQ(2u, SnmpTakeRequestId());
}

TEST(Codec, EncodedRequestsDecodeBack)
{
    Request r(SNMP_PDU_SET, 3);
    const uint32_t name[] = {1, 3, 6, 1, 4, 1, 32473, 11, 2};
    const uint32_t oid[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 5};
    // Above 2^31, so it is written with a leading 00 and must come back as the same unsigned
    // number.
    SnmpPduAddIntVarBind(&r.builder, name, 9, SNMP_TAG_GAUGE, 0xDEADBEEF);
    SnmpPduAddOidVarBind(&r.builder, name, 9, SNMP_TAG_OID, oid, 11);
    // A null pointer with length 0 is a valid way to add an empty string.
    SnmpPduAddOctetsVarBind(&r.builder, name, 9, SNMP_TAG_OCTETS, nullptr, 0);
    Bytes out;
    ASSERT_EQ(0, r.encode(out));
    SnmpPdu back;
    back.varbinds.resize(3);
    back.varbindCount = 3;
    ASSERT_EQ(0, DecodeSnmpResponse(&back, out.data(), out.size()));
    // The decoder takes the type from the PDU's tag and does not insist on an answer, which lets
    // the encoder's own output be read back here.
    EXPECT_EQ(SNMP_PDU_SET, back.type);
    EXPECT_EQ(0xDEADBEEFu, back.varbinds[0].intValue());
    EXPECT_EQ((std::vector<uint32_t>(oid, oid + 11)), back.varbinds[1].oidValue());
    // The empty string keeps its tag though it has no value, so it is still distinct from a NULL.
    EXPECT_EQ(SNMP_TAG_OCTETS, back.varbinds[2].tag);
    EXPECT_FALSE(back.varbinds[2].hasValue());
}
