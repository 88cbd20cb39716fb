/*
 * Lays the stored texts over start settings passed by value and returns the changed copy. Agent,
 * communities and version are set first. Without a user, or when the user cannot be read, it
 * returns there, and the remaining security and context settings stay as the caller gave them.
 */
#include "SnmpDefaults.h"

#include "CompilerSettings.h"

#include <plat/Rtl.h>

namespace appwindows {
namespace {

// An empty text counts as 0.
int Number(const std::string& text)
{
    return text.empty() ? 0 : plat::StrToInt(text);
}

} // namespace

cvsnmp::CvSNMPDefaults LoadSnmpDefaults(cvsnmp::CvSNMPDefaults d, const SnmpDefaultTexts& t)
{
    d.security.securityName = t.user;
    d.device.address = t.agent;
    d.device.port = 161;
    d.security.readCommunity = t.readCommunity;
    d.security.writeCommunity = t.writeCommunity;
    // The unset version is replaced before Number sees it: Number would turn an empty text into 0,
    // the row of SNMPv1.
    d.security.version =
        std::uint8_t(CodeOfRow(kVersionCodes, Number(t.version.empty() ? kVersionWhenUnset : t.version)));
    if (t.user.empty())
        return d;
    const std::optional<StoredUser> u = ReadUser(t.user);
    if (!u)
        return d;
    d.security.securityModel = snmppp::SNMP_SECURITY_MODEL_USM;
    d.security.authPassword = u->authPassword;
    d.security.privPassword = u->privPassword;
    d.scope.contextEngineId = u->contextEngineId;
    const int port = Number(u->port);
    // The range is checked on the int, before narrowing: 65537 would otherwise become port 1
    // instead of 161.
    d.device.port = static_cast<std::uint16_t>(u->port.empty() || port <= 0 || port > 65535 ? 161 : port);
    d.security.authProtocol = CodeOfRow(kAuthProtocolCodes, Number(u->authProtocol));
    d.security.privProtocol = CodeOfRow(kPrivProtocolCodes, Number(u->privProtocol));
    d.security.securityLevel = CodeOfRow(kSecurityLevelCodes, Number(u->securityLevel));
    d.scope.contextName = u->contextName;
    return d;
}

} // namespace appwindows
