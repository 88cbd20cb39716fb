// Kelvrin driven as a user drives it, offscreen, on a fresh MIB database: start-up and hand-over,
// compiles with their questions, the module list, removal, tabs and the small controls.
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ProgressShown.h>
#include <mib/appwindows/ui/AboutForm.h>
#include <mib/appwindows/ui/ChildWindows.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/dbbuild/ModuleCatalogue.h>
#include <mib/dbbuild/ui/FirstTimeRunning.h>
#include <mib/progress/RpnButton.h>
#include <mib/workbench/ui/MainForm.h>
#include <mib/workbench/ui/ModuleEditForm.h>
#include <mib/workbench/ui/StartUp.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/Registry.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

using appwindows::aboutPlacement;
using appwindows::kAboutCaption;
using appwindows::TAbout_Form;
using appwindows::testing::Installation;
using plat::testing::ScriptedResponder;

using namespace kelvrin;

namespace {

const std::string kelvrinProgram = KELVRIN_PATH;
const std::string kMibDbInit = MIBDBINIT_PATH;
// What a run of a program may take: seconds on an idle machine, far more on a busy one. The limit
// only catches a run that hangs.
constexpr std::chrono::minutes kProgramLimit{5};

// Lets events run until `done` holds. The limit only catches a hang: a busy machine may take its
// time over any state a test waits for.
bool PumpUntil(const std::function<bool()>& done, int ms = 180000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

bool Has(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool HasChild(TMainForm& w, const std::string& caption)
{
    for (plat::Form* f : w.childForms())
        if (f->caption() == caption)
            return true;
    return false;
}

// Answers every path question from a table and records the modules asked for.
void AnswerPaths(ScriptedResponder& r, int count, std::map<std::string, std::string> paths,
                 std::vector<std::string>& asked)
{
    for (int i = 0; i < count; ++i)
        r.onModal(
            [paths, &asked](QWidget& w) {
                auto& form = static_cast<TModule_Edit_Form&>(w);
                const std::string m = plat::fromQ(form.Edit1->text());
                asked.push_back(m);
                auto it = paths.find(m);
                if (it == paths.end()) {
                    form.Cancel_RpnButton->Click();
                    return;
                }
                plat::testing::typeText(form.Edit2, it->second);
                form.Ok_RpnButton->Click();
            },
            "TModule_Edit_Form");
}

class Workbench : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        ASSERT_TRUE(single.acquire());
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isModal())
                w->close();
    }
    // A started Kelvrin in this process, the windows of its run up.
    TMainForm& Start(const std::vector<std::string>& args = {})
    {
        const std::optional<int> status = startUp.Start(args);
        EXPECT_FALSE(status);
        return *startUp.MainForm;
    }
    bool Compiled(TMainForm& w) { return Has(w.outputLines(), " [ COMPILED SUCCESSFULLY ] "); }
    std::string Stored(const std::string& m)
    {
        return inst.q("SELECT count(*) FROM MetaBase WHERE Module_Name = '" + m + "'");
    }

    appwindows::testing::Installation inst;
    ScriptedResponder responder;
    plat::SingleInstance single{kAboutCaption};
    TKelvrinStartUp startUp;
};

TEST(KelvrinStart, WithoutDatabaseOnlyTheMessageAndStatusOne)
{
    appwindows::testing::Installation inst;
    plat::regWriteString(plat::Hive::LocalMachine, mibdb::kExePathKey, mibdb::kExePathValue, inst.tmp.file("none"));
    const orvtest::RunResult r = orvtest::run({kelvrinProgram, Installation::mib("IF-MIB"), "-c"}, kProgramLimit);
    EXPECT_EQ(r.exitCode, 1);
    const std::string expected =
        "message box answered with its default button: System stops running because database " + inst.tmp.file("none") +
        "/smidb.mdb not found.\n";
    // One message box and nothing else (the platform's own notices aside).
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    size_t boxes = 0;
    for (size_t at = r.err.find("message box"); at != std::string::npos; at = r.err.find("message box", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << r.err;
}

// A per-user store that cannot be used: the installation's values still apply (the database is
// found), the program names the folder or file once in a box and works on; SIGTERM ends it
// cleanly. Nothing is made beside the program.
TEST(KelvrinStart, UnusablePerUserStoreIsNamedOnceAndTheInstallationsValuesApply)
{
    using appwindows::testing::SpoiledStore;
    for (SpoiledStore how : {SpoiledStore::FolderOpenToOthers, SpoiledStore::Damaged}) {
        appwindows::testing::Installation inst;
        const std::string problem = appwindows::testing::SpoilUserStore(inst, how);
        SCOPED_TRACE(problem);
        const appwindows::testing::ProgramEnd end =
            appwindows::testing::RunUntilWindowThenTerminate(inst, kelvrinProgram, kAboutCaption);
        ::chmod(inst.tmp.file("user").c_str(), 0700);
        EXPECT_TRUE(end.windowShown) << end.err;
        EXPECT_EQ(end.status, 0) << end.err;
        EXPECT_EQ(appwindows::testing::Count(end.err, "message box answered with its default button: " + problem), 1u)
            << end.err;
        EXPECT_EQ(appwindows::testing::Count(end.err, "message box"), 1u) << end.err;
        EXPECT_FALSE(plat::fileExists(inst.tmp.file("root/bin/smidb.mdb")));
    }
}

TEST(KelvrinStart, TheInstallationBuildsAMissingDatabaseAndKeepsAnExistingOne)
{
    orvtest::TempDir dir;
    const std::string db = dir.file("smidb.mdb");
    ASSERT_EQ(orvtest::run({kMibDbInit, db}, kProgramLimit).exitCode, 0);
    EXPECT_EQ(mibctest::Sqlite(db, "SELECT count(*) FROM MetaBase"), "7\n");
    mibctest::Sqlite(db, "DELETE FROM MetaBase WHERE Module_Name = 'RFC-1212'");
    ASSERT_EQ(orvtest::run({kMibDbInit, db}, kProgramLimit).exitCode, 0);
    EXPECT_EQ(mibctest::Sqlite(db, "SELECT count(*) FROM MetaBase"), "6\n");
    EXPECT_NE(orvtest::run({kMibDbInit}, kProgramLimit).exitCode, 0);
}

TEST_F(Workbench, CommandLineCompileAtFirstPaintAndHandOverFromASecondStart)
{
    TMainForm& w = Start({Installation::mib("SNMPv2-MIB"), "-c"});
    ASSERT_TRUE(PumpUntil([&] { return Compiled(w); }));
    EXPECT_TRUE(Has(w.moduleNames(), "SNMPv2-MIB"));
    EXPECT_EQ(Stored("SNMPv2-MIB"), "1\n");
    EXPECT_TRUE(HasChild(w, "SNMPv2-MIB")) << "the stored module's tree window opens";

    // A second start in another folder, with a relative path: it ends only after the compile.
    std::atomic<bool> done{false};
    orvtest::RunResult second;
    std::thread t([&] {
        second = orvtest::run(
            {"env", "-C", orvtest::sourceDir() + "/tests/data", kelvrinProgram, "mibs/iana/IANAifType-MIB", "-c"},
            std::chrono::seconds(120));
        done = true;
    });
    const bool ended = PumpUntil([&] { return done.load(); }, 120000);
    t.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Stored("IANAifType-MIB"), "1\n") << "compiled before the second start ended";
    std::string file, option;
    appwindows::ReadHandOverValues(file, option);
    EXPECT_EQ(file, plat::cleanPath(Installation::mib("IANAifType-MIB")));
    EXPECT_EQ(option, "-c");

    // A second start without arguments stores empty values and asks for nothing else.
    const size_t before = w.outputLines().size();
    done = false;
    std::thread bare([&] {
        second = orvtest::run({kelvrinProgram}, kProgramLimit);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 360000));
    bare.join();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    appwindows::ReadHandOverValues(file, option);
    EXPECT_EQ(file + option, "");
    EXPECT_EQ(w.outputLines().size(), before);

    // IF-MIB finds both imports stored: no question.
    w.RunRequest(Installation::mib("IF-MIB"), "-c");
    EXPECT_TRUE(Compiled(w));
    EXPECT_EQ(Stored("IF-MIB"), "1\n");
    EXPECT_TRUE(responder.messages().empty());
    EXPECT_TRUE(responder.unexpected().empty());

    // The list stands in the catalogue's index order: names descending, case ignored.
    std::vector<std::string> names = w.moduleNames();
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(plat::toQ(a), plat::toQ(b), Qt::CaseInsensitive) > 0;
    });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), 10u);

    ASSERT_TRUE(plat::testing::grabToPng(w, plat::testing::outputDir() + "/kelvrin-main.png"));

    // Options are exact: "-C" does nothing, no option does nothing; "-e" of a missing file fails.
    const size_t lines = w.outputLines().size();
    const size_t windows = w.childForms().size();
    w.RunRequest(Installation::mib("IF-MIB"), "-C");
    w.RunRequest(Installation::mib("IF-MIB"), "");
    EXPECT_EQ(w.outputLines().size(), lines);
    EXPECT_EQ(w.childForms().size(), windows);
    responder.answerMessage(plat::mrOk, "Open file error!");
    w.RunRequest(inst.tmp.file("missing.mib"), "-e");
    EXPECT_EQ(responder.messageTexts(), std::vector<std::string>{"Open file error!"});
    w.RunRequest(Installation::mib("IF-MIB"), "-e");
    EXPECT_TRUE(HasChild(w, Installation::mib("IF-MIB")));
}

