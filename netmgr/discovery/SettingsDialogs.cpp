/*
 * Builds the two settings windows of discovery and moves values between their edits and the
 * engine. Each constructor creates the controls, connects the buttons and sets OnCreate before it
 * calls doCreate(), because FormCreate fills controls that must already exist. Typed values reach
 * the engine only through OK or Set; closing a window otherwise discards them. Both windows hold
 * the engine by reference, so it must outlive them.
 */
#include "SettingsDialogs.h"

#include <devlib/controls/CvConstraint.h>
#include <plat/Color.h>
#include <plat/Dialogs.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace netmgr::discovery {

QLineEdit* NamedEdit(QWidget* parent, const char* name, const char* text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

void SetTextColor(QWidget* w, plat::TColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, plat::toQColor(c));
    w->setPalette(p);
}

// Only the Base role changes, on a copy of the palette that is then set back, so the widget keeps
// its other colours.
void SetBaseColor(QWidget* w, plat::TColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, plat::toQColor(c, &p));
    w->setPalette(p);
}

namespace {

// The edit's text read as a number; nothing for an empty text or one that is no number.
std::optional<double> NumberOf(const QLineEdit* edit)
{
    // A bad text makes StrToFloat throw; turning that into an empty result lets callers test the
    // number and its range in one condition.
    try {
        return plat::StrToFloat(plat::Trim(edit->text().toStdString()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// ---- TComm_Config ----

TComm_Config::TComm_Config(DiscoverySettingsHost& engine, QWidget* owner) : plat::Form(owner), engine_(engine)
{
    setObjectName("Comm_Config");
    setCaption("Community String Config");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poMainFormCenter);
    auto* grid = new QGridLayout(client());
    grid->addWidget(new QLabel("Read Community String", client()), 0, 0);
    ED_Read = NamedEdit(client(), "ED_Read");
    SetTextColor(ED_Read, plat::clBlue);
    grid->addWidget(ED_Read, 0, 1);
    grid->addWidget(new QLabel("Write Community String", client()), 1, 0);
    ED_Write = NamedEdit(client(), "ED_Write");
    SetTextColor(ED_Write, plat::clRed);
    // The write community is a secret: it is typed blind.
    ED_Write->setEchoMode(QLineEdit::Password);
    grid->addWidget(ED_Write, 1, 1);
    auto* buttons = new QVBoxLayout;
    BT_OK = NamedButton(client(), "BT_OK", "OK");
    BT_Close = NamedButton(client(), "BT_Close", "Cancel");
    buttons->addWidget(BT_OK);
    buttons->addWidget(BT_Close);
    grid->addLayout(buttons, 0, 2, 2, 1);
    setClientSize(309 + 60, 63 + 10);

    connect(BT_OK, &QPushButton::clicked, this, [this] { BT_OKClick(); });
    connect(BT_Close, &QPushButton::clicked, this, [this] { closeForm(); });
    OnCreate = [this](QObject*) { FormCreate(); };
    doCreate();
}

// Defined here because the header only declares CvEditConstraint, and unique_ptr needs the
// complete type to delete it.
TComm_Config::~TComm_Config() = default;

void TComm_Config::FormCreate()
{
    ED_Read->setText(plat::toQ(engine_.DefaultReadCommunity()));
    ED_Write->setText(plat::toQ(engine_.DefaultWriteCommunity()));
    rules_ = std::make_unique<devlib::CvEditConstraint>(this, true);
    rules_->AddMaxLength(ED_Read, 32, false);
    rules_->AddMaxLength(ED_Write, 32, false);
}

// Takes both texts exactly as typed, without trimming. One question covers either or both being
// empty, and any answer but Yes leaves the window open and the engine unchanged.
void TComm_Config::BT_OKClick()
{
    const std::string readComm = ED_Read->text().toStdString();
    const std::string writeComm = ED_Write->text().toStdString();
    if (readComm.empty() || writeComm.empty()) {
        if (plat::messageBox("The Comm String is Empty! Are you sure?", "Confirmation", plat::MsgIcon::Question,
                             plat::MsgButtons::YesNo) != plat::mrYes)
            return;
    }
    engine_.SetCommunities(readComm, writeComm);
    closeForm();
}

// ---- TForm_Repolling ----

TForm_Repolling::TForm_Repolling(DiscoverySettingsHost& engine, QWidget* owner) : plat::Form(owner), engine_(engine)
{
    setObjectName("Form_Repolling");
    setCaption("Repolling Configuration");
    setBorderStyle(plat::bsSingle);
    setBorderIcons(plat::biSystemMenu);
    setPosition(plat::poMainFormCenter);
    auto* grid = new QGridLayout(client());
    grid->addWidget(new QLabel("Interval", client()), 0, 0);
    ED_Interval = NamedEdit(client(), "ED_Interval");
    ED_Interval->setText("30");
    grid->addWidget(ED_Interval, 0, 1);
    grid->addWidget(new QLabel("Sec", client()), 0, 2);
    grid->addWidget(new QLabel("(10.....60)", client()), 0, 3);
    grid->addWidget(new QLabel("TimeOut", client()), 1, 0);
    ED_Timeout = NamedEdit(client(), "ED_Timeout");
    ED_Timeout->setText("3");
    grid->addWidget(ED_Timeout, 1, 1);
    grid->addWidget(new QLabel("Sec", client()), 1, 2);
    grid->addWidget(new QLabel("(1......10)", client()), 1, 3);
    CB_Enable = new QCheckBox("Don't Repolling", client());
    CB_Enable->setObjectName("CB_Enable");
    grid->addWidget(CB_Enable, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    BT_Set = NamedButton(client(), "BT_Set", "Set");
    BT_Default = NamedButton(client(), "BT_Default", "Default");
    BT_Close = NamedButton(client(), "BT_Close", "Close");
    for (QPushButton* b : {BT_Set, BT_Default, BT_Close})
        buttons->addWidget(b);
    grid->addLayout(buttons, 0, 4, 3, 1);

    // The scope and packet type groups are never shown.
    auto* group1 = new QGroupBox("Repolling Device", client());
    group1->setObjectName("GroupBox1");
    // Radio buttons exclude each other within one parent, so scope and packet type need a group
    // box each; with a shared parent, checking RB_ICMP below would clear RB_Ethernet.
    RB_Ethernet = new QRadioButton("Ethernet/Company", group1);
    RB_All = new QRadioButton("Broadcast", group1);
    auto* group2 = new QGroupBox("Packet Type", client());
    group2->setObjectName("GroupBox2");
    RB_ICMP = new QRadioButton("ICMP", group2);
    RB_SNMP = new QRadioButton("SNMP", group2);
    RB_ALLP = new QRadioButton("ICMP&&SNMP", group2);
    RB_Ethernet->setObjectName("RB_Ethernet");
    RB_All->setObjectName("RB_All");
    RB_ICMP->setObjectName("RB_ICMP");
    RB_SNMP->setObjectName("RB_SNMP");
    RB_ALLP->setObjectName("RB_ALLP");
    RB_Ethernet->setChecked(true);
    RB_ICMP->setChecked(true);
    group1->hide();
    group2->hide();
    setClientSize(259 + 80, 90 + 20);

    connect(BT_Set, &QPushButton::clicked, this, [this] { BT_SetClick(); });
    connect(BT_Default, &QPushButton::clicked, this, [this] { BT_DefaultClick(); });
    connect(BT_Close, &QPushButton::clicked, this, [this] { closeForm(); });
    // The toggled signal also fires when code changes the box, so BT_DefaultClick unlocks the
    // edits without calling CB_EnableClick itself.
    connect(CB_Enable, &QCheckBox::toggled, this, [this] { CB_EnableClick(); });
    OnCreate = [this](QObject*) { FormCreate(); };
    doCreate();
}

TForm_Repolling::~TForm_Repolling() = default;

// Reads the engine's settings between stopping and restarting the repoll timer, then attaches the
// range rules. Any scope but 1 selects RB_All, and any packet type but 1 or 2 selects RB_ALLP.
void TForm_Repolling::FormCreate()
{
    engine_.StopRepollTimer();
    const RepollSettings now = engine_.Repolling();
    // Integer division drops the part of a second: 45500 ms is shown as 45.
    ED_Interval->setText(plat::toQ(std::to_string(now.IntervalMs / 1000)));
    CB_Enable->setChecked(!now.Enabled);
    // Called directly because toggled is emitted only on a change: with repolling enabled the new
    // box is already unchecked, and the line above emits nothing.
    CB_EnableClick();
    ED_Timeout->setText(plat::toQ(plat::FloatToStr(now.TimeoutSeconds)));
    (now.Scope == 1 ? RB_Ethernet : RB_All)->setChecked(true);
    (now.PacketType == 1 ? RB_ICMP : now.PacketType == 2 ? RB_SNMP : RB_ALLP)->setChecked(true);
    engine_.StartRepollTimer();
    rules_ = std::make_unique<devlib::CvEditConstraint>(this, true);
    rules_->AddSignedRange(ED_Interval, 10, 60, 2);
    rules_->AddSignedRange(ED_Timeout, 1, 10, 2);
}

// Greys and locks both edits while the box is checked. Their texts stay, and BT_SetClick still
// checks and stores them.
void TForm_Repolling::CB_EnableClick()
{
    const bool off = CB_Enable->isChecked();
    for (QLineEdit* edit : {ED_Interval, ED_Timeout}) {
        SetBaseColor(edit, off ? plat::clMenu : plat::clWhite);
        edit->setEnabled(!off);
    }
}

// Changes the controls only; the engine gets these defaults when Set is clicked. The hidden
// buttons are reset too, to scope 1 and packet type 1.
void TForm_Repolling::BT_DefaultClick()
{
    ED_Interval->setText("30");
    ED_Timeout->setText("3");
    CB_Enable->setChecked(false);
    RB_Ethernet->setChecked(true);
    RB_ICMP->setChecked(true);
}

// Checks both texts before touching the engine, so a refused value leaves the timer and the old
// settings as they were. The checks apply even when repolling is being switched off. The window
// stays open afterwards.
void TForm_Repolling::BT_SetClick()
{
    if (ED_Interval->text().isEmpty()) {
        plat::ShowMessage("Interval Time is Empty! Please key in valid integer");
        return;
    }
    if (ED_Timeout->text().isEmpty()) {
        plat::ShowMessage("TimeOut is Empty! Please key in valid integer");
        return;
    }
    // A text that is no number (a lone sign) is out of range as well.
    const std::optional<double> interval = NumberOf(ED_Interval);
    // Both ends and fractions are allowed: 10, 12.5 and 60 pass, 9.9 and 60.5 do not.
    if (!interval || *interval > 60 || *interval < 10) {
        plat::ShowMessage("Interval timer is out of range !");
        return;
    }
    const std::optional<double> timeout = NumberOf(ED_Timeout);
    if (!timeout || *timeout > 10 || *timeout < 1) {
        plat::ShowMessage("TimeOut timer is out of range !");
        return;
    }
    // The calls that change the engine sit between stopping and starting the timer; a new setter
    // belongs inside this pair as well.
    engine_.StopRepollTimer();
    RepollSettings set;
    // Truncation gives whole milliseconds: 12.5 becomes 12500 and 12.3456 becomes 12345.
    set.IntervalMs = static_cast<unsigned>(std::trunc(*interval * 1000));
    set.Enabled = !CB_Enable->isChecked();
    // The hidden buttons hand back what FormCreate loaded, unless Default reset them. This is the
    // reverse of the mapping there, so the two must change together.
    set.Scope = RB_Ethernet->isChecked() ? 1 : 2;
    set.PacketType = RB_ICMP->isChecked() ? 1 : RB_SNMP->isChecked() ? 2 : 3;
    set.TimeoutSeconds = static_cast<float>(*timeout);
    engine_.SetRepolling(set);
    // The one time-out goes to two places in different units: 2.5 is stored above as 2.5 seconds
    // and passed here as 2500 ms.
    engine_.SetSweepPingTimeout(static_cast<int>(std::trunc(*timeout * 1000)));
    engine_.StartRepollTimer();
}

} // namespace netmgr::discovery
