/*
 * Builds the domain tree from node records, keeps the list pane and topology windows in step with
 * its selection, and copies subtrees on drag and drop. Tree items carry raw CNode pointers while
 * records_ owns the records, so a record has to outlive its item. Loading takes two passes:
 * LoadDomains empties the tree and builds the map nodes, then LoadDevices hangs the devices below
 * them by MapID. The click and menu handlers start from the selected item, publish it through
 * CurrentNode, CurrentMapID and the host's selection, and then refresh the list, the menus or a
 * topology window.
 */
#include "TreeViewForm.h"

#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/Dialogs.h>

#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace netmgr::views {

namespace {

// Progress texts are repainted at most this often, so that a large load does not wait for a
// full paint per device.
constexpr qint64 kStatusPaintInterval = 50;

} // namespace

// Builds the tree widget and wires its events. doCreate comes last, when the handlers and
// host_.TreeView are already in place.
TreeViewForm::TreeViewForm(PaneHost& host, QWidget* parent) : netmgr::TTreePane(parent), host_(host)
{
    setObjectName("TreeViewForm");
    setCaption("Tree View");
    if (parent)
        setWindowFlags(Qt::Widget); // a pane inside the main window's panel, without a frame
    treeView = new plat::TreeView(client());
    treeView->setObjectName("treeView");
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(treeView);
    treeView->setImages(host_.TreeNodeImages());
    treeView->setIndentation(21);
    treeView->setAutoDrag(true);
    treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse presses arrive at the viewport and key events at the tree widget itself, so
    // eventFilter has to watch both.
    treeView->viewport()->installEventFilter(this);
    treeView->installEventFilter(this);

    auto& ev = plat::events(treeView);
    ev.OnClick = [this](QObject*) { treeViewClick(); };
    ev.OnDblClick = [this](QObject*) { treeViewDblClick(); };
    treeView->OnChange = [this](QObject*, plat::TreeNode*) { treeViewChange(); };
    // Every position is accepted while dragging; whether the drop is allowed is decided in
    // treeViewEndDrag or by the list pane.
    treeView->OnDragOver = [](QObject*, QObject*, QPoint, bool& accept) { accept = true; };
    // The drag source picks the handler: a drag from this tree is finished here, one from the list
    // is handed to the list pane with this tree as the target, and other sources are ignored.
    treeView->OnDragDrop = [this](QObject*, QObject* source, QPoint pos) {
        if (source == treeView)
            treeViewEndDrag(pos);
        else if (ListPaneLink* list = host_.ListPane(); list && source == list->List())
            list->listViewEndDrag(treeView, pos);
    };
    connect(treeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem*) { treeViewCollapsed(); });
    // treeViewContextPopup runs first, so that the current node and the menu items match the
    // selection before the menu opens. Without a selection the pointer is null and no menu
    // appears.
    connect(treeView, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        treeViewContextPopup();
        if (QMenu* menu = treeView->selected()
                              ? (NodeOf(treeView->selected())->IsDevice() ? host_.DeviceMenu() : host_.DomainMenu())
                              : nullptr)
            menu->popup(treeView->viewport()->mapToGlobal(pos));
    });
    OnActivate = [this](QObject*) {
        host_.EnableMenuItem(HostMenuItem::View3, false);
        host_.DisableDrawingTools();
    };
    OnCreate = [this](QObject*) {
        PaneID = 1;
        host_.SetActivePane(1);
    };
    host_.TreeView = this;
    doCreate();
}

TreeViewForm::~TreeViewForm()
{
    // The host's pointer is cleared only if it still names this pane, so a pane registered later
    // keeps its place.
    if (host_.TreeView == this)
        host_.TreeView = nullptr;
    // The nodes go before the records they point at.
    treeView->items().clear();
}

// Takes ownership and returns the address that tree items store. The address stays valid when the
// map rehashes, because only the unique_ptr moves and not the record.
CNode* TreeViewForm::Adopt(std::unique_ptr<CNode> node)
{
    CNode* raw = node.get();
    records_.emplace(raw, std::move(node));
    return raw;
}

