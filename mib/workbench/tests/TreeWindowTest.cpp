// The tree window of a stored module, offscreen, on a fresh MIB database with SNMPv2-MIB,
// IANAifType-MIB, IF-MIB and a small module of SMIv1 traps compiled: the tree, the property pane,
// the compliance numbering, the context menu's rules, the tree search and tree printing.
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/PrintedWords.h>
#include <mib/appwindows/ui/AboutForm.h>
#include <mib/appwindows/ui/ChildWindows.h>
#include <mib/progress/ProgressForm.h>
#include <mib/tree/FindDialog.h>
#include <mib/tree/MibTreeData.h>
#include <mib/tree/PrintTree.h>
#include <mib/workbench/ui/MainForm.h>
#include <mib/workbench/ui/StartUp.h>
#include <plat/Fonts.h>
#include <plat/QtText.h>
#include <plat/Registry.h>
#include <plat/TreeView.h>
#include <plat/db/Dataset.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

using namespace kelvrin;
using namespace mibtree;

namespace {

using appwindows::testing::Installation;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class TreeWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        inst = new Installation;
        responder = new plat::testing::ScriptedResponder;
        startUp = new TKelvrinStartUp;
        ASSERT_FALSE(startUp->Start({}));
        main = startUp->MainForm;
        for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB"})
            main->RunRequest(Installation::mib(m), "-c");
        main->RunRequest(orvtest::sourceDir() + "/mib/workbench/tests/data/ACME-TRAP-MIB", "-c");
    }
    static void TearDownTestSuite()
    {
        delete startUp;
        delete responder;
        delete inst;
    }

    // Opens the module through the main window and returns its tree window.
    TMDIChild* Open(const std::string& module, int flag)
    {
        main->CreateMDIChild(module, flag);
        for (plat::Form* f : main->childForms())
            if (auto* t = qobject_cast<TMDIChild*>(f); t && t->caption() == module)
                return t;
        return nullptr;
    }
    static plat::TreeNode* Find(TMDIChild& w, const std::string& text)
    {
        const auto hits = w.MibTree->findItems(plat::toQ(text), Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : w.MibTree->nodeOf(hits.front());
    }
    static std::string Click(TMDIChild& w, const std::string& text)
    {
        plat::TreeNode* n = Find(w, text);
        EXPECT_TRUE(n) << text;
        if (!n)
            return {};
        w.MibTree->setSelected(n);
        w.MibTreeClick();
        return plat::fromQ(w.property_memo->toPlainText());
    }
    static std::vector<std::string> Roots(TMDIChild& w)
    {
        std::vector<std::string> r;
        for (int i = 0; i < w.MibTree->topLevelItemCount(); ++i)
            r.push_back(plat::fromQ(w.MibTree->topLevelItem(i)->text(0)));
        return r;
    }

    static Installation* inst;
    static plat::testing::ScriptedResponder* responder;
    static TKelvrinStartUp* startUp;
    static TMainForm* main;
};
Installation* TreeWindow::inst = nullptr;
plat::testing::ScriptedResponder* TreeWindow::responder = nullptr;
TKelvrinStartUp* TreeWindow::startUp = nullptr;
TMainForm* TreeWindow::main = nullptr;

