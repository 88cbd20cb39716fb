#pragma once
// What the trap receiver and the trap list make of a trap, without widgets or Net-SNMP: the record
// of one listed trap, the texts of its row and of its log record, the view filters and the trap
// view settings file (trap.ini).
#include "TrapModules.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace netmgr {

// One received trap: the item data of its trap list row (and of its new-trap notice).
class CTrapData {
public:
    std::string OidText;
    std::string ModuleName;
    std::string SourceIp;
    std::string SpecificText;
    std::unique_ptr<std::vector<traps::CTrapCell>> Cells; // enterprise-specific v1 traps only
    std::string Description;
    std::int32_t TrapType = 0;
    // What names the trap in an alarm mail line, whether a trap module knows it or not: its OID
    // (an SNMPv2 trap's snmpTrapOID, a v1 enterprise-specific trap's enterprise.0.specific), or
    // a generic v1 trap's enterprise with its generic and specific numbers.
    std::string TrapName;
};

} // namespace netmgr

namespace netmgr::traps {

// The UDP port the receiver listens on.
inline constexpr int kTrapPort = 162;
inline constexpr const char* kGeneralModuleName = "General SNMP Module";
inline constexpr const char* kV2ModuleName = "SNMP v2 Module";
inline constexpr const char* kTrapIniName = "trap.ini";
inline constexpr const char* kTrapLogFolder = "..\\var\\log";
inline constexpr const char* kTrapLogName = "traps.log";
// The log record is cut to this many characters.
inline constexpr std::size_t kMaxLogRecord = 2559;
// Rows the trap list keeps.
inline constexpr int kMaxTrapRows = 50;

// "Cold Start" .. "Enterprise Specific", "Unknown Type" outside 0..6.
const char* TrapTypeName(long type);
// Time ticks as "0:01:02" or "1 day, 0:00:05" (whole seconds).
std::string UptimeText(unsigned long ticks);
// "%.4d-%.2d-%.2d %.2d:%.2d:%.2d" of the local time now.
std::string NowText();
// The sub-identifiers joined by "." up to and including the first 0 (all when none is 0).
std::string TrapOidText(const std::vector<std::uint32_t>& oid);
// The part after the last "." (all of it without one).
std::string AfterLastDot(const std::string& text);
// Kind 0: the text equals an entry; kind 1: the text begins with a non-empty entry.
bool IsFiltered(const std::string& text, int kind, const std::vector<std::string>& ipFilters,
                const std::vector<std::string>& oidFilters);

// One printed variable: the library's name and value texts ("name = value").
struct PrintedVariable {
    std::string Name;
    std::string Value;
    std::string Printed() const { return Name + " = " + Value; }
};

// The row text of an enterprise-specific v1 trap and its cells. `module` matched the trap (may be
// null), `item` is its instance of the specific number (may be null). Each variable gives
// label(value) with its blanks dropped; a variable past the instance's cells keeps its name.
std::string NameEnterpriseTrap(const std::vector<PrintedVariable>& variables, const std::string& prefix,
                               const CTrapModule* module, const CTrapItem* item, std::vector<CTrapCell>& cells);

// The pieces of a trap log record.
struct LogRecordPieces {
    std::string Time;       // NowText()
    std::string Via;        // the agent address when it differs from the datagram's source
    std::string Enterprise; // printed enterprise
    long TrapType = 0;
    std::string Specific;
    std::string Uptime;
    std::vector<std::string> Variables; // printed variables
};
// The record (at most kMaxLogRecord characters), without the closing "\n" the log adds. A record
// cut at that bound still ends its last line, so the log's "\n" is its blank separator.
std::string FormatLogRecord(const LogRecordPieces& pieces);
// What the log writes before its next record when its file ends in `tail` (its last bytes, at
// least four when it has them): nothing after a whole record; after a torn one (a full disk, a
// power cut) the end of its line and the blank separator, so the next record starts on a line of
// its own.
std::string LogRecordOpening(std::string_view tail);

// The trap view settings: colours 1..14 (index 0 unused) and the two filter lists.
struct TrapViewSettings {
    std::array<std::int32_t, 15> Colors{};
    std::vector<std::string> IpFilters;
    std::vector<std::string> OidFilters;
};
// Reads trap.ini's content: lines may end in LF or CR LF; a line that is no number, or an early
// end, leaves the rest at their defaults.
TrapViewSettings ParseTrapViewSettings(const std::string& content);
std::string FormatTrapViewSettings(const TrapViewSettings& settings);
// The colours of a row of trap type t: false (the list's own) outside 0..6 or when they are equal.
bool TrapRowColors(const TrapViewSettings& settings, long type, std::int32_t& font, std::int32_t& brush);

} // namespace netmgr::traps
