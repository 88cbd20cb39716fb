#pragma once
// Whole-module checks, run when a module's END has been read: forward references, SEQUENCE types
// against their tables and rows, INDEX and AUGMENTS clauses, groups, traps and notifications,
// imports, exports and unreferenced types. An error ends the compile at the first finding; a
// warning is listed and the checks go on.
#include "Compiler.h"

namespace mibc {

// Runs the checks, in their fixed order, on the compiler's current module.
void RunModuleChecks(Compiler& c);
// Makes every module of the compiler's later compiles go through RunModuleChecks.
void EnableModuleChecks(Compiler& c);

// The single checks, in the order RunModuleChecks calls them.
void CheckForwardRefs(Compiler& c);
void CheckSequenceTypes(Compiler& c);
void CheckIndexClauses(Compiler& c);
void CheckObjectGroups(Compiler& c);
void CheckTraps(Compiler& c);
void CheckNotificationGroups(Compiler& c);
void CheckImportsUsed(Compiler& c);
void CheckExports(Compiler& c);
void CheckTypesReferenced(Compiler& c);

// Compares the type of a SEQUENCE element with the SYNTAX of its column object.
void CompareColumnSyntax(Compiler& c, SmiType* sequence, const SmiSequenceItem& element, SmiNode* column);

// True when the node's parent is snmpModules.1.1.5 (the standard traps of SNMPv2-MIB).
bool IsStandardTrapParent(Compiler& c, SmiNode* node);

} // namespace mibc
