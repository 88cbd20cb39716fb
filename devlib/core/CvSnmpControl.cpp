#include "CvSnmpControl.h"

#include "SnmpTransport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace devlib {

// A request sent and not yet finished.
struct CvSnmpControl::RequestData {
    uint32_t requestId = 0;
    int32_t tag = 0;
    uint16_t pduType = 0;
    OidDescriptor* table = nullptr;
    std::string index;
    std::string subIndex;
    // The rows asked; of a chunked request, the row list of every row its chunks cover.
    std::string selection;
    std::string agent; // the agent asked (a chunked request's chunks carry their own)
    CvResultCallback callback;
    CvIndexDecoder decoder;
    std::string savedSelection;
    bool restore = false;
    bool columnsApart = false; // see SendRequest
    // Rows of a walk's step whose columns the agent said it has no object past (noSuchName): the
    // request goes again without them, and they are selected again for the result.
    std::vector<int> ended;
};

// A request sent in chunks, one after another: the chunk in flight has the request id.
struct CvSnmpControl::RequestDataEx : RequestData {
    int next = 0; // the position of the next chunk in the row list
    // A read's first chunk whose value could not be shown (a Get's, or a walk step's): it spoils
    // its own row alone, the later chunks are read all the same and the request ends with it.
    CvSnmpError spoiled;
};

CvSnmpControl::RequestData CvSnmpControl::NewRequestRecord(uint32_t requestId, int32_t tag, uint16_t pduType,
                                                           OidDescriptor* table, const std::string& index,
                                                           const std::string& subIndex, std::string selection,
                                                           std::string agent, CvResultCallback callback,
                                                           CvIndexDecoder decoder, std::string savedSelection,
                                                           bool restore)
{
    RequestData rd;
    rd.requestId = requestId;
    rd.tag = tag;
    rd.pduType = pduType;
    rd.table = table;
    rd.index = index;
    rd.subIndex = subIndex;
    rd.selection = std::move(selection);
    rd.agent = std::move(agent);
    rd.callback = std::move(callback);
    rd.decoder = std::move(decoder);
    rd.savedSelection = std::move(savedSelection);
    rd.restore = restore;
    return rd;
}

namespace {

constexpr int32_t kNoSuchNameStatus = 2; // the agent's error-status noSuchName

// Identifies this program's sessions to the transport.
const char kModuleInstanceTag = 0;
intptr_t moduleInstance()
{
    return reinterpret_cast<intptr_t>(&kModuleInstanceTag);
}

int g_liveSessions = 0;
int g_transportUsers = 0;
CvSnmpControl* g_session = nullptr;

struct SessionDefaults {
    std::string agent, readCommunity, writeCommunity;
};
SessionDefaults& defaults()
{
    static SessionDefaults d;
    return d;
}

// The transport hands the answer to the session whose window sent the request; the record lives
// until this call returns, so the session's status handler runs inside it.
void SnmpReceiveCallback(SnmpPdu* pdu, SnmpPendingRequest* entry)
{
    plat::MessageWindow::sendMessage(static_cast<plat::WindowHandle>(entry->header.owner), CVM_SNMPRESULT, 0,
                                     reinterpret_cast<plat::LParam>(pdu));
}

size_t countParts(const std::string& dotted)
{
    return dotted.empty() ? 0 : size_t(std::count(dotted.begin(), dotted.end(), '.')) + 1;
}

// The name a row is asked under, into `name` (whose room the rows of a request share).
void requestName(std::string& name, const OidDescriptor& row, const std::string& index, const std::string& subIndex)
{
    name.assign(row.oid ? row.oid : "");
    if (!index.empty())
        name.append(1, '.').append(index);
    if (!subIndex.empty())
        name.append(1, '.').append(subIndex);
}

} // namespace

