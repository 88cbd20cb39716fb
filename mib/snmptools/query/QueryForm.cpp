#include "QueryForm.h"

#include "QueryRecord.h"
#include "ReportPrint.h"
#include "SetForms.h"

#include <mib/progress/RpnButton.h>
#include <mib/snmptools/snmpreq/FixedTimeout.h>
#include <mib/snmptools/snmpreq/SettingsWatch.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/Menus.h>
#include <plat/MessageWindow.h>
#include <plat/Printer.h>
#include <plat/QtText.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

namespace snmpquery {

namespace {

constexpr const char* kAgentKey = "Agent_IP";
constexpr const char* kReadKey = "Read Community String";
constexpr const char* kWriteKey = "Write Community String";
constexpr int kWaitMarginMs = 1000;
constexpr int kPaintIntervalMs = 250;
// A paint takes in the rows waiting once they are at least 1 / kIntakeShare of the rows listed, or
// when the last intake is kLongestIntakeMs old.
constexpr std::size_t kIntakeShare = 4;
constexpr std::uint64_t kLongestIntakeMs = 2000;
// Measured texts kept for the column widths of later queries (a polled table lists the same ones).
constexpr std::size_t kMeasuredTextsKept = 4096;
// A column widens to show its longest text whole, up to this width (px): a longer text (a long
// octet string) is shown cut.
constexpr int kWidestColumn = 4096;

QLineEdit* AddEdit(QToolBar* bar, const char* label, const char* name, int width)
{
    bar->addWidget(new QLabel(label, bar));
    auto* e = new QLineEdit(bar);
    e->setObjectName(name);
    e->setFixedWidth(width);
    bar->addWidget(e);
    return e;
}

mibprogress::TRpnButton* AddButton(QHBoxLayout* row, QWidget* parent, const char* caption, const char* name)
{
    auto* b = new mibprogress::TRpnButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->setFixedSize(89, 25);
    row->addWidget(b);
    return b;
}

// A number typed into an edit, as the class library converts it.
int EditNumber(const QLineEdit* edit)
{
    const std::string text = plat::fromQ(edit->text());
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size())
        throw std::runtime_error("'" + text + "' is not a valid integer value");
    return n;
}

} // namespace

Tbrowser_form::Tbrowser_form(QWidget* owner, int viewFlag, QueryContext context)
    : plat::Form(owner), ctx_(std::move(context)), viewFlag_(viewFlag)
{
    setObjectName("browser_form");
    setCaption(ctx_.caption);
    setPosition(plat::poScreenCenter);
    resize(779, 477);
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildControls();
    try {
        agent_ = ctx_.newAgent ? ctx_.newAgent() : nullptr;
        if (!agent_)
            throw std::runtime_error("no SNMP layer");
    } catch (const std::exception&) {
        ShowStatus(3, "Initial SNMP error!");
        QTimer::singleShot(0, this, [this] { closeForm(); });
        return;
    }
    OnClose = [this](QObject*, plat::CloseAction& action) { CloseWindow(action); };
    FormCreate();
    cvsnmp::WatchSettings(this, [this] { TakeSettings(); });
}

void Tbrowser_form::TakeSettings()
{
    auto load = [this](QLineEdit* e, const char* key) {
        e->setText(plat::toQ(ctx_.loadText ? ctx_.loadText(key) : std::string()));
    };
    load(Agent_IP, kAgentKey);
    load(Read_Comm_Str, kReadKey);
    load(Write_Comm_Str, kWriteKey);
    if (!agent_)
        return;
    const int version = agent_->version();
    ShowStatus(1, version == 0   ? "Access Mode : SNMP V1"
                  : version == 1 ? "Access Mode : SNMP V2c"
                                 : "Access Mode : SNMP V3");
    ShowStatus(2, "Port : " + std::to_string(agent_->port()));
}

Tbrowser_form::~Tbrowser_form() = default;

