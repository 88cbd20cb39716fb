/*
 * Builds the trap windows: one trap's details, the trap module editor with its alias dialog, the
 * colours by trap type, and the address and OID filters. Each constructor makes its controls in
 * code and ends with doCreate(); the data comes in through constructor references, ShowRecord(),
 * Fill(), the Cell pointer or the SetIPList()/SetOIDList() calls. The windows work on the caller's
 * own objects and hold only references or raw pointers to them, so those objects must outlive the
 * window. Alias and colour changes reach the caller's data as soon as they are accepted, while the
 * filter lists are written back only on OK. Text edits check themselves in their change handlers,
 * where correcting the text sets off the same handler again on the shorter text.
 */
#include "TrapForms.h"

#include "TrapReceiver.h"

#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/QtText.h>

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <cctype>
#include <cstring>

namespace netmgr {

namespace {

// Pitch and length of the tone that goes with refused or corrected input in the alias and filter
// dialogs.
constexpr int kToneHz = 1000;
constexpr int kToneMs = 200;
// Shared by AliasEdited(), which filters while the user types, and CleanAlias(), which filters on
// OK, so that both refuse the same characters.
constexpr const char* kAliasDelimiters = "<>{}=;:,.";

// Puts a label in column 0 and its edit in column 1 of the row. The grid may still be without a
// widget at this point: Qt gives the label and edit their parent once the grid joins a layout
// installed on one.
QLineEdit* AddEdit(QGridLayout* grid, int row, const char* name, const char* label, bool readOnly)
{
    grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Makes a list in report style where a click anywhere on a line selects it. It has no parent yet;
// the layout it is added to gives it one, and with it an owner.
plat::ListView* ReportList(const char* name, std::initializer_list<std::pair<const char*, int>> columns)
{
    auto* list = new plat::ListView;
    list->setObjectName(name);
    list->setViewStyle(plat::vsReport);
    list->setRowSelect(true);
    for (const auto& [caption, width] : columns)
        list->addColumn(caption, width);
    return list;
}

// With the default mrNone the button gets no modal result, and the caller connects its own
// handler, as the alias dialog does for both of its buttons.
QPushButton* Button(const char* name, const char* text, int modalResult = plat::mrNone)
{
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(name);
    if (modalResult != plat::mrNone)
        plat::setButtonModalResult(b, modalResult);
    return b;
}

// A sunken, textless swatch that reports clicks.
class Swatch : public QFrame {
public:
    // The callback is called without a test for an empty function, so the caller must pass a real
    // one.
    explicit Swatch(std::function<void()> onClick) : onClick_(std::move(onClick))
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Without this the widget would not fill itself with its palette's Window colour, which is
        // how TTrapProperties_Form::Paint() shows a colour.
        setAutoFillBackground(true);
        setMinimumSize(60, 20);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { onClick_(); }

private:
    std::function<void()> onClick_;
};

// The names and captions of one page of the filter dialog.
struct FilterPageNames {
    // The constructor of TForm_Filter2 fills these by position, so a field moved here must be
    // moved there too. page, add, list and remove are object names; tab, newGroup, newLabel and
    // listGroup are texts the user sees.
    const char* page;
    const char* tab;
    const char* newGroup;
    const char* newLabel;
    const char* add;
    const char* listGroup;
    const char* list;
    const char* remove;
};

// A page of the filter dialog: a group with the new entry (its edits made by `edits`) and "Add",
// and a group with the filtered list (several lines selectable) and "Remove" (disabled at first).
QWidget* AddFilterPage(QTabWidget* pages, const FilterPageNames& n, const std::function<void(QHBoxLayout*)>& edits,
                       QPushButton*& add, QListWidget*& list, QPushButton*& remove)
{
    auto* page = new QWidget;
    page->setObjectName(n.page);
    auto* layout = new QVBoxLayout(page);
    auto* newGroup = new QGroupBox(QString::fromLatin1(n.newGroup));
    auto* newRow = new QHBoxLayout(newGroup);
    newRow->addWidget(new QLabel(QString::fromLatin1(n.newLabel)));
    // Called at once, between the label and "Add", so the page's own edits land between the two
    // and a callback that captures by reference stays valid.
    edits(newRow);
    add = Button(n.add, "Add");
    newRow->addWidget(add);
    layout->addWidget(newGroup);
    auto* listGroup = new QGroupBox(QString::fromLatin1(n.listGroup));
    auto* listRow = new QHBoxLayout(listGroup);
    list = new QListWidget;
    list->setObjectName(n.list);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listRow->addWidget(list, 1);
    remove = Button(n.remove, "Remove");
    remove->setEnabled(false);
    listRow->addWidget(remove, 0, Qt::AlignTop);
    layout->addWidget(listGroup, 1);
    pages->addTab(page, QString::fromLatin1(n.tab));
    return page;
}

// The large dot between two parts of an address.
QLabel* BigDot()
{
    auto* dot = new QLabel(QStringLiteral("."));
    QFont f = dot->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    dot->setFont(f);
    return dot;
}

// Gives a dialog its name and caption, a single-line border and a title bar with only the system
// menu.
void Fixed(plat::Form& form, const char* name, const char* caption)
{
    form.setObjectName(name);
    form.setCaption(caption);
    form.setBorderStyle(plat::bsSingle);
    form.setBorderIcons(plat::biSystemMenu);
}

} // namespace

// ---- details -----------------------------------------------------------------------------------

TTrapMessage::TTrapMessage(QWidget* owner) : plat::Form(owner)
{
    Fixed(*this, "TrapMessage", "Trap Messages");
    setPosition(plat::poMainFormCenter);
    auto* layout = new QVBoxLayout(client());
    auto* grid = new QGridLayout;
    EditAddress = AddEdit(grid, 0, "EditAddress", "Address :", true);
    EditModuleName = AddEdit(grid, 1, "EditModuleName", "Module :", true);
    EditOid = AddEdit(grid, 2, "EditOid", "OID :", true);
    EditNumber = AddEdit(grid, 3, "EditNumber", "Trap Number :", true);
    // From here on the labels and edits made by AddEdit() belong to the form's client widget.
    layout->addLayout(grid);
    trapMsgMemo = new QPlainTextEdit(QStringLiteral("\n"));
    trapMsgMemo->setObjectName("trapMsgMemo");
    trapMsgMemo->setReadOnly(true);
    trapMsgMemo->setMaximumHeight(90);
    layout->addWidget(trapMsgMemo);
    listTrapMsg = ReportList("listTrapMsg", {{"Object", 180}, {"Value", 120}});
    layout->addWidget(listTrapMsg, 1);
    resize(420, 420);
    doCreate();
}

// Fills the window from one received trap. Lines are added without clearing the list, so it is
// meant for a newly made window; a second call would put its cells below the first ones.
void TTrapMessage::ShowRecord(const CTrapData& record)
{
    EditAddress->setText(plat::toQ(record.SourceIp));
    EditModuleName->setText(plat::toQ(record.ModuleName));
    EditOid->setText(plat::toQ(record.OidText));
    EditNumber->setText(plat::toQ(record.SpecificText));
    // A record may come without cells; the list then stays empty and the other fields are still
    // shown.
    if (record.Cells)
        for (const traps::CTrapCell& cell : *record.Cells) {
            plat::ListItem* row = listTrapMsg->items().add();
            row->setCaption(cell.Oid);
            row->setSubItems({cell.Value});
        }
    trapMsgMemo->setPlainText(plat::toQ("Description:\n" + record.Description));
}

// ---- alias dialog --------------------------------------------------------------------------------

std::string CleanAlias(const std::string& text, bool* dropped)
{
    // Builds the alias in one pass: delimiters are dropped, tabs and line ends become blanks, and
    // runs of blanks shrink to one. For example " a<tab> b;" gives "a b" and sets *dropped,
    // because of the semicolon.
    std::string out;
    bool gone = false;
    for (char c : text) {
        // strchr() also finds the terminating zero of the delimiter string, so a zero character
        // has to be ruled out first or it would count as a delimiter.
        if (c != '\0' && std::strchr(kAliasDelimiters, c)) {
            gone = true;
            continue;
        }
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        // Looks at the output and not at the input, so leading blanks go and blanks on both sides
        // of a dropped delimiter merge: "a ; b" becomes "a b".
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    // One removal is enough, since the loop never leaves two blanks in a row.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    // Only dropped delimiters are reported, not merged or trimmed blanks; callers that don't need
    // this pass null.
    if (dropped)
        *dropped = gone;
    return out;
}

// The caller fills the three edits and sets Cell before showing the dialog. Only the alias can be
// edited; object and type are there to read.
TOKBottomDlg::TOKBottomDlg(QWidget* owner) : plat::Form(owner)
{
    setObjectName("OKBottomDlg");
    setCaption("Change Alias Name");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poScreenCenter);
    auto* layout = new QVBoxLayout(client());
    auto* grid = new QGridLayout;
    object = AddEdit(grid, 0, "object", "Object Name:", true);
    type = AddEdit(grid, 1, "type", "Type:", true);
    alias = AddEdit(grid, 2, "alias", "Alias Name:", false);
    for (QLineEdit* e : {object, type, alias})
        e->setMaxLength(kMaxTextLength);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // No modal result on the button itself: OKBtnClick() has to store the alias before it ends the
    // dialog.
    OKBtn = Button("OKBtn", "OK");
    OKBtn->setDefault(true);
    CancelBtn = Button("CancelBtn", "Cancel");
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    layout->addLayout(row);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(alias, &QLineEdit::textChanged, this, [this] { AliasEdited(); });
    setClientSize(300, 130);
    doCreate();
}

// Takes delimiters out as they are typed or pasted, with a tone, and keeps the cursor at the same
// place in the text.
void TOKBottomDlg::AliasEdited()
{
    // The file format has no escapes: its delimiters cannot be part of an alias.
    const std::string text = plat::fromQ(alias->text());
    std::string kept;
    for (char c : text)
        if (!std::strchr(kAliasDelimiters, c) || c == '\0')
            kept += c;
    // Also ends the second call that setText() below causes, as the text is clean by then.
    if (kept == text)
        return;
    // Setting the text moves the cursor, so its place is worked out first. Each dropped delimiter
    // is one byte, so the difference in size is their number: a ";" typed into "ab" after the "a"
    // leaves the cursor at 2, and 2 - 1 puts it back after the "a".
    const int cursor = alias->cursorPosition() - static_cast<int>(text.size() - kept.size());
    alias->setText(plat::toQ(kept));
    alias->setCursorPosition(std::max(0, cursor));
    plat::Beep(kToneHz, kToneMs);
}

void TOKBottomDlg::OKBtnClick()
{
    // AliasEdited() has already removed the delimiters from typed text; CleanAlias() also settles
    // the blanks, and covers an alias that was set with signals blocked and never edited.
    if (Cell)
        Cell->Alias = CleanAlias(plat::fromQ(alias->text()));
    setModalResult(plat::mrOk);
}

void TOKBottomDlg::CancelBtnClick()
{
    setModalResult(plat::mrCancel);
}

// ---- trap editor ---------------------------------------------------------------------------------

TtrapEditForm::TtrapEditForm(QWidget* owner, traps::TrapModuleList& modules,
                             std::function<bool(const traps::CTrapModule&)> save)
    : plat::Form(owner), modules_(modules), save_(std::move(save))
{
    setObjectName("trapEditForm");
    setCaption("Trap Editor");
    setPosition(plat::poMainFormCenter);
    auto* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName("ToolBar1");
    ToolButton1 = bar->addAction(QStringLiteral("Save"));
    ToolButton1->setObjectName("ToolButton1");
    ToolButton3 = bar->addAction(QStringLiteral("Modify"));
    ToolButton3->setObjectName("ToolButton3");
    ToolButton3->setEnabled(false);
    connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
    connect(ToolButton3, &QAction::triggered, this, [this] { ToolButton3Click(); });

    // The lists run from the general to the particular: a module's instances, an instance's
    // objects, an object's option values. The rows carry raw pointers into modules_, so modules,
    // items and cells must not be removed or replaced while the editor is open.
    listViewModule = ReportList("listViewModule", {{"Module", 150}, {"OID", 300}});
    listViewInstance = ReportList("listViewInstance", {{"Index", 80}});
    listViewObject = ReportList("listViewObject", {{"Object", 150}, {"Type", 100}, {"Alias Name", 120}});
    listViewData = ReportList("listViewData", {{"Option Data", 120}, {"Value", 80}});
    REdescript = new QTextEdit;
    REdescript->setObjectName("REdescript");
    REdescript->setReadOnly(true);
    REdescript->setAcceptRichText(false);

    auto* layout = new QVBoxLayout(client());
    layout->addWidget(listViewModule, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(listViewInstance, 1);
    middle->addWidget(listViewObject, 4);
    layout->addLayout(middle, 3);
    auto* bottom = new QHBoxLayout;
    auto* descriptionBox = new QVBoxLayout;
    descriptionBox->addWidget(new QLabel(QStringLiteral("Description :")));
    descriptionBox->addWidget(REdescript);
    bottom->addLayout(descriptionBox, 3);
    bottom->addWidget(listViewData, 2);
    layout->addLayout(bottom, 2);
    trapMsgBar = new plat::StatusBar(this);
    trapMsgBar->setObjectName("trapMsgBar");
    trapMsgBar->addPanel(120)->setText("Messages");
    trapMsgBar->addPanel(-1);
    setStatusBar(trapMsgBar);

    // Makes a selection handler that runs only when a line becomes selected. Lines losing their
    // selection are ignored, and so are the selections Fill() makes itself, which would otherwise
    // rebuild the lists while it is filling them.
    auto selected = [this](void (TtrapEditForm::*handler)()) {
        return [this, handler](QObject*, plat::ListItem*, bool on) {
            if (on && !filling_)
                (this->*handler)();
        };
    };
    listViewModule->OnSelectItem = selected(&TtrapEditForm::listViewModuleClick);
    listViewInstance->OnSelectItem = selected(&TtrapEditForm::listViewInstanceClick);
    listViewObject->OnSelectItem = selected(&TtrapEditForm::listViewObjectClick);
    // Needed besides OnSelectItem, which ignores a lost selection: a click that leaves no object
    // selected gets through here and disables "Modify".
    listViewObject->OnClick = [this](QObject*) { listViewObjectClick(); };
    listViewObject->OnDblClick = [this](QObject*) { listViewObjectDblClick(); };
    resize(640, 520);
    doCreate();
}

// Call once, after construction: it lists the modules and shows the first module with its first
// instance. False means there are no modules and nothing to show. No object is selected, so
// "Modify" stays disabled until the user picks one.
bool TtrapEditForm::Fill()
{
    filling_ = true;
    for (const auto& m : modules_) {
        plat::ListItem* row = listViewModule->items().add();
        row->setCaption(m->Name);
        row->setSubItems({PrintedOid(m->EnterpriseOid)});
        row->setData(m.get());
    }
    if (modules_.empty()) {
        // Has to be reset on this way out too, or the selection handlers would stay silent for
        // good.
        filling_ = false;
        return false;
    }
    module_ = modules_.front().get();
    FillInstances(*module_);
    listViewModule->setSelected(listViewModule->items().item(0));
    if (!module_->Items.empty()) {
        item_ = module_->Items.front().get();
        ShowInstance(*item_);
        listViewInstance->setSelected(listViewInstance->items().item(0));
    }
    filling_ = false;
    return true;
}

// Replaces the instance lines only; the objects, description and option values are left to the
// caller.
void TtrapEditForm::FillInstances(traps::CTrapModule& module)
{
    listViewInstance->items().clear();
    for (const auto& item : module.Items) {
        plat::ListItem* row = listViewInstance->items().add();
        row->setCaption(std::to_string(item->Number));
        row->setData(item.get());
    }
}

void TtrapEditForm::ShowInstance(traps::CTrapItem& item)
{
    listViewObject->items().clear();
    REdescript->setPlainText(plat::toQ(item.Description));
    for (const auto& cell : item.Cells) {
        plat::ListItem* row = listViewObject->items().add();
        row->setCaption(cell->Oid);
        row->setSubItems({cell->Type, cell->Alias});
        row->setData(cell.get());
    }
}

// Adds to what the list holds, so callers clear it first. A cell without a syntax adds no lines.
void TtrapEditForm::ShowEntries(const traps::CTrapCell& cell)
{
    if (!cell.HasSyntax)
        return;
    for (const traps::OptionData& o : cell.Options) {
        plat::ListItem* row = listViewData->items().add();
        row->setCaption(o.Name);
        row->setSubItems({std::to_string(o.Value)});
    }
}

// Panel 0 keeps the fixed word "Messages"; the changing text goes to panel 1.
void TtrapEditForm::SetStatus(const std::string& text)
{
    trapMsgBar->panel(1)->setText(text);
}

// Shows the module's first instance without selecting its line in the instance list.
void TtrapEditForm::listViewModuleClick()
{
    plat::ListItem* row = listViewModule->selected();
    if (!row)
        return;
    module_ = static_cast<traps::CTrapModule*>(row->data());
    FillInstances(*module_);
    // Cleared here because listViewObjectClick() returns before its own clearing when no object is
    // selected, and the values of the previous module would remain.
    listViewData->items().clear();
    // A module without instances shows empty lists.
    item_ = module_->Items.empty() ? nullptr : module_->Items.front().get();
    if (item_)
        ShowInstance(*item_);
    else {
        listViewObject->items().clear();
        REdescript->clear();
    }
    // Brings "Modify" into line with the rebuilt object list.
    listViewObjectClick();
    SetStatus({});
}

// Works as listViewModuleClick() does, one level down: old option values go first, then the
// objects are rebuilt and "Modify" is set again.
void TtrapEditForm::listViewInstanceClick()
{
    plat::ListItem* row = listViewInstance->selected();
    if (!row)
        return;
    item_ = static_cast<traps::CTrapItem*>(row->data());
    listViewData->items().clear();
    ShowInstance(*item_);
    listViewObjectClick();
    SetStatus({});
}

void TtrapEditForm::listViewObjectClick()
{
    plat::ListItem* row = listViewObject->selected();
    // Set before the early return, so that losing the selection disables the button.
    ToolButton3->setEnabled(row != nullptr);
    if (!row)
        return;
    listViewData->items().clear();
    ShowEntries(*static_cast<traps::CTrapCell*>(row->data()));
    SetStatus({});
}

void TtrapEditForm::listViewObjectDblClick()
{
    ToolButton3Click();
}

// Opens the alias dialog on the selected cell. On OK the dialog has already written the alias into
// the cell, and only the line in the list has to follow; the file is not touched until "Save".
void TtrapEditForm::ToolButton3Click()
{
    plat::ListItem* row = listViewObject->selected();
    // A double click comes here without passing the button, so its disabled state is no protection
    // and the selection is tested again.
    if (!row)
        return;
    auto* cell = static_cast<traps::CTrapCell*>(row->data());
    TOKBottomDlg dialog(this);
    dialog.object->setText(plat::toQ(cell->Oid));
    dialog.type->setText(plat::toQ(cell->Type));
    {
        // A set text would otherwise run AliasEdited(), which would sound the tone and strip a
        // stored alias before the user touched it.
        const QSignalBlocker quiet(dialog.alias); // the alias as it stands, not typed
        dialog.alias->setText(plat::toQ(cell->Alias));
    }
    dialog.Cell = cell;
    // Sub-item 1 is the alias column; 0 is the type, as ShowInstance() fills them.
    if (dialog.showModal() == plat::mrOk)
        row->setSubItem(1, cell->Alias);
    update();
    SetStatus({});
}

// Saves the whole current module, not just the instance on show. Before Fill() has found a module
// there is nothing to save.
void TtrapEditForm::ToolButton1Click()
{
    if (!module_)
        return;
    SetStatus("Saving trap module to file (" + module_->FileName + ")...");
    // A missing save function is reported as a failure, just like one that returns false.
    SetStatus(save_ && save_(*module_) ? "Save file ok" : "Warning: Save file fail!");
}

// ---- colours ---------------------------------------------------------------------------------------

TTrapProperties_Form::TTrapProperties_Form(QWidget* owner, traps::TrapViewSettings& settings,
                                           std::function<void()> changed, plat::TColor listFont, plat::TColor listBrush)
    : plat::Form(owner), settings_(settings), changed_(std::move(changed)), listFont_(listFont), listBrush_(listBrush)
{
    Fixed(*this, "TrapProperties_Form", "Trap Type Properties");
    setPosition(plat::poMainFormCenter);
    auto* layout = new QVBoxLayout(client());
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Font Color")), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Background Color")), 0, 3, 1, 2);
    static const char* const labels[] = {"Cold Start",   "Warm Start",    "Link Down", "Link UP",
                                         "Auth.Failure", "Neighbor Loss", "Enterprise"};
    // Each trap type has two numbers: n = 1 to 7 for its font colour and n + 7 for its background.
    // For t = 2, "Link Down", these are 3 and 10, placed in columns 1 and 3 with their buttons one
    // column to the right.
    for (int t = 0; t < 7; ++t) {
        grid->addWidget(new QLabel(QString::fromLatin1(labels[t])), t + 1, 0);
        for (int n : {1 + t, 8 + t}) {
            auto* swatch = new Swatch([this, n] { StaticText1Click(n); });
            swatch->setObjectName(QStringLiteral("StaticText%1").arg(n));
            // The arrays are indexed by the control's number, 1 to 14, with no shift to zero.
            StaticText[static_cast<std::size_t>(n)] = swatch;
            auto* button = Button("", "...");
            button->setObjectName(QStringLiteral("Button%1").arg(n));
            button->setMaximumWidth(28);
            connect(button, &QPushButton::clicked, this, [this, n] { StaticText1Click(n); });
            Buttons[static_cast<std::size_t>(n)] = button;
            const int column = n <= 7 ? 1 : 3;
            grid->addWidget(swatch, t + 1, column);
            grid->addWidget(button, t + 1, column + 1);
        }
    }
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button15 = Button("Button15", "Close");
    connect(Button15, &QPushButton::clicked, this, [this] { closeForm(); });
    row->addWidget(Button15);
    layout->addLayout(row);
    // Opening: every colour dialog and swatch takes the colour the list draws with.
    for (int n = 1; n <= 14; ++n) {
        dialogColors_[static_cast<std::size_t>(n)] = Shown(n);
        Paint(n);
    }
    doCreate();
}

