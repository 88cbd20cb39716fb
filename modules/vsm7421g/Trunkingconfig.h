#pragma once
// The trunking form (the switch's trunk groups) and the mirroring form (its port mirroring
// entries, written object by object, with a preparatory write when the new source port is the
// destination now).
#include "SwitchSettingsForm.h"

#include <devlib/core/OidDescriptor.h>

class QComboBox;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TTrunkingConfigForm;
class TMirroringConfigForm;
extern TTrunkingConfigForm* TrunkingConfigForm;
extern TMirroringConfigForm* MirroringConfigForm;

class TTrunkingConfigForm : public TSettingsForm {
public:
    TTrunkingConfigForm(QWidget* owner, TSwitchWindow* sw);

private:
    InstanceOf<TTrunkingConfigForm> instance_{TrunkingConfigForm, this};
};

class TMirroringConfigForm : public TSettingsForm {
public:
    TMirroringConfigForm(QWidget* owner, TSwitchWindow* sw);

    void BT_SetClick();

    devlib::CvSnmpOIDsListviewControl* Mirroring = nullptr;
    QComboBox* CB_SourcePort = nullptr;

private:
    InstanceOf<TMirroringConfigForm> instance_{MirroringConfigForm, this};
};

extern devlib::OidDescriptor TrunkOIDs[];
extern devlib::OidDescriptor MirrorOIDs[];

} // namespace vsm7421g
