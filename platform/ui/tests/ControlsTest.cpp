#include <plat/CaretRest.h>
#include <plat/Color.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Events.h>
#include <plat/Form.h>
#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/Printer.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyleHints>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace plat;
using plat::testing::ScriptedResponder;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { plat::testing::ensureApplication(); }
};

namespace {

// The form's layout has placed its status bar along the window's bottom edge, as high as the bar's
// panels ask now, and the client area just above it. (The bar's wish is known at once; the layout
// that follows it runs later, and in steps.)
bool barLaidOut(Form& form, QStatusBar* bar)
{
    return bar->height() == std::max(bar->sizeHint().height(), bar->minimumHeight()) &&
           bar->geometry().bottom() == form.height() - 1 && form.client()->geometry().bottom() + 1 == bar->y();
}

} // namespace

TEST_F(ControlsTest, ColoursConvertBothWays)
{
    EXPECT_EQ(toQColor(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(fromQColor(QColor(255, 0, 0)), 0x000000FF);
    EXPECT_EQ(toQColor(clBlue), QColor(0, 0, 255));
    EXPECT_EQ(toQColor(0x0080FF), QColor(255, 128, 0)) << "orange: red FF, green 80";
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);

    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Base, QColor(4, 5, 6));
    pal.setColor(QPalette::Highlight, QColor(7, 8, 9));
    EXPECT_LT(clBtnFace, 0);
    EXPECT_EQ(toQColor(clBtnFace, &pal), QColor(1, 2, 3));
    EXPECT_EQ(toQColor(clWindow, &pal), QColor(4, 5, 6));
    EXPECT_EQ(toQColor(clHighlight, &pal), QColor(7, 8, 9));
    EXPECT_EQ(toQColor(clNone).alpha(), 0);
}

TEST_F(ControlsTest, TextConversionKeepsEveryByte)
{
    EXPECT_EQ(toQ("Gr\xc3\xbc\xc3\x9f"
                  "e"),
              QString::fromUtf8("Grüße"));
    EXPECT_EQ(toQ(std::string("Port \xe9t\xe9", 8)), QString::fromLatin1("Port \xe9t\xe9"))
        << "bytes that are not UTF-8 are read as Latin-1";
    EXPECT_EQ(fromQ(QString::fromUtf8("Grüße")), "Gr\xc3\xbc\xc3\x9f"
                                                 "e");
    EXPECT_EQ(fromQ(toQ(std::string("a\0b", 3))), std::string("a\0b", 3));
}

TEST_F(ControlsTest, TakenOverOnExitStillCallsTheFormsHandlerAndTagVetoes)
{
    Form form;
    auto* edit = new QLineEdit(form.client());
    std::vector<std::string> trace;
    // The form's own handler.
    events(edit).OnExit = [&](QObject* sender) {
        trace.push_back("form");
        if (fromQ(static_cast<QLineEdit*>(sender)->text()) == "veto")
            setTag(sender, -1);
    };
    // A component takes the event over and keeps the handler that was there.
    NotifyEvent saved = events(edit).OnExit;
    std::string lastAccepted = "start";
    events(edit).OnExit = [&, saved](QObject* sender) {
        trace.push_back("component");
        setTag(sender, 0);
        if (saved)
            saved(sender);
        if (tag(sender) == -1) {
            static_cast<QLineEdit*>(sender)->setText(toQ(lastAccepted));
            return;
        }
        lastAccepted = fromQ(static_cast<QLineEdit*>(sender)->text());
    };
    int changes = 0;
    events(edit).OnChange = [&](QObject*) { ++changes; };

    plat::testing::typeText(edit, "10");
    plat::testing::leave(edit);
    EXPECT_EQ(trace, (std::vector<std::string>{"component", "form"}));
    EXPECT_EQ(lastAccepted, "10");
    plat::testing::typeText(edit, "veto");
    plat::testing::leave(edit);
    EXPECT_EQ(edit->text().toStdString(), "10") << "the form's Tag -1 made the component restore the text";
    EXPECT_EQ(changes, 3);
}

