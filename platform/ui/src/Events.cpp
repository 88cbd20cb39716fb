/*
 * Gives a widget a set of replaceable handlers by turning Qt signals and filtered events into
 * calls of them. The first request for a widget's events creates a hub as its child, which
 * connects the signals that suit the widget's class and installs itself as an event filter; later
 * requests find the same hub by its name. A handler is looked up when the signal or event arrives,
 * so it can be set or changed at any time. Tags are separate from the hub and live in a dynamic
 * property.
 */
#include "plat/Events.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace plat {

namespace {

constexpr const char* kHubName = "plat_control_events";

// Holds a widget's event slots and turns its signals and events into calls of them.
class EventHub : public QObject {
public:
    explicit EventHub(QWidget* w) : QObject(w), widget_(w)
    {
        setObjectName(kHubName);
        auto fire = [this](NotifyEvent ControlEvents::*slot) {
            // Copy first: a handler may replace the slot while it runs.
            NotifyEvent handler = events.*slot;
            if (handler)
                handler(widget_);
        };
        auto change = [fire] { fire(&ControlEvents::OnChange); };
        auto click = [fire] { fire(&ControlEvents::OnClick); };
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            connect(e, &QLineEdit::textChanged, this, change);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            connect(p, &QPlainTextEdit::textChanged, this, change);
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            connect(t, &QTextEdit::textChanged, this, change);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Only the user's choice or typing, not a selection made by code.
            connect(c, &QComboBox::activated, this, change);
            // Only an editable combo box has a line edit, and it is looked up just once, so the
            // box must be editable before its first events() call for typing to count.
            if (QLineEdit* e = c->lineEdit())
                connect(e, &QLineEdit::textEdited, this, change);
        } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
            connect(s, &QAbstractSlider::valueChanged, this, change);
        } else if (auto* sp = qobject_cast<QSpinBox*>(w)) {
            connect(sp, &QSpinBox::valueChanged, this, change);
        }
        // The toggled signal follows the check state, so code that changes the state fires OnClick
        // as well.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            connect(static_cast<QAbstractButton*>(w), &QAbstractButton::toggled, this, click);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            connect(b, &QAbstractButton::clicked, this, click);
        } else {
            // Other widgets have no click signal to use, so a click is put together from mouse
            // events. A scroll area gets those on its viewport, while keys and focus belong to the
            // widget itself; hence two filter targets, which are the same object for a plain
            // widget.
            mouseTarget_ = w;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
                mouseTarget_ = area->viewport();
            mouseTarget_->installEventFilter(this);
        }
        w->installEventFilter(this);
    }

    ControlEvents events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_) {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
                KeyEvent h = event->type() == QEvent::KeyPress ? events.OnKeyDown : events.OnKeyUp;
                if (h) {
                    auto* ke = static_cast<QKeyEvent*>(event);
                    int key = ke->key();
                    h(widget_, key, ke->modifiers());
                    // A key of 0 after the handler stops the event from reaching the widget.
                    if (key == 0)
                        return true;
                }
            } else if (event->type() == QEvent::FocusIn && withinWindow(event)) {
                NotifyEvent h = events.OnEnter;
                if (h)
                    h(widget_);
            } else if (event->type() == QEvent::FocusOut && withinWindow(event)) {
                NotifyEvent h = events.OnExit;
                if (h)
                    h(widget_);
            }
        }
        if (watched == mouseTarget_) {
            if (event->type() == QEvent::MouseButtonPress) {
                // Pressing another button clears the flag, so left down, right down, left up is
                // not a click.
                pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            } else if (event->type() == QEvent::MouseButtonRelease) {
                auto* me = static_cast<QMouseEvent*>(event);
                const bool inside = mouseTarget_->rect().contains(me->position().toPoint());
                // A double click arrives as press, release, double-click, release. The first
                // release fires OnClick; the double-click event fires OnDblClick and leaves
                // pressed_ false, so the last release fires nothing.
                if (pressed_ && inside && me->button() == Qt::LeftButton) {
                    pressed_ = false;
                    NotifyEvent h = events.OnClick;
                    if (h)
                        h(widget_);
                }
                pressed_ = false;
            } else if (event->type() == QEvent::MouseButtonDblClick) {
                NotifyEvent h = events.OnDblClick;
                if (h)
                    h(widget_);
            }
        }
        // Handled or not, the event goes on to the widget, which keeps its normal behaviour.
        return false;
    }

private:
    // A focus change between the controls of a window, not the window losing or regaining the
    // focus to another window (a message box shown on leaving a control would leave the control the
    // user went to) or to a pop-up menu.
    static bool withinWindow(QEvent* event)
    {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
               reason != Qt::MenuBarFocusReason;
    }

    QWidget* widget_;
    QWidget* mouseTarget_ = nullptr;
    bool pressed_ = false;
};

} // namespace

ControlEvents& events(QWidget* w)
{
    // The hub dies with the widget, so the returned reference is good for as long as the widget
    // lives. Searching direct children only keeps a container from picking up the hub of a control
    // inside it.
    auto* hub = dynamic_cast<EventHub*>(w->findChild<QObject*>(kHubName, Qt::FindDirectChildrenOnly));
    if (!hub)
        hub = new EventHub(w);
    return hub->events;
}

int tag(const QObject* o)
{
    // A missing property converts to 0, so an untagged object and a null one read the same.
    return o ? o->property("Tag").toInt() : 0;
}

void setTag(QObject* o, int value)
{
    if (o)
        o->setProperty("Tag", value);
}

} // namespace plat
