#pragma once
// What the main window's dialogs use of it: the window that owns them, the INI file whose
// appearance sections they apply, and the note that the access point's advanced settings changed.
#include <string>

class QWidget;

namespace skylane {

class TChildFormHost {
public:
    virtual QWidget* HostWindow() = 0;
    // `ProgramDir` ends with a separator; `IniPath` is the program's INI file.
    virtual const std::string& IniPath() const = 0;
    virtual const std::string& ProgramDir() const = 0;
    // A dialog wrote advanced settings to the access point.
    virtual void NoteAdvancedChanged() = 0;

protected:
    ~TChildFormHost() = default;
};

} // namespace skylane
