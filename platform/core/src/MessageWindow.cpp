#include "plat/MessageWindow.h"

#include "SessionWake.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

std::mutex registryMutex;
std::unordered_map<WindowHandle, MessageWindow*>& windows()
{
    static std::unordered_map<WindowHandle, MessageWindow*> map;
    return map;
}
std::atomic<WindowHandle> nextHandle{0x1000};

// Every program runs on Qt's own event dispatcher, not GLib's. Under GLib, every posted message
// writes the loop's wake-up descriptor, and every pause and resumption of a socket watch writes it
// again: five system calls for each datagram a session receives. Qt's dispatcher wakes itself once
// per loop turn however many messages were posted, and changes the sockets it watches without a
// system call. This runs before main, so before any application object exists; a QT_NO_GLIB the
// user set is kept.
const bool kOwnEventDispatcherChosen = [] { return !::getenv("QT_NO_GLIB") && ::setenv("QT_NO_GLIB", "1", 0) == 0; }();

QEvent::Type messageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A posted message; fd >= 0 marks a socket notification whose watch resumes once it is handled.
class MessageEvent : public QEvent {
public:
    MessageEvent(std::uint32_t m, WParam w, LParam l, int socketFd = -1)
        : QEvent(messageEventType()), msg(m), wParam(w), lParam(l), fd(socketFd)
    {}
    std::uint32_t msg;
    WParam wParam;
    LParam lParam;
    int fd;
};

std::function<std::uint64_t()>& tickSource()
{
    static std::function<std::uint64_t()> source;
    return source;
}

struct ManualClock {
    bool on = false;
    std::uint64_t now = 0;
};

ManualClock& manualClock()
{
    static ManualClock clock;
    return clock;
}

} // namespace

struct MessageWindow::SocketWatch {
    std::uint32_t msg = 0;
    long events = 0;
    int type = 0; // SO_TYPE, read once: a socket's type never changes
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};

MessageWindow::MessageWindow(MessageHandler handler, QObject* parent)
    : QObject(parent), handle_(nextHandle++), handler_(std::move(handler))
{
    std::lock_guard lock(registryMutex);
    windows()[handle_] = this;
}

MessageWindow::~MessageWindow()
{
    {
        std::lock_guard lock(registryMutex);
        windows().erase(handle_);
    }
    sockets_.clear();
    // Messages still queued for this window are dropped by QObject's destructor.
}

void MessageWindow::setHandler(MessageHandler handler)
{
    handler_ = std::move(handler);
}

bool MessageWindow::post(std::uint32_t msg, WParam wParam, LParam lParam)
{
    return postMessage(handle_, msg, wParam, lParam);
}

LResult MessageWindow::send(std::uint32_t msg, WParam wParam, LParam lParam)
{
    return sendMessage(handle_, msg, wParam, lParam);
}

bool MessageWindow::postMessage(WindowHandle h, std::uint32_t msg, WParam wParam, LParam lParam)
{
    std::lock_guard lock(registryMutex);
    auto it = windows().find(h);
    if (it == windows().end())
        return false;
    QCoreApplication::postEvent(it->second, new MessageEvent(msg, wParam, lParam));
    return true;
}

LResult MessageWindow::sendMessage(WindowHandle h, std::uint32_t msg, WParam wParam, LParam lParam)
{
    MessageWindow* w = nullptr;
    {
        std::lock_guard lock(registryMutex);
        auto it = windows().find(h);
        if (it == windows().end())
            return 0;
        w = it->second;
    }
    if (w->thread() == QThread::currentThread())
        return w->dispatch(msg, wParam, lParam);
    LResult result = 0;
    QMetaObject::invokeMethod(
        w, [w, msg, wParam, lParam, &result] { result = w->dispatch(msg, wParam, lParam); },
        Qt::BlockingQueuedConnection);
    return result;
}

bool MessageWindow::isWindow(WindowHandle h)
{
    std::lock_guard lock(registryMutex);
    return windows().count(h) != 0;
}

LResult MessageWindow::windowProc(std::uint32_t msg, WParam wParam, LParam lParam)
{
    return handler_ ? handler_(msg, wParam, lParam) : 0;
}

LResult MessageWindow::dispatch(std::uint32_t msg, WParam wParam, LParam lParam)
{
    // A handler may destroy its own window: handles are never reused, so the registry tells.
    const WindowHandle self = handle_;
    ++depth_;
    const LResult result = windowProc(msg, wParam, lParam);
    if (!isWindow(self) || --depth_ > 0)
        return result;
    while (!deferred_.empty()) {
        const Deferred d = deferred_.front();
        deferred_.pop_front();
        ++depth_;
        windowProc(d.msg, d.wParam, d.lParam);
        if (!isWindow(self))
            return result;
        --depth_;
    }
    return result;
}

