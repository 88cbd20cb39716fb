/*
 * Shows the members of one tree domain as rows and turns clicks, double clicks, menus, sorting,
 * drags and the Delete key into changes of selection, menus and tree. The constructor routes the
 * list control's events to the listView methods, which write the current node into the host's
 * shared selection and reach the tree through TreePane(), null while there is no tree pane. Drops
 * on the tree, on the list itself and on a map all end in dropOnTarget. Refilling the list frees
 * its rows, so code that calls FillListView must not use a ListItem afterwards. The PaneHost
 * functions that create and hand out this pane close the code.
 */
#include "ListViewForm.h"

#include <netmgr/core/data/ViewColors.h>
#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/Color.h>
#include <plat/Dialogs.h>
#include <plat/Mdi.h>
#include <plat/TreeView.h>

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace netmgr::views {

namespace {

// The row's untyped data must have been stored as a CNode*, because the cast back is unchecked. No
// row gives null, so callers can pass selected() or itemAt() directly.
CNode* rowNode(plat::ListItem* row)
{
    return row ? static_cast<CNode*>(row->data()) : nullptr;
}

// Puts the caption in front of the sub-items so that the index of a cell equals its column: 0 is
// Name, 1 is Location, 2 is Role.
std::vector<std::string> cellsOf(const plat::ListItem* row)
{
    std::vector<std::string> cells{row->caption()};
    cells.insert(cells.end(), row->subItems().begin(), row->subItems().end());
    return cells;
}

} // namespace

ListViewForm::ListViewForm(PaneHost& host) : netmgr::TListPane(nullptr), host_(host)
{
    setObjectName("ListViewForm");
    setCaption("List View Form");
    listView = new plat::ListView(client());
    listView->setObjectName("listView");
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listView);
    listView->setMultiSelect(true);
    listView->setRowSelect(true);
    listView->setAutoDrag(true);
    listView->setLargeImages(host_.LargeNodeImages());
    // A name wider than an icon's cell (an address) goes on over a second line instead of being cut.
    listView->iconView()->setWordWrap(true);
    listView->setSmallImages(host_.SmallNodeImages());
    for (const char* column : {"Name", "Location", "Role", "Company"})
        listView->addColumn(column, plat::ListView::kWidthOfTexts); // each sized to its texts
    // The list's own alphabetical order ignores letter case.
    listView->OnCompare = [](const plat::ListItem* a, const plat::ListItem* b) {
        return ui::CompareText(a->caption(), b->caption());
    };
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(listView->reportView()),
                                 static_cast<QAbstractItemView*>(listView->iconView())})
        v->installEventFilter(this);

    listView->OnClick = [this](QObject*) { listViewClick(); };
    listView->OnDblClick = [this](QObject*) { listViewDblClick(); };
    listView->OnSelectItem = [this](QObject*, plat::ListItem*, bool) { listViewSelectItem(); };
    listView->OnColumnClick = [this](QObject*, int column) { listViewColumnClick(column); };
    listView->OnDragOver = [](QObject*, QObject*, QPoint, bool& accept) { accept = true; };
    // Only a drag that began in this list is handled. The null tree tells listViewEndDrag that pos
    // refers to the list and not to the tree.
    listView->OnDragDrop = [this](QObject*, QObject* source, QPoint pos) {
        if (source == listView)
            listViewEndDrag(nullptr, pos);
    };
    // Rows dropped on a map's drawing surface: the map window has placed them (and selected its
    // topology in the tree) or refused them (and cleared the selection).
    listView->OnEndDrag = [this](QObject*, QObject* target, QPoint) {
        auto* w = qobject_cast<QWidget*>(target);
        if (w && qobject_cast<netmgr::TMapWindow*>(plat::parentForm(w)))
            listViewEndDragOnMap();
    };
    // listViewContextPopup runs first, so the selection and the menu items are up to date before
    // the menu opens. A selected device brings the device menu; a domain row, or no row at all,
    // brings the domain menu.
    connect(listView, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        listViewContextPopup();
        const CNode* c = rowNode(listView->selected());
        QMenu* menu = c && c->IsDevice() ? host_.DeviceMenu() : host_.DomainMenu();
        if (menu)
            menu->popup(listView->mapToGlobal(pos));
    });

    // Clearing the flag makes the first FormActivate maximize the pane and apply the checked view
    // style.
    OnCreate = [this](QObject*) { ViewStyleApplied = false; };
    OnActivate = [this](QObject*) { FormActivate(); };
    OnClose = [this](QObject*, plat::CloseAction& action) {
        host_.CheckMenuItem(HostMenuItem::ListView1, false);
        action = plat::caFree;
        // Another pane may have taken this place in the host by now, so the pointer is cleared
        // only if it still refers to this one.
        if (host_.ListView == this)
            host_.ListView = nullptr;
        // The closing pane is still counted among the MDI children, so a size of 1 means that no
        // other window remains.
        if (QMdiArea* area = mdiParent(); area && plat::mdiChildren(area).size() <= 1)
            host_.EnableMenuItem(HostMenuItem::Window1, false);
    };
    doCreate();
    host_.ListView = this;
}