// CPU time of the calling thread (the first instance's user-interface thread), in seconds.
double ThreadCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// How many sockets this process holds open.
int SocketsHeld()
{
    int held = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec).string().starts_with("socket:"))
            ++held;
    }
    return held;
}

// Runs an event loop of its own until `done` holds, as the program's main loop runs: a box shown
// meanwhile runs its loop inside it.
bool LoopUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start(20);
    loop.exec();
    return done();
}

TEST_F(Workbench, HandOverDuringAQuestionWaitsWithoutPollingAndEndsAfterItsCompile)
{
    TMainForm& w = Start();
    for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB"})
        w.CompileMibFile(Installation::mib(m));
    ASSERT_EQ(Stored("IF-MIB"), "1\n");

    // While the overwrite question of IF-MIB is open, a second start asks for RFC1213-MIB.
    std::atomic<bool> done{false};
    std::string storedAtStart, storedAtEnd;
    orvtest::RunResult second;
    std::thread starter;
    double cpu = -1;
    bool handedOver = false;
    bool endedDuringQuestion = true;
    plat::DialogHooks hooks = plat::dialogHooks();
    const auto answer = hooks.message;
    hooks.message = [&](const plat::MessageRequest& r) {
        if (r.text.find("IF-MIB : This MIB is already in the MIB Database!") == std::string::npos)
            return answer(r);
        storedAtStart = Stored("RFC1213-MIB");
        starter = std::thread([&] {
            second = orvtest::run({kelvrinProgram, Installation::mib("RFC1213-MIB"), "-c"}, kProgramLimit);
            storedAtEnd = Stored("RFC1213-MIB");
            done = true;
        });
        // The hand-over itself has arrived: its request waits for the question.
        handedOver = PumpUntil([&] { return w.requestsWaiting() == 1; });
        const double before = ThreadCpuSeconds();
        Wait(3000);
        cpu = ThreadCpuSeconds() - before;
        endedDuringQuestion = done;
        return static_cast<int>(plat::mrOk);
    };
    const plat::DialogHooks previous = plat::setDialogHooks(hooks);
    w.CompileMibFile(Installation::mib("IF-MIB"));
    const bool ended = PumpUntil([&] { return done.load(); }, 360000);
    plat::setDialogHooks(previous);
    if (starter.joinable())
        starter.join();
    ASSERT_TRUE(ended);

    EXPECT_TRUE(handedOver) << "the second start's request did not arrive during the question";
    EXPECT_GE(cpu, 0);
    EXPECT_LT(cpu, 0.1) << "the first instance's CPU time while the question was open";
    EXPECT_FALSE(endedDuringQuestion) << "the second start ended before its compile ran";
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(storedAtStart, "0\n");
    EXPECT_EQ(storedAtEnd, "1\n") << "the second start ended before its module was stored";
    EXPECT_EQ(Stored("IF-MIB"), "1\n");
}

// Requests of second starts that come while a box of an earlier one is open wait for it, whatever
// their kind: a missing file's "Open file error!" left open, then a stored module's -c, a file's -e
// and a missing file's -e. The boxes open one at a time in the order the requests came, the -e's
// window after the Overwrite box, and each second start ends after the one before it: when a box
// opens, the starts before its own have ended and the later ones still wait.
TEST_F(Workbench, RequestsOfEveryKindAreCarriedOutOneAtATimeInTheOrderTheyCame)
{
    TMainForm& w = Start();
    ASSERT_FALSE(w.CompileMibFile(Installation::mib("SNMPv2-MIB")).Stored.empty());
    const std::string shown = Installation::mib("IF-MIB");
    const std::vector<std::vector<std::string>> requests{{inst.tmp.file("NOPE-MIB"), "-c"},
                                                         {Installation::mib("SNMPv2-MIB"), "-c"},
                                                         {shown, "-e"},
                                                         {inst.tmp.file("GONE-MIB"), "-e"}};
    const std::size_t n = requests.size();
    std::vector<orvtest::RunResult> results(n);
    std::unique_ptr<std::atomic<bool>[]> ended(new std::atomic<bool>[n]);
    for (std::size_t i = 0; i < n; ++i)
        ended[i] = false;
    std::vector<std::thread> starts;
    auto start = [&](std::size_t i) {
        starts.emplace_back([&, i] {
            std::vector<std::string> argv{kelvrinProgram};
            argv.insert(argv.end(), requests[i].begin(), requests[i].end());
            results[i] = orvtest::run(argv, std::chrono::seconds(180));
            ended[i] = true;
        });
    };
    auto endedSoFar = [&] {
        std::vector<bool> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(ended[i]);
        return out;
    };
    struct Box {
        std::string text;
        int depth;               // boxes open at once, this one included
        std::vector<bool> ended; // the second starts that had ended when it opened
        bool windowShown;        // the -e's window was open
    };
    std::vector<Box> boxes;
    int depth = 0;
    // The requests whose boxes come, in order.
    const std::size_t boxOf[] = {0, 1, 3};
    plat::DialogHooks hooks = plat::dialogHooks();
    hooks.message = [&](const plat::MessageRequest& r) {
        const std::size_t k = boxes.size();
        ++depth;
        // The starts before this box's request end: they were told before it opened.
        if (depth == 1 && k < std::size(boxOf))
            LoopUntil(
                [&] {
                    for (std::size_t i = 0; i < boxOf[k]; ++i)
                        if (!ended[i])
                            return false;
                    return true;
                },
                120000);
        boxes.push_back({r.text, depth, endedSoFar(), HasChild(w, shown)});
        if (k == 0)
            // The later requests come while the first box is open, each once the one before it
            // waits (or, in a compiler that does not hold them, has shown its box or ended).
            for (std::size_t i = 1; i < n; ++i) {
                start(i);
                LoopUntil([&] { return w.requestsWaiting() >= i || boxes.size() > 1 || ended[i]; }, 120000);
            }
        --depth;
        return static_cast<int>(plat::mrOk);
    };
    const plat::DialogHooks previous = plat::setDialogHooks(hooks);
    start(0);
    const bool all = LoopUntil(
        [&] {
            for (std::size_t i = 0; i < n; ++i)
                if (!ended[i])
                    return false;
            return true;
        },
        240000);
    plat::setDialogHooks(previous);
    for (std::thread& t : starts)
        t.join();
    ASSERT_TRUE(all);

    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Open file error!");
    EXPECT_EQ(boxes[1].text, "SNMPv2-MIB : This MIB is already in the MIB Database! Are you sure to Overwrite?");
    EXPECT_EQ(boxes[2].text, "Open file error!");
    const std::vector<std::vector<bool>> endedAtBox{
        {false, false, false, false}, {true, false, false, false}, {true, true, true, false}};
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE("box " + std::to_string(k));
        EXPECT_EQ(boxes[k].depth, 1) << "opened above another box";
        EXPECT_EQ(boxes[k].ended, endedAtBox[k]);
    }
    EXPECT_FALSE(boxes[1].windowShown) << "the -e ran before the compile asked before it";
    EXPECT_TRUE(boxes[2].windowShown);
    const int statuses[] = {kHandOverNotDone, kHandOverDone, kHandOverDone, kHandOverNotDone};
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(results[i].exitCode, statuses[i]) << i << ": " << results[i].err;
    EXPECT_EQ(w.requestsWaiting(), 0u);
    EXPECT_EQ(Stored("SNMPv2-MIB"), "1\n");
}

