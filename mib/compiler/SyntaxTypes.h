#pragma once

#include "SmiModel.h"

namespace mibc {

// Mib_Syntax codes of the MIB database beyond the type codes (synINTEGER .. synSequence): nodes
// without a syntax of their own.
constexpr int kSyntaxNone = 16; // OBJECT IDENTIFIER assignments (subtrees)
constexpr int kSyntaxModuleIdentity = 17;
constexpr int kSyntaxObjectGroup = 18;
constexpr int kSyntaxNotificationGroup = 19;
constexpr int kSyntaxModuleCompliance = 20;
constexpr int kSyntaxNotification = 21;

// The value type a program gives each base syntax (TypeCode) of a MIB node: one column of types
// per program, the grouping of the codes in one place. Refinements by the composed syntax (which
// OCTET STRINGs are text or MAC addresses) are the program's own and come before this.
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

} // namespace mibc
