/*
 * Runs the compiler's main window: the module list, the tabbed MDI area with tree and source
 * windows, the output panel and the agent address bar. A compile goes from a command or request
 * through CompileNow, which calls back into this window for import paths, overwrite questions and
 * output, then reloads the list and opens the new tree. Requests take turns through busy_ and
 * waiting_, so one starts when the one before has finished and no modal box is open. A child
 * window and its tab are tied together by a number from windowCounter_.
 */
#include "MainForm.h"

#include "ModuleEditForm.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/core/SnmpDefaults.h>
#include <mib/appwindows/ui/AboutForm.h>
#include <mib/appwindows/ui/ChildWindows.h>
#include <mib/appwindows/ui/ModuleNames.h>
#include <mib/appwindows/ui/RegistryControls.h>
#include <mib/appwindows/ui/SnmpForms.h>
#include <mib/compiler/DbWriter.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/dbbuild/ModuleCatalogue.h>
#include <mib/progress/ProgressForm.h>
#include <mib/snmptools/query/OidTableForm.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <mib/snmptools/snmpreq/SettingsWatch.h>
#include <mib/snmptools/walk/WalkForm.h>
#include <mib/tree/FindDialog.h>
#include <mib/workbench/core/AgentAddress.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Events.h>
#include <plat/Fonts.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Menus.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Printer.h>
#include <plat/Process.h>
#include <plat/QtText.h>
#include <plat/Session.h>
#include <plat/SourceEdit.h>
#include <plat/TreeView.h>
#include <plat/db/Dataset.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace kelvrin {

using appwindows::AskSourceSaveName;
using appwindows::LoadColorSetting;
using appwindows::LoadComboHistory;
using appwindows::LoadControlText;
using appwindows::LoadEditValue;
using appwindows::LoadFontSetting;
using appwindows::LoadUserList;
using appwindows::SaveColorSetting;
using appwindows::SaveComboHistory;
using appwindows::SaveControlText;
using appwindows::SaveFontSetting;
using appwindows::TAbout_Form;
using appwindows::TAddTable;
using appwindows::TConfigForm;
using appwindows::TFontChoice;
using appwindows::TMIB_Source_Form;
using appwindows::TSet_SNMP_Params;
using mibtree::TreeWindowHandlers;

namespace {

// Drops the accelerator marks, so a caption with them and one without give the same key: "&Cl&ose"
// becomes "Close".
std::string StripAmpersands(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '&')
            out += c;
    return out;
}

// Empty when the file can be read as a MIB source (a regular file, no link, not too large), else
// why not, naming it.
std::string Unreadable(const std::string& path)
{
    // A missing file is told apart by errno, so no call that could change errno may come between
    // the read and that test. Other failures return the text readFile put in error.
    std::string text;
    std::string error;
    if (plat::readFile(path, text, &error))
        return {};
    return errno == ENOENT ? path + " cannot be read" : error;
}

std::string CurrentDirectory()
{
    return plat::fromQ(QDir::currentPath());
}

} // namespace

