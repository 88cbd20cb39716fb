#pragma once
// The system configuration form of the chassis: the system group, agent and serial port, device
// information, switch controls, trap enables and file server settings on six pages; Refresh and
// Set act on the page in front.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

class QComboBox;

namespace vsm9000 {

extern devlib::OidDescriptor ChassisSystemGroupOIDs[];
extern devlib::OidDescriptor ChassisAgentInfoOIDs[];
extern devlib::OidDescriptor ChassisDeviceInfoOIDs[];
extern devlib::OidDescriptor ChassisSwitchControlOIDs[];
extern devlib::OidDescriptor ChassisTrapEnableOIDs[];
extern devlib::OidDescriptor ChassisDownloadOIDs[];

class TSystemConfigForm : public modules::TSettingsForm {
public:
    explicit TSystemConfigForm(QWidget* owner);

    void BT_RefreshClick();
    void BT_SetClick();
    void CB_RS232PortChange();

    QComboBox* CB_RS232Port = nullptr;
    QComboBox* CB_OutOfBandBaudRate = nullptr;

private:
    // The OID-bound control of the page in front.
    devlib::CvSnmpOIDsVisualControl* page() const;
};

extern TSystemConfigForm* SystemConfigForm;

} // namespace vsm9000
