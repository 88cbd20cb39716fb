#include "plat/Placement.h"

#include <plat/Form.h>
#include <plat/XServer.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTextLayout>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include <xcb/xcb.h>

namespace plat {

namespace {

long long overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : (long long)both.width() * both.height();
}

} // namespace

QRect placeFrame(const PlacementScene& scene)
{
    const QRect& area = scene.area;
    QRect frame = scene.frame;
    // Larger than the area: as large as the area where the window may shrink so far.
    if (frame.width() > area.width())
        frame.setWidth(std::max(area.width(), scene.minimumFrame.width()));
    if (frame.height() > area.height())
        frame.setHeight(std::max(area.height(), scene.minimumFrame.height()));
    const int w = frame.width();
    const int h = frame.height();
    // Right and bottom edges first, so that a frame larger than the area starts where it does.
    auto inside = [&](QPoint at) {
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - w)));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - h)));
        return at;
    };
    // How much of what it must keep clear it covers, and of the windows of its kind, in pixels.
    auto covered = [&](QPoint at) {
        long long sum = 0;
        for (const QRect& k : scene.keepClear)
            sum += overlap(QRect(at, frame.size()), k);
        return sum;
    };
    auto lying = [&](QPoint at) {
        long long sum = 0;
        for (const QRect& s : scene.sameKind)
            sum += overlap(QRect(at, frame.size()), s);
        return sum;
    };
    const QPoint start = inside(frame.topLeft());
    if (covered(start) == 0)
        return QRect(start, frame.size());
    std::vector<QPoint> places;
    // Below or above what it must keep clear, at its own left, or at either side of the area.
    for (const QRect& k : scene.keepClear)
        for (int x : {frame.x(), area.left(), area.right() + 1 - w})
            for (int y : {k.bottom() + 1, k.top() - h})
                places.push_back(inside({x, y}));
    for (const QRect& s : scene.sameKind) {
        // Beside a window of its kind, level with it or with itself, or below or above it.
        for (int y : {frame.y(), s.y()}) {
            places.push_back(inside({s.right() + 1, y}));
            places.push_back(inside({s.left() - w, y}));
        }
        for (int x : {frame.x(), s.x()}) {
            places.push_back(inside({x, s.bottom() + 1}));
            places.push_back(inside({x, s.top() - h}));
        }
        for (const QRect& k : scene.keepClear) {
            places.push_back(inside({s.right() + 1, k.bottom() + 1}));
            places.push_back(inside({s.left() - w, k.bottom() + 1}));
        }
        // Cascaded: below its title bar (among keepClear, starting where the window does).
        constexpr int kCascade = 24;
        for (const QRect& k : scene.keepClear)
            if (k.topLeft() == s.topLeft()) {
                const int step = std::max(k.height(), kCascade);
                places.push_back(inside({s.x() + step, s.y() + step}));
            }
    }
    auto cost = [&](QPoint at) {
        const int distance = std::abs(at.x() - start.x()) + std::abs(at.y() - start.y());
        return std::make_tuple(covered(at), lying(at), distance);
    };
    QPoint best = start;
    auto bestCost = cost(start);
    for (QPoint at : places)
        if (const auto c = cost(at); c < bestCost) {
            best = at;
            bestCost = c;
        }
    return QRect(best, frame.size());
}

