/*
 * Exercises the tree pane, list pane, statistics windows and find dialog of a network manager,
 * partly with synthetic mouse and key input and partly by calling their handlers directly. Each
 * test that needs stored data builds a small database in a temporary folder, then loads it into a
 * tree pane attached to a recording host. From there a click or drop travels from the tree through
 * the host's shared selection, list pane pointer and clipboard, and the checks read the resulting
 * texts, MapIDs and records. Extra rows and settings files have to be written before the load,
 * because the tree is built from them at that point. Coordinates are looked up from items by their
 * text, so a test depends on names rather than on pixel positions.
 */
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/views/FindDeviceInTreeForm.h>
#include <netmgr/views/ListViewForm.h>
#include <netmgr/views/StatisticsForms.h>
#include <netmgr/views/TreeViewForm.h>
#include <plat/ImageList.h>
#include <plat/Mdi.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSlice>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>

using namespace netmgr;
using namespace netmgr::views;
using plat::testing::ScriptedResponder;

namespace {

// The main window as the panes see it: an MDI area beside the tree panel, menus and status texts
// recorded, and stand-ins that record the commands of later work.
class TestHost : public PaneHost {
public:
    // Creates widgets, so a GUI application has to exist before this runs. The tree panel and the
    // MDI area become children of the client widget of main, and the tests later put their panes
    // into these two.
    TestHost()
    {
        main.resize(900, 600);
        auto* layout = new QHBoxLayout(main.client());
        panel = new QWidget(main.client());
        // The panel keeps 260 of the 900 pixels, which leaves the MDI area the rest however wide
        // the tree would like to be.
        panel->setFixedWidth(260);
        new QHBoxLayout(panel);
        panel->layout()->setContentsMargins(0, 0, 0, 0);
        area = new QMdiArea(main.client());
        layout->addWidget(panel);
        layout->addWidget(area);
        // Twenty plain squares serve as node images. 37 and 360 share no factor, so the hues
        // differ: picture 0 has hue 0, picture 9 has 333 and picture 10 wraps round to 10.
        for (int i = 0; i < 20; ++i) {
            QPixmap p(16, 16);
            p.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
            images.add(p);
        }
    }

    QWidget* MainWindow() override { return &main; }
    QMdiArea* MdiArea() override { return area; }
    // The tree, large and small image lists are one and the same, so an icon index means the same
    // picture in each of them.
    plat::ImageList* TreeNodeImages() override { return &images; }
    plat::ImageList* LargeNodeImages() override { return &images; }
    plat::ImageList* SmallNodeImages() override { return &images; }
    // Texts are appended and kept for the life of the host, so a test can look for a message that
    // a later one has already replaced on screen. The flag in the third argument is not recorded.
    void ShowStatus(int panel, const std::string& text, bool) override { statuses.emplace_back(panel, text); }
    std::string ResourcePath() override { return resourcePath; }
    // The map holds the last state per item, not a history. A test that asks which items one
    // action touched has to clear the map first.
    void EnableMenuItem(HostMenuItem item, bool on) override { enabled[item] = on; }
    void CheckMenuItem(HostMenuItem item, bool on) override { checked[item] = on; }
    plat::ViewStyle CheckedViewStyle() override { return style; }
    QMenu* DeviceMenu() override { return &deviceMenu; }
    QMenu* DomainMenu() override { return &domainMenu; }
    void UpdateMenus(CNode*, bool, CNode*) override { ++menuUpdates; }
    void RunDeviceModule(CNode* node) override { modules.push_back(node); }
    void DeleteSelection() override { ++deletes; }
    void OpenTopologyView() override { ++topologyOpens; }
    // Knows a single open topology window. With the starting values of -1 and null it reports none
    // open, so a click on a topology takes the path that opens one.
    plat::Form* FindTopologyWindow(int mapID) override { return mapID == topologyMapID ? topologyWindow : nullptr; }
    void MarkDeviceInTopology(plat::Form*, int) override {}
    void SetDeviceImage(int, int) override {}

    plat::Form main;
    // The panel and the area are raw pointers because Qt's parent ownership frees them; nothing
    // here deletes them.
    QWidget* panel = nullptr;
    QMdiArea* area = nullptr;
    plat::ImageList images;
    QMenu deviceMenu, domainMenu;
    std::vector<std::pair<int, std::string>> statuses;
    std::map<HostMenuItem, bool> enabled, checked;
    plat::ViewStyle style = plat::vsReport;
    // A prefix that file names are appended to, so it has to end in a slash. The load points it at
    // the fixture's temporary folder.
    std::string resourcePath;
    std::vector<CNode*> modules;
    int deletes = 0;
    int menuUpdates = 0;
    int topologyOpens = 0;
    int topologyMapID = -1;
    plat::Form* topologyWindow = nullptr;
};

// Fills a registry without touching picture files: the local loader answers each name with a valid
// pointer to an empty image. The tests compare icon indexes, for which the picture contents do not
// matter.
NodeIconRegistry kBuiltInIcons()
{
    struct AnyPicture : PictureLoader {
        NodePicture Load(const std::string&) override { return std::make_shared<const QImage>(); }
    } loader;
    NodeIconRegistry icons;
    icons.LoadNodeIcons("/", {}, {}, {}, loader);
    return icons;
}

// A network database made by the schema step, with the fixed domains and, unless `bare`, two
// subnets (one with a subdomain), a company, a favourite domain, a topology and five devices.
struct NetworkFixture {
    // Runs after dir and db are initialised, so the database is already open here. With `bare` it
    // stops after the schema step, leaving just the fixed domains.
    explicit NetworkFixture(bool bare = false)
    {
        CCompanyInfo none;
        int next = 0;
        RebuildMaps(db, none, next);
        if (bare)
            return;
        // Columns are MapID, MapName, MapType and ParentID, kept as text so one array can hold
        // them and converted on insertion. Parents 2 to 5 are the four fixed top domains; Sub10
        // has parent 6 and therefore hangs below Net10. The highest ID, 11, makes 12 the next free
        // one.
        const char* maps[][4] = {{"6", "Net10", "1", "2"}, {"7", "Net20", "1", "2"},  {"8", "Corvane", "2", "3"},
                                 {"9", "Fav1", "3", "4"},  {"10", "Sub10", "1", "6"}, {"11", "Topo1", "5", "5"}};
        for (auto& m : maps)
            db.execute(
                "insert into MapTab (MapID, MapName, MapType, ParentID) values (:Id, :Name, :Type, :Parent)",
                {{"Id", std::stoi(m[0])}, {"Name", m[1]}, {"Type", std::stoi(m[2])}, {"Parent", std::stoi(m[3])}});
        device(1, "core", "10.1.1.1", 1, 2, 0, 6, {6, 8});
        device(2, "printer", "10.1.1.10", 0, 0, 0, 0, {6});
        device(3, "radius 802.1X", "110.1.1.1", 1, 1, 1, 80, {7});
        device(4, "edge", "10.2.2.2", 1, 0, 0, 2, {7});
        device(5, "deep", "10.3.3.3", 1, 0, 0, 64, {10});
    }

