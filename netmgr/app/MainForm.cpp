/*
 * Builds and runs the main window: its menus, tool bars, panes, start-up, closing, view commands
 * and printing. Construction makes the controls and engines; the first activation then adds the
 * tree pane, settles a first run and loads the tree from the database behind a modal start-up
 * dialog. From then on commands work on three shared things: the tree's records, the selection and
 * the map of menu items by name. Menu changes pass through one function that gathers facts and one
 * that applies the result. Closing asks for unsaved work, keeps pending trap mail and closes
 * companion programs.
 */
#include "MainForm.h"

#include "Defaults.h"
#include "ManagerForms.h"
#include "NodeDialogs.h"
#include "TopologyDialogs.h"

#include <netmgr/discovery/DiscoverEngine.h>
#include <netmgr/traps/TrapHost.h>
#include <netmgr/traps/TrapMailForms.h>
#include <netmgr/ui/DrawToolForm.h>
#include <netmgr/ui/MapScaleForm.h>
#include <netmgr/ui/SmallDialogs.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Memory.h>
#include <plat/Paths.h>
#include <plat/Pictures.h>
#include <plat/Printer.h>
#include <plat/Process.h>
#include <plat/QtText.h>
#include <plat/Registry.h>
#include <plat/Rtl.h>
#include <plat/Session.h>
#include <plat/Settings.h>
#include <plat/TreeView.h>
#include <plat/WindowDirectory.h>
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>

#include <unistd.h>

namespace netmgr {

// Set by the constructor and cleared by the destructor, so it is null whenever no main window
// exists.
TmainForm* mainForm = nullptr;

namespace {

// Companion programs whose windows are closed with the network manager.
const char* const kCompanionTitles[] = {"Vespane", "Vadra", "TFTP", "Bootp", "SnmpV3", "SnmpV3CFG"};

// Longest a silent companion may hold up the close.
constexpr int kCompanionCloseTimeoutMs = 1000;

// Heap taken by one node of the domain tree: its record and its tree item.
constexpr std::size_t kTreeNodeHeapBytes = 1024;

// The table name goes into the statement text as it stands, so pass only fixed names, as the
// callers here do.
std::int64_t RowCount(plat::db::Database& db, const char* table)
{
    plat::db::Query q(db);
    q.setSql(fmt::format("select count(*) as N from {}", table));
    q.open();
    return q.fieldByName("N").asLargeInt();
}

} // namespace

// ---- construction ------------------------------------------------------------------------------------

TmainForm::TmainForm(plat::db::Database database, MainWindowParts parts, QWidget* owner)
    : plat::Form(owner), NodeDatabase(std::move(database)), parts_(std::move(parts))
{
    // Set before the controls are built, so code that runs during construction can already reach
    // the window.
    mainForm = this;
    setObjectName("mainForm");
    setCaption("Orvanto 5.1");
    setPosition(plat::poScreenCenter);
    resize(1024, 720);
    BuildControls();
    // The company table and the discovery engine live as long as the window.
    CompanyInfo = CCompanyInfo(InFolder(plat::readSetting(ResourcePathKey, PathValue), kCompanyTableFileName));
    // The caller may supply its own engine; otherwise the standard one is made. discover_ owns it
    // and F_Discover is only a short way to it. The menus are built earlier, but their handlers
    // read F_Discover when clicked, so that order does no harm.
    discover_ = parts_.Discover ? parts_.Discover(*this) : std::make_unique<discovery::TF_DiscoverEngine>(*this);
    F_Discover = discover_.get();
    StartTrapReceiver();
    // The handlers are in place before doCreate. FormCreate relies on what was built above: the
    // menu items, the trap mail service and the trap receiver pointer.
    OnCreate = [this](QObject*) { FormCreate(); };
    OnActivate = [this](QObject*) { FormActivate(); };
    OnClose = [this](QObject*, plat::CloseAction& action) { FormClose(action); };
    doCreate();
}

TmainForm::~TmainForm()
{
    // The handlers are dropped first, so that no activation or close event runs them on a window
    // that is being taken apart.
    OnActivate = nullptr;
    OnClose = nullptr;
    // The trap session, its socket watch and the trap log close with the window.
    Trapd = nullptr;
    // Trapd was cleared just before, so nothing can reach the receiver through it while it is
    // being destroyed.
    trapReceiver_.reset();
    if (ListViewForm) {
        // The pane's destroyed signal is connected to a handler that writes to this window. It is
        // disconnected because the pane is deleted here and the pointer cleared by hand.
        disconnect(ListViewForm, nullptr, this, nullptr);
        delete ListViewForm;
        ListViewForm = nullptr;
    }
    delete DrawToolForm;
    UserObjectItems.clear(); // the tool bar's pictures went with it
    delete TreeViewForm;
    if (mainForm == this)
        mainForm = nullptr;
}

// Looks a menu item or button up by name and returns null for an unknown one. Use KnownItem where
// a missing name is a programming error.
QAction* TmainForm::Item(const std::string& name) const
{
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

std::vector<std::string> TmainForm::ItemNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, action] : items_)
        names.push_back(name);
    return names;
}

// Throws for an unknown name, so a misspelt item shows up at once and is not silently left in the
// wrong state.
QAction* TmainForm::KnownItem(const std::string& name) const
{
    QAction* a = Item(name);
    if (!a)
        throw std::logic_error("main window: no menu item or button " + name);
    return a;
}

void TmainForm::Enable(const char* name, bool on)
{
    KnownItem(name)->setEnabled(on);
}

void TmainForm::Show(const char* name, bool on)
{
    KnownItem(name)->setVisible(on);
}

void TmainForm::BuildControls()
{
    TreeNodeImageList = new plat::ImageList(16, 16, this);
    ListViewNodeImageList = new plat::ImageList(32, 32, this);
    SmallListViewNodeImageList = new plat::ImageList(16, 16, this);

    // The menus come first: further down the MDI area is tied to the "Window1" item, and looking
    // that up with at() throws if it has not been built.
    BuildMenus();
    BuildToolBar();
    BuildPopupMenus();

    auto* central = client();
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The panel stays empty for now; the first activation puts the drawing tools into its layout.
    DrawToolPanel = new plat::Panel(central);
    DrawToolPanel->setObjectName("DrawToolPanel");
    DrawToolPanel->setFixedHeight(62);
    new QHBoxLayout(DrawToolPanel);
    DrawToolPanel->layout()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(DrawToolPanel);

    auto* across = new QSplitter(Qt::Horizontal, central);
    across->setObjectName("Splitter2");
    TreeViewPanel = new plat::Panel(across);
    TreeViewPanel->setObjectName("TreeViewPanel");
    new QVBoxLayout(TreeViewPanel);
    TreeViewPanel->layout()->setContentsMargins(0, 0, 0, 0);
    TreeViewPanel->setMinimumWidth(180);
    Splitter1 = new QSplitter(Qt::Vertical, across);
    Splitter1->setObjectName("Splitter1");
    MdiArea = new QMdiArea(Splitter1);
    MdiArea->setObjectName("MdiArea");
    // The open MDI windows follow the Window menu's commands ("&1 caption", the active one checked).
    plat::attachWindowMenu(items_.at("Window1")->menu(), MdiArea,
                           {.ownCommands = true, .activate = [](QMdiSubWindow* sub) {
                                if (auto* form = qobject_cast<plat::Form*>(sub->widget()))
                                    form->showForm();
                            }});
    // The pages go into Splitter1 after the MDI area and so lie below it. The stretch factors that
    // follow count on this order: 3 for index 0, the area, and 1 for index 1, the pages.
    BuildPages();
    across->setStretchFactor(0, 0);
    across->setStretchFactor(1, 1);
    // Starting widths of the tree panel and the right side; 230 and 790 make 1020 of the window's
    // 1024 pixels.
    across->setSizes({230, 790});
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    outer->addWidget(across, 1);

    StatusBar1 = new plat::StatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    // These two panels are the 0 and 1 that SetStatusText takes.
    StatusBar1->addPanel(250);
    StatusBar1->addPanel(50);
    setStatusBar(StatusBar1);

    // The trap mail's two timers run from here on.
    TrapMail = std::make_unique<TrapMailService>(*this);
}

void TmainForm::BuildPages()
{
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    msgList = new QListWidget;
    msgList->setObjectName("msgList");
    // A message reads whole: one longer than the pane is wide goes on in lines below, never past
    // its right edge (a message naming a file is mostly its path).
    msgList->setWordWrap(true);
    msgList->setResizeMode(QListView::Adjust);
    msgList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    msgList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(msgList, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { MessageMenu1->popup(msgList->mapToGlobal(p)); });
    PageControl1->addTab(msgList, "Messages");
    TrapListView = new plat::ListView;
    TrapListView->setObjectName("TrapListView");
    LayOutTrapList(*TrapListView);
    TrapListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TrapListView, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { trapMenu1->popup(TrapListView->mapToGlobal(p)); });
    PageControl1->addTab(TrapListView, "Traps");
}