CvSnmpControl::CvSnmpControl(const CvSessionTraits& traits)
    : traits_(traits), window_(std::make_unique<plat::MessageWindow>(
                           [this](uint32_t msg, plat::WParam w, plat::LParam l) { return Dispatch(msg, w, l); }))
{
    if (traits_.startsTransport) {
        if (g_transportUsers++ == 0) {
            _InitSNMPModule(moduleInstance());
            _OVSnmpInit(moduleInstance(), "");
        }
    }
    ++g_liveSessions;
    if (traits_.reportDecodeFailure)
        SnmpSetDecodeFailureReport(traits_.reportDecodeFailure);
    SnmpSetOtherValueTypes(traits_.otherValueTypes);
}

CvSnmpControl::~CvSnmpControl()
{
    requests_.clear();
    chunks_.clear();
    for (OidDescriptor* table : tables_) {
        for (OidDescriptor* r = table; r->oid; ++r) {
            delete r->value;
            delete r->matched;
            delete r->instance;
            delete r->exact;
            r->value = r->matched = r->instance = r->exact = nullptr;
        }
    }
    SnmpPduFree(builder_.pdu);
    builder_.pdu = nullptr;
    --g_liveSessions;
    if (traits_.reportDecodeFailure && SnmpDecodeFailureReport() == traits_.reportDecodeFailure)
        SnmpSetDecodeFailureReport(nullptr);
    if (traits_.startsTransport && --g_transportUsers == 0) {
        _OVSnmpDone(moduleInstance());
        _FinalSNMPModule();
    }
    if (g_session == this)
        g_session = nullptr;
}

void CvSnmpControl::StatusText(const CvSnmpError& result, const OidDescriptor* table, std::string& text)
{
    text = FormatStatusText(traits_.statusTexts, result.status, result.row, table);
}

void CvSnmpControl::IndexToValue(OidDescriptor& row, std::string& instance)
{
    DecodeIndexValue(row, instance, traits_.types);
}

bool CvSnmpControl::SetAgent(const std::string& agent, const std::string& readCommunity,
                             const std::string& writeCommunity)
{
    readCommunity_ = readCommunity;
    writeCommunity_ = writeCommunity;
    uint8_t ip[4];
    if (!IsDottedQuad(agent, ip)) {
        std::fill(agent_, agent_ + 4, 0);
        agentText_ = IpBytesToText(agent_);
        agentValid_ = false;
        return false;
    }
    std::copy(ip, ip + 4, agent_);
    agentText_ = IpBytesToText(agent_);
    agentValid_ = true;
    return true;
}

std::string CvSnmpControl::AgentText() const
{
    return agentText_;
}

void CvSnmpControl::RegisterTable(OidDescriptor* table)
{
    if (!table)
        return;
    for (OidDescriptor* r = table; r->oid; ++r) {
        if (!r->value)
            r->value = new std::string;
        if (!r->matched)
            r->matched = new std::string;
        if (!r->instance)
            r->instance = new std::string;
        if (!r->exact)
            r->exact = new std::string;
        r->selected = 1;
    }
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end())
        tables_.push_back(table);
}

void CvSnmpControl::RestoreSelection(OidDescriptor* table, const std::string& saved)
{
    if (saved.empty()) {
        for (OidDescriptor* r = table; r && r->oid; ++r)
            r->selected = 0;
        return;
    }
    SelectDescriptorRows(table, saved);
}

