/*
 * Runs a module program from its arguments to the end of its message loop. RunModule hands
 * plat::runProgram a body that reads the switches, checks them, claims the title as a single
 * instance, has the program create its window and then enters the loop. The title built from name
 * and address is the key throughout: the instance claim and the window directory entry both use
 * it, so two devices with different titles can be open side by side. The test hooks report on the
 * window once the loop runs.
 */
#include "ModuleStart.h"

#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Process.h>
#include <plat/ProgramStart.h>
#include <plat/TestHooks.h>
#include <plat/WindowDirectory.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace modules {

namespace {

// The main window as the window directory reaches it.
class MainWindowEndpoint : public plat::WindowEndpoint {
public:
    explicit MainWindowEndpoint(plat::Form* w) : w_(w) {}
    void raise() override
    {
        // The QPointer turns null when the window is destroyed, so a late call through the
        // endpoint does nothing.
        if (!w_)
            return;
        w_->showNormal();
        w_->raise();
        w_->activateWindow();
        if (plat::testHook("ORV_START_REPORT")) {
            std::printf("raised by another start\n");
            std::fflush(stdout);
        }
    }
    void close() override
    {
        if (w_)
            w_->closeForm();
    }

private:
    QPointer<plat::Form> w_;
};

// ORV_START_REPORT prints the title once the window shows (and the application's title, which
// captions its message boxes), ORV_START_PNG grabs it,
// ORV_QUIT_AFTER_START ends the run there.
void reportStart(plat::Form* window, std::chrono::steady_clock::time_point started)
{
    // A zero timer fires only once the event loop runs, so the report covers start-up up to that
    // point; with the window as context it is dropped if the window goes first.
    QTimer::singleShot(0, window, [window, started] {
        if (plat::testHook("ORV_START_REPORT")) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            std::printf("window shown after %lld ms: %s\napplication title: %s\n", static_cast<long long>(ms.count()),
                        window->caption().c_str(), plat::applicationTitle().c_str());
            std::fflush(stdout);
        }
        if (const char* png = plat::testHook("ORV_START_PNG"))
            window->grab().save(QString::fromLocal8Bit(png), "PNG");
        if (plat::testHook("ORV_QUIT_AFTER_START"))
            QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
    });
}

} // namespace

std::string ModuleTitle(const ModuleArguments& args, const char* defaultName)
{
    // With no "/N", a default of "Switch" and the address "a1" the title is "Switch : a1".
    const std::string name = args.name.empty() ? std::string(defaultName) : args.name;
    return name + " : " + args.address;
}

plat::ProgramStart ModuleProgramStart()
{
    plat::ProgramStart start;
    start.secrets = plat::switchSecrets({"/R", "/W"});
    return start;
}

int RunModule(int argc, char** argv, const ModuleProgram& program)
{
    // Taken before anything else so that the reported time includes the argument handling and the
    // making of the window.
    const auto started = std::chrono::steady_clock::now();
    plat::ProgramStart start = ModuleProgramStart();
    if (program.applicationTitle)
        start.title = program.applicationTitle;
    return plat::runProgram(argc, argv, start, [&](std::vector<std::string>& list) {
        const ModuleArguments args = ReadModuleArguments(list);
        if (program.requireAgent && !HasAgentArguments(args)) {
            plat::ShowMessage(kOnlyFromManagerMessage);
            return plat::stoppedStatus();
        }
        const std::string title = ModuleTitle(args, program.defaultName);
        std::unique_ptr<plat::SingleInstance> instance;
        if (program.singleInstance) {
            // Held in the outer scope of the body, so the claim on the title lasts until the
            // window has been deleted.
            instance = std::make_unique<plat::SingleInstance>(title);
            if (!instance->acquire())
                return 0;
        }
        // A program without a createMainWindow function ends like one whose start-up failed.
        plat::Form* window = program.createMainWindow ? program.createMainWindow(args, title) : nullptr;
        if (!window)
            return plat::stoppedStatus();
        // Declared before the registration that refers to it, so it is destroyed after the
        // registration on every way out.
        MainWindowEndpoint endpoint(window);
        std::unique_ptr<plat::WindowRegistration> registration;
        // The directory entry is optional: a std::exception is printed to stderr and the module
        // runs on without it.
        try {
            registration = plat::registerWindow(title, endpoint);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", title.c_str(), e.what());
        }
        QObject::connect(window, &QObject::destroyed, qApp, &QApplication::quit);
        window->setAttribute(Qt::WA_QuitOnClose, true);
        reportStart(window, started);
        plat::execMainLoop();
        // The entry is withdrawn before the window is deleted.
        registration.reset();
        delete window;
        return 0;
    });
}

void OpenHelpFile(const std::string& path)
{
    if (!plat::fileExists(path)) {
        plat::ShowMessage("Cannot find the help file " + path + ".");
        return;
    }
    std::string error;
    // A negative result means failure; the reason given by openDocument is shown if there is one,
    // else a general message with the path.
    if (plat::openDocument(path, &error) < 0)
        plat::ShowMessage(error.empty() ? "Cannot open the help file " + path + "." : error);
}

} // namespace modules
