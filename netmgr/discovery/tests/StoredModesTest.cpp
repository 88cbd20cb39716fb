// Every discovery mode stores an agent the same way. Net-SNMP agents as shipped (a community line
// and nothing else: no sysServices, the system group's own defaults) on .11 and .12, and one of a
// maker the company table does not know that serves sysServices 72 on .13, all answering echoes:
// the first run (with and without the special search, and after Clear Database), the engine's
// sweep, the poll of devices known by their echo replies, and the Discover dialog's Broadcast and
// SNMP range each end, after Save To Database, in the same GeneralInfoTab and IPDeviceSysInfoTab
// rows, CompanyID and DeviceName included. Devices that only the special search finds get their
// rows too. A device entered by hand where nothing answers stays what the user entered. And thirty
// agents answering one broadcast at once are all listed.
#include "DiscoveryPeers.h"
#include "EngineSupport.h"
#include "ProbeSupport.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/discovery/AutoDiscover.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <plat/ListView.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace netmgr::discovery;
using namespace probetest;
using namespace std::chrono_literals;
using plat::testing::clickButton;
using plat::testing::typeText;

namespace {

// The agents' rows as the network database holds them, by address: what the answers and the
// communities give a device (not its DeviceID, nor the up time, which moves).
struct StoredRows {
    std::map<std::string, std::string> general, snmp;
    bool operator==(const StoredRows&) const = default;
};

std::string DbPath(const netmgrtest::Installation& inst)
{
    return inst.root.path() + "/db/NodeInfoDB.mdb";
}

StoredRows ReadRows(const netmgrtest::Installation& inst)
{
    StoredRows rows;
    rows.general =
        Sqlite(DbPath(inst), "select AliasName, coalesce(DeviceType,'') || '|' || coalesce(DeviceRole,'') || '|' || "
                             "coalesce(CompanyID,'') || '|' || coalesce(OID,'') || '|' || coalesce(MACAddress,'') "
                             "|| '|' || coalesce(DeviceName,'') from GeneralInfoTab");
    rows.snmp = Sqlite(DbPath(inst), "select g.AliasName, s.ModuleName || '|' || s.sysDescr || '|' || s.sysObjectID "
                                     "|| '|' || s.sysContact || '|' || s.sysName || '|' || s.sysLocation || '|' || "
                                     "s.sysService || '|' || coalesce(s.MacAddress,'') || '|' || s.ReadComm || '|' || "
                                     "s.WriteComm || '|' || s.Version from IPDeviceSysInfoTab s join GeneralInfoTab g "
                                     "on g.IP = s.IP");
    return rows;
}

// Net-SNMP agents as shipped, with the communities of the tests, each configured further by
// `configure`, on hosts `first` to `last`, once each answers.
std::vector<std::unique_ptr<orvtest::Snmpd>> StartAgents(const ProbeNetwork& network, int first, int last,
                                                         void (*configure)(int, orvtest::SnmpdConfig&))
{
    std::vector<std::unique_ptr<orvtest::Snmpd>> agents;
    for (int n = first; n <= last; ++n) {
        orvtest::SnmpdConfig cfg;
        cfg.listen = "udp:161";
        cfg.roCommunity = "kestro";
        cfg.rwCommunity = "tamsone";
        configure(n, cfg);
        agents.push_back(std::make_unique<orvtest::Snmpd>(cfg, network.hosts.at(size_t(n - 11))));
    }
    // The address table, which every agent here serves.
    for (int n = first; n <= last; ++n)
        EXPECT_TRUE(orvtest::waitFor(
            [&] {
                return orvtest::snmpTool("snmpgetnext", {"-v1", "-c", "kestro", "-r0", "-t1", network.address(n),
                                                         "1.3.6.1.2.1.4.20.1.1"})
                           .exitCode == 0;
            },
            10s))
            << n;
    return agents;
}

void WriteFiles(const netmgrtest::Installation& inst)
{
    std::ofstream(inst.resources + "CompanyIDTab.ini") << kCompanies;
    std::ofstream(inst.resources + "commstring.ini") << "kestro\ntamsone";
}

// A first run on `inst`'s empty database, which it writes itself: the main window then has
// nothing left to save.
void FirstRun(netmgrtest::Installation& inst, plat::testing::ScriptedResponder& r,
              const std::function<void(netmgr::TmainForm&)>& started = {})
{
    r.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "CreateNewDatabaseForm");
    auto form = StartMainWindow(inst.db, r);
    if (started)
        started(*form);
    // The first run stored what it found before its waiting form closed: the database is written
    // once the window is up, and closing it has nothing left to save.
    EXPECT_TRUE(form->closeForm());
}