    // Writes one device as three kinds of rows: its general data, its system information, and one
    // relation row per domain in `domains`. The domains have to be in MapTab for the device to
    // turn up in the tree.
    void device(int id, const char* alias, const char* ip, int type, int support1x, int ias, int services,
                std::vector<int> domains)
    {
        // The parse result is dereferenced at once, so ip must be a well-formed address. The
        // converted number goes into both tables below, which have no other column in common to
        // match on.
        const double address = AddressToColumn(*ParseAddress(ip));
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID, Support1X, "
                   "IASStatus) values (:Id, :Ip, 7, :Type, :Alias, '1.3.6.1.4.1.32473.1', :S, :Ias)",
                   {{"Id", id}, {"Ip", address}, {"Type", type}, {"Alias", alias}, {"S", support1x}, {"Ias", ias}});
        db.execute("insert into IPDeviceSysInfoTab (IP, ModuleName, sysLocation, sysService) "
                   "values (:Ip, 'vsm7421g', 'Lab', :Svc)",
                   {{"Ip", address}, {"Svc", services}});
        for (int d : domains)
            db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (:M, :D)", {{"M", d}, {"D", id}});
    }

    // Declared before db on purpose: members are initialised in this order and destroyed in
    // reverse, so the folder exists when the file is opened and the database is closed before the
    // folder goes.
    orvtest::TempDir dir;
    plat::db::Database db = OpenNetworkDatabase(dir.file("NodeInfoDB.mdb"));
};

// The application must exist before the fixture's widgets.
struct Application {
    Application() { plat::testing::ensureApplication(); }
};

// A test first makes its NetworkFixture, then calls load, and then uses the helpers, which
// dereference the tree. The NetworkFixture is a local of the test body, so it is destroyed before
// the host and the tree are.
class PanesTest : public ::testing::Test {
protected:
    // Builds the tree pane over the database and shows the main window.
    void load(NetworkFixture& net)
    {
        tree = new TreeViewForm(host, host.panel);
        host.panel->layout()->addWidget(tree);
        tree->show();
        NodeIconRegistry icons = kBuiltInIcons();
        // Set before any click, because the list pane that a click brings up takes its colour from
        // a file in this folder.
        host.resourcePath = net.dir.path() + "/";
        CCompanyInfo companies;
        tree->LoadFromDatabase(net.db, icons, companies);
        host.main.show();
        // A tree view gives an empty rectangle for an item below a collapsed one. Everything is
        // expanded so that at() returns a point that a click or drop can hit.
        tree->treeView->expandAll();
        plat::testing::processEvents();
    }

    // Walks the items in tree order and counts matches down: nth is decremented only when the text
    // fits, so nth 1 passes the first match and returns the second. If there is none it records a
    // failure and returns null, so callers need a text that is in the tree.
    plat::TreeNode* item(const std::string& text, int nth = 0) const
    {
        for (int i = 0; i < tree->treeView->items().count(); ++i) {
            plat::TreeNode* n = tree->treeView->items().item(i);
            if (n->text() == text && nth-- == 0)
                return n;
        }
        ADD_FAILURE() << "no tree item " << text;
        return nullptr;
    }
    // The centre of the item's row in viewport coordinates, which is what both the simulated
    // clicks and the drop handler are given.
    QPoint at(plat::TreeNode* n) const { return tree->treeView->visualItemRect(n->qtItem()).center(); }
    void click(plat::TreeNode* n) { QTest::mouseClick(tree->treeView->viewport(), Qt::LeftButton, {}, at(n)); }
    // Drags the tree's selection (or the list's selected rows) onto a tree item.
    void dropOnTree(plat::TreeNode* target, QObject* source = nullptr)
    {
        // Calls the drop handler directly instead of simulating a drag, so what is dragged is
        // simply what is selected at that moment. The selection has to be set before the call.
        tree->treeView->OnDragDrop(tree->treeView, source ? source : tree->treeView, at(target));
    }
    // Flattens the tree into one line per item with a leading blank per level, so a single
    // comparison checks order, nesting and names: Root has none and Net10, two levels down, has
    // two.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < tree->treeView->items().count(); ++i)
            out.push_back(std::string(tree->treeView->items().item(i)->level(), ' ') +
                          tree->treeView->items().item(i)->text());
        return out;
    }
    // Reads the rows in their present order, which makes sorting visible to the comparison. The
    // list pane has to be open.
    std::vector<std::string> listCaptions() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < host.ListView->listView->items().count(); ++i)
            out.push_back(host.ListView->listView->items().item(i)->caption());
        return out;
    }

    // Must stay ahead of host: members are constructed in order, and the host's constructor
    // already creates widgets.
    Application application;
    TestHost host;
    // Owned by host.panel through Qt's parent relationship, so it goes away with the host.
    TreeViewForm* tree = nullptr;
};

} // namespace

TEST_F(PanesTest, FixedRowsOnlyGiveRootWithTheFourTopDomains)
{
    NetworkFixture net(true);
    load(net);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Root", " Ethernet", " CompanyGroup", " Favorite", " Topology"}));
    // The five fixed rows use up MapIDs 1 to 5, so the first one free for a new domain is 6.
    EXPECT_EQ(host.Selection().NextMapID, 6);
    EXPECT_EQ(host.Selection().CurrentNode, TreeViewForm::NodeOf(item("Root")));
    EXPECT_EQ(host.Selection().CurrentMapID, 1);
    EXPECT_EQ(item("Ethernet")->imageIndex(), EthernetIcon);
}

TEST_F(PanesTest, MapRowWithoutParentGoesBelowTheRowBeforeOrTheRoot)
{
    // Built by hand without load, because this case needs parent links that the fixture's rows do
    // not have.
    tree = new TreeViewForm(host, host.panel);
    auto map = [](int id, const char* name, int parent) {
        auto n = std::make_unique<CNode>();
        n->SetMapID(id);
        n->SetParentMapID(parent);
        n->SetAliasName(name);
        n->SetDeviceID(-1);
        return n;
    };
    NodeList rows;
    rows.push_back(map(1, "Root", -1));
    rows.push_back(map(7, "Orphan", 99)); // nothing found before it: below the root
    rows.push_back(map(2, "Ethernet", 1));
    rows.push_back(map(8, "Lost", 98)); // below the parent of the row before
    // Both stray rows end up at level 1. The row before Lost is Ethernet, whose parent is the
    // root, so Lost becomes a sibling of Ethernet and not its child.
    tree->LoadDomains(std::move(rows), 9);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Root", " Orphan", " Ethernet", " Lost"}));
}

