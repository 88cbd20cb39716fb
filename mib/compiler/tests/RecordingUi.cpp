/*
 * Collects what the compile engine reports in lists, in the order it arrives, and picks the first
 * error and the warnings out of them once a compile has run.
 */
#include "RecordingUi.h"

namespace mibctest {

void RecordingUi::addOutputEntry(const std::string& text, int kind, const std::string& path, int line)
{
    entries.push_back({text, kind, path, line});
}

void RecordingUi::addPlainLine(const std::string& text)
{
    entries.push_back({text, -1, {}, 0});
}

void RecordingUi::openSourceAt(const std::string& path, int line)
{
    sourceOpened.emplace_back(path, line);
}

void RecordingUi::showMessage(const std::string& text)
{
    messages.push_back(text);
}

std::string RecordingUi::firstError() const
{
    for (const auto& e : entries)
        if (e.kind != 0)
            return e.text;
    return {};
}

std::vector<std::string> RecordingUi::warnings() const
{
    std::vector<std::string> w;
    // Kind 0 covers information entries too, so the text decides which of them are warnings.
    for (const auto& e : entries)
        if (e.kind == 0 && e.text.find("Warning:") != std::string::npos)
            w.push_back(e.text);
    return w;
}

} // namespace mibctest