void SaveYes(plat::testing::ScriptedResponder& r, TForm_AutoDiscover& d)
{
    r.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
    clickButton(d, "Save");
}

// The main window closes with Save To Database answered Yes.
void CloseSaving(plat::testing::ScriptedResponder& r, std::unique_ptr<netmgr::TmainForm>& form)
{
    r.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "MsgYesNOForm");
    r.answerMessage(plat::mrOk, "Save Complete");
    // Closing saves before it returns (the save runs inside its modal dialog): the rows are there.
    EXPECT_TRUE(form->closeForm());
    form.reset();
}

// The engine's SNMP sweep, and the main window closed saving what it found.
void SweepAndSave(plat::testing::ScriptedResponder& r, std::unique_ptr<netmgr::TmainForm>& form)
{
    auto* engine = EngineOf(*form);
    engine->ActivePage = DiscoverPage::Snmp;
    engine->BT_DiscoverClick();
    EXPECT_EQ(kSweepDone, engine->SweepState);
    CloseSaving(r, form);
}

// The Discover dialog's range run from .11 to .LAST (by echoes with `ping`, else by SNMP): every
// host is listed, and saved into the tree.
void DiscoverRangeAndSave(plat::testing::ScriptedResponder& r, netmgr::TmainForm& form, int last, bool ping)
{
    OpenDiscover(r, form, [&](TForm_AutoDiscover& d) {
        if (ping)
            d.RB_Ping->setChecked(true);
        const std::string to = std::to_string(last);
        for (auto [edit, text] : {std::pair{d.ED_a1, "192"},
                                  {d.ED_a2, "168"},
                                  {d.ED_a3, "77"},
                                  {d.ED_a4, "11"},
                                  {d.ED_b1, "192"},
                                  {d.ED_b2, "168"},
                                  {d.ED_b3, "77"},
                                  {d.ED_b4, to.c_str()}})
            typeText(edit, text);
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(
            pumpUntil([&] { return d.Outstanding <= 0 && d.BT_Ping->isEnabled() && !d.BT_Stop->isEnabled(); }, 30s));
        EXPECT_EQ(size_t(last - 10), Descriptions(d).size()) << ::testing::PrintToString(Descriptions(d));
        SaveYes(r, d);
    });
}

// Domain Ethernet > New Device: NAME at ADDRESS with the Read and Write communities of the tests'
// agents typed, "Repolling Now" answered ANSWER.
void NewDeviceInEthernet(netmgr::TmainForm& form, plat::testing::ScriptedResponder& r, const std::string& name,
                         const std::string& address, const char* answer)
{
    plat::TreeView* tree = form.TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i)
        if (tree->items().item(i)->text() == "Ethernet")
            netmgrtest::ClickTreeNode(form, tree->items().item(i));
    r.onModal(
        [&](QWidget& dialog) {
            for (auto [edit, text] : {std::pair{"DeviceNameEdit", name.c_str()},
                                      {"IpEdit", address.c_str()},
                                      {"ReadEdit", "kestro"},
                                      {"WriteEdit", "tamsone"}})
                typeText(dialog.findChild<QLineEdit*>(edit), text);
            clickButton(dialog, "OK");
        },
        "NewDeviceForm");
    r.onModal([answer](QWidget& box) { EXPECT_TRUE(clickButton(box, answer)); }, "MsgYesNOForm");
    form.Item("AddDevice2")->trigger();
    EXPECT_EQ(0, r.pending());
}

} // namespace

// Agents on the probe network for the whole suite: hosts .11 to Suite::kLast, answering echoes
// as Suite::kEcho says, each agent configured by Suite::Configure. Each test has an installation
// of its own with the tests' companies and communities.
template <class Suite>
class AgentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        network_ = new ProbeNetwork(Suite::kLast, false, Suite::kEcho);
        agents_ = StartAgents(*network_, 11, LastAgent(), Suite::Configure);
    }
    // The hosts after the last agent answer echoes alone.
    static constexpr int LastAgent()
    {
        if constexpr (requires { Suite::kLastAgent; })
            return Suite::kLastAgent;
        else
            return Suite::kLast;
    }
    static void TearDownTestSuite()
    {
        agents_.clear();
        delete network_;
        network_ = nullptr;
    }
    void SetUp() override
    {
        ensureApp();
        WriteFiles(inst_);
    }
    // The fixed domains only, so that start-up does not offer a first discovery.
    void SeedDomains()
    {
        netmgr::CCompanyInfo none;
        int next = 0;
        netmgr::RebuildMaps(inst_.db, none, next);
    }

    static inline ProbeNetwork* network_ = nullptr;
    static inline std::vector<std::unique_ptr<orvtest::Snmpd>> agents_;
    netmgrtest::Installation inst_;
    plat::testing::ScriptedResponder r_;
};

