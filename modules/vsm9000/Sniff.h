#pragma once
// The port mirroring form: the chassis's one mirroring entry (source port, destination port among
// the ports in no enabled trunk, state). A destination must not be slower than its source; a new
// pair goes out after both ends have been moved to two spare ports.
#include "ChassisWindow.h"

#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

#include <cstdint>
#include <optional>

class QComboBox;

namespace devlib {
class CvSnmpSVIOIDsEditsControl;
}

namespace vsm9000 {

extern devlib::OidDescriptor ChassisMirrorOIDs[];

class TSniffCtrl : public modules::TSettingsForm {
public:
    TSniffCtrl(QWidget* owner, TChassisWindow* chassis);

    void BT_SetClick();

    devlib::CvSnmpSVIOIDsEditsControl* Control = nullptr;
    QComboBox* Combo_SourcePort = nullptr;
    QComboBox* Combo_TargetPort = nullptr;
    // The ports of the pair as read when the form opened (-1: none).
    int32_t InitialSource = -1;
    int32_t InitialTarget = -1;

    TChassisWindow* const Chassis;

private:
    void FormCreate();
    // The port an end of the pair shows, read or chosen; none when nobody knows it.
    std::optional<int32_t> portOf(int row, const QComboBox* list) const;
};

extern TSniffCtrl* SniffCtrl;

} // namespace vsm9000
