#pragma once
// Controls that bind a static descriptor table to a form: they read the table's objects from the
// agent through the program's session, write them back, and tell their subclasses and the form
// when answers arrive. CvSnmpOIDsControl shows nothing itself; CvSnmpOIDsVisualControl adds the
// status line, the counter, links to other forms and the wait box.
//
// Modes: 1 scalar group (one Get), 2 table (GetNext walk), 3 table with a row limit.
// States: 1 busy, 2 row received, 3 done, 4 failed.
#include "CvOidRows.h"

#include <devlib/core/CvExpression.h>
#include <devlib/core/CvFormRecord.h>
#include <devlib/core/CvSnmpControl.h>
#include <plat/Events.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace plat {
class Form;
}

namespace devlib {

class CvTimer;
class CvRowEditors;

constexpr int CV_MODE_SCALAR = 1;
constexpr int CV_MODE_TABLE = 2;
constexpr int CV_MODE_TABLE_LIMITED = 3;

constexpr int32_t CV_STATE_BUSY = 1;
constexpr int32_t CV_STATE_ROW = 2;
constexpr int32_t CV_STATE_DONE = 3;
constexpr int32_t CV_STATE_FAILED = 4;

constexpr uint32_t CV_FLAG_ALLOID = 0x1;
constexpr uint32_t CV_FLAG_CHUNKS = 0x2;
constexpr uint32_t CV_FLAG_SCALAR0 = 0x4;
constexpr uint32_t CV_FLAG_OKBOX = 0x8;
constexpr uint32_t CV_FLAG_QUIET_OK = 0x10;
constexpr uint32_t CV_FLAG_QUIET_FAIL = 0x20;
constexpr uint32_t CV_FLAG_SIZE_CAPTIONS = 0x40;
constexpr uint32_t CV_FLAG_SIZE_VALUES = 0x80;
constexpr uint32_t CV_FLAG_MODAL_LINKS = 0x100;
// A list control whose form gives the row's index from an editor of its own (a box that chooses
// the port, an edit that names a new entry): its Set writes without a selected item. Without it a
// table-mode list writes only the selected item's row.
constexpr uint32_t CV_FLAG_OWN_INSTANCE = 0x200;

// The most rows one walk of a table takes. A device's tables hold far fewer (a switch's VLAN table
// at most 4,094 rows, its forwarding table the few thousand addresses its chip learns); an agent
// that never ends its view is asked no more than that, and its walk ends holding what it took.
constexpr uint32_t kMaxWalkRows = 65536;

// The longest wait of Wait(1, 1) and of a closing form.
constexpr uint32_t CV_WAIT_LIMIT_MS = 30000;
// Wait(1, 0) waits for the control to become idle; every request ends by its answer or its
// time-out, so this bound is only reached when something is badly wrong.
constexpr uint32_t CV_WAIT_UNLIMITED_BOUND_MS = 300000;

// The record of the form a widget belongs to (made with the form's first control); null without a
// form.
CvFormRecord* FormRecordOf(QWidget* form);

// One click of the user on a button that writes: while it lasts, each refusal of a page of the
// form is said once, however often the handler tries to write that page.
class CvClickScope {
public:
    explicit CvClickScope(QWidget* form);
    ~CvClickScope();
    CvClickScope(const CvClickScope&) = delete;
    CvClickScope& operator=(const CvClickScope&) = delete;

private:
    QPointer<QObject> holder_;
};

using CvIndexEvent = std::function<void(OidDescriptor* table, int firstRow, std::string& out, int count)>;
using CvTableEvent = std::function<void(OidDescriptor* table)>;
using CvShowStatusEvent = std::function<void(uint32_t count, const CvSnmpError& result)>;

class CvSnmpOIDsControl : public QWidget {
public:
    // `owner` owns what the control creates at run time (timers, shapes); `form` is the parent.
    CvSnmpOIDsControl(QObject* owner, plat::Form* form);
    ~CvSnmpOIDsControl() override;

