#pragma once
// The tree search: the dialog "MIB Tree : Find" (one for the whole program) and the search over a
// tree view's labels. The dialog's search button runs OnSearch, which each program binds to its
// own search of the active tree window.
#include <plat/Form.h>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace plat {
class TreeView;
}

namespace mibtree {

class TMDIChild;

class TForm_Find : public plat::Form {
    Q_OBJECT
public:
    explicit TForm_Find(QWidget* owner = nullptr);

    QLineEdit* ED_Find = nullptr;
    QPushButton* BT_Find = nullptr;
    QPushButton* BT_Close = nullptr;
    QRadioButton* DirectionUp = nullptr;   // item 0 of "Direction"
    QRadioButton* DirectionDown = nullptr; // item 1
    QCheckBox* CheckBox1 = nullptr;        // "&Match Case"
    QCheckBox* CheckBox2 = nullptr;        // "Match Whole Word"

    // (text, direction index, match case, whole word)
    std::function<void(const std::string&, int, bool, bool)> OnSearch;

    std::string text() const;
    int direction() const; // 0 up, 1 down
    bool matchCase() const;
    bool wholeWord() const;
    bool nextMode() const { return nextMode_; }
    void setNextMode(bool on);

    // Opens the dialog a third of `mainWindow`'s size from its top left corner (only the focus
    // when it is already shown); the edit gets the focus.
    void Open(QWidget* mainWindow);
    // The search button.
    void Search();
    // "Cancel": the text shown at opening or last searched comes back, and the dialog closes.
    void Cancel();

private:
    std::string shownText_;
    bool nextMode_ = false;
};

// A label hit by the rules of the search: without the check boxes the text occurs in the label,
// case ignored; "&Match Case": it occurs as written; "Match Whole Word": the whole label equals
// the text (case ignored unless "&Match Case" is set too).
bool FindLabelMatches(const std::string& label, const std::string& text, bool matchCase, bool wholeWord);

// Searches `window`'s tree from its selected node (next to it in find-next mode) towards the end
// ("Down", 1) or the start ("UP", 0), without wrapping. A hit is selected, the pane describes it
// and the dialog goes into find-next mode; no hit: "Can't Find <text> !" (and, with
// closeAfterUpMiss, the dialog closes after an upward search).
void FindInModuleTree(TMDIChild& window, TForm_Find& dialog, const std::string& text, int direction, bool matchCase,
                      bool wholeWord, bool closeAfterUpMiss = false);

} // namespace mibtree