// A control is left for another control of its window, not when another window (a message box) or
// a pop-up menu takes the focus for a while; coming back from them is no entering either.
TEST_F(ControlsTest, ExitAndEnterAreFocusChangesWithinTheWindow)
{
    Form form;
    auto* edit = new QLineEdit(form.client());
    std::vector<std::string> trace;
    events(edit).OnEnter = [&](QObject*) { trace.push_back("enter"); };
    events(edit).OnExit = [&](QObject*) { trace.push_back("exit"); };
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::TabFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(edit, &in);
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"exit", "enter"}));
}

TEST_F(ControlsTest, FocusMovesOnAndBeepsAreCounted)
{
    Form form;
    auto* first = new QLineEdit(form.client());
    auto* second = new QLineEdit(form.client());
    second->move(0, 30);
    std::vector<std::string> trace;
    events(first).OnExit = [&](QObject*) { trace.push_back("exit first"); };
    events(second).OnEnter = [&](QObject*) { trace.push_back("enter second"); };
    form.showForm();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return first->hasFocus(); })) << "the focus in the first edit";
    form.selectNextControl();
    EXPECT_TRUE(first->hasFocus()) << "queued: moves once the handler has returned";
    EXPECT_TRUE(plat::testing::processEventsUntil([&] { return second->hasFocus(); })) << "the focus moved on";
    EXPECT_EQ(trace, (std::vector<std::string>{"exit first", "enter second"}));

    ScriptedResponder responder;
    Beep(1000, 200);
    Beep();
    EXPECT_EQ(responder.beeps(), 2);
}

TEST_F(ControlsTest, ClickAndChangeEventsOfOtherControls)
{
    Form form;
    auto* check = new QCheckBox("Enable", form.client());
    auto* combo = new QComboBox(form.client());
    combo->addItems({"false", "true"});
    auto* label = new QLabel("Member...", form.client());
    label->resize(80, 20);
    Panel* panel = new Panel(form.client());
    // One under the other, as a form places them.
    int y = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{check, combo, label, panel}) {
        w->move(0, y);
        y += w->height() + 4;
    }
    form.setClientSize(200, y);
    int checkClicks = 0, comboChanges = 0, labelClicks = 0;
    events(check).OnClick = [&](QObject*) { ++checkClicks; };
    events(combo).OnChange = [&](QObject*) { ++comboChanges; };
    events(label).OnClick = [&](QObject* s) { labelClicks += s == label; };
    form.showForm();
    check->setChecked(true); // set by code: the class library fires OnClick too
    QTest::mouseClick(check, Qt::LeftButton);
    combo->setCurrentIndex(1); // by code: no OnChange
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 0);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(checkClicks, 2);
    EXPECT_EQ(comboChanges, 1);
    EXPECT_EQ(labelClicks, 1);
    EXPECT_EQ(tag(panel), 0);
    setTag(panel, 7);
    EXPECT_EQ(tag(panel), 7);
}

TEST_F(ControlsTest, ShapesPaintTheirBrushColour)
{
    Form form;
    form.client()->resize(100, 40);
    struct Case {
        ShapeType type;
        QPoint corner;
        bool cornerFilled;
    };
    const Case cases[] = {{stRectangle, {2, 2}, true}, {stRoundRect, {1, 1}, false}, {stCircle, {2, 2}, false}};
    for (const Case& c : cases) {
        Shape shape;
        shape.resize(20, 20);
        shape.setShape(c.type);
        shape.setBrushColor(0x00FF00);
        shape.setPenColor(0x00FF00);
        const QImage img = shape.grab().toImage();
        EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 255, 0)) << c.type;
        EXPECT_EQ(img.pixelColor(c.corner) == QColor(0, 255, 0), c.cornerFilled) << c.type;
    }
}