// A box the user opened (the About box, modal) is answered before a request that comes meanwhile:
// the request waits, its window opens once the box has closed, and its start ends after that. The
// start's raise of the main window leaves the box in front, the active window.
TEST_F(Workbench, ARequestWaitsWhileABoxTheUserOpenedIsUp)
{
    TMainForm& w = Start();
    const std::string shown = Installation::mib("IF-MIB");
    std::atomic<bool> ended{false};
    orvtest::RunResult second;
    std::thread start;
    bool waited = false, shownMeanwhile = true, endedMeanwhile = true;
    std::string activeWindow;
    responder.onModal(
        [&](QWidget& box) {
            start = std::thread([&] {
                second = orvtest::run({kelvrinProgram, shown, "-e"}, std::chrono::seconds(120));
                ended = true;
            });
            waited = LoopUntil([&] { return w.requestsWaiting() == 1 || ended; }, 120000) && !ended;
            shownMeanwhile = HasChild(w, shown);
            endedMeanwhile = ended;
            // The second start raised the main window first: the box is still the one in front.
            QCoreApplication::processEvents();
            const QWidget* active = QApplication::activeWindow();
            activeWindow = active ? active->objectName().toStdString() : "none";
            static_cast<TAbout_Form&>(box).Ok_RpnButton->Click();
        },
        "TAbout_Form");
    w.ShowAbout();
    const bool done = LoopUntil([&] { return ended.load(); }, 120000);
    if (start.joinable())
        start.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(shownMeanwhile);
    EXPECT_FALSE(endedMeanwhile);
    EXPECT_EQ(activeWindow, "TAbout_Form");
    EXPECT_EQ(second.exitCode, kHandOverDone) << second.err;
    EXPECT_TRUE(HasChild(w, shown));
    EXPECT_EQ(w.requestsWaiting(), 0u);
}

TEST_F(Workbench, FiveSecondStartsAtOnceEachCompileTheirOwnFileOnce)
{
    TMainForm& w = Start();
    const std::vector<std::string> modules{"SNMPv2-MIB", "IANAifType-MIB", "SNMP-FRAMEWORK-MIB", "INET-ADDRESS-MIB",
                                           "IANA-RTPROTO-MIB"};
    std::vector<orvtest::RunResult> results(modules.size());
    std::atomic<int> ended{0};
    std::vector<std::thread> starts;
    for (std::size_t i = 0; i < modules.size(); ++i)
        starts.emplace_back([&, i] {
            results[i] = orvtest::run({kelvrinProgram, Installation::mib(modules[i]), "-c"}, std::chrono::seconds(300));
            ++ended;
        });
    const bool all = PumpUntil([&] { return ended.load() == int(modules.size()); }, 300000);
    for (std::thread& t : starts)
        t.join();
    ASSERT_TRUE(all);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(results[i].exitCode, 0) << modules[i] << ": " << results[i].err;
        EXPECT_EQ(Stored(modules[i]), "1\n") << modules[i];
        EXPECT_TRUE(Has(w.moduleNames(), modules[i])) << modules[i];
    }
    // No overwrite question, no message: every file was compiled once.
    EXPECT_TRUE(responder.messages().empty()) << responder.messageTexts().front();
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

// A first instance that holds the title but does not carry the request out.
class SilentAboutBox : public plat::WindowEndpoint {
public:
    void raise() override {}
    void close() override {}
    void sentMessage(std::uint32_t msg, plat::WParam, plat::LParam, const std::vector<std::string>& args,
                     Answer answer) override
    {
        received = args;
        if (refuse) {
            answer(0);
            return;
        }
        // It goes away with the request unanswered.
        QTimer::singleShot(0, [this] { registration.reset(); });
    }
    bool refuse = false;
    std::vector<std::string> received;
    std::unique_ptr<plat::WindowRegistration> registration;
};

TEST_F(Workbench, ASecondStartWhoseRequestIsNotTakenFails)
{
    const std::string file = plat::cleanPath(Installation::mib("IF-MIB"));
    auto second = [&] {
        std::atomic<bool> done{false};
        orvtest::RunResult r;
        std::thread t([&] {
            r = orvtest::run({kelvrinProgram, file, "-c"}, std::chrono::seconds(120));
            done = true;
        });
        PumpUntil([&] { return done.load(); }, 120000);
        t.join();
        return r;
    };
    for (const bool refuse : {false, true}) {
        SilentAboutBox box;
        box.refuse = refuse;
        box.registration = plat::registerWindow(kAboutCaption, box);
        const orvtest::RunResult r = second();
        EXPECT_NE(r.exitCode, 0) << refuse;
        EXPECT_NE(r.err.find("the request was not carried out"), std::string::npos) << r.err;
        EXPECT_EQ(box.received, (std::vector<std::string>{file, "-c"}));
        // The stored hand-over values are written all the same.
        std::string storedFile, option;
        appwindows::ReadHandOverValues(storedFile, option);
        EXPECT_EQ(storedFile + " " + option, file + " -c");
    }
    // The first instance holds its place but shows no window at all.
    const orvtest::RunResult r = second();
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("no window \"About Corvane MIB Compiler\""), std::string::npos) << r.err;
}

// A second start, run while this thread keeps the first instance going.
orvtest::RunResult SecondStart(const std::vector<std::string>& args)
{
    std::atomic<bool> done{false};
    orvtest::RunResult r;
    std::vector<std::string> argv{kelvrinProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    std::thread t([&] {
        r = orvtest::run(argv, std::chrono::seconds(180));
        done = true;
    });
    PumpUntil([&] { return done.load(); }, 180000);
    t.join();
    return r;
}

// A second start ends with 0 only when the running Kelvrin carried its request out (a module
// stored, the file shown); a refused, failed or abandoned one ends with 1 and the reason on
// standard error. The running Kelvrin shows the boxes it shows for a file chosen in its menu.
TEST_F(Workbench, ASecondStartsStatusSaysWhetherItsRequestWasCarriedOut)
{
    TMainForm& w = Start();
    for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB", "RFC1213-MIB"})
        ASSERT_FALSE(w.CompileMibFile(Installation::mib(m)).Stored.empty()) << m;
    inst.tmp.write("IMPORTER.mib", "IMPORTER-MIB DEFINITIONS ::= BEGIN\nIMPORTS nowhereRoot FROM NOWHERE-MIB;\n"
                                   "impRoot OBJECT IDENTIFIER ::= { nowhereRoot 1 }\nEND\n");
    // An error the module's checks find at its end, in the module's fourth line: the reason names
    // the line the box names, not the end where the reading stopped.
    std::string far = "FAR-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n"
                      "farRoot OBJECT IDENTIFIER ::= { enterprises 9999 }\n"
                      "farLost OBJECT IDENTIFIER ::= { farNowhere 1 }\n";
    for (int i = 1; i <= 60; ++i)
        far += "far" + std::to_string(i) + " OBJECT IDENTIFIER ::= { farRoot " + std::to_string(i) + " }\n";
    inst.tmp.write("FAR.mib", far + "END\n");
    const std::string farFile = inst.tmp.file("FAR.mib");
    const std::string missing = inst.tmp.file("MISSING-MIB");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string reason; // on standard error
        std::string box;    // shown by the running Kelvrin; answered OK (Cancel for a question)
    };
    const std::vector<Case> cases{
        {"a good module", {Installation::mib("INET-ADDRESS-MIB"), "-c"}, 0, "", ""},
        {"a file shown", {Installation::mib("IF-MIB"), "-e"}, 0, "", ""},
        {"no option", {Installation::mib("IF-MIB")}, 0, "", ""},
        {"a missing file", {missing, "-c"}, 1, missing + " cannot be read", "Open file error!"},
        {"a missing file shown", {missing, "-e"}, 1, missing, "Open file error!"},
        {"CHARACTER-MIB",
         {Installation::mib("CHARACTER-MIB"), "-c"},
         1,
         "Compile failed, error in line: ",
         "Compile failed, error in line: "},
        {"DPI20-MIB",
         {Installation::mib("DPI20-MIB"), "-c"},
         1,
         "Compile failed, error in line: ",
         "Compile failed, error in line: "},
        {"an error far from where the reading stopped",
         {farFile, "-c"},
         1,
         "Compile failed, error in line: 4 (" + farFile + ":4: Unresolved forward valuereference \"farNowhere\".)",
         "Compile failed, error in line: 4"},
        {"a cancelled import dialog",
         {inst.tmp.file("IMPORTER.mib"), "-c"},
         1,
         "no path was given for the imported module NOWHERE-MIB: the job was cancelled",
         " You did not specify the imported MIB path,the job is canceled !"},
        {"a stored module kept",
         {Installation::mib("IF-MIB"), "-c"},
         1,
         "IF-MIB is in the MIB database already and was kept as it was",
         "IF-MIB : This MIB is already in the MIB Database! Are you sure to Overwrite?"},
        {"another option", {Installation::mib("IF-MIB"), "-C"}, 1, "the option -C asks for nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t seen = responder.messages().size();
        if (c.args.back() == "-c" && c.args.front().find("IMPORTER") != std::string::npos)
            responder.onModal([](QWidget& f) { static_cast<TModule_Edit_Form&>(f).Cancel_RpnButton->Click(); },
                              "TModule_Edit_Form");
        if (!c.box.empty())
            responder.answerMessage(c.box.find("Overwrite") != std::string::npos ? plat::mrCancel : plat::mrOk, c.box);
        const orvtest::RunResult r = SecondStart(c.args);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err.find("Kelvrin: "), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find("Kelvrin: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("; the request was not carried out"), std::string::npos) << r.err;
        }
        std::vector<std::string> boxes;
        for (std::size_t i = seen; i < responder.messages().size(); ++i)
            boxes.push_back(responder.messages()[i].text);
        if (!c.box.empty()) {
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) {
                return b.find(c.box) != std::string::npos;
            })) << ::testing::PrintToString(boxes);
        }
        if (c.status == 0)
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        EXPECT_TRUE(responder.unexpected().empty()) << ::testing::PrintToString(responder.unexpected());
        EXPECT_EQ(responder.pending(), 0);
    }
    EXPECT_EQ(Stored("INET-ADDRESS-MIB"), "1\n");
    EXPECT_TRUE(HasChild(w, Installation::mib("IF-MIB")));
    EXPECT_EQ(Stored("CHARACTER-MIB") + Stored("DPI20-MIB") + Stored("IMPORTER-MIB"), "0\n0\n0\n");
}

