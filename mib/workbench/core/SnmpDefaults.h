#pragma once
// The default settings of the SNMP request layer that every SNMP window of the compiler starts
// from, filled at start-up from the main window's stored agent texts and the current SNMPv3 user.
#include <string>

namespace kelvrin {

struct SnmpDefaultTexts {
    std::string agent;            // the accepted agent address
    std::string readCommunity;
    std::string writeCommunity;
    std::string version;          // "0" SNMPv1, "1" SNMPv2c, any other number SNMPv3
    std::string user;             // the current SNMPv3 user ("" for none)
};

// Sets CvSNMPDefaultDevice, CvSNMPDefaultScope and CvSNMPDefaultSecurity. With a user, its stored
// values (CompilerSettings.h) set the security: model 3, passwords, context, port (161 when
// empty), protocols and level. A version, port, protocol or level that is neither empty nor a
// decimal number raises EConvertError ("'x' is not a valid integer value").
void LoadSnmpDefaults(const SnmpDefaultTexts& texts);

} // namespace kelvrin
