#pragma once
// What the discovery engine needs of the main window, for the engine's own tests: a window with the
// message pane and the domain tree read from the network database (no list pane), the current node,
// the numbers new nodes take and the records deleted; pictures are the built-in ones. The engine is
// made on it and goes before it.
#include <netmgr/core/data/CNode.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <netmgr/ui/FormHosts.h>
#include <netmgr/ui/Panes.h>

#include <QWidget>

#include <memory>
#include <string>
#include <unordered_map>

class QListWidget;

namespace plat {
class TreeView;
} // namespace plat

namespace probetest {

// The domain tree: the domains under their parents, each device under its domain, as the network
// database holds them; the pane owns the records hung on its nodes.
class EngineTreePane : public netmgr::TTreePane {
public:
    explicit EngineTreePane(QWidget* parent);
    plat::TreeView* Tree() override { return tree_; }
    void LoadFromDatabase(plat::db::Database& db);
    void LoadDomains() override {}
    void LoadDevices() override {}
    void Clear() override;
    void FillListView(plat::TreeNode*) override {}
    bool ExistsInDomain(netmgr::CNode*, netmgr::CNode*) override { return false; }
    netmgr::CNode* Adopt(std::unique_ptr<netmgr::CNode> node) override;
    std::unique_ptr<netmgr::CNode> Release(netmgr::CNode* node) override;
    void CopySubtree(plat::TreeNode*, plat::TreeNode*) override {}

private:
    plat::TreeNode* AddNode(plat::TreeNode* parent, std::unique_ptr<netmgr::CNode> record);

    plat::TreeView* tree_ = nullptr;
    std::unordered_map<netmgr::CNode*, std::unique_ptr<netmgr::CNode>> records_;
};

class EngineHost : public QWidget, public netmgr::DiscoveryHost {
public:
    // The tree read from `db`, then the engine made on the host.
    explicit EngineHost(plat::db::Database& db);
    ~EngineHost() override;

    QWidget* Window() override { return this; }
    QListWidget* MessagePane() const override { return msgList; }
    netmgr::TTreePane* TreePane() const override { return TreeViewForm; }
    netmgr::TListPane* ListPane() const override { return nullptr; }
    plat::db::Database& NetworkDatabase() override { return db_; }
    bool InventoryInDatabase() const override { return false; }
    netmgr::CNode* CurrentRecord() const override { return current_; }
    void SetCurrentNode(netmgr::CNode* node) override { current_ = node; }
    void SetCurrentTreeNode(plat::TreeNode* node) override { CurrentTreeNode = node; }
    // The domain of the current node: itself, or the domain a device sits in.
    plat::TreeNode* FindCurrentDomainNode() const override;
    plat::TreeNode* FindTreeNode(const netmgr::CNode* node) const override;
    void RefreshNodeItem(plat::TreeNode*) override {}
    int TakeNextMapID() override { return nextMapID_++; }
    int TakeNextDeviceID() override { return nextDeviceID_++; }
    netmgr::NodeList& DeletedRecords() override { return deleted_; }
    int GetImageIndexForOID(const std::string& oid) const override { return icons_.GetImageIndexForOID(oid); }
    int GetImageIndexByName(const std::string& name) const override { return icons_.GetImageIndexByName(name); }
    void SetDeviceImage(int, int) override {}
    void SetStartupStatus(const std::string&) override {}

    QListWidget* msgList = nullptr;
    EngineTreePane* TreeViewForm = nullptr;
    plat::TreeNode* CurrentTreeNode = nullptr;
    std::unique_ptr<netmgr::discovery::TF_DiscoverEngine> F_Discover;

private:
    plat::db::Database& db_;
    netmgr::NodeIconRegistry icons_;
    netmgr::NodeList deleted_;
    netmgr::CNode* current_ = nullptr;
    int nextMapID_ = 1;
    int nextDeviceID_ = 1;
};

} // namespace probetest
