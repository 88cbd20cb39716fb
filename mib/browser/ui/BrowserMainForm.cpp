/*
 * Builds and runs the browser's main window: menus, tool bars, the module list and the area that
 * holds the tree and source windows. The controls are built first, then filled from the command
 * line or from the stored settings and the catalogue. The four octet edits are joined into the
 * hidden Edit1, from which the requests and the settings take the address. A double click on a
 * known module opens a tree window, which calls back through a set of handlers to switch the
 * buttons here and to start queries. Before a request, the address and communities are checked and
 * stored.
 */
#include "BrowserMainForm.h"

#include "AddTableForm.h"
#include "BrowseResult.h"
#include "SourceViewer.h"

#include <devlib/controls/CvConstraint.h>
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/ui/AboutForm.h>
#include <mib/appwindows/ui/ChildWindows.h>
#include <mib/appwindows/ui/ModuleNames.h>
#include <mib/appwindows/ui/RegistryControls.h>
#include <mib/appwindows/ui/SnmpForms.h>
#include <mib/browser/core/BrowserTransport.h>
#include <mib/browser/core/StartArguments.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/dbbuild/ModuleCatalogue.h>
#include <mib/progress/ProgressForm.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/tree/FindDialog.h>
#include <mib/tree/MibTreeData.h>
#include <mib/tree/TreeWindow.h>
#include <plat/Dialogs.h>
#include <plat/Fonts.h>
#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Menus.h>
#include <plat/Paths.h>
#include <plat/Pictures.h>
#include <plat/Process.h>
#include <plat/QtText.h>
#include <plat/Registry.h>
#include <plat/TreeView.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <unistd.h>

