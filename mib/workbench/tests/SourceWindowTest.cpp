// The source window of a MIB file, offscreen, driven through the main window's commands: the error
// line, the status line, searching, go-to-line, the Edit and View menus, saving, closing with
// unsaved changes, printing and the print preview.
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/ui/ChildWindows.h>
#include <mib/appwindows/ui/GotoLine.h>
#include <mib/tree/TreeWindow.h>
#include <mib/workbench/ui/MainForm.h>
#include <mib/workbench/ui/StartUp.h>
#include <plat/Controls.h>
#include <plat/FindText.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/SourceEdit.h>
#include <plat/SourcePrint.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTextBlock>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace kelvrin;
using appwindows::SourceWindowHost;
using appwindows::SRC_GOTO_LINE;
using appwindows::TGoto_Line_Form;
using appwindows::TMIB_Source_Form;

namespace {

using appwindows::testing::Installation;
using plat::testing::ScriptedResponder;

std::string Lines(int count, const std::string& word = "line")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "-- " + word + " " + std::to_string(i) + "\n";
    return text;
}

// Runs several rounds because handling one event can queue others, such as activation or focus
// changes after a window opens. It does not wait for a condition; code that must wait loops with a
// deadline instead.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Hands on only the text the program wrote. The exit status is not looked at, so a tool that fails
// shows up as text that does not match in the caller.
std::string Tool(const std::vector<std::string>& argv)
{
    return orvtest::run(argv).out;
}

// All tests of this suite share one start-up and one main window, while gtest builds a new fixture
// object, and so a new responder, for each test. Settings switched in the main window therefore
// outlast a test: whoever turns the line numbers off has to turn them on again.
class SourceWindow : public ::testing::Test {
protected:
    // The order matters: the application object must exist before any widget, and the installation
    // is in place before start-up runs. Start returns false here and leaves the finished window in
    // MainForm.
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        inst = new Installation;
        startUp = new TKelvrinStartUp;
        ASSERT_FALSE(startUp->Start({}));
        main = startUp->MainForm;
    }
    // Reverse order of the set-up, so the main window goes away while its installation still
    // exists. The main pointer is not deleted because the start-up object holds the window.
    static void TearDownTestSuite()
    {
        delete startUp;
        delete inst;
    }
    void TearDown() override
    {
        // Each test leaves no window behind, changes forgotten.
        for (plat::Form* f : main->childForms()) {
            // Closing a window with unsaved changes asks whether to save. Clearing the flag first
            // keeps that question from coming up here, where no answer is scripted.
            if (auto* s = qobject_cast<TMIB_Source_Form*>(f))
                s->Modified = false;
            f->closeForm();
            delete f;
        }
        // Checked only after the windows are closed, so that a message raised by the closing
        // itself also fails the test.
        EXPECT_TRUE(responder.unexpected().empty()) << ::testing::PrintToString(responder.unexpected());
    }

    TMIB_Source_Form& Open(const std::string& path, int line = 0)
    {
        main->CreateMIB_SRC_Form(path, line);
        Pump();
        TMIB_Source_Form* src = main->activeSource();
        EXPECT_TRUE(src);
        return *src;
    }
    // Panel 1 holds the caret position, panel 5 the file size or, while text is selected, the size
    // of the selection.
    std::string Panel(int i) { return main->StatusBar1->panel(i)->text(); }
    // The folder belongs to the whole suite and its files stay between tests, which is why every
    // test picks file names of its own.
    std::string File(const std::string& name, const std::string& text)
    {
        inst->tmp.write(name, text);
        return inst->tmp.file(name);
    }
    // Child forms of another kind, such as tree windows, fail the cast and add nothing.
    int SourceWindows()
    {
        int n = 0;
        for (plat::Form* f : main->childForms())
            n += qobject_cast<TMIB_Source_Form*>(f) != nullptr;
        return n;
    }
    // Changes the text as an edit would (the viewer itself is read-only).
    static void Change(TMIB_Source_Form& src, const QString& text)
    {
        // A cursor made from the document starts at position 0, so the text lands before the first
        // character: "x" turns "a1" into "xa1".
        QTextCursor c(src.SourceEdit->document());
        c.insertText(text);
    }

    static Installation* inst;
    static TKelvrinStartUp* startUp;
    static TMainForm* main;
    // Answers have to be queued before the action that raises the dialog, because the dialog is
    // answered while that action is still running.
    ScriptedResponder responder;
};

