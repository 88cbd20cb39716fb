// Default places of the suite's well-known aliases, read from the registry store the installation
// writes.
#include "Internal.h"
#include "plat/Paths.h"
#include "plat/Registry.h"

#include <optional>
#include <string>

namespace plat::db {

namespace {

std::string joinFile(const std::string& folder, const char* file)
{
    std::string dir = plat::resolvePath(folder);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + file;
}

} // namespace

std::optional<std::string> registryAliasPath(const std::string& alias)
{
        try {
        if (plat::sameText(alias, "OrvantoDB5.1") || plat::sameText(alias, "VirtualOrvantoDB") || plat::sameText(alias, "OrvantoDB")) {
            const std::string dir = plat::regReadString(plat::Hive::LocalMachine,
                                                        "\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath", "Path");
            if (dir.empty()) return std::nullopt;
            return joinFile(dir, "NodeInfoDB.mdb");
        }
        if (plat::sameText(alias, "SMIDB") || plat::sameText(alias, "Mib_Database")) {
            // no installation folder recorded: the program's own folder
            const std::string dir = plat::regReadString(
                plat::Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath", "ExecutePathNoName");
            return joinFile(dir.empty() ? plat::programDir() : dir, "smidb.mdb");
        }
    } catch (const std::exception&) {
        // an unreadable registry store leaves the alias unknown
    }
    return std::nullopt;
}

} // namespace plat::db