void Tbrowser_form::BuildControls()
{
    auto* top = new QToolBar(this);
    top->setObjectName("ToolBar1");
    top->setMovable(false);
    ButtonSave = top->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save");
    ButtonPrint = top->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), "Print");
    auto* nodeLabel = new QLabel("   Node :  ", top);
    top->addWidget(nodeLabel)->setVisible(false);
    Node_name = new QLineEdit(top);
    Node_name->setObjectName("Node_name");
    Node_name->setReadOnly(true);
    top->addWidget(Node_name)->setVisible(false);
    addToolBar(top);
    addToolBarBreak();
    auto* second = new QToolBar(this);
    second->setObjectName("ToolBar2");
    second->setMovable(false);
    Agent_IP = AddEdit(second, "   Agent IP :  ", "Agent_IP", 110);
    Agent_IP->setEnabled(false);
    Time_Out = AddEdit(second, "   Time out :  ", "Time_Out", 40);
    // The browser's window opens with one second; the compiler's takes its stored time-out.
    Time_Out->setText(QString::number(cvsnmp::FixedTimeoutSeconds(1)));
    UpDown2 = new plat::UpDown(second, Time_Out, 1, 3600, 1);
    UpDown2->setObjectName("UpDown2");
    QAction* upDown2 = second->addWidget(UpDown2);
    second->addWidget(new QLabel("  Sec.      ", second));
    CheckBox1 = new QCheckBox("Poll every ", second);
    CheckBox1->setObjectName("CheckBox1");
    second->addWidget(CheckBox1);
    Edit1 = new QLineEdit("30", second);
    Edit1->setObjectName("Edit1");
    Edit1->setFixedWidth(40);
    second->addWidget(Edit1);
    UpDown1 = new plat::UpDown(second, Edit1, 1, 3600, 30);
    UpDown1->setObjectName("UpDown1");
    QAction* upDown1 = second->addWidget(UpDown1);
    second->addWidget(new QLabel("  Sec.", second));
    if (!ctx_.upDowns) {
        Time_Out->setMaxLength(3);
        Edit1->setMaxLength(4);
        for (QAction* a : {upDown1, upDown2})
            a->setVisible(false);
        UpDown1->setEnabled(false);
        UpDown2->setEnabled(false);
    }
    UpDown1->OnChanging = [this](QObject*, int value, bool&) { UpDown1Changing(value); };
    // The communities travel with the window but are not shown.
    Read_Comm_Str = new QLineEdit(this);
    Read_Comm_Str->setObjectName("Read_Comm_Str");
    Read_Comm_Str->hide();
    Write_Comm_Str = new QLineEdit(this);
    Write_Comm_Str->setObjectName("Write_Comm_Str");
    Write_Comm_Str->hide();
    addToolBar(second);

    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    ListView1 = plat::newReportList(client(), "ListView1");
    if (!ctx_.gridLines) {
        ListView1->setGridLines(false);
        QPalette pal = ListView1->view()->palette();
        pal.setColor(QPalette::Base, plat::toQColor(ctx_.listColor));
        ListView1->view()->setPalette(pal);
    }
    layout->addWidget(ListView1, 1);
    auto* bottom = new QWidget(client());
    bottom->setObjectName("ToolBar3");
    auto* row = new QHBoxLayout(bottom);
    row->addStretch(1);
    RpnButton_Query = AddButton(row, bottom, "Query", "RpnButton_Query");
    RpnButton_Set = AddButton(row, bottom, "Set", "RpnButton_Set");
    RpnButton_Add = AddButton(row, bottom, "Add Entry", "RpnButton_Add");
    RpnButton_Add->hide();
    RpnButton_Stop = AddButton(row, bottom, "Stop", "RpnButton_Stop");
    RB_Close = AddButton(row, bottom, "Close", "RB_Close");
    row->addStretch(1);
    layout->addWidget(bottom);
    StatusBar = new plat::StatusBar(this);
    StatusBar->setObjectName("StatusBar");
    setStatusBar(StatusBar);
    if (ctx_.singleStatus) {
        StatusBar->addPanel(-1);
        StatusBar->setSimplePanel(true);
    } else {
        for (int w : {100, 200, 100, -1})
            StatusBar->addPanel(w);
        StatusBar->panel(2)->setAlignment(Qt::AlignCenter);
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(60000);
    // While a query runs the list takes in its rows and is drawn a few times a second, not once
    // per reply: a walk goes on as soon as a row is received. Rows landing below the visible page
    // draw only the scroll bar. Info and Table View list their rows the same way.
    paintTimer_ = new QTimer(this);
    paintTimer_->setInterval(kPaintIntervalMs);
    connect(paintTimer_, &QTimer::timeout, this, [this] {
        // The list lays out every row it holds again whenever rows are added, so a long table is
        // taken in less often as it grows: once the rows waiting are a share of those listed, or
        // after a few seconds. Over a walk the layouts then cost a few times the rows, not the
        // rows times the ticks.
        const bool noNewRow = pendingRows_.empty();
        const std::size_t listed = std::size_t(ListView1->items().count());
        if (!noNewRow &&
            (pendingRows_.size() * kIntakeShare >= listed || plat::tickCount64() - lastIntake_ >= kLongestIntakeMs))
            ShowRows();
        // The page is drawn whenever it changed: the header and the first rows, the user's scroll.
        ListView1->paintHeld();
        // A tick with no new row stops the timer: a query waiting for a silent agent does not
        // wake the program. The next row, or a change of the page, starts it again.
        if (noNewRow)
            paintTimer_->stop();
    });
    ListView1->OnHeldPageChange = [this](QObject*) {
        if (paintRows_ && !paintTimer_->isActive())
            paintTimer_->start();
    };
    PopupMenu1 = new QMenu(this);
    const plat::MenuEntry popupRows[] = {
        {0, nullptr, "Set",
         [this] {
             if (viewFlag_ == 1)
                 SetTableClick();
             else
                 Set1Click();
         }},
        {0, nullptr, "Add New Entry", [this] { AddNewEntryClick(); }, plat::menu::kDisabled},
    };
    const std::vector<QAction*> popupItems = plat::buildMenu(PopupMenu1, popupRows);
    Set1 = popupItems[0];
    AddNewEntry = popupItems[1];
    ImageList1 = new plat::ImageList(16, 16, this);
    ImageList1->add(QPixmap(16, 16));
    ImageList1->add(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));

    RpnButton_Query->OnClick = [this](QObject*) { QueryClick(); };
    RpnButton_Set->OnClick = [this](QObject*) { SetAction(); };
    RpnButton_Add->OnClick = [this](QObject*) { AddNewEntryClick(); };
    RpnButton_Stop->OnClick = [this](QObject*) { StopClick(); };
    RB_Close->OnClick = [this](QObject*) { closeForm(); };
    connect(Timer1, &QTimer::timeout, this, [this] {
        // A tick while the query before is still out is skipped: queries never overlap.
        if (state_ != Busy)
            SendQuery();
    });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { PollClick(); });
    connect(ButtonSave, &QAction::triggered, this, [this] { ButtonSaveClick(); });
    connect(ButtonPrint, &QAction::triggered, this, [this] { ButtonPrintClick(); });
    ListView1->OnDblClick = [this](QObject*) { SetAction(); };
    ListView1->OnSelectItem = [this](QObject*, plat::ListItem*, bool selected) {
        if (selected)
            SelectionChanged();
    };
    ListView1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!ListView1->selected())
            return;
        if (viewFlag_ == 1) {
            Set1->setText("Set Table");
            AddNewEntry->setEnabled(true);
        }
        PopupMenu1->popup(ListView1->view()->viewport()->mapToGlobal(pos));
    });
}

