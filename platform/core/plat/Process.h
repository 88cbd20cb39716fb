#pragma once
// Starting other programs: a program path and an argument list, never a shell and never a command
// line split again at blanks, so an argument holding blanks or "/I..." arrives as one argument.
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Maps a program name of the original platform to the installed program: a trailing ".exe" (any
// case) is removed, "\" becomes "/", and the name is looked up in binDir() (relative names) or
// resolved as a path, without regard to case. A name that cannot be found is returned cleaned.
std::string mapProgram(std::string_view program);

// Starts a program detached. `workDir` empty: the caller's folder. Returns the process id, or -1
// with `error` set when the program cannot be started.
long startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir = {},
                  std::string* error = nullptr);

// Starts a program and waits for it; returns its exit code, or -1 when it could not start, crashed
// or did not end within `timeoutMs` (it is then killed).
int runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 30000,
               std::string* output = nullptr);

// Splits a configured command template at blanks, keeping "double-quoted parts" together. Used for
// configured commands only, never for data.
std::vector<std::string> splitCommand(std::string_view command);

// Configurable commands (registry key "\SOFTWARE\Corvane\Orvanto5.1\Commands", per-user store
// first), each a template where "%1" stands for the single argument (appended when absent):
//   "Opener"      default "xdg-open %1"                    URLs and documents (the shell's "open")
//   "Browser"     default "xdg-open %1"                    web pages
//   "TextEditor"  default "xdg-open %1"                    text files (logs)
//   "Telnet"      default "x-terminal-emulator -e telnet %1"
//   "Terminal"    default "x-terminal-emulator"
enum class Command { Opener, Browser, TextEditor, Telnet, Terminal };
std::vector<std::string> commandLine(Command which, const std::string& argument);
// Starts a configured command with one argument (which may be empty for the terminal).
long startCommand(Command which, const std::string& argument, std::string* error = nullptr);
// The shell's "open" of a URL or document.
long openDocument(const std::string& urlOrPath, std::string* error = nullptr);

} // namespace plat
