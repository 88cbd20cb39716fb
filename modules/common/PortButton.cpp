/*
 * Passes left clicks and double-clicks of a checkable tool button to two handlers the panel may
 * leave unset. Neither path changes the checked state, which moves only through SetDown or
 * setChecked.
 */
#include "PortButton.h"

#include <QMouseEvent>

namespace modules {

TPortButton::TPortButton(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet("QToolButton { margin: 0; padding: 0; border: 1px solid #202020; background: #505060; }"
                  "QToolButton:checked { border: 2px solid #FFD000; background: #707090; }");
}

void TPortButton::mousePressEvent(QMouseEvent* event)
{
    // The panel decides which button is down; a click only tells it.
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick(this);
    // QToolButton's own handler is not called, since it would toggle the check mark on release.
    event->accept();
}

void TPortButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    event->accept();
}

} // namespace modules
