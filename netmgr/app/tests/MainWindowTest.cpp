// The main window driven as a user would, offscreen, on network databases in a private
// installation (its own root, registry stores and runtime folder).
#include "TestInstallation.h"

#include <netmgr/app/Defaults.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/ui/SmallDialogs.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/Session.h>
#include <plat/TreeView.h>
#include <plat/WindowDirectory.h>
#include <plat/db/Database.h>
#include <plat/db/Dataset.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

using namespace netmgr;
using plat::testing::ScriptedResponder;

namespace {

using netmgrtest::SetPath;

// Resolves the running test binary through /proc/self/exe, so that the first-run test can start
// this same program again as a child with another --gtest_filter. Linux only.
std::string SelfExe()
{
    char buf[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length. A
    // failure (-1) or an empty result gives an empty string.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// A file that cannot be opened reads as empty text, without an error. The waits on a program's log
// rely on that: until the log exists they find no match and look again.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The private installation with the browser's registry entry pointing into it, and helpers
// that fill its network database.
struct Installation : netmgrtest::Installation {
    // Initialised from the base's root, which is built before this member. Tests use it to remove,
    // replace, damage or reopen the database file behind the open handle.
    std::string dbPath = root.path() + "/db/NodeInfoDB.mdb";

    Installation()
    {
        SetPath("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", root.file("bin") + ";");
    }

    // Replaces the company table. A line is an OID, a name and a company number, separated by
    // tabs; the number is what device() takes as its company, so 9 means "Zeta" in the fixture's
    // table.
    void companies(const std::string& table) { root.write("conf/Resources/CompanyIDTab.ini", table); }
    // Adds a device row and no map relation, so the maps must be rebuilt, or relation() called,
    // before the device appears below a domain. The address must be well formed, because the parse
    // result is dereferenced at once. Type 0 ("printer") is the one the menu tests treat as not
    // being an SNMP device.
    void device(int id, const char* ip, int company, int type, const char* alias)
    {
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                   "(:Id, :Ip, :C, :T, :A, '1.3.6.1.4.1.32473.1')",
                   {{"Id", id}, {"Ip", AddressToColumn(*ParseAddress(ip))}, {"C", company}, {"T", type}, {"A", alias}});
    }
    // Adds a domain below an existing map. In these tests type 3 is a user domain and type 5 a
    // topology; parent 2 is "Ethernet", 4 "Favorite" and 5 "Topology", as the expected outlines
    // show.
    void map(int mapID, const char* name, int type, int parent)
    {
        db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) values "
                   "(:M, :N, :T, 0, :P, 0, 0)",
                   {{"M", mapID}, {"N", name}, {"T", type}, {"P", parent}});
    }
    // Puts a device into a map. A device may have several such rows: device 3 sits in its subnet
    // and in "Lab", and so appears in the tree once for each.
    void relation(int mapID, int deviceID)
    {
        db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (:M, :D)",
                   {{"M", mapID}, {"D", deviceID}});
    }

    // Two companies listed out of alphabetical order, devices in two subnets, a user domain
    // below "Ethernet" with a device, an empty "Favorite", and topology 7.
    void fixture()
    {
        // "Zeta" comes first in the file on purpose: the outline test then proves that the tree
        // sorts by name and does not simply follow the file.
        companies("1.3.6.1.4.1.32473\tZeta\t9\n1.3.6.1.4.1.9\tAlpha\t7\n");
        device(1, "10.0.0.1", 9, 1, "core-switch");
        device(2, "10.0.0.2", 7, 0, "printer");
        device(3, "192.168.5.9", 7, 1, "edge");
        CCompanyInfo table(resources + "CompanyIDTab.ini");
        WriteMissingDefaults(resources);
        // RebuildMaps derives the fixed, subnet and company domains from the device rows, so the
        // devices must be in place before it runs. It hands back the first free map ID in `next`,
        // which the two maps below then use.
        int next = 0;
        // ASSERT_TRUE returns from the function it stands in, which is why fixture() returns void.
        // It leaves only fixture(), not the calling test.
        ASSERT_TRUE(RebuildMaps(db, table, next));
        // "Lab" takes the first free ID and "Floor map" the one after it, so neither collides with
        // a map that the rebuild made.
        map(next, "Lab", 3, 2);
        relation(next, 3);
        map(next + 1, "Floor map", 5, 5);
        // Topology ID 7 is what makes the window count on from 8 in the outline test.
        db.execute("insert into TologyInfoTab (TopologyID, MapID, Grid) values (7, :M, 0)", {{"M", next + 1}});
    }
};

// The main window after its first activation; `newDatabaseAnswer` answers "Create a New Database"
// when it is asked ("" = it must not be asked).
struct Window {
    std::unique_ptr<TmainForm> form;
    // Not owned here. The callback handed to TestParts fills it in when the recording engine is
    // made; until then it is null.
    netmgrtest::RecordingDiscover* discover = nullptr;

    // Brings the window up as far as the end of its first activation. The responder is local, so
    // its answers cover the start-up alone; a test that provokes a dialog later must set up its
    // own.
    Window(Installation& inst, const std::string& newDatabaseAnswer = "")
    {
        plat::testing::ensureApplication();
        // Must exist before the form is shown: the start-up questions are modal and would
        // otherwise wait for a user.
        ScriptedResponder r;
        if (newDatabaseAnswer == "Escape") {
            // The key, where a user's goes: to the control that has the focus, else the window.
            r.onModal(
                [](QWidget& w) {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus && w.isAncestorOf(focus) ? focus : &w, Qt::Key_Escape);
                    // When Escape did not close the question, the failure is recorded and "No" is
                    // clicked, so that the modal loop ends and the test can go on.
                    if (w.isVisible()) {
                        ADD_FAILURE() << "Escape left the question open";
                        plat::testing::clickButton(w, "No");
                    }
                },
                "CreateNewDatabaseForm");
        } else if (!newDatabaseAnswer.empty()) {
            r.onModal([newDatabaseAnswer](QWidget& w) { plat::testing::clickButton(w, newDatabaseAnswer); },
                      "CreateNewDatabaseForm");
        }
        // The empty handler makes the waiting dialog an expected one and leaves it otherwise
        // alone.
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        form = std::make_unique<TmainForm>(
            inst.db, netmgrtest::TestParts([this](netmgrtest::RecordingDiscover* engine) { discover = engine; }));
        form->showForm();
        // Called directly, so the first activation's work (the questions, building the tree) is
        // done when the constructor returns and does not depend on the window system activating
        // the window.
        form->FormActivate();
        // With an empty `newDatabaseAnswer` no handler is registered for the question, so asking
        // it is caught here. The next check likewise fails on a message box during start-up.
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{});
    }
    // Takes the close handler off before the form is destroyed, since no responder is left here to
    // answer a question that the handler might ask.
    ~Window()
    {
        if (form) {
            form->OnClose = nullptr;
            form.reset();
        }
    }
    plat::TreeView* tree() { return form->TreeViewForm->Tree(); }
    plat::TreeNode* node(const std::string& caption)
    {
        for (int i = 0; i < tree()->items().count(); ++i)
            if (tree()->items().item(i)->text() == caption)
                return tree()->items().item(i);
        ADD_FAILURE() << "no tree node " << caption;
        return nullptr;
    }
    // The record a tree node carries in its data pointer. The node is dereferenced unchecked, so
    // the caption must exist in the tree. As with node(), a repeated caption gives the topmost
    // record.
    CNode* record(const std::string& caption) { return static_cast<CNode*>(node(caption)->data()); }
    // Tree as "  " per level + caption, one per line.
    std::string outline()
    {
        std::string out;
        for (int i = 0; i < tree()->items().count(); ++i) {
            auto* n = tree()->items().item(i);
            // "Root" is level 0 and gets no indent; a subnet is level 2 and gets four spaces, a
            // device in it level 3 and six.
            out += std::string(2 * n->level(), ' ') + n->text() + "\n";
        }
        return out;
    }
    // Looks up a menu or tool bar action by its object name. An ASSERT cannot stand in a function
    // that returns a value, so a missing name is reported through EXPECT and null is still
    // returned.
    QAction* item(const char* name)
    {
        QAction* a = form->Item(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
};

} // namespace

