/*
 * Drives Form and its companions (modal dialogs, MDI children, window menus, anchors, placement)
 * through real windows and checks the outcome a program or its user would see. Size changes,
 * activation and placement settle through the event loop, so the tests pump events or wait for a
 * condition before they read such results. Modal tests queue their answers in a ScriptedResponder
 * before showModal, because that call returns only once the dialog has closed. Placement is tested
 * twice: as plain rectangle arithmetic through placeFrame, and with windows. Two FormPlacement
 * tests start this program again on a desktop with a window manager, filtered to one FormTest
 * case, and judge it by exit code and output.
 */
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/Mdi.h>
#include <plat/Paths.h>
#include <plat/Placement.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <tests/support/TestSupport.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

using namespace plat;
using plat::testing::ScriptedResponder;

// Tests that create widgets use this fixture, since Qt allows no QWidget before the application
// object exists.
class FormTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a single test picked by a filter, as the child
    // processes do, still has its application.
    void SetUp() override { plat::testing::ensureApplication(); }
};

TEST_F(FormTest, CloseActionDecidesWhatHappens)
{
    // The handler reads wanted by reference, so one form can be refused first (caNone, closeForm
    // returns false) and then hidden (caHide, closeForm returns true) without a new handler.
    Form form;
    CloseAction wanted = caNone;
    form.OnClose = [&](QObject*, CloseAction& a) { a = wanted; };
    form.showForm();
    ASSERT_TRUE(form.isVisible());

    EXPECT_FALSE(form.closeForm());
    EXPECT_TRUE(form.isVisible()) << "caNone must keep the form open";

    wanted = caHide;
    EXPECT_TRUE(form.closeForm());
    EXPECT_FALSE(form.isVisible());

    // This form lives on the heap because caFree makes it delete itself; a form on the stack would
    // be destroyed a second time at the end of the scope.
    auto* freed = new Form;
    // QPointer turns null when its object is destroyed, so it can be asked about the form after
    // the plain pointer has become invalid.
    QPointer<Form> watch(freed);
    freed->OnClose = [](QObject*, CloseAction& a) { a = caFree; };
    freed->showForm();
    freed->closeForm();
    plat::testing::processEvents(0);
    // A deferred delete posted while no event loop is running isn't delivered by processing events
    // alone, so it is sent explicitly here. Without this line the form could still be alive at the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "caFree must free the form";
}