TEST_F(TreeWindow, IfMibTreeAndPane)
{
    TMDIChild* w = Open("IF-MIB", 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(Roots(*w),
              (std::vector<std::string>{"MIB Tree", "SNMPv1 Traps", "Type Assignments", "Textual Conventions"}));
    EXPECT_EQ(main->progressForm()->caption(), "Loading compiled MIB module [ IF-MIB ]");
    EXPECT_TRUE(Find(*w, "ifIndex"));
    // The placeholders of what the module does not define.
    EXPECT_EQ(Click(*w, "No Traps"), "No information\t\n");
    EXPECT_EQ(Click(*w, "No Type Assignments"), "No information\t\n");

    std::string pane = Click(*w, "ifTable");
    EXPECT_TRUE(Contains(pane, "Base syntax\tSequence Of ifEntry")) << pane;
    EXPECT_TRUE(w->Info_Menu->isEnabled());
    EXPECT_TRUE(w->TableView_Menu->isEnabled());
    EXPECT_TRUE(main->action("Table View")->isEnabled());

    pane = Click(*w, "ifEntry");
    EXPECT_TRUE(Contains(pane, "Index\t1.ifIndex\n")) << pane;

    pane = Click(*w, "ifAdminStatus");
    EXPECT_TRUE(Contains(pane, "Value list\t1 : up(1)\n\t2 : down(2)\n")) << pane;
    EXPECT_FALSE(w->TableView_Menu->isEnabled());

    pane = Click(*w, "ifMIB");
    EXPECT_TRUE(Contains(pane, "Base syntax\tModule Identity\n")) << pane;
    EXPECT_TRUE(Contains(pane, "Last updated\t200006140000Z\n")) << pane;
    EXPECT_TRUE(Contains(pane, "Revision 3:\n")) << pane;
    EXPECT_TRUE(Contains(pane, "     Date\t")) << pane;
    EXPECT_TRUE(Contains(pane, "     Descriptiion")) << pane;

    pane = Click(*w, "MIB Tree");
    EXPECT_EQ(pane, "No information\n");
    EXPECT_FALSE(main->action("Info")->isEnabled());

    // The runs keep their colours: the caption navy, its value black.
    Click(*w, "ifIndex");
    QTextBlock first = w->property_memo->document()->firstBlock();
    ASSERT_TRUE(first.isValid());
    std::vector<std::pair<std::string, QColor>> runs;
    for (auto it = first.begin(); !it.atEnd(); ++it)
        runs.emplace_back(plat::fromQ(it.fragment().text()), it.fragment().charFormat().foreground().color());
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, "Object name\t");
    EXPECT_EQ(runs[0].second, QColor(0, 0, 128));
    EXPECT_EQ(runs[1].first, "ifIndex");
    EXPECT_EQ(runs[1].second, QColor(Qt::black));

    // The context menu: right button only, not on roots or definitions; OID Table by the address.
    w->MibTree->setSelected(Find(*w, "ifTable"));
    EXPECT_FALSE(w->PreparePopup(Qt::LeftButton));
    ASSERT_TRUE(w->PreparePopup(Qt::RightButton));
    EXPECT_FALSE(w->Expand1->isEnabled());
    EXPECT_TRUE(w->Collapse1->isEnabled());
    EXPECT_FALSE(w->OIDTable1->isVisible());
    main->CB_IP->setEditText("531.642.753.864");
    w->PreparePopup(Qt::RightButton);
    EXPECT_TRUE(w->OIDTable1->isVisible());
    // The code is the installation's setting: another one moves the item to that text.
    plat::regWriteString(plat::Hive::LocalMachine, appwindows::kOidTableKey, appwindows::kOidTableCodeValue,
                         "10.9.8.7");
    w->PreparePopup(Qt::RightButton);
    EXPECT_FALSE(w->OIDTable1->isVisible());
    main->CB_IP->setEditText("10.9.8.7");
    w->PreparePopup(Qt::RightButton);
    EXPECT_TRUE(w->OIDTable1->isVisible());
    plat::regWriteString(plat::Hive::LocalMachine, appwindows::kOidTableKey, appwindows::kOidTableCodeValue,
                         appwindows::kOidTableCodeDefault);
    main->CB_IP->setEditText("127.0.0.1");
    w->MibTree->setSelected(Find(*w, "ifIndex"));
    w->PreparePopup(Qt::RightButton);
    EXPECT_FALSE(w->Expand1->isEnabled());
    EXPECT_FALSE(w->Collapse1->isEnabled());
    plat::TreeNode* table = Find(*w, "ifTable");
    w->MibTree->setSelected(table);
    ASSERT_TRUE(w->PreparePopup(Qt::RightButton));
    w->Collapse1->trigger();
    EXPECT_FALSE(table->expanded());
    w->PreparePopup(Qt::RightButton);
    EXPECT_TRUE(w->Expand1->isEnabled());
    EXPECT_FALSE(w->Collapse1->isEnabled());
    EXPECT_TRUE(main->action("tool:Expand tree")->isEnabled());
    w->Expand1->trigger();
    EXPECT_TRUE(table->expanded());
    EXPECT_TRUE(Find(*w, "ifEntry")->expanded());
    w->MibTree->setSelected(Find(*w, "MIB Tree"));
    EXPECT_FALSE(w->PreparePopup(Qt::RightButton));
    w->MibTree->setSelected(Find(*w, "Textual Conventions"));
    EXPECT_FALSE(w->PreparePopup(Qt::RightButton));
    w->MibTree->setSelected(Find(*w, "InterfaceIndex"));
    EXPECT_FALSE(w->PreparePopup(Qt::RightButton));

    // "&Node Properties" hides the pane of every tree window, the tool button shows it again.
    w->NodeProperty1->trigger();
    EXPECT_FALSE(w->property_memo->isVisibleTo(w));
    EXPECT_FALSE(main->action("tool:Node Property")->isChecked());
    main->action("tool:Node Property")->trigger();
    EXPECT_TRUE(w->property_memo->isVisibleTo(w));
    EXPECT_TRUE(w->NodeProperty1->isChecked());

    Click(*w, "ifTable");
    w->resize(900, 600);
    ASSERT_TRUE(plat::testing::grabToPng(*w, plat::testing::outputDir() + "/kelvrin-tree.png"));
}

