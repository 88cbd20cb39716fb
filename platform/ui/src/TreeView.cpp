/*
 * Implements a tree widget whose entries are handled as TreeNode objects, each living inside the
 * Qt item it stands for. TreeNodes creates items and puts them into the tree, TreeNode reads,
 * moves, sorts and deletes its own item, and TreeView ties both to Qt's signals and drag events.
 * nodeOf leads from an item to its node, item_ leads back. The view caches a flat list of nodes in
 * tree order; structural changes mark it stale and order() rebuilds it on the next request. A
 * node's picture depends on whether it is the current item, so a change of current item refreshes
 * both nodes involved.
 */
#include "plat/TreeView.h"

#include "DragSource.h"

#include <plat/ImageList.h>
#include <plat/QtText.h>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace plat {

// The Qt item behind a node; the node is part of it. A large tree holds one item per node, so the
// text and the picture of the first column are kept here instead of in the lists the base class
// makes per item; a change is announced to the view as the base class announces it.
class TreeNodeItem : public QTreeWidgetItem {
public:
    explicit TreeNodeItem(TreeView* view) : node(view, this) {}
    ~TreeNodeItem() override
    {
        // Leave the tree while this object is still whole, so that the view's notifications
        // (current item changed, rows removed) never meet a half-destroyed item.
        if (QTreeWidgetItem* p = parent())
            p->removeChild(this);
        else if (QTreeWidget* w = treeWidget())
            w->takeTopLevelItem(w->indexOfTopLevelItem(this));
    }

    QVariant data(int column, int role) const override
    {
        // Display and edit text are one value here, so setting either role changes what both
        // return.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return text_;
        if (column == 0 && role == Qt::DecorationRole)
            return icon_;
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
        if (column != 0 || (!text && role != Qt::DecorationRole)) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        QVariant& slot = text ? text_ : icon_;
        // The flag tells "never set" from "set to an empty value": the first assignment is always
        // stored and announced, even if it equals the default.
        bool& set = text ? hasText_ : hasIcon_;
        // As the base class does: an unchanged value is no change.
        if (set && slot == value)
            return;
        slot = value;
        set = true;
        // Needed because the base class's setData, which would notify the view, is bypassed for
        // these roles.
        node.view_->announceChange(this,
                                   text ? QList<int>{Qt::DisplayRole, Qt::EditRole} : QList<int>{Qt::DecorationRole});
    }

    TreeNode node;

private:
    QVariant text_;
    QVariant icon_;
    bool hasText_ = false;
    bool hasIcon_ = false;
};

namespace {

// Top-level items have no parent() in Qt; their siblings hang from the invisible root. Null comes
// back only for an item that is in no tree, which callers use as "no siblings".
QTreeWidgetItem* parentOrRoot(QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* p = item->parent())
        return p;
    return item->treeWidget() ? item->treeWidget()->invisibleRootItem() : nullptr;
}

// Expanded state of a subtree, kept across a take and re-insert.
void collectExpanded(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    // The view holds the expanded state, not the item, so it is lost once the rows leave the tree.
    // Parents are listed before their children.
    if (item->isExpanded())
        out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectExpanded(item->child(i), out);
}

} // namespace

// ---- TreeNode ----

QTreeWidgetItem* TreeNode::qtItem() const
{
    return item_;
}

std::string TreeNode::text() const
{
    return fromQ(item_->text(0));
}

void TreeNode::setText(const std::string& text)
{
    item_->setText(0, toQ(text));
}

void TreeNode::setImageIndex(int index)
{
    imageIndex_ = index;
    updateIcon();
}

void TreeNode::setSelectedIndex(int index)
{
    // Stored for every node, so that updateIcon finds it when the node becomes current later.
    selectedIndex_ = index;
    // Only the current node shows its selected image; the icon of any other stays as it is.
    if (view_->currentItem() == item_)
        updateIcon();
}

void TreeNode::updateIcon()
{
    const ImageList* images = view_->images();
    if (!images) {
        item_->setIcon(0, QIcon());
        return;
    }
    // With image 0 and selected image 1, the current node shows 1 and any other shows 0. Without
    // an image list the icon is emptied instead.
    const bool sel = view_->currentItem() == item_;
    item_->setIcon(0, images->icon(sel ? selectedIndex_ : imageIndex_));
}

int TreeNode::level() const
{
    // Counts the ancestors: 0 for a top-level node, 1 for its children.
    int n = 0;
    for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent())
        ++n;
    return n;
}

