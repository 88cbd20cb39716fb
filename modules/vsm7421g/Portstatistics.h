#pragma once
// The port statistics charts: traffic, packet and error counters of the port selected on the
// front panel, polled and drawn as changes per second (the family's form in PortStatistics.h).
#include <modules/common/PortStatistics.h>

namespace vsm7421g {

using modules::IsChart3D;
using modules::StatisticsFormSpec;
using modules::TPortStatisticsForm;

// module: the module number (1 base, 2 slot 1, 3 slot 2), port: the port on it.
class TPortTrafficForm : public TPortStatisticsForm {
public:
    TPortTrafficForm(QWidget* owner, int module, int port);
};
class TPortPacketForm : public TPortStatisticsForm {
public:
    TPortPacketForm(QWidget* owner, int module, int port);
};
class TPortErrorForm : public TPortStatisticsForm {
public:
    TPortErrorForm(QWidget* owner, int module, int port);
};

} // namespace vsm7421g
