#pragma once
// The input controls bound to the rows of a descriptor table (the row editors of the list-view
// and edits controls): binding and layout, input rules by display type, showing a row's value
// text in its editors and taking it back.
#include <devlib/core/CvFormRecord.h>
#include <devlib/core/OidDescriptor.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace devlib {

class CvEditConstraint;

class CvRowEditors {
public:
    void Reset(int rows);
    int Rows() const { return static_cast<int>(editors_.size()); }
    // Binds the editors of a row. `further`: the three further edits of an address or time-ticks
    // row, or the further edits or check boxes of a MAC or binary row; `panelEdits`: the number of
    // edits a panel of a binary row gets. With `disabled` the editors start disabled (a panel's
    // created edits too).
    void Attach(QObject* owner, const OidDescriptor& row, int index, QWidget* control,
                const std::vector<QWidget*>& further, int panelEdits, bool disabled);
    const std::vector<QWidget*>& Editors(int row) const;
    uint32_t EditorCount(int row) const { return static_cast<uint32_t>(Editors(row).size()); }
    void SetFirstBit(int row, uint32_t bit);
    uint32_t FirstBit(int row) const;
    // Shows the text in the row's editors; `refillChoices` refills a labelled row's combo box first.
    // An unknown value shows as nothing (an empty edit, no choice, an unticked box the user cannot
    // tick) with `reason` where the editor can say it (an edit's or a combo box's empty text).
    // `fromLine`: the text is a chosen line's. What they show afterwards is kept, so that a change
    // by the user can be told.
    void Show(const OidDescriptor& row, int index, const std::string& text, bool refillChoices = false,
              bool unknown = false, const std::string& reason = {}, bool fromLine = false);
    // The row's editors still show what Show put there and nobody has typed into them since
    // (false when Show never did).
    bool Unchanged(int index) const;
    // The row's check boxes and edits show clear for a new row, which starts from nothing: open
    // to the user's ticks and keys (an unticked box is the row's "not a member" value, an empty
    // edit an empty string), not an unknown value.
    void ShowClear(int index);
    // Whether the row's editors are check boxes; edits.
    bool Boxes(int index) const;
    bool Edits(int index) const;
    // What the row's editors show now is the value given to the record: a later change is told
    // from it.
    void NoteGiven(int index);
    // The row's editors, unchanged before, still show what they did (a mark the program took off).
    void NoteUnchanged(int index);
    // What the row's editors show is to be taken at the next collection, changed or not.
    void TakeAgain(int index);
    // The form put into the row's editors a value it shows itself: no entry of the user's is left
    // there, and only a change from what they show now is one.
    void NoteShownByForm(int index);
    // Whether Show has put anything in the row's editors.
    bool WasShown(int index) const { return index >= 0 && index < Rows() && shown_[size_t(index)].valid; }
    // They still show, unchanged, what a chosen line put there.
    bool ShowsLine(int index) const;
    // Keeps what the row's editors show before a chosen line is shown in them (once until Restore).
    void KeepEntry(int index);
    // Puts back what KeepEntry kept: the editors show the form's entry again, not a line's, and
    // are enabled or not as they were.
    void RestoreEntry(int index);
    // Whether every editor of the row is shown (none hidden by the form; the page it is on may be
    // behind another), enabled and open to typing (not a read-only edit, a label or a static text).
    bool Open(int index) const;
    // Whether some editor of the row is hidden by the form.
    bool Hidden(int index) const;
    // They still show an unknown value: they give no value back.
    bool ShowsUnknown(int index) const;
    // The value text the row's editors give back; false when they give nothing.
    bool Collect(const OidDescriptor& row, int index, std::string& text) const;
    // Whether the user changed the row's editors (a key, a choice, a click) since they last showed
    // a value; what a form's code puts into them is no entry.
    bool Entered(int index) const;
    // Whether the row's editors hold an entry: the user changed them (keys, choices, clicks) and
    // they no longer show what they showed last. What a form's code puts there is none.
    bool Changed(int index) const;
    // Every entry is forgotten: the form is opened again.
    void ForgetEntries();
    // The entry in the row's editors went out in a Set of the row its index named: a later entry
    // of another index is none of that row's (see Written).
    void NoteWritten(int index);
    // The user's entry in the row's editors went out for the row named then, and the user has not
    // changed the editors since.
    bool Written(int index) const;
    // Called after the user changed a row's editors (the row given).
    std::function<void(int)> OnEntered;
    // Called when the form's code changed what the user had entered into a row's editors: the
    // entry is gone (the row given).
    std::function<void(int)> OnEntryEnded;
    // What the user entered into the row's editors: none when the user did not change them since
    // they showed a value, or they give nothing back. With `standing`, an entry already given
    // counts too: the user's keys, choices or clicks since the editors last showed a value.
    std::optional<CvEntry> EntryOf(const OidDescriptor& row, int index, bool standing = false) const;
    // The part of a row's index its editors name (the form may fix it in a hidden, read-only or
    // label editor): it names the row a page writes, and is itself never written.
    std::optional<CvEntry> IndexPart(const OidDescriptor& row, int index) const;
    // The rule an entry of the row breaks, as the edit says it when left (an empty edit of a row
    // that takes a number, an address or an exact length); empty when it breaks none.
    std::string BrokenRule(const OidDescriptor& row, int index, const CvEditConstraint* rules) const;
    // Whether every editor of the row is enabled; false without editors.
    bool Enabled(int index) const;
    // Check boxes of read-only rows stay disabled.
    void Enable(const OidDescriptor* table, bool enable) const;
    void AddConstraint(CvEditConstraint& rules, const OidDescriptor& row, int index, int length, double minimum,
                       double maximum, bool exact) const;

private:
    // What Show left in a row's editors.
    struct Shown {
        bool valid = false;
        bool unknown = false;
        bool fromLine = false;
        // Per editor: a check box shut to show an unknown value, which a known value opens again.
        std::vector<char> boxesHeld;
        std::vector<std::string> state;
    };
    // What an editor showed before a line did.
    struct Entry {
        QString text;
        QString placeholder;
        int index = -1;
        int check = 0;
        bool tristate = false;
        bool modified = false;
        bool enabled = true;
    };
    std::vector<std::string> stateOf(int index) const;
    // A change of the row's editors by anybody (see Attach).
    void anyChange(int index);
    void showText(const OidDescriptor& row, int index, const std::string& text, bool refillChoices, bool unknown) const;
    // With `unknown` the row's check boxes show unticked and shut (the user cannot give a value
    // nobody knows by leaving them), and the boxes shut for it are returned; else those shut for
    // an unknown value open again.
    std::vector<char> showBoxes(int index, bool unknown);
    // Whether the row's editors offer the value among their choices (true for editors that are
    // no choice).
    bool offers(const OidDescriptor& row, int index, const std::string& text, bool refillChoices) const;

