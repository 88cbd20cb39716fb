#pragma once
// The program's start: message files, INI settings, the command line or the start dialog, one
// window per access point address, then the main window and the message loop.
#include <string>

namespace skylane {

// With fewer than four switches on the command line, the start dialog (its INI overrides applied)
// asks for the agent address and the communities, which replace those of the command line in
// SnmpData. False when the dialog was closed without OK: the program ends.
bool AssignAgent(int switches, const std::string& iniPath, const std::string& programDir);

// Runs the program; the exit status is 0 on every way out.
int SkylaneMain(int argc, char** argv);

} // namespace skylane