TEST_F(PanesTest, DevicesLoadWithAliasesIconsListTextsAndProgress)
{
    NetworkFixture net;
    load(net);
    // Below a domain its subdomains come before its devices, which is why Sub10 precedes core.
    // Devices keep the order they were stored in, so radius (3) stands before edge (4), whereas
    // the list pane shows the same two alphabetically.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Root", " Ethernet", "  Net10", "   Sub10", "    deep",
                                                 "   core (802.1X)", "   printer", "  Net20", "   radius 802.1X",
                                                 "   edge", " CompanyGroup", "  Corvane", "   core (802.1X)",
                                                 " Favorite", "  Fav1", " Topology", "  Topo1"}));
    // One above the highest MapID in the table, 11.
    EXPECT_EQ(host.Selection().NextMapID, 12);
    // One record per domain for a device of two domains.
    CNode* core1 = TreeViewForm::NodeOf(item("core (802.1X)", 0));
    CNode* core2 = TreeViewForm::NodeOf(item("core (802.1X)", 1));
    EXPECT_NE(core1, core2);
    EXPECT_EQ(core1->GetDeviceID(), core2->GetDeviceID());
    EXPECT_EQ(core1->GetParentMapID(), 6);
    EXPECT_EQ(core2->GetParentMapID(), 8);
    EXPECT_EQ(core1->GetRoleText(), "Router/Switch");
    // The printer has device type 0. Its system information row does hold the location 'Lab', yet
    // the pane shows "Unknown", so what counts is the type and not whether such a row exists.
    const CNode* printer = TreeViewForm::NodeOf(item("printer"));
    EXPECT_EQ(item("printer")->imageIndex(), NotSnmpDeviceIcon);
    EXPECT_EQ(printer->GetSysLocation() + "|" + printer->GetRoleText() + "|" + printer->GetCompanyName(),
              "Unknown|Unknown|General");
    EXPECT_EQ(item("radius 802.1X")->imageIndex(), IASDeviceIcon);
    // The selected image equals the normal one, so selecting the node does not change its picture.
    EXPECT_EQ(item("radius 802.1X")->selectedIndex(), IASDeviceIcon);

    // Searches the whole recorded history, since progress texts follow one another and just the
    // last would still be on screen.
    auto shown = [&](int panel, const std::string& text) {
        return std::find(host.statuses.begin(), host.statuses.end(), std::make_pair(panel, text)) !=
               host.statuses.end();
    };
    EXPECT_TRUE(shown(1, "Creating Map Root"));
    EXPECT_TRUE(shown(1, "Creating Map Topo1"));
    EXPECT_TRUE(shown(0, "Processing Device belong domain Net20"));
    EXPECT_TRUE(shown(1, "Processing Device 2 of Domain Net20"));
    // Net20 has two devices, so the number counts within the domain and never reaches 3 for it.
    EXPECT_FALSE(shown(1, "Processing Device 3 of Domain Net20"));
}

TEST_F(PanesTest, ClicksKeepTheListPaneAndMenusInStep)
{
    NetworkFixture net;
    load(net);
    click(item("printer"));
    ASSERT_TRUE(host.ListView);
    // A click on a device lists the members of the domain it lies in, with the device's own row
    // selected, so the caption names Net10 and not the printer.
    EXPECT_EQ(host.ListView->caption(), "ListViewForm-Net10");
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"core (802.1X)", "printer", "Sub10"}));
    ASSERT_TRUE(host.ListView->listView->selected());
    EXPECT_EQ(host.ListView->listView->selected()->caption(), "printer");
    EXPECT_EQ(host.ListView->listView->selCount(), 1);
    EXPECT_EQ(tree->treeView->selected(), item("printer"));
    EXPECT_EQ(host.Selection().CurrentNode, TreeViewForm::NodeOf(item("printer")));
    EXPECT_EQ(host.Selection().CurrentDomainNode, item("Net10"));

    // Empty space: the three items go off, nothing else changes (the focus coming back from the
    // list pane activates the tree pane, which turns "Topology View" off).
    host.enabled.clear();
    CNode* before = host.Selection().CurrentNode;
    const auto rowsBefore = listCaptions();
    // Five pixels above the bottom of the viewport. This depends on the 17 expanded rows ending
    // higher up in the 600-pixel window.
    QTest::mouseClick(tree->treeView->viewport(), Qt::LeftButton, {},
                      QPoint(10, tree->treeView->viewport()->height() - 5));
    host.enabled.erase(HostMenuItem::View3);
    // Compares the complete map, so an extra item touched by the click fails the check just as a
    // missing one does.
    EXPECT_EQ(host.enabled, (std::map<HostMenuItem, bool>{{HostMenuItem::EditDevice1, false},
                                                          {HostMenuItem::EditDomain1, false},
                                                          {HostMenuItem::MIBs1, false}}));
    EXPECT_EQ(host.Selection().CurrentNode, before);
    EXPECT_EQ(listCaptions(), rowsBefore);

    // A domain: its members, its MapID current.
    click(item("Net20"));
    EXPECT_EQ(host.ListView->caption(), "ListViewForm-Net20");
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"edge", "radius 802.1X"}));
    EXPECT_EQ(host.Selection().CurrentMapID, 7);

    // A topology opens its map window once; an open one is only brought to the front.
    click(item("Topo1"));
    EXPECT_EQ(host.topologyOpens, 1);
    // A topology click leaves the list pane as it was, still showing the domain clicked before.
    EXPECT_EQ(host.ListView->caption(), "ListViewForm-Net20");
    plat::Form mapWindow;
    host.topologyMapID = 11;
    host.topologyWindow = &mapWindow;
    click(item("Topo1"));
    EXPECT_EQ(host.topologyOpens, 1);
    EXPECT_TRUE(mapWindow.isVisible());
    mapWindow.hide();
    // mapWindow is a local of the test body and dies before the host, so the host must not keep
    // pointing at it. With null the lookup reports no open window again, even though the MapID
    // stays set.
    host.topologyWindow = nullptr;

    // Double clicks: only an SNMP device starts its module.
    for (const char* name : {"Net20", "printer", "edge"}) {
        // Double-clicking an expanded item collapses it in a Qt tree view. Without this, the pass
        // for Net20 would hide edge and its later click would miss.
        tree->treeView->expandAll();
        // The first click of a double click selects the item.
        click(item(name));
        QTest::mouseDClick(tree->treeView->viewport(), Qt::LeftButton, {}, at(item(name)));
    }
    // Of the three, Net20 is a domain and the printer is no SNMP device, so one entry remains, for
    // edge.
    ASSERT_EQ(host.modules.size(), 1u);
    EXPECT_EQ(host.modules[0], TreeViewForm::NodeOf(item("edge")));

    // Delete only with a selection.
    QTest::keyClick(tree->treeView, Qt::Key_Delete);
    EXPECT_EQ(host.deletes, 1);
    tree->treeView->setSelected(nullptr);
    QTest::keyClick(tree->treeView, Qt::Key_Delete);
    // The count stays at 1 because the second key press came with nothing selected.
    EXPECT_EQ(host.deletes, 1);
}

