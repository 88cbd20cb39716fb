/*
 * Builds and runs the dialogs that write values back to an SNMP agent: one sets a single object,
 * the other sets the columns of a selected table row or fills in a new one. Each field starts from
 * a record of what was read and the text it was filled with; at send time FieldValue compares the
 * two, so an untouched field gives back the value as read and an edited one is converted by the
 * dialect first. The settings, the SNMP layer and the status line come from the SetFormHost that
 * opened the dialog. The reply arrives through a callback that writes the status and closes the
 * dialog, and until then, or until the reply time has run out, closing is refused.
 */
#include "SetForms.h"

#include "QueryRecord.h"

#include <mib/progress/RpnButton.h>
#include <mib/snmptools/edits/CvSNMPRequest2Edits.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/QtText.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace snmpquery {

namespace {

constexpr plat::TColor kDialogColor = 12371394;

// Returns the read-only edit inside a new titled box. The box is 45 high and the callers place
// them 50 apart (8, 58, 108, 158), so a change of the height has to go with those tops. Pass
// `group` when the box itself is needed afterwards, as for the object name, whose box is disabled.
QLineEdit* GroupEdit(QWidget* parent, const char* caption, const char* groupName, const char* editName, int top,
                     QGroupBox** group = nullptr)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(groupName);
    box->setGeometry(24, top, 321, 45);
    box->setStyleSheet("QGroupBox { color: blue; }");
    auto* e = new QLineEdit(box);
    e->setObjectName(editName);
    e->setReadOnly(true);
    e->setFrame(false);
    e->setGeometry(10, 18, 301, 20);
    if (group)
        *group = box;
    return e;
}

// Creates the button without a click handler; the caller assigns OnClick. Both widgets made here
// belong to `parent` in the Qt sense and are deleted with it.
mibprogress::TRpnButton* DialogButton(QWidget* parent, const char* caption, const char* name, int left, int top,
                                      int width)
{
    auto* b = new mibprogress::TRpnButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetNormalColor(10724259);
    b->SetHighlightedColor(5066061);
    b->setGeometry(left, top, width, 25);
    return b;
}

void ShowError(const std::string& text)
{
    plat::messageBox(text, {}, plat::MsgIcon::Error, plat::MsgButtons::Ok);
}

} // namespace

// ---- Set Value ----

