#pragma once
// What a source window asks of the main window that holds it: the commands it enables, the font,
// colour and line numbers of the View menu, the status line, its tab and saving its text.
#include <plat/Color.h>

#include <QFont>

#include <string>

namespace appwindows {

class TMIB_Source_Form;

class SourceWindowHost {
public:
    virtual ~SourceWindowHost() = default;

    // Enables or disables what acts on a source window (save, print, find, go to line).
    virtual void SourceCommands(bool enabled) = 0;
    // Enables or disables one menu item or tool button, by its caption or hint.
    virtual void EnableCommand(const std::string& name, bool enabled) = 0;
    virtual bool lineNumbersShown() const = 0;
    // The font and background colour the View menu set for source windows.
    virtual QFont sourceFont() const = 0;
    virtual plat::TColor sourceColor() const = 0;
    // The text of a panel of the main window's status line.
    virtual void ShowStatusText(int panel, const std::string& text) = 0;
    // Appends "*" to the caption of the active tab (a source window's first change).
    virtual void MarkActiveTabModified() = 0;
    // Writes the window's text to its file; false (after the error message) when it cannot be written.
    virtual bool SaveSourceWindow(TMIB_Source_Form& src) = 0;
    // The answer of a modified source window asked to close: 1 cancelled, 2 closed.
    virtual void SetCloseReply(int reply) = 0;
};

} // namespace appwindows