TreeNode* TreeNode::parent() const
{
    // A top-level item has a null parent, which nodeOf turns into a null node.
    return view_->nodeOf(item_->parent());
}

int TreeNode::count() const
{
    return item_->childCount();
}

TreeNode* TreeNode::item(int i) const
{
    if (i < 0 || i >= item_->childCount())
        return nullptr;
    return view_->nodeOf(item_->child(i));
}

TreeNode* TreeNode::nextSibling() const
{
    QTreeWidgetItem* p = parentOrRoot(item_);
    if (!p)
        return nullptr;
    const int i = p->indexOfChild(item_);
    return i + 1 < p->childCount() ? view_->nodeOf(p->child(i + 1)) : nullptr;
}

TreeNode* TreeNode::prevSibling() const
{
    QTreeWidgetItem* p = parentOrRoot(item_);
    if (!p)
        return nullptr;
    const int i = p->indexOfChild(item_);
    return i > 0 ? view_->nodeOf(p->child(i - 1)) : nullptr;
}

int TreeNode::index() const
{
    QTreeWidgetItem* p = parentOrRoot(item_);
    return p ? p->indexOfChild(item_) : -1;
}

int TreeNode::absoluteIndex() const
{
    // Position in a walk of the whole tree, closed branches included: with A, its child B, then C,
    // the indexes are 0, 1 and 2. The search is linear, so avoid calling this for each node of a
    // large tree.
    const auto& order = view_->order();
    const auto it = std::find(order.begin(), order.end(), this);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

bool TreeNode::expanded() const
{
    return item_->isExpanded();
}

void TreeNode::expand(bool recurse)
{
    item_->setExpanded(true);
    if (recurse)
        for (int i = 0; i < count(); ++i)
            item(i)->expand(true);
}

void TreeNode::collapse(bool recurse)
{
    item_->setExpanded(false);
    if (recurse)
        for (int i = 0; i < count(); ++i)
            item(i)->collapse(true);
}

bool TreeNode::selected() const
{
    return view_->selected() == this;
}

void TreeNode::setSelected(bool on)
{
    // Switching off affects only the node that is selected now; on any other node it leaves the
    // selection alone.
    if (on)
        view_->setSelected(this);
    else if (selected())
        view_->setSelected(nullptr);
}

void TreeNode::makeVisible()
{
    // Opens the ancestors but not the node itself; scrolling comes last because a row inside a
    // closed branch has no place to scroll to.
    for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent())
        p->setExpanded(true);
    view_->scrollToItem(item_);
}

// Takes the item out with its whole subtree and inserts it again, so node pointers stay valid. A
// null destination means the end of the top level, whatever the mode. Moving a node onto itself or
// below itself does nothing.
void TreeNode::moveTo(TreeNode* destination, NodeAttachMode mode)
{
    if (destination == this)
        return;
    // A node cannot move below itself.
    for (TreeNode* p = destination; p; p = p->parent())
        if (p == this)
            return;
    std::vector<QTreeWidgetItem*> expanded;
    collectExpanded(item_, expanded);
    // Must be read before the take, since the view picks another current item when the row goes.
    const bool wasCurrent = view_->currentItem() == item_;
    QTreeWidgetItem* oldParent = parentOrRoot(item_);
    oldParent->takeChild(oldParent->indexOfChild(item_));

    // Rows are computed after the take, when the remaining siblings have closed up. With A, B, C,
    // moving A to C by naInsert finds C at row 1 of B, C and gives B, A, C; a row read earlier
    // would be one too high.
    QTreeWidgetItem* newParent = view_->invisibleRootItem();
    int row = newParent->childCount();
    if (destination) {
        switch (mode) {
        case naAdd:
            newParent = parentOrRoot(destination->item_);
            row = newParent->childCount();
            break;
        case naAddFirst:
            newParent = parentOrRoot(destination->item_);
            row = 0;
            break;
        case naAddChild:
            newParent = destination->item_;
            row = newParent->childCount();
            break;
        case naAddChildFirst:
            newParent = destination->item_;
            row = 0;
            break;
        case naInsert:
            newParent = parentOrRoot(destination->item_);
            row = newParent->indexOfChild(destination->item_);
            break;
        }
    }
    newParent->insertChild(row, item_);
    // Possible only now that the items are back in the view.
    for (QTreeWidgetItem* e : expanded)
        e->setExpanded(true);
    if (wasCurrent)
        view_->setCurrentItem(item_);
    view_->invalidateOrder();
}