TSet_Form::TSet_Form(QWidget* owner, SetFormHost& query)
    : plat::Form(owner), query_(query), clock_(std::make_unique<QElapsedTimer>())
{
    setObjectName("Set_Form");
    setCaption("Set Value");
    setPosition(plat::poScreenCenter);
    setBorderStyle(plat::bsSingle);
    setClientSize(372, 393);
    QWidget* c = client();
    Edit1 = GroupEdit(c, "Remote IP", "GroupBox1", "Edit1", 8);
    QGroupBox* nameGroup = nullptr;
    Edit7 = GroupEdit(c, "Object Name", "GroupBox7", "Edit7", 58, &nameGroup);
    nameGroup->setEnabled(false);
    Edit2 = GroupEdit(c, "Object ID", "GroupBox2", "Edit2", 108);
    Edit3 = GroupEdit(c, "Syntax", "GroupBox3", "Edit3", 158);
    GroupBox6 = new QGroupBox("Community String", c);
    GroupBox6->setObjectName("GroupBox6");
    GroupBox6->setGeometry(24, 208, 321, 65);
    GroupBox6->setStyleSheet("QGroupBox { color: blue; } QLabel { color: green; }");
    auto* readLabel = new QLabel("Read Community String", GroupBox6);
    readLabel->setGeometry(10, 16, 150, 16);
    ED_Read_Comm_Str = new QLineEdit(GroupBox6);
    ED_Read_Comm_Str->setObjectName("ED_Read_Comm_Str");
    ED_Read_Comm_Str->setReadOnly(true);
    ED_Read_Comm_Str->setGeometry(10, 34, 145, 22);
    auto* writeLabel = new QLabel("Write Community String", GroupBox6);
    writeLabel->setGeometry(165, 16, 150, 16);
    ED_Write_Comm_Str = new QLineEdit(GroupBox6);
    ED_Write_Comm_Str->setObjectName("ED_Write_Comm_Str");
    ED_Write_Comm_Str->setGeometry(165, 34, 145, 22);
    ED_Write_Comm_Str->setEchoMode(QLineEdit::Password);
    ED_Read_Comm_Str->setEchoMode(QLineEdit::Password);
    auto* valueBox = new QGroupBox("Value to Set", c);
    valueBox->setObjectName("GroupBox4");
    valueBox->setGeometry(24, 278, 321, 50);
    valueBox->setStyleSheet("QGroupBox { color: blue; }");
    ComboBox1 = new QComboBox(valueBox);
    ComboBox1->setObjectName("ComboBox1");
    plat::setEditableAsTyped(ComboBox1);
    // Pressing Enter must not add the typed text as a new item: SetClick uses an item's position
    // as the index into the object's option list, so the items have to stay in step with that
    // list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(16, 18, 289, 24);
    RpnButton1 = DialogButton(c, "Set", "RpnButton1", 72, 352, 89);
    RpnButton2 = DialogButton(c, "Cancel", "RpnButton2", 216, 352, 89);
    RpnButton1->OnClick = [this](QObject*) { SetClick(); };
    RpnButton2->OnClick = [this](QObject*) { closeForm(); };

    // The communities are shown, not edited (unless the program lets the write community be
    // changed for this Set); SNMPv3 requests use none.
    if (query_.agentVersion() == 3)
        GroupBox6->hide();
    // Disabling the group also disables the write community edit inside it, so the text SetClick
    // reads from there is then the one the dialog was given.
    GroupBox6->setEnabled(query_.context().editableWriteCommunity);
    OnShow = [this](QObject*) { ComboBox1->setFocus(); };
    // Refuses to close while a Set is on its way, so that the reply still finds the dialog. Once
    // busy() turns false, by a reply, an error or the passing of the wait time, closing works
    // again.
    OnClose = [this](QObject*, plat::CloseAction& action) {
        if (busy())
            action = plat::caNone;
    };
    // busy() and SetClick read this clock, and elapsed() of a QElapsedTimer that was not started
    // is undefined, so it has to run before the dialog can be used.
    clock_->start();
    doCreate();
}

TSet_Form::~TSet_Form() = default;

// Loads the object to set; to be called before SetClick can run. `shown` is the text of the value
// in the window's list, used only when the record carries a value. Otherwise the field stays empty
// and the reason shows as its placeholder, which is not part of the field's text and so cannot be
// sent by mistake.
void TSet_Form::Fill(const QueryVar& record, const std::string& shown)
{
    // Two copies with different lives: SetClick overwrites the value and origin in Row for
    // sending, while record_ keeps what was read, so that a second click still compares against
    // the original.
    Row = record;
    record_ = record;
    shown_ = Carried(record) ? shown : std::string();
    ComboBox1->setEditText(plat::toQ(shown_));
    ComboBox1->lineEdit()->setPlaceholderText(Carried(record) ? QString() : plat::toQ(UnknownText(record)));
}

// A negative sentAt_ means that no request is out. Otherwise the state ends by itself after the
// longest reply time: sent at 2000 ms with a wait of 5000 ms, it is busy up to 6999 and free from
// 7000 on, so a lost reply cannot hold the dialog open for good.
bool TSet_Form::busy() const
{
    return sentAt_ >= 0 && clock_->elapsed() - sentAt_ < replyWaitMs_;
}

