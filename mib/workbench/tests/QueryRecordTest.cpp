// What the MIB compiler's query window and set dialogs hold of each value, and what they send,
// against Net-SNMP's snmpd in the test's private network namespace: an agent answering some of
// entPhysicalTable's values in other types than their objects' (and some columns not at all) has
// those cells shown as unknown with the type answered, and "Set All" and "Set Value" never send
// them nor a text in their place (the agent logs every Set it receives); typed values that are
// none of their types are named together, once per click. And the first request of
// a new user (nothing stored) is what the "SNMP Configuration" dialog shows: an SNMPv3 request
// without a user says so and sends nothing.
#include "KelvrinGui.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/EntityAgent.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/ui/SnmpForms.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/progress/RpnButton.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/snmptools/query/SetForms.h>
#include <mib/workbench/ui/MainForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace kelvrin;
using namespace snmpquery;

namespace {

using appwindows::testing::EntityAgent;
using appwindows::testing::Installation;
using kelvrintest::PumpUntil;

// The modules of the database, compiled without the main window (which would store what it did).
void StoreModules(Installation& inst, std::initializer_list<const char*> modules)
{
    const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
    for (const char* m : modules)
        mibctest::StoreFiles(*inst.fresh, {corpus.at(m)}, corpus);
}

// The query window of `view` (0 Info, 1 Table View) on `node`, once its first query has ended.
Tbrowser_form* Open(TMainForm& main, const std::string& module, const std::string& node, int view)
{
    main.CB_IP->setEditText("127.0.0.1");
    mibtree::TMDIChild* tree = kelvrintest::OpenTreeAt(main, module, node);
    EXPECT_TRUE(tree && tree->MibTree->selected()) << node;
    if (!tree)
        return nullptr;
    main.InfoCommand(view);
    Tbrowser_form* w = main.browser_form;
    EXPECT_TRUE(w);
    if (w)
        EXPECT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
    return w;
}

class WrongTypes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        inst = new Installation;
        StoreModules(*inst, {"SNMPv2-MIB", "SNMP-FRAMEWORK-MIB", "ENTITY-MIB", "IANAifType-MIB", "IF-MIB"});
        script = new EntityAgent(false);
        orvtest::SnmpdConfig cfg;
        cfg.extraLines = {script->configLine()};
        agent = new orvtest::Snmpd(cfg);
        appwindows::testing::StoreSnmpSettings({"1", "public", "", "", "", ""});
        appwindows::WriteKeyValue(appwindows::kWriteCommunityKey, "0", "private");
        // Long: a busy machine must not make a request time out where time-outs are not tested.
        appwindows::WriteKeyValue(appwindows::kUserDataKey, "TimeOut", "60");
    }
    static void TearDownTestSuite()
    {
        delete agent;
        delete script;
        delete inst;
    }
    void SetUp() override
    {
        main = std::make_unique<TMainForm>();
        script->clearSets();
    }
    void TearDown() override { EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front(); }

    // The column of an object in the table's variables (and so in the set row dialog).
    static int Column(const Tbrowser_form& w, const std::string& name)
    {
        const auto& entries = w.table().entries;
        for (std::size_t c = 0; c < entries.size(); ++c)
            if (entries[c].name == name)
                return int(c);
        ADD_FAILURE() << name;
        return 0;
    }
    static std::string Cell(const Tbrowser_form& w, int row, const std::string& name)
    {
        plat::ListItem* item = w.ListView1->items().item(row);
        if (!item)
            return "(no row)";
        const int c = Column(w, name);
        return c == 0 ? item->caption() : item->subItem(c - 1);
    }

    // The Set requests the agent has received, whatever became of them (snmpInSetRequests), read
    // with a Get of its own: a Set the script never sees (an object the table lacks) counts too.
    static long SetRequests() { return std::stol(orvtest::snmpGetValue("1.3.6.1.2.1.11.17.0")); }

    static Installation* inst;
    static EntityAgent* script;
    static orvtest::Snmpd* agent;
    std::unique_ptr<TMainForm> main;
    plat::testing::ScriptedResponder responder;
};
Installation* WrongTypes::inst = nullptr;
EntityAgent* WrongTypes::script = nullptr;
orvtest::Snmpd* WrongTypes::agent = nullptr;

