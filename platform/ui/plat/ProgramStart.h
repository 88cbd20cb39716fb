#pragma once
// The start every program of the suite shares, before its own: the arguments copied and the
// secrets among them (communities, SNMPv3 passwords) overwritten in the process's argument memory
// at once, so the process list no longer shows them; the application object with the forms'
// fonts, the caret's rest and the program icon; the program's end on SIGINT, SIGHUP and SIGTERM
// and at the end of the desktop session (plat/Session.h).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Where the secret of an argument begins (the offset of its first character), or nullopt when the
// argument holds none. `index` counts from 1, the first argument after the program path.
using SecretFinder = std::function<std::optional<std::size_t>(int index, const char* arg)>;

// The secrets of switches that begin an argument ("/R" finds "public" in "/Rpublic").
SecretFinder switchSecrets(std::vector<std::string> switches);

struct ProgramStart {
    // The application title (captions the message boxes); empty: the program sets it later.
    std::string title;
    // Not empty: a settings store that cannot be used is named once, in a box with this caption.
    std::string storeProblemCaption;
    SecretFinder secrets;
    // Opens what needs a capability the program was installed with (plat/Privileges.h); run first,
    // before every capability is given up and before the application object loads any plugin.
    std::function<void()> privileged;
};

// Copies the arguments (the program path left out), then overwrites each secret `secrets` finds
// in `argv` with '*'.
std::vector<std::string> takeArguments(int argc, char** argv, const SecretFinder& secrets);

// Runs a program: opens what needs its capabilities and gives them up (plat/Privileges.h), takes
// its arguments, makes the application object and does the shared start,
// then runs `body` with the copies of the arguments, which are overwritten when it returns. The
// body's status is the program's.
int runProgram(int argc, char** argv, const ProgramStart& start,
               const std::function<int(std::vector<std::string>& args)>& body);

// The status of a program that stops after a message saying why it cannot go on (a missing or
// wrong argument, a database it cannot open): 1, or 0 when it was asked to end meanwhile (a signal
// or the end of the session came while the message was up): it then ended as asked.
int stoppedStatus();

class Form;

// The program's main event loop, until its last window has gone or it is asked to end; 0 at once
// when it was ended before the loop could run (during its start).
int execMainLoop();
// The same for a program that ends with its main window: a close of `main` that is not refused
// ends the loop.
int execMainLoop(Form& main);

} // namespace plat
