/*
 * Supplies built-in rows for the SNMP base modules and turns their convention texts into stored
 * form. The anonymous namespace holds constant arrays of modules, OID nodes and textual
 * conventions; the named tables tie the node and convention arrays to module names, while the
 * module rows are reached through a function returning a span. Long descriptions come from the
 * texts namespace with '\n' line breaks. One storedDescription overload splits a row's text into
 * lines and passes them to the other, which adds the CRLF endings and the indentation.
 */
#include "BaseModules.h"

#include "BaseModuleTexts.h"
#include "MibCodes.h"

#include <vector>

namespace mibdb {
namespace {

// The last field lists imports as comma-separated symbols, then '|' and their module, with ';'
// between groups: "TimeTicks|SNMPv2-SMI;" is one symbol from one module.
constexpr MetaBaseRow kMetaBaseRows[] = {
    {"RFC1155-SMI", "0", "", "RFC1155.SMI", 0, ""},
    {"RFC-1212", "None", "", "RFC1212.SMI", 0, ""},
    {"RFC-1215", "None", "", "RFC1215.MIB", 0, ""},
    {"SNMPv2-CONF", "None", "", "SNMPv2-CONF.MIB", 1,
     "MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE,TimeTicks,Counter32,snmpModules,mib-2|SNMPv2-SMI;"
     "DisplayString,TestAndIncr,TimeStamp|SNMPv2-TC;"
     "MODULE-COMPLIANCE,OBJECT-GROUP,NOTIFICATION-GROUP|SNMPv2-CONF;"},
    {"SNMPv2-SMI", "0", "", "SNMPv2-SMI.MIB", 1, ""},
    {"SNMPv2-TC", "None", "SNMPv2-SMI", "SNMPv2-TC.MIB", 1, "TimeTicks|SNMPv2-SMI;"},
    {"SNMPv2-TM", "1.3.6.1.6.1.1", "SNMPv2-SMI;SNMPv2-TC", "SNMPv2-SMI.MIB", 1,
     "OBJECT-IDENTITY,snmpDomains,snmpProxys|SNMPv2-SMI;TEXTUAL-CONVENTION|SNMPv2-TC"},
};

// Each row gives name, OID and parent OID, the parent being the OID without its last number:
// enterprises 1.3.6.1.4.1 sits under 1.3.6.1.4. Roots carry the text "NULL", not a null pointer.
// Parents are listed before their children.
const BaseObjectRow rfc1155Smi[] = {
    {"ccitt", "0", "NULL"},
    {"iso", "1", "NULL"},
    {"org", "1.3", "1"},
    {"dod", "1.3.6", "1.3"},
    {"internet", "1.3.6.1", "1.3.6"},
    {"directory", "1.3.6.1.1", "1.3.6.1"},
    {"mgmt", "1.3.6.1.2", "1.3.6.1"},
    {"experimental", "1.3.6.1.3", "1.3.6.1"},
    {"private", "1.3.6.1.4", "1.3.6.1"},
    {"enterprises", "1.3.6.1.4.1", "1.3.6.1.4"},
    {"zeroDotZero", "0.0", "0"},
};

// Repeats every rfc1155Smi node, so a change to a shared node has to be made in both arrays.
const BaseObjectRow snmpv2Smi[] = {
    {"ccitt", "0", "NULL"},
    {"iso", "1", "NULL"},
    {"org", "1.3", "1"},
    {"dod", "1.3.6", "1.3"},
    {"internet", "1.3.6.1", "1.3.6"},
    {"directory", "1.3.6.1.1", "1.3.6.1"},
    {"mgmt", "1.3.6.1.2", "1.3.6.1"},
    {"experimental", "1.3.6.1.3", "1.3.6.1"},
    {"private", "1.3.6.1.4", "1.3.6.1"},
    {"enterprises", "1.3.6.1.4.1", "1.3.6.1.4"},
    {"mib-2", "1.3.6.1.2.1", "1.3.6.1.2"},
    {"transmission", "1.3.6.1.2.1.10", "1.3.6.1.2.1"},
    {"security", "1.3.6.1.5", "1.3.6.1"},
    {"snmpV2", "1.3.6.1.6", "1.3.6.1"},
    {"snmpDomains", "1.3.6.1.6.1", "1.3.6.1.6"},
    {"snmpProxys", "1.3.6.1.6.2", "1.3.6.1.6"},
    {"snmpModules", "1.3.6.1.6.3", "1.3.6.1.6"},
    {"zeroDotZero", "0.0", "0"},
};

// Carries its own chain from iso downwards, so each parent OID is found within this array.
const BaseObjectRow snmpv2Tm[] = {
    {"iso", "1", "NULL"},
    {"org", "1.3", "1"},
    {"dod", "1.3.6", "1.3"},
    {"internet", "1.3.6.1", "1.3.6"},
    {"snmpV2", "1.3.6.1.6", "1.3.6.1"},
    {"snmpDomains", "1.3.6.1.6.1", "1.3.6.1.6"},
    {"snmpUDPDomain", "1.3.6.1.6.1.1", "1.3.6.1.6.1"},
    {"snmpCLNSDomain", "1.3.6.1.6.1.2", "1.3.6.1.6.1"},
    {"snmpCONSDomain", "1.3.6.1.6.1.3", "1.3.6.1.6.1"},
    {"snmpDDPDomain", "1.3.6.1.6.1.4", "1.3.6.1.6.1"},
    {"snmpIPXDomain", "1.3.6.1.6.1.5", "1.3.6.1.6.1"},
    {"snmpProxys", "1.3.6.1.6.2", "1.3.6.1.6"},
    {"rfc1157Proxy", "1.3.6.1.6.2.1", "1.3.6.1.6.2", 4,
     "The transport domain form SNMPv2 over UDP. The corresponding transport address if of type "
     "SnmpUDPAddress."},
    {"rfc1157Domain", "1.3.6.1.6.2.1.1", "1.3.6.1.6.2.1"},
};

using F = DescriptionForm;
constexpr int kCurrent = kBaseConventionCurrent;
// Used for InstancePointer alone, whose text names VariablePointer and RowPointer as its
// replacements.
constexpr int kObsolete = kBaseConventionObsolete;

// Sizes and enumerations are text with ';' between alternatives. They must agree with the display
// hint beside them: for DateAndTime the hint's first part takes 2+1+1+1+1+1+1 = 8 octets and the
// optional zone 3 more, hence "8;11;".
const BaseConventionRow snmpv2Tc[] = {
    {"AutonomousType", 3, 3, 3, kCurrent, "", "", F::Lines, texts::kAutonomousType},
    {"DateAndTime", 2, 2, 2, kCurrent, "8;11;", "2d-1d-1d,1d:1d:1d.1d,1a1d:1d", F::OneLine,
     "A date-time specification."},
    {"DisplayString", 2, 2, 2, kCurrent, "0..255", "255a", F::Lines, texts::kDisplayString},
    {"InstancePointer", 3, 3, 3, kObsolete, "", "", F::Lines, texts::kInstancePointer},
    {"MacAddress", 2, 2, 2, kCurrent, "6;", "1x:", F::Lines, texts::kMacAddress},
    {"PhysAddress", 2, 2, 2, kCurrent, "", "1x", F::OneLine, "Represents media- or physical-level addresses."},
    {"RowPointer", 3, 3, 3, kCurrent, "", "", F::Lines, texts::kRowPointer},
    {"RowStatus", 12, 0, 0, kCurrent,
     " active(1);notInService(2);notReady(3); createAndGo(4);createAndWait(5);destroy(6);", "", F::Lines,
     texts::kRowStatus},
    {"StorageType", 12, 0, 0, kCurrent, "other(1);volatile(2);nonVolatile(3);permanent(4);readOnly(5);", "", F::Lines,
     texts::kStorageType},
    {"TAddress", 2, 2, 2, kCurrent, "1..255;", "", F::Lines, texts::kTAddress},
    {"TDomain", 3, 3, 3, kCurrent, "", "", F::Lines, texts::kTDomain},
    {"TestAndIncr", 12, 0, 0, kCurrent, "0..2147483647;", "", F::Lines, texts::kTestAndIncr},
    {"TimeInterval", 12, 0, 0, kCurrent, "0..2147483647;", "", F::OneLine,
     "A period of time, measured in units of 0.01 second"},
    {"TimeStamp", 8, 8, 8, kCurrent, "", "", F::Lines, texts::kTimeStamp},
    {"TruthValue", 12, 0, 0, kCurrent, "", "", F::OneLine, "Represents a boolean value."},
    {"VariablePointer", 3, 3, 3, kCurrent, "", "", F::Lines, texts::kVariablePointer},
};

// The sizes follow from the address layouts. NBP has three length octets plus three strings of up
// to 32, so 3..99; OSI has one length octet, alone or with 3 to 20 NSAP octets and up to 64 of
// TSEL, so 1 or 4..85.
const BaseConventionRow snmpv2TmTc[] = {
    {"SnmpIPXAddress", 2, 2, 2, kCurrent, "12;", "4x.1x:1x:1x:1x:1x:1x.2d", F::Lines, "", 4},
    {"SnmpNBPAddress", 2, 2, 2, kCurrent, "3..99;", "4x.1x:1x:1x:1x:1x:1x.2d", F::Lines, texts::kSnmpNBPAddress},
    {"SnmpOSIAddress", 2, 2, 2, kCurrent, "1;4..85;", "*1x:/1x:", F::Lines, texts::kSnmpOSIAddress, 1},
    {"SnmpUDPAddress", 2, 2, 2, kCurrent, "6;", "1d.1d.1d.1d/2d", F::Lines, texts::kSnmpUDPAddress},
};

} // namespace

const BaseObjectTable kRfc1155SmiObjects{"RFC1155-SMI", "RFC1155-SMI", rfc1155Smi};
const BaseObjectTable kSnmpv2SmiObjects{"SNMPv2-SMI", "SNMPv2-SMI", snmpv2Smi};
const BaseObjectTable kSnmpv2TmObjects{"SNMPv2-TM", "SNMPv2-TM", snmpv2Tm};
const BaseDefinitionTable kSnmpv2TcDefinitions{"SNMPv2-TC_Trap", "SNMPv2-TC", snmpv2Tc};
const BaseDefinitionTable kSnmpv2TmDefinitions{"SNMPv2-TM_Trap", "SNMPv2-TM", snmpv2TmTc};

std::span<const MetaBaseRow> baseMetaBaseRows()
{
    // The span doesn't own the rows, but stays valid because the array has static storage.
    return kMetaBaseRows;
}

// Lines must come without terminators. The first is written bare and later ones get a space and a
// tab, so "a", "b" becomes "a\r\n \tb\r\n"; no lines give an empty string.
std::string storedDescription(std::span<const std::string> lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i == 0)
            out += line;
        else
            out += " \t" + line;
        out += "\r\n";
    }
    return out;
}

std::string storedDescription(const BaseConventionRow& row)
{
    switch (row.form) {
    // Returned as it is, without the CRLF that the Lines form puts after even a single line.
    case DescriptionForm::OneLine: return row.description;
    case DescriptionForm::Lines: {
        std::vector<std::string> lines;
        std::string_view text(row.description);
        size_t start = 0;
        // The text never changes in the loop, so this test only keeps an empty text from producing
        // one blank line; the exit is the break.
        while (!text.empty()) {
            size_t nl = text.find('\n', start);
            lines.emplace_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
            if (nl == std::string_view::npos)
                break;
            // If the text ends in '\n', as kRowStatus does, start now equals its size. substr
            // still accepts that and yields a final empty line, stored as " \t\r\n".
            start = nl + 1;
        }
        std::string out = storedDescription(lines);
        // These extra endings are bare CRLFs, unlike blank lines inside the text, which get the
        // space and tab.
        for (int i = 0; i < row.emptyLines; ++i)
            out += "\r\n";
        return out;
    }
    }
    return {};
}

} // namespace mibdb