// Held for a request's whole run, its boxes and dialogs included; the next request starts from
// the event loop once it is given back.
class TMainForm::Turn {
public:
    // busy_ is a plain flag, not a count: a second Turn inside the first would clear it too early.
    // That is why CarryOutRequest, which holds a Turn, calls CompileNow and not CompileInTurn.
    explicit Turn(TMainForm& w) : w_(w) { w_.busy_ = true; }
    ~Turn()
    {
        // The flag is cleared before the timer is set, because RunNextRequest returns at once
        // while busy_ is true. The zero timer lets the current call stack unwind before the next
        // job starts, and with the window as its context it does not fire after the window is
        // gone.
        w_.busy_ = false;
        if (!w_.waiting_.empty())
            QTimer::singleShot(0, &w_, [w = &w_] { w->RunNextRequest(); });
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    TMainForm& w_;
};

// Builds the menus first, then the tool bars and panels, since later steps look up what earlier
// ones made: BuildPanels finds the "Windows1" menu in the menu bar. doCreate comes last, when the
// controls exist and the OnCreate, OnShow and OnCloseQuery handlers are assigned.
TMainForm::TMainForm(std::vector<std::string> args, QWidget* owner)
    : plat::Form(owner), args_(std::move(args)), compiler_(std::make_unique<mibc::Compiler>(*this))
{
    setObjectName("TMainForm");
    setCaption("Corvane MIB Compiler");
    for (plat::CustomColors& custom : CustomColors)
        custom.fill(plat::clWhite);
    resize(826, 596);
    setPosition(plat::poDesktopCenter);
    BuildMenus();
    BuildToolBars();
    BuildPanels();
    // Made without a parent, so the destructor has to delete it. The search works on whichever
    // tree window is active when OnSearch is called, not on the one active when the dialog was
    // opened.
    Form_Find = new TForm_Find(nullptr);
    Form_Find->OnSearch = [this](const std::string& text, int direction, bool matchCase, bool wholeWord) {
        if (TMDIChild* t = activeTree())
            FindInModuleTree(*t, *Form_Find, text, direction, matchCase, wholeWord);
    };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnCloseQuery = [this](QObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    doCreate();
}

TMainForm::~TMainForm()
{
    // The children go first: their tabs and counts belong to this window.
    for (plat::Form* f : childForms())
        delete f;
    delete Form_Find;
}

// Takes three windows made elsewhere and keeps plain pointers; the destructor does not delete
// them. Each may be null, and the code that uses them tests for that.
void TMainForm::setCompanions(mibprogress::TProgress_Form* progress, TModule_Edit_Form* moduleEdit, TAbout_Form* about)
{
    progress_ = progress;
    moduleEdit_ = moduleEdit;
    about_ = about;
    // LocateImport sets this folder again before it asks, so a folder chosen later in the run is
    // used as well.
    if (moduleEdit_)
        moduleEdit_->initialDir = startFolder_;
    if (about_) {
        about_->OnWebAddress = [this] { VisitWebSite(); };
        const std::string home = appwindows::ReadHomePage();
        if (!home.empty())
            about_->SetWebAddress(home);
    }
}

// Looks a command up by its caption, with or without accelerator marks. Tool bar buttons have keys
// starting with "tool:", so "Info" is the menu item and "tool:Info" the button. An unknown name
// gives null, which most callers here do not test for, so a changed caption must be changed in the
// lookups too.
QAction* TMainForm::action(const std::string& name) const
{
    auto it = actions_.find(StripAmpersands(name));
    return it == actions_.end() ? nullptr : it->second;
}

// ---- make-up ----

void TMainForm::BuildMenus()
{
    using namespace plat::menu;
    // Returns an empty string when no module is selected, which the Delete MIB item tests before
    // it acts.
    auto selected = [this]() -> std::string {
        plat::ListItem* item = Module_Panel->selected();
        return item ? item->caption() : std::string();
    };
    // Level 0 rows open a menu and level 1 rows are its items. The second column names the menu
    // for findChild, as with "Edit" and "Windows1". Items that start disabled are enabled later:
    // the file and print commands by SourceCommands, the module commands by UpdateModuleCommands,
    // the clipboard commands by EditMenuOpening, Info and Table View by the handlers of a tree
    // window.
    const plat::MenuEntry rows[] = {
        {0, "File", "&File", {}, kSubmenu},
        {1, nullptr, "&Open...", [this] { OpenFileCommand(); }, 0, "Ctrl+O"},
        {1, nullptr, "&Compile...", [this] { CompileCommand(); }},
        {1, nullptr, "&Save", [this] { SaveCommand(); }, kDisabled, "Ctrl+S"},
        {1, nullptr, "Save As...", [this] { SaveAsCommand(); }, kDisabled},
        {1, nullptr, "&Print...", [this] { PrintCommand(); }, kDisabled, "Ctrl+P"},
        {1, nullptr, "Print Preview", [this] { PrintPreviewCommand(); }, kDisabled},
        {1, nullptr, "Delete MIB",
         [this, selected] {
             if (!selected().empty())
                 RemoveModule(selected());
         },
         kDisabled},
        {1, nullptr, "Add MIB...", [this] { CompileCommand(); }, kHidden},
        {1, nullptr, "-"},
        {1, nullptr, "&Exit", [this] { closeForm(); }},
        // The edit commands act on the active source window.
        {0, "Edit", "&Edit", {}, kSubmenu},
        {1, nullptr, "Undo", [this] { EditCommand(&TMIB_Source_Form::Undo); }, kDisabled},
        {1, nullptr, "-"},
        {1, nullptr, "Cut", [this] { EditCommand(&TMIB_Source_Form::Cut); }, kDisabled},
        {1, nullptr, "Copy", [this] { EditCommand(&TMIB_Source_Form::Copy); }, kDisabled},
        {1, nullptr, "Paste", [this] { EditCommand(&TMIB_Source_Form::Paste); }, kDisabled},
        {1, nullptr, "Delete", [this] { EditCommand(&TMIB_Source_Form::DeleteSelection); }, kDisabled},
        {1, nullptr, "-"},
        {1, nullptr, "Select All", [this] { EditCommand(&TMIB_Source_Form::SelectAll); }, kDisabled},
        {1, nullptr, "-"},
        {1, nullptr, "Find...", [this] { EditCommand(&TMIB_Source_Form::OpenFind); }, kDisabled},
        {1, nullptr, "Go to Line...", [this] { EditCommand(&TMIB_Source_Form::OpenGoto); }, kDisabled},
        {0, "View", "&View", {}, kSubmenu},
        {1, nullptr, "Open MIB Tree", [this] { OpenModuleTree(); }, kDisabled},
        {1, nullptr, "Open MIB File", [this] { OpenStoredSource(); }, kDisabled},
        {1, nullptr, "-"},
        {1, nullptr, "Set Module Font...", [this] { SetFontCommand(0); }},
        {1, nullptr, "Set MIB Tree Font...", [this] { SetFontCommand(1); }},
        {1, nullptr, "Set MIB File Font...", [this] { SetFontCommand(2); }},
        {1, nullptr, "Set Module Color...", [this] { SetColorCommand(0); }},
        {1, nullptr, "Set MIB Tree Color...", [this] { SetColorCommand(1); }},
        {1, nullptr, "Set MIB File Color...", [this] { SetColorCommand(2); }},
        {1, nullptr, "-"},
        {1, nullptr, "&Info", [this] { InfoCommand(0); }, kDisabled},
        {1, nullptr, "Tabl&e View", [this] { InfoCommand(1); }, kDisabled},
        {1, nullptr, "-"},
        {1, nullptr, "Display &Line Number", [this] { DisplayLineNumberCommand(); }, kChecked},
        {1, nullptr, "Too&l Bar", [this] { ToggleToolBar(); }, kChecked},
        {1, nullptr, "&MIB", [this] { ToggleModulePanel(); }, kChecked},
        {1, nullptr, "Open &File Tabs", [this] { ToggleFileTabs(); }, kChecked},
        {1, nullptr, "&Output", [this] { ToggleOutputPanel(); }, kCheckable},
        {1, nullptr, "Status &Bar", {}, kHidden | kChecked},
        {0, "Tools", "&Tools", {}, kSubmenu | kHidden},
        {1, nullptr, "Corvane MIB Browser", [this] { StartMibBrowser(); }},
        {0, "Windows1", "&Window", {}, kSubmenu | kDisabled},
        {1, nullptr, "&Arrange Icons", [this] { plat::arrangeIcons(MdiArea); }},
        {1, nullptr, "&Cascade", [this] { MdiArea->cascadeSubWindows(); }},
        {1, nullptr, "&Tile", [this] { MdiArea->tileSubWindows(); }},
        {1, nullptr, "&Cl&ose",
         [this] {
             if (plat::Form* f = plat::activeMdiChild(MdiArea))
                 f->closeForm();
         }},
        {1, nullptr, "&Close A&ll",
         [this] {
             // Each close is queued, so it runs from the event loop after this loop has ended. A
             // window may be gone by the time its turn comes; the QPointer is then null and the
             // call does nothing.
             for (plat::Form* f : childForms())
                 QMetaObject::invokeMethod(
                     f,
                     [p = QPointer<plat::Form>(f)] {
                         if (p)
                             p->closeForm();
                     },
                     Qt::QueuedConnection);
         }},
        {0, "Help", "&Help", {}, kSubmenu},
        {1, nullptr, "&Help Topics", {}, kHidden, "F1"},
        {1, nullptr, "&Corvane Web Site", [this] { VisitWebSite(); }},
        {1, nullptr, "&About... ", [this] { ShowAbout(); }},
    };
    // The result has one action per row in row order, separators included. The loop below relies
    // on that when it pairs actions[i] with rows[i].
    const std::vector<QAction*> actions = plat::buildMenu(menuBar(), rows);
    // The commands are known by their captions without the accelerator marks.
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (rows[i].level > 0 && std::string_view(rows[i].caption) != "-")
            actions_[StripAmpersands(rows[i].caption)] = actions[i];
    // The edit commands are not kept up to date while the user works; their state is worked out
    // each time the menu is about to open.
    connect(menuBar()->findChild<QMenu*>("Edit"), &QMenu::aboutToShow, this, [this] { EditMenuOpening(); });
}

void TMainForm::BuildToolBars()
{
    ToolBar2 = addToolBar("ToolBar2");
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setIconSize(QSize(20, 20));
    ToolBar2->setMovable(false);
    struct Button {
        const char* hint;
        QStyle::StandardPixmap icon;
        std::function<void()> run;
        bool enabled = true, visible = true;
    };
    // Adds one button and records it under "tool:" plus its hint, so a hint is also the key that
    // action() needs. The prefix keeps "Info" and "Table View" apart from the menu items with the
    // same captions.
    auto add = [this](const Button& b) {
        QAction* a = ToolBar2->addAction(style()->standardIcon(b.icon), plat::toQ(b.hint));
        a->setToolTip(plat::toQ(b.hint));
        a->setEnabled(b.enabled);
        a->setVisible(b.visible);
        // A button without a run function gets no triggered connection; Node Property is one of
        // these and acts through its toggled signal instead.
        if (b.run)
            connect(a, &QAction::triggered, this, [run = b.run] { run(); });
        actions_[std::string("tool:") + b.hint] = a;
        return a;
    };
    add({"Compile", QStyle::SP_MediaPlay, [this] { CompileCommand(); }});
    add({"Open MIB file", QStyle::SP_DialogOpenButton, [this] { OpenFileCommand(); }});
    add({"Save MIB file", QStyle::SP_DialogSaveButton, [this] { SaveCommand(); }, false});
    add({"Print MIB source", QStyle::SP_FileDialogDetailedView, [this] { PrintCommand(); }, false});
    add({"Print Preview", QStyle::SP_FileDialogContentsView, [this] { PrintPreviewCommand(); }, false});
    ToolBar2->addSeparator();
    add({"Expand tree", QStyle::SP_ArrowDown, [this] { ExpandTreeCommand(true); }, false});
    add({"Collapse tree", QStyle::SP_ArrowUp, [this] { ExpandTreeCommand(false); }, false});
    ToolBar2->addSeparator();
    add({"Info", QStyle::SP_MessageBoxInformation, [this] { InfoCommand(0); }, false});
    add({"Table View", QStyle::SP_FileDialogListView, [this] { InfoCommand(1); }, false});
    // Starts pressed, before the toggled signal is connected. New tree windows read this state
    // through the nodePropertyShown handler, while open ones are told by the connection below.
    QAction* property = add({"Node Property", QStyle::SP_FileDialogInfoView, {}});
    property->setCheckable(true);
    property->setChecked(true);
    // The latching button shows or hides the property pane of every tree window.
    connect(property, &QAction::toggled, this, [this](bool on) {
        for (plat::Form* f : childForms())
            if (auto* t = qobject_cast<TMDIChild*>(f))
                t->ShowPropertyPane(on);
    });
    ToolBar2->addSeparator();
    add({"Find", QStyle::SP_FileDialogContentsView, [this] { FindTreeCommand(); }, true, false});
    add({"Find Next", QStyle::SP_ArrowForward, [this] { FindNextTreeCommand(); }, true, false});
    // Hidden because the two find buttons before it are hidden too; a visible one would leave two
    // separators side by side.
    ToolBar2->addSeparator()->setVisible(false);
    add({"Visit Corvane web site", QStyle::SP_DriveNetIcon, [this] { VisitWebSite(); }});
    add({"Help", QStyle::SP_DialogHelpButton, {}, true, false});

    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->addWidget(new QLabel("Browse Agent IP :  ", ToolBar1));
    CB_IP = new QComboBox(ToolBar1);
    CB_IP->setObjectName("CB_IP");
    plat::setEditableAsTyped(CB_IP);
    // Pressing Enter must not add an entry by itself; the text goes into the history through
    // SaveComboHistory, after the address has been checked.
    CB_IP->setInsertPolicy(QComboBox::NoInsert);
    CB_IP->setToolTip("IP Address");
    // Fifteen characters hold the longest dotted IPv4 address, such as 255.255.255.255.
    CB_IP->lineEdit()->setMaxLength(15);
    CB_IP->setMinimumWidth(130);
    ToolBar1->addWidget(CB_IP);
    BitBtn1 = new QToolButton(ToolBar1);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    BitBtn1->setToolTip("SNMP Configuration");
    ToolBar1->addWidget(BitBtn1);
    // Three levels of checking follow: each change is filtered for refused characters, Enter
    // checks the whole address and saves it, and the button checks it before its dialog opens.
    connect(CB_IP, &QComboBox::editTextChanged, this, [this](const QString& t) { AddressChanged(t); });
    connect(CB_IP->lineEdit(), &QLineEdit::returnPressed, this, [this] { AgentAddressEnter(); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { ConfigurationButton(); });
}

void TMainForm::BuildPanels()
{
    QWidget* c = client();
    auto* layout = new QVBoxLayout(c);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    c->setAutoFillBackground(true);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Window, plat::toQColor(plat::clBtnShadow));
    c->setPalette(pal);

    // The outer splitter puts the work area above the output panel; the inner one puts the module
    // list left of the tabs and child windows. FormShow sets their first sizes, once the client
    // area has its real size.
    Splitter1 = new QSplitter(Qt::Vertical, c);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(5);
    Splitter2 = new QSplitter(Qt::Horizontal, Splitter1);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setHandleWidth(5);

    Panel1 = new QWidget(Splitter2);
    Panel1->setObjectName("Panel1");
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(3, 3, 3, 3);
    // The 3 pixel margin around the list belongs to Panel1 itself. The event filter watches
    // presses there and hides the panel; presses on the list go to the list.
    Panel1->installEventFilter(this);
    Module_Panel = new plat::ListView(Panel1);
    Module_Panel->setObjectName("Module_Panel");
    Module_Panel->setViewStyle(plat::vsReport);
    Module_Panel->setRowSelect(true);
    Module_Panel->addColumn("MIB", 120);
    Module_Panel->addColumn("Root ID", 100);
    Module_Panel->addColumn("Imported Modules", 150);
    appwindows::KeepModuleNamesWhole(*Module_Panel);
    p1->addWidget(Module_Panel);
    // Selection, click and column click lead to the same update, so the module commands follow the
    // selection however it changed.
    Module_Panel->OnSelectItem = [this](QObject*, plat::ListItem*, bool) { UpdateModuleCommands(); };
    Module_Panel->OnDblClick = [this](QObject*) { OpenModuleTree(); };
    Module_Panel->OnClick = [this](QObject*) { UpdateModuleCommands(); };
    Module_Panel->OnColumnClick = [this](QObject*, int) { UpdateModuleCommands(); };
    // The Delete key removes the module whose item has the focus.
    Module_Panel->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Delete)
            if (plat::ListItem* item = Module_Panel->itemFocused())
                RemoveModule(item->caption());
    };
    Module_Panel->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Module_Panel->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Module_Panel->view()->viewport()->mapToGlobal(pos)); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    const plat::MenuEntry moduleRows[] = {
        {0, nullptr, "Delete MIB Module",
         [this] {
             if (plat::ListItem* item = Module_Panel->selected())
                 RemoveModule(item->caption());
         }},
        {0, nullptr, "Add MIB Module", [this] { CompileCommand(); }},
        {0, nullptr, "-"},
        {0, nullptr, "Open MIB Tree", [this] { OpenModuleTree(); }},
        {0, nullptr, "Open MIB File", [this] { OpenStoredSource(); }},
    };
    const std::vector<QAction*> moduleItems = plat::buildMenu(PopupMenu1, moduleRows);
    // The items that act on a module are offered only while one is selected.
    const std::vector<QAction*> onSelected = {moduleItems[0], moduleItems[3], moduleItems[4]};
    // onSelected is copied into the handler because it is a local variable that ends with this
    // function.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this, onSelected] {
        const bool any = Module_Panel->selected() != nullptr;
        for (QAction* a : onSelected)
            a->setEnabled(any);
    });

    auto* right = new QWidget(Splitter2);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    PageControl1 = new QTabBar(right);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setFixedHeight(27);
    PageControl1->setExpanding(false);
    // The filter handles right clicks on the tabs; other presses go on to the tab bar.
    PageControl1->installEventFilter(this);
    rl->addWidget(PageControl1);
    MdiArea = new QMdiArea(right);
    MdiArea->setObjectName("MdiArea");
    rl->addWidget(MdiArea, 1);
    // Below the Window menu's commands, one entry per open child window (the active one ticked)
    // that shows it with its tab.
    plat::attachWindowMenu(menuBar()->findChild<QMenu*>("Windows1"), MdiArea,
                           {.ownCommands = true,
                            .numbered = false,
                            .separator = false,
                            .visibleOnly = false,
                            .activate = [this](QMdiSubWindow* sub) {
                                if (auto* form = qobject_cast<plat::Form*>(sub->widget()))
                                    ShowTabWindow(plat::tag(form));
                            }});
    // This signal stands for a choice by the user. Code that adds, removes or selects a tab blocks
    // the tab bar's signals first, so that window and tab do not keep activating each other. The
    // index is -1 when the last tab is gone.
    connect(PageControl1, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            ShowTabWindow(PageControl1->tabData(i).toInt());
    });
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName("PopupMenu3");
    // Each item applies its command to the window of the current tab.
    auto tabCommand = [this](int command) {
        return [this, command] {
            const int i = PageControl1->currentIndex();
            if (i >= 0)
                ApplyToTabWindow(PageControl1->tabData(i).toInt(), command);
        };
    };
    const plat::MenuEntry tabRows[] = {
        {0, nullptr, "&Close", tabCommand(0)},    {0, nullptr, "-"},
        {0, nullptr, "&Restore", tabCommand(1)},  {0, nullptr, "Mi&nimize", tabCommand(2)},
        {0, nullptr, "Ma&ximize", tabCommand(3)},
    };
    plat::buildMenu(PopupMenu3, tabRows);

    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName("Panel2");
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(3, 3, 3, 3);
    Output_Panel = new QListWidget(Panel2);
    Output_Panel->setObjectName("Output_Panel");
    Output_Panel->setMinimumHeight(20);
    p2->addWidget(Output_Panel);
    // When the main window grows, the extra room goes to the work area rather than to the output
    // panel, and within the work area to the child windows rather than to the module list.
    Splitter1->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 1);
    layout->addWidget(Splitter1);

    StatusBar1 = new plat::StatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    // Seven panels, numbered from 0. This file writes to 0, 1 and 5 itself; ShowStatusText takes
    // the number from its caller.
    for (int w : {250, 120, 50, 50, 150, 100, 50})
        StatusBar1->addPanel(w);
    setStatusBar(StatusBar1);
    StatusBar1->setFixedHeight(19);

    // The hidden mirrors of the SNMP settings.
    auto hidden = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->hide();
        return e;
    };
    // Edit1 holds the agent address, Edit3 the read community, Edit4 the write community and
    // ED_Version the version. AddressChanged, SetCommunities and the query windows write to them,
    // and CheckAgentAddress stores the first three.
    Edit1 = hidden("Edit1");
    Edit3 = hidden("Edit3");
    Edit4 = hidden("Edit4");
    ED_Version = hidden("ED_Version");
    CB_UserName = new QComboBox(this);
    CB_UserName->setObjectName("CB_UserName");
    plat::setEditableAsTyped(CB_UserName);
    CB_UserName->hide();

    QPalette listPal = Module_Panel->view()->palette();
    listPal.setColor(QPalette::Base, plat::toQColor(ColorDialog1));
    Module_Panel->view()->setPalette(listPal);
    // These fonts apply until LoadSettings finds stored ones. FontDialog1 is for the module list,
    // FontDialog2 for the trees and the output panel, FontDialog3 for source text.
    FontDialog1.font = FontDialog2.font = QApplication::font();
    FontDialog3.font = plat::formFont("Courier New", 11);
}

