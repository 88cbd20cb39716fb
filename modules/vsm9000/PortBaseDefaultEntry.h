#pragma once
// The port-based VLANs' default entries, read-only: VLAN ID, description and member ports, the
// selected entry's members ticked in the port grid.
#include "FormConventions.h"

namespace devlib {
class CvSnmpOIDsListviewControl;
class CvSnmpOIDsVisualControl;
} // namespace devlib

namespace vsm9000 {

// The VLAN's static forwarding and MAC filter tables, as "Port Base Forwarding Table" and "Port Base
// MAC Filtering", owned by `owner`: "Forwarding" (`StaticForwarding`) and "MAC Filtering"
// (`MACFiltering`) show them over it for the VLAN ID of the selected entry (row 0 of `entries`).
void AttachPortBaseTables(TChassisForm* owner, devlib::CvSnmpOIDsVisualControl* entries);

class TDefaultEntry;
extern TDefaultEntry* DefaultEntry;

class TDefaultEntry : public TChassisForm {
public:
    TDefaultEntry(QWidget* owner, TChassisWindow* chassis);

    void FormCreate();

    devlib::CvSnmpOIDsListviewControl* Entries = nullptr;

private:
    InstanceOf<TDefaultEntry> instance_{DefaultEntry, this};
};

} // namespace vsm9000
