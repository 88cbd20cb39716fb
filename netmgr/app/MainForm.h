#pragma once
// The network manager's MDI main window: menus, tool bar, the tree pane's panel, the drawing tool
// bar's panel, the "Messages" and "Traps" pages and the status bar; the shared state of the panes,
// dialogs and topology windows; start-up (first activation) and the close with its save question.
#include <netmgr/core/data/CNode.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/core/data/NodeTree.h>
#include <netmgr/core/data/ShapeRecord.h>
#include <netmgr/core/data/ViewColors.h>
#include <netmgr/traps/TrapMailService.h>
#include <netmgr/ui/FormHosts.h>
#include <netmgr/ui/Panes.h>
#include <netmgr/ui/SelectionState.h>
#include <netmgr/ui/logic/MenuRules.h>
#include <plat/Color.h>
#include <plat/Form.h>
#include <plat/Menus.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QListWidget;
class QMdiArea;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;

namespace plat {
class ImageList;
class ListView;
class Panel;
class StatusBar;
class TreeNode;
class WindowRegistration;
} // namespace plat

namespace netmgr {

// Title the single-instance check and the window directory use; the caption is "Orvanto 5.1".
inline constexpr const char* ApplicationTitle = "Orvanto5.1";

class TDrawToolForm;
class TFindWaitingForm;

// What the main window is made with: by default everything the program has. A test leaves out the
// trap receiver or the map windows, or puts a stand-in discovery engine in.
struct MainWindowParts {
    // Makes the discovery engine; empty: the real one.
    std::function<std::unique_ptr<TF_Discover>(DiscoveryHost&)> Discover;
    // The trap receiver (UDP port 162) feeding the "Traps" page.
    bool TrapReceiver = true;
    // The topology map windows; without them no map window opens.
    bool MapWindows = true;
};

class TmainForm : public plat::Form,
                  public MapScaleHost,
                  public DrawToolHost,
                  public ManagerFormsHost,
                  public TopologyDialogHost,
                  public SmallDialogHost,
                  public NodeDialogHost,
                  public SaveToDBHost,
                  public MapWindowHost,
                  public DiscoveryHost,
                  public TrapMailView {
    Q_OBJECT
public:
    // Opens the network database given (already opened by the program) and builds the window with
    // its parts: the tree and list panes, and the discovery engine, trap receiver and map windows
    // the parts name.
    explicit TmainForm(plat::db::Database database, MainWindowParts parts = {}, QWidget* owner = nullptr);
    ~TmainForm() override;

    // ---- shared state -------------------------------------------------------------------------
    plat::db::Database NodeDatabase;
    NodeIconRegistry IconList;
    CCompanyInfo CompanyInfo;
    NodeList DeletedNodes; // removed from the tree, not yet from the database
    std::vector<CNode*> ClipboardNodes;
    // The current record and domain, the active pane, the next MapID and the list's sort order,
    // shared with the panes.
    SelectionState& Selection() { return selection_; }
    const SelectionState& Selection() const { return selection_; }
    plat::TreeNode* CurrentTreeNode = nullptr;
    bool SelectionInList = false;
    int NextDeviceID = 1;
    int NextTopologyID = 1;
    bool FirstActivation = true;
    bool FirstRunDiscovery = false;
    bool ExitConfirmed = false;
    bool SaveConfirmed = false;
    bool DeleteConfirmed = false;
    bool DeleteFromAllDomains = true;
    bool TopologyCreated = false;
    // The MIB database (alias "SMIDB"), connected by CheckMibTools when its file is there.
    plat::db::Database Database1;
    TRecordList ShapeRecordList = NewShapeRecordList();
    TRecordList UserObjectRecords = NewSmallRecordList();
    int UserObjectCount = 0;
    std::vector<QWidget*> UserObjectItems;
    // The installation's folders as read at start-up.
    std::string TopologyPath, ResourcePath;
    // Trap mail: the SMTP settings (Mail.ini), the rules and times (TrapMailList.ini), the pending
    // body with its sender and timers; the window shows what it reports.
    std::unique_ptr<TrapMailService> TrapMail;

    // ---- panes and controls -------------------------------------------------------------------
    TTreePane* TreeViewForm = nullptr; // created at the first activation
    TListPane* ListViewForm = nullptr; // exists from the first command that needs it
    TDrawToolForm* DrawToolForm = nullptr;
    TF_Discover* F_Discover = nullptr;
    TTrapReceiver* Trapd = nullptr; // null when the window is made without its trap receiver
    QMdiArea* MdiArea = nullptr;
    plat::Panel* TreeViewPanel = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QListWidget* msgList = nullptr;
    plat::ListView* TrapListView = nullptr;
    plat::StatusBar* StatusBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QMenu* DomainMenu = nullptr;
    QMenu* DeviceMenu = nullptr;
    // The node icons in IconList order: tree, large list and small list images.
    plat::ImageList* TreeNodeImageList = nullptr;
    plat::ImageList* ListViewNodeImageList = nullptr;
    plat::ImageList* SmallListViewNodeImageList = nullptr;
    // A menu item or tool button by its item name ("Copy1", "UpToolButton", "PublicToolBar" ...);
    // a submenu is its menu action. Null for an unknown name.
    QAction* Item(const std::string& name) const override;
    // Every item name, for tests and for the panes' own state.
    std::vector<std::string> ItemNames() const;

    // ---- what the dialogs and the drawing tool bar see of the window (FormHosts.h) ----------------
    plat::db::Database& NetworkDatabase() override { return NodeDatabase; }
    bool InventoryInDatabase() const override { return !treeFromDatabase_; }
    TTreePane* TreePane() const override { return TreeViewForm; }
    int TakeNextMapID() override { return selection_.NextMapID++; }
    CNode* CurrentRecord() const override { return selection_.CurrentNode; }
    SmallDialogHost& Dialogs() override { return *this; }
    void SetCurrentTreeNode(plat::TreeNode* node) override { CurrentTreeNode = node; }
    int CurrentDomainMapID() const override { return selection_.CurrentMapID; }
    int TakeNextDeviceID() override { return NextDeviceID++; }
    int DeviceDialogModeCode() const override { return DeviceDialogMode; }
    const CCompanyInfo& Companies() const override { return CompanyInfo; }
    plat::ImageList* SmallNodeImages() const override { return SmallListViewNodeImageList; }
    plat::db::Database& MibDatabase() override { return Database1; }
    const std::string& MibFolder() const override { return MibFilePath; }
    TF_Discover* Discovery() const override { return F_Discover; }
    QWidget* Window() override { return this; }

    // ---- operations the panes and dialogs call --------------------------------------------------
    // Runs the menu rules (MenuRules.h) for the node and applies what they set.
    void UpdateMenus(CNode* node, bool fromView) override;
    // What the rules see of the window now.
    ui::MenuFacts MenuFactsFor(CNode* node, bool fromView) const;
    void ApplyMenuState(const ui::MenuState& state);
    void SetActivePane(int pane) override
    {
        selection_.ActivePane = pane;
        selection_.SelectionPane = pane;
    }
    void SetSelectionPane(int pane) { selection_.SelectionPane = pane; }
    void SetCurrentNode(CNode* node) override { selection_.CurrentNode = node; }
    plat::TreeNode* FindCurrentDomainNode() const override;
    // First tree node (index order) whose record has the node's DeviceID, MapID and ParentMapID.
    plat::TreeNode* FindTreeNode(const CNode* node) const override;
    // Has the tree pane show the node in the list pane.
    void RefreshNodeItem(plat::TreeNode* node) override;
    // The list pane's row of the device gets the Disconnect image; its objects on the open maps the
    // icon of the image index.
    void SetDeviceImage(int deviceID, int imageIndex) override;
    void ShowDeviceOnMaps(int deviceID, int imageIndex) override;
    bool IsNodeInUse(int deviceID, int mapID) const override;
    void SetNodeInUse(int deviceID, int mapID, bool flag) override;
    int GetImageIndexForOID(const std::string& oid) const override { return IconList.GetImageIndexForOID(oid); }
    int GetImageIndexByName(const std::string& name) const override { return IconList.GetImageIndexByName(name); }
    static std::string GetRoleText(int sysServices) { return netmgr::GetRoleText(sysServices); }
    // The tree's nodes in index order with their levels (empty without tree pane).
    std::vector<TreeEntry> TreeEntries() const override;
    std::vector<CNode*> TreeRecords() const override;
    // Creates the list pane as an MDI child when it does not exist; returns it.
    TListPane* EnsureListPane();
    // Texts go in at the top of the message pane.
    void AddMessage(const std::string& text) override;
    // Status texts: the main window's panels 0 and 1, and the start-up dialog's panel while it is open.
    void SetStatusText(int panel, const std::string& text) override;
    void SetStartupStatus(const std::string& text) override;
    // Opens the map window of CurrentNode (a topology) from its stored row when it has one, or
    // raises the one already open. A stored map that cannot be read shows why and opens nothing.
    void OpenTopologyView();

    // ---- stored maps (TopologyStorage.cpp) ----
    // Every object of the device on every open map shows `text` as its label.
    void SetDeviceLabels(int deviceID, const std::string& text) override;
    // The open map window of that topology, or null.
    TMapWindow* FindTopologyWindow(int mapID) const override;
    // The active MDI child when it is a map window.
    TMapWindow* ActiveMapWindow() const override;

    // ---- starting programs: device modules, MIB viewers, MIB tools, outside and user tools -------
    void RunDeviceModule(const CNode& node) override;
    void ToolButton3Click();

    // ---- domain tree editing (EditCommands.cpp) ----------------------------------------------------
    void ShowDeviceProperties();
    void CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent) override;
    void DeleteSelection();
    void Rename1Click();
    // Puts copies of device `x` into its classful subnet domain below "Ethernet" and its company
    // domain below "CompanyGroup" (scope "Ethernet" skips the first, "Company" the second), making
    // a missing domain. A domain already holding the device gets no second copy, and an address
    // without a subnet gets no subnet domain. `reference` decides only the list pane's refresh.
    void PlaceDeviceInGroups(plat::TreeNode* reference, const CNode& x, const std::string& scope) override;
    // Adds a new child of `parent` holding `record` (taken over by the tree pane).
    plat::TreeNode* AddTreeChild(plat::TreeNode* parent, std::unique_ptr<CNode> record) override;
    // "Save To Database": the question, the save dialog, then "Save Complete" or the error.
    void Save1Click();
    // Step 4 of the save: the open topology windows, last to first, stored inside the save's
    // transaction ("Cannot directory." + folder when the picture folder cannot be made). What was
    // stored goes to FinishStoredMaps once the save is committed.
    std::vector<StoredMap> StoreTopologyWindows() override;
    // After the commit: each map's background picture file (the other kind removed) and its
    // stored form as the one it is compared with.
    void FinishStoredMaps(const std::vector<StoredMap>& maps) override;
    // First tree node (index order) whose record has that MapID.
    plat::TreeNode* FindDomainTreeNode(int mapID) const override;
    // The clipboard: records of the tree, or copies it owns (`copies`).
    void SetClipboard(std::vector<CNode*> records, NodeList copies = {});
    void ClearClipboard() override;
    // True while something waits for the save (pending deletions count even with an empty tree).
    bool HasUnsavedNodes() const;