TEST(MainWindowStartup, EmptyDatabaseAnsweredNoBuildsTheFixedDomains)
{
    Installation inst;
    Window w(inst, "No");
    EXPECT_EQ(w.outline(), "Root\n  Ethernet\n  CompanyGroup\n  Favorite\n  Topology\n");
    // The empty call list proves that "No" starts no discovery at all. With empty tables the
    // device and topology counters both begin at 1.
    EXPECT_EQ(w.discover->Calls, std::vector<std::string>{});
    EXPECT_FALSE(w.form->FirstRunDiscovery);
    EXPECT_EQ(w.form->NextDeviceID, 1);
    EXPECT_EQ(w.form->NextTopologyID, 1);
    EXPECT_EQ(w.form->CurrentTreeNode, w.node("Root"));
    EXPECT_FALSE(w.form->FirstActivation);
    EXPECT_EQ(w.form->caption(), "Orvanto 5.1");
    // The traps page, its log switched off in both menus, and the two mail timers running.
    EXPECT_EQ(w.form->PageControl1->tabText(0), "Messages");
    EXPECT_EQ(w.form->PageControl1->tabText(1), "Traps");
    ASSERT_EQ(w.form->TrapListView->columnCount(), 3);
    EXPECT_EQ(w.form->TrapListView->columnCaption(1), "Receive From");
    EXPECT_EQ(w.form->TrapListView->columnWidth(0), 150);
    EXPECT_TRUE(w.item("LogOff1")->isChecked());
    EXPECT_TRUE(w.item("LogOff2")->isChecked());
    EXPECT_TRUE(w.form->TrapMail->IntervalTimerRunning());
    // 3600000 ms is one hour, the interval that applies while the installation sets none of its
    // own.
    EXPECT_EQ(w.form->TrapMail->IntervalMs(), 3600000u);
    EXPECT_TRUE(w.form->TrapMail->ScheduleTimerRunning());
    EXPECT_EQ(w.form->StatusBar1->panelCount(), 2);
}

// Escape leaves the question as "No" does.
TEST(MainWindowStartup, EmptyDatabaseAnsweredEscapeAsNo)
{
    Installation inst;
    Window w(inst, "Escape");
    EXPECT_EQ(w.outline(), "Root\n  Ethernet\n  CompanyGroup\n  Favorite\n  Topology\n");
    EXPECT_EQ(w.discover->Calls, std::vector<std::string>{});
    EXPECT_FALSE(w.form->FirstRunDiscovery);
}

TEST(MainWindowStartup, EmptyDatabaseAnsweredYesRunsTheFirstDiscoveryOnce)
{
    // The whole call list is compared, so a second discovery or a wait in the wrong place would
    // fail as well. The recording engine finds no device here, which is why the next device ID is
    // still 1.
    Installation inst;
    Window w(inst, "Yes");
    EXPECT_TRUE(w.form->FirstRunDiscovery);
    EXPECT_EQ(w.discover->Calls, (std::vector<std::string>{"RunFirstDiscovery", "WaitForDiscovery"}));
    EXPECT_EQ(w.form->NextDeviceID, 1);
}

TEST(MainWindowStartup, FixtureShowsDomainsAndDevicesWithCompaniesSorted)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    // "edge" is expected three times: in its subnet, in "Lab" and under its company. "Favorite"
    // has nothing below it, and "Floor map" holds no device.
    EXPECT_EQ(w.outline(), "Root\n"
                           "  Ethernet\n"
                           "    10.0.0.0\n"
                           "      core-switch\n"
                           "      printer\n"
                           "    192.168.5.0\n"
                           "      edge\n"
                           "    Lab\n"
                           "      edge\n"
                           "  CompanyGroup\n"
                           "    Alpha\n"
                           "      printer\n"
                           "      edge\n"
                           "    Zeta\n"
                           "      core-switch\n"
                           "  Favorite\n"
                           "  Topology\n"
                           "    Floor map\n");
    // Both counters go on from the highest ID in use: topology 7 gives 8, device 3 gives 4.
    EXPECT_EQ(w.form->NextTopologyID, 8);
    EXPECT_EQ(w.form->NextDeviceID, 4);
    EXPECT_TRUE(w.node("Root")->expanded());
    EXPECT_TRUE(w.tree()->selected() == w.node("Root"));
    // Only the MIB browser's registration enables the MIB tools.
    EXPECT_FALSE(w.item("MIBTool1")->isEnabled());
}

TEST(MainWindowStartup, ErrorWhileBuildingTheTreeGoesToTheMessagePane)
{
    Installation inst;
    inst.fixture();
    // Dropped before the window exists, so that the first activation meets the error. The Window
    // constructor also checks that no message box came up, so the pane is the only place the error
    // may go.
    inst.db.dropTable("DeviceMapRelationTab");
    Window w(inst);
    EXPECT_FALSE(w.form->FirstActivation);
    ASSERT_GE(w.form->msgList->count(), 1);
    EXPECT_NE(w.form->msgList->item(0)->text().toStdString().find("DeviceMapRelationTab"), std::string::npos)
        << w.form->msgList->item(0)->text().toStdString();
}

// A message naming a kept file (its path, then what became of it) reads whole in the message pane
// of the window as it opens: it wraps within the pane, never running past its right edge.
TEST(MainWindowStartup, AMessageNamingAKeptFileStaysWithinTheMessagePane)
{
    Installation inst;
    inst.fixture();
    // Unsent trap mail is kept in a folder named after the user's numeric ID. It has to be filled
    // before the window opens, because start-up is when kept files are looked at.
    const std::string spool = inst.root.file("var/spool/trapmail/" + std::to_string(::getuid()));
    plat::makeDirs(spool);
    ::chmod(spool.c_str(), 0700);
    const std::string notes = inst.root.file("notes.txt");
    std::ofstream(notes) << "notes\n";
    // A long name: a kept name may hold any digits and dashes after "TrapMailUnsent-".
    std::string name = "TrapMailUnsent-";
    // Twelve times eight characters, with the prefix of 15 and the ending of 5, gives a name of
    // 116 characters: long enough to need wrapping, yet below the usual limit of 255 for a file
    // name.
    for (int i = 0; i < 12; ++i)
        name += "4194304-";
    name += "1.txt";
    // A symbolic link in place of a regular file makes start-up report this name in the pane,
    // which is the message the test needs.
    ASSERT_EQ(::symlink(notes.c_str(), (spool + "/" + name).c_str()), 0);
    Window w(inst);
    QListWidget& pane = *w.form->msgList;
    const auto found = pane.findItems(QString::fromStdString(name), Qt::MatchContains);
    ASSERT_EQ(found.size(), 1);
    // Lets the pane finish its layout; the row's rectangle is measured only after that.
    plat::testing::processEvents(50);
    const QRect shown = pane.visualItemRect(found[0]);
    const int width = pane.viewport()->width();
    // Shows first that the text would not fit on one line. Without this the two checks below could
    // pass on a message that never needed to wrap.
    EXPECT_GT(pane.fontMetrics().horizontalAdvance(found[0]->text()), width) << "longer than the pane is wide";
    EXPECT_LE(shown.right(), width) << found[0]->text().toStdString();
    EXPECT_GE(shown.height(), 2 * pane.fontMetrics().lineSpacing()) << "wrapped";
    // Saves a picture of the window to the named path when the variable is set, for looking at the
    // result by eye.
    if (const char* grab = std::getenv("ORV_TEST_GRAB"))
        w.form->grab().save(grab);
}

TEST(MainWindowStartup, RowWithAnUnreadableValueIsNamedInTheMessagePaneAndTheRestLoads)
{
    Installation inst;
    inst.fixture();
    // Puts text where a number belongs, in one row only, so that the load has one row to leave out
    // and two to keep.
    inst.db.execute("update GeneralInfoTab set IP='not-an-ip' where DeviceID=3");
    Window w(inst);
    std::vector<std::string> messages;
    for (int i = 0; i < w.form->msgList->count(); ++i)
        messages.push_back(w.form->msgList->item(i)->text().toStdString());
    // The pane's whole content is compared, so the bad row must be named once and nothing else may
    // be reported.
    EXPECT_EQ(messages, std::vector<std::string>{"GeneralInfoTab: the row with DeviceID 3 is left out: column IP: "
                                                 "'not-an-ip' is not a valid floating point value"});
    const std::string shown = w.outline();
    EXPECT_NE(shown.find("core-switch"), std::string::npos) << shown;
    EXPECT_NE(shown.find("printer"), std::string::npos) << shown;
    // "edge" must be gone from its subnet, from "Lab" and from "Alpha" alike, although the
    // relation rows that point to it are still in the database.
    EXPECT_EQ(shown.find("edge"), std::string::npos) << shown;
}

TEST(MainWindowStartup, FolderInPlaceOfTheDatabaseIsReportedAsAFolder)
{
    Installation inst;
    // The handle is closed before the file goes, and a folder then takes over the exact path the
    // program will try to open.
    inst.db.close();
    std::remove(inst.dbPath.c_str());
    plat::makeDirs(inst.dbPath);
    // The program runs as a process of its own and inherits this environment, so it needs no
    // display. It also inherits the private installation's settings.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto result = orvtest::run({ORVANTO51_PATH}, std::chrono::seconds(180));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(inst.dbPath + ": it is a folder, not a database file"), std::string::npos) << result.err;
}

