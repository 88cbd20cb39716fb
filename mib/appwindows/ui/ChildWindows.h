#pragma once
// The main window's MDI children: the tree window of a stored module and the source window of a
// MIB file. Both carry the window number of their tab as their tag and leave their tab when they
// close. The tree window is TMDIChild (TreeWindow.h), shared with the MIB browser.
#include "SourceMessages.h"
#include "SourceWindowHost.h"

#include <mib/tree/TreeWindow.h>
#include <plat/Form.h>
#include <plat/MessageWindow.h>
#include <plat/SourcePrint.h>

#include <memory>
#include <optional>
#include <string>

class QMenu;
class QToolBar;

namespace plat {
class FindTextDialog;
class Printer;
class SourceEdit;
} // namespace plat

namespace appwindows {

class TGoto_Line_Form;

// Asks where to save a MIB source ("Save MIB Source File", "*.MIB", the current name offered);
// nullopt when cancelled. The MIB browser's Save asks the same way.
std::optional<std::string> AskSourceSaveName(QWidget* parent, const std::string& current);

// A read-only viewer of one MIB file, with search, go-to-line, a status line, printing and a print
// preview. The caption is the file's path ("*" appended after the first change of the text).
class TMIB_Source_Form : public plat::Form {
    Q_OBJECT
public:
    // Reads the whole file; throws std::runtime_error when it cannot be read.
    TMIB_Source_Form(SourceWindowHost& main, int number, const std::string& path);
    ~TMIB_Source_Form() override;

    plat::SourceEdit* SourceEdit = nullptr;
    plat::SourcePrint SynEditPrint1;
    plat::SourcePrintPreview* SynEditPrintPreview1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    plat::FindTextDialog* FindDialog1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    plat::MessageWindow messages;

    int ErrorLine = 0;
    bool Closing = false;
    bool Modified = false;
    std::string LastFindText;
    std::unique_ptr<TGoto_Line_Form> GotoDialog;

    // The caption without the "*" of unsaved changes: the file the window shows.
    std::string filePath() const;

    // What SRC_SELECT_ERROR_LINE and SRC_GOTO_LINE do.
    void SelectErrorLine();
    void GotoLine(int line);

    // Edit operations (the pop-up and the main window's Edit menu).
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    void DeleteSelection();
    void SelectAll();
    void TimeDate();

    // Searching (the pop-up, the main window's Edit menu and F3).
    void OpenFind();
    void FindNext();
    void FindInSource();
    void OpenGoto();
    // "Find Next" is offered when the selection or the last search text is more than blanks.
    bool CanFindNext() const;

    void UpdateStatusLine();
    void ShowLineNumbers(bool on);
    // Prints every page; the printout shows line numbers exactly when the gutter does. False when
    // the printer could not be opened.
    bool Print(plat::Printer& printer);
    void ShowPrintPreview();
    void ClosePrintPreview();
    bool previewing() const;

private:
    void TakeFindText();
    void FormActivate();
    void FormCloseQuery(bool& canClose);
    void TextChanged();
    void PopupOpening();
    plat::LResult WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);

    SourceWindowHost& main_;
};

} // namespace appwindows
