// The request layer's formula and condition evaluators, and the readers of value bytes and table
// instances: no crash, no hang, and every failure is one of the layer's own errors.
//
// Input: the first byte chooses a syntax, the rest is the text (and the bytes) to read.
#include <mib/snmptools/snmpreq/CvSNMPRequest.h>
#include <plat/Rtl.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cvsnmp;

namespace {

const int kSyntaxes[] = {
    CV_SNMP_BOOLEAN,    CV_SNMP_INTEGER,   CV_SNMP_BIT_STR,     CV_SNMP_OCTET_STR, CV_SNMP_NULL,
    CV_SNMP_OBJECT_ID,  CV_SNMP_IPADDRESS, CV_SNMP_COUNTER,     CV_SNMP_GAUGE,     CV_SNMP_TIMETICKS,
    CV_SNMP_OPAQUE,     CV_SNMP_NSAPADDR,  CV_SNMP_COUNTER64,   CV_SNMP_UINTEGER,  CV_SNMP_DOUBLE,
    CV_SNMP_MACADDRESS, CV_SNMP_DATETIME,  CV_SNMP_DISPLAY_STR, CV_SNMP_P_BOOL8,   CV_SNMP_P_INT8,
    CV_SNMP_P_UINT8,    CV_SNMP_P_BOOL16,  CV_SNMP_P_INT16,     CV_SNMP_P_UINT16,  99};

template <typename F>
void guarded(F f)
{
    try {
        f();
    } catch (const CvSNMPException&) {
        // A refused expression is expected input; only a crash is a finding.
    } catch (const plat::EConvertError&) {
        // Likewise a value text the conversions refuse.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int syntax = kSyntaxes[data[0] % (sizeof kSyntaxes / sizeof kSyntaxes[0])];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    guarded([&] { EvaluateNumericExpression(text); });
    guarded([&] { EvaluateLogicalExpression(text); });

    // Bytes of a bound control's value, at every offset the text allows.
    guarded([&] {
        std::string decoded = DecodePartialData(text, syntax);
        guarded([&] { EncodePartialData(decoded, syntax); });
    });
    for (int offset = 0; offset <= int(text.size()) && offset < 16; ++offset)
        guarded([&] { DecodePartialData(ExtractPartialData(text, offset, syntax), syntax); });

    // A request of two items: the text as a value (substituted into a formula) and as an instance.
    CvSNMPVar rows[] = {{"1.3.6.1.4.1.99.1", "a", syntax, CV_SNMP_READWRITE},
                        {"1.3.6.1.4.1.99.2", "b", syntax, CV_SNMP_READWRITE | CV_SNMP_LASTKEY},
                        {nullptr}};
    CvSNMPRequest request;
    request.varList = CvSNMPVarList(rows, MVT_FMV, 2);
    request.varList.Item(0).value = text;
    guarded([&] { request.EvaluateCondition("$0 = $1 | " + text); });
    guarded([&] {
        std::string rest = request.IndexToText(0, text);
        request.IndexToText(1, rest);
        request.TextToIndex(0);
        request.TextToIndex(1);
    });
    guarded([&] {
        request.varList.Item(0).getFormula = "$0*2";
        request.ApplyFormula(0, true);
    });
    return 0;
}