// ---- life cycle ----

void TMainForm::FormCreate(QObject*)
{
    closingDone_ = false;
    LoadModuleList();
    LoadControlText(Edit1, appwindows::kAgentIpKey);
    LoadControlText(Edit3, appwindows::kReadCommunityKey);
    LoadControlText(Edit4, appwindows::kWriteCommunityKey);
    LoadEditValue(ED_Version, appwindows::kUserDataKey, appwindows::kVersionValue);
    // With no stored version the field gets the default text, so LoadSnmpDefaults below does not
    // see an empty one.
    if (ED_Version->text().isEmpty())
        ED_Version->setText(appwindows::kVersionWhenUnset);
    startFolder_ = appwindows::ReadKeyValue(appwindows::kFileDirectoryKey, appwindows::kCurrentValue);
    // Without a stored folder the file dialogs start in the current directory of the process.
    if (startFolder_.empty())
        startFolder_ = CurrentDirectory();
    const cvsnmp::CvSNMPDefaults start = cvsnmp::CvSNMPInitialize("");
    LoadComboHistory(CB_IP, appwindows::kAgentIpKey);
    LoadUserList(CB_UserName, appwindows::kUserDataKey);
    snmpDefaults_ = appwindows::LoadSnmpDefaults(start, {plat::fromQ(Edit1->text()), plat::fromQ(Edit3->text()),
                                                         plat::fromQ(Edit4->text()), plat::fromQ(ED_Version->text()),
                                                         plat::fromQ(CB_UserName->currentText())});
    LoadSettings();
    // Arms paintEvent, which acts on the command line at the first paint and then clears the flag.
    firstPaint_ = true;
}

void TMainForm::LoadSettings()
{
    // Fonts and colours are stored from the first close on: before that the designed ones stay.
    // The first one missing ends the loads; those done stay.
    (void)(LoadFontSetting(FontDialog1, "Module") && LoadFontSetting(FontDialog2, "Tree") &&
           LoadFontSetting(FontDialog3, "File") && LoadColorSetting(ColorDialog1, "Module") &&
           LoadColorSetting(ColorDialog2, "Tree") && LoadColorSetting(ColorDialog3, "File"));
    // Applies the fonts and colours whether they were loaded or are still the designed ones. The
    // output panel shares font and colour with the trees.
    Module_Panel->view()->setFont(FontDialog1.font);
    QPalette pal = Output_Panel->palette();
    pal.setColor(QPalette::Base, plat::toQColor(ColorDialog2));
    Output_Panel->setPalette(pal);
    Output_Panel->setFont(FontDialog2.font);
}

// Writes the six values under the same names that LoadSettings reads. LoadSettings stops at the
// first missing one, so a value added here but absent from an older store would end the loading
// there.
void TMainForm::SaveSettings()
{
    SaveFontSetting(FontDialog1, "Module");
    SaveFontSetting(FontDialog2, "Tree");
    SaveFontSetting(FontDialog3, "File");
    SaveColorSetting(ColorDialog1, "Module");
    SaveColorSetting(ColorDialog2, "Tree");
    SaveColorSetting(ColorDialog3, "File");
}

void TMainForm::FormShow(QObject*)
{
    // The mark is kept as a dynamic property on the window, so the layout is done on the first
    // show and sizes the user has set survive a later hide and show.
    static const char* const kLaidOut = "kelvrinLaidOut";
    if (property(kLaidOut).toBool())
        return;
    setProperty(kLaidOut, true);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int w = screen ? screen->geometry().width() : 0;
    // On a screen 800 or 1024 wide the window goes to a fixed place; any other width, or no screen
    // at all, puts it in the top left corner.
    move(w == 800 ? QPoint(5, 36) : w == 1024 ? QPoint(114, 126) : QPoint(0, 0));
    const int clientW = client()->width();
    const int clientH = client()->height();
    // The module list gets about a fifth of the width. For a client 826 wide that is 826 / 5 - 2 =
    // 163, which leaves 663 for the child windows, and the first column stays at 120 because 163 /
    // 2 = 81 is less.
    const int panelW = clientW / 5 - 2;
    Splitter2->setSizes({panelW, clientW - panelW});
    Module_Panel->setColumnWidth(0, std::max(120, panelW / 2));
    // The output panel gets a sixth of the height. The size is set while the panel is still part
    // of the layout, just before it is hidden.
    Splitter1->setSizes({clientH - clientH / 6, clientH / 6});
    // The tick is cleared together with hiding the panel, because ShowOutputPanel goes by the tick
    // alone to decide whether it has to show it.
    action("&Output")->setChecked(false);
    Panel2->hide();
    CB_IP->setFocus();
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    plat::Form::paintEvent(event);
    if (!firstPaint_)
        return;
    // Cleared before anything else, since a request can open boxes and cause more paint events,
    // and the command line must be acted on once.
    firstPaint_ = false;
    if (args_.empty())
        return;
    // The command line is acted on once the window is up, outside the paint itself.
    const std::string file = args_[0];
    // The first argument is the file and the second the option. Without a second argument the
    // option is empty, and RunRequest then has nothing to carry out.
    const std::string option = args_.size() > 1 ? args_[1] : std::string();
    QTimer::singleShot(0, this, [this, file, option] { RunRequest(file, option); });
}

