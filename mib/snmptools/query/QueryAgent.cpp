/*
 * Runs queries through a single request object at a time and hands each reply to a callback. Get
 * and Set rebuild the request and the list of entries, store the callback and start sending; Next
 * sends again with the same request, so it has to follow a Get. Replies arrive in Completion,
 * which matches items to entries by position, decides which values count as known and calls the
 * stored callback.
 */
#include "QueryAgent.h"

namespace snmpquery {

CvSNMPQueryAgent::CvSNMPQueryAgent(std::function<cvsnmp::CvSNMPDefaults()> defaults)
    : defaults_(std::move(defaults)), request_(std::make_unique<cvsnmp::CvSNMPRequest>(defaults_()))
{}

CvSNMPQueryAgent::~CvSNMPQueryAgent() = default;

void CvSNMPQueryAgent::Prepare(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount,
                               const QuerySettings& settings, bool set)
{
    // A new request for every query: a reply still on its way belongs to the request before.
    request_ = std::make_unique<cvsnmp::CvSNMPRequest>(defaults_());
    request_->device.address = settings.agent;
    request_->security.readCommunity = settings.readCommunity;
    request_->security.writeCommunity = settings.writeCommunity;
    request_->timeout = settings.timeout;
    // A negative count, the default of the settings, keeps the retries the request got from its
    // defaults.
    if (settings.retries >= 0)
        request_->retries = settings.retries;
    entries_.clear();
    std::vector<CvSNMPVar> rows;
    rows.reserve(vars.size() + 1);
    // All entries are copied before the first row is made, because the rows point into their
    // strings through c_str(). Adding an entry later could move the strings and leave those
    // pointers dangling.
    for (const QueryVar& v : vars)
        entries_.push_back(v.entry);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const QueryEntry& e = entries_[i];
        CvSNMPVar row;
        row.oid = e.oid.c_str();
        row.label = e.name.c_str();
        row.syntax = e.syntax;
        row.access = e.access;
        // A Set leaves out what is not known, whatever the window marked.
        if (set && !Carried(vars[i]))
            row.access |= CV_SNMP_INVALID;
        row.options = const_cast<CvOptionList*>(e.options);
        rows.push_back(row);
    }
    // The empty row, with its null OID, closes the array; the reserve above has room for it.
    rows.push_back(CvSNMPVar{});
    request_->varList = cvsnmp::CvSNMPVarList(rows.data(), std::uint8_t(kind), keyCount);
    // The rows have no place for a value, so values are set once the list exists; item i stands
    // for vars[i].
    for (std::size_t i = 0; i < vars.size(); ++i)
        request_->varList.Item(int(i)).value = vars[i].value;
}

void CvSNMPQueryAgent::Get(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount,
                           const QuerySettings& settings, QueryDone done)
{
    Prepare(vars, kind, keyCount, settings, false);
    done_ = std::move(done);
    cvsnmp::CvSNMPGet(*request_, &CvSNMPQueryAgent::Completion, this, true);
}

// Replaces just the callback. The request keeps the OIDs last received and entries_ still matches
// its items, so the walk goes on where it stopped; a Get or Set in between would discard that
// position.
void CvSNMPQueryAgent::Next(QueryDone done)
{
    done_ = std::move(done);
    cvsnmp::CvSNMPGet(*request_, &CvSNMPQueryAgent::Completion, this, false);
}

void CvSNMPQueryAgent::Set(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount,
                           const QuerySettings& settings, QueryDone done)
{
    Prepare(vars, kind, keyCount, settings, true);
    done_ = std::move(done);
    cvsnmp::CvSNMPSet(*request_, &CvSNMPQueryAgent::Completion, this, false);
}

// Counts the first sending too: 3 retries make 4 attempts. The number is that of the current
// request, so it reflects the settings of the last Get or Set.
int CvSNMPQueryAgent::attempts() const
{
    return request_->retries + 1;
}

// Asks for the defaults afresh, so a changed setting shows here before the next request is made.
int CvSNMPQueryAgent::version() const
{
    return defaults_().security.version;
}

int CvSNMPQueryAgent::port() const
{
    return defaults_().device.port;
}

// Static so that it can serve as the request layer's callback; the agent comes back as the owner
// passed when sending. A reply without an agent or an error object is dropped, and the stored
// callback isn't called.
void CvSNMPQueryAgent::Completion(QObject* owner, cvsnmp::CvSNMPError* error, cvsnmp::CvSNMPVarList* list)
{
    auto* self = qobject_cast<CvSNMPQueryAgent*>(owner);
    if (!self || !error)
        return;
    QueryReply reply;
    reply.code = error->code;
    reply.text = error->message;
    reply.finished = error->finished;
    if (list) {
        const bool table = list->itemType == MVT_FMV || list->itemType == MVT_UMV;
        for (int i = 0; i < list->Count(); ++i) {
            const cvsnmp::CvSNMPVarItem& item = list->Item(i);
            QueryVar v;
            v.entry = i < int(self->entries_.size()) ? self->entries_[std::size_t(i)] : QueryEntry{};
            v.value = item.value;
            v.receivedOid = item.receivedOid;
            const std::string& oid = v.entry.oid;
            if (v.receivedOid.size() > oid.size() + 1)
                v.instance = v.receivedOid.substr(oid.size() + 1);
            // A value is known when this reply gave it whole: a readable item the agent answered in
            // its type, or a table's index taken from the row's instance.
            const bool index = table && i < list->keyCount;
            // The order decides the reason shown: an error makes all values unknown, even those
            // the items still hold, and an item's own reason comes before the readable test. An
            // item that meets none of the cases keeps its initial unknown state.
            if (error->code != 0) {
                v.unknown = "not read";
            } else if (!item.unknown.empty()) {
                v.unknown = item.unknown;
            } else if (list->IsReadable(i) || index) {
                v.origin = ValueOrigin::Read;
                v.unknown.clear();
            }
            reply.vars.push_back(std::move(v));
        }
    }
    // The callback may start the next step, which replaces the callback.
    QueryDone done = self->done_;
    if (done)
        done(std::move(reply));
}

} // namespace snmpquery
