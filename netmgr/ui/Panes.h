#pragma once
// What the main window needs of the tree pane, the list pane, the map windows, the discovery engine
// and the trap receiver, as abstract classes. The panes', maps', discovery and traps libraries derive
// the real ones, which the main window makes; it calls nothing else of them.
#include <netmgr/core/data/CNode.h>
#include <netmgr/core/data/TopologyStore.h>
#include <plat/Form.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {
class ListView;
class TreeNode;
class TreeView;
} // namespace plat

namespace netmgr {

// The domain tree pane ("TreeViewForm"): a form shown inside the main window's TreeViewPanel.
class TTreePane : public plat::Form {
    Q_OBJECT
public:
    using plat::Form::Form;
    // The tree control; every node holds its CNode as data.
    virtual plat::TreeView* Tree() = 0;
    // Fills the tree from MapTab (root first); afterwards CurrentNode/CurrentMapID are the root's and
    // the main window's NextMapID is set.
    virtual void LoadDomains() = 0;
    // Adds every device of the relation table under its domains.
    virtual void LoadDevices() = 0;
    // Empties the tree and frees every record (the list pane's rows and the selection that point at
    // them go first).
    virtual void Clear() = 0;
    // Shows a domain's members in the list pane (creating it), or refreshes a device's row.
    virtual void FillListView(plat::TreeNode* node) = 0;
    // True when `domain` already holds `node` (same DeviceID and MapID, or a domain of that name).
    virtual bool ExistsInDomain(CNode* domain, CNode* node) = 0;
    // Records: the pane owns every record hung on its nodes. Adopt takes one over; Release hands
    // one back (null when the pane does not hold it).
    virtual CNode* Adopt(std::unique_ptr<CNode> node) = 0;
    virtual std::unique_ptr<CNode> Release(CNode* node) = 0;
    // Copies `source` and its subtree below `newParent` as new records (state 2, ParentMapID of
    // their new parent; map nodes take the next MapIDs and the new parent's MapType).
    virtual void CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent) = 0;
};

// The list pane's form name; every other MDI child of the main window is a topology window.
inline constexpr const char* kListViewFormName = "ListViewForm";

// The list pane: an MDI child of the main window whose form name is "ListViewForm".
class TListPane : public plat::Form {
    Q_OBJECT
public:
    using plat::Form::Form;
    // The list control (columns "Name", "Location", "Role", "Company"; item data = CNode*).
    virtual plat::ListView* List() = 0;
};

// A topology map window: an MDI child of the main window (every MDI child but the list pane is one),
// found by the MapID of its topology node.
class TMapWindow : public plat::Form {
    Q_OBJECT
public:
    using plat::Form::Form;
    int TopologyMapID = 0;  // MapID of the map's topology node
    int TopologyID = 0;     // its row in the topology table
    float ViewScale = 1.0f; // 1.0 = 100 %

    // True when a map object shows that device.
    virtual bool IsDeviceOnMap(int deviceID) const = 0;
    // Unmarks everything and marks the first object of that device.
    virtual void MarkDevice(int deviceID) = 0;
    // Every object of that device shows the icon of the image index.
    virtual void ShowDeviceIcon(int deviceID, int imageIndex) = 0;
    // Checks the main window's zoom item that matches ViewScale.
    virtual void UpdateZoomMenu() = 0;
    // ViewScale and the drawing's scale.
    virtual void SetViewScale(double scale) = 0;
    // Ends an in-place label edit.
    virtual void EndTextEdit() = 0;

    // The drawing tools, armed by the drawing tool bar.
    virtual void ArmLinkTool() = 0;
    // The link rubber band's pen after a line menu item: style 1 solid, 2 dash, 3 dot, 4 dash-dot
    // (width 1), -1 for a width item; it is activated.
    virtual void SetLinkPen(int lineStyle, int width) = 0;
    virtual void ArmDomainTool() = 0;
    // Shape type: 0 rectangle, 1 ellipse, 2 circle, 4 rounded rectangle.
    virtual void ArmShapeTool(int shapeType) = 0;
    virtual void ActivateTextTool() = 0;
    virtual void ActivateMultiSelect() = 0;
    virtual void ActivateMarkMove() = 0;

    // ---- storing and reopening ----
    // What the save does before it stores the map: ends a label edit, forgets the undo records and
    // frees the creators no map object uses.
    virtual void PrepareStore() = 0;
    // The map as the save stores it now (the records refreshed from the drawing).
    virtual MapStoredForm StoredForm() = 0;
    // Builds the map from its stored form before the window is first shown; the main window's
    // ShapeRecordList holds its records. A drawing that cannot be read throws
    // plat::draw::FormatError before anything changes.
    virtual void LoadStoredForm(const MapStoredForm& form) = 0;
    // The stored form of the last opening or save (for a map without a row: as it opened): the map
    // has unsaved edits while it differs.
    MapStoredForm SavedForm;
    bool HasUnsavedEdits() { return StoredForm() != SavedForm; }
    // Set by the commands that close a map without asking (its topology deleted, the clear, the
    // program's close after its own question).
    bool CloseWithoutAsking = false;

    // A device deleted in the tree: its object and its links leave the map.
    virtual void RemoveDeviceFromMap(int deviceID) = 0;
    // Every object of the device shows `text` as its label, placed again.
    virtual void SetDeviceLabel(int deviceID, const std::string& text) = 0;
    // The device menu's commands on the objects selected when the menu opened.
    virtual void ColorSelectedObjects(std::int32_t color) = 0;
    virtual void StackSelectedObjects(bool toFront) = 0;

    // Editing from the main window's menus.
    // Copies the marked map objects into the window's own clipboard.
    virtual void CopySelection() {}
    // The drawing's colour and grid (View > "Topology View").
    virtual std::int32_t DrawingColor() const { return 0xFFFFFF; }
    virtual void SetDrawingColor(std::int32_t color) {}
    virtual void ShowGrid(bool on) {}
};

// The discovery engine as the main window uses it (never shown; made once by the main window).
class TF_Discover {
public:
    virtual ~TF_Discover() = default;
    // The first discovery of an empty database: the Vadra, ICMP and SNMP sweeps in that order.
    virtual void RunFirstDiscovery() = 0;
    // Keeps the message loop turning until the sweeps are done (at most 300 s).
    virtual void WaitForDiscovery() = 0;
    virtual void PollDevice(const CNode& device) = 0;
    virtual void CollectTopDomains() = 0;
    virtual void FreeTopDomains() = 0;
    virtual void SetMessageLog(bool on) = 0;
    // Repolling of the current domain (tool button and domain menu) and of one device.
    virtual void RepollDomain() = 0;
    virtual void PingNodeNow() = 0;
    // Dialogs of the engine opened from the main window's menus.
    virtual void ShowDiscoverDialog() {}
    virtual void ShowRepollingDialog() {}
    virtual void ShowCommunityDialog() {}
    virtual void ShowPingTool() {}

    bool RepollingEnabled = false;
};

class CTrapData;

// The trap receiver as the main window uses it (made once by the main window; the traps library
// connects the trap list's commands itself).
class TTrapReceiver {
public:
    virtual ~TTrapReceiver() = default;
    // The trap log switch.
    virtual void SetLog(bool on) = 0;

    // Told once of each new trap, after its row is complete: when the datagrams of one read are all
    // listed, outside Net-SNMP's reading, so that what it does may read again.
    std::function<void(const CTrapData& record)> OnNewTrap;
    // Told when the new traps of one read have all been told of: what they made is kept together.
    std::function<void()> OnNewTrapsTold;
};

} // namespace netmgr
