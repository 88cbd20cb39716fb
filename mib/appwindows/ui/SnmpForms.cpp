/*
 * Implements the dialogs that edit SNMP settings, plus two small forms. The configuration dialog
 * loads the current user and version when it is built and the agent address and histories when it
 * is shown. OK checks the input, hands the settings to the main window, stores them and sends a
 * test request to the agent. Closing then runs events until the reply handler has changed the
 * contact state or a time limit passes, so the reply can still be shown in the main window. The
 * parameters dialog is simpler: it writes an address and two communities into edits supplied by
 * its caller.
 */
#include "SnmpForms.h"

#include "RegistryControls.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/core/SnmpDefaults.h>
#include <mib/progress/RpnButton.h>
#include <mib/snmptools/snmpreq/FixedTimeout.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/MessageWindow.h>
#include <plat/QtText.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <chrono>

namespace appwindows {

namespace {

// The contact test waits one second for its answer, and tries once, whatever the edits hold.
int ContactTimeoutSeconds()
{
    return cvsnmp::FixedTimeoutSeconds(1);
}

// How long closing waits for the contact test: its answer or time-out ends the wait. The test may
// wait its time-out for each of its steps (for SNMPv3 the discovery of the agent's engine, then the
// request), and a busy machine runs its timers late; the bound only keeps a contact that never
// ends from holding the dialog.
int ContactWaitMs()
{
    // With a time-out of one second this is 2 * 1 * 1000 + 8000 = 10000 ms.
    return 2 * ContactTimeoutSeconds() * 1000 + 8000;
}

std::string Text(const QLineEdit* e)
{
    return plat::fromQ(e->text());
}

std::string Text(const QComboBox* c)
{
    return plat::fromQ(c->currentText());
}

// A list index stored as decimal text ("" and anything else than a number read as 0).
int StoredIndex(const std::string& text, int count)
{
    int n = 0;
    try {
        std::size_t used = 0;
        n = std::stoi(text, &used);
        // std::stoi stops at the first character it cannot use, so "2x" would pass as 2; comparing
        // the length used rejects it.
        if (used != text.size())
            n = 0;
    } catch (const std::exception&) {
        n = 0;
    }
    // With a count of 3, "2" gives 2, while "3" and "-1" both give 0, the first row.
    return n >= 0 && n < count ? n : 0;
}

QComboBox* List(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* i : items)
        c->addItem(i);
    return c;
}

QComboBox* History(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    plat::setEditableAsTyped(c);
    // Without this Qt would add the typed text to the list on Enter. New entries come in through
    // SaveComboHistory and SaveUserName, which keep the list equal to what is stored.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // A length of 0 leaves Qt's own limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QPushButton* Button(QWidget* parent, const char* caption, const char* name, const char* hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

} // namespace

// The contact test's completion: the request layer calls it with the dialog as owner.
struct ConfigReply {
    // The owner comes back as a plain QObject, so the cast checks that it is this dialog before
    // the outcome is passed on. The returned variables are not looked at: the test asks only
    // whether the agent answered.
    static void Done(QObject* owner, cvsnmp::CvSNMPError* error, cvsnmp::CvSNMPVarList*)
    {
        if (auto* d = qobject_cast<TConfigForm*>(owner); d && error)
            d->OnContactReply(*error);
    }
};

// ---- SNMP Configuration ----

TConfigForm::TConfigForm(QWidget* owner, ConfigFormHost& main) : plat::Form(owner), main_(main)
{
    setObjectName("ConfigForm");
    setCaption("SNMP Configuration");
    setPosition(plat::poMainFormCenter);
    setBorderStyle(plat::bsDialog);
    QWidget* c = client();
    auto* layout = new QVBoxLayout(c);

    RG_SNMPProtoclVersion = new QGroupBox("SN&MP Protocol Version", c);
    RG_SNMPProtoclVersion->setObjectName("RG_SNMPProtoclVersion");
    auto* versions = new QHBoxLayout(RG_SNMPProtoclVersion);
    const char* names[] = {"SNMPv&1", "SNMPv&2c", "SNMPv&3"};
    for (int i = 0; i < 3; ++i) {
        Version[i] = new QRadioButton(names[i], RG_SNMPProtoclVersion);
        versions->addWidget(Version[i]);
        // Switching versions toggles two buttons, one off and one on; reacting to the one that
        // goes on runs the rules once.
        connect(Version[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                EnablingRules();
        });
    }
    layout->addWidget(RG_SNMPProtoclVersion);

    auto* common = new QWidget(c);
    auto* form = new QFormLayout(common);
    // Hidden and disabled: it holds the address FormShow takes from the main window, and SetClick
    // reads it from here.
    ED_IP = Edit(common, "ED_IP");
    ED_IP->setText("1");
    ED_IP->hide();
    ED_IP->setEnabled(false);
    CB_RComm = History(common, "CB_RComm");
    CB_WComm = History(common, "CB_WComm");
    ED_Port = Edit(common, "ED_Port", 5);
    ED_Port->setText("161");
    ED_TimeOut = Edit(common, "ED_TimeOut", 3);
    ED_TimeOut->setText("2");
    ED_Retries = Edit(common, "ED_Retries", 3);
    ED_Retries->setText("2");
    form->addRow("&Read Community String :", CB_RComm);
    form->addRow("&Write Community String :", CB_WComm);
    form->addRow("P&ort:", ED_Port);
    form->addRow("&Time-out:", ED_TimeOut);
    form->addRow("&Retries:", ED_Retries);
    layout->addWidget(common);

    auto* v3 = new QGroupBox("SNMPV3 ", c);
    v3->setObjectName("GroupBox2");
    auto* v3form = new QFormLayout(v3);
    CB_UserName = History(v3, "CB_UserName");
    ED_AuthPassword = Edit(v3, "ED_AuthPassword");
    ED_AuthPassword->setEchoMode(QLineEdit::Password);
    CB_AuthProtocol = List(v3, "CB_AuthProtocol", {"NONE", "HMACMD5", "HMAC_SHA"});
    ED_PrivPassword = Edit(v3, "ED_PrivPassword");
    ED_PrivPassword->setEchoMode(QLineEdit::Password);
    CB_PrivProtocol = List(v3, "CB_PrivProtocol", {"NONE", "CBC_DES", "CBC_IDEA"});
    CB_SecurityLevel = List(v3, "CB_SecurityLevel", {"NoAuthNoPriv", "AuthNoPriv", "AuthPriv"});
    // Never enabled, because the level follows from the two protocols; the protocol handlers set
    // it.
    CB_SecurityLevel->setEnabled(false);
    ED_ContextID = Edit(v3, "ED_ContextID");
    CB_ContextName = History(v3, "CB_ContextName");
    v3form->addRow("&User Name:", CB_UserName);
    v3form->addRow("&Auth Password:", ED_AuthPassword);
    v3form->addRow("Aut&h Protocol:", CB_AuthProtocol);
    v3form->addRow("&Priv Password:", ED_PrivPassword);
    v3form->addRow("Pri&v Protocol:", CB_PrivProtocol);
    v3form->addRow("Security &Level:", CB_SecurityLevel);
    v3form->addRow("Context &Engine ID:", ED_ContextID);
    v3form->addRow("&Context Name:", CB_ContextName);
    layout->addWidget(v3);
    // Hidden as well: it carries the version's row number as text, so that it can be loaded and
    // saved like the other edits.
    ED_Version = Edit(c, "ED_Version");
    ED_Version->hide();

    auto* buttons = new QHBoxLayout;
    BT_Set = Button(c, "&OK", "BT_Set", "Setting Configuration");
    BT_Exit = Button(c, "&Cancel", "BT_Exit", "Exit Configuration");
    BT_Delete = Button(c, "&Delete User", "BT_Delete", "Delete this user data");
    BT_Delete->setEnabled(false);
    BT_Add = Button(c, "&Add User", "BT_Add", "Add this user data");
    BT_Edit = Button(c, "&Edit User", "BT_Edit", "Edit this user data");
    for (QPushButton* b : {BT_Add, BT_Edit}) {
        b->hide();
        b->setEnabled(false);
    }
    for (QPushButton* b : {BT_Set, BT_Exit, BT_Delete, BT_Add, BT_Edit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Must exist before the edits are connected and loaded, because CheckNumber reports in it
    // while the stored values are read in below.
    StatusBar1 = new plat::StatusBar(this);
    setStatusBar(StatusBar1);
    StatusBar1->addPanel(300);
    StatusBar1->addPanel(50);

    // activated fires for the user's choice but not for setCurrentIndex, so code that sets a
    // protocol has to call the handler itself, as LoadUser does.
    connect(CB_AuthProtocol, &QComboBox::activated, this, [this] { AuthProtocolChange(); });
    connect(CB_PrivProtocol, &QComboBox::activated, this, [this] { PrivProtocolChange(); });
    connect(ED_Port, &QLineEdit::textChanged, this, [this] { CheckNumber(ED_Port, true); });
    connect(ED_TimeOut, &QLineEdit::textChanged, this, [this] { CheckNumber(ED_TimeOut, false); });
    connect(ED_Retries, &QLineEdit::textChanged, this, [this] { CheckNumber(ED_Retries, false); });
    for (QLineEdit* e : {ED_IP, ED_TimeOut, ED_Retries})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            ShowConfigStatus(0, "");
            ShowConfigStatus(1, "");
        });
    const std::pair<QComboBox*, const char*> histories[] = {{CB_RComm, appwindows::kReadCommunityKey},
                                                            {CB_WComm, appwindows::kWriteCommunityKey},
                                                            {CB_ContextName, kContextNameKey}};
    for (const auto& h : histories) {
        QComboBox* combo = h.first;
        const std::string key = h.second;
        // The pointer and the key are captured by value, since the table they come from ends with
        // the constructor while the connection lives on.
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [combo, key] { SaveComboHistory(combo, key); });
    }
    connect(CB_UserName, &QComboBox::activated, this, [this] { UserChosen(); });
    connect(CB_UserName->lineEdit(), &QLineEdit::returnPressed, this, [this] { UserEntered(); });
    connect(BT_Set, &QPushButton::clicked, this, [this] { SetClick(); });
    connect(BT_Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
    connect(BT_Delete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    OnShow = [this](QObject*) { FormShow(); };
    OnClose = [this](QObject*, plat::CloseAction& action) { CloseDialog(action); };

    // Creation: the current user's settings, the stored counts and the stored version.
    CB_AuthProtocol->setCurrentIndex(0);
    CB_PrivProtocol->setCurrentIndex(0);
    CB_SecurityLevel->setCurrentIndex(0);
    EnablingRules();
    LoadUserList(CB_UserName, appwindows::kUserDataKey);
    LoadUser(Text(CB_UserName));
    // CheckNumber is already connected, so a stored value such as "abc" or "300" is refused on the
    // way in and the edit goes back to its last accepted text. An edit left empty gets its default
    // below.
    LoadEditValue(ED_TimeOut, appwindows::kUserDataKey, "TimeOut");
    LoadEditValue(ED_Retries, appwindows::kUserDataKey, "Retry");
    LoadEditValue(ED_Version, appwindows::kUserDataKey, appwindows::kVersionValue);
    if (ED_TimeOut->text().isEmpty())
        ED_TimeOut->setText("2");
    if (ED_Retries->text().isEmpty())
        ED_Retries->setText("1");
    if (ED_Version->text().isEmpty())
        ED_Version->setText(kVersionWhenUnset);
    // Anything but "0", "1" or "2" selects the first version.
    SetVersionIndex(StoredIndex(Text(ED_Version), 3));
    lastPort_ = Text(ED_Port);
    lastTimeOut_ = Text(ED_TimeOut);
    lastRetries_ = Text(ED_Retries);
    // Started here so that CloseDialog has an elapsed time to subtract even when no contact test
    // was sent; SetClick restarts it for a test.
    clock_.start();
    doCreate();
}

TConfigForm::~TConfigForm() = default;

// Rows 0, 1 and 2 are SNMPv1, SNMPv2c and SNMPv3; -1 means that no button is checked.
int TConfigForm::versionIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (Version[i]->isChecked())
            return i;
    return -1;
}

void TConfigForm::SetVersionIndex(int index)
{
    if (index >= 0 && index < 3)
        Version[index]->setChecked(true);
    // Called directly because checking a button that is already checked emits no signal, yet the
    // fields may need their state renewed, as after DeleteClick. An index outside 0 to 2 keeps the
    // chosen version.
    EnablingRules();
}

void TConfigForm::ShowConfigStatus(int panel, const std::string& text)
{
    if (plat::StatusPanel* p = StatusBar1->panel(panel))
        p->setText(text);
}

void TConfigForm::FormShow()
{
    ED_IP->setText(main_.agentAddress());
    // ED_IP has no check connected to its changes, so the new address is checked here by hand.
    CheckAddress();
    LoadComboHistory(CB_ContextName, kContextNameKey);
    LoadComboHistory(CB_RComm, appwindows::kReadCommunityKey);
    LoadComboHistory(CB_WComm, appwindows::kWriteCommunityKey);
}

// Sets which fields can be used from the version and the two protocols. Communities belong to
// versions 1 and 2c, the user fields to version 3. Within version 3 the fields open in steps: an
// authentication protocol opens its password and the privacy protocol, and a privacy protocol
// opens the last password. A protocol index of -1, as DeleteClick leaves it, counts as none.
void TConfigForm::EnablingRules()
{
    const bool v3 = versionIndex() == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{CB_UserName, CB_AuthProtocol, CB_ContextName, ED_ContextID,
                                                      BT_Add, BT_Edit, BT_Delete})
        w->setEnabled(v3);
    CB_RComm->setEnabled(!v3);
    CB_WComm->setEnabled(!v3);
    const bool auth = v3 && CB_AuthProtocol->currentIndex() > 0;
    ED_AuthPassword->setEnabled(auth);
    CB_PrivProtocol->setEnabled(auth);
    ED_PrivPassword->setEnabled(auth && CB_PrivProtocol->currentIndex() >= 1);
}

