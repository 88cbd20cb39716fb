// The Encryption and Statistic pages, the advanced form and the site survey and link quality
// windows against the simulated access point; what is written is read back from its log.
#include "ApTestSupport.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/core/CvStatus.h>
#include <modules/skylane/ui/AdvancedForm.h>
#include <modules/skylane/ui/SiteSurveyForm.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/testing/UserInput.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <thread>

using namespace skylane;
using namespace aptest;

namespace {

using ApFormsTest = ApWindowTest;

// The Privacy Group Sets in the log after `from`.
std::vector<Pdu> privacySets(const std::vector<Pdu>& log, size_t from)
{
    std::vector<Pdu> out;
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].type == "set" && log[i].varbinds.back().oid == "2.1.7.0")
            out.push_back(log[i]);
    return out;
}

std::vector<std::string> oidsOf(const Pdu& p)
{
    std::vector<std::string> out;
    for (const VarBind& v : p.varbinds)
        out.push_back(v.oid);
    return out;
}

std::vector<std::string> column(const plat::ListView* list, int sub)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->items().count(); ++i)
        out.push_back(sub < 0 ? list->items().item(i)->caption() : list->items().item(i)->subItem(sub));
    return out;
}

// BT_Apply follows the window's changes, and with nothing changing no timer runs.
TEST_F(ApFormsTest, ApplyButtonFollowsTheChangesWithNoTimerRunningWhileTheyAgree)
{
    TMainForm* form = open();
    // Pumps as the program's own loop does, asleep between events, until `done` holds (10 s at most).
    auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i)
            devlib::CvProcessMessages(100);
        return done();
    };
    EXPECT_TRUE(until([&] { return !form->BT_Apply->isEnabled() && !form->ApplyEnableTimer->isActive(); }));
    form->PageControl->setCurrentIndex(2);
    keyIn(form->ED_ESSID, "Lobby");
    EXPECT_TRUE(until([&] { return form->BT_Apply->isEnabled(); }));
    EXPECT_TRUE(until([&] { return !form->ApplyEnableTimer->isActive(); }));
    // The edit shows what was read again: nothing is changed.
    plat::testing::type(form->ED_ESSID, "wireless");
    EXPECT_TRUE(until([&] { return !form->BT_Apply->isEnabled(); }));
    EXPECT_TRUE(until([&] { return !form->ApplyEnableTimer->isActive(); }));
}

