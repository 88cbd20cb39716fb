#include "CvSnmpOIDsControl.h"

#include "CvPlantedFault.h"
#include "CvRowEditors.h"
#include "CvTimer.h"

#include <devlib/core/CvStatus.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/MessageWindow.h>
#include <plat/Rtl.h>
#include <plat/Text.h>
#include <plat/WalkOrder.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace devlib {

const MessageEntry kStatusLineTemplates[] = {
    {1, "Get:[ERROR]."}, {2, "Set:[ERROR]."}, {3, "Request:[OIDSNAME]."}, {4, "Received at [TIME]."}, {0, ""},
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kNoSuchName = 2; // the agent's error-status noSuchName

// A signed decimal text as 64 bits (wrapping), as the original read such values.
uint64_t readInt64Bits(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + uint64_t(text[i] - '0');
    return negative ? ~v + 1 : v;
}

bool isLabelWidget(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) != nullptr;
}

// Calls `onShow` each time the watched form is shown.
class ShowWatch : public QObject {
public:
    ShowWatch(QObject* parent, std::function<void()> onShow) : QObject(parent), onShow_(std::move(onShow)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            onShow_();
        return false;
    }

private:
    std::function<void()> onShow_;
};

// The form's record, a child of the form that the form's controls share.
class FormRecordHolder : public QObject {
public:
    explicit FormRecordHolder(QObject* form) : QObject(form) {}
    CvFormRecord record;
};

// The form's record holder, found by its type (a name another child may take too).
FormRecordHolder* holderOf(QWidget* form, bool make)
{
    if (!form)
        return nullptr;
    for (QObject* child : form->children())
        if (auto* h = dynamic_cast<FormRecordHolder*>(child))
            return h;
    return make ? new FormRecordHolder(form) : nullptr;
}

// The rows an expression refers to ("$<digits>").
std::vector<int> rowsOfExpression(const std::string& expression)
{
    std::vector<int> rows;
    for (size_t i = 0; i < expression.size(); ++i) {
        if (expression[i] != '$' || i + 1 >= expression.size() || expression[i + 1] < '0' || expression[i + 1] > '9')
            continue;
        int row = 0;
        size_t j = i + 1;
        for (; j < expression.size() && expression[j] >= '0' && expression[j] <= '9' && row < 100000; ++j)
            row = row * 10 + (expression[j] - '0');
        rows.push_back(row);
        i = j - 1;
    }
    return rows;
}

// References of an expression to rows that hold no value.
bool refersToUnknownRow(const OidDescriptor* table, int rows, const std::string& expression)
{
    for (int row : rowsOfExpression(expression))
        if (row < rows && !RowValueKnown(table[row]))
            return true;
    return false;
}

// Applies the expressions of one side; a row whose expression refers to a row without a value
// gets none itself (a time read as a string does not become 0 seconds).
void applyExpressions(std::vector<SnmpOIDExpression>& expressions, OidDescriptor* table, bool writeSide)
{
    if (!table)
        return;
    const int rows = CountDescriptors(table);
    std::vector<int> unknown;
    for (const SnmpOIDExpression& e : expressions) {
        const std::string& expr = writeSide ? e.writeExpression : e.readExpression;
        if (!expr.empty() && e.row >= 0 && e.row < rows && refersToUnknownRow(table, rows, expr))
            unknown.push_back(e.row);
    }
    ApplyOidExpressions(expressions, table, writeSide);
    for (int r : unknown) {
        if (table[r].value)
            table[r].value->clear();
        table[r].unknown = true;
    }
}

// A memo of status lines shows its newest line: after each line, and each time it is shown again
// (a line added while it was hidden, on a page behind another or in a closed form, does not move
// its view, and Qt keeps the view it had).
void showNewestLine(QPlainTextEdit* memo)
{
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
    QScrollBar* bar = memo->verticalScrollBar();
    bar->setValue(bar->maximum());
}

class MemoTail : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (QPointer<QPlainTextEdit> memo = qobject_cast<QPlainTextEdit*>(watched))
                // Once the memo has laid out its lines for the size it is shown at.
                QTimer::singleShot(0, memo, [memo] {
                    if (memo)
                        showNewestLine(memo);
                });
        return false;
    }
};

} // namespace

CvFormRecord* FormRecordOf(QWidget* form)
{
    FormRecordHolder* h = holderOf(form, true);
    return h ? &h->record : nullptr;
}

CvClickScope::CvClickScope(QWidget* form) : holder_(holderOf(form, true))
{
    if (auto* h = static_cast<FormRecordHolder*>(holder_.data()))
        h->record.BeginClick();
}

CvClickScope::~CvClickScope()
{
    if (auto* h = static_cast<FormRecordHolder*>(holder_.data()))
        h->record.EndClick();
}

void CvProcessMessages(uint32_t ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (ms > 0)
        plat::waitForEvents(Clock::now() + std::chrono::milliseconds(ms), [] { return false; });
}

// ---------------------------------------------------------------------------------------------

CvSnmpOIDsControl::CvSnmpOIDsControl(QObject* owner, plat::Form* form)
    : QWidget(form ? form->client() : nullptr), form_(form), owner_(owner ? owner : form)
{
    last_.end = 1;
    setVisible(false);
    makePage();
    if (form_) {
        QPointer<CvSnmpOIDsControl> self(this);
        form_->hookClose(this, [self](QObject*, plat::CloseAction& action) {
            if (!self || action == plat::caNone)
                return;
            // A form hidden or freed has nobody to show more answers to: what is outstanding is
            // waited for, nothing more is sent, and waits begun before the close end.
            if (action == plat::caHide || action == plat::caFree) {
                self->closed_ = true;
                ++self->closes_;
            }
            self->Wait(1, 1);
        });
        // A form shown again is a new opening: nothing entered in an earlier one is an entry now.
        form_->installEventFilter(new ShowWatch(this, [this] { BeginOpening(); }));
    }
}

CvSnmpOIDsControl::~CvSnmpOIDsControl()
{
    if (auto* h = static_cast<FormRecordHolder*>(recordHolder_.data()); h && page_)
        h->record.RemovePage(page_.get());
}

void CvSnmpOIDsControl::BeginOpening()
{
    if (closed_) {
        page_->NewOpening();
        if (CvRowEditors* editors = BoundEditors())
            editors->ForgetEntries();
    }
    closed_ = false;
}

void CvSnmpOIDsControl::makePage()
{
    const std::string name = page_ ? page_->Name() : std::string();
    if (auto* h = static_cast<FormRecordHolder*>(recordHolder_.data()); h && page_)
        h->record.RemovePage(page_.get());
    page_ = std::make_unique<CvPageRecord>(table_, mode_, name);
    page_->SetIndexCount(indexCount_);
    recordHolder_ = holderOf(form_, true);
    if (auto* h = static_cast<FormRecordHolder*>(recordHolder_.data()))
        h->record.AddPage(page_.get());
}

void CvSnmpOIDsControl::CollectValues() {}

void CvSnmpOIDsControl::MakeRequestIndex(OidDescriptor* table, int firstRow, std::string& out, int count)
{
    MakeInstanceSuffix(table, firstRow, count, out);
}

void CvSnmpOIDsControl::MakeLinkIndex(OidDescriptor* table, int firstRow, std::string& out, int count)
{
    MakeInstanceSuffix(table, firstRow, count, out);
}

