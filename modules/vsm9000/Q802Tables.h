#pragma once
// The descriptor tables of the chassis's IEEE 802.1Q forms: the VLANs with their port maps, the
// GARP settings (GMRP switch-wide and per port, GVRP per port), the static multicast entries, and
// the static forwarding and MAC filter entries of one VLAN.
#include <devlib/core/OidDescriptor.h>

namespace devlib {
class CvOptionList;
}

namespace vsm9000 {

extern devlib::OidDescriptor ChassisQ802VlanOIDs[];
extern devlib::OidDescriptor ChassisGmrpSwitchOIDs[];
extern devlib::OidDescriptor ChassisGmrpPortOIDs[];
extern devlib::OidDescriptor ChassisGvrpPortOIDs[];
extern devlib::OidDescriptor ChassisStaticMulticastOIDs[];
extern devlib::OidDescriptor ChassisStaticForwardingOIDs[];
extern devlib::OidDescriptor ChassisQ802MacFilterOIDs[];

// Gives the port rows of the GMRP and GVRP port tables the chassis's ports (`ports` without its
// first entry, "All Port"), and the port row of the static multicast table all of `ports`. The
// tables keep a copy, so a later change of `ports` leaves them valid until the next call.
void TakeQ802PortLabels(const devlib::CvOptionList& ports);

} // namespace vsm9000
