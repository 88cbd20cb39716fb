#include "MainForm.h"

#include "AdvancedForm.h"
#include "IniAppearance.h"
#include "SiteSurveyForm.h"

#include <devlib/controls/CvConstraint.h>
#include <devlib/controls/CvRowEditors.h>
#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/CvSnmpControl.h>
#include <modules/common/FormDescription.h>
#include <modules/skylane/core/ApObjects.h>
#include <modules/skylane/core/MessageTables.h>
#include <modules/skylane/core/SessionTexts.h>
#include <modules/skylane/core/StartOptions.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/MessageWindow.h>
#include <plat/QtText.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace skylane {

using namespace devlib;

TProgressForm::TProgressForm(QWidget* owner, const std::string& caption, const std::string& prompt) : plat::Form(owner)
{
    setObjectName("ProgressForm");
    setCaption(caption);
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    auto* box = new QVBoxLayout(client());
    LB_Prompt = new QLabel(plat::toQ(prompt), client());
    LB_Prompt->setObjectName("LB_Prompt");
    ProgressBar = new QProgressBar(client());
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    box->addWidget(LB_Prompt);
    box->addWidget(ProgressBar);
    ProgressTimer = new QTimer(this);
    ProgressTimer->setInterval(1000);
    connect(ProgressTimer, &QTimer::timeout, this, [this] {
        const int next = ProgressBar->value() + 1;
        ProgressBar->setValue(next >= ProgressBar->maximum() ? ProgressBar->minimum() : next);
    });
    OnCreate = [this](QObject*) { ProgressTimer->start(); };
    OnClose = [this](QObject*, plat::CloseAction&) { ProgressTimer->stop(); };
    client()->installEventFilter(this);
    doCreate();
}

bool TProgressForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !drawn_.isValid())
        drawn_.start();
    return plat::Form::eventFilter(watched, event);
}

qint64 TProgressForm::DrawnFor() const
{
    return drawn_.isValid() ? drawn_.elapsed() : -1;
}

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

template <typename T>
T* named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

using modules::FieldKind;
using modules::LayoutItem;
using modules::LayoutKind;
using modules::LayoutPage;

// The pages of the window, as the form design lays them out.
constexpr int kCommunityLength = 16;
const LayoutItem kSystemCommands[] = {{LayoutKind::Button, "BT_SysReset", "System Reset"},
                                      {LayoutKind::Button, "BT_LoadDefault", "Load Default"},
                                      {LayoutKind::Stretch},
                                      {}};
const LayoutItem kDeviceInformation[] = {
    {LayoutKind::Field, "ED_SysDescription", "Description :", FieldKind::ReadOnlyEdit, "LB_SysDescription"},
    {LayoutKind::Field, "ED_SysMacAddress", "Mac Address :", FieldKind::ReadOnlyEdit, "LB_SysMacAddress"},
    {LayoutKind::Field, "ED_SysRequlationDomain", "Regulation Domain :", FieldKind::ReadOnlyEdit,
     "LB_SysRequlationDomain"},
    {}};
const LayoutItem kTrapPage[] = {{LayoutKind::Field, "CB_TrapEnable", "Trap :", FieldKind::Combo}, {}};
const LayoutItem kReadCommunityPage[] = {
    {LayoutKind::Field, "ED_ReadCommStr", "Community String :", FieldKind::SecretEdit, "LB_ReadCommStr",
     kCommunityLength},
    {LayoutKind::Field, "ED_ConfirmReadCommStr", "Confirm :", FieldKind::SecretEdit, "LB_ConfirmReadCommStr",
     kCommunityLength},
    {}};
const LayoutItem kWriteCommunityPage[] = {
    {LayoutKind::Field, "ED_WriteCommStr", "Community String :", FieldKind::SecretEdit, "LB_WriteCommStr",
     kCommunityLength},
    {LayoutKind::Field, "ED_ConfirmWriteCommStr", "Confirm :", FieldKind::SecretEdit, "LB_ConfirmWriteCommStr",
     kCommunityLength},
    {}};
const LayoutPage kSystemPages[] = {{"TS_Trap", "Trap Enable", true, kTrapPage},
                                   {"TS_ReadCommStr", "Read Community String", true, kReadCommunityPage},
                                   {"TS_WriteCommStr", "Write Community String", true, kWriteCommunityPage},
                                   {}};
