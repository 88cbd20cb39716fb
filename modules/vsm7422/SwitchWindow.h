#pragma once
// What the settings forms use of the main window: the agent's address (their captions) and the
// DSCP and TOS lists the DiffServ form merges. The main window holds them and hands them to
// every form it opens.
#include <string>

namespace devlib {
class CvSnmpOIDsListviewControl;
} // namespace devlib

namespace vsm7422 {

struct TSwitchWindow {
    std::string AgentAddress;
    devlib::CvSnmpOIDsListviewControl* DscpListControl = nullptr;
    devlib::CvSnmpOIDsListviewControl* TosListControl = nullptr;
};

} // namespace vsm7422
