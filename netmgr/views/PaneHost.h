#pragma once
// What the tree pane, the list pane, the find dialog and the statistics windows need of the main
// window: its windows, menus and status bar, its notion of the current node and domain, and the
// commands they start. The main window derives from this (or keeps one) and overrides the hooks;
// the selection is the main window's one object (SelectionState), which the panes read and write.
#include <netmgr/core/data/CNode.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/ui/SelectionState.h>
#include <plat/ListView.h>

#include <QPointer>

#include <string>
#include <vector>

class QMdiArea;
class QMenu;
class QWidget;

namespace plat {
class Form;
class ImageList;
class TreeNode;
} // namespace plat

namespace netmgr::views {

class TreeViewForm;
class ListViewForm;
class TreePaneLink;
class ListPaneLink;

// Menu items of the main window the panes enable, disable, check or uncheck.
enum class HostMenuItem {
    EditDevice1, // "Device"
    EditDomain1, // "Domain"
    MIBs1,       // "&MIBs"
    View3,       // "Topology View"
    Window1,     // "Window"
    ListView1,   // "List View"
    MinimizeAll1,
    Cascade1,
    TileHorizontally1,
    TileVertically1,
};

class PaneHost {
public:
    // The selection is kept here.
    PaneHost() : selection_(&own_) {}
    // The selection is the main window's.
    explicit PaneHost(SelectionState& selection) : selection_(&selection) {}
    PaneHost(const PaneHost&) = delete;
    PaneHost& operator=(const PaneHost&) = delete;
    virtual ~PaneHost() = default;

    // ---- data and the list pane ----
    // The network to show: the tree pane's LoadDomains and LoadDevices read it once.
    virtual LoadedNetwork ReadNetwork() { return {}; }
    // Creates the list pane (an MDI child of MdiArea, shown).
    virtual ListViewForm* NewListPane();
    // The domain the user works in (the statistics window counts it when the tree has no selection).
    virtual plat::TreeNode* FindCurrentDomainNode() { return selection_->CurrentDomainNode; }

    // ---- windows ----
    virtual QWidget* MainWindow() = 0;
    virtual QMdiArea* MdiArea() = 0;
    virtual plat::ImageList* TreeNodeImages() = 0;  // tree pane
    virtual plat::ImageList* LargeNodeImages() = 0; // list pane, icon style
    virtual plat::ImageList* SmallNodeImages() = 0; // list pane other styles, find dialog
    // A progress text for a panel of the main window's status bar; `startupToo` also shows it in
    // panel 0 of the start-up dialog. The text is set at once; RepaintStatus paints it.
    virtual void ShowStatus(int panel, const std::string& text, bool startupToo) = 0;
    virtual void RepaintStatus() {}
    // Folder of ViewColor.ini (with its trailing separator).
    virtual std::string ResourcePath() = 0;

    // ---- menus ----
    virtual void EnableMenuItem(HostMenuItem item, bool on) = 0;
    virtual void CheckMenuItem(HostMenuItem item, bool on) = 0;
    // The style whose item of the "List View" menu carries the check mark.
    virtual plat::ViewStyle CheckedViewStyle() = 0;
    virtual QMenu* DeviceMenu() = 0;
    virtual QMenu* DomainMenu() = 0;
    virtual void UpdateMenus(CNode* node, bool noItemChosen, CNode* current) = 0;
    virtual void DisableDrawingTools() {}

    // ---- commands of the main window ----
    virtual void RunDeviceModule(CNode* node) = 0;
    virtual void DeleteSelection() = 0;
    // A drop has put its nodes on the clipboard: what an earlier copy command took is gone.
    virtual void ClipboardTaken() {}
    // Opens the map window of CurrentNode (a topology).
    virtual void OpenTopologyView() = 0;
    // The open map window showing that topology, or null.
    virtual plat::Form* FindTopologyWindow(int mapID) = 0;
    // Marks the device's object in a map window.
    virtual void MarkDeviceInTopology(plat::Form* window, int deviceID) = 0;
    // Shows a device with that image on the open map windows (the list pane is refreshed by the tree pane).
    virtual void SetDeviceImage(int deviceID, int imageIndex) = 0;

    // ---- state shared with the main window ----
    SelectionState& Selection() { return *selection_; }
    const SelectionState& Selection() const { return *selection_; }
    void SetCurrentNode(CNode* node) { selection_->CurrentNode = node; }
    void SetCurrentMapID(int mapID) { selection_->CurrentMapID = mapID; }
    void SetActivePane(int pane)
    {
        selection_->ActivePane = pane;
        selection_->SelectionPane = pane;
    }
    void SetSelectionPane(int pane) { selection_->SelectionPane = pane; }
    int TakeNextMapID() { return selection_->NextMapID++; }

    // The panes as the other pane sees them (null while there is none).
    TreePaneLink* TreePane();
    ListPaneLink* ListPane();
    // Creates the list pane with NewListPane and keeps it as the list pane; null when none was made.
    ListPaneLink* OpenListPane();

private:
    SelectionState own_;        // the selection of a host without a main window
    SelectionState* selection_; // own_ or the main window's

public:
    // What a drop or a copy put on the clipboard (copies of the records, so that a deleted node
    // cannot leave the paste a dangling record).
    std::vector<CNode> ClipboardNodes;

    TreeViewForm* TreeView = nullptr; // the one tree pane
    QPointer<ListViewForm> ListView;  // the list pane while it exists
};

} // namespace netmgr::views