namespace maskell {

using appwindows::AskSourceSaveName;
using appwindows::LoadControlText;
using appwindows::SaveControlText;
using appwindows::TAbout_Form;
using mibtree::FindInModuleTree;
using mibtree::TForm_Find;
using mibtree::TMDIChild;
using mibtree::TreeWindowHandlers;

namespace {

// These names are the keys under which the address and communities are stored, so a changed name
// no longer finds what was saved under the old one.
const char* const kAgentKey = "Agent_IP";
const char* const kReadKey = "Read Community String";
const char* const kWriteKey = "Write Community String";
const char* const kEmptyParameters = "Mib browser parameter(s) should not be empty.";

// The module list's colour (blue CF, green B0, red 98).
const QColor kModuleListColour(0x98, 0xB0, 0xCF);

} // namespace

// The order of the steps matters. BuildPanels uses moduleFont_ and hangs the window list on
// Windows1, which BuildMenus makes; FormCreate then fills edits and list, so it needs the tool
// bars and panels in place.
TMainForm::TMainForm(std::vector<std::string> args, QWidget* owner) : plat::Form(owner), args_(std::move(args))
{
    setObjectName("TMainForm");
    setCaption(kApplicationTitle);
    resize(860, 580);
    moduleFont_ = plat::formFont("MS Sans Serif", 11);
    treeFont_ = moduleFont_;
    BuildMenus();
    BuildToolBars();
    BuildPanels();
    Form_Find = new TForm_Find(nullptr);
    // The tree is looked up at each search, so the dialog can stay open while the user changes
    // windows; without an active tree the search does nothing.
    Form_Find->OnSearch = [this](const std::string& text, int direction, bool matchCase, bool wholeWord) {
        if (TMDIChild* t = activeTree())
            FindInModuleTree(*t, *Form_Find, text, direction, matchCase, wholeWord, true);
    };
    OnShow = [this](QObject*) { FormShow(); };
    OnClose = [](QObject*, plat::CloseAction&) { DoneSnmpTransport(); };
    FormCreate();
    doCreate();
}

TMainForm::~TMainForm()
{
    // The focus watch is cut first, since deleting widgets can move the focus and would run its
    // lambda on a form that is being taken apart.
    disconnect(leaveWatch_);
    // The trees must go while this object's members still exist: each one's destroyed signal runs
    // a lambda that uses the buttons, the window count and the Window menu. treeWindows() returns
    // its own vector, so deleting inside the loop is fine.
    for (TMDIChild* t : treeWindows())
        delete t;
    delete Form_Find;
}

// ---- layout ----

void TMainForm::BuildMenus()
{
    using namespace plat::menu;
    // Binds a member function to this object, so that the tables below can name handlers directly.
    auto run = [this](void (TMainForm::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    plat::MenuActions items;
    // The handlers of "Tool Bar" and "Module" set the check marks themselves.
    const plat::MenuEntry rows[] = {
        {0, "File1", "&File", {}, kSubmenu},
        {1, "Exit1", "&Exit", run(&TMainForm::Exit1Click)},
        {0, "View1", "&View", {}, kSubmenu},
        {1, "Value_menu", "Info", run(&TMainForm::Info_SpeedButtonClick), kDisabled},
        {1, "Browsetable_menu", "Table View", run(&TMainForm::InfoTable_SpeedButtonClick), kDisabled},
        {1, nullptr, "-"},
        {1, "SetFont1", "Set M&odule Font...", run(&TMainForm::SetFont1Click)},
        {1, "SetDataBaseFont1", "Set MIB &Tree Font...", run(&TMainForm::SetDataBaseFont1Click)},
        {1, nullptr, "-"},
        {1, "SetColor1", "Set Mo&dule Color...", run(&TMainForm::SetColor1Click)},
        {1, "SetBrowserColor1", "Set MIB T&ree Color...", run(&TMainForm::SetBrowserColor1Click)},
        {1, nullptr, "-"},
        {1, "ToolBar_Menu", "&Tool Bar", run(&TMainForm::ToolBar_MenuClick), kChecked},
        {1, "Module1", "&Module", run(&TMainForm::Module1Click), kChecked},
        {0, "Set1", "&Tools", {}, kSubmenu},
        {1, "CorvaneRIZOvaziler1", "MIB Compiler", run(&TMainForm::CorvaneRIZOvaziler1Click)},
        {0, "Windows1", "&Window", {}, kSubmenu | kDisabled},
        {1, "New1", "&Arrange Icons", run(&TMainForm::New1Click)},
        {1, "Cascade1", "&Cascade", run(&TMainForm::Cascade1Click)},
        {1, "Tile1", "&Tile", run(&TMainForm::Tile1Click)},
        {1, "Close1", "&Cl&ose", run(&TMainForm::Close1Click)},
        {1, "CloseAll1", "&Close A&ll", run(&TMainForm::CloseAll1Click)},
        {1, nullptr, "-"},
        {0, "Help1", "&Help", {}, kSubmenu},
        {1, "HelpTopics1", "&Help Topics", {}, kHidden},
        {1, "CorvaneWebSite1", "&Corvane Web Site", run(&TMainForm::CorvaneWebSite1Click)},
        {1, "About1", "&About... ", run(&TMainForm::About1Click)},
    };
    plat::buildMenu(menuBar(), rows, &items, plat::MenuChecks::ByHandler);
    // The actions are found by the names given in the table, so a renamed row needs the same
    // change here.
    Value_menu = items.at("Value_menu");
    Browsetable_menu = items.at("Browsetable_menu");
    ToolBar_Menu = items.at("ToolBar_Menu");
    Module1 = items.at("Module1");
    CorvaneRIZOvaziler1 = items.at("CorvaneRIZOvaziler1");
    Windows1 = items.at("Windows1")->menu();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    const plat::MenuEntry popupRows[] = {
        {0, "DeleteModule1", "Delete Module"},
        {0, "AddModule1", "Add Module"},
        {0, nullptr, "-"},
        {0, "ViewModuleSource1", "View Module Source", run(&TMainForm::ViewModuleSource1Click)},
    };
    plat::buildMenu(PopupMenu1, popupRows, &items);
    ViewModuleSource1 = items.at("ViewModuleSource1");
}

void TMainForm::BuildToolBars()
{
    ToolBar2 = addToolBar("ToolBar2");
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setIconSize(QSize(24, 24));
    // A button starts disabled and waits for EnableInfoTable or SetExpandButtons; the web site
    // button, which needs no tree, is enabled right after it is made.
    auto button = [this](const char* name, const char* hint, int picture, void (TMainForm::*run)()) {
        auto* b = new QToolButton(ToolBar2);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(plat::listPicture("MaskellTools", picture, hint, 24));
        b->setFixedSize(28, 28);
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
        ToolBar2->addWidget(b);
        return b;
    };
    SpeedButton9 = button("SpeedButton9", "Expand MIB Tree", 0, &TMainForm::SpeedButton9Click);
    SpeedButton10 = button("SpeedButton10", "Collapse MIB Tree", 1, &TMainForm::SpeedButton10Click);
    ToolBar2->addSeparator();
    Info_SpeedButton = button("Info_SpeedButton", "View Value", 2, &TMainForm::Info_SpeedButtonClick);
    InfoTable_SpeedButton = button("InfoTable_SpeedButton", "Browe Table", 3, &TMainForm::InfoTable_SpeedButtonClick);
    ToolBar2->addSeparator();
    SpeedButton7 = button("SpeedButton7", "Visit Corvane web site", 4, &TMainForm::CorvaneWebSite1Click);
    SpeedButton7->setEnabled(true);

    addToolBarBreak();
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    auto label = [this](const char* text) { ToolBar1->addWidget(new QLabel(text, ToolBar1)); };
    auto edit = [this](const char* name, int width) {
        auto* e = new QLineEdit(ToolBar1);
        e->setObjectName(name);
        if (width > 0)
            e->setFixedWidth(width);
        ToolBar1->addWidget(e);
        return e;
    };
    label(" Browse Agent IP :  ");
    QLineEdit** octets[] = {&Edit8, &Edit7, &Edit6, &Edit5};
    const char* const octetNames[] = {"Edit8", "Edit7", "Edit6", "Edit5"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            label(".");
        *octets[i] = edit(octetNames[i], 35);
    }
    label("       Read Community :  ");
    Edit3 = edit("Edit3", 80);
    label("       Write Community :  ");
    Edit4 = edit("Edit4", 80);
    for (QLineEdit* e : {Edit3, Edit4})
        e->setEchoMode(QLineEdit::Password);
    // This edit is never shown. It holds the dotted address as one text, so that loading, saving
    // and the query window can treat the address like the community edits.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->hide();

    // octets_ and accepted_ share one index, 0 being the leftmost octet. The starting 0 is set
    // before the signal is connected, so Edit5Change does not run for it, and accepted_ is filled
    // with the same text as the first value to fall back on.
    octets_ = {Edit8, Edit7, Edit6, Edit5};
    for (QLineEdit* e : octets_) {
        e->setText("0");
        connect(e, &QLineEdit::textChanged, this, [this, e] { Edit5Change(e); });
    }
    accepted_.fill("0");
}

void TMainForm::BuildPanels()
{
    auto* frame = new QSplitter(Qt::Horizontal, client());
    auto* layout = new QHBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    frame_ = frame;
    frame_->setHandleWidth(5);
    // A main window of its own is the docking site; it is a plain part of this window.
    Panel1 = new QMainWindow();
    Panel1->setWindowFlags(Qt::Widget);
    frame_->addWidget(Panel1);
    Panel1->setObjectName("Panel1");
    Panel1->setDockOptions(QMainWindow::AnimatedDocks);
    Panel1->installEventFilter(this);
    ModuleDock = new QDockWidget(Panel1);
    ModuleDock->setObjectName("ModuleDock");
    ModuleDock->setWindowTitle("Module");
    ModuleDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    Panel1->addDockWidget(Qt::LeftDockWidgetArea, ModuleDock);
    // A list docked back while "Module" bears its mark shows in its pane, which may have been
    // hidden while the list was out on its own.
    connect(ModuleDock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (!floating && Module1 && Module1->isChecked())
            Panel1->show();
    });
    Module_Panel = new plat::ListView(ModuleDock);
    ModuleDock->setWidget(Module_Panel);
    Module_Panel->setObjectName("Module_Panel");
    Module_Panel->setViewStyle(plat::vsReport);
    Module_Panel->setRowSelect(true);
    Module_Panel->addColumn("Module", 120);
    Module_Panel->addColumn("Root ID", 100);
    Module_Panel->addColumn("Imported Modules", 150);
    appwindows::KeepModuleNamesWhole(*Module_Panel);
    QPalette pal = Module_Panel->view()->palette();
    pal.setColor(QPalette::Base, kModuleListColour);
    Module_Panel->view()->setPalette(pal);
    Module_Panel->view()->setFont(moduleFont_);
    auto* images = new plat::ImageList(16, 16, this);
    // The order of the pictures is part of the logic: image 0 marks a known module and image 1 an
    // unknown one, and Module_PanelDblClick decides by that index.
    images->add(plat::listPicture("MaskellModules", 0, "Known", 16).pixmap(16, 16));
    images->add(plat::listPicture("MaskellModules", 1, "Unknown", 16).pixmap(16, 16));
    Module_Panel->setSmallImages(images);
    Module_Panel->OnDblClick = [this](QObject*) { Module_PanelDblClick(); };

    auto* right = new QSplitter(Qt::Vertical, frame_);
    MdiArea = new QMdiArea(right);
    MdiArea->setObjectName("MdiArea");
    MdiArea->setBackground(QColor(128, 128, 128)); // clBtnShadow
    // The open windows follow the Window menu's separator, one item each ("&1 caption").
    plat::attachWindowMenu(Windows1, MdiArea,
                           {.ownCommands = true, .separator = false, .visibleOnly = false, .activate = {}});
    Panel2 = new QWidget(right);
    Panel2->setObjectName("Panel2");
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(2, 2, 2, 2);
    Output_Panel = new QTextEdit(Panel2);
    Output_Panel->setObjectName("Output_Panel");
    Output_Panel->setReadOnly(true);
    p2->addWidget(Output_Panel);
    Panel2->installEventFilter(this);
    Panel2->hide();
    // Index 1 is the right-hand splitter. It takes the extra width when the window grows, as the
    // module pane keeps a stretch factor of 0.
    frame_->setStretchFactor(1, 4);
}

// ---- creation ----

void TMainForm::FormCreate()
{
    db_ = mibdb::OpenMibDatabase();
    const std::vector<mibdb::CatalogueEntry> catalogue = mibdb::ReadCatalogue(db_);
    const StartArguments a = ReadStartArguments(args_);
    // The arguments can carry the communities, so their text is overwritten once it has been read.
    // ReadStartArguments must therefore come before this loop.
    for (std::string& s : args_)
        std::fill(s.begin(), s.end(), '\0');
    args_.clear();
    std::vector<ModuleListItem> items;
    // A command line brings its own module list, which is matched against the catalogue and may
    // name modules the database lacks. Otherwise the list is the catalogue itself and every entry
    // counts as known.
    if (a.commandLine) {
        Edit1->setText(plat::toQ(a.agent));
        Edit3->setText(plat::toQ(a.readCommunity));
        Edit4->setText(plat::toQ(a.writeCommunity));
        items = MatchModules(ReadModuleListFile(a.listFile), catalogue);
    } else {
        LoadControlText(Edit1, kAgentKey);
        LoadControlText(Edit3, kReadKey);
        LoadControlText(Edit4, kWriteKey);
        for (const mibdb::CatalogueEntry& e : catalogue)
            items.push_back({e.moduleName, e.rootId, e.importedModule, true});
    }
    Module_Panel->items().beginUpdate();
    for (const ModuleListItem& m : items) {
        plat::ListItem* item = Module_Panel->items().add();
        item->setCaption(m.caption);
        item->addSubItem(m.rootId);
        item->addSubItem(m.importedModule);
        item->setImageIndex(m.known ? 0 : 1);
        if (a.commandLine)
            item->setStateIndex(m.known ? 0 : 1);
    }
    Module_Panel->items().endUpdate();

    InitSnmpTransport();
    constraint_ = new devlib::CvEditConstraint(this, true);
    constraint_->AddMaxLength(Edit3, 32, false);
    constraint_->AddMaxLength(Edit4, 32, false);

    const std::array<std::string, 4> parts = SplitAgentAddress(plat::fromQ(Edit1->text()));
    for (int i = 0; i < 4; ++i)
        octets_[i]->setText(plat::toQ(parts[i]));
    // An octet whose text did not change raised no change event. Without an address the field
    // stays empty.
    Edit1->setText(parts[0].empty() ? QString()
                                    : Edit8->text() + "." + Edit7->text() + "." + Edit6->text() + "." + Edit5->text());
    TakeToolBarWhenLeft();
}

void TMainForm::TakeToolBarWhenLeft()
{
    // An entry is taken when the focus leaves its field or Enter is pressed. The connection is
    // kept in leaveWatch_ because its sender is the application, which outlives this window.
    auto isOctet = [this](QWidget* w) { return std::find(octets_.begin(), octets_.end(), w) != octets_.end(); };
    leaveWatch_ = connect(qApp, &QApplication::focusChanged, this, [this, isOctet](QWidget* old, QWidget* now) {
        // A box raised by a refused keystroke is no leaving: the focus comes back to the field.
        if (!old || QApplication::activeModalWidget())
            return;
        // Going from one octet to another is still typing the same address; it is taken when the
        // focus goes outside all four. A null `now`, as when the whole program loses the focus,
        // counts as leaving too.
        if (isOctet(old) && !isOctet(now) && addressTyped_)
            TakeAddress();
        else if ((old == Edit3 && readTyped_) || (old == Edit4 && writeTyped_))
            TakeCommunity(static_cast<QLineEdit*>(old));
    });
    for (QLineEdit* e : octets_) {
        // textEdited is raised by the user's typing and not by setText, so texts loaded or put
        // back by the program do not mark the address as typed.
        connect(e, &QLineEdit::textEdited, this, [this] { addressTyped_ = true; });
        connect(e, &QLineEdit::returnPressed, this, [this] { TakeAddress(); });
    }
    for (QLineEdit* e : {Edit3, Edit4}) {
        connect(e, &QLineEdit::textEdited, this, [this, e] { (e == Edit3 ? readTyped_ : writeTyped_) = true; });
        connect(e, &QLineEdit::returnPressed, this, [this, e] { TakeCommunity(e); });
    }
}

// Looks for empty octets only; the range and form of each octet have been checked by Edit5Change
// as it changed.
bool TMainForm::AddressWhole() const
{
    return std::none_of(octets_.begin(), octets_.end(), [](QLineEdit* e) { return e->text().isEmpty(); });
}

// An address with an empty octet is not stored, and addressTyped_ stays set, so TakeTypedEntries
// can still refuse it later.
void TMainForm::TakeAddress()
{
    if (!AddressWhole())
        return;
    SaveControlText(Edit1, kAgentKey);
    addressTyped_ = false;
}

// A community the user has emptied is filled again from the stored one, so this method does not
// store an empty text. The typed mark is cleared in both cases.
void TMainForm::TakeCommunity(QLineEdit* edit)
{
    const char* key = edit == Edit3 ? kReadKey : kWriteKey;
    if (edit->text().isEmpty())
        LoadControlText(edit, key);
    else
        SaveControlText(edit, key);
    (edit == Edit3 ? readTyped_ : writeTyped_) = false;
}

// Handles only what was typed since the last time. The address is tested before anything is
// stored, so a refusal leaves the stored address and both communities as they were and keeps the
// typed marks for the next try.
bool TMainForm::TakeTypedEntries()
{
    if (addressTyped_ && !AddressWhole()) {
        plat::ShowMessage(kEmptyParameters);
        return false;
    }
    if (addressTyped_)
        TakeAddress();
    if (readTyped_)
        TakeCommunity(Edit3);
    if (writeTyped_)
        TakeCommunity(Edit4);
    return true;
}

void TMainForm::FormShow()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.width() == 800)
        move(5, 36);
    else if (screen.width() == 1024)
        move(114, 126);
    else
        move(0, 0);
    const int w = client()->width();
    // The module pane gets a fifth of the width less 2 and the rest goes to the right: a width of
    // 1000 gives 198 and 802. The two sizes add up to the full width even when the division rounds
    // down.
    frame_->setSizes({w / 5 - 2, w - w / 5 + 2});
    // The first column follows the pane but keeps at least 60: a width of 300 would give 58 and is
    // raised to 60.
    Module_Panel->setColumnWidth(0, std::max(60, w / 5 - 2));
    Panel2->hide();
}