void Tbrowser_form::FormCreate()
{
    TakeSettings();
    if (ctx_.timeoutText) {
        const std::string timeout = ctx_.timeoutText();
        Time_Out->setText(timeout.empty() ? QString::number(cvsnmp::FixedTimeoutSeconds(2)) : plat::toQ(timeout));
    }

    std::string module, node;
    if (!ctx_.selection || !ctx_.selection(module, node))
        return;
    Node_name->setText(plat::toQ(node));
    setCaption(caption() + "    Node : " + node);
    try {
        BuildReport report = BuildQueryTable(ctx_.db, module, node, table_, *ctx_.dialect);
        for (const std::string& m : report.messages)
            plat::messageBox(m, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        if (!report.ok)
            ShowStatus(3, report.status);
    } catch (const std::exception&) {
        ShowStatus(3, "Initial oid Table error!");
        QTimer::singleShot(0, this, [this] { closeForm(); });
        return;
    }
    BuildColumns();
    // A failed build still queries what it filled before the failure.
    ShowStatus(3, "Send snmp packet : wait respond...");
    SendQuery();
}

void Tbrowser_form::BuildColumns()
{
    QFontMetrics fm(ListView1->font());
    auto add = [&](const std::string& caption) {
        ListView1->addColumn(caption, fm.horizontalAdvance(plat::toQ(caption)) + 24);
    };
    if (viewFlag_ == 1) {
        RpnButton_Set->SetCaption("Set Table");
        RpnButton_Add->show();
        ListView1->setSmallImages(ImageList1);
        for (const QueryEntry& e : table_.entries)
            add(e.name);
        for (int c = 0; c < table_.indexCount && c < ListView1->columnCount(); ++c)
            ListView1->setColumnImage(c, 1);
    } else {
        for (const char* c : {"Name", "OID", "Syntax", "Access", "Value"})
            add(c);
    }
    // Index columns carry an image beside their caption: each caption stays whole.
    for (int c = 0; c < ListView1->columnCount(); ++c)
        ListView1->fitCaption(c);
}

void Tbrowser_form::ShowStatus(int panel, const std::string& text)
{
    if (panel == 3 && OnStatus)
        OnStatus(text);
    if (ctx_.singleStatus) {
        // A walk shows the same text on every row: the bar is set only when it changes.
        if (panel == 3 && text != statusText_) {
            statusText_ = text;
            StatusBar->setSimpleText(text);
        }
        return;
    }
    if (plat::StatusPanel* p = StatusBar->panel(panel))
        p->setText(text);
    // Rows received but held for the next paint are counted with the rows listed.
    const std::size_t rows = std::size_t(ListView1->items().count()) + pendingRows_.size();
    StatusBar->panel(0)->setText("Count : " + std::to_string(rows));
}

std::string Tbrowser_form::status(int panel) const
{
    if (ctx_.singleStatus)
        return panel == 3 ? statusText_ : std::string();
    plat::StatusPanel* p = StatusBar->panel(panel);
    return p ? p->text() : std::string();
}

void Tbrowser_form::ShowRows()
{
    lastIntake_ = plat::tickCount64();
    if (pendingRows_.empty())
        return;
    ListView1->items().addItems(std::move(pendingRows_));
    pendingRows_.clear();
}

void Tbrowser_form::EnableCommands(bool on)
{
    if (on)
        ShowRows();
    ListView1->setPaintsHeld(!on);
    paintRows_ = !on;
    if (on) {
        paintTimer_->stop();
        FitColumns();
    } else {
        paintTimer_->start();
    }
    RpnButton_Query->setEnabled(on);
    RpnButton_Set->setEnabled(on);
    RpnButton_Add->setEnabled(on);
}

void Tbrowser_form::FitColumns()
{
    // Columns start at their caption's width and widen to what they list, as wide as the list's
    // own cells need in the font and style they are drawn in (an item view may have a font of its
    // own, which the list's widget does not show).
    const QFontMetrics fm = ListView1->reportView()->fontMetrics();
    const int padding = ListView1->widthForText(std::string());
    // Measuring a text is costly: a plain ASCII text too short to widen the column even were each
    // of its characters the widest of them is passed over (it cannot change the width).
    int widest = 0;
    for (char ch = ' '; ch < 127; ++ch)
        widest = std::max(widest, fm.horizontalAdvance(QChar(ch)));
    auto cannotWiden = [widest, padding](const std::string& text, int width) {
        if (text.size() > 64 || (int(text.size()) * widest + padding) > width)
            return false;
        return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= ' ' && ch < 127; });
    };
    const std::string font = plat::fromQ(ListView1->reportView()->font().toString());
    if (font != textWidthsFont_ || textWidths_.size() > kMeasuredTextsKept) {
        textWidths_.clear();
        textWidthsFont_ = font;
    }
    auto measure = [&](const std::string& text) {
        auto [it, added] = textWidths_.try_emplace(text, 0);
        if (added)
            it->second = ListView1->widthForText(text);
        return it->second;
    };
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        int width = ListView1->columnWidth(c);
        for (int i = 0; i < ListView1->items().count() && i < 500; ++i) {
            plat::ListItem* item = ListView1->items().item(i);
            const std::vector<std::string>& cells = item->subItems();
            const std::string text = c == 0                              ? item->caption()
                                     : std::size_t(c - 1) < cells.size() ? cells[std::size_t(c - 1)]
                                                                         : std::string();
            if (width >= kWidestColumn || cannotWiden(text, width))
                continue;
            width = std::max(width, std::min(measure(text), kWidestColumn));
        }
        ListView1->setColumnWidth(c, width);
    }
}

