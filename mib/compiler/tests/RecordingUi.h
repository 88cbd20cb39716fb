#pragma once
// A CompilerUi that records everything the engine lists, and helpers to compile module texts.
#include <mib/compiler/Compiler.h>

#include <string>
#include <vector>

namespace mibctest {

struct Entry {
    std::string text;
    int kind = 0; // 1 error, 0 warning or information, -1 a plain line
    std::string path;
    int line = 0;
};

class RecordingUi : public mibc::CompilerUi {
public:
    void addOutputEntry(const std::string& text, int kind, const std::string& path, int line) override;
    void addPlainLine(const std::string& text) override;
    void openSourceAt(const std::string& path, int line) override;
    void showMessage(const std::string& text) override;
    void clearOutput() override { entries.clear(); }

    // The first error entry or plain line, empty when there is none.
    std::string firstError() const;
    std::vector<std::string> warnings() const;

    std::vector<Entry> entries;
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, int>> sourceOpened;
};

} // namespace mibctest