void TConfigForm::AuthProtocolChange()
{
    if (versionIndex() != 2)
        return;
    if (CB_AuthProtocol->currentIndex() > 0) {
        ED_AuthPassword->setEnabled(true);
        CB_PrivProtocol->setEnabled(true);
        // Level rows are 0 for neither, 1 for authentication alone and 2 for both. HMACMD5 with
        // privacy NONE gives 1, and with CBC_DES it gives 2.
        CB_SecurityLevel->setCurrentIndex(CB_PrivProtocol->currentIndex() < 1 ? 1 : 2);
    } else {
        // Privacy cannot be used without authentication, so it falls back to NONE. This emits no
        // activated signal, so the dependent fields are set here and not through
        // PrivProtocolChange.
        CB_PrivProtocol->setCurrentIndex(0);
        ED_AuthPassword->setEnabled(false);
        ED_PrivPassword->setEnabled(false);
        CB_PrivProtocol->setEnabled(false);
        CB_SecurityLevel->setCurrentIndex(0);
    }
}

void TConfigForm::PrivProtocolChange()
{
    if (versionIndex() != 2)
        return;
    if (CB_PrivProtocol->currentIndex() < 1) {
        ED_PrivPassword->setEnabled(false);
        // Dropping privacy leaves level 1 while an authentication protocol is chosen, otherwise 0.
        CB_SecurityLevel->setCurrentIndex(CB_AuthProtocol->currentIndex() > 0 ? 1 : 0);
    } else {
        CB_SecurityLevel->setCurrentIndex(2);
        ED_PrivPassword->setEnabled(true);
    }
}

