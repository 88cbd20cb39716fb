/*
 * Builds the two naming dialogs on one shared form and carries an accepted name into the tree.
 * Each OK handler trims the text, refuses an empty or taken name with a message that leaves the
 * dialog open, and only then touches shared data. A new topology becomes one record shown under
 * every matching parent, while a rename edits the existing record and then the texts already on
 * screen. The rename also holds its node as in use from creation to close, so those two steps must
 * stay paired.
 */
#include "TopologyDialogs.h"

#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/ui/FormHosts.h>
#include <netmgr/ui/Panes.h>
#include <netmgr/ui/logic/MenuRules.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>
#include <plat/TreeView.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace netmgr {

// Lays out the widgets but neither connects the buttons nor calls doCreate. Each derived
// constructor does that last, once its own handlers are in place.
TNameForm::TNameForm(TopologyDialogHost& main, const char* name, const char* caption, const char* label,
                     const char* editName, QWidget* owner)
    : plat::Form(owner), main_(main)
{
    setObjectName(name);
    setCaption(caption);
    setBorderStyle(plat::bsSingle);
    setPosition(plat::poMainFormCenter);
    setClientSize(260, 96);
    Label1 = new QLabel(QString::fromLatin1(label), client());
    Label1->setObjectName("Label1");
    NameEdit = new QLineEdit(client());
    NameEdit->setObjectName(editName);
    // The limit counts characters as typed, before trimming: two spaces and 22 letters fill the
    // field, and 22 letters are stored.
    NameEdit->setMaxLength(kMaxNodeNameLength);
    OKBtn = new QPushButton("OK", client());
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", client());
    CancelBtn->setObjectName("CancelBtn");
    auto* layout = new QVBoxLayout(client());
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(NameEdit, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
}

// Compares exactly, so "Lab" and "lab" are different names. The first record that matches decides
// the text: the caller's for a topology, the fixed one for any other kind.
std::string NameTakenMessage(const TopologyDialogHost& main, const std::string& name, const char* topologyText)
{
    for (CNode* n : main.TreeRecords())
        if (n->GetAliasName() == name)
            return n->GetMapType() == TopologyMapType ? topologyText : "The  name exist in domain already";
    return {};
}

// ---- new topology -------------------------------------------------------------------------------------

TNewTopologyForm::TNewTopologyForm(TopologyDialogHost& main, QWidget* owner)
    : TNameForm(main, "NewTopologyForm", "New Topology ", "Topology Name", "TopoNameEdit", owner)
{
    TopoNameEdit = NameEdit;
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(TopoNameEdit, &QLineEdit::returnPressed, this, [this] { OKBtnClick(); });
    OnCreate = [this](QObject*) { main_.SetTopologyCreated(false); };
    doCreate();
}

void TNewTopologyForm::OKBtnClick()
{
    // The name is stored trimmed, so it is the trimmed name that must be free.
    const std::string name = plat::Trim(plat::fromQ(TopoNameEdit->text()));
    // The flag goes up before the checks and comes down again on a refusal, so it is true after
    // this handler only when the name was accepted.
    main_.SetTopologyCreated(true);
    std::string refusal;
    if (name.empty())
        refusal = "Input the topology name";
    else
        refusal = NameTakenMessage(main_, name, "The Topology Name exist already");
    if (!refusal.empty()) {
        plat::ShowMessage(refusal);
        main_.SetTopologyCreated(false);
        return;
    }
    CreateTopologyNode(TopologyMapID, name);
    main_.SetTopologyCaption(name);
    setModalResult(plat::mrOk);
}

void TNewTopologyForm::CancelBtnClick()
{
    main_.SetTopologyCreated(false);
    setModalResult(plat::mrCancel);
}

// One record serves all the tree nodes added here: with two matching parents there are two new
// tree nodes pointing at the same CNode. Nothing is created, and no map ID is taken, when there is
// no tree pane or no matching parent.
void TNewTopologyForm::CreateTopologyNode(int mapID, const std::string& name)
{
    TTreePane* treePane = main_.TreePane();
    if (!treePane)
        return;
    plat::TreeView* tree = treePane->Tree();
    // Parents are gathered before anything is added, because adding children changes the item list
    // this loop indexes.
    std::vector<plat::TreeNode*> parents;
    for (int i = 0; i < tree->items().count(); ++i)
        if (CNode* r = RecordOf(tree->items().item(i)); r && !r->IsDevice() && r->GetMapID() == mapID)
            parents.push_back(tree->items().item(i));
    if (parents.empty())
        return;
    auto record = std::make_unique<CNode>();
    record->SetParentMapID(mapID);
    record->SetMapID(main_.TakeNextMapID());
    record->SetDeviceID(-1);
    record->SetImageIndexes(GroupIcon, GroupIcon);
    // The first parent exists because an empty list has already returned.
    record->SetMapType(RecordOf(parents.front())->GetMapType());
    record->SetNodeKind(MapNodeKind);
    record->SetChangeState(NodeNew);
    record->SetTopologyID(main_.NextTopologyNumber());
    record->SetListTexts(name, "Null", "Null", "Null");
    // Ownership moves to the pane here, so the code below must use the returned pointer and no
    // longer the emptied unique_ptr.
    CNode* node = treePane->Adopt(std::move(record));
    plat::TreeNode* added = nullptr;
    for (plat::TreeNode* parent : parents) {
        added = tree->items().addChildObject(parent, name, node);
        added->setImageIndex(GroupIcon);
        added->setSelectedIndex(GroupIcon);
    }
    main_.SetCurrentNode(node);
    // With several parents, the node under the last one ends up selected.
    tree->setSelected(added);
}

// ---- rename -------------------------------------------------------------------------------------------

TModifyAliasNameForm::TModifyAliasNameForm(TopologyDialogHost& main, QWidget* owner)
    : TNameForm(main, "ModifyAliasNameForm", "Modify Alias Name ", "Alias Name", "Edit1", owner)
{
    Edit1 = NameEdit;
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeForm(); });
    OnClose = [this](QObject*, plat::CloseAction& action) { FormClose(action); };
    // The record and tree node are remembered now, since the selection can move while this
    // modeless dialog is open. With nothing usable selected, node_ stays null, OK merely closes,
    // and no in-use mark is set or cleared.
    OnCreate = [this](QObject*) {
        plat::TreeNode* selected = main_.TreePane() ? main_.TreePane()->Tree()->selected() : nullptr;
        if (!selected || !RecordOf(selected))
            return;
        treeNode_ = selected;
        node_ = RecordOf(selected);
        Edit1->setText(plat::toQ(node_->GetAliasName()));
        main_.SetNodeInUse(node_->GetDeviceID(), node_->GetMapID(), true);
    };
    doCreate();
}

