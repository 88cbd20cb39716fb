#pragma once
// The MIB compiler's start-up: one instance per desktop, marked by its hidden About box, which a
// second start finds by title and hands its command line to.
#include <plat/WindowDirectory.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mibprogress {
class TProgress_Form;
}

namespace appwindows {
class TAbout_Form;
class TForm_Message;
} // namespace appwindows

namespace kelvrin {

class TMainForm;
class TModule_Edit_Form;

class TKelvrinStartUp : public plat::WindowEndpoint {
public:
    TKelvrinStartUp() = default;
    ~TKelvrinStartUp() override;

    // From the database check to the windows of the run (the splash shown meanwhile). Returns the
    // exit status when the program must end instead of running: 1 when the database file is
    // missing, 0 for any other failure (reported first).
    std::optional<int> Start(const std::vector<std::string>& args);

    TMainForm* MainForm = nullptr;
    mibprogress::TProgress_Form* Progress = nullptr;
    TModule_Edit_Form* ModuleEdit = nullptr;
    appwindows::TAbout_Form* About = nullptr;
    appwindows::TForm_Message* Form_Message = nullptr; // "Confirm": made with the other forms, never shown

    // The About box as other programs reach it.
    void raise() override;
    void close() override {}
    plat::LResult message(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) override;
    // The hand-over is answered once its request has been carried out or has failed:
    // kHandOverTaken, kHandOverFailed with the reason as the answer's text, or 0 when no main window
    // is there to take it. A hand-over with its file and option in the message runs that request; a
    // bare one the stored hand-over values.
    void sentMessage(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam, const std::vector<std::string>& args,
                     Answer answer) override;

private:
    std::unique_ptr<plat::WindowRegistration> registration_;
};

// The answers of a running instance to a handed-over request: carried out, or taken and refused,
// failed or abandoned (the reason in the answer's text).
inline constexpr plat::LResult kHandOverTaken = 1;
inline constexpr plat::LResult kHandOverFailed = 2;

// The exit status of a second start: its request carried out; taken by the running instance but
// not carried out by the time the start ended (refused, failed, the running instance ended first,
// or the start itself ended or gave up waiting while the running instance still had it); not
// taken at all.
inline constexpr int kHandOverDone = 0;
inline constexpr int kHandOverNotDone = 1;
inline constexpr int kHandOverNotTaken = 2;

// A second start: stores the file (made absolute against this process's folder) and the option as
// the hand-over values, and sends both with the hand-over message, so that requests of several
// starts at once are each carried out; returns once the running instance has carried the request
// out or given it up (waiting at most as long as a compile may take). Returns the exit status, with
// the reason in `error` when it is not kHandOverDone.
int HandOverToRunningInstance(const std::vector<std::string>& args, std::string* error = nullptr);

// The whole program: single instance, start-up, message loop. Returns the exit status.
int KelvrinMain(int argc, char** argv);

} // namespace kelvrin
