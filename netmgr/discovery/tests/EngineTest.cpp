// The discovery engine in the main window: reachability repolling on the platform's manual clock
// against the hosts of the private test network, the message pane rule and message.log.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include <QListWidget>

#include "DiscoverEngine.h"
#include "MainForm.h"
#include "NetAddress.h"
#include "NetworkDatabase.h"
#include "PingControl.h"
#include "ProbeSupport.h"
#include "TestInstallation.h"
#include "plat/TreeView.h"
#include "plat/testing/GuiTest.h"
#include "plat/testing/ScriptedResponder.h"

using namespace discovery;
using namespace probetest;
using namespace std::chrono_literals;

namespace {

// The installation with a subnet domain "192.168.77.0" under Ethernet holding .11 to .13.
struct Installation : netmgrtest::Installation {
    Installation()
    {
        netmgr::CCompanyInfo none;
        int next = 0;
        netmgr::RebuildMaps(db, none, next);
        db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
                   "values (6, '192.168.77.0', 1, 0, 2, 0, 0)");
        for (int n : {11, 12, 13}) {
            db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                       "(:Id, :Ip, 0, 1, :A, '1.3.6.1.4.1.32473.1')",
                       {{"Id", n}, {"Ip", netmgr::AddressToColumn(*netmgr::ParseAddress(addr(n)))},
                        {"A", "host" + std::to_string(n)}});
            db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (6, :D)", {{"D", n}});
        }
    }
    static std::string addr(int n) { return std::string(kSubnet) + "." + std::to_string(n); }
};

std::vector<std::string> PaneLines(QListWidget* pane)
{
    std::vector<std::string> lines;
    for (int i = 0; i < pane->count(); ++i)
        lines.push_back(pane->item(i)->text().toStdString());
    return lines;
}

}  // namespace

class EngineTest : public ProbeNetworkTest {
protected:
    void SetUp() override
    {
        ProbeNetworkTest::SetUp();
        netmgr::RegisterViewPanes();
        RegisterDiscoveryEngine();
    }
};

TEST_F(EngineTest, RepollingShowsADeviceGoingDownAndComingBack)
{
    Installation inst;
    plat::enableManualClock();
    plat::testing::ScriptedResponder r;
    r.onModal([](QWidget&) {}, "FindWaitingForm");
    auto form = std::make_unique<netmgr::TmainForm>(inst.db);
    form->resize(1000, 650);
    form->showForm();
    form->FormActivate();
    auto* engine = dynamic_cast<TF_DiscoverEngine*>(form->F_Discover);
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

    // One cycle: the tick sends the echoes, the replies come in, the deadlines pass.
    uint64_t nextTick = plat::tickCount64() + kRepollTickMs;
    auto tick = [&] {
        plat::advanceClock(nextTick - plat::tickCount64());
        nextTick += kRepollTickMs;
        pumpFor(300ms);
    };
    auto cycle = [&] {
        tick();
        plat::advanceClock(1200);
        pumpFor(50ms);
    };
    cycle();   // everyone answers
    ASSERT_EQ(0, orvtest::run({"ip", "link", "set", "orvv13", "down"}).exitCode);
    for (int i = 0; i < 3; ++i)
        cycle();
    cycle();   // its tick shows .13 down
    EXPECT_EQ(kDisconnectImage, nodeOf(Installation::addr(13))->imageIndex());
    EXPECT_NE(kDisconnectImage, nodeOf(Installation::addr(12))->imageIndex());
    auto lines = PaneLines(form->msgList);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines[0].find("IP : 192.168.77.13     is disconnected at ")) << ::testing::PrintToString(lines);
    form->TreeViewForm->Tree()->expandAll();
    plat::testing::processEvents(20);
    EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/discovery-device-down.png"));

    ASSERT_EQ(0, orvtest::run({"ip", "link", "set", "orvv13", "up"}).exitCode);
    pumpFor(200ms);
    cycle();   // answered again
    tick();    // shown up again
    EXPECT_EQ(moduleIcon, nodeOf(Installation::addr(13))->imageIndex());
    lines = PaneLines(form->msgList);
    EXPECT_EQ(0u, lines[0].find("IP : 192.168.77.13     is connected     at ")) << ::testing::PrintToString(lines);

    std::ifstream log(inst.root.path() + "/var/log/message.log");
    std::vector<std::string> logLines;
    for (std::string line; std::getline(log, line);)
        if (line.find("IP : ") != std::string::npos)
            logLines.push_back(line.substr(line.find("     ") + 5));
    EXPECT_EQ((std::vector<std::string>{"IP : 192.168.77.13     is disconnected !", "IP : 192.168.77.13     is    connected !"}),
              logLines);

    // The message pane keeps the newest line on top and at most 101 lines.
    for (int i = 0; i < 150; ++i)
        engine->AddPaneLine("line " + std::to_string(i));
    EXPECT_EQ(101, form->msgList->count());
    EXPECT_EQ("line 149", form->msgList->item(0)->text().toStdString());

    form.reset();
    plat::disableManualClock();
}
