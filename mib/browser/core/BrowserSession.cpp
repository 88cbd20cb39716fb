#include "BrowserSession.h"

#include <plat/Dialogs.h>

namespace maskell {

using devlib::SnmpDecodeStep;

const devlib::StatusTextEntry kBrowserStatusTexts[] = {
    {0, "Ok!", false},
    {1, "Packet is too big!", false},
    {2, "No such OID in field(", true},
    {3, "Bad value in field(", true},
    {4, "Can't write read-only object in filed(", true},
    {5, "Gen error!", false},
    {6001, "More Variable Bindings!", false},
    {6002, "Bad value type in field(", true},
    {6003, "Timeout!", false},
    {6004, "Empty packet received!", false},
    {kBrowserBadReceive, "Bad receiving procedure!", false},
    {kBrowserUnexpected, devlib::kUnexpectedStatusText, false},
    {kBrowserWaiting, "Waiting SNMP response!", false},
    {-1, "No memory!", false},
    {-2, "No OID in request!", false},
    {-3, devlib::kSocketErrorText, false},
    {-4, "Too many items!", false},
    {devlib::CV_STATUS_OTHER, devlib::kUnexpectedStatusText, false},
    {0, nullptr, false},
};

const char* DecodeFailureText(SnmpDecodeStep step)
{
    switch (step) {
    case SnmpDecodeStep::MessageHeader: return "auth parse failed!";
    case SnmpDecodeStep::Version: return "snmp version mismatch!";
    case SnmpDecodeStep::PduHeader: return "asn parse header!";
    case SnmpDecodeStep::RequestId: return "requid parse failed!";
    case SnmpDecodeStep::ErrorStatus: return "error status parse failed!";
    case SnmpDecodeStep::ErrorIndex: return "error index parse failed!";
    case SnmpDecodeStep::VarBind:
    case SnmpDecodeStep::TooManyVarBinds: return "snmp var parse failed!";
    case SnmpDecodeStep::ValueType: return "unknown type!";
    case SnmpDecodeStep::None:
    case SnmpDecodeStep::TrapField:
    case SnmpDecodeStep::VarBindListHeader:
    case SnmpDecodeStep::VarBindListTag: return nullptr;
    }
    return nullptr;
}

void ReportDecodeFailure(SnmpDecodeStep step)
{
    if (const char* text = DecodeFailureText(step))
        plat::messageBox(text, "", plat::MsgIcon::None, plat::MsgButtons::Ok);
}

const devlib::CvSessionTraits& BrowserSessionTraits()
{
    static const devlib::CvSessionTraits traits = [] {
        devlib::CvSessionTraits t;
        t.statusTexts = kBrowserStatusTexts;
        t.parseErrorStatus = kBrowserUnexpected;
        t.unexpectedStatus = kBrowserUnexpected;
        t.badReceiveStatus = kBrowserUnexpected;
        t.types.int64 = false;
        t.startsTransport = false;
        t.sendsEmptyRequests = true;
        t.reportDecodeFailure = &ReportDecodeFailure;
        return t;
    }();
    return traits;
}

} // namespace maskell