Installation* SourceWindow::inst = nullptr;
TKelvrinStartUp* SourceWindow::startUp = nullptr;
TMainForm* SourceWindow::main = nullptr;

TEST_F(SourceWindow, ErrorLineIsSelectedWithBookmarkAndTheWindowIsReused)
{
    std::string text = "ERR-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n";
    for (int i = 3; i < 12; ++i)
        text += "-- line " + std::to_string(i) + "\n";
    text += "errRoot OBJECT IDENTIFIER ::= { nowhere 1 }\nEND\n";
    const std::string path = File("ERR.mib", text);
    responder.answerMessage(plat::mrOk, "Compile failed, error in line: 12");
    main->CompileMibFile(path);
    Pump();
    ASSERT_EQ(responder.messages().size(), 1u);
    EXPECT_EQ(responder.messages()[0].caption, "Compiler");
    TMIB_Source_Form* src = main->activeSource();
    ASSERT_TRUE(src);
    EXPECT_EQ(src->SourceEdit->caretLine(), 12);
    EXPECT_EQ(src->SourceEdit->caretColumn(), 1);
    EXPECT_EQ(src->SourceEdit->bookmark(0), 12);
    EXPECT_EQ(src->ErrorLine, 12);
    EXPECT_EQ(Panel(1), "   Line 12 , Col 1");

    // A second failing compile of the same file: the same window, the new line, no second tab.
    const size_t tabs = main->tabCaptions().size();
    responder.answerMessage(plat::mrOk, "Compile failed, error in line: 13");
    // Asks for the window directly instead of compiling again. The file is still open, so its
    // existing window is found by path and only the error line changes.
    main->CreateMIB_SRC_Form(path, 13); // the last line of the file
    Pump();
    EXPECT_EQ(SourceWindows(), 1);
    EXPECT_EQ(main->tabCaptions().size(), tabs);
    EXPECT_EQ(src->SourceEdit->caretLine(), 13);
    EXPECT_EQ(src->SourceEdit->bookmark(0), 13);
    // A line past the end or none: nothing moves.
    src->ErrorLine = 99;
    src->SelectErrorLine();
    src->ErrorLine = 0;
    src->SelectErrorLine();
    EXPECT_EQ(src->SourceEdit->caretLine(), 13);

    src->SourceEdit->setLineNumbersVisible(true);
    ASSERT_TRUE(plat::testing::grabToPng(*main, plat::testing::outputDir() + "/kelvrin-source.png"));
}

TEST_F(SourceWindow, StatusLineCountsLinesColumnsSelectionAndFileSize)
{
    TMIB_Source_Form& empty = Open(File("EMPTY.mib", ""));
    EXPECT_EQ(Panel(1), "   Line 1 , Col 1");
    EXPECT_EQ(Panel(5), "File Size : 0");
    EXPECT_EQ(empty.SourceEdit->lineCount(), 0);

    // Three lines of 5, 0 and 3 characters: each line break counts two.
    TMIB_Source_Form& src = Open(File("THREE.mib", "ab\tcd\n\nxyz\n"));
    // 5 + 0 + 3 characters and three breaks of two give 8 + 6 = 14, while the file on disk, with
    // single newlines, has only 11 bytes.
    EXPECT_EQ(Panel(5), "File Size : 14");
    src.SourceEdit->setCaret(3, 3);
    EXPECT_EQ(Panel(1), "   Line 3 , Col 3");
    QTextCursor c = src.SourceEdit->textCursor();
    c.setPosition(0);
    // Positions 0 to 4 cover "ab", the tab and "c"; the tab counts as one character.
    c.setPosition(4, QTextCursor::KeepAnchor);
    src.SourceEdit->setTextCursor(c);
    EXPECT_EQ(Panel(5), "Bytes Sel : 4");

    // Closing empties both panels and disables the file commands.
    src.closeForm();
    // Read straight after the close, with no pending events run in between, while the window of
    // EMPTY.mib is still open.
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(Panel(5), "");
    EXPECT_FALSE(main->action("&Save")->isEnabled());
    EXPECT_FALSE(main->action("tool:Print Preview")->isEnabled());
}

