/*
 * Sends Vadra requests as UDP broadcasts and matches replies to them by sequence number.
 * SendRequest puts each request in pending_ with a deadline; after that the message window drives
 * the work through Dispatch, where a readable socket leads to ReadReply and the timer to OnTimer,
 * and both finish in Report, which calls the handler. Tables must be registered with
 * AddRequestTable before use. Replies and time-outs need a running event loop, which CloseWait
 * provides while it waits.
 */
#include "CvVadraControl.h"

#include <plat/MessageWindow.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netmgr::discovery {

namespace {
constexpr uintptr_t kExpiryTimer = 1;
constexpr unsigned kExpiryTickMs = 20;
} // namespace

// A failure does not throw: fd_ is set only when the socket is ready, and SendRequest checks it.
// Binding with port 0 lets the system choose a port, and without SO_BROADCAST the system refuses
// sends to the broadcast address.
CvVadraControl::CvVadraControl()
    : window_(std::make_unique<plat::MessageWindow>(
          [this](uint32_t msg, plat::WParam w, plat::LParam l) { return Dispatch(msg, w, l); }))
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return;
    int on = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    window_->asyncSelect(fd_, kWmVadraReadable, plat::FD_READ);
}

// Requests still pending are dropped without calling their handlers. The registered tables are
// written to here, so they must outlive this object.
CvVadraControl::~CvVadraControl()
{
    pending_.clear();
    for (VadraEntry* table : tables_) {
        for (VadraEntry* e = table; e->name; ++e) {
            e->value.clear();
            for (VadraSubEntry* s = e->subs; s && s->name; ++s)
                s->value.clear();
        }
    }
    // The window stops watching the descriptor before it is closed, since its number can be reused
    // by another file or socket.
    if (fd_ >= 0) {
        window_->killTimer(kExpiryTimer);
        window_->asyncSelect(fd_, 0, 0);
        ::close(fd_);
    }
}

QObject* CvVadraControl::Window() const
{
    return window_.get();
}

std::string CvVadraControl::GetErrorText(const CvVadraError& result)
{
    return VadraErrorText(result.code);
}

// Applies to later requests only; those already sent keep the deadline they were given.
int CvVadraControl::SetTimeout(uint32_t ms)
{
    if (ms < kVadraMinTimeout)
        return kVadraBadTimeout;
    timeout_ = ms;
    return kVadraOk;
}

// Keeps the pointer, not a copy. Tables and sub-tables end at the first null name. Registering a
// table again only clears its values.
void CvVadraControl::AddRequestTable(VadraEntry* table)
{
    if (!table)
        return;
    for (VadraEntry* e = table; e->name; ++e) {
        e->value.clear();
        for (VadraSubEntry* s = e->subs; s && s->name; ++s)
            s->value.clear();
    }
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end())
        tables_.push_back(table);
}

void CvVadraControl::SetTarget(const std::string& mac, const std::string& password)
{
    devlib::MacFromText(mac, mac_);
    password_ = password;
}

// Returns the sequence number of the queued request, or an error code with nothing queued. The
// number advances only on success, so a failed call uses none up.
int CvVadraControl::SendRequest(VadraEntry* table, uint8_t type, CvVadraHandler handler)
{
    if (!table || std::find(tables_.begin(), tables_.end(), table) == tables_.end())
        return kVadraNoMemory;
    if (fd_ < 0)
        return kVadraSocketNotReady;
    std::vector<uint8_t> packet;
    const int encoded = EncodeVadraRequest(type, sequence_, mac_, table, password_, packet);
    if (encoded < 0)
        return encoded;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kVadraPort);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    if (::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(packet.size()))
        return kVadraSocketError;
    lastRequest_ = std::move(packet);
    // Discovery is not counted, because it stays pending until its time-out even when devices
    // answer, and CloseWait would have to sit that out.
    if (type != kVadraDiscovery)
        ++outstanding_;
    Request r;
    r.sequence = sequence_;
    std::memcpy(r.mac, mac_, 6);
    r.password = password_.substr(0, 16);
    r.type = type;
    r.table = table;
    r.handler = std::move(handler);
    r.deadline = plat::tickCount64() + timeout_;
    pending_.push_back(std::move(r));
    // The expiry scan runs only while a request waits.
    if (!window_->timerActive(kExpiryTimer))
        window_->setTimer(kExpiryTimer, kExpiryTickMs);
    return sequence_++;
}

