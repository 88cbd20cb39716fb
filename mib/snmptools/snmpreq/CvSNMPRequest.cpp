// Variable lists, requests, and the asynchronous Get, GetNext walk and Set on the global session.
#include "CvSNMPRequest.h"

#include <plat/WalkOrder.h>

#include <algorithm>

namespace cvsnmp {

// ---- variable lists ----

int CountVarRows(const CvSNMPVar* rows)
{
    int n = 0;
    if (rows)
        while (rows[n].oid)
            ++n;
    return n;
}

CvSNMPVarList::CvSNMPVarList(const CvSNMPVar* rows, std::uint8_t type, int keys) : keyCount(keys), itemType(type)
{
    Append(rows);
}

CvSNMPVarList::CvSNMPVarList(const CvSNMPVarList& other)
    : keyCount(other.keyCount), itemType(other.itemType), name(other.name), items_(other.items_)
{}

CvSNMPVarList& CvSNMPVarList::operator=(const CvSNMPVarList& other)
{
    if (this != &other) {
        itemType = other.itemType;
        keyCount = other.keyCount;
        name = other.name;
        items_ = other.items_;
    }
    return *this;
}

void CvSNMPVarList::Append(const CvSNMPVar* rows)
{
    int n = CountVarRows(rows);
    for (int i = 0; i < n; ++i) {
        const CvSNMPVar& r = rows[i];
        CvSNMPVarItem item;
        item.oid = r.oid;
        item.label = r.label ? r.label : "";
        item.syntax = r.syntax;
        item.access = r.access;
        item.options = r.options;
        item.getFormula = r.getFormula ? r.getFormula : "";
        item.setFormula = r.setFormula ? r.setFormula : "";
        if (r.value)
            item.value = *r.value;
        if (r.receivedOid)
            item.receivedOid = *r.receivedOid;
        items_.push_back(std::move(item));
    }
}

bool CvSNMPVarList::IsReadable(int i) const
{
    auto a = Item(i).access;
    return (a & CV_SNMP_READONLY) && !(a & CV_SNMP_INVALID);
}

bool CvSNMPVarList::IsWritable(int i) const
{
    auto a = Item(i).access;
    return (a & CV_SNMP_WRITEONLY) && !(a & CV_SNMP_INVALID);
}

bool CvSNMPVarList::IsShown(int i) const
{
    auto a = Item(i).access;
    return !(a & (CV_SNMP_INVALID | CV_SNMP_HIDDEN)) && (a & (CV_SNMP_NOTACCESS | CV_SNMP_DERIVED | CV_SNMP_READONLY));
}

bool CvSNMPVarList::IsHidden(int i) const
{
    auto a = Item(i).access;
    return a == CV_SNMP_WRITEONLY || (a & (CV_SNMP_INVALID | CV_SNMP_HIDDEN));
}

int CvSNMPVarList::ShownCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += IsShown(i);
    return n;
}

int CvSNMPVarList::HiddenCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += IsHidden(i);
    return n;
}

std::string CvSNMPVarList::BaseOid(int i) const
{
    const std::string& oid = Item(i).oid;
    return instanceSuffix.empty() ? oid : oid + "." + instanceSuffix;
}

// ---- requests ----

// What one send needs at its completion. It outlives a request that goes first: the request's
// destructor leaves it without request, and the completion is then dropped.
struct CvSNMPSend {
    CvSNMPRequest* request = nullptr;
    bool read = true;
    bool isSet = false;
    CvSNMPCallback callback = nullptr;
    QPointer<QObject> owner;
    bool hadOwner = false;
    std::vector<int> sent; // the items whose bindings went out, in order
    std::string row;       // a table walk's step: the row it asked from (empty: the first)

    void attach(CvSNMPRequest& r)
    {
        request = &r;
        r.pending_.push_back(this);
    }

    void detach()
    {
        if (!request)
            return;
        auto& list = request->pending_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        request = nullptr;
    }
};