void TreeNode::alphaSort(bool recurse)
{
    // Sorts the direct children by the locale's rules; with recurse, each child then sorts its
    // own.
    customSort([](const TreeNode* a, const TreeNode* b) { return toQ(a->text()).localeAwareCompare(toQ(b->text())); });
    if (recurse)
        for (int i = 0; i < count(); ++i)
            item(i)->alphaSort(true);
}

// Sorts the direct children only. compare returns a negative number when a belongs before b;
// children for which it returns 0 keep their order because the sort is stable. With fewer than two
// children, or no compare, nothing is touched.
void TreeNode::customSort(const std::function<int(const TreeNode* a, const TreeNode* b)>& compare)
{
    if (item_->childCount() < 2 || !compare)
        return;
    std::vector<QTreeWidgetItem*> expanded;
    collectExpanded(item_, expanded);
    // Remembered because the current item may lie among the children about to be detached.
    QTreeWidgetItem* current = view_->currentItem();
    QList<QTreeWidgetItem*> children = item_->takeChildren();
    std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return compare(view_->nodeOf(a), view_->nodeOf(b)) < 0;
    });
    item_->addChildren(children);
    for (QTreeWidgetItem* e : expanded)
        e->setExpanded(true);
    if (current && view_->currentItem() != current)
        view_->setCurrentItem(current);
    view_->invalidateOrder();
}

void TreeNode::remove()
{
    // The node is a member of the item, so `this` is gone after the delete; the view has to be
    // copied to a local first.
    TreeView* view = view_;
    delete item_; // frees this node and its children
    view->invalidateOrder();
}

void TreeNode::deleteChildren()
{
    // Detached in one step before deletion, so each child's destructor finds neither parent nor
    // tree and has no row to remove. Pointers to any node below this one are dead afterwards.
    const QList<QTreeWidgetItem*> children = item_->takeChildren();
    qDeleteAll(children);
    view_->invalidateOrder();
}

// ---- TreeNodes ----

int TreeNodes::count() const
{
    return static_cast<int>(view_->order().size());
}

TreeNode* TreeNodes::item(int absoluteIndex) const
{
    const auto& order = view_->order();
    if (absoluteIndex < 0 || absoluteIndex >= static_cast<int>(order.size()))
        return nullptr;
    return order[static_cast<size_t>(absoluteIndex)];
}

// The single-node add and insert methods all end here. A null parent means the top level, and the
// row is clamped: with three children, -1 becomes 0 and 99 becomes 3. The text is set before the
// insertion, so the view hears of the new row only. The tree owns the item; data is just stored.
TreeNode* TreeNodes::create(QTreeWidgetItem* parent, int row, const std::string& text, void* data)
{
    auto* it = new TreeNodeItem(view_);
    TreeNode* node = &it->node;
    node->data_ = data;
    it->setText(0, toQ(text));
    if (!parent)
        parent = view_->invisibleRootItem();
    parent->insertChild(std::clamp(row, 0, parent->childCount()), it);
    view_->invalidateOrder();
    return node;
}

TreeNode* TreeNodes::add(TreeNode* sibling, const std::string& text)
{
    return addObject(sibling, text, nullptr);
}

TreeNode* TreeNodes::addObject(TreeNode* sibling, const std::string& text, void* data)
{
    // The sibling only names the level; the new node goes to the end of it, not next to the
    // sibling.
    QTreeWidgetItem* p = sibling ? parentOrRoot(sibling->item_) : view_->invisibleRootItem();
    return create(p, p->childCount(), text, data);
}

TreeNode* TreeNodes::addFirst(TreeNode* sibling, const std::string& text)
{
    QTreeWidgetItem* p = sibling ? parentOrRoot(sibling->item_) : view_->invisibleRootItem();
    return create(p, 0, text, nullptr);
}

TreeNode* TreeNodes::addChild(TreeNode* parent, const std::string& text)
{
    return addChildObject(parent, text, nullptr);
}

TreeNode* TreeNodes::addChildObject(TreeNode* parent, const std::string& text, void* data)
{
    QTreeWidgetItem* p = parent ? parent->item_ : view_->invisibleRootItem();
    return create(p, p->childCount(), text, data);
}