TEST_F(TreeWindow, ComplianceClausesNumberedAcrossTheModule)
{
    EXPECT_EQ(inst->q("SELECT Idx, count(*) FROM \"IF-MIB_Module_Comp_Component\" GROUP BY Idx"), "0|11\n1|10\n2|10\n");
    TMDIChild* w = Open("IF-MIB", 1);
    ASSERT_TRUE(w);
    struct Case {
        const char* node;
        int components;
        std::vector<const char*> with, without;
    };
    const Case cases[] = {
        {"ifCompliance3", 11, {"ifVHCPacketGroup", "ifAlias"}, {"ifTestGroup", "ifStackStatus"}},
        {"ifCompliance", 10, {"ifTestGroup"}, {"ifAlias"}},
        {"ifCompliance2", 10, {"ifStackStatus", "ifAlias"}, {"ifVHCPacketGroup"}},
    };
    for (const Case& c : cases) {
        const std::string pane = Click(*w, c.node);
        size_t n = 0;
        for (size_t at = pane.find("Components:"); at != std::string::npos; at = pane.find("Components:", at + 1))
            ++n;
        EXPECT_EQ(n, static_cast<size_t>(c.components)) << c.node;
        for (const char* s : c.with)
            EXPECT_TRUE(Contains(pane, std::string(":") + s + "\n")) << c.node << " " << s;
        for (const char* s : c.without)
            EXPECT_FALSE(Contains(pane, std::string(":") + s + "\n")) << c.node << " " << s;
    }
}

TEST_F(TreeWindow, MacroModuleWithoutTree)
{
    TMDIChild* w = Open("SNMPv2-TC", 0);
    ASSERT_TRUE(w);
    EXPECT_TRUE(Find(*w, "No MIB tree node"));
    const std::string pane = Click(*w, "TimeStamp");
    EXPECT_TRUE(Contains(pane, "Base syntax\tTimeTicks\nComposed syntax\tTimeTicks\n")) << pane;
    EXPECT_TRUE(Contains(pane, "Status\tcurrent\n")) << pane;
    EXPECT_EQ(Click(*w, "No MIB tree node"), "");
}

TEST_F(TreeWindow, MissingTablesGiveTheErrorBoxAndAWindowWithWhatWasRead)
{
    responder->answerMessage(plat::mrOk, "no such table");
    TMDIChild* w = Open("NO-SUCH-MIB", 1);
    ASSERT_TRUE(w);
    EXPECT_TRUE(Contains(responder->messages().back().text, "no such table")) << responder->messages().back().text;
    EXPECT_EQ(Roots(*w).size(), 4u);
    w->closeForm();
}

// The tree read one query per node, as the window once read it: the children of a node are the
// rows naming its OID as their parent, in the order the table returns them. The one-pass read
// must give exactly this tree.
void PerNodeChildren(plat::db::Database& db, const std::string& table, mibtree::Node& parent, const std::string& oid,
                     std::set<std::string>& path)
{
    if (oid.empty() || !path.insert(oid).second)
        return;
    std::vector<std::tuple<std::string, std::string, int>> rows;
    {
        plat::db::Query q(db);
        q.setSql("SELECT * FROM " + table + " WHERE Parent_OID = :o");
        q.paramByName("o").setValue(oid);
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows.emplace_back(q.fieldByName("Label").asString(), q.fieldByName("OID").asString(),
                              q.fieldByName("Mib_Syntax").asInteger());
    }
    for (const auto& [label, childOid, code] : rows) {
        mibtree::Node n{label, mibtree::ImageOfCode(code), mibtree::ImageOfCode(code), code, {}};
        PerNodeChildren(db, table, n, childOid, path);
        parent.children.push_back(std::move(n));
    }
    path.erase(oid);
}

