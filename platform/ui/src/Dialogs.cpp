/*
 * Puts the program's questions to the user through modal Qt dialogs: messages, files, colours,
 * fonts and printing. Each request goes first to a replaceable hook, then gets a fixed answer on
 * the offscreen platform, and only then opens a real dialog; message boxes also check before the
 * hook whether the program is ending. The hooks, the title and the open font dialog's Apply
 * handler are state shared by the whole process. Message boxes run through execModal, which ties
 * them to the asking window and reports them to the modalShown hook, while the other dialogs run
 * their own loop.
 */
#include "plat/Dialogs.h"

#include <plat/MessageWindow.h>
#include <plat/QtText.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace plat {

namespace {

// Built on the first call, so it can be used even while other static objects are still being
// constructed.
DialogHooks& hooks()
{
    static DialogHooks h;
    return h;
}

std::string& title()
{
    static std::string t;
    return t;
}

bool offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// The order matters to messageBox: the first entry is the default when the request names none that
// fits, and a last entry of mrCancel is the answer when the box closes without a listed button.
std::vector<int> buttonsOf(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return {mrOk};
    case MsgButtons::OkCancel: return {mrOk, mrCancel};
    case MsgButtons::YesNo: return {mrYes, mrNo};
    case MsgButtons::YesNoCancel: return {mrYes, mrNo, mrCancel};
    case MsgButtons::RetryCancel: return {mrRetry, mrCancel};
    case MsgButtons::AbortRetryIgnore: return {mrAbort, mrRetry, mrIgnore};
    }
    return {mrOk};
}

QMessageBox::StandardButton standardOf(int mr)
{
    switch (mr) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// "Text files (*.txt)|*.txt|All files|*.*" -> "Text files (*.txt) (*.txt);;All files (*.*)"
QString qtFilter(const std::string& filter)
{
    const QStringList parts = toQ(filter).split(QLatin1Char('|'));
    QStringList out;
    // Takes name and pattern in pairs. Patterns are separated by spaces in a Qt filter, so "C
    // files|*.c;*.h" becomes "C files (*.c *.h)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    // An odd count leaves a part without a partner, which is passed on as it stands. The empty
    // part after a closing "|", as in "All|*.*|", is dropped.
    if (parts.size() % 2 == 1 && !parts.last().isEmpty())
        out << parts.last();
    return out.join(QStringLiteral(";;"));
}

} // namespace

// Replaces the whole set, so a member left empty in `h` turns that hook off. The previous set is
// returned for the caller to put back later.
DialogHooks setDialogHooks(DialogHooks h)
{
    DialogHooks old = std::move(hooks());
    hooks() = std::move(h);
    return old;
}

const DialogHooks& dialogHooks()
{
    return hooks();
}

int messageBox(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons, int defaultButton)
{
    MessageRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return messageBox(r);
}

int messageBox(const MessageRequest& request)
{
    MessageRequest r = request;
    const std::vector<int> buttons = buttonsOf(r.buttons);
    // A default that is not among the buttons is replaced by the first one: mrYes asked for with
    // OkCancel becomes mrOk. This and the caption are settled before the hook runs, so it receives
    // a completed request.
    if (r.defaultButton == 0 || std::find(buttons.begin(), buttons.end(), r.defaultButton) == buttons.end())
        r.defaultButton = buttons.front();
    if (r.caption.empty())
        r.caption = applicationTitle();
    // The program is being ended: nobody answers, and the answer changes nothing.
    if (sessionEnding()) {
        std::fprintf(stderr, "not asked, the program is ending: %s\n", r.text.c_str());
        // Cancel is tried before No: YesNoCancel answers mrCancel and YesNo answers mrNo. Ok and
        // AbortRetryIgnore have neither and fall through to the default button.
        for (int quiet : {mrCancel, mrNo})
            if (std::find(buttons.begin(), buttons.end(), quiet) != buttons.end())
                return quiet;
        return r.defaultButton;
    }
    if (const auto& hook = hooks().message) {
        // Called through a copy, because the hook may itself call setDialogHooks, which would
        // destroy the stored function while it is running. The other hooks are copied for the same
        // reason.
        auto h = hook;
        return h(r);
    }
    // Offscreen nobody could press a button; a test that watches modal windows sees the real box.
    if (offscreen() && !hooks().modalShown) {
        std::fprintf(stderr, "message box answered with its default button: %s\n", r.text.c_str());
        return r.defaultButton;
    }
    QWidget* asking = askingWindow();
    QMessageBox box(asking);
    box.setWindowTitle(toQ(r.caption));
    box.setText(toQ(r.text));
    switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    for (int b : buttons)
        set |= standardOf(b);
    box.setStandardButtons(set);
    box.setDefaultButton(standardOf(r.defaultButton));
    const int pressed = execModal(box);
    for (int b : buttons)
        if (pressed == standardOf(b))
            return b;
    // Reached when the result matches none of the buttons offered. Sets with a Cancel count this
    // as cancelled, the others as their default button.
    return buttons.back() == mrCancel ? mrCancel : r.defaultButton;
}

void ShowMessage(const std::string& text)
{
    messageBox(text, applicationTitle(), MsgIcon::None, MsgButtons::Ok);
}