TEST_F(SourceWindow, FindWrapsBothWaysAndFindNextSearchesTheSelection)
{
    TMIB_Source_Form& src = Open(File("FIND.mib", "alpha beta\ngamma alpha\ndelta\nalphabet\n"));
    plat::FindTextDialog& dlg = *src.FindDialog1;
    src.OpenFind();
    dlg.setFindText("alpha");
    dlg.WholeWord->setChecked(true);
    dlg.findNext();
    EXPECT_EQ(src.SourceEdit->caretLine(), 1);
    dlg.findNext();
    EXPECT_EQ(src.SourceEdit->caretLine(), 2);
    dlg.findNext(); // the whole word only: "alphabet" does not count, so it wraps to the top
    EXPECT_EQ(src.SourceEdit->caretLine(), 1);
    EXPECT_EQ(src.LastFindText, "alpha");

    // Upwards from the start of the text: the last occurrence.
    dlg.WholeWord->setChecked(false);
    dlg.setDown(false);
    src.SourceEdit->setCaret(1, 1);
    dlg.findNext();
    EXPECT_EQ(src.SourceEdit->caretLine(), 4);

    responder.answerMessage(plat::mrOk);
    dlg.setFindText("omega");
    dlg.findNext();
    EXPECT_EQ(responder.messageTexts(), std::vector<std::string>{"Not found! \"omega\""});

    // Find Next with a selection searches for the selected text (downwards again).
    dlg.setDown(true);
    QTextCursor c(src.SourceEdit->document()->findBlockByNumber(2));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    src.SourceEdit->setTextCursor(c); // "delta" selected
    src.FindNext();
    EXPECT_EQ(src.LastFindText, "delta");
    EXPECT_EQ(src.SourceEdit->caretLine(), 3) << "the only delta, found again after wrapping";
    // The one message is still the earlier "omega" one, so this search succeeded without a second
    // "Not found!".
    EXPECT_EQ(responder.messages().size(), 1u);
}

