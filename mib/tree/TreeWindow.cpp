/*
 * Shows one stored module as a tree beside a pane describing the selected node. BuildTree reads
 * the module into roots_ and queues its roots on the stack fill_; FillSome then moves nodes into
 * the view in steps, driven by a timer, until EndFill releases the data. Clicks and arrow keys
 * lead to MibTreeClick, which queries the database again for the node and passes the result to
 * WritePane. The owner's callbacks in h_ supply commands and state, and browserVariant selects a
 * reduced menu and other button rules. The frames in fill_ point into roots_, so roots_ must stay
 * unchanged while a fill is running.
 */
#include "TreeWindow.h"

#include <mib/progress/ProgressForm.h>
#include <mib/progress/RpnGauge.h>
#include <plat/Dialogs.h>
#include <plat/Fonts.h>
#include <plat/ImageList.h>
#include <plat/Mdi.h>
#include <plat/Menus.h>
#include <plat/MessageWindow.h>
#include <plat/Pictures.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace mibtree {

namespace {

// The window whose tree is filling on the event loop, if any.
TMDIChild* g_filling = nullptr;

QColor ColourOf(mibtree::Colour c)
{
    switch (c) {
    case mibtree::Colour::Navy: return QColor(0, 0, 128);
    case mibtree::Colour::Black: return Qt::black;
    case mibtree::Colour::Highlight: return QApplication::palette().color(QPalette::Highlight);
    case mibtree::Colour::Green: return QColor(0, 128, 0);
    case mibtree::Colour::Teal: return QColor(0, 128, 128);
    case mibtree::Colour::Olive: return QColor(128, 128, 0);
    case mibtree::Colour::Grey: return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
    return Qt::black;
}

// The 13 node images, from the installation's pictures (a letter picture where one is missing).
void FillImages(plat::ImageList* list)
{
    // A node's image number is its index in this list, so the order must match the Image enum. A
    // new image needs an entry here, in the enum and in the loop's count.
    static const char* const kinds[] = {"OID",        "Row",  "Object",   "Table", "Root",          "Trap",      "Type",
                                        "Convention", "None", "Identity", "Group", "Notifications", "Compliance"};
    for (int i = 0; i < 13; ++i)
        list->add(plat::listPicture("MibTree", i, kinds[i], 16).pixmap(16, 16));
}

} // namespace

// The order of the steps matters: the menu is built before ShowPropertyPane, which checks a menu
// item, and the show and activate callbacks are set before doCreate. The fill timer starts last,
// and only if the first step in BuildTree left nodes to add.
TMDIChild::TMDIChild(QWidget* owner, int treeFlag, const std::string& moduleName, plat::db::Database db,
                     TreeWindowHandlers handlers)
    : plat::Form(owner), treeFlag_(treeFlag), module_(moduleName), db_(std::move(db)), h_(std::move(handlers))
{
    setObjectName("TMDIChild");
    setCaption(moduleName);
    auto* layout = new QHBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, client());
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(4);
    layout->addWidget(Splitter1);

    ImageList2 = new plat::ImageList(16, 16, this);
    FillImages(ImageList2);
    MibTree = new plat::TreeView(Splitter1);
    MibTree->setObjectName("MibTree");
    MibTree->setImages(ImageList2);
    MibTree->setIndentation(19);
    MibTree->setHeaderHidden(true);
    // Long labels scroll sideways instead of being cut.
    MibTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    MibTree->header()->setStretchLastSection(false);
    MibTree->setFont(plat::formFont("Times New Roman", 11));
    // Mouse presses arrive at the viewport but keys at the tree itself, so eventFilter has to
    // watch both.
    MibTree->viewport()->installEventFilter(this);
    MibTree->installEventFilter(this);
    connect(MibTree, &QTreeWidget::itemClicked, this, [this] { MibTreeClick(); });
    // All rows are as high as one line: the view lays out a tree of tens of thousands of nodes at once.
    MibTree->setUniformRowHeights(true);
    connect(MibTree, &QTreeWidget::itemExpanded, this, [this] {
        // BuildTree and FillSome expand nodes themselves while adding_ is set; those expansions
        // must not change the owner's buttons.
        if (adding_)
            return;
        if (h_.browserVariant)
            UpdateExpandButtons();
        else if (h_.expandButtons)
            h_.expandButtons(false, true);
    });
    connect(MibTree, &QTreeWidget::itemCollapsed, this, [this] {
        if (adding_)
            return;
        if (h_.browserVariant)
            UpdateExpandButtons();
        else if (h_.expandButtons)
            h_.expandButtons(true, false);
    });

