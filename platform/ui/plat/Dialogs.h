#pragma once
// Message boxes and the common dialogs, routed through one service so that tests answer them by
// script (plat/testing/ScriptedResponder.h) instead of blocking.
//
// Without an installed hook a real dialog is shown, except on the offscreen platform, where a
// message box is answered with its default button (and written to stderr) so that nothing waits
// for a person who is not there.
#include "Color.h"
#include "ModalResult.h"

#include <QFont>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QPrinter;
class QWidget;

namespace plat {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

struct MessageRequest {
    std::string text;
    std::string caption; // empty: the application's title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0; // modal result of the default button; 0: the first button
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string filter; // the class library's form: "MIB files (*.mib)|*.mib|All (*.*)|*.*"
    std::string initialDir;
    std::string fileName;
    std::string defaultExt; // without the dot
};

struct DialogHooks {
    // Answers a message box with a modal result (mrOk, mrYes, ...).
    std::function<int(const MessageRequest&)> message;
    // Runs inside the modal loop of a form or dialog that has just been shown modally.
    std::function<void(QWidget& modal)> modalShown;
    std::function<std::optional<std::string>(const FileDialogRequest&)> file;
    std::function<std::optional<TColor>(TColor initial)> color;
    std::function<std::optional<QFont>(const QFont& initial)> font;
    // Sets up the printer (a test makes it print to a PDF file); false = cancelled.
    std::function<bool(QPrinter& printer)> print;
    // Replaces the speaker's beep (a test counts them).
    std::function<void(int frequency, int durationMs)> beep;
};

// Installs hooks and returns the ones that were there.
DialogHooks setDialogHooks(DialogHooks hooks);
const DialogHooks& dialogHooks();

// Shows a message box and returns the modal result of the button pressed.
int messageBox(const std::string& text, const std::string& caption = {}, MsgIcon icon = MsgIcon::None,
               MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0);
int messageBox(const MessageRequest& request);
// A box with the text and an OK button, captioned with the application's title.
void ShowMessage(const std::string& text);

std::optional<std::string> fileDialog(QWidget* parent, const FileDialogRequest& request);
std::optional<TColor> colorDialog(QWidget* parent, TColor initial);
// The sixteen custom colours of a colour dialog.
using CustomColors = std::array<TColor, 16>;
// A colour dialog that starts with `custom` as its custom colours; what the user does to them stays
// in `custom` for the dialog's next showing.
std::optional<TColor> colorDialog(QWidget* parent, TColor initial, CustomColors& custom);
std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial);
// A font dialog with an Apply button: each press of Apply calls `onApply` with the dialog's
// current font while the dialog stays open.
std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial, std::function<void(const QFont&)> onApply);
// Presses Apply of the font dialog that is open now, with `font` chosen in it (nothing when no
// dialog with an Apply button is open). Scripted answers use it.
void pressFontApply(const QFont& font);
bool printDialog(QWidget* parent, QPrinter& printer);

// The speaker's beep of the given pitch and length (the desktop's bell; the pitch is a hint).
void Beep(int frequency = 1000, int durationMs = 200);

// The window a box or a modal window opens for: the modal window in front, else the active
// window; null when there is none.
QWidget* askingWindow();
// The one rule for message boxes and modal windows: `modal`, not shown yet, opens above `asking`
// whatever that window's flags. It is owned by it (as its transient parent), stays on top when
// `asking` does (a stay-on-top window otherwise hides it), and is raised and activated once it is
// shown. Returns true when it added the stay-on-top flag (the caller takes it away afterwards when
// the window lives on).
bool openAbove(QWidget& modal, QWidget* asking);

// Runs a plain QDialog modally through the service (the modal hook runs inside its loop) and
// returns its result code.
int execModal(QDialog& dialog);

// The application's title (captions of ShowMessage and of boxes without caption). Kept here, never
// given to Qt as the application's display name: Qt would add it to the caption of every window.
std::string applicationTitle();
void setApplicationTitle(const std::string& title);

} // namespace plat
