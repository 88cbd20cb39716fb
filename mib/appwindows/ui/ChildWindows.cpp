/*
 * Shows one MIB source file in an editor, with a print preview stacked over it and the search,
 * go-to-line and popup commands around both. The constructor loads the text before it connects the
 * change signal, so only later edits reach TextChanged, which marks the caption and the main
 * window's tab. The caption is also the store of the file's path, with a star at its end while
 * modified. Commands and status texts go to the main window through main_. Closing asks about
 * changes first and then sets Closing, which keeps a late activation from switching the commands
 * on again.
 */
#include "ChildWindows.h"

#include "GotoLine.h"

#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/FindText.h>
#include <plat/Fonts.h>
#include <plat/Menus.h>
#include <plat/Paths.h>
#include <plat/Printer.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>
#include <plat/SourceEdit.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QStackedLayout>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>
#include <vector>

namespace appwindows {

namespace {

// A copy of every format the clipboard holds, to be put back as it was.
std::unique_ptr<QMimeData> CopyMime(const QMimeData* from)
{
    // The clipboard's own data object does not outlast the next setText, so the data itself is
    // copied and not the pointer kept. With nothing to copy the result is an empty object, never
    // null.
    auto copy = std::make_unique<QMimeData>();
    if (!from)
        return copy;
    for (const QString& format : from->formats())
        copy->setData(format, from->data(format));
    if (from->hasImage())
        copy->setImageData(from->imageData());
    return copy;
}

} // namespace

TMIB_Source_Form::TMIB_Source_Form(SourceWindowHost& main, int number, const std::string& path)
    : plat::Form(nullptr), main_(main)
{
    setObjectName("TMIB_Source_Form");
    std::string text;
    // An unreadable file ends the construction here, before any command of the main window is
    // touched. The caller has to be ready for the exception.
    if (!plat::readFile(path, text))
        throw std::runtime_error("Cannot open file " + path);
    setCaption(path);
    plat::setTag(this, number);
    QPalette pal = client()->palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128)); // teal
    client()->setPalette(pal);
    client()->setAutoFillBackground(true);

    ToolBar1 = new QToolBar("ToolBar1", this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    addToolBar(ToolBar1);
    auto addButton = [this](const char* caption, std::function<void()> run) {
        QAction* a = ToolBar1->addAction(caption);
        a->setObjectName(plat::toQ(caption));
        if (QWidget* w = ToolBar1->widgetForAction(a))
            w->setFixedSize(75, 22);
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    };
    addButton("&Print", [this] {
        plat::Printer printer;
        // The result is not needed here: Print has shown its own message on failure, and the
        // preview closes either way.
        Print(printer);
        SynEditPrintPreview1->rebuild();
        ClosePrintPreview();
    });
    addButton("&Next Page", [this] { SynEditPrintPreview1->nextPage(); });
    addButton("Pre&v Page", [this] { SynEditPrintPreview1->previousPage(); });
    addButton("&First Page", [this] { SynEditPrintPreview1->firstPage(); });
    addButton("&Last Page", [this] { SynEditPrintPreview1->lastPage(); });
    addButton("&Close", [this] { ClosePrintPreview(); });
    ToolBar1->hide();

    // Creation: the editor and the preview fill the client area; the preview covers the editor.
    auto* stack = new QStackedLayout(client());
    stack->setContentsMargins(0, 0, 0, 0);
    SourceEdit = new plat::SourceEdit(client());
    SourceEdit->setObjectName("SourceEdit");
    SourceEdit->setFont(plat::formFont("Courier New", 13));
    SourceEdit->setTabWidth(8);
    SourceEdit->loadText(text);
    stack->addWidget(SourceEdit);
    SynEditPrintPreview1 = new plat::SourcePrintPreview(client());
    SynEditPrintPreview1->setEngine(&SynEditPrint1);
    stack->addWidget(SynEditPrintPreview1);
    stack->setCurrentWidget(SourceEdit);
    SourceEdit->setCaret(1, 1);

    main_.SourceCommands(true);
    main_.EnableCommand("Delete MIB", false);
    SourceEdit->setLineNumbersVisible(main_.lineNumbersShown());
    ErrorLine = 0;
    // The print engine takes the designed font: the file font below is for the screen.
    SynEditPrint1.bind(*SourceEdit);
    SynEditPrint1.title = path;
    SourceEdit->setFont(main_.sourceFont());
    QPalette ep = SourceEdit->palette();
    ep.setColor(QPalette::Base, plat::toQColor(main_.sourceColor()));
    SourceEdit->setPalette(ep);
    // The window starts read-only. DeleteSelection and the state of the Undo item both depend on
    // this flag.
    SourceEdit->setReadOnly(true);

    FindDialog1 = new plat::FindTextDialog(this);
    FindDialog1->OnFind = [this](plat::FindTextDialog&) { FindInSource(); };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    using plat::menu::kDisabled;
    // Turns a pointer to a method into a menu callback bound to this window, so that the rows
    // below can simply name their methods.
    auto run = [this](void (TMIB_Source_Form::*f)()) { return [this, f] { (this->*f)(); }; };
    const plat::MenuEntry rows[] = {
        {0, "Undo1", "Undo", run(&TMIB_Source_Form::Undo), kDisabled, "Ctrl+Z"},
        {0, nullptr, "-"},
        {0, "Cut1", "Cut", run(&TMIB_Source_Form::Cut), kDisabled, "Ctrl+X"},
        {0, "Copy1", "Copy", run(&TMIB_Source_Form::Copy), kDisabled, "Ctrl+C"},
        {0, "Paste1", "Paste", run(&TMIB_Source_Form::Paste), kDisabled, "Ctrl+V"},
        {0, "Delete1", "Delete", run(&TMIB_Source_Form::DeleteSelection), kDisabled},
        {0, nullptr, "-"},
        {0, "Find1", "Find", run(&TMIB_Source_Form::OpenFind), 0, "Ctrl+F"},
        {0, "FindNext1", "Find Next", run(&TMIB_Source_Form::FindNext), 0, "F3"},
        {0, "Replace1", "Replace", {}, kDisabled, "Ctrl+R"},
        {0, nullptr, "-"},
        {0, "GoToLines1", "Go To Lines..", run(&TMIB_Source_Form::OpenGoto), 0, "Ctrl+G"},
        {0, nullptr, "-"},
        {0, "SelectAll1", "Select All", run(&TMIB_Source_Form::SelectAll), 0, "Ctrl+A"},
        {0, "TimeDate1", "Time/Date", run(&TMIB_Source_Form::TimeDate), 0, "F7"},
    };
    const std::vector<QAction*> items = plat::buildMenu(PopupMenu1, rows);
    for (QAction* a : items)
        if (!a->shortcut().isEmpty()) {
            // Limits the keys to the window that has the focus. With a wider context, two open
            // source windows would both claim Ctrl+F and Qt would treat the key as ambiguous.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a); // the keys work without the menu open
        }
    // Makes the editor send a request instead of opening its built-in menu; the item states are
    // then refreshed just before the popup shows.
    SourceEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SourceEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupOpening();
        // A scroll area reports the position relative to its viewport, so it is the viewport that
        // maps it to the screen.
        PopupMenu1->popup(SourceEdit->viewport()->mapToGlobal(pos));
    });

    connect(SourceEdit, &plat::SourceEdit::statusChanged, this, [this] { UpdateStatusLine(); });
    connect(SourceEdit->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added)
            TextChanged();
    });
    messages.setHandler([this](std::uint32_t msg, plat::WParam w, plat::LParam l) { return WindowProc(msg, w, l); });
    OnActivate = [this](QObject*) { FormActivate(); };
    OnCloseQuery = [this](QObject*, bool& canClose) { FormCloseQuery(canClose); };
    doCreate();
}

