#include "BrowserStartUp.h"

#include "BrowserMainForm.h"

#include <mib/appwindows/ui/AboutForm.h>
#include <mib/browser/core/StartArguments.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/dbbuild/ui/FirstTimeRunning.h>
#include <mib/progress/ProgressForm.h>
#include <plat/Dialogs.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/ProgramStart.h>
#include <plat/Registry.h>

#include <chrono>
#include <cstdio>

namespace maskell {

TStartUp::~TStartUp()
{
    registration_.reset();
    delete MainForm;
    delete Progress;
}

std::optional<int> TStartUp::Start(const std::vector<std::string>& args)
{
    const mibdb::DatabasePaths& paths = mibdb::GetDatabasePaths();
    // The first run builds the database in the installation's folder only: without that setting
    // nothing is made beside the program.
    if (!plat::fileExists(paths.databasePath) &&
        (!paths.fromSettings || !mibdb::RunFirstTimeBuild(paths.databasePath) ||
         !plat::fileExists(paths.databasePath))) {
        plat::ShowMessage("System stops running because database " + paths.databasePath + " not found.");
        return plat::stoppedStatus();
    }
    std::string error;
    // A per-user store that cannot be used has been named in a box; the program works on with the
    // installation's values.
    if (!mibdb::ClearFirstTimeRunning(&error) && plat::userStoreProblem().empty()) {
        plat::ShowMessage(error);
        return plat::stoppedStatus();
    }
    auto* splash = new appwindows::TSplash_Form(nullptr, kApplicationTitle);
    plat::setApplicationTitle(kApplicationTitle);
    splash->showForm();
    splash->repaint();
    // The splash stays as long as its time says, the program handling its events meanwhile; a
    // program asked to end ends here.
    plat::waitForEvents(std::chrono::steady_clock::now() + std::chrono::milliseconds(splashMs), [] { return false; });
    if (plat::sessionEnding()) {
        delete splash;
        return 0;
    }
    try {
        MainForm = new TMainForm(args);
        Progress = new mibprogress::TProgress_Form();
        MainForm->setProgressForm(Progress);
    } catch (const std::exception& e) {
        delete splash;
        plat::ShowMessage(e.what());
        return plat::stoppedStatus();
    }
    try {
        registration_ = plat::registerWindow(kApplicationTitle, *this);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Maskell: a second start will not find this one: %s\n", e.what());
    }
    splash->hide();
    delete splash;
    MainForm->showForm();
    return std::nullopt;
}

void TStartUp::raise()
{
    if (!MainForm)
        return;
    MainForm->showNormal();
    MainForm->raise();
    MainForm->activateWindow();
}

void TStartUp::close()
{
    if (MainForm)
        MainForm->closeForm();
}

int MaskellMain(int argc, char** argv)
{
    plat::ProgramStart start;
    start.storeProblemCaption = kApplicationTitle;
    start.secrets = CommunitySecrets;
    return plat::runProgram(argc, argv, start, [](std::vector<std::string>& args) {
        plat::SingleInstance single(kApplicationTitle);
        if (!single.acquire())
            return 0;
        TStartUp startUp;
        if (std::optional<int> status = startUp.Start(args))
            return *status;
        return plat::execMainLoop(*startUp.MainForm);
    });
}

} // namespace maskell
