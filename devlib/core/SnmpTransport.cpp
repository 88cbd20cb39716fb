#include "SnmpTransport.h"

#include "CvStatus.h"

#include <plat/MessageWindow.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devlib {

namespace {

struct TrapFilter {
    intptr_t window = 0;
    std::vector<uint32_t> prefix;
    size_t stored = 0;    // traps of this window waiting to be fetched
    uint64_t dropped = 0; // traps of this window dropped for a full queue
};

// A received trap until it is fetched: the datagram as it came, decoded again when fetched, so
// a trap holds only the octets of the variables it has.
struct StoredTrap {
    int32_t id = 0;
    intptr_t owner = 0;
    sockaddr_in from{};
    std::vector<uint8_t> datagram;
};

struct Transport {
    intptr_t instance = 0;
    uint16_t refCount = 0;
    std::unique_ptr<plat::MessageWindow> window;
    int requestSocket = -1;
    int broadcastOn = -1; // the request socket's SO_BROADCAST as last set (-1 not yet)
    int trapSocket = -1;
    uint16_t trapRefCount = 0;
    std::list<SnmpPendingRequest> pending;
    std::list<TrapFilter> filters;
    std::deque<StoredTrap> traps; // oldest first
    size_t trapBytes = 0;
    uint64_t trapsDropped = 0;
    SnmpPdu trapScratch; // every received trap is decoded here first
    // Senders of answers that did not decode, oldest first, until their owners take them.
    std::deque<std::pair<int32_t, sockaddr_in>> malformed;
    uint8_t buffer[kMaxDatagramSize];
    // The answers taken off the request socket by one call.
    uint8_t answers[kAnswersPerRead][kMaxDatagramSize];
};

Transport& T()
{
    static Transport t;
    return t;
}

bool windowExists(intptr_t h)
{
    return h != 0 && plat::MessageWindow::isWindow(static_cast<plat::WindowHandle>(h));
}

// The id table: the owner window of every request sent and not yet ended.
std::map<uint32_t, intptr_t>& IdTable()
{
    static std::map<uint32_t, intptr_t> table;
    return table;
}

intptr_t g_moduleInstance = 0;

void post(intptr_t owner, uint32_t msg, uintptr_t wParam, int32_t id)
{
    plat::MessageWindow::postMessage(static_cast<plat::WindowHandle>(owner), msg, wParam, id);
}

// Tells a request's owner of its end on this pass, or, while a handler of the owner runs, as soon
// as that handler returns. Callers touch no transport state after this: the owner may send,
// fetch, or end the transport from its handler.
void tellOwner(intptr_t owner, uintptr_t wParam, int32_t id)
{
    IdTable().erase(static_cast<uint32_t>(id));
    plat::MessageWindow::deliver(static_cast<plat::WindowHandle>(owner), CVM_SNMPREPLY, wParam, id);
}

// The time-out scan is a single-shot timer armed for the earliest moment it has work: the first
// deadline of a waiting request, or, while an answer or a trap is held for its window, a check
// every kHeldCheckMs that the window is still there. Under a test's manual clock the scan polls
// every kSnmpTimerPeriod of real time instead, as the clock it compares with moves in jumps.
// scanDue is the moment the armed timer fires (0 when it polls or is off); a due moment later
// than that needs no new arming: the earlier pass arms the timer again.
uint64_t g_scanDue = 0;
// How often what is held for a window (an answer or a trap not yet fetched) is checked for a
// window that has gone.
constexpr uint64_t kHeldCheckMs = 250;

void armScanAt(uint64_t due)
{
    Transport& t = T();
    if (!t.window)
        return;
    if (plat::manualClockEnabled()) {
        if (!t.window->timerActive(CV_SNMP_TIMER) || g_scanDue != 0) {
            t.window->setRealTimer(CV_SNMP_TIMER, kSnmpTimerPeriod);
            g_scanDue = 0;
        }
        return;
    }
    if (t.window->timerActive(CV_SNMP_TIMER) && g_scanDue != 0 && g_scanDue <= due)
        return;
    const uint64_t now = plat::tickCount64();
    const uint64_t wait = due > now ? due - now : 1;
    g_scanDue = now + wait;
    t.window->setRealTimer(CV_SNMP_TIMER, static_cast<unsigned>(std::min<uint64_t>(wait, UINT32_MAX / 2)));
}

// A request is over when the tick count is greater than its deadline.
uint64_t expiryOf(const SnmpPendingRequest& p)
{
    return p.deadline + 1;
}

void stopScan()
{
    Transport& t = T();
    g_scanDue = 0;
    if (t.window)
        t.window->killTimer(CV_SNMP_TIMER);
}

void closeSocket(int& fd)
{
    if (fd < 0)
        return;
    if (T().window)
        T().window->asyncSelect(fd, 0, 0);
    ::close(fd);
    fd = -1;
}

// The pending copy keeps names, tags and the slot count, but no value memory.
SnmpPdu pendingCopy(const SnmpPdu& pdu)
{
    SnmpPdu copy = pdu;
    for (SnmpVarBind& vb : copy.varbinds)
        vb.value.clear();
    return copy;
}

bool prefixOf(const std::vector<uint32_t>& prefix, const uint32_t* oid, size_t length)
{
    return prefix.size() <= length && std::equal(prefix.begin(), prefix.end(), oid);
}

size_t storedBytes(const StoredTrap& trap)
{
    return sizeof(StoredTrap) + trap.datagram.capacity();
}

TrapFilter* filterOf(intptr_t window)
{
    for (TrapFilter& f : T().filters) {
        if (f.window == window)
            return &f;
    }
    return nullptr;
}

// Takes the trap at `it` out of the queue and gives it back.
StoredTrap takeTrap(std::deque<StoredTrap>::iterator it)
{
    Transport& t = T();
    StoredTrap trap = std::move(*it);
    t.traps.erase(it);
    t.trapBytes -= storedBytes(trap);
    if (TrapFilter* f = filterOf(trap.owner); f && f->stored > 0)
        --f->stored;
    return trap;
}

void removeTrapsOf(intptr_t window)
{
    Transport& t = T();
    for (auto it = t.traps.begin(); it != t.traps.end();) {
        if (it->owner == window) {
            t.trapBytes -= storedBytes(*it);
            it = t.traps.erase(it);
        } else {
            ++it;
        }
    }
    if (TrapFilter* f = filterOf(window))
        f->stored = 0;
}

// Decodes a trap as the transport received it; false when it does not decode as a Trap.
bool decodeTrap(SnmpPdu& trap, const uint8_t* data, size_t length)
{
    trap.varbinds.resize(kMaxTrapVarbinds);
    trap.varbindCount = 0;
    return DecodeSnmpResponse(&trap, data, length) == 0 && trap.type == SNMP_PDU_TRAP;
}

// Stored traps of a window that is gone.
void removeOrphanTraps()
{
    for (TrapFilter& f : T().filters) {
        if (f.stored > 0 && !windowExists(f.window))
            removeTrapsOf(f.window);
    }
}

SnmpDecodeFailureFn g_decodeFailureReport = nullptr;
SnmpOtherValueTypes g_otherValueTypes = SnmpOtherValueTypes::Keep;

void reportDecodeFailure(SnmpDecodeStep step)
{
    if (g_decodeFailureReport)
        g_decodeFailureReport(step);
}

// Keeps the sender of an answer to `id` that did not decode, for its owner to take when it hears of
// it; the oldest goes first when owners leave them.
void keepMalformedSender(int32_t id, const sockaddr_in& from)
{
    Transport& t = T();
    if (t.malformed.size() >= kMaxQueuedAnswers)
        t.malformed.pop_front();
    t.malformed.emplace_back(id, from);
}

bool sameAgent(const sockaddr_in& from, const sockaddr_in& agent)
{
    return from.sin_addr.s_addr == agent.sin_addr.s_addr && from.sin_port == htons(kAgentPort);
}

// One datagram from `socket` into `buffer`, with its sender; 0 or less when nothing usable came
// (an error, an empty datagram, or a sender that is not IPv4).
ssize_t receiveDatagram(int socket, uint8_t* buffer, size_t size, sockaddr_in& from)
{
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    return from.sin_family == AF_INET ? n : -1;
}

// What an owner is to hear of a datagram filed for its request, once the filing is over.
struct Notice {
    intptr_t owner = 0;
    uintptr_t wParam = 0;
    int32_t id = 0;
    // The step where the answer stopped decoding, reported before its owner is told.
    SnmpDecodeStep failed = SnmpDecodeStep::None;
};

// Files one answer into its request; what its owner is to hear goes into `notices`.
void fileAnswer(const uint8_t* data, size_t n, const sockaddr_in& from, std::vector<Notice>& notices)
{
    Transport& t = T();
    int32_t id = 0;
    uint8_t tag = 0;
    if (!SnmpPeekMessage(data, n, &id, &tag) || tag != SNMP_PDU_RESPONSE)
        return;
    // Only the agent the request went to may answer it; a broadcast takes answers from anyone.
    auto it = std::find_if(t.pending.begin(), t.pending.end(), [&](const SnmpPendingRequest& p) {
        if (p.pdu.requestId != id || p.header.broadcast == 0)
            return false;
        return p.header.broadcast == kBroadcastRequest || sameAgent(from, p.pdu.agent);
    });
    if (it == t.pending.end())
        return;

    const intptr_t owner = it->header.owner;
    if (it->header.broadcast == kBroadcastRequest) {
        if (it->answers.size() >= kMaxQueuedAnswers)
            return;
        SnmpPdu answer = pendingCopy(it->pdu);
        answer.agent = from;
        SnmpDecodeStep step = SnmpDecodeStep::None;
        if (DecodeSnmpResponse(&answer, data, n, &step, g_otherValueTypes) != 0) {
            // The broadcast stays open for the other agents.
            if (windowExists(owner))
                keepMalformedSender(id, from);
            notices.push_back({windowExists(owner) ? owner : 0, CVSNMP_E_PARSE, id, step});
            return;
        }
        if (!windowExists(owner)) {
            t.pending.erase(it);
            return;
        }
        it->answers.push_back(std::move(answer));
        it->answered = true;
        notices.push_back({owner, 0, id});
        return;
    }

    it->pdu.agent = from;
    it->answered = true;
    SnmpDecodeStep step = SnmpDecodeStep::None;
    if (DecodeSnmpResponse(&it->pdu, data, n, &step, g_otherValueTypes) != 0) {
        t.pending.erase(it);
        if (windowExists(owner))
            keepMalformedSender(id, from);
        notices.push_back({windowExists(owner) ? owner : 0, CVSNMP_E_PARSE, id, step});
        return;
    }
    if (windowExists(owner))
        notices.push_back({owner, 0, id});
    else
        t.pending.erase(it);
}

// Files every answer waiting on the request socket, at most kMaxQueuedAnswers of them: answers
// that came together are all taken on one pass, none left waiting behind a time-out. Each call
// takes up to kAnswersPerRead of them at once; a call that found fewer emptied the socket, so only
// a full one is followed by another (which may find none): at most one call per pass finds nothing.
void fileWaitingAnswers(std::vector<Notice>& notices)
{
    Transport& t = T();
    size_t taken = 0;
    while (taken < kMaxQueuedAnswers && t.requestSocket >= 0) {
        const unsigned want = static_cast<unsigned>(std::min<size_t>(kAnswersPerRead, kMaxQueuedAnswers - taken));
        mmsghdr messages[kAnswersPerRead];
        iovec parts[kAnswersPerRead];
        sockaddr_in from[kAnswersPerRead];
        std::memset(messages, 0, sizeof messages);
        std::memset(from, 0, sizeof from);
        for (unsigned i = 0; i < want; ++i) {
            parts[i] = {t.answers[i], sizeof t.answers[i]};
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_name = &from[i];
            messages[i].msg_hdr.msg_namelen = sizeof from[i];
        }
        const int n = ::recvmmsg(t.requestSocket, messages, want, MSG_DONTWAIT, nullptr);
        if (n <= 0)
            return; // none left (or an error the next readiness reports again)
        for (int i = 0; i < n; ++i)
            if (messages[i].msg_len > 0 && from[i].sin_family == AF_INET)
                fileAnswer(t.answers[i], messages[i].msg_len, from[i], notices);
        taken += static_cast<size_t>(n);
        if (static_cast<unsigned>(n) < want)
            return;
    }
}

// The owners hear of their answers. The transport is not touched here: a handler may send, fetch,
// or end the transport. A decode failure is reported first (the report may show boxes and so
// process messages; its request has left the list or stays open for other agents).
void tellOwners(const std::vector<Notice>& notices)
{
    for (const Notice& n : notices) {
        if (n.wParam == CVSNMP_E_PARSE)
            reportDecodeFailure(n.failed);
        if (n.owner != 0)
            tellOwner(n.owner, n.wParam, n.id);
    }
}

void receiveAnswer()
{
    Transport& t = T();
    std::vector<Notice> notices;
    fileWaitingAnswers(notices);
    // The datagrams are read: the socket is watched again before any owner's handler runs.
    t.window->resumeWatch(t.requestSocket);
    tellOwners(notices);
}

void scanTimeouts()
{
    Transport& t = T();
    // Answers that came before the deadlines but wait unread (the program was busy) are theirs:
    // they are filed first, so a request answered in time is never taken for timed out.
    std::vector<Notice> answers;
    fileWaitingAnswers(answers);
    const uint64_t now = plat::tickCount64();
    struct Expired {
        intptr_t owner;
        int32_t id;
    };
    std::vector<Expired> expired;
    auto& list = t.pending;
    for (auto it = list.begin(); it != list.end();) {
        if (!windowExists(it->header.owner)) {
            it = list.erase(it);
        } else if (it->answered) {
            ++it;
        } else if (now > it->deadline) {
            expired.push_back({it->header.owner, it->pdu.requestId});
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    removeOrphanTraps();
    // The next pass: the earliest deadline still waiting, or the check of what is held. With
    // nothing left the program sleeps until its next request.
    uint64_t due = 0;
    for (const SnmpPendingRequest& p : list) {
        const uint64_t at = p.answered ? now + kHeldCheckMs : expiryOf(p);
        if (due == 0 || at < due)
            due = at;
    }
    if (!t.traps.empty() && (due == 0 || now + kHeldCheckMs < due))
        due = now + kHeldCheckMs;
    if (due == 0) {
        stopScan();
    } else if (!plat::manualClockEnabled() || g_scanDue != 0) {
        g_scanDue = 0; // the timer that fired is armed again for the next pass
        armScanAt(due);
    }
    // The owners are told once the scan is done, of their answers first: their handlers may send
    // or end requests.
    tellOwners(answers);
    for (const Expired& e : expired)
        tellOwner(e.owner, CVSNMP_E_TIMEOUT, e.id);
}

void receiveTrap()
{
    Transport& t = T();
    sockaddr_in from{};
    const ssize_t n = receiveDatagram(t.trapSocket, t.buffer, sizeof t.buffer, from);
    if (n <= 0)
        return;
    removeOrphanTraps();
    SnmpPdu& trap = t.trapScratch;
    if (!decodeTrap(trap, t.buffer, size_t(n)))
        return;
    auto f = std::find_if(t.filters.begin(), t.filters.end(), [&](const TrapFilter& filter) {
        return prefixOf(filter.prefix, trap.enterprise, trap.enterpriseLength);
    });
    if (f == t.filters.end() || !windowExists(f->window))
        return;
    if (t.traps.size() >= kMaxStoredTraps) {
        const StoredTrap oldest = takeTrap(t.traps.begin());
        ++t.trapsDropped;
        if (TrapFilter* owner = filterOf(oldest.owner)) {
            ++owner->dropped;
            if (windowExists(owner->window))
                post(owner->window, CVM_SNMPTRAP, CVSNMP_E_TRAPSDROPPED, static_cast<int32_t>(owner->dropped));
        }
    }
    StoredTrap stored;
    stored.id = static_cast<int32_t>(SnmpTakeRequestId());
    stored.owner = f->window;
    stored.from = from;
    stored.datagram.assign(t.buffer, t.buffer + n);
    t.trapBytes += storedBytes(stored);
    ++f->stored;
    const int32_t id = stored.id;
    t.traps.push_back(std::move(stored));
    // A held trap whose window goes before fetching it is freed by the scan.
    armScanAt(plat::tickCount64() + kHeldCheckMs);
    post(f->window, CVM_SNMPTRAP, 0, id);
}

plat::LResult hiddenWindowProc(uint32_t msg, plat::WParam wParam, plat::LParam)
{
    switch (msg) {
    case plat::WM_TIMER:
        if (wParam == CV_SNMP_TIMER)
            scanTimeouts();
        return 0;
    case CVM_SNMPSOCKET:
        if (T().requestSocket >= 0)
            receiveAnswer();
        return 0;
    case CVM_TRAPSOCKET:
        if (T().trapSocket >= 0)
            receiveTrap();
        return 0;
    default: return 0;
    }
}

void destroyWindow()
{
    Transport& t = T();
    closeSocket(t.requestSocket);
    t.broadcastOn = -1;
    closeSocket(t.trapSocket);
    t.filters.clear();
    t.trapRefCount = 0;
    t.pending.clear();
    t.traps.clear();
    t.malformed.clear();
    t.trapBytes = 0;
    g_scanDue = 0;
    t.window.reset();
}

// Hands a stored trap to its window's callback; the trap leaves the queue first.
int32_t receiveStoredTrap(int32_t id, SnmpReceiveFn callback)
{
    Transport& t = T();
    auto it = std::find_if(t.traps.begin(), t.traps.end(), [&](const StoredTrap& s) { return s.id == id; });
    if (it == t.traps.end())
        return CVSNMP_E_NOREPLY;
    const StoredTrap trap = takeTrap(it);
    SnmpPendingRequest entry;
    entry.header.broadcast = 0;
    entry.header.timeout = kTrapKeepMs;
    entry.header.owner = trap.owner;
    entry.answered = true;
    if (!decodeTrap(entry.pdu, trap.datagram.data(), trap.datagram.size()))
        return CVSNMP_E_NOREPLY;
    entry.pdu.varbinds.resize(entry.pdu.varbindCount);
    entry.pdu.agent = trap.from;
    entry.pdu.requestId = trap.id;
    if (callback)
        callback(&entry.pdu, &entry);
    return 0;
}

} // namespace

extern "C" {

int32_t _InitSNMPModule(intptr_t instance)
{
    T().instance = instance;
    return static_cast<int32_t>(instance);
}

int32_t _OVSnmpInit(intptr_t, const char*)
{
    Transport& t = T();
    if (t.refCount == 0) {
        t.window = std::make_unique<plat::MessageWindow>(hiddenWindowProc);
        if (!t.window)
            return CVSNMP_E_NOWINDOW;
        t.requestSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Room for the answers of a whole network to one broadcast, which come at once: the
        // system grants what its limit allows (twice net.core.rmem_max at most), never less than
        // its default.
        const int room = static_cast<int>(kMaxQueuedAnswers * kMaxDatagramSize);
        if (t.requestSocket >= 0)
            ::setsockopt(t.requestSocket, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        if (t.requestSocket < 0 || !t.window->asyncSelect(t.requestSocket, CVM_SNMPSOCKET, plat::FD_READ)) {
            destroyWindow();
            return CVSNMP_E_WINSOCK;
        }
    }
    ++t.refCount;
    return 0;
}

int32_t _OVSnmpSend(const SnmpRequestHeader* header, SnmpPdu* pdu)
{
    Transport& t = T();
    if (!header || !pdu)
        return -1;
    pdu->requestId = static_cast<int32_t>(SnmpTakeRequestId());
    size_t length = kMaxRequestSize;
    int rc = EncodeSnmpMessage(header, pdu, t.buffer, &length);
    if (rc != 0)
        return rc;
    if (t.requestSocket < 0)
        return -1;
    const int on = header->broadcast == kBroadcastRequest ? 1 : 0;
    if (on != t.broadcastOn && ::setsockopt(t.requestSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0)
        t.broadcastOn = on;
    sockaddr_in to = pdu->agent;
    to.sin_family = AF_INET;
    to.sin_port = htons(kAgentPort);
    if (::sendto(t.requestSocket, t.buffer, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(length))
        return -1;
    SnmpPendingRequest entry;
    entry.header = *header;
    entry.pdu = pendingCopy(*pdu);
    entry.pdu.agent = to;
    entry.datagram.assign(t.buffer, t.buffer + length);
    entry.deadline = plat::tickCount64() + header->timeout;
    const uint64_t expiry = expiryOf(entry);
    t.pending.push_back(std::move(entry));
    armScanAt(expiry);
    return 0;
}

int32_t _OVSnmpReceive(int32_t requestId, SnmpReceiveFn callback)
{
    Transport& t = T();
    auto it = std::find_if(t.pending.begin(), t.pending.end(),
                           [&](const SnmpPendingRequest& p) { return p.pdu.requestId == requestId; });
    if (it == t.pending.end())
        return receiveStoredTrap(requestId, callback);
    if (!it->answered)
        return CVSNMP_E_NOREPLY;
    if (it->header.broadcast == kBroadcastRequest) {
        SnmpPdu answer = std::move(it->answers.front());
        it->answers.pop_front();
        it->answered = !it->answers.empty();
        // Fetched: the broadcast waits for its deadline again.
        if (!it->answered)
            armScanAt(expiryOf(*it));
        if (callback)
            callback(&answer, &*it);
        return 0;
    }
    // The entry leaves the list before the callback runs, so a callback that waits for messages
    // can't meet it again; it is freed when the callback returns.
    SnmpPendingRequest entry = std::move(*it);
    t.pending.erase(it);
    if (callback)
        callback(&entry.pdu, &entry);
    return 0;
}

int32_t _OVSnmpDone(intptr_t session)
{
    Transport& t = T();
    if (t.refCount == 0)
        return 0;
    --t.refCount;
    t.pending.remove_if([&](const SnmpPendingRequest& p) {
        if (p.header.session != session)
            return false;
        IdTable().erase(static_cast<uint32_t>(p.pdu.requestId));
        return true;
    });
    if (t.refCount == 0)
        destroyWindow();
    return 0;
}

int32_t _FinalSNMPModule()
{
    destroyWindow();
    T().refCount = 0;
    return 1;
}

int32_t _OVSnmpTrapInit(intptr_t window, const uint32_t* prefix, uint16_t length)
{
    Transport& t = T();
    if (length > kMaxSubIds || (length && !prefix))
        return CVSNMP_E_TRAPFILTER;
    for (const TrapFilter& f : t.filters) {
        if (prefixOf(f.prefix, prefix, length))
            return CVSNMP_E_TRAPFILTER;
    }
    if (!t.window)
        return CVSNMP_E_NOWINDOW;
    if (t.trapSocket < 0) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(kTrapPort);
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
            !t.window->asyncSelect(fd, CVM_TRAPSOCKET, plat::FD_READ)) {
            if (fd >= 0)
                ::close(fd);
            return CVSNMP_E_WINSOCK;
        }
        t.trapSocket = fd;
    }
    ++t.trapRefCount;
    t.filters.push_back(TrapFilter{window, std::vector<uint32_t>(prefix, prefix + length)});
    return 0;
}

int32_t _OVSnmpTrapDone(intptr_t window)
{
    Transport& t = T();
    t.filters.remove_if([&](const TrapFilter& f) { return f.window == window; });
    removeTrapsOf(window);
    if (t.filters.empty())
        closeSocket(t.trapSocket);
    if (t.trapRefCount > 0)
        --t.trapRefCount;
    return 0;
}

} // extern "C"

uint32_t SnmpPduSend(SnmpPduBuilder* builder, intptr_t session, intptr_t owner, uint32_t timeoutMs, bool broadcast)
{
    if (!builder || !builder->pdu)
        return 0;
    SnmpRequestHeader header;
    std::memcpy(header.community, builder->community, sizeof header.community);
    header.community[sizeof header.community - 1] = 0;
    header.communityLength = static_cast<uint16_t>(std::strlen(header.community));
    header.broadcast = broadcast ? kBroadcastRequest : kOrdinaryRequest;
    header.timeout = timeoutMs;
    header.session = session;
    header.owner = owner;
    int32_t rc = _OVSnmpSend(&header, builder->pdu);
    uint32_t id = rc == 0 ? static_cast<uint32_t>(builder->pdu->requestId) : 0;
    SnmpPduFree(builder->pdu);
    builder->pdu = nullptr;
    if (id)
        IdTable()[id] = owner;
    return id;
}

void SnmpIdTableRemove(uint32_t requestId)
{
    IdTable().erase(requestId);
}

void SnmpIdTableFree()
{
    IdTable().clear();
}

size_t SnmpIdTableSize()
{
    return IdTable().size();
}

void SnmpSetModuleInstance(intptr_t instance)
{
    g_moduleInstance = instance;
}

intptr_t SnmpModuleInstance()
{
    return g_moduleInstance;
}

size_t SnmpPendingCount()
{
    return T().pending.size();
}

SnmpTrapQueueState SnmpTrapQueue()
{
    const Transport& t = T();
    return SnmpTrapQueueState{t.traps.size(), t.trapBytes, t.trapsDropped};
}

intptr_t SnmpTransportWindow()
{
    return T().window ? static_cast<intptr_t>(T().window->handle()) : 0;
}

void SnmpSetDecodeFailureReport(SnmpDecodeFailureFn report)
{
    g_decodeFailureReport = report;
}

SnmpDecodeFailureFn SnmpDecodeFailureReport()
{
    return g_decodeFailureReport;
}

void SnmpSetOtherValueTypes(SnmpOtherValueTypes other)
{
    g_otherValueTypes = other;
}

bool SnmpTakeMalformedSender(int32_t requestId, sockaddr_in* sender)
{
    auto& malformed = T().malformed;
    auto it =
        std::find_if(malformed.begin(), malformed.end(), [requestId](const auto& m) { return m.first == requestId; });
    if (it == malformed.end())
        return false;
    if (sender)
        *sender = it->second;
    malformed.erase(it);
    return true;
}

} // namespace devlib
