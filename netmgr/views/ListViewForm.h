#pragma once
// The list pane: the members of one domain of the tree (its subdomains and devices with location,
// role and company), an MDI child of the main window. Rows carry the tree's own records.
#include "PaneHost.h"
#include "PaneLinks.h"

#include <netmgr/ui/Panes.h>
#include <plat/ListView.h>

namespace plat {
class TreeNode;
class TreeView;
} // namespace plat

namespace netmgr::views {

class ListViewForm : public netmgr::TListPane, public ListPaneLink {
    Q_OBJECT
public:
    explicit ListViewForm(PaneHost& host);
    ~ListViewForm() override;

    plat::ListView* List() override { return listView; }

    // Selects in the tree the first node with the record's ParentMapID, MapID and DeviceID.
    void SelectTreeNode(const CNode* node);
    void ShowTopologyWindow();

    void listViewClick();
    void listViewSelectItem();
    void listViewDblClick();
    void listViewContextPopup();
    void listViewColumnClick(int column);
    // Rows dropped on the tree (`tree` set) or on this list, at `pos` of the target's viewport.
    void listViewEndDrag(plat::TreeView* tree, QPoint pos) override;
    // Rows dropped on a topology map: they go below the tree's selection.
    void listViewEndDragOnMap();
    void FormActivate() override;
    void SetListCaption(const std::string& caption) override { setCaption(caption); }
    void ShowPane() override { showForm(); }

    plat::ListView* listView = nullptr;
    int PaneID = 2;
    int SelectionPaneID = 2;
    CNode* CurrentNode = nullptr;
    int CurrentMapID = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportPanes(bool active);
    void dropOnTarget(plat::TreeNode* target);

    PaneHost& host_;
};

} // namespace netmgr::views
