// The main window against the simulated access point: the first read, the channel lists of the
// regulatory domains, Apply's order and values as the access point's log shows them, what Apply
// writes after a read that failed, the move to a new address, Load Default and the status texts of
// a time-out.
#include "ApTestSupport.h"

#include <modules/skylane/ui/AssignIPForm.h>
#include <modules/skylane/ui/StartUp.h>
#include <plat/Controls.h>
#include <plat/testing/TextFit.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <map>

using namespace skylane;
using namespace aptest;

namespace {

using RetrieveApplyTest = ApWindowTest;

TEST_F(RetrieveApplyTest, FirstReadFillsThePagesAndTheDomainGivesTheChannels)
{
    ap.setDomain(0x30);
    TMainForm* form = open();
    EXPECT_EQ(watch_->caption, "Retrieve data");
    EXPECT_EQ(watch_->prompt, "Retrieving data. Please Wait ...");
    EXPECT_GE(watch_->upMs(), 1995);
    EXPECT_TRUE(responder.messages().empty());
    EXPECT_EQ(plat::fromQ(form->ED_SysDescription->text()), "Skylane test access point");
    EXPECT_EQ(plat::fromQ(form->ED_SysMacAddress->text()), "0060B3010203");
    EXPECT_EQ(plat::fromQ(form->ED_SysRequlationDomain->text()), "ETSI");
    EXPECT_EQ(plat::fromQ(form->CB_DHCPEnabled->currentText()), "Disabled");
    EXPECT_EQ(plat::fromQ(form->CB_PrimaryPort->currentText()), "Ethernet");
    EXPECT_EQ(plat::fromQ(octets(form->PL_IPAddress)[3]->text()), "2");
    EXPECT_EQ(plat::fromQ(form->ED_ESSID->text()), "wireless");
    EXPECT_EQ(plat::fromQ(form->ED_APName->text()), "AP-1");
    EXPECT_EQ(plat::fromQ(form->CB_OPMode->currentText()), "AP");
    EXPECT_FALSE(form->ED_BSSID->isEnabled());
    EXPECT_FALSE(form->BT_SiteSurvey->isEnabled());
    EXPECT_EQ(plat::fromQ(form->CB_TransmitRate->currentText()), "Auto");
    EXPECT_EQ(form->CB_ChannelID->count(), 13);
    EXPECT_EQ(plat::fromQ(form->CB_ChannelID->currentText()), " 1");
    EXPECT_EQ(panel1().rfind("Get:Ok!.Request:", 0), 0u) << panel1();
    for (int i = 0; i < 3; ++i) {
        form->PageControl->setCurrentIndex(i);
        plat::testing::processEvents(20);
        EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/skylane-ap-page" +
                                                        std::to_string(i) + ".png"));
    }
    form->PageControl->setCurrentIndex(0);
    // Reads go with the read community, the station list's store-answer Set with the write community.
    for (const Pdu& p : ap.log())
        EXPECT_EQ(p.community, p.type == "get" ? "public" : "private");

    // Each domain: its label and its channels; Auto Rate Fallback 2 picks the rate by its value.
    ap.set("2.1.9.0", "2", "2");
    ap.set("2.1.8.0", "4x", "8284");
    ap.set("2.1.1.0", "2", "2");
    struct Case {
        uint32_t code;
        const char* label;
        std::vector<std::string> channels;
    } cases[] = {
        {0x31, "SPAIN", {" 10", " 11"}},
        {0x40, "MKK", {" 14"}},
        {0x77, "119", {}},
    };
    for (const Case& c : cases) {
        ap.setDomain(c.code);
        watch_->reset();
        form->BT_Refresh->click();
        EXPECT_EQ(watch_->caption, "Retrieve data");
        EXPECT_EQ(plat::fromQ(form->ED_SysRequlationDomain->text()), c.label);
        EXPECT_EQ(items(form->CB_ChannelID), c.channels) << c.label;
    }
    EXPECT_EQ(plat::fromQ(form->CB_TransmitRate->currentText()), "2 Mbps");
    ap.setDomain(0x31);
    form->BT_Refresh->click();
    EXPECT_EQ(plat::fromQ(form->CB_ChannelID->currentText()), " 11"); // Channel ID 2 under SPAIN
    EXPECT_TRUE(responder.unexpected().empty());
}

