#pragma once
// What the main window's dialogs, its drawing tool bar, the map windows and the discovery engine need
// of the main window, one small class for each. The main window implements them and hands itself
// over when it creates one of them, so their code depends on these calls only and can be read and
// tested on its own.
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/core/data/NodeTree.h>
#include <netmgr/core/data/ShapeRecord.h>
#include <netmgr/core/data/TopologyStore.h>

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QListWidget;
class QPoint;
class QWidget;

namespace plat {
class Form;
class ImageList;
class TreeNode;
} // namespace plat
namespace plat::db {
class Database;
}

namespace netmgr {

class CCompanyInfo;
class CNode;
class NodeIconRegistry;
class TDrawToolForm;
class TF_Discover;
class TFindWaitingForm;
class TListPane;
class TMapWindow;
class TTreePane;

// The record a node of the domain tree holds (null for no node).
CNode* RecordOf(const plat::TreeNode* node);

// The Set Window Scale dialog.
class MapScaleHost {
public:
    virtual ~MapScaleHost() = default;
    // The active MDI child when it is a map window.
    virtual TMapWindow* ActiveMapWindow() const = 0;
};

// The user-defined pictures of the drawing tool bar, kept by the main window for the maps: their
// record list (record 0 the header), their number and their tool bar widgets in record order.
struct UserObjectLists {
    TRecordList& Records;
    int& Count;
    std::vector<QWidget*>& Items;
};

// The drawing tool bar.
class DrawToolHost {
public:
    virtual ~DrawToolHost() = default;
    virtual TMapWindow* ActiveMapWindow() const = 0;
    // A menu item or tool button of the main window by its item name; null for an unknown name.
    virtual QAction* Item(const std::string& name) const = 0;
    // The topology folder as set up (may be empty).
    virtual const std::string& TopologyFolder() const = 0;
    virtual UserObjectLists UserObjects() = 0;
};

// The manager information windows.
class ManagerFormsHost {
public:
    virtual ~ManagerFormsHost() = default;
    // The network database.
    virtual plat::db::Database& NetworkDatabase() = 0;
    // A line at the top of the message pane.
    virtual void AddMessage(const std::string& text) = 0;
};

// The new-topology and rename dialogs.
class TopologyDialogHost {
public:
    virtual ~TopologyDialogHost() = default;
    // The tree pane (null before the first activation) and the list pane (null while there is none).
    virtual TTreePane* TreePane() const = 0;
    virtual TListPane* ListPane() const = 0;
    // The tree's records in index order.
    virtual std::vector<CNode*> TreeRecords() const = 0;
    virtual void SetNodeInUse(int deviceID, int mapID, bool flag) = 0;
    virtual void SetCurrentNode(CNode* node) = 0;
    // The pane the selection was made in (TreePaneCode, TopologyPaneCode ...).
    virtual int SelectionPaneCode() const = 0;
    // The open map window of that topology, or null.
    virtual TMapWindow* FindTopologyWindow(int mapID) const = 0;
    // The MapID a new domain or topology takes (each call takes the next), and the topology number
    // the next new topology takes.
    virtual int TakeNextMapID() = 0;
    virtual int NextTopologyNumber() const = 0;
    // The new-topology dialog's answer: whether a topology is to be made, and its name.
    virtual void SetTopologyCreated(bool created) = 0;
    virtual void SetTopologyCaption(const std::string& name) = 0;
};

// The small dialogs (SmallDialogs.h): what they show and the answers they set.
class SmallDialogHost {
public:
    virtual ~SmallDialogHost() = default;
    // The record the user works on (null for none).
    virtual CNode* CurrentRecord() const = 0;
    virtual void SetNodeInUse(int deviceID, int mapID, bool flag) = 0;
    // The tree's nodes in index order with their levels, and the first node of a record's device.
    virtual std::vector<TreeEntry> TreeEntries() const = 0;
    virtual plat::TreeNode* FindTreeNode(const CNode* node) const = 0;
    virtual int SelectionPaneCode() const = 0;
    // The delete question's answer, and its choice to keep the device in its other domains.
    virtual void SetDeleteConfirmed(bool confirmed) = 0;
    virtual void KeepInOtherDomains() = 0;
    // The new-database question's answer: run the first discovery.
    virtual void SetFirstRunDiscovery(bool on) = 0;
    // "Yes" to a Yes/No question: both the exit and the save question count as answered.
    virtual void ConfirmExitAndSave() = 0;
    // The start-up work, run by the start-up dialog once it is up.
    virtual void RunStartup(TFindWaitingForm& dialog) = 0;
};

// The new-domain, new-device and module-type dialogs (NodeDialogs.h).
class NodeDialogHost {
public:
    virtual ~NodeDialogHost() = default;
    // The small dialogs these open.
    virtual SmallDialogHost& Dialogs() = 0;
    // ---- the tree ----
    virtual TTreePane* TreePane() const = 0;
    virtual std::vector<TreeEntry> TreeEntries() const = 0;
    virtual plat::TreeNode* FindTreeNode(const CNode* node) const = 0;
    // First tree node (index order) whose record has that MapID.
    virtual plat::TreeNode* FindDomainTreeNode(int mapID) const = 0;
    // Adds a new child of `parent` holding `record`; a copy of a subtree below a new parent.
    virtual plat::TreeNode* AddTreeChild(plat::TreeNode* parent, std::unique_ptr<CNode> record) = 0;
    virtual void CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent) = 0;
    // Copies of the device in its subnet and company domains (scope "All", "Ethernet" or "Company").
    virtual void PlaceDeviceInGroups(plat::TreeNode* reference, const CNode& x, const std::string& scope) = 0;
    // Has the tree pane show the node in the list pane.
    virtual void RefreshNodeItem(plat::TreeNode* node) = 0;
    // ---- the current node, the numbers new nodes take ----
    virtual CNode* CurrentRecord() const = 0;
    virtual void SetCurrentNode(CNode* node) = 0;
    virtual void SetCurrentTreeNode(plat::TreeNode* node) = 0;
    virtual int CurrentDomainMapID() const = 0;
    virtual int TakeNextMapID() = 0;
    virtual int TakeNextDeviceID() = 0;
    // 1 when the device dialog shows a device's properties, otherwise it adds one.
    virtual int DeviceDialogModeCode() const = 0;
    virtual void SetNodeInUse(int deviceID, int mapID, bool flag) = 0;
    // ---- what the dialogs show and change elsewhere ----
    virtual const CCompanyInfo& Companies() const = 0;
    virtual int GetImageIndexForOID(const std::string& oid) const = 0;
    virtual int GetImageIndexByName(const std::string& name) const = 0;
    virtual plat::ImageList* SmallNodeImages() const = 0;
    virtual void SetDeviceImage(int deviceID, int imageIndex) = 0;
    virtual void SetDeviceLabels(int deviceID, const std::string& text) = 0;
    virtual void AddMessage(const std::string& text) = 0;
    // The network database, the MIB database (not connected when its file is missing) and its folder.
    virtual plat::db::Database& NetworkDatabase() = 0;
    virtual plat::db::Database& MibDatabase() = 0;
    virtual const std::string& MibFolder() const = 0;
    // The discovery engine that polls a new or changed device.
    virtual TF_Discover* Discovery() const = 0;
};

