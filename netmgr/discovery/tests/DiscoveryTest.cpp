// Discovery against real peers in the private test network: Net-SNMP agents on .11 to .13 (their
// loopback without 127.0.0.1, so their first ipAdEntAddr is their own), snmpsimd on .14 serving the
// special-search objects, 802.1X's SystemControl and a RADIUS server address, the Vadra responder on
// .15 and a host that only answers echoes on .16.
#include "DiscoveryPeers.h"
#include "EngineSupport.h"
#include "ProbeSupport.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAction>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

using namespace netmgr::discovery;
using namespace probetest;
using namespace std::chrono_literals;

namespace {

const char* const kSearch = "[Access Point]\nSearchIPOID=1.3.6.1.4.1.32473.10.2.0\n"
                            "SearchDescOID=1.3.6.1.4.1.32473.10.1.0\n";

bool HasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

plat::TreeNode* FindNode(plat::TreeView* tree, const std::function<bool(plat::TreeNode*, netmgr::CNode*)>& pred)
{
    for (int i = 0; i < tree->items().count(); ++i) {
        plat::TreeNode* n = tree->items().item(i);
        if (pred(n, static_cast<netmgr::CNode*>(n->data())))
            return n;
    }
    return nullptr;
}

} // namespace

class DiscoveryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        network_ = new ProbeNetwork(16, true);
        // The simulator's readiness check asks it on its own loopback.
        orvtest::run(network_->net.wrap(network_->hosts.at(3), {"ip", "addr", "add", "127.0.0.1/8", "dev", "lo"}));
    }
    static void TearDownTestSuite()
    {
        delete network_;
        network_ = nullptr;
    }
    void SetUp() override { ensureApp(); }
    static void WriteFiles(netmgrtest::Installation& inst)
    {
        std::ofstream(inst.resources + "CompanyIDTab.ini") << kCompanies;
        std::ofstream(inst.resources + "commstring.ini") << "kestro\ntamsone";
        std::ofstream(inst.root.file("bin/VtSearch.ini")) << kSearch;
    }
    static ProbeNetwork* network_;
};

ProbeNetwork* DiscoveryTest::network_ = nullptr;

class FirstRunTest : public DiscoveryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstRunTest, WritesEveryKindOfDeviceIntoTheDatabase)
{
    Peers peers(*network_);
    netmgrtest::Installation inst;
    WriteFiles(inst);
    // Without a special search the first run still waits for the Vadra answers.
    if (GetParam())
        std::remove(inst.root.file("bin/VtSearch.ini").c_str());
    plat::testing::ScriptedResponder r;
    r.onModal([](QWidget& w) { EXPECT_TRUE(plat::testing::clickButton(w, "Yes")); }, "CreateNewDatabaseForm");
    auto form = StartMainWindow(inst.db, r);
    EXPECT_EQ(0, r.pending());

