#include "IcmpEchoControl.h"

#include "IcmpEcho.h"

#include <devlib/core/CvConvert.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Rtl.h>

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netmgr::discovery {

namespace {

constexpr uintptr_t kEchoExpiryTimer = 1;
constexpr int kMaxReadsPerPass = 256;
constexpr unsigned kEchoExpiryTickMs = 20;
// The raw ICMP socket's type filter (Linux's ICMP_FILTER option of level SOL_RAW: a set bit keeps
// that ICMP type back), spelt out here as <linux/icmp.h> clashes with the C library's network
// headers.
constexpr int kIcmpFilterOption = 1;
constexpr uint32_t kIcmpEchoReplyType = 0;

// Every raw ICMP socket of the process sees every echo reply and sends with the process id as
// identifier, so the raw-socket controls draw their sequence numbers from one counter: a reply
// then matches only the control whose echo it answers.
uint16_t g_rawSequence = 0;

std::string Errno(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The tick count that passes the first deadline of the requests not yet ended (0 when none).
uint64_t FirstDue(const std::list<CvIcmpReqData>& pending)
{
    uint64_t due = 0;
    for (const CvIcmpReqData& request : pending)
        if (request.deadline != 0 && !request.expired && (due == 0 || request.deadline + 1 < due))
            due = request.deadline + 1; // a request is over once the tick count has passed its deadline
    return due;
}

uint64_t FirstDue(const std::vector<uint64_t>& deadlines)
{
    uint64_t due = 0;
    for (const uint64_t deadline : deadlines)
        if (deadline != 0 && (due == 0 || deadline + 1 < due))
            due = deadline + 1;
    return due;
}

// The expiry scan's rule: the tick after one at `now` (`expired`: that tick ended a request) comes
// when the first deadline still to pass (`due`, 0 when none) has passed, and at least a whole tick
// later when it ended one; 0 when no request waits.
uint64_t NextScanTick(uint64_t due, uint64_t now, bool expired)
{
    if (due == 0)
        return 0;
    uint64_t wait = due > now ? due - now : kEchoExpiryTickMs;
    if (expired)
        wait = std::max<uint64_t>(wait, kEchoExpiryTickMs);
    return now + std::min<uint64_t>(wait, UINT32_MAX / 2);
}

} // namespace

IcmpEchoControl::IcmpEchoControl()
    : window_(std::make_unique<plat::MessageWindow>(
          [this](uint32_t msg, plat::WParam w, plat::LParam l) { return Dispatch(msg, w, l); }))
{
    OpenSocket();
}

IcmpEchoControl::~IcmpEchoControl()
{
    CloseSocket();
    pending_.clear();
}

void IcmpEchoControl::OpenSocket()
{
    std::string why;
    int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    IcmpSocketKind kind = IcmpSocketKind::Raw;
    if (fd < 0) {
        why = Errno("raw ICMP socket");
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        kind = IcmpSocketKind::Datagram;
        if (fd < 0) {
            socketError_ = why + "; " + Errno("ICMP datagram socket (net.ipv4.ping_group_range)");
            return;
        }
    }
    timeval tv{3, 0};
    int on = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) < 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) {
        socketError_ = Errno("ICMP socket options");
        ::close(fd);
        return;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) < 0) {
        socketError_ = Errno("ICMP socket bind");
        ::close(fd);
        return;
    }
    if (kind == IcmpSocketKind::Raw) {
        // A raw socket is handed every ICMP datagram the host receives: each silent address of a
        // range sweep draws the kernel's own "host unreachable" once its address resolution has
        // failed, and every control of the process would wake and read each one only to drop it.
        // The kernel keeps back all but echo replies, which are all the reply check ever takes;
        // where the filter cannot be set the check still drops the rest.
        const uint32_t onlyReplies = ~(1u << kIcmpEchoReplyType);
        ::setsockopt(fd, SOL_RAW, kIcmpFilterOption, &onlyReplies, sizeof onlyReplies);
        const unsigned pid = static_cast<unsigned>(::getpid());
        identifier_[0] = static_cast<uint8_t>(pid & 0xFF);
        identifier_[1] = static_cast<uint8_t>((pid >> 8) & 0xFF);
    } else {
        // The kernel puts the socket's identifier (its local "port") into every echo it sends.
        sockaddr_in local{};
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) < 0) {
            socketError_ = Errno("ICMP socket name");
            ::close(fd);
            return;
        }
        std::memcpy(identifier_, &local.sin_port, 2);
    }
    fd_ = fd;
    kind_ = kind;
    window_->asyncSelect(fd_, kWmIcmpReadable, plat::FD_READ);
}

