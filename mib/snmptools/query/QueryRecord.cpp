/*
 * Builds the texts that tell the user which values are unknown or were left out of a Set, and
 * picks what a dialog field contributes to one. The list texts share NamedUnknowns, so reasons
 * read alike throughout.
 */
#include "QueryRecord.h"

namespace snmpquery {

std::string UnknownText(const QueryVar& v)
{
    return "(unknown: " + v.unknown + ")";
}

std::string NamedUnknowns(const std::vector<QueryVar>& vars)
{
    std::string out;
    for (const QueryVar& v : vars) {
        if (!out.empty())
            out += ", ";
        out += v.entry.name + " (" + v.unknown + ")";
    }
    return out;
}

std::string WithUnknownValues(const std::string& status, const std::vector<QueryVar>& unknown)
{
    return unknown.empty() ? status : status + "; unknown values: " + NamedUnknowns(unknown);
}

std::string NothingKnownText(const std::vector<QueryVar>& withheld)
{
    return "No value was read whole or entered for " + NamedUnknowns(withheld) + ": nothing was written!";
}

std::string WithWithheld(const std::string& status, const std::vector<QueryVar>& withheld)
{
    return withheld.empty() ? status : status + "; not written: " + NamedUnknowns(withheld);
}

QueryVar FieldValue(const QueryVar& record, const std::string& shown, const std::string& now)
{
    // Starting from a copy keeps the entry of the record. Only changed text replaces value and
    // origin and clears the unknown reason; typing the shown text again counts as unchanged.
    QueryVar v = record;
    if (now == shown)
        return v;
    v.value = now;
    v.origin = ValueOrigin::Typed;
    v.unknown.clear();
    return v;
}

} // namespace snmpquery
