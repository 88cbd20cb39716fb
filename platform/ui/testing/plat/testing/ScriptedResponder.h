#pragma once
// Answers message boxes, modal forms and the common dialogs by script, so GUI tests run without a
// person. While a responder lives it replaces the dialog service's hooks; it puts the previous
// hooks back when it goes.
//
// Steps of each kind are used in the order they were queued. Anything that comes without a queued
// step is answered safely (a message box with its default button, a modal form with mrCancel, a
// file/colour/font/print dialog as cancelled) and recorded in unexpected().
//
//     plat::testing::ScriptedResponder r;
//     r.answerMessage(plat::mrYes, "Save to");                 // the box's text must contain "Save to"
//     r.onModal([](QWidget& w) { plat::testing::clickButton(w, "OK"); });
//     form.doSomething();
//     EXPECT_TRUE(r.unexpected().empty());
#include <plat/Dialogs.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::testing {

class ScriptedResponder {
public:
    ScriptedResponder();
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    // The next message box is answered with `modalResult`; when `textContains` is not empty the
    // box's text must contain it (otherwise the box is recorded as unexpected).
    ScriptedResponder& answerMessage(int modalResult, const std::string& textContains = {});
    // The next modal form or dialog runs `action` inside its modal loop (click a button, type, set
    // a modal result ...). When `objectName` is not empty the window's objectName or class name
    // must equal it.
    ScriptedResponder& onModal(std::function<void(QWidget&)> action, const std::string& objectName = {});
    // The next file dialog returns `path` (nullopt: cancelled).
    ScriptedResponder& answerFile(std::optional<std::string> path);
    ScriptedResponder& answerColor(std::optional<TColor> color);
    ScriptedResponder& answerFont(std::optional<QFont> font);
    // The next font dialog runs `step` (given the dialog's initial font) while it is open and
    // returns what the step returns; the step may press Apply with plat::pressFontApply.
    ScriptedResponder& answerFontWith(std::function<std::optional<QFont>(const QFont&)> step);
    // The next print dialog accepts and sends the output to this PDF file (empty: cancelled).
    ScriptedResponder& answerPrintToPdf(const std::string& pdfPath);

    // Every message box shown while the responder lived, in order.
    const std::vector<MessageRequest>& messages() const { return messages_; }
    // The texts of message boxes seen (a convenience over messages()).
    std::vector<std::string> messageTexts() const;
    // Beeps heard while the responder lived.
    int beeps() const { return beeps_; }
    // Descriptions of what came without a matching step.
    const std::vector<std::string>& unexpected() const { return unexpected_; }
    // Steps queued and not used yet.
    int pending() const;

private:
    struct MessageStep {
        int result;
        std::string contains;
    };
    struct ModalStep {
        std::function<void(QWidget&)> action;
        std::string name;
    };

    DialogHooks previous_;
    std::deque<MessageStep> messageSteps_;
    std::deque<ModalStep> modalSteps_;
    std::deque<std::optional<std::string>> fileSteps_;
    std::deque<std::optional<TColor>> colorSteps_;
    std::deque<std::function<std::optional<QFont>(const QFont&)>> fontSteps_;
    std::deque<std::string> printSteps_;
    std::vector<MessageRequest> messages_;
    std::vector<std::string> unexpected_;
    int beeps_ = 0;
};

// Runs `trigger` (which returns false when it opened nothing) while a responder waits for the modal
// form named `formName`: the form runs `inside`, then closes with mrOk. True when that form came;
// what else came unanswered goes into `unexpected`.
bool runModalForm(const std::string& formName, const std::function<void(QWidget&)>& inside,
                  const std::function<bool()>& trigger, std::vector<std::string>& unexpected);

} // namespace plat::testing
