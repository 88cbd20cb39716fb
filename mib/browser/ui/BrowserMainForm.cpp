#include "BrowserMainForm.h"

#include "BrowseResult.h"
#include "BrowserTransport.h"
#include "StartArguments.h"

#include <CvConstraint.h>
#include <DatabasePaths.h>
#include <DbWriter.h>
#include <FindDialog.h>
#include <MibTreeData.h>
#include <ProgressForm.h>
#include <QueryForm.h>
#include <RegistryControls.h>
#include <TreeWindow.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <plat/Dialogs.h>
#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Paths.h>
#include <plat/Pictures.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>

namespace maskell {

namespace {

const char* const kAgentKey = "Agent_IP";
const char* const kReadKey = "Read Community String";
const char* const kWriteKey = "Write Community String";

// The module list's colour (blue CF, green B0, red 98).
const QColor kModuleListColour(0x98, 0xB0, 0xCF);

} // namespace

TMainForm::TMainForm(std::vector<std::string> args, QWidget* owner) : plat::Form(owner), args_(std::move(args))
{
    setObjectName("TMainForm");
    setCaption(kApplicationTitle);
    resize(860, 580);
    BuildMenus();
    BuildToolBars();
    BuildPanels();
    Form_Find = new TForm_Find(nullptr);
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
    for (TMDIChild* t : treeWindows())
        delete t;
    delete Form_Find;
}

// ---- layout ----

void TMainForm::BuildMenus()
{
    QMenu* view = menuBar()->addMenu("&View");
    view->setObjectName("View1");
    Value_menu = view->addAction("Info");
    Value_menu->setObjectName("Value_menu");
    connect(Value_menu, &QAction::triggered, this, [this] { Info_SpeedButtonClick(); });
    Browsetable_menu = view->addAction("Table View");
    Browsetable_menu->setObjectName("Browsetable_menu");
    connect(Browsetable_menu, &QAction::triggered, this, [this] { InfoTable_SpeedButtonClick(); });
    Value_menu->setEnabled(false);
    Browsetable_menu->setEnabled(false);

    Windows1 = menuBar()->addMenu("&Window");
    Windows1->setObjectName("Windows1");
    connect(Windows1->addAction("&Cascade"), &QAction::triggered, this, [this] { MdiArea->cascadeSubWindows(); });
    connect(Windows1->addAction("&Tile"), &QAction::triggered, this, [this] { MdiArea->tileSubWindows(); });
    connect(Windows1->addAction("&Arrange Icons"), &QAction::triggered, this, [this] { MdiArea->tileSubWindows(); });
    connect(Windows1->addAction("C&lose All"), &QAction::triggered, this, [this] { MdiArea->closeAllSubWindows(); });
    Windows1->addSeparator();
    // The open windows follow the separator, one item each.
    connect(Windows1, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> all = Windows1->actions();
        for (int i = static_cast<int>(all.size()) - 1; i >= 0 && !all[i]->isSeparator(); --i)
            delete all[i];
        int n = 0;
        for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
            QAction* a = Windows1->addAction(QString("&%1 %2").arg(++n).arg(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == MdiArea->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, w] { MdiArea->setActiveSubWindow(w); });
        }
    });
    Windows1->menuAction()->setEnabled(false);
}