    const std::string db = inst.root.path() + "/db/NodeInfoDB.mdb";
    std::map<std::string, std::string> general;
    auto at = [&](int n) { return general[std::to_string(*netmgr::ParseAddress(Addr(n)))]; };
    // The last 802.1X and IAS answers come in after the window shows.
    const std::string support1X = "|1|" + AgentName(12) + "|1.3.6.1.4.1.8072.3.2.10|9|0|0||1|192.168.77.12";
    const std::string ias = "|1|Wireless AP|1.3.6.1.4.1.32473.10.2.0|7|3|1|192.168.77.12|0|192.168.77.14";
    pumpUntil(
        [&] {
            general = Sqlite(db, "select cast(IP as integer), coalesce(MACAddress,''), coalesce(DeviceType,''), "
                                 "coalesce(DeviceName,''), coalesce(OID,''), coalesce(CompanyID,''), "
                                 "coalesce(DeviceRole,''), coalesce(Support1X,''), coalesce(IASAddress,''), "
                                 "coalesce(IASStatus,''), AliasName from GeneralInfoTab");
            return at(12) == support1X && (GetParam() || at(14) == ias);
        },
        30s);
    EXPECT_EQ("3232255243", std::to_string(*netmgr::ParseAddress(Addr(11))));
    // The agents serve no sysServices (Net-SNMP's default): their role is 0. Every row has every
    // column the save writes, as the save writes it (0 and the empty text where nothing was found);
    // a plain host has no DeviceName.
    EXPECT_EQ("|1|" + AgentName(11) + "|1.3.6.1.4.1.32473.10.36|7|0|0||0|192.168.77.11", at(11))
        << ::testing::PrintToString(general);
    EXPECT_EQ(support1X, at(12));
    EXPECT_EQ("|1|" + AgentName(13) + "|1.3.6.1.4.1.32473.20.1|7|0|0||0|192.168.77.13", at(13));
    if (!GetParam())
        EXPECT_EQ(ias, at(14));
    EXPECT_EQ("0011223344AA|0|||0|0|0||0|192.168.77.15", at(15));
    EXPECT_EQ("|0|||0|0|0||0|192.168.77.16", at(16));
    EXPECT_EQ(6u, general.size());
    if (GetParam())
        return;

    auto sys = Sqlite(db, "select cast(IP as integer), sysName, sysObjectID, sysContact, sysLocation, sysService, "
                          "ReadComm, WriteComm, Version, sysDescr from IPDeviceSysInfoTab");
    EXPECT_EQ(AgentName(11) + "|1.3.6.1.4.1.32473.10.36|" + kAgentContact + "|" + kAgentLocation +
                  "|0|kestro|tamsone|1|" + AgentDescr(11),
              sys[std::to_string(*netmgr::ParseAddress(Addr(11)))])
        << ::testing::PrintToString(sys);
    EXPECT_EQ(4u, sys.size());

    const auto lines = PaneLines(form->msgList);
    EXPECT_TRUE(HasLine(lines, "SNMP Ping : 255.255.255.255  at ")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "Find Device! IP = 192.168.77.12 at "));
    EXPECT_FALSE(HasLine(lines, "No CommINI Files Exsits"));

    plat::TreeView* tree = form->TreeViewForm->Tree();
    for (const char* name : {"192.168.77.0", "Corvane", "NetSnmp"})
        EXPECT_NE(nullptr, FindNode(tree, [&](plat::TreeNode* n, netmgr::CNode*) { return n->text() == name; }))
            << name;
}

INSTANTIATE_TEST_SUITE_P(SpecialSearch, FirstRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "WithoutVtSearch" : "WithVtSearch";
                         });

