#pragma once
// The about box of a switch module: the program's icon, the notice lines (the first in bold when
// asked) and an "Ok" button that closes it.
#include <plat/Form.h>

#include <string>
#include <vector>

namespace modules {

class TModuleAboutForm : public plat::Form {
public:
    TModuleAboutForm(QWidget* owner, const std::string& caption, int clientWidth, int clientHeight,
                     const std::vector<std::string>& lines, bool firstBold);
    void BT_OkClick();
};

} // namespace modules
