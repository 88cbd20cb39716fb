// The panes inside the network manager's main window: its start-up fills the tree pane from the
// network database, a click fills the list pane, and a statistics window opens beside it.
#include <netmgr/app/Defaults.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/views/ListViewForm.h>
#include <netmgr/views/StatisticsForms.h>
#include <netmgr/views/TreeViewForm.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace netmgr;

namespace {

// The private installation with domains rebuilt and two devices in a user domain "Net10".
struct Installation : netmgrtest::Installation {
    Installation()
    {
        netmgrtest::RebuildDomains(db);
        netmgrtest::AddDomain(db, 6, "Net10", 2);
        netmgrtest::AddDevice(db, 1, "core", "10.1.1.1", 1, 6);
        netmgrtest::AddDevice(db, 2, "printer", "10.1.1.2", 0, 6);
    }
};

// The main window with the real panes, after its first activation.
std::unique_ptr<TmainForm> StartMainWindow(Installation& inst)
{
    plat::testing::ScriptedResponder r;
    r.onModal([](QWidget&) {}, "FindWaitingForm");
    auto form = std::make_unique<TmainForm>(inst.db, netmgrtest::TestParts());
    form->resize(1000, 650);
    form->showForm();
    form->FormActivate();
    return form;
}

} // namespace

TEST(MainWindowPanesTest, StartUpFillsTheTreeAndAClickTheListPane)
{
    Installation inst;
    auto form = StartMainWindow(inst);
    plat::testing::ScriptedResponder r;

    auto* tree = dynamic_cast<views::TreeViewForm*>(form->TreeViewForm);
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < tree->treeView->items().count(); ++i)
        texts.push_back(tree->treeView->items().item(i)->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"Root", "Ethernet", "Net10", "core", "printer", "CompanyGroup",
                                               "Favorite", "Topology"}));
    EXPECT_EQ(form->Selection().NextMapID, 7);

    tree->treeView->expandAll();
    plat::testing::processEvents(20);
    plat::TreeNode* net10 = tree->treeView->items().item(2);
    QTest::mouseClick(tree->treeView->viewport(), Qt::LeftButton, {},
                      tree->treeView->visualItemRect(net10->qtItem()).center());
    auto* list = dynamic_cast<views::ListViewForm*>(form->ListViewForm);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->caption(), "ListViewForm-Net10");
    EXPECT_EQ(list->listView->items().count(), 2);
    EXPECT_EQ(form->Selection().CurrentMapID, 6);
    EXPECT_EQ(form->Selection().CurrentNode, views::TreeViewForm::NodeOf(net10));
    EXPECT_EQ(form->Selection().ActivePane, 1);

    // The report style from the "List View" menu, and a statistics window beside the list.
    if (QAction* report = form->Item("Report1"))
        report->setChecked(true);
    list->listView->setViewStyle(plat::vsReport);
    auto* stats = new views::DomainBasicInfomationForm(tree->Host());
    stats->setMdiParent(form->MdiArea);
    stats->showForm();
    form->MdiArea->tileSubWindows();
    plat::testing::processEvents(50);
    const std::string path = plat::testing::outputDir() + "/network-manager-panes.png";
    ASSERT_TRUE(plat::testing::grabToPng(*form, path));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    EXPECT_EQ(stats->ListView1->items().item(1)->subItem(0), "2"); // "Total Device"

    // The find and statistics commands each open a window of their own.
    auto count = [](const char* name) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == name && w->isVisible();
        return n;
    };
    for (const char* item : {"F1", "FinToolButton", "View1", "BasicInfomation1", "BasicInfomation1"})
        form->Item(item)->trigger();
    plat::testing::processEvents(20);
    EXPECT_EQ(count("FindDeviceInTreeForm"), 2);
    EXPECT_EQ(count("TreeBasicInformationForm"), 1);
    EXPECT_EQ(count("DomainBasicInfomationForm"), 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<plat::Form*>(w); f && f != form.get() && f->isVisible())
            f->closeForm();
    plat::testing::processEvents(20);

    form->OnClose = nullptr;
    form.reset();
}

TEST(MainWindowPanesTest, MenusFollowTheFlagOfTheRealPanes)
{
    Installation inst;
    auto form = StartMainWindow(inst);
    plat::testing::ScriptedResponder r;
    auto* tree = dynamic_cast<views::TreeViewForm*>(form->TreeViewForm);
    ASSERT_NE(tree, nullptr);
    tree->treeView->expandAll();
    plat::testing::processEvents(20);
    plat::TreeNode* net10 = tree->treeView->items().item(2);
    ASSERT_EQ(net10->text(), "Net10");
    auto enabled = [&](const char* name) { return form->Item(name)->isEnabled(); };
    auto shown = [&](const char* name) { return form->Item(name)->isVisible(); };

    // A click on the domain in the tree.
    QTest::mouseClick(tree->treeView->viewport(), Qt::LeftButton, {},
                      tree->treeView->visualItemRect(net10->qtItem()).center());
    auto* list = dynamic_cast<views::ListViewForm*>(form->ListViewForm);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->listView->items().count(), 2);
    EXPECT_FALSE(form->SelectionInList);
    EXPECT_FALSE(enabled("Excute1"));
    EXPECT_TRUE(enabled("EditDomain1"));
    EXPECT_EQ(form->FindCurrentDomainNode(), net10);

    // A click on the SNMP device "core" in the list: the rules look at its domain with the flag
    // clear, so "Execute" is off although the tree now shows the device selected.
    plat::ListItem* core = list->listView->items().item(0);
    ASSERT_EQ(views::TreeViewForm::NodeOf(tree->treeView->selected()), views::TreeViewForm::NodeOf(net10));
    core->setSelected(true);
    list->listViewClick();
    EXPECT_FALSE(form->SelectionInList);
    EXPECT_TRUE(views::TreeViewForm::NodeOf(tree->treeView->selected())->IsDevice());
    EXPECT_FALSE(enabled("Excute1"));
    EXPECT_EQ(form->CurrentTreeNode, net10) << "the current domain stays the domain";
    EXPECT_EQ(form->FindCurrentDomainNode(), net10) << "a device's domain, never the device's own node";

    // Both items: the single-device commands go.
    list->listView->items().item(1)->setSelected(true);
    list->listViewClick();
    EXPECT_FALSE(shown("Excute1"));
    EXPECT_FALSE(shown("AddModify1"));
    EXPECT_FALSE(enabled("Modify1"));

    // Empty space of the list: the domain shown is the current object.
    list->listView->clearSelection();
    list->listViewClick();
    EXPECT_TRUE(form->SelectionInList);
    EXPECT_EQ(form->FindCurrentDomainNode(), tree->treeView->selected());
    EXPECT_FALSE(views::TreeViewForm::NodeOf(form->FindCurrentDomainNode())->IsDevice());

    form->OnClose = nullptr;
    form.reset();
}