ListViewForm::~ListViewForm() = default;

// A single click or the context menu moves only the selection pane here; a double click passes
// true and makes this the active pane as well.
void ListViewForm::reportPanes(bool active)
{
    PaneID = 2;
    SelectionPaneID = 2;
    host_.SetSelectionPane(2);
    if (active)
        host_.SetActivePane(2);
}

// When no tree node matches the three IDs, the tree keeps the selection it had.
void ListViewForm::SelectTreeNode(const CNode* node)
{
    if (!node || !host_.TreePane())
        return;
    if (plat::TreeNode* item =
            host_.TreePane()->FindTreeNode(node->GetMapID(), node->GetDeviceID(), node->GetParentMapID()))
        host_.TreePane()->Tree()->setSelected(item);
}

// Works on the host's current node, not on the list's selection, so the caller must set that node
// first, as listViewDblClick does. A window already open for the map is shown again instead of
// opening a second one.
void ListViewForm::ShowTopologyWindow()
{
    if (!host_.Selection().CurrentNode)
        return;
    if (plat::Form* w = host_.FindTopologyWindow(host_.Selection().CurrentNode->GetMapID()))
        w->showForm();
    else
        host_.OpenTopologyView();
}

// Brings the host's current node, the tree selection and the menus in line with the click. With a
// row selected the row decides; on empty space the tree's node becomes current. NoItemChosen
// starts as true and is cleared only when a row is selected.
void ListViewForm::listViewClick()
{
    reportPanes(false);
    host_.EnableMenuItem(HostMenuItem::View3, false);
    host_.Selection().NoItemChosen = true;
    plat::TreeView* tree = host_.TreePane() ? host_.TreePane()->Tree() : nullptr;
    plat::TreeNode* treeSel = tree ? tree->selected() : nullptr;
    if (plat::ListItem* sel = listView->selected()) {
        host_.Selection().NoItemChosen = false;
        CurrentNode = rowNode(sel);
        host_.SetCurrentNode(CurrentNode);
        if (listView->selCount() == 1)
            SelectTreeNode(CurrentNode);
        else if (treeSel && treeSel->parent() && CurrentNode->GetParentMapID() != NodeOfTreeItem(treeSel)->GetMapID())
            tree->setSelected(treeSel->parent());
    } else if (treeSel && listView->items().count() > 0) {
        // The rows are members of one domain, so the first one can speak for the whole list.
        if (rowNode(listView->items().item(0))->GetParentMapID() != NodeOfTreeItem(treeSel)->GetMapID() &&
            treeSel->parent())
            tree->setSelected(treeSel->parent());
        // The selection is read again because the lines above may have moved it to the parent.
        CurrentNode = NodeOfTreeItem(tree->selected());
        host_.SetCurrentNode(CurrentNode);
        host_.Selection().CurrentDomainNode = tree->selected();
    }
    CNode* current = host_.Selection().CurrentNode;
    // A device has no domain menu state of its own, so the menus are updated with the domain that
    // holds it, or with null if none is found.
    if (current && current->IsDevice() && host_.TreePane()) {
        plat::TreeNode* domain = host_.TreePane()->FindParentNode(current);
        host_.Selection().CurrentDomainNode = domain;
        host_.UpdateMenus(domain ? NodeOfTreeItem(domain) : nullptr, host_.Selection().NoItemChosen, current);
    } else {
        host_.UpdateMenus(current, host_.Selection().NoItemChosen, current);
    }
}