// Checks an edit after every change and puts back its last accepted text when the new one is
// refused. Empty text is accepted, so that the user can clear the field and type anew; SetClick
// refuses it later. A "0" typed into a cleared time-out is below 1, so the field becomes empty
// again.
void TConfigForm::CheckNumber(QLineEdit* edit, bool port)
{
    std::string& last = edit == ED_Port ? lastPort_ : edit == ED_TimeOut ? lastTimeOut_ : lastRetries_;
    const std::string text = Text(edit);
    if (port)
        ShowConfigStatus(1, "");
    // The order of the tests matters: std::stoi is reached only by text of one to three digits, so
    // it can neither throw nor overflow.
    std::string refused;
    if (port && text.size() > 3)
        refused = "Number is 1 ~255";
    else if (text.find_first_not_of("0123456789") != std::string::npos)
        refused = "Character must be 0 to 9";
    else if (!text.empty() && (std::stoi(text) < 1 || std::stoi(text) > 255))
        refused = "Number is 1 ~255";
    if (refused.empty()) {
        last = text;
        return;
    }
    // setText runs this check again for the restored text, and for the port that clears panel 1.
    // The message therefore has to be shown after it.
    edit->setText(plat::toQ(last));
    ShowConfigStatus(1, refused);
}

// Reads the hidden address from left to right and goes back to the last accepted one at the first
// character that breaks a rule. The first part must be 1 to 223 and later parts 0 to 255, with at
// most three digits in each.
void TConfigForm::CheckAddress()
{
    const std::string text = Text(ED_IP);
    if (text.empty()) {
        ShowConfigStatus(0, "");
        lastIp_ = text;
        return;
    }
    std::string refused;
    int part = 0, digits = 0, value = 0, dots = 0;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            // Counting the digits first keeps value at 999 or less.
            if (++digits > 3) {
                refused = "Invalid IP Address!";
                break;
            }
            value = value * 10 + (ch - '0');
            // Tested at every digit, so a leading 0 is refused at once, and "224" passes at 2 and
            // 22 but fails at 224.
            if (part == 0 && (value < 1 || value > 223)) {
                refused = "IP Address is 1~223";
                break;
            }
            if (part > 0 && value > 255) {
                refused = "IP Address is 0~255";
                break;
            }
        } else if (ch == '.' && digits > 0 && dots < 3) {
            // A dot is taken only after a digit and at most three times, so "10..1" ends in the
            // refusal below. The digit count and value start anew for the next part.
            ++dots;
            ++part;
            digits = 0;
            value = 0;
        } else {
            refused = "Invalid IP Address!";
            break;
        }
    }
    if (refused.empty()) {
        lastIp_ = text;
        ShowConfigStatus(0, "");
        return;
    }
    ED_IP->setText(plat::toQ(lastIp_));
    ShowConfigStatus(0, refused);
}