// Every box and dialog a handed-over request can show, answered only after its second start has
// gone: ended by SIGTERM, killed, or given up waiting (its wait shortened by a test hook). Meanwhile
// the compiler's event loop runs as under a real box, so the closed connection reaches it before the
// answer. The compiler stays up (in this sanitized process), serves the next second start, which
// stores its module, and the start that went says what became of its request without naming a
// hidden window.
TEST_F(Workbench, ABoxAnsweredAfterItsSecondStartWentLeavesTheCompilerServing)
{
    TMainForm& w = Start();
    const CompileOutcome first = w.CompileMibFile(Installation::mib("SNMPv2-MIB"));
    ASSERT_FALSE(first.Stored.empty()) << first.Reason << ::testing::PrintToString(responder.messageTexts())
                                       << ::testing::PrintToString(w.outputLines());
    inst.tmp.write("IMPORTER.mib", "IMPORTER-MIB DEFINITIONS ::= BEGIN\nIMPORTS nowhereRoot FROM NOWHERE-MIB;\n"
                                   "impRoot OBJECT IDENTIFIER ::= { nowhereRoot 1 }\nEND\n");
    inst.tmp.write("LOST.mib", "LOST-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n"
                               "lostRoot OBJECT IDENTIFIER ::= { enterprises 9899 }\n"
                               "lostChild OBJECT IDENTIFIER ::= { lostNowhere 1 }\nEND\n");
    struct Box {
        const char* name;
        std::string file;
        std::string text; // the box's text; empty: the import path dialog
    };
    const Box boxes[] = {
        {"overwrite", Installation::mib("SNMPv2-MIB"),
         "SNMPv2-MIB : This MIB is already in the MIB Database! Are you sure to Overwrite?"},
        {"import path", inst.tmp.file("IMPORTER.mib"), ""},
        {"open error", inst.tmp.file("MISSING-MIB"), "Open file error!"},
        {"compile error", inst.tmp.file("LOST.mib"), "Compile failed, error in line: 4"},
    };
    enum class Gone { Terminated, Killed, GaveUp };
    const std::pair<Gone, const char*> endings[] = {
        {Gone::Terminated, "SIGTERM"}, {Gone::Killed, "SIGKILL"}, {Gone::GaveUp, "gave up"}};
    int next = 0;
    for (const Box& box : boxes) {
        for (const auto& ending : endings) {
            const Gone gone = ending.first;
            const char* const how = ending.second;
            SCOPED_TRACE(std::string(box.name) + ", the second start " + how);
            const std::string log = inst.tmp.file("sender-" + std::to_string(next) + ".log");
            std::unique_ptr<orvtest::Process> sender;
            int senderStatus = -2;
            bool answered = false;
            // Ends the waiting second start as the case asks, then runs the event loop as the box's
            // own loop would until the compiler has seen its connection closed (the connection's
            // socket let go), so that the closed connection is seen before the answer.
            const int socketsBefore = SocketsHeld();
            auto endSender = [&] {
                answered = true;
                const int signal = gone == Gone::Terminated ? SIGTERM : gone == Gone::Killed ? SIGKILL : 0;
                senderStatus = sender->endBySignal(signal, std::chrono::seconds(120)).status;
                EXPECT_TRUE(LoopUntil([&] { return SocketsHeld() <= socketsBefore; }, 120000))
                    << "the wait for the compiler to see the second start's connection closed ran out";
            };
            plat::DialogHooks hooks = plat::dialogHooks();
            std::vector<std::string> shown;
            hooks.message = [&](const plat::MessageRequest& r) {
                shown.push_back(r.text);
                if (!box.text.empty() && !answered && r.text.find(box.text) != std::string::npos) {
                    endSender();
                    return static_cast<int>(r.buttons == plat::MsgButtons::OkCancel ? plat::mrCancel : plat::mrOk);
                }
                return static_cast<int>(plat::mrOk);
            };
            const plat::DialogHooks previous = plat::setDialogHooks(hooks);
            if (box.text.empty())
                responder.onModal(
                    [&](QWidget& f) {
                        endSender();
                        static_cast<TModule_Edit_Form&>(f).Cancel_RpnButton->Click();
                    },
                    "TModule_Edit_Form");
            if (gone == Gone::GaveUp)
                ::setenv("ORV_HANDOVER_WAIT_MS", "3000", 1);
            sender = std::make_unique<orvtest::Process>(std::vector<std::string>{kelvrinProgram, box.file, "-c"}, log);
            ::unsetenv("ORV_HANDOVER_WAIT_MS");
            const bool wasAnswered = LoopUntil([&] { return answered; }, 120000);
            plat::setDialogHooks(previous);
            ASSERT_TRUE(wasAnswered) << ::testing::PrintToString(shown);

            const std::string said = orvtest::fileText(log);
            EXPECT_EQ(said.find(kAboutCaption), std::string::npos) << said;
            if (gone == Gone::Terminated) {
                EXPECT_EQ(senderStatus, kHandOverNotDone) << said;
                EXPECT_NE(said.find("Kelvrin: Kelvrin was ended while the running compiler had the request"),
                          std::string::npos)
                    << said;
            } else if (gone == Gone::Killed) {
                EXPECT_EQ(senderStatus, 128 + SIGKILL);
            } else {
                EXPECT_EQ(senderStatus, kHandOverNotDone) << said;
                EXPECT_NE(said.find("did not carry the request out within ten minutes"), std::string::npos) << said;
            }

            // The next module handed over is stored.
            const std::string module = "NEXT" + std::to_string(++next) + "-MIB";
            inst.tmp.write(module + ".mib", module + " DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n" +
                                                "nextRoot" + std::to_string(next) +
                                                " OBJECT IDENTIFIER ::= { enterprises " + std::to_string(9900 + next) +
                                                " }\nEND\n");
            const orvtest::RunResult r = SecondStart({inst.tmp.file(module + ".mib"), "-c"});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(Stored(module), "1\n");
            EXPECT_TRUE(w.isVisible());
        }
    }
    EXPECT_EQ(Stored("IMPORTER-MIB") + Stored("LOST-MIB"), "0\n0\n");
    EXPECT_EQ(Stored("SNMPv2-MIB"), "1\n");
}