    virtual void CollectValues();
    virtual void MakeRequestIndex(OidDescriptor* table, int firstRow, std::string& out, int count);
    virtual void MakeLinkIndex(OidDescriptor* table, int firstRow, std::string& out, int count);
    virtual void OnValuesReceived(OidDescriptor* table);
    virtual void OnRowReceived(OidDescriptor* table);
    virtual void OnWalkDone(OidDescriptor* table);
    virtual void OnApplied(OidDescriptor* table);
    virtual void ShowStatus(uint32_t count, const CvSnmpError& result);
    virtual bool CanRefresh();
    virtual bool CanApply();
    virtual bool IsRowLimitReached(uint32_t maximum, OidDescriptor* table, int indexCount);
    virtual void AfterResult(const CvSnmpError& result);

    // Set events are called instead of the operations of the same name.
    CvIndexEvent MakeRequestIndexEvent;
    CvIndexEvent MakeLinkIndexEvent;
    CvTableEvent OnValuesReceivedEvent;
    CvTableEvent OnRowReceivedEvent;
    CvTableEvent OnWalkDoneEvent;
    CvTableEvent OnAppliedEvent;
    CvShowStatusEvent ShowStatusEvent;

    void Bind(OidDescriptor* table, int mode, uint32_t maxRows);
    void AddExpression(int row, const std::string& readExpression, const std::string& writeExpression,
                       const std::string& typeName);
    // The expressions added, each with the row it converts.
    const std::vector<SnmpOIDExpression>& Expressions() const { return expressions_; }
    void SetIndexCount(int n);
    void SetIndex(const std::string& text) { index_ = text; }
    void SetSubIndex(const std::string& text) { subIndex_ = text; }
    // The first part of the fixed instance text, as SetIndex set it.
    void GetIndex(std::string& out) const { out = index_; }
    void SetRowFilter(const std::string& text) { rowFilter_ = text; }
    CvSnmpOIDsControl& SetFlags(uint32_t bits);
    CvSnmpOIDsControl& ClearFlags(uint32_t bits);
    // The agent and communities of this control; an empty text uses the session's default.
    void SetTarget(const std::string& agent, const std::string& readCommunity, const std::string& writeCommunity);
    void SetTimeout(uint32_t ms) { timeout_ = ms; }
    // The most rows one walk takes (kMaxWalkRows unless set): an agent that never ends its view
    // ends the walk there, with the rows taken and CVSNMP_TOO_MANY_ITEMS.
    void SetWalkLimit(uint32_t rows) { walkLimit_ = rows; }

    void Refresh(uint8_t walkOn);
    void ReadNext();
    // Writes the page as its record holds it (see CvPageRecord::PlanWrite): a refusal is said in
    // the status line (once per click) and nothing is sent; rows withheld are named after the Ok.
    void Apply(uint8_t collect, uint8_t reread, uint8_t storeAnswer);
    // Everything Apply does before it sends, without sending: the refusal said (once per click)
    // and returned, or 0 when Apply would send. For a form that writes a page in several steps.
    int32_t CheckWrite(uint8_t collect);
    // When the page's last read failed, or a list page names no row (no line chosen, no entry
    // typed): says so (once per click) as Apply would refuse, and returns true. A form calls it
    // before checks of its own, whose texts would not give the real reason.
    bool RefusedForFailedRead();
    // Refuses a write the form cannot make without values of `rows` that nobody knows (a pair of
    // fields it compares, one of them showing nothing): said as Apply says a page with no value
    // known, naming them (once per click). False, with nothing said, for no rows.
    bool RefuseWithout(const std::vector<int>& rows);
    // True when the last Apply (or CheckWrite) was refused before sending.
    bool LastApplyRefused() const { return refused_; }
    // The instance text of the last request (the row a Set names), and the OID it carries for a
    // row of the table.
    const std::string& LastInstance() const { return instance_; }
    std::string ObjectOf(int row) const;
    // The rows the last Set sent, each with where its value came from.
    const std::vector<std::pair<int, CvOrigin>>& LastSent() const { return lastSent_; }
    // The click of the form's record (CvFormRecord::Click) a result belongs to: the click in
    // progress, or for the answer of a Set the click that sent it.
    uint64_t ClickOf(const CvSnmpError& result) const;