// A static text that shows values shows one too long for it cut at its end with "…" and whole in
// its tool tip; its text stays whole. One that does not is measured by its whole text.
TEST_F(ControlsTest, AStaticTextShowsALongValueCutAndWholeInItsToolTip)
{
    Form form;
    form.setClientSize(400, 100);
    auto* value = new StaticText(form.client());
    value->setObjectName("ST_SystemDescription");
    value->setGeometry(8, 8, 300, 22);
    value->setElidesLongText(true);
    QString whole = "VSM-7421G Stackable Switch";
    while (whole.size() < 255)
        whole += ", module " + QString::number(whole.size());
    whole.truncate(255);
    value->setText(whole);
    form.showForm();
    plat::testing::processEvents(0);
    EXPECT_EQ(value->text(), whole);
    const QString shown = value->shownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
    EXPECT_LE(value->fontMetrics().horizontalAdvance(shown), value->contentsRect().width());
    EXPECT_TRUE(plat::testing::cutTexts(form).empty());
    QHelpEvent hover(QEvent::ToolTip, QPoint(10, 10), value->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(value, &hover);
    EXPECT_EQ(QToolTip::text().remove('\n'), whole);
    QToolTip::hideText();
    // A value that fits shows whole; a static text that shows no values shows the long one cut off.
    value->setText("VSM-7421G");
    EXPECT_EQ(value->shownText(), "VSM-7421G");
    value->setText(whole);
    value->setElidesLongText(false);
    EXPECT_EQ(value->shownText(), whole);
    EXPECT_EQ(plat::testing::cutTexts(form).size(), 1u);
    value->clear(); // (the closing window checks its texts)
}

// The whole of a long value in a tool tip lies inside the screen: a tip wider than the screen shows
// its text in lines that fit, broken at blanks (as the toolkit breaks them), or inside a word that
// is wider alone; a tip that fits keeps its text as it is.
TEST_F(ControlsTest, ALongValueIsWholeInATipInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QString words = "VSM-7421G Stackable Switch";
    while (words.size() < 255)
        words += ", module " + QString::number(words.size());
    words.truncate(255);
    const struct {
        const char* what;
        QString value;
        bool inList;
        bool broken; // into lines of text
    } cases[] = {
        {"words in a static text", words, false, false},
        {"one word in a static text", QString(255, 'W'), false, true},
        {"one word in a list cell", QString(255, 'W'), true, true},
        {"a short value in a list cell", "1.3.6.1.4.1.32473.11.28.1.2.1.8.1.2", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Form form;
        form.setClientSize(400, 100);
        // (The list's column is too narrow for its cell on purpose.)
        plat::testing::skipGeometryCheck(form);
        QWidget* over = nullptr;
        QPoint at(10, 10);
        if (c.inList) {
            auto* list = new ListView(form.client());
            list->setGeometry(8, 8, 380, 80);
            list->setViewStyle(vsReport);
            list->addColumn("Value", 120);
            list->items().add()->setCaption(c.value.toStdString());
            form.showForm();
            plat::testing::processEvents(0);
            over = list->reportView()->viewport();
            at = list->reportView()->visualRect(list->reportView()->model()->index(0, 0)).center();
        } else {
            auto* value = new StaticText(form.client());
            value->setGeometry(8, 8, 300, 22);
            value->setElidesLongText(true);
            value->setText(c.value);
            form.showForm();
            plat::testing::processEvents(0);
            over = value;
        }
        QHelpEvent hover(QEvent::ToolTip, at, over->mapToGlobal(at));
        QApplication::sendEvent(over, &hover);
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowType() == Qt::ToolTip && w->isVisible())
                tip = w;
        ASSERT_NE(nullptr, tip);
        EXPECT_TRUE(area.contains(tip->frameGeometry())) << tip->frameGeometry().x() << "," << tip->frameGeometry().y()
                                                         << " " << tip->width() << "x" << tip->height();
        EXPECT_EQ(QToolTip::text().remove('\n'), c.value);
        if (c.broken)
            EXPECT_TRUE(QToolTip::text().contains('\n'));
        else
            EXPECT_EQ(QToolTip::text(), c.value);
        QToolTip::hideText();
        plat::testing::processEvents(0);
        if (auto* value = form.client()->findChild<StaticText*>())
            value->clear(); // (the closing window checks its texts)
    }
}

TEST_F(ControlsTest, StatusBarPanelsHaveTheirWidthsAndTheLastRunsToTheEnd)
{
    Form form;
    auto* bar = new StatusBar(&form);
    form.setStatusBar(bar);
    StatusPanel* first = bar->addPanel(50);
    StatusPanel* second = bar->addPanel(150);
    StatusPanel* last = bar->addPanel(150);
    form.resize(600, 300);
    form.showForm();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return barLaidOut(form, bar); })) << "the form laid out";
    first->setText("Message");
    const std::string line = "Get:Timeout!.Request:Encryption Authentication Mode";
    last->setText(line);
    plat::testing::processEvents(0);
    EXPECT_EQ(bar->panelCount(), 3);
    EXPECT_EQ(bar->panel(0)->text(), "Message");
    EXPECT_EQ(bar->panel(3), nullptr);
    // The panels before the last keep their widths; the last reaches the bar's right end and
    // shows the whole line.
    EXPECT_EQ(first->width(), 50);
    EXPECT_EQ(second->width(), 150);
    EXPECT_GE(last->geometry().right(), bar->width() - 8);
    EXPECT_GE(last->contentsRect().width(), last->fontMetrics().horizontalAdvance(QString::fromStdString(line)));
    EXPECT_TRUE(last->toolTip().isEmpty());
    // A text longer than the bar reads from its start and is cut at its end with an ellipsis,
    // fits the panel, and is whole in the tool tip and text(); the window keeps its width.
    const std::string longLine = "Get:Ok!.Request:" + std::string(120, 'W') + ".Received at 07:12:45 AM.";
    last->setText(longLine);
    plat::testing::processEvents(0);
    EXPECT_EQ(form.width(), 600);
    EXPECT_EQ(last->text(), longLine);
    EXPECT_EQ(last->toolTip().toStdString(), longLine);
    const QString shown = last->QLabel::text();
    EXPECT_TRUE(shown.startsWith("Get:Ok!.Request:W")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString("W") + QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(plat::testing::cutTexts(form).empty());
    // A start kept whole (a request's outcome) stays whole; what follows gives way at its end.
    const std::string outcome = "Set:The row's index is empty or incomplete: nothing was written!.";
    last->setText(outcome + longLine, outcome.size());
    EXPECT_EQ(last->text(), outcome + longLine);
    EXPECT_TRUE(last->QLabel::text().startsWith(QString::fromStdString(outcome + "Get:")))
        << last->QLabel::text().toStdString();
    EXPECT_TRUE(last->QLabel::text().endsWith(QChar(0x2026))) << last->QLabel::text().toStdString();
    EXPECT_TRUE(plat::testing::cutTexts(form).empty());
    last->setText(longLine);
    // A wider window shows more of it, the whole line once it has room.
    form.resize(1000, 300);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] {
        return form.width() == 1000 && bar->width() == 1000 && last->geometry().right() >= bar->width() - 8;
    })) << "the bar and its last panel laid out across the wider window";
    EXPECT_GT(last->QLabel::text().size(), shown.size());
    last->setText(line);
    EXPECT_EQ(last->QLabel::text().toStdString(), line);
    EXPECT_TRUE(last->toolTip().isEmpty());
    // The same text set again stays as it is shown; a font too large for it fits it again (cut,
    // whole in the tool tip), and the font before shows it whole once more.
    last->setText(line);
    EXPECT_EQ(last->QLabel::text().toStdString(), line);
    const QFont before = last->font();
    QFont large = before;
    if (before.pointSizeF() > 0)
        large.setPointSizeF(before.pointSizeF() * 4);
    else
        large.setPixelSize(before.pixelSize() * 4);
    last->setFont(large);
    EXPECT_TRUE(last->QLabel::text().contains(QChar(0x2026))) << last->QLabel::text().toStdString();
    EXPECT_EQ(last->toolTip().toStdString(), line);
    last->setText(line);
    EXPECT_EQ(last->toolTip().toStdString(), line);
    last->setFont(before);
    EXPECT_EQ(last->QLabel::text().toStdString(), line);
    EXPECT_TRUE(last->toolTip().isEmpty());
    last->setText({}); // (the closing window checks its texts)
}