// Gives the colour that control n stands for: the type's own if it has any, else the list's
// general colour.
plat::TColor TTrapProperties_Form::Shown(int n) const
{
    std::int32_t font = 0;
    std::int32_t brush = 0;
    // Both numbers of a type lead to the same row: for n = 10, (10 - 1) % 7 = 2, the same as for n
    // = 3.
    if (traps::TrapRowColors(settings_, (n - 1) % 7, font, brush))
        return n <= 7 ? font : brush;
    return n <= 7 ? listFont_ : listBrush_;
}

// Reads the colour from the settings through Shown(), so a change must be stored before it is
// painted.
void TTrapProperties_Form::Paint(int n)
{
    QFrame* swatch = StaticText[static_cast<std::size_t>(n)];
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, plat::toQColor(Shown(n)));
    swatch->setPalette(p);
}

// Runs for a click on the swatch and on its button alike. A cancelled dialog changes nothing.
void TTrapProperties_Form::StaticText1Click(int n)
{
    if (n < 1 || n > 14)
        return;
    auto& remembered = dialogColors_[static_cast<std::size_t>(n)];
    std::optional<plat::TColor> chosen = plat::colorDialog(this, remembered);
    if (!chosen)
        return;
    // Kept even if the colour is refused below, so the next dialog for this control starts from
    // the last choice; the settings and the swatch change only after the test.
    remembered = *chosen;
    // The partner of the same type: 3 gives 10, and 10 gives 3.
    const int other = n <= 7 ? n + 7 : n - 7;
    // Read before the settings change, because Shown() may still answer with the list's general
    // colour, which has to be stored as the type's own below.
    const plat::TColor otherShown = Shown(other);
    if (*chosen == otherShown) {
        plat::ShowMessage(n <= 7 ? "Font Color and Background Color can't be the same!"
                                 : "Font Color and BackGround Color can't be the same!");
        return;
    }
    // A type that had no colours of its own keeps the other one it showed.
    settings_.Colors[static_cast<std::size_t>(other)] = otherShown;
    settings_.Colors[static_cast<std::size_t>(n)] = *chosen;
    // Both swatches are painted, as both entries were written.
    Paint(n);
    Paint(other);
    if (changed_)
        changed_();
}

