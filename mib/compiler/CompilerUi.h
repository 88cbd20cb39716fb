#pragma once
// What the compiler engine needs of the program around it: the output list at the bottom of the
// main window, the source window opened at an error line, the message box and the progress
// display. The workbench implements it; tests implement it with a recording list.
#include <string>

namespace mibc {

// Kinds of an output-list entry.
constexpr int kOutputInfo = 0; // warning or information
constexpr int kOutputError = 1;

class CompilerUi {
public:
    virtual ~CompilerUi() = default;

    // Adds one entry to the output list; the entry remembers the input path and line that were
    // current when it was listed.
    virtual void addOutputEntry(const std::string& text, int kind, const std::string& path, int line) = 0;
    // Adds a line without file, line or entry object (the expected-token error).
    virtual void addPlainLine(const std::string& text) = 0;
    // Brings up the source window of a file; for a line above 0 it announces the compile error
    // and selects that line.
    virtual void openSourceAt(const std::string& path, int line) = 0;
    // A modal message box with one OK button.
    virtual void showMessage(const std::string& text) = 0;
    // Empties the output list.
    virtual void clearOutput() {}

    // Progress display of long operations (storing modules).
    virtual void beginProgress(const std::string& caption, int maximum) {}
    virtual void stepProgress(int position) {}
    virtual void endProgress() {}

    // True when the compile is to stop at its next step (the program is ending): the module being
    // parsed or stored is given up, those stored before it stay.
    virtual bool stopRequested() { return false; }
};

// Shows nothing: for runs where only the outcome counts (fuzzing, timing a corpus).
class SilentCompilerUi : public CompilerUi {
public:
    void addOutputEntry(const std::string&, int, const std::string&, int) override {}
    void addPlainLine(const std::string&) override {}
    void openSourceAt(const std::string&, int) override {}
    void showMessage(const std::string&) override {}
};

} // namespace mibc