// Wherever its design, its OnShow, the program once it is shown or the window manager puts it, a
// window opens inside the screen's available area: one that would run past an edge is moved in,
// one larger than the area is made to fit it; it keeps clear of the main window's title and menu
// bar, and a second window of the same kind opens beside the first, not on top of it; a place that
// breaks none of this is kept. Run offscreen, and again in a child on an X server with a window
// manager (FormPlacement.UnderAWindowManager).
TEST_F(FormTest, WindowsOpenInsideTheScreen)
{
    // Remembers whether a window manager is at work. The loop below demands a visible frame around
    // each window only in that case.
    const bool managed = plat::testing::waitForWindowManager();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // A main window with a menu bar, as wide as the screen (a window of 1024 pixels and its frame
    // are wider than a screen of 1024), and a small window low on the screen.
    Form main;
    main.setCaption("Main");
    main.menuBar()->addMenu("&File");
    main.setPosition(poScreenCenter);
    // The height leaves 60 pixels of the available area for the title bar and borders: on an area
    // 768 high the window is 708, not 720.
    main.resize(std::min(1024, area.width()), std::min(720, area.height() - 60));
    main.showForm();
    ASSERT_TRUE(plat::testing::waitForPlacement(main));
    EXPECT_EQ("", plat::testing::screenFault(main));
    // Where the window system has the main window's title and menu bar.
    const QRect mainFrame = plat::testing::frameOnScreen(main);
    const QRect bar(main.menuBar()->mapToGlobal(QPoint(0, 0)), main.menuBar()->size());
    // The title strip is measured, not assumed: it runs from the top of the frame down to the top
    // of the menu bar, so it follows whatever frame the window system drew.
    const QRect title(mainFrame.topLeft(), QSize(mainFrame.width(), bar.top() - mainFrame.top()));
    // Serves as the owner in the OwnerCentre case. Its centre lies about 200 pixels above the
    // bottom of the area, so a window 560 high centred on it would reach some 80 pixels past the
    // edge and has to be moved up.
    Form low(&main);
    low.setCaption("Low");
    low.resize(400, 200);
    low.move(area.left() + 20, area.bottom() - 300);
    low.showForm();
    ASSERT_TRUE(plat::testing::waitForPlacement(low));
    // Says who decides the position: the program before showing (At), its OnShow handler, the
    // program after showing, nobody (Manager), the owner's centre, or a place already taken by a
    // similar window. Cases that don't use the point leave it empty or zero.
    enum class Place { At, OnShow, AfterShow, Manager, OwnerCentre, SecondOfItsKind };
    struct Case {
        const char* what;
        Place place;
        QPoint at;
        QSize size;
    } cases[] = {
        {"past the bottom right", Place::At, area.bottomRight() - QPoint(100, 50), {300, 200}},
        {"moved there by OnShow", Place::OnShow, {0, 0}, {300, 200}},
        {"larger than the screen", Place::At, area.topLeft(), area.size() + QSize(200, 150)},
        {"inside", Place::At, area.bottomRight() - QPoint(320, 230), {300, 200}},
        {"moved by the program once shown", Place::AfterShow, area.bottomRight() - QPoint(320, 230), {300, 200}},
        {"over the main window's menu bar", Place::At, bar.topLeft() + QPoint(2, 0), {300, 200}},
        {"placed by the window manager", Place::Manager, {}, {520, 560}},
        {"centred on its owner low on the screen", Place::OwnerCentre, {}, {520, 560}},
        {"second of its kind where the first is",
         Place::SecondOfItsKind,
         area.topLeft() + QPoint(300, 300),
         {300, 200}},
    };
    // Windows are local to one round, so those of an earlier case are destroyed before the next
    // one and can't influence its placement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool owned = c.place == Place::OwnerCentre || c.place == Place::SecondOfItsKind;
        // Constructed in each round but shown only for SecondOfItsKind; an unshown form takes no
        // place on the screen.
        Form first(&main);
        if (c.place == Place::SecondOfItsKind) {
            first.setCaption("first of its kind");
            first.resize(c.size);
            first.move(c.at);
            first.showForm();
            // The first window must have settled before the second is shown, otherwise there is no
            // final frame for the second to avoid.
            ASSERT_TRUE(plat::testing::waitForPlacement(first));
        }
        // The second of a kind shares the owner of the first, main. The captions of the two
        // differ, so the expected separation doesn't depend on equal captions.
        Form form(owned ? (c.place == Place::OwnerCentre ? &low : &main) : nullptr);
        form.setCaption(c.what);
        // The window as large as the screen covers the main window's bars: this test's own case.
        if (c.size.width() > area.width())
            plat::testing::skipGeometryCheck(form);
        form.resize(c.size);
        // The OnShow move leaves about 20 pixels of the window inside the area, and it happens
        // during showForm, so placement has to take into account a position that changes while the
        // window is being shown. The Manager case matches no branch here and sets no position at
        // all.
        if (c.place == Place::OnShow)
            form.OnShow = [&](QObject*) { form.move(area.bottomRight() - QPoint(20, 20)); };
        else if (c.place == Place::At || c.place == Place::SecondOfItsKind)
            form.move(c.at);
        else if (c.place == Place::OwnerCentre)
            form.setPosition(poOwnerFormCenter);
        form.showForm();
        // The point is bottomRight minus (320, 230) for a 300 x 200 window, which leaves 20 pixels
        // at the right and 30 below. The move is therefore legal and must be kept exactly.
        if (c.place == Place::AfterShow)
            form.move(c.at);
        EXPECT_TRUE(plat::testing::waitForPlacement(form));
        const QRect frame = plat::testing::frameOnScreen(form);
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // A frame that fills the whole area can't avoid covering the main window's bars, so the
        // two overlap checks apply only to smaller frames.
        if (frame.size() != area.size()) {
            EXPECT_FALSE(frame.intersects(bar)) << "over the menu bar";
            EXPECT_FALSE(frame.intersects(title)) << "over the main window's title bar";
        }
        // Only places that break no rule are compared exactly. For the others the result depends
        // on the frame's size, so the containment and overlap checks have to suffice.
        if (std::string(c.what) == "inside" || c.place == Place::AfterShow)
            EXPECT_EQ(frame.topLeft(), c.at);
        if (c.place == Place::SecondOfItsKind)
            EXPECT_FALSE(frame.intersects(plat::testing::frameOnScreen(first))) << "on the first";
        // size() leaves out the window frame, so equal sizes would mean that no frame was added
        // and that the run didn't test framed windows.
        if (managed)
            EXPECT_NE(frame.size(), form.size()) << "the window manager framed it";
        form.closeForm();
    }
}