// Works in three steps: take over the write community, find the value to send, then send it. Each
// check that fails returns before anything is sent and leaves the dialog open for another try.
void TSet_Form::SetClick()
{
    query_.ShowStatus(3, "Setting...");
    const QueryContext& ctx = query_.context();
    const std::string write = plat::fromQ(ED_Write_Comm_Str->text());
    if (write.empty()) {
        plat::messageBox("Write community should not be empty.", {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        if (ctx.loadText)
            ED_Write_Comm_Str->setText(plat::toQ(ctx.loadText("Write Community String")));
        return;
    }
    // The community is stored and passed on before the value is looked at, so it is kept even when
    // the value is refused below.
    if (ctx.saveText)
        ctx.saveText("Write Community String", write);
    if (ctx.mainFields)
        ctx.mainFields({}, {}, write);
    query_.SetWriteCommunity(plat::toQ(write));

    const std::string text = plat::fromQ(ComboBox1->currentText());
    if (Row.entry.options) {
        // The text has to equal one item exactly; the first match counts. Its position then serves
        // as the option's index, so the items must be in the order of the option list, and a
        // position past the end of that list is refused like a text that matches nothing.
        int match = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (plat::fromQ(ComboBox1->itemText(i)) == text) {
                match = i;
                break;
            }
        if (match < 0 || match >= Row.entry.options->count()) {
            plat::messageBox("Invalid value", {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
            ComboBox1->setEditText(ComboBox1->count() > 0 ? ComboBox1->itemText(0) : QString());
            return;
        }
        // One of the object's values, chosen (or left as read).
        Row.value = Row.entry.options->at(match).label;
        Row.origin = ValueOrigin::Typed;
    } else {
        // The value read is sent as it was read; a value never read whole is sent only once typed.
        const QueryVar field = FieldValue(record_, shown_, text);
        if (!Carried(field)) {
            plat::messageBox(NothingKnownText({field}), {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
            return;
        }
        // Only typed text is converted. For a value left as read, `text` is its display form, and
        // converting that would replace the value that was received.
        std::string holder = field.value;
        std::string message;
        if (field.origin == ValueOrigin::Typed && !ctx.dialect->convert(holder, text, Row.entry.syntax, message)) {
            plat::messageBox(message, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
            return;
        }
        Row.value = holder;
        Row.origin = field.origin;
    }
    // Blocks a second click while the request is out; OnSetReply or the catch below enables the
    // button again.
    RpnButton1->setEnabled(false);
    try {
        // The layer is made at the first send and kept in the dialog for later ones.
        if (!agent_)
            agent_ = query_.NewAgent();
        if (!agent_)
            throw std::runtime_error("no SNMP layer");
        QuerySettings settings = query_.Settings();
        // Address and communities come from this dialog's own fields and override the window's
        // settings, since the write community may just have been edited here.
        settings.agent = plat::fromQ(Edit1->text());
        settings.readCommunity = plat::fromQ(ED_Read_Comm_Str->text());
        settings.writeCommunity = write;
        // The reply may come after the dialog is gone; the QPointer is null by then and the reply
        // is dropped.
        QPointer<TSet_Form> self(this);
        replyWaitMs_ = query_.ReplyWaitMs(settings);
        // Noted before the call, so that a reply or an exception coming out of Set itself finds
        // the time in place and its reset to -1 stands.
        sentAt_ = clock_->elapsed();
        agent_->Set({Row}, ItemKind::AsListed, 0, settings, [self](const QueryReply& r) {
            if (self)
                self->OnSetReply(r);
        });
    } catch (const std::exception& e) {
        sentAt_ = -1;
        RpnButton1->setEnabled(true);
        query_.ShowStatus(3, e.what());
    }
}

void TSet_Form::OnSetReply(const QueryReply& reply)
{
    // Reset before closeForm, as the OnClose handler refuses to close while busy() is true. The
    // dialog closes after an error reply too; the status line keeps the error text.
    sentAt_ = -1;
    RpnButton1->setEnabled(true);
    query_.ShowStatus(3, reply.code != 0 ? reply.text : query_.context().setOkText);
    closeForm();
}

// ---- Set Table / Add Table Entry ----

TSet_Table::TSet_Table(QWidget* owner, SetFormHost& query, int indexCount, const std::vector<QueryEntry>& table)
    : plat::Form(owner), query_(query), mode_(1), indexCount_(indexCount), buttonsEnabled_(true),
      clock_(std::make_unique<QElapsedTimer>())
{
    setCaption("Add Table Entry");
    // A new row has nothing read behind it, so each column gets an empty record with its entry and
    // a reason for having no value.
    for (const QueryEntry& e : table) {
        QueryVar v;
        v.entry = e;
        v.unknown = "not entered";
        rows_.push_back(std::move(v));
    }
    FormCreate();
}

TSet_Table::TSet_Table(QWidget* owner, SetFormHost& query, int indexCount, bool writable, const std::string& instance,
                       const std::vector<QueryEntry>& table)
    : plat::Form(owner), query_(query), mode_(0), indexCount_(indexCount), buttonsEnabled_(writable),
      clock_(std::make_unique<QElapsedTimer>())
{
    setCaption("Set Table");
    // Each column's record: the value its cell in the selected row holds, and where it came from.
    const std::vector<QueryVar> record = query_.SelectedRecord();
    // The record may be shorter than the table; the columns beyond it start with an empty record.
    // The entry comes from the table in either case, and its OID gets the instance: column
    // 1.3.6.1.2.1.2.2.1.7 with instance 3 becomes 1.3.6.1.2.1.2.2.1.7.3.
    for (std::size_t i = 0; i < table.size(); ++i) {
        QueryVar v = i < record.size() ? record[i] : QueryVar{};
        v.entry = table[i];
        v.entry.oid = table[i].oid + "." + instance;
        rows_.push_back(std::move(v));
    }
    FormCreate();
}

TSet_Table::~TSet_Table() = default;

// Null for an index out of range and also for a column that has a combo box instead. Each column
// has exactly one of the two, so callers of edit() and combo() must test the result; check() and
// label() are null only out of range.
QLineEdit* TSet_Table::edit(int i) const
{
    return i >= 0 && i < int(columns_.size()) ? columns_[std::size_t(i)].edit : nullptr;
}

QComboBox* TSet_Table::combo(int i) const
{
    return i >= 0 && i < int(columns_.size()) ? columns_[std::size_t(i)].combo : nullptr;
}

QCheckBox* TSet_Table::check(int i) const
{
    return i >= 0 && i < int(columns_.size()) ? columns_[std::size_t(i)].check : nullptr;
}

QLabel* TSet_Table::label(int i) const
{
    return i >= 0 && i < int(columns_.size()) ? columns_[std::size_t(i)].label : nullptr;
}

// Called at the end of both constructors, since it needs rows_ and mode_ filled. One pass makes
// the labels and input fields, a second the check boxes, whose left edge depends on the widest
// input and is known only after the first.
void TSet_Table::FormCreate()
{
    setObjectName("Set_Table");
    setPosition(plat::poScreenCenter);
    setBorderStyle(plat::bsSingle);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, plat::toQColor(kDialogColor));
    setPalette(pal);
    QWidget* c = client();
    QFont small = font();
    small.setPointSize(8);
    c->setFont(small);
    QFontMetrics fm(small);
    int labelWidth = 100;
    std::size_t longest = 0;
    for (const QueryVar& r : rows_)
        if (r.entry.name.size() > longest) {
            longest = r.entry.name.size();
            labelWidth = std::max(labelWidth, fm.horizontalAdvance(plat::toQ(r.entry.name)));
        }
    const std::vector<std::string> cells = mode_ == 0 ? query_.SelectedCells() : std::vector<std::string>{};
    auto cell = [&](std::size_t i) { return i < cells.size() ? cells[i] : std::string(); };
    const int controlLeft = 10 + labelWidth + 5 + 15;
    int controlWidth = 0;
    columns_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QueryEntry& e = rows_[i].entry;
        // Rows are 30 apart starting at 10, so row 2 stands at 70; the check boxes and the buttons
        // below use the same step.
        const int top = 30 * int(i) + 10;
        Column& col = columns_[i];
        // The column keeps the record as read, while CollectValues writes values and flags into
        // rows_.
        col.record = rows_[i];
        // A value not read whole fills its field with nothing: the reason is its hint.
        const bool known = mode_ == 0 && Carried(col.record);
        const QString unknownHint = mode_ == 0 && !known ? plat::toQ(UnknownText(col.record)) : QString();
        col.label = new QLabel(plat::toQ(e.name), c);
        col.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        col.label->setGeometry(10, top, labelWidth + 5, 15);
        col.label->setStyleSheet(int(i) < indexCount_ ? "color: red;" : "color: blue;");
        const QueryDialect& dialect = *query_.context().dialect;
        const QString hint = plat::toQ(dialect.hintText(e.syntax));
        if (e.options) {
            col.combo = new QComboBox(c);
            col.combo->setObjectName(QString("Combo%1").arg(i));
            int widest = 0;
            for (int k = 0; k < e.options->count(); ++k) {
                const std::string item = OptionItemText(e.options->at(k));
                col.combo->addItem(plat::toQ(item));
                widest = std::max(widest, int(item.size()));
            }
            // An estimate from the length of the longest item: 7 characters at an average width of
            // 6 give 7 * 6 * 1.5 + 10 = 73 pixels. An empty list gets 40.
            int width = e.options->count() == 0 ? 40 : int(widest * fm.averageCharWidth() * 1.5 + 10);
            // The field shows the whole reason its value is unknown, beside the drop-down arrow.
            if (!unknownHint.isEmpty())
                width = std::max(width, col.combo->fontMetrics().horizontalAdvance(unknownHint) + 30);
            col.combo->setGeometry(controlLeft, top, width, std::max(15, fm.height() + 6));
            col.combo->setToolTip(hint);
            // Qt selects the first item added to an empty combo box; without this the field would
            // seem to hold a value nobody read or chose.
            col.combo->setCurrentIndex(-1);
            if (mode_ == 0) {
                col.combo->setEnabled(!dialect.fixedField(e.access, true));
                if (known)
                    col.combo->setCurrentIndex(col.combo->findText(plat::toQ(cell(i)), Qt::MatchExactly));
                col.combo->setPlaceholderText(unknownHint);
            }
            // Read back from the control instead of taken from the cell: a cell text that is not
            // among the items leaves nothing selected, and the comparison in CollectValues must
            // then start from the empty text.
            col.shown = plat::fromQ(col.combo->currentText());
            controlWidth = std::max(controlWidth, width);
        } else {
            col.edit = new QLineEdit(c);
            col.edit->setObjectName(QString("Edit%1").arg(i));
            // The field shows the whole reason its value is unknown.
            const int width = unknownHint.isEmpty()
                                  ? 121
                                  : std::max(121, col.edit->fontMetrics().horizontalAdvance(unknownHint) + 16);
            col.edit->setGeometry(controlLeft, top, width, std::max(15, fm.height() + 6));
            col.edit->setToolTip(hint);
            if (mode_ == 0) {
                col.edit->setEnabled(!dialect.fixedField(e.access, false));
                if (known)
                    col.edit->setText(plat::toQ(cell(i)));
                col.edit->setPlaceholderText(unknownHint);
            }
            col.shown = plat::fromQ(col.edit->text());
            controlWidth = std::max(controlWidth, width);
        }
    }
    const int checkLeft = 10 + labelWidth + 5 + controlWidth + 25;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QueryEntry& e = rows_[i].entry;
        Column& col = columns_[i];
        col.check = new QCheckBox(c);
        col.check->setObjectName(QString("Check%1").arg(i));
        col.check->setGeometry(checkLeft, 30 * int(i) + 10, 15, 15);
        // With its box hidden, a column is included in a Set when its field is enabled; see
        // CollectValues.
        if (mode_ == 0 && query_.context().dialect->hiddenCheck(e.access))
            col.check->hide();
        // The index columns name the new row, so they are included in each Add: checked, and
        // locked so that they cannot be cleared.
        if (mode_ == 1 && int(i) < indexCount_) {
            col.check->setChecked(true);
            col.check->setEnabled(false);
        }
    }
    const int k = int(rows_.size());
    // The height leaves room for the button line: three rows give 130, with the buttons from 100
    // to 125.
    setClientSize(10 + labelWidth + 5 + controlWidth + 50, 30 * k + 40);
    // The first button ends where the labels end and the second starts where the fields start. The
    // label width of at least 100 keeps the first one's left edge inside the window.
    FirstButton =
        DialogButton(c, mode_ == 0 ? "Set All" : "Add All", "FirstButton", 10 + labelWidth + 5 - 90, 30 * k + 10, 90);
    SecondButton =
        DialogButton(c, mode_ == 0 ? "Set Checked" : "Add Checked", "SecondButton", controlLeft, 30 * k + 10, 90);
    FirstButton->OnClick = [this](QObject*) {
        if (mode_ == 0)
            SetAllClick();
        else
            AddAllClick();
    };
    SecondButton->OnClick = [this](QObject*) {
        if (mode_ == 0)
            SetCheckedClick();
        else
            AddCheckedClick();
    };
    // Gives both buttons their first state, so it has to follow their creation. In a table without
    // a writable column they stay disabled and the dialog just shows the row.
    SetBusy(false);
    OnClose = [this](QObject*, plat::CloseAction& action) {
        if (busy())
            action = plat::caNone;
    };
    clock_->start();
    doCreate();
}

bool TSet_Table::busy() const
{
    return sentAt_ >= 0 && clock_->elapsed() - sentAt_ < replyWaitMs_;
}

// Starts or ends the wait for a reply. The wait time is not set here: Send stores replyWaitMs_
// before it calls this with true.
void TSet_Table::SetBusy(bool on)
{
    sentAt_ = on ? clock_->elapsed() : -1;
    FirstButton->setEnabled(!on && buttonsEnabled_);
    SecondButton->setEnabled(!on && buttonsEnabled_);
}

// Looks only at checked columns whose field the user can edit; a disabled field could not be
// filled in anyway. A placeholder does not count as text, so an unknown value left alone is
// reported as empty.
bool TSet_Table::HasEmptyCheckedField() const
{
    for (const Column& col : columns_) {
        if (!col.check->isChecked())
            continue;
        if (col.edit && col.edit->isEnabled() && col.edit->text().isEmpty())
            return true;
        if (!col.edit && col.combo && col.combo->isEnabled() && col.combo->currentText().isEmpty())
            return true;
    }
    return false;
}

// Brings rows_ up to date from the fields and returns whether there is something to send: at least
// one column gives a value and no typed value was refused. It can run again after a refusal,
// because values, flags and withheld_ are worked out anew for each column.
bool TSet_Table::CollectValues()
{
    std::vector<bool> included(columns_.size(), false);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& col = columns_[i];
        QWidget* input = col.edit ? static_cast<QWidget*>(col.edit) : col.combo;
        // A visible check box alone decides, even for a disabled field; without one, an enabled
        // field is included.
        included[i] = input->isEnabled();
        if (!col.check->isHidden())
            included[i] = col.check->isChecked();
    }
    // Each included field gives the record's value while it shows what it was filled with, else
    // what was typed or chosen; a field of an unknown value left as it was gives nothing and is
    // named. Every typed value that is none of its type is named in one message.
    const QueryDialect& dialect = *query_.context().dialect;
    withheld_.clear();
    std::string refused;
    bool taken = false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& col = columns_[i];
        QueryVar& row = rows_[i];
        bool carried = false;
        if (included[i] && col.edit) {
            const std::string text = plat::fromQ(col.edit->text());
            const QueryVar field = FieldValue(col.record, col.shown, text);
            std::string holder = field.value;
            std::string message;
            if (!Carried(field)) {
                withheld_.push_back(field);
            } else if (field.origin == ValueOrigin::Typed &&
                       !dialect.convert(holder, text, row.entry.syntax, message)) {
                // The loop goes on after a refused value, so that one message can list all of
                // them, a line for each column.
                refused += (refused.empty() ? "" : "\n") + row.entry.name + ": " + message;
            } else {
                row.value = holder;
                row.origin = field.origin;
                carried = true;
            }
        } else if (included[i] && col.combo && row.entry.options) {
            const std::string text = plat::fromQ(col.combo->currentText());
            // FormCreate added the items in option order, so the position found is also the
            // option's index.
            const int j = col.combo->findText(col.combo->currentText(), Qt::MatchExactly);
            const QueryVar field = FieldValue(col.record, col.shown, text);
            // Tested before the list position, so that an untouched field sends the value as read
            // and not the label of the item shown for it.
            if (field.origin == ValueOrigin::Read) {
                row.value = field.value;
                row.origin = field.origin;
                carried = true;
            } else if (j >= 0 && !text.empty() && j < row.entry.options->count()) {
                // The label is stored, without the number the item shows: choosing "down(2)" gives
                // "down".
                row.value = row.entry.options->at(j).label;
                row.origin = ValueOrigin::Typed;
                carried = true;
            } else {
                withheld_.push_back(field);
            }
        }
        // Left out of the Set: what is not included, and what gives no value.
        std::uint32_t& access = row.entry.access;
        // The columns stay in rows_ and are marked instead of removed, so positions still match
        // columns_ and the index columns stay in front. The mark is taken off when a later try
        // gives a value, except where it is the entry's whole access value.
        if (!carried) {
            row.origin = ValueOrigin::Unknown;
            access |= CV_SNMP_INVALID;
        } else if (access != CV_SNMP_INVALID) {
            access &= ~CV_SNMP_INVALID;
        }
        taken = taken || carried;
    }
    // One refused value stops the whole Set, even if other columns are fine.
    if (!refused.empty()) {
        plat::messageBox(refused, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        return false;
    }
    // Shown here only when nothing at all can be sent. If some columns do give a value, the
    // withheld ones are named with the reply in OnSetReply.
    if (!taken && !withheld_.empty())
        plat::messageBox(NothingKnownText(withheld_), {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
    return taken;
}

// Hands over all rows, the marked ones included. The first `keyCount` rows are the index columns
// of a new row; 0 when the OIDs already carry their instance. Throws when there is no SNMP layer,
// so callers need a catch that also ends the busy state.
void TSet_Table::Send(ItemKind kind, int keyCount)
{
    if (!agent_)
        agent_ = query_.NewAgent();
    if (!agent_)
        throw std::runtime_error("no SNMP layer");
    QuerySettings settings = query_.Settings();
    replyWaitMs_ = query_.ReplyWaitMs(settings);
    QPointer<TSet_Table> self(this);
    agent_->Set(rows_, kind, keyCount, settings, [self](const QueryReply& r) {
        if (self)
            self->OnSetReply(r);
    });
    SetBusy(true);
}

// The rows' OIDs got their instance in the constructor, so they go out as listed and without key
// columns.
void TSet_Table::SendSet()
{
    if (!CollectValues())
        return;
    try {
        Send(ItemKind::AsListed, 0);
    } catch (const std::exception& e) {
        if (query_.context().sendErrorsToStatus)
            query_.ShowStatus(3, e.what());
        else
            ShowError(e.what());
        SetBusy(false);
    }
}

// Besides the values, a new row needs an index column the dialect accepts; one is enough. The OIDs
// are those of the columns, with no instance added, which is why Send gets ItemKind::Columns and
// the number of index columns.
void TSet_Table::SendAdd()
{
    if (!CollectValues())
        return;
    bool accepted = false;
    const QueryContext& ctx = query_.context();
    for (int i = 0; i < indexCount_ && i < int(columns_.size()); ++i) {
        const Column& col = columns_[std::size_t(i)];
        bool other = false;
        // A combo box counts only if its text is one of its items, so an index list with nothing
        // selected cannot name the row.
        const bool listed = !col.combo || col.combo->findText(col.combo->currentText(), Qt::MatchExactly) >= 0;
        if (ctx.dialect->indexAccepted(rows_[std::size_t(i)].entry.syntax, col.combo != nullptr, other) && listed)
            accepted = true;
        if (other)
            plat::messageBox("Other Value in Add_TableEntry", {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
    }
    if (!accepted)
        return;
    try {
        Send(ItemKind::Columns, indexCount_);
    } catch (const std::exception& e) {
        if (ctx.sendErrorsToStatus)
            query_.ShowStatus(3, e.what());
        else
            plat::messageBox("SNMP Error!", {}, plat::MsgIcon::Error, plat::MsgButtons::Ok);
        SetBusy(false);
    }
}

void TSet_Table::SetAllClick()
{
    // The boxes are checked before the question, so the user sees what would be sent. Cancel
    // clears all visible boxes, also those checked by hand before. Empty fields are not tested
    // here: CollectValues withholds those with no known value.
    for (Column& col : columns_)
        if (!col.check->isHidden())
            col.check->setChecked(true);
    if (plat::messageBox("Set all the values?", "Set All", plat::MsgIcon::Question, plat::MsgButtons::OkCancel) ==
        plat::mrOk) {
        query_.ShowStatus(3, "Setting...");
        SendSet();
    } else {
        for (Column& col : columns_)
            if (!col.check->isHidden())
                col.check->setChecked(false);
    }
}

void TSet_Table::SetCheckedClick()
{
    if (HasEmptyCheckedField()) {
        plat::messageBox(query_.context().emptyFieldsText, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        return;
    }
    query_.ShowStatus(3, "Setting...");
    SendSet();
}

void TSet_Table::AddAllClick()
{
    for (Column& col : columns_)
        if (!col.check->isHidden())
            col.check->setChecked(true);
    if (plat::messageBox("Add all the values?", "Add All", plat::MsgIcon::Question, plat::MsgButtons::OkCancel) ==
        plat::mrOk) {
        // On an empty field the boxes stay checked, so the user can fill it in, or uncheck it and
        // use the other button.
        if (HasEmptyCheckedField()) {
            plat::messageBox(query_.context().emptyFieldsText, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
            return;
        }
        query_.ShowStatus(3, "Setting...");
        SendAdd();
    } else {
        // Clears the enabled boxes only, which leaves the locked index columns checked.
        for (Column& col : columns_)
            if (col.check->isEnabled())
                col.check->setChecked(false);
    }
}

void TSet_Table::AddCheckedClick()
{
    // The index columns are checked as well, so an empty index field is caught here before
    // anything is sent.
    if (HasEmptyCheckedField()) {
        plat::messageBox(query_.context().emptyFieldsText, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        return;
    }
    query_.ShowStatus(3, "Setting...");
    SendAdd();
}

void TSet_Table::OnSetReply(const QueryReply& reply)
{
    // A success text also names the columns that were left out for want of a value, so the user
    // does not take them as set.
    query_.ShowStatus(3, reply.code != 0 ? reply.text : WithWithheld(query_.context().setTableOkText, withheld_));
    // Must come before closeForm, since the OnClose handler refuses to close while busy() is true.
    SetBusy(false);
    closeForm();
}

} // namespace snmpquery