// Decides whether the main window may close. It asks the user to confirm, then goes through the
// modified source windows, and on the first accepted close saves the fonts and colours. Setting
// canClose to false keeps the window open.
void TMainForm::FormCloseQuery(QObject*, bool& canClose)
{
    if (plat::messageBox("Close MIB Compiler ?", "Confirm", plat::MsgIcon::Question, plat::MsgButtons::YesNo) !=
        plat::mrYes) {
        canClose = false;
        return;
    }
    // Source windows with unsaved changes are asked, the last opened first; Cancel stops the close.
    const std::vector<plat::Form*> children = childForms();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* src = qobject_cast<TMIB_Source_Form*>(*it);
        // Skips tree windows, unchanged files and windows that are closing already, so the user is
        // not asked twice about the same file.
        if (!src || !src->Modified || src->Closing)
            continue;
        // Cleared for each window, so an answer given for an earlier one is not read as the answer
        // for this one.
        closeReply = 0;
        // Brings the tab to the front of the tab bar, so the question and the tab shown belong to
        // the same file.
        SelectWindowTab(plat::tag(src));
        src->closeForm(); // asks the user and sets the reply before it returns
        // 1 means the user cancelled. src is not used after closeForm, since its close handler
        // asks for the window to be freed.
        if (closeReply == 1) {
            canClose = false;
            return;
        }
    }
    // A later close query must not save the settings again.
    if (closingDone_)
        return;
    closingDone_ = true;
    SaveSettings();
    // The engine-boots file stays in the per-user state folder: the next start counts on from it.
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The box that RunNextRequest was waiting for has been hidden. The filter is taken off and the
    // pointer cleared before the retry is set up, so a following box can be watched in its turn.
    // The retry runs from the event loop, after the hide event has been dealt with.
    if (watched == watchedModal_ && event->type() == QEvent::Hide) {
        watchedModal_->removeEventFilter(this);
        watchedModal_ = nullptr;
        QTimer::singleShot(0, this, [this] { RunNextRequest(); });
    }
    if (watched == PageControl1 && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            const int i = PageControl1->tabAt(me->position().toPoint());
            // Returning true here ends the event, so no menu opens and the tab bar does not see
            // the press.
            if (i < 0)
                return true; // no tab under the pointer: no tab to act on
            // Makes the clicked tab current before the menu opens, because the menu's commands act
            // on the current tab. ShowTabWindow is called as well, since no signal comes when that
            // tab was current already.
            PageControl1->setCurrentIndex(i);
            ShowTabWindow(PageControl1->tabData(i).toInt());
            PopupMenu3->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    if (watched == Panel1 && event->type() == QEvent::MouseButtonPress) {
        // A press on the panel's frame, around the list, hides the panel.
        action("&MIB")->setChecked(false);
        Panel1->hide();
        return true;
    }
    return plat::Form::eventFilter(watched, event);
}

// ---- module list ----

plat::db::Database& TMainForm::db()
{
    // The connection is opened on first use and again if it is found closed. Callers should go
    // through this method rather than use db_ directly.
    if (!db_.connected())
        db_ = mibdb::OpenMibDatabase();
    return db_;
}

// Rebuilds the list from the catalogue. The catalogue is read before the list is cleared, so if
// reading throws, the old entries stay. Called at the start and after modules have been stored or
// removed.
void TMainForm::LoadModuleList()
{
    const std::vector<mibdb::CatalogueEntry> entries = mibdb::ReadCatalogue(db());
    Module_Panel->items().beginUpdate();
    Module_Panel->items().clear();
    for (const mibdb::CatalogueEntry& e : entries) {
        plat::ListItem* item = Module_Panel->items().add();
        item->setCaption(e.moduleName);
        item->addSubItem(e.rootId);
        item->addSubItem(e.importedModule);
    }
    Module_Panel->items().endUpdate();
    // Clearing the list took the selection with it, so the commands that need a module have to be
    // updated.
    UpdateModuleCommands();
}

std::vector<std::string> TMainForm::moduleNames() const
{
    std::vector<std::string> out;
    for (int i = 0; i < Module_Panel->items().count(); ++i)
        out.push_back(Module_Panel->items().item(i)->caption());
    return out;
}

void TMainForm::SelectModule(const std::string& name)
{
    Module_Panel->setSelected(Module_Panel->findCaption(name));
}

// Enables the three menu commands that need a selected module. The popup menu does the same for
// its own items when it opens.
void TMainForm::UpdateModuleCommands()
{
    const bool any = Module_Panel->selected() != nullptr;
    for (const char* a : {"Open MIB Tree", "Open MIB File", "Delete MIB"})
        action(a)->setEnabled(any);
}

void TMainForm::OpenModuleTree()
{
    plat::ListItem* item = Module_Panel->selected();
    if (!item)
        return;
    const std::string m = item->caption();
    // An open window with the module's name as its caption is brought to the front and no second
    // one is made. The names are compared exactly.
    for (plat::Form* f : childForms())
        if (f->caption() == m) {
            ShowTabWindow(plat::tag(f));
            return;
        }
    // The flag is 0 for a module that HasNoTree names and 1 for the others.
    CreateMDIChild(m, mibtree::HasNoTree(m) ? 0 : 1);
}

// ---- child windows and tabs ----

std::vector<plat::Form*> TMainForm::childForms() const
{
    std::vector<plat::Form*> out;
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = qobject_cast<plat::Form*>(w->widget()))
            out.push_back(f);
    return out;
}

// Makes a new form a child window with a tab. The form is tagged with the present windowCounter_,
// and AddWindowTab gives the tab the same number before it counts on, so nothing between the two
// may change the counter.
void TMainForm::Adopt(plat::Form* child, const std::string& tabText)
{
    const int tag = windowCounter_;
    plat::setTag(child, tag);
    child->setMdiParent(MdiArea);
    child->OnClose = [](QObject*, plat::CloseAction& a) { a = plat::caFree; };
    // The form's own OnActivate is kept in own and called after the tab has been selected; plain
    // assignment would lose it. During showForm below the tab does not exist yet, and
    // SelectWindowTab then finds nothing and does nothing.
    child->OnActivate = [this, tag, own = child->OnActivate](QObject* sender) {
        SelectWindowTab(tag);
        if (own)
            own(sender);
    };
    // The kind is worked out now and kept in the handler below, because by the time destroyed is
    // emitted the object is no longer a TMDIChild and the cast would give null.
    const bool tree = qobject_cast<TMDIChild*>(child) != nullptr;
    (tree ? treeWindowCount_ : sourceWindowCount_)++;
    // Runs when the child is deleted, however it was closed: it counts the window out, switches
    // off commands that no longer apply and removes the tab. The commands come back when another
    // tree window reports its state.
    connect(child, &QObject::destroyed, this, [this, tag, tree] {
        (tree ? treeWindowCount_ : sourceWindowCount_)--;
        if (tree)
            for (const char* a : {"Info", "tool:Info", "Table View", "tool:Table View"})
                action(a)->setEnabled(false);
        if (treeWindowCount_ + sourceWindowCount_ == 0)
            for (const char* a : {"tool:Expand tree", "tool:Collapse tree"})
                action(a)->setEnabled(false);
        RemoveWindowTab(tag);
        // Deferred to the event loop, because childForms may still find the subwindow of the form
        // that is just being destroyed.
        QTimer::singleShot(0, this, [this] { UpdateWindowMenu(); });
    });
    child->showForm();
    child->mdiSubWindow()->showMaximized();
    // Comes after the window is shown, and makes the new tab current without sending a signal.
    AddWindowTab(tabText);
    UpdateWindowMenu();
}

// The Window menu can be opened while at least one child window exists. It is found by its object
// name, not by its caption.
void TMainForm::UpdateWindowMenu()
{
    menuBar()->findChild<QMenu*>("Windows1")->menuAction()->setEnabled(!childForms().empty());
}

// With firstOnly it closes the first window that has this caption, whatever its kind; without it,
// each tree window with this caption. A source window usually has a path as its caption, so a
// module name does not match it.
void TMainForm::CloseModuleWindows(const std::string& moduleName, bool firstOnly)
{
    for (plat::Form* f : childForms())
        if (f->caption() == moduleName && (firstOnly || qobject_cast<TMDIChild*>(f))) {
            f->closeForm();
            delete f; // at once: the module's window is gone before the list changes
            if (firstOnly)
                return;
        }
}

