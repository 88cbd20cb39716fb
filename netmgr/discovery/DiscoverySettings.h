#pragma once
// What the community and repolling windows read and set of the discovery engine. The engine
// implements it; the windows know nothing else of it.
#include <string>

namespace netmgr::discovery {

// The repolling settings.
struct RepollSettings {
    unsigned IntervalMs = 0;
    bool Enabled = false;
    int Scope = 1;      // 1 the Ethernet domains, 2 all
    int PacketType = 1; // 1 ICMP, 2 SNMP, 3 both
    float TimeoutSeconds = 3.0f;
};

class DiscoverySettingsHost {
public:
    virtual ~DiscoverySettingsHost() = default;
    // The default communities of devices without their own.
    virtual std::string DefaultReadCommunity() const = 0;
    virtual std::string DefaultWriteCommunity() const = 0;
    virtual void SetCommunities(const std::string& readComm, const std::string& writeComm) = 0;
    virtual RepollSettings Repolling() const = 0;
    virtual void SetRepolling(const RepollSettings& settings) = 0;
    // The time-out of the sweep's echo requests.
    virtual void SetSweepPingTimeout(int milliseconds) = 0;
    virtual void StopRepollTimer() = 0;
    virtual void StartRepollTimer() = 0;
};

} // namespace netmgr::discovery