const LayoutItem kSystemPage[] = {
    {LayoutKind::Buttons, nullptr, nullptr, FieldKind::Edit, nullptr, 0, 0, 0, kSystemCommands},
    {LayoutKind::Group, "GB_DeviceInformation", "Device Information", FieldKind::Edit, nullptr, 0, 0, 0,
     kDeviceInformation},
    {LayoutKind::Pages, "PC_System", nullptr, FieldKind::Edit, nullptr, 0, 0, 0, nullptr, kSystemPages},
    {}};

const LayoutItem kBridgingLevel[] = {
    {LayoutKind::Field, "PL_IPAddress", "IP address :", FieldKind::Panel, "LB_IPAddress", 0, 180, 24},
    {LayoutKind::Field, "PL_Netmask", "Subnet mask :", FieldKind::Panel, "LB_Netmask", 0, 180, 24},
    {LayoutKind::Field, "PL_Gateway", "Gateway :", FieldKind::Panel, "LB_Gateway", 0, 180, 24},
    {LayoutKind::Field, "CB_DHCPEnabled", "DHCP Client :", FieldKind::Combo, "LB_DHCPEnabled"},
    {LayoutKind::Field, "CB_PrimaryPort", "Primary port :", FieldKind::Combo, "LB_PrimaryPort"},
    {}};
const LayoutItem kIpConfigPage[] = {
    {LayoutKind::Group, "GB_BridgingLevel", "Bridging Level", FieldKind::Edit, nullptr, 0, 0, 0, kBridgingLevel},
    {LayoutKind::Stretch},
    {}};

const LayoutItem kWirelessButtons[] = {{LayoutKind::Button, "BT_LinkQuality", "Link Quality"},
                                       {LayoutKind::Button, "BT_SiteSurvey", "Site Survey"},
                                       {LayoutKind::Button, "BT_OPAdvanced", "Advanced..."},
                                       {}};
const LayoutItem kWirelessPage[] = {
    {LayoutKind::Field, "ED_APName", "Access Point Name :", FieldKind::Edit, "LB_APName"},
    {LayoutKind::Field, "ED_ESSID", "SSID :", FieldKind::Edit, "LB_ESSID"},
    {LayoutKind::Field, "CB_ChannelID", "Channel :", FieldKind::Combo, "LB_ChannelID"},
    {LayoutKind::Field, "CB_TransmitRate", "Transmit Rate :", FieldKind::Combo, "LB_TransmitRate"},
    {LayoutKind::Field, "CB_OPMode", "Operational Mode :", FieldKind::Combo, "LB_OPMode"},
    {LayoutKind::Field, "ED_BSSID", "Preferred BSSID :", FieldKind::Edit, "LB_BSSID"},
    {LayoutKind::Buttons, nullptr, nullptr, FieldKind::Edit, nullptr, 0, 0, 0, kWirelessButtons},
    {}};

// The picture goes above the three lines (buildLayout).
const LayoutItem kAboutPage[] = {{LayoutKind::Stretch},
                                 {LayoutKind::Text, "LB_About1", "Skylane"},
                                 {LayoutKind::Text, "LB_About2", "Wireless access point utility"},
                                 {LayoutKind::Text, "LB_About3", "Configures one access point over SNMPv1"},
                                 {LayoutKind::Stretch},
                                 {}};

// The encryption and statistic pages are built by their own parts of the window.
const LayoutPage kPages[] = {{"TS_System", "System", false, kSystemPage},
                             {"TS_IPConfig", "IP Config", false, kIpConfigPage},
                             {"TS_WirelessSetting", "Wireless Setting", true, kWirelessPage},
                             {"TS_Encryption", "Encryption"},
                             {"TS_Statistic", "Statistic"},
                             {"TS_About", "About", false, kAboutPage},
                             {}};

} // namespace

void UseCommonMessagesForChecks()
{
    // The maximum-length, exact-length and number-range checks (library messages 1 to 3) speak
    // with entries 0 to 2 of the common table.
    for (MessageEntry* e = g_CvConstraintMessages; e->text[0]; ++e) {
        if (e->id < 1 || e->id > 3 || size_t(e->id) > CommonMessageTable.size())
            continue;
        std::strncpy(e->text, CommonMessageTable[size_t(e->id - 1)].c_str(), sizeof e->text - 1);
        e->text[sizeof e->text - 1] = '\0';
    }
}