TEST_F(ControlsTest, AWrappedOutcomeGrowsItsWindowSoTheFormAboveKeepsItsRoom)
{
    // The same refusal, too long for its panel, shown after the window is or already before it
    // is (a form whose first read fails as it is made): the form above the bar keeps its height.
    const std::string outcome = "Set:The last read failed: nothing was written until a read succeeds!.";
    const std::string rest = "Request:Cos Table.Received at 07:12:45 AM.";
    auto clientHeight = [&](int when) {
        Form form;
        auto* bar = new StatusBar(&form);
        form.setStatusBar(bar);
        bar->addPanel(120);
        StatusPanel* last = bar->addPanel(150);
        form.setFixedSize(320, 300);
        if (when == 1)
            last->setText(outcome + rest, outcome.size());
        form.showForm();
        if (when == 2)
            last->setText(outcome + rest, outcome.size());
        EXPECT_TRUE(plat::testing::processEventsUntil([&] { return barLaidOut(form, bar); }))
            << "the form laid out, case " << when;
        EXPECT_TRUE(when == 0 || last->QLabel::text().startsWith(QString::fromStdString(outcome)))
            << last->QLabel::text().toStdString();
        const int height = form.client()->height();
        last->setText({}); // (the closing window checks its texts)
        return height;
    };
    const int room = clientHeight(0);
    EXPECT_EQ(room, clientHeight(2)) << "shown after the window";
    EXPECT_EQ(room, clientHeight(1)) << "shown before the window";
}

