/*
 * Sorts a module's arguments into the fields of ModuleArguments by their two-character switches,
 * and tells whether enough was given to reach an agent.
 */
#include "ModuleCommandLine.h"

namespace modules {

const char* const kOnlyFromManagerMessage = "This module is only used in the Orvanto or HP-Openview.";

namespace {

bool startsWith(const std::string& arg, const char* sw)
{
    // The size test comes first so that an empty or one-character argument is never indexed past
    // its text; case matters, so "/n" is no switch.
    return arg.size() >= 2 && arg[0] == sw[0] && arg[1] == sw[1];
}

} // namespace

ModuleArguments ReadModuleArguments(const std::vector<std::string>& args)
{
    ModuleArguments a;
    struct Switch {
        const char* text;
        std::string ModuleArguments::*value;
    };
    static const Switch switches[] = {
        {"/I", &ModuleArguments::address},       {"/N", &ModuleArguments::name},
        {"/R", &ModuleArguments::readCommunity}, {"/W", &ModuleArguments::writeCommunity},
        {"/T", &ModuleArguments::table},
    };
    for (const std::string& arg : args) {
        for (const Switch& sw : switches) {
            if (startsWith(arg, sw.text)) {
                // "/Nlab" gives the name "lab"; a bare "/N" gives an empty value, which also
                // clears one set earlier.
                a.*sw.value = arg.substr(2);
                break;
            }
        }
    }
    return a;
}

bool HasAgentArguments(const ModuleArguments& a)
{
    return !a.address.empty() && !a.readCommunity.empty() && !a.writeCommunity.empty();
}

} // namespace modules
