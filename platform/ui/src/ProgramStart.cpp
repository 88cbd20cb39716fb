#include "plat/ProgramStart.h"

#include <plat/CaretRest.h>
#include <plat/Dialogs.h>
#include <plat/Fonts.h>
#include <plat/Form.h>
#include <plat/MessageWindow.h>
#include <plat/Pictures.h>
#include <plat/Privileges.h>
#include <plat/Registry.h>
#include <plat/Session.h>

#include <QApplication>

#include <algorithm>
#include <cstring>

namespace plat {

SecretFinder switchSecrets(std::vector<std::string> switches)
{
    return [switches = std::move(switches)](int, const char* arg) -> std::optional<std::size_t> {
        for (const std::string& s : switches)
            if (std::strncmp(arg, s.c_str(), s.size()) == 0)
                return s.size();
        return std::nullopt;
    };
}

std::vector<std::string> takeArguments(int argc, char** argv, const SecretFinder& secrets)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        args.emplace_back(argv[i]);
        const std::size_t length = std::strlen(argv[i]);
        if (!secrets)
            continue;
        if (const std::optional<std::size_t> at = secrets(i, argv[i]); at && *at < length)
            std::memset(argv[i] + *at, '*', length - *at);
    }
    return args;
}

int runProgram(int argc, char** argv, const ProgramStart& start,
               const std::function<int(std::vector<std::string>& args)>& body)
{
    // A signal at any moment of the start ends the program as every signal does, never by the
    // kernel's default: a start handed to a running program must say what became of its request.
    takeEndSignals();
    // Nothing the caller's environment names (Qt's plugins, above all) runs with a capability.
    if (start.privileged)
        start.privileged();
    dropPrivileges();
    std::vector<std::string> args = takeArguments(argc, argv, start.secrets);
    QApplication app(argc, argv);
    useFormFonts();
    restCaretWhenIdle();
    handleSessionEnd();
    useProgramIcon();
    if (!start.title.empty())
        setApplicationTitle(start.title);
    if (!start.storeProblemCaption.empty())
        setRegistryReporter([caption = start.storeProblemCaption](const std::string& problem) {
            messageBox(problem, caption, MsgIcon::Error);
        });
    const int status = body(args);
    for (std::string& s : args)
        std::fill(s.begin(), s.end(), '\0');
    return status;
}

int stoppedStatus()
{
    return sessionEnding() ? 0 : 1;
}

int execMainLoop()
{
    if (sessionEnded())
        return 0;
    return QApplication::exec();
}

int execMainLoop(Form& main)
{
    main.hookClose(&main, [](QObject*, CloseAction& action) {
        if (action != caNone)
            QCoreApplication::quit();
    });
    return execMainLoop();
}

} // namespace plat
