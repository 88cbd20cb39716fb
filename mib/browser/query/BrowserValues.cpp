/*
 * Turns SNMP codes and typed values into the texts, checks and rules a query window works by. The
 * small functions in the unnamed namespace are reached through the table that BrowserDialect
 * returns, so the shared window calls them by pointer and needs no knowledge of this browser. A
 * typed value goes through ConvertValueBySyntax first. AddIndexSuffix then relies on the converted
 * form, in which MAC addresses have no dots, to build the instance part of a new row's OIDs. Apart
 * from the constant tables nothing is kept between calls.
 */
#include "BrowserValues.h"

#include <mib/browser/core/AddTableRows.h>
#include <mib/dbbuild/MibCodes.h>
#include <mib/snmptools/snmpreq/CvSNMPRequest.h>

namespace maskell {

using devlib::OidDescriptor;
using snmpquery::CodeText;
using snmpquery::CodeTextOf;

namespace {

// The codes -1 and -2 also occur in kReplyErrors with other meanings, so the two tables cannot be
// merged.
constexpr CodeText kSendErrors[] = {{-1, "SNMP send error : Insufficient memory"},
                                    {-2, "SNMP send error : Empty OID table"},
                                    {-3, "SNMP send error : Network error"},
                                    {-4, "SNMP send error : Too many table fields"}};

// Status 2 has no entry because its wording depends on a flag; SnmpReplyErrorText answers it
// before it looks here.
constexpr CodeText kReplyErrors[] = {{1, "ERROR!   Snmp reply : Packet too big"},
                                     {3, "ERROR!   Snmp reply : Bad value"},
                                     {4, "ERROR!   Snmp reply : Can't write read-only object"},
                                     {5, "ERROR!   Snmp reply : Gen error"},
                                     {6001, "ERROR!   Snmp reply : More variable bindings"},
                                     {6003, "ERROR!   Snmp reply : Time out"},
                                     {6006, "ERROR!   Snmp reply : Unexcept SNMP error"},
                                     {-1, "ERROR!   Snmp reply : Out of memory"},
                                     {-2, "ERROR!   Snmp reply : No OID in request"}};

// The Syntax cells of the browser's query window, by display type.
constexpr CodeText kSyntaxTexts[] = {
    {0, "Universal"},    {1, "Boolean"},     {2, "Integer"},          {3, "Bit String"}, {4, "Octet String"},
    {5, "Null"},         {6, "Object ID"},   {7, "Unsigned Integer"}, {16, "Sequence"},  {17, "Set"},
    {64, "IP Address"},  {65, "Counter"},    {66, "Gauge"},           {67, "TimeTicks"}, {68, "Opaque"},
    {69, "MAC Address"}, {70, "Binary Str"}, {128, "Context"},        {192, "Private"}};

// For octet strings the name of the composed type decides before the base syntax does, and the
// names must match exactly. A plain OCTET STRING counts as text only when its access is
// read-write; with another access, or under an unlisted name, it gets the general type for its
// syntax.
int TypeOf(int mibSyntax, const std::string& composed, int access)
{
    if (mibSyntax == mibdb::synOctetString) {
        if (composed == "DisplayString" || composed == "SnmpAdminString" || composed == "OwnerString")
            return devlib::CV_TYPE_OCTETS;
        if (composed == "PhysAddress" || composed == "MacAddress")
            return devlib::CV_TYPE_MAC;
        if (composed == "OCTET STRING" && access == mibdb::kAccessReadWrite)
            return devlib::CV_TYPE_OCTETS;
    }
    return BrowserTypeOf(mibSyntax);
}

// The argument has no influence: an index column from another table gets the index access code,
// which HiddenCheck and FixedField both accept.
std::uint32_t ForeignIndexAccess(bool)
{
    return devlib::CV_ACCESS_INDEX;
}

std::string SyntaxText(int type)
{
    return CodeTextOf(kSyntaxTexts, type, "");
}

std::string HintText(int type)
{
    // The null test has to come before the return, since building a std::string from a null
    // pointer is undefined.
    const char* name = DisplayTypeHintName(type);
    return name ? name : "Unkonwn DataType";
}

// Access codes are compared whole, not as bit masks, so a new writable code must be added here by
// name.
bool Writable(std::uint32_t access)
{
    return access == devlib::CV_ACCESS_WRITE || access == devlib::CV_ACCESS_READWRITE;
}

bool HiddenCheck(std::uint32_t access)
{
    return access == devlib::CV_ACCESS_INDEX || access == devlib::CV_ACCESS_READ;
}

bool FixedField(std::uint32_t access, bool)
{
    return HiddenCheck(access);
}

bool Convert(std::string& value, const std::string& text, int type, std::string& message)
{
    return ConvertValueBySyntax(value, text, type, message);
}

// Mirrors what AddIndexSuffix can write: a list field only for INTEGER, otherwise the types its
// switch handles. `other` becomes true only for an unsupported type in a typed field; a refused
// list field leaves it false.
bool IndexAccepted(int type, bool combo, bool& other)
{
    other = false;
    if (combo)
        return type == devlib::CV_TYPE_INTEGER;
    switch (type) {
    case devlib::CV_TYPE_INTEGER:
    case devlib::CV_TYPE_GAUGE:
    case devlib::CV_TYPE_TIMETICKS:
    case devlib::CV_TYPE_OCTETS:
    case devlib::CV_TYPE_IPADDRESS:
    case devlib::CV_TYPE_MAC: return true;
    default: other = true; return false;
    }
}

} // namespace

std::string SnmpSendErrorText(int code)
{
    return CodeTextOf(kSendErrors, code, "SNMP send error : Unexcept SNMP Error");
}

std::string SnmpReplyErrorText(int status, int flag)
{
    if (status == 2)
        return flag ? "ERROR!   Snmp reply : No such OID" : "ERROR!   Snmp reply : No such name";
    return CodeTextOf(kReplyErrors, status, "ERROR!   Snmp reply : Unexcept SNMP error");
}

std::string SnmpReplyValueText(const std::string& message)
{
    return "ERROR!   Snmp reply : " + message;
}

bool ConvertValueBySyntax(std::string& value, const std::string& text, int displayType, std::string& message)
{
    switch (displayType) {
    case devlib::CV_TYPE_OID:
        if (!cvsnmp::IsOidText(text)) {
            message = "Invalid [Object Identifier] format!";
            return false;
        }
        break;
    case devlib::CV_TYPE_IPADDRESS:
        if (!cvsnmp::IsIpAddressText(text)) {
            message = "Invalid [IP Address] format!";
            return false;
        }
        break;
    case devlib::CV_TYPE_MAC:
        if (!cvsnmp::IsMacAddressText(text)) {
            message = "Invalid [MAC Address] format!";
            return false;
        }
        // Taking the dots out turns 00.A0.C9.14.C8.29 into 00A0C914C829, the digit pairs that
        // AddIndexSuffix reads. This follows the check, so a refused text never reaches `value`.
        value = cvsnmp::ReplaceAll(text, ".", "");
        return true;
    case devlib::CV_TYPE_BINARY: value = cvsnmp::ReplaceAll(text, ".", ""); return true;
    default: break;
    }
    // OID and IP address texts that passed their check arrive here too and are stored as typed,
    // with `message` untouched.
    value = text;
    return true;
}

// A null `rows` or an `n` of zero or less does nothing. The pointers are only dropped, not freed,
// so ownership of the texts and labels has to be settled elsewhere.
void ClearVarbindTable(OidDescriptor* rows, int n)
{
    for (int i = 0; rows && i < n; ++i) {
        OidDescriptor& r = rows[i];
        r.oid = nullptr;
        r.name = nullptr;
        r.labels = nullptr;
        r.value = nullptr;
        r.type = 0;
        r.access = 0;
        r.selected = 1;
    }
}

std::string AddIndexSuffix(const std::vector<snmpquery::QueryVar>& rows, int indexCount)
{
    std::string suffix;
    for (int i = 0; i < indexCount && i < int(rows.size()); ++i) {
        const snmpquery::QueryVar& row = rows[std::size_t(i)];
        const std::string& text = row.value;
        suffix += ".";
        if (row.entry.options) {
            // A list field: the number of the chosen label, for an INTEGER only.
            if (row.entry.syntax == devlib::CV_TYPE_INTEGER)
                for (int k = 0; k < row.entry.options->count(); ++k)
                    if (row.entry.options->at(k).label == text) {
                        // An instance is made of numbers, so the label is swapped for its number;
                        // if two options share a label, the first one counts.
                        suffix += std::to_string(row.entry.options->at(k).number);
                        break;
                    }
            continue;
        }
        switch (row.entry.syntax) {
        case devlib::CV_TYPE_INTEGER:
        case devlib::CV_TYPE_GAUGE:
        case devlib::CV_TYPE_TIMETICKS:
        case devlib::CV_TYPE_IPADDRESS: suffix += text; break;
        case devlib::CV_TYPE_OCTETS: suffix += devlib::OctetsToIndexText(text); break;
        case devlib::CV_TYPE_MAC: {
            // Twelve hexadecimal digits (the check took the dots out): six numbers.
            std::string part;
            // Digits are read in pairs, so 00A0C914C829 becomes 0.160.201.20.200.41. A pair that
            // does not convert ends the loop and keeps the numbers before it.
            for (std::size_t at = 0; at + 2 <= text.size(); at += 2) {
                std::string decimal;
                if (!cvsnmp::HexByteToDecimal(text.substr(at, 2), decimal))
                    break;
                part += (part.empty() ? "" : ".") + decimal;
            }
            suffix += part;
            break;
        }
        default: break;
        }
    }
    return suffix;
}

const snmpquery::QueryDialect& BrowserDialect()
{
    // Entries are matched by position, and some neighbours in meaning share a signature
    // (SyntaxText and HintText, Writable and HiddenCheck), so swapping them would still compile.
    // Being static, the table is built once and the returned reference stays valid after the call.
    static const snmpquery::QueryDialect dialect{
        &TypeOf,       &BrowserAccessOf, &ForeignIndexAccess,    false,
        &SyntaxText,   &HintText,        devlib::CV_TYPE_BINARY, devlib::CV_TYPE_MAC,
        &Writable,     &FixedField,      &HiddenCheck,           &Convert,
        &IndexAccepted};
    return dialect;
}

} // namespace maskell