TEST_F(SourceWindow, GotoLineDialogRulesAndTheGotoMessage)
{
    TMIB_Source_Form& src = Open(File("LONG.mib", Lines(300)));
    bool focusMoved = false;
    // Registered before the menu command is triggered: the dialog is modal the first time, so the
    // command does not return until it closes, and the handler runs in between.
    responder.onModal(
        [&](QWidget& w) {
            auto& g = static_cast<TGoto_Line_Form&>(w);
            // Each string is the field's whole text after one more key. The letter is refused, so
            // "12a" leaves "12".
            for (const char* typed : {"1", "12", "12a"}) // one key at a time
                plat::testing::typeText(g.Line_Number, typed);
            EXPECT_EQ(plat::fromQ(g.Line_Number->text()), "12");
            EXPECT_TRUE(g.btn_go->isEnabled());
            for (const char* typed : {"129", "1299", "12999"})
                plat::testing::typeText(g.Line_Number, typed);
            Pump();
            // The focus has to be read while the dialog is open; the flag carries the result out
            // to the check that follows the command.
            focusMoved = !g.Line_Number->hasFocus();
            g.btn_goClick();
        },
        "TGoto_Line_Form");
    main->action("Go to Line...")->trigger();
    Pump();
    ASSERT_TRUE(src.GotoDialog);
    EXPECT_TRUE(focusMoved) << "a fifth digit moves the focus on";
    EXPECT_EQ(src.SourceEdit->caretLine(), 300) << "12999 goes to the last line";

    // The second time the dialog is not modal; it shows the remembered text; zeros are refused.
    src.OpenGoto();
    TGoto_Line_Form& g = *src.GotoDialog;
    EXPECT_TRUE(g.isVisible());
    EXPECT_FALSE(g.isModal());
    EXPECT_EQ(plat::fromQ(g.Line_Number->text()), "12999");
    // setText bypasses the keystrokes, so the refusal tested here is the one made by the Go
    // button. It leaves the dialog open for another try, while a good number hides it.
    g.Line_Number->setText("00000");
    responder.answerMessage(plat::mrOk, "Line number is either invalid or out of the range.");
    plat::testing::clickButton(g, "Go");
    EXPECT_TRUE(g.isVisible());
    g.Line_Number->setText("7");
    plat::testing::clickButton(g, "Go");
    Pump();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(src.SourceEdit->caretLine(), 7);

    // The message itself: one above the line count is refused, 0 is the first line.
    responder.answerMessage(plat::mrOk, "Invalid line number");
    // Sent past the dialog, which brought 12999 down to the last line. The message handler does no
    // such thing: in a file of 300 lines it refuses 301 and leaves the caret where it was.
    src.messages.send(SRC_GOTO_LINE, 301);
    EXPECT_EQ(src.SourceEdit->caretLine(), 7);
    src.messages.send(SRC_GOTO_LINE, 0);
    EXPECT_EQ(src.SourceEdit->caretLine(), 1);
    src.messages.send(SRC_GOTO_LINE, 300);
    EXPECT_EQ(src.SourceEdit->caretLine(), 300);
}