// A topology window stored by the save, with the form it was stored in.
struct StoredMap {
    QPointer<TMapWindow> Window;
    MapStoredForm Form;
};

// The "Save Change To Database" dialog.
class SaveToDBHost {
public:
    virtual ~SaveToDBHost() = default;
    virtual plat::db::Database& NetworkDatabase() = 0;
    // The tree's records in index order, and the records removed from the tree since the last save.
    virtual std::vector<CNode*> TreeRecords() const = 0;
    virtual NodeList& DeletedRecords() = 0;
    // Empties the maps' clipboards and the shape record list before the maps are stored.
    virtual void ClearMapRecords() = 0;
    // Stores the open topology windows inside the save's transaction; after the commit their
    // picture files are written and their stored forms become the ones compared with.
    virtual std::vector<StoredMap> StoreTopologyWindows() = 0;
    virtual void FinishStoredMaps(const std::vector<StoredMap>& maps) = 0;
    // The save freed these records: the clipboard and the list pane forget them.
    virtual void ForgetRecords(const std::vector<const CNode*>& freed) = 0;
    // The topology folder as set up (may be empty).
    virtual const std::string& TopologyFolder() const = 0;
};

// The map window's background and grid commands.
class MapViewHost {
public:
    virtual ~MapViewHost() = default;
    // The active MDI child when it is a map window.
    virtual TMapWindow* ActiveMapWindow() const = 0;
    // A menu item of the main window by its item name ("Grid1"); null for an unknown name.
    virtual QAction* Item(const std::string& name) const = 0;
};

