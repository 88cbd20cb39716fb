#pragma once
// The about box of the VSM-7421G module, created hidden at start-up and shown by Help > About.
#include <modules/common/AboutBox.h>

namespace vsm7421g {

class TAboutForm : public modules::TModuleAboutForm {
public:
    explicit TAboutForm(QWidget* owner);
    ~TAboutForm() override;
};

extern TAboutForm* AboutForm;

} // namespace vsm7421g
