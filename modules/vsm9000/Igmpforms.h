#pragma once
// The IGMP snooping forms of the chassis: the switch-wide settings, the per-VLAN control table
// (its VLAN ID following the current VLAN mode), the query information and the current groups
// with their member ports on the chassis grid.
#include "ChassisWindow.h"

#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

#include <vector>

class QCheckBox;
class QLineEdit;

namespace vsm9000 {

extern devlib::OidDescriptor ChassisIgmpSettingOIDs[];
extern devlib::OidDescriptor ChassisIgmpControlOIDs[];
extern devlib::OidDescriptor ChassisIgmpQueryOIDs[];
extern devlib::OidDescriptor ChassisIgmpGroupOIDs[];

class TIGMP_Setting : public modules::TSettingsForm {
public:
    explicit TIGMP_Setting(QWidget* owner);
    void BT_SetClick();
};

class TIGMP_Ctrl_Table : public modules::TSettingsForm {
public:
    explicit TIGMP_Ctrl_Table(QWidget* owner);
    void SetClick();

    QLineEdit* Edit_Index = nullptr;
    QLineEdit* Edit_VID = nullptr;
    QLineEdit* Edit_Timer = nullptr;
};

class TIGMP_Info_Table : public modules::TSettingsForm {
public:
    explicit TIGMP_Info_Table(QWidget* owner);
};

class TIGMP_Table : public modules::TSettingsForm {
public:
    TIGMP_Table(QWidget* owner, TChassisWindow* chassis);

    std::vector<QCheckBox*> Grid;
};

extern TIGMP_Setting* IGMP_Setting;
extern TIGMP_Ctrl_Table* IGMP_Ctrl_Table;
extern TIGMP_Info_Table* IGMP_Info_Table;
extern TIGMP_Table* IGMP_Table;

} // namespace vsm9000
