// The tree window of a stored module, offscreen, on a fresh MIB database with SNMPv2-MIB,
// IANAifType-MIB and IF-MIB compiled: the tree, the property pane, the compliance numbering and
// the context menu's rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTextEdit>
#include <QTextBlock>

#include <ChildWindows.h>
#include <MainForm.h>
#include <MibTreeData.h>
#include <StartUp.h>
#include <AboutForm.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include "Installation.h"

namespace {

using kelvrintest::Installation;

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
    EXPECT_EQ(Roots(*w), (std::vector<std::string>{"MIB Tree", "SNMPv1 Traps", "Type Assignments",
                                                   "Textual Conventions"}));
    EXPECT_TRUE(Find(*w, "ifIndex"));
    EXPECT_TRUE(Find(*w, "No Traps"));

    std::string pane = Click(*w, "ifTable");
    EXPECT_TRUE(Contains(pane, "Base syntax\tSequence Of ifEntry")) << pane;
    EXPECT_TRUE(w->Info_Menu->isEnabled());
    EXPECT_TRUE(w->TableView_Menu->isEnabled());
    EXPECT_TRUE(main->action("Table View")->isEnabled());

    pane = Click(*w, "ifEntry");
    EXPECT_TRUE(Contains(pane, "Index\t1.ifIndex")) << pane;

    pane = Click(*w, "ifAdminStatus");
    EXPECT_TRUE(Contains(pane, "Value list\t1 : ")) << pane;
    EXPECT_FALSE(w->TableView_Menu->isEnabled());

    pane = Click(*w, "ifMIB");
    EXPECT_TRUE(Contains(pane, "Last updated\t")) << pane;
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
    main->CB_IP->setEditText("127.0.0.1");
    w->MibTree->setSelected(Find(*w, "ifIndex"));
    w->PreparePopup(Qt::RightButton);
    EXPECT_FALSE(w->Expand1->isEnabled());
    EXPECT_FALSE(w->Collapse1->isEnabled());
    w->MibTree->setSelected(Find(*w, "Textual Conventions"));
    EXPECT_FALSE(w->PreparePopup(Qt::RightButton));
    w->MibTree->setSelected(Find(*w, "InterfaceIndex"));
    EXPECT_FALSE(w->PreparePopup(Qt::RightButton));

    Click(*w, "ifTable");
    w->resize(900, 600);
    ASSERT_TRUE(plat::testing::grabToPng(*w, plat::testing::outputDir() + "/kelvrin-tree.png"));
}

TEST_F(TreeWindow, ComplianceClausesNumberedAcrossTheModule)
{
    EXPECT_EQ(inst->q("SELECT Idx, count(*) FROM \"IF-MIB_Module_Comp_Component\" GROUP BY Idx"),
              "0|11\n1|10\n2|10\n");
    TMDIChild* w = Open("IF-MIB", 1);
    ASSERT_TRUE(w);
    struct Case { const char* node; int components; std::vector<const char*> with, without; };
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

TEST_F(TreeWindow, RepeatedLabelsFollowTheRowsOids)
{
    plat::db::Database db = plat::db::Database::open(inst->databasePath());
    db.execute("CREATE TABLE \"LOOP-MIB\" AS SELECT * FROM \"IF-MIB\" WHERE 0");
    db.execute("CREATE TABLE \"LOOP-MIB_Trap\" AS SELECT * FROM \"IF-MIB_Trap\" WHERE 0");
    struct R { const char* label; const char* oid; const char* parent; };
    // Two nodes named "dup" with different children, and two rows that name each other as parent.
    const R rows[] = {{"top", "1.9", "NULL"}, {"dup", "1.9.1", "1.9"}, {"dup", "1.9.2", "1.9"},
                      {"a", "1.9.1.1", "1.9.1"}, {"b", "1.9.2.1", "1.9.2"},
                      {"self", "1.9.1", "1.9.1"}, {"x", "1.9.3", "1.9.4"}, {"y", "1.9.4", "1.9.3"}};
    for (const R& r : rows)
        db.execute("INSERT INTO \"LOOP-MIB\" (Label, OID, Parent_OID, Mib_Syntax) VALUES (:l, :o, :p, 16)",
                   {{"l", std::string(r.label)}, {"o", std::string(r.oid)}, {"p", std::string(r.parent)}});
    const auto roots = mibtree::LoadModuleTree(db, "LOOP-MIB", 1);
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
}

} // namespace