TMainForm::TMainForm(const std::string& programDir, const std::string& iniPath)
    : programDir_(programDir), iniPath_(iniPath)
{
    setObjectName("MainForm");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poDesktopCenter);
    buildLayout();
    // Wide enough for the longest status line (a failed group with its receive time) in the form's font.
    setClientSize(540, 400);

    qApp->setObjectName("Application");
    setAgentCaption();
    ApplyIniAppearance(qApp, "MainForm", iniPath_, programDir_);

    transmitRates_.LoadFromFile(programDir_ + "transmitrate_opt.txt", true);
    for (const OidLabel* e = transmitRates_.Entries(); e && e->label; ++e)
        CB_TransmitRate->addItem(plat::toQ(e->label));
    CB_TransmitRate->setCurrentIndex(CB_TransmitRate->count() ? 0 : -1);

    UseCommonMessagesForChecks();
    CreateSnmpSession(SnmpData.agentAddress, SnmpData.readCommunity, SnmpData.writeCommunity, SessionTraits());
    bindControls();

    PageControl->setCurrentIndex(0);
    for (int i = 0; i < PC_System->count(); ++i) {
        if (PC_System->isTabVisible(i)) {
            PC_System->setCurrentIndex(i);
            break;
        }
    }
    try {
        registration_ = plat::registerWindow(caption(), *this);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Skylane: a second start will not find this window: %s\n", e.what());
    }
    // Every pass of the event loop that ends waiting for input compares the button with the window's
    // state; a difference arms ApplyEnableTimer.
    applyEnableWatch_ =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!ApplyEnableTimer->isActive() && BT_Apply->isEnabled() != IsModified())
                ApplyEnableTimer->start();
        });
    OnCloseQuery = [this](QObject*, bool&) {
        disconnect(applyEnableWatch_);
        ApplyEnableTimer->stop();
        TimerStatic->stop();
        // Closing leaves the control being edited: its leave check has its say (and its box closed)
        // before the question about changed values opens, so that no box opens over another.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        if (!IsModified())
            return;
        if (plat::messageBox(UtilityMessageTable[umApplyQuestion], UtilityMessageTable[umApplyQuestionCaption],
                             plat::MsgIcon::Question, plat::MsgButtons::YesNo) == plat::mrYes &&
            !ApplyChanges())
            plat::ShowMessage(UtilityMessageTable[umApplyFailed]);
    };
    QTimer::singleShot(0, this, [this] { InitialRetrieve(); });
    doCreate();
}

TMainForm::~TMainForm()
{
    // The channel labels belong to this window's list.
    WirelessGroupOids[wgChannel].labels = nullptr;
    registration_.reset();
}

