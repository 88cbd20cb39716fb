#pragma once
// The class library's tree view: nodes with a text, an image, a selected image and a data pointer;
// Items.Count and Items.Item[i] by absolute pre-order index (a node, then its children, then its
// next sibling), which stays right after any insert, delete, move or sort.
//
// Nodes are owned by the tree; deleting a node frees it and its children, never their data.
#include "Events.h"
#include "ImageList.h"

#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class TreeView;
class TreeNodeItem;

enum NodeAttachMode {
    naAdd,           // as the last sibling of the destination
    naAddFirst,      // as the first sibling of the destination
    naAddChild,      // as the last child of the destination
    naAddChildFirst, // as the first child of the destination
    naInsert,        // just before the destination
};

class TreeNode {
public:
    std::string text() const;
    void setText(const std::string& text);
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index);
    int selectedIndex() const { return selectedIndex_; } // the image shown while selected
    void setSelectedIndex(int index);
    void* data() const { return data_; }
    void setData(void* data) { data_ = data; }

    int level() const;           // 0 for a top-level node
    TreeNode* parent() const;    // null for a top-level node
    int count() const;           // number of children
    TreeNode* item(int i) const; // child i, or null
    TreeNode* firstChild() const { return item(0); }
    TreeNode* nextSibling() const;
    TreeNode* prevSibling() const;
    bool hasChildren() const { return count() > 0; }
    int index() const;         // position among its siblings
    int absoluteIndex() const; // position in pre-order over the whole tree

    bool expanded() const;
    void expand(bool recurse = false);
    void collapse(bool recurse = false);
    bool selected() const;
    void setSelected(bool on);
    void makeVisible();

    // Moves the node (with its children) relative to `destination`.
    void moveTo(TreeNode* destination, NodeAttachMode mode);
    // Sorts the children by text (locale-aware) or by `compare` (< 0: a first).
    void alphaSort(bool recurse = false);
    void customSort(const std::function<int(const TreeNode* a, const TreeNode* b)>& compare);

    // Removes the node and its children from the tree and frees them (their data stays alive).
    void remove();
    void deleteChildren();

    TreeView* treeView() const { return view_; }
    QTreeWidgetItem* qtItem() const;

private:
    friend class TreeView;
    friend class TreeNodes;
    friend class TreeNodeItem;
    TreeNode(TreeView* view, TreeNodeItem* item) : view_(view), item_(item) {}
    void updateIcon();

    TreeView* view_;
    TreeNodeItem* item_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    void* data_ = nullptr;
};

// A node to be made by TreeNodes::addChildObjects.
struct NewTreeNode {
    std::string text;
    void* data = nullptr;
    int imageIndex = -1;
    int selectedIndex = -1;
};

// The nodes of a tree view.
class TreeNodes {
public:
    int count() const;
    TreeNode* item(int absoluteIndex) const; // pre-order; null when out of range
    TreeNode* operator[](int i) const { return item(i); }
    TreeNode* firstNode() const { return item(0); }

    // Adds as the last sibling of `sibling` (null: as the last top-level node).
    TreeNode* add(TreeNode* sibling, const std::string& text);
    TreeNode* addObject(TreeNode* sibling, const std::string& text, void* data);
    TreeNode* addFirst(TreeNode* sibling, const std::string& text);
    // Adds as the last child of `parent` (null: top level).
    TreeNode* addChild(TreeNode* parent, const std::string& text);
    TreeNode* addChildObject(TreeNode* parent, const std::string& text, void* data);
    TreeNode* addChildFirst(TreeNode* parent, const std::string& text);
    // Adds the nodes, in their order, as the last children of `parent` (null: top level) in one
    // insertion, so that the view takes in a large set at once instead of node by node.
    void addChildObjects(TreeNode* parent, const std::vector<NewTreeNode>& nodes);
    // Inserts just before `sibling` (null: as the last top-level node).
    TreeNode* insert(TreeNode* sibling, const std::string& text);
    TreeNode* insertObject(TreeNode* sibling, const std::string& text, void* data);

    void remove(TreeNode* node);
    void clear();
    void beginUpdate();
    void endUpdate();

private:
    friend class TreeView;
    explicit TreeNodes(TreeView* view) : view_(view) {}
    TreeNode* create(QTreeWidgetItem* parent, int row, const std::string& text, void* data);
    TreeView* view_;
    int updating_ = 0;
};

// (sender, node): the selection has moved to node (null when nothing is selected).
using TreeChangeEvent = std::function<void(QObject* sender, TreeNode* node)>;
// (sender, node, allowChange): set allowChange to false to keep the current selection.
using TreeChangingEvent = std::function<void(QObject* sender, TreeNode* node, bool& allowChange)>;

class TreeView : public QTreeWidget, public EndDragSource {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    TreeNodes& items() { return nodes_; }
    const TreeNodes& items() const { return nodes_; }

    TreeNode* selected() const;
    void setSelected(TreeNode* node); // null clears the selection
    TreeNode* nodeAt(QPoint viewportPos) const;
    TreeNode* nodeOf(const QTreeWidgetItem* item) const;
    // Sorts the top-level nodes by text (and their children with recurse).
    void alphaSort(bool recurse = true);

    void setImages(ImageList* images);
    ImageList* images() const { return images_.data(); }
    // Lets the user drag nodes (the drop target sees this tree as the source); the tree itself
    // accepts drops its OnDragOver accepts and leaves the move to OnDragDrop.
    void setAutoDrag(bool on);

    TreeChangeEvent OnChange;
    TreeChangingEvent OnChanging;
    DragOverEvent OnDragOver;
    DragDropEvent OnDragDrop;
    EndDragEvent OnEndDrag;
    const EndDragEvent& endDragEvent() const override { return OnEndDrag; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    friend class TreeNode;
    friend class TreeNodes;
    friend class TreeNodeItem;
    void invalidateOrder() { orderValid_ = false; }
    const std::vector<TreeNode*>& order() const;
    void onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // Tells the view that the text or picture a node's item keeps itself has changed.
    void announceChange(QTreeWidgetItem* item, const QList<int>& roles);

    TreeNodes nodes_;
    QPointer<ImageList> images_; // none once the image list is gone
    mutable std::vector<TreeNode*> order_;
    mutable bool orderValid_ = false;
    bool reverting_ = false;
};

} // namespace plat