TEST(MainWindowStartup, MissingDatabaseFileEndsWithItsErrorAndNonZero)
{
    Installation inst;
    inst.db.close();
    std::remove(inst.dbPath.c_str());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto result = orvtest::run({ORVANTO51_PATH}, std::chrono::seconds(180));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("NodeInfoDB.mdb"), std::string::npos) << result.err;
    // The failed start must not have created an empty database in place of the missing one.
    EXPECT_FALSE(plat::fileExists(inst.dbPath));
}

// A first run ended during its discovery, by a signal or a kill, after a seeded number of found
// devices: the next start asks "Create a New Database" again, whatever the run left (the fixed
// domains the start-up still built, or found devices without maps). "Yes" starts the first run over
// on an empty network; once that run has ended of itself, the start after it asks nothing.
TEST(MainWindowStartup, AFirstRunEndedDuringItsDiscoveryIsOfferedAgain)
{
    // A fixed seed gives the same device counts on each run, so a failure can be repeated.
    std::mt19937 random(112);
    for (const char* ending : {"signal", "kill", "signal", "kill"}) {
        // A kill before anything was written leaves the tables empty, which was always asked.
        const bool kill = std::string(ending) == "kill";
        const int found = std::uniform_int_distribution<int>(kill ? 1 : 0, 3)(random);
        SCOPED_TRACE(std::string(ending) + " after " + std::to_string(found) + " devices");
        Installation inst;
        // The variables are set through env for the child alone. This process never sees them, so
        // the helper test stays idle when it runs in the ordinary way.
        const auto child = orvtest::run({"env", std::string("ORV_FIRST_RUN_END=") + ending,
                                         "ORV_FIRST_RUN_FOUND=" + std::to_string(found), SelfExe(),
                                         "--gtest_filter=MainWindowStartupHelper.FirstRunEndedDuringItsDiscovery"},
                                        std::chrono::seconds(120));
        // A signalled child must still end in order with status 0. A killed one cannot report
        // success, so the line it prints just before the kill shows that it got as far as the
        // discovery.
        if (!kill)
            ASSERT_EQ(child.exitCode, 0) << child.out << child.err;
        else
            ASSERT_NE(child.out.find("killed now"), std::string::npos) << child.out << child.err;
        // Opens a new query on each call, so the counts show what the child or the window has
        // written in the meantime.
        auto rows = [&](const char* table) {
            plat::db::Query q(inst.db);
            q.setSql(std::string("select count(*) as N from ") + table);
            q.open();
            return q.fieldByName("N").asLargeInt();
        };
        // What today's question misses: a table the run wrote.
        EXPECT_GT(rows("GeneralInfoTab") + rows("MapTab"), 0);
        {
            // The block destroys this window before the next start, just as one run of the program
            // ends before another begins.
            Window w(inst, "Yes");
            EXPECT_EQ(w.discover->Calls, (std::vector<std::string>{"RunFirstDiscovery", "WaitForDiscovery"}));
            EXPECT_EQ(w.outline(), "Root\n  Ethernet\n  CompanyGroup\n  Favorite\n  Topology\n");
            // The devices that the ended run had found must be gone: "Yes" starts on an empty
            // network.
            EXPECT_EQ(rows("GeneralInfoTab"), 0);
        }
        // No answer is given here, so being asked once more would fail in the Window constructor.
        Window again(inst);
        EXPECT_EQ(again.discover->Calls, std::vector<std::string>{});
    }
}

// The child of the test above: a new installation's first start, answered Yes, whose first
// discovery finds ORV_FIRST_RUN_FOUND devices and is then ended as ORV_FIRST_RUN_END says: by
// SIGTERM, which the program takes in and ends on, or by SIGKILL.
TEST(MainWindowStartupHelper, FirstRunEndedDuringItsDiscovery)
{
    // Without the variable this is an ordinary run of the whole suite, and the test passes without
    // doing anything.
    const char* ending = std::getenv("ORV_FIRST_RUN_END");
    if (!ending)
        return;
    plat::testing::ensureApplication();
    // Must come before the signal is raised: by default SIGTERM would end the process on the spot,
    // and neither the checks nor the orderly end below would happen.
    plat::handleSessionEnd();
    // Opens the parent's database, found through the ORV_ROOT that the child inherits, so that the
    // parent can look at what is left in it.
    plat::db::Database db = OpenNetworkDatabase(std::string(std::getenv("ORV_ROOT")) + "/db/NodeInfoDB.mdb");
    const int found = std::atoi(std::getenv("ORV_FIRST_RUN_FOUND"));
    ScriptedResponder r;
    r.onModal([](QWidget& w) { plat::testing::clickButton(w, "Yes"); }, "CreateNewDatabaseForm");
    r.onModal([](QWidget&) {}, "FindWaitingForm");
    const bool kill = std::string(ending) == "kill";
    auto parts = netmgrtest::TestParts([&](netmgrtest::RecordingDiscover* engine) {
        // Runs inside the first discovery. It captures the surrounding locals by reference, which
        // holds because the form and its engine are used only within this test.
        engine->DuringFirstDiscovery = [&] {
            for (int n = 1; n <= found; ++n)
                db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) "
                           "values (:Id, :Ip, 0, 1, :A, '1.3.6.1.4.1.32473.1')",
                           {{"Id", n}, {"Ip", 167772160 + n}, {"A", "found-" + std::to_string(n)}});
            if (kill) {
                std::printf("killed now\n");
                // SIGKILL leaves no chance to flush buffers, so the line the parent looks for must
                // be out before the signal is raised.
                std::fflush(stdout);
            }
            std::raise(kill ? SIGKILL : SIGTERM);
        };
    });
    TmainForm form(db, std::move(parts));
    form.showForm();
    form.FormActivate();
    // Gives the event loop a turn, so that the signal taken in during the discovery is acted on
    // before the check.
    plat::testing::processEvents(50);
    EXPECT_TRUE(plat::sessionEnding());
    form.OnClose = nullptr;
}

// ---- menu state ---------------------------------------------------------------------------------

TEST(MainWindowMenus, TheFormAppliesTheRulesForATreeClick)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    // Opens the list pane, which start-up leaves out, so that the menu rules are applied with both
    // panes present.
    w.form->SetListStyle(plat::vsReport);
    // Every item the rules may set is an item of the window.
    const std::vector<std::string> names = w.form->ItemNames();
    for (const std::string& name : ui::MenuItemNames())
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // (Root first would be no click: it is selected already.)
    for (const char* column : {"Ethernet", "Root", "10.0.0.0", "CompanyGroup", "Zeta", "Favorite", "Lab", "Topology",
                               "Floor map", "core-switch", "printer"}) {
        // The order matters twice: "Root" comes second so that clicking it changes the selection,
        // and "printer" comes last because the checks after the loop are about it.
        netmgrtest::ClickTreeNode(*w.form, w.node(column));
        ASSERT_EQ(w.form->Selection().CurrentNode, w.record(column)) << column;
        // The expected state comes from the same rule function the window uses. This test
        // therefore checks that the form applies the rules to its actions, not that the rules
        // themselves are right.
        const ui::MenuState state = ui::ComputeMenuState(w.form->MenuFactsFor(w.record(column), false));
        // Shown and Enabled are optional: a rule that leaves one unset says nothing about it, so
        // it is not compared. An unset Shown counts as shown when deciding whether to compare the
        // enabled state.
        for (const auto& [name, item] : state) {
            if (item.Shown)
                EXPECT_EQ(w.item(name.c_str())->isVisible(), *item.Shown) << name << " on " << column;
            // (A hidden action reads as disabled.)
            if (item.Enabled && item.Shown.value_or(true))
                EXPECT_EQ(w.item(name.c_str())->isEnabled(), *item.Enabled) << name << " on " << column;
        }
    }
    EXPECT_TRUE(w.item("EditDevice1")->isEnabled()) << "the last click was on a device";
    EXPECT_FALSE(w.item("Excute1")->isEnabled()) << "... that is not an SNMP device";
    // An item the window does not have is a programming error, not a silent no-op.
    EXPECT_THROW(w.form->ApplyMenuState({{"NoSuchItem", {true, true}}}), std::logic_error);
}

