#pragma once
// The MIB browser's start-up: one instance per desktop (a second start raises the first and
// drops its arguments), the database check with the first-run build, the splash, and the forms.
#include <plat/WindowDirectory.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mibprogress {
class TProgress_Form;
}

namespace maskell {

class TMainForm;

class TStartUp : public plat::WindowEndpoint {
public:
    TStartUp() = default;
    ~TStartUp() override;

    // From the database check to the main window (shown). Returns the exit status when the
    // program must end instead: 1 when the database is still missing after the first-run dialog
    // or the first-run marker cannot be written.
    std::optional<int> Start(const std::vector<std::string>& args);

    TMainForm* MainForm = nullptr;
    mibprogress::TProgress_Form* Progress = nullptr;
    int splashMs = 3000; // how long the splash stays before the forms are made

    void raise() override;
    void close() override;

private:
    std::unique_ptr<plat::WindowRegistration> registration_;
};

// The whole program: single instance, start-up, message loop. Returns the exit status.
int MaskellMain(int argc, char** argv);

} // namespace maskell
