#pragma once
// The ICMP echo control without its widgets: one ICMP socket, the pending echo requests with
// their deadlines, and the results. A request is not finished by its first reply: every reply
// (an echo to a broadcast address draws many) is reported with result 0, and the request ends at
// its deadline with one result -8. Results go to OnResult when set, else to the default handling,
// which keeps State and StatusText and shows them through the bound-control hooks a form layer
// overrides (PingControl).
//
// Requests whose deadlines have passed end one a 20 ms tick, in the list's order. The ticks are
// kept in arithmetic, not timed: the timer is set only for the next tick whose expiry must be
// reported on time, and a wake reports every expiry whose tick has come before any reply it reads.
//
// The socket is a raw ICMP socket when the process may open one, else the kernel's datagram ICMP
// socket (open to the groups of net.ipv4.ping_group_range), else none: then every Send fails with
// "sendto failed" and SocketError() says why.
#include <plat/MessageWindow.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace netmgr::discovery {

constexpr uint32_t kWmIcmpReadable = 33220;
constexpr uint32_t kWmIcmpIgnored = 33219;
constexpr int kPingProgressOption = 0x400;
constexpr int kPingDefaultTimeout = 1000;

// Results and states.
constexpr int kPingReply = 0;
constexpr int kPingTimeout = -8;
constexpr int kPingStateAnswered = 3;
constexpr int kPingStateWaiting = 1;
constexpr int kPingStateUnanswered = 4;
constexpr int kPingStateSendFailed = -7;
constexpr int kPingStateSendTimedOut = -8;
constexpr int kPingStateShortWrite = -9;

enum class IcmpSocketKind { None, Raw, Datagram };

// One echo request that was sent.
struct CvIcmpReqData {
    uint16_t sequence = 0;
    std::string address;   // the target, then the source of each reply
    uint64_t deadline = 0; // tick count at sending plus the time-out
    uint8_t expired = 0;
};

class IcmpEchoControl {
public:
    // (result code, address text)
    using ResultHandler = std::function<void(int code, const std::string& address)>;

    IcmpEchoControl();
    virtual ~IcmpEchoControl();
    IcmpEchoControl(const IcmpEchoControl&) = delete;
    IcmpEchoControl& operator=(const IcmpEchoControl&) = delete;

    ResultHandler OnResult;
    // How many of the next expiries the owner shows nothing for (empty: none). The control then
    // sleeps through their ticks and reports them, in order and each as on its own tick, when it
    // next wakes (for a reply, or for the first expiry the owner shows) or when the owner calls
    // ReportDueExpiries; an owner whose other handlers read or change what an expiry's report
    // depends on calls that first, and again once they have changed it.
    std::function<int()> QuietExpiries;

    void SetTimeout(int ms) { timeout_ = ms; }
    int Timeout() const { return timeout_; }
    void SetOptions(int bits) { options_ |= bits; }
    void ClearOptions(int bits) { options_ &= ~bits; }
    int Options() const { return options_; }
    void SetLogFile(const std::string& path, bool on);
    // The target and data length Send uses when no edit is bound (dotted address; decimal, 0 = 32).
    void SetTarget(const std::string& text) { target_ = text; }
    void SetLength(const std::string& text) { length_ = text; }

    // Sends one echo request to the target; the outcome is in State().
    void Send();
    // Processes messages while State() is 1, then returns State().
    int Wait();
    // Reports the expiries whose ticks have passed, then plans the next wake anew.
    void ReportDueExpiries();

    int State() const { return state_; }
    const std::string& StatusText() const { return statusText_; }
    // The system's reason the latest Send failed (empty after one that went out).
    const std::string& SendError() const { return sendError_; }
    const std::string& TargetAddress() const { return targetAddress_; }
    int ReplyCount() const { return replyCount_; }
    const std::list<CvIcmpReqData>& Pending() const { return pending_; }

    IcmpSocketKind SocketKind() const { return kind_; }
    bool HasSocket() const { return fd_ >= 0; }
    // Why there is no socket (empty when there is one).
    const std::string& SocketError() const { return socketError_; }
    // How often the control was woken: its timer's firings and its socket's notifications handled.
    uint64_t Wakeups() const { return wakeups_; }

    // Appends "<date> <time>     <text>" to the log file.
    void WriteLog(const std::string& text);
    // What a result does without a handler: the reply row, the status and progress texts, the
    // counter, and at the time-out the end of Wait(). A handler that shares the control passes
    // the results it does not take itself here.
    void DefaultHandling(int code, const std::string& address);

protected:
    virtual std::string TargetText() const { return target_; }
    virtual std::string LengthText() const { return length_; }
    // Hooks of the default handling; the form layer shows them in its bound controls.
    virtual void ShowReplyRow(int number, const std::string& address) {}
    virtual void ShowProgress(const std::string& text) {}
    virtual void ShowCounter(int count) {}

private:
    plat::LResult Dispatch(uint32_t msg, plat::WParam wParam, plat::LParam lParam);
    void OpenSocket();
    void CloseSocket();
    // A wake of the timer or the socket: the expiries whose ticks have come, then every reply
    // waiting, then the next wake.
    void OnWake();
    // Reports every expiry whose tick has come by `now`, each as the scan would have on its tick;
    // false when a handler ended the control.
    bool ReportDue(uint64_t now);
    // Reports every reply waiting, in the order they came; false when a handler ended the control.
    bool ReportWaitingReplies();
    // Reads the socket up to the first reply to a request that has not ended and reports it; false
    // when none was waiting.
    bool ReportWaitingReply();
    // The tick on which the n-th (from 1) of the expiries still to come falls, the scan running on
    // from its next tick with nothing sent meanwhile; 0 when fewer are left.
    uint64_t ExpiryTick(int n) const;
    // Sets the timer for the next moment the owner must see: the next expiry, or the first one
    // after those it shows nothing for.
    void PlanWake();
    void Report(int code, CvIcmpReqData& request);
    // Shows the status text (and logs it with the log switch on).
    void Progress(bool always);
    void SendFailed(int state, const std::string& text, std::string why);

    std::unique_ptr<plat::MessageWindow> window_;
    int fd_ = -1;
    uint64_t wakeups_ = 0;
    IcmpSocketKind kind_ = IcmpSocketKind::None;
    uint8_t identifier_[2] = {0, 0};
    std::string socketError_;
    uint64_t latestDeadline_ = 0;
    uint64_t scanDue_ = 0;     // the expiry scan's next tick (tick count; 0 when nothing waits)
    uint64_t timerDue_ = 0;    // when the timer next fires (0 when it is off)
    uint64_t timerPeriod_ = 0; // the period it was set with
    std::string sendError_;
    int state_ = kPingStateAnswered;
    std::string statusText_;
    std::string targetAddress_;
    std::string target_;
    std::string length_ = "0";
    int replyCount_ = 0;
    int timeout_ = kPingDefaultTimeout;
    uint16_t sequence_ = 0; // datagram sockets count their own; raw sockets share one counter
    std::list<CvIcmpReqData> pending_;
    int options_ = 0;
    std::string logPath_;
    bool logOn_ = false;
};

} // namespace netmgr::discovery