// A text of several lines (a walk's end and its totals) shows every line: the panel and its window
// grow by them, and the form above the bar keeps its room.
TEST_F(ControlsTest, ATextOfSeveralLinesShowsEveryLine)
{
    const std::string text = "End of MIB Reached\nTotal # of Requests = 4\nTotal # of Objects  = 38";
    Form form;
    auto* bar = new StatusBar(&form);
    form.setStatusBar(bar);
    bar->addPanel(100);
    StatusPanel* last = bar->addPanel(200);
    form.resize(420, 300);
    form.showForm();
    last->setText("Count : 38");
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return barLaidOut(form, bar); })) << "the form laid out";
    const int room = form.client()->height();
    const int oneLine = last->height();
    last->setText(text);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return last->height() > oneLine && barLaidOut(form, bar); }))
        << "the form laid out with the panel's lines";
    const int lines = last->height();
    EXPECT_EQ(last->QLabel::text().toStdString(), text);
    const QFontMetrics fm = last->fontMetrics();
    EXPECT_GE(last->contentsRect().height(), 2 * fm.lineSpacing() + fm.height());
    EXPECT_GE(bar->height(), last->height());
    // (a pixel either way where the window grew before the panel was first laid out)
    EXPECT_NEAR(form.client()->height(), room, 1);
    EXPECT_TRUE(plat::testing::cutTexts(form).empty());
    last->setText("Count : 38");
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return last->height() < lines && barLaidOut(form, bar); }))
        << "the form laid out with the panel back to one line";
    EXPECT_NEAR(form.client()->height(), room, 1);
    last->setText({}); // (the closing window checks its texts)
}