// Opens the tree window of a module, after closing one that is already open for it. The window
// reaches this form through the handlers set here. If the constructor throws, the user sees the
// error and no window or tab is added.
void TMainForm::CreateMDIChild(const std::string& moduleName, int treeFlag)
{
    CloseModuleWindows(moduleName, false);
    TreeWindowHandlers h;
    // Info and Table View exist both as a menu item and as a tool button, so each state is set on
    // both.
    h.enableInfoTable = [this](bool info, bool table) {
        for (const char* a : {"Info", "tool:Info"})
            action(a)->setEnabled(info);
        for (const char* a : {"Table View", "tool:Table View"})
            action(a)->setEnabled(table);
    };
    h.expandButtons = [this](bool expand, bool collapse) {
        action("tool:Expand tree")->setEnabled(expand);
        action("tool:Collapse tree")->setEnabled(collapse);
    };
    h.agentAddress = [this] { return plat::fromQ(CB_IP->currentText()); };
    h.oidTableCode = [] { return appwindows::ReadOidTableCode(); };
    h.info = [this] { InfoCommand(0); };
    h.tableView = [this] { InfoCommand(1); };
    h.nodePropertyShown = [this] { return action("tool:Node Property")->isChecked(); };
    h.progressForm = [this] { return progress_; };
    // Gives a tree the font and colour chosen for trees. Windows that are already open are changed
    // by ApplyFont and ApplyColors instead.
    h.treeLook = [this](plat::TreeView* tree) {
        QPalette pal = tree->palette();
        pal.setColor(QPalette::Base, plat::toQColor(ColorDialog2));
        tree->setPalette(pal);
        tree->setFont(FontDialog2.font);
    };
    h.findTextGiven = [this] { return !Form_Find->ED_Find->text().isEmpty(); };
    // When a tree window becomes active, the texts left by a source window are cleared and the
    // commands that need a source window are switched off.
    h.activated = [this] {
        StatusBar1->panel(1)->setText("");
        StatusBar1->panel(5)->setText("");
        SourceCommands(false);
    };
    h.find = [this] { FindTreeCommand(); };
    h.findNext = [this] { FindNextTreeCommand(); };
    // The handlers are filled before the window exists, so they cannot hold a pointer to it. They
    // keep the module name and look for the tree window with that caption when they are called.
    h.getWalk = [this, moduleName] {
        for (plat::Form* f : childForms())
            if (auto* t = qobject_cast<TMDIChild*>(f); t && t->caption() == moduleName)
                GetWalkCommand(t);
    };
    h.nodeProperty = [this] { action("tool:Node Property")->toggle(); };
    h.oidTable = [this, moduleName] {
        for (plat::Form* f : childForms())
            if (auto* t = qobject_cast<TMDIChild*>(f); t && t->caption() == moduleName)
                OidTableCommand(t);
    };
    TMDIChild* child = nullptr;
    try {
        child = new TMDIChild(nullptr, treeFlag, moduleName, db(), std::move(h));
    } catch (const std::exception& e) {
        plat::messageBox(e.what(), "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
        return;
    }
    Adopt(child, moduleName);
}

// Shows a file in a source window, using the one already open for the same path if there is one. A
// line of 0 just opens the file; a higher one also reports a failed compile and has the line
// selected. An exception from the window's constructor goes on to the caller, and the callers here
// turn it into a message.
void TMainForm::CreateMIB_SRC_Form(const std::string& path, int line)
{
    TMIB_Source_Form* src = nullptr;
    for (plat::Form* f : childForms())
        if (auto* s = qobject_cast<TMIB_Source_Form*>(f); s && s->caption() == path) {
            src = s;
            ShowTabWindow(plat::tag(src));
            break;
        }
    if (!src) {
        // The window is given windowCounter_ as its number, the same value Adopt then uses as its
        // tag.
        src = new TMIB_Source_Form(*this, windowCounter_, path);
        Adopt(src, path);
    }
    // Set for a window that was open already too, so the line of an earlier compile does not stay.
    src->ErrorLine = line;
    if (line > 0) {
        plat::messageBox(fmt::format("Compile failed, error in line: {}", line), "Compiler", plat::MsgIcon::None,
                         plat::MsgButtons::Ok);
        // Sent after the box has been answered, so the line is selected with the source window
        // back in front.
        src->messages.post(appwindows::SRC_SELECT_ERROR_LINE);
    }
}

void TMainForm::AddWindowTab(const std::string& text)
{
    // A text with a slash or backslash is a path: "/mibs/A.mib" gives the tab "A.mib" with a file
    // icon. A text without one is a module name, which is kept whole and gets a folder icon.
    const size_t cut = text.find_last_of("/\\");
    const std::string caption = cut == std::string::npos ? text : text.substr(cut + 1);
    const int image = cut == std::string::npos ? 1 : 0;
    // Takes the number Adopt has just given the window and moves the counter on. Numbers are not
    // used again during a run, so a tab cannot be taken for that of a window closed earlier.
    const int tag = windowCounter_++;
    const QIcon icon = style()->standardIcon(image == 0 ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
    // Without the block, adding the first tab or selecting the new one would send currentChanged
    // and activate a window from inside Adopt.
    const QSignalBlocker block(PageControl1);
    const int i = PageControl1->addTab(icon, plat::toQ(caption));
    PageControl1->setTabData(i, tag);
    PageControl1->setCurrentIndex(i);
}

// Tabs are found by the number stored in them, because an index shifts when a tab before it is
// removed. Returns -1 when no tab has the number.
int TMainForm::TabIndexOf(int tag) const
{
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->tabData(i).toInt() == tag)
            return i;
    return -1;
}

void TMainForm::RemoveWindowTab(int tag)
{
    // Removing the current tab makes another one current. The block keeps that from activating a
    // window while this one is still being destroyed.
    const QSignalBlocker block(PageControl1);
    if (const int i = TabIndexOf(tag); i >= 0)
        PageControl1->removeTab(i);
}

void TMainForm::SelectWindowTab(int tag)
{
    // Called when a window has been activated, so the tab follows the window; a signal from here
    // would activate the window again.
    const QSignalBlocker block(PageControl1);
    if (const int i = TabIndexOf(tag); i >= 0)
        PageControl1->setCurrentIndex(i);
}

// Brings the window with this number to the front. Its OnActivate then selects the tab through
// SelectWindowTab. Nothing happens if no window has the number.
void TMainForm::ShowTabWindow(int tag)
{
    for (plat::Form* f : childForms())
        if (plat::tag(f) == tag) {
            QMdiSubWindow* w = f->mdiSubWindow();
            // Only a minimized window is restored; a maximized one keeps its state.
            if (w->isMinimized())
                w->showNormal();
            w->show();
            MdiArea->setActiveSubWindow(w);
        }
}

// Carries out a command of the tab menu: 1 restores, 2 minimizes, 3 maximizes, and any other
// number closes the window. It returns right after the match, since a closed form must not be used
// again.
void TMainForm::ApplyToTabWindow(int tag, int command)
{
    for (plat::Form* f : childForms())
        if (plat::tag(f) == tag) {
            QMdiSubWindow* w = f->mdiSubWindow();
            switch (command) {
            case 1: w->showNormal(); break;
            case 2: w->showMinimized(); break;
            case 3: w->showMaximized(); break;
            default: f->closeForm(); break;
            }
            return;
        }
}

std::vector<std::string> TMainForm::tabNames() const
{
    std::vector<std::string> out;
    // The names come from the stored numbers, not from the positions: the tab with number 3 is
    // "Page3" even after the tabs before it have been closed.
    for (int i = 0; i < PageControl1->count(); ++i)
        out.push_back("Page" + std::to_string(PageControl1->tabData(i).toInt()));
    return out;
}

std::vector<std::string> TMainForm::tabCaptions() const
{
    std::vector<std::string> out;
    for (int i = 0; i < PageControl1->count(); ++i)
        out.push_back(plat::fromQ(PageControl1->tabText(i)));
    return out;
}

// ---- compile ----

void TMainForm::CompileCommand()
{
    std::string path;
    if (TMIB_Source_Form* src = activeSource()) {
        // A file with unsaved changes is saved first; the saved file is compiled.
        if (src->Modified && !SaveSourceWindow(*src))
            return;
        path = src->filePath();
    } else {
        plat::FileDialogRequest r;
        r.fileName = "*.MIB";
        r.filter = "*.mib|*.mib";
        r.initialDir = startFolder_;
        std::optional<std::string> chosen = plat::fileDialog(this, r);
        if (!chosen)
            return;
        RememberFolder(*chosen);
        path = *chosen;
    }
    CompileMibFile(path);
}

// Shows the panel if it is not shown yet. Tick and panel are set together, since the tick is what
// the next call goes by.
void TMainForm::ShowOutputPanel()
{
    if (action("&Output")->isChecked())
        return;
    action("&Output")->setChecked(true);
    Panel2->show();
    Output_Panel->show();
}

// Compiles at once if it can, and returns the real outcome. Otherwise the job is queued and the
// outcome returned here says only that it waits; what the compile later gives is not passed to
// this caller.
CompileOutcome TMainForm::CompileMibFile(const std::string& path)
{
    if (!MustWait())
        return CompileInTurn(path);
    // A compile asked for while another request runs or a box is open runs in its turn.
    Queue([this, path] { CompileInTurn(path); });
    CompileOutcome outcome;
    outcome.Reason = "the compile waits for the requests before it";
    return outcome;
}

// The entry for a compile that does not hold the turn yet. The turn is given back when CompileNow
// returns or throws.
CompileOutcome TMainForm::CompileInTurn(const std::string& path)
{
    Turn turn(*this);
    return CompileNow(path);
}

// Does the compile itself and must run with the turn held. During the run the compiler's callbacks
// fill firstError_ and firstErrorLine_, and the lambdas below note why a module was refused or not
// found. From these the outcome's Reason is put together at the end.
CompileOutcome TMainForm::CompileNow(const std::string& path)
{
    CompileOutcome outcome;
    compiling_ = true;
    // Both are cleared after compiling_ is set and before the compiler starts, so the reason
    // cannot name an error of an earlier compile.
    firstError_.clear();
    firstErrorLine_ = 0;
    ShowOutputPanel();
    std::string confirmedMain;
    std::string declined;   // the main module the user chose to keep as stored
    std::string notLocated; // the imported module whose path was not given
    // Asked about the main module. A name that is not in the list may be stored without a
    // question; one that is there needs the user's consent, and the answer is kept either for the
    // writer or for the reason.
    auto mayReplace = [&](const std::string& name) {
        if (!Module_Panel->findCaption(name))
            return true;
        if (!OverwriteModule(name)) {
            declined = name;
            return false;
        }
        confirmedMain = name;
        return true;
    };
    // Keeps the first import that could not be found, since a later one must not replace the name
    // given in the reason.
    auto locate = [this, &notLocated](const std::string& m) {
        std::string found = LocateImport(m);
        if (found.empty() && notLocated.empty())
            notLocated = m;
        return found;
    };
    // Does the clean-up on each way out, exceptions included. The store lives in the inner block,
    // so it is gone before FinishCompile is called, and compiling_ stays true until the very end.
    struct Release {
        TMainForm* w;
        ~Release()
        {
            w->compiler_->FinishCompile();
            w->compiling_ = false;
        }
    } release{this};
    {
        mibc::ModuleStore store(*compiler_, db(), mibdb::databasePaths().sourceFolder());
        // The main module was asked about before the compile; the writer asks about the others.
        store.confirmOverwrite = [&](const std::string& m) { return m == confirmedMain || OverwriteModule(m); };
        const bool ok = mibc::CompileAndStore(*compiler_, path, locate, store, mayReplace);
        outcome.Stored = store.storedModules();
        // Modules may have been stored even if the compile as a whole failed, so the list is
        // reloaded whenever something was stored. The tree opens only after a full success, and
        // for the first stored module.
        if (!outcome.Stored.empty())
            LoadModuleList();
        if (ok && !outcome.Stored.empty())
            CreateMDIChild(outcome.Stored.front(), 1);
    }
    // The file is tested by reading it once more, after the compile. A caller can tell by Readable
    // whether the file or its contents stopped the compile.
    const std::string unreadable = Unreadable(path);
    outcome.Readable = unreadable.empty();
    if (!outcome.Stored.empty())
        return outcome;
    if (plat::sessionEnding())
        outcome.Reason = "Kelvrin was ended before the module was stored";
    else if (!outcome.Readable)
        outcome.Reason = unreadable;
    else if (!declined.empty())
        outcome.Reason = declined + " is in the MIB database already and was kept as it was";
    else if (!notLocated.empty())
        outcome.Reason = "no path was given for the imported module " + notLocated + ": the job was cancelled";
    else if (firstErrorLine_ > 0)
        outcome.Reason = fmt::format("Compile failed, error in line: {} ({})", firstErrorLine_, firstError_);
    else if (!firstError_.empty())
        outcome.Reason = "Compile failed: " + firstError_;
    else
        outcome.Reason = "no module was stored";
    return outcome;
}

// Returns true when the module may be replaced. A built-in module is refused without a question,
// and cancelling the question refuses as well.
bool TMainForm::OverwriteModule(const std::string& m)
{
    if (mibdb::IsBaseModuleName(m)) {
        plat::ShowMessage("You can't remove a built-in MIB");
        return false;
    }
    if (plat::messageBox(m + " : This MIB is already in the MIB Database! Are you sure to Overwrite?", "Overwrite",
                         plat::MsgIcon::Question, plat::MsgButtons::OkCancel) != plat::mrOk)
        return false;
    // The stored module stays until the writer replaces it; its tree window goes now.
    CloseModuleWindows(m, false);
    return true;
}

// Builds the path of the stored source file, or returns an empty string if the stored name is not
// a plain file name. Folder and name are joined as they are, so the folder text has to end with
// its separator. The file itself may still be missing, and the callers test for that.
std::string TMainForm::StoredSourcePath(const std::string& m)
{
    const std::string source = mibdb::ReadStoredSourceName(db(), m);
    // A name that leaves the source folder counts as missing.
    if (!mibdb::IsPlainFileName(source))
        return {};
    return mibdb::databasePaths().sourceFolder() + source;
}

// Finds the source of an imported module. The stored copy is taken if the module is in the list
// and its file exists; otherwise the user is asked. An empty result means that no path was given.
std::string TMainForm::LocateImport(const std::string& m)
{
    if (Module_Panel->findCaption(m)) {
        const std::string p = StoredSourcePath(m);
        if (!p.empty() && plat::fileExists(p))
            return p;
    }
    if (!moduleEdit_)
        return {};
    moduleEdit_->initialDir = startFolder_;
    return moduleEdit_->AskPath(m);
}

// ---- removal and files ----

void TMainForm::RemoveModule(const std::string& m)
{
    if (mibdb::IsBaseModuleName(m)) {
        plat::ShowMessage("You can't remove a built-in MIB");
        return;
    }
    if (plat::messageBox("Are you sure to remove " + m + " from database?", "Delete", plat::MsgIcon::Question,
                         plat::MsgButtons::OkCancel) != plat::mrOk)
        return;
    DropStoredModule(m);
}

void TMainForm::DropStoredModule(const std::string& m)
{
    // The database comes first: if the removal fails, the windows and the list stay as they are
    // and the error is shown. Only then is the module's window closed and the list read again.
    std::string error;
    if (!mibdb::RemoveStoredModule(db(), m, &error)) {
        plat::ShowMessage(error);
        return;
    }
    CloseModuleWindows(m, true);
    LoadModuleList();
}

void TMainForm::OpenFileCommand()
{
    plat::FileDialogRequest r;
    r.fileName = "*.MIB";
    r.filter = "*.mib|*.mib";
    r.initialDir = startFolder_;
    std::optional<std::string> path = plat::fileDialog(this, r);
    if (!path)
        return;
    // The folder is remembered even if opening the file then fails, so the next dialog starts
    // where the user last looked.
    RememberFolder(*path);
    // The command is called from a Qt signal, and an exception must not pass through Qt's event
    // handling, so it ends here as a message.
    try {
        CreateMIB_SRC_Form(*path, 0);
    } catch (const std::exception& e) {
        plat::ShowMessage(e.what());
    }
}

void TMainForm::OpenStoredSource()
{
    plat::ListItem* item = Module_Panel->selected();
    if (!item)
        return;
    const std::string path = StoredSourcePath(item->caption());
    // The module can be in the database without a usable source file, so the path is tested before
    // a window is made.
    if (path.empty() || !plat::fileExists(path)) {
        plat::ShowMessage(" The MIB File does not exist! ");
        return;
    }
    try {
        CreateMIB_SRC_Form(path, 0);
    } catch (const std::exception& e) {
        plat::ShowMessage(e.what());
    }
}

void TMainForm::StartMibBrowser()
{
    const std::string program = appwindows::ReadBrowserProgram();
    if (program.empty()) {
        plat::ShowMessage(" Your system does not install Corvane MIB Browser !!");
        return;
    }
    plat::startProgram(plat::mapProgram(program), {});
}

void TMainForm::VisitWebSite()
{
    // The address is read anew for each call; if none is stored, nothing is started.
    const std::string home = appwindows::ReadHomePage();
    if (!home.empty())
        plat::startCommand(plat::Command::Browser, home);
}

void TMainForm::ShowAbout()
{
    if (about_)
        about_->showModal();
}

// ---- agent address and SNMP commands ----

void TMainForm::AddressChanged(const QString& text)
{
    // setEditText below sends the same signal again. The flag makes that inner call return at
    // once.
    if (restoringAddress_)
        return;
    const std::string t = plat::fromQ(text);
    const int refused = kelvrin::FirstRefusedAddressChar(t);
    if (refused >= 0) {
        restoringAddress_ = true;
        CB_IP->setEditText(plat::toQ(lastValidText_));
        // The cursor goes to the place of the refused character, but not past the end of the
        // restored text. With "10.0" restored, position 3 stays 3 and position 7 becomes 4.
        CB_IP->lineEdit()->setCursorPosition(std::min<int>(refused, static_cast<int>(lastValidText_.size())));
        restoringAddress_ = false;
        return;
    }
    lastValidText_ = t;
    Edit1->setText(text);
}

void TMainForm::AgentAddressEnter()
{
    // While typing, an unfinished address has to be let through; the whole of it is checked here,
    // before it enters the history.
    if (!kelvrin::IsValidAgentAddress(plat::fromQ(CB_IP->currentText()))) {
        plat::ShowMessage("Warning : IP Address is invalid!");
        return;
    }
    SaveComboHistory(CB_IP, appwindows::kAgentIpKey);
}

QString TMainForm::agentAddress() const
{
    return Edit1->text();
}

void TMainForm::SetCommunities(const QString& read, const QString& write)
{
    Edit3->setText(read);
    Edit4->setText(write);
}

void TMainForm::SetSnmpDefaults(const cvsnmp::CvSNMPDefaults& defaults)
{
    // The new values are in place before SettingsSaved is called, so code that reacts to that call
    // can already read them.
    snmpDefaults_ = defaults;
    cvsnmp::SettingsSaved();
}

// Starts from the defaults kept in this window and replaces address and communities with the
// stored ones. Text that is in the fields but not saved yet is not seen here; CheckAgentAddress
// saves it, so commands that need current values call that first.
cvsnmp::CvSNMPDefaults TMainForm::CurrentSnmpSettings() const
{
    cvsnmp::CvSNMPDefaults now = snmpDefaults_;
    now.device.address = appwindows::ReadKeyValue(appwindows::kAgentIpKey, appwindows::kCurrentValue);
    now.security.readCommunity = appwindows::ReadKeyValue(appwindows::kReadCommunityKey, appwindows::kCurrentValue);
    now.security.writeCommunity = appwindows::ReadKeyValue(appwindows::kWriteCommunityKey, appwindows::kCurrentValue);
    return now;
}

void TMainForm::ConfigurationButton()
{
    if (!kelvrin::IsValidAgentAddress(plat::fromQ(CB_IP->currentText()))) {
        plat::ShowMessage("Warning : IP Address is invalid!");
        return;
    }
    TConfigForm dialog(this, *this);
    dialog.showModal();
}

void TMainForm::BrowseParametersCommand()
{
    TSet_SNMP_Params dialog(this, {Edit1, Edit3, Edit4});
    dialog.showModal();
}

void TMainForm::AddTableCommand()
{
    if (!CheckAgentAddress())
        return;
    TMDIChild* tree = activeTree();
    if (!tree)
        return;
    TAddTable dialog(this, tree->selectedText());
    dialog.showModal();
}

// Does more than check: with a valid address it stores the address and both communities, which
// CurrentSnmpSettings then reads. With an invalid one it warns, stores nothing and returns false,
// and the caller should stop.
bool TMainForm::CheckAgentAddress()
{
    if (kelvrin::IsValidAgentAddress(plat::fromQ(CB_IP->currentText()))) {
        SaveControlText(Edit1, appwindows::kAgentIpKey);
        SaveControlText(Edit3, appwindows::kReadCommunityKey);
        SaveControlText(Edit4, appwindows::kWriteCommunityKey);
        return true;
    }
    plat::ShowMessage("Warning : IP Address is invalid!");
    const std::pair<QLineEdit*, const char*> fields[] = {{Edit1, appwindows::kAgentIpKey},
                                                         {Edit3, appwindows::kReadCommunityKey},
                                                         {Edit4, appwindows::kWriteCommunityKey}};
    // After a warning, fields that are empty get their stored values back. Fields with text are
    // left alone.
    for (const auto& [edit, key] : fields)
        if (edit->text().isEmpty())
            LoadControlText(edit, key);
    return false;
}

TMDIChild* TMainForm::activeTree() const
{
    return mibtree::ActiveTreeWindow(MdiArea);
}

void TMainForm::FindTreeCommand()
{
    Form_Find->Open(this);
}

void TMainForm::FindNextTreeCommand()
{
    // Repeats the search with the text and options that the find dialog holds now, in the active
    // tree window.
    if (TMDIChild* t = activeTree())
        FindInModuleTree(*t, *Form_Find, Form_Find->text(), Form_Find->direction(), Form_Find->matchCase(),
                         Form_Find->wholeWord());
}

void TMainForm::ExpandTreeCommand(bool expand)
{
    TMDIChild* t = activeTree();
    // Null if there is no active tree window as well as if nothing is selected in it, so one test
    // covers both.
    plat::TreeNode* n = t ? t->MibTree->selected() : nullptr;
    if (!n)
        return;
    if (expand)
        n->expand(true);
    else
        n->collapse(true);
    // The buttons follow the node's new state: at most one of them is enabled, and for a node
    // without children neither is.
    action("tool:Expand tree")->setEnabled(n->hasChildren() && !n->expanded());
    action("tool:Collapse tree")->setEnabled(n->hasChildren() && n->expanded());
}

void TMainForm::PrintCommand()
{
    // An active source window is printed after the printer setup has been accepted. With no source
    // window active, a tree window does its own printing.
    if (TMIB_Source_Form* src = activeSource()) {
        plat::Printer printer;
        if (printer.setup(this))
            src->Print(printer);
        return;
    }
    if (TMDIChild* t = activeTree())
        t->Print1Click();
}

// Opens a walk window for a tree. The address check comes before CurrentSnmpSettings, because it
// stores the values that are read there.
void TMainForm::GetWalkCommand(TMDIChild* tree)
{
    if (!tree || !CheckAgentAddress())
        return;
    snmpwalk::WalkContext ctx;
    ctx.snmp = CurrentSnmpSettings();
    // The walk window has no parent and may outlive this form. The QPointer is null by then, and
    // the walk gets an empty address instead of reading a deleted window.
    ctx.agentText = [self = QPointer<TMainForm>(this)] {
        return self ? plat::fromQ(self->CB_IP->currentText()) : std::string();
    };
    ctx.selection = mibtree::TreeSelectionIn(MdiArea);
    ctx.db = db();
    // The walk window goes with its tree window, but never before its walk has returned.
    auto* walk = new snmpwalk::TWalk_Form(nullptr, std::move(ctx));
    // OwnerClosing is called instead of a delete, because a walk that is still running has to
    // return first.
    connect(tree, &QObject::destroyed, walk, [walk] { walk->OwnerClosing(); });
    walk->showForm();
}

void TMainForm::OidTableCommand(TMDIChild* tree)
{
    snmpquery::OidTableContext ctx;
    ctx.db = db();
    ctx.selection = mibtree::TreeSelectionIn(MdiArea);
    ctx.font = FontDialog3.font;
    auto* window = new snmpquery::TOID_Express(nullptr, std::move(ctx));
    // The window goes with its tree window.
    connect(tree, &QObject::destroyed, window, &QObject::deleteLater);
    window->showForm();
}

// Opens a query window for the node selected in the active tree; Info passes mode 0 and Table View
// mode 1. The address is checked and saved to the history before the tree is looked at, so this
// happens even if no node is selected.
void TMainForm::InfoCommand(int mode)
{
    if (!CheckAgentAddress())
        return;
    SaveComboHistory(CB_IP, appwindows::kAgentIpKey);
    StatusBar1->panel(0)->setText("");
    TMDIChild* tree = activeTree();
    if (!tree || !tree->MibTree->selected())
        return;
    snmpquery::QueryContext ctx;
    ctx.db = db();
    ctx.selection = mibtree::TreeSelectionIn(MdiArea);
    // The settings are handed over as functions rather than values, so the query window reads what
    // is stored at the time it asks.
    ctx.loadText = [](const std::string& key) { return appwindows::ReadKeyValue(key, appwindows::kCurrentValue); };
    ctx.saveText = [](const std::string& key, const std::string& text) {
        appwindows::WriteKeyValue(key, appwindows::kCurrentValue, text);
    };
    ctx.timeoutText = [] { return appwindows::ReadKeyValue(appwindows::kUserDataKey, "TimeOut"); };
    ctx.retriesText = [] { return appwindows::ReadKeyValue(appwindows::kUserDataKey, "Retry"); };
    // Takes address and communities back from the query window into the hidden fields. Empty texts
    // are skipped, so a field the user left blank does not wipe a known value.
    ctx.mainFields = [self = QPointer<TMainForm>(this)](const std::string& agent, const std::string& read,
                                                        const std::string& write) {
        if (!self)
            return;
        if (!agent.empty())
            self->Edit1->setText(plat::toQ(agent));
        if (!read.empty())
            self->Edit3->setText(plat::toQ(read));
        if (!write.empty())
            self->Edit4->setText(plat::toQ(write));
    };
    ctx.newAgent = [self = QPointer<TMainForm>(this)] {
        // The agent gets a function too, and so works with the settings current at each call. If
        // the main window is gone, it gets default values.
        return std::make_unique<snmpquery::CvSNMPQueryAgent>(
            [self] { return self ? self->CurrentSnmpSettings() : cvsnmp::CvSNMPDefaults{}; });
    };
    ctx.printFolder = mibdb::databasePaths().directory;
    auto* window = new snmpquery::Tbrowser_form(nullptr, mode, std::move(ctx));
    // The window goes with the main window.
    connect(this, &QObject::destroyed, window, &QObject::deleteLater);
    // Points to the window opened last; earlier ones stay open and are removed with the main
    // window.
    browser_form = window;
    window->showForm();
}

// ---- hand-over ----

namespace {

// A request waiting for its turn: when it is dropped before it ran (the program ends), its
// requester is told so.
class WaitingRequest {
public:
    explicit WaitingRequest(RequestDone done) : done_(std::move(done)) {}
    // done_ is still set only if Take was not called, that is, if the job was dropped. A request
    // that did run is answered by CarryOutRequest instead.
    ~WaitingRequest()
    {
        if (done_)
            done_({false, "Kelvrin ended before the request was carried out"});
    }
    WaitingRequest(const WaitingRequest&) = delete;
    WaitingRequest& operator=(const WaitingRequest&) = delete;
    // Hands the callback over and leaves null behind, so the requester is told once and not again
    // by the destructor.
    RequestDone Take() { return std::exchange(done_, nullptr); }

private:
    RequestDone done_;
};

} // namespace

// A new request has to wait while another runs, while others are waiting, or while a modal box is
// open. Testing the queue keeps the order: a newcomer cannot pass those already waiting.
bool TMainForm::MustWait() const
{
    return busy_ || !waiting_.empty() || QApplication::activeModalWidget();
}

void TMainForm::Queue(std::function<void()> job)
{
    waiting_.push_back(std::move(job));
    // With no job running there is no Turn whose end would start the queue, so it is tried here.
    // If a modal box is open, RunNextRequest starts to watch it. With a job running, its Turn does
    // this.
    if (!busy_)
        RunNextRequest();
}

// Starts at most one job. The job takes a Turn, and the end of that Turn sets up the next call, so
// the queue empties one by one through the event loop.
void TMainForm::RunNextRequest()
{
    if (busy_ || waiting_.empty())
        return;
    // A box of the user's own (a question of the menu, a file dialog) is answered first: its
    // closing starts the first waiting request.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The same box may be met by several calls; the filter and the connection are set up once
        // for it.
        if (watchedModal_ != modal) {
            watchedModal_ = modal;
            modal->installEventFilter(this);
            // A box deleted while shown closes too.
            connect(modal, &QObject::destroyed, this,
                    [this] { QTimer::singleShot(0, this, [this] { RunNextRequest(); }); });
        }
        return;
    }
    // The job is moved out and removed before it runs. It can open dialogs with event loops of
    // their own, in which requests may be added, and the queue must not still hold the job that is
    // running.
    std::function<void()> next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
}