// The rules of a window's place, on a screen of 1024 x 768 with a main window's title and menu bar
// across its top part.
TEST(PlaceFrame, InsideClearOfBarsAndBesideItsKind)
{
    // With this area the limits are easy to follow: a 300 x 200 frame fits no further right than x
    // = 1024 - 300 = 724 and no lower than y = 768 - 200 = 568, the result expected for the frame
    // at (900, 700).
    const QRect area(0, 0, 1024, 768);
    // The title covers rows 100 to 121 and the menu rows 122 to 141, so 142 is the first free row.
    // That is where the frame at y = 40, which would cover both bars, is expected to land.
    const QRect title(0, 100, 1024, 22), menu(1, 122, 1022, 20);
    // An empty minimum stands for the default set in the loop. A frame larger than the area
    // shrinks only as far as its minimum allows: 1026 wide becomes 1024, while the fixed 1100 x
    // 900 keeps its size and is put at the top left corner.
    const struct {
        const char* what;
        QRect frame;
        QSize minimum;
        std::vector<QRect> sameKind;
        QRect placed;
    } cases[] = {
        {"inside and clear", {40, 300, 300, 200}, {}, {}, {40, 300, 300, 200}},
        {"past the bottom right", {900, 700, 300, 200}, {}, {}, {724, 568, 300, 200}},
        {"2 px wider than the screen", {-1, 400, 1026, 300}, {200, 100}, {}, {0, 400, 1024, 300}},
        {"larger than the screen and fixed", {50, 50, 1100, 900}, {1100, 900}, {}, {0, 0, 1100, 900}},
        {"over the menu bar", {2, 40, 300, 200}, {}, {}, {2, 142, 300, 200}},
        {"where one of its kind is", {300, 300, 300, 200}, {}, {{300, 300, 300, 200}}, {300, 500, 300, 200}},
        {"on the body of one of its kind", {350, 330, 300, 200}, {}, {{300, 300, 300, 200}}, {350, 330, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A default QSize is (-1, -1) and so not valid, which is how a row without a minimum is
        // recognised; it gets 100 x 100.
        PlacementScene scene{
            area, c.frame, c.minimum.isValid() ? c.minimum : QSize(100, 100), {title, menu}, c.sameKind};
        // Adds the top 20 rows of each similar window as a strip to keep clear. With a window at y
        // = 300 the strip ends at row 319, so a frame at y = 330 may stay on its body, while one
        // at exactly the same place moves to y = 500, below the whole window (300 + 200).
        for (const QRect& s : c.sameKind)
            scene.keepClear.push_back(QRect(s.topLeft(), QSize(s.width(), 20)));
        EXPECT_EQ(c.placed, placeFrame(scene));
    }
}

TEST(FormPlacement, UnderAWindowManager)
{
    // The child runs on xcb, so this check keeps a run that is already on an X server from
    // starting a further desktop.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    // A desktop's screen, and one of the size many users have.
    for (const orvtest::DesktopSize size : {orvtest::DesktopSize{1280, 1000}, orvtest::DesktopSize{1024, 768}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The filter names one test of this same program. Its output goes into the failure
        // messages below, since the child's own failures are otherwise not visible here.
        const auto child = orvtest::runOnDesktop(plat::testing::outputDir() + "/platform-placement-xvfb.log",
                                                 plat::programPath(), "FormTest.WindowsOpenInsideTheScreen", {}, size);
        EXPECT_EQ(0, child.exitCode) << child.out << child.err;
        // An exit code of 0 isn't enough: googletest also returns 0 when the filter matches
        // nothing or the test was skipped. The summary line proves that one test ran and passed,
        // so renaming the test without changing the filter fails here.
        EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
    }
}

// A window manager that takes long to frame a window (stopped for longer than any wait a
// program might allow itself): the window is placed once the frame comes, inside the screen.
TEST_F(FormTest, PlacedWhenTheFrameComesLate)
{
    // The process id comes from the environment. Without it there is no window manager to stop, so
    // a normal run of the whole program skips this test.
    const char* manager = std::getenv("ORV_WINDOW_MANAGER_PID");
    if (!manager || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on the X server of FormPlacement.WhenTheWindowManagerIsSlow";
    // The manager has to be up before it is stopped, or the test would only show a slow start and
    // not a late frame.
    ASSERT_TRUE(plat::testing::waitForWindowManager());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Form form;
    form.setCaption("past the bottom right, framed late");
    form.resize(300, 200);
    form.move(area.bottomRight() - QPoint(100, 50));
    const pid_t pid = std::atoi(manager);
    // SIGSTOP suspends the manager without ending it, so the show request below stays unanswered
    // until SIGCONT. No ASSERT belongs between the two signals, because its early return would
    // leave the manager stopped.
    ASSERT_EQ(0, ::kill(pid, SIGSTOP));
    form.showForm();
    // Events are processed during the wait, not just slept through, so the program's own timers
    // and fallbacks get their chance to run while the frame is still missing.
    plat::testing::processEvents(11000);
    ASSERT_EQ(0, ::kill(pid, SIGCONT));
    EXPECT_TRUE(plat::testing::waitForPlacement(form));
    EXPECT_EQ("", plat::testing::screenFault(form));
    // Guards the test itself: if the sizes were equal, the window would never have been framed and
    // the checks above would say nothing about late frames.
    EXPECT_NE(plat::testing::frameOnScreen(form).size(), form.size()) << "the window manager framed it";
}

TEST(FormPlacement, WhenTheWindowManagerIsSlow)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    const auto child = orvtest::runOnDesktop(plat::testing::outputDir() + "/platform-late-frame-xvfb.log",
                                             plat::programPath(), "FormTest.PlacedWhenTheFrameComesLate");
    EXPECT_EQ(0, child.exitCode) << child.out << child.err;
    // A skipped child also exits with 0, for example when the window manager's process id is not
    // in its environment. Only the summary line tells a pass from a skip.
    EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
}

// OnCloseQuery is asked first, and a refusal ends the attempt: OnClose is not called, so its side
// effects don't happen. Once allowed, the same form closes and OnClose runs exactly once.
TEST_F(FormTest, CloseQueryVetoesBeforeOnClose)
{
    Form form;
    bool allow = false;
    int closeCalls = 0;
    form.OnCloseQuery = [&](QObject*, bool& canClose) { canClose = allow; };
    form.OnClose = [&](QObject*, CloseAction&) { ++closeCalls; };
    form.showForm();
    EXPECT_FALSE(form.closeForm());
    EXPECT_EQ(closeCalls, 0);
    allow = true;
    EXPECT_TRUE(form.closeForm());
    EXPECT_EQ(closeCalls, 1);
}

TEST_F(FormTest, ChainedCloseHooksRunLastInstalledFirstAndAll)
{
    Form form;
    std::vector<std::string> trace;
    form.OnClose = [&](QObject*, CloseAction&) { trace.push_back("form"); };
    // Each hook records when it is entered and when its own work runs (after the kept handler).
    auto install = [&](const std::string& name) {
        // The current handler is copied before it is replaced. Capturing OnClose by reference
        // instead would make the new handler call itself without end.
        CloseEvent saved = form.OnClose;
        // The saved handler and the name are captured by value because both are gone when install
        // returns; trace outlives the form's use of the handlers and is taken by reference.
        form.OnClose = [&trace, saved, name](QObject* s, CloseAction& act) {
            trace.push_back("enter " + name);
            // Calling an empty std::function throws, so a form without an earlier handler needs
            // this check.
            if (saved)
                saved(s, act);
            trace.push_back("work " + name);
        };
    };
    install("A");
    install("B");
    form.showForm();
    form.closeForm();
    // B was installed last and is entered first; it calls A, which calls the form's own handler.
    // The work after those calls then unwinds the other way, A before B.
    EXPECT_EQ(trace, (std::vector<std::string>{"enter B", "enter A", "form", "work A", "work B"}));

    // hookClose does the same and skips the hook of a component that is gone.
    Form other;
    std::vector<std::string> order;
    other.OnClose = [&](QObject*, CloseAction&) { order.push_back("form"); };
    auto* gone = new QObject;
    QObject stays;
    other.hookClose(gone, [&](QObject*, CloseAction&) { order.push_back("gone"); });
    // The hook receives the action as the earlier handlers left it. The handler above doesn't
    // touch it, so the entry must read "stays"; "vetoed" would mean that the action had arrived as
    // caNone.
    other.hookClose(&stays, [&](QObject*, CloseAction& act) { order.push_back(act == caNone ? "vetoed" : "stays"); });
    // Deleting the component after hooking and before closing is the point of the check: its hook
    // must be skipped, while the form's handler and the later hook still run.
    delete gone;
    other.showForm();
    other.closeForm();
    EXPECT_EQ(order, (std::vector<std::string>{"form", "stays"}));
}

TEST_F(FormTest, ShowModalReturnsTheModalResultOfTheClickedButton)
{
    Form dialog;
    dialog.setObjectName("TAskForm");
    // Controls are children of the client widget, and Qt deletes children with their parent, so
    // they need no delete of their own.
    auto* edit = new QLineEdit(dialog.client());
    auto* ok = new QPushButton("OK", dialog.client());
    ok->move(0, 30);
    auto* cancel = new QPushButton("&Cancel", dialog.client());
    cancel->move(80, 30);
    setButtonModalResult(ok, mrOk);
    setButtonModalResult(cancel, mrCancel);

    ScriptedResponder responder;
    // Each showModal below takes the next script in order: OK, then Cancel, then a plain close.
    // The first one also names the form it expects, by object name.
    responder.onModal(
        [](QWidget& w) {
            plat::testing::typeText(w.findChild<QLineEdit*>(), "public");
            EXPECT_TRUE(plat::testing::clickButton(w, "OK"));
        },
        "TAskForm");
    // The button's text is "&Cancel"; it is found as "Cancel", so the mnemonic mark doesn't count
    // in the search.
    responder.onModal([](QWidget& w) { EXPECT_TRUE(plat::testing::clickButton(w, "Cancel")); });
    responder.onModal([](QWidget& w) { static_cast<Form&>(w).closeForm(); });

    EXPECT_EQ(dialog.showModal(), mrOk);
    EXPECT_EQ(edit->text().toStdString(), "public");
    EXPECT_FALSE(dialog.isVisible());
    // The same dialog is shown again, so the mrOk of the first run must not remain as its result.
    EXPECT_EQ(dialog.showModal(), mrCancel);
    EXPECT_EQ(dialog.showModal(), mrCancel) << "closing without a result gives mrCancel";
    EXPECT_TRUE(responder.unexpected().empty());
    // Nothing pending means that the three scripts were used up, and an empty unexpected list
    // means that no window appeared without one.
    EXPECT_EQ(responder.pending(), 0);
}

TEST_F(FormTest, ModalCloseRefusedByOnCloseKeepsTheLoopRunning)
{
    Form dialog;
    int attempts = 0;
    // Refuses the first attempt only. On the second the action keeps its default, which lets the
    // dialog close.
    dialog.OnClose = [&](QObject*, CloseAction& a) {
        if (++attempts == 1)
            a = caNone;
    };
    ScriptedResponder responder;
    responder.onModal([&](QWidget&) {
        // The close is attempted inside setModalResult itself: by the next line OnClose has
        // refused and the result is back to mrNone. If the old mrYes stayed, the loop could end
        // although the dialog was refused its close.
        dialog.setModalResult(mrYes);
        EXPECT_EQ(dialog.modalResult(), mrNone) << "a refused close resets the modal result";
        EXPECT_TRUE(dialog.isVisible());
        dialog.setModalResult(mrNo);
    });
    EXPECT_EQ(dialog.showModal(), mrNo);
    EXPECT_EQ(attempts, 2);
}

TEST_F(FormTest, UnscriptedModalFormAndMessageBoxDoNotBlock)
{
    Form dialog;
    ScriptedResponder responder;
    // Without a script the responder answers by itself: a modal form gets mrCancel and a Yes/No
    // box gets mrYes. Both are recorded as unexpected, which makes two entries.
    EXPECT_EQ(dialog.showModal(), mrCancel);
    EXPECT_EQ(messageBox("Save to databse", "Confirm", MsgIcon::Question, MsgButtons::YesNo), mrYes);
    ASSERT_EQ(responder.unexpected().size(), 2u);

    // The second argument picks the box by part of its text, and the scripted mrNo replaces the
    // default answer.
    responder.answerMessage(mrNo, "Save to");
    EXPECT_EQ(messageBox("Save to databse", "Confirm", MsgIcon::Question, MsgButtons::YesNo), mrNo);
    setApplicationTitle("Orvanto5.1");
    responder.answerMessage(mrOk);
    ShowMessage("Save Complete");
    // Counts the message boxes only: two questions and this one, not the modal form. The ASSERT
    // also protects the back() calls, which are undefined on an empty vector.
    ASSERT_EQ(responder.messages().size(), 3u);
    EXPECT_EQ(responder.messages().back().caption, "Orvanto5.1");
    EXPECT_EQ(responder.messages().back().buttons, MsgButtons::Ok);
    // Scripted answers are not unexpected, so the count stays at the two from the start of the
    // test.
    EXPECT_EQ(responder.unexpected().size(), 2u);
}

TEST_F(FormTest, MdiChildrenInZOrderAndActivation)
{
    Form frame;
    auto* area = new QMdiArea(frame.client());
    frame.setCentralWidget(area);
    frame.resize(800, 600);
    frame.showForm();

    std::vector<std::string> activated;
    // The name is captured by value in OnActivate, because the handler outlives the call that
    // created the child.
    auto makeChild = [&](const std::string& name) {
        auto* child = new Form(&frame);
        child->setCaption(name);
        child->setMdiParent(area);
        child->OnActivate = [&activated, name](QObject*) { activated.push_back(name); };
        child->resize(200, 150);
        child->showForm();
        return child;
    };
    Form* a = makeChild("A");
    Form* b = makeChild("B");
    Form* c = makeChild("C");
    EXPECT_EQ(activeMdiChild(area), c);
    // The list runs from the topmost child down, so the child created last comes first.
    EXPECT_EQ(mdiChildren(area), (std::vector<Form*>{c, b, a}));
    // Showing a child that is already visible raises and activates it, so A moves from the end of
    // the list to its front.
    a->showForm();
    EXPECT_EQ(activeMdiChild(area), a);
    EXPECT_EQ(mdiChildren(area).front(), a);
    EXPECT_EQ(activated.back(), "A");

    // The window menu lists the children and activates the one chosen.
    QMenu windowMenu;
    attachWindowMenu(&windowMenu, area);
    QAction* entryB = nullptr;
    // Entries are found by the end of their text, so a number in front of the caption doesn't
    // matter. They are present right after attachWindowMenu, without the menu having been opened.
    for (QAction* act : windowMenu.actions()) {
        if (act->text().endsWith(" B"))
            entryB = act;
        if (act->text().endsWith(" A"))
            EXPECT_TRUE(act->isChecked());
    }
    ASSERT_NE(entryB, nullptr);
    entryB->trigger();
    EXPECT_EQ(activeMdiChild(area), b);

    // An MDI child minimises by default; caHide takes it out of the list.
    a->closeForm();
    EXPECT_TRUE(a->mdiSubWindow()->isMinimized());
    b->OnClose = [](QObject*, CloseAction& act) { act = caHide; };
    b->closeForm();
    const auto kids = mdiChildren(area);
    EXPECT_EQ(std::count(kids.begin(), kids.end(), b), 0);
    // Hiding B removes it from mdiChildren, but its sub-window still belongs to the area: the
    // three sub-windows remain, and code that uses subWindowList directly still meets it.
    EXPECT_EQ(area->subWindowList().size(), 3);
}

TEST_F(FormTest, WindowMenuAfterItsOwnCommands)
{
    Form frame;
    auto* area = new QMdiArea(frame.client());
    frame.setCentralWidget(area);
    frame.resize(800, 600);
    frame.showForm();
    std::vector<Form*> kids;
    for (const char* name : {"A", "B", "C"}) {
        auto* child = new Form(&frame);
        child->setCaption(name);
        child->setMdiParent(area);
        child->showForm();
        kids.push_back(child);
    }
    // B is hidden and A activated, so the cases can tell visible children from the full list and
    // have a known entry to be checked.
    kids[1]->OnClose = [](QObject*, CloseAction& act) { act = caHide; };
    kids[1]->closeForm();
    kids[0]->showForm();

    // Children are listed in the order of their creation, not by stacking. Numbers are given after
    // filtering: with B left out C becomes "&2 C", with B listed it is "&3 C". The first case sets
    // only ownCommands, so it also fixes the defaults of the other options.
    const struct {
        const char* name;
        WindowMenuStyle style;
        std::vector<std::string> texts; // after the menu's own "Cascade" and its separator
    } cases[] = {
        {"numbered, separator, visible only", {.ownCommands = true}, {"-", "&1 A", "&2 C"}},
        {"captions alone, every child",
         {.ownCommands = true, .numbered = false, .separator = false, .visibleOnly = false},
         {"A", "B", "C"}},
        {"numbered, every child",
         {.ownCommands = true, .separator = false, .visibleOnly = false},
         {"&1 A", "&2 B", "&3 C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMenu menu;
        menu.addAction("&Cascade");
        menu.addSeparator();
        QMdiSubWindow* chosen = nullptr;
        WindowMenuStyle style = c.style;
        // The handler only records the choice. A therefore stays the active child, which the check
        // marks of the following cases depend on.
        style.activate = [&chosen](QMdiSubWindow* sub) { chosen = sub; };
        attachWindowMenu(&menu, area, style);
        for (int open = 0; open < 2; ++open) { // listed afresh each time, never twice
            // The signal is emitted directly, so the list is rebuilt as on opening without a popup
            // on the screen. The second round would find extra entries if the first ones were not
            // removed.
            Q_EMIT menu.aboutToShow();
            const QList<QAction*> actions = menu.actions();
            // Stops the test on a wrong count before the indexed access below could run past the
            // end of the list.
            ASSERT_EQ(actions.size(), qsizetype(2 + c.texts.size()));
            EXPECT_EQ(actions[0]->text().toStdString(), "&Cascade");
            EXPECT_TRUE(actions[1]->isSeparator());
            for (std::size_t i = 0; i < c.texts.size(); ++i) {
                QAction* a = actions[qsizetype(2 + i)];
                EXPECT_EQ(a->isSeparator() ? std::string("-") : a->text().toStdString(), c.texts[i]);
                if (!a->isSeparator())
                    EXPECT_EQ(a->isChecked(), a->text().endsWith("A"));
            }
        }
        // The last entry is C in each case, so the sub-window passed to the handler must be C's
        // even where numbering or filtering changes its position.
        menu.actions().back()->trigger();
        EXPECT_EQ(chosen, kids[2]->mdiSubWindow());
    }
}

TEST_F(FormTest, ActivationAndPlacementOnFirstShow)
{
    Form owner;
    owner.setGeometry(100, 100, 600, 400);
    int activations = 0;
    owner.OnActivate = [&](QObject*) { ++activations; };
    owner.showForm();
    // Activation arrives through the event loop some time after showForm, so it is waited for and
    // not read at once.
    EXPECT_TRUE(plat::testing::processEventsUntil([&] { return activations >= 1; })) << "a shown window gets activated";

    Form dialog(&owner);
    dialog.setBorderStyle(bsDialog);
    dialog.setPosition(poOwnerFormCenter);
    dialog.resize(200, 100);
    ScriptedResponder responder;
    QPoint centre;
    // The centre has to be taken while the dialog is up, before the result closes it.
    responder.onModal([&](QWidget& w) {
        centre = w.frameGeometry().center();
        static_cast<Form&>(w).setModalResult(mrOk);
    });
    EXPECT_EQ(dialog.showModal(), mrOk);
    // Integer centres are rounded, so a distance of up to 2 pixels, both axes added together,
    // counts as centred.
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(dialog.size(), QSize(200, 100));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog border is not resizable";
}

TEST_F(FormTest, TitleBarButtonsFollowTheBorderIcons)
{
    constexpr auto Min = Qt::WindowMinimizeButtonHint;
    constexpr auto Max = Qt::WindowMaximizeButtonHint;
    constexpr auto Close = Qt::WindowCloseButtonHint;
    constexpr auto Help = Qt::WindowContextHelpButtonHint;
    // The border limits what the icons may ask for. With the default icons a bsDialog form shows
    // just the close button, and without biSystemMenu even minimise and maximise disappear.
    struct Case {
        FormBorderStyle border;
        int icons;
        Qt::WindowFlags shown;
    } cases[] = {
        {bsSizeable, kDefaultBorderIcons, Min | Max | Close},
        {bsSingle, kDefaultBorderIcons, Min | Max | Close},
        {bsSingle, biSystemMenu | biMinimize, Min | Close}, // the chassis window: no maximise
        {bsSingle, biSystemMenu, Close},
        {bsSizeable, biMinimize | biMaximize, {}}, // without the system menu: no buttons
        {bsDialog, kDefaultBorderIcons, Close},
        {bsDialog, biSystemMenu | biHelp, Close | Help},
        {bsDialog, 0, {}},
    };
    for (const Case& c : cases) {
        Form form;
        form.setBorderStyle(c.border);
        form.setBorderIcons(c.icons);
        // The mask keeps the four button flags and drops the window type and other hints, which
        // would otherwise make the comparison fail.
        EXPECT_EQ(form.windowFlags() & (Min | Max | Close | Help), c.shown) << c.border << " " << c.icons;
    }
}

TEST_F(FormTest, FixedBorderKeepsTheUserNotTheProgramFromResizing)
{
    Form form;
    form.setBorderStyle(bsSingle);
    form.setClientSize(300, 200);
    form.showForm();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return form.size() == QSize(300, 200); })) << "the form shown";
    // Equal minimum and maximum sizes keep the user from resizing. Qt also clamps the program's
    // own resizes to them, so setClientSize has to move both limits along; left at 300 x 200 they
    // would block the changes below.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    // The program shrinks the form to its caption, and gives it its height back.
    form.setClientSize(300, 0);
    EXPECT_TRUE(plat::testing::processEventsUntil([&] { return form.height() == 0; })) << "the form shrunk";
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    // Growing again from height 0 shows that the limits set for the shrunken form are replaced
    // too, in width as well as in height.
    form.setClientSize(320, 150);
    EXPECT_TRUE(plat::testing::processEventsUntil([&] { return form.size() == QSize(320, 150); }))
        << "the form given its height back";
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST_F(FormTest, AnchoredControlsFollowTheEdgesTheyAreAnchoredTo)
{
    Form form;
    form.setClientSize(400, 300);
    QWidget* parent = form.client();
    // An edge that is anchored keeps its distance to the parent's edge. For akAll the 300 x 200
    // control becomes 400 x 250; with akTop | akRight it keeps its size and moves from x = 320 to
    // 420; anchored left, right and bottom, it widens from 380 to 480 and moves down from 250 to
    // 300.
    struct Case {
        int anchors;
        QRect designed;
        QRect grown; // after the client grew by 100 x 50
    } cases[] = {
        {akLeft | akTop, {10, 10, 50, 20}, {10, 10, 50, 20}},
        {akAll, {10, 40, 300, 200}, {10, 40, 400, 250}},
        {akTop | akRight, {320, 10, 70, 25}, {420, 10, 70, 25}},
        {akLeft | akRight | akBottom, {10, 250, 380, 40}, {10, 300, 480, 40}},
    };
    std::vector<QWidget*> controls;
    for (const Case& c : cases) {
        auto* w = new QWidget(parent);
        w->setGeometry(c.designed);
        // The parent's design size is passed in because the parent need not have that size yet;
        // distances taken from its current size could be wrong.
        setAnchors(w, c.anchors, QSize(400, 300));
        controls.push_back(w);
    }
    form.showForm();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return parent->size() == QSize(400, 300); }))
        << "the client area shown";
    // At the design size nothing may move. An error here would otherwise show up below as a wrong
    // growth.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(controls[i]->geometry(), cases[i].designed) << i;
    form.setClientSize(500, 350);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return parent->size() == QSize(500, 350); }))
        << "the client area grown";
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(controls[i]->geometry(), cases[i].grown) << i;
}

