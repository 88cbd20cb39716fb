#pragma once
// The chassis's GARP settings on three pages: the switch-wide GMRP status, GMRP per port, and
// GVRP per port (PVID, ingress filtering, GVRP status); the per-port GMRP page leads to the
// static multicast entries.
#include "ChassisWindow.h"

#include <modules/common/SettingsForm.h>

namespace devlib {
class CvSnmpSVIOIDsEditsControl;
}

class QTabWidget;

namespace vsm9000 {

class TVlan1q_PortSetting : public modules::TSettingsForm {
public:
    TVlan1q_PortSetting(QWidget* owner, TChassisWindow* chassis);
    ~TVlan1q_PortSetting() override;

    void FormCreate();
    void PageControl1Change();
    void BT_RefreshClick();
    void BT_SetClick();
    void BT_MulticastClick();
    // The control of the page shown.
    devlib::CvSnmpOIDsControl* ActiveControl() const;

    devlib::CvSnmpSVIOIDsEditsControl* GmrpSwitch = nullptr;
    devlib::CvSnmpOIDsListviewControl* GmrpPorts = nullptr;
    devlib::CvSnmpOIDsListviewControl* GvrpPorts = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TChassisWindow* const Chassis;
};

extern TVlan1q_PortSetting* Vlan1q_PortSetting;

} // namespace vsm9000
