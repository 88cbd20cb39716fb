#pragma once
// The one record of what a device form holds. Each page (one descriptor table bound to one control
// of the form) keeps, for every row of its table, the field's value and where it came from (read
// whole in a type its display takes, typed by the user or given by the form for the user, or
// unknown: not read, read failed, answered in a type the display does not take), the row the page
// names (a line chosen on that page, or an entry typed into the page's own editors) and how its
// last read ended. Every write of a page is planned from this record alone: an unknown field is
// never sent and is named instead, a table page without a named row sends nothing, and a page
// whose last read failed writes nothing until a read succeeds. No widgets: the controls tell the
// record what the agent answered and what the user did, and show what it holds.
#include "OidDescriptor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devlib {

// Where a field's value came from.
enum class CvOrigin : uint8_t {
    NotRead,    // no read has given it (or no row is named)
    Read,       // read whole, in a type its display takes
    Typed,      // entered by the user into the row's editors in this opening of the form
    ReadFailed, // the read that should have given it failed
    WrongType,  // the agent answered a type its display does not take, or no value
    Given,      // the command of the button the user pressed (a row state, a restart)
    Computed,   // worked out by the form from fields read whole or entered alone
    Refused,    // entered, but against the row's rule (an empty or out-of-range edit): no write
};

struct CvField {
    std::string value;
    CvOrigin origin = CvOrigin::NotRead;
    uint8_t answeredTag = 0; // WrongType: the value tag the agent answered (0: no value at all)
    std::string failure;     // ReadFailed: how the read ended ("Timeout!"); Refused: the rule
    // Read: the value as the agent answered it, where the text shown differs from it (a label
    // that several values share, a number a read expression scaled or rounded); empty when the
    // text is the answer. Anything the user or the form gives the field lets go of it.
    std::string exact;
    // Computed: worked out from the index of the row the page names (a new row's edits left clear),
    // so that it holds for that row alone.
    bool ofIndex = false;
    // What a Set of the field sends: the agent's own value while the field is as read, else the
    // value (to which the page's write expression still applies).
    bool SendsExact() const { return origin == CvOrigin::Read && !exact.empty(); }
    bool Known() const
    {
        return origin == CvOrigin::Read || origin == CvOrigin::Typed || origin == CvOrigin::Given ||
               origin == CvOrigin::Computed;
    }
};

// What the user entered into a row's editors. Only the editors' own path makes one (it sees the
// user's keys and clicks, not what a form's code puts into the editors), so a form cannot pass a
// value of its own off as the user's.
class CvEntry {
public:
    const std::string& Value() const { return value_; }

private:
    friend class CvRowEditors;
    explicit CvEntry(std::string value) : value_(std::move(value)) {}
    std::string value_;
};

// The field an answer left in a row: read whole when the row holds a value, else of the wrong type
// (the tag the agent answered kept).
CvField FieldOfAnsweredRow(const OidDescriptor& row);
// Why a field holds no value, as its empty editor says it ("Not read", "The agent answered
// OCTET STRING", "The read failed: Timeout!"); empty for a known field.
std::string UnknownReason(const CvField& field);

// How a table page names the row it writes.
enum class CvRowSource : uint8_t {
    None,   // no row: the page writes nothing
    Chosen, // the line chosen in the page's list
    Typed,  // an entry typed into the page's own editors
};

// What the editors of one index row of a page say, with no line chosen, about the row the page
// would write.
struct CvIndexEditorFacts {
    bool present = true;   // the row has editors (a form naming the row itself gives none)
    bool open = false;     // shown and enabled, and open to typing (not a read-only edit or a label)
    bool disabled = false; // shown but disabled: the page takes no typed entry now
    bool stale = false;    // open, but still shows what a line chosen before put there
    bool empty = false;    // holds no text
};
// The row a page names: the chosen line; without one, an entry typed into its editors when the
// form takes the row from its own editors (`ownInstance`), none of them is disabled and none of
// those open to typing still shows a line chosen before. Editors that are hidden, read-only or
// labels give the part the form fixed; one of them left empty names no row (nobody can type the
// part, and the form fixed none). Without any of that, none.
CvRowSource NameRowOfPage(bool chosen, bool ownInstance, const std::vector<CvIndexEditorFacts>& index);

