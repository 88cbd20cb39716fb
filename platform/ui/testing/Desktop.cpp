#include "Desktop.h"

#include <plat/XServer.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace plat::testing::desktop {

namespace {

using xserver::atom;
using xserver::connection;
using xserver::managerAnnounced;
using xserver::managerSupports;
using xserver::root;

// The window system's notifications of every window, as they come to the program; waits wake on
// each of them.
class Watch : public QObject, public QAbstractNativeEventFilter {
public:
    static Watch* instance()
    {
        static Watch* watch = nullptr;
        if (!watch && connection())
            watch = new Watch(qApp);
        return watch;
    }

    struct State {
        bool mapped = false;
        bool framed = false; // the extents of its frame are set
    };
    State state(xcb_window_t w) const
    {
        auto it = states_.find(w);
        return it == states_.end() ? State{} : it->second;
    }

    // Asks the window manager for the frame extents of a new window of ours and calls `done` once
    // it has set them: by then it has handled every request the program made before.
    void barrier(std::function<void()> done)
    {
        xcb_connection_t* c = connection();
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root(c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        barriers_[w] = std::move(done);
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = w;
        ask.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(c, 0, root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(c);
    }

    // Called on every notification (a wait re-checks what it waits for).
    std::vector<std::function<void()>*> wakes;

    // Calls `then` once the window is settled, the program has placed it and the window manager has
    // carried that out (see whenPlaced).
    void whenSettled(QWidget& window, bool extents, bool barrier, std::function<void()> then)
    {
        pending_.push_back({&window, xcb_window_t(window.winId()), extents, barrier, std::move(then)});
        checkPending();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_connection_t* c = connection();
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            states_[reinterpret_cast<const xcb_map_notify_event_t*>(event)->window].mapped = true;
            break;
        case XCB_UNMAP_NOTIFY:
            states_[reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window].mapped = false;
            break;
        case XCB_DESTROY_NOTIFY:
            states_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (!c || e->atom != atom(c, "_NET_FRAME_EXTENTS") || e->state != XCB_PROPERTY_NEW_VALUE)
                return false;
            if (auto it = barriers_.find(e->window); it != barriers_.end()) {
                std::function<void()> done = std::move(it->second);
                barriers_.erase(it);
                xcb_destroy_window(c, e->window);
                xcb_flush(c);
                QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
            } else {
                states_[e->window].framed = true;
            }
            break;
        }
        default: return false;
        }
        for (std::function<void()>* wake : std::vector(wakes))
            (*wake)();
        checkPending();
        return false;
    }

private:
    explicit Watch(QObject* parent) : QObject(parent)
    {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
        // The root window's property changes (the window manager announcing itself) come too.
        xcb_connection_t* c = connection();
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root(c)), nullptr);
        const uint32_t mask = (a ? a->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(a);
        xcb_change_window_attributes(c, root(c), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    struct Pending {
        QPointer<QWidget> window;
        xcb_window_t id;
        bool extents;
        bool barrier;
        std::function<void()> then;
    };

    void checkPending()
    {
        for (size_t i = 0; i < pending_.size();) {
            Pending& p = pending_[i];
            if (p.window && p.window->isVisible() && !isSettled(p.id, p.extents)) {
                ++i;
                continue;
            }
            if (p.window && p.window->isVisible())
                afterPlacing(std::move(p));
            pending_.erase(pending_.begin() + std::ptrdiff_t(i));
        }
    }

    // The program places a settled window in a call it posts on these same notifications: the
    // barrier goes after that call (posted from a call posted now).
    void afterPlacing(Pending p)
    {
        QMetaObject::invokeMethod(
            this,
            [this, p] {
                QMetaObject::invokeMethod(
                    this,
                    [this, p] {
                        if (!p.window)
                            return;
                        if (!p.barrier) {
                            p.then();
                            return;
                        }
                        barrier([p] {
                            if (p.window && p.window->isVisible())
                                p.then();
                        });
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    bool isSettled(xcb_window_t w, bool extents) const
    {
        const State s = state(w);
        return s.mapped && (s.framed || !extents);
    }

    std::map<xcb_window_t, State> states_;
    std::map<xcb_window_t, std::function<void()>> barriers_;
    std::vector<Pending> pending_;
};

// Lets events run until `done` holds, woken by each notification of the window system and once the
// time is up: false then.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    Watch* watch = Watch::instance();
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(std::max<qint64>(1, deadline.remainingTime())));
        std::function<void()> wake = [&loop] { loop.quit(); };
        watch->wakes.push_back(&wake);
        // Posted calls (the program's own placing) run first: they may be all that is left to do.
        QCoreApplication::sendPostedEvents();
        if (!done())
            loop.exec();
        std::erase(watch->wakes, &wake);
    }
    return true;
}

// Settled as the program sees it: mapped, and framed where the manager announces frame extents.
bool settled(const Watch& watch, xcb_window_t w, bool extents)
{
    const Watch::State s = watch.state(w);
    return s.mapped && (s.framed || !extents);
}

std::string caption(const QWidget& w)
{
    const QString title = w.windowTitle();
    return "\"" + (title.isEmpty() ? w.objectName() : title).toStdString() + "\"";
}

std::string seconds(std::chrono::milliseconds limit)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
}

} // namespace

void watch()
{
    Watch::instance();
}

bool waitForManager(std::chrono::milliseconds limit)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    return waitUntil([c] { return managerAnnounced(c); }, limit);
}

std::string waitUntilPlaced(QWidget& window, std::chrono::milliseconds limit)
{
    xcb_connection_t* c = connection();
    Watch* watch = Watch::instance();
    if (!c || !watch || !managerAnnounced(c))
        return {};
    const QPointer<QWidget> alive(&window);
    const auto id = xcb_window_t(window.winId());
    const bool extents = managerSupports(c, "_NET_FRAME_EXTENTS");
    if (!waitUntil([&] { return !alive || !alive->isVisible() || settled(*watch, id, extents); }, limit)) {
        const Watch::State s = watch->state(id);
        return "the window manager did not " + std::string(s.mapped ? "set the frame extents of " : "map ") +
               caption(window) + " within " + seconds(limit) +
               ": the test's environment (a window manager stalled or starved of time), not the program";
    }
    if (!alive || !alive->isVisible())
        return "the window went before the window manager had framed it";
    // The program places a settled window in a call of its own after these notifications; the window
    // manager has carried that out once it answers a request made after it.
    QCoreApplication::sendPostedEvents();
    if (!managerSupports(c, "_NET_REQUEST_FRAME_EXTENTS"))
        return {};
    bool answered = false;
    watch->barrier([&answered] { answered = true; });
    if (!waitUntil([&] { return answered; }, limit))
        return "the window manager answered no request within " + seconds(limit) +
               ": the test's environment, not the program";
    // The toolkit takes in where the window now is.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return {};
}

void whenPlaced(QWidget& window, std::function<void()> then)
{
    xcb_connection_t* c = connection();
    Watch* watch = Watch::instance();
    if (!c || !watch || !managerAnnounced(c))
        return;
    watch->whenSettled(window, managerSupports(c, "_NET_FRAME_EXTENTS"),
                       managerSupports(c, "_NET_REQUEST_FRAME_EXTENTS"), std::move(then));
}

namespace {

std::optional<xserver::WindowOnScreen> onScreen(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c || !window.isWindow())
        return std::nullopt;
    return xserver::windowOnScreen(c, window);
}

} // namespace

std::optional<QRect> frameOnScreen(QWidget& window)
{
    const std::optional<xserver::WindowOnScreen> s = onScreen(window);
    return s ? std::optional<QRect>(s->frame()) : std::nullopt;
}

std::optional<QRect> clientOnScreen(QWidget& window)
{
    const std::optional<xserver::WindowOnScreen> s = onScreen(window);
    return s ? std::optional<QRect>(s->client) : std::nullopt;
}

} // namespace plat::testing::desktop