QuerySettings Tbrowser_form::Settings() const
{
    QuerySettings s;
    s.agent = plat::fromQ(Agent_IP->text());
    s.readCommunity = plat::fromQ(Read_Comm_Str->text());
    s.writeCommunity = plat::fromQ(Write_Comm_Str->text());
    s.timeout = EditNumber(Time_Out) * 100;
    const std::string retries = ctx_.retriesText ? ctx_.retriesText() : std::string();
    if (!retries.empty() && retries.size() <= 3 && retries.find_first_not_of("0123456789") == std::string::npos)
        s.retries = std::stoi(retries);
    return s;
}

std::unique_ptr<SnmpQueryAgent> Tbrowser_form::NewAgent() const
{
    return ctx_.newAgent ? ctx_.newAgent() : nullptr;
}

int Tbrowser_form::ReplyWaitMs(const QuerySettings& sent) const
{
    const int attempts = sent.retries >= 0 ? sent.retries + 1 : agent_ ? agent_->attempts() : 1;
    return std::max(sent.timeout / 100, 0) * 1000 * attempts + kWaitMarginMs;
}

std::vector<QueryVar> Tbrowser_form::Variables() const
{
    std::vector<QueryVar> vars;
    for (const QueryEntry& e : table_.entries) {
        QueryVar v;
        v.entry = e;
        vars.push_back(std::move(v));
    }
    return vars;
}

