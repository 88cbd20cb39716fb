/*
 * Builds and runs two dialogs over the ManagerInfoTab table: one shows the manager assigned to a
 * node and can assign another by ID, the other steps through the table and inserts, edits or
 * deletes rows. Both create the same ManagerControls through BuildControls and fill them through
 * ShowManager. In the table dialog, button names go to Navigate, which moves or changes ManagerTab
 * and then has ShowRow reload the controls. Typed text stays in the controls until Post runs
 * PostRow. The inserting_ flag carries the choice between a new row and an edit from Insert to
 * Post.
 */
#include "ManagerForms.h"

#include <netmgr/core/data/ManagerPassword.h>
#include <netmgr/core/data/ManagerSnmpUser.h>
#include <netmgr/ui/FormHosts.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace netmgr {

namespace {

// These texts are data as well as captions: Post stores the chosen one in the Role column and
// ShowManager finds it again by exact, case-sensitive match. Changing a spelling here would leave
// rows stored with the old one without a matching entry.
const char* const kRoles[] = {"Level User", "Leve2 User", "Leve3 User", "Leve4 User", "Leve5 User"};

// The text columns and the edits that show them.
std::vector<std::pair<const char*, QLineEdit*>> TextColumns(const ManagerControls& c)
{
    // ShowManager and PostRow both walk this list, so a column added here is read and written
    // alike. The strings are passed to fieldByName and must keep the table's own spelling,
    // "OficceTEL" included. The edits must exist already, so BuildControls has to run first. IDs,
    // role, comment and passwords need their own handling and are left out.
    return {{"Name", c.DBNameEdit},
            {"OficceTEL", c.DBOfficeTELEdit},
            {"Ext", c.DBExtedit},
            {"HomeTEL", c.DBHomeTELEdit},
            {"E-Mail", c.DBEMAILEdit},
            {"Address", c.DBAddressEdit},
            {"CompanyName", c.DBCompanyNameEdit}};
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Qt applies this limit to setText as well as to typing, so a longer column value is shown cut
    // to its first 50 characters.
    edit->setMaxLength(50);
    return edit;
}

// Builds the common controls into a form layout.
void BuildControls(ManagerControls& c, QWidget* parent, QFormLayout* form)
{
    c.ManagerIDEdit = Edit(parent, "ManagerIDEdit");
    c.DBWorkIDEdit = Edit(parent, "DBWorkIDEdit");
    c.DBNameEdit = Edit(parent, "DBNameEdit");
    c.DBRoleComboBox = new QComboBox(parent);
    c.DBRoleComboBox->setObjectName("DBRoleComboBox");
    for (const char* role : kRoles)
        c.DBRoleComboBox->addItem(role);
    // Adding the first item to an empty combo box makes Qt select it; -1 undoes that, so no role
    // appears chosen before a row is shown.
    c.DBRoleComboBox->setCurrentIndex(-1);
    c.DBOfficeTELEdit = Edit(parent, "DBOfficeTELEdit");
    c.DBExtedit = Edit(parent, "DBExtedit");
    c.DBHomeTELEdit = Edit(parent, "DBHomeTELEdit");
    c.DBEMAILEdit = Edit(parent, "DBEMAILEdit");
    c.DBAddressEdit = Edit(parent, "DBAddressEdit");
    c.DBCompanyNameEdit = Edit(parent, "DBCompanyNameEdit");
    c.DBPasswordMemo = new QPlainTextEdit(parent);
    c.DBPasswordMemo->setObjectName("DBPasswordMemo");
    c.DBPasswordMemo->setMaximumHeight(40);
    c.DBCommentMemo = new QPlainTextEdit(parent);
    c.DBCommentMemo->setObjectName("DBCommentMemo");
    form->addRow("ManagerID", c.ManagerIDEdit);
    form->addRow("WorkID", c.DBWorkIDEdit);
    form->addRow("Name", c.DBNameEdit);
    form->addRow("Role", c.DBRoleComboBox);
    form->addRow("OficceTEL", c.DBOfficeTELEdit);
    form->addRow("Ext", c.DBExtedit);
    form->addRow("HomeTEL", c.DBHomeTELEdit);
    form->addRow("E-Mail", c.DBEMAILEdit);
    form->addRow("Address", c.DBAddressEdit);
    form->addRow("CompanyName", c.DBCompanyNameEdit);
    form->addRow("Password", c.DBPasswordMemo);
    form->addRow("Comment", c.DBCommentMemo);
}

// Shows the current row of the table (empty controls without one). The login password is a hash:
// its memo stays empty.
void ShowManager(ManagerControls& c, plat::db::Dataset* row)
{
    // Without a row each column reads as an empty string, which lets the same statements below
    // either fill the controls or blank them.
    auto text = [row](const char* column) { return row ? row->fieldByName(column).asString() : std::string(); };
    c.ManagerIDEdit->setText(plat::toQ(text("ManagerID")));
    c.DBWorkIDEdit->setText(plat::toQ(text("WorkID")));
    for (const auto& [column, edit] : TextColumns(c))
        edit->setText(plat::toQ(text(column)));
    // findText gives -1 for a text that isn't in kRoles, the empty one included, and index -1
    // leaves the box blank. "Leve3 User", for example, selects index 2.
    c.DBRoleComboBox->setCurrentIndex(c.DBRoleComboBox->findText(plat::toQ(text("Role"))));
    c.DBPasswordMemo->clear();
    c.DBCommentMemo->setPlainText(plat::toQ(text("Comment")));
}

} // namespace

