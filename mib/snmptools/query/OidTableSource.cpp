/*
 * Prints a query table as C++ declarations, built up line by line in one string. Option tables
 * come first and the variable array after them, because its rows take the addresses of the option
 * lists and C++ needs those names declared earlier. The two helpers turn the numeric syntax and
 * access values of an entry into the constant names used in its row.
 */
#include "OidTableSource.h"

namespace snmpquery {

std::string SyntaxTypeName(int syntax)
{
    switch (syntax) {
    case 1: return "CV_SNMP_BOOLEAN";
    case 2: return "CV_SNMP_INTEGER";
    case 4: return "CV_SNMP_OCTET_STR";
    case 5: return "CV_SNMP_NULL";
    case 6: return "CV_SNMP_OBJECT_ID";
    case 64: return "CV_SNMP_IPADDRESS";
    case 65: return "CV_SNMP_COUNTER";
    case 66: return "CV_SNMP_GAUGE";
    case 67: return "CV_SNMP_TIMETICKS";
    case 68: return "CV_SNMP_OPAQUE";
    case 69: return "CV_SNMP_NSAPADDR";
    case 70: return "CV_SNMP_COUNTER64";
    case 71: return "CV_SNMP_UINTEGER";
    case 72: return "CV_SNMP_DOUBLE";
    case 73: return "CV_SNMP_MACADDRESS";
    case 74: return "CV_SNMP_DATETIME";
    case 75: return "CV_SNMP_DISPLAY_STR";
    case 193: return "CV_SNMP_P_BOOL8";
    case 194: return "CV_SNMP_P_INT8";
    case 195: return "CV_SNMP_P_UINT8";
    case 196: return "CV_SNMP_P_BOOL16";
    case 197: return "CV_SNMP_P_INT16";
    case 198: return "CV_SNMP_P_UINT16";
    default: return "CV_SNMP_BIT_STR";
    }
}

// Picks one base name and then appends the extra flags. The order of the tests matters:
// CV_SNMP_NOTACCESS hides the read and write flags, and the pair of both is tested before either
// alone, or a read-write variable would print as read-only. Read-only with the last-key flag gives
// "CV_SNMP_READONLY|CV_SNMP_LASTKEY".
std::string AccessFlagNames(std::uint32_t a)
{
    std::string out = (a & CV_SNMP_NOTACCESS)                             ? "CV_SNMP_NOTACCESS"
                      : (a & CV_SNMP_READONLY) && (a & CV_SNMP_WRITEONLY) ? "CV_SNMP_READWRITE"
                      : (a & CV_SNMP_READONLY)                            ? "CV_SNMP_READONLY"
                      : (a & CV_SNMP_WRITEONLY)                           ? "CV_SNMP_WRITEONLY"
                      : (a & CV_SNMP_DERIVED)                             ? "CV_SNMP_DERIVED"
                                                                          : "";
    if (a & CV_SNMP_HIDDEN)
        out += "|CV_SNMP_HIDDEN";
    if (a & CV_SNMP_INVALID)
        out += "|CV_SNMP_INVALID";
    if (a & CV_SNMP_LASTKEY)
        out += "|CV_SNMP_LASTKEY";
    return out;
}

std::string OidTableSource(const std::string& node, const QueryTable& table)
{
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    // Option lists hold numbers: every table is numeric, whatever its first value.
    for (const QueryEntry& e : table.entries) {
        if (!e.options)
            continue;
        // The node name in front keeps lists of different nodes apart when their texts go into one
        // program: node "tcp" and entry "State" give "tcpState_OptionList". The variable row below
        // builds the same name again, so both must change together.
        const std::string name = node + e.name;
        line("CvOption " + name + "_Option[]={");
        // A table holds at most 40 entries: the first 39 named numbers, then the closing one.
        for (int i = 0; i < e.options->count() && i < kMaxOptionEntries - 1; ++i)
            line("{ " + std::to_string(e.options->at(i).number) + ",\"" + e.options->at(i).label + "\"},");
        line("{ 0,NULL},");
        line("};");
        line("CvOptionList " + name + "_OptionList(" + name + "_Option,CV_NUM_VALUE_OPTION);");
    }
    line("CvSNMPVar " + node + "_Table[]={");
    for (const QueryEntry& e : table.entries) {
        // An entry without an OID ends the rows, just as the {NULL} row ends the printed array.
        if (e.oid.empty())
            break;
        std::string row =
            "{\"" + e.oid + "\",\"" + e.name + "\"," + SyntaxTypeName(e.syntax) + "," + AccessFlagNames(e.access);
        // Only enumerated entries get a fifth initializer; for the others it is left out, as in
        // {"1.3.6","x",CV_SNMP_INTEGER,CV_SNMP_READONLY},
        row += e.options ? ",&" + node + e.name + "_OptionList}," : "},";
        line(row);
    }
    line("{NULL}");
    line("};");
    return out;
}

} // namespace snmpquery