const char* kUnknownRow1 = "(unknown: INTEGER answered)";
const char* kNotInRow = "(unknown: no value in this row)";

TEST_F(WrongTypes, TableViewShowsThemUnknownAndSetAllSendsOnlyWhatWasReadOrTyped)
{
    Tbrowser_form* w = Open(*main, "ENTITY-MIB", "entPhysicalTable", 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status(3), "Query OK; unknown values: entPhysicalDescr (INTEGER answered), entPhysicalContainedIn "
                            "(OCTET STRING answered), entPhysicalAlias (INTEGER answered)");
    ASSERT_EQ(w->ListView1->items().count(), 2);
    // Row 1: what the agent answered in other types is no value (not empty, not 0).
    const struct {
        int row;
        const char* name;
        const char* shown;
    } cells[] = {{0, "entPhysicalIndex", "1"},
                 {0, "entPhysicalDescr", kUnknownRow1},
                 {0, "entPhysicalContainedIn", "(unknown: OCTET STRING answered)"},
                 {0, "entPhysicalAlias", kUnknownRow1},
                 {0, "entPhysicalName", "part 1"},
                 {0, "entPhysicalSerialNum", kNotInRow},
                 {0, "entPhysicalAssetID", kNotInRow},
                 {1, "entPhysicalDescr", "backplane"},
                 {1, "entPhysicalContainedIn", "1"},
                 {1, "entPhysicalAlias", "spare"},
                 {1, "entPhysicalUris", kNotInRow}};
    for (const auto& c : cells)
        EXPECT_EQ(Cell(*w, c.row, c.name), c.shown) << c.row << " " << c.name;

    const int alias = Column(*w, "entPhysicalAlias");
    const int serial = Column(*w, "entPhysicalSerialNum");
    // Row 1, "Set All": no writable column holds a value read whole, so nothing is sent and one
    // message names every one of them. Typed into, the alias is sent, alone.
    w->ListView1->setSelected(w->ListView1->items().item(0));
    responder.answerMessage(plat::mrOk, "Set all the values?");
    responder.answerMessage(plat::mrOk, "No value was read whole or entered for");
    responder.answerMessage(plat::mrOk, "Set all the values?");
    responder.onModal(
        [&](QWidget& d) {
            auto& set = static_cast<TSet_Table&>(d);
            EXPECT_EQ(plat::fromQ(set.edit(alias)->text()), "");
            EXPECT_EQ(plat::fromQ(set.edit(alias)->placeholderText()), kUnknownRow1);
            EXPECT_EQ(plat::fromQ(set.edit(serial)->placeholderText()), kNotInRow);
            const long before = SetRequests();
            set.FirstButton->Click();
            EXPECT_EQ(SetRequests(), before);
            EXPECT_TRUE(set.isVisible());
            set.edit(alias)->setText("new alias");
            set.FirstButton->Click();
        },
        "Set_Table");
    w->SetTableClick();
    const std::vector<std::string> boxes = responder.messageTexts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "No value was read whole or entered for entPhysicalSerialNum (no value in this row), "
                        "entPhysicalAlias (INTEGER answered), entPhysicalAssetID (no value in this row), "
                        "entPhysicalUris (no value in this row): nothing was written!");
    EXPECT_EQ(script->sets(), (std::vector<std::string>{"." + EntityAgent::Oid(14, 1) + " string \"new alias\""}));
    EXPECT_EQ(w->status(3), "Set OK; not written: entPhysicalSerialNum (no value in this row), entPhysicalAssetID (no "
                            "value in this row), entPhysicalUris (no value in this row)");

    // Row 2: the alias read whole is written back as read; the columns the row has no value in
    // are left out.
    script->clearSets();
    w->ListView1->setSelected(w->ListView1->items().item(1));
    responder.answerMessage(plat::mrOk, "Set all the values?");
    responder.onModal(
        [&](QWidget& d) {
            auto& set = static_cast<TSet_Table&>(d);
            EXPECT_EQ(plat::fromQ(set.edit(alias)->text()), "spare");
            set.FirstButton->Click();
        },
        "Set_Table");
    w->SetTableClick();
    EXPECT_EQ(script->sets(), (std::vector<std::string>{"." + EntityAgent::Oid(14, 2) + " string \"spare\""}));
    w->closeForm();
}