int32_t CvSnmpControl::SendRequest(OidDescriptor* table, const std::string& index, const std::string& subIndex,
                                   const std::string& selection, uint16_t pduType, CvResultCallback callback,
                                   int32_t tag, uint32_t* requestId, CvIndexDecoder decoder, bool keepSelection,
                                   bool columnsApart)
{
    if (!table)
        return CVSNMP_NO_OID;
    // The rows selected before are kept only where they are given back.
    const bool restore = !selection.empty() && !keepSelection;
    const std::string saved = restore ? DescribeRowSelection(table, "") : std::string();
    SelectDescriptorRows(table, selection);
    auto giveBack = [&] {
        if (restore)
            RestoreSelection(table, saved);
    };

    const bool isSet = pduType == SNMP_PDU_SET || pduType == SNMP_PDU_SET_STORE;
    if (!isSet && pduType != SNMP_PDU_GET && pduType != SNMP_PDU_GETNEXT) {
        giveBack();
        return CVSNMP_NO_OID;
    }
    const int n = CountRequestRows(table, pduType);
    if (n == 0 && !traits_.sendsEmptyRequests)
        return CVSNMP_NO_OID;
    if (tag < 0)
        tag = ++tagCounter_;
    auto record = [&](uint32_t id) {
        return NewRequestRecord(id, tag, pduType, table, index, subIndex, selection, agentText_, std::move(callback),
                                std::move(decoder), saved, restore);
    };
    if (isSet && !traits_.types.int64) {
        // A session without the 64-bit types refuses a Set holding such a row: nothing is sent,
        // so that no part of the write is done.
        int position = 0;
        for (OidDescriptor* r = table; r->oid; ++r, ++position) {
            if (!IsCarriedRow(*r, pduType) || !IsInt64DisplayType(r->type))
                continue;
            const RequestData rd = record(0);
            CvSnmpError result;
            result.status = CVSNMP_BAD_VALUE_TYPE;
            result.row = position;
            result.end = 1;
            result.pduType = pduType;
            result.tag = tag;
            result.agent = rd.agent;
            Deliver(rd, result, table);
            Finish(rd, false);
            return tag;
        }
    }

    // Build the request; a row whose name or value can't be made fails the whole request.
    bool built = agentValid_ && n <= 65535;
    if (built) {
        SnmpPduCreate(&builder_, agent_, static_cast<uint16_t>(n), isSet ? SNMP_PDU_SET : pduType);
        SnmpPduSetCommunity(&builder_, (isSet ? writeCommunity_ : readCommunity_).c_str());
        std::vector<uint32_t> name;
        name.reserve(kMaxSubIds);
        std::string text;
        for (OidDescriptor* r = table; built && r->oid; ++r) {
            if (!IsCarriedRow(*r, pduType))
                continue;
            requestName(text, *r, index, subIndex);
            if (!OidTextToSubids(text, name)) {
                built = false;
            } else if (isSet) {
                built = AddSetVarBind(builder_, *r, name, traits_.types);
            } else {
                built = SnmpPduAddNullVarBind(&builder_, name.data(), static_cast<uint16_t>(name.size())) == 1;
            }
        }
        if (!built) {
            SnmpPduFree(builder_.pdu);
            builder_.pdu = nullptr;
        }
    }

    ++outstanding_;
    requests_.push_back(record(SnmpNextRequestId()));
    requests_.back().columnsApart = columnsApart;

    const uint32_t sent = built ? SnmpPduSend(&builder_, moduleInstance(), static_cast<intptr_t>(window_->handle()),
                                              timeout_, broadcast_ != 0)
                                : 0;
    if (sent == 0) {
        requests_.pop_back();
        --outstanding_;
        giveBack();
        return CVSNMP_SOCKET_ERROR;
    }
    requests_.back().requestId = sent;
    if (requestId)
        *requestId = sent;
    return tag;
}

int32_t CvSnmpControl::SendRequestInChunks(OidDescriptor* table, const std::string& index, const std::string& subIndex,
                                           const std::string& selection, uint16_t pduType, CvResultCallback callback,
                                           int32_t tag, CvIndexDecoder decoder, bool columnsApart)
{
    if (!table)
        return CVSNMP_NO_OID;
    const std::string saved = DescribeRowSelection(table, "");
    const std::string rowList = DescribeRowSelection(table, selection);
    if (rowList.empty())
        return CVSNMP_NO_OID;
    int next = 0;
    const std::string chunk = NextRequestChunk(table, rowList, 0, &next, pduType);
    if (chunk.empty())
        return CVSNMP_NO_OID;
    uint32_t id = 0;
    auto onChunk = [this](const CvSnmpError& r, OidDescriptor* t) { OnChunkResult(r, t); };
    int32_t rc = SendRequest(table, index, subIndex, chunk, pduType, onChunk, tag, &id, decoder, true, columnsApart);
    if (rc < 0)
        return rc;
    // Each chunk carries its own agent: the whole request keeps none.
    chunks_.push_back(
        RequestDataEx{NewRequestRecord(id, rc, pduType, table, index, subIndex, rowList, {}, std::move(callback),
                                       std::move(decoder), saved, !selection.empty()),
                      next, CvSnmpError{}});
    chunks_.back().columnsApart = columnsApart;
    return rc;
}

