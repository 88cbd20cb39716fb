// The discovery engine on a small host that stands in for the main window: reachability repolling
// on the platform's manual clock against the hosts of the private test network, the message pane
// rule and message.log.
#include "EngineHost.h"
#include "EngineSupport.h"
#include "ProbeSupport.h"

#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <netmgr/discovery/PingControl.h>
#include <netmgr/discovery/PingTool.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QListWidget>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netmgr::discovery;
using namespace probetest;
using namespace std::chrono_literals;

namespace {

// The installation with a subnet domain "192.168.77.0" under Ethernet holding .11 to .13, or
// one "192.168.78.0" holding `farDevices` devices.
struct Installation : netmgrtest::Installation {
    explicit Installation(int farDevices = 0)
    {
        netmgr::CCompanyInfo none;
        int next = 0;
        netmgr::RebuildMaps(db, none, next);
        db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
                   "values (6, '192.168.77.0', 1, 0, 2, 0, 0)");
        for (int n : {11, 12, 13}) {
            if (farDevices > 0)
                break;
            db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                       "(:Id, :Ip, 0, 1, :A, '1.3.6.1.4.1.32473.1')",
                       {{"Id", n},
                        {"Ip", netmgr::AddressToColumn(*netmgr::ParseAddress(addr(n)))},
                        {"A", "host" + std::to_string(n)}});
            db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (6, :D)", {{"D", n}});
        }
        // Devices of another subnet, routed through .13 (which forwards nothing).
        if (farDevices > 0)
            db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
                       "values (7, '192.168.78.0', 1, 0, 2, 0, 0)");
        for (int n = 1; n <= farDevices; ++n) {
            db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                       "(:Id, :Ip, 0, 1, :A, '1.3.6.1.4.1.32473.1')",
                       {{"Id", 100 + n},
                        {"Ip", netmgr::AddressToColumn(*netmgr::ParseAddress("192.168.78." + std::to_string(n)))},
                        {"A", "far" + std::to_string(n)}});
            db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (7, :D)", {{"D", 100 + n}});
        }
    }
    static std::string addr(int n) { return std::string(kSubnet) + "." + std::to_string(n); }
};

// Waits until host `n` of the test network answers an echo again (after its link came back up).
bool WaitForHost(int n)
{
    for (int i = 0; i < 30; ++i)
        if (orvtest::run({"fping", "-q", "-r", "0", "-t", "1000", Installation::addr(n)}).exitCode == 0)
            return true;
    return false;
}

// Runs one EngineChild test in a child process (`prefix` sets up its privileges or namespace).
void RunChild(std::vector<std::string> argv, const std::string& test)
{
    argv.push_back("--gtest_filter=EngineChild." + test);
    ::setenv("ORV_ENGINE_CHILD", "1", 1);
    auto r = orvtest::run(argv, std::chrono::seconds(120));
    ::unsetenv("ORV_ENGINE_CHILD");
    EXPECT_EQ(0, r.exitCode) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("[  PASSED  ] 1 test")) << r.out;
}

// The child's side: the application and the engine installed; false when not run as a child.
bool StartChild()
{
    if (!std::getenv("ORV_ENGINE_CHILD"))
        return false;
    ensureApp();
    return true;
}

} // namespace

// The engine on a host over the installation's network database, on the manual clock.
class EngineTest : public ProbeNetworkTest {
protected:
    void TearDown() override { plat::disableManualClock(); }
    std::unique_ptr<EngineHost> Start(netmgrtest::Installation& inst)
    {
        plat::enableManualClock();
        return std::make_unique<EngineHost>(inst.db);
    }
};

