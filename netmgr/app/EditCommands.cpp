// The domain tree editing commands of the main window: new subdomain, properties, copy, paste,
// delete, rename, the placement of new devices in their subnet and company domains, and the save.
#include "MainForm.h"
#include "NodeDialogs.h"
#include "SaveToDBForm.h"
#include "TopologyDialogs.h"

#include <netmgr/core/data/NetAddress.h>
#include <netmgr/ui/SmallDialogs.h>
#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/TreeView.h>

#include <algorithm>
#include <set>

namespace netmgr {

namespace {

// Takes a snapshot of the direct children. The paste walks this list while it adds nodes to the
// tree, so the walk does not depend on indexes that may shift under it.
std::vector<plat::TreeNode*> ChildrenOf(plat::TreeNode* node)
{
    std::vector<plat::TreeNode*> children;
    for (int i = 0; i < node->count(); ++i)
        children.push_back(node->item(i));
    return children;
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------------------

void TmainForm::SetClipboard(std::vector<CNode*> records, NodeList copies)
{
    // ClipboardNodes holds plain pointers. They point either into the tree, with copies empty, or
    // at the records that clipboardCopies_ owns. The pointer list is replaced first, so it never
    // names the old copies while the second line frees them.
    ClipboardNodes = std::move(records);
    clipboardCopies_ = std::move(copies);
}

// Empties both lists, which also frees the list pane's copies. Pointers to tree records are merely
// dropped, since the clipboard does not own those.
void TmainForm::ClearClipboard()
{
    SetClipboard({});
}

// Scans the tree's items from the first and returns the first node whose record matches the map
// number. The result is null when the tree pane does not exist yet or nothing matches, so callers
// have to test it.
plat::TreeNode* TmainForm::FindDomainTreeNode(int mapID) const
{
    if (!TreeViewForm)
        return nullptr;
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    const int i = FindNodeIndex(
        nodes.count(), [&](int k) { return RecordOf(nodes.item(k)); }, SameMap(mapID));
    return i < 0 ? nullptr : nodes.item(i);
}

// Puts a record into the tree and returns its new item. The tree pane takes ownership first and
// the item keeps only the plain pointer, so the record has to stay with the pane for as long as
// the item shows it. Both image indexes are the same, so the picture does not change on selection.
// The tree pane must exist.
plat::TreeNode* TmainForm::AddTreeChild(plat::TreeNode* parent, std::unique_ptr<CNode> record)
{
    CNode* raw = TreeViewForm->Adopt(std::move(record));
    plat::TreeNode* item = TreeViewForm->Tree()->items().addChildObject(parent, raw->GetAliasName(), raw);
    item->setImageIndex(raw->GetImageIndex());
    item->setSelectedIndex(raw->GetImageIndex());
    return item;
}

// Takes one node out of the tree and returns its record. A record the tree pane owned goes to
// MoveToDeleted with the DeletedNodes list, which HasUnsavedNodes also looks at; one it did not
// own is only marked NodeDeleted. Children are not handled here, so a domain's members have to be
// released before the domain itself.
CNode* TmainForm::Release(plat::TreeNode* node)
{
    CNode* record = RecordOf(node);
    std::unique_ptr<CNode> owned = TreeViewForm->Release(record);
    if (owned)
        MoveToDeleted(std::move(owned), DeletedNodes);
    else if (record)
        record->SetChangeState(NodeDeleted);
    // Pointers of the window that may name the node.
    for (plat::TreeNode** p : {&CurrentTreeNode, &selection_.CurrentDomainNode, &PasteTargetNode, &ParentTreeNode})
        if (*p == node)
            *p = nullptr;
    // The item goes last: its record has been read and the window's four node pointers no longer
    // name it. Any index at or behind this position is shifted afterwards.
    TreeViewForm->Tree()->items().remove(node);
    return record;
}

// Gives the map number of the level 2 node above a node, or of the node itself at level 2. A node
// at level 4 climbs two parents; a null node or one at level 0 or 1 gives -1. The paste compares
// these numbers to keep a copy within its branch.
int TmainForm::BranchOf(plat::TreeNode* node) const
{
    while (node && node->level() > 2)
        node = node->parent();
    return node && node->level() == 2 ? RecordOf(node)->GetMapID() : -1;
}

// Drops what the window still holds of records that are gone. The pointers given are only
// compared, never followed, so the records may already be freed. One match in the clipboard
// empties the whole clipboard, because a partly valid one could not be pasted as the user copied
// it.
void TmainForm::ForgetRecords(const std::vector<const CNode*>& freed)
{
    const std::set<const CNode*> gone(freed.begin(), freed.end());
    if (std::any_of(ClipboardNodes.begin(), ClipboardNodes.end(), [&](CNode* n) { return gone.count(n) != 0; }))
        ClearClipboard();
    if (ListViewForm) {
        plat::ListItems& rows = ListViewForm->List()->items();
        // Runs backwards so that removing a row does not shift the rows still to be looked at.
        for (int i = rows.count() - 1; i >= 0; --i)
            if (gone.count(static_cast<const CNode*>(rows.item(i)->data())))
                rows.remove(rows.item(i));
    }
    // The current record falls back to that of the current tree node, or to null without one, so
    // CurrentTreeNode has to be valid or null by now.
    if (gone.count(selection_.CurrentNode))
        selection_.CurrentNode = RecordOf(CurrentTreeNode);
}

// ---- new subdomain, properties, rename -------------------------------------------------------------------

void TmainForm::AddSubDomain()
{
    // With the selection in the list pane the new domain goes under the current domain, otherwise
    // under the tree's selected node. No target at all does not stop the dialog; only a domain in
    // use does.
    CNode* target = SelectionInList ? RecordOf(CurrentTreeNode)
                                    : RecordOf(TreeViewForm ? TreeViewForm->Tree()->selected() : nullptr);
    if (target && IsNodeInUse(target->GetDeviceID(), target->GetMapID())) {
        plat::ShowMessage("The domain " + target->GetAliasName() + " is still in use.");
        return;
    }
    TNewDomainForm dialog(*this);
    dialog.showModal();
}

void TmainForm::ShowDeviceProperties()
{
    if (!selection_.CurrentNode)
        return;
    if (IsNodeInUse(selection_.CurrentNode->GetDeviceID(), selection_.CurrentNode->GetMapID())) {
        plat::ShowMessage("Device " + selection_.CurrentNode->GetAliasName() + " is still in use");
        return;
    }
    // The mode is set before the form is made. Here it is 1, for an existing device; the commands
    // for a new device set 2.
    DeviceDialogMode = 1;
    auto* dialog = new TNewDeviceForm(*this);
    dialog->setCaption("Device Properties Form");
    dialog->FillFromNode(*selection_.CurrentNode);
    dialog->showForm();
}

void TmainForm::Rename1Click()
{
    if (!selection_.CurrentNode)
        return;
    if (IsNodeInUse(selection_.CurrentNode->GetDeviceID(), selection_.CurrentNode->GetMapID())) {
        plat::ShowMessage("Node " + selection_.CurrentNode->GetAliasName() + " is still in use");
        return;
    }
    (new TModifyAliasNameForm(*this))->showForm();
}

// ---- copy and paste ------------------------------------------------------------------------------------------

namespace {

// Records of the list pane's selected rows, in list order.
std::vector<CNode*> SelectedListRecords(TListPane* list)
{
    // A missing list pane gives an empty result, and rows that carry no record are left out, so
    // callers can follow each pointer they get.
    std::vector<CNode*> records;
    if (!list)
        return records;
    const plat::ListItems& rows = list->List()->items();
    for (int i = 0; i < rows.count(); ++i)
        if (rows.item(i)->selected())
            if (auto* record = static_cast<CNode*>(rows.item(i)->data()))
                records.push_back(record);
    return records;
}

} // namespace

// Fills the clipboard according to the pane in use. Rows selected in the list are copied as
// records of their own; without such rows, and for the tree and the topology pane, the tree's
// selected record itself is taken by pointer. When no case fits, the clipboard keeps its former
// content.
void TmainForm::CopySelection()
{
    plat::TreeNode* selected = TreeViewForm ? TreeViewForm->Tree()->selected() : nullptr;
    if (selection_.ActivePane <= ListPaneCode) {
        if (selection_.SelectionPane == ListPaneCode) {
            std::vector<CNode*> rows = SelectedListRecords(ListViewForm);
            if (!rows.empty()) {
                // The list pane's copies are records of their own, independent of the tree.
                NodeList copies;
                std::vector<CNode*> records;
                for (CNode* row : rows) {
                    // Each copy has its own allocation, so the pointer stored beside it stays
                    // valid when the vector grows and when the whole list is moved into the
                    // clipboard below.
                    copies.push_back(std::make_unique<CNode>(*row));
                    records.push_back(copies.back().get());
                }
                SetClipboard(std::move(records), std::move(copies));
            } else if (selected) {
                SetClipboard({RecordOf(selected)});
            }
        } else if (selection_.SelectionPane == TreePaneCode && selected) {
            SetClipboard({RecordOf(selected)});
        }
    } else if (selection_.ActivePane == TopologyPaneCode && selected) {
        SetClipboard({RecordOf(selected)});
    }
}

void TmainForm::Copy2Click()
{
    // A map window copies its marked objects first.
    if (TMapWindow* map = ActiveMapWindow())
        map->CopySelection();
    CopyDevices();
}

// Unlike CopySelection this looks at SelectionPane alone. With the list pane selected there is no
// falling back on the tree: no selected rows means an empty clipboard.
void TmainForm::CopyDevices()
{
    plat::TreeNode* selected = TreeViewForm ? TreeViewForm->Tree()->selected() : nullptr;
    if (selection_.SelectionPane == TreePaneCode && selected) {
        SetClipboard({RecordOf(selected)});
    } else if (selection_.SelectionPane == ListPaneCode) {
        NodeList copies;
        std::vector<CNode*> records;
        for (CNode* row : SelectedListRecords(ListViewForm)) {
            copies.push_back(std::make_unique<CNode>(*row));
            records.push_back(copies.back().get());
        }
        SetClipboard(std::move(records), std::move(copies));
    }
}

void TmainForm::CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent)
{
    if (TreeViewForm)
        TreeViewForm->CopySubtree(source, newParent);
}

// Pastes the clipboard below the current domain in two passes: the first only checks, the second
// adds. It returns true once the adding is done, which includes an empty clipboard, and false when
// there is no target or a check refuses.
bool TmainForm::PasteClipboard()
{
    plat::TreeNode* current = FindCurrentDomainNode();
    CNode* t = RecordOf(current);
    if (!t || !TreeViewForm)
        return false;
    PasteTargetNode = FindDomainTreeNode(t->GetMapID());
    CNode* d = RecordOf(PasteTargetNode);
    if (!d)
        return false;
    // Refusing through this helper also empties the clipboard. It is called inside loops over that
    // very list, which works because the message is built beforehand and the caller returns at
    // once. The refusals further down keep the clipboard, so the user can try another target.
    auto refuse = [this](const std::string& message) {
        plat::ShowMessage(message);
        ClearClipboard();
        PasteTargetNode = nullptr;
        return false;
    };
    // Every record is checked before anything is added: a refused paste adds nothing.
    for (CNode* s : ClipboardNodes)
        if (TreeViewForm->ExistsInDomain(d, s))
            return refuse(ui::DuplicateMessage(*s));
    // The clipboard may point at a tree record that was deleted after it was copied; its change
    // state tells.
    for (CNode* s : ClipboardNodes)
        if (s->GetChangeState() == NodeDeleted)
            return refuse("Paste error. There are source objects have been deleted.");
    // The tree is flattened once for all the ancestor checks. Nothing is added before the checks
    // end, so the list stays true throughout.
    const std::vector<TreeEntry> entries = TreeEntries();
    ui::Tree tree(entries.begin(), entries.end());
    const int targetBranch = BranchOf(PasteTargetNode);
    for (CNode* s : ClipboardNodes) {
        // A domain must not go into itself or below itself, as its subtree would then be copied
        // into its own copy. Devices have no members and skip this check.
        if (!s->IsDevice() && !ui::IsNotAncestorOfCurrentDomain(tree, t->GetMapID(), s->GetMapID())) {
            plat::messageBox("The source domain the same with destination domain", "Error", plat::MsgIcon::Error);
            PasteTargetNode = nullptr;
            return false;
        }
        // A favourite domain accepts objects from any branch, so the branch check below does not
        // apply to it.
        if (t->GetMapType() == FavoriteMapType)
            continue;
        const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
        // The clipboard record may be a copy made from the list pane, so its tree node is found by
        // numbers and not by pointer. The parent's map number is part of the match because one
        // device can sit in several domains.
        const int i = FindNodeIndex(
            nodes.count(), [&](int k) { return RecordOf(nodes.item(k)); },
            [s](const CNode& n) {
                return (s->IsDevice() ? n.GetDeviceID() == s->GetDeviceID() : n.GetMapID() == s->GetMapID()) &&
                       n.GetParentMapID() == s->GetParentMapID();
            });
        // Source and target must share their level 2 ancestor: a source in branch 12 and a target
        // in branch 15 are refused. A source that is not found counts as -1.
        if (BranchOf(i < 0 ? nullptr : nodes.item(i)) != targetBranch) {
            plat::ShowMessage("Illegal Paste");
            PasteTargetNode = nullptr;
            return false;
        }
    }
    // Walks a copy of the pointer list, so the loop holds even if adding nodes changes the
    // clipboard.
    for (CNode* s : std::vector<CNode*>(ClipboardNodes)) {
        auto copy = std::make_unique<CNode>(*s);
        copy->SetParentMapID(t->GetMapID());
        // A pasted domain is a new map and takes the next free number: with NextMapID at 40 the
        // copy gets 40 and the counter moves to 41. A pasted device keeps its numbers, as it is
        // the same device shown in one more place.
        if (!s->IsDevice())
            copy->SetMapID(selection_.NextMapID++);
        copy->SetMapType(t->GetMapType());
        copy->SetChangeState(NodeNew);
        plat::TreeNode* item = AddTreeChild(PasteTargetNode, std::move(copy));
        if (s->IsDevice())
            continue;
        // The original is looked up by the number the copy no longer has, so the search cannot hit
        // the node just added. The original's members are then copied below the new node.
        if (plat::TreeNode* source = FindDomainTreeNode(s->GetMapID()))
            for (plat::TreeNode* child : ChildrenOf(source))
                CopySubtree(child, item);
    }
    RefreshNodeItem(PasteTargetNode);
    PasteTargetNode->expand(false);
    PasteTargetNode = nullptr;
    return true;
}

// ---- delete ----------------------------------------------------------------------------------------------------

void TmainForm::DeleteSelection()
{
    if (!TreeViewForm)
        return;
    // From here the selection becomes DeleteList, the user is asked, the nodes are released, and
    // at last the panes are brought to a node that still exists.
    plat::TreeNode* selected = TreeViewForm->Tree()->selected();
    DeleteList.clear();
    // One record in use cancels the whole delete: the list is emptied and nothing has been
    // released yet.
    auto inUse = [this](CNode* record) {
        if (!IsNodeInUse(record->GetDeviceID(), record->GetMapID()))
            return false;
        plat::ShowMessage("Node " + record->GetAliasName() + " is still in use.");
        DeleteList.clear();
        return true;
    };
    if (selection_.SelectionPane == ListPaneCode) {
        std::vector<CNode*> rows = SelectedListRecords(ListViewForm);
        // With no row selected in the list, the command applies to the tree's selected node.
        if (rows.empty() && selected)
            rows.push_back(RecordOf(selected));
        for (CNode* record : rows) {
            if (inUse(record))
                return;
            DeleteList.push_back(record);
        }
    } else {
        if (!selected) {
            plat::ShowMessage("Can not find the tree node to delete");
            return;
        }
        if (inUse(RecordOf(selected)))
            return;
        DeleteList.push_back(RecordOf(selected));
    }
    if (DeleteList.empty()) {
        plat::ShowMessage("Select no device");
        return;
    }
    // The parent is looked up now, because the first record's node will no longer be in the tree
    // afterwards.
    plat::TreeNode* parent = FindParentTreeNode(DeleteList.front());
    ParentTreeNode = parent;
    // Starting values for the dialog below: unless it sets DeleteConfirmed, nothing is deleted,
    // and unless it changes the other flag, a device goes from every domain that is not a
    // topology.
    DeleteConfirmed = false;
    DeleteFromAllDomains = true;
    if (DeleteList.size() == 1) {
        CNode* chosen = selection_.CurrentNode ? selection_.CurrentNode : DeleteList.front();
        {
            TDeleteDialogForm ask(*this, nullptr);
            if (chosen->IsDevice()) {
                ask.setCaption("Delete Device " + chosen->GetAliasName());
                ask.Label1->setText("Delete the device");
            } else if (chosen->GetMapType() != TopologyMapType) {
                ask.setCaption("Delete Domain " + chosen->GetAliasName());
                ask.Label1->setText("Delete all of the domain");
                if (chosen->GetMapType() == FavoriteMapType)
                    ask.CheckBox1->setChecked(true);
            } else {
                ask.setCaption("Delete Topologys ");
                ask.Label1->setText("Delete all of the topologys");
            }
            ask.showModal();
        }
        const CNode* parentRecord = RecordOf(parent);
        // The map loses the device before the node is released, while the parent's record can
        // still be read.
        if (DeleteConfirmed && parentRecord && parentRecord->GetMapType() == TopologyMapType && chosen->IsDevice())
            RemoveDeviceFromMap(chosen->GetDeviceID(), parentRecord->GetMapID());
        if (!DeleteConfirmed) {
            // Cancelled on a map: the tree goes back from the device to the map's topology.
            TMapWindow* map = selection_.SelectionPane == TopologyPaneCode ? ActiveMapWindow() : nullptr;
            plat::TreeNode* shown = TreeViewForm->Tree()->selected();
            if (map && shown && RecordOf(shown->parent()) &&
                RecordOf(shown->parent())->GetMapID() == map->TopologyMapID)
                TreeViewForm->Tree()->setSelected(shown->parent());
            return;
        }
        if (chosen->IsDevice())
            DeleteDeviceNode(chosen);
        else
            DeleteDomainNode(chosen);
    } else {
        {
            TDeleteDialogForm ask(*this, nullptr);
            ask.setCaption("Delete all  ");
            ask.Label1->setText("Delete all selected objects ");
            ask.showModal();
        }
        if (!DeleteConfirmed)
            return;
        // Works on a copy of DeleteList, so the loop does not depend on that member staying
        // unchanged while nodes are released.
        for (CNode* record : std::vector<CNode*>(DeleteList)) {
            // A device deleted from a topology leaves its map too, as a single delete does.
            const CNode* up = record->IsDevice() ? RecordOf(FindParentTreeNode(record)) : nullptr;
            if (up && up->GetMapType() == TopologyMapType)
                RemoveDeviceFromMap(record->GetDeviceID(), up->GetMapID());
            if (record->IsDevice())
                DeleteDeviceNode(record);
            else
                DeleteDomainNode(record);
        }
    }
    // The list pane shows no deleted record any more.
    if (ListViewForm) {
        plat::ListItems& rows = ListViewForm->List()->items();
        for (int i = rows.count() - 1; i >= 0; --i)
            if (static_cast<CNode*>(rows.item(i)->data())->GetChangeState() == NodeDeleted)
                rows.remove(rows.item(i));
    }
    // A parent removed with the selection is no place to go back to.
    if (parent && TreeViewForm->Tree()->items().count() > 0) {
        // The parent may itself have been deleted. Its pointer is only compared with the nodes
        // still in the tree, so it is never followed when it is stale.
        bool alive = false;
        for (int i = 0; i < TreeViewForm->Tree()->items().count() && !alive; ++i)
            alive = TreeViewForm->Tree()->items().item(i) == parent;
        if (!alive)
            parent = nullptr;
    }
    // The place to go back to is the surviving parent if it lies below the root, else whatever the
    // tree has selected, else the first node. An empty tree leaves nothing to show.
    plat::TreeNode* show = parent && parent->level() > 0 ? parent : TreeViewForm->Tree()->selected();
    if (!show)
        show = TreeViewForm->Tree()->items().firstNode();
    if (show) {
        RefreshNodeItem(show);
        TreeViewForm->Tree()->setSelected(show);
        CurrentTreeNode = selection_.CurrentDomainNode = show;
        selection_.CurrentNode = RecordOf(show);
    }
    DeleteList.clear();
}

// Releases the device's node in its own domain, then its other nodes if the user wants that. Both
// numbers are read first because the record leaves the tree pane in Release.
void TmainForm::DeleteDeviceNode(CNode* record)
{
    const int deviceID = record->GetDeviceID();
    const int parentMapID = record->GetParentMapID();
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    const int i = FindNodeIndex(
        nodes.count(), [&](int k) { return RecordOf(nodes.item(k)); },
        [&](const CNode& n) { return n.GetDeviceID() == deviceID && n.GetParentMapID() == parentMapID; });
    if (i >= 0)
        Release(nodes.item(i));
    if (DeleteFromAllDomains)
        DeleteDeviceEverywhere(deviceID);
}

// Releases each node of the device whose parent is not a topology. Devices on topologies stay,
// since they are also drawn on a map and are taken off it separately.
void TmainForm::DeleteDeviceEverywhere(int deviceID)
{
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    for (int i = 0; i < nodes.count();) {
        plat::TreeNode* node = nodes.item(i);
        CNode* record = RecordOf(node);
        CNode* parent = RecordOf(node->parent());
        if (record && record->IsDevice() && record->GetDeviceID() == deviceID && parent &&
            parent->GetMapType() != TopologyMapType) {
            Release(node); // the same index holds the next node now
            continue;
        }
        ++i;
    }
}

// Deletes a domain with all its members. A topology's window is closed first, so that no open map
// shows a topology whose records are going.
void TmainForm::DeleteDomainNode(CNode* record)
{
    if (record->GetMapType() == TopologyMapType)
        CloseTopologyWindow(record->GetMapID());
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    const int i = FindNodeIndex(
        nodes.count(), [&](int k) { return RecordOf(nodes.item(k)); },
        [&](const CNode& n) {
            return n.GetMapID() == record->GetMapID() && n.GetParentMapID() == record->GetParentMapID();
        });
    if (i < 0)
        return;
    plat::TreeNode* node = nodes.item(i);
    // Decided before the members go. Map numbers up to and including TopologyMapID belong to the
    // fixed domains; a higher number is a domain that can be removed.
    const bool removable = record->GetMapID() > TopologyMapID;
    DeleteDomainChildren(node);
    // The root and the four top domains lose only their members.
    if (removable)
        Release(node);
}

// Empties a domain from the bottom up, so each subdomain has no members left when it is released
// itself. The index stays at 0: every pass releases the child there and the next one moves up. The
// count is read anew each time, because DeleteDeviceEverywhere may take further children of this
// domain.
void TmainForm::DeleteDomainChildren(plat::TreeNode* domain)
{
    for (int k = 0; k < domain->count();) {
        plat::TreeNode* child = domain->item(k);
        CNode* c = RecordOf(child);
        if (c->IsDevice()) {
            // Kept aside because the record is out of the tree pane once Release returns.
            const int deviceID = c->GetDeviceID();
            Release(child);
            if (DeleteFromAllDomains)
                DeleteDeviceEverywhere(deviceID);
            continue;
        }
        if (c->GetMapType() == TopologyMapType)
            CloseTopologyWindow(c->GetMapID());
        DeleteDomainChildren(child);
        Release(child);
    }
}

// ---- placement of new devices -------------------------------------------------------------------------------

void TmainForm::PlaceDeviceInGroups(plat::TreeNode* reference, const CNode& x, const std::string& scope)
{
    if (!TreeViewForm)
        return;
    // Both group domains are found by their text in the tree, the first match of each; the scan
    // ends when it has both. A group that is not there is skipped below.
    plat::TreeNode* ethernet = nullptr;
    plat::TreeNode* companies = nullptr;
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    for (int i = 0; i < nodes.count() && !(ethernet && companies); ++i) {
        const std::string name = nodes.item(i)->text();
        if (name == "Ethernet" && !ethernet)
            ethernet = nodes.item(i);
        else if (name == "CompanyGroup" && !companies)
            companies = nodes.item(i);
    }
    auto holds = [&x](plat::TreeNode* domain) {
        for (int i = 0; i < domain->count(); ++i)
            if (const CNode* c = RecordOf(domain->item(i)); c && c->IsDevice() && c->GetDeviceID() == x.GetDeviceID())
                return true;
        return false;
    };
    // Adding is repeatable: a domain that already holds the device is left alone, so placing a
    // device twice makes no second node.
    auto placeIn = [&](plat::TreeNode* domain) {
        if (holds(domain))
            return;
        auto copy = std::make_unique<CNode>(x);
        copy->SetParentMapID(RecordOf(domain)->GetMapID());
        copy->SetChangeState(NodeNew);
        AddTreeChild(domain, std::move(copy));
    };
    // A new domain starts as a copy of its parent's record and so inherits the map type. What must
    // differ is then overwritten: its parent, a fresh map number, no device number, picture, name,
    // state and use mark.
    auto newDomain = [&](plat::TreeNode* under, const std::string& name, int image) {
        auto record = std::make_unique<CNode>(*RecordOf(under));
        record->SetParentMapID(RecordOf(under)->GetMapID());
        record->SetMapID(selection_.NextMapID++);
        record->SetDeviceID(-1);
        record->SetImageIndexes(image, image);
        record->SetAliasName(name);
        record->SetChangeState(NodeNew);
        record->SetInUse(false);
        return AddTreeChild(under, std::move(record));
    };

    const std::optional<std::uint32_t> address = ParseAddress(x.GetIPAddress());
    // The scope names a group to leave out: "Ethernet" skips the subnets and "Company" the
    // companies. A device whose address cannot be read gets no subnet but can still go to its
    // company.
    if (scope != "Ethernet" && ethernet && address && HasSubnet(*address)) {
        const std::uint32_t network = ClassfulNetwork(*address);
        plat::TreeNode* subnet = nullptr;
        // Compares the addresses as numbers, not as text. A domain whose name is no address gives
        // an empty value, which never equals a network.
        for (int i = 0; i < ethernet->count() && !subnet; ++i)
            if (ParseAddress(ethernet->item(i)->text()) == network)
                subnet = ethernet->item(i);
        if (subnet) {
            placeIn(subnet);
            if (RecordOf(reference) && RecordOf(reference)->GetMapType() == EthernetMapType && ListViewForm)
                RefreshNodeItem(reference);
        } else {
            // No domain for this network yet: one is made with the network address as its name,
            // which is how the loop above finds it for the next device.
            placeIn(newDomain(ethernet, FormatAddress(network), GroupIcon));
        }
    }
    if (scope != "Company" && companies) {
        plat::TreeNode* company = nullptr;
        // The company's name must equal the domain's text exactly; a different spelling leads to a
        // domain of its own.
        for (int i = 0; i < companies->count() && !company; ++i)
            if (companies->item(i)->text() == x.GetCompanyName())
                company = companies->item(i);
        if (company) {
            placeIn(company);
            // The list pane shows the company domain's members again (not an empty list).
            if (RecordOf(CurrentTreeNode) && RecordOf(CurrentTreeNode)->GetMapType() == CompanyMapType && ListViewForm)
                RefreshNodeItem(CurrentTreeNode);
        } else {
            placeIn(newDomain(companies, x.GetCompanyName(), GetImageIndexByName(x.GetCompanyName())));
        }
    }
}

// ---- save ---------------------------------------------------------------------------------------------------------

bool TmainForm::SaveToDatabase()
{
    // The dialog carries out the save and leaves the outcome in Saved and Error. The reason for a
    // failure is shown here, so callers only have to act on the result.
    TSaveToDBForm dialog(*this);
    dialog.showModal();
    if (!dialog.Saved)
        plat::messageBox(dialog.Error, {}, plat::MsgIcon::Error);
    return dialog.Saved;
}

void TmainForm::Save1Click()
{
    if (plat::messageBox("Save To Database ", {}, plat::MsgIcon::Warning, plat::MsgButtons::YesNo) != plat::mrYes)
        return;
    // A failed save has already been reported, so the command just ends without the completion
    // message.
    if (!SaveToDatabase())
        return;
    TMessageForm done(nullptr);
    done.Label1->setText("Save Complete");
    done.showModal();
}

} // namespace netmgr
