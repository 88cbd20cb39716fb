/*
 * Shows a dialog for adding a row to an SNMP table and sends the row as one SET request. The
 * constructor reads the table's columns from the database into model_, builds the descriptor table
 * from them, registers it with a first session and lays out one input field per column. Pressing
 * Add joins the index fields into an instance suffix, writes OIDs and values into the descriptors
 * and sends them through a new session, whose reply ends in a message box. The descriptors hold
 * bare pointers into model_, labels_ and fullOids_, so those must not be resized or replaced once
 * the table is built.
 */
#include "AddTableForm.h"

#include <mib/browser/core/BrowserSession.h>
#include <mib/browser/query/BrowserValues.h>
#include <mib/snmptools/snmpreq/FixedTimeout.h>
#include <plat/Color.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Fonts.h>
#include <plat/Pictures.h>
#include <plat/QtText.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace maskell {

namespace {

SendErrorSink& Sink()
{
    // Created on first use, so it is ready whatever the order in which other static objects are
    // set up. It stays empty until SetSendErrorSink() is called.
    static SendErrorSink sink;
    return sink;
}

constexpr int kFieldHeight = 15;
constexpr int kEditWidth = 121;
constexpr int kLineStep = 25;
constexpr int kAddTimeoutSeconds = 10;
constexpr plat::TColor kDialogColour = 12568251;

void ShowBox(const std::string& text)
{
    plat::messageBox(text, {}, plat::MsgIcon::None, plat::MsgButtons::Ok);
}

} // namespace

void SetSendErrorSink(SendErrorSink sink)
{
    Sink() = std::move(sink);
}

void ShowSnmpSendError(int32_t code)
{
    const std::string text = SnmpSendErrorText(code);
    // A sink that returns true has dealt with the text. With no sink, or one that returns false,
    // the box is shown.
    if (!Sink() || !Sink()(text))
        ShowBox(text);
}

QWidget* TAddTable::InputField::widget() const
{
    // AddField() sets exactly one of the two pointers, so the other one is null.
    return edit ? static_cast<QWidget*>(edit) : static_cast<QWidget*>(combo);
}

TAddTable::TAddTable(QWidget* owner, const std::string& tableName, const std::string& module, plat::db::Database db,
                     std::function<AgentFields()> agent)
    : plat::Form(owner), TableName(tableName), db_(std::move(db)), agent_(std::move(agent))
{
    setObjectName("TAddTable");
    setCaption("Add Table Entry");
    setBorderStyle(plat::bsSingle);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                    Qt::WindowMinimizeButtonHint) &
                   ~Qt::WindowMaximizeButtonHint);
    move(300, 186);
    client()->setAutoFillBackground(true);
    QPalette pal = client()->palette();
    pal.setColor(QPalette::Window, plat::toQColor(kDialogColour));
    client()->setPalette(pal);
    client()->setFont(plat::formFont());

    // A failed read does not stop the dialog from opening. The error joins the messages shown
    // below, and the cleared flags leave the Add button disabled.
    try {
        model_ = ReadAddTableRows(db_, module, tableName);
    } catch (const std::exception& e) {
        model_.complete = false;
        model_.rowMode = false;
        model_.messages.push_back(e.what());
    }
    for (const std::string& m : model_.messages)
        ShowBox(m);
    BuildRowTable();
    if (model_.complete) {
        // This session gives the descriptors their value texts and sends nothing itself. It must
        // stay first in the list and live as long as the dialog.
        sessions_.push_back(NewSession());
        sessions_.back()->RegisterTable(rowTable_.data());
    } else {
        // FormCreate() enables the Add button from this flag. Without a registered table there are
        // no value texts to fill in, so adding is ruled out.
        model_.rowMode = false;
    }
    OnClose = [this](QObject*, plat::CloseAction& action) {
        // The answers still due are handled before the dialog goes.
        for (auto& s : sessions_) {
            // Each session gets its own copy, so a change made by one reaches neither the next
            // session nor the form's own action.
            int a = action;
            s->FormClose(a);
        }
    };
    FormCreate();
    doCreate();
}

