#pragma once
// The About box of the VSM-7422 module.
#include <plat/Form.h>

namespace vsm7422 {

class TAboutVSM7422Form : public plat::Form {
public:
    TAboutVSM7422Form();
};

} // namespace vsm7422
