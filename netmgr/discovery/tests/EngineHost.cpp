/*
 * Builds a tree of network records from a database and hosts the discovery engine on it. Loading
 * turns domain and device records into tree nodes that carry raw pointers, while the pane's map
 * keeps ownership, so a record must stay in the map as long as its node uses it. The host fills
 * the tree and takes its next free numbers before it makes the engine; its lookups later turn a
 * record back into a node.
 */
#include "EngineHost.h"

#include <netmgr/core/data/NodeTree.h>
#include <plat/TreeView.h>

#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace probetest {

EngineTreePane::EngineTreePane(QWidget* parent) : netmgr::TTreePane(parent)
{
    setWindowFlags(Qt::Widget);
    tree_ = new plat::TreeView(client());
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
}

plat::TreeNode* EngineTreePane::AddNode(plat::TreeNode* parent, std::unique_ptr<netmgr::CNode> record)
{
    // Ownership moves to records_ first; the node keeps just the raw pointer as its data.
    netmgr::CNode* raw = Adopt(std::move(record));
    plat::TreeNode* node = tree_->items().addChildObject(parent, raw->GetAliasName(), raw);
    node->setImageIndex(raw->GetImageIndex());
    node->setSelectedIndex(raw->GetImageIndex());
    return node;
}

void EngineTreePane::LoadFromDatabase(plat::db::Database& db)
{
    Clear();
    netmgr::NodeIconRegistry icons;
    netmgr::CCompanyInfo companies;
    netmgr::LoadedNetwork net = netmgr::LoadNetwork(db, icons, companies);
    // The first node of each MapID; a domain whose parent is not in the tree goes under the root.
    std::unordered_map<int, plat::TreeNode*> domains;
    for (std::unique_ptr<netmgr::CNode>& domain : net.Domains) {
        const int mapID = domain->GetMapID();
        auto parent = domains.find(domain->GetParentMapID());
        // The first domain becomes the root. Parents are looked up among domains already added, so
        // one listed before its parent also lands under item 0.
        plat::TreeNode* under = domains.empty()           ? nullptr
                                : parent == domains.end() ? tree_->items().item(0)
                                                          : parent->second;
        // AddNode runs even for a repeated MapID: the second node appears in the tree, but
        // children still attach to the first.
        domains.try_emplace(mapID, AddNode(under, std::move(domain)));
    }
    // A device whose domain is absent gets no node, and its record is destroyed with net.
    for (std::unique_ptr<netmgr::CNode>& device : net.Devices)
        if (auto domain = domains.find(device->GetParentMapID()); domain != domains.end())
            AddNode(domain->second, std::move(device));
}

void EngineTreePane::Clear()
{
    // Nodes go before the records their data points to.
    tree_->items().clear();
    records_.clear();
}

netmgr::CNode* EngineTreePane::Adopt(std::unique_ptr<netmgr::CNode> node)
{
    netmgr::CNode* raw = node.get();
    records_.emplace(raw, std::move(node));
    return raw;
}

std::unique_ptr<netmgr::CNode> EngineTreePane::Release(netmgr::CNode* node)
{
    auto it = records_.find(node);
    if (it == records_.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the record. The tree node is left
    // untouched.
    std::unique_ptr<netmgr::CNode> out = std::move(it->second);
    records_.erase(it);
    return out;
}

EngineHost::EngineHost(plat::db::Database& db) : db_(db)
{
    auto* splitter = new QSplitter(Qt::Vertical);
    TreeViewForm = new EngineTreePane(splitter);
    msgList = new QListWidget;
    splitter->addWidget(TreeViewForm);
    splitter->addWidget(msgList);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    TreeViewForm->LoadFromDatabase(db);
    nextMapID_ = netmgr::NextMapID(db);
    nextDeviceID_ = netmgr::NextDeviceID(db);
    resize(1000, 650);
    show();
    F_Discover = std::make_unique<netmgr::discovery::TF_DiscoverEngine>(*this);
}

EngineHost::~EngineHost()
{
    // Members die in reverse order of declaration, so without this reset deleted_ and icons_ would
    // go before the engine.
    F_Discover.reset();
}

plat::TreeNode* EngineHost::FindCurrentDomainNode() const
{
    if (!current_)
        return nullptr;
    // A device has no MapID of its own: its domain is the one it sits in.
    const int mapID = current_->IsDevice() ? current_->GetParentMapID() : current_->GetMapID();
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    const int i = netmgr::FindNodeIndex(
        nodes.count(), [&](int k) { return netmgr::RecordOf(nodes.item(k)); },
        [mapID](const netmgr::CNode& n) { return !n.IsDevice() && n.GetMapID() == mapID; });
    return i < 0 ? nullptr : nodes.item(i);
}

plat::TreeNode* EngineHost::FindTreeNode(const netmgr::CNode* node) const
{
    if (!node)
        return nullptr;
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    // The match uses the three numbers, not the pointer, so a separate record with equal numbers
    // finds the same node.
    const int i = netmgr::FindNodeIndex(
        nodes.count(), [&](int k) { return netmgr::RecordOf(nodes.item(k)); },
        netmgr::SameNode(node->GetMapID(), node->GetDeviceID(), node->GetParentMapID()));
    return i < 0 ? nullptr : nodes.item(i);
}

} // namespace probetest
