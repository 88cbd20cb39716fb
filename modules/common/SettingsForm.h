#pragma once
// A settings form built from its form description: the widgets and OID-bound controls by name,
// the status text of its status bar or memo, and click handlers for its buttons.
#include "FormDescription.h"

#include <plat/Form.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace modules {

class TSettingsForm : public plat::Form {
public:
    // `closeAction`: what closing does (the form frees itself, or only hides).
    TSettingsForm(const char* name, const FormSpec& spec, const std::string& caption,
                  plat::CloseAction closeAction = plat::caFree);

    QWidget* Widget(const std::string& name) const { return Built.widget(name); }
    QPushButton* Button(const std::string& name) const;
    devlib::CvSnmpOIDsVisualControl* Control(const std::string& name) const { return Built.control(name); }
    devlib::CvSnmpOIDsListviewControl* ListControl(const std::string& name) const;
    // The named control or widget as the type it is built as (null if it is another).
    template <typename T>
    T* control(const std::string& name) const
    {
        return dynamic_cast<T*>(Built.control(name));
    }
    template <typename T>
    T* widget(const std::string& name) const
    {
        return qobject_cast<T*>(Built.widget(name));
    }
    // The first panel of the form's status bar, or its memo.
    std::string StatusText() const;
    // The first panel of the status bar (null when the form has a memo).
    QWidget* StatusPanel() const;

    BuiltForm Built;

protected:
    // A form owned by `owner` (null: the application) and built later by build(); closing hides
    // it, so its opener decides when it goes.
    TSettingsForm(QWidget* owner, const char* name);
    // `portsPresent` decides which boxes of a port bit map show (BuildForm); without it all do.
    void build(const FormSpec& spec, const std::vector<uint8_t>* portsPresent = nullptr);
    void onClick(const std::string& button, std::function<void()> handler);
};

} // namespace modules