TEST_F(EngineTest, RepollingShowsADeviceGoingDownAndComingBack)
{
    Installation inst;
    auto form = Start(inst);
    auto* engine = form->F_Discover.get();
    ASSERT_NE(nullptr, engine);
    ASSERT_TRUE(engine->SweepPing().HasSocket());
    engine->SetMessageLog(true);
    plat::TreeView* tree = form->TreeViewForm->Tree();
    auto nodeOf = [&](const std::string& ip) -> plat::TreeNode* {
        for (int i = 0; i < tree->items().count(); ++i) {
            auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data());
            if (c && c->IsDevice() && c->GetIPAddress() == ip)
                return tree->items().item(i);
        }
        return nullptr;
    };
    ASSERT_NE(nullptr, nodeOf(Installation::addr(13)));
    const int moduleIcon = nodeOf(Installation::addr(13))->imageIndex();
    ASSERT_NE(kDisconnectImage, moduleIcon);

    // The hosts whose echo replies came in since the last tick.
    std::set<std::string> replied;
    PingControl& sweep = engine->SweepPing();
    auto engineResult = sweep.OnResult;
    sweep.OnResult = [&](int code, const std::string& address) {
        if (code == kPingReply)
            replied.insert(address);
        engineResult(code, address);
    };
    // One cycle: the tick sends the echoes, the replies of the hosts that are up come in, the
    // deadlines pass.
    std::set<std::string> up{Installation::addr(11), Installation::addr(12), Installation::addr(13)};
    uint64_t nextTick = plat::tickCount64() + kRepollTickMs;
    auto tick = [&] {
        replied.clear();
        plat::advanceClock(nextTick - plat::tickCount64());
        nextTick += kRepollTickMs;
        EXPECT_TRUE(pumpUntil([&] { return std::includes(replied.begin(), replied.end(), up.begin(), up.end()); }, 20s))
            << ::testing::PrintToString(replied);
    };
    auto cycle = [&] {
        tick();
        plat::advanceClock(1200);
        EXPECT_TRUE(pumpUntil([&] { return sweep.Pending().empty(); }, 20s));
    };
    cycle(); // everyone answers
    ASSERT_EQ(0, orvtest::run({"ip", "link", "set", "orvv13", "down"}).exitCode);
    up.erase(Installation::addr(13));
    for (int i = 0; i < 3; ++i)
        cycle();
    cycle(); // its tick shows .13 down
    EXPECT_EQ(kDisconnectImage, nodeOf(Installation::addr(13))->imageIndex());
    EXPECT_NE(kDisconnectImage, nodeOf(Installation::addr(12))->imageIndex());
    auto lines = PaneLines(form->msgList);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines[0].find("IP : 192.168.77.13     is disconnected at ")) << ::testing::PrintToString(lines);
    form->TreeViewForm->Tree()->expandAll();
    plat::testing::processEvents(20);
    EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/discovery-device-down.png"));

    // "Repolling Now" on the domain: each device answers or not, one line each.
    {
        plat::TreeNode* domain = nullptr;
        for (int i = 0; i < tree->items().count(); ++i)
            if (tree->items().item(i)->text() == "192.168.77.0")
                domain = tree->items().item(i);
        ASSERT_NE(nullptr, domain);
        form->SetCurrentNode(static_cast<netmgr::CNode*>(domain->data()));
        plat::testing::ScriptedResponder ask;
        ask.answerMessage(plat::mrYes, "Repolling Now");
        form->F_Discover->CollectTopDomains();
        form->F_Discover->RepollDomain();
        EXPECT_EQ(0, ask.pending());
        auto has = [&](const std::string& text) {
            lines = PaneLines(form->msgList);
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
        };
        pumpUntil(
            [&] {
                return has("Repolling : IP =  192.168.77.11  is connected at ") &&
                       has("Repolling : IP =  192.168.77.12  is connected at ");
            },
            20s);
        plat::advanceClock(3100);
        pumpUntil([&] { return has("Repolling : IP =  192.168.77.13  is disconnected at "); }, 20s);
        EXPECT_TRUE(has("Repolling : IP =  192.168.77.11  is connected at ")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has("Repolling : IP =  192.168.77.12  is connected at "));
        EXPECT_TRUE(has("Repolling : IP =  192.168.77.13  is disconnected at "));
        EXPECT_EQ(domain, form->CurrentTreeNode);
    }

    ASSERT_EQ(0, orvtest::run({"ip", "link", "set", "orvv13", "up"}).exitCode);
    ASSERT_TRUE(WaitForHost(13));
    up.insert(Installation::addr(13));
    cycle(); // answered again
    tick();  // shown up again
    EXPECT_EQ(moduleIcon, nodeOf(Installation::addr(13))->imageIndex());
    lines = PaneLines(form->msgList);
    EXPECT_EQ(0u, lines[0].find("IP : 192.168.77.13     is connected     at ")) << ::testing::PrintToString(lines);

    std::ifstream log(inst.root.path() + "/var/log/message.log");
    std::vector<std::string> logLines;
    for (std::string line; std::getline(log, line);)
        if (line.find("IP : ") != std::string::npos)
            logLines.push_back(line.substr(line.find("     ") + 5));
    EXPECT_EQ((std::vector<std::string>{"IP : 192.168.77.13     is disconnected !",
                                        "IP : 192.168.77.13     is    connected !"}),
              logLines);

    // The message pane keeps the newest line on top and at most 101 lines.
    for (int i = 0; i < 150; ++i)
        engine->AddPaneLine("line " + std::to_string(i));
    EXPECT_EQ(101, form->msgList->count());
    EXPECT_EQ("line 149", form->msgList->item(0)->text().toStdString());
}

