// The first-run dialog driven as a user would: its texts, OK, the progress window, and what the
// build leaves behind.
#include <mib/dbbuild/ui/FirstTimeRunning.h>
#include <mib/progress/ProgressForm.h>
#include <mib/progress/RpnGauge.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace mibdb;

namespace {

class FirstRun : public ::testing::Test {
protected:
    // Qt widgets need an application object, so it must exist before SetUp constructs the dialog.
    static void SetUpTestSuite() { plat::testing::ensureApplication(); }
    void SetUp() override
    {
        dialog = new TFirstTimeRunning(dir.file("smidb.mdb"));
        // The default would call std::exit and end the test run; here the exit code is only
        // recorded, and an empty endedWith means the program was not ended.
        dialog->EndProgram = [this](int code) { endedWith = code; };
    }
    void TearDown() override
    {
        // The dialog is deleted here, while dir still exists: the fixture's members are destroyed
        // after TearDown.
        delete dialog;
        plat::testing::processEvents();
    }
    // Clicks OK; returns the gauge's progress and maximum as they stood when the build ended
    // (the gauge starts at 0 and only ever advances by one).
    std::pair<int, int> clickOk()
    {
        // The build runs inside the click, so it is over when this returns. After a success the
        // progress window is closed but only scheduled for deletion, which is why its gauge can
        // still be read. The pair of -1 stands for no progress window at all.
        plat::testing::clickButton(*dialog, "OK");
        auto* progress = dialog->findChild<mibprogress::TProgress_Form*>();
        if (!progress)
            return {-1, -1};
        return {progress->ProgressBar1->Progress(), progress->ProgressBar1->MaxValue()};
    }

    orvtest::TempDir dir;
    TFirstTimeRunning* dialog = nullptr;
    std::optional<int> endedWith;
};

} // namespace

TEST_F(FirstRun, ShowsItsTexts)
{
    // Constructing the dialog must not show it; that is left to the caller.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->caption(), "Corvane SNMP MIB Browser");
    EXPECT_EQ(dialog->Label1->text().toStdString(),
              "This is the first time running CORVANE SNMP MIB Browser after installation.");
    EXPECT_EQ(dialog->Label2->text().toStdString(), "Initializing database would take a few seconds.");
    // Labels at their places, each wide enough for its whole text.
    for (QLabel* label : {dialog->Label1, dialog->Label2})
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    EXPECT_EQ(dialog->Label1->pos(), QPoint(35, 32));
    EXPECT_EQ(dialog->Label2->pos(), QPoint(109, 64));
    EXPECT_LE(dialog->Label1->geometry().right(), dialog->width());
    EXPECT_EQ(dialog->OK->text().toStdString(), "OK");
    EXPECT_EQ(dialog->OK->geometry(), QRect(210, 104, 75, 25));

    // The position is set when the form is shown, so it can be compared only after this. The
    // expected value is computed from the actual screen, which keeps the test independent of the
    // display it runs on.
    dialog->showForm();
    plat::testing::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dialog->pos(), firstTimeRunningPlacement(screen.width(), screen.height()));
    plat::testing::grabToPng(*dialog, plat::testing::outputDir() + "/first_time_running.png");
}

// The last case takes the scaled branch: 1280 / 5 = 256 and 1024 / 4 = 256. The other four come
// from the fixed table.
TEST(FirstRunPlacement, ByScreenWidth)
{
    EXPECT_EQ(firstTimeRunningPlacement(640, 480), QPoint(66, 150));
    EXPECT_EQ(firstTimeRunningPlacement(720, 480), QPoint(159, 176));
    EXPECT_EQ(firstTimeRunningPlacement(800, 600), QPoint(132, 183));
    EXPECT_EQ(firstTimeRunningPlacement(1024, 768), QPoint(225, 234));
    EXPECT_EQ(firstTimeRunningPlacement(1280, 1024), QPoint(256, 256));
}