// Gives the record to the caller, who then decides its lifetime. The tree item showing it is not
// touched, so an item that remains depends on the caller keeping the record alive.
std::unique_ptr<CNode> TreeViewForm::Release(CNode* node)
{
    auto it = records_.find(node);
    if (it == records_.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the record.
    std::unique_ptr<CNode> out = std::move(it->second);
    records_.erase(it);
    return out;
}

// The record is adopted before the item is created, so no item ever points at a record without an
// owner. The raw pointer is needed because `node` is empty after the move.
plat::TreeNode* TreeViewForm::addNode(plat::TreeNode* parent, std::unique_ptr<CNode> node)
{
    CNode* raw = Adopt(std::move(node));
    plat::TreeNode* item = treeView->items().addChildObject(parent, raw->GetAliasName(), raw);
    item->setImageIndex(raw->GetImageIndex());
    item->setSelectedIndex(raw->GetImageIndex());
    return item;
}

// Hands every text to the host but limits the repaints. Calls at 0, 20 and 60 ms paint at 0 and
// 60, since 20 is below the 50 ms interval. The last text may therefore be unpainted, which is why
// the loaders finish with RepaintStatus.
void TreeViewForm::statusText(int panel, const std::string& text, bool startupToo)
{
    host_.ShowStatus(panel, text, startupToo);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A negative lastPaint_ means nothing was painted yet, so the first text is painted at once.
    if (lastPaint_ < 0 || now - lastPaint_ >= kStatusPaintInterval) {
        lastPaint_ = now;
        host_.RepaintStatus();
    }
}

void TreeViewForm::Clear()
{
    // Rows and references to the records of the old tree go first.
    if (ListPaneLink* list = host_.ListPane()) {
        list->List()->items().clear();
        list->ShownNode = nullptr;
    }
    // The shared pointers are reset while their targets still exist, so nothing called during the
    // clearing finds a dangling current node.
    host_.Selection().CurrentNode = nullptr;
    host_.Selection().CurrentDomainNode = nullptr;
    CurrentNode = nullptr;
    // Items go before records: treeViewChange and other handlers read the record behind the
    // selected item.
    treeView->items().clear();
    records_.clear();
}

// Expects the root in the first row and each parent before its children. An empty list leaves an
// empty tree, with only NextMapID updated. Rows are matched to parents through byMapID; with rows
// 1, 2 (parent 1), 6 and 7 (both parent 2), row 6 looks up map 2 and row 7 reuses it from
// `remembered`.
void TreeViewForm::LoadDomains(NodeList domains, int nextMapID)
{
    Clear();
    host_.Selection().NextMapID = nextMapID;
    if (domains.empty())
        return;
    records_.reserve(domains.size());
    treeView->items().beginUpdate();
    // Copied now, because the next line moves the record out of the list and leaves a null pointer
    // there.
    const std::string rootName = domains.front()->GetAliasName();
    plat::TreeNode* root = addNode(nullptr, std::move(domains.front()));
    treeView->repaint();
    statusText(1, "Creating Map " + rootName, true);
    CNode* rootNode = NodeOf(root);
    CurrentNode = rootNode;
    host_.SetCurrentNode(rootNode);
    CurrentMapID = rootNode->GetMapID();
    host_.SetCurrentMapID(CurrentMapID);

    // First item of each MapID, as a scan in index order would find it (map items only exist yet).
    std::unordered_map<int, plat::TreeNode*> byMapID{{rootNode->GetMapID(), root}};
    plat::TreeNode* remembered = nullptr;
    for (std::size_t i = 1; i < domains.size(); ++i) {
        std::unique_ptr<CNode>& row = domains[i];
        const int parentID = row->GetParentMapID();
        plat::TreeNode* parent = nullptr;
        // Siblings usually follow each other, and this test spares them the hash lookup.
        if (remembered && NodeOf(remembered)->GetMapID() == parentID) {
            parent = remembered;
        } else if (auto it = byMapID.find(parentID); it != byMapID.end()) {
            parent = remembered = it->second;
        } else {
            // No parent built so far: the parent of the row before, or the root when none found one.
            parent = remembered ? remembered : root;
        }
        // Name and MapID are read before addNode takes the row, which is null afterwards.
        const std::string name = row->GetAliasName();
        const int mapID = row->GetMapID();
        plat::TreeNode* item = addNode(parent, std::move(row));
        // emplace does not overwrite, so with a duplicate MapID the item built first stays the
        // parent for later rows.
        byMapID.emplace(mapID, item);
        statusText(1, "Creating Map " + name, true);
    }
    treeView->items().endUpdate();
    // Shows the final text, which the paint interval may have held back.
    host_.RepaintStatus();
}

// Indexes the existing items by MapID once, then adds the devices run by run, so each run costs
// one lookup instead of a scan of the tree. Devices of one domain that are not adjacent still
// arrive correctly, but as several runs whose progress count restarts at 1.
void TreeViewForm::LoadDevices(NodeList devices)
{
    std::unordered_map<int, plat::TreeNode*> domains;
    // Walking backwards lets earlier items overwrite later ones in the map.
    for (int i = treeView->items().count() - 1; i >= 0; --i) {
        plat::TreeNode* item = treeView->items().item(i);
        domains[NodeOf(item)->GetMapID()] = item; // the first in index order wins
    }
    records_.reserve(records_.size() + devices.size());
    treeView->items().beginUpdate();
    // The device count of the progress text changes with every device, but the status bar is only
    // painted every kStatusPaintInterval: the texts are made and handed on when a paint is due and
    // for the last device of each domain, which leaves the same texts shown.
    const auto paintDue = [this] {
        return lastPaint_ < 0 || QDateTime::currentMSecsSinceEpoch() - lastPaint_ >= kStatusPaintInterval;
    };
    // The devices of one domain follow each other; each such run joins its domain at once.
    std::vector<plat::NewTreeNode> run;
    // Each pass handles the half-open range [begin, end) of equal ParentMapIDs. Parents 6, 6, 6, 7
    // give the runs [0, 3) and [3, 4). The step begin = end also applies after `continue`, so a
    // skipped run is not visited again.
    for (std::size_t begin = 0, end = 0; begin < devices.size(); begin = end) {
        const int groupMapID = devices[begin]->GetParentMapID();
        end = begin + 1;
        while (end < devices.size() && devices[end]->GetParentMapID() == groupMapID)
            ++end;
        auto it = domains.find(groupMapID);
        // The index covers all items, so a hit may be a device; that counts as no domain. The
        // end() test has to come first, before the iterator is read.
        plat::TreeNode* domain = it == domains.end() || NodeOf(it->second)->IsDevice() ? nullptr : it->second;
        // Records of a skipped run are never adopted and are destroyed with `devices` when the
        // method returns.
        if (!domain)
            continue; // a domain that is not in the tree: its relations are skipped
        const std::string name = NodeOf(domain)->GetAliasName();
        const std::string groupText = "Processing Device belong domain " + name;
        statusText(0, groupText, false);
        run.clear();
        run.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            // Adopt empties this slot. That is harmless to the grouping, because the scan for the
            // next run starts at `end` and does not look back.
            CNode* raw = Adopt(std::move(devices[i]));
            run.push_back({raw->GetAliasName(), raw, raw->GetImageIndex(), raw->GetImageIndex()});
            // The number shown is the position within the run, counted from 1. The test on `end`
            // makes sure the full count is handed on even if no paint is due.
            if (i + 1 == end || paintDue()) {
                statusText(1, fmt::format("Processing Device {} of Domain {}", i - begin + 1, name), true);
                statusText(0, groupText, false);
            }
        }
        treeView->items().addChildObjects(domain, run);
    }
    treeView->items().endUpdate();
    host_.RepaintStatus();
}