// The order in which a vector destroys its elements is not specified, hence the loop from the
// back. It also runs before the members are destroyed, so the sessions go while the descriptors
// they use still exist.
TAddTable::~TAddTable()
{
    // The first session owns the rows' value texts: it goes last.
    while (!sessions_.empty())
        sessions_.pop_back();
}

// Asks for the agent's fields on each call, so every Add uses the address and communities current
// at that moment. Without a provider the default fields are used.
std::unique_ptr<devlib::CvSnmpControl> TAddTable::NewSession()
{
    std::unique_ptr<devlib::CvSnmpControl> s = NewBrowserSession();
    const AgentFields a = agent_ ? agent_() : AgentFields{};
    s->SetAgent(a.address, a.readCommunity, a.writeCommunity);
    return s;
}

void TAddTable::BuildRowTable()
{
    for (const ValueList& list : model_.valueLists) {
        std::vector<devlib::OidLabel> table;
        for (const NamedValue& v : list)
            table.push_back({v.value, v.label.c_str(), nullptr});
        // The empty label ends the list, as the descriptor receives only a pointer and no length.
        table.push_back({});
        labels_.push_back(std::move(table));
    }
    // Reserving is required, not just faster: if the vector grew in the loop, short strings would
    // move and the oid pointers already stored in earlier descriptors would dangle.
    fullOids_.reserve(model_.rows.size());
    // One descriptor more than there are rows. The last stays empty and marks the end of the
    // table.
    rowTable_.resize(model_.rows.size() + 1);
    for (size_t i = 0; i < model_.rows.size(); ++i) {
        const AddTableRow& r = model_.rows[i];
        fullOids_.push_back(r.oid);
        devlib::OidDescriptor& d = rowTable_[i];
        d.oid = fullOids_[i].c_str();
        d.name = r.name.c_str();
        d.type = r.type;
        d.access = r.access;
        // A negative valueList means the row has no named values. The label tables are all built
        // before this loop, so the address taken here stays good.
        d.labels = r.valueList >= 0 ? labels_[size_t(r.valueList)].data() : nullptr;
        d.selected = 1;
    }
}

void TAddTable::AddField(const std::string& caption, bool index, int top, int tag, const std::string& hint,
                         bool enabled, const ValueList* list)
{
    const double average = QFontMetrics(client()->font()).averageCharWidth();
    auto* label = new QLabel(plat::toQ(caption), client());
    QFont lf = client()->font();
    lf.setPointSize(10);
    label->setFont(lf);
    label->setStyleSheet(index ? "color: red" : "color: blue");
    // Ten characters at an average width of 7 give 10 * 7 * 1.5 + 10 = 115 pixels, and an edit
    // field then starts at 10 + 115 + 15 = 140.
    const int width = static_cast<int>(double(caption.size()) * average * 1.5 + 10);
    label->setGeometry(10, top, width, kFieldHeight);

    InputField field;
    field.label = label;
    field.tag = tag;
    QWidget* w = nullptr;
    // The pointer decides, not the contents: an empty list still makes a choice box, with a fixed
    // width of 40. Otherwise the longest item sets the width, 12 bytes giving 106 pixels.
    if (list) {
        auto* combo = new QComboBox(client());
        size_t longest = 0;
        for (const NamedValue& v : *list) {
            const std::string item = NamedValueItem(v);
            combo->addItem(plat::toQ(item));
            longest = std::max(longest, item.size());
        }
        plat::setEditableAsTyped(combo);
        combo->setGeometry(10 + width, top, list->empty() ? 40 : int(8 * longest + 10), kFieldHeight);
        field.combo = combo;
        w = combo;
    } else {
        auto* edit = new QLineEdit(client());
        edit->setGeometry(10 + width + 15, top, kEditWidth, kFieldHeight);
        field.edit = edit;
        w = edit;
    }
    w->setProperty("Tag", tag);
    w->setToolTip(plat::toQ(hint));
    w->setEnabled(enabled);
    if (!enabled) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, plat::toQColor(plat::clBtnFace));
        w->setPalette(pal);
    }
    fields_.push_back(field);
}