void TMainForm::buildLayout()
{
    auto* outer = new QVBoxLayout(client());
    PageControl = named<QTabWidget>(client(), "PageControl");
    outer->addWidget(PageControl);
    modules::BuiltForm built;
    modules::BuildLayoutPages(PageControl, kPages, built);
    if (QWidget* about = built.widget("TS_About"); about && about->layout()) {
        auto* picture = new QLabel(about);
        picture->setObjectName("IM_About");
        picture->setAlignment(Qt::AlignCenter);
        QPixmap pixmap = QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64);
        if (!pixmap.isNull() && pixmap.width() < 64)
            pixmap = pixmap.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture->setPixmap(pixmap);
        static_cast<QVBoxLayout*>(about->layout())->insertWidget(1, picture);
    }
    auto take = [&built](auto*& member, const char* name) {
        member = qobject_cast<std::remove_reference_t<decltype(member)>>(built.widget(name));
    };
    take(BT_SysReset, "BT_SysReset");
    take(BT_LoadDefault, "BT_LoadDefault");
    take(ED_SysDescription, "ED_SysDescription");
    take(ED_SysMacAddress, "ED_SysMacAddress");
    take(ED_SysRequlationDomain, "ED_SysRequlationDomain");
    take(PC_System, "PC_System");
    take(CB_TrapEnable, "CB_TrapEnable");
    take(ED_ReadCommStr, "ED_ReadCommStr");
    take(ED_ConfirmReadCommStr, "ED_ConfirmReadCommStr");
    take(ED_WriteCommStr, "ED_WriteCommStr");
    take(ED_ConfirmWriteCommStr, "ED_ConfirmWriteCommStr");
    take(PL_IPAddress, "PL_IPAddress");
    take(PL_Netmask, "PL_Netmask");
    take(PL_Gateway, "PL_Gateway");
    take(CB_DHCPEnabled, "CB_DHCPEnabled");
    take(CB_PrimaryPort, "CB_PrimaryPort");
    take(ED_APName, "ED_APName");
    take(ED_ESSID, "ED_ESSID");
    take(CB_ChannelID, "CB_ChannelID");
    take(CB_TransmitRate, "CB_TransmitRate");
    take(CB_OPMode, "CB_OPMode");
    take(ED_BSSID, "ED_BSSID");
    take(BT_LinkQuality, "BT_LinkQuality");
    take(BT_SiteSurvey, "BT_SiteSurvey");
    take(BT_OPAdvanced, "BT_OPAdvanced");
    BT_LinkQuality->setEnabled(false);
    BT_SiteSurvey->setEnabled(false);

    // Bottom panel and status bar
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    BT_Refresh = button(client(), "BT_Refresh", "Refresh");
    BT_Apply = button(client(), "BT_Apply", "Apply");
    bottom->addWidget(BT_Refresh);
    bottom->addWidget(BT_Apply);
    outer->addLayout(bottom);
    StatusBar = named<plat::StatusBar>(this, "StatusBar");
    StatusBar->addPanel(50)->setText("Message");
    StatusBar->addPanel(150);
    setStatusBar(StatusBar);

    TimerStatic = new QTimer(this);
    TimerStatic->setObjectName("TimerStatic");
    ApplyEnableTimer = new QTimer(this);
    ApplyEnableTimer->setObjectName("ApplyEnableTimer");
    ApplyEnableTimer->setInterval(500);
    ApplyEnableTimer->setSingleShot(true);
    connect(ApplyEnableTimer, &QTimer::timeout, this, [this] { BT_Apply->setEnabled(IsModified()); });

    buildEncryptionPage(built.widget("TS_Encryption"));
    buildStatisticPage(built.widget("TS_Statistic"));

    // What the user changes is told by the groups' records (TypedGroups), not by flags of the window.
    connect(CB_OPMode, qOverload<int>(&QComboBox::activated), this, [this] { OperationalModeRule(); });
    connect(CB_TransmitRate, qOverload<int>(&QComboBox::activated), this, [this] { rateChosen_ = true; });
    connect(BT_Refresh, &QPushButton::clicked, this,
            [this] { RetrieveAll(UtilityMessageTable[umRetrieveCaption], UtilityMessageTable[umRetrieving]); });
    connect(BT_Apply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    connect(BT_SysReset, &QPushButton::clicked, this, [this] { SystemResetCommand(); });
    connect(BT_OPAdvanced, &QPushButton::clicked, this, [this] { openAdvanced(); });
    connect(BT_SiteSurvey, &QPushButton::clicked, this, [this] { openSiteWindow(true); });
    connect(BT_LinkQuality, &QPushButton::clicked, this, [this] { openSiteWindow(false); });
    connect(BT_LoadDefault, &QPushButton::clicked, this, [this] { LoadDefaultCommand(); });
}

void TMainForm::bindControls()
{
    QWidget* status = StatusBar->panel(1);
    auto plain = [&](OidDescriptor* table, const char* name) {
        auto* c = new CvSnmpOIDsVisualControl(this, this);
        c->Bind(table, CV_MODE_SCALAR, 0);
        c->SetStatusTarget(name, status, nullptr);
        c->SetFlags(CV_FLAG_SCALAR0);
        c->hide();
        return c;
    };
    auto edits = [&](OidDescriptor* table, const char* name) {
        auto* c = new CvSnmpSVIOIDsEditsControl(this, this);
        c->Bind(table);
        c->SetStatusTarget(name, status, nullptr);
        c->SetFlags(CV_FLAG_SCALAR0);
        c->hide();
        return c;
    };
    resetControl_ = plain(SystemResetOids, "System Reset");
    loadDefaultControl_ = plain(LoadDefaultOids, "Load Default");
    systemInfo_ = edits(SystemInfoOids, "System Info");
    systemInfo_->AttachControl(0, ED_SysDescription);
    systemInfo_->AttachControl(2, ED_SysMacAddress);
    trapEnable_ = edits(TrapEnableOids, "Trap Enable");
    trapEnable_->AttachControl(0, CB_TrapEnable);
    userPassword_ = edits(UserPasswordOids, "User Password");
    userPassword_->AttachControl(0, ED_ReadCommStr);
    adminPassword_ = edits(AdminPasswordOids, "Admin Password");
    adminPassword_->AttachControl(0, ED_WriteCommStr);
    ipConfig_ = edits(IpConfigOids, "IP Config");
    ipConfig_->AttachControl(0, PL_IPAddress);
    ipConfig_->AttachControl(1, PL_Netmask);
    ipConfig_->AttachControl(2, PL_Gateway);
    ipConfig_->AttachControl(3, CB_DHCPEnabled);
    ipConfig_->AttachControl(4, CB_PrimaryPort);
    TimerStatic->stop();
    TimerStatic->setInterval(3000);
    bindStatistics();
    wireless_ = edits(WirelessGroupOids, "Wireless Group");
    wireless_->AttachControl(wgChannel, CB_ChannelID);
    wireless_->AttachControl(wgEssId, ED_ESSID);
    wireless_->AttachControl(wgApName, ED_APName);
    wireless_->AttachControl(wgBridgeMode, CB_OPMode);
    wireless_->AttachControl(wgBssid, ED_BSSID);
    privacy_ = edits(PrivacyGroupOids, "Privacy Group");
    bindPrivacy();
}