// ---- agent fields ----

void TMainForm::Edit5Change(QLineEdit* edit)
{
    // Putting the old text back in refuse() raises textChanged again; the flag stops that inner
    // call from checking the text a second time.
    if (restoring_)
        return;
    // The search needs no end test, as this handler is connected to the four octet edits and to
    // nothing else.
    int i = 0;
    while (octets_[i] != edit)
        ++i;
    const std::string text = plat::fromQ(edit->text());
    // Puts back the last accepted text and, when there is a message, shows it and returns the
    // focus to the field. The text is restored before the box opens, so the refused text is gone
    // while the box is up.
    auto refuse = [&](const char* message) {
        restoring_ = true;
        edit->setText(accepted_[i]);
        restoring_ = false;
        if (message) {
            plat::ShowMessage(message);
            edit->setFocus();
        }
    };
    // The focus goes on to the next control of the tool bar once the change is handled.
    QWidget* following = i < 3 ? static_cast<QWidget*>(octets_[i + 1]) : Edit3;
    // The timer has `following` as its context, so the call is dropped if that edit is destroyed
    // first. After the last octet the focus goes to the read community.
    auto next = [following] { QTimer::singleShot(0, following, [following] { following->setFocus(); }); };
    switch (CheckOctetText(text, i == 0)) {
    case OctetCheck::TooLong:
        if (edit == focusWidget())
            next();
        refuse("IP Address field length can't over 3");
        return;
    case OctetCheck::Dot:
        // A dot works as a step to the next octet: with 10 accepted in the first field, typing a
        // dot puts 10 back without a message and moves on, so an address can be typed straight
        // through. The focus test keeps changes made by the program from moving the cursor.
        if (edit == focusWidget())
            next();
        refuse(nullptr);
        return;
    case OctetCheck::NotDigit: refuse(nullptr); return;
    case OctetCheck::OutOfRange:
        refuse(i == 0 ? "Invalid ! IP Address must be in 1 ~ 223" : "Invalid! IP Address must be in 0 ~ 255");
        return;
    case OctetCheck::Accept: break;
    }
    // From here on this text is the one a refused change goes back to. Edit1 is joined anew at
    // once, so it follows each accepted change.
    accepted_[i] = edit->text();
    Edit1->setText(Edit8->text() + "." + Edit7->text() + "." + Edit6->text() + "." + Edit5->text());
    // Three digits fill an octet: after 192 the cursor moves on by itself, while after 10 it waits
    // for a dot or the user.
    if (text.size() == 3 && edit == focusWidget())
        next();
}

