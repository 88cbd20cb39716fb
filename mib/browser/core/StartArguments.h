#pragma once
// What the MIB browser starts from, without widgets: the network manager's command line (agent
// address, read and write community, module-list file), the module-list file, the module list
// matched against the MIB database's catalogue, and the agent address split into four octets.
#include <mib/dbbuild/ModuleCatalogue.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace maskell {

inline constexpr const char* kApplicationTitle = "Corvane MIB Browser";
// Always listed last, whatever the list file names.
inline constexpr const char* kAlwaysListedModule = "RFC1213-MIB";

struct StartArguments {
    bool commandLine = false; // any argument given (else the fields come from the histories)
    std::string agent;
    std::string readCommunity;
    std::string writeCommunity;
    std::string listFile; // arguments 4 and following joined by one blank
};
StartArguments ReadStartArguments(const std::vector<std::string>& args);

// Where the secret of an argument begins: the two communities (arguments 2 and 3) are secrets
// whole, the program start overwrites them in the process's argument memory.
std::optional<std::size_t> CommunitySecrets(int index, const char* arg);

// The lines of the list file (none when it is missing or unreadable), then "RFC1213-MIB".
std::vector<std::string> ReadModuleListFile(const std::string& path);

struct ModuleListItem {
    std::string caption, rootId, importedModule;
    bool known = false; // image 0; unknown ones show image 1 and "Unknown" twice
};
// Every line in order: each catalogue row whose name equals it exactly, or one unknown item.
std::vector<ModuleListItem> MatchModules(const std::vector<std::string>& lines,
                                         const std::vector<mibdb::CatalogueEntry>& catalogue);

// The agent address text cut into four octet texts and normalised: at most four parts of at most
// three characters, a part that is not a decimal number taken as empty; the first octet 1 to
// 223 ("1" when empty), the others "0" when empty and at most 255. A text without any number
// (no address given) gives four empty octets.
std::array<std::string, 4> SplitAgentAddress(const std::string& text);

// The typing rule of one octet edit.
enum class OctetCheck { Accept, TooLong, Dot, NotDigit, OutOfRange };
OctetCheck CheckOctetText(const std::string& text, bool first);

} // namespace maskell
