#pragma once
// The company table (CompanyIDTab.ini): the sysObjectID prefix of a company's subtree, its name
// and its numeric id, one company per line, fields separated by TAB or comma characters. The main
// window reads it into CCompanyInfo (look-up by id, list of names for the icons); the discovery
// engine reads it into a CCompanyChain (look-up by sysObjectID). Also the default communities of
// discovery (commstring.ini).
#include "NetmgrSettings.h"

#include <string>
#include <vector>

namespace netmgr {

inline constexpr const char* kGeneralCompanyName = "General";
inline constexpr const char* kCompanyTableFileName = "CompanyIDTab.ini";
inline constexpr const char* kCommunityFileName = "commstring.ini";

// The installation's files in the resource folder "..\Conf\Resources" (anchored at the program's folder).
std::string CompanyTablePath();
std::string CommunityFilePath();

struct CompanyEntry {
    std::string Prefix; // dotted OID, at most 255 characters
    std::string Name;   // at most 127 characters
    int ID = 0;
};

// Splits one line of the company table into its three fields; false when a field is missing or
// the id is not a decimal number.
bool ParseCompanyLine(const std::string& line, CompanyEntry& entry);

class CCompanyInfo {
public:
    // An empty table (every look-up answers "General").
    CCompanyInfo() = default;
    // Reads the table file. A missing file gives an empty table; a line that is not three fields
    // with a numeric id stops reading there (the entries before it stay) and sets ReadError().
    explicit CCompanyInfo(const std::string& path);

    // Name of the first entry with that id; "General" when none has it.
    std::string GetCompanyName(int id);
    // Company names in file order; a name is listed again only when another came between.
    const std::vector<std::string>& GetCompanyNames() const { return names_; }
    const std::vector<CompanyEntry>& Entries() const { return entries_; }
    // The entry the last look-up found, or nullptr.
    const CompanyEntry* CurrentEntry() const { return current_; }
    // The message to show when reading stopped at a bad line ("textss"), else empty.
    const std::string& ReadError() const { return readError_; }

private:
    std::vector<CompanyEntry> entries_;
    std::vector<std::string> names_;
    const CompanyEntry* current_ = nullptr;
    std::string readError_;
};

// The discovery engine's table: entries in file order, each prefix kept with a "." appended, so
// that 1.3.6.1.4.1.32473 matches 1.3.6.1.4.1.32473.10.36 and not 1.3.6.1.4.1.324731.2.
class CCompanyChain {
public:
    CCompanyChain() = default;
    // Reads the table file; lines that are not three fields with a numeric id are skipped.
    // A missing file gives an empty chain.
    void ReadCompanyTable(const std::string& path);
    void Clear() { entries_.clear(); }
    int Count() const { return int(entries_.size()); }

    // Id of the first entry whose prefix (with its ".") occurs anywhere in the sysObjectID; 0 when
    // none (in every discovery mode).
    int FindCompanyID(const std::string& sysObjectID) const;
    // Name of that entry; "General" when none.
    std::string FindCompanyName(const std::string& sysObjectID) const;

private:
    const CompanyEntry* Find(const std::string& sysObjectID) const;
    std::vector<CompanyEntry> entries_;
};

// Default communities of discovery before the file has been read. They are installation settings
// (values "Read Community" and "Write Community" of kDefaultCommunitiesKey), never built in; a
// missing value gives an empty community.
std::string DefaultReadCommunity();
std::string DefaultWriteCommunity();
inline constexpr std::size_t kMaxCommunityLength = 32;
inline constexpr const char* kNoCommunityFileMessage = "No CommINI Files Exsits";
inline constexpr const char* kCommunityFileWriteErrorMessage = "Create CommINI Files Error";

// Reads the read community (line 1) and the write community (line 2), each cut to 32 characters.
// False when the file cannot be read; the arguments are then left as they are, and `error` says
// why, naming the file, unless it is missing (then it is empty).
bool ReadCommunities(const std::string& path, std::string& readCommunity, std::string& writeCommunity,
                     std::string* error = nullptr);
// Writes the read community, a line feed and the write community (no line feed after it). The file
// is replaced as a whole and readable by its owner only. False (with the reason in `error`) when
// it cannot be written.
bool WriteCommunities(const std::string& path, const std::string& readCommunity, const std::string& writeCommunity,
                      std::string* error = nullptr);

} // namespace netmgr