// Started as the network manager starts module programs (three switches): the start dialog shows
// its own texts, and the address typed into it is all an access point with the factory's
// passwords (User Password "kestro", no Admin Password) needs.
TEST(SkylaneStart, ThreeSwitchesShowTheStartDialogsOwnTexts)
{
    plat::testing::ensureApplication();
    skylane::ResetMessageTables();
    AccessPoint ap;
    ap.set("1.9.1.0", "4", "kestro");
    ap.set("1.9.2.0", "4x", "");
    ProgramDir program;
    SnmpData = {};
    SysIniInfo = {};
    const int switches = ScanCommandLine({"/I10.0.0.9", "/Rpublic", "/Wprivate"}, SnmpData);
    ASSERT_EQ(switches, 3);
    ReadSysIniInfo(program.ini(), SnmpData.deviceName, SysIniInfo);

    plat::testing::ScriptedResponder responder;
    std::vector<std::string> initial;
    responder.onModal(
        [&](QWidget& w) {
            auto& dialog = static_cast<TAssignIPForm&>(w);
            for (QLineEdit* e : {dialog.ED_IPAddress, dialog.ED_ReadCommStr, dialog.ED_WriteCommStr})
                initial.push_back(plat::fromQ(e->text()));
            keyIn(dialog.ED_IPAddress, "127.0.0.2");
            dialog.BT_Ok->click();
        },
        "AssignIPForm");
    ASSERT_TRUE(AssignAgent(switches, program.ini(), program.path()));
    EXPECT_EQ(initial, (std::vector<std::string>{"0.0.0.0", "kestro", ""}));
    EXPECT_EQ(SnmpData.agentAddress, "127.0.0.2");
    EXPECT_EQ(SnmpData.readCommunity, "kestro");
    EXPECT_EQ(SnmpData.writeCommunity, "");

    auto* form = new TMainForm(program.path(), program.ini());
    ProgressWatch watch(form);
    form->show();
    EXPECT_TRUE(pumpUntil([&] { return watch.done; }));
    watch.reset();
    const size_t mark = ap.logSize();
    form->BT_Refresh->click();
    EXPECT_TRUE(pumpUntil([&] { return watch.done; }));
    EXPECT_EQ(plat::fromQ(form->ED_SysDescription->text()), "Skylane test access point");
    EXPECT_EQ(plat::fromQ(form->ED_ESSID->text()), "wireless");
    EXPECT_EQ(form->StatusBar->panel(1)->text().rfind("Get:Ok!.Request:", 0), 0u) << form->StatusBar->panel(1)->text();
    const std::vector<Pdu> refresh = ap.log();
    ASSERT_GT(refresh.size(), mark);
    for (size_t i = mark; i < refresh.size(); ++i)
        if (refresh[i].type == "get")
            EXPECT_EQ(refresh[i].community, "kestro");
    EXPECT_TRUE(responder.messages().empty()) << responder.messageTexts().front();
    delete form;
    devlib::DestroySnmpSession();
}

