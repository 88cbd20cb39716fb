/*
 * Fills the request layer's global defaults from stored texts, first from the agent texts, then
 * from the named user's record if one is found.
 */
#include "SnmpDefaults.h"

#include "CompilerSettings.h"

#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <plat/Rtl.h>

namespace kelvrin {
namespace {

// An empty text counts as 0.
int Number(const std::string& text)
{
    return text.empty() ? 0 : plat::StrToInt(text);
}

} // namespace

void LoadSnmpDefaults(const SnmpDefaultTexts& t)
{
    CvSNMPDefaultSecurity.securityName = t.user;
    CvSNMPDefaultDevice.address = t.agent;
    CvSNMPDefaultDevice.port = 161;
    CvSNMPDefaultSecurity.readCommunity = t.readCommunity;
    CvSNMPDefaultSecurity.writeCommunity = t.writeCommunity;
    const int version = Number(t.version);
    CvSNMPDefaultSecurity.version = version == 0 ? 0 : version == 1 ? 1 : 3;
    // Without a user, or with one that has no stored record, the remaining security and scope
    // defaults keep their previous values.
    if (t.user.empty())
        return;
    const std::optional<StoredUser> u = ReadUser(t.user);
    if (!u)
        return;
    CvSNMPDefaultSecurity.securityModel = 3;
    CvSNMPDefaultSecurity.authPassword = u->authPassword;
    CvSNMPDefaultSecurity.privPassword = u->privPassword;
    CvSNMPDefaultScope.contextEngineId = u->contextEngineId;
    const int port = Number(u->port);
    // Zero, negative and too large ports also fall back to 161, so the cast cannot wrap: "70000"
    // gives 161, not 4464.
    CvSNMPDefaultDevice.port = static_cast<std::uint16_t>(u->port.empty() || port <= 0 || port > 65535 ? 161 : port);
    const int auth = Number(u->authProtocol);
    CvSNMPDefaultSecurity.authProtocol = auth == 0 ? 1 : auth == 1 ? 2 : 3;
    const int priv = Number(u->privProtocol);
    // Stored 0 and 1 become 1 and 2, but any other number becomes 9, not 3 as for authentication.
    CvSNMPDefaultSecurity.privProtocol = priv == 0 ? 1 : priv == 1 ? 2 : 9;
    const int level = Number(u->securityLevel);
    CvSNMPDefaultSecurity.securityLevel = level == 0 ? 1 : level == 1 ? 2 : 3;
    CvSNMPDefaultScope.contextName = u->contextName;
}

} // namespace kelvrin