    // ---- start-up and close -------------------------------------------------------------------
    void FormCreate();
    void FormActivate();
    void Close1Click(); // System > "Exit"
    void ReadTrapMailList();

    // ---- trap mail ----------------------------------------------------------------------------
    // The new-trap callback: one pending mail line per matching rule.
    void OnNewTrap(const CTrapData& record);
    // The end of the trap mail, at the program's end: a send still running is abandoned (a second
    // at most); the lines not sent are on disk already (the trap mail service keeps them as they
    // come, TrapMailService.h). False when lines could be kept nowhere (named on standard error).
    bool EndTrapMail();
    void TrapMailSMTPSetting1Click();
    void TrapMailSetting1Click();
    // The trap menus with "Log Off" checked, the log off (the receiver's commands switch it later).
    void LogOff2Click();

    // ---- panes, views, colours, message pane ----------------------------------------------------
    void SetListStyle(int style); // "Icon" 0, "Small Icon" 1, "List" 2, "Report" 3
    // "Tree View ", "List View", "Messages ", "Traps" of View > "Background Color".
    enum class PaneColorTarget { Tree, List, Messages, Traps };
    plat::TColor PaneColor(PaneColorTarget target) const;
    void Cascade1Click();
    void UpToolButtonClick();

    // ---- System > "Print" ------------------------------------------------------------------------
    // The trap list as printed: the header line, then one line per row (see the .cpp).
    static std::string TrapPrintText(const plat::ListView& traps);

private:
    // ---- shared state -------------------------------------------------------------------------
    std::string StartDirectory;
    std::vector<CNode*> DeleteList;
    int DeviceDialogMode = 0;
    plat::TreeNode* PasteTargetNode = nullptr;
    plat::TreeNode* ParentTreeNode = nullptr;
    std::string TopologyCaption;
    int CopySourceTopologyID = -1;
    std::array<TRecordList, 4> MapClipboardLists{NewSmallRecordList(), NewSmallRecordList(), NewSmallRecordList(),
                                                 NewSmallRecordList()};
    std::vector<QWidget*> UserObjectShapes;
    std::string MibFilePath, BitmapsPath, HelpPath;
    std::string BrowserCommand;