CvSNMPRequest::~CvSNMPRequest()
{
    for (CvSNMPSend* s : pending_)
        s->request = nullptr;
}

void CvSNMPRequest::LoadDefaults(const CvSNMPDefaults& defaults)
{
    device = defaults.device;
    scope = defaults.scope;
    security = defaults.security;
}

namespace {

std::unique_ptr<snmppp::SnmpTarget> buildTarget(const CvSNMPRequest& r, bool set)
{
    if (CvSNMPErrorCode missing = CvSNMPMissingSetting(r.security, set))
        CvSNMPRaise(missing);
    snmppp::UdpAddress address(r.device.address);
    address.set_port(r.device.port);
    if (!address.valid())
        CvSNMPRaise(-509);
    const CvSNMPSecurity& sec = r.security;
    if (sec.version == 3) {
        auto t = std::make_unique<snmppp::UTarget>(address);
        t->set_version(snmppp::version3);
        t->set_retry(r.retries);
        t->set_timeout(std::uint32_t(std::max(0, r.timeout)));
        t->set_security_model(sec.securityModel);
        t->set_security_name(sec.securityName);
        snmppp::usmAddUserName(sec.securityName, sec.authProtocol, sec.privProtocol, sec.authPassword,
                               sec.privPassword);
        return t;
    }
    auto t = std::make_unique<snmppp::CTarget>(address);
    t->set_version(sec.version);
    t->set_retry(r.retries);
    t->set_timeout(std::uint32_t(std::max(0, r.timeout)));
    t->set_readcommunity(sec.readCommunity);
    t->set_writecommunity(sec.writeCommunity);
    return t;
}

snmppp::Pdu emptyPdu(const CvSNMPRequest& r)
{
    snmppp::Pdu pdu;
    pdu.set_security_level(r.security.securityLevel);
    pdu.set_context_name(r.scope.contextName);
    pdu.set_context_engine_id(r.scope.contextEngineId);
    return pdu;
}

void raiseStatus(int status)
{
    std::string text;
    if (CvSNMPErrorCode code = CvSNMPStatusToError(status, text))
        CvSNMPRaise(code);
}

void completion(int reason, snmppp::Snmp*, snmppp::Pdu& pdu, snmppp::SnmpTarget& target, void* data);

// Hands a built request to the session; the send record is kept by the request until its
// completion.
void send(CvSNMPRequest& request, std::unique_ptr<CvSNMPSend> s, int op, snmppp::Pdu& pdu,
          const snmppp::SnmpTarget& target)
{
    snmppp::Snmp* session = CvSNMPGlobalSession();
    if (!session)
        CvSNMPRaise(-506);
    int status = 0;
    CvSNMPSend* raw = s.get();
    if (op == snmppp::sNMP_PDU_GET)
        status = session->get(pdu, target, completion, raw);
    else if (op == snmppp::sNMP_PDU_GETNEXT)
        status = session->get_next(pdu, target, completion, raw);
    else
        status = session->set(pdu, target, completion, raw);
    if (status != 0)
        raiseStatus(status); // nothing was sent, no callback follows: the record goes here
    s.release()->attach(request);
}

// A step of a walk of table columns (plat::TableWalkStep): the row any column answered first,
// its cells from the columns that answered it, the others unknown in it; a column that answered
// past itself (or the end of the agent's view) has ended and is asked no more. The walk ends when
// every column has ended, or at an answer that does not move it on.
void takeTableStep(CvSNMPRequest* request, const CvSNMPSend* s, const snmppp::Pdu& pdu, CvSNMPError& error)
{
    using Cell = plat::TableWalkStep::Cell;
    CvSNMPVarList& list = request->varList;
    const std::size_t asked = s->sent.size();
    // The object each binding answered: none for a short answer or the end of the agent's view.
    std::vector<std::string> columns(asked), answered(asked);
    plat::TableWalkStep step(s->row);
    for (std::size_t i = 0; i < asked; ++i) {
        columns[i] = list.BaseOid(s->sent[i]);
        if (int(i) < pdu.get_vb_count() && pdu.vb(int(i)).get_syntax() != snmppp::sNMP_SYNTAX_ENDOFMIBVIEW)
            answered[i] = pdu.vb(int(i)).get_printable_oid();
        step.take(columns[i], answered[i]);
    }
    if (!step.movesOn()) {
        // The walk ends here: asked again, the agent would answer the same rows for ever.
        error.code = kCvSNMPNoNewRow;
        error.message = CvSNMPErrorText(kCvSNMPNoNewRow);
        error.finished = true;
        return;
    }
    error.finished = step.ended();
    std::vector<Cell> cells(std::size_t(list.Count()), Cell::Ended);
    for (std::size_t i = 0; i < asked; ++i)
        cells[std::size_t(s->sent[i])] = step.cell(columns[i], answered[i]);
    if (request->walkEnded.size() != std::size_t(list.Count()))
        request->walkEnded.assign(std::size_t(list.Count()), false);
    for (int k = 0; k < list.Count(); ++k) {
        if (!list.IsReadable(k))
            continue;
        const Cell cell = cells[std::size_t(k)];
        if (cell == Cell::Ended)
            request->walkEnded[std::size_t(k)] = true;
        if (cell == Cell::InRow && !error.finished)
            continue;
        CvSNMPVarItem& item = list.Item(k);
        item.value = "(NOTDONE)";
        item.unknown = "no value in this row";
    }
    if (error.finished)
        return;
    const std::string row(step.row());
    for (std::size_t i = 0; i < asked; ++i)
        if (cells[std::size_t(s->sent[i])] == Cell::InRow)
            request->VbToValue(s->sent[i], pdu.vb(int(i)));
    // Every cell of the row, the index items' too, stands at the row.
    const int keys = std::min(list.keyCount, list.Count());
    for (int k = 0; k < list.Count(); ++k)
        if (list.IsReadable(k) || k < keys)
            list.Item(k).receivedOid = list.BaseOid(k) + "." + row;
    std::string rest = row;
    for (int k = 0; k < keys; ++k)
        rest = request->IndexToText(k, rest);
    for (int k = 0; k < list.Count(); ++k)
        request->ApplyFormula(k, true);
    request->walkRow = row;
}

// Takes a reply's values into the request's items and decides whether the request has finished.
void takeReply(CvSNMPRequest* request, const CvSNMPSend* s, const snmppp::Pdu& pdu, CvSNMPError& error)
{
    CvSNMPVarList& list = request->varList;
    if (error.code != 0 || !s->read) {
        error.finished = true;
    } else if (s->isSet) {
        // A Set read back: the reply's bindings belong to the items sent, in order.
        error.finished = true;
        for (std::size_t i = 0; i < s->sent.size() && int(i) < pdu.get_vb_count(); ++i) {
            int k = s->sent[i];
            if (k >= list.Count())
                break;
            request->VbToValue(k, pdu.vb(int(i)));
            list.Item(k).receivedOid = pdu.vb(int(i)).get_printable_oid();
        }
        for (int k = 0; k < list.Count(); ++k)
            request->ApplyFormula(k, true);
    } else if (list.itemType == MVT_FMV || list.itemType == MVT_UMV) {
        takeTableStep(request, s, pdu, error);
    } else {
        // A Get of scalars: each binding to its item; an item the answer holds no binding for
        // gets no value.
        error.finished = true;
        int received = 0;
        for (int k = 0; k < list.Count(); ++k) {
            if (!list.IsReadable(k))
                continue;
            CvSNMPVarItem& item = list.Item(k);
            if (received < pdu.get_vb_count()) {
                request->VbToValue(k, pdu.vb(received));
                item.receivedOid = pdu.vb(received).get_printable_oid();
            } else {
                item.value = "(NOTDONE)";
                item.unknown = "no value in this row";
            }
            ++received;
        }
        if (received > 0 && pdu.get_vb_count() > 0)
            for (int k = 0; k < list.Count(); ++k)
                request->ApplyFormula(k, true);
    }
}

// An SNMPv1 agent answers a GetNext of a column that holds no object past the row asked from
// (the table last in the agent's view) with noSuchName for the whole request, naming the column:
// that column has ended, for itself alone. True when the answer was so taken: the step is asked
// again of the other columns, or, none being left, the walk has ended (`error` says so).
bool takeEndedColumn(CvSNMPRequest* request, const CvSNMPSend* s, int status, CvSNMPError& error)
{
    CvSNMPVarList& list = request->varList;
    const bool table = list.itemType == MVT_FMV || list.itemType == MVT_UMV;
    if (status != snmppp::SNMP_ERROR_NO_SUCH_NAME || !s->read || s->isSet || !table || error.errorIndex < 1 ||
        std::size_t(error.errorIndex) > s->sent.size())
        return false;
    if (request->walkEnded.size() != std::size_t(list.Count()))
        request->walkEnded.assign(std::size_t(list.Count()), false);
    request->walkEnded[std::size_t(s->sent[std::size_t(error.errorIndex - 1)])] = true;
    for (int k = 0; k < list.Count(); ++k) {
        if (!list.IsReadable(k) || request->walkEnded[std::size_t(k)])
            continue;
        try {
            CvSNMPGet(*request, s->callback, s->owner.data(), false);
            return true;
        } catch (const CvSNMPException& e) {
            error.code = e.helpContext();
            error.message = e.what();
            error.finished = true;
            return false;
        }
    }
    error.code = CvSNMPStatusToError(0, error.message);
    error.finished = true;
    for (int k = 0; k < list.Count(); ++k) {
        if (!list.IsReadable(k))
            continue;
        list.Item(k).value = "(NOTDONE)";
        list.Item(k).unknown = "no value in this row";
    }
    s->callback(s->owner.data(), &error, &list);
    return true;
}

void completion(int reason, snmppp::Snmp*, snmppp::Pdu& pdu, snmppp::SnmpTarget& target, void* data)
{
    std::unique_ptr<CvSNMPSend> s(static_cast<CvSNMPSend*>(data));
    CvSNMPRequest* request = s->request;
    s->detach();
    if (reason == snmppp::SNMP_CLASS_SESSION_DESTROYED || !request || (s->hadOwner && !s->owner))
        return;
    int status = reason == snmppp::SNMP_CLASS_TIMEOUT          ? snmppp::SNMP_CLASS_TIMEOUT
                 : reason == snmppp::SNMP_CLASS_ASYNC_RESPONSE ? pdu.get_error_status()
                                                               : reason;
    CvSNMPError error;
    error.code = CvSNMPStatusToError(status, error.message);
    error.errorIndex = pdu.get_error_index();
    std::string printable = target.get_address().get_printable();
    auto slash = printable.find('/');
    error.agentAddress = printable.substr(0, slash);
    if (slash != std::string::npos)
        error.agentPort = std::uint16_t(std::atoi(printable.c_str() + slash + 1));

    CvSNMPVarList& list = request->varList;
    if (reason == snmppp::SNMP_CLASS_ASYNC_RESPONSE && takeEndedColumn(request, s.get(), status, error))
        return;
    try {
        takeReply(request, s.get(), pdu, error);
    } catch (const CvSNMPException& e) {
        // A value the items cannot hold ends the request with that error.
        error.code = e.helpContext();
        error.message = e.what();
        error.finished = true;
    } catch (const std::exception& e) {
        error.code = -511;
        error.message = e.what();
        error.finished = true;
    }
    s->callback(s->owner.data(), &error, &list);
}

std::unique_ptr<CvSNMPSend> newSend(CvSNMPCallback callback, QObject* owner, bool read)
{
    auto s = std::make_unique<CvSNMPSend>();
    s->callback = callback;
    s->owner = owner;
    s->hadOwner = owner != nullptr;
    s->read = read;
    return s;
}

} // namespace