// Fills the fields from a stored user. An empty or unknown name changes nothing, so what is
// already typed stays.
void TConfigForm::LoadUser(const std::string& name)
{
    if (name.empty())
        return;
    const std::optional<appwindows::StoredUser> u = appwindows::ReadUser(name);
    if (!u)
        return;
    ED_AuthPassword->setText(plat::toQ(u->authPassword));
    ED_PrivPassword->setText(plat::toQ(u->privPassword));
    ED_ContextID->setText(plat::toQ(u->contextEngineId));
    ED_Port->setText(plat::toQ(u->port.empty() ? std::string("161") : u->port));
    lastPort_ = Text(ED_Port);
    CB_AuthProtocol->setCurrentIndex(StoredIndex(u->authProtocol, 3));
    // The handler returns at once unless version 3 is chosen. Callers that switch to version 3
    // therefore do so after loading, and EnablingRules then sets the fields by the loaded
    // protocols.
    AuthProtocolChange();
    CB_PrivProtocol->setCurrentIndex(StoredIndex(u->privProtocol, 3));
    PrivProtocolChange();
    // Comes last, so that the stored level replaces the one the handlers worked out.
    CB_SecurityLevel->setCurrentIndex(StoredIndex(u->securityLevel, 3));
    CB_ContextName->setEditText(plat::toQ(u->contextName));
}