    property_memo = new QTextEdit(Splitter1);
    property_memo->setObjectName("property_memo");
    property_memo->setReadOnly(true);
    property_memo->setLineWrapMode(QTextEdit::NoWrap);
    property_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    property_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = property_memo->palette();
    pal.setColor(QPalette::Base, QColor(192, 192, 192));
    property_memo->setPalette(pal);
    property_memo->setFont(plat::formFont("Courier New", 13));
    // Qt wants the tab distance in pixels: 100 points at 96 dpi are about 133.
    property_memo->setTabStopDistance(100.0 * property_memo->logicalDpiX() / 72.0);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    using namespace plat::menu;
    const bool browser = h_.browserVariant;
    // The owner's handlers are looked up on the click: it may set them after the tree is made.
    auto call = [](const std::function<void()>* run) {
        // The captured pointer leads into h_, a member of this window, so the menu's actions must
        // not outlive the window.
        return [run] {
            if (*run)
                (*run)();
        };
    };
    // The browser's tree offers the same items without their keys.
    auto key = [browser](const char* keys) { return browser ? nullptr : keys; };
    std::vector<plat::MenuEntry> rows;
    // Positions are kept instead of actions, because the QAction objects exist only after
    // buildMenu has run; its result is then indexed by the same positions.
    std::vector<std::pair<QAction**, std::size_t>> kept; // the items the tree changes later
    auto row = [&rows, &kept](plat::MenuEntry e, QAction** keep = nullptr) {
        if (keep)
            kept.emplace_back(keep, rows.size());
        rows.push_back(std::move(e));
    };
    row({0, nullptr, "OID Table", call(&h_.oidTable), browser ? kHidden : 0u}, &OIDTable1);
    row({0, nullptr, "&Expand", [this] { ExpandCommand(true); }}, &Expand1);
    row({0, nullptr, "&Collapse", [this] { ExpandCommand(false); }}, &Collapse1);
    row({0, nullptr, "-"});
    row({0, nullptr, "Info", call(&h_.info), kDisabled}, &Info_Menu);
    row({0, nullptr, "Table View", call(&h_.tableView), kDisabled}, &TableView_Menu);
    // Unlike the other handlers, this one must be set before construction, since without it the
    // item is not created. AddTable_Menu is therefore tested for null before use.
    if (h_.addTable)
        row({0, nullptr, "Add Table Entry", call(&h_.addTable), kDisabled}, &AddTable_Menu);
    row({0, nullptr, "-"});
    if (!browser) {
        row({0, nullptr, "Get Walk", call(&h_.getWalk)});
        row({0, nullptr, "-"});
    }
    row({0, nullptr, browser ? "&Find..." : "&Find... ", call(&h_.find), 0, key("Ctrl+F")});
    row({0, nullptr, "Find &Next", call(&h_.findNext), 0, key("F3")}, &FindNext1);
    row({0, nullptr, "-"});
    if (!browser) {
        row({0, nullptr, "&Print", [this] { Print1Click(); }});
        row({0, nullptr, "-"});
    }
    row({0, nullptr, "&Node Properties", call(&h_.nodeProperty), kChecked}, &NodeProperty1);
    const std::vector<QAction*> actions = plat::buildMenu(PopupMenu1, rows);
    for (const auto& [keep, i] : kept)
        *keep = actions[i];

    if (browser) {
        property_memo->setContextMenuPolicy(Qt::NoContextMenu);
    } else {
        auto* copyMenu = new QMenu(this);
        const plat::MenuEntry copyRows[] = {
            {0, nullptr, "Copy", [this] { property_memo->copy(); }},
            {0, nullptr, "SelecteAll", [this] { property_memo->selectAll(); }},
        };
        plat::buildMenu(copyMenu, copyRows);
        property_memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(property_memo, &QWidget::customContextMenuRequested, this,
                [this, copyMenu](const QPoint& p) { copyMenu->popup(property_memo->mapToGlobal(p)); });
    }

