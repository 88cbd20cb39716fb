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
    bool firstStep = false; // a new query: what earlier walks received does not count
    CvSNMPCallback callback = nullptr;
    QPointer<QObject> owner;
    bool hadOwner = false;
    std::vector<int> sent;          // the items whose bindings went out, in order
    std::vector<std::string> asked; // a read's: the OIDs those bindings asked about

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

// Whether a walk's step (GetNext of table columns) moves on: each binding comes after the object
// it asked about. An end of the agent's view (endOfMibView, answered at the object asked) ends its
// column only.
bool stepMovesOn(const CvSNMPVarList& list, const CvSNMPSend* s, const snmppp::Pdu& pdu)
{
    if (list.itemType != MVT_FMV && list.itemType != MVT_UMV)
        return true;
    for (int i = 0; i < pdu.get_vb_count() && std::size_t(i) < s->asked.size(); ++i) {
        const snmppp::Vb& vb = pdu.vb(i);
        if (vb.get_syntax() != snmppp::sNMP_SYNTAX_ENDOFMIBVIEW &&
            !plat::walkMovesOn(s->asked[std::size_t(i)], vb.get_printable_oid()))
            return false;
    }
    return true;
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
    } else if (!stepMovesOn(list, s, pdu)) {
        // The walk ends here: asked again, the agent would answer the same rows for ever.
        error.code = kCvSNMPNoNewRow;
        error.message = CvSNMPErrorText(kCvSNMPNoNewRow);
        error.finished = true;
    } else {
        error.finished = false;
        int received = 0;
        int ended = 0;
        std::string rowIndex;
        for (int k = 0; k < list.Count(); ++k) {
            if (!list.IsReadable(k))
                continue;
            std::string base = list.BaseOid(k);
            std::string oid = received < pdu.get_vb_count() ? pdu.vb(received).get_printable_oid() : std::string();
            CvSNMPVarItem& item = list.Item(k);
            const std::string previous = s->firstStep ? std::string() : item.receivedOid;
            bool columnEnded = received >= pdu.get_vb_count() || request->IsEndOfColumn(base, previous, oid);
            if (columnEnded) {
                ++ended;
                item.value = "(NOTDONE)";
                item.unknown = "no value in this row";
            } else {
                request->VbToValue(k, pdu.vb(received));
                if (rowIndex.empty() && oid.size() > base.size() + 1)
                    rowIndex = oid.substr(base.size() + 1);
            }
            if (received < pdu.get_vb_count())
                item.receivedOid = oid;
            ++received;
        }
        if (ended == received)
            error.finished = true;
        if (!error.finished && (list.itemType == MVT_FMV || list.itemType == MVT_UMV)) {
            int keys = std::min(list.keyCount, list.Count());
            for (int k = 0; k < keys; ++k)
                if (!list.IsReadable(k))
                    list.Item(k).receivedOid = list.BaseOid(k) + "." + rowIndex;
            std::string rest = rowIndex;
            for (int k = 0; k < keys; ++k)
                rest = request->IndexToText(k, rest);
        }
        if (!error.finished)
            for (int k = 0; k < list.Count(); ++k)
                request->ApplyFormula(k, true);
        if (!error.finished && (list.itemType == SVT_SV || list.itemType == MVT_SV))
            error.finished = true;
    }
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
    s->firstStep = firstStep;
    for (int k = 0; k < list.Count(); ++k) {
        if (!list.IsReadable(k))
            continue;
        std::string oid = !firstStep                ? list.Item(k).receivedOid
                          : list.itemType == SVT_SV ? list.BaseOid(k) + ".0"
                                                    : list.BaseOid(k);
        pdu += snmppp::Vb(snmppp::Oid(oid));
        s->sent.push_back(k);
        s->asked.push_back(std::move(oid));
    }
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
