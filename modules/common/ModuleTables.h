#pragma once
// The descriptor tables of a module program as a list, so that the simulated switches can be
// checked against every object the program asks for.
#include <devlib/core/OidDescriptor.h>

namespace modules {

// How a table's objects are reached.
enum class TableReach {
    Scalar, // instance ".0"
    Exact,  // the OID text names the object itself
    Column, // a column with instances (a walk or an instance the program supplies)
};

struct ModuleTable {
    const char* name = nullptr;
    devlib::OidDescriptor* table = nullptr;
    TableReach reach = TableReach::Scalar;
};

} // namespace modules