// Reads the network once and uses half of it: the devices wait in pendingDevices_ until
// LoadDevices is called, so the two calls belong together in this order.
void TreeViewForm::LoadDomains()
{
    LoadedNetwork net = host_.ReadNetwork();
    pendingDevices_ = std::move(net.Devices);
    LoadDomains(std::move(net.Domains), net.NextMapID);
}

void TreeViewForm::LoadDevices()
{
    LoadDevices(std::move(pendingDevices_));
    // A second call without a new LoadDomains finds an empty list and adds no devices.
    pendingDevices_.clear();
}

// Pointer form of the check below; a null domain or node gives false.
bool TreeViewForm::ExistsInDomain(CNode* domain, CNode* node)
{
    return domain && node && ExistsInDomain(*domain, *node);
}

// Loads both parts directly from the database, without using pendingDevices_ or the host's
// ReadNetwork.
void TreeViewForm::LoadFromDatabase(plat::db::Database& db, const NodeIconRegistry& icons, CCompanyInfo& companies)
{
    LoadedNetwork net = LoadNetwork(db, icons, companies);
    LoadDomains(std::move(net.Domains), net.NextMapID);
    LoadDevices(std::move(net.Devices));
}

// The position in the result equals the item's absolute index, which treeViewEndDrag relies on.
// The entries hold raw record pointers, so a snapshot is only good until the tree changes.
ui::Tree TreeViewForm::Snapshot() const
{
    ui::Tree tree;
    const int n = treeView->items().count();
    tree.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        plat::TreeNode* item = treeView->items().item(i);
        tree.push_back({NodeOf(item), item->level()});
    }
    return tree;
}

