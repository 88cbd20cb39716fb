// "SNMP Configuration" and "Browse Parameters" against Net-SNMP's snmpd in the test's private
// network namespace: each version and SNMPv3 user tried at once and loaded again after a restart,
// the agent's USM refusals, a silent agent, the typing checks, Delete User, and the histories.
#include "KelvrinGui.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/ui/SnmpForms.h>
#include <mib/progress/RpnButton.h>
#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <mib/workbench/ui/MainForm.h>
#include <plat/Controls.h>
#include <plat/QtText.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kelvrin;
using namespace cvsnmp;
using appwindows::TConfigForm;
using appwindows::TSet_SNMP_Params;

namespace {

using appwindows::testing::Installation;

// One row of what is entered in the dialog. version, auth and priv are indexes into its radio
// buttons and lists, not the numbers the program stores: version 2 is SNMPv3, which is kept as 3.
// The user, protocol and password fields are read only when version is 2.
struct Choice {
    int version;
    const char* user;
    int auth;
    const char* authPassword;
    int priv;
    const char* privPassword;
};

// The installation and the agent are shared by the whole suite, while each test gets its own main
// window and responder. Settings a test stores therefore remain for the next one.
class ConfigDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        inst = new Installation;
        orvtest::SnmpdConfig cfg = kelvrintest::AgentWithUsers();
        cfg.users.push_back({"shaonly", "SHA", "shaonlypass", "", ""});
        agent = new orvtest::Snmpd(cfg);
        appwindows::testing::StoreSnmpSettings({"1", "public", "", "", "", ""});
    }
    static void TearDownTestSuite()
    {
        delete agent;
        delete inst;
    }
    void SetUp() override
    {
        main = std::make_unique<TMainForm>();
        main->CB_IP->setEditText("127.0.0.1");
    }

    // Qt emits activated only when a person chooses an entry, not for setCurrentIndex, so the
    // signal is sent by hand. It also goes out when index is already current and setCurrentIndex
    // changes nothing.
    static void Pick(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // Runs the dialog: `fill` sets it up, then OK. Returns the dialog's status text while it
    // waited, and the main window's status text after it closed.
    std::pair<std::string, std::string> Configure(const std::function<void(TConfigForm&)>& fill, qint64* ms = nullptr)
    {
        std::string waiting;
        responder.onModal(
            [&](QWidget& d) {
                auto& c = static_cast<TConfigForm&>(d);
                fill(c);
                // Queued before the click, the timer can fire only once the click, or what it
                // starts, processes events, which is how the text shown during the attempt is
                // caught. Taking c as context drops the timer if the dialog is gone first.
                QTimer::singleShot(0, &c, [&c, &waiting] { waiting = c.StatusBar1->panel(0)->text(); });
                QElapsedTimer t;
                t.start();
                c.BT_Set->click();
                // The clock starts after fill, so this is the time of the click alone, including
                // the contact attempt it runs before returning.
                if (ms)
                    *ms = t.elapsed();
            },
            "ConfigForm");
        // The handler must be in place before this call, which returns only when the dialog has
        // closed; waiting is captured by reference and stays alive until then.
        main->ConfigurationButton();
        return {waiting, main->StatusBar1->panel(0)->text()};
    }
    // ch is captured by value, so a braced temporary may be passed and the function run later, but
    // its strings are pointers and must outlive it; the callers use literals.
    static std::function<void(TConfigForm&)> Choose(const Choice& ch)
    {
        return [ch](TConfigForm& c) {
            c.Version[ch.version]->setChecked(true);
            c.CB_RComm->setEditText("public");
            c.CB_WComm->setEditText("private");
            if (ch.version != 2)
                return;
            c.CB_UserName->setEditText(ch.user);
            // Authentication is picked before privacy because the privacy list is disabled while
            // no authentication protocol is chosen, as TypingEnablingAndDeleteUser checks.
            Pick(c.CB_AuthProtocol, ch.auth);
            c.ED_AuthPassword->setText(ch.authPassword);
            Pick(c.CB_PrivProtocol, ch.priv);
            c.ED_PrivPassword->setText(ch.privPassword);
        };
    }

    static Installation* inst;
    static orvtest::Snmpd* agent;
    std::unique_ptr<TMainForm> main;
    plat::testing::ScriptedResponder responder;
};
Installation* ConfigDialog::inst = nullptr;
orvtest::Snmpd* ConfigDialog::agent = nullptr;

const char* kContacted = "SNMP agent : 127.0.0.1 contacted";