// The entry for requests from the command line and from ReadHandOver. It carries the request out
// at once if nothing is in the way, and queues it otherwise.
void TMainForm::RunRequest(const std::string& file, const std::string& option, RequestDone done)
{
    if (!MustWait()) {
        CarryOutRequest(file, option, std::move(done));
        return;
    }
    // The shared pointer is needed because std::function must be copyable and WaitingRequest is
    // not. When the last copy of a job that never ran is destroyed, the requester gets its answer.
    auto waiting = std::make_shared<WaitingRequest>(std::move(done));
    Queue([this, file, option, waiting] { CarryOutRequest(file, option, waiting->Take()); });
}

void TMainForm::CarryOutRequest(const std::string& file, const std::string& option, RequestDone done)
{
    // The turn is given back after the requester has been told.
    Turn turn(*this);
    // The requester is told what came of it however the request ends.
    struct Done {
        // The object is made after the Turn and so is destroyed before it: the requester hears the
        // outcome while busy_ is still true, and a request it makes from the callback is queued.
        RequestDone f;
        RequestOutcome outcome;
        ~Done()
        {
            if (f)
                f(outcome);
        }
    } finished{std::move(done), {}};
    // Without an option nothing is asked for; another option asks for nothing it could carry out.
    if (option.empty())
        finished.outcome.CarriedOut = true;
    else
        finished.outcome.Reason = "the option " + option + " asks for nothing (-c compiles the file, -e shows it)";
    try {
        if (option == "-c") {
            // CompileNow is used directly because this method holds the turn already. The request
            // counts as carried out if at least one module was stored.
            const CompileOutcome compiled = CompileNow(file);
            finished.outcome = {!compiled.Stored.empty(), compiled.Reason};
            // An unreadable file takes the same way as a file that cannot be shown: the handler
            // below sets the outcome and shows the message. Other compile errors have been
            // reported during the compile and get no second box.
            if (!compiled.Readable)
                throw std::runtime_error(compiled.Reason);
        }
        if (option == "-e") {
            CreateMIB_SRC_Form(file, 0);
            finished.outcome = {true, {}};
        }
    } catch (const std::exception& e) {
        finished.outcome = {false, e.what()};
        plat::ShowMessage("Open file error!");
    }
}