// The file, colour and font dialogs are Qt's own, never the desktop's: a desktop dialog runs its
// toolkit's loop, and the programs' own event loop (not GLib's, see MessageWindow.cpp) would stand
// still behind it, with every poll, trap and timer of the program.
std::optional<std::string> fileDialog(QWidget* parent, const FileDialogRequest& request)
{
    if (const auto& hook = hooks().file) {
        auto h = hook;
        return h(request);
    }
    if (offscreen())
        return std::nullopt;
    QFileDialog dlg(parent, toQ(request.title), toQ(request.initialDir), qtFilter(request.filter));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening requires an existing file.
    dlg.setFileMode(request.kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultExt.empty())
        dlg.setDefaultSuffix(toQ(request.defaultExt));
    if (!request.fileName.empty())
        dlg.selectFile(toQ(request.fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQ(dlg.selectedFiles().front());
}

std::optional<TColor> colorDialog(QWidget* parent, TColor initial)
{
    if (const auto& hook = hooks().color) {
        auto h = hook;
        return h(initial);
    }
    if (offscreen())
        return std::nullopt;
    // Qt reports a cancelled colour dialog as an invalid colour.
    const QColor c = QColorDialog::getColor(toQColor(initial), parent, QString(), QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return std::nullopt;
    return fromQColor(c);
}

// Qt keeps its custom colours for the whole application, so the caller's are loaded before the
// dialog and read back after it. They are read back even when no colour was chosen, which keeps
// custom colours edited before a cancel.
std::optional<TColor> colorDialog(QWidget* parent, TColor initial, CustomColors& custom)
{
    for (int i = 0; i < int(custom.size()); ++i)
        QColorDialog::setCustomColor(i, toQColor(custom[std::size_t(i)]));
    std::optional<TColor> chosen = colorDialog(parent, initial);
    for (int i = 0; i < int(custom.size()); ++i)
        custom[std::size_t(i)] = fromQColor(QColorDialog::customColor(i));
    return chosen;
}

namespace {
// The Apply handler of the font dialog that is open, if it has one.
std::function<void(const QFont&)>* currentFontApply = nullptr;
} // namespace

std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial)
{
    return fontDialog(parent, initial, {});
}

std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial, std::function<void(const QFont&)> onApply)
{
    // A font dialog may open while another is up, so the outer handler is remembered, and Restore
    // puts it back on every return path. The pointer refers to this call's own parameter and must
    // not outlive it.
    std::function<void(const QFont&)>* outer = currentFontApply;
    currentFontApply = onApply ? &onApply : nullptr;
    struct Restore {
        std::function<void(const QFont&)>* outer;
        ~Restore() { currentFontApply = outer; }
    } restore{outer};
    // The handler is already registered here, so a hook standing in for the dialog can call
    // pressFontApply.
    if (const auto& hook = hooks().font) {
        auto h = hook;
        return h(initial);
    }
    if (offscreen())
        return std::nullopt;
    QFontDialog dlg(initial, parent);
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (onApply)
        if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
            QPushButton* apply = box->addButton(QDialogButtonBox::Apply);
            // Apply hands over the font as currently set and leaves the dialog open; selectedFont
            // below is only read once the dialog is accepted.
            QObject::connect(apply, &QPushButton::clicked, &dlg, [&dlg, &onApply] { onApply(dlg.currentFont()); });
        }
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.selectedFont();
}

// Does what the Apply button would do, for the innermost font dialog. Without an open dialog or a
// handler it does nothing.
void pressFontApply(const QFont& font)
{
    if (currentFontApply && *currentFontApply)
        (*currentFontApply)(font);
}

bool printDialog(QWidget* parent, QPrinter& printer)
{
    if (const auto& hook = hooks().print) {
        auto h = hook;
        return h(printer);
    }
    if (offscreen())
        return false;
    QPrintDialog dlg(&printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

// The frequency and duration reach only the hook; the application's own beep takes neither.
void Beep(int frequency, int durationMs)
{
    if (const auto& hook = hooks().beep) {
        auto h = hook;
        h(frequency, durationMs);
        return;
    }
    QApplication::beep();
}

// An open modal dialog comes before the active window, so a question raised from a dialog belongs
// to that dialog. The result is null when the application has neither.
QWidget* askingWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Returns true only if it gave `modal` the stay-on-top flag, so that a caller can take it off
// again.
bool openAbove(QWidget& modal, QWidget* asking)
{
    QWidget* owner = asking ? asking->window() : nullptr;
    if (!owner || owner == modal.window())
        return false;
    bool added = false;
    // Without the flag the dialog could open hidden behind an owner that stays on top. It is set
    // only before showing, since changing window flags hides a visible widget.
    if (owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
        !modal.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !modal.isVisible()) {
        modal.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        added = true;
    }
    // A window without a parent widget has no owner the window manager knows of.
    if (modal.isWindow() && !modal.parentWidget() && owner->windowHandle()) {
        // Forces the native window to be created; until then windowHandle() may be null and there
        // is nothing to attach the owner to.
        modal.winId();
        if (QWindow* handle = modal.windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
    QPointer<QWidget> shown(&modal);
    // Runs from the event loop, when the caller has had the chance to show the window. One that is
    // closed or gone by then is left alone.
    QTimer::singleShot(0, &modal, [shown] {
        if (!shown || !shown->isVisible())
            return;
        if (!offscreen())
            shown->raise();
        shown->activateWindow();
    });
    return added;
}

int execModal(QDialog& dialog)
{
    openAbove(dialog, dialog.parentWidget() ? dialog.parentWidget() : askingWindow());
    if (const auto& hook = hooks().modalShown) {
        auto run = hook;
        QPointer<QDialog> d(&dialog);
        // exec() blocks until the dialog closes, so the hook is queued beforehand and runs inside
        // the dialog's own loop, where it can still operate it.
        QTimer::singleShot(0, &dialog, [d, run] {
            if (d && d->isVisible())
                run(*d);
        });
    }
    return dialog.exec();
}

// An empty title, whether never set or set back to empty, falls back to Qt's display name.
std::string applicationTitle()
{
    if (!title().empty())
        return title();
    return fromQ(QGuiApplication::applicationDisplayName());
}

void setApplicationTitle(const std::string& t)
{
    title() = t;
}

} // namespace plat