// The gate before a query window or the add dialog opens. Empty communities are first filled from
// the stored ones; then, if nothing is missing, all three values are stored, typed or not, and the
// typed marks are cleared.
bool TMainForm::CheckBrowseParameters()
{
    for (QLineEdit* e : {Edit3, Edit4})
        if (e->text().isEmpty())
            TakeCommunity(e);
    // The octets are tested as well as Edit1, because the joined text of four empty octets is
    // still three dots and would not count as empty.
    bool complete = true;
    for (QLineEdit* e : {Edit1, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        complete = complete && !e->text().isEmpty();
    if (complete) {
        SaveControlText(Edit1, kAgentKey);
        SaveControlText(Edit3, kReadKey);
        SaveControlText(Edit4, kWriteKey);
        addressTyped_ = readTyped_ = writeTyped_ = false;
        return true;
    }
    plat::ShowMessage(kEmptyParameters);
    if (Edit1->text().isEmpty())
        LoadControlText(Edit1, kAgentKey);
    return false;
}

// ---- tree windows ----

TMDIChild* TMainForm::activeTree() const
{
    return mibtree::ActiveTreeWindow(MdiArea);
}

// The area also holds source viewers, which the cast leaves out. The result is a separate vector
// of pointers, so callers may close or delete windows while they go through it.
std::vector<TMDIChild*> TMainForm::treeWindows() const
{
    std::vector<TMDIChild*> out;
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* t = qobject_cast<TMDIChild*>(w->widget()))
            out.push_back(t);
    return out;
}

// Each command exists both as a menu item and as a button, and both are switched here to keep them
// alike. Tree windows reach this through their enableInfoTable handler.
void TMainForm::EnableInfoTable(bool info, bool table)
{
    Value_menu->setEnabled(info);
    Info_SpeedButton->setEnabled(info);
    Browsetable_menu->setEnabled(table);
    InfoTable_SpeedButton->setEnabled(table);
}

void TMainForm::SetExpandButtons(bool expand, bool collapse)
{
    SpeedButton9->setEnabled(expand);
    SpeedButton10->setEnabled(collapse);
}

void TMainForm::CreateMDIChild(const std::string& moduleName, int treeFlag)
{
    // The handlers capture this object. They stay valid because the destructor deletes the tree
    // windows before the members they use are gone.
    TreeWindowHandlers h;
    h.browserVariant = true;
    h.enableInfoTable = [this](bool info, bool table) { EnableInfoTable(info, table); };
    h.expandButtons = [this](bool expand, bool collapse) { SetExpandButtons(expand, collapse); };
    h.expandTree = [this](bool expand) { expand ? SpeedButton9Click() : SpeedButton10Click(); };
    h.info = [this] { Info_SpeedButtonClick(); };
    h.tableView = [this] { InfoTable_SpeedButtonClick(); };
    h.addTable = [this] { AddTable_SpeedButtonClick(); };
    h.treeLook = [this](plat::TreeView* tree) { ApplyTreeLook(tree); };
    h.find = [this] { SB_FindTextClick(); };
    h.findNext = [this] { SB_FindNextTextClick(); };
    h.nodeProperty = [this] { NodePropertiesClick(); };
    h.progressForm = [this] { return progress_; };
    h.findTextGiven = [] { return true; };
    TMDIChild* child = nullptr;
    // A constructor that throws leaves no window, so the return comes before the count is raised
    // or the Window menu enabled.
    try {
        child = new TMDIChild(nullptr, treeFlag, moduleName, db_, std::move(h));
    } catch (const std::exception& e) {
        plat::messageBox(e.what(), "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
        return;
    }
    child->setMdiParent(MdiArea);
    // Closing frees the window rather than hiding it, which is what leads to the destroyed signal
    // handled below.
    child->OnClose = [](QObject*, plat::CloseAction& a) { a = plat::caFree; };
    // The count goes up here and down in the destroyed handler. With three trees open, closing one
    // switches off Info and Table View, but the expand buttons and the Window menu go off only
    // when the last tree is gone. By then the child is no longer a whole TMDIChild, so the lambda
    // does not touch it.
    ++treeWindowCount_;
    connect(child, &QObject::destroyed, this, [this] {
        EnableInfoTable(false, false);
        if (--treeWindowCount_ == 0) {
            SetExpandButtons(false, false);
            Windows1->menuAction()->setEnabled(false);
        }
    });
    child->showForm();
    child->mdiSubWindow()->showMaximized();
    EnableInfoTable(false, false);
    Windows1->menuAction()->setEnabled(true);
}

void TMainForm::Module_PanelDblClick()
{
    plat::ListItem* item = Module_Panel->selected();
    if (!item)
        return;
    const std::string m = item->caption();
    if (item->imageIndex() == 1) {
        CorvaneRIZOvaziler1Click(); // a module the database lacks: the compiler may add it
        return;
    }
    // A module already open is recognised by its caption; its window is brought to the front
    // instead of a second one being made.
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (auto* f = qobject_cast<plat::Form*>(w->widget()); f && f->caption() == m) {
            MdiArea->setActiveSubWindow(w);
            w->show();
            return;
        }
    CreateMDIChild(m, mibtree::HasNoTree(m) ? 0 : 1);
}

// The parameters are checked first, so a missing one is reported even when no node is selected.
// Without an active tree or a selected node nothing opens.
void TMainForm::OpenQueryWindow(int view)
{
    if (!CheckBrowseParameters())
        return;
    TMDIChild* t = activeTree();
    if (!t || !t->MibTree->selected())
        return;
    BrowseResultSource source;
    source.db = db_;
    // The selection is asked for through the MDI area and not through `t`, so it is not tied to
    // the tree window that is active now.
    source.selection = mibtree::TreeSelectionIn(MdiArea);
    source.agentEdit = Edit1;
    source.readEdit = Edit3;
    source.writeEdit = Edit4;
    // Once the main window is gone there is nothing typed left to take, so the answer is true and
    // the request is not held back.
    source.takeToolBar = [self = QPointer<TMainForm>(this)] { return !self || self->TakeTypedEntries(); };
    source.baseFolder = plat::fromQ(QDir::currentPath());
    snmpquery::Tbrowser_form* window = OpenBrowseResult(source, view);
    // The window goes with the main window.
    connect(this, &QObject::destroyed, window, &QObject::deleteLater);
    browser_form = window;
}

void TMainForm::Info_SpeedButtonClick()
{
    OpenQueryWindow(0);
}

void TMainForm::InfoTable_SpeedButtonClick()
{
    OpenQueryWindow(1);
}

plat::TreeNode* TMainForm::selectedTreeNode() const
{
    TMDIChild* t = activeTree();
    return t ? t->MibTree->selected() : nullptr;
}

void TMainForm::SpeedButton9Click()
{
    plat::TreeNode* n = selectedTreeNode();
    if (!n)
        return;
    n->expand(true);
    // Moving the selection down and back scrolls the expanded branch into view.
    plat::TreeView* tree = activeTree()->MibTree;
    // The index is read after the expansion. The last node has none below it: with 40 nodes, index
    // 39 fails the test and the selection stays where it is.
    const int at = n->absoluteIndex();
    if (at + 1 < tree->items().count())
        tree->setSelected(tree->items().item(at + 1));
    tree->setSelected(n);
    // Collapse is offered only if the node has children. SpeedButton10Click does the reverse, so
    // the two buttons take turns for a branch and are both off for a leaf.
    SetExpandButtons(false, n->hasChildren());
}

void TMainForm::SpeedButton10Click()
{
    if (plat::TreeNode* n = selectedTreeNode()) {
        n->collapse(true);
        SetExpandButtons(n->hasChildren(), false);
    }
}

void TMainForm::NodePropertiesClick()
{
    TMDIChild* active = activeTree();
    if (!active)
        return;
    // The active window's mark is read once, before the loop, as the calls in the loop may change
    // it. All trees then get the opposite state, so windows that differed before end up alike.
    const bool shown = active->NodeProperty1->isChecked();
    for (TMDIChild* t : treeWindows())
        t->ShowPropertyPane(!shown);
}

void TMainForm::SB_FindTextClick()
{
    Form_Find->Open(this);
}

void TMainForm::SB_FindNextTextClick()
{
    // Repeats the search with the text and options the find dialog still holds, without opening
    // it.
    if (TMDIChild* t = activeTree())
        FindInModuleTree(*t, *Form_Find, Form_Find->text(), Form_Find->direction(), Form_Find->matchCase(),
                         Form_Find->wholeWord(), true);
}

// ---- add table entry, source viewers ----

void TMainForm::AddTable_SpeedButtonClick()
{
    if (!CheckBrowseParameters())
        return;
    TMDIChild* t = activeTree();
    if (!t || !t->MibTree->selected())
        return;
    // The edits are read each time the dialog calls this, not when it opens. Capturing this object
    // is enough, since the dialog is a local that ends before the function returns.
    auto agent = [this] {
        return TAddTable::AgentFields{plat::fromQ(Edit1->text()), plat::fromQ(Edit3->text()),
                                      plat::fromQ(Edit4->text())};
    };
    TAddTable dialog(this, t->MibTree->selected()->text(), t->caption(), db_, agent);
    dialog.showModal();
}

TMIB_Source_Form* TMainForm::CreateMIB_SRC_Form(const std::string& path)
{
    auto* viewer = new TMIB_Source_Form(nullptr, path);
    viewer->setMdiParent(MdiArea);
    viewer->OnClose = [](QObject*, plat::CloseAction& a) { a = plat::caFree; };
    // A source window has no tree to expand or collapse, so both buttons go off when it becomes
    // active.
    viewer->OnActivate = [this](QObject*) { SetExpandButtons(false, false); };
    viewer->showForm();
    return viewer;
}

void TMainForm::ViewModuleSource1Click()
{
    plat::ListItem* item = Module_Panel->selected();
    if (!item)
        return;
    std::string source;
    try {
        source = mibdb::ReadStoredSourceName(db_, item->caption());
    } catch (const std::exception& e) {
        plat::messageBox(e.what(), "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
        return;
    }
    // A name that would leave the source folder counts as missing.
    const bool plain = mibdb::IsPlainFileName(source) && source.find("..") == std::string::npos;
    // The folder and the name are simply joined, so sourceFolder() has to end with a separator.
    // The name is judged before the disk is asked: one such as ../a.mib is refused even if that
    // file exists.
    const std::string path = mibdb::databasePaths().sourceFolder() + source;
    if (!plain || !plat::fileExists(path)) {
        plat::ShowMessage(" The MIB File does not exist,Please Delete this Module,and ReCompile it!! ");
        return;
    }
    CreateMIB_SRC_Form(path);
}

void TMainForm::Open1Click()
{
    plat::FileDialogRequest r;
    r.kind = plat::FileDialogKind::Open;
    r.filter = "*.mib|*.mib";
    r.fileName = "*.MIB";
    if (const std::optional<std::string> path = plat::fileDialog(this, r))
        CreateMIB_SRC_Form(*path);
}

void TMainForm::SaveSouce1Click()
{
    // With a tree window in front, or none at all, the cast gives null and nothing is saved.
    auto* viewer = qobject_cast<TMIB_Source_Form*>(plat::activeMdiChild(MdiArea));
    if (!viewer)
        return;
    const std::optional<std::string> path = AskSourceSaveName(this, viewer->caption());
    if (!path)
        return;
    std::string error;
    // Only the plain text is written, without the highlighting. The caption takes the new path
    // after a successful write; on failure it keeps the old one, which is also the name handed to
    // the save dialog.
    if (!plat::writeFileAtomic(*path, plat::fromQ(viewer->HighlightedRichEdit->toPlainText()), &error)) {
        plat::messageBox(error.empty() ? "Cannot create file " + *path : error, "Error", plat::MsgIcon::Error,
                         plat::MsgButtons::Ok);
        return;
    }
    viewer->setCaption(*path);
}

void TMainForm::SpeedButton11Click()
{
    QPrinter printer;
    if (plat::printDialog(this, printer))
        plat::ShowMessage("This Function is not implemented yet! ");
}

void TMainForm::SNMPParameters1Click()
{
    appwindows::TSet_SNMP_Params dialog(this, {Edit1, Edit3, Edit4}, appwindows::kBrowserHistory);
    dialog.showModal();
}

// ---- programs, web site, About ----

void TMainForm::StartTool(const char* key, const char* missing)
{
    // A key that cannot be opened ends the start silently, while a path that leads to no program
    // that can be run brings up the caller's message.
    std::string path;
    try {
        plat::Registry reg;
        if (!reg.openKey(key, true))
            return;
        path = reg.readString(appwindows::kExecutePathValue);
    } catch (const std::exception&) {
        return; // a key that can be neither opened nor created: nothing to start
    }
    // An ExecutePath naming no program counts as not installed; the program starts without a shell.
    const std::string program = path.empty() ? std::string() : plat::mapProgram(path);
    // The access test catches a file that exists but lacks the execute permission, so the user
    // gets the message for a missing tool and no start is tried.
    if (program.empty() || !plat::fileExists(program) || ::access(program.c_str(), X_OK) != 0) {
        plat::ShowMessage(missing);
        return;
    }
    std::string error;
    if (plat::startProgram(program, {}, {}, &error) < 0)
        plat::messageBox(program + ": " + error, "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
}

void TMainForm::CorvaneRIZOvaziler1Click()
{
    StartTool(appwindows::kCompilerExePathKey, " Your system does not install Corvane MIB Compiler!!");
}

void TMainForm::CorvaneMIBCreator1Click()
{
    StartTool(appwindows::kCreatorExePathKey, " Your system does not install Corvane MIB Creator!!");
}

void TMainForm::CorvaneWebSite1Click()
{
    // Without a home page set, the menu item and the buttons that lead here do nothing.
    const std::string home = appwindows::ReadHomePage();
    if (home.empty())
        return;
    std::string error;
    if (plat::startCommand(plat::Command::Browser, home, &error) < 0)
        plat::messageBox(error, "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
}

void TMainForm::About1Click()
{
    // The dialog is made on first use and kept as a child of this window, so later calls just show
    // it again.
    if (!about_) {
        about_ = new TAbout_Form(this);
        about_->setCaption("About Corvane MIB Browser");
        about_->Label1->setText(plat::toQ(kApplicationTitle));
        // The label must be fitted after its text is set, as the new title can be longer than the
        // old one.
        about_->Label1->adjustSize();
        about_->OnWebAddress = [this] { CorvaneWebSite1Click(); };
    }
    about_->showModal();
}

void TMainForm::Exit1Click()
{
    closeForm();
}

// ---- window menu ----

void TMainForm::New1Click()
{
    plat::arrangeIcons(MdiArea);
}

void TMainForm::Cascade1Click()
{
    MdiArea->cascadeSubWindows();
}

void TMainForm::Tile1Click()
{
    MdiArea->tileSubWindows();
}

void TMainForm::Close1Click()
{
    if (auto* f = plat::activeMdiChild(MdiArea))
        if (auto* form = qobject_cast<plat::Form*>(f))
            form->closeForm();
}

void TMainForm::CloseAll1Click()
{
    // subWindowList returns a list by value, so windows that close do not disturb the loop.
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* form = qobject_cast<plat::Form*>(w->widget()))
            form->closeForm();
}

// ---- view ----

void TMainForm::ToolBar_MenuClick()
{
    // The menu leaves the check mark to this handler, so it is flipped here and the bar follows
    // it. Only the button bar is switched; the bar with the agent fields stays.
    ToolBar_Menu->setChecked(!ToolBar_Menu->isChecked());
    ToolBar2->setVisible(ToolBar_Menu->isChecked());
}

// The check mark is the state this toggle goes by, and the docking handler in BuildPanels reads it
// too. Whatever hides or shows the pane must therefore keep the mark in step.
void TMainForm::Module1Click()
{
    if (Module1->isChecked()) {
        Module1->setChecked(false);
        Panel1->hide();
        return;
    }
    // A list dragged out of the pane shows on its own; the empty pane stays hidden.
    if (!ModuleDock->isFloating())
        Panel1->show();
    Module1->setChecked(true);
    ModuleDock->show();
    Module_Panel->show();
}

void TMainForm::Panel1MouseDown()
{
    Panel1->hide();
    // Without this the next click on the menu item would hide a pane that is already hidden
    // instead of bringing it back.
    Module1->setChecked(false);
}

void TMainForm::Panel2MouseDown()
{
    Panel2->hide();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a press on the pane's own area counts, not one passed on by what the pane holds.
    if (event->type() == QEvent::MouseButtonPress && (watched == Panel1 || watched == Panel2)) {
        auto* pane = static_cast<QWidget*>(watched);
        // childAt gives null where no child lies under the pointer, so a press there hides the
        // pane. The event is not used up: it goes on to the base class below.
        if (!pane->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            watched == Panel1 ? Panel1MouseDown() : Panel2MouseDown();
    }
    return plat::Form::eventFilter(watched, event);
}

void TMainForm::SetFont1Click()
{
    // The dialog gets this function to call while it is open, and it runs again on the final
    // choice, so the stored font and the list change together. The stored font is also what the
    // dialog starts from next time.
    auto apply = [this](const QFont& f) {
        moduleFont_ = f;
        Module_Panel->view()->setFont(f);
    };
    if (const std::optional<QFont> f = plat::fontDialog(this, moduleFont_, apply))
        apply(*f);
}

void TMainForm::SetColor1Click()
{
    // A cancelled dialog gives no value and changes nothing. The palette is copied, changed in its
    // base colour alone and set again, so the list's other colours stay.
    if (const std::optional<plat::TColor> c = plat::colorDialog(this, moduleColour_)) {
        moduleColour_ = *c;
        QPalette pal = Module_Panel->view()->palette();
        pal.setColor(QPalette::Base, plat::toQColor(*c));
        Module_Panel->view()->setPalette(pal);
    }
}

// The one place that gives a tree its colour and font. New tree windows call it through their
// treeLook handler, and the font and colour commands call it for those already open, so both look
// the same.
void TMainForm::ApplyTreeLook(plat::TreeView* tree) const
{
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Base, plat::toQColor(treeColour_));
    tree->setPalette(pal);
    tree->setFont(treeFont_);
}

void TMainForm::SetDataBaseFont1Click()
{
    auto apply = [this](const QFont& f) {
        // The member is set before the loop, because ApplyTreeLook takes the font from treeFont_
        // and not from an argument.
        treeFont_ = f;
        for (TMDIChild* t : treeWindows())
            ApplyTreeLook(t->MibTree);
    };
    if (const std::optional<QFont> f = plat::fontDialog(this, treeFont_, apply))
        apply(*f);
}

void TMainForm::SetBrowserColor1Click()
{
    if (const std::optional<plat::TColor> c = plat::colorDialog(this, treeColour_)) {
        // Stored first for the same reason, and so that trees opened later start with the chosen
        // colour.
        treeColour_ = *c;
        for (TMDIChild* t : treeWindows())
            ApplyTreeLook(t->MibTree);
    }
}

} // namespace maskell
