#pragma once
// The port statistics charts of the chassis: traffic, error and packet counters of the port
// selected on the chassis view, polled and drawn as rates per second.
#include "ChassisWindow.h"

#include <devlib/core/OidDescriptor.h>
#include <modules/common/PortStatistics.h>

namespace vsm9000 {

extern devlib::OidDescriptor ChassisPortTrafficOIDs[];
extern devlib::OidDescriptor ChassisPortErrorOIDs[];
extern devlib::OidDescriptor ChassisPortPacketOIDs[];

// Each form works on the main window's selected slot and port as they are when it is created.
class TPortTrafficForm : public modules::TPortStatisticsForm {
public:
    TPortTrafficForm(QWidget* owner, TChassisWindow* chassis);
};
class TPortErrorForm : public modules::TPortStatisticsForm {
public:
    TPortErrorForm(QWidget* owner, TChassisWindow* chassis);
};
class TPortPacketForm : public modules::TPortStatisticsForm {
public:
    TPortPacketForm(QWidget* owner, TChassisWindow* chassis);
};

extern TPortTrafficForm* PortTrafficForm;
extern TPortErrorForm* PortErrorForm;
extern TPortPacketForm* PortPacketForm;

} // namespace vsm9000