    // ---- panes and controls -------------------------------------------------------------------
    plat::Panel* DrawToolPanel = nullptr;
    QSplitter* Splitter1 = nullptr; // between the MDI area and the bottom pages
    QMenu* trapMenu1 = nullptr;
    QMenu* MessageMenu1 = nullptr;

    // ---- what the dialogs and the drawing tool bar see of the window (FormHosts.h) ----------------
    const std::string& TopologyFolder() const override { return TopologyPath; }
    UserObjectLists UserObjects() override { return {UserObjectRecords, UserObjectCount, UserObjectItems}; }
    TListPane* ListPane() const override { return ListViewForm; }
    int SelectionPaneCode() const override { return selection_.SelectionPane; }
    int NextTopologyNumber() const override { return NextTopologyID; }
    void SetTopologyCreated(bool created) override { TopologyCreated = created; }
    void SetTopologyCaption(const std::string& name) override { TopologyCaption = name; }
    void SetDeleteConfirmed(bool confirmed) override { DeleteConfirmed = confirmed; }
    void KeepInOtherDomains() override { DeleteFromAllDomains = false; }
    void SetFirstRunDiscovery(bool on) override { FirstRunDiscovery = on; }
    void ConfirmExitAndSave() override { ExitConfirmed = SaveConfirmed = true; }
    NodeList& DeletedRecords() override { return DeletedNodes; }
    void ClearMapRecords() override;
    TDrawToolForm* DrawTools() const override { return DrawToolForm; }
    std::vector<plat::Form*> MdiWindows() const override;
    void PopupDeviceMenu(const QPoint& at) override;
    void SetCurrentDomainNode(plat::TreeNode* node) override { selection_.CurrentDomainNode = node; }
    void ForgetTreeNode(plat::TreeNode* node) override;
    const NodeIconRegistry& Icons() const override { return IconList; }
    TRecordList& ShapeRecords() override { return ShapeRecordList; }
    const std::string& NewTopologyName() const override { return TopologyCaption; }
    std::vector<CNode*>& Clipboard() override { return ClipboardNodes; }
    void SetCopySourceTopology(int topologyID) override { CopySourceTopologyID = topologyID; }
    bool DeleteAnswer() const override { return DeleteConfirmed; }
    QListWidget* MessagePane() const override { return msgList; }

