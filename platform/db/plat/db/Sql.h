#pragma once
// The suite's SQL dialect (the Access/Jet forms that the programs' statements use), translated to
// SQLite in this one place:
//   [name] and [name ]             a quoted table or field name (blanks inside the brackets dropped;
//                                  the name must pass quoteIdentifier)
//   Delete * From t                DELETE FROM t
//   StrComp(a, b, 0)               exact comparison (-1, 0, 1); StrComp(a, b, 1) ignores case
//   CREATE [UNIQUE] INDEX ... WITH PRIMARY
//                                  the index (WITH PRIMARY dropped); index text compares without
//                                  regard to case
//   :Name                          a named parameter, bound, never pasted
//   SELECT ... FROM one table      without ORDER BY: rows in the order they were stored
// One statement per text: a second statement after ';' is refused.
#include <string>
#include <vector>

namespace plat::db {

struct TranslatedSql {
    std::string text;                // SQLite text; parameters as ?1, ?2 ...
    std::vector<std::string> params; // the parameter name of ?1, ?2 ... (as written)
};

// Throws DbError for a bracketed name that is not a valid identifier, an unterminated string
// or bracket, or a second statement.
TranslatedSql translateSql(const std::string& sql);

} // namespace plat::db
