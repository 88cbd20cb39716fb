#include "plat/Form.h"

#include <plat/Dialogs.h>
#include <plat/MessageWindow.h>
#include <plat/Placement.h>
#include <plat/QtText.h>
#include <plat/TestHooks.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace plat {

// The MDI frame window of a form; it tells the form when it goes, so that the form never reaches
// a half-destroyed sub-window.
class FormSubWindow : public QMdiSubWindow {
public:
    FormSubWindow(Form* form, QWidget* parent) : QMdiSubWindow(parent), form_(form) {}
    ~FormSubWindow() override
    {
        if (form_)
            form_->subWindow_ = nullptr;
    }
    Form* form_;
};

namespace {

// A maximised child that closes hands its state on: the child that becomes active after it shows
// maximised too.
void handOnMaximised(QMdiArea* area)
{
    QTimer::singleShot(0, area, [area] {
        QMdiSubWindow* next = area->currentSubWindow();
        if (next && !next->isVisible())
            next = nullptr;
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); !next && it != stack.rend(); ++it)
            if ((*it)->isVisible())
                area->setActiveSubWindow(next = *it);
        if (next && !next->isMaximized())
            next->showMaximized();
    });
}

// ORV_FIRST_WINDOW_EXIT (a test hook, for checking that a program starts): the first time the
// program waits for input with a window shown (a splash screen takes no input), each shown
// top-level window is printed on stderr as "first window: <class> "<title>"" (a message box with
// " text "<text>""), the program is marked asked to end and its event loops end as if closed;
// later waits end at once too, so the program runs on to its end.
void watchFirstWindow()
{
    if (!testHook("ORV_FIRST_WINDOW_EXIT") || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    auto reported = std::make_shared<bool>(false);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [reported] {
        if (!*reported) {
            bool any = false;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup ||
                    w->windowType() == Qt::SplashScreen)
                    continue;
                QByteArray line = QByteArray("first window: ") + w->metaObject()->className() + " \"" +
                                  w->windowTitle().toUtf8() + "\"";
                if (auto* box = qobject_cast<QMessageBox*>(w))
                    line += " text \"" + box->text().toUtf8() + "\"";
                std::fprintf(stderr, "%s\n", line.constData());
                any = true;
            }
            if (!any)
                return;
            std::fflush(stderr);
            *reported = true;
            markSessionEnding();
        }
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstWindow)

} // namespace

Form::Form(QWidget* owner) : QMainWindow(owner, Qt::Window)
{
    client_ = new QWidget(this);
    client_->setObjectName("client");
    setCentralWidget(client_);
    // A form placed inside another window (a docked pane) is activated when the focus moves into
    // it, not when its window is activated.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (isWindow() || subWindow_ || !OnActivate || !now || !isAncestorOf(now) || (old && isAncestorOf(old)))
            return;
        NotifyEvent h = OnActivate;
        h(this);
    });
}

Form::~Form()
{
    disconnect(focusWatch_);
    if (OnDestroy) {
        NotifyEvent h = OnDestroy;
        h(this);
    }
    if (modalLoop_)
        modalLoop_->quit();
    if (subWindow_) {
        // Deleted on its own: leave the sub-window, which goes too.
        FormSubWindow* w = subWindow_;
        subWindow_ = nullptr;
        w->form_ = nullptr;
        w->setWidget(nullptr);
        w->deleteLater();
    }
}

QMdiSubWindow* Form::mdiSubWindow() const
{
    return subWindow_;
}

void Form::doCreate()
{
    if (OnCreate) {
        NotifyEvent h = OnCreate;
        h(this);
    }
}

void Form::hookClose(QObject* guard, CloseEvent hook)
{
    CloseEvent previous = OnClose;
    QPointer<QObject> g(guard);
    const bool guarded = guard != nullptr;
    OnClose = [previous, g, guarded, hook](QObject* sender, CloseAction& action) {
        if (previous)
            previous(sender, action);
        if (!guarded || g)
            hook(sender, action);
    };
}

std::string Form::caption() const
{
    return fromQ(windowTitle());
}

void Form::setCaption(const std::string& text)
{
    setWindowTitle(toQ(text));
}

void Form::setBorderStyle(FormBorderStyle b)
{
    border_ = b;
    applyBorder();
}

