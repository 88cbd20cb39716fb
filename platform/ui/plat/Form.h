#pragma once
// Forms with the class library's life cycle: created with an owner, OnCreate run by the form's own
// constructor, OnActivate on every activation (a window when it becomes the active window, an MDI
// child when it becomes the active child, a form placed inside another window when the focus moves
// into it; a form keeps its own first-activation flag),
// OnCloseQuery and OnClose with a close action, ShowModal returning a modal result.
//
// A Form is a QMainWindow, so a form may carry a menu bar, tool bars and a status bar; its
// controls go on client(), the central widget, placed by layouts or at fixed positions.
//
// Closing (close(), the title bar, setModalResult while modal):
//   1. OnCloseQuery (canClose starts true); false keeps the form open.
//   2. OnClose with the default action: caHide for a window, caMinimize for an MDI child.
//   3. caNone keeps the form open; caHide hides it; caFree hides it and deletes it later
//      (deleteLater); caMinimize minimises it.
// Components chain themselves into OnClose with hookClose: each hook first calls the handler that
// was there before, so the last hook installed is entered first and the form's own handler runs
// before every hook's own work.
#include "Events.h"
#include "ModalResult.h"

#include <QMainWindow>

#include <functional>
#include <string>

class QAbstractButton;
class QEventLoop;
class QMdiArea;
class QMdiSubWindow;

namespace plat {

enum CloseAction { caNone, caHide, caFree, caMinimize };

enum FormPosition {
    poDesigned,     // where the form's geometry puts it
    poScreenCenter, // centred on the screen
    poDesktopCenter,
    poOwnerFormCenter, // centred on the owner form (the screen when there is none)
    poMainFormCenter,
};

enum FormBorderStyle {
    bsSizeable, // ordinary resizable window
    bsDialog,   // fixed size, no minimise/maximise
    bsSingle,   // fixed size
    bsNone,     // no frame
    bsToolWindow,
    bsSizeToolWin,
};

// The buttons of a window's title bar; minimise and maximise show only with the system menu.
enum BorderIcon : int {
    biSystemMenu = 1,
    biMinimize = 2,
    biMaximize = 4,
    biHelp = 8,
};
constexpr int kDefaultBorderIcons = biSystemMenu | biMinimize | biMaximize;

// (sender, action): set action to caNone to keep the form open.
using CloseEvent = std::function<void(QObject* sender, CloseAction& action)>;
// (sender, canClose)
using CloseQueryEvent = std::function<void(QObject* sender, bool& canClose)>;

class Form : public QMainWindow {
    Q_OBJECT
public:
    // owner: the form that owns this one (deleted with it; a modal form is centred on it);
    // null = owned by the application.
    explicit Form(QWidget* owner = nullptr);
    ~Form() override;

    // The client area that holds the form's controls.
    QWidget* client() const { return client_; }

    NotifyEvent OnCreate;
    NotifyEvent OnActivate;
    NotifyEvent OnShow;
    NotifyEvent OnDestroy; // at the start of the destructor
    CloseQueryEvent OnCloseQuery;
    CloseEvent OnClose;

    // Runs OnCreate (a form's constructor calls it last, as the class library does after loading).
    void doCreate();

    // Installs a close hook owned by `guard`: the hook first runs the handler that was there, then
    // `hook` (skipped once `guard` is gone).
    void hookClose(QObject* guard, CloseEvent hook);

    std::string caption() const;
    void setCaption(const std::string& text);
    void setPosition(FormPosition p) { position_ = p; }
    FormPosition position() const { return position_; }
    void setBorderStyle(FormBorderStyle b);
    FormBorderStyle borderStyle() const { return border_; }
    // A set of BorderIcon values; dialog borders offer the system menu (close) and help only, tool
    // windows close only.
    void setBorderIcons(int icons);
    int borderIcons() const { return icons_; }
    // Client size in pixels (the class library's ClientWidth/ClientHeight). A fixed border keeps
    // the user from resizing the form, not the program.
    void setClientSize(int width, int height);

    // Shows the form (inside its MDI area when it is an MDI child) and brings it to the front.
    void showForm();
    // Asks the form to close by the rules above; true when it closed.
    bool closeForm();
    // Shows the form modally and returns its modal result once it closes (mrCancel when it was
    // closed without one). The dialog service's modal hook runs once the form is up.
    int showModal();
    bool isModal() const { return modalLoop_ != nullptr; }
    int modalResult() const { return modalResult_; }
    // Sets the modal result; a non-zero value closes a modal form (a refused close resets it to mrNone).
    void setModalResult(int mr);

    // Gives the focus to the next control in tab order (the class library's WM_NEXTDLGCTL);
    // queued: after the current event handler has returned.
    void selectNextControl(bool queued = true);

    // Makes the form an MDI child of `area` (call before the first show).
    void setMdiParent(QMdiArea* area);
    QMdiArea* mdiParent() const { return mdiArea_; }
    QMdiSubWindow* mdiSubWindow() const;

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QMetaObject::Connection focusWatch_;
    void placeOnFirstShow();
    void keepInsideScreen();
    void applyBorder();
    bool fixedBorder() const;

    QWidget* client_ = nullptr;
    FormPosition position_ = poDesigned;
    FormBorderStyle border_ = bsSizeable;
    int icons_ = kDefaultBorderIcons;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool placed_ = false;
    bool closing_ = false;
    QMdiArea* mdiArea_ = nullptr;
    friend class FormSubWindow;
    class FormSubWindow* subWindow_ = nullptr; // set while the form is an MDI child
};

// The button's modal result: a click sets it on the button's form (the class library's
// TButton::ModalResult).
void setButtonModalResult(QAbstractButton* button, int mr);

// The Form a widget sits on, or null.
Form* parentForm(QWidget* w);

} // namespace plat