namespace {

// The kinds of window placed here: ordinary windows, dialogs and tool windows (not pop-ups, tool
// tips, splash screens, or windows the window manager is told to leave alone).
bool isPlaced(const QWidget& w)
{
    if (!w.isWindow() || w.testAttribute(Qt::WA_DontShowOnScreen) ||
        w.windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
        return false;
    const Qt::WindowType type = w.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// ---- the X window system ----

// The window manager that has announced itself on the screen, if any, and whether it announces
// the extents of its frames.
struct WindowManager {
    bool running = false;
    bool announcesExtents = false;
};

WindowManager windowManager(xcb_connection_t* c)
{
    if (!xserver::managerAnnounced(c))
        return {};
    return {true, xserver::managerSupports(c, "_NET_FRAME_EXTENTS")};
}

// A window's frame and client area on the screen: by the X server on one (the toolkit may not have
// taken in the window manager's last move or frame yet), else by the toolkit.
struct Placed {
    QRect frame;
    QRect client;
};

Placed placedOf(QWidget& w)
{
    if (xcb_connection_t* c = xserver::connection())
        if (const std::optional<xserver::WindowOnScreen> x = xserver::windowOnScreen(c, w))
            return {x->frame(), x->client};
    return {w.frameGeometry(), w.geometry()};
}

// The menu bar of a main window in screen coordinates (empty when it shows none).
QRect menuBarOf(const QWidget& w, const QRect& client)
{
    const auto* main = qobject_cast<const QMainWindow*>(&w);
    QWidget* bar = main ? main->menuWidget() : nullptr;
    if (!bar || !bar->isVisible() || bar->height() <= 0)
        return {};
    if (auto* menus = qobject_cast<QMenuBar*>(bar); menus && menus->actions().isEmpty())
        return {};
    return QRect(client.topLeft() + bar->mapTo(&w, QPoint(0, 0)), bar->size());
}

// The part of a window's frame above its client area where that is a title bar, higher than the
// frame's border at the side (empty otherwise).
QRect titleBarOf(const Placed& p)
{
    const int high = p.client.top() - p.frame.top();
    return high > p.client.left() - p.frame.left() ? QRect(p.frame.left(), p.frame.top(), p.frame.width(), high)
                                                   : QRect();
}

QWidget* ownerOf(const QWidget& w)
{
    return w.parentWidget() ? w.parentWidget()->window() : nullptr;
}

bool isModal(const QWidget& w)
{
    if (w.windowModality() != Qt::NonModal)
        return true;
    const auto* form = qobject_cast<const Form*>(&w);
    return form && form->isModal();
}

PlacementScene sceneOf(QWidget& w, const QRect& frame, const QMargins& margins)
{
    PlacementScene scene;
    QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    scene.area = screen->availableGeometry();
    scene.frame = frame;
    const bool fixed = w.minimumSize() == w.maximumSize();
    const QSize smallest = fixed ? w.size() : w.minimumSize().expandedTo(w.minimumSizeHint()).boundedTo(w.size());
    scene.minimumFrame = smallest.grownBy(margins);
    const bool main = !menuBarOf(w, frame.marginsRemoved(margins)).isEmpty();
    const bool modal = isModal(w);
    QWidget* owner = ownerOf(w);
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &w || !other->isVisible() || other->isMinimized() || !isPlaced(*other) || w.isAncestorOf(other))
            continue;
        const Placed there = placedOf(*other);
        if (const QRect bar = menuBarOf(*other, there.client); !bar.isEmpty()) {
            // A main window: its title and menu bar stay in sight.
            scene.keepClear.push_back(bar);
            if (const QRect title = titleBarOf(there); !title.isEmpty())
                scene.keepClear.push_back(title);
            continue;
        }
        if (main || modal || isModal(*other) || ownerOf(*other) != owner)
            continue;
        // Of a window of its kind, the title bar stays in sight (its top edge where it has none).
        scene.sameKind.push_back(there.frame);
        const QRect title = titleBarOf(there);
        scene.keepClear.push_back(title.isEmpty() ? QRect(there.frame.topLeft(), QSize(there.frame.width(), 1))
                                                  : title);
    }
    return scene;
}

bool leftAsItIs(const QWidget& w)
{
    return !w.isVisible() || w.isMaximized() || w.isFullScreen() || w.isMinimized();
}

// Gives the window the frame `to`, its frame being `frame` with `margins` around the client area.
void moveFrame(QWidget& w, const QRect& frame, const QRect& to, const QMargins& margins)
{
    if (to == frame)
        return;
    if (to.size() == frame.size())
        w.move(to.topLeft());
    else
        w.setGeometry(to.marginsRemoved(margins));
}

// Watches shown windows on the X server until the window manager has mapped them and set the
// extents of their frames, then places each once.
class SettleWatch : public QObject, public QAbstractNativeEventFilter {
public:
    static SettleWatch& instance()
    {
        static auto* watch = new SettleWatch(qApp);
        return *watch;
    }