TEST_F(ApFormsTest, WepKeysTypedOrDerived)
{
    TMainForm* form = open();
    form->PageControl->setCurrentIndex(3);
    // After the read every key shows zero bytes, nothing marked.
    EXPECT_EQ(plat::fromQ(form->ED_Key[0]->text()), ""); // WEP disabled: no key length
    ASSERT_TRUE(choose(form->CB_WepType, "Enable 64"));
    ASSERT_TRUE(choose(form->CB_ActiveKey, "WEP Key 2"));
    EXPECT_EQ(plat::fromQ(form->ED_Key[1]->text()), "0000000000");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(form->ED_Key[k]->isEnabled(), k == 1) << k;
    EXPECT_TRUE(form->CK_QuickKey->isEnabled());
    EXPECT_EQ(form->ED_Key[1]->echoMode(), QLineEdit::Password);

    // Nine digits: incomplete, Apply refuses and sends nothing.
    keyIn(form->ED_Key[1], "123456789");
    EXPECT_EQ(form->WepKeyState(2), 1);
    const size_t before = ap.logSize();
    responder.answerMessage(plat::mrOk, "The length of the wep key is not enough!");
    EXPECT_FALSE(form->ApplyChanges());
    EXPECT_EQ(ap.logSize(), before);
    // An eleventh digit is not taken: exactly ten.
    keyIn(form->ED_Key[1], "0a1b2c3d4e5");
    EXPECT_EQ(plat::fromQ(form->ED_Key[1]->text()).size(), 10u);
    EXPECT_EQ(form->WepKeyState(2), 2);
    EXPECT_TRUE(form->ApplyChanges());
    auto sets = privacySets(ap.log(), before);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(oidsOf(sets[0]), (std::vector<std::string>{"2.2.2.0", "2.2.6.0", "2.2.5.0", "2.1.7.0"}));
    EXPECT_EQ(sets[0].varbinds[0].hex, "0A1B2C3D4E");
    EXPECT_EQ(sets[0].varbinds[1].value, "2");
    EXPECT_EQ(sets[0].varbinds[2].value, "1");

    // The quick key: every key derived, shown in clear, all four written.
    form->CK_QuickKey->click();
    EXPECT_TRUE(form->ED_QuickKey->isEnabled());
    keyIn(form->ED_QuickKey, "123456789");
    EXPECT_EQ(plat::fromQ(form->ED_Key[0]->text()).substr(0, 8), "2639F4CB");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(form->ED_Key[k]->echoMode(), QLineEdit::Normal);
        EXPECT_FALSE(form->ED_Key[k]->isEnabled());
        EXPECT_EQ(form->WepKeyState(k + 1), 2);
    }
    EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/skylane-encryption.png"));
    ASSERT_TRUE(ap.waitAwake()); // the last Apply's reset
    const size_t mark = ap.logSize();
    EXPECT_TRUE(form->ApplyChanges()) << panel1();
    sets = privacySets(ap.log(), mark);
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].varbinds.size(), 7u);
    EXPECT_EQ(sets[0].varbinds[0].hex.substr(0, 8), "2639F4CB");
    // Unchecking turns the keys back to hidden zero bytes.
    form->CK_QuickKey->click();
    EXPECT_EQ(plat::fromQ(form->ED_Key[0]->text()), "0000000000");
    EXPECT_EQ(form->ED_Key[0]->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form->AnyWepKeyComplete());
    EXPECT_TRUE(responder.unexpected().empty());
}

// Closing with a key half typed and a changed network name: the key's leave check, then the
// question, each box alone. Every box here takes the focus as a real one does.
TEST_F(ApFormsTest, ClosingChecksTheKeyBeingTypedBeforeItAsks)
{
    TMainForm* form = open();
    form->PageControl->setCurrentIndex(0);
    keyIn(form->ED_ESSID, "office");
    form->PageControl->setCurrentIndex(3);
    ASSERT_TRUE(choose(form->CB_WepType, "Enable 64"));
    ASSERT_TRUE(choose(form->CB_ActiveKey, "WEP Key 2"));
    form->activateWindow();
    form->ED_Key[1]->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return form->ED_Key[1]->hasFocus(); }, std::chrono::seconds(60)));
    keyIn(form->ED_Key[1], "123456789");

    struct Shown {
        std::string text;
        int over; // boxes open beneath it
    };
    std::vector<Shown> shown;
    int open = 0;
    plat::DialogHooks hooks = plat::dialogHooks();
    hooks.message = [&](const plat::MessageRequest& r) {
        shown.push_back({r.text, open});
        ++open;
        QWidget box;
        box.setWindowTitle(plat::toQ(r.caption));
        box.show();
        box.activateWindow();
        pumpUntil([&] { return QApplication::activeWindow() == &box; }, std::chrono::seconds(2));
        box.close();
        --open;
        return r.buttons == plat::MsgButtons::YesNo ? int(plat::mrNo) : r.defaultButton;
    };
    const plat::DialogHooks previous = plat::setDialogHooks(hooks);
    EXPECT_TRUE(form->closeForm());
    plat::setDialogHooks(previous);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Please enter a string whose length is 10.");
    EXPECT_EQ(shown[0].over, 0);
    EXPECT_EQ(shown[1].text.rfind("You have changed some values!", 0), 0u) << shown[1].text;
    EXPECT_EQ(shown[1].over, 0);
}

