#pragma once
// What the MIB browser's SNMP windows share: the texts of a request its session refused and of a
// result that carries an error, the check of a value typed for a Set by its display type, the
// reset of descriptor rows, the instance suffix of a new table row built from its index columns,
// and the query window's rules for the browser's display types and access codes.
#include <devlib/core/OidDescriptor.h>
#include <mib/snmptools/query/QueryAgent.h>
#include <mib/snmptools/query/QueryTable.h>

#include <string>
#include <vector>

namespace maskell {

// The status text of a negative result of the session's SendRequest.
std::string SnmpSendErrorText(int code);
// The status text of a result's status; `flag` chooses the wording of status 2 (1: "No such
// OID", 0: "No such name").
std::string SnmpReplyErrorText(int status, int flag);
// The status text of a result that names the row whose value could not be taken and the type the
// agent answered (the session's message, after "ERROR!   Snmp reply : ").
std::string SnmpReplyValueText(const std::string& message);

// Checks `text` by display type and stores the text to send in `value` (dots taken out of MAC
// addresses and hexadecimal octets). On a failed check returns false, leaves `value` and gives the
// message to show.
bool ConvertValueBySyntax(std::string& value, const std::string& text, int displayType, std::string& message);

// Clears the first n rows: no texts or labels, type and access 0, every row selected.
void ClearVarbindTable(devlib::OidDescriptor* rows, int n);

// The instance suffix of a new row: "." and the part of each of the first `indexCount` rows, by
// their display types ("" for a column that cannot name an instance).
std::string AddIndexSuffix(const std::vector<snmpquery::QueryVar>& rows, int indexCount);

// The query window's rules for the browser's display types and access codes.
const snmpquery::QueryDialect& BrowserDialect();

} // namespace maskell
