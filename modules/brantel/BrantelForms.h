#pragma once
// The settings forms Brantel shows, one per run: built from their form descriptions, with
// handlers where a form checks its input or drives its buttons.
#include "SwitchPorts.h"

#include <modules/common/SettingsForm.h>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace plat {
class ListView;
}

namespace devlib {
class CvSnmpOIDsListviewControl;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace brantel {

// A form of this program: its caption is the prefix and the agent's address.
class TBrantelForm : public modules::TSettingsForm {
public:
    TBrantelForm(const char* name, const modules::FormSpec& spec, const std::string& captionPrefix,
                 const TSwitchPorts& sw, plat::CloseAction closeAction = plat::caFree);
};

class TBasicInfoForm : public TBrantelForm {
public:
    explicit TBasicInfoForm(const TSwitchPorts& sw);
    void BT_GetClick();
    devlib::CvSnmpSVIOIDsEditsControl* StatusControl = nullptr;
};

class TIgmpInfoForm : public TBrantelForm {
public:
    explicit TIgmpInfoForm(const TSwitchPorts& sw);
};

class TIgmpQueryInfoForm : public TBrantelForm {
public:
    explicit TIgmpQueryInfoForm(const TSwitchPorts& sw);
};

// The authentication-failure trap switch; created by the trap receiver form, not shown.
class TTrap_Set : public TBrantelForm {
public:
    explicit TTrap_Set(const TSwitchPorts& sw);
};

class TTrap_Receiver : public TBrantelForm {
public:
    explicit TTrap_Receiver(const TSwitchPorts& sw);
    ~TTrap_Receiver() override;
    void SetClick();
    void RemoveClick();
    void TrapListViewClick();
    devlib::CvSnmpOIDsListviewControl* ReceiverControl = nullptr;
    std::vector<QLineEdit*> Edit_IP;
    TTrap_Set* Trap_Set = nullptr;
};

class TBasicConfigForm : public TBrantelForm {
public:
    explicit TBasicConfigForm(const TSwitchPorts& sw);
    void Button1Click();
    void LV_SwFileClick();
    std::vector<QLineEdit*> ED_TFTPServerIP;
};

// The management VLAN row has no editor: a Set carries it only with a value read from the switch.
class TIPConfForm : public TBrantelForm {
public:
    explicit TIPConfForm(const TSwitchPorts& sw);
    void BT_GetClick();
    void BT_SetClick();
    void Combo_IPMethodChange();
    std::vector<QLineEdit*> ED_IP, ED_SubNet, ED_Gateway;
};

class TPortTrunkForm : public TBrantelForm {
public:
    explicit TPortTrunkForm(const TSwitchPorts& sw);
    void Button1Click();
    void LV_PortTrunkClick();
    devlib::CvSnmpOIDsListviewControl* TrunkControl = nullptr;
    std::vector<QCheckBox*> PortBoxes; // CB_1 .. CB_24, CB_S1P1, CB_S1P2
};

class TIGMPForm : public TBrantelForm {
public:
    explicit TIGMPForm(const TSwitchPorts& sw);
    void BT_RefreshClick();
    void BT_AddClick();
    void BT_RemoveClick();
    void LV_IGMPCtrlClick();
    devlib::CvSnmpOIDsListviewControl* IgmpControl = nullptr;

private:
    void showButtons(bool editing);
    void emptyEdits();
};

class TPortMirrorForm : public TBrantelForm {
public:
    explicit TPortMirrorForm(const TSwitchPorts& sw);
    void BT_SetClick();
};

// The form of a /T value (exact) for the switch `sw`, created but not shown; null for any other value.
plat::Form* CreateBrantelForm(const std::string& tableParameter, const TSwitchPorts& sw);
// Every /T value the program opens a form for.
std::vector<std::string> BrantelTableParameters();

} // namespace brantel