void TMainForm::ReadHandOver(RequestDone done)
{
    // The values are read at once, before a possible wait, so a later hand-over cannot change a
    // request that is already queued.
    std::string file, option;
    appwindows::ReadHandOverValues(file, option);
    RunRequest(file, option, std::move(done));
}

// ---- the compiler's output ----

void TMainForm::addOutputEntry(const std::string& text, int kind, const std::string& path, int line)
{
    std::string shown = text;
    // Line ends at the end of the text are dropped, while those inside it stay.
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
    // The line of the compile's reason is the one its error box names (openSourceAt), not the
    // reading position the entry keeps.
    if (compiling_ && kind == mibc::kOutputError && firstError_.empty())
        firstError_ = shown;
    auto* item = new QListWidgetItem(plat::toQ(shown));
    item->setData(Qt::UserRole, plat::toQ(path));
    item->setData(Qt::UserRole + 1, line);
    item->setData(Qt::UserRole + 2, kind);
    Output_Panel->addItem(item);
    Output_Panel->scrollToBottom();
}

void TMainForm::addPlainLine(const std::string& text)
{
    // A plain line is entered as an error without a place, so during a compile it can become the
    // first error that the reason names.
    addOutputEntry(text, mibc::kOutputError, {}, 0);
}

// Called with the place of an error. The line is noted before the window is opened, so the reason
// can name it even if the file cannot be shown. Later errors do not change it.
void TMainForm::openSourceAt(const std::string& path, int line)
{
    // The line the compile's error box names.
    if (compiling_ && firstErrorLine_ == 0)
        firstErrorLine_ = line;
    try {
        CreateMIB_SRC_Form(path, line);
    } catch (const std::exception& e) {
        plat::ShowMessage(e.what());
    }
}

