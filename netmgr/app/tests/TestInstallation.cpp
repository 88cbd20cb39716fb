/*
 * Builds a throwaway installation in a temporary folder and starts the main window on it for
 * tests. The Installation constructor makes the folders and points the environment at them before
 * it writes registry paths and default files, and it opens the database last. StandInWindow then
 * runs the window's start-up on such a database with the parts from TestParts, whose factory hands
 * the recording engine back to the test. The installation has to outlive the window built on it.
 */
#include "TestInstallation.h"

#include <netmgr/app/Defaults.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace netmgrtest {

void RebuildDomains(plat::db::Database& db)
{
    netmgr::CCompanyInfo none;
    int next = 0;
    netmgr::RebuildMaps(db, none, next);
}

void AddDomain(plat::db::Database& db, int mapID, const std::string& name, int parentID)
{
    db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
               "values (:M, :N, 1, 0, :P, 0, 0)",
               {{"M", mapID}, {"N", name}, {"P", parentID}});
}

// `ip` must parse, since the result of ParseAddress is dereferenced unchecked. The device gets two
// rows, one for itself and one that places it in the domain `mapID`.
void AddDevice(plat::db::Database& db, int deviceID, const std::string& alias, const std::string& ip, int deviceType,
               int mapID)
{
    db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
               "(:Id, :Ip, 0, :T, :A, '1.3.6.1.4.1.32473.1')",
               {{"Id", deviceID},
                {"Ip", netmgr::AddressToColumn(*netmgr::ParseAddress(ip))},
                {"T", deviceType},
                {"A", alias}});
    db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (:M, :D)", {{"M", mapID}, {"D", deviceID}});
}

void SetPath(const std::string& key, const std::string& value, const char* name)
{
    plat::Registry r;
    // A failed ASSERT only leaves this function: the test is marked as failed, but the caller goes
    // on.
    ASSERT_TRUE(r.openKey(key, true));
    r.writeString(name, value);
}

netmgr::MainWindowParts TestParts(std::function<void(RecordingDiscover*)> made)
{
    // The lambda keeps its own copy of `made`, because the window calls the factory after this
    // function has returned. The window owns the engine, so the pointer given to `made` is valid
    // only as long as the engine lives there.
    return {.Discover = [made](netmgr::DiscoveryHost&) -> std::unique_ptr<netmgr::TF_Discover> {
                auto engine = std::make_unique<RecordingDiscover>();
                if (made)
                    made(engine.get());
                return engine;
            },
            .TrapReceiver = false,
            .MapWindows = false};
}

void ClickTreeNode(netmgr::TmainForm& form, plat::TreeNode* node)
{
    ASSERT_NE(node, nullptr);
    plat::TreeView* tree = form.TreeViewForm->Tree();
    // Expanding, scrolling and handling events come first because the item's rectangle is only
    // right once the tree is laid out. It is in viewport coordinates, so the click goes to the
    // viewport.
    tree->expandAll();
    tree->scrollToItem(node->qtItem());
    plat::testing::processEvents(5);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node->qtItem()).center());
}

Installation::Installation()
{
    plat::testing::ensureApplication();
    for (const char* d : {"bin", "conf/Resources", "conf/Bitmaps", "db", "var/log", "var/spool/trapmail", "etc"})
        plat::makeDirs(root.file(d));
    // The trap mail spool as the installation lays it out: sticky, writable by the operators' group
    // alone. Here that group is nogroup (65534), the second user's of the tests that play one; a
    // run that may not give the folder away keeps it in its own group.
    const std::string spool = root.file("var/spool/trapmail");
    // An owner of -1 leaves the owner as it is and changes the group alone.
    [[maybe_unused]] const int given = ::chown(spool.c_str(), static_cast<uid_t>(-1), 65534);
    ::chmod(spool.c_str(), 01770);
    setenv("ORV_ROOT", root.path().c_str(), 1);
    setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
    setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
    const std::string nm = "\\SOFTWARE\\Corvane\\Orvanto5.1\\";
    SetPath(nm + "DatabasePath", root.path() + "/db/");
    SetPath(nm + "ResourcePath", resources);
    SetPath(nm + "Bitmaps", bitmaps);
    SetPath(nm + "TopologyPath", root.path() + "/db/Topology/");
    netmgr::WriteMissingDefaults(resources);
    // Discovery's default communities, owner-only, as the installation writes them.
    EXPECT_TRUE(plat::writeFileAtomic(resources + "commstring.ini", "kestro\ntamsone", nullptr, plat::kPrivateFile));
    db = netmgr::OpenNetworkDatabase(root.path() + "/db/NodeInfoDB.mdb");
}

Installation::~Installation()
{
    // This runs before the members are destroyed. The variables are removed, not put back to
    // earlier values, so two installations cannot overlap in one process.
    for (const char* v : {"ORV_ROOT", "ORV_USER_DIR", "ORV_RUNTIME_DIR"})
        unsetenv(v);
}

StandInWindow::StandInWindow(plat::db::Database& db, const std::string& answer, bool mapWindows)
{
    plat::testing::ensureApplication();
    netmgr::MainWindowParts parts = TestParts([this](RecordingDiscover* engine) { discover = engine; });
    parts.MapWindows = mapWindows;
    // The responder must exist before the window is shown, since a modal dialog would otherwise
    // wait for a user. It lasts only for this constructor; later dialogs need one from the test.
    plat::testing::ScriptedResponder r;
    if (!answer.empty())
        r.answerMessage(plat::mrOk, answer);
    r.onModal([](QWidget&) {}, "FindWaitingForm");
    form = std::make_unique<netmgr::TmainForm>(db, std::move(parts));
    form->showForm();
    form->FormActivate();
    plat::testing::processEvents(50);
    // Copied after the events are handled, so late boxes are included, and before the responder
    // goes away.
    startMessages = r.messageTexts();
    startUnexpected = r.unexpected();
}

StandInWindow::~StandInWindow()
{
    if (form) {
        // Cleared first so that the close handler does not run while the window is being
        // destroyed.
        form->OnClose = nullptr;
        form.reset();
    }
}

} // namespace netmgrtest