void TreeNodes::addChildObjects(TreeNode* parent, const std::vector<NewTreeNode>& nodes)
{
    if (nodes.empty())
        return;
    QTreeWidgetItem* p = parent ? parent->item_ : view_->invisibleRootItem();
    const ImageList* images = view_->images();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    // The items are filled before they join the tree, where every change would be announced; none
    // of them is the current item, so each shows its image.
    for (const NewTreeNode& n : nodes) {
        auto* it = new TreeNodeItem(view_);
        TreeNode* node = &it->node;
        node->data_ = n.data;
        node->imageIndex_ = n.imageIndex;
        node->selectedIndex_ = n.selectedIndex;
        it->setText(0, toQ(n.text));
        it->setIcon(0, images ? images->icon(n.imageIndex) : QIcon());
        items.append(it);
    }
    // One call for the whole batch, so the model announces a single insertion, in the order of the
    // vector.
    p->addChildren(items);
    view_->invalidateOrder();
}

TreeNode* TreeNodes::addChildFirst(TreeNode* parent, const std::string& text)
{
    QTreeWidgetItem* p = parent ? parent->item_ : view_->invisibleRootItem();
    return create(p, 0, text, nullptr);
}

TreeNode* TreeNodes::insert(TreeNode* sibling, const std::string& text)
{
    return insertObject(sibling, text, nullptr);
}

TreeNode* TreeNodes::insertObject(TreeNode* sibling, const std::string& text, void* data)
{
    // Without a sibling there is nothing to insert before, so the node goes to the end of the top
    // level.
    if (!sibling)
        return addObject(nullptr, text, data);
    QTreeWidgetItem* p = parentOrRoot(sibling->item_);
    return create(p, p->indexOfChild(sibling->item_), text, data);
}

void TreeNodes::remove(TreeNode* node)
{
    if (node)
        node->remove();
}

void TreeNodes::clear()
{
    // Deletes every item, and with it every node: no TreeNode pointer survives this.
    view_->clear();
    view_->invalidateOrder();
}

void TreeNodes::beginUpdate()
{
    // Calls nest: only the first beginUpdate stops painting, and only the matching last endUpdate
    // starts it again. A surplus endUpdate is ignored, so the counter never drops below zero.
    if (updating_++ == 0)
        view_->setUpdatesEnabled(false);
}

void TreeNodes::endUpdate()
{
    if (updating_ > 0 && --updating_ == 0)
        view_->setUpdatesEnabled(true);
}

// ---- TreeView ----

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent), nodes_(this)
{
    setColumnCount(1);
    setHeaderHidden(true);
    // A node's text is never cut: the column is as wide as its widest shown text and a horizontal
    // scroll bar reaches what is past the pane's edge.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drops are offered to OnDragOver, which decides.
    setAutoDrag(false);
    connect(this, &QTreeWidget::currentItemChanged, this, &TreeView::onCurrentItemChanged);
    QAbstractItemModel* m = model();
    // These signals catch changes made through Qt's own interface too, which do not pass through
    // TreeNodes or TreeNode.
    auto invalidate = [this] { invalidateOrder(); };
    connect(m, &QAbstractItemModel::rowsInserted, this, invalidate);
    connect(m, &QAbstractItemModel::rowsRemoved, this, invalidate);
    connect(m, &QAbstractItemModel::rowsMoved, this, invalidate);
    connect(m, &QAbstractItemModel::layoutChanged, this, invalidate);
    connect(m, &QAbstractItemModel::modelReset, this, invalidate);
}

TreeView::~TreeView()
{
    // Disconnecting comes before clear(), so that deleting the items calls no handler. The items
    // are cleared here, not in the base class's destructor, because their nodes refer to this
    // view, whose own members would be gone by then.
    disconnect(this, &QTreeWidget::currentItemChanged, this, &TreeView::onCurrentItemChanged);
    disconnect(model(), nullptr, this, nullptr);
    OnChange = nullptr;
    OnChanging = nullptr;
    clear();
}

void TreeView::announceChange(QTreeWidgetItem* item, const QList<int>& roles)
{
    if (item->treeWidget() != this)
        return; // not in the tree yet
    const QModelIndex index = indexFromItem(item, 0);
    if (index.isValid())
        emit model()->dataChanged(index, index, roles);
}

TreeNode* TreeView::nodeOf(const QTreeWidgetItem* item) const
{
    // Gives null for a null item and for one that is not a TreeNodeItem, such as the invisible
    // root.
    auto* n = dynamic_cast<const TreeNodeItem*>(item);
    return n ? const_cast<TreeNode*>(&n->node) : nullptr;
}

// The reference is to the cache itself, which is refilled in place after a change; don't keep it,
// or loop over it, while adding, moving or removing nodes.
const std::vector<TreeNode*>& TreeView::order() const
{
    if (!orderValid_) {
        order_.clear();
        for (QTreeWidgetItemIterator it(const_cast<TreeView*>(this)); *it; ++it)
            if (TreeNode* n = nodeOf(*it))
                order_.push_back(n);
        orderValid_ = true;
    }
    return order_;
}

