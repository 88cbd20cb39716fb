#include "StartUp.h"

#include "MainForm.h"
#include "ModuleEditForm.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/ui/AboutForm.h>
#include <mib/appwindows/ui/SnmpForms.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/progress/ProgressForm.h>
#include <plat/Dialogs.h>
#include <plat/Paths.h>
#include <plat/ProgramStart.h>
#include <plat/QtText.h>
#include <plat/Registry.h>

#include <QDir>

#include <cstdio>

namespace kelvrin {

using appwindows::kAboutCaption;
using appwindows::TAbout_Form;
using appwindows::TForm_Message;
using appwindows::TSplash_Form;

namespace {

// The hand-over waits as long as a compile may take.
constexpr int kHandOverWaitMs = 10 * 60 * 1000;

} // namespace

TKelvrinStartUp::~TKelvrinStartUp()
{
    // The main window goes first: requests that still wait in it are answered while a second start
    // can still hear it.
    delete MainForm;
    MainForm = nullptr;
    registration_.reset();
    delete Progress;
    delete ModuleEdit;
    delete About;
    delete Form_Message;
}

std::optional<int> TKelvrinStartUp::Start(const std::vector<std::string>& args)
{
    const mibdb::DatabasePaths& paths = mibdb::GetDatabasePaths();
    if (!plat::fileExists(paths.databasePath)) {
        plat::ShowMessage("System stops running because database " + paths.databasePath + " not found.");
        return plat::stoppedStatus();
    }
    std::string error;
    // A per-user store that cannot be used has been named in a box; the program works on with the
    // installation's values.
    if (!mibdb::ClearFirstTimeRunning(&error) && plat::userStoreProblem().empty()) {
        std::fprintf(stderr, "Kelvrin: %s\n", error.c_str());
        return 0;
    }
    auto* splash = new TSplash_Form();
    plat::setApplicationTitle("Corvane MIB Compiler");
    splash->showForm();
    splash->repaint();
    try {
        MainForm = new TMainForm(args);
        Progress = new mibprogress::TProgress_Form();
        ModuleEdit = new TModule_Edit_Form();
        About = new TAbout_Form();
        Form_Message = new TForm_Message();
        MainForm->setCompanions(Progress, ModuleEdit, About);
    } catch (const std::exception& e) {
        delete splash;
        plat::ShowMessage(e.what());
        return 0;
    }
    try {
        registration_ = plat::registerWindow(kAboutCaption, *this);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Kelvrin: a second start will not find this one: %s\n", e.what());
    }
    splash->hide();
    delete splash;
    MainForm->showForm();
    return std::nullopt;
}

void TKelvrinStartUp::raise()
{
    if (!MainForm)
        return;
    MainForm->showNormal();
    MainForm->raise();
    MainForm->activateWindow();
}

plat::LResult TKelvrinStartUp::message(std::uint32_t msg, plat::WParam, plat::LParam)
{
    if (msg == CompilerHandOver && MainForm)
        MainForm->ReadHandOver();
    return 0;
}

void TKelvrinStartUp::sentMessage(std::uint32_t msg, plat::WParam, plat::LParam, const std::vector<std::string>& args,
                                  Answer answer)
{
    if (msg != CompilerHandOver || !MainForm) {
        answer(0);
        return;
    }
    auto done = [answer](const RequestOutcome& outcome) {
        if (outcome.CarriedOut)
            answer(kHandOverTaken);
        else
            answer(kHandOverFailed, outcome.Reason.empty() ? std::string("it was not carried out") : outcome.Reason);
    };
    if (args.size() == 2)
        MainForm->RunRequest(args[0], args[1], done);
    else
        MainForm->ReadHandOver(done);
}

int HandOverToRunningInstance(const std::vector<std::string>& args, std::string* error)
{
    std::string file = args.size() > 0 ? args[0] : std::string();
    const std::string option = args.size() > 1 ? args[1] : std::string();
    if (!file.empty() && file.front() != '/')
        file = plat::cleanPath(plat::fromQ(QDir::currentPath()) + "/" + file);
    appwindows::WriteHandOver(file, option);
    std::string why;
    const std::optional<plat::RemoteWindow> w = plat::findWindow(kAboutCaption, &why);
    std::optional<plat::LResult> result;
    std::string reason;
    if (w)
        result = plat::sendWindowMessage(*w, CompilerHandOver, {file, option}, kHandOverWaitMs, &why, &reason);
    if (result && *result == kHandOverTaken)
        return kHandOverDone;
    int status = kHandOverNotTaken;
    if (result && *result == kHandOverFailed) {
        why = reason;
        status = kHandOverNotDone;
    } else if (result) {
        why = "\"" + std::string(kAboutCaption) + "\" did not take the request";
    }
    if (error)
        *error = why;
    return status;
}

int KelvrinMain(int argc, char** argv)
{
    plat::ProgramStart start;
    start.storeProblemCaption = "Corvane MIB Compiler";
    return plat::runProgram(argc, argv, start, [](std::vector<std::string>& args) {
        plat::SingleInstance single(kAboutCaption);
        if (!single.acquire()) {
            std::string error;
            const int status = HandOverToRunningInstance(args, &error);
            // A script must see that its request was not carried out, and why.
            if (status != kHandOverDone)
                std::fprintf(stderr, "Kelvrin: %s; the request was not carried out\n", error.c_str());
            return status;
        }
        TKelvrinStartUp startUp;
        if (std::optional<int> status = startUp.Start(args))
            return *status;
        return plat::execMainLoop(*startUp.MainForm);
    });
}

} // namespace kelvrin
