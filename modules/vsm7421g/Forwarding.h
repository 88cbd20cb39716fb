#pragma once
// The static forwarding form and the MAC filtering form. Opened from the main menu (VLAN mode
// disabled or MAC-based) they work on VLAN ID 0 and list the whole table; a VLAN form opens them
// for one VLAN through their list control and `ST_VLANID`.
#include "SwitchSettingsForm.h"

#include <devlib/core/OidDescriptor.h>

namespace plat {
class Panel;
class StaticText;
} // namespace plat

namespace devlib {
class CvSnmpOIDsListviewControl;
}

namespace vsm7421g {

class TForwardingForm;
class TMACFilteringForm;
extern TForwardingForm* ForwardingForm;
extern TMACFilteringForm* MACFilteringForm;

// What the two forms share: the VLAN panel and the choice between the menu and a VLAN form.
class TVlanEntryForm : public TSettingsForm {
public:
    devlib::CvSnmpOIDsListviewControl* Entries = nullptr;
    plat::Panel* PL_VLANID = nullptr;
    plat::StaticText* ST_VLANID = nullptr;

protected:
    TVlanEntryForm(QWidget* owner, const char* name, TSwitchWindow* sw);
    // menuItem: the main window's item that opens the form for VLAN ID 0.
    void create(const modules::FormSpec& spec, const char* menuItem);
};

class TForwardingForm : public TVlanEntryForm {
public:
    TForwardingForm(QWidget* owner, TSwitchWindow* sw);

private:
    InstanceOf<TForwardingForm> instance_{ForwardingForm, this};
};

class TMACFilteringForm : public TVlanEntryForm {
public:
    TMACFilteringForm(QWidget* owner, TSwitchWindow* sw);

private:
    InstanceOf<TMACFilteringForm> instance_{MACFilteringForm, this};
};

extern devlib::OidDescriptor ForwardingOIDs[];
extern devlib::OidDescriptor MacFilterOIDs[];

} // namespace vsm7421g
