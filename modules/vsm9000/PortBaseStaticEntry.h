#pragma once
// The port-based VLANs' static entries: per VLAN ID a description and the member ports, edited in
// the port grid. A port belongs to one port-based VLAN, and of a trunk only its anchor port stands
// for it: a click on an entry enables the ports that entry may be given.
#include "FormConventions.h"

#include <cstdint>
#include <vector>

class QLineEdit;

namespace plat {
class ListView;
class StaticText;
} // namespace plat

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm9000 {

// An enabled trunk as the static entry form reads it: its group, member map and anchor port (a
// chassis port number 16 (slot - 1) + port).
struct EntryTrunk {
    int group = 0;
    std::vector<uint8_t> members;
    int anchor = 0;
};

// Which of the 128 grid ports the clicked entry may be given: a port no entry holds (of those
// enabled now) or one it holds itself (ticked), never a trunk member other than its trunk's anchor.
std::vector<bool> EntryPortsEnabled(const std::vector<bool>& enabledNow, const std::vector<bool>& ticked,
                                    const std::vector<std::vector<uint8_t>>& entryMaps,
                                    const std::vector<EntryTrunk>& trunks, const modules::ChassisSlots& chassis);

// The trunk groups of the slots that hold a module, as a row filter of the trunk table.
std::string TrunkGroupFilter(const modules::ChassisSlots& chassis);

class TStaticEntry;
extern TStaticEntry* StaticEntry;

class TStaticEntry : public TChassisForm {
public:
    TStaticEntry(QWidget* owner, TChassisWindow* chassis);

    void FormCreate();
    void GetClick();
    void RemoveClick();
    void LV_StaticEntryClick();

    devlib::CvSnmpOIDsListviewControl* TrunkList = nullptr;
    devlib::CvSnmpOIDsListviewControl* Entries = nullptr;
    plat::ListView* LV_TrunkCheck = nullptr;
    plat::ListView* LV_StaticEntry = nullptr;
    plat::StaticText* ST_Trunk = nullptr;
    QLineEdit* Edit_Des = nullptr;

private:
    std::vector<QWidget*> grid() const;

    InstanceOf<TStaticEntry> instance_{StaticEntry, this};
};

} // namespace vsm9000
