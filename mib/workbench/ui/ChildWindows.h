#pragma once
// The main window's MDI children: the tree window of a stored module and the source window of a
// MIB file. Both carry the window number of their tab as their tag and leave their tab when they
// close. The tree window is TMDIChild (TreeWindow.h), shared with the MIB browser.
#include <string>

#include <plat/Form.h>

#include <TreeWindow.h>

class QPlainTextEdit;

// Sent to a source window: select the error line it was given.
inline constexpr unsigned SRC_SELECT_ERROR_LINE = 0x8191;

class TMIB_Source_Form : public plat::Form {
    Q_OBJECT
public:
    // Reads the whole file; throws std::runtime_error when it cannot be read.
    TMIB_Source_Form(QWidget* owner, int line, const std::string& path);

    QPlainTextEdit* Editor = nullptr;
    int errorLine = 0;
    // Selects the error line (what SRC_SELECT_ERROR_LINE asks for).
    void SelectErrorLine();
};