TEST_F(PanesTest, TreeDropsGiveTheirMessageOrCopy)
{
    NetworkFixture net;
    load(net);
    // One drag: nth picks among source items of equal text, while the target is always the first
    // match.
    struct Case {
        const char* source;
        int nth;
        const char* target;
        std::string message; // empty: silently nothing
    };
    // The cases can run in any order because none of them may change the tree. They cover members
    // already in the target, targets that accept no copies, topologies on either side, and
    // combinations that do nothing without a message.
    const Case refused[] = {
        {"core (802.1X)", 0, "Net10", "The device core (802.1X) had been in this domain already."},
        {"Sub10", 0, "Net10", "The domain Sub10 had been in this domain already."},
        {"printer", 0, "Net20", "Illegal Paste"},
        {"Net10", 0, "Net20", "Illegal Paste"},
        {"printer", 0, "Ethernet", "Illegal Paste"},
        {"printer", 0, "CompanyGroup", "Illegal Paste"},
        {"printer", 0, "Topo1", "Can not paste a device to a topology in tree view. Please paste it to topology view."},
        {"Net10", 0, "Topology", "Can not paste a domain to a topology"},
        {"Topo1", 0, "Fav1", "Can not paste a topology  to another domain"},
        {"Topology", 0, "Fav1", "Can not paste a topology  to another domain"},
        {"printer", 0, "edge", ""},
        {"printer", 0, "Root", ""},
        {"Net10", 0, "Net10", ""},
        {"Favorite", 0, "Fav1", ""},
        {"Root", 0, "Fav1", ""},
    };
    // Taken once ahead of the loop. Each case is compared with this one state, so a change left by
    // an earlier case cannot go unnoticed.
    const auto before = texts();
    const int next = host.Selection().NextMapID;
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
        // A fresh responder per case, in place before the drop, so that the texts compared below
        // stem from this drop alone.
        ScriptedResponder r;
        tree->treeView->setSelected(item(c.source, c.nth));
        dropOnTree(item(c.target));
        // The whole list is compared, so a refusal must give exactly one message and a silent case
        // none.
        EXPECT_EQ(r.messageTexts(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(texts(), before);
        EXPECT_EQ(host.Selection().NextMapID, next);
    }
    { // empty space
        ScriptedResponder r;
        tree->treeView->setSelected(item("printer"));
        tree->treeView->OnDragDrop(tree->treeView, tree->treeView,
                                   QPoint(10, tree->treeView->viewport()->height() - 3));
        EXPECT_TRUE(r.messages().empty());
    }
    { // a domain onto its own subdomain: the "Error" box, the current MapIDs as before
        click(item("Fav1"));
        ASSERT_EQ(host.Selection().CurrentMapID, 9);
        ScriptedResponder r;
        // Sub10 lies below Net10, so the copy would have to contain itself. Fav1 was clicked first
        // because its MapID 9 differs from those of source (6) and target (10): if the refused
        // drop had left either of them behind, the checks below would show it.
        tree->treeView->setSelected(item("Net10"));
        dropOnTree(item("Sub10"));
        ASSERT_EQ(r.messages().size(), 1u);
        EXPECT_EQ(r.messages()[0].text, "The source domain the same with destination domain");
        EXPECT_EQ(r.messages()[0].caption, "Error");
        EXPECT_EQ(r.messages()[0].icon, plat::MsgIcon::Error);
        EXPECT_EQ(host.Selection().CurrentMapID, 9);
        EXPECT_EQ(tree->CurrentMapID, 9);
        EXPECT_EQ(texts(), before);
    }
    { // a device below its own subnet's subdomain, then a domain with its subtree into a favourite
        ScriptedResponder r;
        // Allowed although the printer is in Net10 too, because membership is judged against the
        // target domain itself. It has to happen before the next drop, so that the copied subtree
        // already contains this new printer.
        tree->treeView->setSelected(item("printer"));
        dropOnTree(item("Sub10"));
        tree->treeView->setSelected(item("Net10"));
        dropOnTree(item("Fav1"));
        EXPECT_TRUE(r.messages().empty());
    }
    tree->treeView->expandAll();
    const std::vector<std::string> all = texts();
    // Makes the slice below valid. The tree had 17 rows with Fav1 at index 14; the printer added
    // below Sub10 shifts it to 15. Net10 and its five descendants then occupy 16 to 21, and
    // Topology follows at 22, the last index in the slice.
    ASSERT_GE(all.size(), 23u);
    const std::vector<std::string> favourite(all.begin() + 15, all.begin() + 23);
    EXPECT_EQ(favourite, (std::vector<std::string>{"  Fav1", "   Net10", "    Sub10", "     deep", "     printer",
                                                   "    core (802.1X)", "    printer", " Topology"}));
    // New MapIDs from NextMapID, parent before children; every copy new, below its new parent.
    const CNode* net10 = TreeViewForm::NodeOf(item("Net10", 1));
    // Index 1 picks the copy, because the Ethernet branch with the original comes first in tree
    // order.
    const CNode* sub10 = TreeViewForm::NodeOf(item("Sub10", 1));
    EXPECT_EQ(net10->GetMapID(), 12);
    EXPECT_EQ(net10->GetParentMapID(), 9);
    // The copy takes the type of its new place: the original Net10 was stored with type 1.
    EXPECT_EQ(net10->GetMapType(), FavoriteMapType);
    EXPECT_EQ(sub10->GetMapID(), 13);
    EXPECT_EQ(sub10->GetParentMapID(), 12);
    EXPECT_EQ(sub10->GetMapType(), FavoriteMapType);
    // Two domains were copied and took 12 and 13. The copied devices used up no MapID.
    EXPECT_EQ(host.Selection().NextMapID, 14);
    const CNode* copiedDevice = TreeViewForm::NodeOf(item("deep", 1));
    EXPECT_EQ(copiedDevice->GetParentMapID(), 13);
    EXPECT_EQ(copiedDevice->GetMapID(), -1);
    // core needs index 2 because the tree already held two of it, below Net10 and below Corvane;
    // the copy in the favourite is the third.
    for (const char* name : {"Net10", "Sub10", "deep", "core (802.1X)"})
        EXPECT_EQ(TreeViewForm::NodeOf(item(name, name == std::string("core (802.1X)") ? 2 : 1))->GetChangeState(),
                  NodeNew)
            << name;
    // The source keeps its state, which shows that the drop copied the domain and did not move it.
    EXPECT_EQ(TreeViewForm::NodeOf(item("Net10"))->GetChangeState(), NodeSaved);
    // The clipboard holds the dragged node itself and not its descendants, and the printer of the
    // earlier drop is no longer in it.
    ASSERT_EQ(host.ClipboardNodes.size(), 1u);
    EXPECT_EQ(host.ClipboardNodes[0].GetAliasName(), "Net10");
    // The target's members are listed.
    EXPECT_EQ(host.ListView->caption(), "ListViewForm-Fav1");
}

TEST_F(PanesTest, ListPaneStylesSortDropsColourAndRecreation)
{
    NetworkFixture net;
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the pane that reads it is created.
    std::ofstream(net.dir.file("ViewColor.ini")) << "1\n2\n3\n255\n"; // red
    host.style = plat::vsReport;
    load(net);
    click(item("Net10"));
    ListViewForm* list = host.ListView;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->listView->viewStyle(), plat::vsReport);
    EXPECT_TRUE(list->mdiSubWindow()->isMaximized());
    EXPECT_EQ(list->listView->reportView()->palette().color(QPalette::Base), QColor(255, 0, 0));

    // Each column click flips the direction, whatever the column; letter case does not count.
    TreeViewForm::NodeOf(item("printer"))->SetAliasName("Printer");
    // The tree item can still be found as "printer" because just the record was renamed. Refilling
    // the list takes the new name from the record.
    tree->FillListView(item("printer"));
    list->listViewColumnClick(0);
    // A comparison that respected case would put "Printer" and "Sub10" ahead of "core (802.1X)",
    // since capitals sort before small letters.
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"core (802.1X)", "Printer", "Sub10"}));
    list->listViewColumnClick(0);
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"Sub10", "Printer", "core (802.1X)"}));
    list->listViewColumnClick(2); // role: the domain row's missing cell is empty text
    // The third click overall, so the order is ascending again although the column is new: empty
    // text, then "Router/Switch", then "Unknown".
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"Sub10", "core (802.1X)", "Printer"}));
    list->listViewColumnClick(2);
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"Printer", "core (802.1X)", "Sub10"}));

    // Three rows onto a domain holding one of them: the duplicate message, nothing added.
    click(item("Net20"));
    tree->treeView->expandAll();
    // The tree's items are compared again after the refused drop to show that no partial copy was
    // made.
    const auto before = texts();
    list->listView->items().item(0)->setSelected(true);
    list->listView->items().item(1)->setSelected(true);
    {
        ScriptedResponder r;
        // Both selected rows are members of Net20, yet one message appears, for edge: the first
        // duplicate ends the whole drop and the second row is not reported.
        dropOnTree(item("Net20"), list->listView);
        EXPECT_EQ(r.messageTexts(), (std::vector<std::string>{"The device edge had been in this domain already."}));
        EXPECT_EQ(texts(), before);
    }
    { // onto a topology in the tree
        ScriptedResponder r;
        dropOnTree(item("Topo1"), list->listView);
        EXPECT_EQ(r.messageTexts(), (std::vector<std::string>{"Can not paste to topology domain in tree view"}));
    }
    { // onto a favourite: both added as new records
        ScriptedResponder r;
        // Selects both rows again, so this drop does not depend on what the refused ones left
        // selected.
        list->listView->items().item(0)->setSelected(true);
        list->listView->items().item(1)->setSelected(true);
        dropOnTree(item("Fav1"), list->listView);
        EXPECT_TRUE(r.messages().empty());
        EXPECT_EQ(listCaptions(), (std::vector<std::string>{"edge", "radius 802.1X"}));
        // After a successful drop the pane switches to the target, so the captions checked above
        // are those of the copies in Fav1.
        EXPECT_EQ(host.ListView->caption(), "ListViewForm-Fav1");
        // One clipboard entry per dragged row.
        EXPECT_EQ(host.ClipboardNodes.size(), 2u);
    }

    // Closed, then re-created by a domain click: maximised, in the current style.
    host.style = plat::vsSmallIcon;
    // Closing destroys the window once events have run, so `list` must not be used after this
    // point. The tests go through host.ListView, which turns null by itself.
    list->closeForm();
    plat::testing::processEvents(50);
    EXPECT_FALSE(host.ListView);
    EXPECT_FALSE(host.checked[HostMenuItem::ListView1]);
    click(item("Net20"));
    ASSERT_TRUE(host.ListView);
    EXPECT_NE(host.ListView.data(), nullptr);
    // The new pane asks the host for the checked style when it is created and does not carry over
    // the report style of the closed one.
    EXPECT_EQ(host.ListView->listView->viewStyle(), plat::vsSmallIcon);
    EXPECT_TRUE(host.ListView->mdiSubWindow()->isMaximized());
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"edge", "radius 802.1X"}));
}