mibtree::Node PerNodeTree(plat::db::Database& db, const std::string& module)
{
    const std::string table = plat::db::quoteIdentifier(module);
    mibtree::Node tree;
    std::vector<std::pair<std::string, std::string>> tops;
    plat::db::Query q(db);
    q.setSql("SELECT * FROM " + table + " WHERE Parent_OID = 'NULL'");
    q.open();
    for (q.first(); !q.eof(); q.next())
        tops.emplace_back(q.fieldByName("Label").asString(), q.fieldByName("OID").asString());
    for (const auto& [label, oid] : tops) {
        tree.children.push_back({label, mibtree::ImgNone, mibtree::ImgNone, -1, {}});
        std::set<std::string> path;
        PerNodeChildren(db, table, tree.children.back(), oid, path);
    }
    return tree;
}

// A tree's nodes below `n` as lines of depth, text and images (and the row's code), for
// comparison with readable differences.
void Flatten(const mibtree::Node& n, int depth, bool code, std::string& out)
{
    out += std::string(std::size_t(depth), ' ') + n.text + " " + std::to_string(n.image) + "/" +
           std::to_string(n.selectedImage) + (code ? " " + std::to_string(n.code) : "") + "\n";
    for (const mibtree::Node& c : n.children)
        Flatten(c, depth + 1, code, out);
}

std::string Flat(const mibtree::Node& n, bool code = true)
{
    std::string out;
    for (const mibtree::Node& c : n.children)
        Flatten(c, 0, code, out);
    return out;
}

// A tree view's nodes below `n` the same way; a node with children that is not expanded says so.
void FlattenView(plat::TreeNode* n, int depth, std::string& out)
{
    out += std::string(std::size_t(depth), ' ') + n->text() + " " + std::to_string(n->imageIndex()) + "/" +
           std::to_string(n->selectedIndex()) + (n->hasChildren() && !n->expanded() ? " collapsed" : "") + "\n";
    for (int i = 0; i < n->count(); ++i)
        FlattenView(n->item(i), depth + 1, out);
}

std::string FlatView(plat::TreeNode* n)
{
    std::string out;
    for (int i = 0; i < n->count(); ++i)
        FlattenView(n->item(i), 0, out);
    return out;
}

TEST_F(TreeWindow, RepeatedLabelsFollowTheRowsOids)
{
    plat::db::Database db = plat::db::Database::open(inst->databasePath());
    db.execute("CREATE TABLE \"LOOP-MIB\" AS SELECT * FROM \"IF-MIB\" WHERE 0");
    db.execute("CREATE TABLE \"LOOP-MIB_Trap\" AS SELECT * FROM \"IF-MIB_Trap\" WHERE 0");
    struct R {
        const char* label;
        const char* oid;
        const char* parent;
    };
    // Two nodes named "dup" with different children, and two rows that name each other as parent.
    const R rows[] = {{"top", "1.9", "NULL"},    {"dup", "1.9.1", "1.9"},   {"dup", "1.9.2", "1.9"},
                      {"a", "1.9.1.1", "1.9.1"}, {"b", "1.9.2.1", "1.9.2"}, {"self", "1.9.1", "1.9.1"},
                      {"x", "1.9.3", "1.9.4"},   {"y", "1.9.4", "1.9.3"}};
    for (const R& r : rows)
        db.execute("INSERT INTO \"LOOP-MIB\" (Label, OID, Parent_OID, Mib_Syntax) VALUES (:l, :o, :p, 16)",
                   {{"l", std::string(r.label)}, {"o", std::string(r.oid)}, {"p", std::string(r.parent)}});
    std::vector<mibtree::Node> roots;
    mibtree::LoadModuleTree(db, "LOOP-MIB", 1, roots);
    ASSERT_EQ(roots[0].children.size(), 1u);
    const auto& top = roots[0].children[0];
    ASSERT_EQ(top.children.size(), 2u);
    ASSERT_EQ(top.children[0].children.size(), 2u);
    EXPECT_EQ(top.children[0].children[0].text, "a");
    EXPECT_EQ(top.children[0].children[1].text, "self");
    EXPECT_TRUE(top.children[0].children[1].children.empty());
    ASSERT_EQ(top.children[1].children.size(), 1u);
    EXPECT_EQ(top.children[1].children[0].text, "b");
    EXPECT_EQ(roots[1].children[0].text, "No Traps");
    EXPECT_EQ(roots[3].children[0].text, "No Textual Conventions");
    EXPECT_EQ(Flat(roots[0]), Flat(PerNodeTree(db, "LOOP-MIB")));
}

