#include "FormConventions.h"

#include <QLineEdit>
#include <QPalette>

#include <CvOidRows.h>
#include <FormDescription.h>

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

} // namespace vsm9000