void TMainForm::setAgentCaption()
{
    const std::string title = WindowTitle(SysIniInfo.title, SnmpData.agentAddress);
    plat::setApplicationTitle(title);
    setCaption(title);
    if (registration_)
        registration_->setTitle(title);
}

void TMainForm::raise()
{
    showNormal();
    QMainWindow::raise();
    activateWindow();
}

void TMainForm::close()
{
    closeForm();
}

bool TMainForm::readGroup(CvSnmpOIDsVisualControl* control)
{
    control->Refresh(0);
    return control->Wait(1, 0) == CV_STATE_DONE;
}

bool TMainForm::setGroup(CvSnmpOIDsVisualControl* control)
{
    control->Apply(1, 0, 0);
    return control->Wait(1, 0) != CV_STATE_FAILED;
}

bool TMainForm::ReadSystemInfo()
{
    const bool ok = readGroup(systemInfo_);
    if (ok) {
        const uint32_t code = RegulatoryDomainCode(ValueBytes(SystemInfoOids[1])).value_or(0);
        ED_SysRequlationDomain->setText(plat::toQ(RegulatoryDomainText(code)));
        BuildChannelList(code, channels_);
        WirelessGroupOids[wgChannel].labels = channels_.Entries();
        FillComboFromLabels(CB_ChannelID, channels_.Entries());
    }
    trapEnable_->Refresh(0);
    // The communities are never read: their edits hold what the user types from now on.
    userPassword_->ShowNoValue(0);
    adminPassword_->ShowNoValue(0);
    ED_ConfirmReadCommStr->clear();
    ED_ConfirmWriteCommStr->clear();
    return ok;
}

bool TMainForm::ReadIPConfig()
{
    return readGroup(ipConfig_);
}

bool TMainForm::ReadWirelessGroup()
{
    const bool whole = readGroup(wireless_);
    surveyChoice_ = false;
    // A read that brought values, some of their rows maybe without one, is shown as far as it goes.
    if (!whole && !IsRowValueStatus(wireless_->LastResult().status))
        return false;
    // The rate shows no choice while it is not known, or is none the options offer (a rate set
    // the option file does not list): its empty text says why, or shows the rates as read. Left
    // so, Apply sends both objects as the access point answered them.
    rateChosen_ = false;
    const int shown = recordedRateIndex();
    const CvField& rates = wireless_->Record().Field(wgBasicRates);
    const CvField& arf = wireless_->Record().Field(wgAutoRateFallback);
    QString why;
    if (shown < 0)
        why = plat::toQ(!rates.Known() ? UnknownReason(rates) : !arf.Known() ? UnknownReason(arf) : rates.value);
    SetComboEmptyText(CB_TransmitRate, why);
    CB_TransmitRate->setCurrentIndex(shown);
    OperationalModeRule();
    return whole;
}

int TMainForm::recordedRateIndex() const
{
    const CvField& arf = wireless_->Record().Field(wgAutoRateFallback);
    const CvField& rates = wireless_->Record().Field(wgBasicRates);
    if (!arf.Known() || !rates.Known())
        return -1;
    const int listed = CvOptionList::IndexOfTextValue(transmitRates_.Entries(), rates.value);
    // Automatic rate fallback shows the first choice, when the rates are that choice's.
    if (arf.value == "1")
        return listed == 0 ? 0 : -1;
    return listed;
}