void CvSNMPGet(CvSNMPRequest& request, CvSNMPCallback callback, QObject* owner, bool firstStep)
{
    if (!request.enabled)
        return;
    if (!callback)
        CvSNMPRaise(-413);
    const CvSNMPVarList& list = request.varList;
    bool scalar = list.itemType == SVT_SV || list.itemType == MVT_SV;
    bool table = list.itemType == MVT_FMV || list.itemType == MVT_UMV;
    if (!scalar && !table)
        CvSNMPRaise(-514);
    if (!firstStep && scalar)
        CvSNMPRaise(-510);
    auto target = buildTarget(request, false);
    snmppp::Pdu pdu = emptyPdu(request);
    auto s = newSend(callback, owner, true);
    if (firstStep) {
        request.walkRow.clear();
        request.walkEnded.assign(std::size_t(list.Count()), false);
    } else if (request.walkEnded.size() != std::size_t(list.Count())) {
        request.walkEnded.assign(std::size_t(list.Count()), false);
    }
    for (int k = 0; k < list.Count(); ++k) {
        if (!list.IsReadable(k) || (table && request.walkEnded[std::size_t(k)]))
            continue;
        // A table's columns from the row listed last (each column itself at the first step).
        const std::string oid = list.itemType == SVT_SV             ? list.BaseOid(k) + ".0"
                                : table && !request.walkRow.empty() ? list.BaseOid(k) + "." + request.walkRow
                                                                    : list.BaseOid(k);
        pdu += snmppp::Vb(snmppp::Oid(oid));
        s->sent.push_back(k);
    }
    s->row = request.walkRow;
    send(request, std::move(s), scalar ? snmppp::sNMP_PDU_GET : snmppp::sNMP_PDU_GETNEXT, pdu, *target);
}

