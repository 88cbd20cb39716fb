// "Get Walk" from a tree window of SNMPv2-MIB against Net-SNMP's snmpd in the test's private
// network namespace: each version and SNMPv3 user of the default settings, the end of the
// subtree, a scalar, Close and Stop during the walk, and a silent agent.
#include "KelvrinGui.h"

#include <mib/appwindows/testing/Installation.h>
#include <mib/snmptools/walk/WalkForm.h>
#include <mib/tree/TreeWindow.h>
#include <mib/workbench/ui/MainForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kelvrin;
using namespace cvsnmp;
using namespace snmpwalk;

namespace {

using appwindows::testing::Installation;

using kelvrintest::PumpUntil;

using Settings = appwindows::testing::SnmpSettings;
using appwindows::testing::StoreSnmpSettings;

constexpr const char* kSysDescr = "Linux edge-router-07.branch.example.net 6.1.0-28-amd64 #1 SMP PREEMPT_DYNAMIC "
                                  "Debian 6.1.119-1 (2024-11-22) x86_64";

class GetWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        inst = new Installation;
        orvtest::SnmpdConfig cfg = kelvrintest::AgentWithUsers();
        // A community that sees only the system and snmp groups.
        // A system description as long as a router's.
        cfg.extraLines = {"view sysSnmp included .1.3.6.1.2.1.1", "view sysSnmp included .1.3.6.1.2.1.11",
                          "rocommunity limited default -V sysSnmp", "sysServices 72",
                          std::string("sysDescr ") + kSysDescr};
        agent = new orvtest::Snmpd(cfg);
        StoreSnmpSettings({"1", "public", "", "", "", ""});
        TMainForm w;
        w.RunRequest(Installation::mib("SNMPv2-MIB"), "-c");
    }
    static void TearDownTestSuite()
    {
        delete agent;
        delete inst;
    }

    // A main window started from the stored settings, with SNMPv2-MIB's tree open and `node`
    // selected; the walk window its "Get Walk" opened, once the walk has returned.
    struct Run {
        std::unique_ptr<TMainForm> main;
        TMDIChild* tree = nullptr;
        QPointer<TWalk_Form> walk;
    };
    Run Start(const std::string& node, const std::function<void(TWalk_Form&, TMDIChild&)>& whileWalking = {})
    {
        Run r;
        r.main = std::make_unique<TMainForm>();
        r.main->CB_IP->setEditText("127.0.0.1");
        r.tree = kelvrintest::OpenTreeAt(*r.main, "SNMPv2-MIB", node);
        EXPECT_TRUE(r.tree);
        if (!r.tree)
            return r;
        const auto before = QApplication::topLevelWidgets();
        r.main->GetWalkCommand(r.tree);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* walk = qobject_cast<TWalk_Form*>(w); walk && !before.contains(w))
                r.walk = walk;
        EXPECT_TRUE(r.walk);
        if (!r.walk)
            return r;
        if (whileWalking)
            whileWalking(*r.walk, *r.tree);
        EXPECT_TRUE(PumpUntil([&] { return !r.walk || r.walk->walked(); }));
        return r;
    }
    static std::vector<std::string> Oids(TWalk_Form& w)
    {
        std::vector<std::string> oids;
        for (int i = 0; i < w.ListView1->items().count(); ++i)
            oids.push_back(w.ListView1->items().item(i)->caption());
        return oids;
    }
    static std::string Panel(TWalk_Form& w, int i) { return w.StatusBar1->panel(i)->text(); }

    static Installation* inst;
    static orvtest::Snmpd* agent;
    plat::testing::ScriptedResponder responder;
};
Installation* GetWalk::inst = nullptr;
orvtest::Snmpd* GetWalk::agent = nullptr;

// Ends with the two totals, on lines of their own.
std::string EndText(size_t objects, size_t requests)
{
    return "End of MIB Reached\nTotal # of Requests = " + std::to_string(requests) +
           "\nTotal # of Objects  = " + std::to_string(objects);
}