void TMainForm::OperationalModeRule()
{
    const bool enable = CB_OPMode->currentIndex() >= 2;
    ED_BSSID->setEnabled(enable);
    BT_LinkQuality->setEnabled(enable);
    BT_SiteSurvey->setEnabled(enable);
}

bool TMainForm::RetrieveAll(const std::string& caption, const std::string& prompt)
{
    auto* progress = new TProgressForm(this, caption, prompt);
    progress->showForm();
    // The progress window stays up at least its minimum from the moment it shows.
    QElapsedTimer clock;
    clock.start();
    bool complete = true;
    const std::function<bool()> reads[] = {[this] { return ReadSystemInfo(); }, [this] { return ReadIPConfig(); },
                                           [this] { return ReadAssociatedStations(); },
                                           [this] { return ReadWirelessGroup(); },
                                           [this] { return ReadPrivacyGroup(); }};
    for (const auto& read : reads)
        if (!read() && !read())
            complete = false;
    // The status line ends with the first group that was not read whole, naming what failed (its
    // fields when the agent answered them in other types), not with a later group's Ok.
    if (!complete)
        for (CvSnmpOIDsVisualControl* c :
             std::initializer_list<CvSnmpOIDsVisualControl*>{systemInfo_, ipConfig_, stations_, wireless_, privacy_})
            if (c->LastResult().status != 0) {
                c->ShowStatus(c->GetCount(), c->LastResult());
                break;
            }
    // A window being closed (or a program being ended) keeps nobody waiting for the progress window.
    // It stays up its minimum from the moment it was drawn on the screen (from its show when it
    // has not been drawn yet): a window manager may take a while to map it.
    const bool closing = systemInfo_->Closing();
    if (!closing && progress->DrawnFor() < 0)
        plat::waitForEvents(std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetrieveMinimumMs),
                            [&] { return progress->DrawnFor() >= 0; });
    const qint64 up = progress->DrawnFor() >= 0 ? progress->DrawnFor() : clock.elapsed();
    if (const qint64 left = kRetrieveMinimumMs - up; left > 0 && !closing)
        CvProcessMessages(uint32_t(left));
    progress->closeForm();
    delete progress;
    AdvancedChanged = false;
    if (!complete && !closing)
        plat::ShowMessage(UtilityMessageTable[umNotComplete]);
    return complete;
}

void TMainForm::InitialRetrieve()
{
    RetrieveAll(UtilityMessageTable[umRetrieveCaption], UtilityMessageTable[umRetrieving]);
    for (int row : {0, 2}) {
        ipConfig_->AddRowConstraint(row, 0, 0, 0, false);
        ipConfig_->SetControlLimits(row, 0, 3, 1, 223);
    }
    ipConfig_->AddRowConstraint(1, 0, 0, 0, false);
    wireless_->AddRowConstraint(wgEssId, 32, 0, 0, false);
    wireless_->AddRowConstraint(wgApName, 32, 0, 0, false);
    wireless_->AddRowConstraint(wgBssid, 12, 0, 0, true);
}

TMainForm::TypedGroups TMainForm::Typed() const
{
    TypedGroups t;
    t.trap = trapEnable_->Typed(0);
    // The confirmation is no field of the group: its change only calls for the comparison.
    t.readCommunity = userPassword_->Typed(0);
    t.writeCommunity = adminPassword_->Typed(0);
    // The transmit rate has no row of its own: the user chose a rate other than the one the
    // record's fields give.
    t.wireless =
        wireless_->AnyTyped() || surveyChoice_ ||
        (rateChosen_ && CB_TransmitRate->currentIndex() >= 0 && CB_TransmitRate->currentIndex() != recordedRateIndex());
    // The keys' edits never show what was read: a key counts once it is entered completely.
    t.privacy = privacy_->Typed(prKeyId) || privacy_->Typed(prWepEnabled) || privacy_->Typed(prAuthentication) ||
                AnyWepKeyComplete();
    t.ipConfig = ipConfig_->AnyTyped();
    return t;
}

bool TMainForm::IsModified() const
{
    const TypedGroups t = Typed();
    return t.trap || (t.readCommunity && !ED_ReadCommStr->text().isEmpty()) ||
           (t.writeCommunity && !ED_WriteCommStr->text().isEmpty()) || t.wireless || AdvancedChanged || t.privacy ||
           t.ipConfig;
}