// A sweep with a populated tree: new devices come in as new nodes under their subnet and company
// domains; a device found again keeps what the user gave it; one whose company changed moves.
TEST_F(DiscoveryTest, SweepWithAPopulatedTreePlacesAndMovesDevices)
{
    Peers peers(*network_);
    netmgrtest::Installation inst;
    WriteFiles(inst);
    SeedCoreDevice(inst.db);

    plat::testing::ScriptedResponder r;
    auto form = StartMainWindow(inst.db, r);
    auto* engine = EngineOf(*form);
    ASSERT_NE(nullptr, engine);
    const int nextDeviceID = form->NextDeviceID;
    EXPECT_EQ(41, nextDeviceID);
    plat::TreeView* tree = form->TreeViewForm->Tree();
    plat::TreeNode* coreNode = FindNode(
        tree, [](plat::TreeNode*, netmgr::CNode* c) { return c && c->IsDevice() && c->GetIPAddress() == Addr(11); });
    ASSERT_NE(nullptr, coreNode);
    const std::string alias = static_cast<netmgr::CNode*>(coreNode->data())->GetAliasName();

    engine->ActivePage = DiscoverPage::Snmp;
    engine->BT_DiscoverClick();
    EXPECT_EQ(kSweepDone, engine->SweepState);
    EXPECT_FALSE(engine->SweepRunning);

    auto device = [&](int n, const std::string& parentText) -> netmgr::CNode* {
        plat::TreeNode* node = FindNode(tree, [&](plat::TreeNode* t, netmgr::CNode* c) {
            return c && c->IsDevice() && c->GetIPAddress() == Addr(n) && t->parent() &&
                   t->parent()->text() == parentText;
        });
        return node ? static_cast<netmgr::CNode*>(node->data()) : nullptr;
    };
    // Found again: DeviceID, alias, 802.1X, IAS values and the node's own community stay.
    netmgr::CNode* core = device(11, "192.168.77.0");
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(40, core->GetDeviceID());
    EXPECT_EQ(alias, core->GetAliasName());
    EXPECT_EQ(1, core->GetSupport1X());
    EXPECT_EQ("192.168.77.12", core->GetIASAddress());
    EXPECT_EQ("own", core->GetReadComm());
    EXPECT_EQ("tamsone", core->GetWriteComm());
    EXPECT_EQ(AgentName(11), core->GetSysName());
    EXPECT_EQ(netmgr::NodeChanged, core->GetChangeState());
    // Its company changed: it left "General" for a new "Corvane" domain.
    EXPECT_EQ(nullptr, device(11, "General"));
    netmgr::CNode* moved = device(11, "Corvane");
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(40, moved->GetDeviceID());
    // New devices: new nodes under the subnet domain and their company domains, with icons.
    for (int n : {12, 13}) {
        netmgr::CNode* c = device(n, "192.168.77.0");
        ASSERT_NE(nullptr, c) << n;
        EXPECT_EQ(netmgr::NodeNew, c->GetChangeState());
        EXPECT_GE(c->GetDeviceID(), nextDeviceID);
        EXPECT_EQ(6, c->GetImageIndex());
        ASSERT_NE(nullptr, device(n, n == 12 ? "NetSnmp" : "Corvane")) << n;
        EXPECT_EQ(c->GetDeviceID(), device(n, n == 12 ? "NetSnmp" : "Corvane")->GetDeviceID());
    }
    EXPECT_NE(device(12, "192.168.77.0")->GetDeviceID(), device(13, "192.168.77.0")->GetDeviceID());

    // "Repolling Now" of a device asks first; answered Yes it polls the device by SNMP and selects it.
    form->Selection().CurrentNode = core;
    form->TreeViewForm->Tree()->setSelected(nullptr);
    r.answerMessage(plat::mrNo, "Repolling Now");
    form->Item("NodeInfo1")->trigger();
    EXPECT_FALSE(HasLine(PaneLines(form->msgList), "Discover : "));
    r.answerMessage(plat::mrYes, "Repolling Now");
    form->Item("NodeInfo1")->trigger();
    EXPECT_EQ(0, r.pending());
    EXPECT_TRUE(HasLine(PaneLines(form->msgList), "Discover : 192.168.77.11 at "));
    ASSERT_NE(nullptr, tree->selected());
    EXPECT_EQ(core, tree->selected()->data());
    ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > kSweepDone; }, 60s));
    EXPECT_EQ(core, device(11, "192.168.77.0"));
    EXPECT_EQ(AgentName(11), core->GetSysName());
    EXPECT_EQ(alias, core->GetAliasName());

    // A device whose agent is silent but which answers echoes: the poll makes nothing of the silence
    // (the node keeps what it had, the SNMP picture of an SNMP device included), the pane says that
    // no SNMP answer came, and the echo that follows keeps the device up.
    peers.agents[2]->stop();
    netmgr::CNode* silent = device(13, "192.168.77.0");
    ASSERT_NE(nullptr, silent);
    const netmgr::CNode before = *silent;
    const int state = engine->SweepState;
    engine->CollectTopDomains();
    engine->PollDevice(*silent);
    ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > state; }, 60s));
    EXPECT_TRUE(HasLine(PaneLines(form->msgList), "Discover : 192.168.77.13 no SNMP answer at "))
        << ::testing::PrintToString(PaneLines(form->msgList));
    EXPECT_TRUE(pumpUntil(
        [&] { return HasLine(PaneLines(form->msgList), "Repolling : IP =  192.168.77.13  is connected at "); }, 5s));
    silent = device(13, "192.168.77.0");
    ASSERT_NE(nullptr, silent);
    EXPECT_TRUE(silent->GetAlive());
    for (auto* c : {silent, device(13, "Corvane")}) {
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(before.GetSysName(), c->GetSysName());
        EXPECT_EQ(before.GetSysDescr(), c->GetSysDescr());
        EXPECT_EQ(before.GetDeviceType(), c->GetDeviceType());
        EXPECT_EQ(before.GetImageIndex(), c->GetImageIndex());
    }

    // The save (the close question answered Yes) removes the old relation row.
    r.onModal([](QWidget& w) { EXPECT_TRUE(plat::testing::clickButton(w, "Yes")); }, "MsgYesNOForm");
    r.answerMessage(plat::mrOk, "Save Complete");
    // Closing saves before it returns (the save runs inside its modal dialog): the rows are there.
    EXPECT_TRUE(form->closeForm());
    const std::string db = inst.root.path() + "/db/NodeInfoDB.mdb";
    auto relations = Sqlite(db, "select MapID || '-' || DeviceID, 1 from DeviceMapRelationTab where DeviceID=40");
    EXPECT_EQ(0u, relations.count("7-40")) << ::testing::PrintToString(relations);
    EXPECT_EQ(1u, relations.count("6-40"));
    EXPECT_EQ(2u, relations.size());
}