TEST_F(RetrieveApplyTest, ApplyWritesTheChangedGroupsInOrderAndEndsWithAReset)
{
    ap.setDomain(0x31);
    TMainForm* form = open();
    const size_t before = ap.log().size();

    // Differing confirmations: the message, nothing sent.
    keyIn(form->ED_ReadCommStr, "reader");
    keyIn(form->ED_ConfirmReadCommStr, "readers");
    responder.answerMessage(plat::mrOk, "Warning : read community string inconsist!");
    EXPECT_FALSE(form->ApplyChanges());
    EXPECT_EQ(ap.log().size(), before);

    keyIn(form->ED_ConfirmReadCommStr, "reader");
    ASSERT_TRUE(choose(form->CB_TrapEnable, "Disabled"));
    ASSERT_TRUE(choose(form->CB_ChannelID, " 10"));
    ASSERT_TRUE(choose(form->CB_TransmitRate, "1 Mbps"));
    keyIn(form->ED_ESSID, "abcde");
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(form->ApplyChanges());
    ASSERT_TRUE(pumpUntil([&] {
        const auto sets = setsOf(ap.log());
        return !sets.empty() && sets.back() == "1.1.2.0";
    }));
    const auto log = ap.log();
    std::vector<Pdu> sets;
    for (size_t i = before; i < log.size(); ++i)
        if (isWrite(log[i]))
            sets.push_back(log[i]);
    ASSERT_EQ(setsOf(sets), (std::vector<std::string>{"1.1.3.0", "1.9.1.0", "2.1.1.0", "1.1.2.0"}));
    EXPECT_EQ(sets[0].varbinds[0].value, "2");
    EXPECT_EQ(sets[1].varbinds[0].value, "reader");
    EXPECT_EQ(sets[1].community, "private");
    // The Wireless Group: its eight rows, typed as the access point keeps them.
    const Pdu& wireless = sets[2];
    ASSERT_EQ(wireless.varbinds.size(), 8u);
    const std::vector<std::pair<std::string, int>> rows = {{"2.1.1.0", 2}, {"2.1.3.0", 4},  {"2.1.8.0", 4},
                                                           {"2.1.9.0", 2}, {"2.1.10.0", 4}, {"1.4.1.0", 2},
                                                           {"1.4.2.0", 4}, {"2.1.2.0", 2}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(wireless.varbinds[i].oid, rows[i].first);
        EXPECT_EQ(wireless.varbinds[i].type, rows[i].second) << rows[i].first;
    }
    EXPECT_EQ(wireless.varbinds[0].value, "1"); // " 10" is the first SPAIN channel
    EXPECT_EQ(wireless.varbinds[1].value, "abcde");
    EXPECT_EQ(wireless.varbinds[2].hex, "82");
    EXPECT_EQ(wireless.varbinds[3].value, "2");
    EXPECT_EQ(wireless.varbinds[6].hex, "0060B3A0B0C0");
    EXPECT_EQ(wireless.varbinds[7].value, "5");
    EXPECT_EQ(sets[3].varbinds[0].value, "1");
    EXPECT_FALSE(form->IsModified());

    // The next read uses the new read community (the reset takes the access point away a second).
    ASSERT_TRUE(ap.waitAwake());
    const size_t mark = ap.log().size();
    watch_->reset();
    form->BT_Refresh->click();
    const auto after = ap.log();
    ASSERT_GT(after.size(), mark);
    for (size_t i = mark; i < after.size(); ++i)
        if (after[i].type == "get")
            EXPECT_EQ(after[i].community, "reader");
    EXPECT_TRUE(responder.messages().size() == 1) << "only the inconsistent confirmation";

    // Closing with changes asks; No sends nothing.
    keyIn(form->ED_APName, "other");
    const size_t atClose = ap.log().size();
    responder.answerMessage(plat::mrNo, "You have changed some values! Do you want to apply the changes and "
                                        "reset the system now?");
    EXPECT_TRUE(form->closeForm());
    EXPECT_EQ(ap.log().size(), atClose);
    EXPECT_TRUE(responder.unexpected().empty());
}

// A rate set the option file does not list (with automatic rate fallback, or without it, or the
// listed "Auto" set with fallback off) shows no choice, never the first: a change of the SSID
// alone writes both rate objects as the access point holds them. The user's own choice of "Auto"
// writes its set and fallback 1.
TEST_F(RetrieveApplyTest, ARateSetTheOptionsDoNotOfferGoesBackAsRead)
{
    TMainForm* form = open();
    // The Wireless Group's Set of one Apply: each object's value (strings as hex digits).
    auto applied = [&] {
        const size_t before = ap.logSize();
        EXPECT_TRUE(form->ApplyChanges());
        EXPECT_TRUE(ap.waitAwake());
        std::map<std::string, std::string> written;
        const std::vector<Pdu> log = ap.log();
        for (size_t i = before; i < log.size(); ++i)
            if (isWrite(log[i]) && log[i].varbinds.front().oid == "2.1.1.0")
                for (const VarBind& vb : log[i].varbinds)
                    written[vb.oid] = vb.type == 4 ? vb.hex : vb.value;
        return written;
    };
    auto refresh = [&] {
        watch_->reset();
        form->BT_Refresh->click();
        return pumpUntil([&] { return watch_->done; });
    };
    struct Case {
        const char* rates;
        const char* fallback;
        const char* shown; // the choice shown; "" for none, its empty text the rates
    };
    char ssid = 'a';
    for (const Case& c :
         {Case{"A402", "1", ""}, Case{"A402", "2", ""}, Case{"82848B96", "2", "Auto"}, Case{"8284", "2", "2 Mbps"}}) {
        SCOPED_TRACE(std::string(c.rates) + " fallback " + c.fallback);
        ap.set("2.1.8.0", "4x", c.rates);
        ap.set("2.1.9.0", "2", c.fallback);
        ASSERT_TRUE(refresh());
        EXPECT_EQ(plat::fromQ(form->CB_TransmitRate->currentText()), c.shown);
        if (!*c.shown)
            EXPECT_EQ(plat::fromQ(form->CB_TransmitRate->placeholderText()), c.rates);
        // One character more in the SSID (a new one each time).
        keyIn(form->ED_ESSID, plat::fromQ(form->ED_ESSID->text()) + ssid++);
        std::map<std::string, std::string> written = applied();
        EXPECT_TRUE(written.count("2.1.3.0"));
        EXPECT_EQ(written.count("2.1.8.0") ? written["2.1.8.0"] : c.rates, c.rates);
        EXPECT_EQ(written.count("2.1.9.0") ? written["2.1.9.0"] : c.fallback, c.fallback);
    }

    // Chosen by the user: the choice's set, and fallback 1 for "Auto".
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(choose(form->CB_TransmitRate, "Auto"));
    EXPECT_TRUE(form->IsModified());
    std::map<std::string, std::string> written = applied();
    EXPECT_EQ(written["2.1.8.0"], "82848B96");
    EXPECT_EQ(written["2.1.9.0"], "1");
}