void TMainForm::SetTransmitRateValues()
{
    // A rate the user did not choose stands for both objects as the access point answered them
    // (the first choice shows for a rate set that is not its own, and none for one not listed).
    if (!rateChosen_ || CB_TransmitRate->currentIndex() < 0)
        return;
    const std::string shown = plat::fromQ(CB_TransmitRate->currentText());
    std::string value = shown;
    for (const OidLabel* e = transmitRates_.Entries(); e && e->label; ++e)
        if (e->key &&
            plat::fromQ(QString(e->label).toLower()) == plat::fromQ(CB_TransmitRate->currentText().toLower())) {
            value = e->key;
            break;
        }
    // The rate shown is the one read or chosen: the rates read stand behind it.
    wireless_->SetComputed(wgBasicRates, value, {{nullptr, wgBasicRates}});
    wireless_->SetComputed(wgAutoRateFallback, value == "82848B96" ? "1" : "2", {{nullptr, wgBasicRates}});
}

void TMainForm::giveSessionCommunities()
{
    SetSessionCommunities(SnmpData.readCommunity, SnmpData.writeCommunity);
}

bool TMainForm::ApplyChanges()
{
    // One click of the user: a group refused or written without some field stays named in the
    // status line beside the lines that follow it (the System Reset's Ok among them).
    const CvClickScope click(this);
    const TypedGroups typed = Typed();
    const bool readTouched = typed.readCommunity || ED_ConfirmReadCommStr->isModified();
    const bool writeTouched = typed.writeCommunity || ED_ConfirmWriteCommStr->isModified();
    // A group typed into since its read failed shows no values of the access point: it is refused
    // as such, by name, before any check or write of the others.
    const std::pair<bool, CvSnmpOIDsVisualControl*> groups[] = {{typed.trap, trapEnable_},
                                                                {typed.readCommunity, userPassword_},
                                                                {typed.writeCommunity, adminPassword_},
                                                                {typed.wireless, wireless_},
                                                                {typed.privacy, privacy_},
                                                                {typed.ipConfig, ipConfig_}};
    for (const auto& [changed, group] : groups)
        if (changed && group->RefusedForFailedRead())
            return false;
    if (readTouched && ED_ReadCommStr->text() != ED_ConfirmReadCommStr->text()) {
        plat::ShowMessage(UtilityMessageTable[umReadCommunityInconsistent]);
        return false;
    }
    if (writeTouched && ED_WriteCommStr->text() != ED_ConfirmWriteCommStr->text()) {
        plat::ShowMessage(UtilityMessageTable[umWriteCommunityInconsistent]);
        return false;
    }
    for (int key = 1; key <= 4; ++key) {
        if (WepKeyState(key) == 1) {
            plat::ShowMessage(UtilityMessageTable[umWepKeyTooShort]);
            return false;
        }
    }
    // A group written has its fields as the access point holds them: the record no longer counts
    // them as typed. One that failed keeps them, and so does every group after it.
    if (typed.trap && !setGroup(trapEnable_))
        return false;
    auto writeRead = [this] {
        if (!setGroup(userPassword_))
            return false;
        userPassword_->ClearRowModified(0);
        ED_ConfirmReadCommStr->setModified(false);
        SnmpData.readCommunity = plat::fromQ(ED_ReadCommStr->text());
        giveSessionCommunities();
        return true;
    };
    if (typed.readCommunity && !ED_ReadCommStr->text().isEmpty() && !writeRead())
        return false;
    if (typed.writeCommunity && !ED_WriteCommStr->text().isEmpty()) {
        // The write community's Set carries the Manufacture Password too, always empty: the
        // window has no field of it, whatever the access point answered for it.
        adminPassword_->SetCommand(1, "");
        if (!setGroup(adminPassword_))
            return false;
        adminPassword_->ClearRowModified(0);
        ED_ConfirmWriteCommStr->setModified(false);
        SnmpData.writeCommunity = plat::fromQ(ED_WriteCommStr->text());
        giveSessionCommunities();
        if (SysIniInfo.onlyWriteCommunity) {
            ED_ReadCommStr->setText(ED_WriteCommStr->text());
            ED_ConfirmReadCommStr->setText(ED_WriteCommStr->text());
            if (!writeRead())
                return false;
        }
    }
    if (typed.wireless) {
        wireless_->CollectValues();
        SetTransmitRateValues();
        // The length goes with the ESS ID, and only when that is known.
        if (wireless_->Record().Field(wgEssId).Known())
            wireless_->SetComputed(wgEssIdLength, std::to_string(ED_ESSID->text().toUtf8().size()),
                                   {{nullptr, wgEssId}});
        else
            wireless_->Record().Forget(wgEssIdLength);
        wireless_->Apply(0, 0, 0);
        if (wireless_->Wait(1, 0) == CV_STATE_FAILED)
            return false;
        for (int row : {wgEssId, wgApName, wgBssid})
            wireless_->ClearRowModified(row);
        surveyChoice_ = false;
        rateChosen_ = false;
    }
    if (typed.privacy) {
        for (int key = 1; key <= 4; ++key)
            PrivacyGroupOids[key - 1].selected = WepKeyState(key) == 2 ? 1 : 0;
        GiveDerivedWepKeys();
        if (!setGroup(privacy_))
            return false;
        ClearWepKeyModified();
    }
    if (typed.ipConfig) {
        if (!setGroup(ipConfig_))
            return false;
        for (int row : {0, 1, 2})
            ipConfig_->ClearRowModified(row);
        resetControl_->SetCommand(0, "1");
        resetControl_->Apply(0, 0, 0);
        if (resetControl_->Wait(1, 0) != CV_STATE_FAILED) {
            SnmpData.agentAddress = *IpConfigOids[0].value;
            SetSessionAgent(SnmpData.agentAddress);
            setAgentCaption();
        }
    } else {
        resetControl_->SetCommand(0, "1");
        resetControl_->Apply(0, 0, 0);
    }
    AdvancedChanged = false;
    return true;
}

