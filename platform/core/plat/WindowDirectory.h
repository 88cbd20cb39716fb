#pragma once
// The window directory: programs of the suite find each other's top-level windows by title.
//
// Each registered window listens on a local socket in the per-user runtime folder (runtimeDir(),
// 0700) next to a small file holding its title. Another program finds the window by title
// (without regard to case) and asks it to raise, to close (WM_CLOSE), to take arguments, or to
// handle a numbered message. Both sides check that the peer runs under the same user id
// (SO_PEERCRED); a peer of another user is refused. Registration needs a running Qt event loop in
// the registering thread for requests to be answered.
#include "MessageWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The answer to a sent message: its result and, where the window has one to give, a text (the
// reason a request was not carried out, for instance). Called once, on the window's thread.
class WindowAnswer {
public:
    WindowAnswer() = default;
    explicit WindowAnswer(std::function<void(LResult, const std::string&)> f) : f_(std::move(f)) {}
    void operator()(LResult result, const std::string& text = {}) const
    {
        if (f_)
            f_(result, text);
    }

private:
    std::function<void(LResult, const std::string&)> f_;
};

// The window side, implemented by the UI layer over a real window (or by a test).
class WindowEndpoint {
public:
    virtual ~WindowEndpoint() = default;
    virtual void raise() = 0; // show, restore and bring to the front
    virtual void close() = 0; // WM_CLOSE: the window's close path (it may refuse)
    virtual void takeArguments(const std::vector<std::string>& args) {}
    // Any other numbered message; the result goes back to a sender that waits for it.
    virtual LResult message(std::uint32_t msg, WParam wParam, LParam lParam) { return 0; }
    // A sent message whose result may come later: the window calls `answer` once, on its own thread,
    // when it has handled the message (a sender waits until then). By default it is handled at once.
    // `args` are the texts the sender sent with the message (empty for a bare message): a request
    // that travels whole in its own message cannot be mixed up with another sender's.
    using Answer = WindowAnswer;
    virtual void sentMessage(std::uint32_t msg, WParam wParam, LParam lParam, const std::vector<std::string>& args,
                             Answer answer)
    {
        answer(message(msg, wParam, lParam));
    }
};

// A registration; the window leaves the directory when it is destroyed.
class WindowRegistration {
public:
    virtual ~WindowRegistration() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual std::string title() const = 0;
    virtual std::string socketPath() const = 0;
};

// Registers a top-level window under `title`. Throws std::runtime_error when the runtime folder
// or the socket cannot be set up.
std::unique_ptr<WindowRegistration> registerWindow(const std::string& title, WindowEndpoint& endpoint);

// A window of another (or this) process found by title.
struct RemoteWindow {
    std::string title;
    std::string socketPath;
    long pid = 0;
};

// FindWindow: the first live window with this title (compared without regard to case).
std::optional<RemoteWindow> findWindow(const std::string& title, std::string* error = nullptr);
// Every live window of the directory.
std::vector<RemoteWindow> listWindows();

// Requests to a found window; false when it cannot be reached or refuses the peer.
bool raiseWindow(const RemoteWindow& w, std::string* error = nullptr);
bool closeWindow(const RemoteWindow& w, std::string* error = nullptr); // posts WM_CLOSE
bool sendArguments(const RemoteWindow& w, const std::vector<std::string>& args, std::string* error = nullptr);
bool postWindowMessage(const RemoteWindow& w, std::uint32_t msg, WParam wParam = 0, LParam lParam = 0,
                       std::string* error = nullptr);
// SendMessage across processes: waits (at most timeoutMs) for the window's result.
std::optional<LResult> sendWindowMessage(const RemoteWindow& w, std::uint32_t msg, WParam wParam = 0, LParam lParam = 0,
                                         int timeoutMs = 5000, std::string* error = nullptr);
// How a sent message that brought no result ended: not delivered (the window not reached, the
// peer refused, the message not sent whole), delivered but its connection closed without an
// answer (the window's program ended), delivered and not answered within the wait, or delivered
// and the sender itself asked to end while it waited.
enum class SendEnd { NotDelivered, Closed, TimedOut, Ended };

// The same with texts that travel with the message (wParam and lParam 0); `answerText` gets the
// text the window answered with (empty when it gave none), `end` how it ended without a result.
std::optional<LResult> sendWindowMessage(const RemoteWindow& w, std::uint32_t msg, const std::vector<std::string>& args,
                                         int timeoutMs, std::string* error = nullptr, std::string* answerText = nullptr,
                                         SendEnd* end = nullptr);

// Convenience by title: find, then act; false when no such window.
bool raiseWindow(const std::string& title);
bool closeWindow(const std::string& title);

// Single instance by title. A program calls acquire() before creating its main window:
//   - true: this is the first instance; it holds the per-title lock for its life and registers
//     its window as usual;
//   - false: another instance runs; its window has been handed `args` (when not empty) and asked
//     to raise; the program should exit.
class SingleInstance {
public:
    explicit SingleInstance(std::string title);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    bool acquire(const std::vector<std::string>& args = {});
    bool isFirst() const { return lockFd_ >= 0; }

private:
    std::string title_;
    int lockFd_ = -1;
};

} // namespace plat