class StoredModesTest : public AgentsTest<StoredModesTest> {
public:
    static constexpr int kLast = 13;
    static constexpr bool kEcho = true;
    static constexpr const char* kUnknownMaker = "1.3.6.1.4.1.99999.13";
    static void Configure(int n, orvtest::SnmpdConfig& cfg)
    {
        if (n == 13)
            cfg.extraLines = {"sysServices 72", std::string("sysObjectID ") + kUnknownMaker};
    }

protected:
    // What a first run stores, the rows every mode must end in (made once, in an installation of
    // its own).
    static const StoredRows& FirstRunRows()
    {
        static const StoredRows rows = [] {
            netmgrtest::Installation inst;
            WriteFiles(inst);
            plat::testing::ScriptedResponder r;
            FirstRun(inst, r);
            return ReadRows(inst);
        }();
        return rows;
    }
    void ExpectStoredAsTheFirstRunStores()
    {
        const StoredRows rows = ReadRows(inst_);
        const StoredRows& first = FirstRunRows();
        for (int n : {11, 12, 13}) {
            SCOPED_TRACE(n);
            const auto at = [&](const std::map<std::string, std::string>& m) {
                return m.count(Addr(n)) ? m.at(Addr(n)) : std::string("(none)");
            };
            EXPECT_EQ(at(first.general), at(rows.general));
            EXPECT_EQ(at(first.snmp), at(rows.snmp));
        }
    }

    std::unique_ptr<netmgr::TmainForm> form_;
};

// The rows the other modes are held to: each agent an SNMP device, those as shipped with
// sysServices 0, with the description and communities it was found with, its sysName as its
// DeviceName, and company 0 for a maker the table does not know.
TEST_F(StoredModesTest, FirstRunStoresEveryAgentAsAnSnmpDevice)
{
    const StoredRows& rows = FirstRunRows();
    const std::string sysDescr = orvtest::snmpGetValue("1.3.6.1.2.1.1.1.0", Addr(11), "kestro");
    const std::string sysName = orvtest::snmpGetValue("1.3.6.1.2.1.1.5.0", Addr(11), "kestro");
    ASSERT_FALSE(sysDescr.empty());
    ASSERT_FALSE(sysName.empty());
    for (int n : {11, 12, 13}) {
        SCOPED_TRACE(n);
        const std::string services = n == 13 ? "72" : "0";
        const std::string oid = n == 13 ? kUnknownMaker : "1.3.6.1.4.1.8072.3.2.10";
        const std::string company = n == 13 ? "0" : "9";
        ASSERT_EQ(1u, rows.general.count(Addr(n))) << ::testing::PrintToString(rows.general);
        EXPECT_EQ("1|" + services + "|" + company + "|" + oid + "||" + sysName, rows.general.at(Addr(n)));
        ASSERT_EQ(1u, rows.snmp.count(Addr(n))) << ::testing::PrintToString(rows.snmp);
        const std::string& snmp = rows.snmp.at(Addr(n));
        EXPECT_EQ(0u, snmp.rfind("Unknown|" + sysDescr + "|" + oid + "|", 0)) << snmp;
        EXPECT_NE(std::string::npos, snmp.find("|" + services + "||kestro|tamsone|1")) << snmp;
    }
}

// System > Clear Database, then "Create a New Database" answered Yes: the first discovery after it
// stores the agents where the tree is then read from, as a first run at start does; nothing of the
// network before the clear is left.
TEST_F(StoredModesTest, ClearDatabaseThenTheFirstDiscoveryStoresTheAgents)
{
    SeedDomains();
    netmgrtest::AddDevice(inst_.db, 40, "old switch", "10.9.9.9", 1, netmgr::EthernetMapID);
    form_ = StartMainWindow(inst_.db, r_);
    r_.answerMessage(plat::mrYes, "Clear Database ");
    r_.onModal([](QWidget&) {}, "ClearDBForm");
    r_.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "CreateNewDatabaseForm");
    r_.onModal([](QWidget&) {}, "FindWaitingForm");
    form_->Item("ClearDBS1")->trigger();
    EXPECT_EQ(0, r_.pending());
    ExpectStoredAsTheFirstRunStores();
    EXPECT_EQ(0u, ReadRows(inst_).general.count("old switch"));
    std::set<std::string> shown;
    plat::TreeView* tree = form_->TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i)
        if (auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data()); c && c->IsDevice())
            shown.insert(c->GetIPAddress());
    EXPECT_EQ((std::set<std::string>{Addr(11), Addr(12), Addr(13)}), shown);
    EXPECT_FALSE(form_->HasUnsavedNodes()) << "what it found is stored already";
    EXPECT_TRUE(form_->closeForm());
    form_ = StartMainWindow(inst_.db, r_);
    EXPECT_EQ(3u, ReadRows(inst_).general.size());
}

