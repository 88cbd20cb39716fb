#include "BrowserQueryAgent.h"

#include "BrowserValues.h"

#include <devlib/core/CvStatus.h>
#include <mib/browser/core/BrowserSession.h>
#include <plat/WalkOrder.h>

#include <stdexcept>

namespace maskell {

using namespace snmpquery;
using devlib::OidDescriptor;

namespace {
constexpr std::int32_t kSending = -1;
constexpr std::int32_t kNoSuchName = 2; // the agent's error-status noSuchName
} // namespace

BrowserSessionShare::BrowserSessionShare() : session_(NewBrowserSession()) {}

BrowserSessionShare::~BrowserSessionShare()
{
    session_.reset();
}

BrowserSessionShare::Rows* BrowserSessionShare::RowsFor(Rows* reuse, std::size_t n)
{
    // A table stays where the session registered it: one of another size is a new one.
    if (reuse && reuse->table.size() == n + 1)
        return reuse;
    rows_.push_back(std::make_unique<Rows>());
    Rows* rows = rows_.back().get();
    rows->table.resize(n + 1);
    ClearVarbindTable(rows->table.data(), int(n + 1));
    return rows;
}

BrowserQueryAgent::BrowserQueryAgent(std::shared_ptr<BrowserSessionShare> share)
    : share_(std::move(share)), alive_(std::make_shared<int>(0))
{}

BrowserQueryAgent::~BrowserQueryAgent() = default;

void BrowserQueryAgent::Prepare(const std::vector<QueryVar>& vars, const std::string& suffix,
                                const QuerySettings& settings, bool set)
{
    rows_ = share_->RowsFor(rows_, vars.size());
    entries_.clear();
    rows_->texts.clear();
    rows_->labels.assign(vars.size(), {});
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const QueryEntry& e = vars[i].entry;
        entries_.push_back(e);
        OidDescriptor& r = rows_->table[i];
        r.oid = rows_->texts.emplace_back(e.oid + suffix).c_str();
        r.name = rows_->texts.emplace_back(e.name).c_str();
        r.type = std::uint8_t(e.syntax);
        // Columns left out of a Set carry the not-valid mark.
        r.access = e.access == CV_SNMP_INVALID ? e.access : e.access & ~CV_SNMP_INVALID;
        r.labels = nullptr;
        if (e.options && e.options->count() > 0) {
            std::vector<devlib::OidLabel>& labels = rows_->labels[i];
            for (int k = 0; k < e.options->count(); ++k)
                labels.push_back(
                    {e.options->at(k).number, rows_->texts.emplace_back(e.options->at(k).label).c_str(), nullptr});
            labels.push_back({});
            r.labels = labels.data();
        }
    }
    rows_->table.back() = OidDescriptor{};
    share_->session().RegisterTable(rows_->table.data());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        OidDescriptor& r = rows_->table[i];
        // A Set leaves out what is not known, whatever the window marked.
        r.selected = (vars[i].entry.access & CV_SNMP_INVALID) || (set && !Carried(vars[i])) ? 0 : 1;
        *r.value = vars[i].value;
    }
    share_->session().SetAgent(settings.agent, settings.readCommunity, settings.writeCommunity);
    share_->session().SetTimeout(std::uint32_t(std::max(settings.timeout, 0)) * 10);
}

void BrowserQueryAgent::Send(std::uint16_t pduType, const std::string& index, const std::string& subIndex,
                             QueryDone done)
{
    pduType_ = pduType;
    done_ = std::move(done);
    std::weak_ptr<int> alive = alive_;
    // The tag is known once sent; a result carries it (one that comes while sending is this one's).
    tag_ = kSending;
    // A walk keeps its columns apart: one that answers past itself gets no value, the others are
    // taken (TakeStep says what the step holds).
    const bool walk = pduType == devlib::SNMP_PDU_GETNEXT;
    const std::int32_t tag = share_->session().SendRequest(
        rows_->table.data(), index, subIndex, "", pduType,
        [this, alive](const devlib::CvSnmpError& result, OidDescriptor*) {
            if (!alive.expired())
                OnResult(result, result.tag);
        },
        -1, nullptr, {}, false, walk);
    if (tag < 0) {
        tag_ = 0;
        throw std::runtime_error(SnmpSendErrorText(tag));
    }
    if (tag_ == kSending)
        tag_ = tag;
}

