#pragma once
// Errors of the data layer.
//
// Every failure of the data layer is reported by throwing DbError: a database file that is missing
// or is not a database, an SQL statement the engine refuses, a key violation, a field name that a
// table does not have, an invalid identifier, a value that does not convert. The message is meant
// to be shown to the user as it stands ("Cannot open database file: /x/NodeInfoDB.mdb ...").
// Nothing in the layer reports failure through a return value, except the look-ups that say so
// (locate, tableExists, aliasPath).
#include <stdexcept>
#include <string>

namespace plat::db {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace plat::db
