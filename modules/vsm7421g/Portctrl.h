#pragma once
// The port control form: one port's settings, written in the order the switch accepts the storm
// thresholds; the port lock only while the switch-wide address table lock is off.
#include <modules/common/FormDescription.h>
#include <modules/common/OrderedWrite.h>
#include <plat/Form.h>

#include <memory>

class QCheckBox;
class QLineEdit;

namespace plat {
class StaticText;
}

namespace devlib {
class CvSnmpOIDsControl;
class CvSnmpSVIOIDsEditsControl;
} // namespace devlib

namespace vsm7421g {

class TPortControlForm : public plat::Form {
public:
    explicit TPortControlForm(QWidget* owner);
    ~TPortControlForm() override;

    void FormCreate();
    void BT_RefreshClick();
    void BT_SetClick();
    void ED_BroadcastRisingThresholdExit(QObject* sender);

    modules::BuiltForm Built;
    devlib::CvSnmpSVIOIDsEditsControl* PortControl = nullptr;
    devlib::CvSnmpOIDsControl* SwitchControlReader = nullptr;
    plat::StaticText* ST_ModuleNo = nullptr;
    plat::StaticText* ST_PortNo = nullptr;
    QCheckBox* CK_PortLock = nullptr;
    QLineEdit* ED_BroadcastRisingThreshold = nullptr;
    QLineEdit* ED_BroadcastFailingThreshold = nullptr;

private:
    void build();
    void readSwitchControl();

    // Writes the port's rows with the falling threshold before the rising one.
    std::unique_ptr<modules::TOrderedWriter> fallingFirst_;
};

extern TPortControlForm* PortControlForm;

} // namespace vsm7421g