void TAddTable::FormCreate()
{
    int lines = 0;
    if (model_.integerPlaceholder()) {
        AddField("Index (INTEGER)", true, 10, kIntegerIndexTag, "Syntax:Integer", true, nullptr);
        ++lines;
    } else {
        for (const std::string& name : model_.indexNames)
            if (!model_.isRowName(name)) {
                // Only index names that are not rows of the table get a line here. The others are
                // entered in their own row below. All these edits share one tag and are told apart
                // by their order.
                AddField(name, true, 10 + kLineStep * lines, kIndexNameTag, {}, true, nullptr);
                ++lines;
            }
    }
    const int rows = static_cast<int>(model_.rows.size());
    for (int r = 0; r < rows; ++r) {
        const AddTableRow& row = model_.rows[size_t(r)];
        const std::string hint = SyntaxHint(row.type);
        if (hint.empty())
            ShowBox("UnKonwn DataType in Add_TableEntry");
        // The leading index rows stay open even when their access is read-only, because their text
        // forms the instance. Other rows are open only if they can be written.
        const bool enabled = r < model_.indexNameCount ||
                             (row.access != devlib::CV_ACCESS_INDEX && row.access != devlib::CV_ACCESS_READ);
        const ValueList* list = row.valueList >= 0 ? &model_.valueLists[size_t(row.valueList)] : nullptr;
        // The tag is the row number, which Add_TableEntry() uses to index the rows. The two
        // special index tags must therefore never equal a row number. With one index line, row 2
        // lands at 10 + 25 * 3 = 85.
        AddField(row.name, false, 10 + kLineStep * (r + lines), r, hint, enabled, list);
    }
    // More than one index line would push the last rows under the button: it moves down with them.
    const int below = rows + std::max(0, lines - 1);
    // The form is 514 pixels wide with its frame (506 inside); the button sits in its middle.
    const int formWidth = 514;
    const int clientWidth = 506;
    AddButton = new QPushButton(plat::listPicture("MaskellTools", 0, "Add", 16), "Add", client());
    AddButton->setObjectName("AddButton");
    QFont bf = AddButton->font();
    bf.setPointSize(12);
    AddButton->setFont(bf);
    // With five rows and one index line the last field starts at 135 and the button at 160. With
    // three index lines both move down by 50, to 185 and 210.
    AddButton->setGeometry(formWidth / 2 - 75 / 2, 35 + kLineStep * below, 75, 25);
    AddButton->setEnabled(model_.rowMode);
    connect(AddButton, &QPushButton::clicked, this, [this] { Add_TableEntry(); });
    setClientSize(clientWidth, 40 + kLineStep * (below + 1));
}

// Returns the first match, or null. It suits row numbers and the integer index tag. Fields with
// kIndexNameTag share their tag and have to be looped over.
const TAddTable::InputField* TAddTable::FieldOfTag(int tag) const
{
    for (const InputField& f : fields_)
        if (f.tag == tag)
            return &f;
    return nullptr;
}