// A list the program shortens after the anchors were set, before and after the parent was laid
// out, keeps its new height and grows only in width with its parent.
TEST_F(FormTest, AnchoredControlKeepsWhereTheProgramMovedIt)
{
    Form form;
    form.setClientSize(400, 300);
    QWidget* parent = form.client();
    auto* list = new QWidget(parent);
    list->setGeometry(10, 10, 300, 280);
    setAnchors(list, akLeft | akTop | akRight, QSize(400, 300));
    list->resize(300, 150); // room for the editors under it
    form.showForm();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return parent->size() == QSize(400, 300); }))
        << "the client area shown";
    // The height must be the 150 set after setAnchors, not the 280 it was anchored with.
    EXPECT_EQ(list->geometry(), QRect(10, 10, 300, 150));
    form.setClientSize(500, 350);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return parent->size() == QSize(500, 350); }))
        << "the client area grown";
    EXPECT_EQ(list->geometry(), QRect(10, 10, 400, 150));
    // This change comes after a layout, so the anchoring must take over the new height. The client
    // then goes from 500 to 450 wide, which gives 400 - 50 = 350, while its extra 50 in height is
    // ignored without akBottom.
    list->resize(400, 100);
    form.setClientSize(450, 400);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return parent->size() == QSize(450, 400); }))
        << "the client area changed";
    EXPECT_EQ(list->geometry(), QRect(10, 10, 350, 100));
}