// Scans the items in index order through the lambda, which turns an index into its record. A
// negative result means no match and becomes null.
plat::TreeNode* TreeViewForm::FindDomainNode(int mapID) const
{
    const plat::TreeNodes& items = treeView->items();
    const int i = netmgr::FindNodeIndex(
        items.count(), [&](int k) { return NodeOf(items.item(k)); }, SameMap(mapID));
    return i < 0 ? nullptr : items.item(i);
}

plat::TreeNode* TreeViewForm::FindTreeNode(int mapID, int deviceID, int parentMapID) const
{
    const plat::TreeNodes& items = treeView->items();
    const int i = netmgr::FindNodeIndex(
        items.count(), [&](int k) { return NodeOf(items.item(k)); }, SameNode(mapID, deviceID, parentMapID));
    return i < 0 ? nullptr : items.item(i);
}

// A record has no link back to its item, so the item is searched by its three IDs. If several
// items share them, the parent of the first one is returned. The result is also null for an item
// at the top level.
plat::TreeNode* TreeViewForm::FindParentNode(const CNode* node) const
{
    if (!node)
        return nullptr;
    plat::TreeNode* item = FindTreeNode(node->GetMapID(), node->GetDeviceID(), node->GetParentMapID());
    return item ? item->parent() : nullptr;
}

// Takes a new snapshot of the whole tree on every call, so the cost grows with the tree; avoid it
// inside loops over nodes.
bool TreeViewForm::ExistsInDomain(const CNode& target, const CNode& candidate) const
{
    return ui::ExistsInDomain(Snapshot(), target, candidate);
}

// A device only refreshes the rows already listed, a topology node changes nothing, and other map
// nodes refill the list with their direct children. The pane is opened for that last case if
// needed.
void TreeViewForm::FillList(plat::TreeNode* node, bool selectInTree)
{
    CNode* c = NodeOf(node);
    if (!c)
        return;
    ListPaneLink* list = host_.ListPane();
    if (list && c->IsDevice()) {
        host_.SetDeviceImage(c->GetDeviceID(), c->GetImageIndex());
        // There is no break after a match, so every row with this DeviceID is updated.
        for (int i = 0; i < list->List()->items().count(); ++i) {
            plat::ListItem* row = list->List()->items().item(i);
            const CNode* rc = static_cast<const CNode*>(row->data());
            if (rc->GetDeviceID() != c->GetDeviceID())
                continue;
            row->setImageIndex(c->GetImageIndex());
            row->setStateIndex(c->GetImageIndex());
            row->setCaption(c->GetAliasName());
            row->setSubItems({c->GetSysLocation(), c->GetRoleText(), c->GetCompanyName()});
        }
        return;
    }
    // A device gets this far only when there is no list pane, and then there are no rows to
    // refresh.
    if (c->IsDevice() || ui::IsTopologyNode(c))
        return;
    if (!list) {
        EnsureListPane(nullptr);
        list = host_.ListPane();
    }
    // treeViewClick compares ShownNode with a device's parent to decide whether the list must be
    // filled again.
    list->ShownNode = node;
    plat::ListItems& rows = list->List()->items();
    rows.beginUpdate();
    rows.clear();
    for (int i = 0; i < node->count(); ++i) {
        CNode* child = NodeOf(node->item(i));
        plat::ListItem* row = rows.add();
        row->setData(child);
        row->setImageIndex(child->GetImageIndex());
        row->setCaption(child->GetAliasName());
        if (child->IsDevice())
            row->setSubItems({child->GetSysLocation(), child->GetRoleText(), child->GetCompanyName()});
    }
    rows.endUpdate();
    list->SetListCaption("ListViewForm-" + c->GetAliasName());
    list->List()->alphaSort();
    // treeViewClick passes false for a device's parent, so that the selection does not jump from
    // the device to its domain.
    if (selectInTree)
        treeView->setSelected(node);
}