TEST_F(SourceWindow, EditMenuFontsColoursAndLineNumbersActOnTheWindows)
{
    QMenu* edit = main->menuBar()->findChild<QMenu*>("Edit");
    ASSERT_TRUE(edit);
    const char* items[] = {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"};
    // One digit for each item in the order of the list above, so "000101" means that only Paste
    // and Select All are enabled.
    auto enabled = [&] {
        std::string out;
        for (const char* a : items)
            out += main->action(a)->isEnabled() ? '1' : '0';
        return out;
    };
    // With text on the clipboard, Paste is not off merely for want of something to paste; the
    // states below then depend on the active window and its selection.
    QApplication::clipboard()->setText("x");
    // The menu is never really opened, so the signal that refreshes the items' states is emitted
    // by hand before each reading.
    emit edit->aboutToShow();
    EXPECT_EQ(enabled(), "000000") << "no child window";

    TMIB_Source_Form& a = Open(File("A.mib", Lines(3)));
    emit edit->aboutToShow();
    EXPECT_EQ(enabled(), "000101");
    a.SourceEdit->selectAll();
    emit edit->aboutToShow();
    EXPECT_EQ(enabled(), "011111");
    main->action("Copy")->trigger();
    EXPECT_EQ(plat::fromQ(QApplication::clipboard()->text()), "-- line 1\n-- line 2\n-- line 3");

    main->CreateMDIChild("SNMPv2-SMI", 1);
    Pump();
    TMDIChild* tree = main->activeTree();
    ASSERT_TRUE(tree);
    emit edit->aboutToShow();
    EXPECT_EQ(enabled(), "000000") << "a tree window active";

    // The tree font: Apply changes the trees at once, the output list only when confirmed.
    const QFont outputBefore = main->Output_Panel->font();
    QFont big("DejaVu Sans");
    big.setPixelSize(23);
    // The lambda plays the user in the font dialog: pressFontApply is the Apply button while the
    // dialog is still open, and the returned font is the confirmation. That is the only moment at
    // which the tree has the new font and the output list still has the old one.
    responder.answerFontWith([&](const QFont&) -> std::optional<QFont> {
        plat::pressFontApply(big);
        EXPECT_EQ(tree->MibTree->font().pixelSize(), 23);
        EXPECT_EQ(main->Output_Panel->font(), outputBefore);
        return big;
    });
    main->action("Set MIB Tree Font...")->trigger();
    EXPECT_EQ(main->Output_Panel->font().pixelSize(), 23);

    // The file colour reaches every open editor and the next one.
    TMIB_Source_Form& b = Open(File("B.mib", Lines(2)));
    TMIB_Source_Form& c = Open(File("C.mib", Lines(2)));
    // Windows a, b and c are open when the colour is chosen and d is opened afterwards, which
    // covers both ways a window gets its colour.
    responder.answerColor(plat::clYellow);
    main->action("Set MIB File Color...")->trigger();
    TMIB_Source_Form& d = Open(File("D.mib", Lines(2)));
    for (TMIB_Source_Form* s : {&a, &b, &c, &d})
        EXPECT_EQ(s->SourceEdit->palette().color(QPalette::Base), plat::toQColor(plat::clYellow)) << s->caption();

    // "Display Line Number" switches every gutter.
    main->action("Display &Line Number")->trigger();
    for (TMIB_Source_Form* s : {&a, &b, &c, &d})
        EXPECT_FALSE(s->SourceEdit->lineNumbersVisible());
    TMIB_Source_Form& e = Open(File("E.mib", Lines(2)));
    EXPECT_FALSE(e.SourceEdit->lineNumbersVisible());
    // Besides checking the way back, this restores the shared main window; the printing test
    // expects line numbers to be on.
    main->action("Display &Line Number")->trigger();
    for (TMIB_Source_Form* s : {&a, &e})
        EXPECT_TRUE(s->SourceEdit->lineNumbersVisible());

    // Time/Date on a read-only viewer pastes nothing and leaves the clipboard's picture there.
    QImage picture(4, 4, QImage::Format_RGB32);
    // A picture rather than text, because putting back only the clipboard's text would lose it.
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    const QString before = e.SourceEdit->toPlainText();
    e.TimeDate();
    EXPECT_EQ(e.SourceEdit->toPlainText(), before);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData()).pixelColor(1, 1),
              QColor(Qt::red));
}

TEST_F(SourceWindow, SaveSaveAsAndClosingWithUnsavedChanges)
{
    const std::string pathA = File("SAVE-A.mib", "a1\r\na2\r\n");
    const std::string pathB = File("SAVE-B.mib", "b1\n");
    TMIB_Source_Form& a = Open(pathA);
    Change(a, "x");
    EXPECT_EQ(a.caption(), pathA + "*");
    EXPECT_EQ(main->tabCaptions().back(), "SAVE-A.mib*");
    main->action("&Save")->trigger();
    EXPECT_EQ(a.caption(), pathA);
    EXPECT_EQ(main->tabCaptions().back(), "SAVE-A.mib");
    EXPECT_FALSE(a.Modified);
    std::string saved;
    ASSERT_TRUE(plat::readFile(pathA, saved));
    EXPECT_EQ(saved, "xa1\r\na2\r\n") << "line ends kept";

    // Save As: the new file, the window's caption, the tab's old caption.
    const std::string copy = inst->tmp.file("COPY.MIB");
    responder.answerFile(copy);
    main->action("Save As...")->trigger();
    ASSERT_TRUE(plat::readFile(copy, saved));
    EXPECT_EQ(saved, "xa1\r\na2\r\n");
    EXPECT_EQ(a.caption(), copy);
    EXPECT_EQ(main->tabCaptions().back(), "SAVE-A.mib");

    // Closing the main window: the last opened is asked first; Cancel on the second stops it all.
    Change(a, "y");
    TMIB_Source_Form& b = Open(pathB);
    Change(b, "z");
    // The answers are used in this order. Each question quotes the window's caption with its "*",
    // so the first file is asked about under its Save As name.
    responder.answerMessage(plat::mrYes, "Close MIB Compiler ?");
    responder.answerMessage(plat::mrYes, "Save change to " + pathB + "* ?");
    responder.answerMessage(plat::mrCancel, "Save change to " + copy + "* ?");
    EXPECT_FALSE(main->closeForm());
    Pump();
    ASSERT_TRUE(plat::readFile(pathB, saved));
    EXPECT_EQ(saved, "zb1\n");
    // The second file was saved and its window closed before the Cancel; only the first window is
    // left, with its change intact.
    EXPECT_EQ(SourceWindows(), 1);
    EXPECT_TRUE(a.Modified);
    // toPlainText separates lines with a plain newline whatever the file uses, so no carriage
    // return appears here.
    EXPECT_EQ(a.SourceEdit->toPlainText(), "yxa1\na2");
    EXPECT_TRUE(main->isVisible());
}