void Tbrowser_form::SendQuery()
{
    pendingRows_.clear();
    ListView1->items().clear();
    records_.clear();
    recordEntries_.clear();
    unknownAnswers_.clear();
    EnableCommands(false);
    stopRequested_ = false;
    try {
        const QuerySettings settings = Settings();
        replyWaitMs_ = ReplyWaitMs(settings);
        const ItemKind kind = table_.listKind == 1 ? ItemKind::Columns
                              : viewFlag_ == 1     ? ItemKind::AsListed
                                                   : ItemKind::Scalars;
        state_ = Busy;
        ++queriesSent_;
        QPointer<Tbrowser_form> self(this);
        agent_->Get(Variables(), kind, table_.indexCount, settings, [self](QueryReply r) {
            if (self)
                self->OnQueryReply(std::move(r));
        });
    } catch (const std::exception& e) {
        ShowStatus(3, e.what());
        state_ = Done;
        EnableCommands(true);
    }
}

void Tbrowser_form::OnQueryReply(QueryReply reply)
{
    if (reply.code != 0) {
        ShowStatus(3, reply.text);
        EnableCommands(true);
        state_ = Failed;
        return;
    }
    ShowStatus(3, viewFlag_ == 1 ? ctx_.tableListingText : "Listing data...");
    if (table_.listKind == 1 && reply.finished) {
        ShowStatus(3, WithUnknownValues("Query OK", unknownAnswers_));
        EnableCommands(true);
        state_ = Done;
        return;
    }
    // A Table View row: the list takes it in with the rows before it (ShowRows), also when its
    // cells could not all be made.
    const bool tableRow = viewFlag_ == 1;
    plat::NewListItem row;
    std::vector<QueryVar> record;
    bool rowListed = !tableRow;
    try {
        bool firstCell = true;
        // The reply's values move into the row's record.
        auto put = [&](QueryVar& v) {
            NoteUnknown(v);
            if (!tableRow) {
                ShowValue(v);
                return;
            }
            std::string text = CellText(v, true);
            record.push_back(std::move(v));
            if (firstCell) {
                row.caption = std::move(text);
                firstCell = false;
            } else {
                row.subItems.push_back(std::move(text));
            }
        };
        if (table_.indexColumn < 0) {
            // A row ends with its instance, that of its first cell.
            std::string instance = tableRow && !reply.vars.empty() ? reply.vars.front().instance : std::string();
            if (tableRow) {
                record.reserve(reply.vars.size());
                row.subItems.reserve(reply.vars.size());
            }
            for (QueryVar& v : reply.vars)
                put(v);
            if (tableRow && !reply.vars.empty())
                row.subItems.push_back(std::move(instance));
        } else if (table_.indexColumn < int(reply.vars.size())) {
            put(reply.vars[std::size_t(table_.indexColumn)]);
        }
        if (!rowListed) {
            pendingRows_.push_back(std::move(row));
            KeepRecord(record);
            rowListed = true;
            if (paintRows_ && !paintTimer_->isActive())
                paintTimer_->start();
        }
        if (stopRequested_) {
            ShowStatus(3, WithUnknownValues(ctx_.interruptedText, unknownAnswers_));
            state_ = Interrupted;
            EnableCommands(true);
        } else if (table_.listKind == 1) {
            state_ = Busy;
            QPointer<Tbrowser_form> self(this);
            try {
                agent_->Next([self](QueryReply r) {
                    if (self)
                        self->OnQueryReply(std::move(r));
                });
            } catch (const std::exception& e) {
                // The next step could not be sent: its text, and the rows so far stay.
                ShowStatus(3, e.what());
                state_ = Failed;
                EnableCommands(true);
            }
            return;
        } else {
            ShowStatus(3, WithUnknownValues(ctx_.getOkText, unknownAnswers_));
            EnableCommands(true);
            state_ = Done;
        }
        ListView1->setVisible(true);
    } catch (const std::exception&) {
        if (!rowListed) {
            pendingRows_.push_back(std::move(row));
            KeepRecord(record);
        }
        ShowStatus(3, "Show data error!");
        state_ = Failed;
        EnableCommands(true);
    }
}

