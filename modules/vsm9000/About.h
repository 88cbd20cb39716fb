#pragma once
// The about box of the VSM-9000 module, opened modally by Help > About.
#include <modules/common/AboutBox.h>

namespace vsm9000 {

class TAboutForm : public modules::TModuleAboutForm {
public:
    explicit TAboutForm(QWidget* owner);
    ~TAboutForm() override;
};

extern TAboutForm* AboutForm;

} // namespace vsm9000