TEST(MainWindowMenus, SeveralListItemsHideTheSingleDeviceItems)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    w.tree()->setSelected(w.node("10.0.0.0"));
    w.form->SetListStyle(plat::vsReport);
    plat::ListView* list = w.form->ListViewForm->List();
    // The list shows what the selected tree node holds: the two devices of 10.0.0.0.
    ASSERT_EQ(list->items().count(), 2);
    auto* device = static_cast<CNode*>(list->items().item(0)->data());
    list->items().item(0)->setSelected(true);
    // Makes the list the active pane, so that the menu rules count the items selected there.
    w.form->SetActivePane(ListPaneCode);
    w.form->UpdateMenus(device, false);
    // One selected item is the control case: the same action must be visible now and hidden as
    // soon as the second item is selected.
    EXPECT_TRUE(w.item("Excute1")->isVisible());
    list->items().item(1)->setSelected(true);
    w.form->UpdateMenus(device, false);
    for (const char* hidden : {"Excute1", "MIBsTool1", "NodeInfo1", "BasicInformation1", "AddModify1"})
        EXPECT_FALSE(w.item(hidden)->isVisible()) << hidden;
    EXPECT_FALSE(w.item("Modify1")->isEnabled());
    // The same with the flag set (a click in the list pane).
    w.form->UpdateMenus(device, true);
    EXPECT_FALSE(w.item("AddModify1")->isVisible());
    EXPECT_FALSE(w.item("EditDevice1")->isEnabled());
}

TEST(MainWindowMenus, ClipboardOfADomainDisablesPasteOnTopology)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    // A device and a domain together: "Lab" alone is enough to rule out pasting onto "Topology".
    // Paste1 and Paste2 are separate actions and must agree.
    w.form->ClipboardNodes = {w.record("core-switch"), w.record("Lab")};
    w.tree()->setSelected(w.node("Topology"));
    EXPECT_FALSE(w.item("Paste1")->isEnabled());
    EXPECT_FALSE(w.item("Paste2")->isEnabled());
    // With the flag set and neither a selection nor a node, only the reset steps run.
    w.tree()->setSelected(nullptr);
    w.form->UpdateMenus(nullptr, true);
    // The clipboard still holds "Lab", so paste is enabled again by the reset steps and not by a
    // change of the clipboard.
    EXPECT_TRUE(w.item("Paste1")->isEnabled());
}

TEST(MainWindowMenus, UpOnRootDoesNothingAndUpOntoRootDisablesIt)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    // "Root" is selected after start-up and has no parent, so the selection must stay where it is.
    w.form->UpToolButtonClick();
    EXPECT_EQ(w.tree()->selected(), w.node("Root"));
    w.tree()->setSelected(w.node("10.0.0.0"));
    w.form->UpToolButtonClick();
    EXPECT_EQ(w.tree()->selected(), w.node("Ethernet"));
    EXPECT_EQ(w.form->CurrentTreeNode, w.node("Ethernet"));
    EXPECT_TRUE(w.item("UpToolButton")->isEnabled());
    w.form->UpToolButtonClick();
    EXPECT_EQ(w.tree()->selected(), w.node("Root"));
    EXPECT_EQ(w.form->Selection().CurrentNode, w.record("Root"));
    EXPECT_FALSE(w.item("UpToolButton")->isEnabled());
}

// ---- close -----------------------------------------------------------------------------------------

TEST(MainWindowClose, UnsavedChangesAskToSaveAndExitNoKeepsRunning)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    // The exit question and the save question use the same dialog class, so its label is the way
    // to tell which one was asked.
    auto label = [](QWidget& box) { return box.findChild<QLabel*>("Label1")->text().toStdString(); };
    {
        // "Exit" answered "No": the window stays; the title-bar close never asks "Exit".
        ScriptedResponder r;
        std::string asked;
        r.onModal(
            [&](QWidget& box) {
                asked = label(box);
                plat::testing::clickButton(box, "No");
            },
            "MsgYesNOForm");
        w.item("Close1")->trigger();
        EXPECT_EQ(asked, "Exit Orvanto 5.1");
        EXPECT_TRUE(w.form->isVisible());
        EXPECT_FALSE(w.form->ExitConfirmed);
        // Nothing has changed, so this close asks nothing. The one scripted answer was used up by
        // "Exit", and a further question would be listed as unexpected.
        EXPECT_TRUE(w.form->closeForm());
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
        // The form object outlives its close and is shown again, so the next block starts from an
        // open window.
        w.form->showForm();
    }
    {
        // A changed node asks "Save to databse"; "No" closes without saving.
        w.record("printer")->MarkChanged();
        ScriptedResponder r;
        std::string asked;
        r.onModal(
            [&](QWidget& box) {
                asked = label(box);
                plat::testing::clickButton(box, "No");
            },
            "MsgYesNOForm");
        EXPECT_TRUE(w.form->closeForm());
        EXPECT_EQ(asked, "Save to databse");
        // "No" drops the question, not the change: the node must still count as changed.
        EXPECT_EQ(w.record("printer")->GetChangeState(), NodeChanged);
        // Reset by hand, so that the question in the next block can come from the deleted node
        // alone.
        w.record("printer")->SetChangeState(NodeSaved);
        w.form->showForm();
    }
    {
        // A deleted node alone asks too; "Yes" saves and reports it only then.
        auto gone = std::make_unique<CNode>(*w.record("edge"));
        MoveToDeleted(std::move(gone), w.form->DeletedNodes);
        ScriptedResponder r;
        std::string asked;
        r.onModal(
            [&](QWidget& box) {
                asked = label(box);
                plat::testing::clickButton(box, "Yes");
            },
            "MsgYesNOForm");
        r.onModal([](QWidget&) {}, "SaveToDBForm"); // the pass runs and closes the dialog itself
        std::string done;
        r.onModal(
            [&](QWidget& box) {
                done = label(box);
                plat::testing::clickButton(box, "Yes");
            },
            "MessageForm");
        EXPECT_TRUE(w.form->closeForm());
        EXPECT_EQ(done, "Save Complete");
        EXPECT_EQ(asked, "Save to databse");
        // A successful save empties the list, so the same deletion would not be asked about at the
        // next close.
        EXPECT_TRUE(w.form->DeletedNodes.empty());
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
        // Nothing pending means that the question, the progress dialog and the final message each
        // came up.
        EXPECT_EQ(r.pending(), 0);
    }
}

TEST(MainWindowClose, FailedSaveKeepsTheWindowOpen)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    w.record("printer")->MarkChanged();
    // Takes the table away behind the window's back, so that the save confirmed with "Yes" must
    // fail.
    w.form->NodeDatabase.execute("drop table GeneralInfoTab");
    ScriptedResponder r;
    r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MsgYesNOForm");
    r.answerMessage(plat::mrOk);
    // The close is refused after a failed save. The single message is then the error and not the
    // completion text, and the node stays changed so that a later save can still write it.
    EXPECT_FALSE(w.form->closeForm());
    ASSERT_EQ(r.messageTexts().size(), 1u);
    EXPECT_EQ(r.messageTexts()[0].find("Save Complete"), std::string::npos);
    EXPECT_EQ(w.record("printer")->GetChangeState(), NodeChanged);
}

// ---- panes and colours -------------------------------------------------------------------------

TEST(MainWindowPanes, HidingMessagesDisablesBothPrintItems)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    // One action toggles the pane. Hiding it must also clear the check mark and switch off
    // printing of both messages and traps.
    w.item("MessagesTrapView1")->trigger();
    EXPECT_TRUE(w.form->PageControl1->isHidden());
    EXPECT_FALSE(w.item("MessagesTrapView1")->isChecked());
    EXPECT_FALSE(w.item("Messages3")->isEnabled());
    EXPECT_FALSE(w.item("TrapMessage1")->isEnabled());
    w.item("MessagesTrapView1")->trigger();
    EXPECT_FALSE(w.form->PageControl1->isHidden());
    EXPECT_FALSE(w.item("Messages3")->isEnabled()) << "enabled again by the next selection only";
    w.tree()->setSelected(w.node("Ethernet"));
    EXPECT_TRUE(w.item("Messages3")->isEnabled());
    // The tree pane toggles twice back to where it was; the check mark follows.
    for (bool shown : {false, true}) {
        w.item("TreeView1")->trigger();
        EXPECT_EQ(w.form->TreeViewPanel->isVisible(), shown);
        EXPECT_EQ(w.item("TreeView1")->isChecked(), shown);
    }
}