void CvSnmpOIDsControl::OnValuesReceived(OidDescriptor*) {}
void CvSnmpOIDsControl::OnRowReceived(OidDescriptor*) {}
void CvSnmpOIDsControl::OnWalkDone(OidDescriptor*) {}
void CvSnmpOIDsControl::OnApplied(OidDescriptor*) {}
void CvSnmpOIDsControl::ShowStatus(uint32_t, const CvSnmpError&) {}
bool CvSnmpOIDsControl::CanRefresh()
{
    return true;
}
bool CvSnmpOIDsControl::CanApply()
{
    return true;
}
bool CvSnmpOIDsControl::IsRowLimitReached(uint32_t, OidDescriptor*, int)
{
    return false;
}
void CvSnmpOIDsControl::AfterResult(const CvSnmpError&) {}

void CvSnmpOIDsControl::doMakeRequestIndex(std::string& out)
{
    out.clear();
    if (MakeRequestIndexEvent)
        MakeRequestIndexEvent(table_, 0, out, indexCount_);
    else
        MakeRequestIndex(table_, 0, out, indexCount_);
}

void CvSnmpOIDsControl::doMakeLinkIndex(int firstRow, std::string& out, int count)
{
    out.clear();
    if (MakeLinkIndexEvent)
        MakeLinkIndexEvent(table_, firstRow, out, count);
    else
        MakeLinkIndex(table_, firstRow, out, count);
}

void CvSnmpOIDsControl::doShowStatus(uint32_t count, const CvSnmpError& result)
{
    if (ShowStatusEvent)
        ShowStatusEvent(count, result);
    else
        ShowStatus(count, result);
}

void CvSnmpOIDsControl::doTableEvent(const CvTableEvent& event, void (CvSnmpOIDsControl::*op)(OidDescriptor*))
{
    if (event)
        event(table_);
    else
        (this->*op)(table_);
}

void CvSnmpOIDsControl::Bind(OidDescriptor* table, int mode, uint32_t maxRows)
{
    table_ = table;
    mode_ = mode;
    maxRows_ = maxRows;
    if (CvSnmpControl* session = SnmpSession(); session && table)
        session->RegisterTable(table);
    makePage();
}

void CvSnmpOIDsControl::AddExpression(int row, const std::string& readExpression, const std::string& writeExpression,
                                      const std::string& typeName)
{
    for (SnmpOIDExpression& e : expressions_) {
        if (e.row == row) {
            e.readExpression = readExpression;
            e.writeExpression = writeExpression;
            e.typeName = typeName;
            return;
        }
    }
    expressions_.push_back(SnmpOIDExpression{row, readExpression, writeExpression, {}, typeName});
}

void CvSnmpOIDsControl::SetIndexCount(int n)
{
    indexCount_ = n;
    page_->SetIndexCount(n);
}

CvSnmpOIDsControl& CvSnmpOIDsControl::SetFlags(uint32_t bits)
{
    flags_ |= bits;
    return *this;
}

CvSnmpOIDsControl& CvSnmpOIDsControl::ClearFlags(uint32_t bits)
{
    flags_ &= ~bits;
    return *this;
}

void CvSnmpOIDsControl::SetTarget(const std::string& agent, const std::string& readCommunity,
                                  const std::string& writeCommunity)
{
    agent_ = agent;
    readCommunity_ = readCommunity;
    writeCommunity_ = writeCommunity;
}

void CvSnmpOIDsControl::prepareSession(CvSnmpControl* session)
{
    if (!session)
        return;
    session->SetTimeout(timeout_);
    session->SetAgent(agent_.empty() ? SessionDefaultAgent() : agent_,
                      readCommunity_.empty() ? SessionDefaultReadCommunity() : readCommunity_,
                      writeCommunity_.empty() ? SessionDefaultWriteCommunity() : writeCommunity_);
}

std::string CvSnmpOIDsControl::requestIndex() const
{
    std::string text = index_;
    if (!subIndex_.empty()) {
        if (!text.empty())
            text += '.';
        text += subIndex_;
    }
    return text;
}

uint64_t CvSnmpOIDsControl::ClickOf(const CvSnmpError& result) const
{
    const bool set = result.pduType == SNMP_PDU_SET || result.pduType == SNMP_PDU_SET_STORE;
    if (set && !refused_ && writeClick_)
        return writeClick_;
    if (!set && rereadClick_)
        return rereadClick_;
    const CvFormRecord* record = FormRecordOf(form_);
    return record ? record->Click() : 0;
}

std::string CvSnmpOIDsControl::ObjectOf(int row) const
{
    if (!table_ || row < 0 || row >= CountDescriptors(table_))
        return {};
    std::string oid = table_[row].oid;
    for (const std::string& part : {requestIndex(), instance_})
        if (!part.empty())
            oid += "." + part;
    return oid;
}

std::string CvSnmpOIDsControl::statusText(const CvSnmpError& result) const
{
    std::string text;
    if (CvSnmpControl* session = SnmpSession())
        session->StatusText(result, table_, text);
    else
        text = FormatStatusText(kLibraryStatusTexts, result.status, result.row, table_);
    return text;
}

void CvSnmpOIDsControl::send(const std::string& instance, uint16_t pduType, Callback which, int32_t tag, bool keepTag,
                             uint8_t reread)
{
    CvSnmpControl* session = SnmpSession();
    const std::string selection = (flags_ & CV_FLAG_ALLOID) ? "ALLOID" : "";
    QPointer<CvSnmpOIDsControl> self(this);
    // The re-read belongs to the Set that asked for it: two Sets in flight read once, after the
    // one that asked.
    CvResultCallback callback = [self, which, reread](const CvSnmpError& result, OidDescriptor* table) {
        if (self)
            self->handle(which, result, table, reread);
    };
    int32_t rc = CVSNMP_NO_MEMORY;
    if ((which == Callback::Get || which == Callback::GetNext) && table_) {
        // A read that stops at a bad object (a chunk the agent answered wrongly ends the request)
        // leaves the rows after it as no answer gave them: not read, not what an earlier read or
        // another instance left there. A walk's step too: its line holds only what its answer gave.
        for (int r : readRows()) {
            ForgetAnswer(table_[r]);
            // Nor does a column the session leaves out of the step hold the object an earlier
            // step answered.
            if (which == Callback::GetNext) {
                if (table_[r].matched)
                    table_[r].matched->clear();
                if (table_[r].instance)
                    table_[r].instance->clear();
            }
        }
    }
    if (session) {
        // A walk's columns end apart: a row with a hole in a column is still a row.
        const bool apart = which == Callback::GetNext;
        if (flags_ & CV_FLAG_CHUNKS)
            rc = session->SendRequestInChunks(table_, requestIndex(), instance, selection, pduType, callback, tag, {},
                                              apart);
        else
            rc = session->SendRequest(table_, requestIndex(), instance, selection, pduType, callback, tag, nullptr, {},
                                      false, apart);
    }
    if (keepTag)
        requestTag_ = rc;
    if (rc >= 0)
        return;
    // The request never left: it ends at once with the send's status, so that nothing waits for
    // an answer that can't come.
    CvSnmpError failed;
    failed.status = rc;
    failed.row = 0;
    failed.end = 1;
    failed.pduType = pduType;
    failed.tag = keepTag ? rc : tag;
    failed.agent = agent_.empty() ? SessionDefaultAgent() : agent_;
    failed.message = statusText(failed);
    handle(which, failed, table_, reread);
}