// Domain > New Device at an address where nothing answers, "Repolling Now" answered Yes: the poll's
// time-out makes no record and no SNMP device of the silence. Saved and started again, the device
// is what the user entered (its communities in its SNMP row, no answer of the device there; not
// counted among the SNMP devices).
TEST_F(StoredModesTest, SilentNewDeviceIsStoredAsTheUserEnteredIt)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    auto* engine = EngineOf(*form_);
    const std::string silent = Addr(99);
    const int state = engine->SweepState;
    NewDeviceInEthernet(*form_, r_, "quiet", silent, "Yes");
    ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > state; }, 60s));
    const auto lines = PaneLines(form_->msgList);
    EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) {
                                            return l.rfind("Discover : " + silent + " no SNMP answer at ", 0) == 0;
                                        }))
        << ::testing::PrintToString(lines);
    CloseSaving(r_, form_);
    EXPECT_EQ((std::map<std::string, std::string>{{"quiet", "0||"}}),
              Sqlite(DbPath(inst_), "select AliasName, coalesce(DeviceType,'') || '|' || coalesce(OID,'') || '|' || "
                                    "coalesce(DeviceName,'') from GeneralInfoTab"));
    EXPECT_EQ((std::map<std::string, std::string>{{"kestro", "tamsone||"}}),
              Sqlite(DbPath(inst_), "select ReadComm, WriteComm || '|' || coalesce(sysDescr,'') || '|' || "
                                    "coalesce(sysObjectID,'') from IPDeviceSysInfoTab"));

    form_ = StartMainWindow(inst_.db, r_);
    int devices = 0;
    plat::TreeView* tree = form_->TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i)
        if (auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data());
            c && c->IsDevice() && c->GetIPAddress() == silent) {
            ++devices;
            EXPECT_EQ(0, c->GetDeviceType());
            EXPECT_EQ(kNotSnmpImage, c->GetImageIndex());
            EXPECT_EQ("", c->GetSysDescr());
        }
    EXPECT_GE(devices, 1);
}

// New Device with Read and Write communities typed for an agent that the installation's default
// community does not reach, "Repolling Now" answered No: the device is a plain host. Saved and
// started again, its Properties show both communities as typed, and the next poll asks the agent
// with them: it is an SNMP device from then on.
TEST_F(StoredModesTest, TypedCommunitiesAreReadBackAndAskedByTheNextPoll)
{
    std::ofstream(inst_.resources + "commstring.ini") << "nothere\nnothere";
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    const std::string address = Addr(13);
    NewDeviceInEthernet(*form_, r_, "typed", address, "No");
    CloseSaving(r_, form_);

    form_ = StartMainWindow(inst_.db, r_);
    auto typed = [&]() -> netmgr::CNode* {
        plat::TreeView* t = form_->TreeViewForm->Tree();
        for (int i = 0; i < t->items().count(); ++i)
            if (auto* c = static_cast<netmgr::CNode*>(t->items().item(i)->data());
                c && c->IsDevice() && c->GetIPAddress() == address)
                return c;
        return nullptr;
    };
    netmgr::CNode* node = typed();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(0, node->GetDeviceType());
    EXPECT_EQ("kestro", node->GetReadComm());
    EXPECT_EQ("tamsone", node->GetWriteComm());

    auto* engine = EngineOf(*form_);
    const int state = engine->SweepState;
    engine->PollDevice(*node);
    ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > state; }, 60s));
    node = typed();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(1, node->GetDeviceType()) << "the agent answered the typed community";
    EXPECT_FALSE(node->GetSysDescr().empty());
    EXPECT_EQ("kestro", node->GetReadComm());
}

TEST_F(StoredModesTest, FirstRunWithTheSpecialSearch)
{
    // Objects every Linux agent serves: its loopback's entry of the address table, its sysDescr.
    std::ofstream(inst_.root.file("bin/VtSearch.ini"))
        << "[Linux]\nSearchIPOID=1.3.6.1.2.1.4.20.1.1.127.0.0.1\nSearchDescOID=1.3.6.1.2.1.1.1.0\n";
    FirstRun(inst_, r_, [](netmgr::TmainForm& form) {
        EXPECT_EQ(3u, EngineOf(form)->LV_Search.size()) << "the special search found the agents";
    });
    ExpectStoredAsTheFirstRunStores();
    EXPECT_EQ(0, r_.pending());
}

TEST_F(StoredModesTest, EngineSweep)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    SweepAndSave(r_, form_);
    ExpectStoredAsTheFirstRunStores();
}