// Works in two stages: first it reads and checks all fields into local variables, then it changes
// the descriptors and sends. A return in the first stage leaves the table as it was.
void TAddTable::Add_TableEntry()
{
    const std::string unexpected = "Unexpected Error in Add_TableEntry";
    auto textOf = [](const InputField& f) { return plat::fromQ(f.edit ? f.edit->text() : f.combo->currentText()); };
    // An enabled index field left empty would put the row at a wrong instance.
    auto emptyIndex = [&](const InputField& f) { return f.widget()->isEnabled() && textOf(f).empty(); };

    std::string suffix;
    int indexEdits = 0;
    for (const InputField& f : fields_)
        if (f.tag == kIndexNameTag) {
            if (emptyIndex(f))
                return ShowBox(unexpected);
            suffix += "." + textOf(f);
            ++indexEdits;
        }
    if (model_.integerPlaceholder()) {
        const InputField* f = FieldOfTag(kIntegerIndexTag);
        if (!f || emptyIndex(*f))
            return ShowBox(unexpected);
        suffix += "." + textOf(*f);
    } else {
        // The index parts not covered by edits come from the first rows. With two index names and
        // one edit, only row 0 is read here, and its part follows the edit's.
        for (int r = 0; r < model_.indexNameCount - indexEdits; ++r) {
            const InputField* f = FieldOfTag(r);
            if (!f || emptyIndex(*f))
                return ShowBox(unexpected);
            const AddTableRow& row = model_.rows[size_t(r)];
            // A choice box is made only for a row with a value list.
            const ValueList* list = f->combo ? &model_.valueLists[size_t(row.valueList)] : nullptr;
            const FieldValue part = IndexPart(row, list, textOf(*f));
            if (!part.message.empty())
                ShowBox(part.message);
            // A message and a stop are separate: a part can show a message and still be used.
            if (part.stop)
                return;
            suffix += "." + part.text;
        }
    }

    // Values of the rows: every field but the index edits.
    std::vector<std::string> values(model_.rows.size());
    std::vector<uint8_t> selected(model_.rows.size(), 0);
    for (const InputField& f : fields_) {
        if (f.tag == kIntegerIndexTag || f.tag == kIndexNameTag)
            continue;
        const auto r = size_t(f.tag);
        // A disabled field leaves its row out of the request, though an edit's text is still
        // copied.
        selected[r] = f.widget()->isEnabled();
        if (f.edit) {
            values[r] = textOf(f);
        } else if (selected[r]) {
            const FieldValue v = ChoiceValue(model_.valueLists[size_t(model_.rows[r].valueList)], textOf(f));
            if (v.stop)
                return ShowBox(v.message);
            values[r] = v.text;
        }
    }

    suffix_ = suffix;
    for (size_t r = 0; r < model_.rows.size() && !model_.rows[r].name.empty(); ++r) {
        // Built from the model's OID and not from the previous full one, so a second Add does not
        // append a second suffix. The assignment may move the text, so the descriptor's pointer is
        // set again.
        fullOids_[r] = model_.rows[r].oid + suffix;
        rowTable_[r].oid = fullOids_[r].c_str();
    }
    for (size_t r = 0; r < model_.rows.size(); ++r) {
        rowTable_[r].selected = selected[r];
        if (rowTable_[r].value)
            *rowTable_[r].value = values[r];
    }
    // Each Add sends through its own session. Earlier ones are kept, so a reply still due has a
    // session to arrive in.
    sessions_.push_back(NewSession());
    devlib::CvSnmpControl& s = *sessions_.back();
    s.SetTimeout(uint32_t(cvsnmp::FixedTimeoutSeconds(kAddTimeoutSeconds)) * 1000);
    // The instance arguments stay empty because the OIDs already end in the suffix. The callback
    // uses this dialog, which is why closing and destruction deal with the sessions first.
    const int32_t rc = s.SendRequest(
        rowTable_.data(), {}, {}, {}, devlib::SNMP_PDU_SET,
        [this](const devlib::CvSnmpError& result, devlib::OidDescriptor*) { AddTableEntryReply(result); }, -1);
    // A negative result means that the request was not sent, so the error is shown now. Otherwise
    // the outcome comes through AddTableEntryReply().
    if (rc < 0)
        ShowSnmpSendError(rc);
}

void TAddTable::AddTableEntryReply(const devlib::CvSnmpError& result)
{
    // The model's rows are passed along so that the text can refer to the row the result points
    // at.
    ShowBox(AddTableReplyText(result.status, result.row, model_.rows));
}

} // namespace maskell
