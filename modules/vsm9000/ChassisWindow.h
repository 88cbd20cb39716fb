#pragma once
// What the settings forms and the chassis view's panels use of the main window: the chassis as
// it was read (slots, ports, port lists and speeds), the port selected on the view, the save and
// reset commands, and the few things it does for them. The main window hands itself, as this, to
// each form and panel it opens; a form opened without one (null) works without the chassis.
#include <devlib/core/CvConvert.h>
#include <modules/common/PortButton.h>
#include <modules/common/PortMap.h>

#include <array>
#include <cstdint>
#include <string>

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpOIDsVisualControl;
} // namespace devlib

namespace vsm9000 {

class TChassisPanel;

constexpr int kSlots = 8;
constexpr int kMaxPorts = 128;

class TChassisWindow {
public:
    // The slots as last read, for the port grids of the forms.
    virtual modules::ChassisSlots Slots() const = 0;
    // Reads the trunk table again and leaves the ports in no enabled trunk in FreePortOptions.
    virtual void BuildTrunkPortList() = 0;
    // The selection on the chassis view, as a click on a panel's port or picture makes it.
    virtual void SelectPortButton(TChassisPanel* panel) = 0;
    virtual void SelectSlotOfPanel(TChassisPanel* panel) = 0;
    virtual void ReleasePortButton(TChassisPanel* panel) = 0;
    // After the chassis restarted in another VLAN mode: the caption and the VLAN menus follow.
    virtual void UpdateVlanMenus() = 0;
    virtual void ShowTitle() = 0;

    std::string AgentAddress;
    // Plain controls: they report neither success nor failure of their Set.
    devlib::CvSnmpOIDsControl* SaveControl = nullptr;
    devlib::CvSnmpOIDsControl* ResetControl = nullptr;
    devlib::CvOptionList PortOptions;
    devlib::CvOptionList FreePortOptions;
    std::array<int32_t, kSlots> SlotPortCount{};
    std::array<int32_t, kMaxPorts> PortSpeed{};
    int32_t PortCount = 0;
    int32_t SelectedSlot = 1;
    int32_t SelectedPort = 1;
    modules::TPortButton* SelectedPortButton = nullptr;

protected:
    ~TChassisWindow() = default;
};

// The slots of `chassis` as last read; none without a main window.
inline modules::ChassisSlots SlotsOf(const TChassisWindow* chassis)
{
    return chassis ? chassis->Slots() : modules::ChassisSlots{};
}

} // namespace vsm9000