TEST_F(WrongTypes, SetValueSendsNoValueItNeverRead)
{
    // Info lists each variable of each row: the first alias is row 1's, answered as an INTEGER.
    Tbrowser_form* w = Open(*main, "ENTITY-MIB", "entPhysicalTable", 0);
    ASSERT_TRUE(w);
    plat::ListItem* alias = w->ListView1->findCaption("entPhysicalAlias");
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->subItem(3), kUnknownRow1);
    w->ListView1->setSelected(alias);
    responder.answerMessage(plat::mrOk, "No value was read whole or entered for entPhysicalAlias (INTEGER answered)");
    responder.onModal(
        [&](QWidget& d) {
            auto& set = static_cast<TSet_Form&>(d);
            EXPECT_EQ(plat::fromQ(set.ComboBox1->currentText()), "");
            const long before = SetRequests();
            set.RpnButton1->Click();
            EXPECT_TRUE(set.RpnButton1->isEnabled());
            EXPECT_EQ(SetRequests(), before);
            set.ComboBox1->setEditText("typed");
            set.RpnButton1->Click();
        },
        "Set_Form");
    w->SetAction();
    EXPECT_EQ(responder.messageTexts().size(), 1u);
    EXPECT_EQ(script->sets(), (std::vector<std::string>{"." + EntityAgent::Oid(14, 1) + " string \"typed\""}));
    EXPECT_EQ(w->status(3), "Set OK");
    w->closeForm();
}

TEST_F(WrongTypes, EveryTypedValueThatIsNoneOfItsTypeIsNamedInOneMessage)
{
    Tbrowser_form* w = Open(*main, "IF-MIB", "ifTable", 1);
    ASSERT_TRUE(w);
    const int mac = Column(*w, "ifPhysAddress");
    const int oid = Column(*w, "ifSpecific");
    responder.answerMessage(plat::mrOk, "ifPhysAddress: Invalid [MAC Address] format!\n"
                                        "ifSpecific: Invalid [Object Identifier] format!");
    responder.onModal(
        [&](QWidget& d) {
            auto& add = static_cast<TSet_Table&>(d);
            add.edit(0)->setText("9");
            add.edit(mac)->setText("zz");
            add.edit(oid)->setText("1..3");
            add.check(mac)->setChecked(true);
            add.check(oid)->setChecked(true);
            const long before = SetRequests();
            add.SecondButton->Click();
            EXPECT_EQ(SetRequests(), before);
            EXPECT_TRUE(add.isVisible());
            add.closeForm();
        },
        "Set_Table");
    w->AddNewEntryClick();
    EXPECT_EQ(responder.messageTexts().size(), 1u);
    w->closeForm();
}