TEST_F(FirstRun, OkBuildsTheDatabase)
{
    // Must exist before the click, so that a message box raised by the build is recorded; the test
    // later requires that there was none.
    plat::testing::ScriptedResponder responder;
    dialog->showForm();
    plat::testing::processEvents();
    // The file step and each of the 21 stages advance the gauge by one.
    const auto [progress, maximum] = clickOk();
    EXPECT_EQ(progress, 22);
    EXPECT_EQ(maximum, 22);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(endedWith.has_value());
    EXPECT_TRUE(responder.messages().empty());
    // Carries out the pending deleteLater now. It has to come after clickOk, which still needs the
    // gauge.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->findChild<mibprogress::TProgress_Form*>(), nullptr); // closed and freed

    // The result is read with the sqlite3 command-line tool, independently of the code that wrote
    // it. The rows come in rowid order, not by name: in byte order RFC-1212 would stand before
    // RFC1155-SMI.
    orvtest::RunResult r =
        orvtest::run({"sqlite3", dir.file("smidb.mdb"), "SELECT Module_Name FROM MetaBase ORDER BY rowid;"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "RFC1155-SMI\nRFC-1212\nRFC-1215\nSNMPv2-CONF\nSNMPv2-SMI\nSNMPv2-TC\nSNMPv2-TM\n");
}

TEST_F(FirstRun, AnExistingDatabaseStopsTheProgram)
{
    // A plain text file is enough to count as an existing database, because its content is not
    // looked at. The test ends by checking that the file was left as it was.
    dir.write("smidb.mdb", "not a database");
    plat::testing::ScriptedResponder responder;
    responder.answerMessage(plat::mrOk, "Please remove");
    clickOk();
    EXPECT_EQ(responder.messageTexts(), std::vector<std::string>{"Please remove " + dir.file("smidb.mdb") + " first."});
    // The status is 0 because an existing database is not treated as a failure, unlike a file that
    // cannot be created.
    EXPECT_EQ(endedWith, 0);
    std::string content;
    plat::readFile(dir.file("smidb.mdb"), content);
    EXPECT_EQ(content, "not a database");
}

TEST_F(FirstRun, AFileThatCannotBeMadeStopsTheProgramWithAFailure)
{
    // The path is fixed at construction, so the fixture's dialog is replaced by one whose folder
    // does not exist. The new dialog needs its own EndProgram, and TearDown deletes it in place of
    // the first.
    delete dialog;
    const std::string path = dir.file("no-such-folder/smidb.mdb");
    dialog = new TFirstTimeRunning(path);
    dialog->EndProgram = [this](int code) { endedWith = code; };
    plat::testing::ScriptedResponder responder;
    clickOk();
    EXPECT_EQ(responder.messageTexts(),
              std::vector<std::string>{
                  "Incompatible Microsoft Access version.\n Please create a blank database manually : " + path});
    EXPECT_EQ(endedWith, 1);
}

TEST_F(FirstRun, AFailedBuildIsReportedAndCanBeRunAgain)
{
    // The build's journal cannot be written while a folder stands in its place.
    std::filesystem::create_directory(dir.file("smidb.mdb.part-journal"));
    plat::testing::ScriptedResponder responder;
    dialog->showForm();
    clickOk();
    // Exactly one message, and the program goes on: a failing stage, unlike a failing creation,
    // does not call EndProgram.
    ASSERT_EQ(responder.messages().size(), 1u);
    EXPECT_FALSE(endedWith.has_value());
    EXPECT_TRUE(dialog->isVisible());
    auto* progress = dialog->findChild<mibprogress::TProgress_Form*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    // The journal's name shows that the build works on smidb.mdb.part, so a failed attempt leaves
    // nothing under the final name.
    EXPECT_FALSE(plat::fileExists(dir.file("smidb.mdb")));

    // With the folder gone, the same dialog can succeed. The gauge had already moved in the first
    // attempt, so ending at 22 and not beyond shows that OK sets it back to 0.
    std::filesystem::remove(dir.file("smidb.mdb.part-journal"));
    const auto [p, max] = clickOk();
    EXPECT_EQ(p, 22);
    EXPECT_EQ(max, 22);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(plat::fileExists(dir.file("smidb.mdb")));
}

TEST_F(FirstRun, StartUpShowsTheDialogOnlyWithoutADatabase)
{
    const std::string path = dir.file("start/smidb.mdb");
    std::filesystem::create_directory(dir.file("start"));
    plat::testing::ScriptedResponder responder;
    // Registered beforehand because RunFirstTimeBuild does not return until its modal dialog is
    // closed; the click has to come from inside that call.
    responder.onModal([](QWidget& w) { plat::testing::clickButton(w, "OK"); }, "FirstTimeRunning");
    EXPECT_TRUE(RunFirstTimeBuild(path));
    EXPECT_TRUE(plat::fileExists(path));
    // Nothing pending means the prepared click was used, so the dialog really did appear.
    EXPECT_EQ(responder.pending(), 0);
    // With the database in place nothing is shown.
    EXPECT_TRUE(RunFirstTimeBuild(path));
    EXPECT_TRUE(responder.unexpected().empty());
    // Closing the dialog without OK leaves no database.
    responder.onModal([](QWidget& w) { static_cast<plat::Form&>(w).closeForm(); });
    // The answer comes from the file, not from how the dialog was closed, so closing it without OK
    // gives false.
    EXPECT_FALSE(RunFirstTimeBuild(dir.file("start/other.mdb")));
    EXPECT_FALSE(plat::fileExists(dir.file("start/other.mdb")));
}
