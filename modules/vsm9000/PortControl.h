#pragma once
// The port control form: the control settings of one port (enabled, link alarm, speed and duplex,
// flow control, backpressure, lock, priority, spanning tree, broadcast storm actions and
// thresholds) and the port's spanning tree state. The port information form owns it and opens
// it for the port of its selected line; the storm thresholds go out in the order the switch
// accepts.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/OrderedWrite.h>
#include <modules/common/SettingsForm.h>

#include <memory>

namespace plat {
class StaticText;
}

namespace devlib {
class CvSnmpSVIOIDsEditsControl;
}

namespace vsm9000 {

class TPortControlForm : public plat::Form {
public:
    explicit TPortControlForm(QWidget* owner);
    ~TPortControlForm() override;

    void Button1Click();
    void Button2Click();

    modules::BuiltForm Built;
    // The port's control settings (one request per row) and its spanning tree state.
    devlib::CvSnmpSVIOIDsEditsControl* PortControl = nullptr;
    devlib::CvSnmpSVIOIDsEditsControl* StpState = nullptr;
    plat::StaticText* ST_Unit = nullptr;
    plat::StaticText* ST_ModuleNo = nullptr;
    plat::StaticText* ST_PortNo = nullptr;
    plat::StaticText* ST_STP = nullptr;

private:
    // Writes the rows with the falling threshold before the rising one.
    std::unique_ptr<modules::TOrderedWriter> fallingFirst_;
};

extern TPortControlForm* PortControlForm;
extern devlib::OidDescriptor ChassisPortControlOIDs[];
// The value labels of the port control table's columns (the port information form shows them too).
extern const devlib::OidLabel kPortEnabledLabels[];
extern const devlib::OidLabel kPortLockLabels[];
extern const devlib::OidLabel kPortSpeedLabels[];
extern const devlib::OidLabel kPortPriorityLabels[];
extern const devlib::OidLabel kStormRisingLabels[];
extern const devlib::OidLabel kStormFallingLabels[];
extern devlib::OidDescriptor ChassisPortStpStateOIDs[];

// Requests of the port control form wait this long for their answers.
constexpr uint32_t kPortControlTimeoutMs = 10000;

} // namespace vsm9000
