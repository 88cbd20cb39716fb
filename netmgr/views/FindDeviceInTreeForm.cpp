/*
 * Builds the find dialog, runs the search over a snapshot of the tree pane and leads the user from
 * a result to the object in the tree and list panes. The search rules and the row comparison come
 * from the ui logic; the form turns the rows into list items and keeps them in rows_, to which the
 * items point. A double-click uses the IDs in such a row to find the live tree node again. The
 * panes are reached through the host, and a missing tree or list pane is allowed for.
 */
#include "FindDeviceInTreeForm.h"

#include "ListViewForm.h"
#include "TreeViewForm.h"

#include <plat/Dialogs.h>
#include <plat/TreeView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

namespace netmgr::views {

FindDeviceInTreeForm::FindDeviceInTreeForm(PaneHost& host) : plat::Form(nullptr), host_(host)
{
    setObjectName("FindDeviceInTreeForm");
    setCaption("Find Object");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poMainFormCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* grid = new QGridLayout(client());
    grid->addWidget(new QLabel("Search By", client()), 0, 0);
    SearchByCB = new QComboBox(client());
    SearchByCB->setObjectName("SearchByCB");
    SearchByCB->addItems({"Alias Name", "IP Address", "Module Name"});
    grid->addWidget(SearchByCB, 0, 1);
    grid->addWidget(new QLabel("Input String", client()), 1, 0);
    AliasNameEdit = new QLineEdit(client());
    AliasNameEdit->setObjectName("AliasNameEdit");
    grid->addWidget(AliasNameEdit, 1, 1);
    CheckBox1 = new QCheckBox("Whole words only", client());
    CheckBox1->setObjectName("CheckBox1");
    grid->addWidget(CheckBox1, 2, 1);
    auto* buttons = new QHBoxLayout;
    Start = new QPushButton("Start", client());
    Start->setObjectName("Start");
    Button1 = new QPushButton("Close", client());
    Button1->setObjectName("Button1");
    buttons->addWidget(Start);
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 0, 2, 3, 1);
    FindResultLV = new plat::ListView(client());
    FindResultLV->setObjectName("FindResultLV");
    FindResultLV->setViewStyle(plat::vsReport);
    FindResultLV->setRowSelect(true);
    FindResultLV->setSmallImages(host_.SmallNodeImages());
    for (const char* column : {"Name", "IP Address", "Domain", "Role"})
        FindResultLV->addColumn(column, 110);
    grid->addWidget(FindResultLV, 3, 0, 1, 3);
    statusBar()->setObjectName("StatusBar1");
    resize(520, 360);

    // A string typed for one kind of search is dropped when another kind is chosen.
    plat::events(SearchByCB).OnChange = [this](QObject*) { AliasNameEdit->clear(); };
    AliasNameEdit->installEventFilter(this);
    connect(Start, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { closeForm(); });
    FindResultLV->OnColumnClick = [this](QObject*, int column) { FindResultLVColumnClick(column); };
    FindResultLV->OnDblClick = [this](QObject*) { FindResultLVDblClick(); };
    OnCreate = [this](QObject*) { SearchByCB->setCurrentIndex(0); };
    // Closing frees the form, and the rows go with it, so nothing may use its members once that
    // has happened.
    OnClose = [](QObject*, plat::CloseAction& action) { action = plat::caFree; };
    // Comes last, so that the widgets and the OnCreate handler are in place.
    doCreate();
}

FindDeviceInTreeForm::~FindDeviceInTreeForm() = default;

