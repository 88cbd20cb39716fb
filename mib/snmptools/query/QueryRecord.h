#pragma once
// The record the query window and its set dialogs keep of each value: where it came from (read
// whole, typed, or unknown with what the agent answered instead) and the texts that say so. Every
// Set the dialogs send is built from it: a field still showing what it was filled with carries the
// value read, never its text read back, and an unknown one nothing. No widgets.
#include "QueryAgent.h"

#include <string>
#include <vector>

namespace snmpquery {

// The text of a cell or field whose value is unknown: "(unknown: INTEGER answered)".
std::string UnknownText(const QueryVar& v);

// The unknown variables named with their reasons: "entPhysicalDescr (INTEGER answered),
// entPhysicalAlias (not read)".
std::string NamedUnknowns(const std::vector<QueryVar>& vars);

// A query's status followed by the objects whose values the agent answered in a form they cannot
// be shown in ("Query OK; unknown values: ..."); the status alone when there are none.
std::string WithUnknownValues(const std::string& status, const std::vector<QueryVar>& unknown);

// The refusal of a Set none of whose fields holds a value read whole or typed.
std::string NothingKnownText(const std::vector<QueryVar>& withheld);

// A Set's reply text followed by the fields it left out ("Set OK; not written: ...").
std::string WithWithheld(const std::string& status, const std::vector<QueryVar>& withheld);

// What a set dialog's field gives its Set. A field whose text `now` is still `shown`, the text it
// was filled with from `record`, carries the record (a value read whole, or an unknown one that
// is not sent); a changed field the text typed (origin Typed, still to be checked by its type).
QueryVar FieldValue(const QueryVar& record, const std::string& shown, const std::string& now);

} // namespace snmpquery