TEST_F(EngineTest, RepollingSendsBatchesOfFifty)
{
    ASSERT_EQ(0, orvtest::run({"ip", "route", "add", "192.168.78.0/24", "via", Installation::addr(13)}).exitCode);
    Installation inst(120);
    auto form = Start(inst);
    auto* engine = form->F_Discover.get();
    ASSERT_NE(nullptr, engine);
    BridgeCapture cap;
    ASSERT_TRUE(cap.ok());
    // Echo requests to 192.168.78.0/24 seen on the bridge since the last call: those seen once
    // `expected` came in (or the time ran out), with any seen in a short while after.
    auto farEchoes = [&](int expected) {
        int n = 0;
        std::vector<uint8_t> ip;
        auto read = [&] {
            while (cap.next(ip))
                n += ip.size() > 20 && ip[9] == IPPROTO_ICMP && ip[16] == 192 && ip[17] == 168 && ip[18] == 78 &&
                     ip.size() > 4u * (ip[0] & 0x0F) && ip[4u * (ip[0] & 0x0F)] == 8;
            return n >= expected;
        };
        if (expected > 0)
            pumpUntil(read, 20s);
        pumpFor(50ms);
        read();
        return n;
    };
    farEchoes(0);
    const uint64_t start = plat::tickCount64(); // the repolling timer counts from here
    plat::advanceClock(kRepollTickMs);
    EXPECT_EQ(50, farEchoes(50));
    EXPECT_NE(0, engine->BatchPosition);
    plat::advanceClock(1000 + 50 * 20 + 40); // 50 time-outs, one per 20 ms tick, start the next batch
    EXPECT_EQ(50, farEchoes(50));
    plat::advanceClock(1000 + 50 * 20 + 40);
    EXPECT_EQ(20, farEchoes(20));
    EXPECT_EQ(0, engine->BatchPosition);
    // A tick while repolling is off sends nothing; switched on again, a new cycle starts.
    engine->RepollingEnabled = false;
    plat::advanceClock(kRepollTickMs);
    EXPECT_EQ(0, farEchoes(0));
    engine->RepollingEnabled = true;
    plat::advanceClock(start + 3 * kRepollTickMs - plat::tickCount64()); // just the next tick
    EXPECT_EQ(50, farEchoes(50));

    // A sweep started mid-batch takes the control over; repolling starts afresh at the next tick.
    ASSERT_NE(0, engine->BatchPosition);
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [] { plat::advanceClock(300); });
    clock.start(20);
    engine->ActivePage = DiscoverPage::ICMP;
    engine->BT_DiscoverClick();
    clock.stop();
    EXPECT_EQ(0, engine->BatchPosition);
    EXPECT_EQ(0, engine->RepollTimeouts);
    EXPECT_TRUE(engine->RepollingEnabled);
    EXPECT_EQ(0, engine->PingResultMode);
    const std::vector<std::string> replied = engine->IcmpAddresses();
    for (int n : {11, 12, 13})
        EXPECT_NE(replied.end(), std::find(replied.begin(), replied.end(), Installation::addr(n)))
            << ::testing::PrintToString(replied);
    farEchoes(0);
    plat::advanceClock(kRepollTickMs - (plat::tickCount64() - start) % kRepollTickMs);
    EXPECT_EQ(50, farEchoes(50));
    EXPECT_EQ(1, engine->PingResultMode);
    orvtest::run({"ip", "route", "del", "192.168.78.0/24"});
}

// Without CAP_NET_RAW and with ping_group_range "1 0" there is no ICMP socket: the engine says so
// once at its start and once when repolling, with the cause; cycles go on, and no device is said
// down, neither by the cycles nor by "Repolling Now", which says of each device that it cannot be
// polled.
TEST_F(EngineTest, WithoutAnIcmpSocketCyclesGoOn)
{
    ASSERT_EQ(0, orvtest::run({"sysctl", "-qw", "net.ipv4.ping_group_range=1 0"}).exitCode);
    RunChild({"setpriv", "--inh-caps=-net_raw", "--bounding-set=-net_raw", "--", selfExe()}, "NoIcmpSocket");
}

