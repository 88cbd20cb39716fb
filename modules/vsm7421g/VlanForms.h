#pragma once
// What the VLAN forms share: the 26 port check boxes of a port bit map bound to a list control's
// row, room for them under a page's editors, and the forms that a form owns and shows modally.
#include "SwitchWindow.h"

#include <string>
#include <vector>

class QCheckBox;
class QWidget;

namespace plat {
class Form;
}

namespace devlib {
class CvSnmpOIDsListviewControl;
class CvSnmpOIDsVisualControl;
} // namespace devlib

namespace vsm7421g {

// The 26 boxes of a port bit map, named prefix + "P1" .. "P22", "Slot1P1", "Slot1P2", "Slot2P1",
// "Slot2P2" ("CK_Engress" + "Slot1P2"), in three groups from (left, top).
std::vector<QCheckBox*> CreatePortMapBoxes(QWidget* parent, const std::string& prefix, int left, int top);
// The height the three groups take.
int PortMapBoxesHeight();

// Binds the boxes to the row's bit map (first bit 0); only the boxes of ports the switch has are
// shown.
void BindPortMap(devlib::CvSnmpOIDsListviewControl* control, int row, const std::vector<QCheckBox*>& boxes,
                 const TSwitchWindow* sw);

// Makes `height` pixels of room under the editors of a page laid out by BuildForm: the list
// becomes shorter and the editors under it move up. Returns where the room starts.
int MakeRoomUnderEditors(QWidget* page, QWidget* list, int height);

// A list of VLANs with its "Forwarding..." and "MAC Filtering..." buttons.
struct VlanTableButtons {
    devlib::CvSnmpOIDsVisualControl* vlans = nullptr;
    QWidget* forwarding = nullptr;
    QWidget* macFiltering = nullptr;
};

// Links each list's buttons to the static forwarding and MAC filtering tables of the VLAN in the
// list's row 0 (the forms created here, owned by `owner`); the buttons are enabled while a VLAN
// is selected, and the forms open modally from a list with modal links.
void AttachVlanTableLinks(plat::Form* owner, const std::vector<VlanTableButtons>& lists, TSwitchWindow* sw);

} // namespace vsm7421g