void CvSnmpControl::OnChunkResult(const CvSnmpError& result, OidDescriptor* table)
{
    auto it = std::find_if(chunks_.begin(), chunks_.end(),
                           [&](const RequestDataEx& e) { return e.requestId == result.requestId; });
    if (it == chunks_.end())
        return;
    int next = it->next;
    const std::string chunk = NextRequestChunk(it->table, it->selection, it->next, &next, it->pduType);
    it->next = next;

    auto finish = [&](CvSnmpError final) {
        RequestDataEx ex = std::move(*it);
        chunks_.erase(it);
        SelectDescriptorRows(ex.table, ex.selection);
        if (ex.callback)
            ex.callback(final, ex.table);
        if (ex.restore)
            RestoreSelection(ex.table, ex.savedSelection);
    };

    // A walk's step asks every column: a column answered in a type its row cannot show holds a
    // row of its own, and the columns after it may hold an earlier one.
    const bool spoils =
        result.status == CVSNMP_BAD_VALUE_TYPE && (it->pduType == SNMP_PDU_GET || it->pduType == SNMP_PDU_GETNEXT);
    if (spoils && it->spoiled.status == 0)
        it->spoiled = result;
    if (chunk.empty() || (result.status != 0 && !spoils)) {
        finish(result.status == 0 && it->spoiled.status != 0 ? it->spoiled : result);
        return;
    }
    if (table != it->table) {
        CvSnmpError bad = result;
        bad.status = traits_.badReceiveStatus;
        bad.message = MessageFor(bad, it->table);
        finish(bad);
        return;
    }
    RestoreSelection(it->table, it->savedSelection);
    uint32_t id = 0;
    auto onChunk = [this](const CvSnmpError& r, OidDescriptor* t) { OnChunkResult(r, t); };
    int32_t rc = SendRequest(it->table, it->index, it->subIndex, chunk, it->pduType, onChunk, it->tag, &id, it->decoder,
                             true, it->columnsApart);
    if (rc < 0) {
        CvSnmpError failed = result;
        failed.status = rc;
        failed.message = MessageFor(failed, it->table);
        finish(failed);
        return;
    }
    it->requestId = id;
}

std::string CvSnmpControl::MessageFor(const CvSnmpError& result, const OidDescriptor* table)
{
    std::string text;
    if (statusTextEvent_)
        statusTextEvent_(result, table, text);
    else
        StatusText(result, table, text);
    // A read names the type of a value its row could not show.
    if (result.pduType != SNMP_PDU_SET)
        text += AnsweredTypeNote(result.status, result.row, table);
    return text;
}

plat::LResult CvSnmpControl::Dispatch(uint32_t msg, plat::WParam wParam, plat::LParam lParam)
{
    if (msg == CVM_SNMPREPLY)
        OnSnmpResponse(wParam, lParam);
    else if (msg == CVM_SNMPRESULT)
        OnSnmpStatus(wParam, lParam);
    return 0;
}

void CvSnmpControl::OnSnmpResponse(plat::WParam wParam, plat::LParam lParam)
{
    const auto id = static_cast<int32_t>(lParam);
    switch (wParam) {
    case 0:
        // When nothing waits under that id (already fetched) the notification is dropped.
        _OVSnmpReceive(id, SnmpReceiveCallback);
        break;
    case CVSNMP_E_PARSE: {
        // The answer names its sender: for a broadcast it is not the agent the request went to.
        sockaddr_in from{};
        if (SnmpTakeMalformedSender(id, &from))
            malformedSender_ = IpBytesToText(reinterpret_cast<const uint8_t*>(&from.sin_addr.s_addr));
        window_->send(CVM_SNMPRESULT, static_cast<plat::WParam>(traits_.parseErrorStatus), static_cast<uint32_t>(id));
        break;
    }
    case CVSNMP_E_TIMEOUT: window_->send(CVM_SNMPRESULT, CVSNMP_TIMEOUT, static_cast<uint32_t>(id)); break;
    default:
        window_->send(CVM_SNMPRESULT, static_cast<plat::WParam>(traits_.unexpectedStatus), static_cast<uint32_t>(id));
        break;
    }
}