TEST(MainWindowPanes, ReportWithoutListPaneCreatesFillsAndChecksBoth)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    w.tree()->setSelected(w.node("CompanyGroup"));
    // Start-up makes no list pane. Choosing a list style creates it, which the next steps rely on.
    ASSERT_EQ(w.form->ListViewForm, nullptr);
    w.item("Report1")->trigger();
    ASSERT_NE(w.form->ListViewForm, nullptr);
    EXPECT_EQ(w.form->ListViewForm->objectName(), "ListViewForm");
    plat::ListView* list = w.form->ListViewForm->List();
    // The new pane must be filled at once from the selected node: the two companies, in sorted
    // order.
    ASSERT_EQ(list->items().count(), 2);
    EXPECT_EQ(list->items().item(0)->caption(), "Alpha");
    EXPECT_EQ(list->viewStyle(), plat::vsReport);
    EXPECT_TRUE(w.form->ListViewForm->mdiSubWindow()->isMaximized());
    // The list styles have actions in two menus, and both must show the same choice. The old
    // style's marks have to go in both.
    for (const char* checked : {"Report1", "Report2"})
        EXPECT_TRUE(w.item(checked)->isChecked()) << checked;
    for (const char* unchecked : {"Icon1", "Icon2", "List1", "SmallIcon2"})
        EXPECT_FALSE(w.item(unchecked)->isChecked()) << unchecked;
}

TEST(MainWindowPanes, ListColourChangeWritesFourLines)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    ScriptedResponder r;
    r.answerColor(plat::clRed);
    w.item("TreeViewColor1")->trigger();
    // One colour to a line, written as a number: the tree comes first, and clRed is 255. While no
    // list colour is known the file has three lines.
    EXPECT_EQ(ReadAll(inst.resources + "ViewColor.ini"), "255\n-2147483643\n-2147483643\n");
    r.answerColor(std::nullopt);
    w.item("MessagesColor1")->trigger(); // cancelled: nothing written
    EXPECT_EQ(ReadAll(inst.resources + "ViewColor.ini"), "255\n-2147483643\n-2147483643\n");
    r.answerColor(plat::clLime);
    // Picking a list colour creates the list pane and adds the fourth line: clLime is 65280. The
    // first three lines keep what they had.
    w.item("ListViewColor1")->trigger();
    ASSERT_NE(w.form->ListViewForm, nullptr);
    EXPECT_EQ(ReadAll(inst.resources + "ViewColor.ini"), "255\n-2147483643\n-2147483643\n65280\n");
    EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
}

TEST(MainWindowPanes, ListColourSurvivesAColourChangeOfAnotherPane)
{
    Installation inst;
    inst.fixture();
    // Four distinct values, so that a line lost, moved or replaced by a default shows up in the
    // comparisons below.
    inst.root.write("conf/Resources/ViewColor.ini", "1\n2\n3\n65280\n");
    Window w(inst);
    EXPECT_EQ(w.form->PaneColor(TmainForm::PaneColorTarget::List), plat::TColor(65280));
    ScriptedResponder r;
    r.answerColor(plat::clRed);
    w.item("TreeViewColor1")->trigger();
    // The list colour has to be carried over from the file, since there is no pane yet that it
    // could be read back from.
    EXPECT_EQ(ReadAll(inst.resources + "ViewColor.ini"), "255\n2\n3\n65280\n") << "without a list pane";
    w.form->SetListStyle(plat::vsReport);
    ASSERT_NE(w.form->ListViewForm, nullptr);
    r.answerColor(plat::clBlue);
    w.item("MessagesColor1")->trigger();
    // The messages colour is the second line, and clBlue is 16711680. With the pane open the
    // fourth line must still come out as 65280.
    EXPECT_EQ(ReadAll(inst.resources + "ViewColor.ini"), "255\n16711680\n3\n65280\n") << "with the list pane open";
    EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
}

TEST(MainWindowPanes, PrintTreeViewIsOffWhileTheTreePaneIsHidden)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    w.tree()->setSelected(w.node("Ethernet"));
    EXPECT_TRUE(w.item("TreeView2")->isEnabled());
    w.item("TreeView1")->trigger();
    ASSERT_FALSE(w.form->TreeViewPanel->isVisible());
    // Hiding the pane does not by itself work out the menu state again, so UpdateMenus is called
    // as a new selection would do.
    w.form->UpdateMenus(w.record("Ethernet"), false);
    EXPECT_FALSE(w.item("TreeView2")->isEnabled());
    w.item("TreeView1")->trigger();
    w.form->UpdateMenus(w.record("Ethernet"), false);
    EXPECT_TRUE(w.item("TreeView2")->isEnabled());
}

TEST(MainWindowPanes, WindowMenuListsTheOpenWindows)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    QMenu* window = w.item("Window1")->menu();
    ASSERT_NE(window, nullptr);
    // Entries for open windows carry no object name, unlike the menu's fixed items. The filter
    // depends on that difference.
    auto entries = [&] {
        std::vector<QAction*> out;
        for (QAction* a : window->actions())
            if (!a->isSeparator() && a->objectName().isEmpty())
                out.push_back(a);
        return out;
    };
    // The list is built when the menu is about to open, so emitting the signal stands for opening
    // it. Nothing is open yet, so nothing is listed.
    Q_EMIT window->aboutToShow();
    EXPECT_TRUE(entries().empty());

    w.tree()->setSelected(w.node("CompanyGroup"));
    w.form->SetListStyle(plat::vsReport);
    ASSERT_NE(w.form->ListViewForm, nullptr);
    auto* other = new plat::Form(nullptr);
    other->setObjectName("TopologyForm");
    other->setCaption("Floor map");
    other->setMdiParent(w.form->MdiArea);
    other->showForm();
    plat::testing::processEvents(20);
    Q_EMIT window->aboutToShow();
    Q_EMIT window->aboutToShow(); // listed afresh, not twice
    std::vector<QAction*> listed = entries();
    ASSERT_EQ(listed.size(), 2u);
    // Entries are numbered in the order the windows were opened, and the ampersand makes the
    // number the access key.
    EXPECT_EQ(listed[0]->text().toStdString(), "&1 " + w.form->ListViewForm->caption());
    EXPECT_EQ(listed[1]->text().toStdString(), "&2 Floor map");
    // The window shown last is the active one, and it alone carries the check mark.
    EXPECT_TRUE(listed[1]->isChecked());
    EXPECT_FALSE(listed[0]->isChecked());
    listed[0]->trigger();
    plat::testing::processEvents(20);
    EXPECT_EQ(plat::activeMdiChild(w.form->MdiArea), w.form->ListViewForm);
    other->closeForm();
}

// "Tile Horizontally" lays the windows in rows, each as wide as the area; "Tile Vertically" in
// columns, each as high as the area; a minimised window takes its place again first.
TEST(MainWindowPanes, TilingLaysTheWindowsInRowsOrInColumns)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    w.form->resize(1000, 700);
    std::vector<plat::Form*> children;
    for (const char* caption : {"One", "Two", "Three"}) {
        auto* child = new plat::Form(nullptr);
        child->setCaption(caption);
        child->setMdiParent(w.form->MdiArea);
        child->showForm();
        children.push_back(child);
    }
    // One window starts minimised, to check that tiling restores it and does not leave a gap for
    // it.
    children[1]->mdiSubWindow()->showMinimized();
    plat::testing::processEvents(20);
    const QSize area = w.form->MdiArea->viewport()->size();
    struct Case {
        const char* item;
        bool rows;
    };
    // Collects position and size of each window from both arrangements, for the comparison after
    // the loop.
    std::set<std::tuple<int, int, int, int>> layouts;
    for (const Case& c : {Case{"TileHorizontally1", true}, Case{"TileVertically1", false}}) {
        SCOPED_TRACE(c.item);
        w.item(c.item)->trigger();
        plat::testing::processEvents(20);
        // Along the stacking direction each window needs a start of its own, and the sizes must
        // add up to the whole area. Together with the full extent across, this rules out gaps and
        // windows lying on top of each other.
        std::set<int> starts;
        int covered = 0;
        for (plat::Form* child : children) {
            const QRect g = child->mdiSubWindow()->geometry();
            EXPECT_FALSE(child->mdiSubWindow()->isMinimized());
            EXPECT_EQ(c.rows ? g.x() : g.y(), 0);
            EXPECT_EQ(c.rows ? g.width() : g.height(), c.rows ? area.width() : area.height());
            starts.insert(c.rows ? g.y() : g.x());
            covered += c.rows ? g.height() : g.width();
            layouts.insert({g.x(), g.y(), g.width(), g.height()});
        }
        EXPECT_EQ(starts.size(), children.size());
        EXPECT_EQ(covered, c.rows ? area.height() : area.width());
        // Minimised again, so that the second arrangement has to restore it too.
        children[1]->mdiSubWindow()->showMinimized();
    }
    // Two arrangements of three windows must give six different rectangles. A smaller number would
    // mean that some window has the same place in rows and in columns.
    EXPECT_EQ(layouts.size(), 2 * children.size());
    for (plat::Form* child : children)
        child->closeForm();
}

