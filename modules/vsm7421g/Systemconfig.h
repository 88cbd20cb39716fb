#pragma once
// The system configuration form (general data, agent, switch information, switch controls and
// trap enables on five pages), with the MIB capability list and the download settings it opens.
#include "SwitchSettingsForm.h"

#include <devlib/core/OidDescriptor.h>

class QComboBox;

namespace devlib {
class CvSnmpOIDsVisualControl;
}

namespace vsm7421g {

class TSystemConfigForm;
class TMibCapabilityForm;
class TDownloadForm;
extern TSystemConfigForm* SystemConfigForm;
extern TMibCapabilityForm* MibCapabilityForm;
extern TDownloadForm* DownloadForm;

class TSystemConfigForm : public TSettingsForm {
public:
    TSystemConfigForm(QWidget* owner, TSwitchWindow* sw);

    void FormCreate();
    void BT_RefreshClick();
    void BT_SetClick();
    void BT_MibCapabilityClick();
    void BT_DownloadClick();
    void CB_RS232PortChange();

    devlib::CvSnmpOIDsVisualControl* General = nullptr;
    devlib::CvSnmpOIDsVisualControl* Agent = nullptr;
    devlib::CvSnmpOIDsVisualControl* SwitchInfo = nullptr;
    devlib::CvSnmpOIDsVisualControl* SwitchControl = nullptr;
    devlib::CvSnmpOIDsVisualControl* Traps = nullptr;
    QComboBox* CB_RS232Port = nullptr;
    QComboBox* CB_OutOfBandBaudRate = nullptr;

private:
    InstanceOf<TSystemConfigForm> instance_{SystemConfigForm, this};
    // Writes a page as its record holds it; false when its Set failed (not when it was refused).
    bool writePage(devlib::CvSnmpOIDsVisualControl* page, bool wait);
};

class TMibCapabilityForm : public TSettingsForm {
public:
    TMibCapabilityForm(QWidget* owner, TSwitchWindow* sw);

private:
    InstanceOf<TMibCapabilityForm> instance_{MibCapabilityForm, this};
};

class TDownloadForm : public TSettingsForm {
public:
    TDownloadForm(QWidget* owner, TSwitchWindow* sw);

private:
    InstanceOf<TDownloadForm> instance_{DownloadForm, this};
};

extern devlib::OidDescriptor SystemGroupOIDs[];
extern devlib::OidDescriptor AgentInfoOIDs[];
extern devlib::OidDescriptor DeviceInfoOIDs[];
extern devlib::OidDescriptor TrapEnableOIDs[];
extern devlib::OidDescriptor MibCapabilityOIDs[];
extern devlib::OidDescriptor DownloadOIDs[];

} // namespace vsm7421g