TEST_F(GetWalk, EveryVersionAndUserWalksTheSystemGroup)
{
    const struct {
        Settings settings;
        const char* mode;
    } cases[] = {
        {{"0", "public", "", "", "", ""}, "Access Mode : SNMP V1"},
        {{"1", "public", "", "", "", ""}, "Access Mode : SNMP V2c"},
        {{"3", "public", "md5des", "1", "md5password", "despassword"}, "Access Mode : SNMP V3"},
        {{"3", "public", "shades", "2", "shapassword", "shaprivpass"}, "Access Mode : SNMP V3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.settings.user);
        StoreSnmpSettings(c.settings);
        Run r = Start("system");
        ASSERT_TRUE(r.walk);
        TWalk_Form& w = *r.walk;
        EXPECT_EQ(w.walkState(), TWalk_Form::Finished);
        EXPECT_EQ(w.caption(), "Walk_Form    Node : system");
        EXPECT_EQ(Panel(w, 1), c.mode);
        EXPECT_EQ(Panel(w, 2), "Port : 161");
        const auto oids = Oids(w);
        ASSERT_GE(oids.size(), 8u);
        EXPECT_EQ(oids.front(), "1.3.6.1.2.1.1.1.0");
        for (const std::string& o : oids)
            EXPECT_EQ(o.rfind("1.3.6.1.2.1.1.", 0), 0u) << o;
        EXPECT_EQ(w.ListView1->items().item(6)->subItem(0), "72"); // sysServices
        // The Value column has widened to show the long description whole.
        EXPECT_EQ(w.ListView1->items().item(0)->subItem(0), kSysDescr);
        EXPECT_GT(w.ListView1->widthForText(kSysDescr), 480);
        EXPECT_GE(w.ListView1->columnWidth(1), w.ListView1->widthForText(kSysDescr));
        // v1 asks one object a request and one more to see the end; the others ten a request.
        const size_t requests = c.settings.version[0] == '0' ? oids.size() + 1 : oids.size() / 10 + 1;
        EXPECT_EQ(Panel(w, 3), EndText(oids.size(), requests));
        EXPECT_EQ(Panel(w, 0), "Count : " + std::to_string(oids.size()));
        EXPECT_FALSE(w.BT_Stop->isEnabled());
        if (c.settings.version[0] == '1') {
            w.resize(780, 460);
            plat::testing::grabToPng(w, plat::testing::outputDir() + "/kelvrin-getwalk.png");
            // A second activation does not walk again.
            const int rows = w.ListView1->items().count();
            w.OnActivate(&w);
            plat::testing::processEvents(50);
            EXPECT_EQ(w.ListView1->items().count(), rows);
        }
    }
}

TEST_F(GetWalk, SubtreeScalarAndNodeWithoutRow)
{
    // A view of system and snmp only: after system comes 1.3.6.1.2.1.11, which the walk of
    // 1.3.6.1.2.1.1 must not take for its own.
    StoreSnmpSettings({"1", "limited", "", "", "", ""});
    Run r = Start("system");
    ASSERT_TRUE(r.walk);
    auto oids = Oids(*r.walk);
    ASSERT_FALSE(oids.empty());
    for (const std::string& o : oids)
        EXPECT_EQ(o.rfind("1.3.6.1.2.1.1.", 0), 0u) << o;
    EXPECT_EQ(Panel(*r.walk, 3).rfind("End of MIB Reached\n", 0), 0u);

    // A scalar lists its one instance.
    StoreSnmpSettings({"1", "public", "", "", "", ""});
    r = Start("sysDescr");
    ASSERT_TRUE(r.walk);
    EXPECT_EQ(Oids(*r.walk), std::vector<std::string>{"1.3.6.1.2.1.1.1.0"});
    EXPECT_EQ(Panel(*r.walk, 3), EndText(1, 1));

    // A node without a row in the module's table sends nothing.
    r = Start("MIB Tree");
    ASSERT_TRUE(r.walk);
    EXPECT_EQ(r.walk->walkState(), TWalk_Form::Failed);
    EXPECT_EQ(Panel(*r.walk, 3), "Query Failed!");
    EXPECT_TRUE(Oids(*r.walk).empty());
}

TEST_F(GetWalk, WalkEndedWithoutAMessageListsEveryObject)
{
    // SNMPv1 past the last object the community sees: the agent answers noSuchName and the walk
    // ends as finished without a message, its list holding every object received.
    appwindows::testing::StoreSnmpSettings({"0", "limited", "", "", "", ""});
    Run r = Start("snmp");
    ASSERT_TRUE(r.walk);
    EXPECT_EQ(r.walk->walkState(), TWalk_Form::Finished);
    // The agent's objects as snmpwalk lists them, a line ".OID = value" each.
    const std::string agentWalk =
        "\n" + orvtest::run({"snmpwalk", "-v1", "-c", "limited", "-On", "-Le", "127.0.0.1", "1.3.6.1.2.1.11"}).out;
    std::vector<std::string> expected;
    for (std::size_t at = agentWalk.find("\n.1."); at != std::string::npos; at = agentWalk.find("\n.1.", at + 1))
        expected.push_back(agentWalk.substr(at + 2, agentWalk.find(' ', at) - at - 2));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Oids(*r.walk), expected);
    EXPECT_EQ(Panel(*r.walk, 0), "Count : " + std::to_string(expected.size()));
    EXPECT_EQ(Panel(*r.walk, 3), "");
}