// ---- filters -----------------------------------------------------------------------------------------

TForm_Filter2::TForm_Filter2(QWidget* owner) : plat::Form(owner)
{
    Fixed(*this, "Form_Filter2", "Trap View Filter Setting");
    setPosition(plat::poMainFormCenter);
    auto* layout = new QVBoxLayout(client());
    Pages = new QTabWidget;
    Pages->setObjectName("PageControl1");
    layout->addWidget(Pages, 1);

    TS_IP = AddFilterPage(
        Pages,
        {"TS_IP", "IP Address", "IP Address", "New IP Address", "BT_AddIP", "Filtered IP Address", "ListBox2",
         "BT_RemoveIP"},
        [this](QHBoxLayout* row) {
            // The names follow the order of the address parts, and the index i passed to
            // Edit5Change() tells the first part, with its own limits, from the rest.
            static const char* const partNames[] = {"Edit5", "Edit6", "Edit7", "Edit8"};
            for (int i = 0; i < 4; ++i) {
                if (i > 0)
                    row->addWidget(BigDot());
                auto* part = new QLineEdit;
                part->setObjectName(partNames[i]);
                part->setMaximumWidth(44);
                IpParts[static_cast<std::size_t>(i)] = part;
                row->addWidget(part);
                connect(part, &QLineEdit::textChanged, this, [this, i] { Edit5Change(i); });
            }
        },
        BT_AddIP, ListBox2, BT_RemoveIP);
    TS_OIDs = AddFilterPage(
        Pages, {"TS_OIDs", "OIDs", "OID", "New OID", "BT_AddOID", "Filtered OID", "ListBox1", "BT_RemoveOID"},
        [this](QHBoxLayout* row) {
            Edit1 = new QLineEdit;
            Edit1->setObjectName("Edit1");
            row->addWidget(Edit1, 1);
        },
        BT_AddOID, ListBox1, BT_RemoveOID);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    BitBtn1 = Button("BitBtn1", "OK");
    BitBtn1->setDefault(true);
    BitBtn2 = Button("BitBtn2", "Cancel", plat::mrCancel);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    layout->addLayout(bottom);

    // Connected only now, when both AddFilterPage() calls have set the member pointers.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(BT_AddIP, &QPushButton::clicked, this, [this] { BT_AddIPClick(); });
    connect(BT_AddOID, &QPushButton::clicked, this, [this] { BT_AddOIDClick(); });
    connect(BT_RemoveIP, &QPushButton::clicked, this, [this] { BT_RemoveIPClick(0); });
    connect(BT_RemoveOID, &QPushButton::clicked, this, [this] { BT_RemoveIPClick(1); });
    connect(ListBox2, &QListWidget::itemSelectionChanged, this,
            [this] { BT_RemoveIP->setEnabled(ListBox2->currentItem() != nullptr); });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            [this] { BT_RemoveOID->setEnabled(ListBox1->currentItem() != nullptr); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    setClientSize(420, 320);
    // FormCreate: the "IP Address" page first.
    Pages->setCurrentWidget(TS_IP);
    doCreate();
}

// Shows the caller's list and keeps its address for BitBtn1Click(), so the vector must live until
// the dialog is done.
void TForm_Filter2::SetIPList(std::vector<std::string>& list)
{
    ipList_ = &list;
    for (const std::string& s : list)
        ListBox2->addItem(plat::toQ(s));
}

void TForm_Filter2::SetOIDList(std::vector<std::string>& list)
{
    oidList_ = &list;
    for (const std::string& s : list)
        ListBox1->addItem(plat::toQ(s));
}

// Checks one part of the address on each change and corrects it at once. A correction by setText()
// runs this handler again inside the first call, so the shorter text goes through the same checks.
void TForm_Filter2::Edit5Change(int part)
{
    QLineEdit* edit = IpParts[static_cast<std::size_t>(part)];
    const std::string text = plat::fromQ(edit->text());
    // An empty part is allowed while typing, and std::stoi() below would throw on it.
    // BT_AddIPClick() refuses parts left empty.
    if (text.empty())
        return;
    if (text.size() > 3) {
        edit->setText(plat::toQ(text.substr(0, 3)));
        plat::Beep(kToneHz, kToneMs);
        selectNextControl();
        return;
    }
    // One wrong character is taken out per call, and the nested call finds the next: "a1b" becomes
    // "1b", then "1". A dot typed after digits is no mistake but the step to the next part, so
    // "12." becomes "12" and the focus moves on without a tone.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            continue;
        // The removal is a change of its own.
        const bool dotAfterPart = text[i] == '.' && text.size() > 1;
        edit->setText(plat::toQ(text.substr(0, i) + text.substr(i + 1)));
        if (dotAfterPart)
            selectNextControl();
        else
            plat::Beep(kToneHz, kToneMs);
        return;
    }
    // Only one to three digits get this far, so the conversion can neither fail nor overflow.
    const int value = std::stoi(text);
    // The first part may not be zero, so it is emptied at once and without a message.
    if (part == 0 && value == 0) {
        edit->clear();
        return;
    }
    // 223 is the last first part below the multicast range. Larger values are cut to the limit:
    // 300 becomes 223 in the first part and 255 in the others.
    const int top = part == 0 ? 223 : 255;
    if (value > top) {
        edit->setText(plat::toQ(std::to_string(top)));
        plat::Beep(kToneHz, kToneMs);
        plat::ShowMessage(part == 0 ? "Please input a value between in 1 and 223 !"
                                    : "Please input a value between in 0 and 255 !");
        return;
    }
    // Three digits fill a part, so the focus goes on by itself; shorter ones need a dot or a move
    // by the user.
    if (text.size() == 3)
        selectNextControl();
}