// The trap list's messages take the pane's width beside the time and the sender, not a fixed 400.
TEST(MainWindowPanes, TrapMessagesColumnFillsThePane)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    w.form->resize(1600, 800);
    // The traps page is not in front after start-up. It has to be shown before its columns take
    // their final widths.
    w.form->PageControl1->setCurrentWidget(w.form->TrapListView);
    plat::testing::processEvents(20);
    QHeaderView* header = w.form->TrapListView->reportView()->header();
    ASSERT_EQ(header->count(), 3);
    EXPECT_GT(header->sectionSize(2), 400);
    // The three columns together fill the view exactly: no empty strip on the right and no need to
    // scroll sideways.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), header->viewport()->width());
}

TEST(MainWindowPanes, ViewColorFileProblemsGiveTheirMessages)
{
    struct Case {
        const char* content; // nullptr: no file
        const char* message;
        plat::TColor tree, messages;
    };
    // In the second case "abc" stops the reading: the tree keeps the 255 read before it, and the
    // messages pane stays at the default. In the last case 4294967295 does not fit a signed 32-bit
    // colour and wraps to -1, while 16711680 is 0xFF0000.
    const Case cases[] = {
        {nullptr, "Can not find file ", plat::clWindow, plat::clWindow},
        {"255\nabc\n7\n", "ViewColor.ini eroor can not initial Orvanto background", 255, plat::clWindow},
        {"255\n", nullptr, 255, plat::clWindow}, // fewer lines colour what they can, silently
        {"4294967295\n16711680\n0\n", nullptr, -1, 0xFF0000},
    };
    for (const Case& c : cases) {
        Installation inst;
        // Removed first, so that the case without content starts with no file whatever the
        // installation has put there.
        std::remove((inst.resources + "ViewColor.ini").c_str());
        if (c.content)
            inst.root.write("conf/Resources/ViewColor.ini", c.content);
        plat::testing::ensureApplication();
        ScriptedResponder r;
        r.onModal([](QWidget& w) { plat::testing::clickButton(w, "No"); }, "CreateNewDatabaseForm");
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        // The form is built by hand because the Window helper fails on a message box, and two of
        // these cases expect one.
        TmainForm form(inst.db, netmgrtest::TestParts());
        form.OnClose = nullptr;
        form.showForm();
        form.FormActivate();
        auto texts = r.messageTexts();
        if (c.message) {
            ASSERT_EQ(texts.size(), 1u) << (c.content ? c.content : "missing");
            // Searching backwards from position 0 can match only at the start, so this compares
            // the beginning of the message.
            EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
        } else {
            EXPECT_EQ(texts, std::vector<std::string>{});
        }
        if (!c.content)
            EXPECT_EQ(texts[0],
                      "Can not find file " + inst.resources + "ViewColor.ini to initial Orvanto background color");
        EXPECT_EQ(form.PaneColor(TmainForm::PaneColorTarget::Tree), c.tree);
        EXPECT_EQ(form.PaneColor(TmainForm::PaneColorTarget::Messages), c.messages);
    }
}

TEST(MainWindowPanes, ViewLogHandsTheLogPathToTheEditorAsOneArgument)
{
    Installation inst;
    inst.fixture();
    // Stands in for the text editor and writes down the arguments it is started with.
    orvtest::writeArgumentRecorder(inst.root.file("bin/recording-editor"));
    // %1 in the command is where the program puts the log's path. The comparison below demands
    // exactly one argument, so a path that was split or repeated would fail.
    SetPath("\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", inst.root.file("bin/recording-editor") + " %1", "TextEditor");
    Window w(inst);
    w.item("ViewLog3")->trigger();
    EXPECT_EQ(orvtest::recordedArguments(inst.root.file("bin/recording-editor"), std::chrono::seconds(60)),
              std::vector<std::string>{inst.root.path() + "/var/log/message.log"});
    // The message log switch goes to the discovery engine and moves the check mark.
    w.item("LogOn3")->trigger();
    EXPECT_TRUE(w.item("LogOn3")->isChecked());
    EXPECT_FALSE(w.item("LogOff3")->isChecked());
    EXPECT_EQ(w.discover->Calls.back(), "SetMessageLog on");
}

// ---- small dialogs ------------------------------------------------------------------------------

TEST(SmallDialogs, DeleteQuestionOffersTheCheckBoxByWhereTheDeviceIs)
{
    Installation inst;
    inst.fixture();
    // "edge" also sits in a domain below "Favorite".
    inst.map(20, "Mine", 3, 4);
    inst.relation(20, 3);
    Window w(inst);
    struct Case {
        const char* parent;
        int selectionPane;
        bool visible, ticked, fromAll;
    };
    const Case cases[] = {
        {"Mine", TreePaneCode, true, true, false},
        {"192.168.5.0", TreePaneCode, false, false, true},
        {"192.168.5.0", TopologyPaneCode, false, false, false},
    };
    for (const Case& c : cases) {
        plat::TreeNode* parent = w.node(c.parent);
        ASSERT_EQ(parent->count(), 1);
        // The same device has a record of its own in each domain, so the node is taken from below
        // the wanted parent and not looked up by its caption.
        w.form->Selection().CurrentNode = static_cast<CNode*>(parent->item(0)->data());
        w.form->Selection().SelectionPane = c.selectionPane;
        // Starts as true, so a false result must come from the dialog. Below "Favorite" the box is
        // offered already ticked and gives false; in a subnet it is hidden and the answer depends
        // on the pane: true from the tree, false from a topology.
        w.form->DeleteFromAllDomains = true;
        TDeleteDialogForm ask(*w.form);
        // isVisibleTo tells whether the box would be visible if the dialog were shown, so the
        // dialog need not be opened.
        EXPECT_EQ(ask.CheckBox1->isVisibleTo(&ask), c.visible) << c.parent;
        EXPECT_EQ(ask.CheckBox1->isChecked(), c.ticked) << c.parent;
        ask.BitBtn1->click();
        EXPECT_TRUE(w.form->DeleteConfirmed);
        EXPECT_EQ(w.form->DeleteFromAllDomains, c.fromAll) << c.parent;
    }
    TDeleteDialogForm cancelled(*w.form);
    cancelled.BitBtn2->click();
    EXPECT_FALSE(w.form->DeleteConfirmed);
}

TEST(SmallDialogs, YesOfTheQuestionSetsBothAnswersAndBasicInformationMarksInUse)
{
    Installation inst;
    inst.fixture();
    Window w(inst);
    // Both answers are cleared first, so that the values checked afterwards can only come from the
    // "Yes" button.
    w.form->ExitConfirmed = w.form->SaveConfirmed = false;
    bool asked = false;
    {
        TMsgYesNOForm ask(*w.form);
        ask.AskingDialog = [&] { asked = true; };
        ask.BitBtn1->click();
    }
    EXPECT_TRUE(w.form->ExitConfirmed);
    EXPECT_TRUE(w.form->SaveConfirmed);
    EXPECT_TRUE(asked);

    w.form->Selection().CurrentNode = w.record("printer");
    // Creating the dialog is what marks the node as in use, before it is shown. Closing it must
    // give the node free again, as the last check shows.
    auto* info = new TDeviceBasicInformationForm(*w.form);
    ASSERT_EQ(info->ListView1->items().count(), 8);
    EXPECT_EQ(info->ListView1->items().item(0)->caption(), "IP Address");
    EXPECT_EQ(info->ListView1->items().item(0)->subItem(0), "10.0.0.2");
    EXPECT_TRUE(w.form->IsNodeInUse(w.record("printer")->GetDeviceID(), w.record("printer")->GetMapID()));
    info->showForm();
    info->closeForm();
    EXPECT_FALSE(w.form->IsNodeInUse(w.record("printer")->GetDeviceID(), w.record("printer")->GetMapID()));
}

// ---- the program ---------------------------------------------------------------------------------