    // The page of the form's record this control keeps.
    const CvPageRecord& Record() const { return *page_; }
    CvPageRecord& Record() { return *page_; }
    // The command of the button the user pressed, for a row that carries one (a row state to set,
    // a restart): one of the row's labels, by text or number (any value for a row without labels).
    // A value that is none of them is not held, and the row is withheld. False then.
    bool SetCommand(int row, const std::string& value);
    // The command the form shows in the editor bound to a row (a state box it ticked for the
    // button pressed), held as SetCommand holds it; false for an editor bound to no row.
    bool SetCommandOf(QWidget* editor);
    // A value the form worked out from fields read whole or entered (`from`: the control and row
    // of each, null for this one): held when every one is known, else the row is withheld.
    bool SetComputed(int row, const std::string& value,
                     const std::vector<std::pair<const CvSnmpOIDsControl*, int>>& from);
    // A link of another form's control put a value of its page (`sourceRow` of `source`) into
    // `editor`, an editor of this control that the user cannot change: a new row of this page
    // takes that value, worked out from the source's field, as long as the source holds it.
    void TakeLinkedValue(QWidget* editor, const CvSnmpOIDsControl& source, int sourceRow);
    // Takes the fields of `rows` of another control's page into rows 0, 1, ... of this one, and
    // that page's read state: this control writes what the other holds.
    void TakeFields(const CvSnmpOIDsControl& source, const std::vector<int>& rows);
    // With pump set, processes messages until the control is idle (at most 30 s with limit set);
    // returns the state. Asleep in the event loop between messages. A close of the control's form
    // (the user's) ends the wait once the close has waited for what was outstanding; a program
    // asked to end (plat::sessionEnding) ends it at once. A wait that ends so before the control
    // is idle returns CV_STATE_FAILED.
    int32_t Wait(uint8_t pump, uint8_t limit);
    uint32_t GetCount() const { return received_; }
    static void MakeInstanceSuffix(const OidDescriptor* table, int firstRow, int count, std::string& out);