// Opens the list pane unless one exists or the node is a device or topology. A null node skips
// that test and opens the pane, which FillList uses.
void TreeViewForm::EnsureListPane(const CNode* node)
{
    if (host_.ListPane())
        return;
    if (node && (node->IsDevice() || ui::IsTopologyNode(node)))
        return;
    ListPaneLink* list = host_.OpenListPane();
    if (!list)
        return;
    // FormActivate is called here only while the view style has not been applied.
    if (!list->ViewStyleApplied)
        list->FormActivate();
}

void TreeViewForm::UpdateListCaption()
{
    const CNode* c = NodeOf(treeView->selected());
    if (ListPaneLink* list = host_.ListPane(); c && !c->IsDevice() && !ui::IsTopologyNode(c) && list)
        list->SetListCaption("ListViewForm-" + c->GetAliasName());
}

// Highlights the first row with the same DeviceID. IDs are compared rather than record pointers,
// so a row showing another copy of the device also matches.
void TreeViewForm::SelectDeviceInList(const CNode* device)
{
    ListPaneLink* list = host_.ListPane();
    if (!list || !device)
        return;
    // The flag covers both the clearing and the new selection. The loop leaves by break, not
    // return, so the reset below is always reached.
    list->SuppressSelectItem = true;
    list->List()->clearSelection();
    for (int i = 0; i < list->List()->items().count(); ++i) {
        plat::ListItem* row = list->List()->items().item(i);
        if (static_cast<const CNode*>(row->data())->GetDeviceID() == device->GetDeviceID()) {
            list->List()->setSelected(row);
            row->makeVisible();
            break;
        }
    }
    list->SuppressSelectItem = false;
}

// Brings the window of the current map to the front if there is one, and otherwise lets the host
// open a view.
void TreeViewForm::ShowTopologyWindow()
{
    if (!CurrentNode)
        return;
    if (plat::Form* w = host_.FindTopologyWindow(CurrentNode->GetMapID()))
        w->showForm();
    else
        host_.OpenTopologyView();
}

// Shows the topology that contains the selected device. An open window is raised and the device
// marked in it; otherwise a new view is opened.
void TreeViewForm::ShowDeviceInTopology()
{
    plat::TreeNode* selected = treeView->selected();
    plat::TreeNode* p = selected ? selected->parent() : nullptr;
    if (!p)
        return;
    host_.Selection().CurrentDomainNode = p;
    CNode* device = NodeOf(selected);
    if (plat::Form* w = host_.FindTopologyWindow(NodeOf(p)->GetMapID())) {
        w->showForm();
        host_.MarkDeviceInTopology(w, device->GetDeviceID());
        return;
    }
    // OpenTopologyView takes no node, so the topology is made current and selected while it runs.
    // Afterwards the device becomes selected and current again.
    CurrentNode = NodeOf(p);
    host_.SetCurrentNode(CurrentNode);
    treeView->setSelected(p);
    host_.OpenTopologyView();
    treeView->setSelected(selected);
    CurrentNode = device;
    host_.SetCurrentNode(device);
}

void TreeViewForm::reportPanes()
{
    PaneID = 1;
    SelectionPaneID = 1;
    host_.SetActivePane(1);
    host_.SetSelectionPane(1);
}