// The topology map windows.
class MapWindowHost : public MapViewHost {
public:
    // ---- the panes, the drawing tool bar and the other windows ----
    // The tree pane (null before the first activation), the list pane (null while there is none)
    // and the drawing tool bar (null when there is none).
    virtual TTreePane* TreePane() const = 0;
    virtual TListPane* ListPane() const = 0;
    virtual TDrawToolForm* DrawTools() const = 0;
    // The MDI children of the main window, in creation order.
    virtual std::vector<plat::Form*> MdiWindows() const = 0;
    // Opens the device pop-up menu at a screen position.
    virtual void PopupDeviceMenu(const QPoint& at) = 0;
    // ---- the current node and the menus ----
    virtual CNode* CurrentRecord() const = 0;
    virtual void SetCurrentNode(CNode* node) = 0;
    virtual void SetCurrentTreeNode(plat::TreeNode* node) = 0;
    virtual void SetCurrentDomainNode(plat::TreeNode* node) = 0;
    virtual void SetCurrentMapID(int mapID) = 0;
    virtual void SetActivePane(int pane) = 0;
    // The pane the selection was made in (TreePaneCode, TopologyPaneCode ...).
    virtual int SelectionPaneCode() const = 0;
    // Runs the menu rules for the node and applies what they set.
    virtual void UpdateMenus(CNode* node, bool fromView) = 0;
    // A tree node is about to go: the main window forgets it wherever it keeps it.
    virtual void ForgetTreeNode(plat::TreeNode* node) = 0;
    // ---- pictures and records ----
    virtual const NodeIconRegistry& Icons() const = 0;
    virtual UserObjectLists UserObjects() = 0;
    // The shape records a map being opened is built from.
    virtual TRecordList& ShapeRecords() = 0;
    // The name the new-topology dialog gave the topology last.
    virtual const std::string& NewTopologyName() const = 0;
    // ---- the node clipboard, the tree's records, deletion ----
    virtual std::vector<CNode*>& Clipboard() = 0;
    virtual void ClearClipboard() = 0;
    // The topology the map objects on the clipboard were copied from.
    virtual void SetCopySourceTopology(int topologyID) = 0;
    virtual std::vector<CNode*> TreeRecords() const = 0;
    virtual plat::TreeNode* AddTreeChild(plat::TreeNode* parent, std::unique_ptr<CNode> record) = 0;
    virtual NodeList& DeletedRecords() = 0;
    virtual void ForgetRecords(const std::vector<const CNode*>& freed) = 0;
    virtual bool IsNodeInUse(int deviceID, int mapID) const = 0;
    // The delete question (SmallDialogs.h) and its answer.
    virtual SmallDialogHost& Dialogs() = 0;
    virtual bool DeleteAnswer() const = 0;
    // ---- commands of the main window ----
    virtual void ShowDeviceOnMaps(int deviceID, int imageIndex) = 0;
    virtual void RunDeviceModule(const CNode& node) = 0;
    // The close of a map with unsaved edits asks to save; false when the map must stay open.
    virtual bool ConfirmMapClose(TMapWindow& map) = 0;
};

// The discovery engine.
class DiscoveryHost {
public:
    virtual ~DiscoveryHost() = default;
    // The main window, the parent of the engine's dialogs.
    virtual QWidget* Window() = 0;
    // The "Messages" page's list (null while there is none).
    virtual QListWidget* MessagePane() const = 0;
    // The tree pane (null before the first activation) and the list pane (null while there is none).
    virtual TTreePane* TreePane() const = 0;
    virtual TListPane* ListPane() const = 0;
    virtual plat::db::Database& NetworkDatabase() = 0;
    // True while the domain tree is not built from the network database: before the start-up builds
    // it, and from Clear Database until the start-up builds it again. What discovery finds is then
    // written into the database, from which the tree is about to be read; afterwards into the tree.
    virtual bool InventoryInDatabase() const = 0;
    // ---- the current node ----
    virtual CNode* CurrentRecord() const = 0;
    virtual void SetCurrentNode(CNode* node) = 0;
    virtual void SetCurrentTreeNode(plat::TreeNode* node) = 0;
    virtual plat::TreeNode* FindCurrentDomainNode() const = 0;
    virtual plat::TreeNode* FindTreeNode(const CNode* node) const = 0;
    virtual void RefreshNodeItem(plat::TreeNode* node) = 0;
    // ---- new nodes, deleted records ----
    virtual int TakeNextMapID() = 0;
    virtual int TakeNextDeviceID() = 0;
    virtual NodeList& DeletedRecords() = 0;
    // ---- pictures and status ----
    virtual int GetImageIndexForOID(const std::string& oid) const = 0;
    virtual int GetImageIndexByName(const std::string& name) const = 0;
    virtual void SetDeviceImage(int deviceID, int imageIndex) = 0;
    virtual void SetStartupStatus(const std::string& text) = 0;
};

} // namespace netmgr
