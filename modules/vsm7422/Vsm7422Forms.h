#pragma once
// The VSM-7422's own settings forms. Each opens as a modeless window owned by the application and
// frees itself when closed; every menu click makes a new instance (the form's global holds the
// one made last). The forms are form descriptions built by modules::BuildForm; what they do
// beyond binding their tables is in their handlers.
#include "SwitchWindow.h"

#include <modules/common/FormDescription.h>
#include <modules/common/SettingsForm.h>
#include <plat/Form.h>

#include <QObject>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace plat {
class ListView;
class StaticText;
} // namespace plat

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpOIDsListviewControl;
class CvSnmpOIDsVisualControl;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace vsm7422 {

// A settings form of this module: its caption is the prefix and the agent's address; it reads
// what else it needs of the switch from the main window's side it was opened for.
class TSettingsForm : public modules::TSettingsForm {
public:
    TSettingsForm(const char* name, const modules::FormSpec& spec, const std::string& captionPrefix,
                  const TSwitchWindow& sw);

    const TSwitchWindow& Switch;
};

class TBWGeneralForm : public TSettingsForm {
public:
    explicit TBWGeneralForm(const TSwitchWindow& sw);
};

class TDeviceInfoForm : public TSettingsForm {
public:
    explicit TDeviceInfoForm(const TSwitchWindow& sw);
};

// Rows 0-3 (address, mask, gateway, management VLAN) have no editor: a Set carries them only with
// values of a read of this form that succeeded.
class TDeviceCtrlForm : public TSettingsForm {
public:
    explicit TDeviceCtrlForm(const TSwitchWindow& sw);
    void Button2Click();
};

// The ingress and egress bandwidth forms: "Add" for a new port, "Set" and "Delete" for a listed
// one, one of the two at a time.
class TBWPortForm : public TSettingsForm {
public:
    TBWPortForm(bool egress, const TSwitchWindow& sw);
    void ListClick();
    void BT_AddClick();
    void BT_SetClick();
    void BT_DeleteClick();
    devlib::CvSnmpOIDsListviewControl* PortControl = nullptr;
    plat::ListView* List = nullptr;
    QLineEdit* ED_PortIndex = nullptr;

private:
    void applyState(const char* state);
};

class TBWIngrPortForm : public TBWPortForm {
public:
    explicit TBWIngrPortForm(const TSwitchWindow& sw) : TBWPortForm(false, sw) {}
};

class TBWEgressPortForm : public TBWPortForm {
public:
    explicit TBWEgressPortForm(const TSwitchWindow& sw) : TBWPortForm(true, sw) {}
};

class TPortInfoForm : public TSettingsForm {
public:
    explicit TPortInfoForm(const TSwitchWindow& sw);
    void BT_CTRLClick();
};

class TPortFlowCtrlForm : public TSettingsForm {
public:
    explicit TPortFlowCtrlForm(const TSwitchWindow& sw);
};

class TPortLockForm : public TSettingsForm {
public:
    explicit TPortLockForm(const TSwitchWindow& sw);
};

class TCosForm : public TSettingsForm {
public:
    explicit TCosForm(const TSwitchWindow& sw);
    void BT_GetClick();
    void Button1Click();
    devlib::CvSnmpSVIOIDsEditsControl* ScheduleControl = nullptr;
    devlib::CvSnmpOIDsListviewControl* QueueControl = nullptr;
    QComboBox* Combo_CosMethod = nullptr;
};

class TIgmpInfoForm : public TSettingsForm {
public:
    explicit TIgmpInfoForm(const TSwitchWindow& sw);
};

// The DiffServ list: per port its type, merged with the mode and value of that type from the main
// window's DSCP and TOS lists.
class TDiffForm : public TSettingsForm {
public:
    explicit TDiffForm(const TSwitchWindow& sw);
    void BT_GetClick();
    void Button2Click();
    void LV_DiffServClick();
    void Combo_DiffServTypeChange();
    void Combo_ModeChange();
    void FillModeValueColumns();

    static constexpr int kPorts = 26;
    devlib::CvSnmpOIDsListviewControl* DiffServListControl = nullptr;
    devlib::CvSnmpOIDsListviewControl* DscpSetControl = nullptr;
    devlib::CvSnmpOIDsListviewControl* TosSetControl = nullptr;
    devlib::CvSnmpOIDsControl* TypeWalkControl = nullptr;
    plat::ListView* LV_DiffServ = nullptr;
    plat::StaticText* ST_Port = nullptr;
    QComboBox* Combo_DiffServType = nullptr;
    QComboBox* Combo_Mode = nullptr;
    QLineEdit* ED_Value = nullptr;
    std::string PortDiffServTypes[kPorts];
    std::string PortDscpModes[kPorts];
    std::string PortDscpValues[kPorts];
    std::string PortTosModes[kPorts];
    std::string PortTosValues[kPorts];

private:
    void addModeValueColumns();
    void setValueEditable(bool on);
    // The form has put into the mode and value editors what it shows of the line (or emptied
    // them): what the user entered there before is no entry for the Set any more.
    void modeValueShown();
};

extern TBWGeneralForm* BWGeneralForm;
extern TDeviceInfoForm* DeviceInfoForm;
extern TDeviceCtrlForm* DeviceCtrlForm;
extern TBWIngrPortForm* BWIngrPortForm;
extern TBWEgressPortForm* BWEgressPortForm;
extern TPortInfoForm* PortInfoForm;
extern TPortFlowCtrlForm* PortFlowCtrlForm;
extern TPortLockForm* PortLockForm;
extern TCosForm* CosForm;
extern TIgmpInfoForm* IgmpInfoForm;
extern TDiffForm* DiffForm;

// Creates the form for the switch `sw`, stores it in its global and shows it.
template <typename T>
T* OpenForm(T*& global, const TSwitchWindow& sw)
{
    T* form = new T(sw);
    global = form;
    QObject::connect(form, &QObject::destroyed, [&global, form] {
        if (global == form)
            global = nullptr;
    });
    form->showForm();
    return form;
}

// The double-click on a port button.
TPortInfoForm* OpenPortInfoForm(const TSwitchWindow& sw);

} // namespace vsm7422