void CvSnmpControl::Finish(const RequestData& rd, bool countDown)
{
    if (countDown && outstanding_ > 0)
        --outstanding_;
    if (rd.restore)
        RestoreSelection(rd.table, rd.savedSelection);
}

void CvSnmpControl::Deliver(const RequestData& rd, CvSnmpError& result, OidDescriptor* table)
{
    for (int r : rd.ended)
        rd.table[r].selected = 1;
    if (!traits_.resultsCarryAgent)
        result.agent.clear();
    result.message = MessageFor(result, table);
    if (rd.callback)
        rd.callback(result, table);
}

void CvSnmpControl::OnSnmpStatus(plat::WParam wParam, plat::LParam lParam)
{
    // Taken at once: the handler called below may run other requests' results.
    const std::string malformedSender = std::exchange(malformedSender_, {});
    const auto status = static_cast<int32_t>(wParam);
    const SnmpPdu* pdu = status == 0 ? reinterpret_cast<const SnmpPdu*>(lParam) : nullptr;
    const uint32_t id = pdu ? static_cast<uint32_t>(pdu->requestId) : static_cast<uint32_t>(lParam);

    auto it = std::find_if(requests_.begin(), requests_.end(), [&](const RequestData& r) { return r.requestId == id; });
    if (it == requests_.end())
        return;
    const bool ends = !broadcast_ || status == CVSNMP_TIMEOUT;
    const RequestData rd = ends ? std::move(*it) : *it;
    if (ends)
        requests_.erase(it);
    // With the broadcast flag a request stays open until its time-out; it is counted down then.
    const bool countDown = ends;
    OidDescriptor* table = rd.table;

    CvSnmpError result;
    result.requestId = id;
    result.pduType = rd.pduType;
    result.tag = rd.tag;

    if (!pdu) {
        result.status = status;
        result.row = 0;
        result.end = 1;
        result.agent = malformedSender.empty() ? rd.agent : malformedSender;
        Deliver(rd, result, table);
        Finish(rd, countDown);
        return;
    }

    // Deliver drops the sender of a session whose results do not carry it.
    if (traits_.resultsCarryAgent)
        result.agent = IpBytesToText(reinterpret_cast<const uint8_t*>(&pdu->agent.sin_addr.s_addr));
    if (pdu->errorStatus == kNoSuchNameStatus && rd.columnsApart && rd.pduType == SNMP_PDU_GETNEXT && ends &&
        AskWithoutEndedColumn(rd, pdu->errorIndex, countDown))
        return;
    if (pdu->errorStatus != 0) {
        result.status = pdu->errorStatus;
        result.row = RowOfVarBindIndex(table, rd.pduType, pdu->errorIndex);
        result.end = 0;
        Deliver(rd, result, table);
        Finish(rd, countDown);
        return;
    }

    if (rd.pduType != SNMP_PDU_SET) {
        const std::string indexPart = rd.index.empty() ? std::string() : "." + rd.index;
        const size_t answered = std::min<size_t>(pdu->varbinds.size(), pdu->varbindCount);
        size_t next = 0;
        bool remembered = false;
        std::string firstMatched, firstInstance;
        // The first row whose value could not be shown: it spoils that row alone.
        int32_t spoiled = 0;
        int spoiledRow = 0;
        int position = 0;
        // Made once per answer: their room serves every row of it.
        std::string expected, matched, instance;
        // Rows the answer carried, and those of them past their column (columnsApart).
        int carried = 0, past = 0;
        for (OidDescriptor* r = table; r->oid; ++r, ++position) {
            if (!r->selected || !(r->access & CV_ACCESS_READ))
                continue;
            if (next >= answered) {
                // A short answer: this row and the later ones get nothing.
                for (OidDescriptor* rest = r; rest->oid; ++rest) {
                    if (!rest->selected || !(rest->access & CV_ACCESS_READ))
                        continue;
                    rest->unknown = true;
                    if (rest->value)
                        rest->value->clear();
                }
                result.status = CVSNMP_EMPTY_PACKET;
                result.row = position;
                result.end = 1;
                Deliver(rd, result, table);
                Finish(rd, countDown);
                return;
            }
            const SnmpVarBind& vb = pdu->varbinds[next++];
            expected.assign(r->oid).append(indexPart);
            const size_t k = std::min<size_t>(countParts(expected), vb.nameLength);
            SubidsToText(vb.name, k, matched);
            SubidsToText(vb.name + k, vb.nameLength - k, instance);
            if (r->matched)
                *r->matched = matched;
            if (r->instance)
                *r->instance = instance;
            r->answeredType = vb.tag;
            ++carried;
            if (matched != expected && rd.columnsApart && rd.pduType == SNMP_PDU_GETNEXT) {
                // Past this column's objects: the others may still hold the row.
                ++past;
                ForgetAnswer(*r);
                continue;
            }
            if (matched != expected) {
                // The agent answered beyond the row's column: the end of a walk.
                result.status = pdu->errorStatus;
                result.row = position;
                result.end = 1;
                Deliver(rd, result, table);
                Finish(rd, countDown);
                return;
            }
            if (int s = VarBindToText(*r, vb, traits_.types); s != 0 && spoiled == 0) {
                spoiled = s;
                spoiledRow = position;
            }
            if (!remembered) {
                firstMatched = matched;
                firstInstance = instance;
                remembered = true;
            }
        }
        if (carried > 0 && past == carried) {
            // Every row lies past its column: the end of a walk.
            result.status = 0;
            result.row = 0;
            result.end = 1;
            Deliver(rd, result, table);
            Finish(rd, countDown);
            return;
        }
        std::string rest = firstInstance;
        for (OidDescriptor* r = table; r->oid; ++r) {
            if (!r->selected || r->access != CV_ACCESS_INDEX)
                continue;
            if (rd.decoder)
                rd.decoder(*r, rest);
            else
                IndexToValue(*r, rest);
            if (r->matched)
                *r->matched = firstMatched;
            if (r->instance)
                *r->instance = firstInstance;
        }
        if (spoiled != 0) {
            // Every other row holds its value; a walk goes on past the row.
            result.status = spoiled;
            result.row = spoiledRow;
            result.end = rd.pduType == SNMP_PDU_GETNEXT ? 0 : 1;
            Deliver(rd, result, table);
            Finish(rd, countDown);
            return;
        }
    }

    result.status = pdu->errorStatus;
    result.row = RowOfVarBindIndex(table, rd.pduType, pdu->errorIndex);
    result.end = rd.pduType == SNMP_PDU_GETNEXT ? 0 : 1;
    Deliver(rd, result, table);
    Finish(rd, countDown);
}

