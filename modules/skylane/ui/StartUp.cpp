#include "StartUp.h"

#include "AssignIPForm.h"
#include "IniAppearance.h"
#include "MainForm.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleStart.h>
#include <modules/skylane/core/MessageTables.h>
#include <modules/skylane/core/StartOptions.h>
#include <plat/Dialogs.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/WindowDirectory.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <exception>
#include <memory>

namespace skylane {

namespace {

std::string programBaseName()
{
    std::string name = plat::programPath();
    name = name.substr(name.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

bool AssignAgent(int switches, const std::string& iniPath, const std::string& programDir)
{
    if (switches >= 4)
        return true;
    TAssignIPForm dialog;
    ApplyIniAppearance(&dialog, "AssignIPForm", iniPath, programDir);
    if (dialog.showModal() != plat::mrOk)
        return false;
    SnmpData.agentAddress = plat::fromQ(dialog.ED_IPAddress->text());
    SnmpData.readCommunity = plat::fromQ(dialog.ED_ReadCommStr->text());
    SnmpData.writeCommunity = plat::fromQ(dialog.ED_WriteCommStr->text());
    if (SysIniInfo.onlyWriteCommunity)
        SnmpData.readCommunity = SnmpData.writeCommunity;
    return true;
}

namespace {

int run(std::vector<std::string>& args)
{
    std::string dir = plat::programDir();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    const std::string iniPath = dir + programBaseName() + ".ini";
    LoadMessageFiles(dir);

    const int switches = ScanCommandLine(args, SnmpData);
    ReadSysIniInfo(iniPath, SnmpData.deviceName, SysIniInfo);
    plat::setApplicationTitle(SysIniInfo.title);

    if (!AssignAgent(switches, iniPath, dir))
        return 0;

    // One window per access point: a second start for the same address raises the first.
    const std::string title = WindowTitle(SysIniInfo.title, SnmpData.agentAddress);
    plat::SingleInstance single(title);
    if (!single.acquire())
        return 0;

    // Closing hides the window; it is deleted once the main loop has ended. A close that comes while
    // one of its own reads runs (the end of the session) must not delete it under that read.
    auto mainForm = std::make_unique<TMainForm>(dir, iniPath);
    mainForm->showForm();
    plat::execMainLoop();
    mainForm.reset();
    devlib::DestroySnmpSession();
    return 0;
}

} // namespace

int SkylaneMain(int argc, char** argv)
{
    try {
        return plat::runProgram(argc, argv, modules::ModuleProgramStart(), run);
    } catch (const std::exception& e) {
        if (QApplication::instance())
            plat::ShowMessage(e.what());
        else
            std::fprintf(stderr, "Skylane: %s\n", e.what());
    }
    return 0;
}

} // namespace skylane