bool MessageWindow::deliver(WindowHandle h, std::uint32_t msg, WParam wParam, LParam lParam)
{
    MessageWindow* w = nullptr;
    {
        std::lock_guard lock(registryMutex);
        auto it = windows().find(h);
        if (it == windows().end())
            return false;
        w = it->second;
        if (w->thread() != QThread::currentThread()) {
            QCoreApplication::postEvent(w, new MessageEvent(msg, wParam, lParam));
            return true;
        }
    }
    if (w->depth_ > 0)
        w->deferred_.push_back(Deferred{msg, wParam, lParam});
    else
        w->dispatch(msg, wParam, lParam);
    return true;
}

bool MessageWindow::event(QEvent* e)
{
    if (e->type() != messageEventType())
        return QObject::event(e);
    auto* m = static_cast<MessageEvent*>(e);
    const int fd = m->fd;
    const WindowHandle self = handle_;
    dispatch(m->msg, m->wParam, m->lParam);
    if (fd >= 0 && isWindow(self))
        socketHandled(fd, m->lParam);
    return true;
}

// The handler may have stopped the watch or destroyed sockets_ entries; look again.
void MessageWindow::socketHandled(int fd, LParam lParam)
{
    auto it = sockets_.find(fd);
    if (it != sockets_.end() && it->second->read && selectEvent(lParam) != FD_CLOSE)
        it->second->read->setEnabled(true);
}

void MessageWindow::resumeWatch(int fd)
{
    auto it = sockets_.find(fd);
    if (it != sockets_.end() && it->second->read)
        it->second->read->setEnabled(true);
}

bool MessageWindow::setTimer(std::uintptr_t id, unsigned periodMs)
{
    killTimer(id);
    if (manualClock().on) {
        std::uint64_t period = periodMs == 0 ? 1 : periodMs;
        manualTimers_[id] = ManualTimer{period, manualClock().now + period};
        return true;
    }
    return setRealTimer(id, periodMs);
}

bool MessageWindow::setRealTimer(std::uintptr_t id, unsigned periodMs)
{
    killTimer(id);
    int qtId = startTimer(static_cast<int>(periodMs == 0 ? 1 : periodMs), Qt::PreciseTimer);
    if (qtId == 0)
        return false;
    timers_[id] = qtId;
    timerIds_[qtId] = id;
    return true;
}

bool MessageWindow::killTimer(std::uintptr_t id)
{
    if (manualTimers_.erase(id) != 0)
        return true;
    auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    QObject::killTimer(it->second);
    timerIds_.erase(it->second);
    timers_.erase(it);
    return true;
}

bool MessageWindow::timerActive(std::uintptr_t id) const
{
    return timers_.count(id) != 0 || manualTimers_.count(id) != 0;
}

void MessageWindow::timerEvent(QTimerEvent* e)
{
    auto it = timerIds_.find(e->timerId());
    if (it == timerIds_.end()) {
        QObject::timerEvent(e);
        return;
    }
    dispatch(WM_TIMER, it->second, 0);
}

bool MessageWindow::asyncSelect(int fd, std::uint32_t msg, long events)
{
    sockets_.erase(fd);
    if (events == 0)
        return true;
    if (fd < 0)
        return false;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    auto watch = std::make_unique<SocketWatch>();
    watch->msg = msg;
    watch->events = events;
    socklen_t typeLength = sizeof watch->type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &watch->type, &typeLength) != 0)
        watch->type = 0; // not a socket (a pipe, say): readiness is data
    if (events & (FD_READ | FD_ACCEPT | FD_CLOSE | FD_OOB)) {
        watch->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(watch->read.get(), &QSocketNotifier::activated, this, [this, fd] { socketActivated(fd, true); });
    }
    if (events & (FD_WRITE | FD_CONNECT)) {
        watch->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        connect(watch->write.get(), &QSocketNotifier::activated, this, [this, fd] { socketActivated(fd, false); });
    }
    sockets_[fd] = std::move(watch);
    return true;
}