void CvSNMPSet(CvSNMPRequest& request, CvSNMPCallback callback, QObject* owner, bool readBack)
{
    if (!request.enabled)
        return;
    if (!callback)
        CvSNMPRaise(-413);
    // The set formulas change the values sent, not those the window shows.
    CvSNMPVarList saved = request.varList;
    struct Restore {
        CvSNMPRequest& r;
        CvSNMPVarList& v;
        ~Restore() { r.varList = v; }
    } restore{request, saved};
    CvSNMPVarList& list = request.varList;
    for (int k = 0; k < list.Count(); ++k)
        request.ApplyFormula(k, false);
    auto target = buildTarget(request, true);
    snmppp::Pdu pdu = emptyPdu(request);
    auto s = newSend(callback, owner, readBack);
    s->isSet = true;
    std::string instance;
    if (list.itemType == MVT_FMV || list.itemType == MVT_UMV) {
        for (int k = 0; k < std::min(list.keyCount, list.Count()); ++k) {
            if (!instance.empty())
                instance += ".";
            instance += request.TextToIndex(k);
        }
    }
    for (int k = 0; k < list.Count(); ++k) {
        if (!list.IsWritable(k))
            continue;
        std::string oid;
        switch (list.itemType) {
        case SVT_SV: oid = list.BaseOid(k) + ".0"; break;
        case MVT_SV: oid = list.BaseOid(k); break;
        case MVT_FMV:
        case MVT_UMV: oid = list.BaseOid(k) + "." + instance; break;
        default: CvSNMPRaise(-514);
        }
        snmppp::Vb vb{snmppp::Oid(oid)};
        vb.set_syntax(list.Item(k).syntax);
        request.ValueToVb(k, vb);
        pdu += vb;
        s->sent.push_back(k);
    }
    send(request, std::move(s), snmppp::sNMP_PDU_SET, pdu, *target);
}

} // namespace cvsnmp