TEST(Orvanto51Program, SecondStartRaisesTheFirstAndEndsWithZero)
{
    Installation inst;
    inst.fixture();
    // The program is a separate process, so this one gives up its handle on the database first.
    inst.db.close();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Makes the program report its progress as text such as "tree shown" and "raised", which is
    // how the test follows it from outside.
    setenv("ORV_START_REPORT", "1", 1);
    const std::string log = inst.root.file("first.log");
    const std::string png = plat::testing::outputDir() + "/orvanto51-main-window.png";
    // A picture left by an earlier run must not pass for this one's.
    std::remove(png.c_str());
    setenv("ORV_START_PNG", png.c_str(), 1);
    orvtest::Process first({ORVANTO51_PATH}, log);
    // The first process has its copy of the environment by now. With the variable gone, the second
    // start cannot write over the picture.
    unsetenv("ORV_START_PNG");
    ASSERT_TRUE(orvtest::waitFor([&] { return ReadAll(log).find("tree shown") != std::string::npos; },
                                 std::chrono::seconds(180)))
        << ReadAll(log);
    EXPECT_EQ(ReadAll(log).find("message box"), std::string::npos) << ReadAll(log);
    auto second = orvtest::run({ORVANTO51_PATH}, std::chrono::seconds(180));
    EXPECT_EQ(second.exitCode, 0) << second.err << ReadAll(log);
    // It hands over and ends without a window of its own: one shown says "tree shown", and one left
    // up would be ended at the run's limit (status -1), however long a busy machine takes to start it.
    EXPECT_EQ(second.out.find("tree shown"), std::string::npos) << second.out;
    EXPECT_TRUE(
        orvtest::waitFor([&] { return ReadAll(log).find("raised") != std::string::npos; }, std::chrono::seconds(60)));
    // Being raised must not end the first program: it is still there after the second has gone.
    EXPECT_TRUE(first.running());
    QImage shot(QString::fromStdString(png));
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 400);
    unsetenv("ORV_START_REPORT");
}

TEST(Orvanto51Program, DatabaseFolderOfTheWrongKindIsReportedAndTheStartGoesOn)
{
    Installation inst;
    inst.fixture();
    inst.db.close();
    {
        // The block closes the key before the program reads it.
        plat::Registry r;
        ASSERT_TRUE(r.openKey(DatabasePathKey, true));
        // A number where the program expects a folder path as text.
        r.writeInteger("Path", 5);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORV_START_REPORT", "1", 1);
    // Lets the program end by itself after its start, so that run() returns with its output and
    // not at the time limit.
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    auto result = orvtest::run({ORVANTO51_PATH}, std::chrono::seconds(180));
    unsetenv("ORV_START_REPORT");
    unsetenv("ORV_QUIT_AFTER_START");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("tree shown"), std::string::npos) << result.out;
    size_t first = result.err.find("Read Database Path Error");
    ASSERT_NE(first, std::string::npos) << result.err;
    // The same value may be needed more than once during start-up, but the error must be reported
    // a single time.
    EXPECT_EQ(result.err.find("Read Database Path Error", first + 1), std::string::npos);
}

TEST(Orvanto51Program, DamagedSettingsStoreIsNamedOnceWithItsFileAndLine)
{
    Installation inst;
    inst.fixture();
    inst.db.close();
    const std::string store = inst.root.file("etc/registry.reg");
    inst.root.write("etc/registry.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n\"Broken\"=dword:\n");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORV_START_REPORT", "1", 1);
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    auto result = orvtest::run({ORVANTO51_PATH}, std::chrono::seconds(180));
    unsetenv("ORV_START_REPORT");
    unsetenv("ORV_QUIT_AFTER_START");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("tree shown"), std::string::npos) << result.out;
    const std::string problem = store + ": line 2: bad dword value";
    const size_t first = result.err.find(problem);
    ASSERT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(problem, first + 1), std::string::npos) << "named once: " << result.err;
    // The damage is reported as what it is and must not show up a second time as a wrong database
    // path.
    EXPECT_EQ(result.err.find("Read Database Path Error"), std::string::npos) << result.err;
}

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Trap mail for the tests that end the program: every trap makes a line, sent at the interval's
// tick to aiosmtpd on `smtpPort`.
void WriteTrapMailFiles(Installation& inst, int smtpPort)
{
    inst.root.write("conf/Resources/TrapMailList.ini",
                    "[TrapIntervalSeting]\nSet=Inerval\n[OID--All]\nOID=\nIP Address=All\nAlarm Message=watched\n");
    inst.root.write("conf/Resources/Mail.ini",
                    "[Smtp]\nServerName=127.0.0.1\nServerPort=" + std::to_string(smtpPort) +
                        "\n[Email]\nPersonalEmail=nm@example.com\nTrapEmail=ops@example.com\n"
                        "CCEmail=None\n");
}

// The start after the program ended: it shows the one line `kept` holds, and its first send carries
// it once and removes the file.
void ExpectNextStartSendsTheKeptLineOnce(Installation& inst, const std::string& kept, int smtpPort,
                                         const std::function<void(TmainForm&)>& send)
{
    // The server must be listening before the window can send, and it lives until the end of this
    // function so that its messages can be counted.
    orvtest::SmtpServer server(smtpPort);
    // The test closed the database for the program's run, so it is opened again for the window in
    // this process.
    inst.db = OpenNetworkDatabase(inst.dbPath);
    Window w(inst);
    ASSERT_GT(w.form->msgList->count(), 0);
    EXPECT_EQ(w.form->msgList->item(0)->text().toStdString(),
              "Trap mail not sent when the program last ended: 1 line kept for the next send");
    EXPECT_TRUE(plat::fileExists(kept)) << "kept until a send has carried it";
    send(*w.form);
    // New messages go in at the top, so item 0 changes from the start-up notice to the completion
    // message once the send has ended.
    ASSERT_TRUE(plat::testing::processEventsUntil(
        [&] { return w.form->msgList->item(0)->text().startsWith("Send trap mail completed at "); },
        std::chrono::seconds(60)));
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_EQ(Count(server.messages()[0], "watched"), 1u) << server.messages()[0];
    EXPECT_FALSE(plat::fileExists(kept));
}