TEST_F(PanesTest, ListColumnsAreSizedToTheirTexts)
{
    NetworkFixture net;
    host.style = plat::vsReport;
    load(net);
    const std::string longName(60, 'W');
    TreeViewForm::NodeOf(item("printer"))->SetAliasName(longName);
    click(item("Net10"));
    ListViewForm* list = host.ListView;
    ASSERT_TRUE(list);
    // Fills the list again with the long name in place; the widths are measured after that and
    // after the events that lay out the view.
    tree->FillListView(item("Net10"));
    plat::testing::processEvents(20);
    // Measured with the report view's own font, because the widths have to fit the text as this
    // view draws it.
    const QFontMetrics metrics(list->listView->reportView()->font());
    EXPECT_GE(list->listView->columnWidth(0), metrics.horizontalAdvance(QString::fromStdString(longName)));
    // The header text counts as well: a column may not become narrower than its own title.
    EXPECT_GE(list->listView->columnWidth(1), metrics.horizontalAdvance("Location"));
    // Columns are sized one by one, so the long name in the first does not widen the role column.
    EXPECT_LT(list->listView->columnWidth(2), list->listView->columnWidth(0));
}

TEST_F(PanesTest, ListRowsKeepTheTreeInStepAndStartModules)
{
    NetworkFixture net;
    load(net);
    click(item("Net10"));
    ListViewForm* list = host.ListView;
    // A click on a device row selects its tree node.
    list->listView->setSelected(list->listView->items().item(1)); // printer
    EXPECT_EQ(tree->treeView->selected(), item("printer"));
    EXPECT_EQ(host.Selection().CurrentNode, TreeViewForm::NodeOf(item("printer")));
    // A double click on a domain row shows its members in the same pane.
    list->listView->setSelected(list->listView->items().item(2)); // Sub10
    // The handler works on the selected row, so the row has to be selected before the call.
    list->listViewDblClick();
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"deep"}));
    EXPECT_EQ(tree->treeView->selected(), item("Sub10"));
    EXPECT_EQ(host.Selection().CurrentMapID, 10);
    // Rows dropped on a domain row of the list itself go below that domain.
    click(item("Net20"));
    // Leaves a row of another domain selected before the tree and the list move to Net10, so the
    // drop below has to work with the rows now shown.
    host.ListView->listView->setSelected(host.ListView->listView->items().item(0)); // edge
    tree->treeView->setSelected(item("Net10"));
    tree->FillListView(item("Net10"));
    list = host.ListView;
    // Goes through all the rows and deselects those that do not match, so the printer is the one
    // row dragged.
    for (int i = 0; i < list->listView->items().count(); ++i)
        list->listView->items().item(i)->setSelected(list->listView->items().item(i)->caption() == "printer");
    {
        ScriptedResponder r;
        // The drop handler takes a position, so the row is turned into a point. Row 2 is Sub10, as
        // Net10 lists core, printer and Sub10 in that order.
        const QPoint onSub10 =
            list->listView->reportView()->visualRect(list->listView->reportView()->model()->index(2, 0)).center();
        list->listView->OnDragDrop(list->listView, list->listView, onSub10);
        EXPECT_TRUE(r.messages().empty());
    }
    // The drop moves the pane on to the target domain, where the copied printer stands beside
    // deep.
    EXPECT_EQ(listCaptions(), (std::vector<std::string>{"deep", "printer"}));
    EXPECT_EQ(host.ListView->caption(), "ListViewForm-Sub10");
    click(item("Sub10"));

    // On an SNMP device row it starts the module.
    list->listView->setSelected(list->listView->items().item(0));
    list->listViewDblClick();
    ASSERT_EQ(host.modules.size(), 1u);
    EXPECT_EQ(host.modules[0]->GetAliasName(), "deep");
    // The key goes to the view that shows the current style, as that is the widget holding the
    // focus when a user presses it.
    QTest::keyClick(list->listView->view(), Qt::Key_Delete);
    EXPECT_EQ(host.deletes, 1);
}

