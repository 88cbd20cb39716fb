#include "plat/CaretRest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>

namespace plat {

namespace {

// Watches every input event of the application. The check timer runs only while the caret
// blinks; input only notes its time, so a stream of mouse moves restarts no timer.
class CaretRest : public QObject {
public:
    explicit CaretRest(int idleMs) : QObject(QCoreApplication::instance()), idleMs_(idleMs)
    {
        check_.setSingleShot(true);
        connect(&check_, &QTimer::timeout, this, [this] { checkIdle(); });
        lastInput_.start();
        QCoreApplication::instance()->installEventFilter(this);
        check_.start(idleMs_);
    }

    void setIdle(int idleMs)
    {
        idleMs_ = idleMs;
        if (!resting_)
            check_.start(std::max(0, idleMs_ - int(lastInput_.elapsed())));
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::TouchBegin: input(); break;
        default: break;
        }
        return false;
    }

private:
    void input()
    {
        lastInput_.restart();
        if (!resting_)
            return;
        resting_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
        check_.start(idleMs_);
    }

    void checkIdle()
    {
        const qint64 quiet = lastInput_.elapsed();
        if (quiet < idleMs_) {
            check_.start(int(idleMs_ - quiet));
            return;
        }
        // Line edits follow the flash time as it changes: 0 shows the caret without blinking.
        flashTime_ = QGuiApplication::styleHints()->cursorFlashTime();
        resting_ = true;
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }

    int idleMs_;
    int flashTime_ = 0;
    bool resting_ = false;
    QElapsedTimer lastInput_;
    QTimer check_;
};

QPointer<CaretRest> g_rest;

} // namespace

void restCaretWhenIdle(int idleMs)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (g_rest)
        g_rest->setIdle(idleMs);
    else
        g_rest = new CaretRest(idleMs);
}

} // namespace plat
