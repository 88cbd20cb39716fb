#pragma once
// The MIB capability form: the MIBs the agent supports, read-only.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

namespace vsm9000 {

class TMib_Capability : public modules::TSettingsForm {
public:
    explicit TMib_Capability(QWidget* owner);
    ~TMib_Capability() override;
};

extern TMib_Capability* Mib_Capability;
extern devlib::OidDescriptor ChassisMibCapabilityOIDs[];

} // namespace vsm9000
