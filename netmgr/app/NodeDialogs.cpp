/*
 * Lets the user shape the node tree by hand: one dialog creates a domain and fills it with copies
 * of existing nodes, one adds a device or edits an existing one, and a chooser opened from the
 * device dialog picks its module type. All three reach the tree, the databases and discovery
 * through NodeDialogHost. The OK handlers run their checks before they change the tree or take a
 * new ID, so a refused entry leaves the model as it was. The domain and device dialogs mark the
 * node they stand on as in use and release it on closing. The chooser writes its pick straight
 * into fields of the device form, which reads them when its own OK is pressed.
 */
#include "NodeDialogs.h"

#include <netmgr/core/data/NetAddress.h>
#include <netmgr/ui/FormHosts.h>
#include <netmgr/ui/SmallDialogs.h>
#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/Dialogs.h>
#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>
#include <plat/TreeView.h>
#include <plat/db/Dataset.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <sstream>

namespace netmgr {

namespace {

std::string TextOf(const QLineEdit* edit)
{
    return plat::fromQ(edit->text());
}

// A maxLength of 0 leaves Qt's default limit in force, so only names with a fixed width need to
// pass one.
QLineEdit* AddEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(name);
    return b;
}

// Adds one row for a record. The row keeps the CNode pointer itself, and the click handlers cast
// it back, so the record has to live as long as the row does.
void ListRecord(plat::ListView* list, CNode* record)
{
    plat::ListItem* item = list->items().add();
    item->setData(record);
    item->setImageIndex(record->GetImageIndex());
    item->setCaption(record->GetAliasName());
    item->setSubItems({record->GetSysLocation(), record->GetRoleText(), record->GetCompanyName()});
}

// The "Confirm" box of the node dialogs.
void ShowConfirm(const std::string& text, int width = 0)
{
    // The box has no parent and showModal blocks, so callers go on only after the user has
    // answered it.
    TMessageForm box(nullptr);
    box.setCaption("Confirm");
    box.Label1->setText(plat::toQ(text));
    // A width of 0 keeps the form's own size; a longer text passes its width, as the address range
    // message does with 310.
    if (width > 0)
        box.setClientSize(width, 96);
    box.showModal();
}

// The company table's id of a company name, so that the device is read back with that company;
// `otherwise` when the table does not name it ("General").
int CompanyIDOf(const CCompanyInfo& companies, const std::string& name, int otherwise)
{
    // The comparison is exact, case included, and the first matching entry wins.
    for (const CompanyEntry& e : companies.Entries())
        if (e.Name == name)
            return e.ID;
    return otherwise;
}

} // namespace

bool IsNetworkAddress(const std::string& text)
{
    // The broadcast address has host bits set, so it would fail the mask test; it is accepted here
    // as a special name.
    if (text == "255.255.255.255")
        return true;
    const std::optional<std::uint32_t> v = ParseAddress(text);
    // Only the canonical form names a subnet: "010.0.0.0" would never match its devices' text.
    if (!v || FormatAddress(*v) != text || *v < 0x01000000u || *v == 0xFFFFFFFFu)
        return false;
    return (*v & ClassfulMask(*v)) == *v;
}

// ---- new domain -----------------------------------------------------------------------------------------