TEST_F(ConfigDialog, EveryVersionAndUserIsTriedAndKept)
{
    // The outer numbers are those expected after loading. For SNMPv3 each protocol is one above
    // its list index: md5des with auth 1 and priv 1 loads as 2 and 2, and shaonly with priv 0
    // loads as 1. Level 3 is authentication with privacy, 2 authentication alone.
    const struct {
        Choice choice;
        int version, authProtocol, privProtocol, level;
    } cases[] = {
        {{0, "", 0, "", 0, ""}, 0, 0, 0, 0},
        {{1, "", 0, "", 0, ""}, 1, 0, 0, 0},
        {{2, "md5des", 1, "md5password", 1, "despassword"}, 3, 2, 2, 3},
        {{2, "shades", 2, "shapassword", 1, "shaprivpass"}, 3, 3, 2, 3},
        {{2, "shaonly", 2, "shaonlypass", 0, ""}, 3, 3, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.choice.version) + " " + c.choice.user);
        const auto [waiting, shown] = Configure(Choose(c.choice));
        EXPECT_EQ(waiting, "Try to contact remote agent : 127.0.0.1 ...");
        EXPECT_EQ(shown, kContacted);
        EXPECT_EQ(plat::fromQ(main->Edit3->text()), "public");
        EXPECT_EQ(plat::fromQ(main->Edit4->text()), "private");
        // A restart loads the choice.
        main = std::make_unique<TMainForm>();
        const CvSNMPSecurity& loaded = main->snmpDefaults().security;
        EXPECT_EQ(loaded.version, c.version);
        EXPECT_EQ(loaded.readCommunity, "public");
        // The protocol and level zeros of the first two rows are not compared, since those
        // versions have no user.
        if (c.version == 3) {
            EXPECT_EQ(loaded.securityName, c.choice.user);
            EXPECT_EQ(loaded.authProtocol, c.authProtocol);
            EXPECT_EQ(loaded.privProtocol, c.privProtocol);
            EXPECT_EQ(loaded.securityLevel, c.level);
            EXPECT_EQ(loaded.authPassword, c.choice.authPassword);
        }
        // The dialog opens at the stored version and user.
        responder.onModal(
            [&](QWidget& d) {
                auto& cf = static_cast<TConfigForm&>(d);
                EXPECT_EQ(cf.versionIndex(), c.choice.version);
                EXPECT_TRUE(cf.RG_SNMPProtoclVersion->isEnabled());
                EXPECT_EQ(cf.CB_UserName->isEnabled(), c.version == 3);
                if (c.version == 3) {
                    EXPECT_EQ(plat::fromQ(cf.CB_UserName->currentText()), c.choice.user);
                    EXPECT_EQ(cf.ED_AuthPassword->echoMode(), QLineEdit::Password);
                    // privProtocol 1 is no privacy, so the password field is disabled for shaonly
                    // and enabled for md5des and shades.
                    EXPECT_EQ(cf.ED_PrivPassword->isEnabled(), c.privProtocol != 1);
                    if (std::string(c.choice.user) == "shades")
                        plat::testing::grabToPng(cf, plat::testing::outputDir() + "/kelvrin-config.png");
                }
                cf.BT_Exit->click();
            },
            "ConfigForm");
        main->CB_IP->setEditText("127.0.0.1");
        main->ConfigurationButton();
    }
    // Passwords are stored sealed only.
    const std::string store = inst->userStore();
    // Covers every password typed in the cases above, so a new case with another password needs it
    // added here.
    for (const char* secret : {"md5password", "despassword", "shapassword", "shaprivpass", "shaonlypass"})
        EXPECT_EQ(store.find(secret), std::string::npos) << secret;
    // front() is evaluated only when the expectation fails, that is when the list has an entry, so
    // an empty list is not read.
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