// Lets through digits and single dots between them, and takes out one wrong character per call as
// Edit5Change() does. In "1..3" the second dot follows a dot and goes, leaving "1.3"; a dot at the
// start goes as well.
void TForm_Filter2::Edit1Change()
{
    const std::string text = plat::fromQ(Edit1->text());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool allowed = std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i > 0 && text[i - 1] != '.');
        if (allowed)
            continue;
        Edit1->setText(plat::toQ(text.substr(0, i) + text.substr(i + 1))); // a change of its own
        plat::Beep(kToneHz, kToneMs);
        return;
    }
}

// Joins the four parts with dots; one empty part refuses the whole address and leaves the others
// as typed.
void TForm_Filter2::BT_AddIPClick()
{
    std::string address;
    for (QLineEdit* part : IpParts) {
        if (part->text().isEmpty()) {
            plat::Beep(kToneHz, kToneMs);
            plat::ShowMessage("IP Address is Invalid!");
            return;
        }
        if (!address.empty())
            address += '.';
        address += plat::fromQ(part->text());
    }
    // An address already in the list is not added again, and the parts stay filled.
    if (!ListBox2->findItems(plat::toQ(address), Qt::MatchExactly).isEmpty())
        return;
    ListBox2->addItem(plat::toQ(address));
    // Each clear() runs Edit5Change(), which returns at once on the empty text.
    for (QLineEdit* part : IpParts)
        part->clear();
}

