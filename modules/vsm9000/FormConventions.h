#pragma once
// What the settings forms of the chassis module share: opening from the main window's menu or
// from another form, a form built from its description with the port grid adapted to the modules
// in the chassis, the VLAN ID input that follows the switch's current VLAN mode, the checks of
// empty edits, a column of buttons beside a form's pages, and moving widgets that the form builder
// laid out under a list into a header or a page of their own.
#include "ChassisWindow.h"

#include <modules/common/FormDescription.h>
#include <modules/common/FormInstance.h>
#include <modules/common/PortMap.h>
#include <modules/common/SettingsForm.h>
#include <plat/Form.h>

#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QLineEdit;
class QWidget;

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm9000 {

// Creates the form with its owner (the form that opens it; null: the application) for the main
// window `chassis` (a form that uses none is created without it), shows it modally and frees it
// when it closes. The form stores itself in its instance pointer.
template <typename T>
void ShowSettingsForm(QWidget* owner, TChassisWindow* chassis)
{
    QPointer<T> form;
    if constexpr (std::is_constructible_v<T, QWidget*, TChassisWindow*>)
        form = new T(owner, chassis);
    else
        form = new T(owner);
    form->showModal();
    delete form.data();
}

// Beside a form's pages from (x, y): the row counter `counterName` above "Sample", then the
// buttons in order, each named and captioned as given.
struct ColumnButton {
    const char* name;
    const char* caption;
};
void AddButtonColumn(modules::BuiltForm& built, QWidget* parent, int x, int y, const char* counterName,
                     const std::vector<ColumnButton>& buttons);

// Moves the named widgets (an editor and its label) from the page where the builder put them
// into `parent` at (x, y), keeping their places to one another.
void MoveWidgets(const modules::BuiltForm& built, const std::vector<std::string>& names, QWidget* parent, int x, int y);
// One byte per grid position (slot k, port p at 16 (k - 1) + p - 1): 1 for a port the chassis's
// module in that slot has.
std::vector<uint8_t> GridPortsShown(const modules::ChassisSlots& chassis);

// The grid positions of a trunk group's members (group 1 .. 16; groups 2k - 1 and 2k belong to
// slot k). A group of a 2-port module may span slots: the map's first two bytes hold two bits per
// slot, slots 1 to 4 then 5 to 8, port 1 first. Any other group's first byte holds eight ports of
// its slot, the first bit first: ports 1 to 8 for an odd group, 9 to 16 for an even one.
std::vector<int> TrunkMemberPositions(int group, const std::vector<uint8_t>& members,
                                      const modules::ChassisSlots& chassis);

class TChassisForm : public modules::TSettingsForm {
public:
    TChassisForm(QWidget* owner, const char* name, TChassisWindow* chassis)
        : modules::TSettingsForm(owner, name), Chassis(chassis)
    {}

    TChassisWindow* const Chassis;

protected:
    // Builds the described form; a port grid shows the ports of the chassis as the main window
    // read it, and static texts are sunken as the counters are.
    void build(const modules::FormSpec& spec);
};

using modules::InstanceOf;

// The list control of a table of entries keyed by VLAN ID and MAC address (rows 0 and 1) that the
// user adds to: "Refresh", "Add/Modify" (`Set`) and "Remove" beside the list, the row counter
// `ST_Sample`, the MAC address rule on row 1, status lines without a name.
modules::ControlSpec VlanMacEntries(const char* name, devlib::OidDescriptor* table, const char* listName,
                                    const modules::EditorSpec* editors, uint32_t flags);

// The current VLAN mode: the CurrentMode text of the VLAN mode table as last read, compared
// exactly.
enum class VlanMode { Disable, MacBase, Ieee8021Q, PortBase, Other };
VlanMode CurrentVlanMode();

// The number rule of a VLAN ID in a mode: 1 to 24 (2 characters) port-based, 1 to 4094
// (4 characters) in 802.1Q mode; none in the other modes, where the VLAN ID is 0.
struct VlanIdRule {
    int length = 0;
    double minimum = 0;
    double maximum = 0;
};
std::optional<VlanIdRule> VlanIdRuleOf(VlanMode mode);

// Whether any of the named edits of a built form is empty (a missing one counts as empty).
bool AnyEditEmpty(const modules::BuiltForm& form, const std::vector<std::string>& names);
// The four edits of an address: prefix + 1 .. 4.
std::vector<std::string> AddressEdits(const std::string& prefix);

// An edit that cannot be typed into shows the button face; an editable one the window colour.
void SetEditReadOnly(QLineEdit* edit, bool readOnly);

// How a form shows the VLAN ID that the "Disable" and "MAC-base" modes fix to 0.
enum class FixedVlanId { Hidden, ReadOnly };

// Sets the VLAN ID edit of a list control's row for the current VLAN mode: in "Disable" and
// "MAC-base" it holds "0" and is hidden with its label or made read-only; in "Port-base" it takes
// the numbers 1 to 24 (the focus moves on after 2 digits), in "IEEE802.1Q" 1 to 4094 (after 4).
void FollowVlanMode(devlib::CvSnmpOIDsListviewControl* control, int row, QLineEdit* edit, QWidget* label,
                    FixedVlanId fixed);

} // namespace vsm9000