TEST_F(ConfigDialog, RefusalsAndSilence)
{
    // A wrong authentication password, then the right one.
    EXPECT_EQ(Configure(Choose({2, "md5des", 1, "wrongpassword", 1, "despassword"})).second,
              "(SNMPv3USM) Authentication failure!");
    EXPECT_EQ(Configure(Choose({2, "md5des", 1, "md5password", 1, "despassword"})).second, kContacted);
    EXPECT_EQ(Configure(Choose({2, "nosuchuser", 1, "md5password", 1, "despassword"})).second,
              "(SNMPv3USM) Unknown SecurityName!");
    // CBC_IDEA is refused on OK: the dialog stays open with the text in its own status line, and
    // neither the user's stored choice nor the request settings take it.
    const std::string storedPriv =
        appwindows::ReadKeyValue(std::string(appwindows::kUserDataKey) + "\\md5des", "Priv Protocol");
    // The later comparison proves something only if the store starts from CBC_DES: with 2 already
    // there, an accepted CBC_IDEA would look unchanged. ASSERT stops the test in that case.
    ASSERT_EQ(storedPriv, "1");
    // A copy, not a reference: the later checks would otherwise compare the settings with
    // themselves.
    const CvSNMPSecurity before = main->snmpDefaults().security;
    std::string idea;
    bool openAfterOk = false;
    responder.onModal(
        [&](QWidget& d) {
            auto& c = static_cast<TConfigForm&>(d);
            // Configure cannot be used here, since its handler returns after OK and relies on the
            // dialog closing, while a refused choice keeps it open until BT_Exit.
            Choose({2, "md5des", 1, "md5password", 2, "despassword"})(c);
            c.BT_Set->click();
            plat::testing::processEvents(50);
            openAfterOk = c.isVisible();
            idea = c.StatusBar1->panel(0)->text();
            c.BT_Exit->click();
        },
        "ConfigForm");
    main->ConfigurationButton();
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(idea, "(SNMPv3USM) Unsupported PrivProtocol!");
    EXPECT_EQ(appwindows::ReadKeyValue(std::string(appwindows::kUserDataKey) + "\\md5des", "Priv Protocol"),
              storedPriv);
    EXPECT_EQ(main->snmpDefaults().security.privProtocol, before.privProtocol);
    EXPECT_EQ(main->snmpDefaults().security.version, before.version);
    int reopened = -1;
    responder.onModal(
        [&](QWidget& d) {
            auto& c = static_cast<TConfigForm&>(d);
            c.CB_UserName->setEditText("md5des");
            c.UserChosen();
            reopened = c.CB_PrivProtocol->currentIndex();
            c.BT_Exit->click();
        },
        "ConfigForm");
    main->ConfigurationButton();
    EXPECT_EQ(reopened, 1) << "the dialog reopens with the stored CBC_DES";

    // A silent agent: the program's own second, whatever the time-out edit holds.
    agent->pause();
    qint64 ms = 0;
    std::pair<std::string, std::string> shown;
    {
        const appwindows::testing::FixedTimeouts own("");
        shown = Configure(
            [](TConfigForm& c) {
                Choose({1, "", 0, "", 0, ""})(c);
                c.ED_TimeOut->setText("255");
            },
            &ms);
    }
    // Resumed before the checks, because the agent belongs to the suite and later tests need its
    // answers.
    agent->resume();
    EXPECT_EQ(shown.second, "(SNMPClass) SNMP request timed out!");
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 60000); // far below the 255 seconds typed
    EXPECT_EQ(appwindows::ReadKeyValue(appwindows::kUserDataKey, "TimeOut"), "255");
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

