#pragma once
// The session traits of the access point utility: the status texts of its requests and the
// status-line templates of its controls come from SnmpMessageTable, so snmp_err.txt replaces them.
#include <devlib/core/CvSnmpControl.h>

namespace skylane {

// Status texts (entries 0-30) and status-line templates (entries 31-34) as the table holds them
// now; every status the mapping doesn't name gets entry 30. The traits point into storage that
// the next call replaces.
devlib::CvSessionTraits SessionTraits();

// The message of a status for a request over `table` whose failing row is `row`.
std::string StatusText(int32_t status, int32_t row, const devlib::OidDescriptor* table);

} // namespace skylane