TEST_F(TreeWindow, OnePassReadGivesThePerNodeTreeOfEveryStoredModule)
{
    plat::db::Database db = plat::db::Database::open(inst->databasePath());
    int compared = 0;
    for (const std::string& m : main->moduleNames()) {
        if (mibtree::HasNoTree(m))
            continue;
        SCOPED_TRACE(m);
        std::vector<mibtree::Node> roots;
        const int rows = mibtree::LoadModuleTree(db, m, 1, roots);
        const std::string expected = Flat(PerNodeTree(db, m));
        EXPECT_EQ(Flat(roots[0]), expected);
        plat::db::Query count(db);
        count.setSql("SELECT COUNT(*) AS N FROM " + plat::db::quoteIdentifier(m));
        count.open();
        EXPECT_EQ(rows, count.fieldByName("N").asInteger());
        compared += expected.empty() ? 0 : 1;
    }
    EXPECT_GE(compared, 4);
}

// A module bigger than one pass of the fill: the window is there and answers at once with its first
// nodes, and the rest comes on the event loop; in the end the tree is the module's, every branch
// expanded, and the progress window gone. A search meanwhile runs over the whole module; a second
// tree window opened meanwhile lets the first finish first (they share the progress window).
TEST_F(TreeWindow, BigTreeFillsOnTheEventLoopWhileTheWindowIsInUse)
{
    plat::db::Database db = plat::db::Database::open(inst->databasePath());
    db.execute("CREATE TABLE \"BIG-MIB\" AS SELECT * FROM \"IF-MIB\" WHERE 0");
    db.execute("CREATE TABLE \"BIG-MIB_Trap\" AS SELECT * FROM \"IF-MIB_Trap\" WHERE 0");
    constexpr int kGroups = 30, kLeaves = 200;
    {
        plat::db::Transaction t(db);
        auto row = [&](const std::string& label, const std::string& oid, const std::string& parent, int code) {
            db.execute("INSERT INTO \"BIG-MIB\" (Label, OID, Parent_OID, Mib_Syntax) VALUES (:l, :o, :p, :c)",
                       {{"l", label}, {"o", oid}, {"p", parent}, {"c", plat::db::Value(std::int64_t(code))}});
        };
        row("bigRoot", "1.9", "NULL", 16);
        for (int g = 1; g <= kGroups; ++g) {
            const std::string group = "1.9." + std::to_string(g);
            row("big" + std::to_string(g), group, "1.9", 16);
            for (int k = 1; k <= kLeaves; ++k)
                row("big" + std::to_string(g) + "x" + std::to_string(k), group + "." + std::to_string(k), group, 2);
        }
        t.commit();
    }
    const int nodes = 1 + kGroups * (1 + kLeaves);
    ASSERT_GT(nodes, 2 * TMDIChild::kFillStep);
    std::vector<mibtree::Node> roots;
    mibtree::LoadModuleTree(db, "BIG-MIB", 1, roots);

    TMDIChild* w = Open("BIG-MIB", 1);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->filling());
    mibprogress::TProgress_Form* progress = main->progressForm();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->caption(), "Loading compiled MIB module [ BIG-MIB ]");
    EXPECT_LT(w->MibTree->items().count(), nodes);
    EXPECT_TRUE(Contains(Click(*w, "big1x1"), "Object name\tbig1x1\n"));
    int passes = 0;
    while (w->filling() && passes < 1000) {
        QCoreApplication::processEvents();
        ++passes;
    }
    EXPECT_GE(passes, 2);
    EXPECT_FALSE(w->filling());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(FlatView(w->MibTree->items().item(0)), Flat(roots[0], false));
    w->closeForm();
    QCoreApplication::processEvents();

    w = Open("BIG-MIB", 1);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->filling());
    w->MibTree->setSelected(nullptr);
    main->Form_Find->setNextMode(false);
    FindInModuleTree(*w, *main->Form_Find, "big30x200", 1, true, true);
    ASSERT_TRUE(w->MibTree->selected());
    EXPECT_EQ(w->MibTree->selected()->text(), "big30x200");
    EXPECT_FALSE(w->filling());
    w->closeForm();
    QCoreApplication::processEvents();

    w = Open("BIG-MIB", 1);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->filling());
    TMDIChild* other = Open("IF-MIB", 1);
    ASSERT_TRUE(other);
    EXPECT_FALSE(w->filling());
    EXPECT_EQ(FlatView(w->MibTree->items().item(0)), Flat(roots[0], false));
    EXPECT_FALSE(progress->isVisible());
    other->closeForm();
    w->closeForm();
    QCoreApplication::processEvents();
}