void BrowserQueryAgent::SendStep(QueryDone done)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!walked_[i])
            continue;
        OidDescriptor& r = rows_->table[i];
        r.selected = ended_[i] ? 0 : 1;
        // What this step answers, and nothing for a column the session leaves out of it (one an
        // SNMPv1 agent answered noSuchName for: the end of its view).
        r.matched->clear();
        r.instance->clear();
        r.answeredType = 0;
    }
    Send(devlib::SNMP_PDU_GETNEXT, "", row_, std::move(done));
}

void BrowserQueryAgent::Get(const std::vector<QueryVar>& vars, ItemKind kind, int, const QuerySettings& settings,
                            QueryDone done)
{
    Prepare(vars, {}, settings, false);
    kind_ = kind;
    firstReply_ = true;
    if (kind != ItemKind::Columns) {
        Send(devlib::SNMP_PDU_GET, "0", "", std::move(done));
        return;
    }
    const std::size_t n = entries_.size();
    walked_.assign(n, 0);
    ended_.assign(n, 0);
    cells_.assign(n, 0);
    answered_.resize(n);
    row_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const OidDescriptor& r = rows_->table[i];
        walked_[i] = r.selected && (r.access & devlib::CV_ACCESS_READ) ? 1 : 0;
    }
    SendStep(std::move(done));
}

void BrowserQueryAgent::Next(QueryDone done)
{
    SendStep(std::move(done));
}

void BrowserQueryAgent::Set(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount,
                            const QuerySettings& settings, QueryDone done)
{
    // A new row: every column under the instance its index columns make.
    Prepare(vars, kind == ItemKind::Columns ? AddIndexSuffix(vars, keyCount) : std::string(), settings, true);
    kind_ = ItemKind::AsListed;
    Send(devlib::SNMP_PDU_SET, "", "", std::move(done));
}

bool BrowserQueryAgent::TakeStep(QueryReply& reply)
{
    using Cell = plat::TableWalkStep::Cell;
    const std::string asked = row_;
    plat::TableWalkStep step(asked);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!walked_[i] || ended_[i])
            continue;
        const OidDescriptor& r = rows_->table[i];
        std::string& answered = answered_[i];
        answered = *r.matched;
        if (!answered.empty() && !r.instance->empty())
            answered.append(1, '.').append(*r.instance);
        step.take(r.oid, answered);
    }
    if (!step.movesOn()) {
        // The walk ends here: asked again, the agent would answer the same rows for ever.
        reply.code = devlib::CVSNMP_NO_NEW_ROW;
        reply.text = plat::kNoNewRowText;
        return false;
    }
    if (step.ended()) {
        reply.code = 0;
        return false;
    }
    row_.assign(step.row());
    // The session read the index rows from the first column that answered within itself: the
    // step's row may be another's (that column's next row, when it has none in this one).
    bool indexRead = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!walked_[i] || ended_[i]) {
            cells_[i] = std::uint8_t(Cell::Ended);
            continue;
        }
        const OidDescriptor& r = rows_->table[i];
        const Cell cell = step.cell(r.oid, answered_[i]);
        cells_[i] = std::uint8_t(cell);
        if (cell == Cell::Ended)
            ended_[i] = 1;
        if (cell == Cell::Ended || indexRead)
            continue;
        indexRead = true;
        if (*r.instance == row_)
            continue;
        std::string rest = row_;
        for (OidDescriptor* index = rows_->table.data(); index->oid; ++index)
            if (index->selected && index->access == devlib::CV_ACCESS_INDEX)
                share_->session().IndexToValue(*index, rest);
    }
    return true;
}