TEST(EngineChild, NoIcmpSocket)
{
    if (!StartChild())
        GTEST_SKIP() << "run by EngineTest.WithoutAnIcmpSocketCyclesGoOn";
    Installation inst;
    plat::enableManualClock();
    {
        auto form = std::make_unique<EngineHost>(inst.db);
        auto* engine = form->F_Discover.get();
        ASSERT_NE(nullptr, engine);
        EXPECT_FALSE(engine->SweepPing().HasSocket());
        auto lines = PaneLines(form->msgList);
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("ICMP unavailable: ", 0) == 0; }))
            << ::testing::PrintToString(lines);
        const std::string cause = "ICMP unavailable: " + engine->SweepPing().SocketError();
        plat::TreeView* tree = form->TreeViewForm->Tree();
        plat::TreeNode* domain = nullptr;
        for (int i = 0; i < tree->items().count(); ++i)
            if (tree->items().item(i)->text() == "192.168.77.0")
                domain = tree->items().item(i);
        ASSERT_NE(nullptr, domain);
        for (int i = 0; i < 6; ++i) {
            if (i == 2) {
                form->SetCurrentNode(static_cast<netmgr::CNode*>(domain->data()));
                plat::testing::ScriptedResponder ask;
                ask.answerMessage(plat::mrYes, "Repolling Now");
                engine->CollectTopDomains();
                engine->RepollDomain();
            }
            plat::advanceClock(kRepollTickMs);
            pumpFor(100ms);
            EXPECT_EQ(0, engine->BatchPosition);
        }
        int down = 0;
        for (int i = 0; i < tree->items().count(); ++i)
            down += tree->items().item(i)->imageIndex() == kDisconnectImage;
        EXPECT_EQ(0, down);
        lines = PaneLines(form->msgList);
        auto count = [&](const std::string& text) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(text) != std::string::npos; });
        };
        EXPECT_EQ(0, count("disconnected")) << ::testing::PrintToString(lines);
        EXPECT_EQ(1, count("Repolling : no echo can be sent, the devices are not polled: " + cause))
            << ::testing::PrintToString(lines);
        for (int n : {11, 12, 13})
            EXPECT_EQ(1, count("Repolling : IP =  " + Installation::addr(n) +
                               "  cannot be polled, no echo can be sent: " + cause))
                << ::testing::PrintToString(lines);
        // The ICMP sweep's echoes cannot go out: each step ends at once and the sweep ends.
        engine->ActivePage = DiscoverPage::ICMP;
        engine->BT_DiscoverClick();
        EXPECT_EQ("0", engine->Edit1);
        EXPECT_TRUE(engine->IcmpAddresses().empty());
        EXPECT_TRUE(engine->RepollingEnabled);
    }
    plat::disableManualClock();
    // The ping tool shows the echo it cannot send in red.
    TThePing ping;
    for (auto [edit, text] :
         {std::pair{ping.ED_a1, "192"}, {ping.ED_a2, "168"}, {ping.ED_a3, "77"}, {ping.ED_a4, "11"}})
        plat::testing::typeText(edit, text);
    plat::testing::clickButton(ping, "Start");
    EXPECT_EQ((std::deque<std::string>{"sendto failed", "Ping : 192.168.77.11 with 32 bytes ."}), ping.InfoLines());
    EXPECT_NE(-1, ping.RE_Info->toHtml().indexOf("#ff0000"));
}

// A host with nothing but loopback: the sweeps send to 255.255.255.255 alone and end.
TEST_F(EngineTest, OnlyLoopbackSweepsEnd)
{
    RunChild({"unshare", "-n", "sh", "-c", "ip link set lo up && exec \"$0\" \"$1\"", selfExe()}, "OnlyLoopback");
}

TEST(EngineChild, OnlyLoopback)
{
    if (!StartChild())
        GTEST_SKIP() << "run by EngineTest.OnlyLoopbackSweepsEnd";
    EXPECT_TRUE(LocalIPv4Addresses().empty());
    netmgrtest::Installation inst;
    auto form = std::make_unique<EngineHost>(inst.db);
    auto* engine = form->F_Discover.get();
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ("0", engine->GetDirectedBroadcast(0));
    for (DiscoverPage page : {DiscoverPage::ICMP, DiscoverPage::Snmp}) {
        engine->ActivePage = page;
        engine->BT_DiscoverClick();
    }
    engine->WaitForDiscovery();
    EXPECT_GE(engine->SweepState, kSweepDone);
    EXPECT_FALSE(engine->SweepRunning);
    const auto lines = PaneLines(form->msgList);
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::string& l) {
                                   return l.rfind("SNMP Ping : ", 0) == 0 && l.find("  at ") != std::string::npos;
                               }))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("SNMP Ping : 255.255.255.255  at ", 0) == 0; }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("ICMP Ping : 255.255.255.255", 0) == 0;
    })) << ::testing::PrintToString(lines);
}
