#pragma once
// The codes of a MIB database's object tables: the node kinds of Mib_Syntax, the Access and Status
// codes, and the type each reading program gives a stored syntax. The compiler writes them; the
// tree window, the SNMP tools and the browser read them.
#include <string>
#include <string_view>

namespace mibdb {

// Mib_Syntax of a node with a syntax: the SMI type codes (the compiler's types carry the same).
enum SyntaxCode : int {
    synINTEGER = 0,
    synBitString = 1,
    synOctetString = 2,
    synObjectIdentifier = 3,
    synNetworkAddress = 4,
    synIpAddress = 5,
    synCounter = 6,
    synGauge = 7,
    synTimeTicks = 8,
    synOpaque = 9,
    synNsapAddress = 10,
    synCounter64 = 11,
    synUInteger32 = 12,
    synBITS = 13,
    synSequenceOf = 14,
    synSequence = 15
};

// Mib_Syntax codes beyond the type codes: nodes without a syntax of their own.
constexpr int kSyntaxNone = 16; // OBJECT IDENTIFIER assignments (subtrees)
constexpr int kSyntaxModuleIdentity = 17;
constexpr int kSyntaxObjectGroup = 18;
constexpr int kSyntaxNotificationGroup = 19;
constexpr int kSyntaxModuleCompliance = 20;
constexpr int kSyntaxNotification = 21;

// Access: the ACCESS or MAX-ACCESS word of an object.
constexpr int kAccessNotAccessible = 0;
constexpr int kAccessForNotify = 1;
constexpr int kAccessReadOnly = 2;
constexpr int kAccessReadWrite = 3;
constexpr int kAccessWriteOnly = 4;
constexpr int kAccessReadCreate = 5;

// Status: the STATUS word of a node.
constexpr int kStatusMandatory = 0;
constexpr int kStatusOptional = 1;
constexpr int kStatusObsolete = 2;
constexpr int kStatusDeprecated = 3;
constexpr int kStatusCurrent = 4;

// Status of a textual convention: a definition row's Status text. Rows the compiler writes hold
// the ConventionStatus codes; the base modules' rows hold codes of their own (1 current, 3 obsolete).
enum ConventionStatus : int { tcCurrent = 0, tcDeprecated = 1, tcObsolete = 2 };
constexpr int kBaseConventionCurrent = 1;
constexpr int kBaseConventionObsolete = 3;

// The Access or Status code stored for a word that names none.
constexpr int kUnknownWord = 999;

// The code of an ACCESS / MAX-ACCESS or STATUS word, compared exactly; kUnknownWord for another.
int AccessCode(std::string_view word);
int StatusCode(std::string_view word);
// The status line a definition row shows for its stored Status text: "current" for a base
// module's current row, "deprecated" and "obsolete" for the compiler's rows; "" (no line) for
// any other value, a compiled current row and a base obsolete row among them.
std::string ConventionStatusText(const std::string& stored, bool baseModule);
// The name of a type code in a SEQUENCE's element lines ("Octet String"); "0" for a code without one.
std::string TypeCodeName(int code);

// The value type a program gives each base syntax of a MIB node: one column of types per program,
// the grouping of the codes in one place. Refinements by the composed syntax (which OCTET STRINGs
// are text or MAC addresses) are the program's own and come before this.
struct SyntaxValueTypes {
    int integer = 0;
    int bitString = 0;
    int octetString = 0;
    int objectIdentifier = 0;
    int address = 0; // NetworkAddress, IpAddress, NsapAddress
    int counter = 0;
    int gauge = 0;
    int timeTicks = 0;
    int opaque = 0;
    int counter64 = 0;
    int unsigned32 = 0;
    int bits = 0;
};

// The type TYPES gives SYNTAX; 0 for a code without one (SEQUENCE, SEQUENCE OF, unknown codes).
constexpr int ValueTypeOf(int syntax, const SyntaxValueTypes& types)
{
    switch (syntax) {
    case synINTEGER: return types.integer;
    case synBitString: return types.bitString;
    case synOctetString: return types.octetString;
    case synObjectIdentifier: return types.objectIdentifier;
    case synNetworkAddress:
    case synIpAddress:
    case synNsapAddress: return types.address;
    case synCounter: return types.counter;
    case synGauge: return types.gauge;
    case synTimeTicks: return types.timeTicks;
    case synOpaque: return types.opaque;
    case synCounter64: return types.counter64;
    case synUInteger32: return types.unsigned32;
    case synBITS: return types.bits;
    default: return 0;
    }
}

} // namespace mibdb