void TMainForm::showMessage(const std::string& text)
{
    plat::ShowMessage(text);
}

void TMainForm::clearOutput()
{
    Output_Panel->clear();
}

void TMainForm::beginProgress(const std::string& caption, int maximum)
{
    // The progress window is optional; without one the compile runs the same and shows no
    // progress.
    if (progress_)
        mibprogress::BeginProgress(progress_, caption, maximum);
}

void TMainForm::stepProgress(int position)
{
    if (progress_)
        mibprogress::SetProgress(progress_, position);
}

void TMainForm::endProgress()
{
    if (progress_)
        progress_->hide();
}

bool TMainForm::stopRequested()
{
    // A compile is asked to stop only when the session ends. CompileNow tests the same condition
    // first when it looks for the reason.
    return plat::sessionEnding();
}

std::vector<std::string> TMainForm::outputLines() const
{
    std::vector<std::string> out;
    for (int i = 0; i < Output_Panel->count(); ++i)
        out.push_back(plat::fromQ(Output_Panel->item(i)->text()));
    return out;
}

// ---- view ----

void TMainForm::TogglePart(QWidget* part, const char* item)
{
    // isHidden tells whether the part itself was hidden, while isVisible would also be false if
    // just its parent is. The tick is set from the result, since Qt has already toggled the menu
    // item and the two could differ.
    const bool show = part->isHidden();
    part->setVisible(show);
    action(item)->setChecked(show);
}

void TMainForm::ToggleModulePanel()
{
    TogglePart(Panel1, "&MIB");
}

void TMainForm::ToggleOutputPanel()
{
    TogglePart(Panel2, "&Output");
}

void TMainForm::ToggleToolBar()
{
    TogglePart(ToolBar2, "Too&l Bar");
}

void TMainForm::ToggleFileTabs()
{
    TogglePart(PageControl1, "Open &File Tabs");
}

// The open dialogs start next time in the folder of the file chosen last (for this run).
void TMainForm::RememberFolder(const std::string& path)
{
    // Keeps the slash at the end: "/home/mibs/A.mib" gives "/home/mibs/". A path without a slash
    // gives an empty folder.
    const size_t cut = path.find_last_of('/');
    startFolder_ = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// ---- source windows ----

TMIB_Source_Form* TMainForm::activeSource() const
{
    // Null if no child window is active or if the active one is a tree; the commands use this to
    // find out whether they apply.
    return qobject_cast<TMIB_Source_Form*>(plat::activeMdiChild(MdiArea));
}

void TMainForm::SourceCommands(bool enabled)
{
    // The names must match the captions and hints given in BuildMenus and BuildToolBars, apart
    // from the accelerator marks, because the result of the lookup is not tested.
    for (const char* a : {"&Save", "Save As...", "&Print...", "Print Preview", "tool:Save MIB file",
                          "tool:Print MIB source", "tool:Print Preview", "Find...", "Go to Line..."})
        action(a)->setEnabled(enabled);
}

void TMainForm::EnableCommand(const std::string& name, bool enabled)
{
    // Takes a name from outside this class, so an unknown one is ignored here.
    if (QAction* a = action(name))
        a->setEnabled(enabled);
}

QFont TMainForm::sourceFont() const
{
    return FontDialog3.font;
}

plat::TColor TMainForm::sourceColor() const
{
    return ColorDialog3;
}

void TMainForm::ShowStatusText(int panel, const std::string& text)
{
    StatusBar1->panel(panel)->setText(text);
}

void TMainForm::SetCloseReply(int reply)
{
    closeReply = reply;
}

bool TMainForm::lineNumbersShown() const
{
    return action("Display &Line Number")->isChecked();
}

void TMainForm::MarkActiveTabModified()
{
    const int i = PageControl1->currentIndex();
    // Each call adds a star and SaveSourceWindow takes one off, so call this once when the text
    // changes from saved to modified.
    if (i >= 0)
        PageControl1->setTabText(i, PageControl1->tabText(i) + "*");
}

// Writes the window's text to a file; false (after the error message) when it cannot be written.
static bool WriteSource(TMIB_Source_Form& src, const std::string& path)
{
    std::string error;
    // The atomic write means that a failure leaves the file that was there before, not half of the
    // new text.
    if (plat::writeFileAtomic(path, src.SourceEdit->savedText(), &error))
        return true;
    plat::messageBox("Cannot write " + path + ": " + error, "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
    return false;
}

// Returns false if the file could not be written. Modified then stays set, so CompileCommand stops
// and closing the window still counts the text as unsaved.
bool TMainForm::SaveSourceWindow(TMIB_Source_Form& src)
{
    const std::string path = src.filePath();
    src.setCaption(path);
    if (!WriteSource(src, path))
        return false;
    src.Modified = false;
    const int i = PageControl1->currentIndex();
    // The star is removed only if it is there: "A.mib*" becomes "A.mib", and a tab without a star
    // is left alone.
    if (i >= 0 && PageControl1->tabText(i).endsWith('*'))
        PageControl1->setTabText(i, PageControl1->tabText(i).chopped(1));
    return true;
}

void TMainForm::SaveCommand()
{
    if (TMIB_Source_Form* src = activeSource())
        SaveSourceWindow(*src);
}

void TMainForm::SaveAsCommand()
{
    TMIB_Source_Form* src = activeSource();
    if (!src)
        return;
    // A cancelled dialog or a failed write returns early, so the caption and Modified change only
    // once the text is in the new file.
    const std::optional<std::string> chosen = AskSourceSaveName(this, src->caption());
    if (!chosen)
        return;
    if (!WriteSource(*src, *chosen))
        return;
    src->setCaption(*chosen);
    src->Modified = false;
}

void TMainForm::PrintPreviewCommand()
{
    if (TMIB_Source_Form* src = activeSource())
        src->ShowPrintPreview();
}

// ---- edit and view ----

void TMainForm::EditMenuOpening()
{
    TMIB_Source_Form* src = activeSource();
    const char* const items[] = {"Paste", "Cut", "Copy", "Delete", "Select All", "Undo"};
    if (!src) {
        for (const char* a : items)
            action(a)->setEnabled(false);
        return;
    }
    action("Select All")->setEnabled(true);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    action("Paste")->setEnabled(clip && clip->hasText());
    const bool selection = src->SourceEdit->selectionLength() > 0;
    for (const char* a : {"Cut", "Copy", "Delete"})
        action(a)->setEnabled(selection);
    action("Undo")->setEnabled(src->SourceEdit->canUndo() && !src->SourceEdit->isReadOnly());
}

void TMainForm::EditCommand(void (TMIB_Source_Form::*operation)())
{
    // Calls the given method on the active source window. The find and go-to-line items use it
    // too, and with no such window nothing happens.
    if (TMIB_Source_Form* src = activeSource())
        (src->*operation)();
}

// Sets a font on the controls it belongs to: 0 the module list, 1 the open trees, 2 the open
// source windows. It is called while the font dialog is open, with confirmed false, and once more
// after it was accepted.
void TMainForm::ApplyFont(int which, const QFont& font, bool confirmed)
{
    if (which == 0) {
        Module_Panel->view()->setFont(font);
        return;
    }
    for (plat::Form* f : childForms()) {
        if (auto* t = qobject_cast<TMDIChild*>(f); t && which == 1)
            t->MibTree->setFont(font);
        if (auto* src = qobject_cast<TMIB_Source_Form*>(f); src && which == 2)
            src->SourceEdit->setFont(font);
    }
    // The output panel shares the tree font but changes only when the choice is confirmed.
    if (which == 1 && confirmed)
        Output_Panel->setFont(font);
}

void TMainForm::SetFontCommand(int which)
{
    // which is used as an index without a test, so it must be 0, 1 or 2, as the menu rows pass it.
    TFontChoice* dialogs[] = {&FontDialog1, &FontDialog2, &FontDialog3};
    TFontChoice& d = *dialogs[which];
    const std::optional<QFont> chosen =
        plat::fontDialog(this, d.font, [this, which](const QFont& f) { ApplyFont(which, f, false); });
    if (!chosen)
        return;
    // The accepted font is stored as well as applied: new windows take it from here, and
    // SaveSettings writes it at the close.
    d.font = *chosen;
    ApplyFont(which, d.font, true);
}

// Puts the three current colours on the open controls, the unchanged ones too, so the caller need
// not say which one changed. Each palette is copied and only its Base colour replaced, which
// leaves the other colours as they are.
void TMainForm::ApplyColors()
{
    QPalette listPal = Module_Panel->view()->palette();
    listPal.setColor(QPalette::Base, plat::toQColor(ColorDialog1));
    Module_Panel->view()->setPalette(listPal);
    QPalette outPal = Output_Panel->palette();
    outPal.setColor(QPalette::Base, plat::toQColor(ColorDialog2));
    Output_Panel->setPalette(outPal);
    for (plat::Form* f : childForms()) {
        QWidget* target = nullptr;
        plat::TColor color = 0;
        if (auto* t = qobject_cast<TMDIChild*>(f))
            target = t->MibTree, color = ColorDialog2;
        else if (auto* src = qobject_cast<TMIB_Source_Form*>(f))
            target = src->SourceEdit, color = ColorDialog3;
        // A child window that is neither a tree nor a source window has no colour of its own here.
        if (!target)
            continue;
        QPalette pal = target->palette();
        pal.setColor(QPalette::Base, plat::toQColor(color));
        target->setPalette(pal);
    }
}

void TMainForm::SetColorCommand(int which)
{
    plat::TColor* colors[] = {&ColorDialog1, &ColorDialog2, &ColorDialog3};
    // Each of the three choices has its own set of custom colours, all white at the start. A
    // cancelled dialog changes no colour.
    const std::optional<plat::TColor> chosen = plat::colorDialog(this, *colors[which], CustomColors[which]);
    if (!chosen)
        return;
    *colors[which] = *chosen;
    ApplyColors();
}

void TMainForm::DisplayLineNumberCommand()
{
    // The item ticks itself; every gutter follows it.
    const bool on = lineNumbersShown();
    // Goes through the source windows that are open now; lineNumbersShown gives the same state to
    // code that asks for it later.
    for (plat::Form* f : childForms())
        if (auto* src = qobject_cast<TMIB_Source_Form*>(f))
            src->ShowLineNumbers(on);
}

} // namespace kelvrin
