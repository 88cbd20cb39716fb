#include "FormConventions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <climits>

#include <CvOidRows.h>
#include <FormDescription.h>
#include <plat/Controls.h>

#include "ChassisTables.h"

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
    return VlanMode::Other;
}

std::optional<VlanIdRule> VlanIdRuleOf(VlanMode mode)
{
    switch (mode) {
    case VlanMode::PortBase: return VlanIdRule{2, 1, 24};
    case VlanMode::Ieee8021Q: return VlanIdRule{4, 1, 4094};
    default: return std::nullopt;
    }
}

bool AnyEditEmpty(const modules::BuiltForm& form, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        auto* edit = qobject_cast<QLineEdit*>(form.widget(name));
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
        built.widgets[counterName] = count;
        auto* sample = new QLabel("Sample", parent);
        sample->setGeometry(x, y + kButtonHeight, kButtonWidth, 18);
        sample->setAlignment(Qt::AlignCenter);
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
        const bool shown = !w->isHidden();
        const QPoint at(x + w->x() - left, y + w->y() - top);
        w->setParent(parent);
        w->move(at);
        w->setVisible(shown);
    }
}

} // namespace vsm9000
