#pragma once
// What the settings forms know of the switch they show: its address (for their captions) and the
// port lists learnt at start-up. The hidden main window holds them and hands them to the form.
#include <devlib/core/CvConvert.h>

#include <string>

namespace brantel {

struct TSwitchPorts {
    std::string AgentAddress;
    // Every port (the mirroring source choices) and the ports in no enabled trunk (the target
    // choices); both begin with "All Port".
    devlib::CvOptionList PortOptions;
    devlib::CvOptionList FreePortOptions;
    // Which of the two expansion-slot ports exist (the trunk form's slot boxes).
    int SlotPortsShown = 0;
};

} // namespace brantel
