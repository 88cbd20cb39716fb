/*
 * Helpers that the chassis settings forms share. The VLAN part turns the mode text into a VlanMode
 * and that into a number rule, and FollowVlanMode applies the outcome to a form's VLAN ID edit.
 * The port part turns slots and trunk maps into positions on the chassis grid, and
 * TChassisForm::build hands the ports to show to the common form builder. The widget helpers find
 * or enter widgets by name in a BuiltForm, so they need a form that is already built.
 */
#include "FormConventions.h"

#include "ChassisTables.h"

#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/common/FormDescription.h>
#include <plat/Controls.h>

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <climits>

namespace vsm9000 {

VlanMode CurrentVlanMode()
{
    const std::string& mode = devlib::RowValue(ChassisVlanModeOIDs[1]);
    if (mode == "Disable")
        return VlanMode::Disable;
    if (mode == "MAC-base")
        return VlanMode::MacBase;
    if (mode == "IEEE802.1Q")
        return VlanMode::Ieee8021Q;
    if (mode == "Port-base")
        return VlanMode::PortBase;
    // An empty or unknown text ends here; FollowVlanMode then leaves the edit and its label as
    // they are.
    return VlanMode::Other;
}

std::optional<VlanIdRule> VlanIdRuleOf(VlanMode mode)
{
    switch (mode) {
    case VlanMode::PortBase: return VlanIdRule{2, 1, 24};
    case VlanMode::Ieee8021Q: return VlanIdRule{4, 1, 4094};
    // Other gets no rule either, so a caller has to test the result before using it.
    default: return std::nullopt;
    }
}

bool AnyEditEmpty(const modules::BuiltForm& form, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        auto* edit = qobject_cast<QLineEdit*>(form.widget(name));
        // A widget of another kind fails the cast and counts as empty too, so a wrong name makes
        // the check report an empty edit every time. A single blank counts as text.
        if (!edit || edit->text().isEmpty())
            return true;
    }
    return false;
}

std::vector<std::string> AddressEdits(const std::string& prefix)
{
    return {prefix + "1", prefix + "2", prefix + "3", prefix + "4"};
}

void SetEditReadOnly(QLineEdit* edit, bool readOnly)
{
    if (!edit)
        return;
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    // A default palette carries the application's colours, so going back to editable restores the
    // normal background and not the one set here earlier.
    const QPalette standard;
    palette.setColor(QPalette::Base, readOnly ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    edit->setPalette(palette);
}

namespace {
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
} // namespace

void AddButtonColumn(modules::BuiltForm& built, QWidget* parent, int x, int y, const char* counterName,
                     const std::vector<ColumnButton>& buttons)
{
    if (counterName) {
        auto* count = new plat::StaticText(parent);
        count->setObjectName(counterName);
        count->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        count->setAlignment(Qt::AlignCenter);
        count->setGeometry(x, y, kButtonWidth, kButtonHeight);
        // Entered in the map so that lookups by name find it like the builder's own widgets.
        built.widgets[counterName] = count;
        auto* sample = new QLabel("Sample", parent);
        sample->setGeometry(x, y + kButtonHeight, kButtonWidth, 18);
        sample->setAlignment(Qt::AlignCenter);
        // The counter takes 25 pixels and the label 18, so a step of 51 leaves 8 free: with y = 10
        // the first button starts at 61 and the next at 92.
        y += kButtonHeight + 26;
    }
    for (const ColumnButton& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), parent);
        button->setObjectName(b.name);
        button->setGeometry(x, y, kButtonWidth, kButtonHeight);
        built.widgets[b.name] = button;
        y += kButtonHeight + 6;
    }
}

void MoveWidgets(const modules::BuiltForm& built, const std::vector<std::string>& names, QWidget* parent, int x, int y)
{
    int left = INT_MAX, top = INT_MAX;
    std::vector<QWidget*> widgets;
    for (const std::string& name : names)
        if (QWidget* w = built.widget(name)) {
            widgets.push_back(w);
            left = std::min(left, w->x());
            top = std::min(top, w->y());
        }
    for (QWidget* w : widgets) {
        // setParent hides a widget, so its own hidden flag is saved first. isVisible would not do,
        // as it is false for everything on a form not yet shown.
        const bool shown = !w->isHidden();
        // With x = 200, y = 10 and widgets at (8, 300) and (60, 304), the second one goes to (252,
        // 14).
        const QPoint at(x + w->x() - left, y + w->y() - top);
        w->setParent(parent);
        w->move(at);
        w->setVisible(shown);
    }
}