namespace {

// The trap management commands, once for System > "Trap Management" and once for the trap list's
// pop-up menu: the item names differ between the two places, and two captions too.
struct TrapMenuRow {
    int level; // 0 in the menu, 1 in the submenu opened by the row before
    const char* mainName;
    const char* popupName;
    const char* caption;
    const char* popupCaption; // null: the same caption
    bool submenu = false;
    bool checkable = false;
    void (TmainForm::*onClick)() = nullptr;
};
const TrapMenuRow kTrapMenuRows[] = {
    {0, "TrapEditor2", "TrapEditor1", "Trap Editor", nullptr},
    {0, "Clear2", "Clear1", "Clear", nullptr},
    {0, "SortBy2", "Sortby1", "Sort By", "Sort by", true},
    {1, "Time2", "Time1", "Time", nullptr},
    {1, "ReceiveFrom2", "ReceiveFrom1", "Receive From", nullptr},
    {1, "Messages2", "Messages1", "Trap Messages", nullptr},
    {0, "TrapViewProperties2", "TrapViewProperties1", "Trap Type Properties", nullptr},
    {0, "TrapViewFilters2", "TrapViewFilters1", "Trap View Filter Setting", nullptr},
    {0, "Log2", "Log1", "Log", nullptr, true},
    {1, "LogOn2", "LogOn1", "Log On", nullptr, false, true},
    {1, "LogOff2", "LogOff1", "Log Off", nullptr, false, true},
    {1, "ViewLog2", "Viewlog1", "View Log", "View log"},
    {0, "TrapMailSMTPSetting1", "TrapMailSMTPSetting2", "Trap Mail SMTP Setting", nullptr},
    {0, "TrapMailSetting1", "TrapMailSetting2", "Trap Mail Setting", nullptr},
};
} // namespace

// Turns the shared table into menu rows for one of its two places. The level given is added to
// each row's own: in the main menu, called with 2, "Clear2" lies at level 2 and "Time2" at 3; in
// the pop-up menu, called with 0, "Clear1" lies at 0 and "Time1" at 1.
std::vector<plat::MenuEntry> TmainForm::TrapMenu(int level, TrapMenuPlace place)
{
    const bool popup = place == TrapMenuPlace::Popup;
    std::vector<plat::MenuEntry> rows;
    for (const TrapMenuRow& row : kTrapMenuRows) {
        plat::MenuEntry& e = rows.emplace_back();
        e.level = level + row.level;
        e.name = popup ? row.popupName : row.mainName;
        // The other caption applies only in the pop-up menu and only where the row has one.
        e.caption = popup && row.popupCaption ? row.popupCaption : row.caption;
        e.flags = (row.submenu ? plat::menu::kSubmenu : 0) | (row.checkable ? plat::menu::kCheckable : 0);
        if (row.onClick)
            e.onClick = [this, f = row.onClick] { (this->*f)(); };
    }
    return rows;
}

// Builds the main menu from one flat list of rows. A row's number is its depth, so rows after a
// submenu row with a number one higher belong to it, and moving a row can move it to another
// submenu. The list is put together in parts because the trap and MIB viewer rows come from
// functions of their own.
void TmainForm::BuildMenus()
{
    using namespace plat::menu;
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    std::vector<plat::MenuEntry> rows = {
        {0, "File1", "System", {}, kSubmenu},
        {1, "Discover", "&Discover", [this] { F_Discover->ShowDiscoverDialog(); }},
        {1, "View1", "All Basic Information"},
        {1, nullptr, "-"},
        {1, "Repolling1", "Repolling Configuration",
         [this] {
             // The top domains are collected before the dialog opens; the direct repolling
             // commands of the tool bar and the pop-up menus keep the same order.
             F_Discover->CollectTopDomains();
             F_Discover->ShowRepollingDialog();
         }},
        {1, "CommConfig1", "Community String Configure", [this] { F_Discover->ShowCommunityDialog(); }},
        {1, nullptr, "-"},
        {1, "Save1", "&Save To Database", [this] { Save1Click(); }},
        {1, "ClearDBS1", "&Clear Database", [this] { ClearDBS1Click(); }},
        {1, nullptr, "-"},
        {1, "TrapManagement1", "Trap Management", {}, kSubmenu},
    };
    std::ranges::move(TrapMenu(2, TrapMenuPlace::MainMenu), std::back_inserter(rows));
    rows.insert(
        rows.end(),
        {
            {1, "ManagerInfoManagement1", "ManagerInfoManagement", [this] { ManagerInfoManagement1Click(); }, kHidden},
            {1, nullptr, "-"},
            {1, "Print1", "Print", {}, kSubmenu},
            {2, "ListView2", "List  View", [this] { ListView2Click(); }},
            {2, "TreeView2", "Tree View", [this] { TreeView2Click(); }},
            {2, "Topology1", "Topology", [this] { Topology1Click(); }},
            {2, "Messages3", "Messages", [this] { Messages3Click(); }},
            {2, "TrapMessage1", "Trap Message", [this] { TrapMessage1Click(); }},
            {1, nullptr, "-"},
            {1, "Close1", "Exit", [this] { Close1Click(); }},

            {0, "View2", "View", {}, kSubmenu},
            {1, "View3", "Topology View", {}, kSubmenu},
            {2, "N501", "50%", [this] { ZoomTo(0.5, "N501"); }, kCheckable},
            {2, "N751", "75%", [this] { ZoomTo(0.75, "N751"); }, kCheckable},
            {2, "N1001", "100%", [this] { ZoomTo(1.0, "N1001"); }, kChecked},
            {2, "N1251", "125 %", [this] { ZoomTo(1.25, "N1251"); }, kCheckable},
            {2, "N1501", "150%", [this] { ZoomTo(1.5, "N1501"); }, kCheckable},
            {2, "Customed1", "Custom", [this] { Customed1Click(); }, kCheckable},
            {2, nullptr, "-"},
            {2, "BackgroundColor1", "Background Color", [this] { BackgroundColor1Click(); }},
            {2, "Grid1", "Grid", [this] { Grid1Click(); }, kCheckable},
            {1, "TreeView1", "Tree View", [this] { TreeView1Click(); }, kChecked},
            {1, "ListView1", "List View", {}, kSubmenu},
            {2, "Icon1", "Icon", [this] { SetListStyle(plat::vsIcon); }, kCheckable},
            {2, "SmallIcon1", "Small Icon", [this] { SetListStyle(plat::vsSmallIcon); }, kCheckable},
            {2, "List1", "List", [this] { SetListStyle(plat::vsList); }, kCheckable},
            {2, "Report1", "Report", [this] { SetListStyle(plat::vsReport); }, kCheckable},
            {1, "MessagesTrapView1", "Messages/Traps View", [this] { MessagesTrapView1Click(); }, kChecked},
            {1, "BackgroundColor2", "Background Color", {}, kSubmenu},
            {2, "TreeViewColor1", "Tree View ", [this] { TreeViewColor1Click(PaneColorTarget::Tree); }},
            {2, "ListViewColor1", "List View", [this] { TreeViewColor1Click(PaneColorTarget::List); }},
            {2, "MessagesColor1", "Messages ", [this] { TreeViewColor1Click(PaneColorTarget::Messages); }},
            {2, "TrapsColor1", "Traps", [this] { TreeViewColor1Click(PaneColorTarget::Traps); }},

            {0, "Edit1", "&Edit", {}, kSubmenu},
            {1, "EditDevice1", "Device", {}, kSubmenu},
            {2, "Modify1", "Properties", [this] { ShowDeviceProperties(); }},
            {2, "Copy3", "Copy", [this] { Copy2Click(); }},
            {2, "Delete3", "Delete", [this] { DeleteSelection(); }},
            {1, "EditDomain1", "Domain", {}, kSubmenu},
            {2, "AddSubDomain2", "New SubDomain", [this] { AddSubDomain(); }},
            {2, "AddDevice2", "New Device", [this] { NewDeviceDialog(); }},
            {2, "Copy4", "Copy", [this] { CopySelection(); }},
            {2, "Paste2", "Paste", [this] { PasteClipboard(); }},
            {2, "Delete4", "Delete", [this] { DeleteSelection(); }},
            {2, "Rename2", "Rename", [this] { Rename1Click(); }},
            {1, "Topology2", "New Topology", [this] { Topology2Click(); }},
            {1, "F1", "Find Object"},

            {0, "MIBs1", "&MIBs", {}, kSubmenu},
            {1, "SnmpConfiguration1", "Device SNMP Configuration", [this] { SnmpConfiguration1Click(); }},
            {1, nullptr, "-"},
        });
    std::ranges::move(MibViewerMenu(1), std::back_inserter(rows));
    rows.insert(rows.end(),
                {
                    {0, "Tools1", "&Tools", {}, kSubmenu},
                    {1, "MIBTool1", "MIB Tools", {}, kSubmenu},
                    {2, "MIBBrowser2", "MIB Browser", [this] { MIBBrowser1Click(); }},
                    {2, "RizOvaziler1", "MIB Compiler", [this] { MibCompiler1Click(); }},
                    {2, "MIBEditor1", "MIB Editor", [this] { MibEditorClick(MibEditorPlace::ToolsMenu); }, kHidden},
                    {1, "Vadra1", "Vadra"},
                    {1, "TFTP1", "TFTP Server"},
                    {1, "BootTp1", "BOOTP"},
                    {1, "PING1", "PING", [this] { F_Discover->ShowPingTool(); }},
                    {1, "Telnet1", "TELNET", [this] { Telnet1Click(); }},
                    {1, "NewAppSpliter", "-"},
                    {1, "TestMenu1", "Test Menu", [this] { Test1Click(); }, kHidden},

                    {0, "A2", "Account", {}, kSubmenu},
                    {1, "B1", "Client Update"},
                    {1, "C1", "Client Record Query"},
                    {1, "D1", "Client Online Query"},
                    {1, "E1", "Client Abnormal Situation"},
                    {1, "F2", "Device Utilization"},
                    {1, "G1", "Device Group"},
                    {1, nullptr, "-"},
                    {1, "DetectDevicesPorts1", "Pay Rate Configuration"},

                    {0, "Window1", "Window", {}, kSubmenu},
                    {1, "Cascade1", "&Cascade", [this] { Cascade1Click(); }},
                    {1, "TileHorizontally1", "Tile &Horizontally", [this] { TileHorizontally1Click(); }},
                    {1, "TileVertically1", "Tile &Vertically", [this] { TileVertically1Click(); }},
                    {1, "MinimizeAll1", "&Minimize All", [this] { MinimizeAll1Click(); }},

                    {0, "Help1", "&Help", {}, kSubmenu},
                    {1, "Orvanto51Help1", "Orvanto 5.1 Help", [this] { Orvanto51Help1Click(); }},
                    {1, nullptr, "-"},
                    {1, "a1", "About ",
                     [] {
                         TVersionInformationForm about;
                         about.showModal();
                     }},
                });
    // Fills items_ with each named action, which the rest of the window relies on. The check marks
    // are left to the handlers: a click does not flip them, so a handler sees the state before the
    // click and has to set the new one itself.
    plat::buildMenu(bar, rows, &items_, plat::MenuChecks::ByHandler);
    ToolsMenu = items_.at("Tools1")->menu();
}