void TMainForm::SystemResetCommand()
{
    const CvClickScope click(this);
    resetControl_->SetCommand(0, "1");
    resetControl_->Apply(0, 0, 0);
    if (resetControl_->Wait(1, 0) != CV_STATE_FAILED)
        RetrieveAll(UtilityMessageTable[umResetCaption], UtilityMessageTable[umResetRetrieving]);
}

void TMainForm::LoadDefaultCommand()
{
    if (plat::messageBox(UtilityMessageTable[umLoadDefaultQuestion], UtilityMessageTable[umLoadDefaultCaption],
                         plat::MsgIcon::Question, plat::MsgButtons::YesNo) != plat::mrYes)
        return;
    const CvClickScope click(this);
    loadDefaultControl_->SetCommand(0, "1");
    loadDefaultControl_->Apply(0, 0, 0);
    if (loadDefaultControl_->Wait(1, 0) != CV_STATE_FAILED)
        RetrieveAll(UtilityMessageTable[umLoadDefaultProgressCaption], UtilityMessageTable[umLoadDefaultRetrieving]);
}

void TMainForm::openAdvanced()
{
    TAdvancedForm form(*this);
    form.showModal();
}

void TMainForm::openSiteWindow(bool survey)
{
    const std::string shown = plat::fromQ(CB_OPMode->currentText());
    int mode = std::atoi(shown.c_str());
    for (const OidLabel* l = kBridgeModeLabels; l->label; ++l)
        if (shown == l->label)
            mode = l->value;
    const std::string bssid = plat::fromQ(ED_BSSID->text());
    if (!survey) {
        TLinkQualityForm form(*this, bssid, mode);
        form.showModal();
        return;
    }
    TSiteSurveyForm form(*this, bssid, mode);
    if (form.showModal() != plat::mrOk)
        return;
    const std::optional<KnownApRecord> chosen = form.SelectedRecord();
    if (!chosen)
        return;
    const std::vector<std::string> columns = KnownApColumns(*chosen);
    // The record the user chose from those the access point listed gives the fields: values
    // worked out from the Known APs read, written with the next Apply.
    const std::vector<std::pair<const CvSnmpOIDsControl*, int>> from = {{form.Control(), form.KnownApsRow}};
    auto take = [&](int row, QLineEdit* edit, const std::string& value) {
        if (!wireless_->SetComputed(row, value, from))
            return;
        edit->setText(plat::toQ(value));
        edit->setModified(true);
        surveyChoice_ = true;
    };
    take(wgEssId, ED_ESSID, columns[0]);
    take(wgBssid, ED_BSSID, columns[1]);
    // The channel entry is found by its text: its value is a position in the domain's list. A
    // channel the list does not hold leaves the channel as it was.
    if (const int channel = CB_ChannelID->findText(plat::toQ(" " + columns[4]));
        channel >= 0 && wireless_->SetComputed(wgChannel, plat::fromQ(CB_ChannelID->itemText(channel)), from)) {
        CB_ChannelID->setCurrentIndex(channel);
        surveyChoice_ = true;
    }
}

} // namespace skylane