// MIB sources handed over that must never be read as what they stand for (a link to a root-only
// file, a pipe, the zero device, a line of 100 MB): the running Kelvrin says "Open file error!" at
// once and stays up, the second start ends with 1 and names the file with its reason, nothing is
// stored and the file is left as it is.
TEST_F(Workbench, BadSourcesHandedOverAreRefusedByNameAndTheCompilerStaysUp)
{
    TMainForm& w = Start();
    const std::string modules = inst.q("SELECT count(*) FROM MetaBase");
    for (const std::string& kind : orvtest::badFileKinds()) {
        SCOPED_TRACE(kind);
        const orvtest::BadFile bad(kind, inst.tmp.file("sources/BAD-MIB"));
        responder.answerMessage(plat::mrOk, "Open file error!");
        const orvtest::RunResult r = SecondStart({bad.path(), "-c"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("Cannot read " + bad.path() + ": "), std::string::npos) << r.err;
        EXPECT_EQ(responder.pending(), 0);
        EXPECT_TRUE(responder.unexpected().empty()) << ::testing::PrintToString(responder.unexpected());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(bad.untouched());
        std::filesystem::remove(bad.path());
    }
    EXPECT_EQ(inst.q("SELECT count(*) FROM MetaBase"), modules);
    EXPECT_FALSE(w.CompileMibFile(Installation::mib("SNMPv2-MIB")).Stored.empty()) << "it compiles on";
}

// Kelvrin killed (SIGKILL) at points spread over compiles of a file of two modules, the first
// storing them and the others replacing them: the source folder holds a copy only for modules the
// database holds, under the module's own name, and nothing else (no copy of a module that was not
// stored, nothing half written). A compile run to its end then stores both with their copies.
TEST(KelvrinKilled, ACompileKilledAtAnyPointLeavesNoStraySourceCopy)
{
    plat::testing::ensureApplication();
    Installation inst;
    std::string text = "PAIR-ONE-MIB DEFINITIONS ::= BEGIN\n"
                       "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
                       "pairOne OBJECT IDENTIFIER ::= { enterprises 32473 901 }\n";
    for (int i = 1; i <= 3000; ++i)
        text += "one" + std::to_string(i) + " OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current " +
                "DESCRIPTION \"object\" ::= { pairOne " + std::to_string(i) + " }\n";
    text +=
        "END\nPAIR-TWO-MIB DEFINITIONS ::= BEGIN\n"
        "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
        "pairTwo OBJECT IDENTIFIER ::= { enterprises 32473 902 }\n"
        "two1 OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"o\" ::= { pairTwo 1 }\n"
        "END\n";
    inst.tmp.write("PAIR.mib", text);
    const std::string copies = inst.sourceFolder();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Whatever the source folder holds: every name is a stored module's "<name>.mib".
    auto strays = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(copies)) {
            const std::string name = e.path().filename().string();
            const std::size_t dot = name.rfind(".mib");
            const bool copy = dot != std::string::npos && dot + 4 == name.size();
            if (!copy ||
                inst.q("SELECT count(*) FROM MetaBase WHERE Module_Name = '" + name.substr(0, dot) + "'") != "1\n")
                out.push_back(name);
        }
        return out;
    };
    // How long a whole compile takes, from the start of the program.
    auto began = std::chrono::steady_clock::now();
    {
        orvtest::Process whole({kelvrinProgram, inst.tmp.file("PAIR.mib"), "-c"});
        ASSERT_TRUE(orvtest::waitFor(
            [&] {
                return inst.q("SELECT count(*) FROM MetaBase WHERE Module_Name LIKE "
                              "'PAIR-%'") == "2\n" &&
                       std::filesystem::exists(copies + "PAIR-TWO-MIB.mib");
            },
            std::chrono::seconds(180)));
    }
    const auto compile = std::chrono::steady_clock::now() - began;
    {
        // Removed again, so that the first killed compiles store the modules anew.
        plat::db::Database db = plat::db::Database::open(inst.databasePath());
        for (const char* m : {"PAIR-ONE-MIB", "PAIR-TWO-MIB"}) {
            mibdb::DropModule(db, m);
            std::filesystem::remove(copies + m + ".mib");
        }
    }
    // Killed while it writes the copy of its source: a test hook stops it there, the copy open in
    // the program, in the source folder, and half written.
    {
        const std::string log = inst.tmp.file("stalled.log");
        ::setenv("ORV_SOURCE_COPY_STALL", "1", 1);
        orvtest::Process run({kelvrinProgram, inst.tmp.file("PAIR.mib"), "-c"}, log);
        ::unsetenv("ORV_SOURCE_COPY_STALL");
        ASSERT_TRUE(orvtest::waitFor(
            [&] { return orvtest::fileText(log).find("source copy: write stalled") != std::string::npos; },
            std::chrono::seconds(180)))
            << orvtest::fileText(log);
        const std::string folder = std::filesystem::canonical(copies).string() + "/";
        bool open = false;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(run.pid()) + "/fd", ec))
            open = open || std::filesystem::read_symlink(fd.path(), ec).string().rfind(folder, 0) == 0;
        EXPECT_TRUE(open) << "the copy is open in the source folder";
        ::kill(run.pid(), SIGKILL);
        run.stop();
        EXPECT_EQ(strays(), std::vector<std::string>{});
    }
    constexpr int kKills = 16;
    for (int k = 1; k <= kKills; ++k) {
        SCOPED_TRACE("killed after " + std::to_string(k) + "/" + std::to_string(kKills) + " of a compile");
        orvtest::Process run({kelvrinProgram, inst.tmp.file("PAIR.mib"), "-c"});
        std::this_thread::sleep_for(compile * k / kKills);
        ::kill(run.pid(), SIGKILL);
        run.stop();
        EXPECT_EQ(strays(), std::vector<std::string>{});
    }
    // And once run to its end.
    orvtest::Process whole({kelvrinProgram, inst.tmp.file("PAIR.mib"), "-c"});
    ASSERT_TRUE(orvtest::waitFor(
        [&] {
            return std::filesystem::exists(copies + "PAIR-ONE-MIB.mib") &&
                   std::filesystem::exists(copies + "PAIR-TWO-MIB.mib");
        },
        std::chrono::seconds(180)));
    EXPECT_EQ(inst.q("SELECT count(*) FROM MetaBase WHERE Module_Name LIKE 'PAIR-%'"), "2\n");
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

// The running Kelvrin ended (SIGTERM) while a handed-over compile waits in its path dialog: the
// second start ends with 1 and says so, it does not report the compile done.
TEST(KelvrinHandOver, RunningKelvrinEndedMidRequestFailsTheSecondStart)
{
    plat::testing::ensureApplication();
    Installation inst;
    inst.tmp.write("IMPORTER.mib", "IMPORTER-MIB DEFINITIONS ::= BEGIN\nIMPORTS nowhereRoot FROM NOWHERE-MIB;\n"
                                   "impRoot OBJECT IDENTIFIER ::= { nowhereRoot 1 }\nEND\n");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string log = inst.tmp.file("first.log");
    // The first Kelvrin names each dialog it opens in its log.
    ::setenv("ORV_MODAL_REPORT", "1", 1);
    orvtest::Process first({kelvrinProgram}, log);
    ::unsetenv("ORV_MODAL_REPORT");
    ASSERT_TRUE(orvtest::waitFor([] { return plat::findWindow(kAboutCaption).has_value(); }, std::chrono::minutes(3)))
        << orvtest::fileText(log);
    std::atomic<bool> done{false};
    orvtest::RunResult second;
    std::thread t([&] {
        second = orvtest::run({kelvrinProgram, inst.tmp.file("IMPORTER.mib"), "-c"}, kProgramLimit);
        done = true;
    });
    // The request has arrived and its path dialog is open.
    EXPECT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(log).find("modal form: TModule_Edit_Form") != std::string::npos; },
        std::chrono::minutes(3)))
        << orvtest::fileText(log);
    EXPECT_FALSE(done.load()) << "the second start waits for its compile";
    const int status = first.terminate(std::chrono::minutes(3));
    EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status << orvtest::fileText(log);
    EXPECT_TRUE(orvtest::waitFor([&] { return done.load(); }, std::chrono::minutes(3)));
    t.join();
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_NE(
        second.err.find("Kelvrin: Kelvrin was ended before the module was stored; the request was not carried out"),
        std::string::npos)
        << second.err << "\nfirst:\n"
        << orvtest::fileText(log);
    EXPECT_EQ(inst.q("SELECT count(*) FROM MetaBase WHERE Module_Name = 'IMPORTER-MIB'"), "0\n");
}