// Builds the tool bar from a local table and enters each button in items_ beside the menu items,
// so Enable, Show and the menu state treat both alike.
void TmainForm::BuildToolBar()
{
    ToolBar2 = addToolBar("ToolBar2");
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setIconSize(QSize(20, 20));
    ToolBar2->setMovable(false);
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    struct Button {
        const char* name;
        const char* hint;
        int image;
        std::function<void()> onClick;
    };
    const Button buttons[] = {
        {"ToolButton3", "Orvanto  Home  Page", 8, [this] { ToolButton3Click(); }},
        {"UpToolButton", "UP", 9, [this] { UpToolButtonClick(); }},
        {"SaveToolButton", "Save To Database", 11, [this] { Save1Click(); }},
        {"ToolButtonRepolling", "Repolling Domain", 0,
         [this] {
             F_Discover->CollectTopDomains();
             F_Discover->RepollDomain();
         }},
        {"ToolButtonAddDomain", "New SubDomain", 1, [this] { AddSubDomain(); }},
        {"ToolButtonAddDevice", "Add Device", 2,
         [this] {
             // The tool button's dialog does not wait and frees itself when it closes.
             DeviceDialogMode = 2;
             auto* dialog = new TNewDeviceForm(*this);
             dialog->FreeOnClose = true;
             dialog->showForm();
         }},
        {"ToolButtonRizOvaziler", "MIB Compiler", 7, [this] { MibCoplierToolButtonClick(); }},
        {"DiscoverToolButton", "Discover", 10, [this] { F_Discover->ShowDiscoverDialog(); }},
        {"FinToolButton", "Find Object", 6, [] {}},
        {"TopoToolButton", "Add Topology", 4, [this] { Topology2Click(); }},
        {"ToolButtonMibEditor", "", 8, [this] { MibEditorClick(MibEditorPlace::Button); }},
    };
    // Two rows: the second starts after "New SubDomain". Buttons show their picture only; the hint
    // is the tool tip.
    QToolBar* row = ToolBar2;
    for (const auto& b : buttons) {
        QAction* a = row->addAction(plat::listPicture("ToolBar2", b.image, b.hint), plat::toQ(b.hint));
        a->setObjectName(b.name);
        a->setToolTip(plat::toQ(b.hint));
        // The handler is copied into the connection, because the table it comes from ends with
        // this function.
        connect(a, &QAction::triggered, this, [f = b.onClick] { f(); });
        if (QWidget* button = row->widgetForAction(a))
            button->setFixedSize(28, 26);
        items_[b.name] = a;
        // Compared as a string, since comparing the two character pointers would not compare the
        // text.
        if (std::string(b.name) == "ToolButtonAddDomain") {
            addToolBarBreak();
            row = addToolBar("ToolBar2Row2");
            row->setObjectName("ToolBar2Row2");
            row->setIconSize(ToolBar2->iconSize());
            row->setToolButtonStyle(Qt::ToolButtonIconOnly);
            row->setMovable(false);
        }
    }
    items_["ToolButtonMibEditor"]->setVisible(false);
}

void TmainForm::BuildPopupMenus()
{
    using namespace plat::menu;
    // Makes one pop-up menu and stores it in the member passed by reference. Its items go into the
    // same map as those of the main menu, which is why equal commands carry different names, such
    // as "Copy1" here and "Copy4" there.
    auto popup = [this](QMenu*& menu, const char* name, const std::vector<plat::MenuEntry>& rows) {
        menu = new QMenu(this);
        menu->setObjectName(name);
        plat::buildMenu(menu, rows, &items_, plat::MenuChecks::ByHandler);
    };
    popup(DomainMenu, "DomainMenu",
          {
              {0, "BasicInfomation1", "Basic Information"},
              {0, "ManagerInfo1", "ManagerInfo", [this] { ManagerInfo1Click(); }, kHidden},
              {0, "TopologyView1", "Topology View",
               [this] {
                   // Only the topology the new-topology dialog has just made.
                   if (TopologyCreated)
                       OpenTopologyView();
               }},
              {0, nullptr, "-"},
              {0, "AddDevice1", "New Device", [this] { NewDeviceDialog(); }},
              {0, "AddSubDomain1", "New SubDomain", [this] { AddSubDomain(); }},
              {0, "AddTopology1", "New Topology", [this] { Topology2Click(); }},
              {0, nullptr, "-"},
              {0, "Copy1", "Copy", [this] { CopySelection(); }},
              {0, "Paste1", "Paste", [this] { PasteClipboard(); }},
              {0, "Delete1", "Delete", [this] { DeleteSelection(); }},
              {0, "Rename1", "Rename", [this] { Rename1Click(); }},
              {0, nullptr, "-"},
              {0, "MapNode1", "Repolling",
               [this] {
                   F_Discover->CollectTopDomains();
                   F_Discover->RepollDomain();
               }},
              {0, "ListView3", "List View", {}, kSubmenu},
              {1, "Icon2", "Icon", [this] { SetListStyle(plat::vsIcon); }, kCheckable},
              {1, "SmallIcon2", "Small Icon", [this] { SetListStyle(plat::vsSmallIcon); }, kCheckable},
              {1, "List2", "List", [this] { SetListStyle(plat::vsList); }, kCheckable},
              {1, "Report2", "Report", [this] { SetListStyle(plat::vsReport); }, kCheckable},
          });
    // Can be done only now: it marks the style both in the main menu and in the domain menu just
    // built.
    SetCheckedStyle(plat::vsIcon);

    popup(DeviceMenu, "DeviceMenu",
          {
              {0, "BasicInformation1", "Basic Information",
               [this] {
                   auto* info = new TDeviceBasicInformationForm(*this, nullptr);
                   info->showForm();
               }},
              {0, "ManagerInfo2", "ManagerInfo", [this] { ManagerInfo2Click(); }, kHidden},
              {0, nullptr, "-"},
              {0, "AddModify1", "Properties", [this] { ShowDeviceProperties(); }},
              {0, "Copy2", "Copy", [this] { Copy2Click(); }},
              {0, "Delete2", "Delete", [this] { DeleteSelection(); }},
              {0, nullptr, "-"},
              {0, "NodeInfo1", "Repolling",
               [this] {
                   if (plat::messageBox("Repolling Now", {}, plat::MsgIcon::Question, plat::MsgButtons::YesNo) !=
                       plat::mrYes)
                       return;
                   F_Discover->CollectTopDomains();
                   if (!selection_.CurrentNode)
                       return;
                   // Parent and device numbers are noted before polling, and the node is then
                   // searched by these numbers. The search thus does not rely on the record still
                   // being the same one afterwards. Both numbers are needed because a device may
                   // appear in several domains.
                   const int parent = selection_.CurrentNode->GetParentMapID();
                   const int device = selection_.CurrentNode->GetDeviceID();
                   F_Discover->PollDevice(*selection_.CurrentNode);
                   plat::TreeView* tree = TreeViewForm ? TreeViewForm->Tree() : nullptr;
                   for (int i = 0; tree && i < tree->items().count(); ++i) {
                       plat::TreeNode* node = tree->items().item(i);
                       CNode* record = RecordOf(node);
                       if (record && record->GetParentMapID() == parent && record->GetDeviceID() == device) {
                           // The first match is shown again and selected; the search ends there.
                           RefreshNodeItem(node);
                           tree->setSelected(node);
                           break;
                       }
                   }
               }},
              {0, "MIBsTool1", "MIB Tools", {}, kSubmenu},
              {1, "MIBBrowser1", "MIB Browser", [this] { MIBBrowser1Click(); }},
              {1, "MIBCompiler1", "MIB Compiler", [this] { MibCompiler1Click(); }},
              {1, "MIBEditor2", "MIB Editor", [this] { MibEditorClick(MibEditorPlace::Popup); }, kHidden},
              {0, "Excute1", "Execute", {}, kSubmenu},
              {1, "WebConfigure1", "Web Configure", [this] { WebConfiger1Click(); }},
              {1, "OrvantoModule1", "Orvanto Module", [this] { OrvantoModule1Click(); }},
              {1, "Telnet2", "Telnet", [this] { Telnet2Click(); }},
              {0, nullptr, "-"},
              {0, "Color1", "Color", [this] { Color1Click(); }},
              {0, "SendToBack1", "Send To Back", [this] { StackMapSelection(false); }},
              {0, "BringToFront1", "Bring To Front", [this] { StackMapSelection(true); }},
          });

    popup(trapMenu1, "trapMenu1", TrapMenu(0, TrapMenuPlace::Popup));

    popup(MessageMenu1, "MessageMenu1",
          {
              {0, "Clear3", "Clear", [this] { Clear3Click(); }},
              {0, "Log3", "Log", {}, kSubmenu},
              {1, "LogOn3", "Log On", [this] { LogOn3Click(); }, kCheckable},
              {1, "LogOff3", "Log Off", [this] { LogOff3Click(); }, kChecked},
              {1, "ViewLog3", "View Log", [this] { ViewLog3Click(); }},
          });
}

// ---- creation, first activation -----------------------------------------------------------------------