// Follows changes of selection however they come about, the keyboard included. One row becomes the
// current node and is selected in the tree; two or more move the tree to the domain that holds
// them; with none selected nothing changes.
void ListViewForm::listViewSelectItem()
{
    if (SuppressSelectItem)
        return;
    plat::TreeView* tree = host_.TreePane() ? host_.TreePane()->Tree() : nullptr;
    const int count = listView->selCount();
    if (count == 1) {
        host_.Selection().NoItemChosen = true;
        if (plat::ListItem* sel = listView->selected()) {
            host_.EnableMenuItem(HostMenuItem::EditDevice1, true);
            host_.EnableMenuItem(HostMenuItem::EditDomain1, false);
            host_.Selection().NoItemChosen = false;
            CurrentNode = rowNode(sel);
            host_.SetCurrentNode(CurrentNode);
            SelectTreeNode(CurrentNode);
            // MIBs is switched only for device rows, and on only for device type 1. A domain row
            // instead records its map ID in this form's own CurrentMapID, which is separate from
            // the host's.
            if (CurrentNode->IsDevice())
                host_.EnableMenuItem(HostMenuItem::MIBs1, CurrentNode->GetDeviceType() == 1);
            else
                CurrentMapID = CurrentNode->GetMapID();
        }
    } else if (count >= 2 && tree) {
        plat::TreeNode* treeSel = tree->selected();
        if (treeSel && treeSel->parent() && listView->items().count() > 0 &&
            rowNode(listView->items().item(0))->GetParentMapID() != NodeOfTreeItem(treeSel)->GetMapID()) {
            tree->setSelected(treeSel->parent());
            CurrentNode = NodeOfTreeItem(treeSel->parent());
            host_.SetCurrentNode(CurrentNode);
        }
    }
}

// The kind of node picks the action: a device of type 1 starts its module and other devices do
// nothing, a topology shows its map window, and any other domain is opened in this list and in the
// tree.
void ListViewForm::listViewDblClick()
{
    reportPanes(true);
    plat::ListItem* sel = listView->selected();
    if (!sel) {
        host_.Selection().NoItemChosen = true;
        return;
    }
    host_.Selection().NoItemChosen = false;
    CNode* node = rowNode(sel);
    CurrentNode = node;
    host_.SetCurrentNode(node);
    if (node->IsDevice()) {
        if (node->GetDeviceType() == 1)
            host_.RunDeviceModule(node);
        return;
    }
    if (ui::IsTopologyNode(node)) {
        ShowTopologyWindow();
        return;
    }
    if (!host_.TreePane())
        return;
    // The tree node is looked up before the list is refilled, so a failed search leaves the rows
    // as they are.
    plat::TreeNode* item =
        host_.TreePane()->FindTreeNode(node->GetMapID(), node->GetDeviceID(), node->GetParentMapID());
    if (!item)
        return;
    host_.Selection().CurrentDomainNode = item;
    host_.TreePane()->FillListView(item); // frees the rows: `sel` is gone from here on
    host_.TreePane()->Tree()->setSelected(item);
    item->expand(false);
    // Reading node is still possible after the refill because it is the tree's record and not part
    // of the freed row.
    host_.SetCurrentMapID(node->GetMapID());
}

// Does the work of a click for the context menu, but passes the current node itself to UpdateMenus
// even for a device. Without a selected row, the tree moves up from a member to the domain being
// listed, and that domain becomes current.
void ListViewForm::listViewContextPopup()
{
    reportPanes(false);
    host_.Selection().NoItemChosen = true;
    if (plat::ListItem* sel = listView->selected()) {
        host_.Selection().NoItemChosen = false;
        CurrentNode = rowNode(sel);
        host_.SetCurrentNode(CurrentNode);
        if (listView->selCount() == 1)
            SelectTreeNode(CurrentNode);
        host_.UpdateMenus(CurrentNode, host_.Selection().NoItemChosen, CurrentNode);
        return;
    }
    plat::TreeView* tree = host_.TreePane() ? host_.TreePane()->Tree() : nullptr;
    plat::TreeNode* treeSel = tree ? tree->selected() : nullptr;
    if (treeSel && treeSel->parent() && listView->items().count() > 0 &&
        rowNode(listView->items().item(0))->GetParentMapID() != NodeOfTreeItem(treeSel)->GetMapID()) {
        tree->setSelected(treeSel->parent());
        CurrentNode = NodeOfTreeItem(treeSel->parent());
        host_.SetCurrentNode(CurrentNode);
    }
    host_.UpdateMenus(host_.Selection().CurrentNode, host_.Selection().NoItemChosen, host_.Selection().CurrentNode);
}