TEST_F(PanesTest, StatisticsWindowsCountAndChart)
{
    NetworkFixture net;
    // A device in its subnet and in two favourites counts once.
    net.db.execute("insert into MapTab (MapID, MapName, MapType, ParentID) values (12, 'Fav2', 3, 4)");
    // With its subnet and the two favourites, edge now has three records in the tree, while a
    // count by device must still give one.
    net.db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (9, 4)");
    net.db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (12, 4)");
    // Fifteen characters, long enough to show that chart labels are shortened while list rows keep
    // the full name.
    net.db.execute("update MapTab set MapName='Subnet-20-long!' where MapID=7");
    load(net);
    click(item("Root"));

    auto rows = [](BasicInformationForm& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.ListView1->items().count(); ++i)
            out.push_back(f.ListView1->items().item(i)->caption() + "=" + f.ListView1->items().item(i)->subItem(0));
        return out;
    };
    // The counts include the top domains. Twelve domains are the root, four in the Ethernet branch
    // (itself, two subnets and Sub10), two for companies, three favourites and two topologies. Of
    // the four devices counted, core, radius and edge are SNMP devices and the printer is the
    // general one.
    auto* all = new TreeBasicInformationForm(host);
    EXPECT_EQ(all->caption(), "All Basic Information ");
    // core, printer, radius and edge count; deep (below Sub10) does not.
    EXPECT_EQ(rows(*all),
              (std::vector<std::string>{"Domain=12", "Ethernet Domain=4", "CompanyGroup Domain=2", "Favorite Domain=3",
                                        "Total Device=4", "  SNMP Device=3", "      Application Server=1",
                                        "      Session Service=0", "      Router/Switch=1", "      Bridge/Switch=1",
                                        "      Hub/Repeater=0", "  General Device=1"}));
    // The chart starts as a pie; the two buttons below switch between bar and pie.
    EXPECT_FALSE(all->TypeCharts.BarShown());
    ASSERT_EQ(all->TypeCharts.PieSeries->count(), 2);
    EXPECT_EQ(all->TypeCharts.PieSeries->slices()[0]->label().toStdString(), " SNMP Device");
    EXPECT_EQ(all->TypeCharts.PieSeries->slices()[0]->value(), 3);
    EXPECT_EQ(all->TypeCharts.PieSeries->slices()[0]->brush().color(), QColor(0, 0, 255));
    EXPECT_EQ(all->TypeCharts.PieSeries->slices()[1]->brush().color(), QColor(255, 255, 0));
    ASSERT_EQ(all->RoleCharts.BarSeries->count(), 5);
    EXPECT_EQ(all->RoleCharts.BarSeries->barSets()[1]->label().toStdString(), "Session Service");
    EXPECT_EQ(all->RoleCharts.BarSeries->barSets()[1]->color(), QColor(255, 0, 0));
    // Each role is a bar set of its own with a single value, so the value stands at index 0. Set 2
    // is Router/Switch, where core counts.
    EXPECT_EQ(all->RoleCharts.BarSeries->barSets()[2]->at(0), 1);
    all->BitBtn2Click();
    EXPECT_TRUE(all->TypeCharts.BarShown());
    all->BitBtn1Click();
    EXPECT_FALSE(all->TypeCharts.BarShown());

    // Ethernet: one row and one chart point per subnet, with its member count.
    tree->treeView->setSelected(item("Ethernet"));
    // The window takes its domain from the tree's selection, so the item is selected before
    // construction. A second window for the same domain is a separate object and does not replace
    // the first.
    auto* eth = new DomainBasicInfomationForm(host);
    auto* eth2 = new DomainBasicInfomationForm(host);
    EXPECT_NE(eth, eth2);
    EXPECT_EQ(eth->caption(), "Basic information of domain Ethernet");
    // The figure counts direct members of either kind: Net10 has core, printer and the subdomain
    // Sub10, which makes 3.
    EXPECT_EQ(rows(*eth), (std::vector<std::string>{"Total Subdomain=2", "  Net10=3", "  Subnet-20-long!=2"}));
    ASSERT_TRUE(eth->TopLevel);
    ASSERT_EQ(eth->Level1Charts.PieSeries->count(), 2);
    // The first twelve characters followed by a tilde.
    EXPECT_EQ(eth->Level1Charts.PieSeries->slices()[1]->label().toStdString(), "Subnet-20-lo~");
    EXPECT_EQ(eth->Level1Charts.BarSeries->barSets()[1]->at(0), 2);
    // The form has not been shown yet, so plain visibility would be false for any child. Asking
    // relative to the form tells whether the page control was hidden explicitly.
    EXPECT_FALSE(eth->PageControl1->isVisibleTo(eth));
    eth->showForm();
    plat::testing::processEvents(20);
    eth->OnActivate(eth);
    EXPECT_EQ(eth->caption(), "Domain Ethernet Basic Infomation");

    // A level-2 domain: direct children only.
    tree->treeView->setSelected(item("Net10"));
    auto* net10 = new DomainBasicInfomationForm(host);
    // Sub10 counts as a domain, but its device deep is left out, which leaves core and the
    // printer.
    EXPECT_EQ(rows(*net10), (std::vector<std::string>{"Total Domain=1", "Total Device=2", "  SNMP Device=1",
                                                      "      Application Server=0", "      Session Service=0",
                                                      "      Router/Switch=1", "      Bridge/Switch=0",
                                                      "      Hub/Repeater=0", "  General Device=1"}));
    // The slices follow the order of the role rows, so index 2 is Router/Switch.
    EXPECT_EQ(net10->RoleCharts.PieSeries->slices()[2]->value(), 1);
    // The forms were made with new and are held by raw pointers, so they are closed here and the
    // events after it let them be freed while the host still exists.
    for (plat::Form* f : std::initializer_list<plat::Form*>{all, eth, eth2, net10})
        f->closeForm();
    plat::testing::processEvents(20);
}

