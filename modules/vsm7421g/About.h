#pragma once
// The about box of the VSM-7421G module, created hidden at start-up and shown by Help > About.
#include <plat/Form.h>

namespace vsm7421g {

class TAboutForm : public plat::Form {
public:
    explicit TAboutForm(QWidget* owner);
    ~TAboutForm() override;
    void BT_OkClick();
};

extern TAboutForm* AboutForm;

} // namespace vsm7421g
