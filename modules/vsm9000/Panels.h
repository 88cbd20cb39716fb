#pragma once
// The chassis view's panel forms (600 x 77 each): the chassis top panel with its status and level
// LEDs, one module panel per module kind with a port button and an LED panel per port, and the
// empty slot. Every panel but the empty slot has an LED control, which the stacker reads.
#include "ChassisTables.h"
#include "ChassisWindow.h"

#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <modules/common/PortButton.h>
#include <plat/Form.h>

#include <string>
#include <vector>

class QLabel;

namespace plat {
class Panel;
}

namespace vsm9000 {

// 0 white, 1 green.
extern const devlib::LedColor ChassisLedColours[];

class TChassisPanel : public plat::Form {
public:
    TChassisPanel(QWidget* owner, const char* name, PanelClass panelClass);

    const PanelClass Class;
    QLabel* Image1 = nullptr;
    devlib::CvSnmpSVIOIDsLedPanelsControl* LedControl = nullptr; // none on an empty slot
    std::vector<modules::TPortButton*> SpeedButtons;             // port p at p - 1
    std::vector<plat::Panel*> LedPanels;
    // The main window whose selection the clicks change (none: clicks select nothing).
    TChassisWindow* Chassis = nullptr;

    void Image1Click();
    void SpeedButtonClick(modules::TPortButton* button);
    void SpeedButton1DblClick(modules::TPortButton* button);

protected:
    plat::Panel* addLedPanel(const std::string& name, int left, int top, int width, int height);
    void createLedControl(devlib::OidDescriptor* table);
};

// A module panel; the class decides ports, geometry and LEDs.
class TModulePanelForm : public TChassisPanel {
public:
    TModulePanelForm(QWidget* owner, PanelClass panelClass);
};

class TPanelTopForm : public TChassisPanel {
public:
    explicit TPanelTopForm(QWidget* owner);
    // Level LEDs (blink mask 1) light when the byte reaches their threshold; the others follow
    // the control's own rule.
    void LedColour(int led, uint8_t byte, bool& blink, plat::TColor& colour, const devlib::LedColor* colours,
                   uint8_t colourMask, uint8_t blinkMask);
};

class TpanelNullForm : public TChassisPanel {
public:
    explicit TpanelNullForm(QWidget* owner);
};

// The panel of a class (Top: the chassis top panel, None: an empty slot) for the main window
// `chassis`.
TChassisPanel* CreatePanel(PanelClass panelClass, TChassisWindow* chassis);

} // namespace vsm9000
