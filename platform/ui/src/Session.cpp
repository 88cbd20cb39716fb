#include "plat/Session.h"

#include <plat/MessageWindow.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

// The socket pair that takes a signal into the event loop: the handler writes into the first, a
// notifier reads the second. The handler reads the first while the program may be making it.
std::atomic<int> signalWriteFd{-1};
int signalReadFd = -1;
// A signal came (before the socket pair existed, its byte is written once the pair is made).
std::atomic<bool> signalTaken{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
bool ended = false;

std::function<void()>& keeper()
{
    static std::function<void()> keep;
    return keep;
}

void runKeep()
{
    if (auto keep = keeper())
        keep();
}

// Only async-signal-safe calls here: lock-free flags, one byte into the socket, errno left as it
// was.
extern "C" void onEndSignal(int)
{
    const int saved = errno;
    signalTaken.store(true);
    markSessionEnding();
    if (const int fd = signalWriteFd.load(); fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void installEndSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
        // A signal the program was started with ignored stays ignored: nohup ignores SIGHUP so that
        // the program outlives its terminal, a shell ignores SIGINT for a job it runs in the
        // background.
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &sa, nullptr);
    }
}

} // namespace

void takeEndSignals()
{
    installEndSignals();
}

bool sessionEnded()
{
    return ended;
}

void endSessionNow()
{
    markSessionEnding();
    if (ended)
        return;
    ended = true;
    runKeep();
    // The windows close as the user would close them, their questions answered with what changes
    // nothing; then every event loop ends, the nested ones of dialogs too (a close that was
    // refused included), and loops started after this return at once.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

void handleSessionEnd(std::function<void()> keep)
{
    keeper() = std::move(keep);
    auto* app = QCoreApplication::instance();
    if (app == nullptr || signalReadFd >= 0)
        return;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        std::perror("SIGINT, SIGHUP and SIGTERM are not handled: socketpair");
        return;
    }
    signalReadFd = fds[1];
    auto* notifier = new QSocketNotifier(signalReadFd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char bytes[16];
        while (::read(signalReadFd, bytes, sizeof bytes) > 0) {}
        endSessionNow();
    });
    signalWriteFd.store(fds[0]);
    installEndSignals();
    // A signal taken before the socket pair existed (during the start) ends the program as soon as
    // its event loop runs.
    if (signalTaken.load()) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(fds[0], &byte, 1);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        // The user logs out: keep what must not be lost now, the session manager may end the
        // program without waiting.
        QObject::connect(gui, &QGuiApplication::commitDataRequest, app, [](QSessionManager&) { runKeep(); });
    }
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { runKeep(); });
}

} // namespace plat