TEST_F(SourceWindow, PrintAndPreviewPagesWithOrWithoutLineNumbers)
{
    TMIB_Source_Form& src = Open(File("PRINT.mib", Lines(150, "printed")));
    const std::string pdf = inst->tmp.file("source.pdf");
    responder.answerPrintToPdf(pdf);
    main->action("&Print...")->trigger();
    const std::string text = Tool({"pdftotext", "-layout", pdf, "-"});
    // Every line printed once, numbered as the gutter numbers it.
    auto numbered = [](const std::string& t) {
        // A row starts at the beginning of the text, after a newline or after the form feed that
        // pdftotext puts between pages. Group 2 is the printed line number, group 3 the number
        // inside the text.
        const std::regex row(R"re((^|[\n\f]) *([0-9]+) +-- printed ([0-9]+)\b)re");
        int n = 0;
        // Counts a row only when both numbers agree, so a line numbered wrongly lowers the total
        // below 150.
        for (auto it = std::sregex_iterator(t.begin(), t.end(), row); it != std::sregex_iterator(); ++it)
            n += (*it)[2] == (*it)[3];
        return n;
    };
    EXPECT_EQ(numbered(text), 150) << text.substr(0, 400);
    EXPECT_NE(Tool({"pdffonts", pdf}).find("Mono"), std::string::npos) << Tool({"pdffonts", pdf});

    // The text keeps to the page's margins: 25 mm above and below, where the header and footer go.
    const std::string boxes = Tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"});
    const std::regex word(R"re(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)")re");
    double top = 1e9, bottom = 0;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
        // The bounds start at opposite extremes, so the first word sets both; after the loop they
        // hold the highest and lowest edge of any word on page 1.
        top = std::min(top, std::stod((*it)[1]));
        bottom = std::max(bottom, std::stod((*it)[2]));
    }
    std::smatch page;
    ASSERT_TRUE(std::regex_search(boxes, page, std::regex(R"re(<page width="[0-9.]+" height="([0-9.]+)")re")));
    // PDF lengths are in points, 72 to the inch: 25 mm is about 70.9 points, and the checks allow
    // one point of rounding.
    const double mm = 72.0 / 25.4;
    EXPECT_GE(top, 25 * mm - 1);
    EXPECT_LE(bottom, std::stod(page[1]) - 25 * mm + 1);

    // Without the gutter's numbers the printout has none.
    main->action("Display &Line Number")->trigger();
    responder.answerPrintToPdf(pdf);
    main->action("tool:Print MIB source")->trigger();
    const std::string plain = Tool({"pdftotext", "-layout", pdf, "-"});
    EXPECT_EQ(numbered(plain), 0);
    // Shows that the count of 0 comes from missing numbers and not from an empty printout.
    EXPECT_NE(plain.find("-- printed 150"), std::string::npos);
    main->action("Display &Line Number")->trigger();

    // The preview: its page buttons stop at the first and the last page.
    main->action("Print Preview")->trigger();
    ASSERT_TRUE(src.previewing());
    plat::SourcePrintPreview& preview = *src.SynEditPrintPreview1;
    // With fewer than three pages, page 2 would already be the last and the Next button could not
    // be told from the Last button.
    ASSERT_GE(preview.pageCount(), 3);
    // Finds the button by its exact text, ampersand included; a caption that matches no button
    // triggers nothing.
    auto press = [&](const char* caption) {
        for (QAction* a : src.ToolBar1->actions())
            if (a->text() == caption)
                a->trigger();
    };
    press("Pre&v Page");
    EXPECT_EQ(preview.page(), 1);
    press("&Next Page");
    EXPECT_EQ(preview.page(), 2);
    press("&Last Page");
    press("&Next Page");
    EXPECT_EQ(preview.page(), preview.pageCount());
    press("&First Page");
    EXPECT_EQ(preview.page(), 1);
    ASSERT_TRUE(plat::testing::grabToPng(*main, plat::testing::outputDir() + "/kelvrin-source-preview.png"));
    press("&Close");
    EXPECT_FALSE(src.previewing());
    EXPECT_TRUE(src.SourceEdit->isVisible());
}