bool CvSnmpControl::AskWithoutEndedColumn(const RequestData& rd, int errorIndex, bool countDown)
{
    // An SNMPv1 agent answers a GetNext whose column has no object past the request (its table
    // last in the agent's view) with noSuchName for the whole request: that column has ended, the
    // others may still hold the row.
    OidDescriptor* table = rd.table;
    const int row = RowOfVarBindIndex(table, rd.pduType, errorIndex);
    if (errorIndex <= 0 || !IsCarriedRow(table[row], rd.pduType))
        return false;
    std::vector<int> ended = rd.ended;
    ended.push_back(row);
    table[row].selected = 0;
    ForgetAnswer(table[row]);
    const auto chunk = std::find_if(chunks_.begin(), chunks_.end(),
                                    [&](const RequestDataEx& e) { return e.requestId == rd.requestId; });
    if (countDown && outstanding_ > 0)
        --outstanding_;
    RequestData again = rd;
    again.ended = ended;
    if (CountRequestRows(table, rd.pduType) == 0) {
        // No column is left. A chunk of a step ends as every row past its column does, and the
        // step goes on with its next chunk; a whole request ends as the agent answered.
        CvSnmpError result;
        result.requestId = rd.requestId;
        result.pduType = rd.pduType;
        result.tag = rd.tag;
        result.agent = rd.agent;
        result.status = chunk != chunks_.end() ? 0 : kNoSuchNameStatus;
        result.row = chunk != chunks_.end() ? 0 : row;
        result.end = 1;
        Deliver(again, result, table);
        Finish(again, false);
        return true;
    }
    uint32_t id = 0;
    const int32_t rc = SendRequest(table, rd.index, rd.subIndex, DescribeRowSelection(table, ""), rd.pduType,
                                   rd.callback, rd.tag, &id, rd.decoder, true, true);
    if (rc < 0) {
        for (int r : ended)
            table[r].selected = 1;
        ++outstanding_;
        return false;
    }
    RequestData& sent = requests_.back();
    sent.ended = std::move(ended);
    sent.selection = rd.selection;
    sent.agent = rd.agent;
    sent.savedSelection = rd.savedSelection;
    sent.restore = rd.restore;
    if (chunk != chunks_.end())
        chunk->requestId = id;
    return true;
}