// Devices known by their echo replies (not SNMP devices), each polled with "Repolling Now".
TEST_F(StoredModesTest, PollOfDevicesKnownByTheirEchoes)
{
    SeedDomains();
    inst_.db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
                     "values (6, '192.168.77.0', 1, 3, 2, 0, 0), (7, 'General', 2, 3, 3, 0, 0)");
    for (int n : {11, 12, 13}) {
        inst_.db.execute("insert into GeneralInfoTab (DeviceID, IP, AliasName, CompanyID) values (:D, :Ip, :A, -1)",
                         {{"D", n}, {"Ip", netmgr::AddressToColumn(*netmgr::ParseAddress(Addr(n)))}, {"A", Addr(n)}});
        for (int map : {6, 7})
            inst_.db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (:M, :D)",
                             {{"M", map}, {"D", n}});
    }
    form_ = StartMainWindow(inst_.db, r_);
    auto* engine = EngineOf(*form_);
    for (int n : {11, 12, 13}) {
        netmgr::CNode* node = nullptr;
        plat::TreeView* tree = form_->TreeViewForm->Tree();
        for (int i = 0; i < tree->items().count() && !node; ++i)
            if (auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data());
                c && c->IsDevice() && c->GetIPAddress() == Addr(n))
                node = c;
        ASSERT_NE(nullptr, node) << n;
        EXPECT_EQ(0, node->GetDeviceType()) << n;
        const int state = engine->SweepState;
        engine->CollectTopDomains();
        engine->PollDevice(*node);
        ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > state; }, 60s)) << n;
    }
    CloseSaving(r_, form_);
    ExpectStoredAsTheFirstRunStores();
}

TEST_F(StoredModesTest, DialogBroadcast)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        d.RB_Broadcast->setChecked(true);
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        const auto listed = Descriptions(d);
        EXPECT_EQ((std::set<std::string>{Addr(11), Addr(12), Addr(13)}), [&] {
            std::set<std::string> a;
            for (const auto& [address, descr] : listed)
                a.insert(address);
            return a;
        }());
        // The echo replies may come first: the agents' answers still describe them.
        for (const auto& [address, descr] : listed)
            EXPECT_NE("Unknown", descr) << address;
        EXPECT_EQ("3", d.ST_Count->text().toStdString());
        // The descriptions take the room the list gives them.
        const int room = d.ListView1->reportView()->viewport()->width();
        EXPECT_EQ(room, d.ListView1->columnWidth(0) + d.ListView1->columnWidth(1) + d.ListView1->columnWidth(2));
        EXPECT_GT(d.ListView1->columnWidth(2), 300);
        SaveYes(r_, d);
    });
    CloseSaving(r_, form_);
    ExpectStoredAsTheFirstRunStores();
}

TEST_F(StoredModesTest, DialogRange)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    DiscoverRangeAndSave(r_, *form_, 13, false);
    CloseSaving(r_, form_);
    ExpectStoredAsTheFirstRunStores();
}

// A device saved by the dialog reads back at the next start as it was saved, its description too.
TEST_F(StoredModesTest, DialogSavedDeviceReadsBackAfterARestart)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        d.RB_Broadcast->setChecked(true);
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        SaveYes(r_, d);
    });
    CloseSaving(r_, form_);
    form_ = StartMainWindow(inst_.db, r_);
    const std::string sysDescr = orvtest::snmpGetValue("1.3.6.1.2.1.1.1.0", Addr(12), "kestro");
    ASSERT_FALSE(sysDescr.empty());
    std::map<std::string, std::string> read;
    plat::TreeView* tree = form_->TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i)
        if (auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data()); c && c->IsDevice())
            read[c->GetIPAddress()] =
                std::to_string(c->GetDeviceType()) + "|" + c->GetSysDescr() + "|" + std::to_string(c->GetVersion());
    EXPECT_EQ("1|" + sysDescr + "|1", read[Addr(12)]) << ::testing::PrintToString(read);
    EXPECT_EQ(3u, read.size());
}