// Has a suite name of its own because it needs its own start-up and main window. gtest finishes
// one suite before the next, so the shared window of the other tests is never alive at the same
// time.
TEST(SourceWindowStart, OptionDashEOpensTheFileAtTheFirstPaint)
{
    plat::testing::ensureApplication();
    Installation inst;
    ScriptedResponder responder;
    TKelvrinStartUp startUp;
    const std::string path = Installation::mib("IF-MIB");
    ASSERT_FALSE(startUp.Start({path, "-e"}));
    TMainForm& w = *startUp.MainForm;
    EXPECT_TRUE(w.childForms().empty()) << "nothing before the first paint";
    QElapsedTimer t;
    t.start();
    // Opening waits for the first paint, so events are run until the window appears. The limit of
    // 180 seconds only ends a run in which it never does.
    while (!w.activeSource() && t.elapsed() < 180000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(w.activeSource());
    EXPECT_EQ(w.activeSource()->caption(), path);
    EXPECT_EQ(w.activeSource()->SourceEdit->caretLine(), 1);
    // 0 means that no bookmark is set: a file opened by option has no error line to mark.
    EXPECT_EQ(w.activeSource()->SourceEdit->bookmark(0), 0);
    EXPECT_TRUE(responder.messages().empty());
}

} // namespace

namespace {

// Although it stands after another suite, it uses the SourceWindow fixture, so gtest runs it with
// that suite on the shared main window.
TEST_F(SourceWindow, ModuleListDeleteKeyPopupAndTheRememberedFolder)
{
    plat::ListView& list = *main->Module_Panel;
    auto press = [&] {
        // Sent straight to the view, so the key arrives whether or not the list has the keyboard
        // focus, and it is handled before sendEvent returns.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(list.view(), &key);
    };
    list.setSelected(nullptr);
    // Selection and current item are separate in a Qt view; both are cleared so that the key finds
    // no item to act on.
    list.view()->setCurrentIndex({});
    press();
    EXPECT_TRUE(responder.messages().empty()) << "no focused item: nothing";
    emit main->PopupMenu1->aboutToShow();
    for (QAction* a : main->PopupMenu1->actions())
        if (a->text() == "Open MIB Tree" || a->text() == "Delete MIB Module")
            EXPECT_FALSE(a->isEnabled());

    main->SelectModule("SNMPv2-SMI");
    responder.answerMessage(plat::mrOk, "You can't remove a built-in MIB");
    press();
    EXPECT_EQ(responder.messageTexts(), std::vector<std::string>{"You can't remove a built-in MIB"});
    emit main->PopupMenu1->aboutToShow();
    for (QAction* a : main->PopupMenu1->actions())
        if (a->text() == "Open MIB Tree")
            EXPECT_TRUE(a->isEnabled());

    // The open dialogs start where the last chosen file was.
    const std::string path = File("FOLDER.mib", Lines(1));
    responder.answerFile(path);
    main->action("&Open...")->trigger();
    EXPECT_EQ(main->startFolder(), inst->tmp.file(""));
}

} // namespace

