/*
 * Supplies the tables and functions that make the shared library behave as the older variant.
 * OlderSessionTraits gathers them in one structure, whose create function builds an
 * OlderSnmpSession and whose controls pointer leads to the edit rules, the row rule and the
 * expression results. The conversions of ranges and results share low32, so both wrap numbers to
 * 32 bits in the same way.
 */
#include "OlderProfile.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvRowEditors.h>
#include <devlib/core/CvConvert.h>
#include <plat/Dialogs.h>
#include <plat/Rtl.h>
#include <plat/Text.h>

#include <cmath>
#include <cstdlib>

namespace devlib {

// The last row has no text of its own and refers to kCommonStatusTexts instead.
const StatusTextEntry kOlderStatusTexts[] = {
    {0, "Ok!", false},
    {1, "Packet is too big!", false},
    {2, "No such OID in field(", true},
    {3, "Bad value in field(", true},
    {4, "Can't write read-only object in filed(", true},
    {5, "Gen error!", false},
    {kOlderBadReceive, "Bad receiving procedure!", false},
    {kOlderUnexpected, "Unexcept SNMP Error!", false},
    {kOlderWaiting, "Waiting SNMP response!", false},
    {0, nullptr, false, kCommonStatusTexts},
};

// "Get: Ok!. Request:Port Error. Received at 10:15:30 AM": blanks after the colons, ". " between
// the parts and no closing dot.
const MessageEntry kOlderStatusLines[] = {
    {1, "Get: [ERROR]. "}, {2, "Set: [ERROR]. "}, {3, "Request:[OIDSNAME]. "}, {4, "Received at [TIME]"}, {0, ""},
};

const MessageEntry kOlderEditMessages[] = {
    {1, "Please enter a string whose length is less than [MAXLEN]."},
    {2, "Please eneter a string whose length is  [LEN]."},
    {3, "Please enter a number between [MIN] and [MAX]."},
    {CV_MESSAGE_DEFAULT, "Unexcept constraint error!"},
    {0, ""},
};

const CvEditRuleSet kOlderEditRules = {kOlderEditMessages, "Out of range", false, true};

const CvControlProfile kOlderControls = {&kOlderEditRules, false, AddOlderRowRule, OlderExpressionResult, true};

namespace {

CvSnmpControl* createOlderSession(const CvSessionTraits& traits)
{
    return new OlderSnmpSession(traits);
}

CvSessionTraits makeTraits()
{
    CvSessionTraits t;
    t.statusTexts = kOlderStatusTexts;
    // The same code as unexpectedStatus, so the status alone does not tell a malformed answer from
    // another failure.
    t.parseErrorStatus = kOlderUnexpected;
    t.unexpectedStatus = kOlderUnexpected;
    t.badReceiveStatus = kOlderBadReceive;
    t.closeWaitLimitMs = 0; // every request ends by answer, time-out or failure
    t.types = DisplayTypeSupport{false};
    t.statusLines = kOlderStatusLines;
    t.storeAnswerReportedAsRead = true;
    t.setOkText = kOlderSetOkText;
    t.sendsEmptyRequests = true;
    t.create = createOlderSession;
    t.reportDecodeFailure = ReportOlderDecodeFailure;
    t.controls = &kOlderControls;
    return t;
}

// Toward zero, then the low 32 bits.
uint32_t low32(double v)
{
    // NaN compares false with both limits below and would reach the integer cast, which is
    // undefined for it.
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    // The upper constant rounds to 2^63 as a double, hence >=. Within the limits -1.5 becomes -1
    // and then 4294967295, while 4294967297 becomes 1.
    if (v >= 9223372036854775807.0 || v <= -9223372036854775808.0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

} // namespace

const CvSessionTraits& OlderSessionTraits()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CvSessionTraits traits = makeTraits();
    return traits;
}

void OlderSnmpSession::IndexToValue(OidDescriptor& row, std::string& instance)
{
    // Only address rows differ from the base class. The numbers 10 0 0 1 5 give the address the
    // first four and leave 5 in the instance; 10 0 alone gives an address of two numbers and an
    // empty rest. An instance that does not parse, or holds no number, leaves row and instance as
    // they were.
    if (row.type != CV_TYPE_IPADDRESS) {
        CvSnmpControl::IndexToValue(row, instance);
        return;
    }
    // An address index takes the numbers present when fewer than four are left.
    CvNumList<uint32_t> numbers;
    if (!numbers.Parse(instance) || numbers.Count() == 0)
        return;
    const std::vector<uint32_t>& n = numbers.Items();
    const size_t k = std::min<size_t>(4, n.size());
    CvNumList<uint32_t> address, rest;
    for (size_t i = 0; i < n.size(); ++i)
        (i < k ? address : rest).Add(n[i]);
    if (row.value)
        *row.value = address.ToText();
    instance = rest.ToText();
}

std::string OlderDecodeStepText(SnmpDecodeStep step)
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
    // Steps without a text, such as a trap field or the varbind list's header, get the general box
    // only.
    default: return {};
    }
}

void ReportOlderDecodeFailure(SnmpDecodeStep step)
{
    const std::string text = OlderDecodeStepText(step);
    if (!text.empty())
        plat::messageBox(text);
    plat::messageBox(kOlderParseErrorText);
}

void AddOlderRowRule(CvEditConstraint& rules, const OidDescriptor& row, const std::vector<QWidget*>& editors,
                     int length, double minimum, double maximum, bool)
{
    // The library's rules with 32-bit ranges, no exact lengths and nothing for 64-bit rows.
    switch (row.type) {
    case CV_TYPE_INTEGER:
        // Wraps rather than clamps: a limit of 4294967295 becomes -1 here, and -1 becomes
        // 4294967295 for the unsigned types below.
        minimum = static_cast<int32_t>(low32(minimum));
        maximum = static_cast<int32_t>(low32(maximum));
        break;
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE:
        minimum = low32(minimum);
        maximum = low32(maximum);
        break;
    case CV_TYPE_INT64:
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: return;
    default: break;
    }
    // The caller's last argument is unnamed and ignored; false is passed in its place.
    AddLibraryRowRule(rules, row, editors, length, minimum, maximum, false);
}

bool OlderExpressionResult(const std::string& typeName, uint8_t displayType, bool writeSide, double value,
                           std::string& out)
{
    // 0 means the display type decides, which is how the write side works. On the read side a name
    // in either case or its number selects the form, so "UINT" and "2" agree; text that is neither
    // gives 0 through atoi.
    int selector = 0;
    if (!writeSide) {
        const std::string name = plat::lowerText(typeName);
        if (name == "int")
            selector = 1;
        else if (name == "uint")
            selector = 2;
        else if (name == "double")
            selector = 3;
        else
            selector = std::atoi(name.c_str());
    }
    const auto asSigned = [&] { return std::to_string(static_cast<int32_t>(low32(value))); };
    const auto asUnsigned = [&] { return std::to_string(low32(value)); };
    switch (displayType) {
    case CV_TYPE_INTEGER:
        // A value of -1 gives "-1" by default and "4294967295" with selector 2. Selector 3 skips
        // low32 and so keeps fractions.
        out = selector == 2 ? asUnsigned() : selector == 3 ? plat::FloatToStr(value) : asSigned();
        return true;
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE:
        out = selector == 1 ? asSigned() : selector == 3 ? plat::FloatToStr(value) : asUnsigned();
        return true;
    // The output text is left untouched.
    default: return false;
    }
}

} // namespace devlib