// A network database whose module table cannot be read: the found devices still come in, their
// module unknown, and the error is said once in the message pane.
TEST_F(DiscoveryTest, UnreadableModuleTableIsSaidAndLeavesTheModuleUnknown)
{
    Peers peers(*network_);
    netmgrtest::Installation inst;
    WriteFiles(inst);
    SeedCoreDevice(inst.db);
    plat::testing::ScriptedResponder r;
    auto form = StartMainWindow(inst.db, r);
    auto* engine = EngineOf(*form);
    ASSERT_NE(nullptr, engine);
    inst.db.execute("drop table DeviceUtilitiesMapTab");

    engine->ActivePage = DiscoverPage::Snmp;
    engine->BT_DiscoverClick();
    EXPECT_EQ(kSweepDone, engine->SweepState);
    const auto lines = PaneLines(form->msgList);
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Device modules unreadable: ", 0) == 0 && l.find("DeviceUtilitiesMapTab") != std::string::npos;
    });
    EXPECT_EQ(1, said) << ::testing::PrintToString(lines);
    plat::TreeNode* node = FindNode(form->TreeViewForm->Tree(), [](plat::TreeNode*, netmgr::CNode* c) {
        return c && c->IsDevice() && c->GetIPAddress() == Addr(12);
    });
    ASSERT_NE(nullptr, node);
    EXPECT_EQ("Unknown", static_cast<netmgr::CNode*>(node->data())->GetModuleName());
}

TEST(DirectedBroadcast, ClassfulWideningAndTheEnd)
{
    const std::vector<uint32_t> local = {*netmgr::ParseAddress("10.20.30.40"), *netmgr::ParseAddress("172.16.5.1"),
                                         *netmgr::ParseAddress("192.168.1.7"), *netmgr::ParseAddress("224.0.0.5")};
    EXPECT_EQ("10.255.255.255", DirectedBroadcast(local, 0));
    EXPECT_EQ("172.16.255.255", DirectedBroadcast(local, 1));
    EXPECT_EQ("192.168.1.255", DirectedBroadcast(local, 2));
    EXPECT_EQ("224.0.0.5", DirectedBroadcast(local, 3));
    EXPECT_EQ("0", DirectedBroadcast(local, 4));
    EXPECT_EQ("0", DirectedBroadcast({}, 0));
}

