#pragma once
// The finished OID tree of a compile: the naming pass that gives every node the name under which
// it is stored, the measurement of the tree and the dotted forms of a node's object identifier.
#include "Compiler.h"

#include <string>

namespace mibc {

// SNMP carries at most this many sub-identifiers in an object identifier.
constexpr int kMaxOidLength = 128;
// The number of sub-identifiers of a node's OID (a placeholder outside the tree counts as one),
// counted no further than kMaxOidLength + 1.
int OidLength(const SmiNode* node);

// Refuses the compile when a node lies deeper than kMaxOidLength (a value that reached its depth
// only once a forward reference was resolved), then names the unnamed top-level arcs, marks shared names, gives every
// node its output name
// ("-" becomes "_", unnamed nodes "unnamed_N" from the compiler's program-wide counter) and
// numbers repeated output names foo, foo_2, foo_3 in postorder. Run once after a compile succeeded.
void AssignNodeNames(Compiler& c);
// The unnamed-node counter: 0 when the program starts, never reset, shared by every compiler
// object, so unnamed nodes of later compiles keep counting on.
uint32_t UnnamedNodeCounter();

struct TreeMeasure {
    size_t maxWidth = 0; // with step 1: the length of the longest dotted OID text
    size_t maxName = 0;  // the longest node name
};
TreeMeasure MeasureTree(Compiler& c, size_t step);

// The dotted OID of a node, from the first arc below the tree's root ("1.3.6.1").
std::string DottedOid(const SmiNode* node);
// The OID text up to, not including, its last "." ("" when it has none).
std::string ParentOidText(const std::string& oid);

} // namespace mibc
