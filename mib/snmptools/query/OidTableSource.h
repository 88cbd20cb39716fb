#pragma once
// The source text of a MIB node's variable table in the form of the request layer's static tables:
// one option table (CvOption array and CvOptionList) per enumerated object and one CvSNMPVar
// array, for a program that uses the request layer to take over as it stands.
#include "QueryTable.h"

#include <string>

namespace snmpquery {

// The type code's constant ("CV_SNMP_BIT_STR" for codes without one of their own).
std::string SyntaxTypeName(int syntax);
// The access flags' constants joined by "|".
std::string AccessFlagNames(std::uint32_t access);
// The lines of the text, each ended by a line break.
std::string OidTableSource(const std::string& node, const QueryTable& table);

} // namespace snmpquery