void IcmpEchoControl::CloseSocket()
{
    if (fd_ < 0)
        return;
    window_->killTimer(kEchoExpiryTimer);
    scanDue_ = timerDue_ = timerPeriod_ = 0;
    window_->asyncSelect(fd_, 0, 0);
    ::close(fd_);
    fd_ = -1;
    kind_ = IcmpSocketKind::None;
}

void IcmpEchoControl::SetLogFile(const std::string& path, bool on)
{
    logPath_ = path;
    logOn_ = on;
}

plat::LResult IcmpEchoControl::Dispatch(uint32_t msg, plat::WParam, plat::LParam)
{
    if (msg == plat::WM_TIMER) {
        // A periodic timer: it fires again a period on, unless it is set anew.
        timerDue_ += timerPeriod_;
        if (timerDue_ <= plat::tickCount64())
            timerDue_ = 0; // it came late: its next firing is not known
    }
    if (msg == kWmIcmpReadable || msg == plat::WM_TIMER) {
        ++wakeups_;
        OnWake();
    }
    return 0;
}

void IcmpEchoControl::Send()
{
    replyCount_ = 1;
    const std::string target = plat::Trim(TargetText());
    uint8_t ip[4] = {0, 0, 0, 0};
    // Only a dotted address is sent to: a name is never looked up nor turned into a broadcast.
    const bool isAddress = devlib::IsDottedQuad(target, ip);
    targetAddress_ = isAddress ? devlib::IpBytesToText(ip) : target;

    int dataLength = 0;
    try {
        dataLength = plat::StrToInt(plat::Trim(LengthText()));
    } catch (const plat::EConvertError& e) {
        SendFailed(kPingStateSendFailed, e.what(), e.what());
        return;
    }
    if (dataLength < 0 || dataLength > static_cast<int>(kIcmpMaxData)) {
        SendFailed(kPingStateSendFailed, "Bad data length: " + std::to_string(dataLength), "bad data length");
        return;
    }
    if (dataLength == 0)
        dataLength = static_cast<int>(kIcmpDefaultData);

    if ((options_ & kPingProgressOption) != 0) {
        statusText_ = "ICMP Ping : " + targetAddress_;
        Progress(false);
    }
    if (fd_ < 0 || !isAddress) {
        SendFailed(kPingStateSendFailed, "sendto failed",
                   fd_ < 0 ? socketError_ : "\"" + targetAddress_ + "\" is no IPv4 address");
        return;
    }
    uint16_t& counter = kind_ == IcmpSocketKind::Raw ? g_rawSequence : sequence_;
    const uint16_t sequence = counter++;
    const auto packet = BuildEchoRequest(identifier_, sequence, plat::tickCount(), static_cast<size_t>(dataLength));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, ip, 4);
    // The socket is watched from its opening on; the send re-arms its readiness message (no new
    // watch, three system calls an echo).
    window_->resumeWatch(fd_);
    const ssize_t n = ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const int err = errno;
    latestDeadline_ = plat::tickCount64() + static_cast<uint64_t>(timeout_ < 0 ? 0 : timeout_);
    state_ = kPingStateWaiting;
    if (n < 0) {
        if (err == EAGAIN || err == EWOULDBLOCK || err == ETIMEDOUT)
            SendFailed(kPingStateSendTimedOut, "timed out", std::strerror(err));
        else
            SendFailed(kPingStateSendFailed, "sendto failed", std::strerror(err));
        return;
    }
    if (static_cast<size_t>(n) < packet.size()) {
        SendFailed(kPingStateShortWrite, "Bad Packet: Wrote " + std::to_string(n) + " bytes",
                   "wrote " + std::to_string(n) + " of " + std::to_string(packet.size()) + " bytes");
        return;
    }
    sendError_.clear();
    CvIcmpReqData request;
    request.sequence = sequence;
    request.address = targetAddress_;
    request.deadline = latestDeadline_;
    pending_.push_back(request);
    // The expiry scan runs only while an echo waits, from the first deadline. A request sent
    // after the others ends after them: the ticks planned stay as they are.
    if (scanDue_ == 0 || request.deadline + 1 < scanDue_) {
        scanDue_ = NextScanTick(FirstDue(pending_), plat::tickCount64(), false);
        PlanWake();
    } else if (!window_->timerActive(kEchoExpiryTimer)) {
        PlanWake();
    }
}

