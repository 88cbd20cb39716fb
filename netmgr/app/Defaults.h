#pragma once
// Files the network manager needs in its installation, written at start when they are missing:
// the pane colours (ViewColor.ini) and an empty user tool menu (NewMenu.ini). Pictures are the
// install step's; a missing one shows as its letter picture.
#include <string>

namespace netmgr {

// Writes only what is missing; never replaces a file. The folder as the registry holds it (with or
// without a trailing separator); an empty folder is skipped.
void WriteMissingDefaults(const std::string& resourcePath);

// A folder value from the registry with a file name after it, with or without a trailing separator.
std::string InFolder(const std::string& folder, const std::string& file);

} // namespace netmgr