TMIB_Source_Form::~TMIB_Source_Form() = default;

// Relies on the caption holding nothing but the path and at most one star: "a.mib*" gives "a.mib".
// Code that sets another caption changes what this returns.
std::string TMIB_Source_Form::filePath() const
{
    std::string path = caption();
    if (!path.empty() && path.back() == '*')
        path.pop_back();
    return path;
}

// Serves the handle that OpenGoto passes to the go-to-line dialog; the line number travels in
// wParam. Other messages are ignored, and the answer is 0 for each of them.
plat::LResult TMIB_Source_Form::WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam)
{
    if (msg == SRC_SELECT_ERROR_LINE)
        SelectErrorLine();
    else if (msg == SRC_GOTO_LINE)
        GotoLine(static_cast<int>(wParam));
    return 0;
}

void TMIB_Source_Form::SelectErrorLine()
{
    // Every line of the file counts, the last one too.
    if (ErrorLine <= 0 || ErrorLine > SourceEdit->lineCount())
        return;
    SourceEdit->setCaret(ErrorLine, 1);
    SourceEdit->setBookmark(0, ErrorLine);
}

void TMIB_Source_Form::GotoLine(int line)
{
    if (line < 0 || line > SourceEdit->lineCount()) {
        plat::ShowMessage("Invalid line number");
        return;
    }
    SourceEdit->setCaret(std::max(line, 1), 1);
}