bool CvSnmpControl::WaitIdle(uint32_t limitMs)
{
    // Inside a handler of this session its answers and time-outs wait until the handler
    // returns: waiting here could not end a request.
    if (window_->dispatching())
        return outstanding_ == 0;
    const uint64_t start = plat::tickCount64();
    // The transport wakes the loop at each request's deadline; this timer wakes it at the limit.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    if (limitMs)
        limit.start(static_cast<int>(std::min<uint32_t>(limitMs, std::numeric_limits<int>::max())));
    while (outstanding_ > 0) {
        // A program asked to end waits for no answer.
        if ((limitMs && plat::tickCount64() - start >= limitMs) || plat::sessionEnding())
            return false;
        // Once the transport has stopped nothing can end the requests still outstanding (and no
        // timer would wake the loop).
        if (!SnmpTransportWindow()) {
            QCoreApplication::sendPostedEvents();
            return outstanding_ == 0;
        }
        // While a request waits the transport's scan wakes the loop at its deadline, so this never
        // sleeps past it. An answer is delivered on the pass that reads it; one that came while
        // the transport's window was busy is posted, and delivered here too.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

void CvSnmpControl::FormClose(int& action)
{
    if (savedClose_)
        savedClose_(action);
    if (action == CV_CLOSE_NONE)
        return;
    WaitIdle(traits_.closeWaitLimitMs);
}

// ---------------------------------------------------------------- program-wide session

CvSnmpControl* CreateSnmpSession(const std::string& agent, const std::string& readCommunity,
                                 const std::string& writeCommunity, const CvSessionTraits& traits)
{
    defaults() = SessionDefaults{agent, readCommunity, writeCommunity};
    delete g_session;
    g_session = traits.create ? traits.create(traits) : new CvSnmpControl(traits);
    g_session->SetAgent(agent, readCommunity, writeCommunity);
    return g_session;
}

CvSnmpControl* SnmpSession()
{
    return g_session;
}

void DestroySnmpSession()
{
    delete g_session;
    g_session = nullptr;
}

void SetSessionAgent(const std::string& agent)
{
    defaults().agent = agent;
}

void SetSessionCommunities(const std::string& readCommunity, const std::string& writeCommunity)
{
    defaults().readCommunity = readCommunity;
    defaults().writeCommunity = writeCommunity;
}

const std::string& SessionDefaultAgent()
{
    return defaults().agent;
}

const std::string& SessionDefaultReadCommunity()
{
    return defaults().readCommunity;
}

const std::string& SessionDefaultWriteCommunity()
{
    return defaults().writeCommunity;
}

} // namespace devlib