void TModifyAliasNameForm::OKBtnClick()
{
    if (!node_) {
        closeForm();
        return;
    }
    // The name is stored trimmed, so it is the trimmed name that must be free.
    const std::string name = plat::Trim(plat::fromQ(Edit1->text()));
    std::string refusal = name.empty() ? "You should input alias name."
                                       : NameTakenMessage(main_, name, "The  name exist already in Topology");
    if (!refusal.empty()) {
        plat::ShowMessage(refusal);
        return;
    }
    node_->SetAliasName(name);
    node_->MarkChanged();
    treeNode_->setText(name);
    if (TListPane* listPane = main_.ListPane()) {
        plat::ListView* list = listPane->List();
        // Rows are matched by record pointer, not by caption, so the old name plays no part in
        // finding them.
        for (int i = 0; i < list->items().count(); ++i)
            if (list->items().item(i)->data() == node_)
                list->items().item(i)->setCaption(name);
    }
    // This repeats the caption format used when a map window is opened; change both together.
    if (TMapWindow* map = main_.FindTopologyWindow(node_->GetMapID()))
        map->setCaption(" Topology of " + name);
    if (node_->GetMapType() != TopologyMapType && main_.ListPane() && main_.SelectionPaneCode() == TreePaneCode)
        main_.ListPane()->setCaption("List View Form - " + name);
    closeForm();
}

// Clears the in-use mark set at creation. That needs the record's IDs, so node_ is reset only
// afterwards.
void TModifyAliasNameForm::FormClose(plat::CloseAction& action)
{
    if (node_)
        main_.SetNodeInUse(node_->GetDeviceID(), node_->GetMapID(), false);
    node_ = nullptr;
    action = plat::caFree;
}

} // namespace netmgr
