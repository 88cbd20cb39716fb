// Feeds arbitrary datagrams to the answer decoder and the request-id peek, and the values an answer
// keeps to the rows of every display type.
#include <devlib/core/OidDescriptor.h>
#include <devlib/core/SnmpPdu.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

    // Values of any primitive type kept, and shown through a row of each display type.
    SnmpPdu kept;
    kept.varbinds.resize(answer.varbinds.size());
    if (DecodeSnmpResponse(&kept, data, size, &step, SnmpOtherValueTypes::Keep) == 0) {
        std::string value;
        for (const SnmpVarBind& vb : kept.varbinds) {
            for (uint8_t type : {CV_TYPE_BOOL, CV_TYPE_INTEGER, CV_TYPE_OCTETS, CV_TYPE_OID, CV_TYPE_UNSIGNED,
                                 CV_TYPE_IPADDRESS, CV_TYPE_COUNTER, CV_TYPE_GAUGE, CV_TYPE_TIMETICKS, CV_TYPE_MAC,
                                 CV_TYPE_BINARY, CV_TYPE_INT64, CV_TYPE_UINT64, CV_TYPE_UINT64B}) {
                OidDescriptor row{"1.3", "r", type, CV_ACCESS_READ};
                row.value = &value;
                if (VarBindToText(row, vb) != 0 && (!row.unknown || !value.empty()))
                    __builtin_trap();
            }
        }
    }

    SnmpPdu trap;
    trap.varbinds.resize(kMaxTrapVarbinds);
    DecodeSnmpResponse(&trap, data, size);
    if (trap.varbindCount > trap.varbinds.size() || trap.enterpriseLength > kMaxSubIds)
        __builtin_trap();
    return 0;
}