void Form::setBorderIcons(int icons)
{
    icons_ = icons;
    applyBorder();
}

bool Form::fixedBorder() const
{
    return border_ == bsDialog || border_ == bsSingle || border_ == bsToolWindow;
}

void Form::applyBorder()
{
    if (subWindow_)
        return;
    const bool visible = isVisible();
    const bool menu = icons_ & biSystemMenu;
    Qt::WindowFlags flags = Qt::Window;
    switch (border_) {
    case bsSizeable:
    case bsSingle:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (menu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (menu && (icons_ & biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (menu && (icons_ & biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
        if (menu && (icons_ & biHelp))
            flags |= Qt::WindowContextHelpButtonHint;
        break;
    case bsDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (menu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (menu && (icons_ & biHelp))
            flags |= Qt::WindowContextHelpButtonHint;
        break;
    case bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    }
    setWindowFlags(flags);
    if (visible)
        show();
}

// The client size last asked for, kept when the form is first shown.
constexpr const char* kClientWanted = "plat_clientWanted";

void Form::setClientSize(int width, int height)
{
    setProperty(kClientWanted, QSize(width, height));
    int extra = 0;
    if (QWidget* menu = menuWidget())
        extra += menu->sizeHint().height();
    if (auto* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly); bar && !bar->isHidden())
        extra += bar->sizeHint().height();
    for (QToolBar* tb : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!tb->isHidden() && (toolBarArea(tb) == Qt::TopToolBarArea || toolBarArea(tb) == Qt::BottomToolBarArea))
            extra += tb->sizeHint().height();
    if (subWindow_) {
        resize(width, height + extra);
        subWindow_->adjustSize();
    } else if (placed_ && fixedBorder()) {
        setFixedSize(width, height + extra);
    } else {
        resize(width, height + extra);
    }
}

void Form::showForm()
{
    if (subWindow_) {
        if (!placed_) {
            // The sub-window takes the size the form was given (see sizeHint), plus its frame.
            subWindow_->adjustSize();
        }
        show();
        if (subWindow_->isMinimized())
            subWindow_->showNormal();
        else
            subWindow_->show();
        if (mdiArea_)
            mdiArea_->setActiveSubWindow(subWindow_);
        return;
    }
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    activateWindow();
}

bool Form::closeForm()
{
    if (subWindow_)
        return subWindow_->close();
    return close();
}

int Form::showModal()
{
    if (modalLoop_)
        return mrNone;
    // The program is being ended: nobody is there to answer.
    if (sessionEnding())
        return mrCancel;
    modalResult_ = mrNone;
    bool addedOnTop = false;
    if (!subWindow_) {
        addedOnTop = openAbove(*this, parentWidget() ? parentWidget() : askingWindow());
        setWindowModality(Qt::ApplicationModal);
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    QPointer<Form> self(this);
    showForm();
    // ORV_MODAL_REPORT (a test hook, for a test that acts on another program while one of its
    // dialogs is open): each modal form is named on stderr as it opens, as "modal form: <name>".
    if (testHook("ORV_MODAL_REPORT")) {
        std::fprintf(stderr, "modal form: %s\n", objectName().toUtf8().constData());
        std::fflush(stderr);
    }
    if (const auto& hook = dialogHooks().modalShown) {
        auto run = hook;
        QTimer::singleShot(0, this, [self, run] {
            if (self && self->modalLoop_)
                run(*self);
        });
    }
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!self)
        return mrCancel;
    modalLoop_ = nullptr;
    if (isVisible())
        hide();
    if (!subWindow_)
        setWindowModality(Qt::NonModal);
    if (addedOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void Form::setModalResult(int mr)
{
    modalResult_ = mr;
    if (mr != mrNone && modalLoop_ && !closing_) {
        if (!closeForm())
            modalResult_ = mrNone;
    }
}

void Form::selectNextControl(bool queued)
{
    if (!queued) {
        focusNextChild();
        return;
    }
    QPointer<Form> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->focusNextChild();
    });
}

void Form::setMdiParent(QMdiArea* area)
{
    if (!area || subWindow_)
        return;
    mdiArea_ = area;
    subWindow_ = new FormSubWindow(this, area);
    subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
    subWindow_->setWidget(this);
    subWindow_->setWindowTitle(windowTitle());
    subWindow_->setWindowIcon(windowIcon());
    area->addSubWindow(subWindow_);
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w && w == subWindow_ && OnActivate) {
            NotifyEvent h = OnActivate;
            h(this);
        }
    });
    connect(this, &QWidget::windowTitleChanged, subWindow_, &QWidget::setWindowTitle);
}

QSize Form::sizeHint() const
{
    if (subWindow_ && !placed_)
        return size();
    return QMainWindow::sizeHint();
}

void Form::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    bool canClose = true;
    if (OnCloseQuery) {
        CloseQueryEvent h = OnCloseQuery;
        h(this, canClose);
    }
    if (!canClose) {
        event->ignore();
        if (modalLoop_)
            modalResult_ = mrNone;
        return;
    }
    CloseAction action = (subWindow_ && !modalLoop_) ? caMinimize : caHide;
    if (OnClose) {
        CloseEvent h = OnClose;
        h(this, action);
    }
    switch (action) {
    case caNone:
        event->ignore();
        if (modalLoop_)
            modalResult_ = mrNone;
        return;
    case caMinimize:
        event->ignore();
        if (subWindow_)
            subWindow_->showMinimized();
        else
            showMinimized();
        return;
    case caHide:
        event->accept();
        if (subWindow_ && subWindow_->isVisible()) {
            closing_ = true;
            subWindow_->hide();
            closing_ = false;
        }
        break;
    case caFree:
        event->accept();
        if (subWindow_) {
            if (subWindow_->isMaximized() && mdiArea_)
                handOnMaximised(mdiArea_);
            subWindow_->hide();
        }
        deleteLater();
        break;
    }
    if (modalLoop_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        modalLoop_->quit();
    }
}

void Form::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeOnFirstShow();
    }
    if (OnShow) {
        NotifyEvent h = OnShow;
        h(this);
    }
    // Wherever the form's design or its OnShow put it, it opens inside the screen; a window
    // manager frames and places it after this, and the form is placed once more when it has.
    keepInsideScreen();
    if (!subWindow_ && isWindow() && !isMaximized() && !isFullScreen() && !isMinimized())
        placeOnceSettled(*this);
}