void TmainForm::FormCreate()
{
    char buffer[4096];
    // getcwd gives null when the path does not fit the buffer or cannot be read; the directory is
    // then kept as empty text.
    StartDirectory = getcwd(buffer, sizeof buffer) ? buffer : "";
    FirstActivation = true;
    UserObjectCount = 0;
    // With no MDI window open there is nothing to arrange.
    Enable("Window1", false);
    // The service was made in BuildControls and its timers already run, so its lists and switches
    // are set to a known start here: no mail goes out until the settings turn it on.
    TrapMail->TrapMailAlarmList.clear();
    TrapMail->TrapMailScheduleList.clear();
    TrapMail->ScheduleMailOn = false;
    TrapMail->IntervalMailOn = false;
    ReadRegistryPaths();
    // Logging starts switched off. Going through the command's handler keeps the marks in both
    // menus and the receiver in step.
    LogOff2Click();
}

std::string TmainForm::ReadRegistryPath(const std::string& key)
{
    // Reading never creates the key: a missing key reads as empty text.
    return plat::readSetting(key, PathValue);
}

// Reads the installation's folders into the window. The first activation needs ResourcePath and
// BitmapsPath for colours, mail settings and pictures, so this has to run before it.
void TmainForm::ReadRegistryPaths()
{
    MibFilePath = ReadRegistryPath(kMibFileKey);
    BitmapsPath = ReadRegistryPath(kBitmapsKey);
    TopologyPath = ReadRegistryPath(kTopologyPathKey);
    std::string browser = ReadRegistryPath(kBrowserAppPathKey);
    if (!browser.empty()) {
        // Only the text before the first semicolon counts: "C:\Browser;C:\Other" gives
        // "C:\Browser\IEXPLORE.EXE" and a blank. Without a semicolon find returns npos and substr
        // takes the whole value.
        BrowserCommand = browser.substr(0, browser.find(';')) + "\\IEXPLORE.EXE ";
    } else {
        BrowserCommand.clear();
        plat::ShowMessage("No IE Browser");
    }
    ResourcePath = ReadRegistryPath(ResourcePathKey);
    HelpPath = ReadRegistryPath(kHelpPathKey);
}

// The receiver is made only when the window's parts ask for it. Without one Trapd is null, so code
// that uses it has to test it, as LogOff2Click does.
void TmainForm::StartTrapReceiver()
{
    if (parts_.TrapReceiver)
        trapReceiver_ = NewTrapReceiver();
    Trapd = trapReceiver_.get();
}

void TmainForm::ReadSmtpSettings()
{
    if (!TrapMail->ReadSmtpSettings(ResourcePath))
        plat::ShowMessage("Read SMTP Setting error or not found Mail.ini");
}

void TmainForm::ReadTrapMailList()
{
    ReadTrapMailListOrSay(*TrapMail, ResourcePath);
}

// Settles the trap mail when the program ends and reports on standard error, since no window may
// be there to show it. The result is false only when lines are lost; an unanswered server or a
// leftover file is reported but still counts as success.
bool TmainForm::EndTrapMail()
{
    // A send still running is not waited for (a second at most): its lines are on disk already.
    const bool unanswered = TrapMail->AbandonSend(std::chrono::seconds(1));
    // The service keeps every pending line as it comes; only lines it could keep nowhere are said.
    const TrapMailKept kept = TrapMail->KeepUnsent();
    // The parts of the report are joined with "; ", and only between parts, so each one may be
    // missing.
    std::string report;
    if (unanswered)
        report = "the server had not answered the end of the trap mail it was sent when the program ended: its "
                 "lines stay pending, and the mail may arrive again";
    if (kept.Lost()) {
        std::string reasons;
        for (const std::string& failure : kept.Failures)
            reasons += (reasons.empty() ? "" : "; ") + failure;
        report += (report.empty() ? "" : "; ") + fmt::format("{} of trap mail not sent yet are lost: {}",
                                                             trapmail::counted(kept.Lines, "line", "lines"), reasons);
    }
    for (const std::string& stuck : kept.Stuck)
        report += (report.empty() ? "" : "; ") + stuck;
    if (!report.empty())
        std::fprintf(stderr, "orvanto51: %s\n", report.c_str());
    return !kept.Lost();
}

// Returns whether the close may go on. It asks only when lines could not be written, and then only
// a Yes lets the window go.
bool TmainForm::KeepTrapMailAtClose()
{
    const TrapMailKept kept = TrapMail->KeepUnsent();
    // Every line on disk: nothing to ask. The program being ended is not asked either.
    if (!kept.Lost() || plat::sessionEnding())
        return true;
    // Reads the first failure without a test, so it relies on a loss coming with at least one
    // entry in Failures. Further failures follow from index 1.
    std::string text = fmt::format("{} of trap mail not sent yet could not be written: {}.",
                                   trapmail::counted(kept.Lines, "line", "lines"), kept.Failures.front());
    for (std::size_t i = 1; i < kept.Failures.size(); ++i)
        text += fmt::format(" Nor: {}.", kept.Failures[i]);
    text += "\n\nExit all the same? These lines are then lost.";
    return plat::messageBox(text, {}, plat::MsgIcon::Warning, plat::MsgButtons::YesNo, plat::mrNo) == plat::mrYes;
}

void TmainForm::RestoreUnsentTrapMail()
{
    std::vector<std::string> problems;
    const std::size_t count = TrapMail->RestoreUnsent(problems);
    // Each problem names the file and what became of it (left unread, or not removed once sent).
    for (const std::string& problem : problems)
        AddMessage("Trap mail kept from the last run: " + problem);
    if (count == 0)
        return;
    AddMessage(fmt::format("Trap mail not sent when the program last ended: {} kept for the next send",
                           trapmail::counted(count, "line", "lines")));
}

void TmainForm::LogOff2Click()
{
    // The command stands in two menus, and both pairs of marks are set by hand because the menus
    // leave checks to their handlers.
    for (const char* name : {"LogOn1", "LogOn2"})
        if (QAction* a = Item(name))
            a->setChecked(false);
    for (const char* name : {"LogOff1", "LogOff2"})
        if (QAction* a = Item(name))
            a->setChecked(true);
    if (Trapd)
        Trapd->SetLog(false);
}