    std::vector<std::vector<QWidget*>> editors_;
    std::vector<uint32_t> firstBit_;
    std::vector<Shown> shown_;
    // Per row: the user changed its editors since they showed a value; what the user's last
    // change left there; whether that entry went out in a Set (NoteWritten).
    std::vector<char> entered_;
    std::vector<std::vector<std::string>> enteredState_;
    std::vector<char> written_;
    std::vector<std::vector<Entry>> entries_; // per row; empty: none kept
    // Per row, with the entry kept: what Show had left, whether the entry was the user's, whether
    // it had gone out.
    std::vector<Shown> keptShown_;
    std::vector<char> keptEntered_;
    std::vector<char> keptWritten_;
};

// The library's input rule of a row, by its display type, on the row's editors.
void AddLibraryRowRule(CvEditConstraint& rules, const OidDescriptor& row, const std::vector<QWidget*>& editors,
                       int length, double minimum, double maximum, bool exact);

// Selects the combo box item whose text is the label; none when absent.
void SelectComboLabel(class QComboBox* box, const std::string& label);
// Sets the text a combo box shows while it shows no choice, keeping the choice it shows; the box
// widens to show it whole where it has room (plat::widenToShow).
void SetComboEmptyText(class QComboBox* box, const QString& text);
// Sets the text an edit shows while it is empty, widened to show it whole as a combo box's.
void SetEditEmptyText(class QLineEdit* edit, const QString& text);
void FillComboFromLabels(class QComboBox* box, const OidLabel* labels);
// Writes the four numbers of a dotted address into four edits, in decimal; a text that is no
// address (an empty one too) gives four zeros.
void SplitIpToEdits(class QLineEdit* const edits[4], const std::string& text);

} // namespace devlib
