// System > "&Clear Database": the whole managed network thrown away and started over as on a first
// run. Windows holding nodes close first, the tables are emptied in one transaction under a small
// progress dialog, and the start-up dialog rebuilds the fixed domains (with a first discovery when
// the user asks for one).
#include "ClearDatabase.h"

#include "MainForm.h"

#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/ui/SmallDialogs.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Mdi.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace netmgr {

TClearDBForm::TClearDBForm(TmainForm& main) : plat::Form(&main), main_(main)
{
    setObjectName("ClearDBForm");
    setCaption("Clearing Database");
    setClientSize(233, 86);
    auto* layout = new QVBoxLayout(client());
    Animate1 = new plat::BusyIndicator(client());
    Animate1->setObjectName("Animate1");
    layout->addWidget(Animate1);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Pending = true;
    Done = false;
    Animate1->setActive(true);
    Timer1->start();
}

void TClearDBForm::Timer1Timer()
{
    if (Pending) {
        Pending = false;
        try {
            ClearNetworkTables(main_.NodeDatabase, [this](int panel, const std::string& text) {
                main_.SetStatusText(panel, text);
                main_.repaint();
            });
            Cleared = true;
        } catch (const std::exception& e) {
            Error = e.what();
        }
        Done = true;
    }
    if (Done) {
        Timer1->stop();
        close();
    }
}

void TmainForm::ClearDBS1Click()
{
    if (plat::messageBox("Clear Database ", {}, plat::MsgIcon::Warning, plat::MsgButtons::YesNo) != plat::mrYes)
        return;
    // Nothing may keep a node once the tree's records go: the engine's domains, the windows that
    // show a node (maps close without a save question: the user has agreed to lose them), the
    // clipboard and the pending deletions.
    F_Discover->RepollingEnabled = false;
    F_Discover->FreeTopDomains();
    const std::vector<plat::Form*> children = plat::mdiChildren(MdiArea);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->objectName() != "ListViewForm") {
            if (auto* map = qobject_cast<TMapWindow*>(*it))
                map->CloseWithoutAsking = true;
            (*it)->close();
        }
    static const char* const nodeWindows[] = {"NewDeviceForm",
                                              "NewDomainForm",
                                              "ChangeModuleTypeForm",
                                              "DeviceBasicInformationForm",
                                              "DomainBasicInfomationForm",
                                              "TreeBasicInformationForm",
                                              "FindDeviceInTreeForm",
                                              "ModifyAliasNameForm",
                                              "ManagerInfoForm",
                                              "ManagerInformationForm"};
    for (QWidget* w : QApplication::topLevelWidgets())
        for (const char* name : nodeWindows)
            if (w->objectName() == name && w->isVisible())
                w->close();
    ClipboardNodes.clear();
    DeleteList.clear();
    DeletedNodes.clear();
    selection_.CurrentNode = nullptr;
    CurrentTreeNode = nullptr;
    selection_.CurrentDomainNode = nullptr;
    // The old tree goes: from here until the start-up dialog builds the tree again, the database is
    // where the network is kept, and a discovery writes what it finds there.
    treeFromDatabase_ = false;
    TreeViewForm->Clear();

    bool cleared = false;
    {
        TClearDBForm dialog(*this);
        dialog.showModal();
        cleared = dialog.Cleared;
        if (!cleared)
            plat::ShowMessage(dialog.Error);
    }
    if (cleared) {
        // Topology ids start at 1 again: old background pictures must not reappear on new maps.
        QDir map(plat::toQ(plat::resolvePath(TopologyPath + "MAP")));
        static const QRegularExpression numbered("^[0-9]+\\.(jpg|bmp)$", QRegularExpression::CaseInsensitiveOption);
        for (const QString& file : map.entryList(QDir::Files))
            if (numbered.match(file).hasMatch())
                map.remove(file);
    }
    Enable("EditDevice1", false);
    Enable("EditDomain1", false);
    Enable("MIBs1", false);
    NextTopologyID = 1;
    PageControl1->setCurrentIndex(0);

    FirstRunDiscovery = false;
    if (cleared) {
        TCreateNewDatabaseForm ask(*this);
        ask.showModal();
    }
    {
        TFindWaitingForm startup(*this);
        startupDialog_ = &startup;
        startup.showModal();
        startupDialog_ = nullptr;
    }
    if (!cleared) {
        try {
            NextTopologyID = netmgr::NextTopologyID(NodeDatabase);
        } catch (const std::exception& e) {
            AddMessage(e.what());
        }
    }
    plat::TreeView* tree = TreeViewForm->Tree();
    CurrentTreeNode = tree->items().firstNode();
    selection_.CurrentDomainNode = CurrentTreeNode;
    if (CurrentTreeNode) {
        tree->setSelected(CurrentTreeNode);
        if (ListViewForm)
            RefreshNodeItem(CurrentTreeNode);
        UpdateMenus(RecordOf(CurrentTreeNode), false);
    }
}

} // namespace netmgr
