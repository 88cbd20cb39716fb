#pragma once
// The spanning tree's bridge-wide parameters: on or off, maximum age, hello time and forward
// delay (held by the switch in hundredths of a second, shown in seconds) and bridge priority.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

namespace vsm9000 {

class TSTP_Setting : public modules::TSettingsForm {
public:
    explicit TSTP_Setting(QWidget* owner);
    ~TSTP_Setting() override;

    // Writes the five objects when no edit is empty.
    void BT_SetClick();
};

extern TSTP_Setting* STP_Setting;
extern devlib::OidDescriptor ChassisStpBridgeOIDs[];

} // namespace vsm9000
