// Feeds arbitrary datagrams to the answer decoder and the request-id peek.
#include <devlib/core/SnmpPdu.h>

#include <cstddef>
#include <cstdint>

using namespace devlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SnmpPeekRequestId(data, size);
    int32_t id = 0;
    uint8_t tag = 0;
    SnmpPeekMessage(data, size, &id, &tag);

    // As an answer to a request of a few varbinds, and as a trap.
    SnmpPdu answer;
    answer.varbinds.resize(size ? data[0] % 4 : 1);
    answer.varbindCount = static_cast<uint16_t>(answer.varbinds.size());
    SnmpDecodeStep step;
    DecodeSnmpResponse(&answer, data, size, &step);
    for (const SnmpVarBind& vb : answer.varbinds) {
        if (vb.nameLength > kMaxSubIds)
            __builtin_trap();
        SubidsToText(vb.name, vb.nameLength);
        vb.oidValue();
    }

    SnmpPdu trap;
    trap.varbinds.resize(kMaxTrapVarbinds);
    DecodeSnmpResponse(&trap, data, size);
    if (trap.varbindCount > trap.varbinds.size() || trap.enterpriseLength > kMaxSubIds)
        __builtin_trap();
    return 0;
}