TEST(DeviceAddress, AgentsReportingNoHostAddressAreIgnored)
{
    for (const char* bad : {"10.0.0.0", "224.0.0.1", "0.1.2.3", "255.255.255.255", "0.0.0.0", "127.0.0.1", "127.1.2.3",
                            "", "1.2.3", "1.2.3.4.5", "1.2.3.256", "01234.1.1.1", "a.b.c.d", "1.2.3.4 "})
        EXPECT_FALSE(AcceptableDeviceAddress(bad)) << bad;
    uint32_t a = 0;
    EXPECT_TRUE(AcceptableDeviceAddress("10.0.0.1", &a));
    EXPECT_EQ(*netmgr::ParseAddress("10.0.0.1"), a);
    EXPECT_TRUE(AcceptableDeviceAddress("223.255.255.254"));
}

// What an answer to the sweep table may hold: every row its object (the system group's in instance
// 0) as a value of the object's type, except sysServices, which a GetNext may answer with a later
// object of any type. The rows keep what an earlier answer left (sysServices 72 here) wherever this
// one did not reach.
TEST(SystemAnswer, TakenWhenEveryRowIsItsObjectOfItsTypeAndSysServicesMayBeAbsent)
{
    using namespace devlib;
    struct Case {
        int row;             // the row answered otherwise, -1 none
        const char* matched; // its matched text and instance
        const char* instance;
        uint8_t tag; // its value's tag, 0 the row's own
        uint16_t pduType;
        const char* refused; // expected reason, "" taken
        uint32_t services;   // sysServices of the record when taken
    };
    const Case cases[] = {
        {-1, "", "", 0, SNMP_PDU_GETNEXT, "", 72},
        {7, "1.3.6.1.2.1.1.8", "0", SNMP_TAG_TIMETICKS, SNMP_PDU_GETNEXT, "", 0},
        {7, "1.3.6.1.2.1.2.1", "0", 0, SNMP_PDU_GETNEXT, "", 0},
        {7, "1.3.6.1.2.1.1.1", "0", 0, SNMP_PDU_GETNEXT, "1.3.6.1.2.1.1.1.0 for sysServices", 0},
        {7, "1.3.6.1.2.1.1", "", 0, SNMP_PDU_GETNEXT, "1.3.6.1.2.1.1 for sysServices", 0},
        {7, "1.3.6.1.2.1.1.7", "1", 0, SNMP_PDU_GETNEXT, "1.3.6.1.2.1.1.7.1 for sysServices", 0},
        {7, "1.3.6.1.2.1.1.8", "0", 0, SNMP_PDU_GET, "1.3.6.1.2.1.1.8.0 for sysServices", 0},
        {1, "1.3.6.1.2.1.2.2", "1.10.1", SNMP_TAG_COUNTER, SNMP_PDU_GETNEXT,
         "1.3.6.1.2.1.2.2.1.10.1 for System Description", 0},
        {5, "1.3.6.1.2.1.1.5", "5", 0, SNMP_PDU_GETNEXT, "1.3.6.1.2.1.1.5.5 for System Name", 0},
        {0, "1.3.6.1.2.1.4.20.1.2", "192.168.77.11", 0, SNMP_PDU_GETNEXT, "1.3.6.1.2.1.4.20.1.2.192.168.77.11 for IP",
         0},
        // The object asked, of another type.
        {1, "1.3.6.1.2.1.1.1", "0", SNMP_TAG_INTEGER, SNMP_PDU_GETNEXT,
         "1.3.6.1.2.1.1.1.0 as INTEGER for System Description", 0},
        {7, "1.3.6.1.2.1.1.7", "0", SNMP_TAG_OCTETS, SNMP_PDU_GETNEXT,
         "1.3.6.1.2.1.1.7.0 as OCTET STRING for sysServices", 0},
        {3, "1.3.6.1.2.1.1.3", "0", SNMP_TAG_GAUGE, SNMP_PDU_GETNEXT, "1.3.6.1.2.1.1.3.0 as Gauge32 for System Uptime",
         0},
        {0, "1.3.6.1.2.1.4.20.1.1", "192.168.77.11", SNMP_TAG_OCTETS, SNMP_PDU_GETNEXT,
         "1.3.6.1.2.1.4.20.1.1.192.168.77.11 as OCTET STRING for IP", 0},
        {6, "1.3.6.1.2.1.1.6.0", "", SNMP_TAG_NULL, SNMP_PDU_GET, "1.3.6.1.2.1.1.6.0 as NULL for System Location", 0},
    };
    for (const Case& c : cases) {
        OidDescriptor table[9];
        std::copy(std::begin(kAddressAndSystemGroup), std::end(kAddressAndSystemGroup), table);
        std::string values[8], matched[8], instances[8];
        const char* filled[8] = {"192.168.77.11", "agent", "1.3.6.1.4.1.8072.3.2.10", "1 days", "ops", "a11",
                                 "lab",           "72"};
        for (int i = 0; i < 8; ++i) {
            values[i] = filled[i];
            matched[i] = table[i].oid;
            instances[i] = i == 0 ? "192.168.77.11" : "0";
            table[i].value = &values[i];
            table[i].matched = &matched[i];
            table[i].instance = &instances[i];
            table[i].answeredType = table[i].type;
        }
        if (c.row >= 0) {
            matched[c.row] = c.matched;
            instances[c.row] = c.instance;
            if (c.row == 6) // a Get names the instance in the row's object
                table[6].oid = c.matched;
            if (c.tag)
                table[c.row].answeredType = c.tag;
        }
        CvSnmpError result;
        result.pduType = c.pduType;
        SCOPED_TRACE(std::string(c.matched) + " " + c.instance);
        EXPECT_EQ(c.refused, RefusedSystemAnswer(result, table));
        DataList record(FoundBySnmp);
        const bool recorded = TF_DiscoverEngine::RecordFromTable(table + 1, 1, record);
        if (*c.refused) {
            // The record is not built from a system row holding another type either.
            if (c.row >= 1 && c.tag && c.tag != kAddressAndSystemGroup[c.row].type)
                EXPECT_FALSE(recorded);
            continue;
        }
        ASSERT_TRUE(recorded);
        EXPECT_EQ(c.services, record.SysServices);
        EXPECT_EQ("agent", record.SysDescr);
    }
    // A value its row cannot take is refused with the status text, or with its type when it was not
    // the row's.
    CvSnmpError bad;
    bad.status = CVSNMP_BAD_VALUE_TYPE;
    bad.message = "Bad value type in field(IP)";
    EXPECT_TRUE(FaultyAnswer(bad.status));
    EXPECT_EQ("Bad value type in field(IP)", RefusedSystemAnswer(bad, kAddressAndSystemGroup));
    OidDescriptor table[9];
    std::copy(std::begin(kAddressAndSystemGroup), std::end(kAddressAndSystemGroup), table);
    std::string value, matched = "1.3.6.1.2.1.1.2", instance = "0";
    table[2].value = &value;
    table[2].matched = &matched;
    table[2].instance = &instance;
    table[2].answeredType = SNMP_TAG_COUNTER;
    bad.row = 2;
    bad.message = "Bad value type in field(System Object ID)";
    EXPECT_EQ("1.3.6.1.2.1.1.2.0 as Counter32 for System Object ID", RefusedSystemAnswer(bad, table));
    table[2].answeredType = SNMP_TAG_OID;
    EXPECT_EQ("Bad value type in field(System Object ID)", RefusedSystemAnswer(bad, table));
    // An answer the codec refuses is refused as malformed, whatever its rows still hold.
    CvSnmpError malformed;
    malformed.status = CVSNMP_PARSE_ERROR;
    malformed.message = "SNMP Parse error!";
    EXPECT_TRUE(FaultyAnswer(malformed.status));
    EXPECT_EQ("malformed answer", RefusedSystemAnswer(malformed, table));
}