    // ---- operations the panes and dialogs call --------------------------------------------------
    int GetActivePane() const { return selection_.ActivePane; }
    void SetCurrentMapID(int mapID) override { selection_.CurrentMapID = mapID; }
    int GetCurrentMapID() const { return selection_.CurrentMapID; }
    plat::TreeNode* FindParentTreeNode(const CNode* node) const;
    bool ListPaneExists() const { return ListViewForm != nullptr; }

    // ---- stored maps (TopologyStorage.cpp) ----
    // The close of a map window with unsaved edits asks "Save to databse"; false when the window
    // must stay open (the save failed).
    bool ConfirmMapClose(TMapWindow& map) override;
    // Closes the map window of a deleted topology without asking.
    void CloseTopologyWindow(int mapID);
    // A device deleted under a topology leaves that topology's open map with its links.
    void RemoveDeviceFromMap(int deviceID, int topologyMapID);
    // The device menu's "Color", "Send To Back" and "Bring To Front" on the active map.
    void Color1Click();
    void StackMapSelection(bool toFront);

    // ---- starting programs: device modules, MIB viewers, MIB tools, outside and user tools -------
    void OrvantoModule1Click();
    // Starts the MIB viewer of a view switch ("/TMIB_IFTable": bin/MIBs/MIB) for CurrentNode.
    void RunMibViewer(const std::string& viewSwitch);
    // The fourteen SNMPv3 switches of the device's agent file, or none when it has no AgentIP.
    std::vector<std::string> BuildSnmpV3Arguments(const std::string& address) const;
    void SnmpConfiguration1Click();
    void MibCompiler1Click(); // both "MIB Compiler" menu items
    void MibCoplierToolButtonClick();
    enum class MibEditorPlace { ToolsMenu, Popup, Button };
    void MibEditorClick(MibEditorPlace place);
    void MIBBrowser1Click(); // both "MIB Browser" items
    void Telnet1Click();     // "&Tools" > "TELNET"
    void Telnet2Click();     // device pop-up "Telnet"
    void WebConfiger1Click();
    void Orvanto51Help1Click();
    void UserToolMenuItemClick(const std::string& section);
    void Test1Click();
    void NewDeviceDialog();
    void RunFirstDiscovery();

