#pragma once
// The port statistics charts of the chassis: traffic, error and packet counters of the port
// selected on the chassis view, polled and drawn as rates per second.
#include <OidDescriptor.h>
#include <PortStatistics.h>

namespace vsm9000 {

extern devlib::OidDescriptor ChassisPortTrafficOIDs[];
extern devlib::OidDescriptor ChassisPortErrorOIDs[];
extern devlib::OidDescriptor ChassisPortPacketOIDs[];

// Each form works on the main window's selected slot and port as they are when it is created.
class TPortTrafficForm : public modules::TPortStatisticsForm {
public:
    explicit TPortTrafficForm(QWidget* owner);
};
class TPortErrorForm : public modules::TPortStatisticsForm {
public:
    explicit TPortErrorForm(QWidget* owner);
};
class TPortPacketForm : public modules::TPortStatisticsForm {
public:
    explicit TPortPacketForm(QWidget* owner);
};

extern TPortTrafficForm* PortTrafficForm;
extern TPortErrorForm* PortErrorForm;
extern TPortPacketForm* PortPacketForm;

} // namespace vsm9000
