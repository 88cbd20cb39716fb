#pragma once
// The spanning tree's port table: each port's priority and state, the path cost shown and written
// back as read. Ports are named as on the chassis view.
#include "ChassisWindow.h"

#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

namespace vsm9000 {

class TStpPort : public modules::TSettingsForm {
public:
    TStpPort(QWidget* owner, TChassisWindow* chassis);
    ~TStpPort() override;

    void RefreshClick();
    void SetClick();
    TChassisWindow* const Chassis;
};

extern TStpPort* StpPort;
extern devlib::OidDescriptor ChassisStpPortOIDs[];

// Gives the Port row the main window's current port names (the chassis view rebuilds them).
void TakeStpPortNames(const TChassisWindow* chassis);

} // namespace vsm9000
