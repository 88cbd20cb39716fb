#pragma once
// The main window of the VSM-9000 module: the chassis view (a column of panel forms, one per
// slot, under the chassis top panel) with its LED polling and its recovery when the chassis stops
// answering, the hidden trunk list of the trunk-free ports, and the menus.
#include "ChassisWindow.h"

#include <devlib/core/CvConvert.h>
#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleCommandLine.h>
#include <modules/common/PortButton.h>
#include <modules/common/PortMap.h>
#include <plat/Form.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QAction;
class QScrollArea;

namespace plat {
class ListView;
}

namespace devlib {
class CvSnmpDevicePanelStacker;
class CvSnmpOIDsControl;
class CvSnmpOIDsVisualControl;
class CvSnmpOIDsListviewControl;
class CvTimer;
} // namespace devlib

namespace vsm9000 {

class TChassisPanel;

class TMain : public plat::Form, public TChassisWindow {
public:
    explicit TMain(const modules::ModuleArguments& args);
    ~TMain() override;

    bool Started() const { return started_; }
    void FormCreate();

    // The chassis view.
    void ReadSlotPresence(int i);
    void ReadSlotPorts(int i);
    void BuildChassisView();
    void AddModulePanel();
    void SelectPortButton(TChassisPanel* panel) override;
    void SelectSlotOfPanel(TChassisPanel* panel) override;
    void ReleasePortButton(TChassisPanel* panel) override;
    void OnChassisLedResult(uint32_t count, const devlib::CvSnmpError& result);
    void Timer1Timer();
    void BuildTrunkPortList() override;

    // The menus.
    void UpdateVlanMenus() override;
    void ShowTitle() override { setCaption(Title()); }
    void PortTraffics1Click();
    void PortAnalysis1Click();
    void PortErrors1Click();
    // Whether a port button is down; else says so.
    bool PortSelected();
    void SaveChanges1Click();
    void Reset2Click();
    void Help2Click();
    void About1Click();
    QAction* Menu(const std::string& name) const;
    std::string Title() const { return DeviceName + " : " + AgentAddress; }
    int ClientHeight() const { return clientHeight_; }
    // The slots as last read, for the port grids of the forms.
    modules::ChassisSlots Slots() const override;

    std::string DeviceName;
    std::string ReadCommunity;
    std::string WriteCommunity;
    devlib::CvSnmpOIDsControl* SlotReader = nullptr;
    devlib::CvSnmpOIDsControl* PortCountReader = nullptr;
    devlib::CvSnmpOIDsControl* InfoReader = nullptr;
    devlib::CvSnmpOIDsControl* ModuleReader = nullptr;
    devlib::CvSnmpOIDsListviewControl* TrunkCheckList = nullptr;
    devlib::CvSnmpOIDsControl* VlanModeReader = nullptr;
    devlib::CvSnmpDevicePanelStacker* Stacker = nullptr;
    QScrollArea* MainScrollBox = nullptr;
    plat::ListView* LV_TrunkCheck = nullptr;
    std::unique_ptr<devlib::CvTimer> Timer1;

    std::array<uint8_t, kSlots> SlotPresent{};
    modules::TPortButton* PressedPortButton = nullptr;
    bool ViewBuilding = false;
    bool RebuildReady = false;
    uint32_t LedTimeoutCount = 0;

private:
    void addPanel(uint32_t key, TChassisPanel* panel, const std::string& instance);
    void setClientHeight(int height);

    std::map<std::string, QAction*> menus_;
    QWidget* column_ = nullptr;
    std::array<bool, kSlots> filled_{};
    int columnHeight_ = 0;
    int clientHeight_ = 0;
    bool started_ = false;
};

extern TMain* Main;

// Creates the main window for the command line and shows it; null when start-up failed.
TMain* CreateMainForm(const modules::ModuleArguments& args);

} // namespace vsm9000
