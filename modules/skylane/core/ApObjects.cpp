/*
 * Describes the access point's SNMP objects and converts between their raw values and what a
 * window shows. The descriptor tables are mutable globals that controls bind to. A binary row's
 * value goes through ValueBytes, and a Decode function then cuts the resulting bytes into records.
 * The regulatory domain code read from such bytes selects the channel list. In the other
 * direction, the record builders and the pass phrase function produce bytes from user input. The
 * decoders keep no state and leave out any record that a short value holds only in part.
 */
#include "ApObjects.h"

#include <devlib/core/OidText.h>

#include <algorithm>

namespace skylane {

using devlib::OidDescriptor;
using devlib::OidLabel;
using namespace devlib;

// The number is the object's value and the position is the display order, so the two need not
// agree: here 2 comes before 1. The empty last entry has a null label and marks the end.
const OidLabel kOnOffLabels[] = {{2, "Disabled"}, {1, "Enabled"}, {}};
const OidLabel kPortLabels[] = {{1, "Ethernet"}, {2, "Wireless"}, {}};
const OidLabel kBridgeModeLabels[] = {{1, "WBPoint to Multipoint"}, {2, "AP"},       {3, "AP Client"},
                                      {4, "WBPoint to Point"},      {5, "Repeater"}, {}};
const OidLabel kPreambleLabels[] = {{1, "Short Preamble"}, {2, "Long Preamble"}, {}};
const OidLabel kAuthenticationLabels[] = {{1, "Open System"}, {2, "Shared Key"}, {3, "Both"}, {}};
// Disabled (2) lies between Enable 64 (1) and Enable 128 (3), so test for the exact number; an
// ordering or zero/non-zero test on this value says nothing useful.
const OidLabel kWepTypeLabels[] = {{2, "Disabled"}, {1, "Enable 64"}, {3, "Enable 128"}, {}};
// Value 0 is a real choice here, so a loop over a label table has to stop at the null label and
// not at value 0.
const OidLabel kKeyIdLabels[] = {{0, "None"},      {1, "WEP Key 1"}, {2, "WEP Key 2"},
                                 {3, "WEP Key 3"}, {4, "WEP Key 4"}, {}};
// These are the codes ChannelsOfDomain switches on. A domain added only here would get a name but
// no channels; one added only there would be shown as a bare decimal number.
const OidLabel kRegulatoryDomainLabels[] = {{0x10, "FCC"},    {0x20, "DOC"}, {0x30, "ETSI"}, {0x31, "SPAIN"},
                                            {0x32, "FRANCE"}, {0x40, "MKK"}, {0x41, "MKK1"}, {}};

namespace {
// Common prefix of the OIDs below, constexpr because OidJoin takes it as a template argument. Each
// suffix brings its own leading dot: with ".1.1.2" the result is 1.3.6.1.4.1.410.1.1.1.2.
constexpr OidPiece kAp{"1.3.6.1.4.1.410.1"};
} // namespace

// Status lines name a field by the caption its window shows for it (`label`: the label beside its
// box, the box's own text, or the tab it fills), not by the object's name; a row the form works
// out from another field's editor is named by that editor's caption.
OidDescriptor SystemResetOids[] = {{OidJoin<kAp, ".1.1.2">(), "System Reset", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                   {}};
OidDescriptor LoadDefaultOids[] = {
    {OidJoin<kAp, ".1.1.4">(), "System Load Default", CV_TYPE_INTEGER, CV_ACCESS_READWRITE}, {}};
// A row whose caption differs from its name uses designated initialisers, so that it can set label
// and leave labels at its default. The other rows stay positional.
OidDescriptor SystemInfoOids[] = {{.oid = OidJoin<kAp, ".1.1.1">(),
                                   .name = "System Info",
                                   .type = CV_TYPE_OCTETS,
                                   .access = CV_ACCESS_READ,
                                   .label = "Description"},
                                  {OidJoin<kAp, ".1.1.5">(), "System Structure", CV_TYPE_BINARY, CV_ACCESS_READ},
                                  {OidJoin<kAp, ".1.2.3">(), "Mac Address", CV_TYPE_MAC, CV_ACCESS_READ},
                                  {}};
OidDescriptor TrapEnableOids[] = {
    {OidJoin<kAp, ".1.1.3">(), "Trap Enable", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kOnOffLabels}, {}};
OidDescriptor UserPasswordOids[] = {{.oid = OidJoin<kAp, ".1.9.1">(),
                                     .name = "User Password",
                                     .type = CV_TYPE_OCTETS,
                                     .access = CV_ACCESS_READWRITE,
                                     .label = "Read Community String"},
                                    {}};
OidDescriptor AdminPasswordOids[] = {
    {.oid = OidJoin<kAp, ".1.9.2">(),
     .name = "Admin Password",
     .type = CV_TYPE_OCTETS,
     .access = CV_ACCESS_READWRITE,
     .label = "Write Community String"},
    {OidJoin<kAp, ".1.9.3">(), "Manufacture Password", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {}};
OidDescriptor IpConfigOids[] = {{.oid = OidJoin<kAp, ".1.2.1">(),
                                 .name = "IP Address",
                                 .type = CV_TYPE_IPADDRESS,
                                 .access = CV_ACCESS_READWRITE,
                                 .label = "IP address"},
                                {.oid = OidJoin<kAp, ".1.2.2">(),
                                 .name = "Netmask",
                                 .type = CV_TYPE_IPADDRESS,
                                 .access = CV_ACCESS_READWRITE,
                                 .label = "Subnet mask"},
                                {.oid = OidJoin<kAp, ".1.2.4">(),
                                 .name = "Getway",
                                 .type = CV_TYPE_IPADDRESS,
                                 .access = CV_ACCESS_READWRITE,
                                 .label = "Gateway"},
                                {.oid = OidJoin<kAp, ".1.2.5">(),
                                 .name = "DHCP",
                                 .type = CV_TYPE_INTEGER,
                                 .access = CV_ACCESS_READWRITE,
                                 .labels = kOnOffLabels,
                                 .label = "DHCP Client"},
                                {.oid = OidJoin<kAp, ".1.2.6">(),
                                 .name = "Primary Port",
                                 .type = CV_TYPE_INTEGER,
                                 .access = CV_ACCESS_READWRITE,
                                 .labels = kPortLabels,
                                 .label = "Primary port"},
                                {}};
OidDescriptor EthernetPacketOids[] = {{OidJoin<kAp, ".1.7.1">(), "Rx Packets", CV_TYPE_BINARY, CV_ACCESS_READ},
                                      {OidJoin<kAp, ".1.7.2">(), "Tx Packets", CV_TYPE_BINARY, CV_ACCESS_READ},
                                      {}};
OidDescriptor WirelessPacketOids[] = {{OidJoin<kAp, ".2.3.1">(), "Wireless Packets", CV_TYPE_BINARY, CV_ACCESS_READ},
                                      {}};
// DecodeStations needs both rows: the number as its count and the bytes of the info value as its
// records.
OidDescriptor AssociatedStationOids[] = {
    {OidJoin<kAp, ".2.5.1">(), "Associated Station Number", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {OidJoin<kAp, ".2.5.2">(), "Associated Station Info", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    {}};
// The Channel ID row takes its labels from the channel list of the regulatory domain at run time.
OidDescriptor WirelessGroupOids[] = {
    {.oid = OidJoin<kAp, ".2.1.1">(),
     .name = "Channel ID",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .label = "Channel"},
    {.oid = OidJoin<kAp, ".2.1.3">(),
     .name = "ESS ID",
     .type = CV_TYPE_OCTETS,
     .access = CV_ACCESS_READWRITE,
     .label = "SSID"},
    {.oid = OidJoin<kAp, ".2.1.8">(),
     .name = "Basic Rates",
     .type = CV_TYPE_BINARY,
     .access = CV_ACCESS_READWRITE,
     .label = "Transmit Rate"},
    {.oid = OidJoin<kAp, ".2.1.9">(),
     .name = "Auto Rate Fallback",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .label = "Transmit Rate"},
    {OidJoin<kAp, ".2.1.10">(), "Access Point Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {.oid = OidJoin<kAp, ".1.4.1">(),
     .name = "Bridge Mode",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .labels = kBridgeModeLabels,
     .label = "Operational Mode"},
    {.oid = OidJoin<kAp, ".1.4.2">(),
     .name = "BSSID",
     .type = CV_TYPE_BINARY,
     .access = CV_ACCESS_READWRITE,
     .label = "Preferred BSSID"},
    {.oid = OidJoin<kAp, ".2.1.2">(),
     .name = "ESSID Length",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .label = "SSID"},
    {}};
// PrivacyGroupRow addresses these rows by position, so moving or inserting one means changing the
// enum too: the keys are 0 to 3, the key ID 4, the WEP type 5 and the authentication 6. This is
// not OID order, as .2.2.6 stands before .2.2.5.
OidDescriptor PrivacyGroupOids[] = {
    {.oid = OidJoin<kAp, ".2.2.1">(),
     .name = "WEP Key1",
     .type = CV_TYPE_BINARY,
     .access = CV_ACCESS_READWRITE,
     .label = "Key 1"},
    {.oid = OidJoin<kAp, ".2.2.2">(),
     .name = "WEP Key2",
     .type = CV_TYPE_BINARY,
     .access = CV_ACCESS_READWRITE,
     .label = "Key 2"},
    {.oid = OidJoin<kAp, ".2.2.3">(),
     .name = "WEP Key3",
     .type = CV_TYPE_BINARY,
     .access = CV_ACCESS_READWRITE,
     .label = "Key 3"},
    {.oid = OidJoin<kAp, ".2.2.4">(),
     .name = "WEP Key4",
     .type = CV_TYPE_BINARY,
     .access = CV_ACCESS_READWRITE,
     .label = "Key 4"},
    {.oid = OidJoin<kAp, ".2.2.6">(),
     .name = "WEP Key ID",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .labels = kKeyIdLabels,
     .label = "Active Key ID"},
    {.oid = OidJoin<kAp, ".2.2.5">(),
     .name = "WEP Enabled",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .labels = kWepTypeLabels,
     .label = "WEP Type"},
    {OidJoin<kAp, ".2.1.7">(), "Authentication Type", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kAuthenticationLabels},
    {}};
OidDescriptor AdvancedOids[] = {{.oid = OidJoin<kAp, ".2.1.4">(),
                                 .name = "RTS Threshold",
                                 .type = CV_TYPE_INTEGER,
                                 .access = CV_ACCESS_READWRITE,
                                 .label = "RTS"},
                                {.oid = OidJoin<kAp, ".2.1.5">(),
                                 .name = "Fragmentation Threshold",
                                 .type = CV_TYPE_INTEGER,
                                 .access = CV_ACCESS_READWRITE,
                                 .label = "Fragmentation"},
                                {.oid = OidJoin<kAp, ".2.1.6">(),
                                 .name = "PreambleType",
                                 .type = CV_TYPE_INTEGER,
                                 .access = CV_ACCESS_READWRITE,
                                 .labels = kPreambleLabels,
                                 .label = "Preamble Type"},
                                {.oid = OidJoin<kAp, ".2.1.11">(),
                                 .name = "SSID Broadcast",
                                 .type = CV_TYPE_INTEGER,
                                 .access = CV_ACCESS_READWRITE,
                                 .labels = kOnOffLabels,
                                 .label = "SSID Broadcasting"},
                                {.oid = OidJoin<kAp, ".2.6.1">(),
                                 .name = "Enable Auth Mac",
                                 .type = CV_TYPE_INTEGER,
                                 .access = CV_ACCESS_READWRITE,
                                 .labels = kOnOffLabels,
                                 .label = "Enable Auth. Table"},
                                {}};
// One object stands for the whole list. The index inside the 12-byte records built and decoded at
// the end of this file tells which entry is meant.
OidDescriptor AuthorizedMacOids[] = {
    {OidJoin<kAp, ".2.6.2">(), "Authorized Mac Tab", CV_TYPE_BINARY, CV_ACCESS_READWRITE}, {}};
// Bridge Mode is also a row of WirelessGroupOids, with the same OID and value labels but as a
// separate descriptor, so a change to either has to be made in both tables.
OidDescriptor SiteSurveyOids[] = {
    {OidJoin<kAp, ".1.4.1">(), "Bridge Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kBridgeModeLabels},
    {OidJoin<kAp, ".1.1.6">(), "System Upload", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {OidJoin<kAp, ".2.7.1">(), "Known APs", CV_TYPE_BINARY, CV_ACCESS_READ},
    {}};

// Built on the first call and kept until the program ends, so the reference stays valid. The
// groups point at the tables above and do not copy them; a change made through rows reaches every
// user of that table.
const std::vector<ApObjectGroup>& ApObjectGroups()
{
    static const std::vector<ApObjectGroup> groups = {
        {"System Reset", SystemResetOids},
        {"Load Default", LoadDefaultOids},
        {"System Info", SystemInfoOids},
        {"Trap Enable", TrapEnableOids},
        {"User Password", UserPasswordOids},
        {"Admin Password", AdminPasswordOids},
        {"IP Config", IpConfigOids},
        {"Ethernet Packet", EthernetPacketOids},
        {"Wireless Packet", WirelessPacketOids},
        {"Associated Station", AssociatedStationOids},
        {"Wireless Group", WirelessGroupOids},
        {"Privacy Group", PrivacyGroupOids},
        {"", AdvancedOids},
        {"", AuthorizedMacOids},
        {"", SiteSurveyOids},
    };
    return groups;
}

namespace {

// Does no bounds check: the caller must make sure that at + 4 does not pass the end of the string.
uint32_t le32(const std::string& b, size_t at)
{
    // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
    // signed, which would set all the higher bits of the result.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Needs two bytes from at on, which the caller checks. The bytes 0x34 0x12 give 0x1234.
uint16_t le16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Needs six bytes from at on, which the caller checks; they are copied in the order they are
// stored.
std::array<uint8_t, 6> mac6(const std::string& b, size_t at)
{
    std::array<uint8_t, 6> m{};
    for (size_t i = 0; i < 6; ++i)
        m[i] = static_cast<uint8_t>(b[at + i]);
    return m;
}

} // namespace

std::optional<uint32_t> RegulatoryDomainCode(const std::string& structure)
{
    // The code's last byte is byte 15, so 16 bytes is the least that le32 can read at offset 12.
    // The empty string ValueBytes gives for a row without a value ends here too.
    if (structure.size() < 16)
        return std::nullopt;
    return le32(structure, 12);
}

// Searches the label table up to its null label. Code 0x30 gives "ETSI"; 0x50 is not in the table
// and gives "80".
std::string RegulatoryDomainText(uint32_t code)
{
    for (const OidLabel* l = kRegulatoryDomainLabels; l->label; ++l)
        if (static_cast<uint32_t>(l->value) == code)
            return l->label;
    return std::to_string(code);
}

std::vector<int> ChannelsOfDomain(uint32_t code)
{
    // Both ends belong to the range, so range(10, 11) gives two channels and range(14, 14) gives
    // one.
    auto range = [](int from, int to) {
        std::vector<int> v;
        for (int c = from; c <= to; ++c)
            v.push_back(c);
        return v;
    };
    switch (code) {
    case 0x10:
    case 0x20: return range(1, 11);
    case 0x30: return range(1, 13);
    case 0x31: return range(10, 11);
    case 0x32: return range(10, 13);
    case 0x40: return range(14, 14);
    case 0x41: return range(1, 14);
    default: return {};
    }
}

// The option value is the position in the list, not the channel number. For code 0x31 the entries
// are " 10" with value 1 and " 11" with value 2, so the channel behind a selected value is
// ChannelsOfDomain(code)[value - 1].
void BuildChannelList(uint32_t code, devlib::CvOptionList& list)
{
    // Clearing first lets one list be refilled for another domain; after an unknown code it stays
    // empty.
    list.Clear();
    int position = 0;
    for (int channel : ChannelsOfDomain(code))
        list.Add(++position, std::string(1, ' ').append(std::to_string(channel)));
}

// CvBinaryString converts the row's text to bytes, and a null value counts as empty text. The
// length is passed on explicitly because the data may contain zero bytes, which would end a C
// string early.
std::string ValueBytes(const devlib::OidDescriptor& row)
{
    CvBinaryString bytes(row.value ? *row.value : std::string());
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}

std::vector<uint32_t> DecodeCounters(const std::string& bytes)
{
    std::vector<uint32_t> counters;
    // Testing at + 4 stops the loop before an incomplete counter: 10 bytes give two counters and
    // the last two bytes are dropped.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        counters.push_back(le32(bytes, at));
    return counters;
}

std::vector<StationRecord> DecodeStations(const std::string& bytes, int count)
{
    std::vector<StationRecord> stations;
    // Whichever of the two limits is reached first ends the loop: 20 bytes with a count of 5 give
    // two stations, 24 bytes with a count of 1 give one, and a count of zero or less gives none.
    // In each record the number takes bytes 0-1 and the MAC bytes 2-7.
    for (size_t at = 0; count > 0 && at + 8 <= bytes.size(); at += 8, --count)
        stations.push_back({le16(bytes, at), mac6(bytes, at + 2)});
    return stations;
}

std::vector<KnownApRecord> DecodeKnownAps(const std::string& bytes)
{
    std::vector<KnownApRecord> aps;
    for (size_t at = 0; at + 48 <= bytes.size(); at += 48) {
        KnownApRecord r;
        r.bssid = mac6(bytes, at);
        if (r.bssid == std::array<uint8_t, 6>{})
            break;
        // The fixed fields sit at offsets 6, 7, 8 and 10; bytes 9 and 11 to 15 are passed over.
        // The SSID field fills bytes 16 to 47, which completes the 48.
        r.rssi = static_cast<uint8_t>(bytes[at + 6]);
        r.linkQuality = static_cast<uint8_t>(bytes[at + 7]);
        r.channel = static_cast<uint8_t>(bytes[at + 8]);
        r.flags = static_cast<uint8_t>(bytes[at + 10]);
        const std::string ssid = bytes.substr(at + 16, 32);
        // A shorter name ends at its first NUL. A name that uses all 32 bytes has none; find then
        // returns npos and substr keeps the whole field.
        r.ssid = ssid.substr(0, ssid.find('\0'));
        aps.push_back(std::move(r));
    }
    return aps;
}

std::vector<std::string> KnownApColumns(const KnownApRecord& r)
{
    // Readings run on a scale of 0 to 40 and are capped at 40, so none shows more than 100%.
    // Integer division rounds down: 10 gives 25%, 13 gives 32% and 200 gives 100%.
    auto percent = [](uint8_t v) { return std::to_string(std::min<int>(v, 40) * 100 / 40) + "%"; };
    // The last three columns each test one bit of flags. A value of 0x11 gives "Yes",
    // "Infrastructure" and "Long".
    return {r.ssid,
            MacToText(r.bssid.data()),
            percent(r.rssi),
            percent(r.linkQuality),
            std::to_string(r.channel),
            (r.flags & 0x10) ? "Yes" : "No",
            (r.flags & 0x01) ? "Infrastructure" : "",
            (r.flags & 0x04) ? "Short" : "Long"};
}

// The mode numbers are those of kBridgeModeLabels. Modes 1 and 2, like any unknown number, list
// nothing.
bool KnownApListed(const KnownApRecord& r, int bridgeMode)
{
    return (bridgeMode == 3 && (r.flags & 0x01)) || bridgeMode == 4 || bridgeMode == 5;
}

// The caller provides room for 4 * keyLength bytes. The result depends on nothing but the phrase
// and the length, so the same input gives the same keys each time.
int QuickKeyToWepKeys(const std::string& phrase, int keyLength, uint8_t* out)
{
    if (phrase.empty())
        return -1;
    // Lookup table for the reflected CRC-32 polynomial, computed on the first call and reused
    // afterwards.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The passes alter the phrase bytes, so they work on a copy.
    std::string work = phrase;
    // A keyLength of 5 gives 20 bytes in five passes, and 13 gives 52 bytes in thirteen passes.
    const int total = 4 * keyLength;
    int remaining = total;
    uint32_t crc = 0xFFFFFFFFu;
    while (remaining > 0) {
        for (unsigned char b : work)
            crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
        // The complemented value is both this pass's output and the starting register of the next
        // pass. Setting the register back to 0xFFFFFFFF between passes would change the key bytes
        // after the first four.
        crc = ~crc;
        const int c = std::min(remaining, 4);
        // Stores the lowest byte first. With total 20 and remaining 12, the third pass fills
        // out[8] to out[11].
        for (int i = 0; i < c; ++i)
            out[total - remaining + i] = static_cast<uint8_t>(crc >> (8 * i));
        remaining -= c;
        // The addition wraps within a byte, so 0xFF becomes 0x00.
        for (char& b : work)
            b = static_cast<char>(static_cast<uint8_t>(b) + 1);
    }
    return 0;
}

// Byte 0 holds 1 for a write, and byte 1 stays zero. An index of 258 is stored as 1, 2 in bytes
// 4-5, and the MAC fills bytes 6-11.
std::string AuthorizedMacWriteRecord(uint16_t total, uint16_t index, const std::array<uint8_t, 6>& mac)
{
    // The record contains zero bytes, so it has to be handed on with its size and not as a C
    // string.
    std::string r(12, '\0');
    r[0] = 1;
    r[2] = static_cast<char>(total >> 8);
    r[3] = static_cast<char>(total & 0xFF);
    r[4] = static_cast<char>(index >> 8);
    r[5] = static_cast<char>(index & 0xFF);
    for (size_t i = 0; i < 6; ++i)
        r[6 + i] = static_cast<char>(mac[i]);
    return r;
}

// Byte 0 holds 2 for a read. An index of 258 is stored as 2, 1, the reverse of the write record,
// so the two builders cannot share their index code. The count and MAC fields stay zero.
std::string AuthorizedMacReadRequest(uint16_t index)
{
    std::string r(12, '\0');
    r[0] = 2;
    r[4] = static_cast<char>(index & 0xFF);
    r[5] = static_cast<char>(index >> 8);
    return r;
}

// The fields lie where the write record has them, but count and index are read least significant
// byte first: 5, 0 in bytes 2-3 means a count of 5.
std::optional<AuthorizedMacAnswer> DecodeAuthorizedMacAnswer(const std::string& bytes)
{
    // Covers the unchecked reads below, the last of which takes byte 11. Bytes after the twelfth
    // are ignored.
    if (bytes.size() < 12)
        return std::nullopt;
    return AuthorizedMacAnswer{le16(bytes, 2), le16(bytes, 4), mac6(bytes, 6)};
}

} // namespace skylane
