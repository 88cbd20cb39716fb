#pragma once
// The front panel of the VSM-7421G: the chassis picture, one speed button per port, and the LEDs
// that follow the switch's LED objects. It keeps the port the user selected.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/PortButton.h>
#include <plat/Form.h>

#include <QToolButton>

#include <functional>
#include <map>
#include <string>

namespace plat {
class Panel;
class StatusPanel;
} // namespace plat

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpSVIOIDsLedPanelsControl;
class CvTimer;
} // namespace devlib

class QLabel;

namespace vsm7421g {

// A port button: Tag = port number, GroupIndex = module number; pressed stays down until released.
using modules::TPortButton;

class TPanelForm : public plat::Form {
public:
    // statusTarget: the status-bar panel of the main window that takes the LED status lines.
    TPanelForm(QWidget* owner, plat::StatusPanel* statusTarget);
    ~TPanelForm() override;

    void FormCreate();
    void SB_Uplink1Click(TPortButton* button);
    void SB_Uplink1DblClick(TPortButton* button);
    void PanelImageClick();
    void GigaStatusTimerTimer();

    TPortButton* Button(const std::string& name) const;
    plat::Panel* LedPanel(const std::string& name) const;
    // The selected port button when it is down, else null.
    TPortButton* PressedPort() const;

    TPortButton* SelectedPort = nullptr;
    devlib::CvSnmpOIDsControl* GigaLinkReader = nullptr;
    devlib::CvSnmpSVIOIDsLedPanelsControl* LedPanels = nullptr;
    devlib::CvTimer* GigaStatusTimer = nullptr;
    QLabel* PanelImage = nullptr;

    // The LED that follows the second Gigabit port's link.
    static constexpr int kGigaLinkLed = 51;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    plat::StatusPanel* statusTarget_;
    std::map<std::string, TPortButton*> buttons_;
    std::map<std::string, plat::Panel*> ledPanels_;
};

extern TPanelForm* PanelForm;

} // namespace vsm7421g
