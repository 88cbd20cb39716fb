/*
 * Stands in for the user at the program's dialogs, so that a test never waits at one. The test
 * queues its answers beforehand, one queue for each kind of dialog, and the hooks set in the
 * constructor take them from the front as dialogs open. A dialog with no answer left is noted in
 * unexpected_ and gets its default button or a cancel, so the program runs on. The destructor puts
 * the earlier hooks back.
 */
#include "plat/testing/ScriptedResponder.h"

#include <plat/Form.h>
#include <plat/QtText.h>

#include <QDialog>
#include <QPrinter>
#include <QWidget>

namespace plat::testing {

namespace {

// Gives object name, class and title, since a window may lack a name or a title.
std::string describe(const QWidget& w)
{
    return fromQ(w.objectName()) + " (" + w.metaObject()->className() + ", \"" + fromQ(w.windowTitle()) + "\")";
}

// Ends a modal window that nobody scripted, as a user pressing Cancel would.
void cancel(QWidget& w)
{
    if (auto* f = qobject_cast<Form*>(&w))
        f->setModalResult(mrCancel);
    else if (auto* d = qobject_cast<QDialog*>(&w))
        d->reject();
    else
        w.close();
}

} // namespace

// The hooks hold `this`, so the responder must stay where it is while they are set. Nested
// responders must end in reverse order, as each restores the hooks it found.
ScriptedResponder::ScriptedResponder()
{
    DialogHooks h;
    h.message = [this](const MessageRequest& r) {
        // Recorded before the queue is looked at, so messageTexts() also lists the boxes nobody
        // scripted.
        messages_.push_back(r);
        if (messageSteps_.empty()) {
            unexpected_.push_back("message box: " + r.text);
            return r.defaultButton;
        }
        MessageStep step = messageSteps_.front();
        messageSteps_.pop_front();
        // A wrong text is only noted: the step is used up and its result still given, which keeps
        // later answers in step with later boxes.
        if (!step.contains.empty() && r.text.find(step.contains) == std::string::npos)
            unexpected_.push_back("message box \"" + r.text + "\" where one with \"" + step.contains +
                                  "\" was expected");
        return step.result;
    };
    h.modalShown = [this](QWidget& w) {
        if (modalSteps_.empty()) {
            unexpected_.push_back("modal window: " + describe(w));
            cancel(w);
            return;
        }
        // Taken off the queue before its action runs, because the action may itself open a modal
        // window, which then gets the next step.
        ModalStep step = std::move(modalSteps_.front());
        modalSteps_.pop_front();
        // The name may be the window's object name or its class name; an empty one accepts any
        // window. On a mismatch the step is used up without running its action.
        if (!step.name.empty() && fromQ(w.objectName()) != step.name && step.name != w.metaObject()->className()) {
            unexpected_.push_back("modal window " + describe(w) + " where " + step.name + " was expected");
            cancel(w);
            return;
        }
        // Nothing here closes the window afterwards; the action has to see to that.
        step.action(w);
    };
    h.file = [this](const FileDialogRequest& r) -> std::optional<std::string> {
        if (fileSteps_.empty()) {
            unexpected_.push_back("file dialog: " + r.title);
            return std::nullopt;
        }
        // A queued nullopt plays a user who cancels; unlike an empty queue, it is not noted as
        // unexpected.
        auto v = fileSteps_.front();
        fileSteps_.pop_front();
        return v;
    };
    h.color = [this](TColor) -> std::optional<TColor> {
        if (colorSteps_.empty()) {
            unexpected_.push_back("colour dialog");
            return std::nullopt;
        }
        auto v = colorSteps_.front();
        colorSteps_.pop_front();
        return v;
    };
    h.font = [this](const QFont& initial) -> std::optional<QFont> {
        if (fontSteps_.empty()) {
            unexpected_.push_back("font dialog");
            return std::nullopt;
        }
        auto step = std::move(fontSteps_.front());
        fontSteps_.pop_front();
        // The step gets the font the dialog would start with, so its answer can build on it.
        return step(initial);
    };
    h.print = [this](QPrinter& printer) {
        if (printSteps_.empty()) {
            unexpected_.push_back("print dialog");
            return false;
        }
        const std::string path = printSteps_.front();
        printSteps_.pop_front();
        // An empty path plays a cancelled print dialog.
        if (path.empty())
            return false;
        // Printing goes to a file instead of a printer; with the format set outright, the path
        // needs no ".pdf" ending.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(toQ(path));
        return true;
    };
    h.beep = [this](int, int) { ++beeps_; };
    // Installed last, once every hook is filled in.
    previous_ = setDialogHooks(std::move(h));
}

ScriptedResponder::~ScriptedResponder()
{
    setDialogHooks(std::move(previous_));
}

ScriptedResponder& ScriptedResponder::answerMessage(int modalResult, const std::string& textContains)
{
    // Order counts only among steps of one kind: a file answer queued before a message answer does
    // not have to be used first.
    messageSteps_.push_back({modalResult, textContains});
    return *this;
}

ScriptedResponder& ScriptedResponder::onModal(std::function<void(QWidget&)> action, const std::string& objectName)
{
    modalSteps_.push_back({std::move(action), objectName});
    return *this;
}

ScriptedResponder& ScriptedResponder::answerFile(std::optional<std::string> path)
{
    fileSteps_.push_back(std::move(path));
    return *this;
}

ScriptedResponder& ScriptedResponder::answerColor(std::optional<TColor> color)
{
    colorSteps_.push_back(color);
    return *this;
}

ScriptedResponder& ScriptedResponder::answerFont(std::optional<QFont> font)
{
    // The initial font is ignored; the fixed answer is wrapped so that it shares a queue with the
    // computed ones.
    fontSteps_.push_back([font](const QFont&) { return font; });
    return *this;
}

ScriptedResponder& ScriptedResponder::answerFontWith(std::function<std::optional<QFont>(const QFont&)> step)
{
    fontSteps_.push_back(std::move(step));
    return *this;
}

ScriptedResponder& ScriptedResponder::answerPrintToPdf(const std::string& pdfPath)
{
    printSteps_.push_back(pdfPath);
    return *this;
}

std::vector<std::string> ScriptedResponder::messageTexts() const
{
    std::vector<std::string> out;
    for (const auto& m : messages_)
        out.push_back(m.text);
    return out;
}

int ScriptedResponder::pending() const
{
    // Steps not yet used. Above zero at the end of a test, some expected dialog did not open.
    return static_cast<int>(messageSteps_.size() + modalSteps_.size() + fileSteps_.size() + colorSteps_.size() +
                            fontSteps_.size() + printSteps_.size());
}

bool runModalForm(const std::string& formName, const std::function<void(QWidget&)>& inside,
                  const std::function<bool()>& trigger, std::vector<std::string>& unexpected)
{
    // Lives for this call only, so the trigger must open the form and return after it has closed.
    // The step's captures by reference rely on that too.
    ScriptedResponder r;
    bool shown = false;
    r.onModal(
        [&](QWidget& w) {
            shown = true;
            inside(w);
            // Ends a Form with mrOk once `inside` is done; for a window of another type `inside`
            // must close it itself.
            if (auto* f = qobject_cast<plat::Form*>(&w))
                f->setModalResult(plat::mrOk);
        },
        formName);
    const bool opened = trigger();
    // Replaces what the caller's list held. If another form came up, it was cancelled and noted
    // here, and `shown` stays false.
    unexpected = r.unexpected();
    return opened && shown;
}

} // namespace plat::testing
