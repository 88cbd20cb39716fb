// Encoding and decoding of SNMPv1 messages by the device library's codec, beside the same work
// done by Net-SNMP's library (snmp_build / snmp_parse) in the same process. Each side builds its
// own PDU record and encodes it, or decodes the same octets into a fresh record, per call.
// Figures are the median of alternating repetitions, the least beside it, in nanoseconds per
// message.
#include <bench/support/CompareTable.h>
#include <devlib/core/SnmpPdu.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace devlib;

namespace {

// One varbind of a test PDU, with the value both libraries are given.
struct Var {
    std::vector<uint32_t> name;
    uint8_t tag; // SNMP_TAG_*
    // Read for the tags that devlibEncode sends to its default branch, here counters and time
    // ticks; text and oidValue serve the octet string and OID tags, and a null varbind uses none
    // of the three.
    uint32_t number = 0;
    std::string text = {};
    std::vector<uint32_t> oidValue = {};
};

struct Case {
    std::string what;
    uint16_t pduType;
    std::vector<Var> vars;
};

// The result has 11 arcs with the row last. cases() relies on that length to tell a table column
// from a scalar, so a change here must be matched there.
std::vector<uint32_t> column(uint32_t col, uint32_t row)
{
    return {1, 3, 6, 1, 2, 1, 2, 2, 1, col, row};
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    out.push_back({"Get, 1 varbind", SNMP_PDU_GET, {{{1, 3, 6, 1, 2, 1, 1, 1, 0}, SNMP_TAG_NULL}}});
    Case next{"GetNext, 21 columns", SNMP_PDU_GETNEXT, {}};
    for (uint32_t c = 1; c <= 21; ++c)
        next.vars.push_back({column(c, 17), SNMP_TAG_NULL});
    out.push_back(next);
    // One varbind for each value tag the two encoders handle besides null. The counter,
    // 4000000000, has its top bit set in 32 bits, so BER needs a fifth, leading zero octet for it.
    const std::vector<Var> five = {
        {{1, 3, 6, 1, 2, 1, 1, 1, 0}, SNMP_TAG_OCTETS, 0, "Linux agent 6.1.0 #1 SMP x86_64"},
        {column(2, 1), SNMP_TAG_OCTETS, 0, "eth0"},
        {column(10, 1), SNMP_TAG_COUNTER, 4000000000u},
        {{1, 3, 6, 1, 2, 1, 1, 3, 0}, SNMP_TAG_TIMETICKS, 123456789},
        {{1, 3, 6, 1, 2, 1, 1, 2, 0}, SNMP_TAG_OID, 0, "", {1, 3, 6, 1, 4, 1, 32473, 11, 24}},
    };
    out.push_back({"Response, 5 varbinds", SNMP_PDU_RESPONSE, five});
    Case fifty{"Response, 50 varbinds", SNMP_PDU_RESPONSE, {}};
    for (uint32_t row = 1; row <= 10; ++row) {
        // Taken by copy, since the name is changed below and `five` must serve the next row
        // unaltered. Ten rows of five make the 50 varbinds.
        for (Var v : five) {
            // A column name has its last arc replaced, while a 9-arc scalar name gets the row
            // appended: for row 3, column 2 ends in 2.3 and the first name ends in 1.0.3. The
            // names thus stay distinct across rows.
            if (v.name.size() == 11)
                v.name.back() = row;
            else
                v.name.push_back(row);
            fifty.vars.push_back(v);
        }
    }
    out.push_back(fifty);
    return out;
}

// ---------------------------------------------------------------- the device library

SnmpRequestHeader devlibHeader()
{
    SnmpRequestHeader h;
    std::strcpy(h.community, "public");
    // Counts the characters of "public" without the terminating null; main gives the Net-SNMP
    // session the same community and length, so that the messages can match.
    h.communityLength = 6;
    return h;
}

// Builds a PDU from the case, encodes it into `out` and frees it. `out` must have room for
// kMaxRequestSize octets. Returns the message length, or 0 if the encoder reports an error.
size_t devlibEncode(const Case& c, const SnmpRequestHeader& h, uint8_t* out)
{
    SnmpPduBuilder b;
    const uint8_t addr[4] = {127, 0, 0, 1};
    SnmpPduCreate(&b, addr, static_cast<uint16_t>(c.vars.size()), c.pduType);
    for (const Var& v : c.vars) {
        const auto n = static_cast<uint16_t>(v.name.size());
        switch (v.tag) {
        case SNMP_TAG_NULL: SnmpPduAddNullVarBind(&b, v.name.data(), n); break;
        case SNMP_TAG_OCTETS:
            SnmpPduAddOctetsVarBind(&b, v.name.data(), n, v.tag, reinterpret_cast<const uint8_t*>(v.text.data()),
                                    v.text.size());
            break;
        case SNMP_TAG_OID:
            SnmpPduAddOidVarBind(&b, v.name.data(), n, v.tag, v.oidValue.data(), uint16_t(v.oidValue.size()));
            break;
        default: SnmpPduAddIntVarBind(&b, v.name.data(), n, v.tag, v.number);
        }
    }
    // The same fixed id as in netSnmpEncode; with differing ids main's octet comparison would
    // fail.
    b.pdu->requestId = 12345;
    // Goes in as the room in `out` and is read back as the length of the message.
    size_t len = kMaxRequestSize;
    const int rc = EncodeSnmpMessage(&h, b.pdu, out, &len);
    SnmpPduFree(b.pdu);
    return rc == 0 ? len : 0;
}

// Sizes the record for the varbinds the case holds before decoding, so `msg` must be the encoding
// of that same case. Main takes a result of 0 as success.
int devlibDecode(const Case& c, const std::vector<uint8_t>& msg)
{
    SnmpPdu pdu;
    pdu.varbinds.resize(c.vars.size());
    pdu.varbindCount = static_cast<uint16_t>(c.vars.size());
    return DecodeSnmpResponse(&pdu, msg.data(), msg.size());
}

// ---------------------------------------------------------------- Net-SNMP

std::vector<oid> toOid(const std::vector<uint32_t>& v)
{
    // Converts element by element, because Net-SNMP's oid type need not be as wide as uint32_t.
    return std::vector<oid>(v.begin(), v.end());
}

// A Case in Net-SNMP's own types. Main converts each case once, before the timed loops, so the
// conversion is not charged to Net-SNMP's figures.
struct NetSnmpCase {
    int command;
    struct V {
        std::vector<oid> name;
        u_char type;
        long number;
        std::string text;
        std::vector<oid> oidValue;
    };
    std::vector<V> vars;
};

NetSnmpCase netSnmpCase(const Case& c)
{
    NetSnmpCase n;
    n.command = c.pduType == SNMP_PDU_GET       ? SNMP_MSG_GET
                : c.pduType == SNMP_PDU_GETNEXT ? SNMP_MSG_GETNEXT
                                                : SNMP_MSG_RESPONSE;
    for (const Var& v : c.vars) {
        // A tag not named here becomes ASN_TIMETICKS, so a new tag in cases() needs its own
        // branch, as does a new PDU type above, which would become a response.
        u_char type = v.tag == SNMP_TAG_NULL      ? ASN_NULL
                      : v.tag == SNMP_TAG_OCTETS  ? ASN_OCTET_STR
                      : v.tag == SNMP_TAG_OID     ? ASN_OBJECT_ID
                      : v.tag == SNMP_TAG_COUNTER ? ASN_COUNTER
                                                  : ASN_TIMETICKS;
        n.vars.push_back({toOid(v.name), type, long(v.number), v.text, toOid(v.oidValue)});
    }
    return n;
}

// The buffer and its size are references because snmp_build may reallocate the buffer to grow it,
// and the caller needs both new values to find the message. Returns the octets written, or 0 on
// failure.
size_t netSnmpEncode(const NetSnmpCase& c, netsnmp_session& session, u_char*& buffer, size_t& size)
{
    netsnmp_pdu* pdu = snmp_pdu_create(c.command);
    for (const auto& v : c.vars) {
        switch (v.type) {
        case ASN_NULL: snmp_add_null_var(pdu, v.name.data(), v.name.size()); break;
        case ASN_OCTET_STR:
            snmp_pdu_add_variable(pdu, v.name.data(), v.name.size(), v.type, v.text.data(), v.text.size());
            break;
        case ASN_OBJECT_ID:
            // The value's length is given in bytes, not arcs, unlike the name's: 9 arcs of an
            // 8-byte oid make 72.
            snmp_pdu_add_variable(pdu, v.name.data(), v.name.size(), v.type, v.oidValue.data(),
                                  v.oidValue.size() * sizeof(oid));
            break;
        default: snmp_pdu_add_variable(pdu, v.name.data(), v.name.size(), v.type, &v.number, sizeof v.number);
        }
    }
    pdu->version = SNMP_VERSION_1;
    pdu->reqid = 12345;
    if (c.command == SNMP_MSG_RESPONSE) {
        // Net-SNMP takes a response's community from the request it answers, not from the session.
        pdu->community = static_cast<u_char*>(std::malloc(session.community_len));
        // The PDU needs a heap copy of its own, since snmp_free_pdu below frees the community
        // along with the PDU.
        std::memcpy(pdu->community, session.community, session.community_len);
        pdu->community_len = session.community_len;
    }
    // Starts at 0 on every call, so each message is written afresh into the reused buffer;
    // snmp_build advances it by the octets it writes.
    size_t offset = 0;
    const int rc = snmp_build(&buffer, &size, &offset, &session, pdu);
    snmp_free_pdu(pdu);
    return rc == 0 ? offset : 0;
}

int netSnmpParse(netsnmp_session& session, std::vector<uint8_t>& msg)
{
    // The command 0 is a placeholder that snmp_parse replaces with the one in the message. The PDU
    // is freed whether or not parsing succeeds.
    netsnmp_pdu* pdu = snmp_pdu_create(0);
    const int rc = snmp_parse(nullptr, &session, pdu, msg.data(), msg.size());
    snmp_free_pdu(pdu);
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    init_snmp("devlib_codec_bench");
    netsnmp_session session;
    // Fills in the session's defaults, so it must come before the fields set below, which it would
    // otherwise overwrite.
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    session.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
    session.community_len = 6;
    size_t size = 8192;
    // Must come from malloc, because snmp_build may pass it to realloc.
    auto* buffer = static_cast<u_char*>(std::malloc(size));

    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 7;
    const long iterations = 20000;
    const SnmpRequestHeader h = devlibHeader();
    uint8_t out[kMaxRequestSize];
    std::vector<orvbench::CompareRow> rows;
    int failures = 0;

    for (const Case& c : cases()) {
        const NetSnmpCase n = netSnmpCase(c);
        // The octets both decoders read: the device library's encoding, checked against Net-SNMP's.
        std::vector<uint8_t> msg(out, out + devlibEncode(c, h, out));
        const size_t theirs = netSnmpEncode(n, session, buffer, size);
        // Both decoders are given the device library's octets. A case that fails on either side is
        // left out of the timing and the table, but still makes the program fail at the end.
        if (msg.empty() || theirs == 0 || devlibDecode(c, msg) != 0 || netSnmpParse(session, msg) != 0) {
            orvbench::fail(c.what + ": a codec refused the test message");
            ++failures;
            continue;
        }
        // snmp_build writes from the end of its buffer; the message is its last `theirs` octets.
        if (theirs != msg.size() || std::memcmp(buffer + size - theirs, msg.data(), theirs) != 0)
            std::fprintf(stderr, "%s: note: the two encoders' octets differ\n", c.what.c_str());

        // New for each case, so no figures carry over from one message to the next.
        orvbench::Samples encOurs, encPeer, decOurs, decPeer;
        for (int r = 0; r < repetitions; ++r) { // the sides take turns, so drift hits both
            // DoNotOptimize keeps the compiler from dropping a call whose result is unused. With
            // the default 7 repetitions, each of the four operations runs 7 x 20000 = 140000 times
            // per case.
            encOurs.add(orvbench::nsPerCall(iterations, [&] { benchmark::DoNotOptimize(devlibEncode(c, h, out)); }));
            encPeer.add(orvbench::nsPerCall(
                iterations, [&] { benchmark::DoNotOptimize(netSnmpEncode(n, session, buffer, size)); }));
            decOurs.add(orvbench::nsPerCall(iterations, [&] { benchmark::DoNotOptimize(devlibDecode(c, msg)); }));
            decPeer.add(orvbench::nsPerCall(iterations, [&] { benchmark::DoNotOptimize(netSnmpParse(session, msg)); }));
        }
        rows.push_back({"encode " + c.what + " (ns)", encOurs, encPeer, 0.5});
        rows.push_back({"decode " + c.what + " (ns)", decOurs, decPeer, 0.5});
    }
    // Frees whatever block the pointer holds now, which may not be the one allocated above.
    std::free(buffer);
    snmp_shutdown("devlib_codec_bench");
    const int status =
        orvbench::printCompareTable(
            "SNMPv1 codec: build and encode, or decode, one message in this process; median and least of " +
                std::to_string(repetitions) + " alternating runs",
            "devlib", "Net-SNMP", rows)
            .status();
    // A refused case outweighs the table's status, since the table has no row to show for it.
    return failures ? orvbench::kFailed : status;
}
