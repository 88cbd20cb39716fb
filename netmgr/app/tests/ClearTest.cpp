// System > "&Clear Database": the network thrown away and the fixed domains rebuilt as on a first
// run, or, when the emptying fails, nothing lost.
#include "TestInstallation.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <plat/Controls.h>
#include <plat/Paths.h>
#include <plat/TreeView.h>
#include <plat/db/Dataset.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace netmgr;
using plat::testing::ScriptedResponder;

namespace {

// The table name is joined into the SQL text, since a parameter can stand only for a value, so
// callers pass fixed names. The alias N gives the count column a name to read it by.
std::int64_t Rows(plat::db::Database& db, const std::string& table)
{
    plat::db::Query q(db);
    q.setSql("select count(*) as N from " + table);
    q.open();
    return q.fieldByName("N").asLargeInt();
}

struct Installation : netmgrtest::Installation {
    Installation()
    {
        netmgrtest::SetPath("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
                            root.file("bin") + ";");
        netmgrtest::SetPath("\\SOFTWARE\\Corvane\\Orvanto5.1\\TopologyPath", root.file("db/Topology") + "/");
        for (int id : {1, 2})
            db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                       "(:I, :P, 0, 1, 'dev', '1.3.6.1.4.1.32473.1')",
                       {{"I", id}, {"P", 167772160 + id}});
        // This row describes a kind of device, not a device in the network. The clear has to leave
        // it, and the first test still counts 1 here afterwards.
        db.execute("insert into DeviceUtilitiesMapTab (OID, DeviceRole, ICON, WebPath, ExeName, ModuleName, "
                   "CompanyName) values ('1.3.6.1.4.1.32473.9', 'Switch', 'Switch', '', '', 'sw', 'Corvane')");
        plat::makeDirs(root.file("db/Topology/MAP"));
        // The clear deletes the two pictures but leaves other files in the folder, so a file of
        // another type lies beside them.
        root.write("db/Topology/MAP/1.jpg", "picture");
        root.write("db/Topology/MAP/2.bmp", "picture");
        root.write("db/Topology/MAP/notes.txt", "kept");
    }
};

struct Window : netmgrtest::StandInWindow {
    explicit Window(Installation& inst) : StandInWindow(inst.db)
    {
        EXPECT_EQ(startUnexpected, std::vector<std::string>{});
    }
    std::vector<std::string> tree()
    {
        std::vector<std::string> texts;
        plat::TreeView* t = form->TreeViewForm->Tree();
        for (int i = 0; i < t->items().count(); ++i)
            texts.push_back(t->items().item(i)->text());
        return texts;
    }
    // "&Clear Database" answered Yes, then the new-database question answered `fresh`.
    std::vector<std::string> clear(const std::string& fresh, std::vector<std::string>* status = nullptr)
    {
        // An empty `fresh` stands for a clear that fails: the database's error is scripted in
        // place of CreateNewDatabaseForm. All answers are registered before the trigger, because
        // the action runs its handler inside trigger(). The result holds the message texts in
        // order, the question first and then any error.
        ScriptedResponder r;
        r.answerMessage(plat::mrYes, "Clear Database ");
        r.onModal(
            [&](QWidget&) {
                if (status)
                    status->push_back(form->StatusBar1->panel(0)->text());
            },
            "ClearDBForm");
        if (!fresh.empty())
            r.onModal([fresh](QWidget& w) { plat::testing::clickButton(w, fresh); }, "CreateNewDatabaseForm");
        else
            r.answerMessage(plat::mrOk); // the database's error
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        form->findChild<QAction*>("ClearDBS1")->trigger();
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
        return r.messageTexts();
    }
};

} // namespace

