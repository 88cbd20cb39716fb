#pragma once
// The MIB compiler's settings under HKEY_LOCAL_MACHINE "\SOFTWARE\Corvane\Corvane Mib Compiler\"
// (the per-user store receives every write): key and value names, and the operations of the
// workbench and its SNMP tools on them. Each operation opens "<base key><sub-key>", creating it when
// missing, does its work and lets go; a store that cannot be opened or written makes the operation
// do nothing (reported once per run on stderr). No widgets here: the forms bind these to controls.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace appwindows {

inline constexpr const char* kCompilerKey = "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\";

// Sub-keys of the compiler's key.
inline constexpr const char* kAgentIpKey = "Agent_IP";
inline constexpr const char* kReadCommunityKey = "Read Community String";
inline constexpr const char* kWriteCommunityKey = "Write Community String";
inline constexpr const char* kContextNameKey = "Context Name String";
inline constexpr const char* kFileDirectoryKey = "File Directory";
inline constexpr const char* kUserDataKey = "User Data";

// Values.
inline constexpr const char* kCurrentValue = "0";
inline constexpr const char* kInputFileValue = "Input File";
inline constexpr const char* kInputOptionValue = "Input Option";
inline constexpr const char* kVersionValue = "Version";
inline constexpr const char* kUserValue = "User";
inline constexpr const char* kAuthPasswordValue = "Auth Password";
inline constexpr const char* kPrivPasswordValue = "Priv Password";

// Keys of the MIB programs and of the installation that the compiler and the browser read.
inline constexpr const char* kBrowserExePathKey = "\\SOFTWARE\\Corvane\\Corvane Mib Browser\\ExePath";
inline constexpr const char* kCompilerExePathKey = "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath";
inline constexpr const char* kCreatorExePathKey = "\\SOFTWARE\\Corvane\\Corvane Mib Creator\\ExePath";
inline constexpr const char* kExecutePathValue = "ExecutePath";
inline constexpr const char* kHomePageKey = "\\SOFTWARE\\Corvane\\Orvanto5.1";
inline constexpr const char* kHomePageValue = "Home Page";
// The text of the agent address box that shows the tree window's "OID Table" item.
inline constexpr const char* kOidTableKey = "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\OID Table";
inline constexpr const char* kOidTableCodeValue = "Access Code";
inline constexpr const char* kOidTableCodeDefault = "531.642.753.864";

// A history keeps at most this many entries ("1" to "19").
inline constexpr int kHistorySize = 19;

// A string value of a sub-key ("" when absent).
std::string ReadKeyValue(const std::string& subKey, const std::string& value);
void WriteKeyValue(const std::string& subKey, const std::string& value, const std::string& text);

// How many entries a history shows. The MIB browser's show nine in the same keys: a save there
// counts the first ten stored ones and replaces entry "1" only when exactly nine are stored.
struct HistoryLimits {
    int shown = kHistorySize;
    bool replaceOnlyWhenExact = false;
};
inline constexpr HistoryLimits kBrowserHistory{9, true};

// The non-empty entries "1" to "19" of a history, in that order.
std::vector<std::string> ReadHistory(const std::string& subKey, HistoryLimits limits = {});

// What a save did to the history, for the combo box that shows it.
struct HistoryChange {
    bool added = false;         // the text was new
    bool replacedFirst = false; // the history was full: the text took the place of the first entry
};
// Stores `text` as the current value "0" and, when it is not among the stored entries (exact
// comparison), as the next entry; with 19 entries present it overwrites entry "1".
HistoryChange SaveHistory(const std::string& subKey, const std::string& text, HistoryLimits limits = {});

// The SNMPv3 users: the names of the sub-keys of `subKey` ("User Data"), empty names skipped.
std::vector<std::string> ReadUserNames(const std::string& subKey);
// Stores `user` as value "User" and, for a new name, creates its sub-key; with 19 users present the
// first one (with all its values) is deleted first.
HistoryChange SaveUserName(const std::string& subKey, const std::string& user);

// One SNMPv3 user's sub-key, as the SNMP configuration dialog writes it. The passwords are kept
// sealed (plat::SecretBox); one that does not open reads as empty.
struct StoredUser {
    std::string authPassword, privPassword, contextEngineId, port, authProtocol, privProtocol, securityLevel,
        contextName;
};
// Opens (creating it) "User Data\<user>"; nullopt when it cannot be opened.
std::optional<StoredUser> ReadUser(const std::string& user);
// Writes one password of a user, sealed.
void WriteUserPassword(const std::string& user, const std::string& value, const std::string& plain);
// Writes a user's values ("UserName", the sealed passwords, context, port, the list indexes).
void WriteUser(const std::string& user, const StoredUser& u);
// Deletes the user's sub-key with its values and empties "User".
void DeleteUser(const std::string& user);

// The two hand-over values a second start leaves for the running instance.
void WriteHandOver(const std::string& file, const std::string& option);
void ReadHandOverValues(std::string& file, std::string& option);

// Fonts and colours of the three views ("Module", "Tree", "File").
struct StoredFont {
    std::int32_t charset = 1, color = 0, height = 0;
    std::string name;
    std::int32_t pitch = 0, size = 0;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};
// nullopt when a value is missing (before the first close of the program).
std::optional<StoredFont> ReadFontSetting(const std::string& view);
void WriteFontSetting(const std::string& view, const StoredFont& font);
std::optional<std::int32_t> ReadColorSetting(const std::string& view);
void WriteColorSetting(const std::string& view, std::int32_t color);

// The browser's program ("ExecutePath") and the maker's home page ("" when absent).
std::string ReadBrowserProgram();
std::string ReadHomePage();
// The access code of "OID Table" (the installation's setting; the default when it is missing).
std::string ReadOidTableCode();

} // namespace appwindows
