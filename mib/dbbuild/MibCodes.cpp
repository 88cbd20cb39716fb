/*
 * Translates between the words of MIB modules and the numeric codes stored in the database, in
 * both directions, using plain comparisons and no state. Words without a code and codes without a
 * name give fixed fallback values instead of errors.
 */
#include "MibCodes.h"

namespace mibdb {

int AccessCode(std::string_view w)
{
    if (w == "not-accessible")
        return kAccessNotAccessible;
    if (w == "accessible-for-notify")
        return kAccessForNotify;
    if (w == "read-only")
        return kAccessReadOnly;
    if (w == "read-write")
        return kAccessReadWrite;
    if (w == "write-only")
        return kAccessWriteOnly;
    if (w == "read-create")
        return kAccessReadCreate;
    return kUnknownWord;
}

// These codes are for nodes and differ from those of textual conventions: "deprecated" is 3 here,
// but tcDeprecated is 1.
int StatusCode(std::string_view w)
{
    if (w == "mandatory")
        return kStatusMandatory;
    if (w == "optional")
        return kStatusOptional;
    if (w == "obsolete")
        return kStatusObsolete;
    if (w == "deprecated")
        return kStatusDeprecated;
    if (w == "current")
        return kStatusCurrent;
    return kUnknownWord;
}

// The same stored text means different things in the two numberings: "1" is "current" for a base
// module and "deprecated" for a compiled one, so the caller must pass the right flag.
std::string ConventionStatusText(const std::string& stored, bool baseModule)
{
    if (baseModule)
        return stored == std::to_string(kBaseConventionCurrent) ? "current" : "";
    if (stored == std::to_string(tcDeprecated))
        return "deprecated";
    if (stored == std::to_string(tcObsolete))
        return "obsolete";
    return "";
}

std::string TypeCodeName(int code)
{
    switch (code) {
    case synINTEGER: return "Integer";
    case synBitString: return "Bit String";
    case synOctetString: return "Octet String";
    case synNetworkAddress: return "Network Address";
    case synIpAddress: return "IP Address";
    case synCounter: return "Counter";
    case synGauge: return "Gauge";
    case synTimeTicks: return "TimeTicks";
    case synOpaque: return "Opaque";
    case synNsapAddress: return "NsapAddress";
    case synCounter64: return "Counter64";
    case synUInteger32: return "UInteger32";
    case synSequenceOf: return "Sequence Of";
    case synSequence: return "Sequence";
    // Object identifiers (3), BITS (13) and the node kinds from 16 upwards end here.
    default: return "0";
    }
}

} // namespace mibdb