TEST_F(Workbench, ImportsResolveDependenciesFirstAndCancelStoresNothing)
{
    TMainForm& w = Start();
    const orvtest::TempDir& d = inst.tmp;
    d.write("B.mib", "B-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n"
                     "bRoot OBJECT IDENTIFIER ::= { enterprises 9901 }\nEND\n");
    d.write("A.mib",
            "A-MIB DEFINITIONS ::= BEGIN\nIMPORTS bRoot FROM B-MIB;\naRoot OBJECT IDENTIFIER ::= { bRoot 1 }\nEND\n");
    d.write("C.mib",
            "C-MIB DEFINITIONS ::= BEGIN\nIMPORTS bRoot FROM B-MIB;\ncRoot OBJECT IDENTIFIER ::= { bRoot 2 }\nEND\n");
    d.write("M.mib", "M-MIB DEFINITIONS ::= BEGIN\nIMPORTS aRoot FROM A-MIB\n        cRoot FROM C-MIB;\n"
                     "mRoot OBJECT IDENTIFIER ::= { aRoot 5 }\nmOther OBJECT IDENTIFIER ::= { cRoot 6 }\nEND\n");
    const std::map<std::string, std::string> paths{
        {"A-MIB", d.file("A.mib")}, {"B-MIB", d.file("B.mib")}, {"C-MIB", d.file("C.mib")}};

    // Cancelled: after an empty OK, Cancel ends the job and nothing is stored.
    responder.onModal(
        [](QWidget& f) {
            auto& form = static_cast<TModule_Edit_Form&>(f);
            form.Ok_RpnButton->Click();
            EXPECT_TRUE(form.isVisible()) << "an empty path keeps the dialog open";
            form.Cancel_RpnButton->Click();
        },
        "TModule_Edit_Form");
    responder.answerMessage(plat::mrOk, "You must enter the imported MIB path!");
    responder.answerMessage(plat::mrOk, " You did not specify the imported MIB path,the job is canceled !");
    const std::string before = inst.q("SELECT count(*) FROM MetaBase");
    w.CompileMibFile(d.file("M.mib"));
    EXPECT_EQ(responder.messageTexts(),
              (std::vector<std::string>{"You must enter the imported MIB path!",
                                        " You did not specify the imported MIB path,the job is canceled !"}));
    EXPECT_EQ(inst.q("SELECT count(*) FROM MetaBase"), before);

    // A is asked first, then B (A's import) once although C imports it too, then C; the compile
    // reads them B, A, C, M, and stores M alone.
    std::vector<std::string> asked;
    AnswerPaths(responder, 3, paths, asked);
    w.CompileMibFile(d.file("M.mib"));
    EXPECT_EQ(asked, (std::vector<std::string>{"A-MIB", "B-MIB", "C-MIB"}));
    EXPECT_TRUE(Compiled(w)) << ::testing::PrintToString(w.outputLines());
    EXPECT_EQ(Stored("M-MIB"), "1\n");
    EXPECT_EQ(Stored("A-MIB") + Stored("B-MIB") + Stored("C-MIB"), "0\n0\n0\n");

    // Modules importing each other: the scan ends.
    d.write("X.mib", "X-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI\n yRoot FROM Y-MIB;\n"
                     "xRoot OBJECT IDENTIFIER ::= { enterprises 9902 }\nEND\n");
    d.write("Y.mib", "Y-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI\n xRoot FROM X-MIB;\n"
                     "yRoot OBJECT IDENTIFIER ::= { enterprises 9903 }\nEND\n");
    asked.clear();
    AnswerPaths(responder, 2, {{"X-MIB", d.file("X.mib")}, {"Y-MIB", d.file("Y.mib")}}, asked);
    for (int i = 0; i < 4; ++i)
        responder.answerMessage(plat::mrOk);
    w.CompileMibFile(d.file("X.mib"));
    EXPECT_LE(asked.size(), 2u);

    // An error: the box names the line, captioned "Compiler", and the source window opens there.
    std::string text = "ERR-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n";
    for (int i = 3; i < 12; ++i)
        text += "-- line " + std::to_string(i) + "\n";
    text += "errRoot OBJECT IDENTIFIER ::= { nowhere 1 }\nEND\n";
    d.write("ERR.mib", text);
    const size_t seen = responder.messages().size();
    responder.answerMessage(plat::mrOk, "Compile failed, error in line: 12");
    w.CompileMibFile(d.file("ERR.mib"));
    ASSERT_EQ(responder.messages().size(), seen + 1) << ::testing::PrintToString(w.outputLines());
    EXPECT_EQ(responder.messages().back().text, "Compile failed, error in line: 12");
    EXPECT_EQ(responder.messages().back().caption, "Compiler");
    EXPECT_TRUE(HasChild(w, d.file("ERR.mib")));
    EXPECT_EQ(Stored("ERR-MIB"), "0\n");
}

TEST_F(Workbench, OverwriteKeepsTheModuleUntilReplacedAndRemovalDropsItsTables)
{
    TMainForm& w = Start();
    w.CompileMibFile(Installation::mib("SNMPv2-MIB"));
    ASSERT_TRUE(Compiled(w));
    ASSERT_TRUE(HasChild(w, "SNMPv2-MIB"));

    // Replacing SNMPv2-MIB with a file that fails: the question, its tree window closes, the
    // stored module stays.
    inst.tmp.write("bad.mib", "SNMPv2-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { nowhere 1 }\nEND\n");
    responder.answerMessage(plat::mrOk,
                            "SNMPv2-MIB : This MIB is already in the MIB Database! Are you sure to Overwrite?");
    responder.answerMessage(plat::mrOk, "Compile failed");
    w.CompileMibFile(inst.tmp.file("bad.mib"));
    ASSERT_GE(responder.messages().size(), 1u);
    EXPECT_EQ(responder.messages()[0].caption, "Overwrite");
    EXPECT_FALSE(HasChild(w, "SNMPv2-MIB"));
    EXPECT_EQ(Stored("SNMPv2-MIB"), "1\n");
    EXPECT_EQ(inst.q("SELECT count(*) FROM \"SNMPv2-MIB\" WHERE Label = 'sysDescr'"), "1\n");

    // Base modules are refused whatever their case.
    responder.answerMessage(plat::mrOk, "You can't remove a built-in MIB");
    responder.answerMessage(plat::mrOk, "You can't remove a built-in MIB");
    w.RemoveModule("SNMPv2-SMI");
    w.RemoveModule("snmpv2-smi");
    EXPECT_EQ(Stored("SNMPv2-SMI"), "1\n");

    // IF-MIB: its stored import is found, the other one asked for; its compliance makes five tables.
    std::vector<std::string> asked;
    AnswerPaths(responder, 1, {{"IANAifType-MIB", Installation::mib("IANAifType-MIB")}}, asked);
    w.CompileMibFile(Installation::mib("IF-MIB"));
    EXPECT_EQ(asked, std::vector<std::string>{"IANAifType-MIB"});
    ASSERT_EQ(Stored("IF-MIB"), "1\n");
    EXPECT_EQ(inst.q("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'IF-MIB%'"), "5\n");
    const std::string copy = inst.q("SELECT Source_Path FROM MetaBase WHERE Module_Name = 'IF-MIB'");
    ASSERT_FALSE(copy.empty());
    ASSERT_TRUE(HasChild(w, "IF-MIB"));

    responder.answerMessage(plat::mrOk, "Are you sure to remove IF-MIB from database?");
    w.RemoveModule("IF-MIB");
    EXPECT_EQ(Stored("IF-MIB"), "0\n");
    EXPECT_EQ(inst.q("SELECT count(*) FROM sqlite_master WHERE name LIKE 'IF-MIB%'"), "0\n");
    EXPECT_TRUE(plat::fileExists(inst.sourceFolder() + copy.substr(0, copy.size() - 1)));
    EXPECT_FALSE(HasChild(w, "IF-MIB"));
    EXPECT_FALSE(Has(w.moduleNames(), "IF-MIB"));

    // A catalogue name made to break a statement: a clear error, nothing else touched.
    inst.q("INSERT INTO MetaBase (Module_Name, Root_ID, Source_Path) VALUES ('Evil''; DROP TABLE MetaBase', 'x', "
           "'e.mib')");
    inst.q("INSERT INTO MetaBase (Module_Name, Root_ID, Source_Path) VALUES ('DOTTY-MIB', 'x', '../x')");
    w.LoadModuleList();
    const std::string tables = inst.q("SELECT count(*) FROM sqlite_master");
    responder.answerMessage(plat::mrOk, "Are you sure to remove Evil");
    responder.answerMessage(plat::mrOk, "Invalid table or field name");
    w.RemoveModule("Evil'; DROP TABLE MetaBase");
    EXPECT_EQ(inst.q("SELECT count(*) FROM sqlite_master"), tables);
    EXPECT_EQ(Stored("Evil''; DROP TABLE MetaBase"), "1\n");

    // A source name that leaves the source folder counts as missing.
    inst.tmp.write("x", "DOTTY-MIB DEFINITIONS ::= BEGIN\nEND\n");
    responder.answerMessage(plat::mrOk, " The MIB File does not exist! ");
    w.SelectModule("DOTTY-MIB");
    w.OpenStoredSource();
    EXPECT_EQ(responder.messageTexts().back(), " The MIB File does not exist! ");
    EXPECT_TRUE(responder.unexpected().empty()) << ::testing::PrintToString(responder.unexpected());
}