void TMIB_Source_Form::Undo()
{
    SourceEdit->undo();
}
void TMIB_Source_Form::Cut()
{
    SourceEdit->cut();
}
void TMIB_Source_Form::Copy()
{
    SourceEdit->copy();
}
void TMIB_Source_Form::Paste()
{
    SourceEdit->paste();
}
void TMIB_Source_Form::SelectAll()
{
    SourceEdit->selectAll();
}

void TMIB_Source_Form::DeleteSelection()
{
    // An edit through the text cursor goes past the editor's read-only flag, so the flag has to be
    // checked here.
    if (!SourceEdit->isReadOnly())
        SourceEdit->textCursor().removeSelectedText();
}

// Inserts the time and date by way of the clipboard, so the text comes in as an ordinary paste.
// What the user had on the clipboard is copied beforehand and put back afterwards.
void TMIB_Source_Form::TimeDate()
{
    QClipboard* clip = QApplication::clipboard();
    std::unique_ptr<QMimeData> kept = CopyMime(clip->mimeData());
    const plat::TDateTime now = plat::Now();
    clip->setText(plat::toQ(plat::TimeToStr(now) + " " + plat::DateToStr(now)));
    SourceEdit->paste();
    // The clipboard takes ownership of the object, so the unique_ptr has to let go of it or it
    // would be deleted twice.
    clip->setMimeData(kept.release());
}

// The search text: the selection when there is one, else the last search's text.
void TMIB_Source_Form::TakeFindText()
{
    const QString selected = SourceEdit->textCursor().selectedText();
    FindDialog1->setFindText(selected.isEmpty() ? plat::toQ(LastFindText) : selected);
    // Read back from the dialog, so that the dialog and LastFindText hold the same text.
    LastFindText = plat::fromQ(FindDialog1->findText());
}

void TMIB_Source_Form::OpenFind()
{
    TakeFindText();
    FindDialog1->execute();
}

void TMIB_Source_Form::FindNext()
{
    TakeFindText();
    FindInSource();
}

void TMIB_Source_Form::FindInSource()
{
    LastFindText = plat::fromQ(FindDialog1->findText());
    const QString text = FindDialog1->findText();
    plat::SearchOptions o;
    o.matchCase = FindDialog1->matchCase();
    o.wholeWord = FindDialog1->wholeWord();
    o.backwards = !FindDialog1->down();
    if (SourceEdit->search(text, o))
        return;
    if (o.backwards)
        SourceEdit->moveToEnd();
    else
        SourceEdit->moveToStart();
    if (SourceEdit->search(text, o))
        return;
    plat::ShowMessage("Not found! \"" + LastFindText + "\"");
}

void TMIB_Source_Form::OpenGoto()
{
    // The dialog is built on the first call, with the line count of that moment, and runs modally.
    // It is kept until the window closes, and later calls show the same one again.
    if (!GotoDialog) {
        GotoDialog = std::make_unique<TGoto_Line_Form>(this, SourceEdit->lineCount(), messages.handle());
        GotoDialog->showModal();
    } else {
        GotoDialog->showForm();
    }
}

bool TMIB_Source_Form::CanFindNext() const
{
    // Blanks alone do not count: a selection of two spaces trims to nothing, and then the last
    // search text decides.
    return !SourceEdit->textCursor().selectedText().trimmed().isEmpty() || !plat::toQ(LastFindText).trimmed().isEmpty();
}

void TMIB_Source_Form::UpdateStatusLine()
{
    main_.ShowStatusText(1, "   Line " + std::to_string(SourceEdit->caretLine()) + " , Col " +
                                std::to_string(SourceEdit->caretColumn()));
    // Panel 5 is shared: it shows the selection's length while there is one, else the file's size.
    // A selection also enables Find Next, since TakeFindText would use it as the search text. The
    // item is not disabled here; PopupOpening and FormActivate decide that.
    if (const qsizetype sel = SourceEdit->selectionLength(); sel > 0) {
        main_.ShowStatusText(5, "Bytes Sel : " + std::to_string(sel));
        PopupMenu1->findChild<QAction*>("FindNext1")->setEnabled(true);
    } else {
        main_.ShowStatusText(5, "File Size : " + std::to_string(SourceEdit->fileSize()));
    }
}

void TMIB_Source_Form::ShowLineNumbers(bool on)
{
    SourceEdit->setLineNumbersVisible(on);
}

bool TMIB_Source_Form::Print(plat::Printer& printer)
{
    // Taken from the editor at each print, so the paper follows the present setting and not the
    // one from when the window opened.
    SynEditPrint1.setLineNumbers(SourceEdit->lineNumbersVisible());
    if (!SynEditPrint1.print(printer)) {
        plat::ShowMessage("Printing failed: the printer cannot be opened.");
        return false;
    }
    return true;
}