void BrowserQueryAgent::OnResult(const devlib::CvSnmpError& result, std::int32_t tag)
{
    using Cell = plat::TableWalkStep::Cell;
    // A result of a request this agent no longer waits for is left alone.
    if ((tag != tag_ && tag_ != kSending) || !rows_)
        return;
    tag_ = tag;
    QueryReply reply;
    reply.code = result.status;
    // A read whose answer gave some rows a value they cannot show (another type, none) lists the
    // others: those rows are unknown, named by the window. Another end of such a read is a failure
    // that names the row and the type.
    const bool read = pduType_ != devlib::SNMP_PDU_SET;
    const bool walk = pduType_ == devlib::SNMP_PDU_GETNEXT && kind_ == ItemKind::Columns;
    if (read && devlib::IsRowValueStatus(result.status) && (pduType_ == devlib::SNMP_PDU_GET || !result.end))
        reply.code = 0;
    // An SNMPv1 agent answers noSuchName for a column at the end of its view: the session asked
    // the other columns on without each column so answered (it ends the request so when none is
    // left), and TakeStep finds them ended.
    if (walk && result.status == kNoSuchName && result.end)
        reply.code = 0;
    if (reply.code != 0)
        reply.text = devlib::IsRowValueStatus(result.status)
                         ? SnmpReplyValueText(result.message)
                         : SnmpReplyErrorText(result.status, pduType_ == devlib::SNMP_PDU_SET ? 1 : firstReply_);
    reply.finished = result.end != 0;
    if (walk && reply.code == 0)
        reply.finished = !TakeStep(reply);
    reply.vars.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const OidDescriptor& r = rows_->table[i];
        QueryVar v;
        v.entry = entries_[i];
        v.value = r.value ? *r.value : std::string();
        // Every cell of a walk's row stands at the row.
        v.instance = walk ? row_ : r.instance ? *r.instance : std::string();
        if (kind_ == ItemKind::Columns) {
            v.receivedOid.reserve(v.entry.oid.size() + 1 + v.instance.size());
            v.receivedOid = v.entry.oid;
            if (!v.instance.empty())
                v.receivedOid.append(1, '.').append(v.instance);
        } else if (pduType_ == devlib::SNMP_PDU_GET)
            v.receivedOid = v.entry.oid + ".0";
        else
            v.receivedOid = v.entry.oid;
        // Known: a requested row the answer gave a value it shows, or an index row taken from the
        // instance of a walk's row. A column with no object in a walk's row is unknown there.
        const bool requested = r.selected && (r.access & devlib::CV_ACCESS_READ);
        const bool index = r.selected && r.access == devlib::CV_ACCESS_INDEX && kind_ == ItemKind::Columns;
        // A NULL (or an exception) is no value of any of the browser's types, whatever text the
        // session made of it.
        const bool noValue = r.unknown || (r.answeredType != 0 && !devlib::DisplayTypeShowsTag(r.type, r.answeredType));
        if (reply.code != 0 || !read) {
            v.unknown = "not read";
        } else if (walk && walked_[i] && cells_[i] != std::uint8_t(Cell::InRow)) {
            v.value.clear();
            v.unknown = "no value in this row";
        } else if (requested && noValue) {
            v.unknown = r.answeredType ? devlib::ValueTagName(r.answeredType) + " answered" : "no value answered";
        } else if (requested || index) {
            v.origin = ValueOrigin::Read;
            v.unknown.clear();
        }
        reply.vars.push_back(std::move(v));
    }
    if (reply.code == 0)
        firstReply_ = false;
    // The handler may send the next step, which replaces the handler: it is taken out first.
    QueryDone done = std::move(done_);
    if (done)
        done(std::move(reply));
}

} // namespace maskell
