#pragma once
// The SNMPv3 user of a manager (ManagerInfoTab: SnmpUserName, ContextName, AuthPassword,
// PrivPassword, AuthProtocol, PrivProtocol). The two passwords are stored sealed under the user's
// own key (plat::SecretBox), never in the clear; they are read back only by the programs of the
// user who stored them, and never logged or shown.
#include <plat/SecretBox.h>
#include <plat/db/Database.h>

#include <optional>
#include <string>

namespace netmgr {

struct ManagerSnmpUser {
    std::string UserName;
    std::string ContextName;
    std::string AuthPassword;
    std::string PrivPassword;
    std::string AuthProtocol;
    std::string PrivProtocol;
};

// Stores the user in the manager's row; false when no row has that ManagerID. Throws
// std::runtime_error when the key file cannot be read or made (nothing is written then).
bool SetManagerSnmpUser(plat::db::Database& db, int managerID, const ManagerSnmpUser& user,
                        const plat::SecretBox& box = plat::SecretBox());
// The user of the manager's row; nothing when no row has that ManagerID. Throws
// std::runtime_error, naming the manager and the column (never the value), when a stored password
// does not open with this user's key.
std::optional<ManagerSnmpUser> ReadManagerSnmpUser(plat::db::Database& db, int managerID,
                                                   const plat::SecretBox& box = plat::SecretBox());

} // namespace netmgr