void CvSnmpOIDsControl::handle(Callback which, const CvSnmpError& result, OidDescriptor* table, uint8_t reread)
{
    switch (which) {
    case Callback::Get: onGetResult(result, table); break;
    case Callback::GetNext: onGetNextResult(result, table); break;
    case Callback::Set: onSetResult(result, reread); break;
    }
}

void CvSnmpOIDsControl::Refresh(uint8_t walkOn)
{
    rereadClick_ = 0;
    if (Closing()) {
        state_ = CV_STATE_FAILED;
        return;
    }
    CvSnmpControl* session = SnmpSession();
    prepareSession(session);
    if (!CanRefresh())
        return;
    spoiled_ = CvSnmpError{};
    Callback which;
    uint16_t pdu;
    if (mode_ == CV_MODE_SCALAR) {
        instance_ = (flags_ & CV_FLAG_SCALAR0) ? "0" : "";
        which = Callback::Get;
        walkOn_ = 1;
        pdu = SNMP_PDU_GET;
    } else {
        instance_.clear();
        stepRow_.clear();
        walked_ = 0;
        which = Callback::GetNext;
        walkOn_ = walkOn;
        pdu = SNMP_PDU_GETNEXT;
        page_->WalkBegun();
    }
    wrongRows_.clear();
    silentRows_.clear();
    spoiledTypes_.clear();
    received_ = 0;
    ++outstanding_;
    state_ = CV_STATE_BUSY;
    send(instance_, pdu, which, -1, true);
}

void CvSnmpOIDsControl::ReadNext()
{
    if (Closing()) {
        state_ = CV_STATE_FAILED;
        return;
    }
    walkFrom(instance_);
    prepareSession(SnmpSession());
    ++outstanding_;
    if (!walkOn_)
        state_ = CV_STATE_BUSY;
    send(instance_, SNMP_PDU_GETNEXT, Callback::GetNext, requestTag_, false);
}

void CvSnmpOIDsControl::Apply(uint8_t collect, uint8_t reread, uint8_t storeAnswer)
{
    if (Closing()) {
        state_ = CV_STATE_FAILED;
        return;
    }
    if (CvPlantedFault* fault = PlantedFault(); fault && !fault->WriteGoesOut(*this))
        return;
    prepareSession(SnmpSession());
    if (!prepareWrite(collect))
        return;
    ++outstanding_;
    state_ = CV_STATE_BUSY;
    const CvFormRecord* record = FormRecordOf(form_);
    writeClick_ = record ? record->Click() : 0;
    send(instance_, storeAnswer ? SNMP_PDU_SET_STORE : SNMP_PDU_SET, Callback::Set, -1, false, reread);
}

bool CvSnmpOIDsControl::RefusedForFailedRead()
{
    if (page_->ReadState() == CvReadState::Failed) {
        RefuseApply(CVSNMP_READ_FAILED);
        return true;
    }
    // A list page without a row to write says so, not what a check of an empty editor would.
    if (ChoosesRows() && !CanApply()) {
        refused_ = true;
        return true;
    }
    return false;
}

int32_t CvSnmpOIDsControl::CheckWrite(uint8_t collect)
{
    if (Closing())
        return CVSNMP_READ_FAILED;
    prepareSession(SnmpSession());
    if (!prepareWrite(collect))
        return last_.status;
    // Nothing is sent: the rows show the fields' values.
    page_->ShowValues(table_, std::exchange(exactRows_, {}));
    showHeldOut();
    return 0;
}

bool CvSnmpOIDsControl::prepareWrite(uint8_t collect)
{
    refused_ = false;
    withheld_.clear();
    // What the form shows after a failed read is not the device's: the page is withheld before
    // anything else is asked of it.
    if (page_->ReadState() == CvReadState::Failed) {
        RefuseApply(CVSNMP_READ_FAILED);
        return false;
    }
    if (!CanApply()) {
        refused_ = true;
        return false;
    }
    if (collect)
        CollectValues();
    if (CvPlantedFault* fault = PlantedFault())
        fault->ValuesCollected(*this);
    // A table page the form names the row of itself (its index) names it always.
    if (page_->IsTable() && !ChoosesRows())
        page_->NameTypedRow(true);
    // Everything sent comes from the record: what the form shows after a failed read is not the
    // device's, a table page without a named row has nothing to write, and an unknown value is
    // never sent.
    CvWritePlan plan = page_->PlanWrite(table_, (flags_ & CV_FLAG_ALLOID) != 0);
    auto refusePlan = [&] {
        RefuseApply(plan.refusal, plan.refusal == CVSNMP_NO_VALUE_KNOWN  ? NamedFields(plan.withheld)
                                  : plan.refusal == CVSNMP_ENTRY_REFUSED ? plan.rules
                                                                         : "");
        return false;
    };
    if (plan.refusal == CVSNMP_READ_FAILED || plan.refusal == CVSNMP_NO_ROW_SELECTED)
        return refusePlan();
    page_->LoadInto(table_);
    if (mode_ == CV_MODE_SCALAR) {
        instance_ = (flags_ & CV_FLAG_SCALAR0) ? "0" : "";
    } else {
        doMakeRequestIndex(instance_);
        if (CvPlantedFault* fault = PlantedFault())
            fault->InstanceWritten(*this, instance_);
        // A table row is written at its full index only: an empty or partial one would write the
        // column objects or another row.
        if (!instanceComplete()) {
            std::vector<int> missing;
            for (int i = 0; i < indexCount_ && table_ && table_[i].oid; ++i)
                if (!RowValueKnown(table_[i]) || RowValue(table_[i]).empty())
                    missing.push_back(i);
            RefuseApply(CVSNMP_INCOMPLETE_INDEX, FieldNames(table_, missing));
            return false;
        }
    }
    // Without a row there is nothing to say of its fields: the fields' refusals come after.
    if (plan.refusal)
        return refusePlan();
    if (mode_ == CV_MODE_TABLE_LIMITED && maxRows_ > 0 && IsRowLimitReached(maxRows_, table_, indexCount_)) {
        RefuseApply(CVSNMP_TOO_MANY_ITEMS);
        return false;
    }
    applyExpressions(expressions_, table_, true);
    // A value worked out from an unknown one is unknown too.
    std::vector<int> sent;
    for (int r : plan.sent)
        (RowValueKnown(table_[r]) ? sent : plan.withheld).push_back(r);
    std::sort(plan.withheld.begin(), plan.withheld.end());
    // A row the plan does not send (a key, which the instance says) goes out of the Set while it
    // is sent; its value stays, as the instance was made of it.
    std::vector<int> heldOut;
    for (int r = 0; table_[r].oid; ++r)
        if (((flags_ & CV_FLAG_ALLOID) || table_[r].selected) && (table_[r].access & CV_ACCESS_WRITE) &&
            RowValueKnown(table_[r]) && std::find(sent.begin(), sent.end(), r) == sent.end())
            heldOut.push_back(r);
    if (sent.empty() && (!plan.withheld.empty() || !heldOut.empty())) {
        RefuseApply(CVSNMP_NO_VALUE_KNOWN, NamedFields(plan.withheld));
        return false;
    }
    heldOut_.clear();
    for (int r : heldOut) {
        heldOut_.emplace_back(r, table_[r].value ? *table_[r].value : std::string());
        if (table_[r].value)
            table_[r].value->clear();
        table_[r].unknown = true;
    }
    withheld_ = plan.withheld;
    // What the user did not change goes back as the agent answered it, whatever its display made
    // of it (after the write expressions, which turn what the user entered into the device's). A
    // value a write expression works out only from fields nobody changed is no entry either: it
    // goes back as answered too, not as the expression makes it of what the display shows (an
    // anchor port the form's slot and port cannot give back).
    std::vector<int> untouched;
    for (const SnmpOIDExpression& e : expressions_) {
        if (e.writeExpression.empty() || page_->Field(e.row).origin != CvOrigin::Read)
            continue;
        const std::vector<int> from = rowsOfExpression(e.writeExpression);
        if (std::all_of(from.begin(), from.end(), [&](int r) { return page_->Field(r).origin == CvOrigin::Read; }))
            untouched.push_back(e.row);
    }
    page_->ShowValues(table_, exactRows_);
    exactRows_ = page_->PutExactValues(table_, sent, untouched);
    lastSent_.clear();
    for (int r : sent)
        lastSent_.emplace_back(r, page_->Field(r).origin);
    return true;
}