    PrintTree1.TreeSource = MibTree;
    PrintTree1.PenStyle = Qt::SolidLine;
    fillTimer_ = new QTimer(this);
    // An interval of 0 fires whenever the event loop has no other events waiting, so the window
    // stays usable between steps.
    fillTimer_->setInterval(0);
    connect(fillTimer_, &QTimer::timeout, this, [this] {
        // A program that is ending adds no more.
        if (plat::sessionEnding())
            EndFill();
        else
            FillSome(kFillStep);
    });
    BuildTree();
    ShowPropertyPane(!h_.nodePropertyShown || h_.nodePropertyShown());
    OnShow = [this](QObject*) {
        // Both commands start disabled for the owner; MibTreeClick enables them according to the
        // selected node.
        if (h_.enableInfoTable)
            h_.enableInfoTable(false, false);
    };
    OnActivate = [this](QObject*) {
        if (h_.activated)
            h_.activated();
        FindNext1->setEnabled(h_.findTextGiven && h_.findTextGiven());
        if (h_.browserVariant)
            UpdateExpandButtons();
        else
            MibTreeClick();
    };
    doCreate();
    // Registered only when nodes remain after the first step, so that a tree opened later can
    // finish this one first.
    if (filling()) {
        g_filling = this;
        fillTimer_->start();
    }
}

TMDIChild::~TMDIChild()
{
    // Another window's BuildTree calls FinishFill through this pointer, so it must not be left
    // pointing to a destroyed window.
    if (g_filling == this)
        g_filling = nullptr;
}

// Loads the module, creates the root items and runs the first fill step. If reading fails, the
// roots read so far are still shown, no progress window is used and the message comes last.
void TMDIChild::BuildTree()
{
    // One tree fills at a time: the trees share the program's progress window.
    if (g_filling && g_filling != this)
        g_filling->FinishFill();
    // A failing statement ends the reading; the window keeps what was read and says why.
    std::string failure;
    int rows = 0;
    try {
        rows = mibtree::LoadModuleTree(db_, module_, treeFlag_, roots_);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (treeFlag_ && failure.empty()) {
        // The owner's progress window is preferred; otherwise a private one is made, which
        // ownProgress_ keeps alive until EndFill.
        progress_ = h_.progressForm ? h_.progressForm() : nullptr;
        if (!progress_) {
            ownProgress_ = std::make_unique<mibprogress::TProgress_Form>(nullptr);
            progress_ = ownProgress_.get();
        }
        mibprogress::BeginProgress(progress_, module_, rows);
        // The caption doubles as a mark of ownership: FillSome and EndFill touch the progress
        // window only while it still carries this text.
        progressCaption_ = "Loading compiled MIB module [ " + module_ + " ]";
        progress_->setCaption(progressCaption_);
    }
    // The program's colour and font come first: the tree is laid out once in them.
    if (treeFlag_ && h_.treeLook)
        h_.treeLook(MibTree);
    std::vector<plat::TreeNode*> roots;
    for (const mibtree::Node& r : roots_) {
        roots.push_back(MibTree->items().add(nullptr, r.text));
        if (r.image != mibtree::ImgNone)
            roots.back()->setImageIndex(r.image);
    }
    // The traps, types and conventions (a short list each) fill first, from the last root up, then
    // the OID tree, each node's subtree before its next sibling's.
    adding_ = true;
    for (size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i].children.empty())
            continue;
        roots[i]->expand();
        fill_.push_back({roots[i], &roots_[i], 0});
    }
    adding_ = false;
    // A small module is complete after this call. It is also needed when nothing was queued,
    // because FillSome then goes straight to EndFill, which hides the progress window.
    FillSome(kFillStep);
    if (MibTree->topLevelItemCount() > 0)
        MibTree->scrollToItem(MibTree->topLevelItem(0));
    if (!failure.empty())
        plat::messageBox(failure, "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
}

bool TMDIChild::filling() const
{
    return !fill_.empty();
}