TEST_F(PanesTest, FindDialogSearchesSortsAndShowsTheChosenNode)
{
    NetworkFixture net;
    load(net);
    click(item("Net20"));
    auto* find = new FindDeviceInTreeForm(host);
    find->showForm();
    EXPECT_TRUE(find->StaysOnTop());
    // Joins the four columns of each row with bars: name, address, the domain it lies in, and
    // role. A domain has no address, and the root has no domain above it, so those cells are
    // empty.
    auto rows = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < find->FindResultLV->items().count(); ++i) {
            const plat::ListItem* it = find->FindResultLV->items().item(i);
            out.push_back(it->caption() + "|" + it->subItem(0) + "|" + it->subItem(1) + "|" + it->subItem(2));
        }
        return out;
    };
    auto status = [&] { return find->statusBar()->currentMessage().toStdString(); };

    plat::testing::typeText(find->AliasNameEdit, "eth");
    QTest::mouseClick(find->Start, Qt::LeftButton);
    // "eth" finds "Ethernet" because letter case is ignored while the box is off.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ethernet||Root|Domain"}));
    EXPECT_EQ(status(), "Find 1 object");
    EXPECT_FALSE(find->StaysOnTop());

    find->CheckBox1->setChecked(true);
    plat::testing::typeText(find->AliasNameEdit, "ethernet");
    QTest::keyClick(find->AliasNameEdit, Qt::Key_Return); // Enter starts the search
    // With the box on, case counts: the name begins with a capital E, so "ethernet" no longer
    // matches.
    EXPECT_EQ(status(), "Can not find object");
    plat::testing::typeText(find->AliasNameEdit, "Root");
    QTest::keyClick(find->AliasNameEdit, Qt::Key_Return);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Root|||Domain"}));

    // Changing "Search By" empties the text; addresses match as substrings.
    find->CheckBox1->setChecked(false);
    find->SearchByCB->setCurrentIndex(1);
    plat::events(find->SearchByCB).OnChange(find->SearchByCB);
    EXPECT_TRUE(find->AliasNameEdit->text().isEmpty());
    plat::testing::typeText(find->AliasNameEdit, "10.1.1.1");
    QTest::mouseClick(find->Start, Qt::LeftButton);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"core (802.1X)|10.1.1.1|Net10|Router/Switch", "printer|10.1.1.10|Net10|Unknown",
                                        "radius 802.1X|110.1.1.1|Net20|Application Server",
                                        "core (802.1X)|10.1.1.1|Corvane|Router/Switch"}));
    EXPECT_EQ(status(), "Find 4 objects");

    // Each column click reverses the previous direction.
    find->FindResultLVColumnClick(2);
    // Column 0 is the caption, so column 2 is read as subItem(1). This first click sorts
    // ascending, the next one descending although the column differs, and the third ascending
    // again.
    EXPECT_EQ(find->FindResultLV->items().item(0)->subItem(1), "Corvane");
    find->FindResultLVColumnClick(0);
    EXPECT_EQ(find->FindResultLV->items().item(0)->caption(), "radius 802.1X");
    find->FindResultLVColumnClick(0);
    EXPECT_EQ(find->FindResultLV->items().item(0)->caption(), "core (802.1X)");

    { // the three input messages; the dialog stays on top again
        struct Bad {
            int kind;
            const char* text;
            const char* message;
        };
        for (const Bad& b : {Bad{0, "   ", "You should input strings."}, Bad{2, "", "You should input strings."},
                             Bad{1, "224.1.1.1", "IP Address From 1.0.0.0 To 223.255.255.255"}}) {
            ScriptedResponder r;
            find->SearchByCB->setCurrentIndex(b.kind);
            plat::testing::typeText(find->AliasNameEdit, b.text);
            QTest::mouseClick(find->Start, Qt::LeftButton);
            EXPECT_EQ(r.messageTexts(), (std::vector<std::string>{b.message}));
            EXPECT_EQ(r.messages()[0].caption, "Confirm");
            // The rows of the search before are gone too: a refused input does not leave old
            // results standing.
            EXPECT_EQ(find->FindResultLV->items().count(), 0);
            EXPECT_TRUE(find->StaysOnTop());
        }
    }

    // A double click on a device row selects its row in the list pane; the tree keeps its selection.
    find->SearchByCB->setCurrentIndex(0);
    plat::testing::typeText(find->AliasNameEdit, "printer");
    QTest::mouseClick(find->Start, Qt::LeftButton);
    ASSERT_EQ(find->FindResultLV->items().count(), 1);
    // Turns null when the dialog is destroyed, which makes the freeing visible without touching
    // the dead object.
    QPointer<FindDeviceInTreeForm> guard(find);
    // A domain other than the printer's, so the check at the end can tell whether the dialog moved
    // the tree's selection.
    tree->treeView->setSelected(item("Net20"));
    find->FindResultLV->setSelected(find->FindResultLV->items().item(0));
    find->FindResultLVDblClick();
    // Lets the destruction take place that closing the dialog has put off until the event loop
    // runs.
    plat::testing::processEvents(20);
    EXPECT_FALSE(guard); // closed and freed
    EXPECT_EQ(host.ListView->caption(), "ListViewForm-Net10");
    ASSERT_TRUE(host.ListView->listView->selected());
    EXPECT_EQ(host.ListView->listView->selected()->caption(), "printer");
    EXPECT_EQ(host.ListView->listView->selCount(), 1);
    EXPECT_EQ(tree->treeView->selected(), item("Net20"));
}