bool CvSnmpOIDsControl::userFinds(int row)
{
    // A row whose editors the form hides all, and that no list column shows, is nothing the user
    // could find or mend; nor is a row of a list page with neither a column nor an editor (an
    // entry's state that the buttons give).
    if (!table_ || row < 0 || row >= CountDescriptors(table_))
        return false;
    if (ChoosesRows() && table_[row].name && *table_[row].name)
        return true;
    const CvRowEditors* editors = BoundEditors();
    if (!editors || row >= editors->Rows())
        return true;
    if (editors->Editors(row).empty())
        return !ChoosesRows();
    return !editors->Hidden(row);
}

std::string CvSnmpOIDsControl::NamedFields(const std::vector<int>& rows)
{
    // Only the fields the user can find are named; the others are left out.
    std::vector<int> shown;
    for (int r : rows)
        if (userFinds(r))
            shown.push_back(r);
    return FieldNames(table_, shown);
}

void CvSnmpOIDsControl::RefuseApply(int32_t status, const std::string& names)
{
    refused_ = true;
    last_ = CvSnmpError{};
    last_.status = status;
    last_.row = 0;
    last_.pduType = SNMP_PDU_SET;
    last_.end = 1;
    last_.agent = agent_.empty() ? SessionDefaultAgent() : agent_;
    last_.message = names.empty() ? statusText(last_) : RecordStatusText(status, names);
    // A handler that tries the page again in the same click says the refusal once.
    auto* h = static_cast<FormRecordHolder*>(recordHolder_.data());
    if (!h || h->record.FirstRefusalInClick(page_.get(), status))
        doShowStatus(received_, last_);
    state_ = CV_STATE_FAILED;
}

bool CvSnmpOIDsControl::RefuseWithout(const std::vector<int>& rows)
{
    if (rows.empty())
        return false;
    RefuseApply(CVSNMP_NO_VALUE_KNOWN, NamedFields(rows));
    return true;
}

bool CvSnmpOIDsControl::SetCommand(int row, const std::string& value)
{
    const bool held = page_->GiveCommand(table_, row, value);
    OnValueGiven(row);
    if (table_ && row >= 0 && row < CountDescriptors(table_) && table_[row].value) {
        *table_[row].value = held ? value : std::string();
        table_[row].unknown = !held;
    }
    return held;
}

bool CvSnmpOIDsControl::SetCommandOf(QWidget* editor)
{
    const CvRowEditors* editors = BoundEditors();
    for (int r = 0; editors && table_ && r < editors->Rows() && table_[r].oid; ++r) {
        const std::vector<QWidget*>& e = editors->Editors(r);
        if (std::find(e.begin(), e.end(), editor) == e.end())
            continue;
        std::string text;
        return editors->Collect(table_[r], r, text) && SetCommand(r, text);
    }
    return false;
}

bool CvSnmpOIDsControl::SetComputed(int row, const std::string& value,
                                    const std::vector<std::pair<const CvSnmpOIDsControl*, int>>& from)
{
    std::vector<std::pair<const CvPageRecord*, int>> fields;
    for (const auto& [control, r] : from)
        fields.emplace_back(control ? &control->Record() : page_.get(), r);
    const bool held = page_->GiveComputed(row, value, fields);
    OnValueGiven(row);
    if (table_ && row >= 0 && row < CountDescriptors(table_) && table_[row].value) {
        *table_[row].value = held ? value : std::string();
        table_[row].unknown = !held;
    }
    return held;
}

void CvSnmpOIDsControl::TakeFields(const CvSnmpOIDsControl& source, const std::vector<int>& rows)
{
    page_->TakeReadState(source.Record());
    for (size_t i = 0; i < rows.size(); ++i)
        page_->Take(int(i), source.Record().Field(rows[i]));
}

std::vector<int> CvSnmpOIDsControl::readRows() const
{
    std::vector<int> rows;
    for (int r = 0; table_ && table_[r].oid; ++r) {
        const bool carried = ((flags_ & CV_FLAG_ALLOID) || table_[r].selected) && (table_[r].access & CV_ACCESS_READ);
        const bool computed = std::any_of(expressions_.begin(), expressions_.end(), [r](const SnmpOIDExpression& e) {
            return e.row == r && !e.readExpression.empty();
        });
        if (carried || computed || table_[r].access == CV_ACCESS_INDEX)
            rows.push_back(r);
    }
    return rows;
}

std::string CvSnmpOIDsControl::badRowsMessage(const CvSnmpError& result, const std::vector<int>& bad,
                                              const OidDescriptor* answered) const
{
    if (bad.empty() || !IsRowValueStatus(result.status))
        return result.message;
    CvSnmpError first = result;
    first.row = bad.front();
    std::string text = NameEveryField(statusText(first), StatusRowName(table_, bad.front()), FieldNames(table_, bad));
    if (text.empty())
        return result.message;
    return text + AnsweredTypeNote(result.status, bad, answered ? answered : table_);
}

std::string CvSnmpOIDsControl::unshownCellsText(const CvSnmpError& bad, const OidDescriptor* answered) const
{
    std::string text = wrongRows_.empty() ? std::string() : badRowsMessage(bad, wrongRows_, answered);
    if (!silentRows_.empty()) {
        if (!text.empty())
            text += text.back() == '!' ? " " : ". ";
        text += "The agent gave no value in field(" + FieldNames(table_, silentRows_) + ")!";
    }
    return text;
}