uint64_t IcmpEchoControl::ExpiryTick(int n) const
{
    std::vector<uint64_t> left;
    for (const CvIcmpReqData& request : pending_)
        if (request.deadline != 0 && !request.expired)
            left.push_back(request.deadline);
    for (uint64_t tick = scanDue_; tick != 0;) {
        // The scan ends the first request, in the list's order, whose deadline the tick has passed.
        const auto ending = std::find_if(left.begin(), left.end(), [&](uint64_t deadline) { return tick > deadline; });
        const bool expired = ending != left.end();
        if (expired) {
            if (--n <= 0)
                return tick;
            left.erase(ending);
        }
        tick = NextScanTick(FirstDue(left), tick, expired);
    }
    return 0;
}

void IcmpEchoControl::PlanWake()
{
    const int quiet = QuietExpiries ? std::max(0, QuietExpiries()) : 0;
    const uint64_t at = quiet == 0 ? scanDue_ : ExpiryTick(quiet + 1);
    if (at == 0) {
        window_->killTimer(kEchoExpiryTimer);
        timerDue_ = timerPeriod_ = 0;
        return;
    }
    // Through a batch's expiries the timer runs on at its period: set again on every tick, it
    // cost a timer's removal and registration each time.
    if (at == timerDue_ && window_->timerActive(kEchoExpiryTimer))
        return;
    const uint64_t now = plat::tickCount64();
    const uint64_t wait = std::max<uint64_t>(at > now ? at - now : 0, 1);
    timerDue_ = now + wait;
    timerPeriod_ = wait;
    window_->setTimer(kEchoExpiryTimer, static_cast<unsigned>(wait));
}

void IcmpEchoControl::SendFailed(int state, const std::string& text, std::string why)
{
    sendError_ = std::move(why);
    state_ = state;
    statusText_ = text;
    Progress(true);
}