// Handles a device, a topology and a listed domain differently. A device click returns early and
// leaves CurrentMapID alone; only a click on a map node changes it.
void TreeViewForm::treeViewClick()
{
    reportPanes();
    // A click on empty space can leave the old selection in place, so the hit noted by eventFilter
    // at the mouse press decides, not selected().
    if (!HitOnItem) {
        host_.EnableMenuItem(HostMenuItem::EditDevice1, false);
        host_.EnableMenuItem(HostMenuItem::EditDomain1, false);
        host_.EnableMenuItem(HostMenuItem::MIBs1, false);
        return;
    }
    plat::TreeNode* selected = treeView->selected();
    if (!selected)
        return;
    host_.Selection().NoItemChosen = false;
    CurrentNode = NodeOf(selected);
    host_.SetCurrentNode(CurrentNode);

    if (CurrentNode->IsDevice()) {
        plat::TreeNode* p = FindParentNode(CurrentNode);
        host_.Selection().CurrentDomainNode = p;
        if (p && NodeOf(p)->GetMapType() <= FavoriteMapType) {
            // Clicking a second device of the same domain keeps the rows and only moves the
            // highlight.
            if (!host_.ListPane() || host_.ListPane()->ShownNode != selected->parent()) {
                FillList(selected->parent(), false); // the clicked device stays selected
            }
            SelectDeviceInList(CurrentNode);
        } else if (p && ui::IsTopologyNode(NodeOf(p))) {
            ShowDeviceInTopology();
        }
        host_.UpdateMenus(CurrentNode, host_.Selection().NoItemChosen, host_.Selection().CurrentNode);
        // The lookup by IDs and ShowDeviceInTopology also set this field; the selected item's own
        // parent is the value that remains.
        host_.Selection().CurrentDomainNode = selected->parent();
        return;
    }

    if (!host_.ListPane())
        EnsureListPane(CurrentNode);
    else
        host_.ListPane()->ShownNode = selected;
    if (ui::IsTopologyNode(CurrentNode)) {
        ShowTopologyWindow();
    } else {
        // Checked again because EnsureListPane may return without opening a pane.
        if (ListPaneLink* list = host_.ListPane())
            list->ShowPane();
        FillListView(selected);
    }
    host_.Selection().CurrentDomainNode = selected;
    // Sorts the children by text, but not those of the root or of an item without a parent.
    if (CurrentNode->GetMapID() > RootMapID && selected->parent())
        selected->customSort(
            [](const plat::TreeNode* a, const plat::TreeNode* b) { return ui::CompareText(a->text(), b->text()); });
    CurrentMapID = CurrentNode->GetMapID();
    host_.SetCurrentMapID(CurrentMapID);
    host_.UpdateMenus(CurrentNode, host_.Selection().NoItemChosen, host_.Selection().CurrentNode);
}

// Only a device of type 1 starts its module; a double click on other nodes just makes them
// CurrentNode.
void TreeViewForm::treeViewDblClick()
{
    reportPanes();
    plat::TreeNode* selected = treeView->selected();
    if (!selected) {
        host_.EnableMenuItem(HostMenuItem::MIBs1, false);
        host_.EnableMenuItem(HostMenuItem::EditDevice1, false);
        host_.EnableMenuItem(HostMenuItem::EditDomain1, false);
        return;
    }
    CurrentNode = NodeOf(selected);
    if (CurrentNode->IsDevice() && CurrentNode->GetDeviceType() == 1)
        host_.RunDeviceModule(CurrentNode);
}

// Prepares the current node and menu state for the handler in the constructor. For a device,
// CurrentMapID keeps its previous value.
void TreeViewForm::treeViewContextPopup()
{
    reportPanes();
    plat::TreeNode* selected = treeView->selected();
    if (!selected)
        return;
    host_.EnableMenuItem(HostMenuItem::EditDevice1, true);
    host_.EnableMenuItem(HostMenuItem::EditDomain1, false);
    host_.Selection().NoItemChosen = false;
    CurrentNode = NodeOf(selected);
    host_.SetCurrentNode(CurrentNode);
    if (!CurrentNode->IsDevice()) {
        CurrentMapID = CurrentNode->GetMapID();
        host_.SetCurrentMapID(CurrentMapID);
    }
    host_.UpdateMenus(CurrentNode, host_.Selection().NoItemChosen, host_.Selection().CurrentNode);
}

// Runs when the selection changes, including changes made by code. It updates caption and menus
// but leaves CurrentNode alone, which the click handlers set.
void TreeViewForm::treeViewChange()
{
    UpdateListCaption();
    if (CNode* c = NodeOf(treeView->selected()))
        host_.UpdateMenus(c, false, host_.Selection().CurrentNode);
}

// Works on the selected item, which need not be the collapsed one. A selected domain is listed
// again and a selected device has its rows refreshed.
void TreeViewForm::treeViewCollapsed()
{
    plat::TreeNode* selected = treeView->selected();
    if (selected && !ui::IsTopologyNode(NodeOf(selected)))
        FillListView(selected);
    if (CNode* c = NodeOf(treeView->selected()))
        host_.UpdateMenus(c, false, host_.Selection().CurrentNode);
}