TEST_F(ControlsTest, PrintingGoesToPdfChosenInThePrintDialog)
{
    const std::string pdf = plat::testing::outputDir() + "/platform_ui_print.pdf";
    std::filesystem::remove(pdf);
    ScriptedResponder responder;
    responder.answerPrintToPdf(pdf);
    Printer printer;
    ASSERT_TRUE(printer.setup(nullptr));
    printer.setTitle("Trap Message");
    ASSERT_TRUE(printer.beginDoc());
    printer.canvas().drawText(100, 100, "Time");
    printer.newPage();
    printer.canvas().drawText(100, 100, "Receive From");
    EXPECT_EQ(printer.pageNumber(), 2);
    EXPECT_GT(printer.pageWidth(), 1000);
    printer.endDoc();

    std::ifstream in(pdf, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(content.size(), 5u);
    EXPECT_EQ(content.substr(0, 5), "%PDF-");
    size_t pages = 0;
    for (size_t pos = content.find("/Type /Page\n"); pos != std::string::npos;
         pos = content.find("/Type /Page\n", pos + 1))
        ++pages;
    EXPECT_EQ(pages, 2u);

    // A cancelled dialog prints nothing.
    responder.answerPrintToPdf("");
    Printer cancelled;
    EXPECT_FALSE(cancelled.setup(nullptr));
}

TEST_F(ControlsTest, CommonDialogsAreAnsweredByScript)
{
    ScriptedResponder responder;
    responder.answerFile(std::string("/tmp/RFC1213-MIB.mib"));
    responder.answerColor(clRed);
    FileDialogRequest open;
    open.title = "Open MIB";
    open.filter = "MIB files (*.mib)|*.mib;*.my|All files|*.*";
    EXPECT_EQ(fileDialog(nullptr, open), std::optional<std::string>("/tmp/RFC1213-MIB.mib"));
    EXPECT_EQ(colorDialog(nullptr, clBlack), std::optional<TColor>(clRed));
    EXPECT_EQ(fileDialog(nullptr, open), std::nullopt) << "unscripted: cancelled";
    EXPECT_EQ(responder.unexpected().size(), 1u);

    // A plain QDialog run through the service is answered the same way.
    QDialog dialog;
    auto* ok = new QPushButton("OK", &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    responder.onModal([](QWidget& w) { plat::testing::clickButton(w, "OK"); });
    EXPECT_EQ(execModal(dialog), QDialog::Accepted);
    EXPECT_EQ(execModal(dialog), QDialog::Rejected) << "unscripted: rejected";
    EXPECT_EQ(responder.unexpected().size(), 2u);
}

TEST_F(ControlsTest, BusyIndicatorAnimatesWhileActive)
{
    BusyIndicator busy;
    busy.resize(48, 48);
    busy.setActive(true);
    const QImage before = busy.grab().toImage();
    EXPECT_TRUE(plat::testing::processEventsUntil([&] { return busy.grab().toImage() != before; }))
        << "the ring turned";
    busy.setActive(false);
    EXPECT_FALSE(busy.active());
}

// An MDI frame as the network manager has it: a tree on the left, an MDI area with a report-style
// list, a status bar; grabbed to a PNG under the build folder for a person to look at.
TEST_F(ControlsTest, MdiFrameWithReportListAndTreeGrabsToPng)
{
    Form frame;
    frame.setCaption("Orvanto 5.1");
    frame.resize(900, 560);
    QMenuBar* menu = frame.menuBar();
    for (const char* title : {"&System", "&Edit", "&View", "&Tools", "&Window", "&Help"})
        menu->addMenu(title);
    ImageList icons(16, 16);
    for (Qt::GlobalColor c : {Qt::darkBlue, Qt::darkGreen, Qt::darkRed}) {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setBrush(QColor(c));
        painter.drawRoundedRect(1, 1, 14, 14, 3, 3);
        icons.add(p);
    }
    QToolBar* tools = frame.addToolBar("Tools");
    addToolButton(tools, &icons, 0, "Find Object");
    addToolButton(tools, &icons, 1, "Discover");

    auto* split = new QSplitter(&frame);
    auto* tree = new TreeView(split);
    tree->setImages(&icons);
    TreeNode* root = tree->items().addChild(nullptr, "Root");
    root->setImageIndex(0);
    TreeNode* ethernet = tree->items().addChild(root, "Ethernet");
    ethernet->setImageIndex(1);
    for (const char* net : {"10.0.0.0", "192.168.1.0"})
        tree->items().addChild(ethernet, net)->setImageIndex(2);
    tree->items().addChild(root, "CompanyGroup")->setImageIndex(1);
    tree->items().addChild(root, "Favorite")->setImageIndex(1);
    tree->items().addChild(root, "Topology")->setImageIndex(1);
    root->expand(true);
    tree->setSelected(ethernet);
    auto* area = new QMdiArea(split);
    split->addWidget(tree);
    split->addWidget(area);
    split->setSizes({220, 680});
    frame.setCentralWidget(split);

    auto* listForm = new Form(&frame);
    listForm->setObjectName("ListViewForm");
    listForm->setCaption("List View Form - Ethernet");
    auto* list = new ListView(listForm);
    listForm->setCentralWidget(list);
    list->setSmallImages(&icons);
    list->setViewStyle(vsReport);
    list->setRowSelect(true);
    list->setGridLines(true);
    list->addColumn("Name", 150);
    list->addColumn("Location", 120);
    list->addColumn("Role", 90);
    list->addColumn("Company", 110);
    const char* rows[][4] = {{"VSM-7421G", "Lab 2", "Switch", "Corvane"},
                             {"VSM-9000", "Server room", "Chassis", "Corvane"},
                             {"Skylane AP", "Hall", "Access point", "Corvane"}};
    for (const auto& r : rows) {
        ListItem* it = list->items().add();
        it->setCaption(r[0]);
        it->setSubItems({r[1], r[2], r[3]});
        it->setImageIndex(2);
    }
    list->setSelected(list->items().item(1));
    listForm->setMdiParent(area);
    listForm->resize(560, 260);
    listForm->showForm();

    auto* status = new StatusBar(&frame);
    frame.setStatusBar(status);
    status->addPanel(250)->setText("Creating Map Node in Orvanto");
    status->addPanel(50);
    frame.showForm();
    plat::testing::processEvents(50);

    const std::string png = plat::testing::outputDir() + "/platform_ui_mdi_frame.png";
    ASSERT_TRUE(plat::testing::grabToPng(frame, png));
    const QImage img(toQ(png));
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 900);
    // Text was drawn: the list's report area holds dark (text) pixels and light background.
    const QRect listRect(list->reportView()->viewport()->mapTo(&frame, QPoint(0, 0)),
                         list->reportView()->viewport()->size());
    int dark = 0;
    for (int y = listRect.top(); y < listRect.bottom(); ++y)
        for (int x = listRect.left(); x < listRect.left() + 150; ++x)
            if (img.pixelColor(x, y).lightness() < 80)
                ++dark;
    EXPECT_GT(dark, 50) << "no text drawn in the list's first column";
}

namespace {

// Counts the timer events that the objects of one widget (the widget and its children) get.
struct TimerCount : QObject {
    QObject* watched;
    int count = 0;
    explicit TimerCount(QObject* w) : watched(w) { QApplication::instance()->installEventFilter(this); }
    ~TimerCount() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Timer && (receiver == watched || receiver->parent() == watched))
            ++count;
        return false;
    }
};

} // namespace