    int32_t State() const { return state_; }
    int Outstanding() const { return outstanding_; }
    const CvSnmpError& LastResult() const { return last_; }
    OidDescriptor* Table() const { return table_; }
    int Mode() const { return mode_; }
    uint32_t Flags() const { return flags_; }
    int IndexCount() const { return indexCount_; }
    const std::string& RowFilter() const { return rowFilter_; }
    const std::string& SubIndex() const { return subIndex_; }
    bool Idle() const;
    // True from a close that hid or freed the form until the form is shown again: the control then
    // sends nothing more (a read or write fails at once, a walk ends after the answer it waits for).
    bool Closing() const;
    // The form is opened again (shown, or about to be by a link that reads for it first): the
    // control sends again, and nothing entered in an earlier opening is an entry now.
    void BeginOpening();
    plat::Form* ParentForm() const { return form_; }
    QObject* Owner() const { return owner_; }

protected:
    // Ends an Apply before anything is sent, as the row limit does: the last result becomes the
    // status (a Set, row 0) with the fields named, ShowStatus reports it (once per click) and the
    // state is failed.
    void RefuseApply(int32_t status, const std::string& names = {});
    // The names of the fields of `rows` the user can find in the window (FieldNames).
    std::string NamedFields(const std::vector<int>& rows);
    // Whether the user can find the row's field in the window: a column of the page's list, or
    // editors the form shows (any row of a page without bound editors).
    bool userFinds(int row);
    // Whether the page's row is the line chosen in a list of its own (the list control); else a
    // table page's row is the one the form names through the index (SetIndex, SetSubIndex).
    virtual bool ChoosesRows() const { return false; }
    // A read of the page failed as a whole; the record says so already.
    virtual void OnReadFailed() {}
    // The form gave the row a value (SetCommand, SetComputed): what the row's editors show is taken
    // again at the next collection.
    virtual void OnValueGiven(int /*row*/) {}
    // A Set of the page's row succeeded (before the read after it begins).
    virtual void OnWritten() {}
    // The editors bound to the rows, for a control that has them.
    virtual CvRowEditors* BoundEditors() { return nullptr; }
    // Gives the row the value a link put into its editor (TakeLinkedValue); false without one, or
    // when the source no longer holds a known value.
    bool giveLinkedValue(int row);
    // The fields the last walked row's answer left in the rows, for a list to keep with its line.
    const std::vector<CvField>& LastCells() const { return lastCells_; }
    // A walk runs that asks for each next row itself (Refresh with walk-on).
    bool WalksOn() const { return walkOn_ != 0; }
    // Shows the rows of the walk a control holds back from its widgets, before the walk's end is
    // told; the base holds none.
    virtual void TakeHeldRows() {}
    // The operations, or their events when set.
    void doMakeRequestIndex(std::string& out);
    void doMakeLinkIndex(int firstRow, std::string& out, int count);
    void doShowStatus(uint32_t count, const CvSnmpError& result);
    void doTableEvent(const CvTableEvent& event, void (CvSnmpOIDsControl::*op)(OidDescriptor*));

private:
    enum class Callback { Get, GetNext, Set };
    // The row of a walk's step (stepRow_), by plat::TableWalkStep: the least instance a column
    // answered within itself. Every other column's cell of the step is unknown (a hole), and the
    // index rows are the row's. False when no column answered within itself (the walk's end), or
    // when an answer does not come after the object it asked about (`movesOn` false then).
    bool takeStepRow(bool& movesOn);
    // The key columns of the step's row that the agent did not answer take their values from the
    // row's index (prefix: the instance text fixed before the index).
    void keysFromStepRow(const std::string& prefix);
    // The instance the walk asks from next: the row's index, or the step's row while an index cell
    // is unknown.
    void walkFrom(std::string& out);
    // Apply up to the send; false when refused. The rows withheld are kept for the Ok.
    bool prepareWrite(uint8_t collect);
    // The rows a read carried (those the session filled) and those its expressions compute.
    std::vector<int> readRows() const;
    // The message of a read whose rows `bad` got no value they can show: every one named.
    // `answered`: the rows' answered types to name, when not the table's own (a walk's, each
    // row's as its step answered it).
    std::string badRowsMessage(const CvSnmpError& result, const std::vector<int>& bad,
                               const OidDescriptor* answered = nullptr) const;
    // What a walk says of the cells it listed unknown, each field by what happened to it: those
    // answered in a type they cannot show as `bad` names them (with the types), then those the
    // agent gave no value for.
    std::string unshownCellsText(const CvSnmpError& bad, const OidDescriptor* answered) const;
    void prepareSession(CvSnmpControl* session);
    std::string requestIndex() const;
    bool instanceComplete() const;
    void send(const std::string& instance, uint16_t pduType, Callback which, int32_t tag, bool keepTag,
              uint8_t reread = 0);
    void handle(Callback which, const CvSnmpError& result, OidDescriptor* table, uint8_t reread);
    void onGetResult(const CvSnmpError& result, OidDescriptor* table);
    void onGetNextResult(const CvSnmpError& result, OidDescriptor* table);
    void endWalk(const CvSnmpError& ending);
    void onSetResult(const CvSnmpError& result, uint8_t reread);
    void showHeldOut();
    std::string statusText(const CvSnmpError& result) const;
    void makePage();