// Does its work once, on the first activation, as the start-up dialogs need a visible window to
// belong to. The order matters: panes, settings, the question about a first run, pictures, then
// the tree.
void TmainForm::FormActivate()
{
    // FirstActivation stays true until the start-up dialog has ended. The modal dialogs below can
    // make the window active again in the meantime, and activating_ keeps such a nested call from
    // starting everything a second time.
    if (!FirstActivation || activating_)
        return;
    activating_ = true;
    // No node is selected yet, so the menus that act on one are off until UpdateMenus sets them.
    Enable("EditDevice1", false);
    Enable("EditDomain1", false);
    Enable("MIBs1", false);

    DrawToolForm = new TDrawToolForm(*this, nullptr);
    DrawToolPanel->layout()->addWidget(DrawToolForm);
    // Plain widget flags turn the form into a part of the panel and not a window of its own.
    // Changing the flags hides a widget, so show has to come after.
    DrawToolForm->setWindowFlags(Qt::Widget);
    DrawToolForm->show();
    // The drawing buttons join the menu items, so the computed menu state can switch them by name.
    for (const auto& [name, action] : DrawToolForm->Buttons)
        items_[name] = action;
    // This action appears in no menu. It gives the drawing tool bar a name in items_: whoever
    // enables or disables the action does the same to the tool bar through the connection below.
    auto* publicBar = new QAction(this);
    publicBar->setObjectName("PublicToolBar");
    publicBar->setEnabled(false);
    connect(publicBar, &QAction::changed, this, [this, publicBar] {
        if (DrawToolForm)
            DrawToolForm->PublicToolBar->setEnabled(publicBar->isEnabled());
    });
    items_["PublicToolBar"] = publicBar;

    TreeViewForm = NewTreePane();
    TreeViewPanel->layout()->addWidget(TreeViewForm);
    TreeViewForm->setWindowFlags(Qt::Widget);
    TreeViewForm->show();
    TreeViewForm->Tree()->items().clear();

    // Follows the making of the tree pane, since a pane is painted only if it exists when its
    // colour is set.
    ReadPaneColors();
    ReadSmtpSettings();
    ReadTrapMailList();
    RestoreUnsentTrapMail();

    FirstRunDiscovery = false;
    try {
        // A first run that began and never said it was done (the program ended during it) is
        // offered again, whatever it left in the tables.
        const bool unfinished = FirstRunUnfinished(NodeDatabase);
        // The question comes up when an earlier first run was not completed or when both tables
        // are empty. An error while reading the tables is shown, and the start goes on without the
        // question.
        if (unfinished || (RowCount(NodeDatabase, "GeneralInfoTab") == 0 && RowCount(NodeDatabase, "MapTab") == 0)) {
            TCreateNewDatabaseForm ask(*this);
            ask.showModal();
            // "No" keeps the network as it is; a program ended while it asked was given no answer.
            if (unfinished && !FirstRunDiscovery && !plat::sessionEnding())
                EndFirstRun(NodeDatabase);
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(e.what());
    }
    LoadNodeIcons();

    {
        // The pointer to the dialog is valid only while it runs, and SetStartupStatus tests it.
        // The inner block destroys the dialog before the window carries on.
        TFindWaitingForm startup(*this);
        startupDialog_ = &startup;
        startup.showModal();
        startupDialog_ = nullptr;
    }
    FirstActivation = false;

    plat::TreeView* tree = TreeViewForm->Tree();
    // Null when the tree could not be loaded at all; then nothing is selected and the menus stay
    // as they were set above.
    CurrentTreeNode = tree->items().firstNode();
    if (CurrentTreeNode) {
        tree->setSelected(CurrentTreeNode);
        CurrentTreeNode->expand(false);
        UpdateMenus(RecordOf(CurrentTreeNode), false);
    }
    try {
        // The function of the same name in the namespace is meant, hence the qualifier. A failure
        // here costs only the number and is noted in the message list.
        NextTopologyID = netmgr::NextTopologyID(NodeDatabase);
    } catch (const std::exception& e) {
        AddMessage(e.what());
    }
    CheckMibTools();
    BuildUserToolMenu();
    for (int i = 0; i < tree->items().count(); ++i) {
        plat::TreeNode* node = tree->items().item(i);
        CNode* record = RecordOf(node);
        // Only the first node with this name is sorted, then the search ends.
        if (record && record->GetAliasName() == "CompanyGroup") {
            node->alphaSort(false);
            break;
        }
    }
    activating_ = false;
}

// Runs while the start-up dialog is open. The work is split into two guarded parts, so a failed
// first discovery is noted and whatever the database holds is still loaded. Neither part lets a
// standard exception out, so the dialog can end normally.
void TmainForm::RunStartup(TFindWaitingForm& dialog)
{
    dialog.Animate1->setActive(false);
    dialog.Animate1->hide();
    // A first run is done once its discovery has ended of itself and its maps are built.
    bool firstRunEnded = false;
    try {
        // The mark is written before anything is discovered. If the program ends in between, the
        // mark remains and the next start offers the first run again.
        if (FirstRunDiscovery)
            BeginFirstRun(NodeDatabase);
        // Discovery runs only if the user agreed and both tables are empty.
        if (RowCount(NodeDatabase, "GeneralInfoTab") == 0 && RowCount(NodeDatabase, "MapTab") == 0 &&
            FirstRunDiscovery) {
            dialog.Animate1->show();
            dialog.Animate1->setActive(true);
            RunFirstDiscovery();
            F_Discover->WaitForDiscovery();
            // A discovery cut short by the end of the session does not count as done, so the mark
            // of the unfinished run stays.
            firstRunEnded = !plat::sessionEnding();
        }
    } catch (const std::exception& e) {
        AddMessage(e.what());
    }
    try {
        dialog.Animate1->setActive(false);
        dialog.Animate1->hide();
        dialog.Animate2->show();
        dialog.Animate2->setActive(true);
        dialog.setCaption("Creating Domain ");
        plat::Registry registry;
        SyncModuleRegistry(NodeDatabase, registry);
        NextDeviceID = netmgr::NextDeviceID(NodeDatabase);
        std::int64_t treeNodes = RowCount(NodeDatabase, "DeviceMapRelationTab");
        // No device stands in any map yet: the maps are built from the device table and the rows
        // counted again, as the count decides how much heap is reserved.
        if (treeNodes == 0) {
            // RebuildMaps works on a local counter. It is written back only when the call returns,
            // so an exception leaves the window's number as it was.
            int next = selection_.NextMapID;
            RebuildMaps(NodeDatabase, CompanyInfo, next,
                        [this](int panel, const std::string& text) { SetStatusText(panel, text); });
            selection_.NextMapID = next;
            treeNodes = RowCount(NodeDatabase, "DeviceMapRelationTab");
        }
        // Comes after the maps are built: if building them throws, this line is not reached and
        // the first run still counts as unfinished.
        if (firstRunEnded)
            EndFirstRun(NodeDatabase);
        // The records and tree items take about a kilobyte per tree node; the heap is made
        // ready for them at once.
        treeNodes += RowCount(NodeDatabase, "MapTab");
        // With 300 device places and 50 maps this asks for 350 * 1024 = 358400 bytes. The
        // reservation lives to the end of this block and so covers both loading steps.
        const plat::HeapReservation room(static_cast<std::size_t>(treeNodes) * kTreeNodeHeapBytes);
        SetStatusText(0, " ");
        SetStatusText(1, " ");
        SetStartupStatus(" ");
        SetStatusText(0, "Creating Map Node in Orvanto");
        // Domains are loaded before devices, because a device's node hangs below the node of its
        // domain.
        TreeViewForm->LoadDomains();
        SetStatusText(0, " ");
        SetStatusText(1, " ");
        SetStatusText(0, "Processing Device Node in Map ");
        SetStartupStatus(" ");
        TreeViewForm->LoadDevices();
        SetStatusText(0, " ");
        SetStatusText(1, " ");
        SetStartupStatus(" ");
    } catch (const std::exception& e) {
        // The tree may be partial; start-up goes on and the reason stays readable.
        AddMessage(e.what());
    }
    // From here on the tree is the network: what discovery finds goes into it, and a save writes it.
    treeFromDatabase_ = true;
    dialog.Animate1->setActive(false);
    dialog.Animate2->setActive(false);
}

void TmainForm::RunFirstDiscovery()
{
    F_Discover->RunFirstDiscovery();
}

namespace {

// The node pictures the registry cannot do without (built-in, company and general ones): one that
// is missing shows as its letter picture; one that is there but unreadable too, and the first such
// file is reported once. Module pictures keep their own fallbacks.
class NodePictureLoader : public PictureLoader {
public:
    NodePictureLoader(const std::string& folder, const std::vector<std::string>& companies)
        : folder_(plat::toSlashes(folder))
    {
        // Collects the names, without folder and extension, for which a letter picture may take
        // the place of a missing file. Any other name is passed through as not found.
        for (const auto& b : kBuiltInIcons)
            stems_.insert(b.FileStem);
        stems_.insert("SnmpGeneralDevice");
        stems_.insert(companies.begin(), companies.end());
    }

    // Returns the file's picture if it can be loaded, a letter picture for the names collected
    // above, and otherwise an empty result so the caller can use its own fallback.
    NodePicture Load(const std::string& path) override
    {
        NodePicture picture = files_.Load(path);
        // The length test allows for an extension of four characters and keeps the subtraction
        // below from going under zero. Paths outside the picture folder are left to the caller.
        if (picture || path.size() < folder_.size() + 4 || path.compare(0, folder_.size(), folder_) != 0)
            return picture;
        // Cuts the folder in front and four characters at the end. With the folder "C:/bitmaps/"
        // of 11 characters and "C:/bitmaps/Router.bmp" of 21, the name is 21 - 11 - 4 = 6
        // characters long: "Router".
        const std::string stem = path.substr(folder_.size(), path.size() - folder_.size() - 4);
        if (!stems_.count(stem))
            return picture;
        // A file that exists but gave no picture is unreadable. Only the first is remembered, so
        // the user sees one message and not one for each file; a missing file is not reported.
        if (Unreadable.empty() && plat::fileExists(plat::resolvePath(path)))
            Unreadable = path;
        return std::make_shared<const QImage>(plat::letterPicture(stem, 32));
    }

    // Path of the first unreadable picture file, empty when there was none. Read after loading.
    std::string Unreadable;

private:
    std::string folder_;
    std::set<std::string> stems_;
    FilePictureLoader files_;
};

} // namespace

// Loads the pictures into IconList, then rebuilds the three image lists from it. Errors are shown
// but do not stop the rebuilding, which uses whatever IconList holds by then.
void TmainForm::LoadNodeIcons()
{
    try {
        plat::Registry registry;
        NodePictureLoader loader(BitmapsPath, CompanyInfo.GetCompanyNames());
        netmgr::LoadNodeIcons(IconList, BitmapsPath, CompanyInfo, NodeDatabase, registry, loader);
        if (!loader.Unreadable.empty())
            plat::ShowMessage(fmt::format("Can not load the picture file {}", loader.Unreadable));
    } catch (const IconLoadError& e) {
        plat::ShowMessage(fmt::format("Can not load the picture file {}", e.path()));
    } catch (const std::exception& e) {
        plat::ShowMessage(e.what());
    }
    TreeNodeImageList->clear();
    ListViewNodeImageList->clear();
    SmallListViewNodeImageList->clear();
    // Each list gets exactly one image per item, in the same order, so an image index means the
    // same picture in the tree and in both list sizes.
    for (const auto& item : IconList.Items()) {
        NodePicture icon = item->GetIcon() ? item->GetIcon() : item->GetBitmap();
        // The icon is preferred to the bitmap. An item with neither still gets a pixmap; skipping
        // it would shift the index of every picture after it.
        QPixmap pixmap = icon ? QPixmap::fromImage(*icon) : QPixmap(16, 16);
        TreeNodeImageList->add(pixmap);
        ListViewNodeImageList->add(pixmap);
        SmallListViewNodeImageList->add(pixmap);
    }
}

// Settles whether the MIB tools can be used. Without the browser's registry key both menus are
// switched off; with the key but no database file they keep their state.
void TmainForm::CheckMibTools()
{
    if (!plat::settingKeyExists(kMibBrowserKey)) {
        Enable("MIBTool1", false);
        Enable("MIBsTool1", false);
        return;
    }
    const std::string folder = plat::readSetting(kMibCompilerKey, kExecutePathNoNameValue);
    const std::string mibDatabase = InFolder(folder, "smidb.mdb");
    if (plat::fileExists(mibDatabase)) {
        Enable("MIBTool1", true);
        Enable("MIBsTool1", true);
        // The device dialog's module boxes come from its MetaBase table.
        try {
            // The alias has to be set before the database is opened by that name. If opening
            // fails, the reason goes to the message list and the start goes on.
            plat::db::setAlias("SMIDB", mibDatabase);
            Database1 = plat::db::Database::openAlias("SMIDB");
        } catch (const std::exception& e) {
            AddMessage(e.what());
        }
    }
}

// ---- close ---------------------------------------------------------------------------------------------

bool TmainForm::HasUnsavedNodes() const
{
    // The deleted records are part of the test because they are no longer in the tree, yet the
    // save still has to deal with them.
    if (HasUnsavedChanges(TreeRecords(), DeletedNodes))
        return true;
    // The list pane is an MDI child like the maps and is left out by its object name, which
    // EnsureListPane sets.
    for (plat::Form* child : plat::mdiChildren(MdiArea))
        if (auto* map = qobject_cast<TMapWindow*>(child); map && child->objectName() != kListViewFormName)
            if (map->HasUnsavedEdits())
                return true;
    return false;
}

void TmainForm::Close1Click()
{
    // Cleared before asking, so unless the dialog sets it the window stays open. The dialog is
    // destroyed before closeForm runs.
    ExitConfirmed = false;
    {
        TMsgYesNOForm ask(*this, this);
        ask.Label1->setText("Exit Orvanto 5.1");
        ask.showModal();
    }
    if (ExitConfirmed)
        closeForm();
}

// Decides whether the window may close. Unsaved work is asked about first, then trap mail that
// cannot be written; either step can keep the window open by setting caNone. Maps and companion
// programs are touched only after both have passed, so a cancelled close leaves them as they were.
void TmainForm::FormClose(plat::CloseAction& action)
{
    if (HasUnsavedNodes()) {
        // Without a Yes nothing is saved and the close simply goes on.
        SaveConfirmed = false;
        {
            TMsgYesNOForm ask(*this, this);
            ask.Label1->setText("Save to databse");
            ask.showModal();
        }
        if (SaveConfirmed) {
            if (!SaveToDatabase()) {
                // Nothing was saved: keep the window so the work is not lost.
                action = plat::caNone;
                return;
            }
            TMessageForm done(nullptr);
            done.Label1->setText("Save Complete");
            done.showModal();
        }
    }
    if (!KeepTrapMailAtClose()) {
        action = plat::caNone;
        return;
    }
    // The user has decided for every map: none asks again.
    for (plat::Form* child : plat::mdiChildren(MdiArea))
        if (auto* map = qobject_cast<TMapWindow*>(child))
            map->CloseWithoutAsking = true;
    CloseCompanionWindows();
    action = plat::caHide;
}

// Asks each companion program that is running to close. There are six titles and each may take up
// to 1000 ms, so silent companions delay the close by about six seconds at most.
void TmainForm::CloseCompanionWindows()
{
    for (const char* title : kCompanionTitles) {
        try {
            auto window = plat::findWindow(title);
            if (!window)
                continue;
            // A peer that does not answer in time is left alone.
            plat::sendWindowMessage(*window, plat::WM_CLOSE, 0, 0, kCompanionCloseTimeoutMs);
        } catch (const std::exception& e) {
            // The window directory cannot be used (its folder is not private): nothing to close.
            std::fprintf(stderr, "orvanto51: %s\n", e.what());
            return;
        }
    }
}

// ---- tree helpers ------------------------------------------------------------------------------------------

std::vector<TreeEntry> TmainForm::TreeEntries() const
{
    // Flattens the tree into records with their depth, in the tree's own order. Nodes without a
    // record are left out, and a missing tree pane gives an empty list. The pointers belong to the
    // tree and are good only until it changes.
    std::vector<TreeEntry> entries;
    if (!TreeViewForm)
        return entries;
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    entries.reserve(nodes.count());
    for (int i = 0; i < nodes.count(); ++i) {
        plat::TreeNode* node = nodes.item(i);
        if (CNode* record = RecordOf(node))
            entries.push_back({record, node->level()});
    }
    return entries;
}

void TmainForm::ClearMapRecords()
{
    for (TRecordList& list : MapClipboardLists)
        list.Clear();
    ShapeRecordList.Clear();
}

std::vector<plat::Form*> TmainForm::MdiWindows() const
{
    return plat::mdiChildren(MdiArea);
}

void TmainForm::PopupDeviceMenu(const QPoint& at)
{
    DeviceMenu->popup(at);
}

void TmainForm::ForgetTreeNode(plat::TreeNode* node)
{
    // The same four pointers are cleared in Release. A further member that holds a tree node has
    // to be added in both places, or it may be left naming a removed node.
    for (plat::TreeNode** p : {&CurrentTreeNode, &selection_.CurrentDomainNode, &PasteTargetNode, &ParentTreeNode})
        if (*p == node)
            *p = nullptr;
}

std::vector<CNode*> TmainForm::TreeRecords() const
{
    std::vector<CNode*> records;
    for (const auto& entry : TreeEntries())
        records.push_back(entry.Node);
    return records;
}

// Matches by map, device and parent number and not by pointer, so a copy of a record, such as the
// clipboard holds, also finds its node. The parent number tells apart the places of a device that
// sits in several domains.
plat::TreeNode* TmainForm::FindTreeNode(const CNode* node) const
{
    if (!TreeViewForm || !node)
        return nullptr;
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    const int i = FindNodeIndex(
        nodes.count(), [&](int k) { return RecordOf(nodes.item(k)); },
        SameNode(node->GetMapID(), node->GetDeviceID(), node->GetParentMapID()));
    return i < 0 ? nullptr : nodes.item(i);
}

// Null both for a record that is not in the tree and for one at the top of it, so callers cannot
// tell these two apart.
plat::TreeNode* TmainForm::FindParentTreeNode(const CNode* node) const
{
    plat::TreeNode* found = FindTreeNode(node);
    return found ? found->parent() : nullptr;
}

plat::TreeNode* TmainForm::FindCurrentDomainNode() const
{
    // With the selection in the list pane, the current tree node is the domain whose members are
    // listed.
    if (SelectionInList)
        return CurrentTreeNode;
    if (!TreeViewForm || !selection_.CurrentNode)
        return nullptr;
    // A device has no MapID of its own (-1 on every device): its domain is the one it sits in.
    const int mapID = selection_.CurrentNode->IsDevice() ? selection_.CurrentNode->GetParentMapID()
                                                         : selection_.CurrentNode->GetMapID();
    const plat::TreeNodes& nodes = TreeViewForm->Tree()->items();
    // Devices are skipped in the search so that only a domain's node can match. For a device in
    // domain 12 the result is the node of domain 12.
    const int i = FindNodeIndex(
        nodes.count(), [&](int k) { return RecordOf(nodes.item(k)); },
        [mapID](const CNode& n) { return !n.IsDevice() && n.GetMapID() == mapID; });
    return i < 0 ? nullptr : nodes.item(i);
}

void TmainForm::RefreshNodeItem(plat::TreeNode* node)
{
    if (TreeViewForm && node)
        TreeViewForm->FillListView(node);
}

void TmainForm::ShowDeviceOnMaps(int deviceID, int imageIndex)
{
    // Goes to each open map but not to the list pane, which is an MDI child too and is told apart
    // by its name.
    for (plat::Form* child : plat::mdiChildren(MdiArea))
        if (auto* map = qobject_cast<TMapWindow*>(child); map && child->objectName() != kListViewFormName)
            map->ShowDeviceIcon(deviceID, imageIndex);
}

void TmainForm::SetDeviceImage(int deviceID, int imageIndex)
{
    ShowDeviceOnMaps(deviceID, imageIndex);
    if (!ListViewForm)
        return;
    plat::ListView* list = ListViewForm->List();
    for (int i = 0; i < list->items().count(); ++i) {
        plat::ListItem* item = list->items().item(i);
        auto* record = static_cast<CNode*>(item->data());
        if (record && record->GetDeviceID() == deviceID) {
            item->setImageIndex(DisconnectIcon);
            item->setStateIndex(DisconnectIcon);
            break;
        }
    }
}

bool TmainForm::IsNodeInUse(int deviceID, int mapID) const
{
    return netmgr::IsNodeInUse(TreeEntries(), deviceID, mapID);
}

void TmainForm::SetNodeInUse(int deviceID, int mapID, bool flag)
{
    netmgr::SetNodeInUse(TreeEntries(), deviceID, mapID, flag);
}

// Returns the one list pane, making it on the first call. The name given here is what other
// functions use to tell it from the map windows.
TListPane* TmainForm::EnsureListPane()
{
    if (ListViewForm)
        return ListViewForm;
    ListViewForm = NewListPane();
    ListViewForm->setObjectName(kListViewFormName);
    ListViewForm->setMdiParent(MdiArea);
    // When the pane is destroyed the pointer becomes null again, so the next call makes a new one.
    // The window's destructor disconnects this before it deletes the pane.
    connect(ListViewForm, &QObject::destroyed, this, [this] { ListViewForm = nullptr; });
    ListViewForm->showForm();
    return ListViewForm;
}

void TmainForm::AddMessage(const std::string& text)
{
    // New messages go to the top, so the list, and its printout too, runs from the newest to the
    // oldest.
    msgList->insertItem(0, plat::toQ(text));
}

void TmainForm::SetStatusText(int panel, const std::string& text)
{
    // A panel number that does not exist is ignored.
    if (plat::StatusPanel* p = StatusBar1->panel(panel))
        p->setText(text);
}

void TmainForm::SetStartupStatus(const std::string& text)
{
    // Does nothing outside the start-up, when no dialog is there, so loading code may call it at
    // any time.
    if (startupDialog_)
        if (plat::StatusPanel* p = startupDialog_->StatusBar1->panel(0))
            p->setText(text);
}

// Finds the open window of a topology by its map number; null means it is not open.
TMapWindow* TmainForm::FindTopologyWindow(int mapID) const
{
    for (plat::Form* child : plat::mdiChildren(MdiArea))
        if (auto* map = qobject_cast<TMapWindow*>(child);
            map && child->objectName() != kListViewFormName && map->TopologyMapID == mapID)
            return map;
    return nullptr;
}

// Null when no MDI child is active, when the list pane is, or when the child is not a map window.
// Each command that works on a map starts from this test.
TMapWindow* TmainForm::ActiveMapWindow() const
{
    plat::Form* active = plat::activeMdiChild(MdiArea);
    if (!active || active->objectName() == kListViewFormName)
        return nullptr;
    return qobject_cast<TMapWindow*>(active);
}

void TmainForm::NewDeviceDialog()
{
    // The dialog reads its purpose from this mode, so it is set before the dialog is made; 2
    // stands for a new device.
    DeviceDialogMode = 2;
    TNewDeviceForm dialog(*this);
    dialog.showModal();
}

void TmainForm::ManagerInfo1Click()
{
    TManagerInformationForm form(*this, selection_.CurrentNode);
    form.showModal();
}

void TmainForm::ManagerInfo2Click()
{
    ManagerInfo1Click();
}

void TmainForm::ManagerInfoManagement1Click()
{
    TManagerInformationManagementForm form(*this);
    form.showModal();
}

// Wider than ActiveMapWindow: an active child other than the list pane is enough here, whatever
// its class.
bool TmainForm::ActiveTopologyWindow() const
{
    plat::Form* active = plat::activeMdiChild(MdiArea);
    return active && active->objectName() != kListViewFormName;
}

// ---- menu state --------------------------------------------------------------------------------------------

ui::MenuFacts TmainForm::MenuFactsFor(CNode* node, bool fromView) const
{
    // Gathers everything the menu rules look at into one value, so that ComputeMenuState needs
    // nothing from the window. It changes nothing itself.
    ui::MenuFacts f;
    f.Given = node;
    f.FromView = fromView;
    // Without a selected node Selection stays unset, which the rules can tell from a selected node
    // without a record.
    if (plat::TreeNode* selection = TreeViewForm ? TreeViewForm->Tree()->selected() : nullptr) {
        ui::MenuSelection s;
        s.Node = RecordOf(selection);
        s.Level = selection->level();
        s.HasChildren = selection->hasChildren();
        // Stops at the first device found, as one is enough to answer the question.
        for (int i = 0; i < selection->count() && !s.HasDeviceChild; ++i)
            if (CNode* child = RecordOf(selection->item(i)))
                s.HasDeviceChild = child->IsDevice();
        s.Parent = RecordOf(selection->parent());
        f.Selection = s;
    }
    f.ActivePane = selection_.ActivePane;
    f.SelectionPane = selection_.SelectionPane;
    // "Tree View" hides the panel that holds the tree pane.
    f.TreePaneHidden = TreeViewForm && (TreeViewForm->isHidden() || TreeViewPanel->isHidden());
    f.ListPaneExists = ListViewForm != nullptr;
    if (ListViewForm)
        f.ListSelectionCount = ListViewForm->List()->selCount();
    plat::Form* active = plat::activeMdiChild(MdiArea);
    f.ListPaneActive = active && active->objectName() == kListViewFormName;
    f.PagesHidden = PageControl1->isHidden();
    f.Clipboard.assign(ClipboardNodes.begin(), ClipboardNodes.end());
    return f;
}

// Applies a computed state. A setting that is not given leaves the item as it is, so visibility
// and use can be changed independently. Every name must be known: KnownItem throws otherwise, so
// an item named in the rules has to be entered in items_ before.
void TmainForm::ApplyMenuState(const ui::MenuState& state)
{
    for (const auto& [name, item] : state) {
        QAction* a = KnownItem(name);
        if (item.Shown)
            a->setVisible(*item.Shown);
        if (item.Enabled)
            a->setEnabled(*item.Enabled);
    }
}

void TmainForm::UpdateMenus(CNode* given, bool fromView)
{
    // The one way from a change of selection to the menus: facts, rules, then items.
    ApplyMenuState(ui::ComputeMenuState(MenuFactsFor(given, fromView)));
}

void TmainForm::UpToolButtonClick()
{
    if (!TreeViewForm || !CurrentTreeNode)
        return;
    plat::TreeView* tree = TreeViewForm->Tree();
    plat::TreeNode* selection = tree->selected();
    // At level 0 there is nothing above. This also ensures that the parent taken below is not
    // null.
    if (tree->items().count() == 0 || !selection || selection->level() == 0)
        return;
    plat::TreeNode* parent = selection->parent();
    tree->setSelected(parent);
    RefreshNodeItem(parent);
    CurrentTreeNode = parent;
    CNode* n = RecordOf(parent);
    if (!n)
        return;
    // The list pane comes to the front unless the parent is a single topology. The top domain
    // named "Topology" has the same map type but is a list of topologies, so its members are shown
    // as usual.
    if (!(n->GetMapType() == TopologyMapType && n->GetAliasName() != "Topology") && ListViewForm)
        ListViewForm->showForm();
    selection_.CurrentNode = n;
    UpdateMenus(n, false);
    // Switched off on reaching the root, after UpdateMenus so that this setting has the last word.
    Enable("UpToolButton", n->GetAliasName() != "Root");
}

void TmainForm::Topology2Click()
{
    {
        // The dialog reports through TopologyCreated and is destroyed before the new map's window
        // opens.
        TNewTopologyForm dialog(*this);
        dialog.showModal();
    }
    if (!TopologyCreated || !TreeViewForm)
        return;
    RefreshNodeItem(TreeViewForm->Tree()->selected());
    OpenTopologyView();
}

// ---- panes, views, colours -----------------------------------------------------------------------------------

void TmainForm::TreeView1Click()
{
    // The mark still shows the state before the click, as the menus leave it to the handler; the
    // new state is its opposite. The panel is hidden and not the tree pane itself, which is why
    // MenuFactsFor looks at both.
    QAction* item = Item("TreeView1");
    const bool show = !item->isChecked();
    TreeViewPanel->setVisible(show);
    item->setChecked(show);
}

void TmainForm::MessagesTrapView1Click()
{
    QAction* item = Item("MessagesTrapView1");
    if (item->isChecked()) {
        PageControl1->hide();
        item->setChecked(false);
        Enable("Messages3", false);
        Enable("TrapMessage1", false);
    } else {
        PageControl1->show();
        item->setChecked(true);
    }
}

// Marks one style in both menus. The tables follow the order of the view style numbers, so the
// style serves as index; a number outside 0 to 3 would clear all the marks.
void TmainForm::SetCheckedStyle(int style)
{
    static const char* const view[] = {"Icon1", "SmallIcon1", "List1", "Report1"};
    static const char* const popup[] = {"Icon2", "SmallIcon2", "List2", "Report2"};
    for (int i = 0; i < 4; ++i) {
        if (QAction* a = Item(view[i]))
            a->setChecked(i == style);
        if (QAction* a = Item(popup[i]))
            a->setChecked(i == style);
    }
}

// List-style step 1 after creating the list pane; false when it stops.
bool TmainForm::FillNewListPane()
{
    CNode* domain = RecordOf(CurrentTreeNode);
    plat::TreeNode* selection = TreeViewForm ? TreeViewForm->Tree()->selected() : nullptr;
    CNode* selected = RecordOf(selection);
    if (selected && (selected->GetMapType() < 4 || selected->GetAliasName() == "Topology")) {
        // With a device as current node in a domain whose map type is above 3 the pane is not
        // filled, and the callers end their command there.
        if (selection_.CurrentNode && selection_.CurrentNode->IsDevice() && domain && domain->GetMapType() > 3)
            return false;
        TreeViewForm->FillListView(selection);
    }
    return true;
}

void TmainForm::SetListStyle(int style)
{
    // Only a newly made pane is filled here. One that exists keeps its rows and just changes its
    // style.
    if (!ListViewForm) {
        EnsureListPane();
        if (!FillNewListPane())
            return;
    }
    ListViewForm->setMdiParent(MdiArea);
    ListViewForm->showForm();
    ListViewForm->showMaximized();
    // The mark and the view are set together, so the menus show the style in use.
    SetCheckedStyle(style);
    ListViewForm->List()->setViewStyle(static_cast<plat::ViewStyle>(style));
}

// Sets the scale of the active map, 1.0 being 100%. The item name must be one of the six listed,
// or none is marked. Without an active map nothing changes, not even the marks.
void TmainForm::ZoomTo(double scale, const std::string& itemName)
{
    TMapWindow* map = ActiveMapWindow();
    if (!map)
        return;
    for (const char* n : {"N501", "N751", "N1001", "N1251", "N1501", "Customed1"})
        Item(n)->setChecked(itemName == n);
    map->SetViewScale(scale);
}

void TmainForm::Customed1Click()
{
    if (ActiveTopologyWindow())
        for (const char* n : {"N501", "N751", "N1001", "N1251", "N1501", "Customed1"})
            Item(n)->setChecked(std::string(n) == "Customed1");
    TSetWindowScaleForm dialog(*this, this);
    dialog.showModal();
}

void TmainForm::BackgroundColor1Click()
{
    TMapWindow* map = ActiveMapWindow();
    const std::optional<plat::TColor> chosen = plat::colorDialog(this, map ? map->DrawingColor() : plat::clWhite);
    if (chosen && map)
        map->SetDrawingColor(*chosen);
}

void TmainForm::Grid1Click()
{
    QAction* grid = Item("Grid1");
    grid->setChecked(!grid->isChecked());
    if (TMapWindow* map = ActiveMapWindow())
        map->ShowGrid(grid->isChecked());
}

// The list pane's colour may never have been set, and then the window colour is given. The other
// three have a value from the start.
plat::TColor TmainForm::PaneColor(PaneColorTarget target) const
{
    switch (target) {
    case PaneColorTarget::Tree: return treeColor_;
    case PaneColorTarget::Messages: return messagesColor_;
    case PaneColorTarget::Traps: return trapsColor_;
    case PaneColorTarget::List: return listColor_.value_or(plat::clWindow);
    }
    return plat::clWindow;
}

namespace {
void Paint(QWidget* w, plat::TColor color)
{
    if (!w)
        return;
    // Item views draw their background in the palette's Base colour, so that is the entry to
    // change. The rest of the palette is kept.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, plat::toQColor(color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}
} // namespace

// Remembers a colour and paints the pane if it exists. The trap list and the list pane contain an
// inner view that draws the rows, so the colour goes to both widgets.
void TmainForm::SetPaneColor(PaneColorTarget target, plat::TColor color)
{
    switch (target) {
    case PaneColorTarget::Tree:
        treeColor_ = color;
        if (TreeViewForm)
            Paint(TreeViewForm->Tree(), color);
        break;
    case PaneColorTarget::Messages:
        messagesColor_ = color;
        Paint(msgList, color);
        break;
    case PaneColorTarget::Traps:
        trapsColor_ = color;
        Paint(TrapListView, color);
        if (TrapListView->view())
            Paint(TrapListView->view(), color);
        break;
    case PaneColorTarget::List:
        listColor_ = color;
        if (ListViewForm) {
            Paint(ListViewForm->List(), color);
            if (ListViewForm->List()->view())
                Paint(ListViewForm->List()->view(), color);
        }
        break;
    }
}

void TmainForm::TreeViewColor1Click(PaneColorTarget target)
{
    std::optional<plat::TColor> chosen = plat::colorDialog(this, PaneColor(target));
    if (!chosen)
        return;
    // There is nothing to paint without a list pane, so it is made and filled first. If filling
    // stops, the chosen colour is neither applied nor written.
    if (target == PaneColorTarget::List && !ListViewForm) {
        EnsureListPane();
        ListViewForm->showMaximized();
        if (!CurrentTreeNode || !FillNewListPane())
            return;
    }
    SetPaneColor(target, *chosen);
    WritePaneColors();
}

void TmainForm::WritePaneColors()
{
    // Without a resource folder there is no file to write to; the colours then last only as long
    // as the window.
    if (ResourcePath.empty())
        return;
    // The list colour is kept as read or as last chosen, so a change of another pane never drops it.
    ViewColorLines lines = {treeColor_, messagesColor_, trapsColor_, std::nullopt};
    if (listColor_)
        lines[ListColorLine] = *listColor_;
    if (!WriteViewColors(InFolder(ResourcePath, kViewColorFileName), lines))
        plat::ShowMessage("Write ViewColor.ini error");
}

// Reads the colour file and paints the tree, the messages and the traps in this order. It stops at
// the first line that cannot be read, and what was painted before stays.
void TmainForm::ReadPaneColors()
{
    if (ResourcePath.empty())
        return;
    const std::string path = InFolder(ResourcePath, kViewColorFileName);
    const ViewColors colors = ReadViewColors(path);
    if (!colors.Found) {
        plat::ShowMessage("Can not find file " + path + " to initial Orvanto background color");
        return;
    }
    // The list pane paints its own line when it is activated; the window only keeps it.
    if (const auto& list = colors.Lines[ListColorLine])
        listColor_ = static_cast<plat::TColor>(static_cast<std::uint32_t>(*list));
    const std::pair<ViewColorLine, PaneColorTarget> order[3] = {{TreeColorLine, PaneColorTarget::Tree},
                                                                {MessagesColorLine, PaneColorTarget::Messages},
                                                                {TrapsColorLine, PaneColorTarget::Traps}};
    for (const auto& [line, target] : order) {
        if (colors.Bad[line]) {
            plat::ShowMessage("ViewColor.ini eroor can not initial Orvanto background");
            return;
        }
        if (!colors.Lines[line])
            break; // fewer lines: the colours there are stay, the rest keep their defaults
        SetPaneColor(target, static_cast<plat::TColor>(static_cast<std::uint32_t>(*colors.Lines[line])));
    }
}

namespace {

// The first steps of the Window menu's arrangements: every minimised child shown normally again,
// the active one brought to the front.
void RestoreMdiChildren(QMdiArea* area)
{
    // Noted before the loop, because showing a minimised child normally may make it the active
    // one.
    plat::Form* active = plat::activeMdiChild(area);
    for (plat::Form* child : plat::mdiChildren(area))
        if (child->isMinimized() && child->mdiSubWindow())
            child->mdiSubWindow()->showNormal();
    if (active)
        active->showForm();
}

// Tiling in one direction: horizontally the children lie in rows one above the other, each as wide
// as the area; vertically in columns side by side, each as high as the area. The front child takes
// the first row or column.
void TileMdiChildren(QMdiArea* area, Qt::Orientation direction)
{
    // Qt lists the windows from the bottom of the stack to the top, and inserting each at the
    // front turns this round, so the front window takes the first place. Hidden and minimised
    // windows get no share.
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible() && !w->isMinimized())
            windows.insert(windows.begin(), w);
    if (windows.empty())
        return;
    const QRect all = area->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    const int length = direction == Qt::Horizontal ? all.height() : all.width();
    for (int i = 0; i < n; ++i) {
        // Each border is computed from the full length, so rounding leaves no gaps and no overlap:
        // a length of 100 for three windows gives 0 to 33, 33 to 66 and 66 to 100.
        const int from = length * i / n;
        const int to = length * (i + 1) / n;
        // A maximised window has to be shown normally before it can take the geometry set next.
        if (windows[size_t(i)]->isMaximized())
            windows[size_t(i)]->showNormal();
        windows[size_t(i)]->setGeometry(direction == Qt::Horizontal ? QRect(0, from, all.width(), to - from)
                                                                    : QRect(from, 0, to - from, all.height()));
    }
}

} // namespace

void TmainForm::Cascade1Click()
{
    RestoreMdiChildren(MdiArea);
    MdiArea->cascadeSubWindows();
}

void TmainForm::TileHorizontally1Click()
{
    RestoreMdiChildren(MdiArea);
    TileMdiChildren(MdiArea, Qt::Horizontal);
}

void TmainForm::TileVertically1Click()
{
    RestoreMdiChildren(MdiArea);
    TileMdiChildren(MdiArea, Qt::Vertical);
}

void TmainForm::MinimizeAll1Click()
{
    plat::Form* active = plat::activeMdiChild(MdiArea);
    for (plat::Form* child : plat::mdiChildren(MdiArea))
        if (child->mdiSubWindow() && !child->mdiSubWindow()->isMinimized())
            child->mdiSubWindow()->showMinimized();
    if (active)
        active->showForm();
}

void TmainForm::Clear3Click()
{
    msgList->clear();
}

void TmainForm::LogOn3Click()
{
    // The engine's logging and the two marks are changed together. On and Off are separate items,
    // so each handler sets one and clears the other.
    F_Discover->SetMessageLog(true);
    Item("LogOn3")->setChecked(true);
    Item("LogOff3")->setChecked(false);
}

void TmainForm::LogOff3Click()
{
    F_Discover->SetMessageLog(false);
    Item("LogOn3")->setChecked(false);
    Item("LogOff3")->setChecked(true);
}

void TmainForm::ViewLog3Click()
{
    std::string error;
    // The log's path is written with backslashes and turned into a usable one here. An editor that
    // does not start is reported in the message list.
    const std::string log = plat::resolvePath("..\\var\\log\\message.log");
    if (plat::startCommand(plat::Command::TextEditor, log, &error) < 0)
        AddMessage(error);
}

// ---- printing ------------------------------------------------------------------------------------------

// Panes and map windows print as their image on one page, to the default printer; a printer that
// cannot be opened leaves the status bar as it was.
void TmainForm::ListView2Click()
{
    // The status text appears only when a pane exists and its printing succeeded.
    if (ListViewForm && plat::printWidgetImage(*ListViewForm, ""))
        SetStatusText(0, "List View Print Completed");
}

void TmainForm::TreeView2Click()
{
    if (TreeViewForm && plat::printWidgetImage(*TreeViewForm, ""))
        SetStatusText(0, "Tree View Print Completed");
}

void TmainForm::Topology1Click()
{
    plat::Form* active = plat::activeMdiChild(MdiArea);
    // The list pane has a print command of its own, so only another active child is printed here.
    if (!active || active->objectName() == "ListViewForm")
        return;
    if (plat::printWidgetImage(*active, ""))
        SetStatusText(0, "Topology Print Completed");
}

void TmainForm::Messages3Click()
{
    // Gathers the messages into one text, a line for each, in the order shown.
    std::string text;
    for (int i = 0; i < msgList->count(); ++i)
        text += plat::fromQ(msgList->item(i)->text()) + "\n";
    if (!plat::printPlainText(text, "")) {
        plat::ShowMessage("Print Messages Error!");
        return;
    }
    SetStatusText(0, "Message Print Completed");
}

// The header has two TABs after the first caption and one after each of the others; a row is its
// caption and each of its own sub-items, each followed by one TAB.
std::string TmainForm::TrapPrintText(const plat::ListView& traps)
{
    // With the columns A, B and C the header is "A", two TABs, "B", TAB, "C", TAB. Rows may have
    // fewer cells than there are columns; they are not filled up.
    std::string text;
    for (int c = 0; c < traps.columnCount(); ++c)
        text += traps.columnCaption(c) + (c == 0 ? "\t\t" : "\t");
    text += "\n";
    for (int i = 0; i < traps.items().count(); ++i) {
        const plat::ListItem* row = traps.items().item(i);
        text += row->caption() + "\t";
        for (const std::string& cell : row->subItems())
            text += cell + "\t";
        text += "\n";
    }
    return text;
}

void TmainForm::TrapMessage1Click()
{
    // The text is built from the list as it stands, so traps the list does not show are not
    // printed.
    if (!plat::printPlainText(TrapPrintText(*TrapListView), "Trap Message")) {
        plat::ShowMessage("Print Trap Message Error!");
        return;
    }
    SetStatusText(0, "Trap Print Completed");
}

} // namespace netmgr