int IcmpEchoControl::Wait()
{
    // A program asked to end waits for no echo.
    while (state_ == kPingStateWaiting && !plat::sessionEnding()) {
        // The timer wakes the loop at each expiry's tick (an owner that waits here hides none of
        // them as quiet), so this never sleeps past one.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    }
    return state_;
}

void IcmpEchoControl::OnWake()
{
    // A handler may end the control: nothing of it is touched then.
    if (ReportDue(plat::tickCount64()) && ReportWaitingReplies())
        PlanWake();
}

void IcmpEchoControl::ReportDueExpiries()
{
    if (ReportDue(plat::tickCount64()))
        PlanWake();
}

bool IcmpEchoControl::ReportDue(uint64_t now)
{
    // The scan's ticks are kept in arithmetic: each one that has come ends the first request whose
    // deadline it has passed, as a timer of a tick's period would have, and its report goes out
    // now, before any reply read on this wake (a reply that comes later than an echo's tick finds
    // the echo ended).
    const plat::WindowHandle self = window_->handle();
    while (scanDue_ != 0 && scanDue_ <= now) {
        const uint64_t tick = scanDue_;
        const auto ending = std::find_if(pending_.begin(), pending_.end(), [&](const CvIcmpReqData& r) {
            return r.deadline != 0 && !r.expired && tick > r.deadline;
        });
        if (ending == pending_.end()) {
            scanDue_ = NextScanTick(FirstDue(pending_), tick, false);
            continue;
        }
        ending->expired = 1;
        // The next tick is set before the result goes out: its handler may send again.
        scanDue_ = NextScanTick(FirstDue(pending_), tick, true);
        Report(kPingTimeout, *ending);
        if (!plat::MessageWindow::isWindow(self))
            return false;
    }
    return true;
}

bool IcmpEchoControl::ReportWaitingReplies()
{
    // Every reply waiting is reported on this pass, in the order they came: the owner lists each
    // one, and the window is then drawn once for all of them rather than once between each two
    // (replies to a sweep arrive together while it sends).
    const plat::WindowHandle self = window_->handle();
    for (int reported = 0; reported < kMaxReadsPerPass && ReportWaitingReply(); ++reported)
        if (!plat::MessageWindow::isWindow(self))
            return false;
    return plat::MessageWindow::isWindow(self);
}

bool IcmpEchoControl::ReportWaitingReply()
{
    uint8_t buffer[kIcmpBufferSize];
    // Datagrams that answer no request waiting (another program's, or too late) are read and
    // dropped, or their notification would wake the loop again and again; a raw socket sees every
    // echo of the host, so a pass reads a bounded number.
    for (int read = 0; fd_ >= 0 && read < kMaxReadsPerPass; ++read) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0)
            return false;
        uint16_t sequence = 0;
        if (n == 0 ||
            !CheckEchoReply(buffer, static_cast<size_t>(n), kind_ == IcmpSocketKind::Raw, identifier_, sequence))
            continue;
        for (auto& request : pending_) {
            if (request.sequence == sequence && !request.expired) {
                uint8_t ip[4];
                std::memcpy(ip, &from.sin_addr, 4);
                request.address = devlib::IpBytesToText(ip);
                Report(kPingReply, request);
                return true;
            }
        }
    }
    return false;
}

void IcmpEchoControl::Report(int code, CvIcmpReqData& request)
{
    const std::string address = request.address;
    if (code == kPingTimeout) {
        const uint16_t sequence = request.sequence;
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->sequence == sequence) {
                pending_.erase(it);
                break;
            }
        }
    }
    if (OnResult)
        OnResult(code, address);
    else
        DefaultHandling(code, address);
}

void IcmpEchoControl::DefaultHandling(int code, const std::string& address)
{
    if (code == kPingReply) {
        ShowReplyRow(replyCount_, address);
        ++replyCount_;
        statusText_ = "Find Device !  IP = " + address + " at " + plat::TimeToStr(plat::Now());
    } else if (code == kPingTimeout) {
        if (replyCount_ >= 2) {
            statusText_ = "ICMP : OK";
            state_ = kPingStateAnswered;
        } else {
            statusText_ = "ICMP : TimeOut!";
            state_ = kPingStateUnanswered;
        }
    }
    Progress(false);
    ShowCounter(replyCount_);
}

void IcmpEchoControl::Progress(bool always)
{
    if (!always && (options_ & kPingProgressOption) == 0)
        return;
    ShowProgress(statusText_);
    if (logOn_)
        WriteLog(statusText_);
}

void IcmpEchoControl::WriteLog(const std::string& text)
{
    // The log is for the suite's operators only; a link or a pipe in its place is refused.
    const int fd = logPath_.empty() ? -1 : plat::openLogFile(logPath_);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a");
    if (!f && fd >= 0)
        ::close(fd);
    if (!f) {
        statusText_ = "Initial Logfile Error!";
        ShowProgress(statusText_);
        return;
    }
    const plat::TDateTime now = plat::Now();
    const std::string line = plat::DateToStr(now) + " " + plat::TimeToStr(now) + "     " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

} // namespace netmgr::discovery