void TMainForm::BuildToolBars()
{
    ToolBar2 = addToolBar("ToolBar2");
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setIconSize(QSize(24, 24));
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
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->hide();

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
    Panel1 = frame;
    Panel1->setObjectName("Panel1");
    Panel1->setHandleWidth(5);
    Module_Panel = new plat::ListView(Panel1);
    Module_Panel->setObjectName("Module_Panel");
    Module_Panel->setViewStyle(plat::vsReport);
    Module_Panel->setRowSelect(true);
    Module_Panel->addColumn("Module", 120);
    Module_Panel->addColumn("Root ID", 100);
    Module_Panel->addColumn("Imported Modules", 150);
    QPalette pal = Module_Panel->view()->palette();
    pal.setColor(QPalette::Base, kModuleListColour);
    Module_Panel->view()->setPalette(pal);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    Module_Panel->view()->setFont(f);
    auto* images = new plat::ImageList(16, 16, this);
    images->add(plat::listPicture("MaskellModules", 0, "Known", 16).pixmap(16, 16));
    images->add(plat::listPicture("MaskellModules", 1, "Unknown", 16).pixmap(16, 16));
    Module_Panel->setSmallImages(images);
    Module_Panel->OnDblClick = [this](QObject*) { Module_PanelDblClick(); };

    auto* right = new QSplitter(Qt::Vertical, Panel1);
    MdiArea = new QMdiArea(right);
    MdiArea->setObjectName("MdiArea");
    MdiArea->setBackground(QColor(128, 128, 128));   // clBtnShadow
    Panel2 = new QWidget(right);
    Panel2->setObjectName("Panel2");
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    Output_Panel = new QTextEdit(Panel2);
    Output_Panel->setObjectName("Output_Panel");
    Output_Panel->setReadOnly(true);
    p2->addWidget(Output_Panel);
    Panel2->hide();
    Panel1->setStretchFactor(1, 4);
}

// ---- creation ----

