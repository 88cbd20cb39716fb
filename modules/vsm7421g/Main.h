#pragma once
// The main window of the VSM-7421G module: the session, the port probe, the front panel inside a
// scroll box, the status bar of the LED polls, and the menus of the settings forms and of the
// switch-wide commands (clear counters, save, reset).
#include "SwitchWindow.h"

#include <devlib/core/CvConvert.h>
#include <devlib/core/OidDescriptor.h>
#include <modules/common/ModuleCommandLine.h>
#include <plat/Form.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QAction;
class QScrollArea;
class QToolButton;

namespace plat {
class StatusBar;
}

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpOIDsVisualControl;
} // namespace devlib

namespace vsm7421g {

class TPanelForm;
class TAboutForm;

class TMainForm : public plat::Form, public TSwitchWindow {
public:
    explicit TMainForm(const modules::ModuleArguments& args);
    ~TMainForm() override;

    // False when start-up ended the program (missing arguments, failed probe).
    bool Started() const { return started_; }

    void FormCreate();
    void UpdateVlanMenus(bool reread) override;
    void ShowTitle() override { setCaption(Title()); }

    void CM_PortClick();
    void CM_VLANModeSettingClick();
    void CM_MACBasedVLANsClick();
    void CM_IEEE8021QVLANsClick();
    void CM_PortBasedVLANsClick();
    void CM_PortTrafficClick();
    void CM_PortPacketClick();
    void CM_PortErrorClick();
    void CM_ClearCounterClick();
    void CM_SaveChangesClick();
    void CM_ResetClick();
    void CM_HelpClick();
    void CM_AboutClick();

    QAction* Menu(const std::string& name) const override;
    std::string Title() const;

    std::string DeviceName;
    std::string ReadCommunity;
    std::string WriteCommunity;
    devlib::CvSnmpOIDsControl* PortProbe = nullptr;
    devlib::CvSnmpOIDsControl* VlanModeReader = nullptr;
    devlib::CvSnmpOIDsVisualControl* ClearCountersControl = nullptr;
    devlib::CvSnmpOIDsVisualControl* SaveConfigControl = nullptr;
    devlib::CvSnmpOIDsVisualControl* ResetControl = nullptr;
    QScrollArea* MainScrollBox = nullptr;
    plat::StatusBar* StatusBar = nullptr;
    TPanelForm* Panel = nullptr;
    TAboutForm* About = nullptr;
    QToolButton* SB_AUI = nullptr;
    QToolButton* SB_MTRJ = nullptr;
    QToolButton* SB_BNC = nullptr;
    QToolButton* SB_Fibersc = nullptr;

private:
    bool probePorts();
    void handlePortRow();
    // True when a port is selected on the panel; otherwise tells the user.
    bool requireSelectedPort();
    // Opens a statistics form of the kind on the selected port.
    template <typename Form>
    void openStatistics();

    std::map<std::string, QAction*> menus_;
    bool started_ = false;
};

extern TMainForm* MainForm;

// Creates the main window for the command line and shows it; null when start-up failed.
TMainForm* CreateMainForm(const modules::ModuleArguments& args);

} // namespace vsm7421g