// The Wireless Group's writes after the first read on the page. Read with one object of another
// type (the ESS ID as an INTEGER), the page shows the others and Apply after a change of the AP name
// writes them and the name, never the ESS ID nor its length. Whose read failed, the group writes
// nothing until a read succeeds.
TEST_F(RetrieveApplyTest, ApplyWritesOnlyWhatWasReadWholeOrEntered)
{
    const std::vector<std::string> wirelessOids = {"2.1.1.0",  "2.1.3.0", "2.1.8.0", "2.1.9.0",
                                                   "2.1.10.0", "1.4.1.0", "1.4.2.0", "2.1.2.0"};
    auto wirelessSets = [&](size_t from) {
        std::vector<Pdu> out;
        const auto log = ap.log();
        for (size_t i = from; i < log.size(); ++i)
            if (isWrite(log[i]) &&
                std::find(wirelessOids.begin(), wirelessOids.end(), log[i].varbinds[0].oid) != wirelessOids.end())
                out.push_back(log[i]);
        return out;
    };
    ap.set("2.1.3.0", "2", "7");
    responder.answerMessage(plat::mrOk, "Retrieved data is not complete!");
    TMainForm* form = open();
    EXPECT_EQ(plat::fromQ(form->ED_ESSID->text()), "");
    EXPECT_EQ(plat::fromQ(form->ED_APName->text()), "AP-1");
    EXPECT_EQ(plat::fromQ(form->CB_OPMode->currentText()), "AP");
    EXPECT_EQ(plat::fromQ(form->CB_ChannelID->currentText()), " 1");
    EXPECT_EQ(plat::fromQ(form->CB_TransmitRate->currentText()), "Auto");
    keyIn(form->ED_APName, "AP-2");
    size_t before = ap.log().size();
    EXPECT_TRUE(form->ApplyChanges());
    std::vector<Pdu> sets = wirelessSets(before);
    ASSERT_EQ(1u, sets.size());
    std::map<std::string, std::string> written;
    for (const VarBind& vb : sets[0].varbinds)
        written[vb.oid] = vb.value;
    EXPECT_EQ(0u, written.count("2.1.3.0"));
    EXPECT_EQ(0u, written.count("2.1.2.0"));
    EXPECT_EQ("AP-2", written["2.1.10.0"]);
    EXPECT_EQ("1", written["2.1.1.0"]); // as read
    // The Apply's reset takes the access point away a second.
    ASSERT_TRUE(ap.waitAwake());
    EXPECT_EQ("7", orvtest::snmpGetValue(kAp + "2.1.3.0", "127.0.0.2", "public"));

    // A read of the group that failed: nothing of it is written.
    ap.set("2.1.3.0", "4", "wireless");
    ASSERT_EQ("ok", ap.control("error " + kAp + "2.1 5"));
    responder.answerMessage(plat::mrOk, "Retrieved data is not complete!");
    watch_->reset();
    form->BT_Refresh->click();
    ASSERT_EQ("ok", ap.control("error off"));
    keyIn(form->ED_APName, "AP-3");
    before = ap.log().size();
    EXPECT_FALSE(form->ApplyChanges());
    EXPECT_TRUE(wirelessSets(before).empty());
    EXPECT_EQ("AP-2", orvtest::snmpGetValue(kAp + "2.1.10.0", "127.0.0.2", "public"));
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(RetrieveApplyTest, NewAddressAfterTheResetAndLoadDefault)
{
    TMainForm* form = open();
    keyIn(octets(form->PL_IPAddress)[3], "3");
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(form->ApplyChanges());
    const auto sets = setsOf(ap.log());
    ASSERT_GE(sets.size(), 2u);
    EXPECT_EQ(sets[sets.size() - 2], "1.2.1.0");
    EXPECT_EQ(sets.back(), "1.1.2.0");
    const Pdu ipConfig = [&] {
        for (const Pdu& p : ap.log())
            if (p.type == "set" && p.varbinds.front().oid == "1.2.1.0")
                return p;
        return Pdu{};
    }();
    ASSERT_EQ(ipConfig.varbinds.size(), 5u);
    EXPECT_EQ(ipConfig.varbinds[0].type, 64);
    EXPECT_EQ(ipConfig.varbinds[0].hex, "7F000003");
    EXPECT_EQ(form->caption(), "Wireless AP SNMP Utility : 127.0.0.3");
    EXPECT_EQ(SnmpData.agentAddress, "127.0.0.3");

    // The access point comes back at the new address only; a read there is complete.
    ASSERT_TRUE(ap.waitAwake());
    watch_->reset();
    form->BT_Refresh->click();
    EXPECT_TRUE(responder.messages().empty());

    // Load Default asks first; No sends nothing, Yes sets it and reads again.
    const size_t before = ap.logSize();
    responder.answerMessage(plat::mrNo, "Are you sure to load the default configuration?");
    form->BT_LoadDefault->click();
    EXPECT_EQ(ap.logSize(), before);
    EXPECT_EQ(responder.messages().back().caption, "Load default");
    responder.answerMessage(plat::mrYes, "Are you sure to load the default configuration?");
    watch_->reset();
    form->BT_LoadDefault->click();
    EXPECT_EQ(setsOf(ap.log()).back(), "1.1.4.0");
    EXPECT_EQ(watch_->caption, "Load default");
    EXPECT_EQ(watch_->prompt, "Load default OK. Retrieving data. Please Wait ...");
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(RetrieveApplyTest, TimeOutShowsTheReplacedText)
{
    std::string snmp;
    for (int i = 0; i < 21; ++i)
        snmp += SnmpMessageTable[size_t(i)] + "\n";
    snmp += "Keine Antwort!\n";
    program.dir.write("snmp_err.txt", snmp);
    LoadMessageFiles(program.path());
    ap.control("silent on");
    responder.answerMessage(plat::mrOk, "Retrieved data is not complete!");
    open();
    EXPECT_EQ(panel1().rfind("Get:Keine Antwort!.Request:", 0), 0u) << panel1();
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(RetrieveApplyTest, TimedOutReadAndRefreshShowTheirWholeStatusLine)
{
    ap.control("silent on");
    responder.answerMessage(plat::mrOk, "Retrieved data is not complete!");
    open();
    EXPECT_EQ(panel1().rfind("Get:Timeout!.Request:", 0), 0u) << panel1();
    // The status line's panel runs to the end of the bar, so the failed group is named in full.
    for (const plat::testing::CutText& cut : plat::testing::cutTexts(*form_))
        ADD_FAILURE() << plat::testing::describe(cut);
    EXPECT_TRUE(plat::testing::grabToPng(*form_, plat::testing::outputDir() + "/skylane-timed-out.png"));

    responder.answerMessage(plat::mrOk, "Retrieved data is not complete!");
    form_->BT_Refresh->click();
    ASSERT_TRUE(pumpUntil([&] { return responder.messages().size() == 2; }, std::chrono::seconds(120)));
    EXPECT_EQ(panel1().rfind("Get:Timeout!.Request:", 0), 0u) << panel1();
    for (const plat::testing::CutText& cut : plat::testing::cutTexts(*form_))
        ADD_FAILURE() << plat::testing::describe(cut);
    EXPECT_TRUE(responder.unexpected().empty());
    EXPECT_TRUE(plat::testing::grabToPng(*form_, plat::testing::outputDir() + "/skylane-refresh-timeout.png"));
}

} // namespace
