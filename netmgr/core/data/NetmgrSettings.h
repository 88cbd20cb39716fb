#pragma once
// Every registry key path and value name the network manager reads or writes, in one place. Reads
// go through plat::readSetting (Settings.h): they never throw, and an unreadable store is reported
// once.
namespace netmgr {

// The network manager's own keys.
inline constexpr const char* kOrvantoKey = "\\SOFTWARE\\Corvane\\Orvanto5.1";
inline constexpr const char* DatabasePathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath";
inline constexpr const char* ResourcePathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\ResourcePath";
inline constexpr const char* kMibFileKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\MibFile";
inline constexpr const char* kBitmapsKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\Bitmaps";
inline constexpr const char* kTopologyPathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\TopologyPath";
inline constexpr const char* kHelpPathKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\HelpPath";
// Trap mail, under kOrvantoKey: whether the SMTP server's certificate is checked (1, or 0 for a
// relay with a self-signed certificate), and the longest one send may take, in seconds.
inline constexpr const char* kVerifyCertificateValue = "Verify Certificate";
inline constexpr const char* kTrapMailTimeLimitValue = "Trap Mail Time Limit";
// The folder value of each of the folder keys above.
inline constexpr const char* PathValue = "Path";

// Default communities of discovery ("Read Community", "Write Community").
inline constexpr const char* kDefaultCommunitiesKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\SNMP Defaults";
inline constexpr const char* kReadCommunityValue = "Read Community";
inline constexpr const char* kWriteCommunityValue = "Write Community";

// The device modules' registrations.
inline constexpr const char* kModuleInfoKey = "\\SOFTWARE\\Corvane\\Modules\\ModuleInfo";
inline constexpr const char* kModuleIconPathKey = "\\SOFTWARE\\Corvane\\Modules\\IconPath";
inline constexpr const char* kModuleExePathKey = "\\SOFTWARE\\Corvane\\Modules\\ExePath";

// What the network manager reads of other programs: the web browser's application path (folder
// list, ";"-separated) and the MIB browser's and MIB compiler's installation folders.
inline constexpr const char* kBrowserAppPathKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";
inline constexpr const char* kMibBrowserKey = "\\SOFTWARE\\Corvane\\Corvane Mib Browser\\ExePath";
inline constexpr const char* kMibCompilerKey = "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath";
inline constexpr const char* kExecutePathNoNameValue = "ExecutePathNoName";

} // namespace netmgr