// The same network found by every mode gives the same record. Net-SNMP agents as shipped on .11 and
// .12, one of a maker the company table does not know on .13, and .14, a host that answers echoes
// and no SNMP: the first run, the Discover dialog's Broadcast and SNMP range, the engine's sweep and
// New Device with "Repolling Now" each end, after Save To Database, in the same GeneralInfoTab and
// IPDeviceSysInfoTab rows, column by column (NULL, the empty text and 0 told apart; all but the
// DeviceID, which the order of finding gives, and the up time, which moves), and with the same tree.
class SameRecordTest : public AgentsTest<SameRecordTest> {
public:
    static constexpr int kLast = 14;
    static constexpr int kLastAgent = 13;
    static constexpr bool kEcho = true;
    static void Configure(int n, orvtest::SnmpdConfig& cfg) { StoredModesTest::Configure(n, cfg); }

protected:
    // Every column of each device's rows, by the address of the device.
    static StoredRows AllColumns(const netmgrtest::Installation& inst)
    {
        const std::string address = "(cast(g.IP as integer) >> 24) || '.' || ((cast(g.IP as integer) >> 16) & 255) "
                                    "|| '.' || ((cast(g.IP as integer) >> 8) & 255) || '.' || (cast(g.IP as integer) "
                                    "& 255)";
        auto joined = [](std::initializer_list<const char*> columns, const char* table) {
            std::string out;
            for (const char* c : columns)
                out += std::string(out.empty() ? "" : " || '|' || ") + "quote(" + table + "." + c + ")";
            return out;
        };
        StoredRows rows;
        rows.general =
            Sqlite(DbPath(inst), "select " + address + ", " +
                                     joined({"MACAddress", "IPX", "HostName", "AliasName", "DeviceType", "DeviceRole",
                                             "CompanyID", "OID", "DeviceName", "DimentionX", "DimentionY", "Support1X",
                                             "IASStatus", "IASAddress", "ManagerID"},
                                            "g") +
                                     " from GeneralInfoTab g");
        rows.snmp = Sqlite(DbPath(inst),
                           "select " + address + ", " +
                               joined({"ModuleName", "sysDescr", "sysObjectID", "sysContact", "sysName", "sysLocation",
                                       "sysService", "MacAddress", "ReadComm", "WriteComm", "Version"},
                                      "s") +
                               " from IPDeviceSysInfoTab s join GeneralInfoTab g on g.IP = s.IP");
        return rows;
    }
    // The tree as it shows, a line a node, indented by its level.
    static std::vector<std::string> TreeLines(netmgr::TmainForm& form)
    {
        std::vector<std::string> lines;
        plat::TreeView* tree = form.TreeViewForm->Tree();
        for (int i = 0; i < tree->items().count(); ++i)
            lines.push_back(std::string(size_t(tree->items().item(i)->level()) * 2, ' ') +
                            tree->items().item(i)->text());
        return lines;
    }
    struct Found {
        StoredRows rows;
        std::vector<std::string> tree;
    };
    static const Found& FirstRunFound()
    {
        static const Found found = [] {
            netmgrtest::Installation inst;
            WriteFiles(inst);
            plat::testing::ScriptedResponder r;
            Found f;
            FirstRun(inst, r, [&](netmgr::TmainForm& form) { f.tree = TreeLines(form); });
            f.rows = AllColumns(inst);
            return f;
        }();
        return found;
    }
    // The rows of the hosts `hosts` equal the first run's, column by column; `aside` leaves the
    // columns named (GeneralInfoTab's by their place) out of the comparison.
    void ExpectRowsOfTheFirstRun(const std::vector<int>& hosts, const std::set<size_t>& aside = {},
                                 bool snmpRows = true)
    {
        const StoredRows rows = AllColumns(inst_);
        const StoredRows& first = FirstRunFound().rows;
        auto without = [&](const std::string& row) {
            std::vector<std::string> cells;
            std::stringstream in(row);
            for (std::string cell; std::getline(in, cell, '|');)
                cells.push_back(cell);
            std::string out;
            for (size_t i = 0; i < cells.size(); ++i)
                out += (i > 0 ? "|" : "") + (aside.count(i) ? std::string("*") : cells[i]);
            return out;
        };
        for (int n : hosts) {
            SCOPED_TRACE(n);
            const auto at = [&](const std::map<std::string, std::string>& m) {
                return m.count(Addr(n)) ? m.at(Addr(n)) : std::string("(none)");
            };
            EXPECT_EQ(without(at(first.general)), without(at(rows.general)));
            if (snmpRows)
                EXPECT_EQ(at(first.snmp), at(rows.snmp));
        }
    }

    std::unique_ptr<netmgr::TmainForm> form_;
};

// What the others are held to: each agent an SNMP device with its SNMP row, the silent host a plain
// host without one; no column NULL that a mode writes.
TEST_F(SameRecordTest, FirstRunStoresEveryHost)
{
    const StoredRows& rows = FirstRunFound().rows;
    for (int n : {11, 12, 13, 14}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(1u, rows.general.count(Addr(n))) << ::testing::PrintToString(rows.general);
        EXPECT_EQ(n == 14 ? 0u : 1u, rows.snmp.count(Addr(n))) << ::testing::PrintToString(rows.snmp);
    }
    // MACAddress, HostName, the columns no mode writes (IPX, DimentionX and Y), the probes' columns,
    // ManagerID; a plain host has no answer's OID and no DeviceName.
    EXPECT_EQ("''|NULL|''|'" + Addr(14) + "'|0|0|0|''|NULL|NULL|NULL|0|0|''|0", rows.general.at(Addr(14)));
    EXPECT_EQ(0u, rows.general.at(Addr(12)).rfind("''|NULL|''|'" + Addr(12) + "'|1|0|9|'1.3.6.1.4.1.8072.3.2.10'|'", 0))
        << rows.general.at(Addr(12));
    const std::vector<std::string>& tree = FirstRunFound().tree;
    EXPECT_NE(tree.end(), std::find(tree.begin(), tree.end(), "      " + Addr(14))) << ::testing::PrintToString(tree);
}

