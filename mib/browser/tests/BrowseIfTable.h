#pragma once
// What the browser's walk tests share: IF-MIB in a fresh installation's store, and the interfaces
// table opened from the main window's tree as a user opens it.
#include <mib/appwindows/testing/Installation.h>
#include <mib/browser/ui/BrowserMainForm.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/tree/TreeWindow.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>

#include <QAction>

#include <chrono>

namespace maskell::testing {

// Compiles IF-MIB and the modules it imports into the installation's store.
inline void StoreIfMib(appwindows::testing::Installation& inst)
{
    const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
    for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB"})
        mibctest::StoreFiles(*inst.fresh, {corpus.at(m)}, corpus);
}

// Opens IF-MIB's tree and chooses ifTable in it; the tree window, or none.
inline mibtree::TMDIChild* ChooseIfTable(TMainForm& main)
{
    main.CreateMDIChild("IF-MIB", 1);
    EXPECT_TRUE(
        plat::testing::processEventsUntil([&] { return main.activeTree() != nullptr; }, std::chrono::minutes(3)))
        << "the tree window of IF-MIB";
    mibtree::TMDIChild* tree = main.activeTree();
    if (!tree)
        return nullptr;
    const auto hits = tree->MibTree->findItems("ifTable", Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return nullptr;
    tree->MibTree->setSelected(tree->MibTree->nodeOf(hits.front()));
    tree->MibTreeClick();
    return tree;
}

// Opens IF-MIB's tree, chooses ifTable in it and runs Info or Table View; the browse window that
// opened, or none.
inline snmpquery::Tbrowser_form* BrowseIfTable(TMainForm& main, bool tableView)
{
    mibtree::TMDIChild* tree = ChooseIfTable(main);
    if (!tree)
        return nullptr;
    (tableView ? tree->TableView_Menu : tree->Info_Menu)->trigger();
    return main.browser_form;
}

} // namespace maskell::testing