// Adds up to budget nodes, working on the top frame of fill_. Take a budget of 5 and a root with
// children B (two children), C (none) and D (one child). The first pass adds B, C and D, leaving
// 2, and pushes D, then B. B is on top, so its two children use up the budget. The next call pops
// B, adds D's child, then pops D and the root and ends the fill.
void TMDIChild::FillSome(int budget)
{
    adding_ = true;
    while (budget > 0 && !fill_.empty()) {
        // This is a copy, not a reference: the push_back below may reallocate fill_. Its next also
        // keeps the start of this batch after the stored frame has moved on.
        const FillFrame f = fill_.back();
        const std::vector<mibtree::Node>& kids = f.node->children;
        if (f.next == kids.size()) {
            fill_.pop_back();
            continue;
        }
        const size_t n = std::min(kids.size() - f.next, static_cast<size_t>(budget));
        std::vector<plat::NewTreeNode> batch;
        batch.reserve(n);
        for (size_t i = f.next; i < f.next + n; ++i)
            batch.push_back({kids[i].text, nullptr, kids[i].image, kids[i].selectedImage});
        // The batch is appended, so kids[i] becomes the parent's item before + (i - f.next). The
        // count has to be taken before the nodes are added.
        const int before = f.parent->count();
        MibTree->items().addChildObjects(f.parent, batch);
        // This must precede the pushes below, while back() is still the frame of this parent.
        fill_.back().next += n;
        budget -= static_cast<int>(n);
        // The gauge counts the nodes below the module's top-level nodes.
        if (f.parent->parent())
            added_ += static_cast<int>(n);
        // Each new node with children is expanded before they come, and filled before the next one.
        for (size_t i = f.next + n; i-- > f.next;) {
            if (kids[i].children.empty())
                continue;
            plat::TreeNode* node = f.parent->item(before + static_cast<int>(i - f.next));
            node->expand();
            fill_.push_back({node, &kids[i], 0});
        }
    }
    adding_ = false;
    if (progress_ && progress_->caption() == progressCaption_)
        mibprogress::SetProgress(progress_, added_);
    if (fill_.empty())
        EndFill();
}

// Runs when the last frame is done, and also when the session ends early, in which case the tree
// stays partial. The frames go before roots_, which they point into, and progress_ is set to null
// before ownProgress_ is destroyed, since it may point to that object.
void TMDIChild::EndFill()
{
    fill_.clear();
    roots_.clear();
    if (fillTimer_)
        fillTimer_->stop();
    if (g_filling == this)
        g_filling = nullptr;
    // Another long operation may have taken the progress window meanwhile: it is left to it.
    if (progress_ && progress_->caption() == progressCaption_)
        progress_->hide();
    progress_ = nullptr;
    ownProgress_.reset();
}

// Completes the fill without returning to the event loop, for callers that need the whole tree or
// the shared progress window.
void TMDIChild::FinishFill()
{
    while (filling())
        FillSome(std::numeric_limits<int>::max());
}

void TMDIChild::Print1Click()
{
    // Printing walks the items in the view, so nodes not yet added would be absent from the paper.
    FinishFill();
    if (PrintTree1.printer().setup(this))
        PrintTree1.Print();
}

std::string TMDIChild::selectedText() const
{
    plat::TreeNode* n = MibTree->selected();
    return n ? n->text() : std::string();
}

// A leaf or an empty selection disables both buttons; a node with children enables exactly one,
// depending on whether it is expanded.
void TMDIChild::UpdateExpandButtons()
{
    if (!h_.expandButtons)
        return;
    plat::TreeNode* n = MibTree->selected();
    if (!n || !n->hasChildren())
        h_.expandButtons(false, false);
    else
        h_.expandButtons(!n->expanded(), n->expanded());
}

// An expandTree handler from the owner replaces the default action on the selected node. Outside
// the browser the pane and buttons are refreshed afterwards in either case.
void TMDIChild::ExpandCommand(bool expand)
{
    if (h_.expandTree) {
        h_.expandTree(expand);
    } else if (plat::TreeNode* n = MibTree->selected()) {
        if (expand)
            n->expand(true);
        else
            n->collapse(true);
    }
    if (!h_.browserVariant)
        MibTreeClick();
}

void TMDIChild::MibTreeClick()
{
    UpdateExpandButtons();
    plat::TreeNode* n = MibTree->selected();
    if (h_.browserVariant) {
        // The pane already describes this node: nothing is read again.
        if (lastClicked_ && lastClicked_ == n)
            return;
        lastClicked_ = n;
    }
    // Cleared before the checks that follow, so that no selection or a database error leaves an
    // empty pane instead of the previous node's text.
    property_memo->clear();
    if (!n)
        return;
    // The node is identified by its own text and its parent's; a node without a parent is passed
    // as a root.
    plat::TreeNode* parent = n->parent();
    mibtree::Pane pane;
    try {
        pane = mibtree::DescribeNode(db_, module_, n->text(), parent ? parent->text() : std::string(), !parent);
    } catch (const std::exception& e) {
        plat::messageBox(e.what(), "Error", plat::MsgIcon::Error, plat::MsgButtons::Ok);
        return;
    }
    // In the browser, selecting a root leaves the state of these commands unchanged.
    if (!(h_.browserVariant && !parent)) {
        Info_Menu->setEnabled(pane.info);
        TableView_Menu->setEnabled(pane.tableView);
        if (AddTable_Menu)
            AddTable_Menu->setEnabled(pane.tableView);
        if (h_.enableInfoTable)
            h_.enableInfoTable(pane.info, pane.tableView);
    }
    // The selected image depends on the node's database row, so it is set only now, after the row
    // has been read.
    if (pane.selectedImage != mibtree::ImgNone)
        n->setSelectedIndex(pane.selectedImage);
    WritePane(pane);
}