TreeNode* TreeView::selected() const
{
    QTreeWidgetItem* c = currentItem();
    // An item can be current without being selected; that counts as no selection.
    return c && c->isSelected() ? nodeOf(c) : nullptr;
}

void TreeView::setSelected(TreeNode* node)
{
    if (!node) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(node->item_);
    node->item_->setSelected(true);
}

TreeNode* TreeView::nodeAt(QPoint viewportPos) const
{
    return nodeOf(itemAt(viewportPos));
}

void TreeView::alphaSort(bool recurse)
{
    QTreeWidgetItem* root = invisibleRootItem();
    if (root->childCount() == 0)
        return;
    std::vector<QTreeWidgetItem*> expanded;
    collectExpanded(root, expanded);
    QTreeWidgetItem* current = currentItem();
    // Same procedure as customSort, applied to the top level, which has no TreeNode of its own to
    // call it on. Taking the top items detaches the whole tree, so expanded states and the current
    // item are put back afterwards.
    QList<QTreeWidgetItem*> top = root->takeChildren();
    std::stable_sort(top.begin(), top.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->text(0).localeAwareCompare(b->text(0)) < 0;
    });
    root->addChildren(top);
    for (QTreeWidgetItem* e : expanded)
        e->setExpanded(true);
    if (current)
        setCurrentItem(current);
    invalidateOrder();
    if (recurse)
        for (QTreeWidgetItem* t : top)
            if (TreeNode* n = nodeOf(t))
                n->alphaSort(true);
}

void TreeView::setImages(ImageList* images)
{
    // Drops the link to the old list first; setting the same list twice thus leaves one
    // connection, not two.
    if (images_)
        disconnect(images_, nullptr, this, nullptr);
    images_ = images;
    if (images)
        connect(images, &ImageList::changed, this, [this] {
            for (TreeNode* n : order())
                n->updateIcon();
        });
    for (TreeNode* n : order())
        n->updateIcon();
}

void TreeView::setAutoDrag(bool on)
{
    setDragEnabled(on);
    // Drops are accepted in both modes; the switch only decides whether drags can start here. The
    // viewport needs the setting too, as it is the widget that receives the drag events.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
}

void TreeView::onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // Putting the previous item back emits this signal again; the flag keeps that second round
    // from asking the handler once more.
    if (reverting_)
        return;
    if (OnChanging) {
        bool allow = true;
        // Called through a copy, so the handler may replace OnChanging while it runs.
        TreeChangingEvent h = OnChanging;
        h(this, nodeOf(current), allow);
        if (!allow) {
            reverting_ = true;
            setCurrentItem(previous);
            reverting_ = false;
            return;
        }
    }
    // The view already reports the new current item here, so the old node falls back to its normal
    // image and the new one takes its selected image. After a refusal neither is reached.
    if (TreeNode* p = nodeOf(previous))
        p->updateIcon();
    TreeNode* node = nodeOf(current);
    if (node)
        node->updateIcon();
    if (OnChange) {
        TreeChangeEvent h = OnChange;
        h(this, node);
    }
}

QMimeData* TreeView::mimeData(const QList<QTreeWidgetItem*>&) const
{
    // The dragged items are not listed: the data names this view as the source, and the receiver
    // asks it what is selected.
    return detail::makeDragMime(const_cast<TreeView*>(this));
}

QStringList TreeView::mimeTypes() const
{
    return {detail::dragMimeType()};
}

void TreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is decided by the same handler as moving.
    dragMoveEvent(event);
}

void TreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Without a handler, or if it leaves the flag alone, the drop is refused. The point is in
    // viewport coordinates, as nodeAt takes it.
    bool accept = false;
    if (OnDragOver) {
        DragOverEvent h = OnDragOver;
        h(this, detail::dragSourceOf(event->mimeData()), event->position().toPoint(), accept);
    }
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TreeView::dropEvent(QDropEvent* event)
{
    // The handler may delete this view; the end of the drag is then not reported, since that needs
    // the view.
    QPointer<TreeView> self(this);
    if (OnDragDrop) {
        DragDropEvent h = OnDragDrop;
        h(this, detail::dragSourceOf(event->mimeData()), event->position().toPoint());
    }
    if (self)
        notifyEndDrag(event->mimeData(), this, event->position().toPoint());
    // The handler moves what it wants; Qt must not move the items itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

} // namespace plat