// A parent laid out at nothing before its size (a tab page on its first show) squeezes its anchored
// controls to no width or height; at its size they are back as designed.
TEST_F(FormTest, AnchoredControlSqueezedToNothingGetsItsSizeBack)
{
    Form form;
    form.setClientSize(400, 300);
    QWidget* page = new QWidget(form.client());
    page->setGeometry(0, 0, 400, 300);
    // The page is anchored too, so a change of the form's size reaches the list and the memo
    // through it, one level further down.
    setAnchors(page, akAll, QSize(400, 300));
    auto* list = new QWidget(page);
    list->setGeometry(10, 10, 300, 150);
    setAnchors(list, akLeft | akTop | akRight, QSize(400, 300));
    auto* memo = new QWidget(page);
    memo->setGeometry(10, 200, 380, 90);
    setAnchors(memo, akAll, QSize(400, 300));
    form.showForm();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return form.client()->size() == QSize(400, 300); }))
        << "the client area shown";
    page->resize(0, 0);
    // By arithmetic the list would be 300 - 400 = -100 wide and the memo 380 - 400 = -20; both end
    // at zero.
    EXPECT_EQ(list->width(), 0);
    EXPECT_EQ(memo->size(), QSize(0, 0));
    page->resize(400, 300);
    // The sizes can't be computed from the squeezed ones: 0 + 400 would make the list 400 wide
    // instead of 300. The design values have to survive the squeeze.
    EXPECT_EQ(list->geometry(), QRect(10, 10, 300, 150));
    EXPECT_EQ(memo->geometry(), QRect(10, 200, 380, 90));
    form.setClientSize(450, 310);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return form.client()->size() == QSize(450, 310); }))
        << "the client area grown";
    // Anchoring must go on normally afterwards: 50 more in width gives 350 for the list and 430
    // for the memo, and 10 more in height goes to the memo alone, 90 to 100.
    EXPECT_EQ(list->geometry(), QRect(10, 10, 350, 150));
    EXPECT_EQ(memo->geometry(), QRect(10, 200, 430, 100));
}