void TMIB_Source_Form::ShowPrintPreview()
{
    // The toolbar's visibility is also the record of the preview state that previewing() reads, so
    // it must change together with the page of the stack, here and in ClosePrintPreview.
    ToolBar1->show();
    // The cast holds because the constructor gives the client area a QStackedLayout; another
    // layout there would make it invalid.
    static_cast<QStackedLayout*>(client()->layout())->setCurrentWidget(SynEditPrintPreview1);
    // Has to come before the rebuild, which lays out the pages from the engine's settings.
    SynEditPrint1.setLineNumbers(SourceEdit->lineNumbersVisible());
    SynEditPrintPreview1->rebuild();
}

void TMIB_Source_Form::ClosePrintPreview()
{
    ToolBar1->hide();
    static_cast<QStackedLayout*>(client()->layout())->setCurrentWidget(SourceEdit);
}

bool TMIB_Source_Form::previewing() const
{
    // Asks isHidden and not isVisible, because a toolbar that is switched on still counts as not
    // visible while its window is not on screen.
    return !ToolBar1->isHidden();
}

void TMIB_Source_Form::FormActivate()
{
    // A window on its way out can still be activated. Without this return it would switch the
    // source commands on again after FormCloseQuery has turned them off.
    if (Closing)
        return;
    main_.SourceCommands(true);
    for (const char* a :
         {"tool:Expand tree", "tool:Collapse tree", "tool:Info", "tool:Table View", "Info", "Table View", "Delete MIB"})
        main_.EnableCommand(a, false);
    PopupMenu1->findChild<QAction*>("FindNext1")->setEnabled(CanFindNext());
    UpdateStatusLine();
}

void TMIB_Source_Form::TextChanged()
{
    PopupMenu1->findChild<QAction*>("Undo1")->setEnabled(true);
    // The star and the tab's mark are set on the first change only. A second star would stay in
    // the path, because filePath strips just one, so code that clears Modified must take the star
    // off as well.
    if (!Modified) {
        setCaption(caption() + "*");
        main_.MarkActiveTabModified();
        Modified = true;
    }
    UpdateStatusLine();
}

// Works out the item states afresh from the clipboard, the selection and the editor. A disabled
// action has its shortcut off too, so these states also decide which keys work after the menu has
// closed.
void TMIB_Source_Form::PopupOpening()
{
    auto item = [this](const char* n) { return PopupMenu1->findChild<QAction*>(n); };
    item("SelectAll1")->setEnabled(true);
    // The clipboard may hand out a null pointer, which has to be ruled out before it is asked for
    // text.
    item("Paste1")->setEnabled(QApplication::clipboard()->mimeData() &&
                               QApplication::clipboard()->mimeData()->hasText());
    const bool selection = SourceEdit->selectionLength() > 0;
    for (const char* n : {"Cut1", "Copy1", "Delete1"})
        item(n)->setEnabled(selection);
    item("Undo1")->setEnabled(SourceEdit->canUndo() && !SourceEdit->isReadOnly());
    item("FindNext1")->setEnabled(CanFindNext());
}

// Reports the outcome to the main window: 1 when the window stays, 2 when it goes. Cancel and a
// failed save both leave canClose false. No falls through to the closing steps and drops the
// changes, and an unmodified window gets there without a question.
void TMIB_Source_Form::FormCloseQuery(bool& canClose)
{
    if (Modified) {
        const int answer = plat::messageBox("Save change to " + caption() + " ?", "Save", plat::MsgIcon::Question,
                                            plat::MsgButtons::YesNoCancel);
        if (answer == plat::mrCancel) {
            main_.SetCloseReply(1);
            canClose = false;
            return;
        }
        // The save runs only after Yes, as the left side is tested first.
        if (answer == plat::mrYes && !main_.SaveSourceWindow(*this)) {
            // A save that failed keeps the window and its changes.
            main_.SetCloseReply(1);
            canClose = false;
            return;
        }
    }
    main_.SetCloseReply(2);
    // Set before the clean-up below, so that an activation during it finds the flag already up.
    Closing = true;
    if (GotoDialog)
        GotoDialog.reset();
    // What a closed window leaves on the main window.
    main_.SourceCommands(false);
    main_.ShowStatusText(1, "");
    main_.ShowStatusText(5, "");
}

// Only asks for a name and writes nothing. The result is handed on as the dialog gives it and may
// hold no name, so the caller has to test it before saving.
std::optional<std::string> AskSourceSaveName(QWidget* parent, const std::string& current)
{
    plat::FileDialogRequest r;
    r.kind = plat::FileDialogKind::Save;
    r.title = "Save MIB Source File";
    r.defaultExt = "MIB";
    r.filter = "*.MIB|*.MIB";
    r.fileName = current;
    return plat::fileDialog(parent, r);
}

} // namespace appwindows
