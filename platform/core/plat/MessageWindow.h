#pragma once
// Message windows: numbered messages on Qt's event loop.
//
// Every MessageWindow has a process-wide handle. A message posted to a handle is queued and
// delivered later, in posting order, by the event loop of the window's thread; a message sent to a
// handle is delivered at once (from another thread the sender waits until the window's thread has
// handled it). Posting to a handle whose window is gone fails and delivers nothing.
//
// Timers are identified by the caller's id and deliver WM_TIMER with wParam = id. Socket readiness
// notifications post a message number of the caller's choice with wParam = the socket and
// lParam = event | (error << 16), the event being one of the FD_ bits below.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace plat {

using WindowHandle = std::uintptr_t; // 0 = no window
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message numbers kept from the programs' original platform.
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_USER = 0x0400;

// Socket readiness events (lParam low word of a socket notification).
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

constexpr long selectEvent(LParam lParam)
{
    return static_cast<long>(lParam & 0xFFFF);
}
constexpr int selectError(LParam lParam)
{
    return static_cast<int>((lParam >> 16) & 0xFFFF);
}

// The window procedure: (message, wParam, lParam) -> result.
using MessageHandler = std::function<LResult(std::uint32_t msg, WParam wParam, LParam lParam)>;

class MessageWindow : public QObject {
    Q_OBJECT
public:
    explicit MessageWindow(MessageHandler handler = {}, QObject* parent = nullptr);
    ~MessageWindow() override;
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    WindowHandle handle() const { return handle_; }
    void setHandler(MessageHandler handler);

    // Queues a message for this window (PostMessage). Thread-safe.
    bool post(std::uint32_t msg, WParam wParam = 0, LParam lParam = 0);
    // Calls the window procedure now (SendMessage).
    LResult send(std::uint32_t msg, WParam wParam = 0, LParam lParam = 0);

    // SetTimer / KillTimer: a timer per id; setting an existing id restarts it with the new period.
    bool setTimer(std::uintptr_t id, unsigned periodMs);
    // The same on the real clock even while the manual clock is on: for a scan that compares
    // deadlines read from tickCount64() itself, which then follows the manual time.
    bool setRealTimer(std::uintptr_t id, unsigned periodMs);
    bool killTimer(std::uintptr_t id);
    bool timerActive(std::uintptr_t id) const;

    // WSAAsyncSelect: watch socket `fd` for `events` (FD_ bits) and post `msg` when one occurs.
    // events == 0 stops watching (do so before closing the socket). After a FD_READ / FD_ACCEPT notification the socket
    // is watched again only once the message has been handled (the handler is expected to read).
    bool asyncSelect(int fd, std::uint32_t msg, long events);

    // Message delivery for the handle (static forms of PostMessage / SendMessage).
    static bool postMessage(WindowHandle h, std::uint32_t msg, WParam wParam = 0, LParam lParam = 0);
    static LResult sendMessage(WindowHandle h, std::uint32_t msg, WParam wParam = 0, LParam lParam = 0);
    static bool isWindow(WindowHandle h);
    // Delivers a message to a window of the calling thread at once, unless one of its handlers is
    // running: then it waits in order and is delivered as soon as the outermost handler returns,
    // never inside a handler (not even one that runs a nested event loop). To a window of another
    // thread it is posted. False when the window is gone.
    static bool deliver(WindowHandle h, std::uint32_t msg, WParam wParam = 0, LParam lParam = 0);
    // True while a handler of this window runs.
    bool dispatching() const { return depth_ > 0; }
    // Messages waiting for the running handler to return.
    std::size_t deferredCount() const { return deferred_.size(); }
    // Watches the socket again before its readiness message has been handled (its handler has
    // read what it came for, and what follows may run an event loop of its own).
    void resumeWatch(int fd);

protected:
    // The window procedure; the default calls the handler given at construction (0 when none).
    virtual LResult windowProc(std::uint32_t msg, WParam wParam, LParam lParam);
    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    struct SocketWatch;
    LResult dispatch(std::uint32_t msg, WParam wParam, LParam lParam);
    void socketActivated(int fd, bool readSide);
    void socketHandled(int fd, LParam lParam);

    WindowHandle handle_ = 0;
    MessageHandler handler_;
    struct Deferred {
        std::uint32_t msg;
        WParam wParam;
        LParam lParam;
    };
    int depth_ = 0;                 // handlers of this window running
    std::deque<Deferred> deferred_; // delivered when the outermost handler returns
    struct ManualTimer {
        std::uint64_t period = 0;
        std::uint64_t due = 0;
    };
    friend void advanceClock(std::uint64_t ms);
    std::map<std::uintptr_t, ManualTimer> manualTimers_; // timers under the manual clock
    std::map<std::uintptr_t, int> timers_;               // caller's id -> Qt timer id
    std::map<int, std::uintptr_t> timerIds_;             // Qt timer id -> caller's id
    std::map<int, std::unique_ptr<SocketWatch>> sockets_;
};

// Milliseconds of a monotonic clock (GetTickCount64); the 32-bit form wraps like GetTickCount.
std::uint64_t tickCount64();
std::uint32_t tickCount();
// Replaces the clock for tests (an empty function restores the real one).
void setTickSource(std::function<std::uint64_t()> source);

// A manual clock for tests of timed behaviour without waiting. While it is on, tickCount64()
// returns the manual time and timers set from then on fire only from advanceClock(), which moves
// the time forward and delivers each timer that falls due on the way, in time order, with the
// clock standing at the moment it falls due. Timers set before stay on the real clock.
void enableManualClock(std::uint64_t startMs = 1000000);
void disableManualClock();
bool manualClockEnabled();
void advanceClock(std::uint64_t ms);

// Handles every pending event of the calling thread once (Application->ProcessMessages).
void processMessages();

// True once the program has been asked to end: SIGINT, SIGHUP or SIGTERM taken in, the desktop
// session ending (plat/Session.h), or the start check's end after the first window. From then on
// the program's own waits (answers, reads, pauses) end at once instead of at their limits, and
// long work stops at its next step.
bool sessionEnding();
// Marks the program asked to end. Safe inside a signal handler.
void markSessionEnding();

// Handles the calling thread's events as they come, asleep between them, until `done` holds,
// `deadline` passes or the program is asked to end; true when `done` held. Only events and the
// deadline wake it: it never polls.
bool waitForEvents(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done);

// True when this process chose Qt's own event dispatcher itself (the user had not set QT_NO_GLIB):
// the programs it starts then get its environment without that setting.
bool choseOwnEventDispatcher();

} // namespace plat
