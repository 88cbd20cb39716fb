#pragma once
// The program's start: message files, INI settings, the command line or the start dialog, one
// window per access point address, then the main window and the message loop.
namespace skylane {

// Runs the program; the exit status is 0 on every way out.
int SkylaneMain(int argc, char** argv);

}  // namespace skylane
