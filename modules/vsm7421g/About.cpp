/*
 * Builds the about box with its fixed texts and publishes it through AboutForm.
 */
#include "About.h"

namespace vsm7421g {

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* owner)
    : modules::TModuleAboutForm(owner, "About VSM-7421G Management Module", 330, 150,
                                {"Corvane VSM-7421G", "Version 2.0 (Build 2001/2/14)", "Copyright (C) 2001 Corvane"},
                                true)
{
    AboutForm = this;
}

TAboutForm::~TAboutForm()
{
    // A newer form may have replaced the pointer; then it stays.
    if (AboutForm == this)
        AboutForm = nullptr;
}

} // namespace vsm7421g
