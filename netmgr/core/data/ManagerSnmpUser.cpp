/*
 * Keeps the SNMPv3 user of one manager in the columns of its ManagerInfoTab row. Writing passes
 * both passwords through Seal before the update; reading passes both columns through Open, so the
 * two functions need a box that holds the same key. An empty password goes round the box in both
 * directions, which makes an empty column mean that no password is set.
 */
#include "ManagerSnmpUser.h"

#include <plat/db/Dataset.h>

#include <fmt/format.h>

#include <stdexcept>

namespace netmgr {

namespace {

std::string Seal(const plat::SecretBox& box, const std::string& password)
{
    // Open takes an empty column for no password, so the empty text has to be stored as it is.
    return password.empty() ? std::string() : box.seal(password);
}

std::string Open(const plat::SecretBox& box, const std::string& stored, int managerID, const char* column)
{
    if (stored.empty())
        return {};
    auto plain = box.open(stored);
    if (!plain)
        throw std::runtime_error(fmt::format("The SNMPv3 password in ManagerInfoTab.{} of manager {} cannot be read "
                                             "with this user's key ({})",
                                             column, managerID, box.keyFile()));
    return *plain;
}

} // namespace

bool SetManagerSnmpUser(plat::db::Database& db, int managerID, const ManagerSnmpUser& user, const plat::SecretBox& box)
{
    // Both passwords are sealed before the statement runs: if the second one throws, the first has
    // not reached the row either.
    const std::string auth = Seal(box, user.AuthPassword);
    const std::string priv = Seal(box, user.PrivPassword);
    return db.execute("update ManagerInfoTab set SnmpUserName=:User, ContextName=:Context, AuthPassword=:Auth, "
                      "PrivPassword=:Priv, AuthProtocol=:AuthProtocol, PrivProtocol=:PrivProtocol "
                      "where ManagerID=:Id",
                      {{"User", user.UserName},
                       {"Context", user.ContextName},
                       {"Auth", auth},
                       {"Priv", priv},
                       {"AuthProtocol", user.AuthProtocol},
                       {"PrivProtocol", user.PrivProtocol},
                       {"Id", managerID}}) > 0;
}

std::optional<ManagerSnmpUser> ReadManagerSnmpUser(plat::db::Database& db, int managerID, const plat::SecretBox& box)
{
    // A missing row gives nothing, while a row with empty columns gives a user with empty fields;
    // the caller has to tell the two apart.
    plat::db::Query q(db);
    q.setSql("select SnmpUserName, ContextName, AuthPassword, PrivPassword, AuthProtocol, PrivProtocol "
             "from ManagerInfoTab where ManagerID=:Id");
    q.paramByName("Id").setAsInteger(managerID);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    ManagerSnmpUser user;
    user.UserName = q.fieldByName("SnmpUserName").asString();
    user.ContextName = q.fieldByName("ContextName").asString();
    // One password that does not open ends the whole read with the exception, so no half-filled
    // user is returned.
    user.AuthPassword = Open(box, q.fieldByName("AuthPassword").asString(), managerID, "AuthPassword");
    user.PrivPassword = Open(box, q.fieldByName("PrivPassword").asString(), managerID, "PrivPassword");
    user.AuthProtocol = q.fieldByName("AuthProtocol").asString();
    user.PrivProtocol = q.fieldByName("PrivProtocol").asString();
    return user;
}

} // namespace netmgr