// A per-user store that cannot be used hides nothing: the installation's values (the machine
// store) still apply, and the program names the folder or file once, in its window, and nothing else.
TEST(Orvanto51Program, UnusablePerUserStoreIsNamedOnceAndTheInstallationsValuesApply)
{
    struct Case {
        const char* name;
        std::function<std::string(Installation&)> spoil; // returns what the box must name
    };
    const std::vector<Case> cases = {
        {"folder open to others",
         [](Installation& inst) {
             ::chmod(inst.root.file("user").c_str(), 0755);
             return "The per-user settings folder " + inst.root.file("user") + " is open to other users";
         }},
        {"damaged store",
         [](Installation& inst) {
             inst.root.write("user/registry.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n\"Broken\"=dword:\n");
             return inst.root.file("user/registry.reg") + ": line 2: bad dword value";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        inst.fixture();
        inst.db.close();
        // What the test wrote to the per-user store is the installation's own here.
        std::string values;
        // The values are copied to the machine store before the per-user store is spoiled. One of
        // the cases overwrites that very file, and the values would then be lost for both stores.
        ASSERT_TRUE(plat::readFile(inst.root.file("user/registry.reg"), values));
        inst.root.write("etc/registry.reg", values);
        const std::string problem = c.spoil(inst);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ORV_START_REPORT", "1", 1);
        setenv("ORV_QUIT_AFTER_START", "1", 1);
        // The program is started with bin as its working directory. Had it lost the configured
        // paths and fallen back to relative names, stray databases would appear there; the checks
        // at the end of the loop look for them.
        auto result = orvtest::run({"env", "-C", inst.root.file("bin"), ORVANTO51_PATH}, std::chrono::seconds(180));
        unsetenv("ORV_START_REPORT");
        unsetenv("ORV_QUIT_AFTER_START");
        ::chmod(inst.root.file("user").c_str(), 0700);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("tree shown"), std::string::npos) << result.out;
        EXPECT_EQ(Count(result.err, "message box answered with its default button: " + problem), 1u) << result.err;
        // Together with the check above: one box in all, and it is the one that names the problem.
        EXPECT_EQ(Count(result.err, "message box"), 1u) << "no other box: " << result.err;
        EXPECT_FALSE(plat::fileExists(inst.root.file("bin/smidb.mdb")));
        EXPECT_FALSE(plat::fileExists(inst.root.file("bin/NodeInfoDB.mdb")));
    }
}

// A network database whose pages are damaged is named with its path and not opened for work: no
// empty tree to go on in, and the file stays as it was.
TEST(Orvanto51Program, DamagedNetworkDatabaseIsNamedAndNotOpened)
{
    Installation inst;
    inst.fixture();
    for (int i = 0; i < 400; ++i)
        inst.device(100 + i, ("10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1)).c_str(), 0, 1,
                    ("device with a long alias to fill pages " + std::to_string(i)).c_str());
    inst.db.close();
    // The header stays intact; pages in the middle of the file are overwritten.
    {
        const auto size = std::filesystem::file_size(inst.dbPath);
        // Makes sure that the middle of the file lies well behind the header. In a file of 65536
        // bytes, for example, the bytes 32768 to 40959 are overwritten.
        ASSERT_GT(size, 16384u);
        // Opened for reading as well as writing, because opening for output alone would cut the
        // file to nothing.
        std::fstream f(inst.dbPath, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f);
        f.seekp(static_cast<std::streamoff>(size / 2));
        const std::string junk(std::min<std::size_t>(size / 4, 8192), '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // Taken after the damage and before the start, so the comparison at the end shows whether the
    // program wrote anything.
    std::string before;
    ASSERT_TRUE(plat::readFile(inst.dbPath, before));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto result = orvtest::run({ORVANTO51_PATH}, std::chrono::seconds(180));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("Cannot open the network database " + inst.dbPath + ": the file is damaged"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Count(result.err, "message box"), 1u) << result.err;
    std::string after;
    ASSERT_TRUE(plat::readFile(inst.dbPath, after));
    EXPECT_TRUE(after == before) << "the damaged file is left as it was";
}

// A network database the program cannot use at start for want of its folder or of room is named
// with the cause: a folder it cannot write (as a user who is not root meets it: the write-ahead log
// is kept beside the file) and a full disk (a small tmpfs in the program's own mount namespace).
TEST(Orvanto51Program, UnwritableFolderOrFullDiskAtStartIsNamedWithItsCause)
{
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full disk" : "read-only folder");
        Installation inst;
        inst.fixture();
        inst.db.close();
        const std::string folder = inst.root.file("db");
        std::vector<std::string> argv;
        std::string cause;
        if (full) {
            // In the shell line $0 is the folder and $1 the program. The database is copied onto a
            // 1 MB tmpfs mounted over its folder, which cat then fills until it fails, hence the
            // semicolon after it. The exec makes the program's status the one that run() sees.
            // Private propagation keeps the mount from reaching the rest of the system.
            argv = {"unshare",
                    "-m",
                    "--propagation",
                    "private",
                    "sh",
                    "-c",
                    "cp -a \"$0\" \"$0.copy\" && mount -t tmpfs -o size=1m tmpfs \"$0\" && "
                    "cp -a \"$0.copy/.\" \"$0/\" && { cat /dev/zero > \"$0/fill\" 2>/dev/null; exec \"$1\"; }",
                    folder,
                    ORVANTO51_PATH};
            cause = "the disk that holds the file " + inst.dbPath + " is full";
        } else {
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
            // Root may write to a folder whatever its mode says. Dropping these capabilities makes
            // the mode 0555 count for the program even when the tests run as root.
            argv = {"setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner", "--", ORVANTO51_PATH};
            cause = "the folder " + folder + " that holds it cannot be written";
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto result = orvtest::run(argv, std::chrono::seconds(180));
        ::chmod(folder.c_str(), 0755);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find("orvanto51: Cannot open database file " + inst.dbPath + ": " + cause),
                  std::string::npos)
            << result.err;
    }
}

// SIGINT (Ctrl-C), SIGHUP (the terminal closed) and SIGTERM each end the program cleanly (status
// 0) and keep the trap mail lines it has not sent; the next start shows them and its first send
// carries each line once.
class Orvanto51SignalEnd : public ::testing::TestWithParam<int> {};

TEST_P(Orvanto51SignalEnd, KeepsUnsentTrapMailForTheNextStart)
{
    constexpr int kSmtpPort = 2531;
    Installation inst;
    inst.fixture();
    inst.db.close();
    WriteTrapMailFiles(inst, kSmtpPort);
    const std::string kept = inst.root.file("var/spool/trapmail/" + std::to_string(::getuid()) + "/TrapMailUnsent.txt");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORV_START_REPORT", "1", 1);
    const std::string log = inst.root.file("first.log");
    orvtest::Process first({ORVANTO51_PATH}, log);
    // The program already has its copy; the variable is removed so that later starts are not
    // affected.
    unsetenv("ORV_START_REPORT");
    ASSERT_TRUE(orvtest::waitFor([&] { return ReadAll(log).find("tree shown") != std::string::npos; },
                                 std::chrono::seconds(60)))
        << ReadAll(log);
    // An inform is answered once the receiver has taken it.
    auto inform = orvtest::run({"snmpinform", "-M", "/dev/null", "-m", "", "-Le", "-v2c", "-c", "x", "-r", "2", "-t",
                                "5", "127.0.0.1", "300", "1.3.6.1.4.1.32473.7"},
                               std::chrono::seconds(60));
    ASSERT_EQ(inform.exitCode, 0) << inform.err;
    // The trap has been taken in by now, so the signal meets a program that holds one unsent line.
    EXPECT_EQ(first.endBySignal(GetParam(), std::chrono::seconds(30)).status, 0) << ReadAll(log);
    std::string text;
    ASSERT_TRUE(plat::readFile(kept, text)) << ReadAll(log);
    EXPECT_EQ(Count(text, "Device-127.0.0.1  "), 1u) << text;
    EXPECT_NE(text.find("watched"), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    // The kept file may be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The send is started by hand, so the test need not wait for the interval's tick.
    ExpectNextStartSendsTheKeptLineOnce(inst, kept, kSmtpPort,
                                        [](TmainForm& form) { form.TrapMail->SendTrapMail(" ", " Trap Message End"); });
}

INSTANTIATE_TEST_SUITE_P(
    Orvanto51Program, Orvanto51SignalEnd, ::testing::Values(SIGINT, SIGHUP, SIGTERM), [](const auto& info) {
        // A test name may hold only letters, digits and underscores, and the signal's name reads
        // better in a report than its number.
        return std::string(info.param == SIGINT ? "Sigint" : info.param == SIGHUP ? "Sighup" : "Sigterm");
    });

TEST(MainWindowClose, CompanionWindowsAreAskedToCloseWithoutHoldingTheCloseUp)
{
    Installation inst;
    Window w(inst, "No");
    struct Companion : plat::WindowEndpoint {
        void raise() override {}
        void close() override { ++closes; }
        int closes = 0;
    } vadra;
    // Declared after the companion and so destroyed before it: the registration never refers to an
    // object that is gone.
    auto registration = plat::registerWindow("Vadra", vadra);
    // The companion lives in this very thread, so it cannot answer while the close waits: the
    // wait is bounded, and the request is served once the loop turns again.
    // Its own waits, which a busy machine does not stretch: the one companion's second at most.
    const orvtest::ThreadClock own;
    EXPECT_TRUE(w.form->closeForm());
    EXPECT_LT(own.waited(), std::chrono::seconds(3));
    // The request waits in this thread's own queue, so the events have to be processed here until
    // it arrives. The count must be exactly one.
    EXPECT_TRUE(orvtest::waitFor(
        [&] {
            plat::testing::processEvents(20);
            return vadra.closes == 1;
        },
        std::chrono::seconds(60)));
}

TEST(Orvanto51Program, StartsFromTheInstallationLayoutWithoutAMissingFileBox)
{
    // Lay out an installation the way the installation step does: the machine registry, the
    // default configuration files and the empty network database file.
    plat::testing::ensureApplication();
    orvtest::TempDir root;
    plat::makeDirs(root.file("bin"));
    ASSERT_EQ(orvtest::run({"cp", ORVREG_PATH, ORVANTO51_PATH, root.file("bin")}).exitCode, 0);
    ASSERT_EQ(orvtest::run({"cp", "-r", std::string(ORV_SOURCE_TREE) + "/install/conf", root.path()}).exitCode, 0);
    // This test does not use the Installation helper, so it points the program and the layout
    // script at the temporary folder itself.
    setenv("ORV_ROOT", root.path().c_str(), 1);
    setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
    setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
    auto layout = orvtest::run({"bash", std::string(ORV_SOURCE_TREE) + "/install/registry.sh", root.path()},
                               std::chrono::minutes(3));
    ASSERT_EQ(layout.exitCode, 0) << layout.err;
    // The layout step must have created the database file, since the program itself does not make
    // a missing one.
    ASSERT_TRUE(plat::fileExists(root.file("db/NodeInfoDB.mdb")));
    {
        // Devices already there, so that start-up asks nothing.
        plat::db::Database db = OpenNetworkDatabase(root.file("db/NodeInfoDB.mdb"));
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                   "(1, 167772161, 0, 1, 'core', '1.3.6.1.4.1.32473.1')");
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORV_START_REPORT", "1", 1);
    setenv("ORV_QUIT_AFTER_START", "1", 1);
    // Runs the copy inside the installation, not the one from the build, so that the layout itself
    // is put to the test.
    auto result = orvtest::run({root.file("bin/orvanto51")}, std::chrono::seconds(180));
    // The later tests run in this same process and must not inherit paths into a folder that is
    // removed when this test ends.
    for (const char* v : {"ORV_START_REPORT", "ORV_QUIT_AFTER_START", "ORV_ROOT", "ORV_USER_DIR", "ORV_RUNTIME_DIR"})
        unsetenv(v);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("tree shown"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("message box"), std::string::npos) << result.err;
}
