#pragma once
// Port bit maps and the check-box groups that edit them.
//
// A port bit map is an OCTET STRING shown as upper-case hexadecimal; position n (from 0) is bit
// 0x80 >> (n mod 8) of byte n / 8. The check boxes of a group are handed, in position order, to
// the list control's editor of the map row (CvSnmpOIDsListviewControl::AttachEditor), which ticks
// them from a read value and builds the value from them before a Set. A box hidden because the
// switch lacks that port stays bound, so its bit is written back as it was read.
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QWidget;

namespace plat {
class Panel;
}

namespace modules {

// Bit n of a map given as bytes; false beyond its end.
bool PortMapBit(const std::vector<uint8_t>& map, int n);
// Sets or clears bit n, growing the map with zero bytes when needed.
void SetPortMapBit(std::vector<uint8_t>& map, int n, bool on);
// The positions of the set bits, in order.
std::vector<int> PortMapPositions(const std::vector<uint8_t>& map);

// Shows box n exactly when present[n] is not 0 (boxes beyond `present` keep their visibility).
void ShowPresentPorts(const std::vector<QCheckBox*>& boxes, const std::vector<uint8_t>& present);

// vsm7421g: 26 boxes in three groups "Base" ("1x" .. "22x"), "Slot1" and "Slot2" ("Ix", "IIx"),
// named prefix + position (1 .. 26), laid out from (left, top) in `parent`.
std::vector<QCheckBox*> CreateSwitchPortBoxes(QWidget* parent, const std::string& prefix, int left, int top);

// Slot state of a VSM-9000 chassis: slot k (1 .. 8) at index k - 1.
struct ChassisSlots {
    uint8_t present[8] = {};
    int32_t portCount[8] = {};
};

// The chassis grid: row captions "Slot1" .. "Slot8" under column captions "1" .. "16"; the boxes
// are `CK_S<k>P<p>` in grid order (position 16 (k - 1) + p - 1).
std::vector<QCheckBox*> CreateChassisGrid(QWidget* parent, int left, int top);
// Hides the boxes of empty slots and of ports a slot's module lacks (12-port and 2-port modules),
// and the captions of empty slots.
void AdaptGridToChassis(const std::vector<QCheckBox*>& grid, const ChassisSlots& chassis);
// Shows the row caption of each slot that holds a module, and hides that of an empty slot, in the
// grid made in `gridParent`.
void CaptionGridSlots(QWidget* gridParent, const ChassisSlots& chassis);
// How many ports of a slot are shown: 0 empty, 12 or 2 for those modules, else 16.
int VisiblePortsOfSlot(const ChassisSlots& chassis, int slot);

// Brantel: `CB_1` .. `CB_24` for the front ports, then `CB_S1P1` and `CB_S1P2` (positions 24 and
// 25: byte 3, bits 0x80 and 0x40); slot boxes shown as `slotPortsShown` (0, 1 or 2) says.
std::vector<QCheckBox*> CreateBrantelPortBoxes(QWidget* parent, int left, int top, int slotPortsShown);

} // namespace modules
