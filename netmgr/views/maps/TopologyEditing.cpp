// The structural editing of a topology map window: delete with its links and the confirmation,
// undo, copy and paste of map objects and of devices from the tree, moving with labels, the keys
// of the drawing, the tree selection that follows the marks, and the closing of the window.
#include "TopologyForm.h"

#include <netmgr/ui/DrawToolForm.h>
#include <netmgr/ui/SmallDialogs.h>
#include <plat/Dialogs.h>
#include <plat/TreeView.h>

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <set>

namespace netmgr {

using namespace plat::draw;

namespace {

bool Has(const std::vector<TcdObject*>& list, const TcdObject* o)
{
    return std::find(list.begin(), list.end(), o) != list.end();
}

} // namespace

// Called from the constructor once BuildPopupMenu has filled the item map. Before that PopupItem
// would return null for these names and connect would have no sender.
void TTopologyForm::ConnectEditing()
{
    auto on = [this](const char* name, void (TTopologyForm::*handler)()) {
        connect(PopupItem(name), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on("Copy", &TTopologyForm::Copy5Click);
    on("Paste", &TTopologyForm::Paste3Click);
    on("Undo", &TTopologyForm::UndoClick);
    on("Delete", &TTopologyForm::Delete5Click);
    TopologyDrawbox->OnKeyUp = [this](QObject*, int& key, Qt::KeyboardModifiers shift) {
        TopologyDrawboxKeyUp(key, shift);
    };
    TopologyDrawbox->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        TopologyDrawboxMouseUp();
    };
    TopologyDrawbox->OnPaste = [this](QObject*, QPoint& offset) {
        // The offset moves the first copied object to the last mouse press: copied at (200,100)
        // and pressed at (500,400) gives (300,300). A zero in either coordinate counts as no known
        // origin, and the copy then lands 50 units right and down.
        offset = CopyOrigin.x() != 0 && CopyOrigin.y() != 0 ? MouseDownPoint - CopyOrigin : QPoint(50, 50);
    };
    TopologyMarkMove->OnObjectStartMove = [this](QObject*, TcdObject*) { TopologyMarkMoveObjectStartMove(); };
    TopologyMarkMove->OnObjectEndMove = [this](QObject*, TcdObject*) { TopologyMarkMoveObjectEndMove(); };
}

// ---- lookups ------------------------------------------------------------------------------------------

OrvantoShapeObject* TTopologyForm::MapObjectOf(const TcdObject* o) const
{
    // Without this test a null argument would match the first map object whose own drawing object
    // is unset.
    if (!o)
        return nullptr;
    // A Text map object is matched by its text object, any other kind by its main object. Labels
    // are not matched here, unlike in ShapeOf, so a marked label does not stand for its owner.
    for (const auto& s : ShapeObjects)
        if (s->GetKind() == Text ? s->GetTextObject() == o : s->GetMainObject() == o)
            return s.get();
    return nullptr;
}

// Null means either that no map object has this main object or that its owner has no connection
// point. PasteObjects stores the result in PasteSources in both cases, and FindPasteSource skips
// the null entries.
TcdObject* TTopologyForm::ConnectPointOf(const TcdObject* o) const
{
    for (const auto& s : ShapeObjects)
        if (s->GetMainObject() == o)
            return s->GetConnectPoint();
    return nullptr;
}

// The returned index is valid for both PasteSources and PasteTargets, which grow in step. Null
// entries stay in the list to keep the two aligned but do not match, and -1 means the object was
// not pasted.
int TTopologyForm::FindPasteSource(const TcdObject* o) const
{
    for (std::size_t i = 0; i < PasteSources.size(); ++i)
        if (PasteSources[i] && PasteSources[i] == o)
            return static_cast<int>(i);
    return -1;
}

// Searches the tree anew on each call, so no node pointer is held that a later removal would leave
// dangling. Null is a normal answer, without a tree pane or without a node for this map, and
// callers have to allow for it.
plat::TreeNode* TTopologyForm::TopologyTreeNode() const
{
    if (!main_.TreePane())
        return nullptr;
    const plat::TreeNodes& nodes = main_.TreePane()->Tree()->items();
    for (int i = 0; i < nodes.count(); ++i)
        if (CNode* r = RecordOf(nodes.item(i)); r && !r->IsDevice() && r->GetMapID() == TopologyMapID)
            return nodes.item(i);
    return nullptr;
}

void TTopologyForm::FindBackgroundObject()
{
    // Reset first, so that an undo which took the background away leaves null here and not the old
    // pointer.
    BackgroundObject = nullptr;
    TopologyLayerModule->AllObjects([this](TcdObject* o) {
        if (o->Creator() == MapCreator)
            BackgroundObject = o;
    });
}

// Looks at the creators of main and text objects, not at those of labels. The shared label
// creators are protected separately by the design set in RemoveUnusedCreators.
bool TTopologyForm::IsCreatorUsed(const TcdCreator* creator) const
{
    for (const auto& s : ShapeObjects) {
        const TcdObject* o = s->GetKind() == Text ? s->GetTextObject() : s->GetMainObject();
        if (o && o->Creator() == creator)
            return true;
    }
    return false;
}

// ---- delete -------------------------------------------------------------------------------------------

void TTopologyForm::Delete5Click()
{
    DeleteSelectedObjects();
}

// Works on SelectedObjects, which the right click or the Delete key has to fill beforehand. The
// in-use check and the question come before the first removal, so a refusal leaves map and tree as
// they are. After that the order is fixed: labels and tree nodes are found through the map
// objects, so both steps must run before RemoveSelectedShapes erases those.
void TTopologyForm::DeleteSelectedObjects()
{
    PopupItem("Undo")->setEnabled(true);
    ExtendSelectionByLinks();
    // Brings the marks in line with SelectedObjects, because CheckNodesInUse reads that list while
    // ConfirmDelete and HideSelectedLabels go by the marks.
    for (TcdObject* o : SelectedObjects)
        TopologyLayerModule->MarkObject(o);
    if (CheckNodesInUse() || !ConfirmDelete())
        return;
    HideSelectedLabels();
    RemoveDeletedDeviceNodes();
    RemoveSelectedShapes();
    TopologyLayerModule->DeleteObjects();
    // The pointers name drawing objects that have just been deleted, so none may stay in the list.
    SelectedObjects.clear();
    TopologyDrawbox->viewport()->update();
}

// A link hangs on the connection points at its ends, so deleting an object has to take its links
// along. A device with two links selected alone makes the selection grow from one object to three.
void TTopologyForm::ExtendSelectionByLinks()
{
    // The count is fixed before the loop because the body appends to the same vector. Indexes stay
    // valid when the vector reallocates, and the added links are not themselves examined for
    // further links.
    const std::size_t given = SelectedObjects.size();
    for (std::size_t i = 0; i < given; ++i) {
        const OrvantoShapeObject* owner = MapObjectOf(SelectedObjects[i]);
        if (!owner || owner->GetKind() == Text || !owner->GetConnectPoint())
            continue;
        const TcdObject* point = owner->GetConnectPoint();
        for (const auto& s : ShapeObjects) {
            TcdObject* line = s->GetMainObject();
            if (s->GetKind() != Link || !line)
                continue;
            // Either end may sit on the connection point. The Has test keeps a link between two
            // selected objects from being added twice.
            for (const TcdObject* end : {line->GetMaster(), line->GetMaster2()})
                if (end == point && !Has(SelectedObjects, line)) {
                    TopologyLayerModule->MarkObject(line);
                    SelectedObjects.push_back(line);
                }
        }
    }
}

// True means the delete must stop. The first node found in use is reported and ends the search, so
// the user sees one message even if several are in use.
bool TTopologyForm::CheckNodesInUse()
{
    for (TcdObject* o : SelectedObjects)
        for (const auto& s : ShapeObjects) {
            // Links, shapes and other objects without a device carry an ID of -1, so positive IDs
            // alone are checked.
            if (s->GetMainObject() != o || s->GetObjectID() <= 0)
                continue;
            if (!main_.IsNodeInUse(s->GetObjectID(), -1))
                continue;
            plat::ShowMessage(s->GetLabel() ? "Node " + s->GetLabel()->GetText() + " is still in use."
                                            : std::string("There are nodes still in use."));
            return true;
        }
    return false;
}

// Goes by the marks and not by SelectedObjects; without marks it answers no and shows nothing. The
// dialog is modal, and its answer is read from the host after it has closed.
bool TTopologyForm::ConfirmDelete()
{
    const std::vector<TcdObject*> marks = TopologyLayerModule->GetMarkSave();
    if (marks.empty())
        return false;
    int matches = 0, devices = 0;
    std::string deviceLabel;
    for (const auto& s : ShapeObjects)
        for (TcdObject* m : marks) {
            if ((s->GetKind() == Text ? s->GetTextObject() : s->GetMainObject()) != m)
                continue;
            ++matches;
            // With several matches the last one in map order stays as the context object, and the
            // last device stays selected in the tree.
            ContextObject = s.get();
            if (s->GetKind() == Device) {
                ++devices;
                SelectInTree(s->GetObjectID(), 1);
                deviceLabel = s->GetLabel() ? s->GetLabel()->GetText() : std::string();
            }
        }
    TDeleteDialogForm dialog(main_.Dialogs(), this);
    // A device is named when it is the sole match. A device with one link counts as two matches
    // and one device and gets the wording for all; a single shape, or a mark that belongs to no
    // map object, gets the wording for one object.
    if (matches == 1 && devices == 1) {
        dialog.setCaption("Delete the device  " + deviceLabel);
        dialog.Label1->setText("Delete the Device");
    } else if (matches > 1) {
        dialog.setCaption("Delete all  ");
        dialog.Label1->setText("Delete all selected objects ");
    } else {
        dialog.setCaption("Delete the Object");
        dialog.Label1->setText("Delete the selected object");
    }
    dialog.showModal();
    return main_.DeleteAnswer();
}

// Used before a delete and at the start of a move, where ShowMovedLabels later puts the labels
// back. Text objects are passed over because their text is the object itself.
void TTopologyForm::HideSelectedLabels()
{
    for (TcdObject* m : TopologyLayerModule->GetMarkSave())
        for (const auto& s : ShapeObjects)
            if (s->GetKind() != Text && s->GetMainObject() == m)
                s->HideLabel();
}

// The device ID is read from the map object, so this has to run while ShapeObjects still holds the
// deleted ones.
void TTopologyForm::RemoveDeletedDeviceNodes()
{
    for (TcdObject* o : SelectedObjects)
        for (const auto& s : ShapeObjects)
            if (s->GetMainObject() == o && s->GetObjectID() > 0)
                RemoveDeviceTreeNode(s->GetObjectID());
}

namespace {

// Takes a node and its record out of the tree; a record that was ever saved goes to DeletedNodes,
// so the next save removes it from the database.
void DropTreeNode(MapWindowHost& main, plat::TreeNode* node, bool toDeleted)
{
    CNode* record = RecordOf(node);
    // Release hands the ownership of the record over, so it outlives the removal of its node. The
    // host forgets the node before the tree removes it, so that it keeps no pointer to a removed
    // node.
    std::unique_ptr<CNode> owned = main.TreePane()->Release(record);
    main.ForgetTreeNode(node);
    main.TreePane()->Tree()->items().remove(node);
    if (owned && toDeleted) {
        MoveToDeleted(std::move(owned), main.DeletedRecords());
    } else if (record) {
        // A record not kept for the save is freed when owned goes out of scope at the end of the
        // function, so the host is told to forget it while its address is still valid.
        main.ForgetRecords({record});
    }
}

} // namespace

// Removes the node of the device under this topology. The parent map ID is part of the test
// because the same device can have nodes under other maps, and those must stay.
void TTopologyForm::RemoveDeviceTreeNode(int deviceID)
{
    if (!main_.TreePane())
        return;
    const plat::TreeNodes& nodes = main_.TreePane()->Tree()->items();
    for (int i = 0; i < nodes.count(); ++i) {
        CNode* r = RecordOf(nodes.item(i));
        if (!r || !r->IsDevice() || r->GetDeviceID() != deviceID || r->GetParentMapID() != TopologyMapID)
            continue;
        // Copied by value for the undo, since DropTreeNode may free the record. A record in state
        // NodeNew is not in the database yet, so it does not go to the deleted records.
        UndoTreeNodes.push_back(*r);
        DropTreeNode(main_, nodes.item(i), r->GetChangeState() != NodeNew);
        // Returning at once matters: the removal has shifted the node indexes and r may no longer
        // exist.
        return;
    }
}

// Runs in two passes. The first notes each object's place in the full list; the second turns the
// objects into undo records and erases them. Removing places 2 and 5 in a single pass would record
// the second one as 4, because the first erase shifts the list.
void TTopologyForm::RemoveSelectedShapes()
{
    for (TcdObject* o : SelectedObjects)
        for (std::size_t i = 0; i < ShapeObjects.size(); ++i)
            if (ShapeObjects[i]->GetMainObject() == o || ShapeObjects[i]->GetTextObject() == o) {
                ShapeObjects[i]->UpdateData();
                ShapeObjects[i]->GetData().ListIndex = static_cast<int>(i);
                break;
            }
    for (TcdObject* o : SelectedObjects) {
        auto it = std::find_if(ShapeObjects.begin(), ShapeObjects.end(),
                               [o](const auto& s) { return s->GetMainObject() == o || s->GetTextObject() == o; });
        if (it == ShapeObjects.end())
            continue;
        // The place noted in the first pass is carried across UpdateData, so the refresh cannot
        // replace it.
        const int listIndex = (*it)->GetData().ListIndex;
        (*it)->UpdateData();
        (*it)->GetData().ListIndex = listIndex;
        UndoRecords.push_back((*it)->GetData());
        // The creator is only noted here, because an undo still needs it to bring the object back.
        // RemoveUnusedCreators frees it later; the same creator may be noted more than once.
        DeletedCreators.push_back(o->Creator());
        // Erasing the list entry frees the map object, so the pointers that may name it are
        // cleared first.
        if (ContextObject == it->get())
            ContextObject = nullptr;
        if (EditedShape == it->get())
            EditedShape = nullptr;
        ShapeObjects.erase(it);
    }
}

// ---- undo ---------------------------------------------------------------------------------------------

void TTopologyForm::UndoClick()
{
    // Brings each record up to date while its drawing objects are still those from before the
    // undo.
    for (const auto& s : ShapeObjects)
        s->UpdateData();
    // The drawing has to undo first, because RestoreDeletedObjects keeps just the records whose
    // main object is in the layer again.
    TopologyLayerModule->Undo();
    TopologyLayerModule->InvalidateRestoreRect();
    RestoreDeletedObjects();
    FindBackgroundObject();
    // The undo may have removed copied objects, so both the copied objects and the node clipboard
    // are emptied. A paste after an undo needs a new copy.
    CopiedObjects.clear();
    main_.ClearClipboard();
}

void TTopologyForm::RestoreDeletedObjects()
{
    // Records whose main object the drawing's undo did not bring back (an earlier delete, a freed
    // creator) are dropped, and so are their device nodes.
    std::vector<OrvantoShapeObjectData> records;
    for (const OrvantoShapeObjectData& r : UndoRecords) {
        const bool text = r.Kind == Text;
        const TcdObject* main = text ? TopologyLayerModule->FindObject(r.LabelCreatorNo, r.LabelObjectNo)
                                     : TopologyLayerModule->FindObject(r.MainCreatorNo, r.MainObjectNo);
        // The last test prevents a second map object for a drawing object that already has one.
        if (main && TopologyLayerModule->Contains(main) && !MapObjectOf(main))
            records.push_back(r);
    }
    // Ascending places make each insertion land where the object was. From A B C D with B and D
    // deleted, the records hold 1 and 3: A C becomes A B C and then A B C D. Inserting D first
    // would miss its place.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.ListIndex < b.ListIndex; });
    plat::TreeNode* topology = TopologyTreeNode();
    for (const CNode& node : UndoTreeNodes) {
        // A tree node returns only together with its device on the map, so tree and drawing do not
        // come apart when the drawing undid something else.
        const bool back = std::any_of(records.begin(), records.end(), [&](const auto& r) {
            return r.Kind == Device && r.ObjectID == node.GetDeviceID();
        });
        if (!back || !topology)
            continue;
        // The record waiting for the save goes; nothing of the window may keep naming it.
        auto& deleted = main_.DeletedRecords();
        for (auto it = deleted.begin(); it != deleted.end();) {
            if ((*it)->IsDevice() && (*it)->GetDeviceID() == node.GetDeviceID() &&
                (*it)->GetParentMapID() == TopologyMapID) {
                // The host forgets the record before erase frees it.
                main_.ForgetRecords({it->get()});
                it = deleted.erase(it);
            } else {
                ++it;
            }
        }
        main_.AddTreeChild(topology, std::make_unique<CNode>(node));
    }
    // Decided before the loop, because the first insertion already makes the list non-empty. On an
    // emptied map the sorted records are simply appended.
    const bool append = ShapeObjects.empty();
    for (const OrvantoShapeObjectData& r : records) {
        auto object = OrvantoShapeObject::RestoreFromRecord(r, *TopologyLayerModule);
        // The place is kept inside the list: a stored place of 7 with 3 objects present gives 3,
        // and a negative one gives 0.
        const auto at = std::min<std::size_t>(std::max(r.ListIndex, 0), ShapeObjects.size());
        if (append)
            ShapeObjects.push_back(std::move(object));
        else
            ShapeObjects.insert(ShapeObjects.begin() + static_cast<std::ptrdiff_t>(at), std::move(object));
    }
    // Stale map objects must be gone before the loop below relinks and places labels, since their
    // drawing objects are no longer in the layer.
    DropStaleShapes();
    for (const auto& s : ShapeObjects) {
        s->RelinkObjects(*TopologyLayerModule);
        s->PlaceLabel();
    }
    SelectedObjects.clear();
    // The records serve one undo. Keeping them would offer the same objects again at the next one.
    UndoRecords.clear();
    UndoTreeNodes.clear();
}

void TTopologyForm::DropStaleShapes()
{
    // Map objects whose drawing objects the undo took away (a paste taken back) leave the map; a
    // pasted device takes its never-saved node with it.
    for (std::size_t i = 0; i < ShapeObjects.size();) {
        // The index advances only past a map object that stays; after an erase the same index
        // holds the next one.
        OrvantoShapeObject* s = ShapeObjects[i].get();
        const TcdObject* main = s->GetKind() == Text ? s->GetTextObject() : s->GetMainObject();
        if (main && TopologyLayerModule->Contains(main)) {
            ++i;
            continue;
        }
        if (s->GetLabel())
            TopologyLayerModule->Remove(s->GetLabel());
        if (s->GetKind() == Device && main_.TreePane()) {
            const plat::TreeNodes& nodes = main_.TreePane()->Tree()->items();
            // The NodeNew test limits the removal to nodes that were added and not saved, so the
            // saved node of a device stays in the tree.
            for (int k = 0; k < nodes.count(); ++k)
                if (CNode* r = RecordOf(nodes.item(k)); r && r->IsDevice() && r->GetDeviceID() == s->GetObjectID() &&
                                                        r->GetParentMapID() == TopologyMapID &&
                                                        r->GetChangeState() == NodeNew) {
                    DropTreeNode(main_, nodes.item(k), false);
                    break;
                }
        }
        if (ContextObject == s)
            ContextObject = nullptr;
        ShapeObjects.erase(ShapeObjects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---- copy ---------------------------------------------------------------------------------------------

bool TTopologyForm::SelectionHasDevice()
{
    for (TcdObject* o : SelectedObjects) {
        if (o->Class() != CreatorClass::Lines)
            continue;
        if (const OrvantoShapeObject* s = MapObjectOf(o); s && s->GetKind() == Device) {
            SelectedObjects.clear();
            return true;
        }
    }
    return false;
}

void TTopologyForm::Copy5Click()
{
    // One device refuses the copy as a whole; the other selected objects are not copied without
    // it.
    if (SelectionHasDevice()) {
        plat::messageBox("Can not copy a device in topology", "Error", plat::MsgIcon::Error);
        TopologyLayerModule->UnmarkAll();
        return;
    }
    CopySelection();
}

void TTopologyForm::CopySelection()
{
    TopologyLayerModule->UnmarkAll();
    main_.SetCopySourceTopology(TopologyID);
    // The selection dates from the last right click, and objects may have left the layer since.
    std::erase_if(SelectedObjects, [this](const TcdObject* o) { return !TopologyLayerModule->Contains(o); });
    if (SelectedObjects.empty())
        return;
    // Paste3Click prefers the node clipboard whenever it holds something, so it has to be empty
    // for the copied drawing objects to be pasted. An empty selection returns before this and
    // leaves the clipboard alone.
    main_.ClearClipboard();
    CopyOrigin = SelectedObjects.front()->GetPos();
    for (TcdObject* o : SelectedObjects)
        if (o->Class() != CreatorClass::LineDepends)
            TopologyLayerModule->MarkObject(o);
    // Links are marked after everything else. PasteObjects looks for a link's ends among the
    // objects already pasted, so the ends have to come earlier in the copied list.
    for (TcdObject* o : SelectedObjects)
        if (o->Class() == CreatorClass::LineDepends)
            TopologyLayerModule->MarkObject(o);
    SelectedObjects = TopologyLayerModule->GetMarkSave();
    CopiedObjects = SelectedObjects;
}

// ---- paste --------------------------------------------------------------------------------------------

void TTopologyForm::Paste3Click()
{
    // Nodes from the tree take precedence over copied drawing objects, so one paste uses one
    // source. PasteNodes returns at once when the clipboard is empty, which is the case after
    // PasteObjects.
    if (!main_.Clipboard().empty())
        CopiedObjects.clear();
    else
        PasteObjects();
    PasteNodes();
}

void TTopologyForm::PasteNodes()
{
    std::vector<CNode*>& clipboard = main_.Clipboard();
    if (clipboard.empty() || !main_.TreePane())
        return;
    // A node deleted since the copy is no longer in the tree: its record is only compared by
    // address, never read, before it is known to be alive.
    const std::vector<CNode*> records = main_.TreeRecords();
    for (CNode* c : clipboard) {
        const bool inTree = std::find(records.begin(), records.end(), c) != records.end();
        const bool deleted = std::any_of(main_.DeletedRecords().begin(), main_.DeletedRecords().end(),
                                         [c](const auto& d) { return d.get() == c; });
        const bool copyOfLiving = !inTree && !deleted && std::any_of(records.begin(), records.end(), [c](CNode* r) {
            return r->IsDevice() == c->IsDevice() && r->GetDeviceID() == c->GetDeviceID() &&
                   r->GetMapID() == c->GetMapID();
        });
        if (!inTree && !copyOfLiving) {
            plat::ShowMessage("Paste error. There are source objects have been deleted.");
            return;
        }
    }
    // The whole clipboard is checked before anything is placed, so a refusal leaves no half-done
    // paste. A domain or a device already on this map empties the clipboard as well.
    for (CNode* c : clipboard) {
        if (!c->IsDevice()) {
            plat::ShowMessage("Can not paste domain " + c->GetAliasName() + " to a topology .");
            main_.ClearClipboard();
            return;
        }
        if (IsDeviceOnMap(c->GetDeviceID())) {
            plat::ShowMessage("The device " + c->GetAliasName() + " had been in this topology already");
            main_.ClearClipboard();
            return;
        }
    }
    plat::TreeNode* topology = TopologyTreeNode();
    const std::vector<CNode*> sources = clipboard;
    for (std::size_t j = 0; j < sources.size(); ++j) {
        // Ten devices go in a row, 100 units apart, with rows 150 apart. The twelfth has j = 11,
        // so column 1 and row 1, and lands 110 right of the mouse press and 150 below it.
        const int col = static_cast<int>(j % 10), row = static_cast<int>(j / 10);
        const QPoint origin = MouseDownPoint;
        auto copy = std::make_unique<CNode>(*sources[j]);
        copy->SetParentMapID(TopologyMapID);
        copy->SetChangeState(NodeNew);
        copy->SetInUse(false);
        // Moving the unique_ptr into the tree does not change the address, so node still names the
        // record for PlaceDevice. Without a topology node, copy keeps the record alive until the
        // end of this pass.
        const CNode* node = copy.get();
        if (topology)
            main_.AddTreeChild(topology, std::move(copy));
        const int x = origin.x() + 100 * col + 10, y = origin.y() + 150 * row;
        const int length = static_cast<int>(node->GetAliasName().size());
        // The label is roughly centred under the 100 units wide picture by allowing 4 units to
        // each side per character: a name of 10 characters starts at x + 10.
        PlaceDevice(*node, {x, y}, {x + 50 - 4 * length, y + 102});
        TopologyLayerModule->InvalidateRestoreRect();
    }
}

void TTopologyForm::PasteObjects()
{
    if (CopiedObjects.empty())
        return;
    // All sources are checked before the first object is made, so a missing one leaves the map
    // unchanged.
    for (const TcdObject* o : CopiedObjects)
        if (!TopologyLayerModule->Contains(o) || !o->Creator()) {
            plat::ShowMessage("Paste error. There are source objects have been deleted. ");
            return;
        }
    // The leftmost copied object is the reference and the first one wins a tie. With it at
    // (200,150) and the press at (500,400), every object shifts by (300,250), which keeps their
    // arrangement.
    const TcdObject* reference = CopiedObjects.front();
    for (const TcdObject* o : CopiedObjects)
        if (o->GetPos().x() < reference->GetPos().x())
            reference = o;
    const QPoint d = MouseDownPoint - reference->GetPos();
    PasteSources.clear();
    PasteTargets.clear();
    TopologyLayerModule->BeginPaste();
    // A DrawError ends the loop but is caught here, so EndPaste still closes the paste that
    // BeginPaste opened. Objects made before the error stay.
    try {
        for (TcdObject* source : CopiedObjects) {
            TcdCreator* c = source->Creator();
            const OrvantoShapeObject* m = MapObjectOf(source);
            if (source->Class() == CreatorClass::Lines) {
                // A device is on a map once: it is pasted from the tree, not copied on the map.
                if (!m || m->GetKind() == Device)
                    continue;
                PasteSources.push_back(ConnectPointOf(source));
                TcdCreator* creator = c;
                // Domains share one creator. Each other copy gets a creator of its own with the
                // source's looks, so that restyling the copy does not restyle the source.
                if (m->GetKind() != Domain) {
                    auto* own = new TcdLines(this);
                    own->SetGenerator(c->GetGenerator());
                    own->SetSlaveObject(ConPoint);
                    own->SetLayer(0);
                    own->SetDrawForm(TopologyDrawbox);
                    creator = own;
                }
                const DrawRect r = source->GetRect();
                TcdObject* box = creator->SetNewObj(QPoint(r.Left, r.Top) + d, QPoint(r.Right, r.Bottom) + d);
                auto object = MapObjectOn(box, creator, static_cast<MapObjectKind>(m->GetKind()), m->GetObjectID());
                // This is the partner of the source pushed above. The two pushes have to stay
                // paired, because links translate their ends by index.
                PasteTargets.push_back(object->GetConnectPoint());
                object->SetShapeType(m->GetShapeType());
                object->SetBrushStyle(m->GetBrushStyle());
                if (m->GetKind() == UserDefined)
                    object->SetPictureNo(m->GetPictureNo());
                if (const TcdObject* label = m->GetLabel()) {
                    const DrawRect b = box->GetRect();
                    object->SetLabel(
                        PublicUDFText->SetNewText({(b.Left + b.Right) / 2 - 40, b.Bottom + 5}, label->GetText()));
                    object->PlaceLabel();
                }
                Append(std::move(object));
            } else if (c == LinePoint) {
                PasteSources.push_back(source);
                TcdObject* end = LinePoint->SetNewObj(source->GetPos() + d);
                PasteTargets.push_back(end);
                TopologyLayerModule->MarkObject(end);
            } else if (source->Class() == CreatorClass::LineDepends) {
                if (!m)
                    continue;
                auto* link = new TLineDepends(this);
                LinkCreator = link;
                FoundObjectNo = FoundCreatorNo = -1;
                LinkToolArmed = true;
                link->ModifyGenerator([&](Generator& g) {
                    // Just the three pen values are taken over from the source link; the rest of
                    // the generator stays at the new creator's own settings.
                    g.penStyle = c->GetGenerator().penStyle;
                    g.penWidth = c->GetGenerator().penWidth;
                    g.penColor = c->GetGenerator().penColor;
                });
                link->SetMasterObject(LinePoint);
                link->OnObjectFound = CLine->OnObjectFound;
                link->SetDrawForm(TopologyDrawbox);
                // An end that was copied too is replaced by its pasted counterpart, so copied
                // links join the copies and not the originals. Any other end becomes a free point,
                // moved by the same distance as the rest.
                auto endFor = [&](TcdObject* end) -> TcdObject* {
                    const int i = FindPasteSource(end);
                    if (i >= 0 && PasteTargets[static_cast<std::size_t>(i)])
                        return PasteTargets[static_cast<std::size_t>(i)];
                    return LinePoint->SetNewObj((end ? end->GetPos() : source->GetPos()) + d);
                };
                TcdObject* a = endFor(source->GetMaster());
                TcdObject* b = endFor(source->GetMaster2());
                TcdObject* line = link->LinkNewObj(a, b);
                if (!line)
                    break;
                TopologyLayerModule->SendToBack(line);
                line->Repaint();
                Append(MapObjectOn(line, link, Link, -1));
            } else if (source->Class() == CreatorClass::Text && c != NodeText && c != PublicUDFText) {
                auto* text = new TcdText(this);
                text->SetGenerator(c->GetGenerator());
                text->SetDrawForm(TopologyDrawbox);
                TcdObject* o = text->SetNewText(source->GetPos() + d, source->GetText());
                o->Repaint();
                Append(std::make_unique<OrvantoShapeObject>(o, Text));
            }
            TopologyDrawbox->InvalidateBox();
            TopologyMarkMove->Activate();
        }
    } catch (const DrawError& e) {
        plat::ShowMessage(e.what());
    }
    TopologyLayerModule->EndPaste();
    // Pasted links were each sent to the back, so the background is sent there last to lie beneath
    // them again.
    if (BackgroundObject)
        TopologyLayerModule->SendToBack(BackgroundObject);
}

// ---- moving, mouse and keys -----------------------------------------------------------------------------

void TTopologyForm::TopologyMarkMoveObjectStartMove()
{
    // Once something moves, an earlier delete is no longer the step to take back, so its records
    // are dropped and the next undo does not consult them.
    UndoTreeNodes.clear();
    UndoRecords.clear();
    UnmarkLinkedConnectPoints();
    HideSelectedLabels();
}

void TTopologyForm::UnmarkLinkedConnectPoints()
{
    // A copy of the marks is walked, because UnMarkObject changes the marks during the loop.
    const std::vector<TcdObject*> marks = TopologyLayerModule->GetMarkSave();
    for (TcdObject* o : marks) {
        if (o->Class() != CreatorClass::LineDepends)
            continue;
        for (TcdObject* end : {o->GetMaster(), o->GetMaster2()}) {
            if (!end || end->Creator() != ConPoint)
                continue;
            if (!TopologyLayerModule->IsMarked(end))
                return;
            TopologyLayerModule->UnMarkObject(end);
        }
    }
}

void TTopologyForm::TopologyMarkMoveObjectEndMove()
{
    ShowMovedLabels();
    PopupItem("Undo")->setEnabled(true);
}

// The counterpart of HideSelectedLabels at the start of the move: PlaceLabel sets each label
// according to the new position of its object.
void TTopologyForm::ShowMovedLabels()
{
    std::vector<OrvantoShapeObject*> moved;
    for (const auto& s : ShapeObjects)
        if (s->GetMainObject() && TopologyLayerModule->IsMarked(s->GetMainObject()))
            moved.push_back(s.get());
    for (TcdObject* o : TopologyLayerModule->GetMarkSave())
        o->ShowObject();
    for (OrvantoShapeObject* s : moved)
        s->PlaceLabel();
}

void TTopologyForm::TopologyDrawboxMouseUp()
{
    SyncTreeSelection();
    // A link being drawn ends where the mouse was released; the link tool has joined it already.
    LinkTargetPoint = nullptr;
}

// Runs at each mouse release. With several marked devices the last one in map order ends up
// selected; marks without a device select the topology itself.
void TTopologyForm::SyncTreeSelection()
{
    if (!main_.TreePane() || !TopologyTreeNode())
        return;
    if (!TopologyLayerModule->GetMarkSave().empty()) {
        bool selected = false;
        for (const auto& s : ShapeObjects)
            if (s->GetKind() == Device && s->GetMainObject() && TopologyLayerModule->IsMarked(s->GetMainObject())) {
                SelectInTree(s->GetObjectID(), 1);
                selected = true;
            }
        if (!selected)
            SelectInTree(TopologyMapID, 0);
        return;
    }
    const CNode* selection = RecordOf(main_.TreePane()->Tree()->selected());
    // The topology is already selected, so nothing is selected again.
    if (selection && !selection->IsDevice() && selection->GetMapID() == TopologyMapID)
        return;
    // A device under this topology or any other node: the topology's node.
    SelectInTree(TopologyMapID, 0);
}

void TTopologyForm::TopologyDrawboxKeyUp(int key, Qt::KeyboardModifiers shift)
{
    const bool alt = shift.testFlag(Qt::AltModifier);
    if (key == Qt::Key_Up && alt) {
        // Each key release changes the scale by 0.1 within 0.5 and 3.0; a step up from 2.95 would
        // give 3.05 and is held at 3.0.
        ViewScale = static_cast<float>(static_cast<double>(ViewScale) + 0.1);
        if (ViewScale > 3.0f)
            ViewScale = 3.0f;
        TopologyDrawbox->SetScale(ViewScale);
    } else if (key == Qt::Key_Down && alt) {
        ViewScale = static_cast<float>(static_cast<double>(ViewScale) - 0.1);
        if (ViewScale < 0.5f)
            ViewScale = 0.5f;
        TopologyDrawbox->SetScale(ViewScale);
    } else if (key == Qt::Key_Delete) {
        // The key acts on the present marks, whereas SelectedObjects may still hold what the last
        // right click found.
        SelectedObjects = TopologyLayerModule->GetMarkSave();
        if (SelectedObjects.empty())
            return;
        DeleteSelectedObjects();
        TopologyLayerModule->UnmarkAll();
        SelectInTree(TopologyMapID, 0);
    }
}

// ---- closing and saving -----------------------------------------------------------------------------------

void TTopologyForm::FormClose()
{
    RemoveUnsavedTreeNodes();
    int others = 0, maps = 0;
    for (plat::Form* child : main_.MdiWindows()) {
        // The closing window can still be in the list and must not count as another one.
        if (child == this || !child->isVisible())
            continue;
        ++others;
        // The list view also passes the cast to TMapWindow, so it is told apart by its object
        // name. The drawing tools go off when no other map is visible, even if the list still is.
        maps += qobject_cast<TMapWindow*>(child) && child->objectName() != kListViewFormName;
    }
    if (maps == 0 && main_.DrawTools())
        main_.DrawTools()->DisableTools();
    if (others == 0)
        if (QAction* window = main_.Item("Window1"))
            window->setEnabled(false);
}

// Takes out the nodes that drops and pastes added under this map without a save. They have nothing
// in the database, so they are freed and not kept as deleted records.
void TTopologyForm::RemoveUnsavedTreeNodes()
{
    if (!main_.TreePane())
        return;
    const plat::TreeNodes& nodes = main_.TreePane()->Tree()->items();
    for (int i = 0; i < nodes.count();) {
        CNode* r = RecordOf(nodes.item(i));
        if (r && r->GetParentMapID() == TopologyMapID && r->GetChangeState() == NodeNew)
            DropTreeNode(main_, nodes.item(i), false); // the same index holds the next node now
        else
            ++i;
    }
}

void TTopologyForm::RemoveUnusedCreators()
{
    // A paste reads the creators of its sources, so the copied objects are let go before any
    // creator is freed.
    CopiedObjects.clear();
    const std::set<const TcdCreator*> design{LinePoint,   ConPoint,  ConPointsCreator,  MapCreator,
                                             CLine,       VirLineDe, VirtualShapeLines, VirPictureLines,
                                             DomainLines, NodeText,  PublicUDFText,     StringText};
    std::set<TcdCreator*> freed;
    for (TcdCreator* c : DeletedCreators) {
        // Each at most once; never one the window draws with; only those the window owns.
        if (!c || freed.count(c) || design.count(c) || c->parent() != this || IsCreatorUsed(c))
            continue;
        freed.insert(c);
        // LinkCreator may name the creator about to be deleted, so it is cleared first.
        if (LinkCreator == c)
            LinkCreator = nullptr;
        delete c;
    }
    DeletedCreators.clear();
}

} // namespace netmgr