plat::LResult CvVadraControl::Dispatch(uint32_t msg, plat::WParam, plat::LParam)
{
    if (msg == kWmVadraReadable)
        ReadReply();
    else if (msg == plat::WM_TIMER)
        OnTimer();
    return 0;
}

void CvVadraControl::ReadReply()
{
    std::vector<uint8_t> buffer(kVadraReplyBuffer, 0);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n =
        ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0 || ntohs(from.sin_port) != kVadraPort)
        return;
    const size_t length = static_cast<size_t>(n);
    VadraReplyHeader header;
    if (!ParseVadraReplyHeader(buffer.data(), length, header))
        return;
    auto request = std::find_if(pending_.begin(), pending_.end(),
                                [&](const Request& r) { return r.sequence == header.sequence && !r.expired; });
    if (request == pending_.end())
        return;
    // Discovery accepts a reply from any device. Other requests are broadcast too, so the MAC must
    // show that the addressed device answered.
    if (request->type != kVadraDiscovery) {
        if (std::memcmp(header.mac, request->mac, 6) != 0)
            return;
        request->answered = true;
    }
    int code = kVadraOk;
    switch (header.status) {
    case 0:
        // Values are decoded before Report, so the handler finds them in the table; a set request
        // is judged by its status alone.
        if (request->type != kVadraSet)
            code = DecodeVadraAttributes(buffer.data(), length, request->table);
        break;
    case 1: code = kVadraPasswordError; break;
    case 2: code = kVadraNotDone; break;
    case 3: code = kVadraBadRequestType; break;
    default: code = kVadraUnknownStatus; break;
    }
    Report(code, request);
}

// Reports at most one expired request per tick, then returns, because Report erases the node the
// loop stands on and the handler may change pending_ further. Five requests due together thus take
// five ticks, about 100 ms.
void CvVadraControl::OnTimer()
{
    if (pending_.empty()) {
        window_->killTimer(kExpiryTimer);
        return;
    }
    const uint64_t now = plat::tickCount64();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->deadline != 0 && !it->expired && now > it->deadline) {
            it->expired = 1;
            Report(kVadraTimeout, it);
            return;
        }
    }
}

// Except for a discovery reply, the request leaves the list before its handler runs, so the
// handler can send again. Three devices answering a discovery give three calls, then a last one
// with kVadraTimeout.
void CvVadraControl::Report(int code, std::list<Request>::iterator request)
{
    // A discovery request stays pending until it expires, so every device's reply is reported.
    Request r = request->type == kVadraDiscovery && code != kVadraTimeout ? *request : std::move(*request);
    if (!(r.type == kVadraDiscovery && code != kVadraTimeout))
        pending_.erase(request);
    CvVadraError result;
    result.code = code;
    result.sequence = r.sequence;
    result.requestType = r.type;
    result.mac = devlib::MacToText(r.mac);
    if (OnErrorText)
        OnErrorText(result, result.text);
    else
        result.text = GetErrorText(result);
    if (r.handler)
        r.handler(result, r.table);
    // Lowered after the handler returns, so a request still counts as outstanding during its own
    // handler.
    if (r.type != kVadraDiscovery)
        --outstanding_;
}

// Returns true once no counted request is outstanding, false when the limit is reached or the
// session ends first. Handlers and other events run inside this call.
bool CvVadraControl::CloseWait(uint32_t limitMs)
{
    const uint64_t start = plat::tickCount64();
    bool idle = true;
    while (outstanding_ > 0) {
        if (plat::tickCount64() - start >= limitMs || plat::sessionEnding()) {
            idle = false;
            break;
        }
        // The 20 ms expiry timer wakes the loop, so this never sleeps past a deadline.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    }
    // A discovery still pending gets no time-out from here on until the next SendRequest starts
    // the timer again.
    window_->killTimer(kExpiryTimer);
    return idle;
}

} // namespace netmgr::discovery
