#pragma once
// Texts that a control cannot show whole: for every visible label, status panel, panel caption,
// button, check box, radio button, group caption and combo box of a window, the width its text
// needs in the control's own font against the width the control offers (inside its frame, its
// indicator and the parents that clip it). A box of choices needs the width of its widest choice;
// a static text that shortens long values is measured by what it shows.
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
// The empty texts (why a box or edit holds no value) that the boxes showing no choice and the
// empty edits under `root` cannot show whole.
std::vector<CutText> cutEmptyTexts(QWidget& root);
std::string describe(const CutText& cut);

// Where the controls of `root` stand, one line per fault: two visible sibling controls placed by
// the program that overlap (less the overlaps listed as by design), a control outside the area
// its parent shows (a group's under its caption), a list column narrower than its caption or its
// cells, a panel lower than its caption, a window not inside its screen's available area
// (screenFault; under a window manager the watch checks that once the manager has placed it), and,
// in a shown window, a list or memo with less room than one row of text or an edit with less than
// one character (sized or clipped to nothing).
std::vector<std::string> geometryFaults(QWidget& root);
// The column captions of the shown lists under `root` that run past the list's edge, one line
// each: a list that the user scrolls sideways shows them so, a form whose width nothing fixes is
// wide enough for them.
std::vector<std::string> captionsPastListEdge(QWidget& root);
// A shown top-level window not inside its screen's available area (along an axis where it is larger,
// not starting where the area does): the fault's line, or empty.
std::string screenFault(QWidget& window);
// A shown top-level window placed where it hides what a user needs to see: not inside the screen
// (screenFault), over a menu of a shown main window of the program (a window with a menu bar) or
// more than a quarter of its title bar, or more than a quarter of the title bar of a window of its
// kind shown before it (a window of the same owner, neither of them modal), or on such a window.
// The fault's line, or empty.
std::string placementFault(QWidget& window);
// A window (a top-level one, or the frame of a form in a multiple-document area) whose icon is not
// its program's (the application's window icon, set by plat::useProgramIcon): the fault's line, or
// empty when the icon is the program's or the program has none.
std::string iconFault(QWidget& window);
// Marks a window a test makes of controls it never lays out (a scaffold for a library test, not
// a program's window): its geometry is not checked, its texts still are.
void skipGeometryCheck(QWidget& window);

// From now on every window and form checks its texts, its geometry and its icon when it has been shown (once its show
// handlers have run) and again as it is hidden; each cut text or fault fails the running test once.
// ensureApplication turns this on for every GUI test.
void watchTextFit();

} // namespace plat::testing