// Appends the runs, so the caller must have cleared the pane. Each run carries its own colour and
// a size of 9 points, which overrides the size of the widget's font. Moving the visible cursor to
// the start shows the top of the text.
void TMDIChild::WritePane(const mibtree::Pane& pane)
{
    QTextCursor cur(property_memo->document());
    cur.movePosition(QTextCursor::End);
    for (const mibtree::Run& r : pane.runs) {
        QTextCharFormat f;
        f.setForeground(ColourOf(r.colour));
        f.setFontPointSize(9);
        cur.insertText(plat::toQ(r.text), f);
    }
    property_memo->moveCursor(QTextCursor::Start);
}

void TMDIChild::ShowPropertyPane(bool on)
{
    NodeProperty1->setChecked(on);
    property_memo->setVisible(on);
    if (on) {
        // The panes share the width equally, with an odd pixel going to the right: 801 gives 400
        // and 401. The minimum of 2 leaves each pane at least 1 while the splitter has no width
        // yet.
        const int w = std::max(2, Splitter1->width());
        Splitter1->setSizes({w / 2, w - w / 2});
    }
}

// Returns the menu with its items adjusted to the selected node, or null where no menu should
// open: for other buttons, without a selection, on a root, and on direct children of the trap,
// type and convention roots.
QMenu* TMDIChild::PreparePopup(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return nullptr;
    plat::TreeNode* n = MibTree->selected();
    if (!n || !n->parent())
        return nullptr;
    const std::string p = n->parent()->text();
    if (p == mibtree::kRootTcs || p == mibtree::kRootTraps || p == mibtree::kRootTypes)
        return nullptr;
    if (!n->hasChildren()) {
        Expand1->setEnabled(false);
        Collapse1->setEnabled(false);
    } else {
        Expand1->setEnabled(!n->expanded());
        Collapse1->setEnabled(n->expanded());
    }
    const std::string code = h_.oidTableCode ? h_.oidTableCode() : std::string();
    // OID Table is shown only outside the browser, and only when the owner's table code is not
    // empty and equals the current agent address.
    OIDTable1->setVisible(!h_.browserVariant && !code.empty() && h_.agentAddress && h_.agentAddress() == code);
    return PopupMenu1;
}

bool TMDIChild::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MibTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // A right press never moves the selection; the menu acts on the selected node.
            if (QMenu* m = PreparePopup(me->button()))
                m->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    // Arrow keys cause no itemClicked signal. The release is used because the tree has already
    // moved the selection on the press.
    if (watched == MibTree && event->type() == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down)
            MibTreeClick();
    }
    if (watched == MibTree && event->type() == QEvent::KeyPress && !h_.browserVariant) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool ctrl = ke->modifiers() & Qt::ControlModifier;
        // Ctrl with 0 on the numeric keypad works like Ctrl+F. The key is consumed even when no
        // find handler is set.
        if (ctrl && (ke->key() == Qt::Key_F || (ke->key() == Qt::Key_0 && (ke->modifiers() & Qt::KeypadModifier)))) {
            if (h_.find)
                h_.find();
            return true;
        }
        if (ke->key() == Qt::Key_F3) {
            if (h_.findNext)
                h_.findNext();
            return true;
        }
    }
    return plat::Form::eventFilter(watched, event);
}

// Gives null when the active child is a different kind of window.
TMDIChild* ActiveTreeWindow(const QMdiArea* area)
{
    return qobject_cast<TMDIChild*>(plat::activeMdiChild(area));
}

// The returned function looks up the active tree on each call, so it follows the user from window
// to window. QPointer becomes null if the area is destroyed first; the function then returns false
// and leaves both arguments untouched, as it does without a selection.
std::function<bool(std::string& module, std::string& node)> TreeSelectionIn(QMdiArea* area)
{
    return [area = QPointer<QMdiArea>(area)](std::string& module, std::string& node) {
        TMDIChild* t = area ? ActiveTreeWindow(area) : nullptr;
        plat::TreeNode* n = t ? t->MibTree->selected() : nullptr;
        if (!n)
            return false;
        // The constructor sets the caption to the module name, so it serves as the module here.
        module = t->caption();
        node = n->text();
        return true;
    };
}

} // namespace mibtree