    CvSnmpError last_;
    std::unique_ptr<CvPageRecord> page_;
    QPointer<QObject> recordHolder_;
    std::vector<CvField> lastCells_;
    // The writable rows the Set in flight leaves out, named after its Ok.
    std::vector<int> withheld_;
    std::vector<std::pair<int, CvOrigin>> lastSent_;
    // The rows the Set in flight sends as the agent answered them (CvPageRecord::PutExactValues).
    std::vector<int> exactRows_;
    // The rows with a value that the Set in flight does not carry (the keys of a line its index
    // names): they show their values again once it has ended.
    std::vector<std::pair<int, std::string>> heldOut_;
    // Per row: the control and row whose value a link put into the row's editor.
    std::map<int, std::pair<QPointer<const CvSnmpOIDsControl>, int>> linked_;
    uint64_t writeClick_ = 0; // the click of the Set in flight
    // The click of the Set whose success started the read in flight (0: a read of its own): its
    // status lines stand beside what that Set said (a field withheld) rather than over it.
    uint64_t rereadClick_ = 0;
    bool refused_ = false;
    // The rows of the walk in progress that could not show a value: answered in a type they
    // cannot show, or given none (a hole) in a row listed.
    std::vector<int> wrongRows_;
    std::vector<int> silentRows_;
    // The type the agent answered for each of them, when its step answered (each step's read
    // starts from nothing, so the table holds only the last step's).
    std::map<int, uint8_t> spoiledTypes_;
    OidDescriptor* table_ = nullptr;
    int mode_ = CV_MODE_SCALAR;
    uint32_t maxRows_ = 0;
    int indexCount_ = 1;
    std::string index_;
    std::string subIndex_;
    std::string rowFilter_;
    uint32_t flags_ = 0;
    std::string agent_;
    std::string readCommunity_;
    std::string writeCommunity_;
    uint32_t timeout_ = kDefaultTimeout;
    std::vector<SnmpOIDExpression> expressions_;
    int32_t state_ = CV_STATE_DONE;
    // The first result of the walk in progress whose row holds a value of a type it cannot show.
    CvSnmpError spoiled_;
    uint32_t received_ = 0;
    uint32_t walked_ = 0; // rows the walk in progress took, filtered out or not
    uint32_t walkLimit_ = kMaxWalkRows;
    uint8_t walkOn_ = 0;
    int32_t requestTag_ = 1;
    int outstanding_ = 0;
    bool closed_ = false;
    uint32_t closes_ = 0; // closes of the form so far
    std::string instance_;
    std::string stepRow_; // the row of the walk's last step; empty outside a walk
    plat::Form* form_;
    QObject* owner_;
};

// One link of a visual control to the control of another form.
struct SnmpOIDLink {
    int32_t firstRow = 0;
    int32_t rowCount = 0;
    std::string filter;
    CvSnmpOIDsControl* target = nullptr;
    plat::Form* targetForm = nullptr;
    uint8_t callCreate = 0;
    QWidget* trigger = nullptr;
    plat::NotifyEvent savedClick;
    std::string valueRows;
    std::vector<int> rows;
    std::vector<QWidget*> valueControls;
};

class CvSnmpOIDsVisualControl : public CvSnmpOIDsControl {
public:
    CvSnmpOIDsVisualControl(QObject* owner, plat::Form* form);
    ~CvSnmpOIDsVisualControl() override;

    // target: a plat::StatusPanel or a QPlainTextEdit (made read-only), or null; counter: a QLabel
    // (plat::StaticText is one) or null.
    void SetStatusTarget(const std::string& requestName, QWidget* target, QWidget* counter);
    void AttachLink(int firstRow, int rowCount, const std::string& filter, CvSnmpOIDsControl* target,
                    plat::Form* targetForm, uint8_t callCreate, QWidget* trigger, const std::string& valueRows,
                    const std::vector<QWidget*>& valueControls = {});
    void EnableLinks(uint8_t enable);
    // Opens the wait box and returns when it closes: it re-reads the control every `interval` ms
    // until the device answers or `limit` ticks have passed.
    void ShowWaitDialog(const std::string& caption, const std::string& message, uint8_t reread, uint32_t interval,
                        uint32_t limit, int width);
    void ShowStatus(uint32_t count, const CvSnmpError& result) override;
    void LinkClick(QObject* sender);
    void OnWaitTimer();

    const std::vector<std::unique_ptr<SnmpOIDLink>>& Links() const { return links_; }

private:
    // False when the result says again that a row's object answered a value it cannot show.
    bool firstReport(const CvSnmpError& result);

    std::vector<std::unique_ptr<SnmpOIDLink>> links_;
    // The objects (and answered types) whose values were already said to be unshowable.
    std::set<std::string> reportedValues_;
    std::string requestName_;
    QWidget* statusTarget_ = nullptr;
    QWidget* counter_ = nullptr;
    plat::Form* waitBox_ = nullptr;
    QProgressBar* waitBar_ = nullptr;
    CvTimer* waitTimer_ = nullptr;
    uint8_t waitReread_ = 0;
    uint32_t waitLimit_ = 0;
    uint32_t waitTicks_ = 0;
    bool inWaitTick_ = false;
};

// The status-line templates.
extern const MessageEntry kStatusLineTemplates[];
// Processes pending messages; with `ms` > 0 goes on for `ms` milliseconds, asleep between them.
void CvProcessMessages(uint32_t ms);

} // namespace devlib
