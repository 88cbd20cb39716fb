#pragma once
// Login passwords of the managers (ManagerInfoTab.PassWord) are kept as salted hashes, never as
// typed: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#include <plat/db/Database.h>

#include <string>

namespace netmgr {

inline constexpr int kManagerPasswordIterations = 100000;

// A new salted hash of the password (a fresh random salt on every call). The iteration count is
// kept in the hash, so hashes made with another count still verify.
std::string HashManagerPassword(const std::string& password, int iterations = kManagerPasswordIterations);
// True when the password gives the stored hash. Anything that is not a hash of this form
// (an empty column, text typed in the clear) never matches.
bool VerifyManagerPassword(const std::string& password, const std::string& stored);

// Stores the hash of a new password in the manager's row; false when no row has that ManagerID.
bool SetManagerPassword(plat::db::Database& db, int managerID, const std::string& password);
// True when the manager's row exists and its stored hash matches the password.
bool CheckManagerPassword(plat::db::Database& db, int managerID, const std::string& password);

} // namespace netmgr