// A focused edit box's caret stops blinking once no input has come for a while, stays shown,
// and blinks again from the next key.
TEST_F(ControlsTest, TheCaretRestsWhenNoInputComes)
{
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GE(flashTime, 2) << "the platform's caret blinks";
    Form form;
    auto* edit = new QLineEdit(form.client());
    form.showForm();
    form.activateWindow();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return form.isActiveWindow(); })) << "the form active";
    edit->setFocus();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return edit->hasFocus(); })) << "the focus in the edit";

    // Long enough for a few blinks (each half of the flash time).
    restCaretWhenIdle(2 * flashTime);
    {
        TimerCount blinks(edit);
        ASSERT_TRUE(plat::testing::processEventsUntil([] {
            return QGuiApplication::styleHints()->cursorFlashTime() == 0;
        })) << "the caret at rest";
        EXPECT_GT(blinks.count, 0) << "it blinked until then";
    }
    {
        TimerCount blinks(edit);
        plat::testing::processEventsFor(std::chrono::milliseconds(3 * flashTime));
        EXPECT_EQ(0, blinks.count) << "resting: no timer runs for it";
    }
    {
        TimerCount blinks(edit);
        QTest::keyClick(edit, Qt::Key_A);
        EXPECT_EQ(edit->text(), "a");
        EXPECT_EQ(flashTime, QGuiApplication::styleHints()->cursorFlashTime());
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return blinks.count > 0; })) << "the caret blinking again";
    }
    restCaretWhenIdle(kCaretRestMs);
}