// The module list shows every name whole: once filled, laid out for the window and given a larger
// font, and after a compile adds a name longer than any before.
TEST_F(Workbench, ModuleListShowsWholeNames)
{
    TMainForm& w = Start();
    plat::ListView& list = *w.Module_Panel;
    // A cell shows its text whole where the column holds the text and the item view's margin at
    // either side of it.
    auto whole = [&](const char* when) {
        ASSERT_GT(list.items().count(), 0);
        const QFontMetrics fm(list.view()->font());
        const int margins = 2 * (list.view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        for (int i = 0; i < list.items().count(); ++i) {
            const std::string name = list.items().item(i)->caption();
            EXPECT_GE(list.columnWidth(0), fm.horizontalAdvance(plat::toQ(name)) + margins) << when << ": " << name;
        }
    };
    PumpUntil([&] { return w.isVisible(); });
    whole("shown");
    inst.tmp.write("LONG.mib", "A-MODULE-WHOSE-NAME-IS-LONGER-THAN-ITS-COLUMN-MIB DEFINITIONS ::= BEGIN\n"
                               "IMPORTS enterprises FROM RFC1155-SMI;\n"
                               "longRoot OBJECT IDENTIFIER ::= { enterprises 4242 }\nEND\n");
    ASSERT_FALSE(w.CompileMibFile(inst.tmp.file("LONG.mib")).Stored.empty());
    whole("compiled");
    QFont big("DejaVu Sans");
    big.setPixelSize(23);
    responder.answerFont(big);
    w.action("Set Module Font...")->trigger();
    ASSERT_EQ(list.view()->font().pixelSize(), 23);
    whole("larger font");
}

// The MIB browser started from the compiler's menu holds its standard streams only, whatever the
// compiler holds without close-on-exec.
TEST_F(Workbench, TheBrowserStartedFromTheMenuHoldsItsStandardStreamsOnly)
{
    TMainForm& w = Start();
    const std::string browser = inst.tmp.file("browser");
    orvtest::writeDescriptorLister(browser);
    plat::regWriteString(plat::Hive::LocalMachine, appwindows::kBrowserExePathKey, appwindows::kExecutePathValue,
                         browser);
    orvtest::InheritableDescriptors leaks;
    w.action("Corvane MIB Browser")->trigger();
    const std::vector<std::string> listed = orvtest::listedDescriptors(browser, std::chrono::seconds(60));
    EXPECT_EQ(orvtest::descriptorNumbers(listed), (std::vector<std::string>{"0", "1", "2"}))
        << ::testing::PrintToString(listed);
}

TEST_F(Workbench, TabsAddressBoxAboutAndClosing)
{
    TMainForm& w = Start();
    // Modules of the fresh database: the tree windows read them.
    w.CreateMDIChild("SNMPv2-SMI", 1);
    w.CreateMIB_SRC_Form(Installation::mib("SNMPv2-MIB"), 0);
    w.CreateMDIChild("SNMPv2-TC", 0);
    EXPECT_EQ(w.tabCaptions(), (std::vector<std::string>{"SNMPv2-SMI", "SNMPv2-MIB", "SNMPv2-TC"}));
    w.ApplyToTabWindow(1, 0); // "&Close" on the second tab
    PumpUntil([&] { return w.childForms().size() == 2; });
    w.CreateMDIChild("SNMPv2-CONF", 0);
    EXPECT_EQ(w.tabNames(), (std::vector<std::string>{"Page0", "Page2", "Page3"}));
    w.ToggleFileTabs();
    EXPECT_TRUE(w.PageControl1->isHidden());
    w.CreateMDIChild("RFC1155-SMI", 1);
    EXPECT_EQ(w.tabNames().size(), 4u) << "tabs are kept while hidden";
    w.ToggleFileTabs();

    // The address box takes digits and dots only, keeping the caret where a refused character was.
    w.CB_IP->setEditText("192.168");
    w.CB_IP->setEditText("192.1x68");
    EXPECT_EQ(plat::fromQ(w.CB_IP->currentText()), "192.168");
    EXPECT_EQ(w.CB_IP->lineEdit()->cursorPosition(), 5);
    EXPECT_EQ(plat::fromQ(w.Edit1->text()), "192.168");

    // Info with an address that is not one: the warning, and empty communities come back from the store.
    appwindows::WriteKeyValue(appwindows::kReadCommunityKey, "0", "public");
    w.Edit3->clear();
    w.CB_IP->setEditText("300.1.1.1");
    responder.answerMessage(plat::mrOk, "Warning : IP Address is invalid!");
    w.InfoCommand(0);
    EXPECT_EQ(responder.messageTexts(), std::vector<std::string>{"Warning : IP Address is invalid!"});
    EXPECT_EQ(plat::fromQ(w.Edit3->text()), "public");
    w.CB_IP->setEditText("10.0.0.1");
    w.AgentAddressEnter();
    EXPECT_EQ(appwindows::ReadHistory(appwindows::kAgentIpKey), std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(w.CB_IP->count(), 1);

    // The About box's place on the screen sizes of the table.
    EXPECT_EQ(aboutPlacement(800, 600), QPoint(126, 173));
    EXPECT_EQ(mibdb::firstTimeRunningPlacement(800, 600), QPoint(132, 183));
    EXPECT_EQ(aboutPlacement(1280, 1024), QPoint(256, 256));
    QPoint shownAt;
    responder.onModal([&](QWidget& f) {
        shownAt = f.pos();
        // The installation's web address, and a longer one, shown whole inside the box.
        auto& about = static_cast<TAbout_Form&>(f);
        for (const char* address : {"https://www.corvane.example/", "https://www.corvane.example/products/mibs/"}) {
            SCOPED_TRACE(address);
            about.SetWebAddress(address);
            EXPECT_EQ(plat::fromQ(about.Label4->text()), address);
            EXPECT_GE(about.Label4->width(), about.Label4->fontMetrics().horizontalAdvance(about.Label4->text()));
            EXPECT_GE(about.Label4->x(), 0);
            EXPECT_LE(about.Label4->geometry().right(), about.client()->width());
        }
        about.SetWebAddress("https://www.corvane.example/");
        EXPECT_TRUE(plat::testing::grabToPng(about, plat::testing::outputDir() + "/kelvrin_about.png"));
        about.Ok_RpnButton->Click();
    });
    w.ShowAbout();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(shownAt, aboutPlacement(screen.width(), screen.height()));
    EXPECT_TRUE(plat::findWindow(kAboutCaption)) << "the hidden About box still marks the instance";

    // "No" keeps everything open.
    responder.answerMessage(plat::mrNo, "Close MIB Compiler ?");
    EXPECT_FALSE(w.closeForm());
    EXPECT_EQ(responder.messages().back().caption, "Confirm");
    EXPECT_EQ(w.childForms().size(), 4u);
    EXPECT_FALSE(appwindows::ReadFontSetting("Module")) << "fonts are saved only when the window closes";
    responder.answerMessage(plat::mrYes, "Close MIB Compiler ?");
    EXPECT_TRUE(w.closeForm());
    EXPECT_TRUE(appwindows::ReadFontSetting("Module"));
}

// The path dialog and the About box answered from the keyboard, as a user presses the keys: at the
// control that has the focus, else at the window. Return is OK (an empty path refused as OK
// refuses it), Escape is Cancel; the About box closes on either.
TEST_F(Workbench, ThePathDialogAndTheAboutBoxAnswerReturnAndEscape)
{
    auto press = [](QWidget& window, Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && window.isAncestorOf(focused) ? focused : &window, key);
    };
    // A key that is not answered leaves the window up: it is closed so that the test goes on.
    auto stillUp = [](QWidget& window) {
        if (!window.isVisible())
            return false;
        window.close();
        return true;
    };
    TModule_Edit_Form dialog;
    responder.onModal(
        [&](QWidget& f) {
            auto& d = static_cast<TModule_Edit_Form&>(f);
            press(d, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible()) << "an empty path keeps the dialog open";
            d.Edit2->setFocus();
            QTest::keyClicks(d.Edit2, "/mibs/A.mib");
            press(d, Qt::Key_Return);
            EXPECT_FALSE(stillUp(d)) << "Return";
        },
        "TModule_Edit_Form");
    responder.answerMessage(plat::mrOk, "You must enter the imported MIB path!");
    EXPECT_EQ(dialog.AskPath("A-MIB"), "/mibs/A.mib");
    responder.onModal(
        [&](QWidget& f) {
            auto& d = static_cast<TModule_Edit_Form&>(f);
            QTest::keyClicks(d.Edit2, "/mibs/B.mib");
            press(d, Qt::Key_Escape);
            EXPECT_FALSE(stillUp(d)) << "Escape";
        },
        "TModule_Edit_Form");
    EXPECT_EQ(dialog.AskPath("B-MIB"), "");

    TAbout_Form about;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        responder.onModal(
            [&](QWidget& f) {
                press(f, key);
                EXPECT_FALSE(stillUp(f)) << key;
            },
            "TAbout_Form");
        EXPECT_EQ(about.showModal(), plat::mrOk) << key;
    }
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

// A compile shows the progress window while it stores the module and while the tree window it
// opens loads. Under a window manager (openbox on an X server of the test's own), once they are
// gone the keys go to the main window again: Ctrl+O opens a file. The progress window never takes
// the keyboard. Run in a child by KelvrinOnADesktop.AfterACompileTheMainWindowTakesItsShortcuts.
TEST_F(Workbench, AfterACompileTheMainWindowTakesItsShortcuts)
{
    if (!std::getenv("ORV_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "runs on the X server of KelvrinOnADesktop.AfterACompileTheMainWindowTakesItsShortcuts";
    ASSERT_TRUE(plat::testing::waitForWindowManager());
    TMainForm& w = Start();
    w.showForm();
    ASSERT_TRUE(plat::testing::waitForPlacement(w));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
    std::vector<std::string> keyboardWent;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &w,
                     [&](QWindow* to) { keyboardWent.push_back(to ? plat::fromQ(to->title()) : "nowhere"); });
    w.CompileMibFile(Installation::mib("IANAifType-MIB"));
    ASSERT_TRUE(Compiled(w)) << ::testing::PrintToString(w.outputLines());
    ASSERT_TRUE(HasChild(w, "IANAifType-MIB"));
    ASSERT_TRUE(PumpUntil([&] { return !appwindows::testing::ProgressWindowShown(); }));
    // The window manager's answers to the progress window's coming and going; the keyboard back at
    // the main window.
    plat::testing::processEvents(1000);
    plat::testing::processEventsUntil([&] { return QGuiApplication::focusWindow() == w.windowHandle(); },
                                      std::chrono::minutes(2));
    for (const std::string& window : keyboardWent)
        EXPECT_EQ(window.rfind("Corvane MIB Compiler", 0), 0u) << window;
    QWindow* focused = QGuiApplication::focusWindow();
    EXPECT_EQ(focused, w.windowHandle());
    responder.answerFile(std::nullopt);
    QTest::keyClick(focused ? focused : w.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(responder.pending(), 0) << "Ctrl+O opened the file dialog";
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

TEST(KelvrinOnADesktop, AfterACompileTheMainWindowTakesItsShortcuts)
{
    if (std::getenv("ORV_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    plat::testing::ensureApplication();
    const auto child = orvtest::runOnDesktop(plat::testing::outputDir() + "/kelvrin-keys-xvfb.log", plat::programPath(),
                                             "Workbench.AfterACompileTheMainWindowTakesItsShortcuts");
    EXPECT_EQ(0, child.exitCode) << child.out << child.err;
    EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
}

TEST_F(Workbench, WindowMenuMaximisedChildrenAndColourDialogs)
{
    TMainForm& w = Start();
    w.showForm();
    w.CreateMDIChild("SNMPv2-SMI", 1);
    w.CreateMDIChild("SNMPv2-TC", 1);
    w.CreateMDIChild("SNMPv2-CONF", 1);
    ASSERT_EQ(w.childForms().size(), 3u);
    auto sub = [&](int i) { return w.childForms()[std::size_t(i)]->mdiSubWindow(); };
    ASSERT_TRUE(sub(2)->isMaximized());

    // The maximised window closes: the one that becomes active shows maximised.
    w.ApplyToTabWindow(plat::tag(w.childForms()[2]), 0);
    ASSERT_TRUE(PumpUntil([&] { return w.childForms().size() == 2; }));
    ASSERT_TRUE(
        PumpUntil([&] { return w.MdiArea->currentSubWindow() && w.MdiArea->currentSubWindow()->isMaximized(); }));

    // Arrange Icons lines the minimised windows up along the bottom; the others stay as they are.
    w.CreateMDIChild("RFC1155-SMI", 1);
    sub(2)->showNormal();
    sub(2)->setGeometry(40, 30, 300, 200);
    sub(0)->showMinimized();
    sub(1)->showMinimized();
    sub(0)->move(200, 10);
    sub(1)->move(5, 70);
    QCoreApplication::processEvents();
    w.action("&Arrange Icons")->trigger();
    const int bottom = w.MdiArea->viewport()->height();
    EXPECT_EQ(sub(0)->geometry().bottomLeft() + QPoint(0, 1), QPoint(0, bottom));
    EXPECT_EQ(sub(1)->geometry().bottomLeft() + QPoint(0, 1), QPoint(sub(0)->width(), bottom));
    EXPECT_EQ(sub(2)->geometry(), QRect(40, 30, 300, 200));

    // Each colour dialog opens with its sixteen custom colours white.
    for (int which = 0; which < 3; ++which) {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::black);
        responder.answerColor(std::nullopt);
        w.SetColorCommand(which);
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            EXPECT_EQ(QColorDialog::customColor(i), QColor(Qt::white)) << which << " " << i;
    }
}

TEST(RpnButton, ClicksOnlyWhenReleasedOverItAndGivesItsModalResult)
{
    plat::testing::ensureApplication();
    plat::Form form;
    auto* b = new mibprogress::TRpnButton(form.client());
    form.showForm();
    int clicks = 0;
    b->OnClick = [&](QObject*) { ++clicks; };
    const QPointF inside(10, 10), outside(300, 300);
    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, b->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &e);
    };
    QEnterEvent enter(inside, inside, b->mapToGlobal(inside));
    QEvent leave(QEvent::Leave);

    // Pressed, moved out, released: no click, idle again.
    QCoreApplication::sendEvent(b, &enter);
    send(QEvent::MouseButtonPress, inside);
    EXPECT_TRUE(b->Hot() && b->Pressed());
    QCoreApplication::sendEvent(b, &leave);
    send(QEvent::MouseButtonRelease, outside);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->Hot() || b->Pressed());

    // A click gives the form the button's modal result, 0 included.
    form.setModalResult(plat::mrOk);
    QCoreApplication::sendEvent(b, &enter);
    send(QEvent::MouseButtonPress, inside);
    send(QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->Hot());
    EXPECT_FALSE(b->Pressed());
    EXPECT_EQ(form.modalResult(), 0);

    // An empty caption paints edges and face only.
    b->SetCaption("");
    EXPECT_TRUE(plat::testing::grabToPng(*b, plat::testing::outputDir() + "/rpnbutton-empty.png"));
}

} // namespace
