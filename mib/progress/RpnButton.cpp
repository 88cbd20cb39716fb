/*
 * Implements a flat, self-painted push button and lets a form answer Return and Escape with such
 * buttons. Mouse events change two flags, hot_ for the pointer being over the button and pressed_
 * for the left button being held, and paintEvent draws from them. A completed press and an
 * answered key both end in Click, which sets the form's modal result and then calls OnClick. The
 * button takes no keyboard focus, so keys reach it through an event filter on the form.
 */
#include "RpnButton.h"

#include <plat/Form.h>
#include <plat/QtText.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace mibprogress {

namespace {

// Sees the keys that reach the form itself, that is those no control of it took.
class KeyAnswers : public QObject {
public:
    // The filter is a child of the form and is deleted with it. The buttons are held by QPointer,
    // so either may be null or be destroyed earlier.
    KeyAnswers(QWidget* form, TRpnButton* onReturn, TRpnButton* onEscape)
        : QObject(form), form_(form), onReturn_(onReturn), onEscape_(onEscape)
    {
        setObjectName("KeyAnswers");
        form->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != form_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier; without removing it that key would
        // be turned away below. Shift, Ctrl and Alt still make the filter pass the key on.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A focused ordinary Qt button on this form wins over onReturn_. A TRpnButton is not a
            // QAbstractButton, so it is not found here. Escape does not look at the focus.
            auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (focused && form_->isAncestorOf(focused)) {
                focused->click();
                return true;
            }
            return Press(onReturn_);
        }
        if (key->key() == Qt::Key_Escape)
            return Press(onEscape_);
        return false;
    }

private:
    // A missing, hidden or disabled button leaves the key unhandled, so it continues to the form
    // as usual.
    static bool Press(const QPointer<TRpnButton>& button)
    {
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        button->Click();
        return true;
    }

    QWidget* form_;
    QPointer<TRpnButton> onReturn_, onEscape_;
};

} // namespace

// The object is not stored because the form owns it.
void AnswerReturnAndEscape(QWidget* form, TRpnButton* onReturn, TRpnButton* onEscape)
{
    new KeyAnswers(form, onReturn, onEscape);
}

TRpnButton::TRpnButton(QWidget* parent) : QWidget(parent)
{
    // Promises Qt that paintEvent covers the whole widget, since the background is no longer
    // erased before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    resize(105, 25);
    QFont f = font();
    f.setPointSize(10);
    f.setBold(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
}

void TRpnButton::SetCaption(const std::string& text)
{
    caption_ = text;
    update();
}

void TRpnButton::SetNormalColor(plat::TColor c)
{
    normal_ = c;
    update();
}

void TRpnButton::SetHighlightedColor(plat::TColor c)
{
    highlighted_ = c;
    update();
}

void TRpnButton::Click()
{
    // The modal result is set before OnClick runs, so a handler can still change it.
    if (plat::Form* form = plat::parentForm(this))
        form->setModalResult(modalResult_);
    if (OnClick)
        OnClick(this);
}

void TRpnButton::paintEvent(QPaintEvent*)
{
    if (!isVisible())
        return;
    QPainter p(this);
    const int w = width();
    const int h = height();
    // Face first, then the edges over its border, then the caption.
    p.fillRect(QRect(QPoint(2, 2), QPoint(w - 3, h - 3)), plat::toQColor(hot_ ? highlighted_ : normal_));
    p.fillRect(QRect(0, 0, w, 2), palette().window());
    // The edges show the state: silver and gray at rest, gray and black when hot, black and gray
    // when hot and pressed. Swapping dark and light makes the button look pushed in.
    const QColor topLeft = !hot_ ? plat::toQColor(plat::clSilver) : pressed_ ? Qt::black : plat::toQColor(plat::clGray);
    const QColor bottomRight = (!hot_ || pressed_) ? plat::toQColor(plat::clGray) : QColor(Qt::black);
    QPen pen(topLeft, 3);
    p.setPen(pen);
    p.drawPolyline(QPolygon({QPoint(0, h - 1), QPoint(0, 0), QPoint(w - 1, 0)}));
    pen.setColor(bottomRight);
    p.setPen(pen);
    p.drawPolyline(QPolygon({QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1)}));
    if (caption_.empty())
        return;
    const QString text = plat::toQ(caption_);
    const QFontMetrics fm(font());
    const int cx = fm.horizontalAdvance(text);
    const int cy = fm.height();
    // The caption moves one pixel right and down while pressed.
    const int shift = pressed_ ? 1 : 0;
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(QRect((w - cx) / 2 + shift, (h - cy) / 2 + shift, cx, cy), Qt::AlignLeft | Qt::AlignTop, text);
}

void TRpnButton::enterEvent(QEnterEvent*)
{
    if (isVisible() && !hot_) {
        hot_ = true;
        update();
    }
}

void TRpnButton::leaveEvent(QEvent*)
{
    if (isVisible() && hot_) {
        hot_ = false;
        pressed_ = false; // leaving while pressed cancels the click
        update();
    }
}

void TRpnButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !pressed_) {
        pressed_ = true;
        update();
    }
}

void TRpnButton::mouseMoveEvent(QMouseEvent* event)
{
    // While the button holds the mouse, moving off it counts as leaving it.
    if (pressed_ && !rect().contains(event->position().toPoint()))
        leaveEvent(event);
}

void TRpnButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside goes through leaveEvent first; for a hot button that clears pressed_, so
    // the check below fails and no click happens.
    if (pressed_ && !rect().contains(event->position().toPoint()))
        leaveEvent(event);
    if (event->button() == Qt::LeftButton && pressed_) {
        // The state is reset before Click, so a handler that runs its own event loop shows the
        // button released.
        pressed_ = false;
        update();
        Click();
    }
}

} // namespace mibprogress