std::string Tbrowser_form::CellText(QueryVar& v, bool table)
{
    // A value not read whole is shown as unknown, with what the agent answered instead: never as
    // a value (an empty text or a 0) it does not hold.
    if (!Carried(v))
        return UnknownText(v);
    bool badMac = false;
    std::string text = ValueText(v.value, v.entry.syntax, v.entry.options, badMac, *ctx_.dialect);
    if (badMac) {
        plat::messageBox("Error MacAddress", {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        v.origin = ValueOrigin::Unknown;
        v.unknown = "no MAC address answered";
        return table ? std::string() : v.value;
    }
    return text;
}

void Tbrowser_form::NoteUnknown(const QueryVar& v)
{
    // What the agent answered in the value's place; a value merely not read (a write-only object,
    // a column that ended) is shown in its cell only.
    const std::string answered = " answered";
    const std::string& why = v.unknown;
    if (Carried(v) || why.size() < answered.size() ||
        why.compare(why.size() - answered.size(), answered.size(), answered))
        return;
    for (const QueryVar& seen : unknownAnswers_)
        if (seen.entry.name == v.entry.name)
            return;
    unknownAnswers_.push_back(v);
}

void Tbrowser_form::ShowValue(QueryVar& v)
{
    if (v.entry.name.empty())
        return;
    plat::NewListItem row;
    row.caption = v.entry.name;
    const std::string value = CellText(v, false);
    row.subItems = {v.receivedOid, ctx_.dialect->syntaxText(v.entry.syntax), AccessText(v.entry.rawAccess), value};
    pendingRows_.push_back(std::move(row));
    std::vector<QueryVar> record(1, v);
    KeepRecord(record);
    if (paintRows_ && !paintTimer_->isActive())
        paintTimer_->start();
}

namespace {

// Whether `received` is `oid` followed by `instance` (just `oid` when there is none).
bool IsOidWithInstance(const std::string& received, const std::string& oid, const std::string& instance)
{
    if (instance.empty())
        return received == oid;
    return received.size() == oid.size() + 1 + instance.size() && received.compare(0, oid.size(), oid) == 0 &&
           received[oid.size()] == '.' && received.compare(oid.size() + 1, instance.size(), instance) == 0;
}

// A kept record: per variable its entry's place, its origin, whether the OID received is the
// entry's OID followed by the instance, then its value, instance, why unknown and (unless so
// made) the OID received, each text after its length.
void PutNumber(std::string& kept, std::uint32_t n)
{
    kept.append(reinterpret_cast<const char*>(&n), sizeof n);
}

std::uint32_t TakeNumber(const std::string& kept, std::size_t& at)
{
    std::uint32_t n = 0;
    std::memcpy(&n, kept.data() + at, sizeof n);
    at += sizeof n;
    return n;
}

void PutText(std::string& kept, const std::string& text)
{
    PutNumber(kept, std::uint32_t(text.size()));
    kept.append(text);
}

std::string TakeText(const std::string& kept, std::size_t& at)
{
    const std::size_t n = TakeNumber(kept, at);
    std::string text = kept.substr(at, n);
    at += n;
    return text;
}

} // namespace

void Tbrowser_form::KeepRecord(std::vector<QueryVar>& record)
{
    std::size_t size = 0;
    for (const QueryVar& v : record)
        size +=
            6 * sizeof(std::uint32_t) + v.value.size() + v.instance.size() + v.unknown.size() + v.receivedOid.size();
    std::string kept;
    kept.reserve(size);
    for (std::size_t i = 0; i < record.size(); ++i) {
        const QueryVar& v = record[i];
        // A row's variables come in the order of the rows before it: the entry at the same place
        // is nearly always the one.
        std::size_t at = i;
        if (at >= recordEntries_.size() || !(recordEntries_[at] == v.entry)) {
            at = std::size_t(std::find(recordEntries_.begin(), recordEntries_.end(), v.entry) - recordEntries_.begin());
            if (at == recordEntries_.size())
                recordEntries_.push_back(v.entry);
        }
        const bool oidWithInstance = IsOidWithInstance(v.receivedOid, v.entry.oid, v.instance);
        PutNumber(kept, std::uint32_t(at));
        kept.push_back(char(v.origin));
        kept.push_back(oidWithInstance ? 1 : 0);
        PutText(kept, v.value);
        PutText(kept, v.instance);
        PutText(kept, v.unknown);
        if (!oidWithInstance)
            PutText(kept, v.receivedOid);
    }
    records_.push_back(std::move(kept));
}

void Tbrowser_form::QueryClick()
{
    const std::string before = status(3);
    ShowStatus(3, "Send SNMP query...");
    if (CheckParameters(2))
        SendQuery();
    else
        ShowStatus(3, before); // refused: nothing was sent
}

void Tbrowser_form::StopClick()
{
    stopRequested_ = true;
    EnableCommands(true);
}

int Tbrowser_form::CheckParameters(int)
{
    // Every request uses the settings saved last, whichever window saved them.
    if (ctx_.takeMainFields && !ctx_.takeMainFields())
        return 0;
    TakeSettings();
    const std::string agent = plat::fromQ(Agent_IP->text());
    const std::string read = plat::fromQ(Read_Comm_Str->text());
    const std::string write = plat::fromQ(Write_Comm_Str->text());
    if (agent.empty() || (ctx_.checkCommunities && (read.empty() || write.empty()))) {
        plat::messageBox("Parameter(s) should not be empty.", {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        for (auto [edit, key] :
             {std::pair{Agent_IP, kAgentKey}, {Read_Comm_Str, kReadKey}, {Write_Comm_Str, kWriteKey}})
            if (edit->text().isEmpty() && ctx_.loadText)
                edit->setText(plat::toQ(ctx_.loadText(key)));
        return 0;
    }
    if (ctx_.mainFields)
        ctx_.mainFields(agent, read, write);
    if (ctx_.saveText) {
        ctx_.saveText(kAgentKey, agent);
        ctx_.saveText(kReadKey, read);
        ctx_.saveText(kWriteKey, write);
    }
    return 1;
}

bool Tbrowser_form::IsSelectedWritable() const
{
    plat::ListItem* row = ListView1->selected();
    if (!row)
        return false;
    const std::string access = row->subItem(2);
    return access == "Write Only" || access == "Read Write" || access == "Read Create";
}

void Tbrowser_form::SelectionChanged()
{
    if (table_.listKind == 1) {
        Set1->setEnabled(false);
        Set1->setEnabled(!(ListView1->columnCaption(0) == "Name" && !IsSelectedWritable()));
    } else {
        Set1->setEnabled(IsSelectedWritable());
    }
}

void Tbrowser_form::SetAction()
{
    if (!CheckParameters(1))
        return;
    if (!ListView1->selected()) {
        ShowStatus(3, ctx_.noSelectionText);
        return;
    }
    const bool infoRows = table_.listKind == 0 || ListView1->columnCaption(0) == "Name";
    if (infoRows && !IsSelectedWritable()) {
        ShowStatus(3, "Can't set a read-only object");
        return;
    }
    Set1->trigger();
}

void Tbrowser_form::SetWriteCommunity(const QString& text)
{
    Write_Comm_Str->setText(text);
}

std::vector<QueryVar> Tbrowser_form::SelectedRecord() const
{
    plat::ListItem* row = ListView1->selected();
    const int at = row ? row->index() : -1;
    std::vector<QueryVar> record;
    if (at < 0 || at >= int(records_.size()))
        return record;
    const std::string& kept = records_[std::size_t(at)];
    for (std::size_t from = 0; from < kept.size();) {
        QueryVar& v = record.emplace_back();
        v.entry = recordEntries_[TakeNumber(kept, from)];
        v.origin = ValueOrigin(kept[from++]);
        const bool oidWithInstance = kept[from++] != 0;
        v.value = TakeText(kept, from);
        v.instance = TakeText(kept, from);
        v.unknown = TakeText(kept, from);
        if (!oidWithInstance)
            v.receivedOid = TakeText(kept, from);
        else if (v.instance.empty())
            v.receivedOid = v.entry.oid;
        else
            v.receivedOid = v.entry.oid + "." + v.instance;
    }
    return record;
}

std::vector<std::string> Tbrowser_form::SelectedCells() const
{
    std::vector<std::string> cells;
    if (plat::ListItem* row = ListView1->selected()) {
        cells.push_back(row->caption());
        for (const std::string& s : row->subItems())
            cells.push_back(s);
    }
    return cells;
}

void Tbrowser_form::Set1Click()
{
    plat::ListItem* row = ListView1->selected();
    if (!row)
        return;
    TSet_Form dialog(this, *this);
    dialog.Edit1->setText(Agent_IP->text());
    dialog.ED_Read_Comm_Str->setText(Read_Comm_Str->text());
    dialog.ED_Write_Comm_Str->setText(Write_Comm_Str->text());
    dialog.Edit7->setText(plat::toQ(row->caption()));
    dialog.Edit2->setText(plat::toQ(row->subItem(0)));
    dialog.Edit3->setText(plat::toQ(row->subItem(1)));
    dialog.ComboBox1->clear();
    if (const QueryEntry* e = table_.find(row->caption()); e && e->options)
        for (int i = 0; i < e->options->count(); ++i)
            dialog.ComboBox1->addItem(plat::toQ(OptionItemText(e->options->at(i))));
    // The row's object with the record of its value, at the instance the row lists.
    const std::vector<QueryVar> record = SelectedRecord();
    if (record.empty())
        return;
    QueryVar object = record.front();
    object.entry.oid = row->subItem(0);
    dialog.Fill(object, row->subItem(3));
    dialog.showModal();
}

void Tbrowser_form::SetTableClick()
{
    if (!CheckParameters(1))
        return;
    if (!table_.anyWritable()) {
        ShowStatus(3, "Can't set a read-only table");
        return;
    }
    plat::ListItem* row = ListView1->selected();
    if (!row)
        return;
    const std::string instance = row->subItems().empty() ? std::string() : row->subItems().back();
    TSet_Table dialog(this, *this, table_.indexCount, true, instance, table_.entries);
    dialog.showModal();
}

void Tbrowser_form::AddNewEntryClick()
{
    if (!CheckParameters(1))
        return;
    ShowStatus(3, "Add a new entry into the table.");
    TSet_Table dialog(this, *this, table_.indexCount, table_.entries);
    dialog.showModal();
}

void Tbrowser_form::UpDown1Changing(int value)
{
    Timer1->setInterval(value * 1000);
    if (Timer1->isActive())
        Timer1->start();
}

void Tbrowser_form::PollClick()
{
    if (!CheckBox1->isChecked()) {
        Timer1->stop();
        return;
    }
    int seconds = 0;
    try {
        seconds = EditNumber(Edit1);
    } catch (const std::exception& e) {
        plat::messageBox(e.what(), {}, plat::MsgIcon::Error, plat::MsgButtons::Ok);
        return;
    }
    Timer1->setInterval(std::max(seconds, 1) * 1000);
    Timer1->start();
}

std::string Tbrowser_form::FillReportText() const
{
    std::vector<std::string> captions;
    for (int c = 0; c < ListView1->columnCount(); ++c)
        captions.push_back(ListView1->columnCaption(c));
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < ListView1->items().count(); ++i) {
        plat::ListItem* item = ListView1->items().item(i);
        std::vector<std::string> cells{item->caption()};
        for (const std::string& s : item->subItems())
            cells.push_back(s);
        rows.push_back(std::move(cells));
    }
    return ReportText(captions, rows);
}

void Tbrowser_form::ButtonSaveClick()
{
    plat::FileDialogRequest req;
    req.kind = plat::FileDialogKind::Save;
    req.title = "Save MIB Data";
    req.defaultExt = "txt";
    req.filter = "*.txt|*.txt|*.*|*.*";
    req.fileName = plat::fromQ(Node_name->text());
    const std::optional<std::string> path = plat::fileDialog(this, req);
    if (!path)
        return;
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out << FillReportText();
    out.close();
    if (!out)
        plat::messageBox("Cannot write " + *path, {}, plat::MsgIcon::Error, plat::MsgButtons::Ok);
}

void Tbrowser_form::ButtonPrintClick()
{
    plat::Printer printer;
    if (!printer.setup(this))
        return;
    const std::string text = FillReportText();
    const std::string file = ctx_.printFolder.empty() ? std::string("temp.txt") : ctx_.printFolder + "/temp.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    printer.setTitle(caption());
    if (!printer.beginDoc()) {
        plat::messageBox("The printer cannot be opened.", {}, plat::MsgIcon::Error, plat::MsgButtons::Ok);
        return;
    }
    PrintReportTable(printer, font(), text);
    printer.endDoc();
}

void Tbrowser_form::CloseWindow(plat::CloseAction& action)
{
    if (closing_) {
        action = plat::caNone;
        return;
    }
    closing_ = true;
    StopClick();
    Timer1->stop();
    if (state_ == Busy) {
        // The reply (or its time-out) is waited for, but never longer than a reply can take.
        hide();
        QPointer<Tbrowser_form> self(this);
        plat::waitForEvents(std::chrono::steady_clock::now() + std::chrono::milliseconds(replyWaitMs_),
                            [&] { return !self || state_ != Busy; });
        if (!self)
            return;
    }
    agent_.reset();
    action = plat::caFree;
}

} // namespace snmpquery
