#pragma once
// The domain tree pane: the root, the top domains, the subnet, company and user domains, the
// topologies and the devices of every domain, one tree node per CNode record. The pane owns the
// records its nodes show.
#include "PaneHost.h"
#include "PaneLinks.h"

#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/ui/Panes.h>
#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/Form.h>
#include <plat/TreeView.h>

#include <memory>
#include <unordered_map>

namespace netmgr {
class CCompanyInfo;
class NodeIconRegistry;
} // namespace netmgr

namespace netmgr::views {

class TreeViewForm : public netmgr::TTreePane, public TreePaneLink {
    Q_OBJECT
public:
    TreeViewForm(PaneHost& host, QWidget* parent = nullptr);
    ~TreeViewForm() override;

    // The network of the host (ReadNetwork): the map nodes, then the devices.
    plat::TreeView* Tree() override { return treeView; }
    void LoadDomains() override;
    void LoadDevices() override;
    void Clear() override;
    void FillListView(plat::TreeNode* node) override { FillList(node, true); }
    bool ExistsInDomain(CNode* domain, CNode* node) override;

    // Rebuilds the map nodes from the map rows (root first); the root becomes the current node.
    void LoadDomains(NodeList domains, int nextMapID);
    // Adds the device records under their domains (LoadDomains first).
    void LoadDevices(NodeList devices);
    // Both, from the network database.
    void LoadFromDatabase(plat::db::Database& db, const NodeIconRegistry& icons, CCompanyInfo& companies);

    // Lists a domain's members (and selects the domain in the tree unless `selectInTree` is false),
    // or refreshes a device's rows.
    void FillList(plat::TreeNode* node, bool selectInTree);
    plat::TreeNode* FindDomainNode(int mapID) const;
    plat::TreeNode* FindParentNode(const CNode* node) const override;
    // First node whose record has the same MapID, DeviceID and ParentMapID.
    plat::TreeNode* FindTreeNode(int mapID, int deviceID, int parentMapID) const override;
    void SelectDeviceInList(const CNode* device);
    void EnsureListPane(const CNode* node);
    void UpdateListCaption();
    void ShowTopologyWindow();
    void ShowDeviceInTopology();
    bool ExistsInDomain(const CNode& target, const CNode& candidate) const;
    // Copies `source` and its subtree below `newParent` as new records (state 2, new MapIDs).
    void CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent) override;
    // Adds a child item under `parent` for a new copy of `source` (ParentMapID, MapType, state 2
    // and, for a map node, the next MapID); returns the new item.
    plat::TreeNode* AddCopy(plat::TreeNode* parent, const CNode& source) override;

    // The nodes in index order with their levels, for the rules of PaneLogic.h.
    ui::Tree Snapshot() const override;
    // The main window side the panes share.
    PaneHost& Host() { return host_; }
    static CNode* NodeOf(const plat::TreeNode* item) { return NodeOfTreeItem(item); }

    // Records: the pane owns every record hung on its nodes.
    CNode* Adopt(std::unique_ptr<CNode> node) override;
    // Hands a record over (the delete command moves it to the deleted-node list); null when unknown.
    std::unique_ptr<CNode> Release(CNode* node) override;

    // Handlers (public so that the main window's menu commands can reuse them).
    void treeViewClick();
    void treeViewDblClick();
    void treeViewContextPopup();
    void treeViewChange();
    void treeViewCollapsed();
    void treeViewEndDrag(QPoint pos);

    plat::TreeView* treeView = nullptr;
    CNode* CurrentNode = nullptr;
    int CurrentMapID = 0;
    int PaneID = 1;
    int SelectionPaneID = 1;
    bool HitOnItem = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportPanes();
    plat::TreeNode* addNode(plat::TreeNode* parent, std::unique_ptr<CNode> node);
    void statusText(int panel, const std::string& text, bool startupToo);

    PaneHost& host_;
    std::unordered_map<CNode*, std::unique_ptr<CNode>> records_;
    qint64 lastPaint_ = -1;
    NodeList pendingDevices_; // read by LoadDomains, placed by LoadDevices
};

} // namespace netmgr::views
