/*
 * Keeps AboutForm pointing at the about box constructed last.
 */
#include "About.h"

namespace vsm9000 {

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* owner)
    : modules::TModuleAboutForm(owner, "About VSM-9000 Management Module", 354, 105,
                                {"VSM-9000 Management Module", "Copyright (C) 2001 Corvane"}, false)
{
    AboutForm = this;
}

TAboutForm::~TAboutForm()
{
    // A box constructed later has replaced the pointer, which must then stay.
    if (AboutForm == this)
        AboutForm = nullptr;
}

} // namespace vsm9000
