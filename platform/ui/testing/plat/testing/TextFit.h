#pragma once
// Texts that a control cannot show whole: for every visible label, status panel, panel caption,
// button, check box, radio button, group caption and combo box of a window, the width its text
// needs in the control's own font against the width the control offers (inside its frame, its
// indicator and the parents that clip it).
#include <string>
#include <vector>

class QWidget;

namespace plat::testing {

struct CutText {
    std::string window;  // the window's caption
    std::string control; // the control's object name (its class when it has none)
    std::string text;
    int needed = 0; // pixels
    int offered = 0;
};

// The cut texts under `root` (its visible controls), less those listed as cut by design.
std::vector<CutText> cutTexts(QWidget& root);
std::string describe(const CutText& cut);

// From now on every window and form checks its texts when it has been shown (once its show
// handlers have run) and again as it is hidden; each cut text fails the running test once.
// ensureApplication turns this on for every GUI test.
void watchTextFit();

} // namespace plat::testing
