/*
 * Gives forms their fixed dialog border, builds them from a description using the main window's
 * port presence, and supplies the port choices as a label table.
 */
#include "SettingsForm.h"

#include "Main.h"

#include <QPushButton>

#include <string>

namespace vsm7421g {

TSettingsForm::TSettingsForm(QWidget* owner, const char* name) : plat::Form(owner)
{
    setObjectName(name);
    setBorderStyle(plat::bsDialog);
}

void TSettingsForm::build(const modules::FormSpec& spec)
{
    Built = modules::BuildForm(this, spec, {}, MainForm ? &MainForm->PortPresent : nullptr);
}

void TSettingsForm::onClick(const char* button, std::function<void()> handler)
{
    // A name that matches no button is passed over silently. With this form as context, the
    // connection ends when the form is destroyed.
    if (auto* b = widget<QPushButton>(button))
        QObject::connect(b, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
}

namespace {

bool sameOptions(const devlib::OidLabel* a, const devlib::OidLabel* b)
{
    for (; a && a->label && b && b->label; ++a, ++b)
        if (a->value != b->value || std::string(a->label) != b->label)
            return false;
    // Equal only if both lists end together; a null list counts as empty.
    return (!a || !a->label) && (!b || !b->label);
}

} // namespace

const devlib::OidLabel* PortChoices()
{
    // Tables keep the pointer, so the list changes only when the switch's ports do.
    static devlib::CvOptionList choices;
    // Without a main window the last list is returned.
    if (MainForm) {
        devlib::CvOptionList now;
        now.Assign(MainForm->PortOptions);
        now.Remove("All Port");
        if (!sameOptions(now.Entries(), choices.Entries()))
            choices.Assign(now);
    }
    return choices.Entries();
}

} // namespace vsm7421g