bool FindDeviceInTreeForm::StaysOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Changing a window flag hides a visible window in Qt, so the visibility is read first and the
// form shown again afterwards. The early return spares the window this when the flag already has
// the wanted value.
void FindDeviceInTreeForm::setStayOnTop(bool on)
{
    if (StaysOnTop() == on)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void FindDeviceInTreeForm::StartClick()
{
    setStayOnTop(false);
    // The items hold raw pointers into rows_, so they have to go before the rows do.
    FindResultLV->items().clear();
    rows_.clear();
    const auto kind = ui::SearchKindFromText(SearchByCB->currentText().toStdString());
    if (!kind || !host_.TreeView)
        return;
    ui::FindResult result =
        ui::FindNodes(host_.TreeView->Snapshot(), *kind, AliasNameEdit->text().toStdString(), CheckBox1->isChecked());
    if (!result.inputError.empty()) {
        // The form is no longer on top at this point, so it is not kept above the message box. It
        // goes back on top once the box is closed; after a successful search it stays an ordinary
        // window.
        plat::messageBox(result.inputError, "Confirm", plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        setStayOnTop(true);
        return;
    }
    FindResultLV->items().beginUpdate();
    for (ui::FindRow& r : result.rows) {
        // Each row gets its own allocation, so the pointer given to the item stays valid while
        // rows_ grows.
        rows_.push_back(std::make_unique<ui::FindRow>(std::move(r)));
        ui::FindRow* row = rows_.back().get();
        plat::ListItem* item = FindResultLV->items().add();
        item->setCaption(row->Cells[0]);
        // The first cell is the caption, and the others fill the address, domain and role columns
        // in that order.
        item->setSubItems({row->Cells.begin() + 1, row->Cells.end()});
        item->setImageIndex(row->ImageIndex);
        item->setData(row);
    }
    FindResultLV->items().endUpdate();
    statusBar()->showMessage(QString::fromStdString(ui::FindStatusText(rows_.size())));
}

// The direction is shared by all columns and turns after each click: if Name was just sorted
// ascending, a click on Role sorts descending. The comparison casts the item data without a check,
// so each item must carry a FindRow.
void FindDeviceInTreeForm::FindResultLVColumnClick(int column)
{
    const bool descending = SortDescending;
    FindResultLV->customSort([column, descending](const plat::ListItem* a, const plat::ListItem* b) {
        return ui::CompareRowCells(static_cast<const ui::FindRow*>(a->data())->Cells,
                                   static_cast<const ui::FindRow*>(b->data())->Cells, column, descending);
    });
    SortDescending = !descending;
}

void FindDeviceInTreeForm::FindResultLVDblClick()
{
    plat::ListItem* selected = FindResultLV->selected();
    if (!selected)
        return;
    // A copy, so the IDs do not depend on the list item or on rows_ while the panes are being
    // changed.
    const ui::FindRow row = *static_cast<const ui::FindRow*>(selected->data());
    TreeViewForm* treePane = host_.TreeView;
    // The node is looked up anew because the tree may have changed since the search. The parent
    // map ID picks the right entry of a device that lies in several domains. If nothing is found,
    // the form just closes.
    plat::TreeNode* found = treePane ? treePane->FindTreeNode(row.MapID, row.DeviceID, row.ParentMapID) : nullptr;
    if (found) {
        auto bringListForward = [this] {
            // The host is asked when the lambda runs, after the list has been filled, and not when
            // it is defined.
            if (ListViewForm* list = host_.ListView) {
                list->showForm();
                // Inside an MDI area the subwindow is the frame to maximize; otherwise the form
                // itself is.
                if (QMdiSubWindow* sub = list->mdiSubWindow())
                    sub->showMaximized();
                else
                    list->showMaximized();
            }
        };
        CNode* node = TreeViewForm::NodeOf(found);
        if (node->IsDevice()) {
            // A device is shown in the list of its domain, so the list is filled from the parent
            // node first. Selecting the device before that would search the previous contents.
            if (found->parent())
                treePane->FillList(found->parent(), false);
            bringListForward();
            treePane->SelectDeviceInList(node);
        } else {
            treePane->FillListView(found);
            treePane->treeView->setSelected(found);
            bringListForward();
        }
        if (plat::TreeNode* root = treePane->treeView->items().firstNode())
            root->expand(false);
        // Opens the found node and its ancestors, as a node stays out of sight while one above it
        // is collapsed. The walk ends at Root or where there is no parent.
        for (plat::TreeNode* n = found; n; n = n->parent()) {
            n->expand(false);
            if (n->text() == "Root")
                break;
        }
    }
    closeForm();
}

// Enter in the input field starts the search when the key is released; Qt reports the main key and
// the keypad key under different codes. The event is still passed on to the base class.
bool FindDeviceInTreeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AliasNameEdit && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            StartClick();
    }
    return plat::Form::eventFilter(watched, event);
}

} // namespace netmgr::views