void TForm_Filter2::BT_AddOIDClick()
{
    if (Edit1->text().trimmed().isEmpty()) {
        plat::Beep(kToneHz, kToneMs);
        plat::ShowMessage("OID is Invalid!");
        return;
    }
    ListBox1->addItem(Edit1->text());
    Edit1->clear();
}

// Serves both pages: tag 0 is the address list, any other value the OID list.
void TForm_Filter2::BT_RemoveIPClick(int tag)
{
    QListWidget* list = tag == 0 ? ListBox2 : ListBox1;
    QPushButton* button = tag == 0 ? BT_RemoveIP : BT_RemoveOID;
    if (list->selectedItems().isEmpty())
        return;
    // Goes from the end, so that taking a line out does not shift those still to be visited.
    // takeItem() hands the item over to the caller, which has to delete it.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
    // Comes after the loop, because removing lines can change the selection, and the handler for
    // that enables the button while the list has a current line.
    button->setEnabled(false);
    list->setFocus();
}

// The only place where the caller's lists are changed; leaving the dialog by "Cancel" keeps them
// as they were.
void TForm_Filter2::BitBtn1Click()
{
    auto copy = [](QListWidget* from, std::vector<std::string>* to) {
        // A list that was never set is skipped, so the dialog can be used with just one of the
        // two.
        if (!to)
            return;
        // The caller's vector is replaced as a whole, so removed lines disappear from it and the
        // order is that of the list box.
        to->clear();
        for (int i = 0; i < from->count(); ++i)
            to->push_back(plat::fromQ(from->item(i)->text()));
    };
    copy(ListBox2, ipList_);
    copy(ListBox1, oidList_);
    setModalResult(plat::mrOk);
}

} // namespace netmgr
