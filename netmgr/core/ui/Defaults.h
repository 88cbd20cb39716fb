#pragma once
// Files the network manager needs in its installation, written at start when they are missing:
// the pane colours (ViewColor.ini), an empty user tool menu (NewMenu.ini) and plain pictures for
// the built-in node icons.
#include <string>
#include <vector>

namespace netmgr {

// Writes only what is missing; never replaces a file. Folders given as the registry holds them
// (with or without a trailing separator); an empty folder is skipped. `companyNames` get pictures
// of their own (the company domains' icons).
void WriteMissingDefaults(const std::string& resourcePath, const std::string& bitmapsPath,
                          const std::vector<std::string>& companyNames = {});

} // namespace netmgr