enum class CvReadState : uint8_t { Never, Read, Failed };

// A write planned from the record.
struct CvWritePlan {
    int32_t refusal = 0;       // 0: send; else the status of the refusal (nothing is sent)
    std::string rules;         // CVSNMP_ENTRY_REFUSED: the rules broken, each with its field
    std::vector<int> sent;     // the writable rows whose values go out
    std::vector<int> withheld; // the writable rows left out, their values unknown
};

class CvPageRecord {
public:
    CvPageRecord(const OidDescriptor* table, int mode, std::string name);

    const OidDescriptor* Table() const { return table_; }
    int Mode() const { return mode_; }
    bool IsTable() const;
    // The leading rows whose values make up a table row's instance.
    int IndexCount() const { return indexCount_; }
    void SetIndexCount(int n) { indexCount_ = n; }
    // The page's rows are lines named by their index (a list of its own): the key rows, which the
    // index says, are never written.
    void NameRowsByIndex(bool byIndex) { rowsByIndex_ = byIndex; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int FieldCount() const { return int(fields_.size()); }
    const CvField& Field(int row) const;
    CvReadState ReadState() const { return readState_; }
    int32_t ReadStatus() const { return readStatus_; }
    CvRowSource Row() const { return row_; }
    // True when some field holds a value the user typed (or the form gave) since it was read.
    bool AnyTyped() const;

    // ---- what the agent answered (marking a value read is the controls' alone: see below)
    // The read of the page failed as a whole (no answer, an error, refused): the page writes
    // nothing until a read succeeds; fields never read are unknown for that reason.
    void ReadFailed(int32_t status, const std::string& text);
    // A walk of a table page begins: its lines are gone, and with them the chosen one.
    void WalkBegun();
    // A walk ended with what there was to read.
    void WalkEnded();
    void RemoveLine(const void* key);
    // The fields of a walked line; null when the record does not know it.
    const std::vector<CvField>* Line(const void* key) const;
    // A field of the chosen line as it was read (not as typed since); none without a chosen line.
    CvField ChosenLineField(int row) const;

    // ---- what the user did
    // The line `key` is chosen: the fields become its cells.
    void Choose(const void* key);
    // No line is chosen any more: no row is named and no field holds a value of one.
    void EndChoice();
    bool Chosen() const { return chosen_ != nullptr; }
    const void* ChosenLine() const { return chosen_; }
    // Without a chosen line, the page names the entry typed into its editors (or none).
    void NameTypedRow(bool typed);
    // The row holds no value (its editors show none again).
    void Forget(int row);
    // What the user entered for the row is gone (the form's code changed its editors): the field
    // is the chosen line's again, or unknown.
    void LetGoOfEntry(int row);
    // The form is opened again: what was entered, given or worked out in an earlier opening is
    // gone (a chosen line's field is the line's again).
    void NewOpening();
    // The command of the button the user pressed, for a row that carries one (a row state, a
    // restart): one of the row's labels (by text or number), or any value for a row without
    // labels. False, and the row forgotten, for a value that is none of its labels.
    bool GiveCommand(const OidDescriptor* table, int row, const std::string& value);
    // A new press begins: the commands the buttons of an earlier one gave are gone, and so is
    // what was worked out from the index of the row it named (a field that held one is the chosen
    // line's again, or unknown).
    void ForgetCommands();
    // A value the form worked out from fields of this page or others (`from`: the page and row of
    // each): held when every one of them is known, else the row is forgotten and false returned.
    bool GiveComputed(int row, std::string value, const std::vector<std::pair<const CvPageRecord*, int>>& from);
    // Takes the read state of another page (a page that writes another's fields).
    void TakeReadState(const CvPageRecord& other);

    // What the page holds, kept over one step of a write made in several (a spare value the agent
    // must see before the entry as chosen): the values the form gives for the step are the step's
    // alone, and Restore puts back what the page held, so that the last Set writes what is shown.
    struct Kept {
        std::vector<CvField> fields;
        const void* chosen = nullptr;
        CvRowSource row = CvRowSource::None;
    };
    Kept Keep() const { return {fields_, chosen_, row_}; }
    // Puts back what Keep kept, while the page still names the same row (no read has let go of
    // the chosen line since); false, and nothing changed, when it does not.
    bool Restore(const Kept& kept);

    // ---- writing
    // Plans a Set of the rows of `table` a Set carries (the selected ones, or all of them with
    // `allRows`; never a key row of a page whose lines its index names): refused when the last
    // read failed, or (a table page) when no row is named, or when no writable row it carries
    // holds a known value; else the known rows go out and the unknown ones are withheld.
    CvWritePlan PlanWrite(const OidDescriptor* table, bool allRows) const;
    // Puts the fields into the table's value texts as the form shows them: a known field's value,
    // an unknown one as no value (the row's unknown mark set).
    void LoadInto(OidDescriptor* table) const;
    // The last step before a Set of `rows` is sent: a field still as the agent answered it goes
    // back exactly so (SendsExact), in place of the text its display made of it; so does each
    // row of `answered` whose field is as read (a value the form works out from fields nobody
    // changed). Gives the rows so put; their texts are the fields' values again after the Set
    // (ShowValues).
    std::vector<int> PutExactValues(OidDescriptor* table, const std::vector<int>& rows,
                                    const std::vector<int>& answered = {}) const;
    // Puts back the values of the rows as the form shows them.
    void ShowValues(OidDescriptor* table, const std::vector<int>& rows) const;

private:
    // Only the controls mark a value read (from the session's answer) or entered (from the user's
    // edits): a form's own code reaches none of these.
    friend class CvSnmpOIDsControl;
    friend class CvSnmpOIDsListviewControl;
    friend class CvSnmpSVIOIDsEditsControl;
    friend struct CvRecordTestAccess; // the library's own tests
    // A scalar group's answer: every row the read carried takes the field the answer left in it.
    void Answered(const OidDescriptor* table, const std::vector<int>& carried);
    // A walked line (`key` names its list line): the fields its answer left in the rows.
    void AddLine(const void* key, std::vector<CvField> cells);
    // The user entered the row's value. An index value other than the chosen line's names another
    // row: a typed entry, which takes none of the line's other fields.
    void Give(int row, const CvEntry& entry);
    // The user's entry breaks the row's rule (`rule` says it): nothing is written until it is
    // mended.
    void Refuse(int row, std::string rule);
    // Copies one field of another page into a row of this one, with where it came from.
    void Take(int row, const CvField& field);
    // A Set of the rows succeeded: what was entered for them is the device's value now.
    void Written(const std::vector<int>& rows);
    void give(int row, std::string value, CvOrigin origin);

    const OidDescriptor* table_;
    int mode_;
    int indexCount_ = 1;
    bool rowsByIndex_ = false;
    std::string name_;
    std::vector<CvField> fields_;
    CvReadState readState_ = CvReadState::Never;
    int32_t readStatus_ = 0;
    std::string readText_;
    CvRowSource row_ = CvRowSource::None;
    const void* chosen_ = nullptr;
    std::map<const void*, std::vector<CvField>> lines_;
};

// The names of the rows, as the status texts name fields (blanks around a name left out), joined
// with ", "; rows of one name (behind one editor) are named once.
std::string FieldNames(const OidDescriptor* table, const std::vector<int>& rows);

// The record of one form: its pages, in the order their controls were made. The pages belong to
// their controls, which add and remove them.
class CvFormRecord {
public:
    void AddPage(CvPageRecord* page);
    void RemovePage(CvPageRecord* page);
    const std::vector<CvPageRecord*>& Pages() const { return pages_; }

    // One click of the user: while it lasts, each refusal of a page is said once, however often the
    // form's handler tries to write that page. Clicks nest; the outermost ends it. The outermost
    // begins a new press: no command of an earlier one is held by any page.
    void BeginClick();
    void EndClick();
    // True when the refusal is the first of its page and status in the click (always outside one).
    bool FirstRefusalInClick(const CvPageRecord* page, int32_t status);
    // The click in progress (0 outside one): each click has a number of its own.
    uint64_t Click() const { return clicks_ > 0 ? clickNumber_ : 0; }

private:
    std::vector<CvPageRecord*> pages_;
    int clicks_ = 0;
    uint64_t clickNumber_ = 0;
    std::vector<std::pair<const CvPageRecord*, int32_t>> refused_;
};

} // namespace devlib