    void watch(QWidget& w, bool needsExtents)
    {
        const auto id = xcb_window_t(w.winId());
        // Where the program put the window's frame, when it did: a window manager may place it
        // elsewhere by a policy of its own (some take a place at 0,0 for none at all).
        std::optional<QPoint> put;
        if (w.testAttribute(Qt::WA_Moved))
            put = w.pos();
        watched_[id] = Watched{&w, false, false, needsExtents, put};
        // A move the program makes before the window is settled counts (the manager's moves come
        // from the window system).
        w.installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Move || event->spontaneous())
            return false;
        auto* w = static_cast<QWidget*>(object);
        if (auto it = watched_.find(xcb_window_t(w->winId())); it != watched_.end() && it->second.window == w)
            it->second.put = w->pos();
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (watched_.empty() || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (auto it = watched_.find(e->window); it != watched_.end()) {
                it->second.mapped = true;
                // Extents set before the window was watched (a window shown again) count too.
                if (it->second.needsExtents && !it->second.framed)
                    if (xcb_connection_t* c = xserver::connection())
                        it->second.framed = xserver::frameExtents(c, e->window).has_value();
                settleIfDone(it);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (auto it = watched_.find(e->window); it != watched_.end())
                it->second.mapped = false;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (auto it = watched_.find(e->window); it != watched_.end() && e->state == XCB_PROPERTY_NEW_VALUE)
                if (xcb_connection_t* c = xserver::connection();
                    c && e->atom == xserver::atom(c, "_NET_FRAME_EXTENTS")) {
                    it->second.framed = true;
                    settleIfDone(it);
                }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            watched_.erase(e->window);
            break;
        }
        default: break;
        }
        return false;
    }

private:
    explicit SettleWatch(QObject* parent) : QObject(parent)
    {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    }

    struct Watched {
        QPointer<QWidget> window;
        bool mapped = false;
        bool framed = false;
        bool needsExtents = true;
        std::optional<QPoint> put;
    };

    void settleIfDone(std::map<xcb_window_t, Watched>::iterator it)
    {
        const Watched& w = it->second;
        if (!w.mapped || (w.needsExtents && !w.framed))
            return;
        QPointer<QWidget> window = w.window;
        const std::optional<QPoint> put = w.put;
        watched_.erase(it);
        if (window)
            window->removeEventFilter(this);
        // After the toolkit has taken in the events that came with these.
        QMetaObject::invokeMethod(
            this,
            [window, put] {
                if (window)
                    placeSettled(*window, put);
            },
            Qt::QueuedConnection);
    }

    static void placeSettled(QWidget& w, std::optional<QPoint> put)
    {
        xcb_connection_t* c = xserver::connection();
        if (!c || leftAsItIs(w))
            return;
        const std::optional<xserver::WindowOnScreen> now = xserver::windowOnScreen(c, w);
        if (!now)
            return;
        // From where the program put it, else from where the manager did.
        const QRect frame = now->frame();
        const QRect from = put ? QRect(*put, frame.size()) : frame;
        const QRect to = placeFrame(sceneOf(w, from, now->extents));
        if (to != frame)
            moveOnX(c, w, frame, to, now->extents);
    }

