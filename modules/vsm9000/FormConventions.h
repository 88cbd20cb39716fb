#pragma once
// What the settings forms of the chassis module share: opening from the main window's menu or
// from another form, the VLAN ID input that follows the switch's current VLAN mode, the checks of
// empty edits, a column of buttons beside a form's pages, and moving widgets that the form builder
// laid out under a list into a header or a page of their own.
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include <FormDescription.h>

class QLineEdit;
class QWidget;

namespace vsm9000 {

// Creates the form with its owner (the form that opens it; null: the application), shows it
// modally and frees it when it closes. The form stores itself in its instance pointer.
template <typename T>
void ShowSettingsForm(QWidget* owner)
{
    QPointer<T> form = new T(owner);
    form->showModal();
    delete form.data();
}

// The same from the main window's menu: owned by the application.
template <typename T>
void ShowSettingsForm()
{
    ShowSettingsForm<T>(nullptr);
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
