#pragma once
// The command line of the switch modules: "/I" address, "/N" device name, "/R" read community,
// "/W" write community, "/T" form name. A switch counts only at the start of an argument and its
// value is the rest of that argument ("/R/Ixyz" is the read community "/Ixyz"); a later argument
// with the same switch overwrites the value; other arguments are ignored.
#include <string>
#include <vector>

namespace modules {

struct ModuleArguments {
    std::string address;        // /I
    std::string name;           // /N
    std::string readCommunity;  // /R
    std::string writeCommunity; // /W
    std::string table;          // /T
};

// The values of the switches in `args` (the program path not included).
ModuleArguments ReadModuleArguments(const std::vector<std::string>& args);

// True when the address and both communities are there.
bool HasAgentArguments(const ModuleArguments& a);

// The message of a module started without its address or communities.
extern const char* const kOnlyFromManagerMessage;

} // namespace modules
