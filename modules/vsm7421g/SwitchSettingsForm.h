#pragma once
// What the settings forms of the configuration menu share: a form built from its description,
// with the main window's port presence deciding which port boxes show, and the main window's
// port choices (without "All Port") as a label table.
#include "SwitchWindow.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/core/CvConvert.h>
#include <modules/common/FormDescription.h>
#include <modules/common/FormInstance.h>
#include <modules/common/SettingsForm.h>

#include <cstdint>
#include <type_traits>

namespace vsm7421g {

// The list views' flags: columns as wide as their captions and values.
constexpr uint32_t kListFlags = devlib::CV_FLAG_SIZE_CAPTIONS | devlib::CV_FLAG_SIZE_VALUES;

// A settings form of this module for the main window `sw`: closing hides it; its port boxes
// follow the switch's ports.
class TSettingsForm : public modules::TSettingsForm {
public:
    TSettingsForm(QWidget* owner, const char* name, TSwitchWindow* sw) : modules::TSettingsForm(owner, name), Switch(sw)
    {}

    TSwitchWindow* const Switch;

protected:
    // Builds the described form; the port boxes follow the main window's port presence.
    void build(const modules::FormSpec& spec);
};

using modules::InstanceOf;

// The main window's port options without "All Port", as a label table; valid until the next call.
const devlib::OidLabel* PortChoices(const TSwitchWindow* sw);

// Creates the form with its owner for the main window `sw` (a form that uses none is created
// without it), shows it modally and frees it.
template <typename T>
void ShowSettingsForm(QWidget* owner, TSwitchWindow* sw)
{
    if constexpr (std::is_constructible_v<T, QWidget*, TSwitchWindow*>) {
        T form(owner, sw);
        form.showModal();
    } else {
        T form(owner);
        form.showModal();
    }
}

} // namespace vsm7421g