    // Asks the window manager for the frame `to` as the window's own request: the toolkit may not
    // have taken in yet where the manager put the window, the server knows. The manager reads the
    // place by the window's gravity: the frame's corner, or the client area's (static).
    static void moveOnX(xcb_connection_t* c, QWidget& w, const QRect& frame, const QRect& to, const QMargins& margins)
    {
        const auto id = xcb_window_t(w.winId());
        constexpr uint32_t kWinGravityFlag = 1u << 9;
        const std::vector<uint32_t> hints =
            xserver::property32(c, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
        const bool isStatic = hints.size() == 18 && (hints[0] & kWinGravityFlag) && hints[17] == XCB_GRAVITY_STATIC;
        const qreal ratio = w.devicePixelRatioF() > 0 ? w.devicePixelRatioF() : 1.0;
        const QRect client = to.marginsRemoved(margins);
        const QPoint at = isStatic ? client.topLeft() : to.topLeft();
        uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        std::vector<uint32_t> values = {uint32_t(int32_t(at.x() * ratio)), uint32_t(int32_t(at.y() * ratio))};
        if (to.size() != frame.size()) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values.push_back(uint32_t(client.width() * ratio));
            values.push_back(uint32_t(client.height() * ratio));
        }
        xcb_configure_window(c, id, mask, values.data());
        xcb_flush(c);
    }

    std::map<xcb_window_t, Watched> watched_;
};

// ---- tool tips ----

// A tool tip's plain text broken into lines no wider than `width` in `font`: at blanks where it
// can, inside a word where one alone is wider.
QString wrappedTip(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Blanks at a line's end stay (they take no room): the lines together are the text.
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

// A tool tip sized wider than its screen's available area is given its text in lines that fit;
// the toolkit then places it inside the screen as it places every tip.
void fitTip(QLabel& tip)
{
    const QScreen* screen = tip.screen() ? tip.screen() : QGuiApplication::primaryScreen();
    if (!screen || tip.textFormat() == Qt::RichText || Qt::mightBeRichText(tip.text()))
        return;
    const int room = screen->availableGeometry().width();
    if (tip.width() <= room)
        return;
    const int around = tip.width() - tip.contentsRect().width() + 2 * tip.margin() + 2;
    const QString wrapped = wrappedTip(tip.text(), tip.font(), room - around);
    if (wrapped == tip.text())
        return;
    tip.setText(wrapped);
    tip.resize(tip.sizeHint().boundedTo(QSize(room, tip.sizeHint().height())));
}

void placeWhenSettled(QWidget& window, bool afterShow);

// Every top-level window the toolkit shows that is not a form is placed as forms are; tool tips are
// fitted to the screen.
class ShowWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Resize)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow())
            return false;
        if (w->windowType() == Qt::ToolTip) {
            if (auto* tip = qobject_cast<QLabel*>(w); tip && event->type() == QEvent::Resize)
                fitTip(*tip);
            return false;
        }
        // (A dialog of the toolkit may take its size in its own show, after this.)
        if (event->type() == QEvent::Show && !qobject_cast<Form*>(w) && isPlaced(*w))
            placeWhenSettled(*w, true);
        return false;
    }
};

void watchShows()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        qApp->installEventFilter(new ShowWatch(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(watchShows)

} // namespace

void keepInsideScreen(QWidget& window)
{
    if (!window.isWindow())
        return;
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    QPoint to = frame.topLeft();
    // Right and bottom edges first, so that a window larger than the area keeps its top-left in it.
    to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - frame.width())));
    to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - frame.height())));
    if (to != frame.topLeft())
        window.move(to);
}

namespace {

// Without a window manager the window is where the program puts it as it is shown.
void placeAsShown(QWidget& window)
{
    if (leftAsItIs(window))
        return;
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    moveFrame(window, frame, placeFrame(sceneOf(window, frame, margins)), margins);
}

// `afterShow`: from a show event, before the window's own show handling (placed after it then).
void placeWhenSettled(QWidget& window, bool afterShow)
{
    if (!window.isWindow() || leftAsItIs(window))
        return;
    if (xcb_connection_t* c = xserver::connection()) {
        if (const WindowManager manager = windowManager(c); manager.running) {
            SettleWatch::instance().watch(window, manager.announcesExtents);
            return;
        }
    }
    if (!afterShow) {
        placeAsShown(window);
        return;
    }
    QMetaObject::invokeMethod(
        &window,
        [w = QPointer<QWidget>(&window)] {
            if (w)
                placeAsShown(*w);
        },
        Qt::QueuedConnection);
}

} // namespace

void placeOnceSettled(QWidget& window)
{
    placeWhenSettled(window, false);
}

} // namespace plat
