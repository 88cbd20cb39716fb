// Encoding and decoding of one SNMPv1 message by the device library's codec, beside the same
// work done by Net-SNMP's library, so the two can be compared in one run.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "SnmpPdu.h"

using namespace devlib;

namespace {

const uint32_t kSysDescr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
const oid kSysDescrOid[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
const uint32_t kIfDescr[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 1};
const uint32_t kIfOctets[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 10, 1};
const uint32_t kUpTime[] = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const uint32_t kObjectId[] = {1, 3, 6, 1, 2, 1, 1, 2, 0};
const uint32_t kEnterprise[] = {1, 3, 6, 1, 4, 1, 32473, 11, 24};

// A GetResponse of five varbinds of different types, encoded by the library's own encoder.
std::vector<uint8_t> sampleResponse()
{
    SnmpPduBuilder b;
    const uint8_t addr[4] = {127, 0, 0, 1};
    SnmpPduCreate(&b, addr, 5, SNMP_PDU_RESPONSE);
    SnmpPduSetCommunity(&b, "public");
    const char descr[] = "Linux agent 6.1.0 #1 SMP x86_64";
    SnmpPduAddOctetsVarBind(&b, kSysDescr, 9, SNMP_TAG_OCTETS, reinterpret_cast<const uint8_t*>(descr),
                            sizeof descr - 1);
    SnmpPduAddOctetsVarBind(&b, kIfDescr, 11, SNMP_TAG_OCTETS, reinterpret_cast<const uint8_t*>("eth0"), 4);
    SnmpPduAddIntVarBind(&b, kIfOctets, 11, SNMP_TAG_COUNTER, 4000000000u);
    SnmpPduAddIntVarBind(&b, kUpTime, 9, SNMP_TAG_TIMETICKS, 123456789);
    SnmpPduAddOidVarBind(&b, kObjectId, 9, SNMP_TAG_OID, kEnterprise, 9);
    b.pdu->requestId = 12345;
    SnmpRequestHeader h;
    std::strcpy(h.community, "public");
    h.communityLength = 6;
    std::vector<uint8_t> out(SNMP_MAX_REQUEST);
    size_t len = out.size();
    EncodeSnmpMessage(&h, b.pdu, out.data(), &len);
    out.resize(len);
    SnmpPduFree(b.pdu);
    return out;
}

void BM_DevlibEncodeGet(benchmark::State& state)
{
    SnmpRequestHeader h;
    std::strcpy(h.community, "public");
    h.communityLength = 6;
    uint8_t out[SNMP_MAX_REQUEST];
    const uint8_t addr[4] = {127, 0, 0, 1};
    for (auto _ : state) {
        SnmpPduBuilder b;
        SnmpPduCreate(&b, addr, 1, SNMP_PDU_GET);
        SnmpPduAddNullVarBind(&b, kSysDescr, 9);
        b.pdu->requestId = 1;
        size_t len = sizeof out;
        benchmark::DoNotOptimize(EncodeSnmpMessage(&h, b.pdu, out, &len));
        SnmpPduFree(b.pdu);
    }
}
BENCHMARK(BM_DevlibEncodeGet);

void BM_NetSnmpEncodeGet(benchmark::State& state)
{
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    session.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
    session.community_len = 6;
    size_t size = 8192;
    auto* buffer = static_cast<u_char*>(std::malloc(size));
    for (auto _ : state) {
        netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
        snmp_add_null_var(pdu, kSysDescrOid, 9);
        pdu->reqid = 1;
        size_t offset = 0;
        benchmark::DoNotOptimize(snmp_build(&buffer, &size, &offset, &session, pdu));
        snmp_free_pdu(pdu);
    }
    std::free(buffer);
}
BENCHMARK(BM_NetSnmpEncodeGet);

void BM_DevlibDecodeResponse(benchmark::State& state)
{
    const std::vector<uint8_t> msg = sampleResponse();
    for (auto _ : state) {
        SnmpPdu pdu;
        pdu.varbinds.resize(5);
        pdu.varbindCount = 5;
        benchmark::DoNotOptimize(DecodeSnmpResponse(&pdu, msg.data(), msg.size()));
    }
}
BENCHMARK(BM_DevlibDecodeResponse);

void BM_NetSnmpParseResponse(benchmark::State& state)
{
    std::vector<uint8_t> msg = sampleResponse();
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    int failures = 0;
    for (auto _ : state) {
        netsnmp_pdu* pdu = snmp_pdu_create(0);
        failures += snmp_parse(nullptr, &session, pdu, msg.data(), msg.size()) != 0;
        snmp_free_pdu(pdu);
    }
    if (failures)
        state.SkipWithError("Net-SNMP could not parse the sample answer");
}
BENCHMARK(BM_NetSnmpParseResponse);

} // namespace

int main(int argc, char** argv)
{
    init_snmp("devlib_codec_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    snmp_shutdown("devlib_codec_bench");
    return 0;
}