    // ---- domain tree editing (EditCommands.cpp) ----------------------------------------------------
    void AddSubDomain();
    void CopySelection(); // domain menus
    void Copy2Click();    // device menus: map copy, then CopyDevices
    void CopyDevices();
    // True when the paste ran to its end; false when a check refused it (nothing added then).
    bool PasteClipboard();
    void DeleteDeviceNode(CNode* record);
    void DeleteDomainNode(CNode* record);
    void DeleteDomainChildren(plat::TreeNode* domain);
    void DeleteDeviceEverywhere(int deviceID);
    // Runs the save dialog; true when everything was committed (an error has been shown otherwise).
    bool SaveToDatabase();
    // The save freed these records: the clipboard and the list pane forget them.
    void ForgetRecords(const std::vector<const CNode*>& freed) override;
    void ManagerInfo1Click();
    void ManagerInfo2Click();
    void ManagerInfoManagement1Click();

    // ---- start-up and close -------------------------------------------------------------------
    void FormClose(plat::CloseAction& action);
    std::string ReadRegistryPath(const std::string& key);
    void ReadRegistryPaths();
    void CheckMibTools();
    void LoadNodeIcons();
    void BuildUserToolMenu();
    void StartTrapReceiver();
    void ReadSmtpSettings();

    // ---- trap mail ----------------------------------------------------------------------------
    void RestoreUnsentTrapMail();
    // The close keeps the lines not sent yet; when the per-user folder cannot take them, the user
    // is asked (their count and where they could not be written) before the window goes. False:
    // the window stays.
    bool KeepTrapMailAtClose();
    // The start-up dialog's work (first discovery, module registry, map rebuild, tree build).
    void RunStartup(TFindWaitingForm& dialog) override;