// An editable combo box takes what is typed as typed: a text that is the start of a longer entry
// stays as typed through Tab and leaving the box, as does one that differs from an entry in case
// alone; an entry replaces it only when chosen.
TEST_F(ControlsTest, AnEditableComboBoxKeepsWhatIsTyped)
{
    QWidget window;
    window.resize(240, 80);
    auto* combo = new QComboBox(&window);
    combo->setGeometry(0, 0, 200, 26);
    auto* next = new QLineEdit(&window);
    next->setGeometry(0, 40, 200, 26);
    plat::setEditableAsTyped(combo);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems({"127.0.0.17", "public"});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return window.isActiveWindow(); })) << "the window active";
    for (const char* typed : {"127.0.0.1", "pub", "PUBLIC"}) {
        SCOPED_TRACE(typed);
        combo->setFocus();
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return combo->hasFocus(); })) << "the focus in the box";
        combo->clearEditText();
        QTest::keyClicks(combo->lineEdit(), typed);
        EXPECT_EQ(typed, combo->currentText().toStdString());
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        next->setFocus();
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return next->hasFocus(); })) << "the box left";
        EXPECT_EQ(typed, combo->currentText().toStdString());
    }
    // Chosen with the arrow keys, an entry replaces the text.
    combo->setFocus();
    combo->setCurrentIndex(0);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Down);
    EXPECT_EQ("public", combo->currentText().toStdString());
}

// A control placed by its geometry widens to show a text whole as far as its parent has room at
// its right: up to a control beside it, or to its parent's edge (as far from it as the leftmost
// control is from the other edge); a shorter text gives back the width it was made with, and a
// width its owner gives it since is the one it is made with.
TEST_F(ControlsTest, AControlWidensToShowItsTextWhereItHasRoom)
{
    QWidget parent;
    parent.resize(400, 200);
    auto* label = new QLabel("Source Port", &parent);
    label->setGeometry(8, 10, 100, 22);
    auto* box = new QComboBox(&parent);
    box->setGeometry(110, 10, 150, 22);
    auto* beside = new QPushButton("Set", &parent);
    beside->setGeometry(300, 0, 90, 25);
    auto* below = new QLineEdit(&parent);
    below->setGeometry(110, 40, 280, 22);
    const struct {
        const char* name;
        std::function<void()> before;
        int asked;
        int width;
    } cases[] = {
        {"room enough", nullptr, 180, 180},
        {"up to the control beside it", nullptr, 250, 300 - 4 - 110},
        {"up to the parent's edge, the control beside it hidden", [&] { beside->hide(); }, 400, 400 - 8 - 110},
        {"a shorter text", nullptr, 100, 150},
        {"no text", nullptr, 0, 150},
        {"resized by its owner", [&] { box->resize(120, 22); }, 0, 120},
        {"made with the width its owner gave it", nullptr, 130, 130},
        {"back to the width its owner gave it", nullptr, 60, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        plat::widenToShow(box, c.asked);
        EXPECT_EQ(c.width, box->width());
        EXPECT_EQ(QPoint(110, 10), box->pos());
    }
    EXPECT_EQ(280, below->width());
}
