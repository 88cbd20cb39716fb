#include "Defaults.h"

#include <plat/Paths.h>

namespace netmgr {

std::string InFolder(const std::string& folder, const std::string& file)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + file;
    return folder + "/" + file;
}

void WriteMissingDefaults(const std::string& resourcePath)
{
    if (!resourcePath.empty() && plat::makeDirs(resourcePath)) {
        const std::string colors = InFolder(resourcePath, "ViewColor.ini");
        // The tree, the messages and the traps in the window colour (a system colour).
        if (!plat::fileExists(colors))
            plat::writeFileAtomic(colors, "-2147483643\n-2147483643\n-2147483643\n");
        const std::string menu = InFolder(resourcePath, "NewMenu.ini");
        if (!plat::fileExists(menu))
            plat::writeFileAtomic(menu, "");
    }
}

} // namespace netmgr