TEST_F(TreeWindow, TrapsTypeAssignmentsAndTextualConventions)
{
    TMDIChild* w = Open("ACME-TRAP-MIB", 1);
    ASSERT_TRUE(w);
    // Only SMIv1 traps stand under "SNMPv1 Traps"; the notification is a node of the OID tree.
    plat::TreeNode* traps = Find(*w, "SNMPv1 Traps");
    ASSERT_TRUE(traps);
    ASSERT_EQ(traps->count(), 2);
    EXPECT_EQ(traps->item(0)->text(), "acmeOverflow");
    EXPECT_EQ(traps->item(1)->text(), "acmeQuiet");
    ASSERT_TRUE(Find(*w, "acmeRenamed"));
    EXPECT_EQ(Find(*w, "acmeRenamed")->parent()->text(), "acmeEvents");

    std::string pane = Click(*w, "acmeOverflow");
    EXPECT_EQ(pane, "Trap name\tacmeOverflow\nType\tTrap type\nModule\tACME-TRAP-MIB\n\nEnterprise\tacme\n"
                    "Number\t1\n\nVariables\t1. acmeCount\n\t2. acmeName\nDescription\tThe event counter wrapped.\n");
    EXPECT_FALSE(main->action("Info")->isEnabled());
    // Without variables and description the view ends after the empty line.
    EXPECT_EQ(Click(*w, "acmeQuiet"), "Trap name\tacmeQuiet\nType\tTrap type\nModule\tACME-TRAP-MIB\n\n"
                                      "Enterprise\tacme\nNumber\t2\n\n");
    pane = Click(*w, "AcmeLabel");
    EXPECT_TRUE(Contains(pane, "Type\tTextual convention\n")) << pane;
    EXPECT_TRUE(Contains(pane, "Base syntax\tOCTET STRING\n")) << pane;
    EXPECT_TRUE(Contains(pane, "Display hint\t255a\n")) << pane;
    EXPECT_FALSE(Contains(pane, "Status")) << pane; // a compiled current convention has no status line
    pane = Click(*w, "AcmeCounter");
    EXPECT_TRUE(Contains(pane, "Type\tType assignments\n")) << pane;
    EXPECT_FALSE(Contains(pane, "Description")) << pane;
    pane = Click(*w, "acmeRenamed");
    EXPECT_TRUE(Contains(pane, "Base syntax\tNotification Type\n")) << pane;
    EXPECT_TRUE(Contains(pane, "Objects:\t1. acmeName\n")) << pane;
    EXPECT_TRUE(Contains(pane, "Description\tThe device was given a new name.\n")) << pane;
}

