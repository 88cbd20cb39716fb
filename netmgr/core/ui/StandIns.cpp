/*
 * Provides a tree pane that owns the node records and a list pane that shows the children of a
 * chosen domain. Tree nodes and list rows hold raw pointers to records, while the pane's three
 * lists of unique_ptr keep those records alive. LoadDomains builds the domain tree and sets the
 * devices aside; LoadDevices must follow it to hang them under their domains. A click goes through
 * Clicked, which updates the main window's current node and map and then refills the list.
 */
#include "StandIns.h"

#include <algorithm>

#include "MainForm.h"

#include <unordered_map>

#include <QVBoxLayout>

#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/TreeView.h>

namespace netmgr {

BasicTreePane::BasicTreePane(TmainForm& main) : TTreePane(nullptr), main_(main)
{
    setObjectName("TreeViewForm");
    tree_ = new plat::TreeView(client());
    tree_->setObjectName("TreeView1");
    tree_->setImages(main.TreeNodeImageList);
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    tree_->OnChange = [this](QObject*, plat::TreeNode* node) { Clicked(node); };
    doCreate();
}

// A click on a device changes the current node but leaves the current domain, tree node and map ID
// at the domain chosen before. Nothing happens during the main window's first activation.
void BasicTreePane::Clicked(plat::TreeNode* node)
{
    if (!node || main_.FirstActivation)
        return;
    auto* record = static_cast<CNode*>(node->data());
    main_.SelectionInList = false;
    main_.SetActivePane(TreePaneCode);
    main_.SetCurrentNode(record);
    if (record && !record->IsDevice()) {
        main_.CurrentTreeNode = node;
        main_.CurrentDomainNode = node;
        main_.SetCurrentMapID(record->GetMapID());
    }
    // The pane is tested here because FillListView asks for one through EnsureListPane when given
    // a domain; a click alone should not do that.
    if (main_.ListPaneExists() && record && !record->IsDevice())
        FillListView(node);
    main_.UpdateMenus(record, main_.SelectionInList);
}

void BasicTreePane::LoadDomains()
{
    LoadedNetwork net = LoadNetwork(main_.NodeDatabase, main_.IconList, main_.CompanyInfo,
                                    [this](int, const std::string& text) { main_.SetStartupStatus(text); });
    for (const std::string& skipped : net.Skipped)
        main_.AddMessage(skipped);
    // The old tree's nodes go before the records they point at.
    main_.CurrentNode = nullptr;
    // CurrentNode is cleared and the tree emptied while the old records still exist; the
    // assignment to domains_ below frees them.
    tree_->items().clear();
    domains_ = std::move(net.Domains);
    devices_ = std::move(net.Devices);
    main_.NextMapID = net.NextMapID;
    std::unordered_map<int, plat::TreeNode*> byMapID;
    tree_->items().beginUpdate();
    for (auto& domain : domains_) {
        main_.SetStartupStatus("Creating Map " + domain->GetAliasName());
        auto parent = byMapID.find(domain->GetParentMapID());
        // A parent is found only if it was added earlier in this loop, so parents must come before
        // their children. A domain whose parent is not found goes to the top level.
        plat::TreeNode* under = parent == byMapID.end() ? nullptr : parent->second;
        auto* node = tree_->items().addChildObject(under, domain->GetAliasName(), domain.get());
        node->setImageIndex(domain->GetImageIndex());
        node->setSelectedIndex(domain->GetSelectedIndex());
        byMapID.emplace(domain->GetMapID(), node);
    }
    tree_->items().endUpdate();
    // An empty tree leaves CurrentNode null. Otherwise SetCurrentNode must run first, since the
    // map ID is read back through CurrentNode.
    if (auto* root = tree_->items().firstNode()) {
        main_.SetCurrentNode(static_cast<CNode*>(root->data()));
        main_.SetCurrentMapID(main_.CurrentNode->GetMapID());
    }
}

// The map is rebuilt from the tree and holds domains only, so a device can never become a parent
// here. A second call without a new LoadDomains finds devices_ empty and adds nothing.
void BasicTreePane::LoadDevices()
{
    std::unordered_map<int, plat::TreeNode*> byMapID;
    for (int i = 0; i < tree_->items().count(); ++i) {
        auto* node = tree_->items().item(i);
        auto* record = static_cast<CNode*>(node->data());
        if (record && !record->IsDevice())
            byMapID.emplace(record->GetMapID(), node);
    }
    tree_->items().beginUpdate();
    for (auto& device : devices_) {
        auto parent = byMapID.find(device->GetParentMapID());
        // A device without a matching domain gets no tree node and stays in devices_, where the
        // clear() below frees it.
        if (parent == byMapID.end())
            continue;
        auto* node = tree_->items().addChildObject(parent->second, device->GetAliasName(), device.get());
        node->setImageIndex(device->GetImageIndex());
        node->setSelectedIndex(device->GetSelectedIndex());
        // Moving the unique_ptr leaves the record at the same address, so the pointer stored in
        // the tree node stays valid.
        domains_.push_back(std::move(device));
    }
    devices_.clear();
    tree_->items().endUpdate();
}

// A device refreshes its existing rows in place, a topology record changes nothing, and another
// domain replaces the whole list with its direct children.
void BasicTreePane::FillListView(plat::TreeNode* node)
{
    auto* record = node ? static_cast<CNode*>(node->data()) : nullptr;
    if (!record)
        return;
    if (record->IsDevice()) {
        if (!main_.ListPaneExists())
            return;
        plat::ListView* list = main_.ListViewForm->List();
        for (int i = 0; i < list->items().count(); ++i) {
            auto* item = list->items().item(i);
            auto* shown = static_cast<CNode*>(item->data());
            // The search does not stop at the first match, so all rows showing this device ID are
            // refreshed.
            if (shown && shown->GetDeviceID() == record->GetDeviceID()) {
                item->setImageIndex(record->GetImageIndex());
                item->setCaption(record->GetAliasName());
                item->setSubItems({record->GetSysLocation(), record->GetRoleText(), record->GetCompanyName()});
            }
        }
        return;
    }
    if (record->IsTopology())
        return;
    plat::ListView* list = main_.EnsureListPane()->List();
    list->items().beginUpdate();
    list->items().clear();
    for (int i = 0; i < node->count(); ++i) {
        auto* child = static_cast<CNode*>(node->item(i)->data());
        if (!child)
            continue;
        auto* item = list->items().add();
        item->setCaption(child->GetAliasName());
        item->setImageIndex(child->GetImageIndex());
        item->setData(child);
        if (child->IsDevice())
            item->setSubItems({child->GetSysLocation(), child->GetRoleText(), child->GetCompanyName()});
    }
    list->items().endUpdate();
}

// The returned pointer stays valid as adopted_ grows, because reallocation moves the unique_ptrs
// and not the records. It ends when the record is released and freed, or with the pane.
CNode* BasicTreePane::Adopt(std::unique_ptr<CNode> node)
{
    adopted_.push_back(std::move(node));
    return adopted_.back().get();
}

// Passes ownership to the caller, or returns null when no list owns the node. Tree nodes and list
// rows are not touched, so those still pointing at the record must go before it is freed.
std::unique_ptr<CNode> BasicTreePane::Release(CNode* node)
{
    for (NodeList* list : {&domains_, &devices_, &adopted_}) {
        auto it = std::find_if(list->begin(), list->end(), [node](const auto& p) { return p.get() == node; });
        if (it != list->end()) {
            std::unique_ptr<CNode> out = std::move(*it);
            list->erase(it);
            return out;
        }
    }
    return nullptr;
}

// Only records directly under the domain count. They match by equal device and map IDs, or, for a
// domain record, by alias alone.
bool BasicTreePane::ExistsInDomain(CNode* domain, CNode* node)
{
    if (!domain || !node)
        return false;
    for (int i = 0; i < tree_->items().count(); ++i) {
        auto* record = static_cast<CNode*>(tree_->items().item(i)->data());
        if (!record || record->GetParentMapID() != domain->GetMapID())
            continue;
        if (record->GetDeviceID() == node->GetDeviceID() && record->GetMapID() == node->GetMapID())
            return true;
        if (!record->IsDevice() && record->GetAliasName() == node->GetAliasName())
            return true;
    }
    return false;
}

void BasicTreePane::CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent)
{
    const auto* parent = static_cast<const CNode*>(newParent->data());
    auto copy = std::make_unique<CNode>(*static_cast<const CNode*>(source->data()));
    copy->SetChangeState(NodeNew);
    if (!copy->IsDevice()) {
        // The fresh ID keeps the copy apart from its source, and the children copied below take it
        // as their parent ID. With NextMapID at 40, a domain holding one device becomes map 40,
        // the device's parent ID becomes 40, and NextMapID ends at 41.
        copy->SetMapID(main_.NextMapID++);
        copy->SetMapType(parent->GetMapType());
    }
    copy->SetParentMapID(parent->GetMapID());
    CNode* record = Adopt(std::move(copy));
    plat::TreeNode* item = tree_->items().addChildObject(newParent, record->GetAliasName(), record);
    item->setImageIndex(record->GetImageIndex());
    item->setSelectedIndex(record->GetImageIndex());
    std::vector<plat::TreeNode*> children;
    for (int i = 0; i < source->count(); ++i)
        children.push_back(source->item(i));
    for (plat::TreeNode* child : children)
        CopySubtree(child, item);
}

BasicListPane::BasicListPane(TmainForm& main) : TListPane(nullptr)
{
    setObjectName(ListViewFormName);
    setCaption("List View Form");
    list_ = new plat::ListView(client());
    list_->setObjectName("listView");
    // The order must match FillListView: the caption fills the first column, and location, role
    // and company follow as sub-items.
    list_->addColumn("Name", 150);
    list_->addColumn("Location", 120);
    list_->addColumn("Role", 120);
    list_->addColumn("Company", 120);
    list_->setMultiSelect(true);
    list_->setLargeImages(main.ListViewNodeImageList);
    list_->setSmallImages(main.SmallListViewNodeImageList);
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    doCreate();
}

} // namespace netmgr
