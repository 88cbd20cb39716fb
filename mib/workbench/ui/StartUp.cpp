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
    registration_.reset();
    delete MainForm;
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
        return 1;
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
    auto taken = [answer] { answer(kHandOverTaken); };
    if (args.size() == 2)
        MainForm->RunRequest(args[0], args[1], taken);
    else
        MainForm->ReadHandOver(taken);
}

bool HandOverToRunningInstance(const std::vector<std::string>& args, std::string* error)
{
    std::string file = args.size() > 0 ? args[0] : std::string();
    const std::string option = args.size() > 1 ? args[1] : std::string();
    if (!file.empty() && file.front() != '/')
        file = plat::cleanPath(plat::fromQ(QDir::currentPath()) + "/" + file);
    appwindows::WriteHandOver(file, option);
    std::string why;
    const std::optional<plat::RemoteWindow> w = plat::findWindow(kAboutCaption, &why);
    std::optional<plat::LResult> result;
    if (w)
        result = plat::sendWindowMessage(*w, CompilerHandOver, {file, option}, kHandOverWaitMs, &why);
    if (result && *result != kHandOverTaken)
        why = "\"" + std::string(kAboutCaption) + "\" did not take the request";
    if (result && *result == kHandOverTaken)
        return true;
    if (error)
        *error = why;
    return false;
}

int KelvrinMain(int argc, char** argv)
{
    plat::ProgramStart start;
    start.storeProblemCaption = "Corvane MIB Compiler";
    return plat::runProgram(argc, argv, start, [](std::vector<std::string>& args) {
        plat::SingleInstance single(kAboutCaption);
        if (!single.acquire()) {
            std::string error;
            if (HandOverToRunningInstance(args, &error))
                return 0;
            // A script must see that its request was not carried out.
            std::fprintf(stderr, "Kelvrin: %s; the request was not carried out\n", error.c_str());
            return 2;
        }
        TKelvrinStartUp startUp;
        if (std::optional<int> status = startUp.Start(args))
            return *status;
        return plat::execMainLoop(*startUp.MainForm);
    });
}

} // namespace kelvrin