TEST_F(SameRecordTest, DialogBroadcast)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        d.RB_Broadcast->setChecked(true);
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        EXPECT_EQ(4u, Descriptions(d).size()) << ::testing::PrintToString(Descriptions(d));
        SaveYes(r_, d);
    });
    EXPECT_EQ(FirstRunFound().tree, TreeLines(*form_));
    CloseSaving(r_, form_);
    ExpectRowsOfTheFirstRun({11, 12, 13, 14});
    form_ = StartMainWindow(inst_.db, r_);
    EXPECT_EQ(FirstRunFound().tree, TreeLines(*form_)) << "after a restart";
}

TEST_F(SameRecordTest, DialogRange)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    DiscoverRangeAndSave(r_, *form_, 14, true);
    CloseSaving(r_, form_);
    ExpectRowsOfTheFirstRun({14});
}

TEST_F(SameRecordTest, EngineSweep)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    SweepAndSave(r_, form_);
    ExpectRowsOfTheFirstRun({11, 12, 13});
}

// New Device in Ethernet with the name typed, the communities the agents have, "Repolling Now"
// answered Yes: the agent's rows are the first run's but for the name the user gave; the silent
// host's GeneralInfoTab row too (its SNMP row holds the communities the user typed).
TEST_F(SameRecordTest, NewDeviceRepolledNow)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    auto* engine = EngineOf(*form_);
    for (int n : {12, 14}) {
        const int state = engine->SweepState;
        NewDeviceInEthernet(*form_, r_, "typed " + std::to_string(n), Addr(n), "Yes");
        ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > state; }, 120s)) << n;
    }
    CloseSaving(r_, form_);
    constexpr size_t kAliasName = 3;
    ExpectRowsOfTheFirstRun({12}, {kAliasName});
    ExpectRowsOfTheFirstRun({14}, {kAliasName}, false);
}

// Agents that answer the special search's objects and not the system group (their community sees
// the address table and the interfaces' names alone): the first run finds them by the special
// search only, and stores each as an SNMP device with its system row.
class SpecialSearchAloneTest : public AgentsTest<SpecialSearchAloneTest> {
public:
    static constexpr int kLast = 12;
    static constexpr bool kEcho = true;
    static void Configure(int, orvtest::SnmpdConfig& cfg)
    {
        cfg.roCommunity.clear();
        cfg.rwCommunity.clear();
        cfg.extraLines = {"view special included .1.3.6.1.2.1.4.20", "view special included .1.3.6.1.2.1.2.2.1.2",
                          "rocommunity kestro default -V special"};
    }
};

TEST_F(SpecialSearchAloneTest, FirstRunStoresEachWithItsSystemRow)
{
    const std::string oid = "1.3.6.1.2.1.4.20.1.1.127.0.0.1";
    std::ofstream(inst_.root.file("bin/VtSearch.ini"))
        << "[Linux]\nSearchIPOID=" << oid << "\nSearchDescOID=1.3.6.1.2.1.2.2.1.2.1\n";
    FirstRun(inst_, r_, [](netmgr::TmainForm& form) {
        EXPECT_EQ(2u, EngineOf(form)->LV_Search.size()) << "the special search found the agents";
        EXPECT_EQ(0u, EngineOf(form)->ListView2.size()) << "the sweep found none";
    });
    const StoredRows rows = ReadRows(inst_);
    const auto names = Sqlite(DbPath(inst_), "select AliasName, DeviceName from GeneralInfoTab");
    for (int n : {11, 12}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(1u, rows.general.count(Addr(n))) << ::testing::PrintToString(rows.general);
        EXPECT_EQ("1|3|0|" + oid + "||Wireless AP", rows.general.at(Addr(n)));
        EXPECT_EQ("Wireless AP", names.at(Addr(n)));
        ASSERT_EQ(1u, rows.snmp.count(Addr(n))) << ::testing::PrintToString(rows.snmp);
        EXPECT_EQ("Unknown|lo|" + oid + "||Wireless AP||3||kestro|tamsone|1", rows.snmp.at(Addr(n)));
    }
    EXPECT_EQ(0, r_.pending());
}

