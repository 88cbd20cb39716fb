#include "StartUp.h"

#include "MainForm.h"
#include "ModuleEditForm.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/ui/AboutForm.h>
#include <mib/appwindows/ui/SnmpForms.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/progress/ProgressForm.h>
#include <plat/Dialogs.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/ProgramStart.h>
#include <plat/QtText.h>
#include <plat/Registry.h>
#include <plat/TestHooks.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelvrin {

using appwindows::kAboutCaption;
using appwindows::TAbout_Form;
using appwindows::TForm_Message;
using appwindows::TSplash_Form;

namespace {

// The hand-over waits as long as a compile may take; tests shorten it to see a start give up.
constexpr int kHandOverWaitMs = 10 * 60 * 1000;

int HandOverWaitMs()
{
    if (const char* hook = plat::testHook("ORV_HANDOVER_WAIT_MS"); hook && *hook)
        return std::max(1, std::atoi(hook));
    return kHandOverWaitMs;
}

constexpr const char* kNotCarriedOut = "; the request was not carried out";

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
    // A signal taken in during the start ends the program at the next step, not after the start
    // has run its course.
    if (plat::sessionEnding())
        return 0;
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
    if (plat::sessionEnding()) {
        delete splash;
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
    // A box or dialog that is open stays in front of the window it asks for, and is the one the
    // user answers first.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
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
    // A start ended before it handed its request over hands nothing over: once sent, a request is
    // waited for even by a start that was already ending, and that start must end now.
    if (plat::sessionEnding()) {
        if (error)
            *error = "Kelvrin was ended before it handed the request over" + std::string(kNotCarriedOut);
        return kHandOverNotDone;
    }
    appwindows::WriteHandOver(file, option);
    std::string why;
    const std::optional<plat::RemoteWindow> w = plat::findWindow(kAboutCaption, &why);
    std::optional<plat::LResult> result;
    std::string reason;
    plat::SendEnd end = plat::SendEnd::NotDelivered;
    if (w)
        result = plat::sendWindowMessage(*w, CompilerHandOver, {file, option}, HandOverWaitMs(), &why, &reason, &end);
    if (result && *result == kHandOverTaken)
        return kHandOverDone;
    // Only a request no running compiler took ends with kHandOverNotTaken; one it took and did not
    // carry out before this start stopped waiting ends with kHandOverNotDone.
    int status = kHandOverNotDone;
    if (result && *result == kHandOverFailed) {
        why = reason + kNotCarriedOut;
    } else if (result) {
        why = "the running compiler did not take the request (it has no main window)" + std::string(kNotCarriedOut);
        status = kHandOverNotTaken;
    } else if (end == plat::SendEnd::Closed) {
        why = "the running compiler ended first" + std::string(kNotCarriedOut);
    } else if (end == plat::SendEnd::TimedOut) {
        why = "the running compiler did not carry the request out within ten minutes, the longest a compile may "
              "take; it keeps the request and may still carry it out";
    } else if (end == plat::SendEnd::Ended) {
        why = "Kelvrin was ended while the running compiler had the request; it keeps the request and may still "
              "carry it out";
    } else {
        why += kNotCarriedOut;
        status = kHandOverNotTaken;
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
                std::fprintf(stderr, "Kelvrin: %s\n", error.c_str());
            return status;
        }
        TKelvrinStartUp startUp;
        if (std::optional<int> status = startUp.Start(args))
            return *status;
        return plat::execMainLoop(*startUp.MainForm);
    });
}

} // namespace kelvrin