void MessageWindow::socketActivated(int fd, bool readSide)
{
    auto it = sockets_.find(fd);
    if (it == sockets_.end())
        return;
    SocketWatch& w = *it->second;
    auto postSocket = [&](long event, int error) {
        LParam l = static_cast<LParam>(event | (static_cast<long>(error) << 16));
        QCoreApplication::postEvent(this, new MessageEvent(w.msg, static_cast<WParam>(fd), l, readSide ? fd : -1));
    };
    if (!readSide) {
        // Writable: reported once (after connecting, or when first possible), as the original did.
        w.write->setEnabled(false);
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (w.events & FD_CONNECT)
            postSocket(FD_CONNECT, err);
        if ((w.events & FD_WRITE) && err == 0)
            postSocket(FD_WRITE, 0);
        return;
    }
    w.read->setEnabled(false);
    // Only a stream socket listens or closes; a datagram socket's readiness is data (one answer
    // costs no further system call here).
    if (w.type == SOCK_STREAM) {
        int listening = 0;
        socklen_t len = sizeof listening;
        ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len);
        if (listening) {
            if (w.events & FD_ACCEPT)
                postSocket(FD_ACCEPT, 0);
            return;
        }
        char c;
        ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            if (w.events & FD_CLOSE)
                postSocket(FD_CLOSE, n == 0 ? 0 : errno);
            return;
        }
    }
    if (!(w.events & FD_READ))
        return;
    // A datagram is handled on the pass that saw it, unless a handler of this window is running:
    // then it is posted, and handled once control is back in an event loop. The handler may stop
    // the watch or destroy the window, so nothing of either is touched unless it is still there.
    if (w.type == SOCK_DGRAM && depth_ == 0) {
        const WindowHandle self = handle_;
        dispatch(w.msg, static_cast<WParam>(fd), FD_READ);
        if (isWindow(self))
            socketHandled(fd, FD_READ);
        return;
    }
    postSocket(FD_READ, 0);
}

std::uint64_t tickCount64()
{
    if (manualClock().on)
        return manualClock().now;
    if (tickSource())
        return tickSource()();
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

std::uint32_t tickCount()
{
    return static_cast<std::uint32_t>(tickCount64());
}

void setTickSource(std::function<std::uint64_t()> source)
{
    tickSource() = std::move(source);
}

void enableManualClock(std::uint64_t startMs)
{
    manualClock() = ManualClock{true, startMs};
}

void disableManualClock()
{
    manualClock().on = false;
}

bool manualClockEnabled()
{
    return manualClock().on;
}

void advanceClock(std::uint64_t ms)
{
    ManualClock& clock = manualClock();
    if (!clock.on)
        return;
    const std::uint64_t target = clock.now + ms;
    for (;;) {
        // The earliest due timer of any window; handlers may set, kill or destroy, so look anew
        // after each delivery.
        WindowHandle handle = 0;
        std::uintptr_t id = 0;
        std::uint64_t due = target + 1;
        {
            std::lock_guard lock(registryMutex);
            for (const auto& [h, w] : windows()) {
                for (const auto& [tid, t] : w->manualTimers_) {
                    if (t.due < due || (t.due == due && h < handle)) {
                        due = t.due;
                        handle = h;
                        id = tid;
                    }
                }
            }
        }
        if (due > target)
            break;
        MessageWindow* w = nullptr;
        {
            std::lock_guard lock(registryMutex);
            auto it = windows().find(handle);
            if (it == windows().end())
                continue;
            w = it->second;
        }
        auto& t = w->manualTimers_[id];
        t.due += t.period;
        clock.now = std::max(clock.now, due);
        w->dispatch(WM_TIMER, id, 0);
    }
    clock.now = target;
}

bool choseOwnEventDispatcher()
{
    return kOwnEventDispatcherChosen;
}

void processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

namespace {

// Set from a signal handler: a lock-free flag, and the wake-up of sessionEndingFd() once it has
// been made.
std::atomic<bool> endAsked{false};
std::atomic<int> endWake{-1};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void wakeEndWaiters()
{
    const int fd = endWake.load(std::memory_order_acquire);
    if (fd < 0)
        return;
    const int saved = errno;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
    errno = saved;
}

} // namespace

bool sessionEnding()
{
    return endAsked.load(std::memory_order_relaxed);
}

void markSessionEnding()
{
    endAsked.store(true, std::memory_order_relaxed);
    wakeEndWaiters();
}

int sessionEndingFd()
{
    // The counter is never read back: once written it stays readable for every later wait.
    static const int fd = [] {
        const int made = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        endWake.store(made, std::memory_order_release);
        if (sessionEnding())
            wakeEndWaiters();
        return made;
    }();
    return fd;
}

bool waitForEvents(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done)
{
    QTimer wake; // ends the sleep at the deadline
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (sessionEnding())
            return false;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        wake.start(int(std::min<std::int64_t>(left, std::numeric_limits<int>::max())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // An event posted by another thread wakes the sleep above, but a pass handles posted events
        // only at its start: the next pass would handle it and then sleep on to the deadline.
        // Handled here, before the check, it ends the wait at once. A wait whose condition already
        // holds still returns without handling any event.
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

} // namespace plat
