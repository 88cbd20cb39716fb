#pragma once
// Files the network manager needs in its installation, written at start when they are missing:
// the pane colours (ViewColor.ini), an empty user tool menu (NewMenu.ini) and plain pictures for
// the built-in node icons.
#include <string>

namespace netmgr {

// Writes only what is missing; never replaces a file. Folders given as the registry holds them
// (with or without a trailing separator); an empty folder is skipped.
void WriteMissingDefaults(const std::string& resourcePath, const std::string& bitmapsPath);

} // namespace netmgr