// Copies one record without its children. A device keeps its MapID, while a map node takes a new
// one so that its children can refer to the copy and not to the source.
plat::TreeNode* TreeViewForm::AddCopy(plat::TreeNode* parent, const CNode& source)
{
    const CNode* target = NodeOf(parent);
    auto copy = std::make_unique<CNode>(source);
    copy->SetParentMapID(target->GetMapID());
    copy->SetMapType(target->GetMapType());
    copy->SetChangeState(NodeNew);
    if (!copy->IsDevice())
        copy->SetMapID(host_.TakeNextMapID());
    return addNode(parent, std::move(copy));
}

void TreeViewForm::CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent)
{
    const CNode* target = NodeOf(newParent);
    auto copy = std::make_unique<CNode>(*NodeOf(source));
    copy->SetChangeState(NodeNew);
    if (!copy->IsDevice()) {
        // The new MapID is set before the children are copied, since they take it as their
        // ParentMapID. If the host hands out 206, the copied devices below get parent 206.
        copy->SetMapID(host_.TakeNextMapID());
        copy->SetMapType(target->GetMapType());
    }
    copy->SetParentMapID(target->GetMapID());
    plat::TreeNode* item = addNode(newParent, std::move(copy));
    // The children are collected first, so items added during the recursion cannot extend the
    // loop.
    std::vector<plat::TreeNode*> children;
    for (int i = 0; i < source->count(); ++i)
        children.push_back(source->item(i));
    for (plat::TreeNode* child : children)
        CopySubtree(child, item);
}

// Copies the dragged node with its subtree under the drop target if CheckTreeDrop allows it; the
// source stays where it is. A drop on empty space does nothing.
void TreeViewForm::treeViewEndDrag(QPoint pos)
{
    plat::TreeNode* source = treeView->selected();
    plat::TreeNode* target = treeView->nodeAt(pos);
    if (!source || !target)
        return;
    const ui::Tree tree = Snapshot();
    const ui::DropVerdict v = ui::CheckTreeDrop(tree, source->absoluteIndex(), target->absoluteIndex());
    CNode* s = NodeOf(source);
    CNode* t = NodeOf(target);
    switch (v.action) {
    case ui::DropAction::Nothing: return;
    case ui::DropAction::ErrorBox: {
        // The map ID is saved before the box opens and put back afterwards, whatever handlers did
        // to it meanwhile.
        const int remembered = CurrentMapID;
        plat::messageBox(v.message, "Error", plat::MsgIcon::Error);
        CurrentMapID = remembered;
        host_.SetCurrentMapID(remembered);
        return;
    }
    case ui::DropAction::Message:
        if (v.targetBecomesCurrent) {
            CurrentMapID = t->GetMapID();
            host_.SetCurrentMapID(CurrentMapID);
        }
        plat::ShowMessage(v.message);
        return;
    case ui::DropAction::Copy: break;
    }
    if (v.targetBecomesCurrent) {
        CurrentMapID = t->GetMapID();
        host_.SetCurrentMapID(CurrentMapID);
    }
    // Only the dragged record goes to the clipboard list, not its subtree.
    host_.ClipboardNodes = {*s};
    host_.ClipboardTaken();
    // Collected before AddCopy: if the target were the source itself, the new copy would be among
    // its children and be copied into itself.
    std::vector<plat::TreeNode*> children;
    for (int i = 0; i < source->count(); ++i)
        children.push_back(source->item(i));
    plat::TreeNode* item = AddCopy(target, *s);
    for (plat::TreeNode* child : children)
        CopySubtree(child, item);
    FillListView(target);
    target->expand(false);
}

// Notes whether a press hit an item, before treeViewClick needs to know, and deletes the selection
// when the Delete key is released. Both events still go on to the base class.
bool TreeViewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == treeView->viewport() && event->type() == QEvent::MouseButtonPress) {
        HitOnItem = treeView->nodeAt(static_cast<QMouseEvent*>(event)->position().toPoint()) != nullptr;
    } else if (watched == treeView && event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && treeView->selected())
            host_.DeleteSelection();
    }
    return plat::Form::eventFilter(watched, event);
}

} // namespace netmgr::views

namespace netmgr::views {

// Null while no tree pane is registered. Converting to the TreePaneLink base needs the complete
// TreeViewForm class.
TreePaneLink* PaneHost::TreePane()
{
    return TreeView;
}

} // namespace netmgr::views
