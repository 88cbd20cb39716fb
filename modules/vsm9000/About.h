#pragma once
// The about box of the VSM-9000 module.
#include <plat/Form.h>

namespace vsm9000 {

class TAboutForm : public plat::Form {
public:
    explicit TAboutForm(QWidget* owner);
    ~TAboutForm() override;
    void BT_OkClick();
};

extern TAboutForm* AboutForm;

}  // namespace vsm9000
