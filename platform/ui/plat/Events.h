#pragma once
// Replaceable events of controls, and the Tag property.
//
// A control's events are plain values held beside the control (events(w)): a component may take
// an event over by keeping the handler that was there and installing its own, which calls the
// kept one:
//
//     auto& ev = plat::events(edit);
//     NotifyEvent saved = ev.OnExit;
//     ev.OnExit = [saved, edit](QObject* sender) { ... if (saved) saved(sender); ... };
//
// A handler vetoes the component's further work by setting the control's Tag to -1.
//
// Which Qt signal or event fires which slot:
//   OnChange  QLineEdit::textChanged (also on setText), QPlainTextEdit/QTextEdit::textChanged,
//             QComboBox: the user picks an item or types (not a change made by code),
//             QAbstractSlider/QSpinBox valueChanged
//   OnClick   QAbstractButton::clicked (check boxes and radio buttons: toggled, also when set by
//             code), a mouse click on any other widget (labels, panels, shapes)
//   OnDblClick a mouse double click
//   OnEnter   the control receives the focus; OnExit: it loses the focus to another control of
//             its window (not when another window, a message box among them, or a pop-up menu
//             takes the focus for a while: the window keeps its focused control)
//   OnKeyDown / OnKeyUp  a key is pressed / released while the control has the focus
// For item views and other scroll areas the mouse events are those of the viewport.
#include <QPoint>
#include <Qt>

#include <functional>

class QMimeData;
class QObject;
class QWidget;

namespace plat {

// (sender)
using NotifyEvent = std::function<void(QObject* sender)>;

// (sender, key, modifiers): key is a Qt::Key value; a handler that sets it to 0 swallows the key.
using KeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

struct ControlEvents {
    NotifyEvent OnChange;
    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    KeyEvent OnKeyDown;
    KeyEvent OnKeyUp;
};

// Drag and drop between controls: (sender = the control under the mouse, source = the control the
// drag started from, pos = position in the sender's viewport). A control only accepts a drop its
// OnDragOver accepted.
using DragOverEvent = std::function<void(QObject* sender, QObject* source, QPoint pos, bool& accept)>;
using DragDropEvent = std::function<void(QObject* sender, QObject* source, QPoint pos)>;
// On the control a drag started from, once it was dropped: (sender = that control, target = the
// control it was dropped on, pos = position in the target's viewport). Runs after the target's
// OnDragDrop.
using EndDragEvent = std::function<void(QObject* sender, QObject* target, QPoint pos)>;

// A control whose drags end in an OnEndDrag of its own (the list and tree views): what
// notifyEndDrag asks of the control a drag came from.
class EndDragSource {
public:
    virtual const EndDragEvent& endDragEvent() const = 0;

protected:
    ~EndDragSource() = default;
};

// For drop targets other than the list and tree views (a drawing surface): the list or tree view
// a drag came from, or null when the drag did not start in one of this program's views.
QObject* dragSource(const QMimeData* mime);
// Such a target calls this once it has handled a drop, so that the source's OnEndDrag runs.
void notifyEndDrag(const QMimeData* mime, QObject* target, QPoint pos);
// The drag data of a drag that starts in another control of this program (a picture dragged onto a
// drawing surface): dragSource() of it names `source`. The caller owns it (QDrag takes it over).
QMimeData* dragData(QObject* source);

// The event slots of a widget, created (and wired to the widget's signals) on first use; they live
// as long as the widget.
ControlEvents& events(QWidget* w);

// The class library's Tag: an integer free for the program's use (0 until set).
int tag(const QObject* o);
void setTag(QObject* o, int value);

} // namespace plat
