#pragma once
// The access point's private objects (enterprise 410, subtree .1), their value labels, the
// descriptor tables the windows bind to OID-bound controls, and the layouts of the structured
// octet strings. Every object is a scalar read and written at instance ".0".
#include <devlib/core/CvConvert.h>
#include <devlib/core/OidDescriptor.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skylane {

// Value labels, in the order the choice boxes show them.
extern const devlib::OidLabel kOnOffLabels[];
extern const devlib::OidLabel kPortLabels[];
extern const devlib::OidLabel kBridgeModeLabels[];
extern const devlib::OidLabel kPreambleLabels[];
extern const devlib::OidLabel kAuthenticationLabels[];
extern const devlib::OidLabel kWepTypeLabels[];
extern const devlib::OidLabel kKeyIdLabels[];
extern const devlib::OidLabel kRegulatoryDomainLabels[];

// Descriptor tables, one per OID-bound control, each ended by a row without OID.
extern devlib::OidDescriptor SystemResetOids[];
extern devlib::OidDescriptor LoadDefaultOids[];
extern devlib::OidDescriptor SystemInfoOids[];
extern devlib::OidDescriptor TrapEnableOids[];
extern devlib::OidDescriptor UserPasswordOids[];
extern devlib::OidDescriptor AdminPasswordOids[];
extern devlib::OidDescriptor IpConfigOids[];
extern devlib::OidDescriptor EthernetPacketOids[];
extern devlib::OidDescriptor WirelessPacketOids[];
extern devlib::OidDescriptor AssociatedStationOids[];
extern devlib::OidDescriptor WirelessGroupOids[];
extern devlib::OidDescriptor PrivacyGroupOids[];
extern devlib::OidDescriptor AdvancedOids[];
extern devlib::OidDescriptor AuthorizedMacOids[];
extern devlib::OidDescriptor SiteSurveyOids[];

// One bound table and the name its control shows in the status line (empty for the forms'
// tables that show no status).
struct ApObjectGroup {
    const char* statusName;
    devlib::OidDescriptor* rows;
};
// All tables in the order above.
const std::vector<ApObjectGroup>& ApObjectGroups();

// Row positions inside the Wireless Group table.
enum WirelessGroupRow {
    wgChannel,
    wgEssId,
    wgBasicRates,
    wgAutoRateFallback,
    wgApName,
    wgBridgeMode,
    wgBssid,
    wgEssIdLength
};
// Row positions inside the Privacy Group table.
enum PrivacyGroupRow { prKey1 = 0, prKeyId = 4, prWepEnabled = 5, prAuthentication = 6 };

// The regulatory domain code at bytes 12-15 (little-endian) of a System Structure value; none
// when the value is shorter than 16 bytes.
std::optional<uint32_t> RegulatoryDomainCode(const std::string& structure);
// Its label, or the code in decimal when the table has none.
std::string RegulatoryDomainText(uint32_t code);
// The channels a regulatory domain allows, in list order (empty for an unknown code).
std::vector<int> ChannelsOfDomain(uint32_t code);
// Fills `list` with entry i (from 1) = " " + channel number, value i.
void BuildChannelList(uint32_t code, devlib::CvOptionList& list);

// The bytes of a binary row's value (its hex text).
std::string ValueBytes(const devlib::OidDescriptor& row);

// The 32-bit little-endian counters of a packet counter value (length / 4 of them).
std::vector<uint32_t> DecodeCounters(const std::string& bytes);

struct StationRecord {
    uint16_t number = 0;
    std::array<uint8_t, 6> mac{};
};
// At most `count` 8-byte records; a short value gives the whole records it holds.
std::vector<StationRecord> DecodeStations(const std::string& bytes, int count);

struct KnownApRecord {
    std::array<uint8_t, 6> bssid{};
    uint8_t rssi = 0;
    uint8_t linkQuality = 0;
    uint8_t channel = 0;
    uint8_t flags = 0;
    std::string ssid;
};
// The 48-byte records up to the first all-zero BSSID (or the end of the value).
std::vector<KnownApRecord> DecodeKnownAps(const std::string& bytes);

// The row texts of a record in the site survey and link quality lists: SSID, BSSID, RSSI, Link
// Quality, Channel, WEP, Type, Preamble.
std::vector<std::string> KnownApColumns(const KnownApRecord& record);
// Whether a window for the bridge mode lists the record: infrastructure networks in mode 3
// ("AP Client"), every record in modes 4 and 5.
bool KnownApListed(const KnownApRecord& record, int bridgeMode);

// The four WEP keys of `keyLength` bytes derived from a pass phrase into `out` (4 * keyLength
// bytes): one CRC-32 pass over the phrase per four bytes, the register carried from pass to pass
// and every phrase byte increased by one after each pass. -1 (nothing written) for an empty phrase.
int QuickKeyToWepKeys(const std::string& phrase, int keyLength, uint8_t* out);

// Authorised MAC list records (12 bytes): a write record carries the entry count and the 1-based
// index most significant byte first, a read request the index least significant byte first.
std::string AuthorizedMacWriteRecord(uint16_t total, uint16_t index, const std::array<uint8_t, 6>& mac);
std::string AuthorizedMacReadRequest(uint16_t index);
struct AuthorizedMacAnswer {
    uint16_t count = 0;
    uint16_t index = 0;
    std::array<uint8_t, 6> mac{};
};
std::optional<AuthorizedMacAnswer> DecodeAuthorizedMacAnswer(const std::string& bytes);

} // namespace skylane