void TMainForm::FormCreate()
{
    db_ = mibdb::OpenMibDatabase();
    const std::vector<mibc::CatalogueEntry> catalogue = mibc::ReadCatalogue(db_);
    const StartArguments a = ReadStartArguments(args_);
    for (std::string& s : args_)
        std::fill(s.begin(), s.end(), '\0');
    args_.clear();
    std::vector<ModuleListItem> items;
    if (a.commandLine) {
        Edit1->setText(plat::toQ(a.agent));
        Edit3->setText(plat::toQ(a.readCommunity));
        Edit4->setText(plat::toQ(a.writeCommunity));
        items = MatchModules(ReadModuleListFile(a.listFile), catalogue);
    } else {
        LoadControlText(Edit1, kAgentKey);
        LoadControlText(Edit3, kReadKey);
        LoadControlText(Edit4, kWriteKey);
        for (const mibc::CatalogueEntry& e : catalogue)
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
    // An octet whose text did not change raised no change event.
    Edit1->setText(Edit8->text() + "." + Edit7->text() + "." + Edit6->text() + "." + Edit5->text());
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
    Panel1->setSizes({w / 5 - 2, w - w / 5 + 2});
    Module_Panel->setColumnWidth(0, std::max(60, w / 5 - 2));
    Panel2->hide();
}

// ---- agent fields ----

void TMainForm::Edit5Change(QLineEdit* edit)
{
    if (restoring_)
        return;
    int i = 0;
    while (octets_[i] != edit)
        ++i;
    const std::string text = plat::fromQ(edit->text());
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
    auto next = [this, following] { QTimer::singleShot(0, following, [following] { following->setFocus(); }); };
    switch (CheckOctetText(text, i == 0)) {
    case OctetCheck::TooLong:
        if (edit == focusWidget())
            next();
        refuse("IP Address field length can't over 3");
        return;
    case OctetCheck::Dot:
        if (edit == focusWidget())
            next();
        refuse(nullptr);
        return;
    case OctetCheck::NotDigit:
        refuse(nullptr);
        return;
    case OctetCheck::OutOfRange:
        refuse(i == 0 ? "Invalid ! IP Address must be in 1 ~ 223" : "Invalid! IP Address must be in 0 ~ 255");
        return;
    case OctetCheck::Accept:
        break;
    }
    accepted_[i] = edit->text();
    Edit1->setText(Edit8->text() + "." + Edit7->text() + "." + Edit6->text() + "." + Edit5->text());
    if (text.size() == 3 && edit == focusWidget())
        next();
}

bool TMainForm::CheckBrowseParameters()
{
    bool complete = true;
    for (QLineEdit* e : {Edit1, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        complete = complete && !e->text().isEmpty();
    if (complete) {
        SaveControlText(Edit1, kAgentKey);
        SaveControlText(Edit3, kReadKey);
        SaveControlText(Edit4, kWriteKey);
        return true;
    }
    plat::ShowMessage("Mib browser parameter(s) should not be empty.");
    if (Edit1->text().isEmpty())
        LoadControlText(Edit1, kAgentKey);
    if (Edit3->text().isEmpty())
        LoadControlText(Edit3, kReadKey);
    if (Edit4->text().isEmpty())
        LoadControlText(Edit4, kWriteKey);
    return false;
}

// ---- tree windows ----

TMDIChild* TMainForm::activeTree() const
{
    return qobject_cast<TMDIChild*>(plat::activeMdiChild(MdiArea));
}

std::vector<TMDIChild*> TMainForm::treeWindows() const
{
    std::vector<TMDIChild*> out;
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* t = qobject_cast<TMDIChild*>(w->widget()))
            out.push_back(t);
    return out;
}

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
    TreeWindowHandlers h;
    h.browserVariant = true;
    h.enableInfoTable = [this](bool info, bool table) { EnableInfoTable(info, table); };
    h.expandButtons = [this](bool expand, bool collapse) { SetExpandButtons(expand, collapse); };
    h.expandTree = [this](bool expand) { expand ? SpeedButton9Click() : SpeedButton10Click(); };
    h.info = [this] { Info_SpeedButtonClick(); };
    h.tableView = [this] { InfoTable_SpeedButtonClick(); };
    h.find = [this] { SB_FindTextClick(); };
    h.findNext = [this] { SB_FindNextTextClick(); };
    h.nodeProperty = [this] { NodePropertiesClick(); };
    h.progressForm = [this] { return progress_; };
    h.findTextGiven = [] { return true; };
    TMDIChild* child = nullptr;
    try {
        child = new TMDIChild(nullptr, treeFlag, moduleName, db_, std::move(h));
    } catch (const std::exception& e) {
        plat::messageBox(e.what(), "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
        return;
    }
    child->setMdiParent(MdiArea);
    child->OnClose = [](QObject*, plat::CloseAction& a) { a = plat::caFree; };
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
    if (item->imageIndex() == 1)
        return;   // a module the database lacks has no tree to show
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (auto* f = qobject_cast<plat::Form*>(w->widget()); f && f->caption() == m) {
            MdiArea->setActiveSubWindow(w);
            w->show();
            return;
        }
    CreateMDIChild(m, mibtree::HasNoTree(m) ? 0 : 1);
}

void TMainForm::OpenQueryWindow(int view)
{
    if (!CheckBrowseParameters())
        return;
    TMDIChild* t = activeTree();
    if (!t || !t->MibTree->selected())
        return;
    BrowseResultSource source;
    source.db = db_;
    source.selection = [self = QPointer<TMainForm>(this)](std::string& module, std::string& node) {
        TMDIChild* tree = self ? self->activeTree() : nullptr;
        plat::TreeNode* n = tree ? tree->MibTree->selected() : nullptr;
        if (!n)
            return false;
        module = tree->caption();
        node = n->text();
        return true;
    };
    source.agentEdit = Edit1;
    source.readEdit = Edit3;
    source.writeEdit = Edit4;
    source.baseFolder = plat::fromQ(QDir::currentPath());
    Tbrowser_form* window = OpenBrowseResult(source, view);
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
    const int at = n->absoluteIndex();
    if (at + 1 < tree->items().count())
        tree->setSelected(tree->items().item(at + 1));
    tree->setSelected(n);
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
    if (TMDIChild* t = activeTree())
        FindInModuleTree(*t, *Form_Find, Form_Find->text(), Form_Find->direction(), Form_Find->matchCase(),
                         Form_Find->wholeWord(), true);
}

} // namespace maskell