std::vector<uint8_t> GridPortsShown(const modules::ChassisSlots& chassis)
{
    std::vector<uint8_t> shown(size_t(kMaxPorts), 0);
    for (int k = 1; k <= kSlots; ++k) {
        const int ports = modules::VisiblePortsOfSlot(chassis, k);
        for (int p = 1; p <= ports; ++p)
            shown[size_t(16 * (k - 1) + p - 1)] = 1;
    }
    return shown;
}

std::vector<int> TrunkMemberPositions(int group, const std::vector<uint8_t>& members,
                                      const modules::ChassisSlots& chassis)
{
    std::vector<int> positions;
    // Keeps the index into portCount in range: groups 1 and 2 give slot 1, groups 15 and 16 slot
    // 8.
    if (group < 1 || group > 2 * kSlots)
        return positions;
    const int slot = (group + 1) / 2;
    // Counts from the high bit. A byte past the end of the map reads as zero, so a short or empty
    // map is accepted.
    auto bit = [&](size_t byte, int k) { return byte < members.size() && (members[byte] & (0x80 >> k)); };
    if (chassis.portCount[slot - 1] == 2) {
        // Byte 1 with k = 3 gives 16 * (4 + 1) + 1 = 81, which is slot 6, port 2.
        for (size_t byte = 0; byte < 2; ++byte)
            for (int k = 0; k < 8; ++k)
                if (bit(byte, k))
                    positions.push_back(16 * (int(byte) * 4 + k / 2) + k % 2);
    } else {
        // For group 4 the slot is 2 and the first bit gives 16 + 0 + 8 = 24, which is port 9 of
        // that slot.
        for (int k = 0; k < 8; ++k)
            if (bit(0, k))
                positions.push_back(16 * (slot - 1) + k + (group % 2 ? 0 : 8));
    }
    return positions;
}

void TChassisForm::build(const modules::FormSpec& spec)
{
    const modules::ChassisSlots chassis = Chassis ? Chassis->Slots() : modules::ChassisSlots{};
    const std::vector<uint8_t> shown = GridPortsShown(chassis);
    // Fills Built, so it has to run before the lookups below.
    modules::TSettingsForm::build(spec, &shown);
    // An empty slot's row of a port grid shows nothing: neither boxes nor its caption.
    if (QWidget* first = Built.widget("CK_S1P1"))
        modules::CaptionGridSlots(first->parentWidget(), chassis);
    // The forms' static texts are sunken, as their counters are.
    for (const auto& [name, w] : Built.widgets)
        if (auto* text = qobject_cast<plat::StaticText*>(w))
            text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

namespace {
const modules::RuleSpec kEntryMacRule[] = {{1, 12, 0, 0, true}, {}};
// A button with the role None does nothing by itself; the form connects it with onClick.
const modules::ButtonSpec kEntryButtons[] = {{"Refresh", "Refresh", modules::ButtonRole::Refresh},
                                             {"Set", "Add/Modify", modules::ButtonRole::None},
                                             {"Remove", "Remove", modules::ButtonRole::None},
                                             {}};
} // namespace

modules::ControlSpec VlanMacEntries(const char* name, devlib::OidDescriptor* table, const char* listName,
                                    const modules::EditorSpec* editors, uint32_t flags)
{
    return {.name = name,
            .table = table,
            .mode = devlib::CV_MODE_TABLE_LIMITED,
            .indexCount = 2,
            .flags = flags,
            .listName = listName,
            .statusName = "",
            .editors = editors,
            .rules = kEntryMacRule,
            .buttons = kEntryButtons,
            .countName = "ST_Sample"};
}

void FollowVlanMode(devlib::CvSnmpOIDsListviewControl* control, int row, QLineEdit* edit, QWidget* label,
                    FixedVlanId fixed)
{
    if (!control || !edit)
        return;
    const VlanMode mode = CurrentVlanMode();
    if (mode == VlanMode::Disable || mode == VlanMode::MacBase) {
        // Set even when the edit is about to be hidden: a form that refuses empty edits, as
        // TMac_Filter_Table does, then still accepts the entry.
        edit->setText("0");
        if (fixed == FixedVlanId::ReadOnly) {
            SetEditReadOnly(edit, true);
            return;
        }
        edit->hide();
        if (label)
            label->hide();
    } else if (const std::optional<VlanIdRule> rule = VlanIdRuleOf(mode)) {
        edit->show();
        if (label)
            label->show();
        control->AddRowConstraint(row, rule->length, rule->minimum, rule->maximum, false);
    }
}

} // namespace vsm9000