TNewDomainForm::TNewDomainForm(NodeDialogHost& main) : plat::Form(nullptr), main_(main)
{
    setObjectName("NewDomainForm");
    setCaption("New SubDomain ");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setClientSize(430, 330);
    auto* nameLabel = new QLabel("New Domain Name", client());
    DoamainNameEdit = AddEdit(client(), "DoamainNameEdit", 24);
    ComNameCB = new QComboBox(client());
    ComNameCB->setObjectName("ComNameCB");
    ComNameCB->hide();
    auto* groupLabel = new QLabel("Group Name", client());
    groupLabel->setObjectName("GroupLabel");
    GroupNameEdit = AddEdit(client(), "GroupNameEdit");
    GroupNameEdit->setReadOnly(true);
    GroupNameEdit->hide();
    groupLabel->setVisible(false);
    BitBtn2 = AddButton(client(), "BitBtn2", "Up");
    BitBtn2->setToolTip("Up one level");
    ExistNodeLV = new plat::ListView(client());
    ExistNodeLV->setObjectName("ExistNodeLV");
    NewDomainLV = new plat::ListView(client());
    NewDomainLV->setObjectName("NewDomainLV");
    // Both lists use the same small pictures for either size, so a row looks the same after it is
    // taken into the new domain.
    for (plat::ListView* lv : {ExistNodeLV, NewDomainLV}) {
        lv->setViewStyle(plat::vsSmallIcon);
        lv->setSmallImages(main.SmallNodeImages());
        lv->setLargeImages(main.SmallNodeImages());
    }
    ExistNodeLV->setMultiSelect(true);
    BitBtn1 = AddButton(client(), "BitBtn1", ">>");
    BitBtn1->setToolTip("Add to the new domain");
    DelBut = AddButton(client(), "DelBut", "Delete");
    OkBtn = AddButton(client(), "OkBtn", "Ok");
    CancelBtn = AddButton(client(), "CancelBtn", "Cancel");

    auto* grid = new QGridLayout(client());
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(DoamainNameEdit, 1, 0);
    // Shares the grid cell of DoamainNameEdit: only one of the two is visible at a time, and
    // FormCreate swaps them when the target is "CompanyGroup".
    grid->addWidget(ComNameCB, 1, 0);
    grid->addWidget(groupLabel, 2, 0);
    auto* browse = new QHBoxLayout;
    browse->addWidget(GroupNameEdit, 1);
    browse->addWidget(BitBtn2);
    grid->addLayout(browse, 3, 0);
    grid->addWidget(ExistNodeLV, 4, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(BitBtn1);
    middle->addWidget(DelBut);
    middle->addStretch();
    grid->addLayout(middle, 4, 1);
    grid->addWidget(new QLabel("Device List", client()), 2, 2);
    grid->addWidget(NewDomainLV, 3, 2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    GroupNameEdit->setMinimumWidth(120);

    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(DelBut, &QPushButton::clicked, this, [this] { DelButClick(); });
    ExistNodeLV->OnClick = [this](QObject*) { ExistNodeLVClick(); };
    ExistNodeLV->OnDblClick = [this](QObject*) { ExistNodeLVDblClick(); };
    NewDomainLV->OnClick = [this](QObject*) { NewDomainLVClick(); };
    NewDomainLV->OnDblClick = [this](QObject*) { NewDomainLVDblClick(); };
    // Turning to the name means leaving the lists, so both list buttons go off until a row is
    // clicked again.
    auto off = [this] {
        BitBtn1->setEnabled(false);
        DelBut->setEnabled(false);
    };
    connect(ComNameCB, QOverload<int>::of(&QComboBox::activated), this, off);
    connect(DoamainNameEdit, &QLineEdit::textEdited, this, off);
    OnCreate = [this](QObject*) { FormCreate(); };
    OnShow = [this](QObject*) { FormActivate(); };
    // Releases the mark that FormCreate set. Without a selected record there was no mark to
    // release, and the user is told so.
    OnClose = [this](QObject*, plat::CloseAction&) {
        if (selected_)
            main_.SetNodeInUse(selected_->GetDeviceID(), selected_->GetMapID(), false);
        else
            plat::ShowMessage("Can not set the domain in Unuse status");
        // Cleared so that the destructor does not release the same mark a second time.
        selected_ = nullptr;
    };
    // Comes last, once the controls exist and the handlers are attached, because FormCreate works
    // on all of them.
    doCreate();
}

TNewDomainForm::~TNewDomainForm()
{
    // Closed without its close event (freed by the caller): the mark goes all the same.
    if (selected_)
        main_.SetNodeInUse(selected_->GetDeviceID(), selected_->GetMapID(), false);
}

// Finds the domain that will receive the new one (TargetNode), the place where browsing starts
// (BrowseNode) and the level above which the "Up" button may not climb (TopLevel). The type of the
// selected record's map decides which members are offered and how the name is entered.
void TNewDomainForm::FormCreate()
{
    BitBtn1->setEnabled(false);
    DelBut->setEnabled(false);
    plat::TreeNode* selected = main_.TreePane() ? main_.TreePane()->Tree()->selected() : nullptr;
    CNode* record = RecordOf(selected);
    if (!record) {
        plat::ShowMessage("Can not find domain data. Please Close this form.");
        return;
    }
    main_.SetCurrentTreeNode(selected);
    selected_ = record;
    // From here on a mark is held; OnClose or the destructor gives it back through selected_,
    // which is therefore set first.
    main_.SetNodeInUse(record->GetDeviceID(), record->GetMapID(), true);
    TargetNode = BrowseNode = main_.FindDomainTreeNode(record->GetMapID());
    if (!TargetNode) {
        plat::ShowMessage("Can not find domain TreeNode. Please Close this form.");
        return;
    }
    auto showGroup = [this](const std::string& name) {
        GroupNameEdit->setText(plat::toQ(name));
        GroupNameEdit->show();
        if (QWidget* label = findChild<QWidget*>("GroupLabel"))
            label->show();
    };
    // A favorite domain is filled from the Ethernet branch, so browsing starts at the first tree
    // node with that text. If there is none, BrowseNode stays at the target. TopLevel 0 lets the
    // user climb to the root.
    if (record->GetMapType() == FavoriteMapType) {
        const plat::TreeNodes& nodes = main_.TreePane()->Tree()->items();
        for (int i = 0; i < nodes.count(); ++i)
            if (nodes.item(i)->text() == "Ethernet") {
                BrowseNode = nodes.item(i);
                break;
            }
        ListMembers(BrowseNode);
        showGroup("Ethernet");
        TopLevel = 0;
        return;
    }
    plat::TreeNode* d = main_.FindTreeNode(record);
    if (!d)
        return;
    if (record->GetMapType() == EthernetMapType) {
        ListMembers(d);
        TopLevel = 2;
        showGroup(d->text());
        // Directly under "Ethernet" the new domain is a subnet named by its address; the list of
        // existing nodes is shown but cannot be picked from.
        if (record->GetAliasName() == "Ethernet") {
            ExistNodeLV->setEnabled(false);
            GroupNameEdit->setEnabled(true);
            BitBtn1->setEnabled(false);
        }
    } else if (record->GetMapType() == CompanyMapType) {
        ListMembers(d);
        TopLevel = 2;
        if (record->GetAliasName() == "CompanyGroup") {
            showGroup("CompanyGroup");
            // Offers the companies that have no domain under this node yet, so a company cannot be
            // added twice. If each of them is present, the combo box stays empty and OkBtnClick
            // refuses the empty name.
            for (const std::string& name : main_.Companies().GetCompanyNames()) {
                bool present = false;
                for (int i = 0; i < d->count() && !present; ++i)
                    present = RecordOf(d->item(i))->GetAliasName() == name;
                if (!present)
                    ComNameCB->addItem(plat::toQ(name));
            }
            // A company domain takes its name from the company table, so free typing gives way to
            // the combo box.
            DoamainNameEdit->hide();
            ComNameCB->show();
            ComNameCB->setCurrentIndex(ComNameCB->count() > 0 ? 0 : -1);
            for (QWidget* w : std::initializer_list<QWidget*>{ExistNodeLV, GroupNameEdit, BitBtn2, BitBtn1})
                w->setEnabled(false);
        } else {
            showGroup(d->text());
        }
    }
}

// Runs on showing, after FormCreate has set BrowseNode and TopLevel: a start at or above the top
// level leaves nothing to climb to.
void TNewDomainForm::FormActivate()
{
    if (BrowseNode && BrowseNode->level() <= TopLevel)
        BitBtn2->setEnabled(false);
}

// Refills the left list with the direct children of a node. Clearing destroys the old rows, so
// callers that keep LastExistItem must drop it when they list another node.
void TNewDomainForm::ListMembers(plat::TreeNode* node)
{
    ExistNodeLV->items().clear();
    CNode* record = RecordOf(node);
    if (!record)
        return;
    // A device has no members, so it is listed itself and can still be taken.
    if (record->IsDevice()) {
        ListRecord(ExistNodeLV, record);
        return;
    }
    // Topology maps are left out, as are children without a record; neither can be copied into the
    // new domain.
    for (int i = 0; i < node->count(); ++i)
        if (CNode* child = RecordOf(node->item(i)); child && child->GetMapType() != TopologyMapType)
            ListRecord(ExistNodeLV, child);
}

// Looks for a record by both IDs, because one alone does not tell records apart: domains made here
// have device ID -1, and devices added by hand have map ID -1. Domain (7, -1) and device (-1, 12)
// differ in the pair.
bool TNewDomainForm::IsInNewDomainList(int mapID, int deviceID) const
{
    for (int i = 0; i < NewDomainLV->items().count(); ++i) {
        const auto* r = static_cast<const CNode*>(NewDomainLV->items().item(i)->data());
        if (r->GetMapID() == mapID && r->GetDeviceID() == deviceID)
            return true;
    }
    return false;
}

// Tests against a snapshot of the tree taken at the call. A domain that contains the current one
// must not be taken, since its copy would then be placed inside its own subtree.
bool TNewDomainForm::IsNotAncestorOfCurrentDomain(int mapID) const
{
    const std::vector<TreeEntry> entries = main_.TreeEntries();
    return ui::IsNotAncestorOfCurrentDomain(ui::Tree(entries.begin(), entries.end()), main_.CurrentDomainMapID(),
                                            mapID);
}

// Remembers the picked row and its record for BitBtn1Click. Only one of the two list buttons is
// enabled at a time, matching the list that was clicked last.
void TNewDomainForm::ExistNodeLVClick()
{
    if (plat::ListItem* item = ExistNodeLV->selected()) {
        LastExistItem = item;
        LastExistNode = static_cast<CNode*>(item->data());
        BitBtn1->setEnabled(true);
    } else {
        BitBtn1->setEnabled(false);
    }
    DelBut->setEnabled(false);
}

// Opens a domain in the left list; a device cannot be opened and is ignored.
void TNewDomainForm::ExistNodeLVDblClick()
{
    plat::ListItem* item = ExistNodeLV->selected();
    CNode* record = item ? static_cast<CNode*>(item->data()) : nullptr;
    if (!record || record->IsDevice())
        return;
    GroupNameEdit->setText(plat::toQ(record->GetAliasName()));
    plat::TreeNode* node = main_.FindTreeNode(record);
    if (!node)
        return;
    BrowseNode = node;
    // Below the top level there is a parent to go back to, so "Up" is enabled again.
    BitBtn2->setEnabled(node->level() != TopLevel);
    // These point into the rows that ListMembers is about to delete, so they are dropped first.
    LastExistItem = nullptr;
    LastExistNode = nullptr;
    ListMembers(node);
    BitBtn1->setEnabled(false);
}

// Climbs one level, but not above TopLevel. With TopLevel 2 and a node of level 3 shown, one press
// lists the level 2 parent and the button then switches itself off.
void TNewDomainForm::BitBtn2Click()
{
    LastExistItem = nullptr;
    LastExistNode = nullptr;
    // TopLevel is 0 or more once FormCreate has set it, so a node above this bound in level has a
    // parent and it can be used without a test.
    if (BrowseNode && BrowseNode->level() > TopLevel) {
        plat::TreeNode* parent = BrowseNode->parent();
        ListMembers(parent);
        BrowseNode = parent;
        GroupNameEdit->setText(plat::toQ(parent->text()));
        BitBtn1->setEnabled(false);
    }
    if (BrowseNode && BrowseNode->level() == TopLevel)
        BitBtn2->setEnabled(false);
}

// Adds one record to the new domain's list unless it is there already or would contain itself.
// `named` puts the record's name into the duplicate message, which matters when several rows are
// taken at once. A false result tells the caller to stop.
bool TNewDomainForm::TakeRecord(CNode* record, bool named)
{
    if (IsInNewDomainList(record->GetMapID(), record->GetDeviceID())) {
        const std::string what = record->IsDevice() ? "The device" : "The domain";
        plat::ShowMessage(named                ? what + " " + record->GetAliasName() + " in new domain already"
                          : record->IsDevice() ? "The device in new domain already"
                                               : "The domain in this new domain already");
        return false;
    }
    // Devices skip this test because they have no subtree that could hold the current domain.
    if (!record->IsDevice() && !IsNotAncestorOfCurrentDomain(record->GetMapID())) {
        plat::ShowMessage("The source domain the same with destination domain");
        return false;
    }
    ListRecord(NewDomainLV, record);
    return true;
}

// Takes the selected rows one after another: the first through LastExistNode, the others by
// walking the selection from it. A refusal ends the walk, but the rows added before it stay in the
// list.
void TNewDomainForm::BitBtn1Click()
{
    // Switched off at once, so the same selection is not sent twice; the next click on a row
    // enables it again.
    BitBtn1->setEnabled(false);
    if (!LastExistItem || !LastExistNode)
        return;
    plat::ListItem* first = ExistNodeLV->selected();
    if (first)
        LastExistItem = first;
    if (!TakeRecord(LastExistNode, false))
        return;
    // More than one selected row implies that `first` is set, so the walk has a row to start from.
    if (ExistNodeLV->selCount() > 1)
        for (plat::ListItem* item = ExistNodeLV->nextSelected(first); item; item = ExistNodeLV->nextSelected(item))
            if (!TakeRecord(static_cast<CNode*>(item->data()), true))
                return;
}

void TNewDomainForm::NewDomainLVClick()
{
    if (plat::ListItem* item = NewDomainLV->selected()) {
        LastNewItem = item;
        DelBut->setEnabled(true);
    } else {
        DelBut->setEnabled(false);
    }
    BitBtn1->setEnabled(false);
}

void TNewDomainForm::DelButClick()
{
    if (NewDomainLV->items().count() > 0 && LastNewItem) {
        NewDomainLV->items().remove(LastNewItem);
        // The row is gone, so the pointer must go too; another press does nothing until a row is
        // clicked again.
        LastNewItem = nullptr;
    }
    if (NewDomainLV->items().count() == 0)
        DelBut->setEnabled(false);
}

// A quick way to remove a row without the Delete button.
void TNewDomainForm::NewDomainLVDblClick()
{
    if (plat::ListItem* item = NewDomainLV->selected()) {
        // Compared before the removal, while `item` still exists, so that DelButClick is not left
        // with a pointer to a deleted row.
        if (item == LastNewItem)
            LastNewItem = nullptr;
        NewDomainLV->items().remove(item);
    }
}

// Returns nothing, which lets OkBtnClick show a message and leave in a single return statement.
void TNewDomainForm::Confirm(const std::string& text)
{
    ShowConfirm(text);
}

// Checks the name, creates the domain's record under the target and then copies the listed nodes
// into it. Nothing is created until the last check has passed, so after a message the user can
// correct the name and try again with the list intact.
void TNewDomainForm::OkBtnClick()
{
    CNode* target = RecordOf(TargetNode);
    if (!target)
        return;
    std::string name;
    if (target->GetAliasName() == "CompanyGroup") {
        name = plat::fromQ(ComNameCB->currentText());
        if (name.empty())
            return Confirm("You should select a domain name");
        DoamainNameEdit->setText(plat::toQ(name));
    } else {
        name = TextOf(DoamainNameEdit);
        if (name.empty())
            return Confirm("You should input domain name");
    }
    // Only a domain directly under "Ethernet" must be a subnet address, since AddDevice later
    // compares device addresses with that name. Deeper domains may have free names.
    if (target->GetAliasName() == "Ethernet" && !IsNetworkAddress(name))
        return Confirm("Domain name illegal- 10.0.0.0 for Example");
    // The name must be new in the whole tree, devices included, not just among the target's
    // children; the match is exact.
    for (const TreeEntry& e : main_.TreeEntries())
        if (e.Node->GetAliasName() == name)
            return Confirm(e.Node->GetMapType() == TopologyMapType ? "The  name exist already in Topology"
                                                                   : "The Domain Name exist already");

    // The lookup by record may find no node; the remembered TargetNode then serves as parent.
    plat::TreeNode* parent = main_.FindTreeNode(target);
    if (!parent)
        parent = TargetNode;
    const int image = target->GetAliasName() == "CompanyGroup" ? main_.GetImageIndexByName(name) : int(GroupIcon);
    auto record = std::make_unique<CNode>();
    record->SetParentMapID(target->GetMapID());
    // The ID is taken only now, so refused names use none up.
    record->SetMapID(main_.TakeNextMapID());
    // A domain stands for no device, which -1 expresses; IsInNewDomainList relies on it to tell
    // domains from devices.
    record->SetDeviceID(-1);
    record->SetMapType(target->GetMapType());
    record->SetNodeKind(MapNodeKind);
    record->SetChangeState(NodeNew);
    record->SetListTexts(name, "Null", "Null", "Null");
    record->SetImageIndexes(image, image);
    plat::TreeNode* domain = main_.AddTreeChild(parent, std::move(record));
    // The unique_ptr was moved into the tree, so the record is read back from its new node.
    CNode* n = RecordOf(domain);

    for (int i = 0; i < NewDomainLV->items().count(); ++i) {
        auto* r = static_cast<CNode*>(NewDomainLV->items().item(i)->data());
        if (r->IsDevice()) {
            // The new domain gets its own copy; the original stays in its old domain. The parent
            // must be the new domain's map ID, and the in-use mark belongs to the original only.
            auto copy = std::make_unique<CNode>(*r);
            copy->SetParentMapID(n->GetMapID());
            copy->SetInUse(false);
            // Read before the next statement overwrites the state: the copy is new in any case,
            // but only a source that was new itself needs the extra placing below.
            const bool neverSaved = copy->GetChangeState() == NodeNew;
            copy->SetChangeState(NodeNew);
            // A value copy, because `copy` is empty once it has been moved into the tree.
            const CNode placed = *copy;
            main_.AddTreeChild(domain, std::move(copy));
            if (neverSaved) {
                // The target's map type selects the scope text: "Ethernet", "Company" or, for a
                // favorite domain, "ALL". Other map types place nothing further.
                const int type = target->GetMapType();
                if (type == EthernetMapType || type == CompanyMapType || type == FavoriteMapType)
                    main_.PlaceDeviceInGroups(TargetNode, placed,
                                              type == EthernetMapType  ? "Ethernet"
                                              : type == CompanyMapType ? "Company"
                                                                       : "ALL");
            }
        } else if (plat::TreeNode* source = main_.FindTreeNode(r)) {
            // A domain is copied with everything below it; TakeRecord has already kept out those
            // that contain the current domain.
            main_.CopySubtree(source, domain);
        }
    }
    main_.RefreshNodeItem(TargetNode);
    TargetNode->expand(false);
    closeForm();
}

// ---- new device and device properties ----------------------------------------------------------------------

TNewDeviceForm::TNewDeviceForm(NodeDialogHost& main) : plat::Form(nullptr), main_(main)
{
    setObjectName("NewDeviceForm");
    setCaption("New Device");
    setBorderStyle(plat::bsSingle);
    setPosition(plat::poMainFormCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setClientSize(480, 400);
    auto* info = new QGroupBox("Device Information", client());
    DeviceNameEdit = AddEdit(info, "DeviceNameEdit", 32);
    IpEdit = AddEdit(info, "IpEdit");
    IPStaticText = new plat::StaticText(info);
    IPStaticText->setObjectName("IPStaticText");
    IPStaticText->hide();
    ReadEdit = AddEdit(info, "ReadEdit");
    WriteEdit = AddEdit(info, "WriteEdit");
    DeviceTypeEdit = AddEdit(info, "DeviceTypeEdit");
    ChangeType = AddButton(info, "ChangeType", "Type");
    auto* form = new QGridLayout(info);
    form->addWidget(new QLabel("Device Name:", info), 0, 0);
    form->addWidget(DeviceNameEdit, 0, 1, 1, 2);
    form->addWidget(new QLabel("IP  Address:", info), 1, 0);
    form->addWidget(IpEdit, 1, 1, 1, 2);
    // Lies in the same cell as IpEdit. A new device shows the edit; FillFromNode swaps it for this
    // fixed text.
    form->addWidget(IPStaticText, 1, 1, 1, 2);
    form->addWidget(new QLabel("Read Comm:", info), 2, 0);
    form->addWidget(ReadEdit, 2, 1, 1, 2);
    form->addWidget(new QLabel("Write Comm:", info), 3, 0);
    form->addWidget(WriteEdit, 3, 1, 1, 2);
    form->addWidget(new QLabel("Module Type:", info), 4, 0);
    form->addWidget(DeviceTypeEdit, 4, 1);
    form->addWidget(ChangeType, 4, 2);
    auto* mibs = new QGroupBox("MIB Database", client());
    MibScrollBox = new QScrollArea(mibs);
    MibScrollBox->setObjectName("MibScrollBox");
    // A bare widget without a layout: BuildModuleBoxes positions the check boxes by coordinates
    // and sets the size the scroll area works with.
    MibBoxes = new QWidget;
    MibBoxes->setMinimumSize(410, 40);
    MibScrollBox->setWidget(MibBoxes);
    auto* mibLayout = new QVBoxLayout(mibs);
    mibLayout->addWidget(MibScrollBox);
    OK = AddButton(client(), "OK", "OK");
    CancelBtn = AddButton(client(), "CancelBtn", "Cancel");
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(info);
    layout->addWidget(mibs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(OK, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(ChangeType, &QPushButton::clicked, this, [this] { ChangeTypeClick(); });
    OnShow = [this](QObject*) { FormActivate(); };
    // Node is cleared after its mark is released, so a second close releases nothing. In mode 1,
    // or when FreeOnClose is set, the form also frees itself, and the opener must not use it
    // afterwards.
    OnClose = [this](QObject*, plat::CloseAction& action) {
        if (Node)
            main_.SetNodeInUse(Node->GetDeviceID(), Node->GetMapID(), false);
        Node = nullptr;
        if (Mode == 1 || FreeOnClose)
            action = plat::caFree;
    };
    doCreate();
}

// Prepares the dialog for an existing device. The address is shown but cannot be edited, since the
// module-list file is named after it; IpEdit still gets the text although it is hidden.
void TNewDeviceForm::FillFromNode(const CNode& node)
{
    DeviceNameEdit->setText(plat::toQ(node.GetAliasName()));
    DeviceTypeEdit->setText(plat::toQ(node.GetModuleName()));
    IpEdit->setText(plat::toQ(node.GetIPAddress()));
    ReadEdit->setText(plat::toQ(node.GetReadComm()));
    WriteEdit->setText(plat::toQ(node.GetWriteComm()));
    IpEdit->setReadOnly(true);
    IpEdit->hide();
    IPStaticText->setText(plat::toQ(node.GetIPAddress()));
    IPStaticText->show();
}

// Makes one check box for each module in the MetaBase table. `all` also offers "RFC1213-MIB",
// which is otherwise left out, and moves the second column from 260 to 220.
void TNewDeviceForm::BuildModuleBoxes(bool all)
{
    ModuleBoxes.clear();
    try {
        plat::db::Table meta(main_.MibDatabase(), "MetaBase");
        meta.open();
        int n = 0;
        for (meta.first(); !meta.eof(); meta.next()) {
            const std::string name = meta.fieldByName("Module_Name").asString();
            // Skipped before `n` is advanced, so the missing module leaves no gap in the grid.
            if (!all && plat::Trim(name) == "RFC1213-MIB")
                continue;
            auto* box = new QCheckBox(plat::toQ(name), MibBoxes);
            box->setObjectName(plat::toQ("Module_" + name));
            // Two boxes share a row and rows are 32 pixels apart: n = 0 and 1 give 16, n = 2 and 3
            // give 48, n = 4 gives 80.
            const int top = 16 * (n - n % 2) + 16;
            // Leaves about one point size per character plus 5 spare characters, and at least 150.
            // Qt reports a point size of -1 for fonts set in pixels, hence the lower bound of 1.
            const int width = std::max<int>(150, int(name.size() + 5) * std::max(1, box->font().pointSize()));
            box->setGeometry(n % 2 == 0 ? 40 : (all ? 220 : 260), top, width, 16);
            // The dialog may be visible already, as when the chooser calls this; Qt keeps a child
            // added to a visible parent hidden until it is shown.
            box->show();
            ModuleBoxes.push_back(box);
            ++n;
        }
        // Tall enough for the last row: with 5 boxes the last starts at 80 and ends at 96, within
        // 16 * 5 + 48 = 128.
        MibBoxes->setMinimumSize(410, 16 * n + 48);
        // The scroll area does not resize its widget by default, so the minimum size has to be
        // applied by hand or the lower boxes stay out of reach.
        MibBoxes->resize(MibBoxes->minimumSize());
    } catch (const std::exception& e) {
        // An unreadable MIB database gives no module boxes; the reason stays readable.
        main_.AddMessage(e.what());
    }
}

// Works out which record the dialog acts on, marks it in use, and derives the default company and
// the module boxes. In mode 1 Node is the device being edited; otherwise it is the domain that
// receives the new device.
void TNewDeviceForm::FormActivate()
{
    // Showing the form again must not build the boxes twice or overwrite what the user has
    // entered.
    if (Activated)
        return;
    Activated = true;
    Mode = main_.DeviceDialogModeCode();
    plat::TreeNode* selected = main_.TreePane() ? main_.TreePane()->Tree()->selected() : nullptr;
    if (Mode == 1) {
        // The device the opener filled the dialog from (the tree may show its domain).
        if (!(RecordOf(selected) && RecordOf(selected)->IsDevice()) && main_.CurrentRecord())
            selected = main_.FindTreeNode(main_.CurrentRecord());
    } else if (RecordOf(selected) && RecordOf(selected)->IsDevice()) {
        selected = selected->parent(); // a device lives in a domain
    }
    if (selected) {
        // Only a domain becomes the current tree node; a device becomes just the current node.
        if (!RecordOf(selected)->IsDevice())
            main_.SetCurrentTreeNode(selected);
        main_.SetCurrentNode(RecordOf(selected));
        Node = RecordOf(selected);
        TreeNode = selected;
    }
    if (!Node)
        return;
    // Paired with the release in OnClose, which finds the record through Node.
    main_.SetNodeInUse(Node->GetDeviceID(), Node->GetMapID(), true);
    if (Mode == 1) {
        // An existing device keeps its company until the chooser sets another.
        DeviceCompany = Node->GetCompanyName();
    } else if (Node->GetMapType() == CompanyMapType) {
        DeviceCompany = Node->GetAliasName();
        // The top of the company branch stands for no single company, so the device starts with
        // the general one.
        if (DeviceCompany == "CompanyGroup") {
            DeviceCompany = kGeneralCompanyName;
        } else if (TreeNode->level() >= 3) {
            plat::TreeNode* company = TreeNode;
            // The company is the level 2 ancestor. From a domain at level 4 the loop goes to 3 and
            // then 2, and that node's text is the company name.
            while (company->level() > 2)
                company = company->parent();
            DeviceCompany = company->text();
        }
    } else {
        DeviceCompany = kGeneralCompanyName;
    }
    // An edited device of a type other than 1 has no module list yet; the chooser builds the boxes
    // once a module type is picked. Without the MIB database there is nothing to list.
    if ((Mode == 1 && Node->GetDeviceType() != 1) || !main_.MibDatabase().connected())
        return;
    BuildModuleBoxes(false);
    // Must follow the building of the boxes, as it only ticks boxes that exist.
    if (Mode == 1)
        ReadModuleFile();
}

std::string TNewDeviceForm::ModuleFilePath(const std::string& address) const
{
    const std::string& folder = main_.MibFolder();
    const bool separated = folder.empty() || folder.back() == '/' || folder.back() == '\\';
    return plat::resolvePath(folder + (separated ? "" : "/") + address + ".mbf");
}

// Ticks the boxes whose modules are named in the device's file. Boxes are only ever ticked here,
// not cleared, and names without a box are ignored.
void TNewDeviceForm::ReadModuleFile()
{
    std::string text;
    plat::readFile(ModuleFilePath(Node->GetIPAddress()), text);
    std::istringstream in(text);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // A line counts for at most 299 characters; the carriage return that WriteModuleFile puts
        // before each line feed is then removed.
        line = line.substr(0, 299);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The name ends at the first tab or comma, so "IF-MIB,1" gives "IF-MIB"; with neither, the
        // whole line is the name.
        names.push_back(line.substr(0, line.find_first_of("\t,")));
    }
    for (QCheckBox* box : ModuleBoxes)
        for (const std::string& name : names)
            if (ui::CompareText(plat::fromQ(box->text()), name) == 0)
                box->setChecked(true);
}

// Replaces the file with the names of the ticked boxes, one per line, in a form ReadModuleFile can
// read. With no box ticked the file is written empty.
bool TNewDeviceForm::WriteModuleFile(const std::string& address)
{
    std::string content;
    for (QCheckBox* box : ModuleBoxes)
        if (box->isChecked())
            content += plat::fromQ(box->text()) + "\r\n";
    const std::string path = ModuleFilePath(address);
    std::string error;
    if (plat::writeFileAtomic(path, content, &error))
        return true;
    plat::ShowMessage(fmt::format("Can not write {}: {}", path, error));
    return false;
}

// Shows why an entry was refused and then puts the cursor into the field concerned; the focus is
// set after the box has closed.
void TNewDeviceForm::Refuse(const std::string& text, QLineEdit* focus, int width)
{
    ShowConfirm(text, width);
    if (focus)
        focus->setFocus();
}

// Asks whether to poll the device now. The answer arrives through the callback while showModal
// blocks, so resetting RepollNow first makes any other way of closing the box count as no.
bool TNewDeviceForm::AskRepollNow()
{
    RepollNow = false;
    TMsgYesNOForm ask(main_.Dialogs(), this);
    ask.Label1->setText("Repolling Now");
    ask.AskingDialog = [this] { RepollNow = true; };
    ask.showModal();
    return RepollNow;
}

// A false result keeps the dialog open so that the entry can be corrected.
void TNewDeviceForm::Button1Click()
{
    // Each mode writes the device's module-list file itself once its checks have passed.
    if (!(Mode == 1 ? ApplyProperties() : AddDevice()))
        return;
    closeForm();
}

// Writes the edited values to the device, to its copies in other domains, and to the maps and tree
// rows that show it. Returns false, with nothing changed, when a check fails.
bool TNewDeviceForm::ApplyProperties()
{
    const std::string name = plat::Trim(TextOf(DeviceNameEdit));
    if (TextOf(DeviceNameEdit).empty()) {
        Refuse("You must Input Device Name", DeviceNameEdit);
        return false;
    }
    if (!Node)
        return false;
    // Only other devices in the same domain count; comparing device IDs keeps the device from
    // clashing with itself.
    for (const TreeEntry& e : main_.TreeEntries())
        if (e.Node->GetDeviceID() != Node->GetDeviceID() && e.Node->GetParentMapID() == Node->GetParentMapID() &&
            e.Node->GetAliasName() == name) {
            Refuse("The device alias name exist already.", DeviceNameEdit);
            return false;
        }
    // The chooser stores the OID with a line end, so it is trimmed for the test and again for
    // storing.
    const bool newModule = ModuleTypeChanged && !plat::Trim(ModuleOID).empty();
    // Community strings are required once the device has, or is about to get, device type 1
    // through a new module or picture. Any other device may leave them empty.
    if (newModule || Node->GetDeviceType() == 1 || ModuleImageIndex != 0) {
        if (TextOf(ReadEdit).empty()) {
            Refuse("You must Input Read Community String", ReadEdit);
            return false;
        }
        if (TextOf(WriteEdit).empty()) {
            Refuse("You must Input Write Community String", WriteEdit);
            return false;
        }
    }
    // Every check passed: only now does the device change.
    if (newModule) {
        Node->SetSysObjectID(plat::Trim(ModuleOID));
        Node->SetDeviceType(1);
    }
    // 0 means that no picture was picked, so the present images stay.
    if (ModuleImageIndex != 0) {
        Node->SetImageIndexes(ModuleImageIndex, ModuleImageIndex);
        Node->SetDeviceType(1);
    }
    Node->MarkChanged();
    Node->SetAliasName(TextOf(DeviceNameEdit));
    Node->SetReadComm(TextOf(ReadEdit));
    Node->SetWriteComm(TextOf(WriteEdit));
    Node->SetModuleName(TextOf(DeviceTypeEdit));
    Node->SetCompanyName(DeviceCompany);
    // A company name missing from the table leaves the present ID alone.
    Node->SetCompanyID(CompanyIDOf(main_.Companies(), DeviceCompany, Node->GetCompanyID()));
    // Every copy of the device takes the new values; each keeps its own domain and change state.
    for (const TreeEntry& e : main_.TreeEntries()) {
        if (e.Node == Node || e.Node->GetDeviceID() != Node->GetDeviceID())
            continue;
        // Assign overwrites the whole record, so the three values that belong to the copy's own
        // place in the tree are saved first and put back afterwards.
        const int parent = e.Node->GetParentMapID();
        const int mapType = e.Node->GetMapType();
        const int state = e.Node->GetChangeState();
        e.Node->Assign(*Node);
        e.Node->SetParentMapID(parent);
        e.Node->SetMapType(mapType);
        // A copy that was new has to stay new; any other becomes changed, so that neither loses
        // its state to the edited record's.
        e.Node->SetChangeState(state == NodeNew ? NodeNew : NodeChanged);
    }
    // The maps show the device's picture; the list rows are refreshed from the tree below.
    main_.SetDeviceImage(Node->GetDeviceID(), Node->GetImageIndex());
    main_.SetDeviceLabels(Node->GetDeviceID(), Node->GetAliasName());
    if (main_.TreePane()) {
        const plat::TreeNodes& nodes = main_.TreePane()->Tree()->items();
        // The device may appear in several domains, so the whole tree is walked. Domains are
        // passed over by the IsDevice test.
        for (int i = 0; i < nodes.count(); ++i) {
            plat::TreeNode* item = nodes.item(i);
            const CNode* r = RecordOf(item);
            if (!r || r->GetDeviceID() != Node->GetDeviceID() || !r->IsDevice())
                continue;
            item->setText(r->GetAliasName());
            item->setImageIndex(r->GetImageIndex());
            item->setSelectedIndex(r->GetImageIndex());
            main_.RefreshNodeItem(item);
        }
    }
    if (main_.MibDatabase().connected() && Node->GetDeviceType() == 1)
        WriteModuleFile(Node->GetIPAddress());
    if (AskRepollNow()) {
        // The new values are already in place; a poll that throws is only reported and does not
        // take them back.
        try {
            main_.Discovery()->CollectTopDomains();
            main_.Discovery()->PollDevice(*Node);
        } catch (const std::exception& e) {
            main_.AddMessage(e.what());
        }
    }
    return true;
}

// Checks the entries in the order of the fields, then creates the device's record and places it in
// the tree. Returns false when an entry was refused or there is no domain to add to.
bool TNewDeviceForm::AddDevice()
{
    CNode* d = Node;
    if (!TreeNode || !d) {
        closeForm();
        return false;
    }
    const std::string name = plat::Trim(TextOf(DeviceNameEdit));
    if (TextOf(DeviceNameEdit).empty()) {
        Refuse("You must input Device Name", DeviceNameEdit);
        return false;
    }
    const std::vector<TreeEntry> entries = main_.TreeEntries();
    // An alias need only be unique within the receiving domain; the address check further down
    // covers the whole tree.
    for (const TreeEntry& e : entries)
        if (e.Node->GetParentMapID() == d->GetMapID() && e.Node->GetAliasName() == name) {
            Refuse("The device alias name exist already.", DeviceNameEdit);
            return false;
        }
    if (TextOf(IpEdit).empty()) {
        Refuse("You must input Device IP", IpEdit);
        return false;
    }
    // Has to stay ahead of the parsing: the result of ParseAddress is dereferenced below without a
    // test of its own.
    if (!ui::IsValidIPAddress(TextOf(IpEdit))) {
        Refuse("IP Address From 1.0.0.0 To 223.255.255.255", IpEdit, 310);
        return false;
    }
    // The address as the model keeps it: "10.0.0.01" is 10.0.0.1.
    const std::uint32_t value = *ParseAddress(TextOf(IpEdit));
    const std::string address = FormatAddress(value);
    if (d->GetMapType() == EthernetMapType) {
        std::string subnet = d->GetAliasName();
        // A domain deeper in the Ethernet branch may have a free name, so the subnet is taken from
        // its level 2 ancestor.
        if (d->GetParentMapID() != EthernetMapID) {
            plat::TreeNode* level2 = TreeNode;
            while (level2 && level2->level() > 2)
                level2 = level2->parent();
            if (level2)
                subnet = level2->text();
        }
        // A subnet name that is no address ("Ethernet" itself) takes every address.
        const std::optional<std::uint32_t> network = ParseAddress(subnet);
        if (network && *network < kClassDLowBound && (value & ClassfulMask(*network)) != *network) {
            Refuse("IP does not belong to this domain", IpEdit);
            return false;
        }
    }
    for (const TreeEntry& e : entries)
        if (e.Node->IsDevice() && e.Node->GetIPAddress() == address) {
            Refuse("The IP has existed in some domain", IpEdit);
            return false;
        }
    if (TextOf(ReadEdit).empty()) {
        Refuse("You must input Read Community String", ReadEdit);
        return false;
    }
    if (TextOf(WriteEdit).empty()) {
        Refuse("You must input Write Community String", WriteEdit);
        return false;
    }

    auto record = std::make_unique<CNode>();
    record->SetMapID(-1);
    record->SetParentMapID(d->GetMapID());
    // Taken after the last check, so a refused entry uses up no device ID.
    record->SetDeviceID(main_.TakeNextDeviceID());
    record->SetNodeKind(DeviceNodeKind);
    record->SetAliasName(TextOf(DeviceNameEdit));
    record->SetChangeState(NodeNew);
    record->SetIPAddress(address);
    record->SetReadComm(TextOf(ReadEdit));
    record->SetWriteComm(TextOf(WriteEdit));
    record->SetCompanyName(DeviceCompany);
    record->SetCompanyID(CompanyIDOf(main_.Companies(), DeviceCompany, 0));
    record->SetModuleName(TextOf(DeviceTypeEdit));
    record->SetAlive(true);
    if (ModuleTypeChanged && !plat::Trim(ModuleOID).empty()) {
        record->SetSysObjectID(plat::Trim(ModuleOID));
        record->SetDeviceType(1);
    }
    // A picked module brings its picture and device type 1; without one the device gets the icon
    // for devices that are not SNMP.
    if (ModuleImageIndex != 0) {
        record->SetImageIndexes(ModuleImageIndex, ModuleImageIndex);
        record->SetDeviceType(1);
    } else {
        record->SetImageIndexes(NotSnmpDeviceIcon, NotSnmpDeviceIcon);
    }
    // Copied before the record is moved into the tree, because the module file, the poll and the
    // group placing still need its values.
    const CNode device = *record;
    plat::TreeNode* parent = main_.FindTreeNode(d);
    if (!parent)
        parent = TreeNode;
    // "Ethernet" and "CompanyGroup" hold domains, not devices. For them the record is not added
    // directly and is freed on return; the poll or the placing below works from the copy.
    if (d->GetAliasName() != "Ethernet" && d->GetAliasName() != "CompanyGroup")
        main_.AddTreeChild(parent, std::move(record));
    if (main_.MibDatabase().connected() && device.GetDeviceType() == 1)
        WriteModuleFile(address);
    if (AskRepollNow()) {
        try {
            main_.Discovery()->CollectTopDomains();
            main_.Discovery()->PollDevice(device);
        } catch (const std::exception& e) {
            main_.AddMessage(e.what());
        }
    } else {
        // Without a poll the device is placed in its groups here. A favorite domain or the top of
        // a branch asks for "All"; a domain inside the Ethernet or company branch names just that
        // branch.
        const int type = d->GetMapType();
        const bool top = d->GetAliasName() == "Ethernet" || d->GetAliasName() == "CompanyGroup";
        if (type == FavoriteMapType || ((type == EthernetMapType || type == CompanyMapType) && top))
            main_.PlaceDeviceInGroups(TreeNode, device, "All");
        else if (type == EthernetMapType)
            main_.PlaceDeviceInGroups(TreeNode, device, "Ethernet");
        else if (type == CompanyMapType)
            main_.PlaceDeviceInGroups(TreeNode, device, "Company");
    }
    main_.RefreshNodeItem(TreeNode);
    return true;
}

// The flag is cleared first and set again only by the chooser's OK, so a cancelled choice leaves a
// stored ModuleOID without effect.
void TNewDeviceForm::ChangeTypeClick()
{
    ModuleTypeChanged = false;
    TChangeModuleTypeForm chooser(main_, this);
    chooser.showModal();
}

// ---- module type chooser ---------------------------------------------------------------------------------------

int CompareModuleItems(const plat::ListItem* a, const plat::ListItem* b, int column)
{
    const std::string x = column == 0 ? a->caption() : a->subItem(column - 1);
    const std::string y = column == 0 ? b->caption() : b->subItem(column - 1);
    return -ui::CompareText(x, y);
}

TChangeModuleTypeForm::TChangeModuleTypeForm(NodeDialogHost& main, TNewDeviceForm* deviceForm)
    : plat::Form(nullptr), DeviceForm(deviceForm), main_(main)
{
    setObjectName("ChangeModuleTypeForm");
    setCaption("Change Module Type ");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poMainFormCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setClientSize(420, 380);
    Panel3 = new QWidget(client());
    Panel3->setObjectName("Panel3");
    ComNameEdit = AddEdit(Panel3, "ComNameEdit");
    ComNameEdit->setReadOnly(true);
    CompanyNameLV = new plat::ListView(Panel3);
    CompanyNameLV->setObjectName("CompanyNameLV");
    CompanyNameLV->setViewStyle(plat::vsReport);
    CompanyNameLV->setRowSelect(true);
    CompanyNameLV->addColumn("CompanyName", 300);
    CompanyNameLV->setSmallImages(main.SmallNodeImages());
    auto* company = new QGridLayout(Panel3);
    company->setContentsMargins(0, 0, 0, 0);
    company->addWidget(new QLabel("Company:", Panel3), 0, 0);
    company->addWidget(ComNameEdit, 0, 1);
    company->addWidget(CompanyNameLV, 1, 0, 1, 2);
    DeviceModuleEdit = AddEdit(client(), "DeviceModuleEdit");
    DeviceModuleEdit->setReadOnly(true);
    DeviceModuleLV = new plat::ListView(client());
    DeviceModuleLV->setObjectName("DeviceModuleLV");
    DeviceModuleLV->setViewStyle(plat::vsReport);
    DeviceModuleLV->setRowSelect(true);
    DeviceModuleLV->addColumn("Module", 160);
    DeviceModuleLV->addColumn("OID", 200);
    DeviceModuleLV->setSmallImages(main.SmallNodeImages());
    BitBtn1 = AddButton(client(), "BitBtn1", "OK");
    BitBtn1->setDefault(true);
    // The button has both a modal result and a click handler: the result ends the dialog, the
    // handler passes the choice on to the device form.
    plat::setButtonModalResult(BitBtn1, plat::mrOk);
    BitBtn2 = AddButton(client(), "BitBtn2", "Cancel");
    plat::setButtonModalResult(BitBtn2, plat::mrCancel);
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(Panel3, 1);
    auto* module = new QHBoxLayout;
    module->addWidget(new QLabel("Device Module:", client()));
    module->addWidget(DeviceModuleEdit, 1);
    layout->addLayout(module);
    layout->addWidget(DeviceModuleLV, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    CompanyNameLV->OnClick = [this](QObject*) { CompanyNameLVClick(); };
    // textChanged also fires when the text is set by code, unlike textEdited. The edit is
    // read-only, so this is how choosing a company loads its modules.
    connect(ComNameEdit, &QLineEdit::textChanged, this, [this] { ComNameEditChange(); });
    DeviceModuleLV->OnClick = [this](QObject*) { DeviceModuleLVClick(); };
    DeviceModuleLV->OnColumnClick = [this](QObject*, int column) { DeviceModuleLVColumnClick(column); };
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    OnShow = [this](QObject*) { FormActivate(); };
    doCreate();
}

// Fills the company list once and, when the device form stands in a company's domain, fixes the
// company and hides the list.
void TChangeModuleTypeForm::FormActivate()
{
    if (Activated)
        return;
    Activated = true;
    const std::vector<std::string>& names = main_.Companies().GetCompanyNames();
    const int base = names.empty() ? int(GroupIcon) : main_.GetImageIndexByName(names.front());
    for (std::size_t i = 0; i < names.size(); ++i) {
        plat::ListItem* item = CompanyNameLV->items().add();
        item->setCaption(plat::Trim(names[i]));
        // Company pictures are taken as consecutive from the first name's: with a base of 20 the
        // third company gets 22. The names must therefore keep the order of their images.
        item->setImageIndex(base + int(i));
    }
    if (!DeviceForm) {
        plat::ShowMessage("NULL Form");
        return;
    }
    CNode* r = RecordOf(DeviceForm->TreeNode);
    if (!r) {
        plat::ShowMessage("NULL Domain Tree Node");
        return;
    }
    if (r->GetMapType() == CompanyMapType && r->GetAliasName() != kGeneralCompanyName &&
        r->GetAliasName() != "CompanyGroup") {
        // Setting the text runs ComNameEditChange, so the modules of the fixed company are loaded
        // although its list is hidden.
        ComNameEdit->setText(plat::toQ(DeviceForm->DeviceCompany));
        CompanyNameLV->setEnabled(false);
        Panel3->setFixedHeight(0);
        Panel3->hide();
    }
    if (r->GetAliasName() == "CompanyGroup" && DeviceForm->Mode == 2) {
        ComNameEdit->clear();
        CompanyNameLV->setEnabled(true);
    }
}

void TChangeModuleTypeForm::CompanyNameLVClick()
{
    if (plat::ListItem* item = CompanyNameLV->selected())
        ComNameEdit->setText(plat::toQ(item->caption()));
}

// Reloads the module list for the company now shown. The list is emptied first, so a query that
// throws does not leave another company's modules to pick from.
void TChangeModuleTypeForm::ComNameEditChange()
{
    DeviceModuleLV->items().clear();
    try {
        plat::db::Query query(main_.NetworkDatabase());
        query.setSql("select OID,ModuleName,CompanyName from DeviceUtilitiesMapTab where CompanyName =:ComName");
        // Passed as a parameter, so a quote in a company name cannot break the statement.
        query.paramByName("ComName").setAsString(TextOf(ComNameEdit));
        query.open();
        for (query.first(); !query.eof(); query.next()) {
            const std::string oid = plat::Trim(query.fieldByName("OID").asString());
            plat::ListItem* item = DeviceModuleLV->items().add();
            item->setCaption(plat::Trim(query.fieldByName("ModuleName").asString()));
            item->setImageIndex(main_.GetImageIndexForOID(oid));
            // The OID must remain the first sub-item: DeviceModuleLVClick reads it back from
            // there.
            item->addSubItem(oid);
        }
    } catch (const std::exception& e) {
        main_.AddMessage(e.what());
    }
}

// Stores the picture and OID in the device form at the click, before OK. The OID counts only once
// BitBtn1Click sets ModuleTypeChanged, while the picture counts by itself, which is why
// BitBtn2Click resets it.
void TChangeModuleTypeForm::DeviceModuleLVClick()
{
    plat::ListItem* item = DeviceModuleLV->selected();
    if (!item || !DeviceForm)
        return;
    DeviceForm->ModuleImageIndex = item->imageIndex();
    DeviceModuleEdit->setText(plat::toQ(item->caption()));
    DeviceForm->ModuleOID = item->subItem(0) + "\r\n";
}

void TChangeModuleTypeForm::DeviceModuleLVColumnClick(int column)
{
    DeviceModuleLV->customSort(
        [column](const plat::ListItem* a, const plat::ListItem* b) { return CompareModuleItems(a, b, column); });
}

// Confirms the choice: the type text and company go to the device form, and the flag makes the
// stored OID count. With no module picked the device form is left alone.
void TChangeModuleTypeForm::BitBtn1Click()
{
    if (!DeviceForm || TextOf(DeviceModuleEdit).empty())
        return;
    DeviceForm->ModuleTypeChanged = true;
    DeviceForm->DeviceTypeEdit->setText(DeviceModuleEdit->text());
    DeviceForm->DeviceCompany = TextOf(ComNameEdit);
    // FormActivate built no boxes for an edited device of another type, so they are made now, with
    // "RFC1213-MIB" included. In mode 2 the boxes were already built on showing.
    if (main_.MibDatabase().connected() && DeviceForm->Node && DeviceForm->Node->GetDeviceType() != 1 &&
        DeviceForm->Mode != 2)
        DeviceForm->BuildModuleBoxes(true);
}

// Puts the picture index back to 0, the value the device form reads as "no picture picked".
void TChangeModuleTypeForm::BitBtn2Click()
{
    if (DeviceForm)
        DeviceForm->ModuleImageIndex = 0;
}

} // namespace netmgr
