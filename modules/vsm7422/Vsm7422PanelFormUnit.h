#pragma once
// The front panel of the VSM-7422: the picture, a button per port, the LEDs that follow the
// switch's LED status string every 3000 ms, and the slot in which the installed slot module's own
// panel is shown (found in the ENTITY-MIB physical table when the panel is created).
#include <modules/common/PortButton.h>
#include <plat/Color.h>
#include <plat/Form.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;

namespace plat {
class ListView;
class Panel;
class StatusPanel;
} // namespace plat

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpOIDsListviewControl;
class CvSnmpSVIOIDsLedPanelsControl;
} // namespace devlib

namespace vsm7422 {

using modules::TPortButton;

// The port whose button was clicked last, on the front panel or on the slot module (from 1).
extern int SelectedPort;

// A kind of slot module: its vendor type in the physical table, its panel form and picture.
struct SlotModuleSpec {
    const char* vendorType;
    const char* formClass;
    const char* title;
    int ports;
    int width;
    int height;
    bool gigabitCopper;     // the 1000TX module: a 1000M LED per port running at 1 Gbit/s
    plat::TColor offColour; // the LEDs' colour while the LED status cannot be read
};

const std::vector<SlotModuleSpec>& SlotModules();
// The module of a vendor type (exact text), or null.
const SlotModuleSpec* SlotModuleOf(const std::string& vendorType);

// What a double click on a port button opens (the port information form).
using PortDblClickHandler = std::function<void()>;

// The panel of a slot module: its ports 25 (and 26) and their LEDs, polled on its own.
class TSlotModulePanel : public plat::Form {
public:
    TSlotModulePanel(const SlotModuleSpec& spec, plat::StatusPanel* status, PortDblClickHandler onPortDblClick);
    ~TSlotModulePanel() override;

    void FormCreate();
    void SpeedButton1Click(TPortButton* button);
    void SpeedButton1DblClick(TPortButton* button);
    plat::Panel* LedPanel(const std::string& name) const;
    // Takes the size of the slot it is shown in; the module's picture is drawn for that size, so
    // its frame and title show whole.
    void FitTo(QSize area);

    const SlotModuleSpec& Spec;
    devlib::CvSnmpSVIOIDsLedPanelsControl* LedControl = nullptr;
    TPortButton* PressedPortButton = nullptr;
    TPortButton* SpeedButton1 = nullptr;
    TPortButton* SpeedButton2 = nullptr;
    devlib::CvSnmpOIDsControl* PortSpeed[2] = {};

private:
    void addGigabitLed(int port);

    plat::StatusPanel* status_;
    PortDblClickHandler onPortDblClick_;
    std::map<std::string, plat::Panel*> ledPanels_;
};

class TVsm7422PanelForm : public plat::Form {
public:
    TVsm7422PanelForm(plat::StatusPanel* status, PortDblClickHandler onPortDblClick);
    ~TVsm7422PanelForm() override;

    void FormCreate();
    void ShowSlotModule();
    void SB_Port1Click(TPortButton* button);
    void SB_Port1DblClick(TPortButton* button);
    void Image1Click();

    TPortButton* Button(int port) const;
    plat::Panel* LedPanel(const std::string& name) const;

    std::string SlotModuleType;
    devlib::CvSnmpSVIOIDsLedPanelsControl* LedControl = nullptr;
    devlib::CvSnmpOIDsListviewControl* ModuleInfoControl = nullptr;
    TPortButton* PressedPortButton = nullptr;
    plat::ListView* LV_MoudleInfo = nullptr;
    plat::Panel* SlotPanel = nullptr;
    QLabel* Image1 = nullptr;
    TSlotModulePanel* SlotModule = nullptr;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    plat::StatusPanel* status_;
    PortDblClickHandler onPortDblClick_;
    std::vector<TPortButton*> buttons_;
    std::map<std::string, plat::Panel*> ledPanels_;
};

extern TVsm7422PanelForm* Vsm7422PanelForm;

// Status-bar line of the front panel when the physical table cannot be read.
extern const char* const kModuleTypeError;

} // namespace vsm7422
