#pragma once
// Every registry key path and value name the network manager reads or writes, in one place. Reads
// go through plat::readSetting (Settings.h): they never throw, and an unreadable store is reported
// once.
namespace netmgr {

// The network manager's own keys.
inline constexpr const char* OrvantoKey = "\\SOFTWARE\\Corvane\\Orvanto5.1";
inline constexpr const char* DatabasePathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath";
inline constexpr const char* ResourcePathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\ResourcePath";
inline constexpr const char* MibFileKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\MibFile";
inline constexpr const char* BitmapsKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\Bitmaps";
inline constexpr const char* TopologyPathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\TopologyPath";
inline constexpr const char* HelpPathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\HelpPath";
// Trap mail, under OrvantoKey: whether the SMTP server's certificate is checked (1, or 0 for a
// relay with a self-signed certificate), and the longest one send may take, in seconds.
inline constexpr const char* VerifyCertificateValue = "Verify Certificate";
inline constexpr const char* TrapMailTimeLimitValue = "Trap Mail Time Limit";
// The folder value of each of the folder keys above.
inline constexpr const char* PathValue = "Path";

// Default communities of discovery ("Read Community", "Write Community").
inline constexpr const char* DefaultCommunitiesKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\SNMP Defaults";
inline constexpr const char* ReadCommunityValue = "Read Community";
inline constexpr const char* WriteCommunityValue = "Write Community";

// The device modules' registrations.
inline constexpr const char* ModuleInfoKey = "\\SOFTWARE\\Corvane\\Modules\\ModuleInfo";
inline constexpr const char* ModuleIconPathKey = "\\SOFTWARE\\Corvane\\Modules\\IconPath";
inline constexpr const char* ModuleExePathKey = "\\SOFTWARE\\Corvane\\Modules\\ExePath";

// What the network manager reads of other programs: the web browser's application path (folder
// list, ";"-separated) and the MIB browser's and MIB compiler's installation folders.
inline constexpr const char* BrowserAppPathKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";
inline constexpr const char* MibBrowserKey = "\\SOFTWARE\\Corvane\\Corvane Mib Browser\\ExePath";
inline constexpr const char* MibCompilerKey = "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath";
inline constexpr const char* ExecutePathNoNameValue = "ExecutePathNoName";

} // namespace netmgr