namespace {

// Dotted decimal sub-identifiers, none of them empty.
bool isInstanceText(const std::string& text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' ? text[i + 1] == '.' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

bool CvSnmpOIDsControl::instanceComplete() const
{
    const std::string prefix = requestIndex();
    if (!prefix.empty() && !isInstanceText(prefix))
        return false;
    if (instance_.empty())
        return !prefix.empty() && indexCount_ <= 0;
    if (!isInstanceText(instance_))
        return false;
    // The library's own index: every index row gives its part.
    if (!MakeRequestIndexEvent && table_) {
        const int rows = CountDescriptors(table_);
        for (int i = 0; i < indexCount_ && i < rows; ++i) {
            // An empty index value is no row: a string index would still give its length "0".
            if (table_[i].value && table_[i].value->empty())
                return false;
            std::string part;
            MakeInstanceSuffix(table_, i, 1, part);
            if (!isInstanceText(part))
                return false;
        }
    }
    return true;
}

bool CvSnmpOIDsControl::Idle() const
{
    return !(state_ == CV_STATE_BUSY || (walkOn_ && state_ == CV_STATE_ROW) || outstanding_ > 0);
}

bool CvSnmpOIDsControl::Closing() const
{
    return closed_;
}

int32_t CvSnmpOIDsControl::Wait(uint8_t pump, uint8_t limit)
{
    if (pump) {
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(limit ? CV_WAIT_LIMIT_MS : CV_WAIT_UNLIMITED_BOUND_MS);
        QPointer<CvSnmpOIDsControl> self(this);
        // A close of the form begun while this waits ends the wait; the close's own wait, begun
        // after it, waits for what is outstanding. A program asked to end waits for nothing.
        const uint32_t closes = closes_;
        plat::waitForEvents(deadline, [&] { return !self || Idle() || closes_ != closes; });
        if (!self || (!Idle() && (closes_ != closes || plat::sessionEnding())))
            return CV_STATE_FAILED;
    }
    return state_;
}

void CvSnmpOIDsControl::onGetResult(const CvSnmpError& incoming, OidDescriptor*)
{
    // Rows whose values could not be shown spoil themselves alone: the others are shown.
    CvSnmpError result = incoming;
    const bool values = result.status == 0 || IsRowValueStatus(result.status);
    if (values) {
        applyExpressions(expressions_, table_, false);
        const std::vector<int> rows = readRows();
        page_->Answered(table_, rows);
        // Rows no answer reached (a read stopped at a bad object) are not read.
        for (int r : rows)
            if (table_[r].unknown && table_[r].answeredType == 0)
                page_->Forget(r);
        // A group shown in editors does not name a read-only row it shows nowhere (an index).
        const CvRowEditors* editors = BoundEditors();
        const bool byEditors = editors && editors->Rows() > 0 && !ChoosesRows();
        auto unseen = [&](int r) {
            return byEditors && !(table_[r].access & CV_ACCESS_WRITE) &&
                   (r >= editors->Rows() || editors->Editors(r).empty());
        };
        std::vector<int> bad;
        bool unseenOnly = false;
        for (int r : rows) {
            if (page_->Field(r).Known() || !table_[r].name || !*table_[r].name)
                continue;
            // A value of a type the row cannot show names the rows answered so, not those the
            // answer left out.
            if (result.status == CVSNMP_BAD_VALUE_TYPE && page_->Field(r).origin != CvOrigin::WrongType)
                continue;
            if (unseen(r))
                unseenOnly = true;
            else
                bad.push_back(r);
        }
        if (bad.empty() && unseenOnly && result.status != 0) {
            // What the user sees was all read whole.
            result.status = 0;
            result.message = statusText(result);
        }
        result.message = badRowsMessage(result, bad);
        ++received_;
        doTableEvent(OnValuesReceivedEvent, &CvSnmpOIDsControl::OnValuesReceived);
    } else {
        page_->ReadFailed(result.status, result.message);
        OnReadFailed();
    }
    doShowStatus(received_, result);
    AfterResult(result);
    last_ = result;
    state_ = result.status == 0 ? CV_STATE_DONE : CV_STATE_FAILED;
    --outstanding_;
}

void CvSnmpOIDsControl::onGetNextResult(const CvSnmpError& incoming, OidDescriptor*)
{
    if (incoming.tag != requestTag_) {
        // An answer of a walk that a newer Refresh replaced: the list belongs to the new walk.
        --outstanding_;
        return;
    }
    CvSnmpError result = incoming;
    // The row of the step: the least any column answered within itself. A column the agent keeps
    // no object of for this row (a hole, in any column of any row, the last included) answered a
    // later row's object or one past its column: its cell is unknown and the row is listed.
    const bool values = incoming.status == 0 || IsRowValueStatus(incoming.status);
    bool movesOn = true;
    const bool row = values && takeStepRow(movesOn);
    if (!movesOn) {
        // An answer at or before the object it asked about: asked again, the agent would answer
        // the same rows for ever. The walk ends here.
        result.status = CVSNMP_NO_NEW_ROW;
        result.end = 1;
        result.message = statusText(result);
        endWalk(result);
        return;
    }
    // The session ends a step only when every column lies past its objects; a step in chunks
    // ends so when its last chunk does, though an earlier one holds the row.
    if (row && (!incoming.end || incoming.status == 0)) {
        // A row with cells that could not be shown is listed with the others; the walk says so
        // once it ends.
        applyExpressions(expressions_, table_, false);
        lastCells_.clear();
        const CvRowEditors* editors = BoundEditors();
        for (int r = 0; table_ && table_[r].oid; ++r) {
            lastCells_.push_back(FieldOfAnsweredRow(table_[r]));
            // Named as every status line names it: by its name, or its editor's label. A row with
            // neither a column nor an editor (an entry state the form's buttons give) is nothing
            // the user sees: its cell is unknown, and no line names it.
            const bool shown =
                (table_[r].name && *table_[r].name) || (editors && r < editors->Rows() && !editors->Editors(r).empty());
            if (!lastCells_.back().Known() && (table_[r].access & CV_ACCESS_READ) && shown &&
                !RowDisplayName(table_[r]).empty()) {
                // Each field is named by what happened to it: a value of a type it cannot show, or
                // none at all.
                const bool wrong = table_[r].answeredType != 0;
                if (wrong && incoming.status != 0 && spoiled_.status == 0)
                    spoiled_ = incoming;
                std::vector<int>& rows = wrong ? wrongRows_ : silentRows_;
                if (std::find(rows.begin(), rows.end(), r) == rows.end())
                    rows.push_back(r);
            }
            if (!lastCells_.back().Known() && table_[r].answeredType != 0)
                spoiledTypes_.emplace(r, table_[r].answeredType);
        }
        // A page without a list of its own holds the row walked last, as the table does.
        if (!ChoosesRows()) {
            for (size_t r = 0; r < lastCells_.size(); ++r)
                page_->Take(int(r), lastCells_[r]);
        }
        // The next step asks from the row's index: one the table's index rows cannot hold (the
        // next request would not move on) ends the walk here instead of asking the same again.
        std::string next;
        walkFrom(next);
        if (!plat::walkMovesOn(instance_, next)) {
            result.status = CVSNMP_NO_NEW_ROW;
            result.end = 1;
            result.message = statusText(result);
            endWalk(result);
            return;
        }
        if (EvaluateRowCondition(table_, rowFilter_)) {
            ++received_;
            doTableEvent(OnRowReceivedEvent, &CvSnmpOIDsControl::OnRowReceived);
        }
        if (++walked_ >= walkLimit_) {
            // An agent that never ends its view: the walk ends with the rows it took.
            result.status = CVSNMP_TOO_MANY_ITEMS;
            result.end = 1;
            result.message = statusText(result);
            endWalk(result);
            return;
        }
        if (walkOn_ && Closing()) {
            // The form is closed: the walk ends with the rows it has.
            result.end = 1;
            endWalk(result);
            return;
        }
        requestTag_ = incoming.tag;
        last_ = incoming;
        state_ = CV_STATE_ROW;
        --outstanding_;
        if (walkOn_)
            ReadNext();
        return;
    }
    if (result.status == kNoSuchName && received_ > 0) {
        result.status = 0;
        result.message = statusText(result);
    }
    if (values && !row)
        result.end = 1;
    endWalk(result);
}

void CvSnmpOIDsControl::walkFrom(std::string& out)
{
    // A row whose index cells the agent holds no object of (a hole in an index column) goes on
    // from the instance its step answered; any other from its index, which a row too long for the
    // index rows does not move past.
    bool known = true;
    for (int i = 0; table_ && i < indexCount_ && table_[i].oid; ++i)
        known = known && RowValueKnown(table_[i]) && !RowValue(table_[i]).empty();
    if (known || stepRow_.empty())
        doMakeRequestIndex(out);
    else
        out = stepRow_;
}

bool CvSnmpOIDsControl::takeStepRow(bool& movesOn)
{
    using Cell = plat::TableWalkStep::Cell;
    stepRow_.clear();
    movesOn = true;
    if (!table_)
        return false;
    const std::string prefix = requestIndex();
    // Each column the step asked (its object, with the instance fixed before the index) and the
    // object the agent answered for it: none for a column the session left out of the step (one
    // an SNMPv1 agent answered noSuchName for: the end of its view).
    const int count = CountDescriptors(table_);
    std::vector<std::string> columns(static_cast<size_t>(count)), answered(static_cast<size_t>(count));
    std::vector<bool> asked(size_t(count), false);
    plat::TableWalkStep step(instance_);
    for (int r = 0; r < count; ++r) {
        const OidDescriptor& row = table_[r];
        if (!row.selected || !(row.access & CV_ACCESS_READ) || !*row.oid || !row.matched || !row.instance)
            continue;
        asked[size_t(r)] = true;
        columns[size_t(r)] = prefix.empty() ? std::string(row.oid) : std::string(row.oid) + "." + prefix;
        answered[size_t(r)] = *row.matched;
        if (!answered[size_t(r)].empty() && !row.instance->empty())
            answered[size_t(r)].append(1, '.').append(*row.instance);
        step.take(columns[size_t(r)], answered[size_t(r)]);
    }
    if (!step.movesOn()) {
        movesOn = false;
        return false;
    }
    if (step.ended())
        return false;
    stepRow_.assign(step.row());
    // A column that answered a later row, or past itself, has no value in this one: its cell is
    // unknown, and a later step finds the row it answered.
    for (int r = 0; r < count; ++r) {
        OidDescriptor& row = table_[r];
        if (!row.selected || !(row.access & CV_ACCESS_READ) || !row.instance)
            continue;
        if (asked[size_t(r)] && step.cell(columns[size_t(r)], answered[size_t(r)]) == Cell::InRow)
            continue;
        ForgetAnswer(row);
        *row.instance = stepRow_;
    }
    // The index rows are the step's row: the session took them from the first column it found
    // within itself, which need not hold this row (a hole there), nor be asked in the same chunk.
    std::string rest = stepRow_;
    CvSnmpControl* session = SnmpSession();
    for (int r = 0; session && r < count; ++r) {
        if (!table_[r].selected || table_[r].access != CV_ACCESS_INDEX)
            continue;
        session->IndexToValue(table_[r], rest);
        if (table_[r].instance)
            *table_[r].instance = stepRow_;
    }
    keysFromStepRow(prefix);
    return true;
}

void CvSnmpOIDsControl::keysFromStepRow(const std::string& prefix)
{
    // A row's index says its key columns: the leading rows whose values make up the instance (the
    // library's own index, nothing fixed before it). A key column the agent keeps no object of for
    // the row (often one not to be read) shows the row's index, when the index is exactly those
    // keys; another index (a part too many, or one a key cannot hold) leaves the holes.
    CvSnmpControl* session = SnmpSession();
    if (!session || !prefix.empty() || MakeRequestIndexEvent || indexCount_ <= 0 ||
        indexCount_ > CountDescriptors(table_))
        return;
    std::vector<std::string> keys;
    std::string rest = stepRow_;
    for (int r = 0; r < indexCount_; ++r) {
        OidDescriptor key = table_[r];
        std::string value;
        key.value = &value;
        key.exact = nullptr;
        const std::string before = rest;
        session->IndexToValue(key, rest);
        if (rest == before || value.empty())
            return;
        keys.push_back(std::move(value));
    }
    if (!rest.empty())
        return;
    for (int r = 0; r < indexCount_; ++r) {
        OidDescriptor& row = table_[r];
        // Only a column with no answer at all for the row: a value of a wrong type is the agent's.
        if (row.access == CV_ACCESS_INDEX || !row.selected || !(row.access & CV_ACCESS_READ) || !row.value ||
            RowValueKnown(row) || row.answeredType != 0)
            continue;
        *row.value = keys[size_t(r)];
        row.unknown = false;
        row.answeredType = ValueTagOfDisplayType(row.type);
    }
}

void CvSnmpOIDsControl::endWalk(const CvSnmpError& ending)
{
    CvSnmpError result = ending;
    std::vector<OidDescriptor> answered;
    if (table_) {
        answered.assign(table_, table_ + CountDescriptors(table_) + 1);
        for (const auto& [r, type] : spoiledTypes_)
            answered[size_t(r)].answeredType = type;
    }
    const OidDescriptor* types = answered.empty() ? nullptr : answered.data();
    std::sort(wrongRows_.begin(), wrongRows_.end());
    std::sort(silentRows_.begin(), silentRows_.end());
    if (result.status == 0 && !wrongRows_.empty()) {
        CvSnmpError bad = spoiled_.status ? spoiled_ : result;
        if (!spoiled_.status) {
            bad.status = CVSNMP_BAD_VALUE_TYPE;
            bad.row = wrongRows_.front();
        }
        result.status = bad.status;
        result.row = bad.row;
        result.message = unshownCellsText(bad, types);
    } else if (result.status != 0 && (!wrongRows_.empty() || !silentRows_.empty())) {
        // A walk ended otherwise still names the fields it could not show.
        CvSnmpError bad = spoiled_.status ? spoiled_ : result;
        bad.status = CVSNMP_BAD_VALUE_TYPE;
        result.message += " " + unshownCellsText(bad, types);
    }
    spoiled_ = CvSnmpError{};
    wrongRows_.clear();
    silentRows_.clear();
    spoiledTypes_.clear();
    TakeHeldRows();
    // A walk that ended at the end of the agent's objects (noSuchName), at an answer that did not
    // move on or at its bound has read what there is: every row listed is the agent's.
    if (result.status == 0 || IsRowValueStatus(result.status) || result.status == kNoSuchName ||
        result.status == CVSNMP_NO_NEW_ROW || result.status == CVSNMP_TOO_MANY_ITEMS) {
        page_->WalkEnded();
    } else {
        page_->ReadFailed(result.status, result.message);
        OnReadFailed();
    }
    doTableEvent(OnWalkDoneEvent, &CvSnmpOIDsControl::OnWalkDone);
    doShowStatus(received_, result);
    AfterResult(result);
    last_ = result;
    state_ = result.status == 0 ? CV_STATE_DONE : CV_STATE_FAILED;
    --outstanding_;
}

void CvSnmpOIDsControl::showHeldOut()
{
    for (auto& [r, value] : std::exchange(heldOut_, {})) {
        if (!table_ || r >= CountDescriptors(table_))
            continue;
        if (table_[r].value)
            *table_[r].value = std::move(value);
        table_[r].unknown = false;
    }
}

void CvSnmpOIDsControl::onSetResult(const CvSnmpError& result, uint8_t reread)
{
    // The rows sent as answered show the fields' values again, and the rows held out of the Set
    // theirs.
    page_->ShowValues(table_, std::exchange(exactRows_, {}));
    showHeldOut();
    if (result.status == 0) {
        std::vector<int> rows;
        for (const auto& [row, origin] : lastSent_)
            rows.push_back(row);
        page_->Written(rows);
        OnWritten();
        doTableEvent(OnAppliedEvent, &CvSnmpOIDsControl::OnApplied);
    }
    // A refusal at a field the user cannot find in the window says what was refused without
    // naming it.
    CvSnmpError said = result;
    if (result.status != 0 && !userFinds(result.row))
        said.message = WithoutFieldName(result.message, StatusRowName(table_, result.row));
    doShowStatus(received_, said);
    // Beside the Ok, the fields the Set left out (those the user can find).
    if (const std::string names = result.status == 0 ? NamedFields(withheld_) : std::string(); !names.empty()) {
        CvSnmpError withheld = result;
        withheld.status = CVSNMP_FIELDS_WITHHELD;
        withheld.message = RecordStatusText(CVSNMP_FIELDS_WITHHELD, names);
        doShowStatus(received_, withheld);
    }
    withheld_.clear();
    AfterResult(result);
    last_ = said;
    state_ = result.status == 0 ? CV_STATE_DONE : CV_STATE_FAILED;
    --outstanding_;
    if (result.status == 0 && reread) {
        const uint64_t click = writeClick_;
        Refresh(1);
        rereadClick_ = click;
    }
}

void CvSnmpOIDsControl::MakeInstanceSuffix(const OidDescriptor* table, int firstRow, int count, std::string& out)
{
    out.clear();
    if (!table || firstRow < 0)
        return;
    const int rows = CountDescriptors(table);
    for (int i = firstRow; i < firstRow + count && i < rows; ++i) {
        const OidDescriptor& row = table[i];
        const std::string& value = RowValue(row);
        std::string part;
        if (row.labels) {
            if (row.type == CV_TYPE_INTEGER)
                part = std::to_string(ValueOfLabel(row.labels, value));
            else if (row.type == CV_TYPE_OCTETS)
                part = OctetsToIndexText(KeyOfLabel(row.labels, value));
            else if (row.type == CV_TYPE_OID)
                part = KeyOfLabel(row.labels, value);
            else
                continue;
        } else {
            switch (row.type) {
            case CV_TYPE_BOOL: part = value == "true" ? "1" : "0"; break;
            case CV_TYPE_OCTETS: part = OctetsToIndexText(value); break;
            case CV_TYPE_TIMETICKS: {
                int32_t d = 0, h = 0, m = 0, s = 0;
                TextToTimeTicksParts(value, d, h, m, s);
                part = std::to_string(TimeTicksFromParts(d, h, m, s));
                break;
            }
            case CV_TYPE_MAC:
                part = MacToIndexText(value);
                if (part.empty())
                    continue;
                break;
            case CV_TYPE_BINARY: part = BinaryToIndexText(value); break;
            case CV_TYPE_INT64:
            case CV_TYPE_UINT64:
            case CV_TYPE_UINT64B: {
                // A session without the 64-bit types takes their text as it stands.
                if (const CvSnmpControl* session = SnmpSession(); session && !session->Traits().types.int64) {
                    part = value;
                    break;
                }
                uint64_t v = readInt64Bits(value);
                for (int b = 0; b < 8; ++b) {
                    if (b)
                        part += '.';
                    part += std::to_string((v >> (8 * b)) & 0xFF);
                }
                break;
            }
            default: part = value;
            }
        }
        if (!out.empty())
            out += '.';
        out += part;
    }
}

// ---------------------------------------------------------------------------------------------

CvSnmpOIDsVisualControl::CvSnmpOIDsVisualControl(QObject* owner, plat::Form* form) : CvSnmpOIDsControl(owner, form) {}

CvSnmpOIDsVisualControl::~CvSnmpOIDsVisualControl() = default;

void CvSnmpOIDsVisualControl::SetStatusTarget(const std::string& requestName, QWidget* target, QWidget* counter)
{
    requestName_ = requestName;
    Record().SetName(requestName);
    statusTarget_ = target;
    counter_ = counter;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
        memo->setReadOnly(true);
        if (!memo->findChild<QObject*>("cvMemoTail", Qt::FindDirectChildrenOnly)) {
            auto* tail = new MemoTail(memo);
            tail->setObjectName("cvMemoTail");
            memo->installEventFilter(tail);
        }
    }
}

void CvSnmpOIDsVisualControl::ShowStatus(uint32_t count, const CvSnmpError& result)
{
    // A Set whose answer is stored is a Set as well, unless the session reports it as a read.
    const CvSnmpControl* session = SnmpSession();
    const bool storeIsRead = session && session->Traits().storeAnswerReportedAsRead;
    const bool isSet = result.pduType == SNMP_PDU_SET || (result.pduType == SNMP_PDU_SET_STORE && !storeIsRead);
    const MessageEntry* templates =
        session && session->Traits().statusLines ? session->Traits().statusLines : kStatusLineTemplates;
    if (statusTarget_) {
        std::string line = plat::replaceFirst(MessageText(templates, isSet ? 2 : 1), "[ERROR]", result.message);
        // The outcome stays readable when a panel is too short for the line.
        const size_t outcome = line.size();
        if (!requestName_.empty())
            line += plat::replaceFirst(MessageText(templates, 3), "[OIDSNAME]", requestName_);
        line +=
            plat::replaceFirst(MessageText(templates, 4), "[TIME]", plat::FormatDateTime("hh:nn:ss ampm", plat::Now()));
        const bool show = result.status == 0 ? !(Flags() & CV_FLAG_QUIET_OK) : !(Flags() & CV_FLAG_QUIET_FAIL);
        if (show) {
            if (auto* panel = qobject_cast<plat::StatusPanel*>(statusTarget_)) {
                // A panel shows one line: in a click that wrote several pages, a page withheld
                // or refused stays named beside the lines that follow it, and the outcome of a
                // Set stays until the user acts again: what its click reads after it (the read
                // that follows a Set) is said beside it.
                const uint64_t click = ClickOf(result);
                const bool failed = click && panel->property("cvKeptClick").toULongLong() == click;
                const bool afterSet = click && !isSet && panel->property("cvSetClick").toULongLong() == click;
                if (failed || afterSet)
                    panel->setText(panel->text() + "  " + line, panel->text().size() + 2 + outcome);
                else
                    panel->setText(line, outcome);
                if (click && result.status != 0)
                    panel->setProperty("cvKeptClick", QVariant::fromValue<qulonglong>(click));
                if (click && isSet)
                    panel->setProperty("cvSetClick", QVariant::fromValue<qulonglong>(click));
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(statusTarget_)) {
                memo->appendPlainText(QString::fromStdString(line));
                showNewestLine(memo);
            }
        }
    } else if (result.status != 0) {
        if (!(Flags() & CV_FLAG_QUIET_FAIL) && firstReport(result))
            plat::messageBox(result.message);
    } else if (result.pduType == SNMP_PDU_SET && (Flags() & CV_FLAG_OKBOX)) {
        plat::messageBox(session && session->Traits().setOkText ? session->Traits().setOkText : "OK!");
    }
    if ((result.pduType == SNMP_PDU_GET || result.pduType == SNMP_PDU_GETNEXT) && counter_) {
        if (auto* label = qobject_cast<QLabel*>(counter_))
            label->setText(QString::number(count));
    }
}

bool CvSnmpOIDsVisualControl::firstReport(const CvSnmpError& result)
{
    // A value the row cannot show is said once per object and type, not at every read of it.
    const OidDescriptor* table = Table();
    if (!IsRowValueStatus(result.status) || result.pduType == SNMP_PDU_SET || !table || result.row < 0 ||
        result.row >= CountDescriptors(table))
        return true;
    const OidDescriptor& row = table[result.row];
    return reportedValues_.insert(std::string(row.oid) + "/" + std::to_string(row.answeredType)).second;
}

void CvSnmpOIDsVisualControl::AttachLink(int firstRow, int rowCount, const std::string& filter,
                                         CvSnmpOIDsControl* target, plat::Form* targetForm, uint8_t callCreate,
                                         QWidget* trigger, const std::string& valueRows,
                                         const std::vector<QWidget*>& valueControls)
{
    auto link = std::make_unique<SnmpOIDLink>();
    link->firstRow = firstRow;
    link->rowCount = rowCount;
    link->filter = filter;
    link->target = target;
    link->targetForm = targetForm;
    link->callCreate = callCreate;
    link->trigger = trigger;
    link->valueRows = valueRows;
    if (trigger) {
        const bool clickable = qobject_cast<QAbstractButton*>(trigger) || qobject_cast<QLabel*>(trigger) ||
                               qobject_cast<plat::Panel*>(trigger);
        bool found = false;
        for (const auto& l : links_) {
            if (l->trigger == trigger) {
                link->savedClick = l->savedClick;
                found = true;
                break;
            }
        }
        if (clickable) {
            if (!found)
                link->savedClick = plat::events(trigger).OnClick;
            QPointer<CvSnmpOIDsVisualControl> self(this);
            plat::events(trigger).OnClick = [self](QObject* sender) {
                if (self)
                    self->LinkClick(sender);
            };
        }
        trigger->setEnabled(false);
    }
    CvNumList<int32_t> numbers(',');
    if (numbers.Parse(valueRows))
        link->rows = numbers.Items();
    for (size_t i = 0; i < link->rows.size(); ++i)
        link->valueControls.push_back(i < valueControls.size() ? valueControls[i] : nullptr);
    links_.push_back(std::move(link));
}

void CvSnmpOIDsVisualControl::EnableLinks(uint8_t enable)
{
    for (const auto& l : links_)
        if (l->trigger)
            l->trigger->setEnabled(enable != 0);
}

void CvSnmpOIDsControl::TakeLinkedValue(QWidget* editor, const CvSnmpOIDsControl& source, int sourceRow)
{
    const CvRowEditors* editors = BoundEditors();
    for (int r = 0; editors && r < editors->Rows(); ++r) {
        const std::vector<QWidget*>& e = editors->Editors(r);
        if (std::find(e.begin(), e.end(), editor) != e.end())
            linked_[r] = {QPointer<const CvSnmpOIDsControl>(&source), sourceRow};
    }
}

bool CvSnmpOIDsControl::giveLinkedValue(int row)
{
    const auto it = linked_.find(row);
    if (it == linked_.end() || !it->second.first)
        return false;
    const CvPageRecord& from = it->second.first->Record();
    const CvField& field = from.Field(it->second.second);
    return field.Known() && page_->GiveComputed(row, field.value, {{&from, it->second.second}});
}

void CvSnmpOIDsVisualControl::LinkClick(QObject* sender)
{
    // A list's links open the forms of the row it names (its chosen line, or an index typed over
    // it): without one there is nothing to show.
    if (links_.empty() || GetCount() == 0 || (ChoosesRows() && Record().Row() == CvRowSource::None))
        return;
    plat::Form* form = nullptr;
    uint8_t callCreate = 0;
    bool first = true;
    const int rows = CountDescriptors(Table());
    for (const auto& l : links_) {
        if (l->trigger != sender)
            continue;
        if (first) {
            first = false;
            form = l->targetForm;
            callCreate = l->callCreate;
            if (l->savedClick) {
                l->savedClick(sender);
                if (plat::tag(sender) == -1)
                    return;
            }
        } else if (l->targetForm != form) {
            continue;
        }
        // The link hands on what the page's record holds (the chosen line, what was typed).
        CollectValues();
        Record().LoadInto(Table());
        for (size_t i = 0; i < l->rows.size(); ++i) {
            QWidget* c = l->valueControls[i];
            if (c && isLabelWidget(c) && l->rows[i] >= 0 && l->rows[i] < rows) {
                std::string text = RowValue(Table()[l->rows[i]]);
                if (CvPlantedFault* fault = PlantedFault(); fault && l->target)
                    fault->LinkedText(*l->target, c, text);
                static_cast<QLabel*>(c)->setText(QString::fromStdString(text));
            }
            if (c && l->target && l->rows[i] >= 0 && l->rows[i] < rows)
                l->target->TakeLinkedValue(c, *this, l->rows[i]);
        }
        if (!l->target)
            continue;
        if (!l->filter.empty()) {
            l->target->SetRowFilter(SubstituteRowValues(Table(), l->filter));
        } else {
            std::string index;
            doMakeLinkIndex(l->firstRow, index, l->rowCount);
            l->target->SetSubIndex(index);
        }
        // The form it reads for is being opened, though it shows only after the read is sent: a
        // form closed before reads again, for the row it is opened for now.
        l->target->BeginOpening();
        l->target->Refresh(1);
    }
    if (form) {
        if (callCreate && form->OnCreate)
            form->OnCreate(parentWidget());
        if (Flags() & CV_FLAG_MODAL_LINKS)
            form->showModal();
        else
            form->showForm();
    }
}

void CvSnmpOIDsVisualControl::ShowWaitDialog(const std::string& caption, const std::string& message, uint8_t reread,
                                             uint32_t interval, uint32_t limit, int width)
{
    if (waitBox_)
        return;
    QPointer<plat::Form> box = new plat::Form(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setCaption(caption);
    box->setBorderStyle(plat::bsDialog);
    auto* label = new QLabel(QString::fromStdString(message), box->client());
    label->adjustSize();
    label->move(8, 8);
    auto* bar = new QProgressBar(box->client());
    bar->setRange(0, int(limit));
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(8, label->height() + 10, width, bar->sizeHint().height());
    const int w = width + 16;
    const int h = bar->y() + bar->height() + 8;
    box->setClientSize(w, h);
    if (QWidget* parent = ParentForm()) {
        const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
        box->move(origin.x() + (parent->width() - w) / 2, origin.y() + (parent->height() - h) / 2);
    }
    QPointer<CvSnmpOIDsVisualControl> self(this);
    auto timer = std::make_unique<CvTimer>([self] {
        if (self)
            self->OnWaitTimer();
    });
    timer->setInterval(interval);
    waitBox_ = box;
    waitBar_ = bar;
    waitTimer_ = timer.get();
    waitReread_ = reread;
    waitLimit_ = limit;
    waitTicks_ = 0;
    timer->start();
    box->showModal();
    timer.reset();
    if (box)
        box->deleteLater();
    if (self) {
        waitBox_ = nullptr;
        waitBar_ = nullptr;
        waitTimer_ = nullptr;
    }
}

void CvSnmpOIDsVisualControl::OnWaitTimer()
{
    // A tick that arrives while the previous one still waits for its answer is skipped.
    if (!waitBox_ || inWaitTick_)
        return;
    inWaitTick_ = true;
    ++waitTicks_;
    waitBar_->setValue(waitBar_->value() + 1);
    if (waitReread_)
        Refresh(1);
    const int32_t state = Wait(1, 0);
    inWaitTick_ = false;
    if (!waitBox_)
        return;
    if (state == CV_STATE_DONE || waitTicks_ > waitLimit_) {
        waitTimer_->stop();
        plat::Form* box = waitBox_;
        waitBox_ = nullptr;
        waitBar_ = nullptr;
        waitTimer_ = nullptr;
        box->setModalResult(plat::mrOk);
    }
}

} // namespace devlib
