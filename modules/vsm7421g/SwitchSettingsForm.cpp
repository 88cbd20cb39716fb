/*
 * Passes the port presence of the switch window given to the form on to the common builder, and
 * keeps one shared label table of port choices.
 */
#include "SwitchSettingsForm.h"

#include <string>

namespace vsm7421g {

void TSettingsForm::build(const modules::FormSpec& spec)
{
    modules::TSettingsForm::build(spec, Switch ? &Switch->PortPresent : nullptr);
}

namespace {

bool sameOptions(const devlib::OidLabel* a, const devlib::OidLabel* b)
{
    for (; a && a->label && b && b->label; ++a, ++b)
        if (a->value != b->value || std::string(a->label) != b->label)
            return false;
    return (!a || !a->label) && (!b || !b->label);
}

} // namespace

const devlib::OidLabel* PortChoices(const TSwitchWindow* sw)
{
    // Tables keep the pointer, so the list changes only when the switch's ports do.
    static devlib::CvOptionList choices;
    // With a null window the previous choices are returned, which is an empty list if none were
    // ever taken.
    if (sw) {
        devlib::CvOptionList now;
        now.Assign(sw->PortOptions);
        now.Remove("All Port");
        if (!sameOptions(now.Entries(), choices.Entries()))
            choices.Assign(now);
    }
    return choices.Entries();
}

} // namespace vsm7421g