// ---- the manager of a node ---------------------------------------------------------------------------

TManagerInformationForm::TManagerInformationForm(ManagerFormsHost& main, CNode* node)
    : plat::Form(nullptr), main_(main), node_(node)
{
    setObjectName("ManagerInformationForm");
    setCaption("ManagerInformationForm");
    resize(460, 402);
    setPosition(plat::poMainFormCenter);
    auto* layout = new QVBoxLayout(client());
    auto* form = new QFormLayout;
    BuildControls(Controls, client(), form);
    layout->addLayout(form, 1);
    ApplyBtn = new QPushButton("Apply", client());
    ApplyBtn->setObjectName("ApplyBtn");
    Cancel = new QPushButton("Cancel", client());
    Cancel->setObjectName("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(Cancel);
    for (const char* caption : {"SelectManager", "E-Mail To Manager"}) {
        auto* b = new QPushButton(caption, client());
        // The object name is the caption without its blanks: "E-Mail To Manager" becomes
        // "E-MailToManager".
        b->setObjectName(QString::fromLatin1(caption).remove(' '));
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { closeForm(); });
    // Set before doCreate() so that the handler is in place when creation runs; FormCreate fills
    // the controls, which therefore have to be built by now.
    OnCreate = [this](QObject*) { FormCreate(); };
    doCreate();
}

// Looks the node's manager up through a table object local to this call; ShowManager copies the
// values into the controls, so nothing refers to the table afterwards. A database error is logged
// and then ends in the same NotFoundManager message as an ID without a row, and the form stays
// usable with empty controls.
void TManagerInformationForm::FormCreate()
{
    // Without a node the lookup runs with ID 0.
    const int id = node_ ? node_->GetManagerID() : 0;
    try {
        plat::db::Table table(main_.NetworkDatabase(), "ManagerInfoTab");
        table.setIndexFieldNames("ManagerID");
        table.open();
        if (table.locate("ManagerID", {plat::db::Value(id)})) {
            ShowManager(Controls, &table);
            return;
        }
    } catch (const std::exception& e) {
        main_.AddMessage(e.what());
    }
    plat::ShowMessage("NotFoundManager");
}

// Takes over the manager ID only; the other controls are not read here. With manager 7 on the
// node, typing 9 sets it and marks the node changed, while leaving 7 just closes the form. Text
// that is no integer shows the error and keeps the form open for correction.
void TManagerInformationForm::ApplyBtnClick()
{
    int id = 0;
    try {
        id = plat::StrToInt(plat::fromQ(Controls.ManagerIDEdit->text()));
    } catch (const plat::EConvertError& e) {
        plat::messageBox(e.what(), {}, plat::MsgIcon::Error);
        return;
    }
    // The node is saved with its new manager; the same identity changes nothing.
    if (node_ && node_->GetManagerID() != id) {
        node_->SetManagerID(id);
        node_->MarkChanged();
    }
    closeForm();
}

// ---- the table of managers --------------------------------------------------------------------------------

TManagerInformationManagementForm::TManagerInformationManagementForm(ManagerFormsHost& main)
    : plat::Form(nullptr), ManagerTab(main.NetworkDatabase(), "ManagerInfoTab"), main_(main)
{
    setObjectName("ManagerInfoForm");
    setCaption("ManagerInfoForm");
    resize(445, 574);
    setPosition(plat::poMainFormCenter);
    auto* layout = new QVBoxLayout(client());
    auto* form = new QFormLayout;
    BuildControls(Controls, client(), form);
    layout->addLayout(form, 1);
    auto* v3 = new QGroupBox("SNMP V3 Information", client());
    auto* v3form = new QFormLayout(v3);
    SnmpUserNameEdit = Edit(v3, "SnmpUserNameEdit");
    ContextNameEdit = Edit(v3, "ContextNameEdit");
    AuthPasswordEdit = Edit(v3, "AuthPasswordEdit");
    AuthPasswordEdit->setEchoMode(QLineEdit::Password);
    PrivPasswordEdit = Edit(v3, "PrivPasswordEdit");
    PrivPasswordEdit->setEchoMode(QLineEdit::Password);
    PrivProtocolCB = new QComboBox(v3);
    PrivProtocolCB->setObjectName("PrivProtocolCB");
    // The protocol boxes get no entries here and work as text fields: ShowRow fills them with
    // setEditText, which Qt honours only on an editable box, and PostRow reads currentText.
    plat::setEditableAsTyped(PrivProtocolCB);
    AuthProtocolCB = new QComboBox(v3);
    AuthProtocolCB->setObjectName("AuthProtocolCB");
    plat::setEditableAsTyped(AuthProtocolCB);
    v3form->addRow("SnmpUserName", SnmpUserNameEdit);
    v3form->addRow("ContextName", ContextNameEdit);
    v3form->addRow("AuthPassword", AuthPasswordEdit);
    v3form->addRow("PrivPassword", PrivPasswordEdit);
    v3form->addRow("PrivProtocol", PrivProtocolCB);
    v3form->addRow("AuthProtocol", AuthProtocolCB);
    layout->addWidget(v3);
    auto* bottom = new QHBoxLayout;
    const std::pair<const char*, const char*> buttons[] = {
        {"First", "First record"},   {"Prior", "Prior record"},   {"Next", "Next record"}, {"Last", "Last record"},
        {"Insert", "Insert record"}, {"Delete", "Delete record"}, {"Post", "Post edit"},   {"Cancel", "Cancel edit"}};
    // The name serves as caption, object name, key in Navigator and command for Navigate, so
    // changing one here means changing the matching branch there.
    for (const auto& [name, hint] : buttons) {
        auto* b = new QPushButton(name, client());
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        bottom->addWidget(b);
        Navigator[name] = b;
        // The lambda keeps its own string, because the loop's name refers into an array that is
        // gone once the constructor returns.
        connect(b, &QPushButton::clicked, this, [this, n = std::string(name)] { Navigate(n); });
    }
    auto* find = new QPushButton("Find", client());
    find->setObjectName("Find");
    bottom->addWidget(find);
    layout->addLayout(bottom);
    // ManagerTab stays open as long as the form does, since each button works on its current row.
    OnClose = [this](QObject*, plat::CloseAction&) { ManagerTab.close(); };
    try {
        ManagerTab.setIndexFieldNames("ManagerID");
        ManagerTab.open();
        ManagerTab.first();
    } catch (const std::exception& e) {
        main_.AddMessage(e.what());
    }
    // Also runs when opening failed: the table is then inactive and ShowRow leaves the controls
    // empty.
    ShowRow();
    doCreate();
}

void TManagerInformationManagementForm::ShowRow()
{
    // Reloading from the table ends a pending insert, so a later Post edits the current row again.
    inserting_ = false;
    // active() is tested first, so isEmpty() isn't asked of a table that failed to open.
    const bool row = ManagerTab.active() && !ManagerTab.isEmpty();
    ShowManager(Controls, row ? &ManagerTab : nullptr);
    SnmpUserNameEdit->setText(row ? plat::toQ(ManagerTab.fieldByName("SnmpUserName").asString()) : QString());
    ContextNameEdit->setText(row ? plat::toQ(ManagerTab.fieldByName("ContextName").asString()) : QString());
    AuthProtocolCB->setEditText(row ? plat::toQ(ManagerTab.fieldByName("AuthProtocol").asString()) : QString());
    PrivProtocolCB->setEditText(row ? plat::toQ(ManagerTab.fieldByName("PrivProtocol").asString()) : QString());
    // Sealed passwords are never shown.
    AuthPasswordEdit->clear();
    PrivPasswordEdit->clear();
}

// Writes the controls to a new row or to the current one, then stores typed passwords separately.
// Errors are thrown to Navigate, which shows them and skips ShowRow, so the typed text and
// inserting_ survive for another try.
void TManagerInformationManagementForm::PostRow()
{
    // Converted before append() or edit(), so an ID that is no number fails before the table is
    // touched.
    const int id = plat::StrToInt(plat::fromQ(Controls.ManagerIDEdit->text()));
    const std::string work = plat::Trim(plat::fromQ(Controls.DBWorkIDEdit->text()));
    if (inserting_)
        ManagerTab.append();
    else
        ManagerTab.edit();
    ManagerTab.fieldByName("ManagerID").setAsInteger(id);
    // A blank work ID clears the field, since an empty text can't be converted to a number; " 42 "
    // is trimmed and stored as 42.
    if (work.empty())
        ManagerTab.fieldByName("WorkID").clear();
    else
        ManagerTab.fieldByName("WorkID").setAsInteger(plat::StrToInt(work));
    for (const auto& [column, edit] : TextColumns(Controls))
        ManagerTab.fieldByName(column).setAsString(plat::fromQ(edit->text()));
    ManagerTab.fieldByName("Role").setAsString(plat::fromQ(Controls.DBRoleComboBox->currentText()));
    ManagerTab.fieldByName("Comment").setAsString(plat::fromQ(Controls.DBCommentMemo->toPlainText()));
    ManagerTab.fieldByName("SnmpUserName").setAsString(plat::fromQ(SnmpUserNameEdit->text()));
    ManagerTab.fieldByName("ContextName").setAsString(plat::fromQ(ContextNameEdit->text()));
    ManagerTab.fieldByName("AuthProtocol").setAsString(plat::fromQ(AuthProtocolCB->currentText()));
    ManagerTab.fieldByName("PrivProtocol").setAsString(plat::fromQ(PrivProtocolCB->currentText()));
    // Posted before the password calls below, which name the manager by ID: a newly inserted one
    // is then already in the table.
    ManagerTab.post();
    // Typed secrets: the login password as a salted hash, the SNMPv3 ones sealed; never in the clear.
    const std::string password = plat::fromQ(Controls.DBPasswordMemo->toPlainText());
    // ShowManager always empties this memo, so an empty one means "unchanged" and the stored
    // password is left alone.
    if (!password.empty())
        SetManagerPassword(main_.NetworkDatabase(), id, password);
    const std::string auth = plat::fromQ(AuthPasswordEdit->text());
    const std::string priv = plat::fromQ(PrivPasswordEdit->text());
    if (!auth.empty() || !priv.empty()) {
        // Starts from the stored user so that typing just one of the two passwords keeps the
        // other; without a stored user it starts from a default one.
        ManagerSnmpUser user = ReadManagerSnmpUser(main_.NetworkDatabase(), id).value_or(ManagerSnmpUser{});
        if (!auth.empty())
            user.AuthPassword = auth;
        if (!priv.empty())
            user.PrivPassword = priv;
        SetManagerSnmpUser(main_.NetworkDatabase(), id, user);
    }
    // The passwords were written through the database rather than through ManagerTab, so its rows
    // are read again. The locate then puts the cursor on the posted ID, for instance on 5 after
    // inserting it between 3 and 8, and ShowRow displays that row.
    ManagerTab.refresh();
    ManagerTab.locate("ManagerID", {plat::db::Value(id)});
}

// Runs one button's command and then reloads the controls from the current row. "Cancel" has no
// branch of its own: the reload alone discards what was typed. Moving to another row replaces
// unposted text in the same way.
void TManagerInformationManagementForm::Navigate(const std::string& button)
{
    try {
        if (button == "First")
            ManagerTab.first();
        else if (button == "Prior")
            ManagerTab.prior();
        else if (button == "Next")
            ManagerTab.next();
        else if (button == "Last")
            ManagerTab.last();
        else if (button == "Insert") {
            // No row is added yet; PostRow appends it. The early return matters because ShowRow
            // would reset inserting_ and bring the current row back.
            ShowManager(Controls, nullptr);
            inserting_ = true;
            return;
        } else if (button == "Delete") {
            if (ManagerTab.isEmpty())
                return;
            // Any answer but OK returns without a reload, so typed text stays in the controls.
            if (plat::messageBox("Delete record?", {}, plat::MsgIcon::Question, plat::MsgButtons::OkCancel) !=
                plat::mrOk)
                return;
            // ShowRow then displays the row the table stands on after the deletion, or empty
            // controls if none is left.
            ManagerTab.deleteRecord();
        } else if (button == "Post") {
            PostRow();
        }
        ShowRow();
    } catch (const std::exception& e) {
        plat::messageBox(e.what(), {}, plat::MsgIcon::Error);
    }
}

} // namespace netmgr