    // ---- panes, views, colours, message pane ----------------------------------------------------
    void TreeView1Click();
    void MessagesTrapView1Click();
    void ZoomTo(double scale, const std::string& itemName);
    void Customed1Click();
    void BackgroundColor1Click();
    void Grid1Click();
    void TreeViewColor1Click(PaneColorTarget target);
    void ReadPaneColors();
    void WritePaneColors();
    void SetPaneColor(PaneColorTarget target, plat::TColor color);
    void TileHorizontally1Click();
    void TileVertically1Click();
    void MinimizeAll1Click();
    void Clear3Click();
    void LogOn3Click();
    void LogOff3Click();
    void ViewLog3Click();
    void Topology2Click(); // Edit > "New Topology"
    void ClearDBS1Click(); // System > "&Clear Database"

    // ---- System > "Print" ------------------------------------------------------------------------
    void ListView2Click();
    void TreeView2Click();
    void Topology1Click();
    void Messages3Click();
    void TrapMessage1Click();

    // ---- building the window ----------------------------------------------------------------------
    void BuildControls();
    void BuildMenus();
    void BuildToolBar();
    void BuildPopupMenus();
    enum class TrapMenuPlace { MainMenu, Popup };
    // The trap management commands' menu rows, starting at `level`.
    std::vector<plat::MenuEntry> TrapMenu(int level, TrapMenuPlace place);
    void BuildPages();
    // The MIB views' menu rows of "&MIBs", starting at `level`.
    std::vector<plat::MenuEntry> MibViewerMenu(int level);
    // A start that failed where no message box is due: one message-pane line with the program and
    // the reason (never the arguments, which may hold communities).
    void ReportStartFailure(const std::string& program, const std::string& reason);
    // The device's address as dotted text, or empty after a message-pane line when it is no address.
    std::string CheckedAddress(const CNode& node, const std::string& command);
    // The browser command with one argument; " IE Browser Error" when it cannot start.
    void StartBrowser(const std::string& target);
    QMenu* ToolsMenu = nullptr;
    // An unknown item name is a programming error: std::logic_error.
    void Enable(const char* name, bool on);
    void Show(const char* name, bool on);
    QAction* KnownItem(const std::string& name) const;
    void SetCheckedStyle(int style);
    void CloseCompanionWindows();
    bool ActiveTopologyWindow() const;
    bool FillNewListPane();

    // The panes and the trap receiver on this window as their host (MainWindowPanes.cpp,
    // MainWindowTraps.cpp).
    TTreePane* NewTreePane();
    TListPane* NewListPane();
    std::unique_ptr<TTrapReceiver> NewTrapReceiver();

    MainWindowParts parts_;
    SelectionState selection_{.ActivePane = TreePaneCode, .SelectionPane = TreePaneCode};
    std::map<std::string, QAction*> items_;
    std::unique_ptr<plat::WindowRegistration> registration_;
    std::unique_ptr<TF_Discover> discover_;
    std::unique_ptr<TTrapReceiver> trapReceiver_;
    TFindWaitingForm* startupDialog_ = nullptr;
    NodeList clipboardCopies_;            // records the list pane's copy made
    CNode* Release(plat::TreeNode* node); // the node's record to DeletedNodes; the node goes
    // The branch (level-2 domain MapID) of a tree node; -1 above level 2.
    int BranchOf(plat::TreeNode* node) const;
    plat::TColor treeColor_ = plat::clWindow;
    plat::TColor messagesColor_ = plat::clWindow;
    plat::TColor trapsColor_ = plat::clWindow;
    std::optional<plat::TColor> listColor_; // unknown until read or chosen
    bool activating_ = false;
    // The tree has been built from the network database (the start-up's last step); a Clear
    // Database unsets it until the start-up builds the tree again.
    bool treeFromDatabase_ = false;
};

// The main window of the run (set by its constructor, cleared by its destructor).
extern TmainForm* mainForm;

} // namespace netmgr