// A new user: the per-user store holds nothing.
class NewUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        inst = std::make_unique<Installation>();
        StoreModules(*inst, {"SNMPv2-MIB"});
        // The community "v1only" is taken in SNMPv1 requests alone. The Info view's one Get asks
        // the whole system group: the agent serves sysServices too.
        // Every address is this namespace's own and the agent listens on all of them: whatever
        // datagram the program sends, to whichever address, reaches the agent and is counted.
        const orvtest::RunResult route = orvtest::run({"ip", "route", "replace", "local", "0.0.0.0/0", "dev", "lo"});
        ASSERT_EQ(route.exitCode, 0) << route.err;
        orvtest::SnmpdConfig cfg;
        cfg.listen = "udp:161";
        cfg.extraLines = {"com2sec v1sec default v1only", "group v1grp v1 v1sec", "view everything included .1",
                          "access v1grp \"\" v1 noauth exact everything none none", "sysServices 72"};
        agent = std::make_unique<orvtest::Snmpd>(cfg);
    }

    // The agent's count of the datagrams it received (snmpInPkts), read with a Get of its own.
    static long Received() { return std::stol(orvtest::snmpGetValue("1.3.6.1.2.1.11.1.0")); }
    // Its count of requests with a community it does not know (snmpInBadCommunityNames).
    static long BadCommunities() { return std::stol(orvtest::snmpGetValue("1.3.6.1.2.1.11.4.0")); }

    // Saves SNMPv1 with `community` in the "SNMP Configuration" dialog and waits for its contact
    // test to end. The time-out saved with it is a minute: the test is not about time-outs.
    void SaveVersion1(TMainForm& main, const std::string& community)
    {
        responder.onModal(
            [community](QWidget& d) {
                auto& c = static_cast<appwindows::TConfigForm&>(d);
                c.Version[0]->setChecked(true);
                c.CB_RComm->setEditText(plat::toQ(community));
                c.CB_WComm->setEditText(plat::toQ(community));
                c.ED_TimeOut->setText("60");
                c.BT_Set->click();
            },
            "ConfigForm");
        main.ConfigurationButton();
        EXPECT_TRUE(PumpUntil([&] { return !main.StatusBar1->panel(0)->text().empty(); }));
    }

    std::unique_ptr<Installation> inst;
    std::unique_ptr<orvtest::Snmpd> agent;
    plat::testing::ScriptedResponder responder;
};

