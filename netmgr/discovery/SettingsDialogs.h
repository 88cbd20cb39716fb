#pragma once
// The small settings windows of discovery: the default communities and the repolling settings.
// Both are modal and freed when closed; what they set lives in the engine.
#include "DiscoverySettings.h"

#include <plat/Color.h>
#include <plat/Form.h>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace devlib {
class CvEditConstraint;
}

namespace netmgr::discovery {

// A named edit and button on `parent` (the windows' controls are known by their names).
QLineEdit* NamedEdit(QWidget* parent, const char* name, const char* text = "");
QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption);
// The colour of a control's text and of its background (an edit's window colour).
void SetTextColor(QWidget* w, plat::TColor c);
void SetBaseColor(QWidget* w, plat::TColor c);

// "Community String Config": the read and write community of devices without their own.
class TComm_Config : public plat::Form {
    Q_OBJECT
public:
    TComm_Config(DiscoverySettingsHost& engine, QWidget* owner);
    ~TComm_Config() override;

    void FormCreate();
    void BT_OKClick();

    QLineEdit* ED_Read = nullptr;
    QLineEdit* ED_Write = nullptr;
    QPushButton* BT_OK = nullptr;
    QPushButton* BT_Close = nullptr;

private:
    DiscoverySettingsHost& engine_;
    std::unique_ptr<devlib::CvEditConstraint> rules_;
};

// "Repolling Configuration": the repolling interval and time-out and the switch that stops it.
class TForm_Repolling : public plat::Form {
    Q_OBJECT
public:
    TForm_Repolling(DiscoverySettingsHost& engine, QWidget* owner);
    ~TForm_Repolling() override;

    void FormCreate();
    void BT_SetClick();
    void BT_DefaultClick();
    void CB_EnableClick();

    QLineEdit* ED_Interval = nullptr;
    QLineEdit* ED_Timeout = nullptr;
    QCheckBox* CB_Enable = nullptr;
    QPushButton* BT_Set = nullptr;
    QPushButton* BT_Default = nullptr;
    QPushButton* BT_Close = nullptr;
    // Never shown: they carry the engine's repolling scope and packet type.
    QRadioButton* RB_Ethernet = nullptr;
    QRadioButton* RB_All = nullptr;
    QRadioButton* RB_ICMP = nullptr;
    QRadioButton* RB_SNMP = nullptr;
    QRadioButton* RB_ALLP = nullptr;

private:
    DiscoverySettingsHost& engine_;
    std::unique_ptr<devlib::CvEditConstraint> rules_;
};

} // namespace netmgr::discovery
