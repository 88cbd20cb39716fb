#pragma once
// What the settings forms of the chassis module share: opening from the main window's menu, the
// VLAN ID input that follows the switch's current VLAN mode, and the checks of empty edits.
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

class QLineEdit;

namespace modules {
struct BuiltForm;
}

namespace vsm9000 {

// Creates the form (owned by the application), shows it modally and frees it when it closes.
// The form stores itself in its instance pointer.
template <typename T>
void ShowSettingsForm()
{
    QPointer<T> form = new T(nullptr);
    form->showModal();
    delete form.data();
}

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

} // namespace vsm9000
