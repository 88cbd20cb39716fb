#pragma once
// What the "SNMP Configuration" dialog asks of the main window: the agent address it shows, the
// community fields it fills, the request settings it sets and the status line it reports the
// contact test in.
#include <mib/snmptools/snmpreq/CvSNMPSession.h>

#include <QString>

#include <string>

namespace appwindows {

class ConfigFormHost {
public:
    virtual ~ConfigFormHost() = default;

    // The accepted agent address.
    virtual QString agentAddress() const = 0;
    // The read and write community fields.
    virtual void SetCommunities(const QString& read, const QString& write) = 0;
    // The settings the SNMP windows opened from now on (and the query window's next request) use.
    virtual void SetSnmpDefaults(const cvsnmp::CvSNMPDefaults& defaults) = 0;
    // The text of a panel of the main window's status line.
    virtual void ShowStatusText(int panel, const std::string& text) = 0;
};

} // namespace appwindows