void TConfigForm::SaveUser(const std::string& name)
{
    if (name.empty())
        return;
    appwindows::StoredUser u;
    u.authPassword = Text(ED_AuthPassword);
    u.privPassword = Text(ED_PrivPassword);
    u.contextEngineId = Text(ED_ContextID);
    u.port = Text(ED_Port);
    // The protocols and the level are stored as row numbers, which LoadUser reads back through
    // StoredIndex. A list without a choice is written as "-1" and comes back as row 0.
    u.authProtocol = std::to_string(CB_AuthProtocol->currentIndex());
    u.privProtocol = std::to_string(CB_PrivProtocol->currentIndex());
    u.securityLevel = std::to_string(CB_SecurityLevel->currentIndex());
    u.contextName = Text(CB_ContextName);
    appwindows::WriteUser(name, u);
}

void TConfigForm::UserChosen()
{
    LoadUser(Text(CB_UserName));
    SetVersionIndex(2);
}

// Enter makes the typed name the current user. If it is already stored its settings are loaded;
// for a new name the fields keep their contents, ready for SetClick to save under it.
void TConfigForm::UserEntered()
{
    if (Text(CB_UserName).empty())
        return;
    SaveUserName(CB_UserName, appwindows::kUserDataKey);
    LoadUser(Text(CB_UserName));
    SetVersionIndex(2);
}