TEST_F(ConfigDialog, TypingEnablingAndDeleteUser)
{
    responder.answerMessage(plat::mrOk, "Warning : Port is invalid!");
    // The two delete questions have the same text, so the order of their answers decides which
    // click is refused: No for the first, Yes for the second.
    responder.answerMessage(plat::mrNo, "Arr you sure to delete user : shades");
    responder.answerMessage(plat::mrYes, "Arr you sure to delete user : shades");
    responder.onModal(
        [&](QWidget& d) {
            auto& c = static_cast<TConfigForm&>(d);
            // Typed a character at a time.
            auto type = [](QLineEdit* e, const std::string& keys) {
                // The text is read back before each key, so a character the dialog removed does
                // not return with the next one. With "1234" the steps give 1, 12 and 123, and the
                // 4 is dropped since 1234 exceeds 255.
                for (char k : keys)
                    plat::testing::typeText(e, plat::fromQ(e->text()) + k);
            };
            c.ED_Port->clear();
            type(c.ED_Port, "1234");
            EXPECT_EQ(plat::fromQ(c.ED_Port->text()), "123");
            EXPECT_EQ(c.StatusBar1->panel(1)->text(), "Number is 1 ~255");
            c.ED_Port->clear();
            type(c.ED_Port, "0");
            EXPECT_EQ(plat::fromQ(c.ED_Port->text()), "");
            type(c.ED_Port, "2x");
            EXPECT_EQ(plat::fromQ(c.ED_Port->text()), "2");
            EXPECT_EQ(c.StatusBar1->panel(1)->text(), "Character must be 0 to 9");
            // The empty port is what makes the OK below fail with "Port is invalid!", the first
            // answer set up above.
            c.ED_Port->clear();
            c.Version[1]->setChecked(true);
            c.BT_Set->click(); // refused: the dialog stays

            // The enabling rules over the three lists.
            c.Version[2]->setChecked(true);
            Pick(c.CB_AuthProtocol, 0);
            EXPECT_FALSE(c.ED_AuthPassword->isEnabled());
            EXPECT_FALSE(c.CB_PrivProtocol->isEnabled());
            // The level list follows the two protocol choices: index 0 with neither, 1 with
            // authentication alone, 2 with both. It is disabled, so it cannot be chosen by hand.
            EXPECT_EQ(c.CB_SecurityLevel->currentIndex(), 0);
            Pick(c.CB_AuthProtocol, 2);
            EXPECT_TRUE(c.ED_AuthPassword->isEnabled());
            EXPECT_FALSE(c.ED_PrivPassword->isEnabled());
            EXPECT_EQ(c.CB_SecurityLevel->currentIndex(), 1);
            Pick(c.CB_PrivProtocol, 1);
            EXPECT_TRUE(c.ED_PrivPassword->isEnabled());
            EXPECT_EQ(c.CB_SecurityLevel->currentIndex(), 2);
            EXPECT_FALSE(c.CB_SecurityLevel->isEnabled());
            c.Version[0]->setChecked(true);
            EXPECT_FALSE(c.ED_AuthPassword->isEnabled());
            EXPECT_TRUE(c.CB_RComm->isEnabled());

            // Delete User asks, then clears the user's fields.
            c.CB_UserName->setEditText("shades");
            // Entering the name in code may not enable the button, and click() does nothing on a
            // disabled one.
            c.BT_Delete->setEnabled(true);
            c.BT_Delete->click();
            EXPECT_EQ(plat::fromQ(c.CB_UserName->currentText()), "shades");
            c.BT_Delete->click();
            EXPECT_EQ(plat::fromQ(c.CB_UserName->currentText()), "");
            EXPECT_EQ(plat::fromQ(c.ED_Port->text()), "");
            EXPECT_EQ(c.CB_AuthProtocol->currentIndex(), -1);
            // SNMPv1 was checked before the deletion, so 2 shows that deleting a user turns the
            // dialog to SNMPv3.
            EXPECT_EQ(c.versionIndex(), 2);
            EXPECT_EQ(c.CB_UserName->findText("shades"), -1);
            c.BT_Exit->click();
        },
        "ConfigForm");
    main->ConfigurationButton();
    // Both outcomes are accepted: no entry at all, or one left without its password.
    EXPECT_FALSE(appwindows::ReadUser("shades") && !appwindows::ReadUser("shades")->authPassword.empty());
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();

    // An address the main window does not take opens nothing.
    responder.answerMessage(plat::mrOk, "Warning : IP Address is invalid!");
    main->CB_IP->setEditText("300.1.1.1");
    main->ConfigurationButton();
    // Zero pending means the warning box did appear and took its answer.
    EXPECT_EQ(responder.pending(), 0);
}

TEST_F(ConfigDialog, BrowseParameters)
{
    appwindows::WriteKeyValue(appwindows::kAgentIpKey, "0", "127.0.0.1");
    responder.answerMessage(plat::mrOk, "Parameter(s) should not be empty.");
    responder.onModal(
        [](QWidget& d) {
            auto& b = static_cast<TSet_SNMP_Params&>(d);
            EXPECT_EQ(b.caption(), "Browse Parameters");
            EXPECT_EQ(plat::fromQ(b.CB_Agent_IP->currentText()), "127.0.0.1");
            b.CB_Read_Comm_Str->setEditText("");
            // Refused for the empty read community: the box is answered and the dialog stays open,
            // so the same handler can correct the fields and click again.
            b.Set_RpnButton->Click();
            b.CB_Agent_IP->setEditText("10.1.2.3");
            b.CB_Read_Comm_Str->setEditText("readme");
            b.CB_Write_Comm_Str->setEditText("writeme");
            b.Set_RpnButton->Click();
        },
        "Set_SNMP_Params");
    main->BrowseParametersCommand();
    EXPECT_EQ(plat::fromQ(main->Edit1->text()), "10.1.2.3");
    EXPECT_EQ(plat::fromQ(main->Edit3->text()), "readme");
    EXPECT_EQ(plat::fromQ(main->Edit4->text()), "writeme");
    EXPECT_EQ(appwindows::ReadKeyValue(appwindows::kAgentIpKey, "0"), "10.1.2.3");
    EXPECT_EQ(appwindows::ReadKeyValue(appwindows::kReadCommunityKey, "0"), "readme");
    const auto history = appwindows::ReadHistory(appwindows::kWriteCommunityKey);
    EXPECT_NE(std::find(history.begin(), history.end(), "writeme"), history.end());

    // Cancel writes nothing.
    responder.onModal(
        [](QWidget& d) {
            auto& b = static_cast<TSet_SNMP_Params&>(d);
            b.CB_Agent_IP->setEditText("10.9.9.9");
            b.Cancel_RpnButton->Click();
        },
        "Set_SNMP_Params");
    main->BrowseParametersCommand();
    EXPECT_EQ(plat::fromQ(main->Edit1->text()), "10.1.2.3");
    EXPECT_EQ(appwindows::ReadKeyValue(appwindows::kAgentIpKey, "0"), "10.1.2.3");
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

} // namespace
