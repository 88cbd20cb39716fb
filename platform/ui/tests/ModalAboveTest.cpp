// Message boxes and modal windows open above the window that asked them, whatever that window's
// flags: a question asked from a stay-on-top modal window is the active window, stays on top with
// it and is owned by it. Run offscreen, and again in a child on a real X server (Xvfb), where the
// window at a point is the server's answer.
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace {

bool OnX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What a modal window looks like to the user while it is up, for the window that asked it.
void ExpectAbove(QWidget& modal, QWidget& asking, const std::string& what)
{
    plat::testing::processEventsUntil([&] { return QApplication::activeWindow() == &modal; });
    EXPECT_EQ(&modal, QApplication::activeWindow()) << what;
    EXPECT_TRUE(modal.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << what;
    ASSERT_NE(nullptr, modal.windowHandle()) << what;
    EXPECT_EQ(asking.windowHandle(), modal.windowHandle()->transientParent()) << what;
    if (OnX()) {
        const QPoint centre = modal.frameGeometry().center();
        plat::testing::processEventsUntil([&] { return QApplication::topLevelAt(centre) == &modal; });
        EXPECT_EQ(&modal, QApplication::topLevelAt(centre)) << what;
    }
}

} // namespace

TEST(ModalAbove, QuestionsOverAStayOnTopModalWindowAreActiveAndOnTop)
{
    plat::testing::ensureApplication();
    Form asking;
    asking.setCaption("New Device");
    asking.setWindowFlag(Qt::WindowStaysOnTopHint);
    asking.setGeometry(200, 150, 480, 400);
    Form unowned;
    Form owned(&asking);

    struct Case {
        std::string what;
        std::function<int()> ask;
    };
    const std::vector<Case> cases = {
        {"message box", [] { return messageBox("Repolling Now", {}, MsgIcon::Question, MsgButtons::YesNo); }},
        {"modal window without owner",
         [&] {
             unowned.setGeometry(260, 200, 300, 200);
             return unowned.showModal();
         }},
        {"modal window owned by it",
         [&] {
             owned.setGeometry(260, 200, 300, 200);
             return owned.showModal();
         }},
    };
    size_t current = 0;
    DialogHooks hooks;
    hooks.modalShown = [&](QWidget& w) {
        if (&w == &asking) {
            for (current = 0; current < cases.size(); ++current)
                EXPECT_EQ(mrYes, cases[current].ask()) << cases[current].what;
            asking.setModalResult(mrOk);
            return;
        }
        ExpectAbove(w, asking, cases[current].what);
        if (auto* box = qobject_cast<QMessageBox*>(&w))
            box->button(QMessageBox::Yes)->click();
        else if (auto* form = qobject_cast<Form*>(&w))
            form->setModalResult(mrYes);
    };
    const DialogHooks previous = setDialogHooks(hooks);
    EXPECT_EQ(mrOk, asking.showModal());
    setDialogHooks(previous);
    // The flag lent for the question goes with it.
    EXPECT_FALSE(unowned.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(owned.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(ModalAbove, OnARealXServer)
{
    if (OnX())
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available())
        GTEST_SKIP() << "Xvfb is not installed";
    orvtest::XServer x(plat::testing::outputDir() + "/platform-modal-xvfb.log");
    ASSERT_TRUE(x.ok()) << x.problem();
    // The X libraries keep a few allocations to the end of the process: no leak check in the child.
    auto child = orvtest::run({"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display(), "ASAN_OPTIONS=detect_leaks=0",
                               plat::programPath(), "--gtest_filter=ModalAbove.QuestionsOver*"},
                              std::chrono::minutes(2));
    EXPECT_EQ(0, child.exitCode) << child.out << child.err;
    EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
}
