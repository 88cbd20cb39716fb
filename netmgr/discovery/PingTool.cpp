/*
 * Runs a timed series of echoes to one address and shows the outcome in a numbered list and a
 * coloured info box. Start checks the inputs, resets the run and sends the first echo at once; the
 * timer sends the rest until the count is used up. Results come back through OnPingResult, which
 * compares them with the joined address in the hidden edit. That edit is also what the ping
 * control reads as its target, so it must be filled before an echo is sent.
 */
#include "PingTool.h"

#include "PingControl.h"
#include "SettingsDialogs.h"

#include <devlib/controls/CvConstraint.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Menus.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <optional>

namespace netmgr::discovery {

namespace {

// The edit's whole text as a decimal integer; nothing when it is no number.
std::optional<int> IntegerOf(const QLineEdit* edit)
{
    // StrToInt reports bad text by throwing; the catch turns that into an empty result, which the
    // caller answers with the "invalid" message rather than the "range" one.
    try {
        return plat::StrToInt(edit->text().toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// One number of the address: decimal digits only (a leading 0 is no octal), 0 to 255.
std::optional<int> OctetOf(const QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    // The digit test rejects signs and blanks, and the limit of three characters keeps stoi from
    // overflowing. "010" passes and becomes 10, "256" fails the check below.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int v = std::stoi(text);
    if (v > 255)
        return std::nullopt;
    return v;
}

} // namespace

TThePing::TThePing(QWidget* owner) : plat::Form(owner)
{
    setObjectName("ThePing");
    setCaption("PING");
    setPosition(plat::poMainFormCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* grid = new QGridLayout(client());

    auto* address = new QHBoxLayout;
    ED_a1 = NamedEdit(client(), "ED_a1", "");
    ED_a2 = NamedEdit(client(), "ED_a2", "");
    ED_a3 = NamedEdit(client(), "ED_a3", "");
    ED_a4 = NamedEdit(client(), "ED_a4", "");
    for (QLineEdit* e : {ED_a1, ED_a2, ED_a3, ED_a4}) {
        if (e != ED_a1) {
            auto* dot = new QLabel(".", client());
            QFont f = dot->font();
            f.setBold(true);
            f.setPointSize(f.pointSize() + 6);
            dot->setFont(f);
            address->addWidget(dot);
        }
        e->setMaximumWidth(44);
        address->addWidget(e);
    }
    address->addStretch();
    grid->addWidget(new QLabel("IP Address", client()), 0, 0);
    grid->addLayout(address, 0, 1, 1, 3);
    ED_IPAddress = NamedEdit(client(), "ED_IPAddress", "");
    // Never shown: it carries the joined address from BT_StartClick to the ping control, PingLine
    // and OnPingResult.
    ED_IPAddress->hide();

    ED_DataLength = NamedEdit(client(), "ED_DataLength", "0");
    ED_Interval = NamedEdit(client(), "ED_Interval", "2");
    ED_TimeOut = NamedEdit(client(), "ED_TimeOut", "5");
    ED_Iteration = NamedEdit(client(), "ED_Iteration", "1");
    ED_Iteration->setMaxLength(5);
    const struct {
        const char* label;
        QLineEdit* edit;
        const char* range;
    } values[] = {{"Data Length", ED_DataLength, "(0.......256)"},
                  {"Interval", ED_Interval, "(1.....10)"},
                  {"Time Out", ED_TimeOut, "(1.....10)"},
                  {"Iteration", ED_Iteration, "(1.....99999)"}};
    int row = 1;
    for (const auto& v : values) {
        grid->addWidget(new QLabel(v.label, client()), row, 0);
        grid->addWidget(v.edit, row, 1);
        grid->addWidget(new QLabel(v.range, client()), row, 2);
        ++row;
    }
    BT_Start = NamedButton(client(), "BT_Start", "Start");
    BT_Close = NamedButton(client(), "BT_Close", "Close");
    grid->addWidget(BT_Start, 1, 3);
    grid->addWidget(BT_Close, 2, 3);

    LV_Ping = new plat::ListView(client());
    LV_Ping->setObjectName("LV_Ping");
    LV_Ping->setViewStyle(plat::vsReport);
    LV_Ping->setGridLines(true);
    LV_Ping->addColumn("No.", 40);
    LV_Ping->addColumn("IP Address", 100);
    LV_Ping->addColumn("Status", 350);
    grid->addWidget(LV_Ping, row++, 0, 1, 4);

    RE_Info = new QTextEdit(client());
    RE_Info->setObjectName("RE_Info");
    RE_Info->setReadOnly(true);
    // This limits only what a user may insert; ShowInfo can still set coloured HTML.
    RE_Info->setAcceptRichText(false);
    RE_Info->setLineWrapMode(QTextEdit::NoWrap);
    RE_Info->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RE_Info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RE_Info->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(RE_Info);
    const plat::MenuEntry popupRows[] = {
        {0, "Clear1", "Clear", [this] { Clear1Click(); }},
    };
    plat::buildMenu(popup, popupRows);
    // The signal gives a position inside the widget, while a popup menu needs screen coordinates.
    connect(RE_Info, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(RE_Info->mapToGlobal(at)); });
    grid->addWidget(RE_Info, row++, 0, 1, 4);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(BT_Start, &QPushButton::clicked, this, [this] { BT_StartClick(); });
    connect(BT_Close, &QPushButton::clicked, this, [this] { closeForm(); });
    resize(489, 370);
    // Set only after all widgets exist, because FormCreate hands the edits to the ping control and
    // to the constraints.
    OnCreate = [this](QObject*) { FormCreate(); };
    doCreate();
}

// Defined here because the unique_ptr members need the complete types. ping_ is destroyed before
// the base form, so it has left its parent widget by the time the form deletes its children, and
// is deleted once.
TThePing::~TThePing() = default;

void TThePing::FormCreate()
{
    ping_ = std::make_unique<PingControl>(this);
    ping_->SetTargetEdit(ED_IPAddress);
    ping_->SetLengthEdit(ED_DataLength);
    ping_->OnResult = [this](int code, const std::string& address) { OnPingResult(code, address); };
    info_.clear();
    rules_ = std::make_unique<devlib::CvEditConstraint>(this, true);
    rules_->AddIpAddress(ED_a1, ED_a2, ED_a3, ED_a4);
    rules_->AddSignedRange(ED_DataLength, 0, 256, 3);
    rules_->AddSignedRange(ED_Interval, 1, 10, 2);
    rules_->AddSignedRange(ED_TimeOut, 1, 10, 2);
    rules_->AddSignedRange(ED_Iteration, 1, 99999, 5);
}

void TThePing::BT_StartClick()
{
    Clear1Click();
    // The joined address in its plain dotted form: the replies name it so.
    std::optional<int> octets[4] = {OctetOf(ED_a1), OctetOf(ED_a2), OctetOf(ED_a3), OctetOf(ED_a4)};
    std::string joined;
    bool valid = true;
    for (const auto& o : octets) {
        valid = valid && o.has_value();
        if (!joined.empty())
            joined += '.';
        if (o)
            joined += std::to_string(*o);
    }
    ED_IPAddress->setText(plat::toQ(joined));
    if (!valid || joined == "255.255.255.255") {
        plat::ShowMessage("IP Address is invalid!");
        return;
    }
    const struct {
        QLineEdit* edit;
        int minimum, maximum;
        const char* range;
        const char* invalid;
    } checks[] = {
        {ED_DataLength, 0, 256, "Data Length value must between 0 ........256", "Data Length value is invalid!"},
        {ED_Interval, 1, 10, "Interval Value must between 1 ........10", "Interval Value is invalid!"},
        {ED_TimeOut, 1, 10, "TimeOut Value must between 1 ........10", "TimeOut Value is invalid!"},
        {ED_Iteration, 1, 99999, "Iteration Value must between 1 ........99999", "Iteration Value is invalid!"},
    };
    // The checks run in table order and stop at the first failure with one message. Values are
    // collected locally, so the run's settings change only after every field has passed.
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> v = IntegerOf(checks[i].edit);
        if (!v) {
            plat::ShowMessage(checks[i].invalid);
            return;
        }
        if (*v > checks[i].maximum || *v < checks[i].minimum) {
            plat::ShowMessage(checks[i].range);
            return;
        }
        values[i] = *v;
    }
    // No host has a first number 0 (that is "this network").
    if (*octets[0] == 0) {
        plat::ShowMessage("IP Address is invalid!");
        return;
    }
    // The order in values follows the checks table: length, interval, time-out, iteration.
    // Reordering that table means changing the indexes here.
    dataLength_ = values[0];
    nextRow_ = 1;
    LV_Ping->items().clear();
    // Stopped before the settings change, so that the new run starts with a full interval.
    Timer1->stop();
    ping_->SetTimeout(values[2] * 1000);
    toSend_ = values[3];
    // QTimer counts in milliseconds, so an entry of 2 becomes 2000.
    Timer1->setInterval(values[1] * 1000);
    // The first echo is counted here and sent without waiting for the timer. With an iteration of
    // 3, toSend_ drops to 2, two ticks send the others, and the third tick finds 0 and stops the
    // timer.
    --toSend_;
    AddInfo(PingLine(), plat::clBlack);
    SendEcho();
    Timer1->start();
}

void TThePing::Timer1Timer()
{
    // The timer stops one interval after the last echo, so TimerRunning stays true for that time,
    // even with an iteration of 1.
    if (toSend_ <= 0) {
        Timer1->stop();
        return;
    }
    --toSend_;
    AddInfo(PingLine(), plat::clBlack);
    SendEcho();
}

void TThePing::SendEcho()
{
    // Cleared before sending, so that a result delivered during Send is not overwritten.
    replySeen_ = false;
    ping_->Send();
    // A negative state after Send is shown in red in the info box only; it adds no list row.
    if (ping_->State() < 0)
        AddInfo(ping_->StatusText(), plat::clRed);
}

std::string TThePing::PingLine() const
{
    return "Ping : " + ED_IPAddress->text().toStdString() + " with " + std::to_string(dataLength_ + 32) + " bytes .";
}

void TThePing::OnPingResult(int code, const std::string& address)
{
    // Results for an address other than the current target are dropped.
    if (address != ED_IPAddress->text().toStdString())
        return;
    // Each matching reply gets an info line and a row. A time-out is listed only if no reply has
    // been taken since the last SendEcho.
    if (code == kPingReply) {
        const std::string text = "Reply from " + address + " : byte = " + std::to_string(dataLength_ + 32) + " , at " +
                                 plat::TimeToStr(plat::Now());
        replySeen_ = true;
        AddInfo(text, plat::clBlue);
        AddRow(address, text);
    } else if (code == kPingTimeout && !replySeen_) {
        AddInfo("TimeOut !", plat::clRed);
        AddRow(address, "TimeOut !");
    }
}

void TThePing::AddRow(const std::string& address, const std::string& status)
{
    // Rows go in at the top while the number rises, so the highest number is first and row 1 is
    // last.
    plat::ListItem* item = LV_Ping->items().insert(0);
    item->setCaption(std::to_string(nextRow_++));
    item->setSubItems({address, status});
}

void TThePing::AddInfo(const std::string& text, plat::TColor color)
{
    // The new line goes in before the size check: the 51st makes the oldest drop off the back,
    // leaving 50.
    info_.push_front({text, color});
    if (static_cast<int>(info_.size()) > kPingInfoLines)
        info_.pop_back();
    ShowInfo();
}

void TThePing::ShowInfo()
{
    // The box is rebuilt from info_ on each change. Escaping keeps characters such as "<" in a
    // status text from being read as markup, and passing both values in one arg call keeps a "%1"
    // in the text from being replaced.
    QString html;
    for (const InfoLine& line : info_)
        html += QStringLiteral("<div style=\"color:%1\">%2</div>")
                    .arg(plat::toQColor(line.color).name(), plat::toQ(line.text).toHtmlEscaped());
    RE_Info->setHtml(html);
}

void TThePing::Clear1Click()
{
    // The stored lines must go along with the box, or the next AddInfo would bring them back.
    info_.clear();
    RE_Info->clear();
}

std::deque<std::string> TThePing::InfoLines() const
{
    std::deque<std::string> lines;
    for (const InfoLine& line : info_)
        lines.push_back(line.text);
    return lines;
}

bool TThePing::TimerRunning() const
{
    return Timer1->isActive();
}

} // namespace netmgr::discovery
