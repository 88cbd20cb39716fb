#pragma once
// The trunking form (the switch's trunk groups) and the mirroring form (its port mirroring
// entries, written object by object, with a preparatory write when the new source port is the
// destination now).
#include <OidDescriptor.h>

#include "SettingsForm.h"

class QComboBox;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TTrunkingConfigForm : public TSettingsForm {
public:
    explicit TTrunkingConfigForm(QWidget* owner);
};

class TMirroringConfigForm : public TSettingsForm {
public:
    explicit TMirroringConfigForm(QWidget* owner);
    ~TMirroringConfigForm() override;

    void BT_SetClick();

    devlib::CvSnmpOIDsListviewControl* Mirroring = nullptr;
    QComboBox* CB_SourcePort = nullptr;
};

extern TMirroringConfigForm* MirroringConfigForm;

extern devlib::OidDescriptor TrunkOIDs[];
extern devlib::OidDescriptor MirrorOIDs[];

} // namespace vsm7421g