void ListViewForm::listViewColumnClick(int column)
{
    reportPanes(false);
    // The direction is kept once for the whole list and not per column. If it is false, this click
    // sorts ascending and the next one descending, even on another column. The comparison captures
    // the old value, and the flag is flipped after the sort.
    const bool descending = host_.Selection().ListSortDescending;
    listView->customSort([column, descending](const plat::ListItem* a, const plat::ListItem* b) {
        return ui::CompareRowCells(cellsOf(a), cellsOf(b), column, descending);
    });
    host_.Selection().ListSortDescending = !descending;
}

// Finds the tree node that the drop is meant for and leaves the copying to dropOnTarget. Empty
// space and devices cannot take rows, so a drop there ends without a message.
void ListViewForm::listViewEndDrag(plat::TreeView* tree, QPoint pos)
{
    if (!listView->selected() || !host_.TreePane())
        return;
    plat::TreeNode* target = nullptr;
    if (tree) {
        target = tree->nodeAt(pos);
        const CNode* t = NodeOfTreeItem(target);
        if (!t || t->IsDevice())
            return;
        // Map types above FavoriteMapType do not take rows through the tree; the user is told so
        // and nothing is copied.
        if (t->GetMapType() > FavoriteMapType) {
            plat::ShowMessage(ui::kListToTopologyMessage);
            return;
        }
    } else {
        const CNode* row = rowNode(listView->itemAt(pos));
        if (!row || row->IsDevice())
            return;
        // A row is only a view of a tree record, so its tree node has to be found before anything
        // can be added below it.
        target = host_.TreePane()->FindTreeNode(row->GetMapID(), row->GetDeviceID(), row->GetParentMapID());
        if (!target)
            return;
    }
    dropOnTarget(target);
}

// The map window has already set the tree selection. A cleared selection therefore means a refused
// drop, and nothing is done.
void ListViewForm::listViewEndDragOnMap()
{
    if (!listView->selected() || !host_.TreePane())
        return;
    if (plat::TreeNode* target = host_.TreePane()->Tree()->selected())
        dropOnTarget(target);
}

// Copies the selected rows below target as ui::PlanListDrop decides. The rows go on the clipboard
// in list order before the plan is made, so the earlier clipboard content is lost even when the
// drop is then refused as a duplicate.
void ListViewForm::dropOnTarget(plat::TreeNode* target)
{
    TreePaneLink& treePane = *host_.TreePane();
    const CNode* t = NodeOfTreeItem(target);
    host_.ClipboardNodes.clear();
    host_.ClipboardTaken();
    for (int i = 0; i < listView->items().count(); ++i)
        if (listView->items().item(i)->selected())
            host_.ClipboardNodes.push_back(*rowNode(listView->items().item(i)));
    // The records are held by value because afterEntry can refill the list, which frees the rows,
    // while later entries are still waiting. The vector must not grow after this, since pointers
    // refers to its elements.
    const std::vector<CNode> entries = host_.ClipboardNodes;
    std::vector<const CNode*> pointers;
    for (const CNode& e : entries)
        pointers.push_back(&e);
    // The target is passed as an index into the snapshot, so both must come from the same state of
    // the tree.
    const ui::ListDropPlan plan = ui::PlanListDrop(treePane.Snapshot(), target->absoluteIndex(), pointers);
    if (!plan.duplicateMessage.empty()) {
        plat::ShowMessage(plan.duplicateMessage);
        return;
    }
    // Runs after each planned entry, added or not. A topology target is not listed in this pane,
    // so the rows are left alone for it.
    auto afterEntry = [&] {
        if (!ui::IsTopologyNode(t))
            treePane.FillListView(target);
        target->expand(false);
        treePane.Tree()->setSelected(target);
    };
    for (std::size_t k = 0; k < plan.entries.size(); ++k) {
        const CNode& entry = entries[k];
        if (plan.entries[k] == ui::EntryAction::Add) {
            host_.SetCurrentMapID(t->GetMapID());
            plat::TreeNode* own = treePane.FindTreeNode(entry.GetMapID(), entry.GetDeviceID(), entry.GetParentMapID());
            // The children are collected before the copy is added. If target is the node itself,
            // the new copy becomes one of its children, and a loop over the live list would copy
            // that as well.
            std::vector<plat::TreeNode*> children;
            for (int i = 0; own && i < own->count(); ++i)
                children.push_back(own->item(i));
            plat::TreeNode* item = treePane.AddCopy(target, entry);
            for (plat::TreeNode* child : children)
                treePane.CopySubtree(child, item);
        }
        afterEntry();
    }
    // The host's map ID points at the target while the error box is called and is put back
    // afterwards. In the Message case below it stays on the target.
    if (plan.stop == ui::DropAction::ErrorBox) {
        const int remembered = host_.Selection().CurrentMapID;
        host_.SetCurrentMapID(t->GetMapID());
        plat::messageBox(plan.stopMessage, "Error", plat::MsgIcon::Error);
        host_.SetCurrentMapID(remembered);
    } else if (plan.stop == ui::DropAction::Message) {
        host_.SetCurrentMapID(t->GetMapID());
        plat::ShowMessage(plan.stopMessage);
    }
}