// A top-level form lies within its screen's available area (plat::keepInsideScreen); a maximised,
// full-screen or minimised one is left as it is.
void Form::keepInsideScreen()
{
    if (subWindow_ || !isWindow() || isMaximized() || isFullScreen() || isMinimized())
        return;
    plat::keepInsideScreen(*this);
}

void Form::placeOnFirstShow()
{
    // The menu and status bars may take another height once shown than their size hints said
    // before: the client keeps the size asked for.
    const QSize wanted = property(kClientWanted).toSize();
    if (!subWindow_ && isWindow() && wanted.isValid() && client_ && client_->size() != wanted)
        resize(size() + wanted - client_->size());
    if (fixedBorder())
        setFixedSize(size());
    if (subWindow_ || position_ == poDesigned)
        return;
    QRect area;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if ((position_ == poOwnerFormCenter || position_ == poMainFormCenter) && owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

bool Form::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!subWindow_ && isWindow() && OnActivate) {
            NotifyEvent h = OnActivate;
            h(this);
        }
        break;
    case QEvent::Hide:
        // A modal form hidden by code ends its modal loop, as closing does.
        if (modalLoop_ && !isVisible()) {
            if (modalResult_ == mrNone)
                modalResult_ = mrCancel;
            modalLoop_->quit();
        }
        break;
    default: break;
    }
    return QMainWindow::event(event);
}

void setButtonModalResult(QAbstractButton* button, int mr)
{
    if (!button)
        return;
    const bool connected = button->property("plat_modal_connected").toBool();
    button->setProperty("ModalResult", mr);
    if (connected)
        return;
    button->setProperty("plat_modal_connected", true);
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        const int result = button->property("ModalResult").toInt();
        if (result == mrNone)
            return;
        if (Form* form = parentForm(button))
            form->setModalResult(result);
    });
}

Form* parentForm(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* f = qobject_cast<Form*>(p))
            return f;
    return nullptr;
}

} // namespace plat