// Without a key length no key is taken and no box asks for a length: a WEP type whose read failed,
// where the key edits say why the length is unknown and the group, changed, is refused by name
// with nothing sent; and WEP disabled, the key edits having shown the keys read.
TEST_F(ApFormsTest, WithoutAKeyLengthNoKeyIsTakenAndNoLengthAsked)
{
    ASSERT_EQ("ok", ap.control("error " + kAp + "2.2 5"));
    responder.answerMessage(plat::mrOk, "Retrieved data is not complete!");
    TMainForm* form = open();
    ASSERT_EQ("ok", ap.control("error off"));
    form->PageControl->setCurrentIndex(3);
    EXPECT_EQ(form->CB_WepType->currentIndex(), -1);
    ASSERT_TRUE(choose(form->CB_ActiveKey, "WEP Key 1"));
    const std::string why = plat::fromQ(form->ED_Key[0]->placeholderText());
    EXPECT_EQ(0u, why.rfind("Key length unknown: The read failed", 0)) << why;
    plat::testing::typeInto(form->ED_Key[0], "0123456789");
    EXPECT_EQ(plat::fromQ(form->ED_Key[0]->text()), "");
    const size_t before = ap.logSize();
    EXPECT_FALSE(form->ApplyChanges());
    EXPECT_EQ(ap.logSize(), before);
    EXPECT_EQ(0u, panel1().rfind(std::string("Set:") + devlib::kReadFailedText, 0)) << panel1();
    EXPECT_NE(std::string::npos, panel1().find("Request:Privacy Group")) << panel1();

    watch_->reset();
    form->BT_Refresh->click();
    EXPECT_EQ(plat::fromQ(form->CB_WepType->currentText()), "Disabled");
    ASSERT_TRUE(choose(form->CB_ActiveKey, "WEP Key 1"));
    EXPECT_TRUE(form->ED_Key[0]->isEnabled());
    EXPECT_EQ(form->ED_Key[0]->placeholderText(), "");
    plat::testing::typeInto(form->ED_Key[0], "0123456789");
    EXPECT_EQ(plat::fromQ(form->ED_Key[0]->text()), "");
    EXPECT_EQ(form->WepKeyState(1), 0);
    EXPECT_EQ(responder.messageTexts(), std::vector<std::string>{"Retrieved data is not complete!"});
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(ApFormsTest, WepKeyInByteEdits)
{
    program.dir.write("Skylane.ini", "[MainForm Hidden]\nED_Key1=1\n");
    TMainForm* form = open();
    EXPECT_FALSE(form->SingleKeyLayout(1));
    EXPECT_TRUE(form->SingleKeyLayout(2));
    EXPECT_EQ(form->findChild<QLineEdit*>("Edit13"), form->KeyByte[0][12]);
    ASSERT_TRUE(choose(form->CB_WepType, "Enable 64"));
    ASSERT_TRUE(choose(form->CB_ActiveKey, "WEP Key 1"));
    for (int j = 0; j < TMainForm::kKeyBytes; ++j)
        EXPECT_EQ(form->KeyByte[0][j]->isEnabled(), j < 5) << j;
    const char* bytes[] = {"A1", "B2", "C3", "D4", "E5"};
    for (int j = 0; j < 3; ++j)
        keyIn(form->KeyByte[0][j], bytes[j]);
    EXPECT_EQ(form->WepKeyState(1), 1);
    responder.answerMessage(plat::mrOk, "The length of the wep key is not enough!");
    EXPECT_FALSE(form->ApplyChanges());
    for (int j = 3; j < 5; ++j)
        keyIn(form->KeyByte[0][j], bytes[j]);
    EXPECT_EQ(form->WepKeyState(1), 2);
    const size_t before = ap.logSize();
    EXPECT_TRUE(form->ApplyChanges());
    const auto sets = privacySets(ap.log(), before);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].varbinds[0].oid, "2.2.1.0");
    EXPECT_EQ(sets[0].varbinds[0].hex, "A1B2C3D4E5" + std::string(16, '0'));
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(ApFormsTest, StatisticsAndStations)
{
    TMainForm* form = open();
    // The stations were read once by the first read, with the access point's own records.
    EXPECT_EQ(column(form->LV_AssociatedStations, -1), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(form->LV_AssociatedStations, 0), (std::vector<std::string>{"001122AABBCC", "00DEADBEEF01"}));
    EXPECT_EQ(form->LV_AssociatedStations->columnCaption(0), "Number       ");
    EXPECT_EQ(form->LV_AssociatedStations->columnCaption(1), "MAC Address of Station");
    EXPECT_FALSE(form->TimerStatic->isActive());

    form->PageControl->setCurrentIndex(4); // Statistic, its Ethernet page
    EXPECT_TRUE(form->TimerStatic->isActive());
    const auto rx = column(form->LV_Rx, 0);
    ASSERT_EQ(rx.size(), 17u);
    EXPECT_EQ(rx[0], "1");
    EXPECT_EQ(rx[3], "4294967295");
    EXPECT_EQ(rx[15], "1501");
    EXPECT_EQ(rx[16], "");
    EXPECT_EQ(form->LV_Rx->items().item(16)->caption(), "");
    EXPECT_EQ(column(form->LV_Tx, 0).back(), "1013");
    EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/skylane-statistic.png"));

    // The Wireless page is picked up by the next tick; not read yet, it shows nothing.
    form->PC_Static->setCurrentIndex(1);
    EXPECT_EQ(column(form->ListViewWlTx, 0)[0], "");
    ASSERT_TRUE(pumpUntil([&] { return column(form->ListViewWlTx, 0)[0] == "7"; }, std::chrono::seconds(60)));
    EXPECT_EQ(column(form->ListViewWlRx, 0)[0], "70");
    EXPECT_EQ(form->ListViewWlRx->items().item(0)->caption(), "Unicast");

    // Entering with the stations page showing reads them once; the timer doesn't.
    form->PageControl->setCurrentIndex(0);
    EXPECT_FALSE(form->TimerStatic->isActive());
    ap.set("2.5.1.0", "2", "1");
    form->PC_Static->setCurrentIndex(2);
    const auto count = [&] {
        int n = 0;
        for (const Pdu& p : ap.log())
            n += p.type == "set" && p.varbinds.front().oid == "2.5.2.0";
        return n;
    };
    const int before = count();
    form->PageControl->setCurrentIndex(4);
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(column(form->LV_AssociatedStations, -1), (std::vector<std::string>{"1"}));
    plat::testing::processEvents(3300);
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(ApFormsTest, AdvancedSettingsAndMacList)
{
    TMainForm* form = open();
    orvtest::TempDir files;
    files.write("macs.txt", "  0011223344aa \n\n   \nnot-a-mac\n0011223344BB\n00112233\n");
    const size_t before = ap.logSize();
    bool ran = false;
    responder.onModal(
        [&](QWidget& w) {
            auto& f = static_cast<TAdvancedForm&>(w);
            EXPECT_EQ(plat::testing::shownCaption(f), "Wireless Advance");
            ASSERT_TRUE(pumpUntil([&] { return !f.ED_RTS->text().isEmpty(); }));
            EXPECT_EQ(plat::fromQ(f.ED_RTS->text()), "2346");
            EXPECT_EQ(plat::fromQ(f.CB_PreambleType->currentText()), "Long Preamble");
            EXPECT_FALSE(f.BT_Download->isEnabled());
            // The range check speaks with the common message table.
            responder.answerMessage(plat::mrOk, "Please enter a number between 128 and 2346.");
            f.ED_RTS->setFocus();
            keyIn(f.ED_RTS, "99");
            plat::testing::leave(f.ED_RTS);
            EXPECT_EQ(plat::fromQ(f.ED_RTS->text()), "2346");
            // Delete without a selection.
            responder.answerMessage(plat::mrOk, "No MAC address selected!");
            f.BT_Delete->click();
            // Load keeps the whole addresses only.
            responder.answerFile(files.file("macs.txt"));
            f.BT_Load->click();
            EXPECT_EQ(f.MacList(), (std::vector<std::string>{"0011223344aa", "0011223344BB"}));
            keyIn(f.ED_MacAddress, "0011223344AA"); // already there in other case
            f.BT_Add->click();
            keyIn(f.ED_MacAddress, "00aabbccddee");
            f.BT_Add->click();
            ASSERT_EQ(f.MacList().size(), 3u);
            EXPECT_TRUE(f.BT_Download->isEnabled());
            responder.answerMessage(plat::mrOk, "Download OK!");
            f.BT_Download->click();
            // Get: index 1 for the count, then each entry.
            f.GetMacs();
            EXPECT_EQ(f.MacList(), (std::vector<std::string>{"0011223344AA", "0011223344BB", "00AABBCCDDEE"}));
            EXPECT_TRUE(plat::testing::grabToPng(f, plat::testing::outputDir() + "/skylane-advanced.png"));
            // The preamble alone writes all five rows.
            ASSERT_TRUE(choose(f.CB_PreambleType, "Short Preamble"));
            f.BT_AdvancedOk->click();
            ran = true;
        },
        "AdvancedForm");
    form->BT_OPAdvanced->click();
    ASSERT_TRUE(ran);
    const auto log = ap.log();
    std::vector<std::string> records;
    for (size_t i = before; i < log.size(); ++i)
        if (log[i].type == "set" && log[i].varbinds.front().oid == "2.6.2.0")
            records.push_back(log[i].varbinds.front().hex);
    EXPECT_EQ(records, (std::vector<std::string>{"0100000300010011223344AA", "0100000300020011223344BB",
                                                 "01000003000300AABBCCDDEE", "020000000100000000000000",
                                                 "020000000100000000000000", "020000000200000000000000",
                                                 "020000000300000000000000"}));
    const Pdu& last = log.back();
    ASSERT_EQ(oidsOf(last), (std::vector<std::string>{"2.1.4.0", "2.1.5.0", "2.1.6.0", "2.1.11.0", "2.6.1.0"}));
    EXPECT_EQ(last.varbinds[2].value, "1");
    EXPECT_EQ(last.varbinds[4].value, "2");
    EXPECT_TRUE(form->AdvancedChanged);
    EXPECT_TRUE(form->IsModified());

    // OK without a change sends nothing.
    responder.onModal(
        [&](QWidget& w) {
            auto& f = static_cast<TAdvancedForm&>(w);
            ASSERT_TRUE(pumpUntil([&] { return !f.ED_RTS->text().isEmpty(); }));
            f.BT_AdvancedOk->click();
        },
        "AdvancedForm");
    const size_t mark = ap.logSize();
    form->BT_OPAdvanced->click();
    const auto after = ap.log();
    for (size_t i = mark; i < after.size(); ++i)
        EXPECT_EQ(after[i].type, "get");
    EXPECT_TRUE(responder.unexpected().empty());
}

// OK refused because the settings' last read failed keeps the form open with what the user
// typed, for a Refresh and another OK; Escape closes it as Cancel does, writing nothing.
TEST_F(ApFormsTest, AdvancedOkRefusedForAFailedReadKeepsTheEntry)
{
    TMainForm* form = open();
    ASSERT_EQ(ap.control("error " + kAp + "2.1.4 5"), "ok");
    responder.answerMessage(plat::mrOk);
    const size_t before = ap.logSize();
    bool ran = false;
    responder.onModal(
        [&](QWidget& w) {
            auto& f = static_cast<TAdvancedForm&>(w);
            ASSERT_TRUE(pumpUntil([&] { return !responder.messages().empty(); }));
            keyIn(f.ED_Fragmentation, "1000");
            responder.answerMessage(plat::mrOk);
            f.BT_AdvancedOk->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(plat::fromQ(f.ED_Fragmentation->text()), "1000");
            ran = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(f.ED_Fragmentation, &escape);
            EXPECT_FALSE(f.isVisible());
            if (f.isVisible()) // not closed: ended here, not by the test's time limit
                f.close();
        },
        "AdvancedForm");
    form->BT_OPAdvanced->click();
    ASSERT_TRUE(ran);
    ASSERT_EQ(ap.control("error off"), "ok");
    const auto log = ap.log();
    for (size_t i = before; i < log.size(); ++i)
        EXPECT_NE(log[i].type, "set");
    EXPECT_FALSE(form->AdvancedChanged);
}

TEST_F(ApFormsTest, SiteSurveyAndLinkQuality)
{
    ap.set("1.4.1.0", "2", "4"); // WBPoint to Point: every record listed
    TMainForm* form = open();
    EXPECT_TRUE(form->BT_SiteSurvey->isEnabled());
    size_t before = ap.logSize();
    responder.onModal(
        [&](QWidget& w) {
            auto& f = static_cast<TSiteSurveyForm&>(w);
            EXPECT_EQ(f.SavedBridgeMode(), "WBPoint to Point");
            EXPECT_EQ(column(f.LV_Sites, -1),
                      (std::vector<std::string>{"office", "adhoc-net", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}));
            EXPECT_EQ(column(f.LV_Sites, 1), (std::vector<std::string>{"50%", "100%", "100%"}));
            EXPECT_EQ(column(f.LV_Sites, 5), (std::vector<std::string>{"Infrastructure", "", "Infrastructure"}));
            EXPECT_EQ(f.LV_Sites->columnCaption(3), "Link Quality");
            EXPECT_TRUE(plat::testing::grabToPng(f, plat::testing::outputDir() + "/skylane-survey.png"));
            f.LV_Sites->setSelected(f.LV_Sites->items().item(0));
            f.BT_Select->click();
        },
        "SiteSurveyForm");
    form->BT_SiteSurvey->click();
    auto log = ap.log();
    std::vector<Pdu> sets;
    for (size_t i = before; i < log.size(); ++i)
        if (log[i].type == "set")
            sets.push_back(log[i]);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(oidsOf(sets[0]), (std::vector<std::string>{"1.4.1.0", "1.1.6.0"}));
    EXPECT_EQ(sets[0].varbinds[0].value, "3");
    EXPECT_EQ(sets[0].varbinds[1].value, "1");
    EXPECT_EQ(sets[1].varbinds[0].value, "4"); // the mode read at opening
    // The choice is taken over: channel 6 under FCC is " 6".
    EXPECT_EQ(plat::fromQ(form->ED_ESSID->text()), "office");
    EXPECT_EQ(plat::fromQ(form->ED_BSSID->text()), "001122334455");
    EXPECT_EQ(plat::fromQ(form->CB_ChannelID->currentText()), " 6");
    EXPECT_TRUE(form->Typed().wireless);
    EXPECT_TRUE(form->ED_ESSID->isModified());

    // AP Client lists infrastructure networks; the link quality window only the preferred one,
    // written in upper case.
    ap.set("1.4.1.0", "2", "3");
    ap.set("1.4.2.0", "4x", "0200000000AB");
    form->BT_Refresh->click();
    responder.onModal(
        [&](QWidget& w) {
            auto& f = static_cast<TSiteSurveyForm&>(w);
            EXPECT_EQ(column(f.LV_Sites, -1), (std::vector<std::string>{"office", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}));
            f.BT_Close->click();
        },
        "SiteSurveyForm");
    form->BT_SiteSurvey->click();
    EXPECT_EQ(plat::fromQ(form->ED_ESSID->text()), "wireless"); // closed: nothing taken over
    struct Case {
        const char* bssid;
        int rows;
    } cases[] = {{"0200000000AB", 1}, {"0200000000ab", 0}};
    for (const Case& c : cases) {
        plat::testing::type(form->ED_BSSID, c.bssid);
        responder.onModal(
            [&](QWidget& w) {
                auto& f = static_cast<TLinkQualityForm&>(w);
                EXPECT_EQ(f.LV_Sites->items().count(), c.rows) << c.bssid;
                EXPECT_TRUE(f.RefreshTimer->isActive());
                f.BT_Close->click();
            },
            "LinkQualityForm");
        form->BT_LinkQuality->click();
    }
    EXPECT_TRUE(responder.unexpected().empty());
}

} // namespace
