#pragma once
// What the MIB compiler's window tests share beside the installation: the agent with the two
// SNMPv3 users the default settings name, event processing until a condition holds, and a tree
// window with a node selected.
#include <mib/tree/TreeWindow.h>
#include <mib/workbench/ui/MainForm.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <string>

namespace kelvrintest {

// snmpd with the users md5des (MD5, DES) and shades (SHA, DES) of SnmpSettings.
inline orvtest::SnmpdConfig AgentWithUsers()
{
    orvtest::SnmpdConfig cfg;
    cfg.users = {{"md5des", "MD5", "md5password", "DES", "despassword"},
                 {"shades", "SHA", "shapassword", "DES", "shaprivpass"}};
    return cfg;
}

// Lets events run until `done` holds. The limit only catches a hang: a busy machine may take its
// time over any state a test waits for.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 180000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Opens the module's tree window and selects `node` (none when the tree has no such node).
inline mibtree::TMDIChild* OpenTreeAt(kelvrin::TMainForm& main, const std::string& module, const std::string& node)
{
    main.CreateMDIChild(module, 1);
    mibtree::TMDIChild* tree = main.activeTree();
    if (!tree)
        for (plat::Form* f : main.childForms())
            tree = qobject_cast<mibtree::TMDIChild*>(f);
    if (!tree)
        return nullptr;
    const auto hits = tree->MibTree->findItems(plat::toQ(node), Qt::MatchExactly | Qt::MatchRecursive);
    tree->MibTree->setSelected(hits.isEmpty() ? nullptr : tree->MibTree->nodeOf(hits.front()));
    return tree;
}

} // namespace kelvrintest