TEST_F(TreeWindow, FindInTheTree)
{
    TMDIChild* w = Open("IF-MIB", 1);
    ASSERT_TRUE(w);
    TForm_Find& f = *main->Form_Find;
    struct Case {
        const char* start; // the selected node ("" none)
        bool nextMode;
        const char* text;
        int direction; // 0 UP, 1 Down
        bool matchCase, wholeWord;
        const char* found; // "" not found
    };
    const Case cases[] = {
        {"", false, "ifindex", 1, false, false, "ifIndex"},
        {"", false, "ifindex", 1, true, false, ""},
        {"", false, "IFINDEX", 1, false, true, "ifIndex"},
        {"", false, "iftable", 1, true, true, ""},
        {"", false, "ifTable", 1, true, true, "ifTable"},
        {"", false, "Descr", 1, true, false, "ifDescr"},          // a part of a label finds the label
        {"ifIndex", false, "ifIndex", 1, false, true, "ifIndex"}, // the first search may hit the start
        {"ifIndex", true, "ifIndex", 1, false, true, ""},         // later ones start next to it
        {"ifOutOctets", true, "ifIn", 0, true, false, "ifInUnknownProtos"},
        {"ifOutOctets", true, "ifIn", 1, true, false, "ifInMulticastPkts"},
        {"", false, "MIB Tree", 0, true, true, "MIB Tree"}, // UP without a selection: node 0 only
        {"", false, "ifTable", 0, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.text + (c.direction ? " down" : " up"));
        w->MibTree->setSelected(*c.start ? Find(*w, c.start) : nullptr);
        f.setNextMode(c.nextMode);
        const size_t seen = responder->messages().size();
        FindInModuleTree(*w, f, c.text, c.direction, c.matchCase, c.wholeWord);
        if (*c.found) {
            ASSERT_TRUE(w->MibTree->selected());
            EXPECT_EQ(w->MibTree->selected()->text(), c.found);
            EXPECT_TRUE(f.nextMode());
            const std::string pane = plat::fromQ(w->property_memo->toPlainText());
            EXPECT_TRUE(Contains(pane, std::string("\t") + c.found + "\n") || pane == "No information\n") << pane;
        } else {
            ASSERT_EQ(responder->messages().size(), seen + 1);
            EXPECT_EQ(responder->messages().back().text, std::string("Can't Find ") + c.text + " !");
            EXPECT_EQ(f.nextMode(), c.nextMode);
        }
    }
    // Find-next mode at the last node: the message at once, even for the last node's own label.
    plat::TreeNode* last = w->MibTree->items().item(w->MibTree->items().count() - 1);
    w->MibTree->setSelected(last);
    f.setNextMode(true);
    const size_t seen = responder->messages().size();
    FindInModuleTree(*w, f, last->text(), 1, true, true);
    ASSERT_EQ(responder->messages().size(), seen + 1);
    EXPECT_EQ(w->MibTree->selected(), last);

    // The keys: Ctrl+F and Ctrl with the keypad's 0 open the dialog in "&Find" mode; F3 searches on.
    auto key = [&](int k, Qt::KeyboardModifiers m) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w->MibTree, &press);
    };
    f.hide();
    key(Qt::Key_F, Qt::NoModifier);
    EXPECT_FALSE(f.isVisible());
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.nextMode());
    EXPECT_EQ(f.BT_Find->text(), "&Find");
    f.hide();
    key(Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(f.isVisible());
    f.ED_Find->setText("ifSpeed");
    f.CheckBox2->setChecked(true);
    w->MibTree->setSelected(Find(*w, "ifIndex"));
    f.Search();
    EXPECT_EQ(w->MibTree->selected()->text(), "ifSpeed");
    EXPECT_EQ(f.BT_Find->text(), "Find &Next");
    f.CheckBox2->setChecked(false);
    f.ED_Find->setText("ifIn");
    key(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(w->MibTree->selected()->text(), "ifInOctets");
    key(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(w->MibTree->selected()->text(), "ifInUcastPkts");
    // Cancel brings back the text of the last search from the dialog (F3 leaves it).
    f.ED_Find->setText("other");
    f.Cancel();
    EXPECT_EQ(f.text(), "ifSpeed");
    EXPECT_FALSE(f.isVisible());
}

// The text of a PDF, page by page (pdftotext).
std::vector<std::string> PdfPages(const std::string& pdf)
{
    const orvtest::RunResult r = orvtest::run({"pdftotext", "-layout", pdf, "-"});
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t ff = r.out.find('\f'); ff != std::string::npos; ff = r.out.find('\f', start)) {
        pages.push_back(r.out.substr(start, ff - start));
        start = ff + 1;
    }
    return pages;
}

// A tree of 401 nodes in the tree font the forms give ("Times New Roman" 11 px, 8 points on paper)
// fills five pages; the footers give the page count, then the page.
TEST(TreePrinting, FivePagesOfTimesNewRoman)
{
    plat::testing::ensureApplication();
    if (std::getenv("ORV_EXTRA_TIMES_FONT")) {
        // Run by the test below: a font of that very name is installed.
        ASSERT_TRUE(QFontDatabase::families().contains("Times New Roman"));
    }
    plat::TreeView tree;
    tree.setFont(plat::formFont("Times New Roman", 11));
    plat::TreeNode* root = tree.items().add(nullptr, "root");
    for (int i = 0; i < 40; ++i) {
        plat::TreeNode* n = tree.items().addChild(root, "node" + std::to_string(i));
        for (int j = 0; j < 9; ++j)
            tree.items().addChild(n, "leaf" + std::to_string(i) + "x" + std::to_string(j));
    }
    TPrintTree printer;
    printer.TreeSource = &tree;
    const orvtest::TempDir tmp;
    const std::string pdf = tmp.file("tree.pdf");
    printer.printer().setOutputPdf(pdf);
    printer.Print();
    std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Contains(pages[i], "5-" + std::to_string(i + 1))) << i;
    EXPECT_TRUE(Contains(pages[0], "root"));
    EXPECT_TRUE(Contains(pages[4], "leaf39x8"));
    // Printing again starts again at the top: the same pages.
    printer.Print();
    EXPECT_EQ(PdfPages(pdf).size(), 5u);
}