// Runs at every activation: the view style is applied once, while the tree selection, menu marks
// and background colour are brought up to date each time.
void ListViewForm::FormActivate()
{
    host_.EnableMenuItem(HostMenuItem::Window1, true);
    if (!ViewStyleApplied) {
        if (QMdiSubWindow* sub = mdiSubWindow())
            sub->showMaximized();
        else
            showMaximized();
        listView->setViewStyle(host_.CheckedViewStyle());
        ViewStyleApplied = true;
    }
    if (ShownNode && host_.TreePane()) {
        plat::TreeView* tree = host_.TreePane()->Tree();
        plat::TreeNode* treeSel = tree->selected();
        // The tree may stand on a member of the listed domain. It stays there unless a different
        // row is selected here; then both selections are dropped in favour of the domain. A tree
        // selection elsewhere is moved back to the domain.
        if (treeSel && treeSel->parent() == ShownNode) {
            const CNode* rowSel = rowNode(listView->selected());
            if (rowSel && rowSel != NodeOfTreeItem(treeSel)) {
                tree->setSelected(ShownNode);
                listView->clearSelection();
            }
        } else if (treeSel != ShownNode) {
            tree->setSelected(ShownNode);
        }
    }
    const QMdiSubWindow* sub = mdiSubWindow();
    // A maximized pane is neither tiled nor cascaded, so those check marks are removed.
    if (sub ? sub->isMaximized() : isMaximized()) {
        for (HostMenuItem item : {HostMenuItem::MinimizeAll1, HostMenuItem::Cascade1, HostMenuItem::TileHorizontally1,
                                  HostMenuItem::TileVertically1})
            host_.CheckMenuItem(item, false);
    }
    host_.EnableMenuItem(HostMenuItem::View3, false);
    host_.DisableDrawingTools();
    // The colour file is read again at each activation, so an edited colour shows without
    // reopening the pane. If the line gives no colour, the palettes stay as they are.
    if (auto colour = ReadViewColors(host_.ResourcePath() + kViewColorFileName).Lines[ListColorLine]) {
        const QColor c = plat::toQColor(plat::TColor(*colour));
        for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(listView->reportView()),
                                     static_cast<QAbstractItemView*>(listView->iconView())}) {
            QPalette p = v->palette();
            p.setColor(QPalette::Base, c);
            v->setPalette(p);
        }
    }
}

// Installed on the report view and the icon view, since either may have the keyboard focus. It
// acts on the release of the key, so holding Delete down does not start a deletion on the press,
// and the event is still passed on.
bool ListViewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        listView->selected())
        host_.DeleteSelection();
    return plat::Form::eventFilter(watched, event);
}

// The pane gets its MDI parent before it is shown, so that it appears inside the area. Nobody has
// to delete the result: closing the pane frees it.
ListViewForm* PaneHost::NewListPane()
{
    auto* list = new ListViewForm(*this);
    list->setMdiParent(MdiArea());
    list->showForm();
    return list;
}

// The QPointer turns null when the pane is destroyed, so callers get null and not a stale pointer.
ListPaneLink* PaneHost::ListPane()
{
    return ListView.data();
}

// NewListPane can be overridden and may return null; the host then keeps the list pane it had.
ListPaneLink* PaneHost::OpenListPane()
{
    ListViewForm* list = NewListPane();
    if (list)
        ListView = list;
    return list;
}

} // namespace netmgr::views