TEST_F(GetWalk, CloseAndStopDuringTheWalk)
{
    StoreSnmpSettings({"1", "public", "", "", "", ""});
    std::string refused;
    Run r = Start("internet", [&](TWalk_Form& w, TMDIChild&) {
        // Once the first answer is listed: Close (refused while walking), Stop, Close again, all
        // handled by the walk's own message processing before its next request.
        QObject::connect(w.ListView1->reportView()->model(), &QAbstractItemModel::rowsInserted, &w, [&w, &refused] {
            if (w.property("pressed").toBool())
                return;
            w.setProperty("pressed", true);
            QTimer::singleShot(0, &w, [&w] { w.BT_Close->click(); });
            QTimer::singleShot(0, &w, [&w, &refused] {
                refused = w.StatusBar1->panel(3)->text();
                w.BT_Stop->click();
            });
            QTimer::singleShot(0, &w, [&w] { w.BT_Close->click(); });
        });
    });
    EXPECT_EQ(refused, "Process is running, please click Stop button first!");
    // Closed once the walk had returned.
    EXPECT_TRUE(PumpUntil([&] { return r.walk.isNull(); }));

    // The tree window closed during the walk: the walk window goes too, but only once its walk,
    // stopped here, has returned.
    bool walkingWhenTreeGone = false;
    r = Start("internet", [&](TWalk_Form& w, TMDIChild& tree) {
        QObject::connect(w.ListView1->reportView()->model(), &QAbstractItemModel::rowsInserted, &w, [&] {
            if (w.property("pressed").toBool())
                return;
            w.setProperty("pressed", true);
            QTimer::singleShot(0, &tree, [&tree] { tree.closeForm(); });
            QTimer::singleShot(5, &w, [&w, &walkingWhenTreeGone] {
                walkingWhenTreeGone = w.walkRunning();
                w.BT_Stop->click();
            });
        });
    });
    EXPECT_TRUE(walkingWhenTreeGone);
    EXPECT_TRUE(PumpUntil([&] { return r.walk.isNull(); }));
}

TEST_F(GetWalk, SilentAgentTimesOut)
{
    StoreSnmpSettings({"1", "public", "", "", "", ""});
    agent->pause();
    Run r;
    {
        // The walk's own time-out: three seconds a try, and one retry.
        const appwindows::testing::FixedTimeouts own("");
        r = Start("system");
    }
    agent->resume();
    ASSERT_TRUE(r.walk);
    EXPECT_EQ(r.walk->walkState(), TWalk_Form::Failed);
    EXPECT_EQ(Panel(*r.walk, 3), "Error, SNMP request timed out\nTotal # of Requests = 0Total # of Objects  = 0");
    EXPECT_FALSE(r.walk->BT_Stop->isEnabled());
    // A closed tree window leaves the finished walk window to go with it.
    r.tree->closeForm();
    EXPECT_TRUE(PumpUntil([&] { return r.walk.isNull(); }));
}

} // namespace