// Thirty agents on hosts that leave echoes unanswered answer one broadcast GetNext at once: every
// run lists all thirty, also when the dialog's window is busy until after the request's time-out
// while their answers wait.
class CrowdedBroadcastTest : public AgentsTest<CrowdedBroadcastTest> {
public:
    static constexpr int kFirst = 11;
    static constexpr int kLast = 40;
    static constexpr bool kEcho = false;
    static void Configure(int, orvtest::SnmpdConfig&) {}

protected:
    void SetUp() override
    {
        AgentsTest::SetUp();
        SeedDomains();
    }
    static std::set<std::string> AllAgents()
    {
        std::set<std::string> all;
        for (int n = kFirst; n <= kLast; ++n)
            all.insert(Addr(n));
        return all;
    }
    static std::set<std::string> ListedAddresses(TForm_AutoDiscover& d)
    {
        std::set<std::string> out;
        for (const auto& [address, descr] : Descriptions(d))
            out.insert(address);
        return out;
    }
};

TEST_F(CrowdedBroadcastTest, EveryAgentIsListedTenRunsInARow)
{
    auto form = StartMainWindow(inst_.db, r_);
    OpenDiscover(r_, *form, [&](TForm_AutoDiscover& d) {
        d.RB_Broadcast->setChecked(true);
        for (int run = 1; run <= 10; ++run) {
            SCOPED_TRACE(run);
            ASSERT_TRUE(clickButton(d, "Start"));
            ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
            EXPECT_EQ(AllAgents(), ListedAddresses(d));
            EXPECT_EQ("30", d.ST_Count->text().toStdString());
        }
        // Busy past the time-out (1000 ms) while the answers wait unread: they came in time.
        ASSERT_TRUE(clickButton(d, "Start"));
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        EXPECT_EQ(AllAgents(), ListedAddresses(d));
    });
    EXPECT_EQ(0, r_.pending());
}

// The first run repeated from a fresh start: a new installation each time, and no host of the
// network knowing another's hardware address yet, as at the very first start on a new network;
// agents as shipped on hosts that leave broadcast echoes unanswered. Every agent is stored every
// time. scripts/first-run-stress.sh runs it (ORV_FIRST_RUN_STRESS="RUNS AGENTS"); a test run
// without that variable skips it.
TEST(FirstRunStress, EveryAgentIsStoredEveryTime)
{
    const char* spec = std::getenv("ORV_FIRST_RUN_STRESS");
    if (!spec)
        GTEST_SKIP() << "run by scripts/first-run-stress.sh";
    int runs = 20, count = 5;
    std::string fresh;
    std::istringstream(spec) >> runs >> count >> fresh;
    ensureApp();
    // A /24 of a class A network: the classful directed broadcast (10.255.255.255) reaches no agent,
    // so only the limited broadcast finds them, as on most networks.
    auto network = std::make_unique<ProbeNetwork>(10 + count, false, false, "10.77.0");
    auto agents = StartAgents(*network, 11, 10 + count, [](int, orvtest::SnmpdConfig&) {});
    for (int run = 1; run <= runs; ++run) {
        if (fresh == "fresh" && run > 1) {
            // A new network with agents started anew.
            agents.clear();
            network.reset();
            network = std::make_unique<ProbeNetwork>(10 + count, false, false, "10.77.0");
            agents = StartAgents(*network, 11, 10 + count, [](int, orvtest::SnmpdConfig&) {});
        }
        orvtest::run({"ip", "neigh", "flush", "all"});
        for (const std::string& host : network->hosts)
            orvtest::run(network->net.wrap(host, {"ip", "neigh", "flush", "all"}));
        netmgrtest::Installation inst;
        WriteFiles(inst);
        plat::testing::ScriptedResponder r;
        const auto started = std::chrono::steady_clock::now();
        {
            // The main window as the program makes it, with the trap receiver and the map windows.
            r.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "CreateNewDatabaseForm");
            r.onModal([](QWidget&) {}, "FindWaitingForm");
            auto form = std::make_unique<netmgr::TmainForm>(inst.db, netmgr::MainWindowParts{});
            form->resize(1000, 650);
            form->showForm();
            form->FormActivate();
            // The first run stored what it found before its waiting form closed.
            EXPECT_TRUE(form->closeForm());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const StoredRows rows = ReadRows(inst);
        int stored = 0;
        for (int n = 11; n <= 10 + count; ++n)
            stored += static_cast<int>(rows.snmp.count(network->address(n)));
        std::cout << "first run " << run << " of " << runs << ": " << stored << " of " << count << " agents stored ("
                  << seconds << " s)" << std::endl;
        EXPECT_EQ(count, stored) << "run " << run;
    }
}
