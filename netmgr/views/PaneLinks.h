#pragma once
// The tree pane and the list pane work on each other: the tree pane fills the list pane's rows and
// takes its drops, the list pane selects in the tree and asks it for nodes. Each sees the other
// only through these classes (PaneHost::TreePane and PaneHost::ListPane), so neither form's code
// depends on the other's.
#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/TreeView.h>

#include <QPoint>

#include <string>

namespace plat {
class ListView;
} // namespace plat

namespace netmgr::views {

// The record a node of the domain tree holds (null for no node).
inline CNode* NodeOfTreeItem(const plat::TreeNode* item)
{
    return item ? static_cast<CNode*>(item->data()) : nullptr;
}

// What the tree pane needs of the list pane.
class ListPaneLink {
public:
    virtual ~ListPaneLink() = default;
    // The list control (item data = CNode*).
    virtual plat::ListView* List() = 0;
    // A drag from the list control dropped on the tree control at `pos`.
    virtual void listViewEndDrag(plat::TreeView* tree, QPoint pos) = 0;
    virtual void FormActivate() = 0;
    virtual void SetListCaption(const std::string& caption) = 0;
    virtual void ShowPane() = 0;

    plat::TreeNode* ShownNode = nullptr; // the domain whose members the rows are
    bool ViewStyleApplied = false;
    // Set while the tree pane selects a row itself: the selection handler then leaves the tree alone.
    bool SuppressSelectItem = false;
};

// What the list pane needs of the tree pane.
class TreePaneLink {
public:
    virtual ~TreePaneLink() = default;
    virtual plat::TreeView* Tree() = 0;
    virtual void FillListView(plat::TreeNode* node) = 0;
    virtual plat::TreeNode* FindParentNode(const CNode* node) const = 0;
    virtual plat::TreeNode* FindTreeNode(int mapID, int deviceID, int parentMapID) const = 0;
    virtual ui::Tree Snapshot() const = 0;
    // A copy of `source` as a new child of `parent` (a new record), and a copy of a whole subtree.
    virtual plat::TreeNode* AddCopy(plat::TreeNode* parent, const CNode& source) = 0;
    virtual void CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent) = 0;
};

} // namespace netmgr::views