namespace {

// A main window reduced to what a source window asks of it, recording what it is told.
struct RecordingHost : SourceWindowHost {
    void SourceCommands(bool enabled) override { sourceCommands = enabled ? 1 : 0; }
    void EnableCommand(const std::string& name, bool enabled) override
    {
        commands.push_back(name + (enabled ? " on" : " off"));
    }
    bool lineNumbersShown() const override { return true; }
    QFont sourceFont() const override { return QFont("Courier New", 17); }
    plat::TColor sourceColor() const override { return plat::clYellow; }
    void ShowStatusText(int panel, const std::string& text) override { status[panel] = text; }
    void MarkActiveTabModified() override { ++marked; }
    bool SaveSourceWindow(TMIB_Source_Form&) override
    {
        ++saves;
        // Always reports a failed save, which lets the test check that answering Yes does not
        // close the window when saving fails.
        return false;
    }
    void SetCloseReply(int reply) override { closeReply = reply; }

    // Starts at -1 so that "never told" differs from off (0) and on (1).
    int sourceCommands = -1;
    std::vector<std::string> commands;
    std::map<int, std::string> status;
    int marked = 0;
    int saves = 0;
    int closeReply = 0;
};

} // namespace

// A source window made without a main window: everything it needs comes through its host.
TEST(SourceWindowAlone, TakesItsLooksFromTheHostAndReportsChangesAndClosing)
{
    plat::testing::ensureApplication();
    orvtest::TempDir tmp;
    tmp.write("ALONE.mib", "a1\nb2\n");
    const std::string path = tmp.file("ALONE.mib");
    RecordingHost host;
    ScriptedResponder responder;
    // Declared after the host, so it is destroyed first and the host is still there for whatever
    // the window reports on its way out. The checks that follow show that the constructor alone
    // already reports commands and takes over font and colour.
    TMIB_Source_Form src(host, 3, path);
    EXPECT_EQ(host.sourceCommands, 1);
    EXPECT_EQ(host.commands, std::vector<std::string>{"Delete MIB off"});
    EXPECT_TRUE(src.SourceEdit->lineNumbersVisible());
    EXPECT_EQ(src.SourceEdit->font().pointSize(), 17);
    EXPECT_EQ(src.SourceEdit->palette().color(QPalette::Base), plat::toQColor(plat::clYellow));
    src.showForm();

    // Two changes: one "*" on the caption and one on the tab; the status line follows the caret.
    for (const char* text : {"x", "y"}) {
        QTextCursor c(src.SourceEdit->document());
        c.insertText(text);
    }
    EXPECT_EQ(src.caption(), path + "*");
    // The second change finds the window already marked, so the host is told once and not twice.
    EXPECT_EQ(host.marked, 1);
    // rfind with start position 0 can match only at the front, which makes this a test for the
    // prefix.
    EXPECT_EQ(host.status[1].rfind("   Line ", 0), 0u) << host.status[1];

    // A save that fails keeps the window; not saving closes it and empties the status line.
    responder.answerMessage(plat::mrYes, "Save change to " + path + "* ?");
    EXPECT_FALSE(src.closeForm());
    EXPECT_EQ(host.saves, 1);
    // The reply tells the host how the question ended: 1 when the window stays open, 2 further
    // down when it closes without saving.
    EXPECT_EQ(host.closeReply, 1);
    EXPECT_FALSE(src.Closing);
    responder.answerMessage(plat::mrNo, "Save change to " + path + "* ?");
    src.closeForm();
    EXPECT_EQ(host.closeReply, 2);
    EXPECT_EQ(host.sourceCommands, 0);
    EXPECT_EQ(host.status[1], "");
    EXPECT_EQ(host.status[5], "");
    EXPECT_TRUE(responder.unexpected().empty()) << ::testing::PrintToString(responder.unexpected());
}