TEST_F(NewUser, FirstRequestIsWhatTheDialogShows)
{
    auto main = std::make_unique<TMainForm>();
    main->CB_IP->setEditText("127.0.0.1");
    // The dialog shows SNMPv3 without a user.
    responder.onModal(
        [](QWidget& d) {
            auto& c = static_cast<appwindows::TConfigForm&>(d);
            EXPECT_EQ(c.versionIndex(), 2);
            EXPECT_TRUE(c.RG_SNMPProtoclVersion->isEnabled());
            EXPECT_EQ(plat::fromQ(c.CB_UserName->currentText()), "");
            c.BT_Exit->click();
        },
        "ConfigForm");
    main->ConfigurationButton();

    // So the first query is an SNMPv3 request without a user: it says so and sends nothing.
    const long before = Received();
    Tbrowser_form* w = Open(*main, "SNMPv2-MIB", "system", 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status(1), "Access Mode : SNMP V3");
    EXPECT_EQ(w->status(3), "(CvSNMP++) No SNMPv3 user name is given: nothing was sent!");
    EXPECT_EQ(Received() - before, 1) << "only the count's own Get reached the agent";
    w->closeForm();

    // SNMPv1 without a community is refused by the dialog, with the same words; with one it is
    // tried, kept, shown again, and is what the next query sends.
    responder.onModal(
        [](QWidget& d) {
            auto& c = static_cast<appwindows::TConfigForm&>(d);
            c.Version[0]->setChecked(true);
            c.CB_RComm->setEditText("");
            c.BT_Set->click();
            EXPECT_EQ(c.StatusBar1->panel(0)->text(), "(CvSNMP++) No read community is given: nothing was sent!");
            EXPECT_TRUE(c.isVisible());
            c.CB_RComm->setEditText("v1only");
            c.CB_WComm->setEditText("v1only");
            c.ED_TimeOut->setText("60"); // the test is not about time-outs
            c.BT_Set->click();
        },
        "ConfigForm");
    main->ConfigurationButton();
    EXPECT_EQ(main->StatusBar1->panel(0)->text(), "SNMP agent : 127.0.0.1 contacted");
    responder.onModal(
        [](QWidget& d) {
            auto& c = static_cast<appwindows::TConfigForm&>(d);
            EXPECT_EQ(c.versionIndex(), 0);
            EXPECT_EQ(plat::fromQ(c.CB_RComm->currentText()), "v1only");
            c.BT_Exit->click();
        },
        "ConfigForm");
    main->ConfigurationButton();
    w = Open(*main, "SNMPv2-MIB", "system", 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status(1), "Access Mode : SNMP V1");
    EXPECT_EQ(w->status(3), "Query OK!");
    w->closeForm();
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

// Query windows open since before a save of the settings send what was saved last, and show it:
// the window opened before the first save (SNMPv3 without a user) then shows and queries SNMPv1 with
// the community saved, and a community saved later is the one the agent sees next from every open
// window (its count of unknown community names rises).
TEST_F(NewUser, OpenQueryWindowsSendTheSettingsSavedLast)
{
    auto main = std::make_unique<TMainForm>();
    Tbrowser_form* first = Open(*main, "SNMPv2-MIB", "system", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status(1), "Access Mode : SNMP V3");

    SaveVersion1(*main, "v1only");
    EXPECT_EQ(first->status(1), "Access Mode : SNMP V1");
    EXPECT_EQ(plat::fromQ(first->Read_Comm_Str->text()), "v1only");
    first->QueryClick();
    ASSERT_TRUE(PumpUntil([first] { return first->queryState() != Tbrowser_form::Busy; }));
    EXPECT_EQ(first->status(3), "Query OK!");
    Tbrowser_form* second = Open(*main, "SNMPv2-MIB", "system", 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status(3), "Query OK!");

    {
        // The agent never answers a community it does not know: a second's time-out ends the
        // contact test.
        const appwindows::testing::FixedTimeouts quick("1");
        SaveVersion1(*main, "renamed");
    }
    for (Tbrowser_form* w : {first, second}) {
        EXPECT_EQ(plat::fromQ(w->Read_Comm_Str->text()), "renamed");
        const long bad = BadCommunities();
        // Nor does it answer the query: a second's time-out ends it.
        w->Time_Out->setText("1");
        w->QueryClick();
        ASSERT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
        EXPECT_GT(BadCommunities(), bad) << "the agent saw the community saved last";
    }
    first->closeForm();
    second->closeForm();
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

// A new user names no agent: no request goes anywhere (the agent counts every datagram sent to any
// address) until an address is entered; each command says the address is missing.
TEST_F(NewUser, NoDatagramBeforeAnAddressIsEntered)
{
    auto main = std::make_unique<TMainForm>();
    EXPECT_EQ(plat::fromQ(main->CB_IP->currentText()), "");
    EXPECT_EQ(plat::fromQ(main->Edit1->text()), "");
    mibtree::TMDIChild* tree = kelvrintest::OpenTreeAt(*main, "SNMPv2-MIB", "system");
    ASSERT_TRUE(tree);
    const long before = Received();
    for (int i = 0; i < 4; ++i)
        responder.answerMessage(plat::mrOk, "Warning : IP Address is invalid!");
    main->InfoCommand(0);
    main->InfoCommand(1);
    main->GetWalkCommand(tree);
    main->ConfigurationButton();
    kelvrintest::PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Received() - before, 1) << "only the count's own Get reached the agent";
    EXPECT_EQ(responder.messageTexts().size(), 4u);
    EXPECT_EQ(responder.pending(), 0);

    // Once an address is given, the request goes to it.
    main->CB_IP->setEditText("127.0.0.1");
    SaveVersion1(*main, "v1only");
    Tbrowser_form* w = Open(*main, "SNMPv2-MIB", "system", 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status(3), "Query OK!");
    w->closeForm();
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

} // namespace