TEST_F(PanesTest, FindRowOfADeletedNodeOnlyClosesTheDialog)
{
    NetworkFixture net;
    load(net);
    auto* find = new FindDeviceInTreeForm(host);
    find->showForm();
    plat::testing::typeText(find->AliasNameEdit, "edge");
    QTest::mouseClick(find->Start, Qt::LeftButton);
    ASSERT_EQ(find->FindResultLV->items().count(), 1);
    // The node goes away and is freed while the dialog is open.
    plat::TreeNode* edge = item("edge");
    // Takes ownership of the record out of the tree. This has to precede the removal of the item,
    // since the record is looked up through the item.
    std::unique_ptr<CNode> record = tree->Release(TreeViewForm::NodeOf(edge));
    edge->remove();
    // Frees the record while the dialog still shows a row for it. The double click below must
    // recognise that the node is gone before using it.
    record.reset();
    QPointer<FindDeviceInTreeForm> guard(find);
    find->FindResultLV->setSelected(find->FindResultLV->items().item(0));
    find->FindResultLVDblClick();
    plat::testing::processEvents(20);
    EXPECT_FALSE(guard);
}

TEST_F(PanesTest, MainWindowPictureWithTreeListAndStatistics)
{
    NetworkFixture net;
    host.style = plat::vsReport;
    load(net);
    click(item("Net10"));
    auto* stats = new TreeBasicInformationForm(host);
    // Placed in the MDI area beside the list pane, so that tiling can give each window a part of
    // the area.
    stats->setMdiParent(host.area);
    stats->showForm();
    // The list pane was opened maximised and could cover the statistics window; tiled, both appear
    // in the picture.
    host.area->tileSubWindows();
    plat::testing::processEvents(50);
    const std::string path = plat::testing::outputDir() + "/network-views.png";
    ASSERT_TRUE(plat::testing::grabToPng(host.main, path));
    // Loads the saved file again, so the checks below look at what was really written.
    QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());

    // The picture shows each pane where it lies in the window, drawn rather than blank, and the
    // tree's selected network in the selection colour.
    auto region = [&](QWidget* w) { return QRect(w->mapTo(&host.main, QPoint(0, 0)), w->size()); };
    // Collects the distinct colours in a rectangle. Looking at every second pixel in both
    // directions needs a quarter of the reads and still meets text and icons.
    auto colours = [&](const QRect& r) {
        std::set<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                seen.insert(picture.pixel(x, y));
        return seen;
    };
    ASSERT_TRUE(host.ListView);
    for (QWidget* pane : {static_cast<QWidget*>(tree->treeView->viewport()),
                          static_cast<QWidget*>(host.ListView->listView), static_cast<QWidget*>(stats)}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        const QRect r = region(pane);
        ASSERT_TRUE(picture.rect().contains(r));
        // A blank pane would give one colour, or two with a frame; more than two means that
        // something was drawn in it.
        EXPECT_GT(colours(r).size(), 2u);
    }
    // The item's rectangle is relative to the tree's viewport, so it is shifted by the viewport's
    // place in the window.
    const QRect row = tree->treeView->visualItemRect(item("Net10")->qtItem())
                          .translated(region(tree->treeView->viewport()).topLeft());
    EXPECT_TRUE(colours(row).count(tree->treeView->palette().color(QPalette::Highlight).rgb()));
}

TEST_F(PanesTest, IconCaptionsOfLongNamesStayWhole)
{
    // A company and a device with names as long as real ones.
    const std::string company = "Corvane Technology Corporation International";
    const std::string device = "dist-sw-bldg2-floor3-rack07-agent11";
    NetworkFixture net;
    // Both renames have to come before load, which copies the names into the tree.
    net.db.execute("update MapTab set MapName=:Name where MapID=8", {{"Name", company}});
    net.db.execute("update GeneralInfoTab set AliasName=:Name where DeviceID=1", {{"Name", device}});
    host.style = plat::vsIcon;
    load(net);
    // Root lists the short names of the top domains, while the company lists the device with the
    // long name, so both kinds of caption pass through the same checks.
    for (const std::string& domain : {std::string("Root"), company}) {
        SCOPED_TRACE(domain);
        click(item(domain));
        ASSERT_TRUE(host.ListView);
        plat::testing::processEvents(50);
        QListView* view = host.ListView->listView->iconView();
        ASSERT_EQ(host.ListView->listView->viewStyle(), plat::vsIcon);
        // Becomes part of the picture's file name, with each character that is no letter or digit
        // replaced by an underscore. The cast in the loop keeps isalnum defined for bytes above
        // 127.
        std::string name = domain;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        ASSERT_TRUE(plat::testing::grabToPng(*view, plat::testing::outputDir() + "/list-icons-" + name + ".png"));
        // Each caption's lines, as the item's delegate breaks them, fit its cell under the icon.
        const QFontMetrics metrics(view->font());
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString caption = index.data(Qt::DisplayRole).toString();
            const QRect cell = view->visualRect(index);
            // The width left for text. The style's margin plus one pixel is taken off on both
            // sides, so a margin of 2 in a cell 100 wide leaves 94.
            const int room = cell.width() - 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
            // Words wider than the cell break anywhere, the others at blanks.
            QStringList words = caption.split(' ');
            // Splitting at an empty string yields the single characters, and joining them with
            // zero-width spaces lets the word break between any two without changing how it looks.
            for (QString& word : words)
                if (metrics.horizontalAdvance(word) > room)
                    word = word.split(QString()).join(QChar(0x200B));
            // The rectangle is as wide as the cell allows and far taller than any caption needs,
            // so the height that comes back is that of the fully wrapped text and is not cut off.
            const QRect text =
                metrics.boundingRect(QRect(0, 0, room, 10000), Qt::AlignHCenter | Qt::TextWordWrap, words.join(' '));
            // The icon stands above the text, so their heights add up and together must not exceed
            // the cell; otherwise the last line of the caption would be cut.
            EXPECT_LE(view->iconSize().height() + text.height(), cell.height()) << caption.toStdString();
        }
    }
}
