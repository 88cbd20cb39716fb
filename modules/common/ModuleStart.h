#pragma once
// Start-up of a switch module program: command line, title, single instance, window directory,
// the start-up report of the tests, and the message loop.
#include "ModuleCommandLine.h"

#include <plat/ProgramStart.h>

#include <functional>
#include <string>

namespace plat {
class Form;
}

namespace modules {

struct ModuleProgram {
    const char* defaultName = "";           // device name when /N is empty
    bool singleInstance = true;             // a second start for the same title raises the first window
    bool requireAgent = true;               // missing /I, /R or /W: the message, exit status 1
    const char* applicationTitle = nullptr; // the caption of its message boxes (null: the program's name)
    // Creates and shows the main window with the title; null when start-up failed (the window
    // has told the user why), which ends the program with exit status 1.
    std::function<plat::Form*(const ModuleArguments& args, const std::string& title)> createMainWindow;
};

// The window title: name (the default when empty) + " : " + address.
std::string ModuleTitle(const ModuleArguments& args, const char* defaultName);

// The suite's start as the switch modules and Brantel make it: the values of the community
// switches ("/R", "/W") are overwritten in the argument memory at once.
plat::ProgramStart ModuleProgramStart();

// Runs the program; returns its exit status.
int RunModule(int argc, char** argv, const ModuleProgram& program);

// Opens the help file of a program; a missing file gets "Cannot find the help file " + path + ".".
void OpenHelpFile(const std::string& path);

} // namespace modules
