#pragma once
// The settings every SNMP window of the compiler starts from: the request layer's start settings
// with the main window's stored agent texts and the current SNMPv3 user laid over them, and the
// codes the rows of the "SNMP Configuration" dialog's lists stand for.
#include <mib/snmptools/snmpreq/CvSNMPSession.h>

#include <string>

namespace appwindows {

struct SnmpDefaultTexts {
    std::string agent; // the accepted agent address
    std::string readCommunity;
    std::string writeCommunity;
    std::string version; // "0" SNMPv1, "1" SNMPv2c, any other number SNMPv3 ("" too)
    std::string user;    // the current SNMPv3 user ("" for none)
};

// The dialog's lists (and a stored user's values) hold row indexes; these are the request layer's
// codes of the rows, in list order. A row below or past a list stands for its last code.
inline constexpr int kVersionCodes[] = {snmppp::version1, snmppp::version2c, snmppp::version3};
inline constexpr int kSecurityLevelCodes[] = {snmppp::SNMP_SECURITY_LEVEL_NOAUTH_NOPRIV,
                                              snmppp::SNMP_SECURITY_LEVEL_AUTH_NOPRIV,
                                              snmppp::SNMP_SECURITY_LEVEL_AUTH_PRIV};
inline constexpr int kAuthProtocolCodes[] = {snmppp::SNMP_AUTHPROTOCOL_NONE, snmppp::SNMP_AUTHPROTOCOL_HMACMD5,
                                             snmppp::SNMP_AUTHPROTOCOL_HMACSHA};
inline constexpr int kPrivProtocolCodes[] = {snmppp::SNMP_PRIVPROTOCOL_NONE, snmppp::SNMP_PRIVPROTOCOL_DES,
                                             snmppp::SNMP_PRIVPROTOCOL_IDEA};

// The stored version of a user who has never chosen one: SNMPv3, as the configuration dialog
// shows it and every request then uses it.
inline constexpr const char* kVersionWhenUnset = "2";

template <std::size_t N>
constexpr int CodeOfRow(const int (&codes)[N], int row)
{
    return row >= 0 && row < int(N) ? codes[row] : codes[N - 1];
}

// `start` (CvSNMPInitialize's settings) with the texts laid over it; an empty version is
// kVersionWhenUnset. With a user, its stored
// values (CompilerSettings.h) set the security: model 3, passwords, context, port (161 when
// empty), protocols and level. A version, port, protocol or level that is neither empty nor a
// decimal number raises EConvertError ("'x' is not a valid integer value").
cvsnmp::CvSNMPDefaults LoadSnmpDefaults(cvsnmp::CvSNMPDefaults start, const SnmpDefaultTexts& texts);

} // namespace appwindows