// Takes the settings in stages. The communities and histories are passed on and stored first, so
// they are kept even if a later check refuses. The remaining settings reach the main window and
// the store only after the number fields and the security settings have passed. The contact test
// comes last, and its outcome does not undo what was stored.
void TConfigForm::SetClick()
{
    // A second click while the test is under way would replace the request still in use.
    if (contactState_ == Running)
        return;
    main_.SetCommunities(CB_RComm->currentText(), CB_WComm->currentText());
    SaveComboHistory(CB_ContextName, kContextNameKey);
    SaveComboHistory(CB_RComm, appwindows::kReadCommunityKey);
    SaveComboHistory(CB_WComm, appwindows::kWriteCommunityKey);
    const std::pair<QLineEdit*, const char*> required[] = {{ED_Port, "Warning : Port is invalid!"},
                                                           {ED_TimeOut, "Warning : Time Out is invalid!"},
                                                           {ED_Retries, "Warning : Retry is invalid!"}};
    for (auto [edit, message] : required)
        if (edit->text().isEmpty()) {
            plat::messageBox(message, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
            return;
        }
    const int version = versionIndex();
    // A protocol the request layer cannot use is refused here, with its text in the dialog's
    // status line: the dialog stays open and neither the settings nor the user take it.
    const int level = std::max(CB_SecurityLevel->currentIndex(), 0);
    const int auth = std::max(CB_AuthProtocol->currentIndex(), 0);
    const int priv = std::max(CB_PrivProtocol->currentIndex(), 0);
    cvsnmp::CvSNMPDefaults chosen;
    chosen.security.version = std::uint8_t(CodeOfRow(kVersionCodes, version));
    chosen.security.securityLevel = CodeOfRow(kSecurityLevelCodes, level);
    chosen.security.authProtocol = CodeOfRow(kAuthProtocolCodes, auth);
    chosen.security.privProtocol = CodeOfRow(kPrivProtocolCodes, priv);
    chosen.security.readCommunity = Text(CB_RComm);
    chosen.security.writeCommunity = Text(CB_WComm);
    chosen.security.securityName = Text(CB_UserName);
    // So is a version without the community or user name the contact test needs: what is missing
    // is said and nothing is sent.
    cvsnmp::CvSNMPErrorCode refused = cvsnmp::CvSNMPSecurityRefusal(chosen.security);
    if (!refused)
        refused = cvsnmp::CvSNMPMissingSetting(chosen.security, false);
    if (refused) {
        ShowConfigStatus(0, cvsnmp::CvSNMPErrorText(refused));
        return;
    }
    // Kept in a member because OnContactReply names the address after this method has gone on.
    address_ = Text(ED_IP);
    chosen.device.address = address_;
    // StoredIndex serves here as a number parser: the bound of 65536 keeps the result within 16
    // bits, and "161" gives 161.
    chosen.device.port = static_cast<std::uint16_t>(StoredIndex(Text(ED_Port), 65536));
    chosen.scope.contextName = Text(CB_ContextName);
    chosen.scope.contextEngineId = Text(ED_ContextID);
    chosen.security.securityModel = snmppp::SNMP_SECURITY_MODEL_USM;
    chosen.security.authPassword = Text(ED_AuthPassword);
    chosen.security.privPassword = Text(ED_PrivPassword);
    main_.SetSnmpDefaults(chosen);

    // The name is stored as the current user before its settings are written under it, so the next
    // start loads this same user.
    SaveUserName(CB_UserName, appwindows::kUserDataKey);
    SaveUser(Text(CB_UserName));
    SaveEditValue(ED_TimeOut, appwindows::kUserDataKey, "TimeOut");
    SaveEditValue(ED_Retries, appwindows::kUserDataKey, "Retry");
    ED_Version->setText(QString::number(std::max(version, 0)));
    SaveEditValue(ED_Version, appwindows::kUserDataKey, appwindows::kVersionValue);

    // Set before the request goes out; set afterwards, it could overwrite an outcome that had
    // already arrived.
    contactState_ = Running;
    ShowConfigStatus(0, "Try to contact remote agent : " + address_ + " ...");
    main_.ShowStatusText(0, "");
    try {
        contact_ = std::make_unique<cvsnmp::CvSNMPRequest>(chosen);
        // Seconds are turned into hundredths: one second becomes 100.
        contact_->timeout = ContactTimeoutSeconds() * 100;
        contact_->retries = 0;
        // Asks for the system uptime, a standard MIB-II value that needs no more than read access.
        // The empty row ends the table.
        const cvsnmp::CvSNMPVar rows[] = {{"1.3.6.1.2.1.1.3", "System Uptime", CV_SNMP_TIMETICKS, CV_SNMP_READONLY},
                                          {}};
        contact_->varList = cvsnmp::CvSNMPVarList(rows, SVT_SV, 0);
        clock_.restart();
        cvsnmp::CvSNMPGet(*contact_, &ConfigReply::Done, this, true);
    } catch (const std::exception& e) {
        ShowConfigStatus(0, e.what());
        // No reply will come for a request that could not be sent, so the state must leave Running
        // or closing would wait out its full time limit.
        contactState_ = Idle;
    }
    // Closes with the test still under way: CloseDialog holds the dialog until OnContactReply has
    // run or the time is up.
    closeForm();
}

// Ends the contact test. Idle stands for an agent that answered and Failed for an error; either
// one lets the wait in CloseDialog finish. The text also goes to the main window, because this
// dialog is about to close.
void TConfigForm::OnContactReply(const cvsnmp::CvSNMPError& error)
{
    try {
        const std::string text = error.code == 0 ? "SNMP agent : " + address_ + " contacted" : error.message;
        contactState_ = error.code == 0 ? Idle : Failed;
        ShowConfigStatus(0, text);
        main_.ShowStatusText(0, text);
    } catch (const std::exception&) {
        ShowConfigStatus(0, "SNMP Packet Error!");
        main_.ShowStatusText(0, "SNMP Packet Error!");
        // Set on this path too, so that a failure while reporting cannot leave the wait running.
        contactState_ = Failed;
    }
    // When CloseDialog is already waiting, this call returns from it at once through closing_.
    closeForm();
}

void TConfigForm::ExitClick()
{
    main_.ShowStatusText(0, "");
    closeForm();
}

void TConfigForm::DeleteClick()
{
    // Copied before the question and the removal, because removing the list's current item changes
    // the edit text.
    const std::string user = Text(CB_UserName);
    if (user.empty())
        return;
    if (plat::messageBox("Arr you sure to delete user : " + user, "Warning", plat::MsgIcon::Warning,
                         plat::MsgButtons::YesNo) != plat::mrYes)
        return;
    const int at = CB_UserName->findText(plat::toQ(user), Qt::MatchExactly);
    // A name that is not in the list has no stored user removed; the fields are cleared all the
    // same.
    if (at >= 0) {
        CB_UserName->removeItem(at);
        appwindows::DeleteUser(user);
    }
    CB_UserName->setEditText("");
    ED_ContextID->clear();
    ED_AuthPassword->clear();
    ED_PrivPassword->clear();
    CB_AuthProtocol->setCurrentIndex(-1);
    CB_PrivProtocol->setCurrentIndex(-1);
    CB_ContextName->setEditText("");
    CB_SecurityLevel->setCurrentIndex(-1);
    ED_Port->clear();
    // CheckNumber goes back to this text, so a refused port now returns to empty and not to the
    // deleted user's port.
    lastPort_.clear();
    // Version 3 stays chosen, and the rules run again: with no authentication protocol selected,
    // both passwords and the privacy protocol are disabled.
    SetVersionIndex(2);
}

// Holds the close until the contact test has ended. The time already spent since sending is taken
// off the limit: with a limit of 10000 ms and 200 ms gone, at most 9800 ms are left. When no test
// is running the condition is met from the start.
void TConfigForm::CloseDialog(plat::CloseAction& action)
{
    if (closing_)
        return;
    // Set before the wait, because events run during it and OnContactReply calls closeForm again;
    // that nested call must not start a second wait.
    closing_ = true;
    // The contact test's answer or time-out is waited for: the main window then shows it.
    plat::waitForEvents(std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(ContactWaitMs() - clock_.elapsed()),
                        [this] { return contactState_ != Running; });
    (void)action;
}

// ---- Browse Parameters ----

TSet_SNMP_Params::TSet_SNMP_Params(QWidget* owner, AgentEdits edits, appwindows::HistoryLimits limits)
    : plat::Form(owner), edits_(edits), limits_(limits)
{
    setObjectName("Set_SNMP_Params");
    setCaption("Browse Parameters");
    setPosition(plat::poScreenCenter);
    setBorderStyle(plat::bsDialog);
    setClientSize(291, 200);
    QWidget* c = client();
    auto* label = new QLabel("Agent IP : ", c);
    label->setGeometry(16, 16, 80, 21);
    label->setStyleSheet("color: blue; font-weight: bold;");
    CB_Agent_IP = History(c, "CB_Agent_IP");
    CB_Agent_IP->setGeometry(100, 16, 170, 21);
    auto* group = new QGroupBox("Community String", c);
    group->setObjectName("GroupBox1");
    group->setStyleSheet("QGroupBox { color: red; font-weight: bold; } QLabel { color: blue; font-weight: bold; }");
    group->setGeometry(16, 48, 259, 105);
    auto* read = new QLabel("Read :   ", group);
    read->setGeometry(12, 28, 70, 21);
    CB_Read_Comm_Str = History(group, "CB_Read_Comm_Str");
    CB_Read_Comm_Str->setGeometry(84, 28, 160, 21);
    auto* write = new QLabel("Write :  ", group);
    write->setGeometry(12, 64, 70, 21);
    CB_Write_Comm_Str = History(group, "CB_Write_Comm_Str");
    CB_Write_Comm_Str->setGeometry(84, 64, 160, 21);
    Set_RpnButton = new mibprogress::TRpnButton(c);
    Set_RpnButton->setObjectName("Set_RpnButton");
    Set_RpnButton->SetCaption("OK");
    Set_RpnButton->setGeometry(24, 169, 105, 25);
    Cancel_RpnButton = new mibprogress::TRpnButton(c);
    Cancel_RpnButton->setObjectName("Cancel_RpnButton");
    Cancel_RpnButton->SetCaption("Cancel");
    Cancel_RpnButton->setGeometry(160, 169, 105, 25);
    Set_RpnButton->OnClick = [this](QObject*) { OkClick(); };
    // Leaves the caller's edits and the stored histories as they were.
    Cancel_RpnButton->OnClick = [this](QObject*) { setModalResult(plat::mrCancel); };
    LoadComboHistory(CB_Agent_IP, appwindows::kAgentIpKey, limits_);
    // The communities use the same keys as the configuration dialog, so a string entered in one is
    // offered in the other.
    LoadComboHistory(CB_Read_Comm_Str, appwindows::kReadCommunityKey, limits_);
    LoadComboHistory(CB_Write_Comm_Str, appwindows::kWriteCommunityKey, limits_);
    doCreate();
}

// Takes the three values together or not at all: if one is empty, a warning is shown, the dialog
// stays open and nothing is written. The edits belong to the caller and must outlive this dialog.
void TSet_SNMP_Params::OkClick()
{
    if (CB_Agent_IP->currentText().isEmpty() || CB_Read_Comm_Str->currentText().isEmpty() ||
        CB_Write_Comm_Str->currentText().isEmpty()) {
        plat::messageBox("Parameter(s) should not be empty.", {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        return;
    }
    edits_.address->setText(CB_Agent_IP->currentText());
    edits_.readCommunity->setText(CB_Read_Comm_Str->currentText());
    edits_.writeCommunity->setText(CB_Write_Comm_Str->currentText());
    SaveComboHistory(CB_Agent_IP, appwindows::kAgentIpKey, limits_);
    SaveComboHistory(CB_Read_Comm_Str, appwindows::kReadCommunityKey, limits_);
    SaveComboHistory(CB_Write_Comm_Str, appwindows::kWriteCommunityKey, limits_);
    setModalResult(plat::mrOk);
}

// ---- Add Table Entry, Confirm ----

TAddTable::TAddTable(QWidget* owner, const std::string&) : plat::Form(owner)
{
    setObjectName("AddTable");
    setCaption("Add Table Entry");
    setGeometry(391, 114, 514, 480);
    QPalette pal = palette();
    // The colour goes into a copy of the palette, so the form's other colours stay as they are.
    pal.setColor(QPalette::Window, plat::toQColor(12568251));
    setPalette(pal);
    doCreate();
}

TForm_Message::TForm_Message(QWidget* owner) : plat::Form(owner)
{
    setObjectName("Form_Message");
    setCaption("Confirm");
    setBorderStyle(plat::bsDialog);
    auto* layout = new QVBoxLayout(client());
    Label1 = new QLabel("Label1", client());
    layout->addWidget(Label1);
    auto* row = new QHBoxLayout;
    // Pairs each caption with the member that receives the button and the modal result it returns,
    // which tells the caller what was chosen: mrOk to overwrite, mrIgnore to skip, mrNo to stop.
    const struct {
        QPushButton** button;
        const char* caption;
        int result;
    } buttons[] = {
        {&Button1, "Overwrite", plat::mrOk}, {&Button2, "Ignore", plat::mrIgnore}, {&Button3, "Stop", plat::mrNo}};
    for (const auto& b : buttons) {
        *b.button = new QPushButton(b.caption, client());
        row->addWidget(*b.button);
        // Copied because the table ends with the constructor, while the click handler runs later.
        const int result = b.result;
        connect(*b.button, &QPushButton::clicked, this, [this, result] { setModalResult(result); });
    }
    layout->addLayout(row);
    doCreate();
}

} // namespace appwindows
