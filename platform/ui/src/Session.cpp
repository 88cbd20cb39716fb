#include "plat/Session.h"

#include <plat/MessageWindow.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

int signalFds[2] = {-1, -1};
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

// Only async-signal-safe calls here: a lock-free flag, one byte into the socket, errno left as it
// was.
extern "C" void onEndSignal(int)
{
    const int saved = errno;
    markSessionEnding();
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(signalFds[0], &byte, 1);
    errno = saved;
}

} // namespace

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
    if (app == nullptr || signalFds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalFds) != 0) {
        std::perror("SIGINT, SIGHUP and SIGTERM are not handled: socketpair");
        return;
    }
    auto* notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char bytes[16];
        while (::read(signalFds[1], bytes, sizeof bytes) > 0) {}
        endSessionNow();
    });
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
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        // The user logs out: keep what must not be lost now, the session manager may end the
        // program without waiting.
        QObject::connect(gui, &QGuiApplication::commitDataRequest, app, [](QSessionManager&) { runKeep(); });
    }
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { runKeep(); });
}

} // namespace plat