// The same pages on a machine where another font answers to "Times New Roman": a copy of a wider
// serif installed under that name through a font configuration of this test's own.
TEST(TreePrinting, SamePagesWithAnotherTimesNewRomanInstalled)
{
    plat::testing::ensureApplication();
    if (std::getenv("ORV_EXTRA_TIMES_FONT"))
        GTEST_SKIP() << "inside the run with the extra font";
    const orvtest::TempDir tmp;
    std::filesystem::create_directories(tmp.file("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", tmp.file("fonts/times.ttf"));
    const std::string conf = tmp.file("fonts.conf");
    std::ofstream(conf)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        << "<fontconfig>\n  <include>" << plat::testing::fontsConfig() << "</include>\n"
        << "  <dir>" << tmp.file("fonts") << "</dir>\n  <cachedir>" << tmp.file("cache") << "</cachedir>\n"
        << "  <match target=\"scan\"><test name=\"file\"><string>" << tmp.file("fonts/times.ttf")
        << "</string></test><edit name=\"family\" mode=\"assign\"><string>Times New Roman</string></edit></match>\n"
        << "</fontconfig>\n";
    const std::string self = plat::fromQ(QCoreApplication::applicationFilePath());
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    setenv("ORV_EXTRA_TIMES_FONT", "1", 1);
    const orvtest::RunResult r =
        orvtest::run({self, "--gtest_filter=TreePrinting.FivePagesOfTimesNewRoman"}, std::chrono::minutes(5));
    unsetenv("ORV_EXTRA_TIMES_FONT");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "[  PASSED  ] 1 test")) << r.out;
}

TEST_F(TreeWindow, PrintingTheTree)
{
    plat::testing::processEvents();
    TPrintTree printer;
    const std::string pdf = inst->tmp.file("tree.pdf");
    printer.printer().setOutputPdf(pdf);
    std::vector<std::string> pages;

    // An empty tree: one page with the footer alone.
    plat::TreeView empty;
    printer.TreeSource = &empty;
    printer.Print();
    pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Contains(pages[0], "1-1"));

    // Without a tree: the message and nothing printed.
    printer.TreeSource = nullptr;
    responder->answerMessage(plat::mrOk, "Please assign Treeview source to print!");
    printer.Print();
    EXPECT_EQ(responder->messages().back().text, "Please assign Treeview source to print!");

    // The tree window's "&Print": the print dialog first, then the module's tree.
    TMDIChild* w = Open("IF-MIB", 1);
    ASSERT_TRUE(w);
    const std::string windowPdf = inst->tmp.file("window.pdf");
    responder->answerPrintToPdf(windowPdf);
    w->Print1Click();
    pages = PdfPages(windowPdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(Contains(pages[0], "ifTable"));
    EXPECT_TRUE(Contains(pages.back(), std::to_string(pages.size()) + "-" + std::to_string(pages.size())));
    // On paper the tree's text has the tree's point size (its pixels taken at the screen's
    // resolution): PrintRatio times that size on a page PrintRatio times finer than the screen.
    const QFont font = w->MibTree->font();
    const double points = std::round(plat::Printer::pageFont(font).pointSizeF());
    ASSERT_GE(points, 6);
    const double reference = appwindows::testing::ReferenceHeight(font, points, inst->tmp.path());
    ASSERT_GT(reference, 0);
    EXPECT_NEAR(appwindows::testing::PrintedHeight(windowPdf, "ifTable"), reference, reference * 0.1);
}

} // namespace
