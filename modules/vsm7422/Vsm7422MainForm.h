#pragma once
// The main window of the VSM-7422 module: the session, the front panel inside a scroll box, the
// DSCP and TOS lists the DiffServ form merges, the save and reset commands, and the menus of the
// model's own forms and of the programs that show the switch's common settings and MIB groups.
#include "SwitchWindow.h"

#include <modules/common/ModuleCommandLine.h>
#include <plat/Form.h>

#include <map>
#include <string>
#include <vector>

class QAction;
class QScrollArea;

namespace plat {
class ListView;
class StatusBar;
} // namespace plat

namespace devlib {
class CvSnmpOIDsListviewControl;
class CvSnmpOIDsVisualControl;
} // namespace devlib

namespace vsm7422 {

class TVsm7422PanelForm;
class TAboutVSM7422Form;

class TMain_Form : public plat::Form, public TSwitchWindow {
public:
    explicit TMain_Form(const modules::ModuleArguments& args);
    ~TMain_Form() override;

    bool Started() const { return started_; }

    void FormCreate();
    void FormClose();
    void SaveChanges1Click();
    void Reset2Click();
    void About1Click();
    // The program of a form switch ("/T" + module + "_" + form) as the installations in the
    // registry place it, and its arguments: "/I" address, "/R" and "/W" communities, the switch.
    // The program is empty when none was found; the status bar then says why.
    struct ModuleCommandLine {
        std::string program;
        std::vector<std::string> arguments;
    };
    ModuleCommandLine GetModuleCommandLine(const std::string& formSwitch);
    // Starts that program for this switch ("No EXE File" when it is missing or cannot start).
    void RunModule(const std::string& formSwitch);

    QAction* Menu(const std::string& name) const;

    std::string DeviceName;
    std::string ReadCommunity;
    std::string WriteCommunity;
    devlib::CvSnmpOIDsVisualControl* SaveControl = nullptr;
    devlib::CvSnmpOIDsVisualControl* ResetControl = nullptr;
    QScrollArea* MainScrollBox = nullptr;
    plat::StatusBar* StatusBar = nullptr;
    plat::ListView* LV_Dscp = nullptr;
    plat::ListView* LV_Tos = nullptr;
    TVsm7422PanelForm* Panel = nullptr;
    TAboutVSM7422Form* About = nullptr;

    // The title of the hidden main window of every running Brantel.
    static constexpr const char* kBrantelWindowTitle = "CorvaneCreatorForm";
    // How long closing waits in all for the Brantel windows to go.
    static constexpr int kBrantelCloseLimitMs = 10000;

private:
    std::map<std::string, QAction*> menus_;
    bool started_ = false;
};

extern TMain_Form* Main_Form;

// Creates the main window for the command line and shows it; null when start-up failed.
TMain_Form* CreateMainForm(const modules::ModuleArguments& args);

} // namespace vsm7422