TEST(ClearDatabase, EmptiesTheNetworkAndRebuildsTheFixedDomains)
{
    plat::testing::ensureApplication();
    Installation inst;
    Window w(inst);
    // More than five nodes means that the tree holds more than the fixed domains, so that the
    // shrink to five below really shows the clear.
    ASSERT_GT(w.tree().size(), 5u);
    // A pending deletion and a clipboard entry must not outlive the clear.
    w.form->ClipboardNodes.push_back(static_cast<CNode*>(w.form->TreeViewForm->Tree()->items().item(1)->data()));
    auto gone = std::make_unique<CNode>();
    MoveToDeleted(std::move(gone), w.form->DeletedNodes);

    // "No" to the question changes nothing.
    {
        // This scope ends the responder before clear() makes its own.
        ScriptedResponder r;
        r.answerMessage(plat::mrNo, "Clear Database ");
        w.form->findChild<QAction*>("ClearDBS1")->trigger();
    }
    EXPECT_EQ(Rows(inst.db, "GeneralInfoTab"), 2);

    std::vector<std::string> status;
    EXPECT_EQ(w.clear("No", &status), std::vector<std::string>{"Clear Database "});
    // If the engine was called at all, freeing its top domains has to come before every other
    // call.
    EXPECT_TRUE(w.discover->Calls.empty() || w.discover->Calls.front() == "FreeTopDomains");
    EXPECT_FALSE(w.discover->RepollingEnabled);
    for (const char* table :
         {"GeneralInfoTab", "IPDeviceSysInfoTab", "DeviceMapRelationTab", "TologyInfoTab", "LineInfoTab"})
        EXPECT_EQ(Rows(inst.db, table), 0) << table;
    EXPECT_EQ(Rows(inst.db, "MapTab"), 5);
    EXPECT_EQ(Rows(inst.db, "DeviceUtilitiesMapTab"), 1);
    EXPECT_EQ(w.tree(), (std::vector<std::string>{"Root", "Ethernet", "CompanyGroup", "Favorite", "Topology"}));
    EXPECT_FALSE(plat::fileExists(inst.root.file("db/Topology/MAP/1.jpg")));
    EXPECT_FALSE(plat::fileExists(inst.root.file("db/Topology/MAP/2.bmp")));
    EXPECT_TRUE(plat::fileExists(inst.root.file("db/Topology/MAP/notes.txt")));
    EXPECT_EQ(w.form->NextTopologyID, 1);
    EXPECT_TRUE(w.form->ClipboardNodes.empty());
    EXPECT_TRUE(w.form->DeletedNodes.empty());
    EXPECT_FALSE(w.form->HasUnsavedNodes());
}

TEST(ClearDatabase, YesAsksForTheFirstDiscovery)
{
    plat::testing::ensureApplication();
    Installation inst;
    Window w(inst);
    // Calls recorded while the window started are dropped, so that front() is the first call of
    // the clear itself.
    w.discover->Calls.clear();
    w.clear("Yes");
    const auto& calls = w.discover->Calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "FreeTopDomains");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RunFirstDiscovery"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "WaitForDiscovery"), 1);
}

TEST(ClearDatabase, AFailedEmptyingLosesNothing)
{
    plat::testing::ensureApplication();
    Installation inst;
    Window w(inst);
    const auto before = w.tree();
    // The trigger aborts the deletion of any row in GeneralInfoTab. Whatever the clear removed
    // before that point has to be back afterwards, which the checks on the relation rows and the
    // tree show, and the pictures may go only once the database is emptied.
    ASSERT_EQ(
        sqlite3_exec(inst.db.handle(),
                     "create trigger nodelete before delete on GeneralInfoTab begin select raise(abort, 'kept'); end",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    const auto messages = w.clear("");
    // First the question, then the database's error carrying the trigger's text.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("kept"), std::string::npos) << messages[1];
    EXPECT_EQ(Rows(inst.db, "GeneralInfoTab"), 2);
    EXPECT_GT(Rows(inst.db, "DeviceMapRelationTab"), 0);
    EXPECT_EQ(w.tree(), before);
    EXPECT_TRUE(plat::fileExists(inst.root.file("db/Topology/MAP/1.jpg")));
}
