// The Discover dialog driven as a user drives it, against the discovery peers of the private test
// network: range and broadcast runs by SNMP and ICMP, the input checks, the log, and Save putting
// the devices found into the domain tree.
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
#include <netmgr/discovery/PingControl.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace netmgr::discovery;
using namespace probetest;
using namespace std::chrono_literals;
using plat::testing::clickButton;
using plat::testing::typeText;

namespace {

// The simulator answers the system group; its first interface address is 0.0.0.0, and for the
// community "classa" 10.255.255.255.
std::string SimData(const std::string& firstAddress)
{
    return std::string("1.0.8802.1.1.1.1.1.1.0|2|1\n"
                       "1.3.6.1.2.1.1.1.0|4|Simulated agent\n"
                       "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.32473.99\n"
                       "1.3.6.1.2.1.1.3.0|67|100\n"
                       "1.3.6.1.2.1.1.4.0|4|sim\n"
                       "1.3.6.1.2.1.1.5.0|4|sim14\n"
                       "1.3.6.1.2.1.1.6.0|4|rack\n"
                       "1.3.6.1.2.1.1.7.0|2|72\n"
                       "1.3.6.1.2.1.4.20.1.1.") +
           firstAddress + "|64|" + firstAddress + "\n";
}

void TypeRange(TForm_AutoDiscover& d, const std::string& from, const std::string& to)
{
    QLineEdit* edits[8] = {d.ED_a1, d.ED_a2, d.ED_a3, d.ED_a4, d.ED_b1, d.ED_b2, d.ED_b3, d.ED_b4};
    auto parts = [](const std::string& a) {
        std::vector<std::string> p(4);
        size_t i = 0;
        for (char c : a)
            c == '.' ? void(++i) : void(p[std::min<size_t>(i, 3)] += c);
        return p;
    };
    const auto f = parts(from), t = parts(to);
    for (int i = 0; i < 4; ++i) {
        typeText(edits[i], f[size_t(i)]);
        typeText(edits[4 + i], t[size_t(i)]);
    }
}

// On the manual clock, with every answer in: moves the clock on a tenth of a second and tells
// whether the run has ended, its requests' time-outs passed.
bool TimedOutOnTheTestClock(TForm_AutoDiscover& d)
{
    const auto ended = [&] { return d.Outstanding <= 0 && d.BT_Ping->isEnabled() && !d.BT_Stop->isEnabled(); };
    if (!ended())
        plat::advanceClock(100);
    return ended();
}

// Start, then the answers until every request has ended.
void RunAndDrain(TForm_AutoDiscover& d)
{
    ASSERT_TRUE(clickButton(d, "Start"));
    ASSERT_TRUE(
        pumpUntil([&] { return d.Outstanding <= 0 && d.BT_Ping->isEnabled() && !d.BT_Stop->isEnabled(); }, 30s));
}

std::vector<std::string> Addresses(TForm_AutoDiscover& d)
{
    std::vector<std::string> out;
    for (const auto& row : Rows(d.ListView1))
        out.push_back(row.at(1));
    return out;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// The memo's lines as its window should show them, newest on top.
std::string MemoText(const TForm_AutoDiscover& d)
{
    std::string all;
    for (const std::string& line : d.MemoLines())
        all += (all.empty() ? "" : "\n") + line;
    return all;
}

// The device nodes of an address, by the text of their domain.
std::map<std::string, netmgr::CNode*> DeviceNodes(netmgr::TmainForm& form, int host)
{
    std::map<std::string, netmgr::CNode*> out;
    plat::TreeView* tree = form.TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i) {
        plat::TreeNode* n = tree->items().item(i);
        auto* c = static_cast<netmgr::CNode*>(n->data());
        if (c && c->IsDevice() && c->GetIPAddress() == Addr(host) && n->parent())
            out[n->parent()->text()] = c;
    }
    return out;
}

} // namespace

class DiscoverDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        network_ = new ProbeNetwork(16, true);
        // The simulator's readiness check asks it on its own loopback.
        orvtest::run(network_->net.wrap(network_->hosts.at(3), {"ip", "addr", "add", "127.0.0.1/8", "dev", "lo"}));
        // The range runs Get sysServices.0, which the agents serve here.
        peers_ = new Peers(*network_, SimData("0.0.0.0"), {{"classa", SimData("10.255.255.255")}}, {"sysServices 72"});
    }
    static void TearDownTestSuite()
    {
        delete peers_;
        delete network_;
        peers_ = nullptr;
        network_ = nullptr;
    }
    void SetUp() override
    {
        ensureApp();
        std::ofstream(inst_.resources + "CompanyIDTab.ini") << kCompanies;
        std::ofstream(inst_.resources + "commstring.ini") << "kestro\ntamsone";
        SeedCoreDevice(inst_.db);
        form_ = StartMainWindow(inst_.db, r_);
        startUnexpected_ = r_.unexpected().size();
        engine_ = EngineOf(*form_);
        ASSERT_NE(nullptr, engine_);
    }
    void Discover(const std::function<void(TForm_AutoDiscover&)>& action) { OpenDiscover(r_, *form_, action); }
    std::string LogPath() const { return inst_.root.file("var/log/discover_message.log"); }

    static ProbeNetwork* network_;
    static Peers* peers_;
    netmgrtest::Installation inst_;
    plat::testing::ScriptedResponder r_;
    std::unique_ptr<netmgr::TmainForm> form_;
    TF_DiscoverEngine* engine_ = nullptr;
    // What start-up showed without a scripted answer (the missing web browser).
    size_t startUnexpected_ = 0;
};

ProbeNetwork* DiscoverDialogTest::network_ = nullptr;
Peers* DiscoverDialogTest::peers_ = nullptr;

TEST_F(DiscoverDialogTest, SnmpRangeRunListsTheAgentsAndSaveUpdatesTheTree)
{
    ASSERT_TRUE(engine_->RepollingEnabled);
    const std::string alias = DeviceNodes(*form_, 11)["192.168.77.0"]->GetAliasName();
    Discover([&](TForm_AutoDiscover& d) {
        EXPECT_FALSE(engine_->RepollingEnabled);
        EXPECT_EQ("kestro", d.ED_SRead->text().toStdString());
        EXPECT_FALSE(d.LogOn());
        d.LogOn1->trigger();
        TypeRange(d, Addr(1), Addr(30));
        RunAndDrain(d);
        const auto rows = Rows(d.ListView1);
        ASSERT_EQ(4u, rows.size()) << ::testing::PrintToString(rows);
        EXPECT_EQ((std::vector<std::string>{"No.", "IP Address", "System Description"}),
                  (std::vector<std::string>{d.ListView1->columnCaption(0), d.ListView1->columnCaption(1),
                                            d.ListView1->columnCaption(2)}));
        // Rows are numbered in the order the agents answered, which a loaded machine may shuffle.
        std::map<std::string, std::string> found;
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(3u, rows[i].size());
            EXPECT_EQ(std::to_string(i + 1), rows[i][0]);
            found[rows[i][1]] = rows[i][2];
        }
        EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), AgentDescr(11)},
                                                      {Addr(12), AgentDescr(12)},
                                                      {Addr(13), AgentDescr(13)},
                                                      {Addr(14), "Simulated agent"}}),
                  found);
        EXPECT_EQ("4", d.ST_Count->text().toStdString());
        const auto memo = d.MemoLines();
        EXPECT_TRUE(HasLine(memo, "SNMP Search : " + Addr(30))) << ::testing::PrintToString(memo);
        EXPECT_TRUE(HasLine(memo, "Found Device ! IP = " + Addr(12) + " at "));
        EXPECT_TRUE(d.BT_Save->isEnabled());
        EXPECT_TRUE(d.BT_Close->isEnabled());
        // Every request's bookkeeping went with its end.
        EXPECT_TRUE(d.PendingDeadlines.empty());
        EXPECT_TRUE(!d.RequestAddresses || d.RequestAddresses->empty());
        // Sorting by a column: texts, without regard to case.
        d.ListView1->OnColumnClick(d.ListView1, 2);
        std::vector<std::string> byDescription;
        for (const auto& row : Rows(d.ListView1))
            byDescription.push_back(row[2]);
        EXPECT_EQ((std::vector<std::string>{AgentDescr(11), AgentDescr(12), AgentDescr(13), "Simulated agent"}),
                  byDescription);
        d.ListView1->OnColumnClick(d.ListView1, 0);

        // No changes nothing; Yes puts the devices into the tree.
        r_.answerMessage(plat::mrNo, "Insert Device to TreeView ?");
        clickButton(d, "Save");
        EXPECT_TRUE(DeviceNodes(*form_, 12).empty());
        EXPECT_EQ(4, d.ListView1->items().count());
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        clickButton(d, "Save");
        EXPECT_EQ(0, d.ListView1->items().count());
        EXPECT_FALSE(d.BT_Save->isEnabled());
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(engine_->RepollingEnabled);
    const std::string log = ReadAll(LogPath());
    EXPECT_NE(std::string::npos, log.find("     SNMP Search : " + Addr(1) + "\n")) << log;
    EXPECT_NE(std::string::npos, log.find("     Found Device ! IP = " + Addr(13) + " at "));
    EXPECT_EQ(std::string::npos, log.find("Can't Found"));

    // The device known before keeps its DeviceID, alias, 802.1X and IAS values and its own write
    // community; its company changed, so it left "General" for "Corvane".
    auto core = DeviceNodes(*form_, 11);
    ASSERT_EQ(1u, core.count("192.168.77.0")) << core.size();
    netmgr::CNode* c = core["192.168.77.0"];
    EXPECT_EQ(40, c->GetDeviceID());
    EXPECT_EQ(alias, c->GetAliasName());
    EXPECT_EQ(1, c->GetSupport1X());
    EXPECT_EQ("192.168.77.12", c->GetIASAddress());
    EXPECT_EQ(AgentName(11), c->GetSysName());
    EXPECT_EQ("kestro", c->GetReadComm());
    EXPECT_EQ(netmgr::NodeChanged, c->GetChangeState());
    EXPECT_EQ(0u, core.count("General"));
    ASSERT_EQ(1u, core.count("Corvane"));
    EXPECT_EQ(40, core["Corvane"]->GetDeviceID());
    EXPECT_EQ(7, core["Corvane"]->GetCompanyID());
    ASSERT_EQ(1u, form_->DeletedNodes.size());
    // The others are new, under the subnet and their company domains, with one DeviceID each.
    for (auto [host, company] : {std::pair{12, "NetSnmp"}, {13, "Corvane"}, {14, "Corvane"}}) {
        auto nodes = DeviceNodes(*form_, host);
        ASSERT_EQ(2u, nodes.size()) << host;
        ASSERT_EQ(1u, nodes.count(company)) << host;
        EXPECT_EQ(nodes["192.168.77.0"]->GetDeviceID(), nodes[company]->GetDeviceID());
        EXPECT_EQ(netmgr::NodeNew, nodes[company]->GetChangeState());
        EXPECT_EQ(6, nodes[company]->GetImageIndex());
        EXPECT_EQ(1, nodes[company]->GetDeviceType());
        EXPECT_EQ("Unknown", nodes[company]->GetModuleName());
    }

    // A second run and Save add nothing twice.
    Discover([&](TForm_AutoDiscover& d) {
        TypeRange(d, Addr(11), Addr(14));
        RunAndDrain(d);
        EXPECT_EQ(4, d.ListView1->items().count());
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        d.BT_Close->click();
        EXPECT_FALSE(d.isVisible());
    });
    for (int host : {11, 12, 13, 14})
        EXPECT_EQ(2u, DeviceNodes(*form_, host).size()) << host;
    EXPECT_EQ(alias, DeviceNodes(*form_, 11)["192.168.77.0"]->GetAliasName());
    EXPECT_EQ(0, r_.pending());
}

TEST_F(DiscoverDialogTest, IcmpRangeRunSavesEchoOnlyDevicesUnderGeneral)
{
    Discover([&](TForm_AutoDiscover& d) {
        d.RB_Ping->setChecked(true);
        EXPECT_FALSE(d.ED_SRead->isEnabled());
        EXPECT_FALSE(d.RB_Select->isEnabled());
        // A full memo: the run's lines go on top of its window together and push as many out.
        for (int i = 0; i < 205; ++i)
            d.OnEchoResult(kPingReply, "10.0." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200));
        TypeRange(d, Addr(1), Addr(30));
        RunAndDrain(d);
        // This host (.1) answers too.
        EXPECT_EQ((std::vector<std::string>{Addr(1), Addr(11), Addr(12), Addr(13), Addr(14), Addr(15), Addr(16)}),
                  Addresses(d));
        EXPECT_EQ("Unknown", Rows(d.ListView1)[0][2]);
        EXPECT_TRUE(HasLine(d.MemoLines(), "ICMP Search : " + Addr(30)));
        EXPECT_EQ(201u, d.MemoLines().size());
        EXPECT_EQ(MemoText(d), plat::fromQ(d.Memo_info->toPlainText()));
        EXPECT_FALSE(std::ifstream(LogPath()).good()); // "Log Off" at opening

        // "Save && Exit" answered No neither saves nor closes.
        r_.answerMessage(plat::mrNo, "Insert Device to TreeView ?");
        d.BT_Close->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(DeviceNodes(*form_, 12).empty());
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        d.BT_Close->click();
        EXPECT_FALSE(d.isVisible());
    });
    // The device known before is left as it was.
    auto core = DeviceNodes(*form_, 11);
    ASSERT_EQ(2u, core.size());
    EXPECT_EQ(0, core["192.168.77.0"]->GetChangeState());
    EXPECT_EQ(1u, core.count("General"));
    for (int host = 12; host <= 16; ++host) {
        auto nodes = DeviceNodes(*form_, host);
        ASSERT_EQ(2u, nodes.size()) << host;
        ASSERT_EQ(1u, nodes.count("General")) << host;
        netmgr::CNode* n = nodes["General"];
        EXPECT_EQ(kNotSnmpImage, n->GetImageIndex());
        EXPECT_EQ(0, n->GetDeviceType());
        EXPECT_EQ("Unknown", n->GetRoleText());
        EXPECT_EQ("", n->GetModuleName()) << "a plain host has no module, and so no SNMP row";
        EXPECT_EQ(0, n->GetCompanyID()) << "a maker the table does not know, as every mode stores it";
    }

    // The main window's save writes the rows.
    r_.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "MsgYesNOForm");
    r_.answerMessage(plat::mrOk, "Save Complete");
    // Closing saves before it returns (the save runs inside its modal dialog): the rows are there.
    EXPECT_TRUE(form_->closeForm());
    const std::string db = inst_.root.path() + "/db/NodeInfoDB.mdb";
    auto general = Sqlite(db, "select AliasName, CompanyID, coalesce(DeviceType,'') from GeneralInfoTab");
    EXPECT_EQ(7u, general.size()) << ::testing::PrintToString(general);
    EXPECT_EQ("0|0", general[Addr(16)]) << "an unknown maker is company 0 in every mode";
    EXPECT_EQ(1u, general.count("core (802.1X)") + general.count("core"));
    auto relations = Sqlite(db, "select m.MapName || '-' || g.AliasName, 1 from DeviceMapRelationTab r join MapTab m "
                                "on m.MapID = r.MapID join GeneralInfoTab g on g.DeviceID = r.DeviceID");
    EXPECT_EQ(1u, relations.count("General-" + Addr(13))) << ::testing::PrintToString(relations);
    EXPECT_EQ(1u, relations.count("192.168.77.0-" + Addr(13)));
}

TEST_F(DiscoverDialogTest, SelectDeviceListsOnlyThatSysObjectIDAndAnEmptyRangeSaysSo)
{
    Discover([&](TForm_AutoDiscover& d) {
        d.RB_Select->setChecked(true);
        EXPECT_TRUE(d.ED_EnterpriseID->isEnabled());
        // The edit keeps dotted numbers only: each refused character goes with a tone.
        typeText(d.ED_EnterpriseID, "x1..3a.6");
        EXPECT_EQ("1.3.6", d.ED_EnterpriseID->text().toStdString());
        EXPECT_EQ(3, r_.beeps());
        typeText(d.ED_EnterpriseID, kObjectIDs.at(12));
        TypeRange(d, Addr(11), Addr(14));
        RunAndDrain(d);
        EXPECT_EQ((std::vector<std::string>{Addr(12)}), Addresses(d));

        d.RB_All->setChecked(true);
        TypeRange(d, Addr(20), Addr(22));
        RunAndDrain(d);
        EXPECT_EQ(0, d.ListView1->items().count());
        EXPECT_TRUE(HasLine(d.MemoLines(), "Can't Found Device !  at ")) << ::testing::PrintToString(d.MemoLines());
        EXPECT_FALSE(d.BT_Save->isEnabled());
        // Nothing found: Save does nothing at all.
        d.BT_Save->setEnabled(true);
        clickButton(d, "Save");
        EXPECT_EQ(startUnexpected_, r_.unexpected().size());
    });
}

TEST_F(DiscoverDialogTest, BadInputsAreRefusedWithTheirMessageAndNothingIsSent)
{
    // The selected device's address is the preset range; a domain's leaves the octets empty.
    plat::TreeView* tree = form_->TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i) {
        auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data());
        if (c && c->IsDevice())
            tree->setSelected(tree->items().item(i));
    }
    Discover([&](TForm_AutoDiscover& d) {
        EXPECT_EQ(Addr(11), d.ED_Temp->text().toStdString());
        for (QLineEdit* e : {d.ED_a4, d.ED_b4})
            EXPECT_EQ("11", e->text().toStdString());
        EXPECT_EQ("192", d.ED_b1->text().toStdString());
    });
    tree->setSelected(tree->items().item(1));
    Discover([&](TForm_AutoDiscover& d) {
        for (QLineEdit* e : {d.ED_a1, d.ED_a4, d.ED_b1, d.ED_b4})
            EXPECT_EQ("", e->text().toStdString());
    });
    Discover([&](TForm_AutoDiscover& d) {
        // Octets out of range are replaced as they are typed.
        typeText(d.ED_a1, "230");
        EXPECT_EQ("1", d.ED_a1->text().toStdString());
        EXPECT_EQ("IP Address is 1 ~ 223", d.StatusBar1->panel(1)->text());
        typeText(d.ED_b3, "256");
        EXPECT_EQ("255", d.ED_b3->text().toStdString());
        EXPECT_EQ("IP Address is 0 ~ 255", d.StatusBar1->panel(1)->text());
        typeText(d.ED_b3, "77");
        EXPECT_EQ("", d.StatusBar1->panel(1)->text());

        BridgeCapture capture;
        ASSERT_TRUE(capture.ok());
        const struct {
            const char *from, *to, *timeout, *enterprise, *message;
        } cases[] = {
            {"192.168..1", "192.168.77.30", "1000", "", "IP Address is invalid!"},
            {"192.168.77.1", "192.168.77.", "1000", "", "IP Address is invalid!"},
            {"192.168.77.1", "192.168.77.30", "", "", "Please input TimeOut value!"},
            {"192.168.77.1", "192.168.77.30", "50", "", "Please enter a number between 1000 and 10000."},
            {"192.168.77.0", "192.168.77.30", "1000", "", "From IP Address is not valid IP Address!"},
            {"192.168.77.255", "192.168.77.30", "1000", "", "From IP Address is not valid IP Address!"},
            {"192.168.77.1", "192.168.77.0", "1000", "", "To IP Address is not valid IP Address!"},
            {"192.168.77.1", "192.168.77.255", "1000", "", "To IP Address is not valid IP Address!"},
            {"192.168.77.30", "192.168.77.1", "1000", "", "From IPAddress must smaller than To IPAddress"},
            {"192.168.77.1", "192.168.77.30", "1000", " ", "Enterprise ID can't be NULL!"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            TypeRange(d, c.from, c.to);
            typeText(d.ED_Timeout, c.timeout);
            (*c.enterprise ? d.RB_Select : d.RB_All)->setChecked(true);
            d.ED_EnterpriseID->setText(c.enterprise);
            r_.answerMessage(plat::mrOk, c.message);
            clickButton(d, "Start");
            EXPECT_EQ(0, d.ListView1->items().count());
        }
        EXPECT_EQ(0, r_.pending());
        pumpFor(200ms);
        std::vector<uint8_t> packet;
        int sent = 0;
        // Echo requests and datagrams to the SNMP port this host sent.
        while (capture.next(packet)) {
            const size_t ihl = size_t(packet[0] & 0x0F) * 4;
            const bool ours = packet.size() > ihl + 4 && packet[12] == 192 && packet[13] == 168 && packet[15] == 1;
            sent += ours && ((packet[9] == 1 && packet[ihl] == 8) ||
                             (packet[9] == 17 && packet[ihl + 2] == 0 && packet[ihl + 3] == 161));
        }
        EXPECT_EQ(0, sent);
        EXPECT_TRUE(d.Echo().Pending().empty());
        EXPECT_EQ(0, d.Snmp().Outstanding());
    });
    EXPECT_EQ(startUnexpected_, r_.unexpected().size()) << ::testing::PrintToString(r_.unexpected());
}

TEST_F(DiscoverDialogTest, BroadcastSendsOneEchoAndOneGetNextAndListsEachDeviceOnce)
{
    // The simulator's first interface address for each community.
    for (auto [community, first] : {std::pair{"kestro", "0.0.0.0"}, {"classa", "10.255.255.255"}}) {
        const auto r =
            orvtest::snmpTool("snmpgetnext", {"-v1", "-c", community, "-r0", "-t1", Addr(14), "1.3.6.1.2.1.4.20.1.1"});
        EXPECT_NE(std::string::npos, r.out.find(std::string("IpAddress: ") + first)) << r.out << r.err;
    }
    Discover([&](TForm_AutoDiscover& d) {
        TypeRange(d, Addr(11), Addr(12));
        d.RB_Broadcast->setChecked(true);
        EXPECT_EQ("255", d.ED_a1->text().toStdString());
        EXPECT_FALSE(d.ED_a1->isEnabled());
        EXPECT_FALSE(d.RB_Ping->isEnabled());
        BridgeCapture capture;
        ASSERT_TRUE(capture.ok());
        ASSERT_TRUE(clickButton(d, "Start"));
        // Neither request is counted as outstanding: each one's end lowers the count below 0.
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        int echoes = 0, getNexts = 0;
        std::vector<uint8_t> p;
        while (capture.next(p)) {
            const size_t ihl = size_t(p[0] & 0x0F) * 4;
            const bool toAll = p.size() > ihl + 4 && p[16] == 255 && p[17] == 255 && p[18] == 255 && p[19] == 255;
            echoes += toAll && p[9] == 1 && p[ihl] == 8;
            getNexts += toAll && p[9] == 17 && p[ihl + 2] == 0 && p[ihl + 3] == 161;
        }
        EXPECT_EQ(1, echoes);
        EXPECT_EQ(1, getNexts);
        auto listed = Addresses(d);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ((std::vector<std::string>{Addr(11), Addr(12), Addr(13), Addr(14), Addr(15), Addr(16)}), listed);
        EXPECT_EQ("6", d.ST_Count->text().toStdString());
        EXPECT_TRUE(d.BT_Save->isEnabled());
        EXPECT_TRUE(HasLine(d.MemoLines(), "Broadcast Discover ."));
        // The simulator claims no address; its answer stands for its sender.
        const auto claims = [&] {
            const auto lines = PaneLines(form_->msgList);
            return std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("answer from ", 0) == 0; });
        };
        EXPECT_TRUE(HasLine(PaneLines(form_->msgList), "answer from " + Addr(14) + " claims 0.0.0.0"));
        EXPECT_EQ(1, claims());

        // Only the simulator answers the community "classa", claiming 10.255.255.255: it is listed
        // already, and its new claim is told once.
        typeText(d.ED_SRead, "classa");
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        EXPECT_EQ(6, d.ListView1->items().count());
        EXPECT_TRUE(HasLine(PaneLines(form_->msgList), "answer from " + Addr(14) + " claims 10.255.255.255"));
        EXPECT_EQ(2, claims());

        // Without a route for the limited broadcast the echo cannot go: the memo says why, in the
        // system's words.
        const auto route = [&](const char* change) {
            return orvtest::run({"ip", "route", change, "255.255.255.255/32", "dev", "orvbr0"}).exitCode;
        };
        ASSERT_EQ(0, route("del"));
        const auto restore = qScopeGuard([&] { route("add"); });
        ASSERT_TRUE(clickButton(d, "Start"));
        const auto memo = d.MemoLines();
        EXPECT_EQ(1, std::count(memo.begin(), memo.end(), "sendto failed: " + std::string(std::strerror(ENETUNREACH))))
            << ::testing::PrintToString(memo);

        // Unicast gives the octets typed before back.
        d.RB_Unicast->setChecked(true);
        EXPECT_EQ("11", d.ED_a4->text().toStdString());
        EXPECT_TRUE(d.ED_a4->isEnabled());
        EXPECT_TRUE(d.RB_Ping->isEnabled());
        EXPECT_TRUE(plat::testing::grabToPng(d, plat::testing::outputDir() + "/discover_dialog.png"));
    });
}

TEST_F(DiscoverDialogTest, ViewLogHandsTheLogPathToTheEditorAsOneArgument)
{
    orvtest::writeArgumentRecorder(inst_.root.file("bin/recording-editor"));
    netmgrtest::SetPath("\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", inst_.root.file("bin/recording-editor") + " %1",
                        "TextEditor");
    Discover([&](TForm_AutoDiscover& d) { d.findChild<QAction*>("N2")->trigger(); });
    EXPECT_EQ(orvtest::recordedArguments(inst_.root.file("bin/recording-editor"), 60s),
              std::vector<std::string>{inst_.root.path() + "/var/log/discover_message.log"});
}

TEST_F(DiscoverDialogTest, StartIsDisabledDuringARunAndStopAndExitEndIt)
{
    Discover([&](TForm_AutoDiscover& d) {
        // Silent addresses: batches of 11 Gets, each waiting for its time-out.
        TypeRange(d, Addr(100), Addr(160));
        bool startDisabled = false;
        QTimer::singleShot(300, &d, [&] {
            startDisabled = !d.BT_Ping->isEnabled();
            clickButton(d, "Start");
            clickButton(d, "Stop");
        });
        ASSERT_TRUE(clickButton(d, "Start"));
        EXPECT_TRUE(startDisabled);
        EXPECT_TRUE(d.BT_Ping->isEnabled());
        EXPECT_TRUE(HasLine(d.MemoLines(), "SNMP Search : " + Addr(110)));
        EXPECT_FALSE(HasLine(d.MemoLines(), "SNMP Search : " + Addr(111)));
        EXPECT_EQ(MemoText(d), plat::fromQ(d.Memo_info->toPlainText()));
        // The memo keeps at most 201 lines.
        for (int i = 0; i < 250; ++i)
            d.OnEchoResult(kPingReply, "10.0." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200));
        EXPECT_EQ(201u, d.MemoLines().size());
        EXPECT_EQ("Found Device ! IP = 10.0.1.50 at ", d.MemoLines().front().substr(0, 33));
        // The memo window shows those lines, newest on top, full or not, and after Clear.
        d.OnEchoResult(kPingReply, "10.0.2.1");
        EXPECT_EQ(MemoText(d), plat::fromQ(d.Memo_info->toPlainText()));
        d.Clear1Click();
        for (int i = 0; i < 5; ++i)
            d.OnEchoResult(kPingReply, "10.0.3." + std::to_string(1 + i));
        EXPECT_EQ(5u, d.MemoLines().size());
        EXPECT_EQ(MemoText(d), plat::fromQ(d.Memo_info->toPlainText()));

        // Exit during a run's pause: the dialog waits for the requests out, within their time-out.
        typeText(d.ED_Timeout, "3000");
        QTimer::singleShot(300, &d, [&] { clickButton(d, "Exit"); });
        const orvtest::ThreadClock own; // its own waits: a busy machine does not stretch them
        ASSERT_TRUE(clickButton(d, "Start"));
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(0, d.Snmp().Outstanding());
        EXPECT_LT(own.waited(), 10s);
    });
    EXPECT_TRUE(engine_->RepollingEnabled);
}

namespace {

// An echo reply as a host sends it, from `from` to this host, for our echo of `sequence`: a raw IP
// packet, so that it may carry any source address.
void SendEchoReply(const std::string& from, uint16_t sequence)
{
    const unsigned pid = static_cast<unsigned>(::getpid());
    uint8_t p[20 + 40] = {0x45, 0, 0, sizeof p, 0, 1, 0, 0, 64, IPPROTO_ICMP};
    ::inet_pton(AF_INET, from.c_str(), p + 12);
    ::inet_pton(AF_INET, "127.0.0.1", p + 16);
    uint8_t* icmp = p + 20;
    icmp[4] = static_cast<uint8_t>(pid); // the identifier and the sequence number as we send them
    icmp[5] = static_cast<uint8_t>(pid >> 8);
    icmp[6] = static_cast<uint8_t>(sequence);
    icmp[7] = static_cast<uint8_t>(sequence >> 8);
    std::memset(icmp + 8, 0x45, 32);
    uint32_t sum = 0;
    for (size_t i = 0; i < 40; i += 2)
        sum += static_cast<uint32_t>(icmp[i] << 8 | icmp[i + 1]);
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    icmp[2] = static_cast<uint8_t>(~sum >> 8);
    icmp[3] = static_cast<uint8_t>(~sum);
    const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(static_cast<ssize_t>(sizeof p),
              ::sendto(fd, p, sizeof p, 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
    ::close(fd);
}

// What the dialog shows as it changes, each change with its moment (milliseconds of the manual
// clock from `start`): the memo's new lines (a run of "ICMP Search" lines as its first and last
// address, the time of day left out), the count, the rows, and the buttons.
class Timeline {
public:
    Timeline(TForm_AutoDiscover& d, uint64_t start) : d_(&d), start_(start)
    {
        Observe();
        events.clear();
    }
    void Observe()
    {
        const std::string at = std::to_string(plat::tickCount64() - start_) + " ";
        const auto memo = d_->MemoLines();
        std::vector<std::string> added(memo.begin(), memo.begin() + static_cast<long>(memo.size() - memoLines_));
        memoLines_ = memo.size();
        std::string first, last;
        auto searches = [&] {
            if (!first.empty())
                events.push_back(at + "searched " + first + " to " + last);
            first.clear();
        };
        for (auto line = added.rbegin(); line != added.rend(); ++line) {
            const std::string search = "ICMP Search : ";
            if (line->rfind(search, 0) == 0) {
                last = line->substr(search.size());
                if (first.empty())
                    first = last;
                continue;
            }
            searches();
            const auto time = line->find(" at ");
            events.push_back(at + (time == std::string::npos ? *line : line->substr(0, time + 4) + "<time>"));
        }
        searches();
        const std::string state =
            "count " + plat::fromQ(d_->ST_Count->text()) + ", rows " + std::to_string(d_->ListView1->items().count()) +
            (d_->BT_Ping->isEnabled() ? ", Start" : "") + (d_->BT_Stop->isEnabled() ? ", Stop" : "") +
            (d_->BT_Save->isEnabled() ? ", Save" : "") + (d_->BT_Close->isEnabled() ? ", Save && Exit" : "");
        if (state != state_)
            events.push_back(at + state);
        state_ = state;
    }
    std::vector<std::string> events;

private:
    TForm_AutoDiscover* d_;
    uint64_t start_;
    size_t memoLines_ = 0;
    std::string state_;
};

// A host's reply, `at` milliseconds after Start, to our echo to `echoTo`.
struct ScriptedReply {
    uint64_t at;
    std::string from;
    std::string echoTo;
};

} // namespace

// The ICMP range run on a clock the test moves a millisecond at a time from inside the dialog's
// waits, with the replies sent at their moments: the lines and the buttons at each moment as the
// run showed them while its echo control woke for every expiry, one a 20 ms tick. An echo's end
// shows something only when it ends the run's last echo or when a device was found since the Save
// buttons went off, so the control wakes for the replies and the ends of the batches alone.
TEST_F(DiscoverDialogTest, IcmpRangeRunShowsEachLineAtItsMomentAndWakesForBatchesAndReplies)
{
    plat::enableManualClock();
    const auto realClock = qScopeGuard([] { plat::disableManualClock(); });
    // Nobody answers .100 to .219 but the replies sent here: three batches, 51, 51 and 18 echoes.
    const std::vector<ScriptedReply> script = {
        {3, Addr(105), Addr(105)},    {40, Addr(110), Addr(110)},
        {40, "10.1.2.3", Addr(110)},  // a second host answers the same echo (a broadcast address)
        {1001, Addr(100), Addr(100)}, // on the tick that ends that echo: too late
        {1500, Addr(101), Addr(101)}, // its echo ended at 1021
        {1500, Addr(140), Addr(140)}, // past its deadline, but its echo ends only at 1801
        {4100, Addr(210), Addr(210)},
    };
    Discover([&](TForm_AutoDiscover& d) {
        ASSERT_EQ(IcmpSocketKind::Raw, d.Echo().SocketKind());
        d.RB_Ping->setChecked(true);
        uint64_t start = plat::tickCount64();
        Timeline timeline(d, start);
        std::map<std::string, uint16_t> sequences; // of the echo to each address
        size_t next = 0;
        bool stepping = false;
        // One millisecond a step; the replies due at its end are read before the next.
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] {
            if (stepping)
                return;
            stepping = true;
            timeline.Observe();
            for (const CvIcmpReqData& r : d.Echo().Pending())
                sequences.emplace(r.address, r.sequence);
            plat::advanceClock(1);
            timeline.Observe();
            while (next < script.size() && script[next].at + start <= plat::tickCount64()) {
                const ScriptedReply& reply = script[next++];
                const uint64_t woken = d.Echo().Wakeups();
                if (sequences.count(reply.echoTo) == 0) {
                    ADD_FAILURE() << "no echo went to " << reply.echoTo;
                    continue;
                }
                SendEchoReply(reply.from, sequences[reply.echoTo]);
                EXPECT_TRUE(pumpUntil([&] { return d.Echo().Wakeups() > woken; }, 60s));
                timeline.Observe();
            }
            stepping = false;
        });
        clock.start(0);
        const auto run = [&](const std::string& from, const std::string& to) {
            TypeRange(d, from, to);
            start = plat::tickCount64();
            timeline = Timeline(d, start);
            const uint64_t woken = d.Echo().Wakeups();
            EXPECT_TRUE(clickButton(d, "Start"));
            EXPECT_TRUE(pumpUntil(
                [&] { return d.Outstanding <= 0 && d.BT_Ping->isEnabled() && !d.BT_Stop->isEnabled() && !stepping; },
                60s));
            timeline.Observe();
            return d.Echo().Wakeups() - woken;
        };
        const uint64_t wakes = run(Addr(100), Addr(219));
        const std::vector<std::string> shown = timeline.events;
        // A run nobody answers.
        next = script.size();
        const uint64_t quietWakes = run(Addr(230), Addr(232));
        clock.stop();
        // As the control showed them when it woke for every tick.
        const std::vector<std::string> expected = {
            "0 searched 192.168.77.100 to 192.168.77.150",
            "0 count 0, rows 0, Stop",
            "3 Found Device ! IP = 192.168.77.105 at <time>",
            "3 count 1, rows 1, Stop",
            "40 Found Device ! IP = 192.168.77.110 at <time>",
            "40 count 2, rows 2, Stop",
            "40 Found Device ! IP = 10.1.2.3 at <time>",
            "40 count 3, rows 3, Stop",
            "1001 count 3, rows 3, Stop, Save, Save && Exit",
            "1500 Found Device ! IP = 192.168.77.140 at <time>",
            "1500 count 4, rows 4, Stop, Save, Save && Exit",
            "2001 count 4, rows 4, Save, Save && Exit",
            "2001 searched 192.168.77.151 to 192.168.77.201",
            "2001 count 4, rows 4, Stop, Save, Save && Exit",
            "4002 count 4, rows 4, Save, Save && Exit",
            "4002 searched 192.168.77.202 to 192.168.77.219",
            "4002 count 4, rows 4, Start, Stop, Save, Save && Exit",
            "4100 Found Device ! IP = 192.168.77.210 at <time>",
            "4100 count 5, rows 5, Start, Stop, Save, Save && Exit",
            "5343 count 5, rows 5, Start, Save, Save && Exit",
        };
        EXPECT_EQ(expected, shown);
        const std::vector<std::string> expectedQuiet = {
            "0 searched 192.168.77.230 to 192.168.77.232",
            "0 count 0, rows 0, Start, Stop",
            "1041 Can't Found Device !  at <time>",
            "1041 count 0, rows 0, Start",
        };
        EXPECT_EQ(expectedQuiet, timeline.events);
        // Once a batch (three), once a reply (each is sent on its own), and once for the tick that
        // enables Save after the first device; a run nobody answers wakes once, at its end.
        EXPECT_LE(wakes, 3u + script.size() + 1u);
        EXPECT_EQ(1u, quietWakes);
    });
}

// Without CAP_NET_RAW and with ping_group_range "1 0" the echoes cannot go out: the run says so
// once and still ends.
TEST_F(DiscoverDialogTest, WithoutAnIcmpSocketAnIcmpRunEnds)
{
    ASSERT_EQ(0, orvtest::run({"sysctl", "-qw", "net.ipv4.ping_group_range=1 0"}).exitCode);
    ::setenv("ORV_DIALOG_CHILD", "1", 1);
    auto r = orvtest::run({"setpriv", "--inh-caps=-net_raw", "--bounding-set=-net_raw", "--", selfExe(),
                           "--gtest_filter=DiscoverDialogChild.*"},
                          120s);
    ::unsetenv("ORV_DIALOG_CHILD");
    EXPECT_EQ(0, r.exitCode) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("[  PASSED  ] 1 test")) << r.out;
}

TEST(DiscoverDialogChild, IcmpRunWithoutSocket)
{
    if (!std::getenv("ORV_DIALOG_CHILD"))
        GTEST_SKIP() << "run by DiscoverDialogTest.WithoutAnIcmpSocketAnIcmpRunEnds";
    ensureApp();
    netmgrtest::Installation inst;
    SeedCoreDevice(inst.db);
    plat::testing::ScriptedResponder r;
    auto form = StartMainWindow(inst.db, r);
    bool ran = false;
    r.onModal(
        [&](QWidget& w) {
            auto& d = As<TForm_AutoDiscover>(w);
            ran = true;
            EXPECT_FALSE(d.Echo().HasSocket());
            d.RB_Ping->setChecked(true);
            TypeRange(d, Addr(1), Addr(60));
            ASSERT_TRUE(clickButton(d, "Start"));
            EXPECT_TRUE(d.BT_Ping->isEnabled());
            EXPECT_FALSE(d.BT_Stop->isEnabled());
            // Said once, with the reason there is no socket.
            const auto memo = d.MemoLines();
            EXPECT_EQ(1, std::count_if(memo.begin(), memo.end(),
                                       [](const std::string& l) { return l.rfind("sendto failed: ", 0) == 0; }))
                << ::testing::PrintToString(memo);
            EXPECT_TRUE(HasLine(memo, "sendto failed: " + d.Echo().SocketError()));
            EXPECT_NE(std::string::npos, d.Echo().SocketError().find("Operation not permitted"));
            EXPECT_TRUE(HasLine(memo, "Can't Found Device !  at "));
            clickButton(w, "Exit");
        },
        "Form_AutoDiscover");
    form->Item("Discover")->trigger();
    EXPECT_TRUE(ran);
}

// Net-SNMP agents as Linux runs them, on hosts that leave broadcast echoes unanswered: the first
// interface address of .11 is 127.0.0.1, that of .12 10.9.8.7, the address of a host elsewhere.
// Each is stored under the address its answers come from. The installation's own registry and
// resource files are laid out as the install step writes them.
class ClaimedAddressTest : public ::testing::Test {
protected:
    static constexpr const char* kOtherHost = "10.9.8.7";
    static void SetUpTestSuite()
    {
        network_ = new ProbeNetwork(12, false, false);
        const std::string& other = network_->hosts.at(1);
        for (std::vector<std::string> change :
             {std::vector<std::string>{"del", "127.0.0.1/8"}, {"add", std::string(kOtherHost) + "/32"}}) {
            std::vector<std::string> argv{"ip", "addr"};
            argv.insert(argv.end(), change.begin(), change.end());
            argv.insert(argv.end(), {"dev", "lo"});
            EXPECT_EQ(0, orvtest::run(network_->net.wrap(other, argv)).exitCode);
        }
        for (int n : {11, 12}) {
            orvtest::SnmpdConfig cfg;
            cfg.listen = "udp:161";
            cfg.roCommunity = "kestro";
            cfg.rwCommunity = "tamsone";
            cfg.extraLines = {"sysName " + AgentName(n), "sysObjectID " + kObjectIDs.at(n), "sysDescr " + AgentDescr(n),
                              "sysServices 72"};
            agents_.push_back(std::make_unique<orvtest::Snmpd>(cfg, network_->hosts.at(size_t(n - 11))));
        }
        for (auto [host, address] : {std::pair{11, "127.0.0.1"}, {12, kOtherHost}}) {
            const int n = host;
            const std::string first = address;
            EXPECT_TRUE(orvtest::waitFor(
                [&] {
                    const auto r = orvtest::snmpTool(
                        "snmpgetnext", {"-v1", "-c", "kestro", "-r0", "-t1", Addr(n), "1.3.6.1.2.1.4.20.1.1"});
                    return r.out.find(std::string("IpAddress: ") + first) != std::string::npos;
                },
                10s))
                << n;
        }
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
        ASSERT_EQ(0, orvtest::run({"cp", ORVREG_PATH, inst_.root.file("bin")}).exitCode);
        const auto layout =
            orvtest::run({"bash", std::string(ORV_SOURCE_TREE) + "/install/registry.sh", inst_.root.path()}, 3min);
        ASSERT_EQ(0, layout.exitCode) << layout.err;
    }
    // The pane's lines that tell of a claimed address, by count.
    std::map<std::string, int> Claims() const
    {
        std::map<std::string, int> out;
        for (const std::string& line : PaneLines(form_->msgList))
            if (line.rfind("answer from ", 0) == 0)
                ++out[line];
        return out;
    }
    const std::map<std::string, int> expectedClaims_{{"answer from " + Addr(11) + " claims 127.0.0.1", 1},
                                                     {"answer from " + Addr(12) + " claims " + kOtherHost, 1}};
    // The addresses of the tree's devices.
    std::set<std::string> TreeDevices() const
    {
        std::set<std::string> out;
        plat::TreeView* tree = form_->TreeViewForm->Tree();
        for (int i = 0; i < tree->items().count(); ++i)
            if (auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data()); c && c->IsDevice())
                out.insert(c->GetIPAddress());
        return out;
    }
    bool TreeHasNode(const std::string& text) const
    {
        plat::TreeView* tree = form_->TreeViewForm->Tree();
        for (int i = 0; i < tree->items().count(); ++i)
            if (tree->items().item(i)->text() == text)
                return true;
        return false;
    }

    static ProbeNetwork* network_;
    static std::vector<std::unique_ptr<orvtest::Snmpd>> agents_;
    netmgrtest::Installation inst_;
    plat::testing::ScriptedResponder r_;
    std::unique_ptr<netmgr::TmainForm> form_;
};

ProbeNetwork* ClaimedAddressTest::network_ = nullptr;
std::vector<std::unique_ptr<orvtest::Snmpd>> ClaimedAddressTest::agents_;

TEST_F(ClaimedAddressTest, FirstStartStoresEachAgentUnderItsSender)
{
    r_.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "CreateNewDatabaseForm");
    form_ = StartMainWindow(inst_.db, r_);
    EXPECT_EQ(0, r_.pending());
    const auto general = Sqlite(inst_.root.path() + "/db/NodeInfoDB.mdb",
                                "select AliasName, coalesce(DeviceName,'') from GeneralInfoTab");
    EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), AgentName(11)}, {Addr(12), AgentName(12)}}), general);
    EXPECT_EQ((std::set<std::string>{Addr(11), Addr(12)}), TreeDevices());
    EXPECT_FALSE(TreeHasNode("127.0.0.0"));
    EXPECT_TRUE(TreeHasNode("192.168.77.0"));
    // The installation's company table puts the maker's agent under the maker's company domain.
    EXPECT_EQ(1u, DeviceNodes(*form_, 11).count("Corvane"));
    EXPECT_EQ(0u, DeviceNodes(*form_, 12).count("Corvane"));
    // The limited and the directed broadcast each drew both answers; each claim is told once.
    EXPECT_EQ(expectedClaims_, Claims()) << ::testing::PrintToString(PaneLines(form_->msgList));
}

TEST_F(ClaimedAddressTest, DiscoverDialogListsAndSavesEachAgentUnderItsSender)
{
    SeedCoreDevice(inst_.db);
    form_ = StartMainWindow(inst_.db, r_);
    const std::map<std::string, std::string> agents{{Addr(11), AgentDescr(11)}, {Addr(12), AgentDescr(12)}};
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        d.RB_Broadcast->setChecked(true);
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        EXPECT_EQ(agents, Descriptions(d));
        EXPECT_EQ("2", d.ST_Count->text().toStdString());
        EXPECT_EQ(expectedClaims_, Claims()) << ::testing::PrintToString(PaneLines(form_->msgList));
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        clickButton(d, "Save");
    });
    EXPECT_EQ((std::set<std::string>{Addr(11), Addr(12)}), TreeDevices());
    EXPECT_FALSE(TreeHasNode("127.0.0.0"));

    // A range asks each address itself: the same two agents, nothing more told.
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        TypeRange(d, Addr(1), Addr(20));
        RunAndDrain(d);
        EXPECT_EQ(agents, Descriptions(d));
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        clickButton(d, "Save");
    });
    EXPECT_EQ((std::set<std::string>{Addr(11), Addr(12)}), TreeDevices());
    EXPECT_EQ(expectedClaims_, Claims());
    EXPECT_EQ(0, r_.pending());
}

// Two Net-SNMP agents as shipped, serving no sysServices, on .11 and .12, and on .13 a simulator
// whose answers to the community "kestro" are not the objects asked: its only objects are an
// interface address and ifInOctets.1, so a GetNext of the system group gets ifInOctets.1 for every
// row. For the community "svc" it answers the whole system group with sysServices 72. No host
// answers echoes.
class DefaultAgentTest : public ::testing::Test {
protected:
    static constexpr const char* kRefused =
        "answer from 192.168.77.13 refused: 1.3.6.1.2.1.2.2.1.10.1 for System Description";
    static void SetUpTestSuite()
    {
        network_ = new ProbeNetwork(13, false, false);
        for (int n : {11, 12}) {
            orvtest::SnmpdConfig cfg;
            cfg.listen = "udp:161";
            cfg.roCommunity = "kestro";
            cfg.rwCommunity = "tamsone";
            cfg.extraLines = {"sysName " + AgentName(n), "sysObjectID " + kObjectIDs.at(n),
                              "sysDescr " + AgentDescr(n)};
            agents_.push_back(std::make_unique<orvtest::Snmpd>(cfg, network_->hosts.at(size_t(n - 11))));
        }
        data_ = new orvtest::TempDir;
        data_->write("kestro.snmprec", "1.3.6.1.2.1.2.2.1.10.1|65|4000000000\n"
                                       "1.3.6.1.2.1.4.20.1.1.192.168.77.13|64|192.168.77.13\n");
        data_->write("svc.snmprec", "1.3.6.1.2.1.1.1.0|4|Simulated agent\n"
                                    "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.32473.99\n"
                                    "1.3.6.1.2.1.1.3.0|67|100\n"
                                    "1.3.6.1.2.1.1.4.0|4|sim\n"
                                    "1.3.6.1.2.1.1.5.0|4|sim13\n"
                                    "1.3.6.1.2.1.1.6.0|4|rack\n"
                                    "1.3.6.1.2.1.1.7.0|2|72\n"
                                    "1.3.6.1.2.1.4.20.1.1.192.168.77.13|64|192.168.77.13\n");
        sim_ = new orvtest::SnmpSim(data_->path(), "0.0.0.0:161", network_->hosts.at(2));
        // The agents as users meet them: sysServices is not there.
        for (int n : {11, 12}) {
            EXPECT_TRUE(orvtest::waitFor(
                [&] {
                    return orvtest::snmpTool("snmpgetnext",
                                             {"-v1", "-c", "kestro", "-r0", "-t1", Addr(n), "1.3.6.1.2.1.1.7"})
                               .exitCode == 0;
                },
                10s))
                << n;
            const auto r =
                orvtest::snmpTool("snmpget", {"-v1", "-c", "kestro", "-r0", "-t1", Addr(n), "1.3.6.1.2.1.1.7.0"});
            EXPECT_NE(std::string::npos, (r.out + r.err).find("noSuchName")) << r.out << r.err;
        }
        EXPECT_TRUE(orvtest::waitFor(
            [&] {
                const auto r = orvtest::snmpTool("snmpgetnext",
                                                 {"-v1", "-c", "kestro", "-r0", "-t1", Addr(13), "1.3.6.1.2.1.1.1"});
                return r.out.find("1.3.6.1.2.1.2.2.1.10.1") != std::string::npos ||
                       r.out.find("ifInOctets.1") != std::string::npos;
            },
            10s));
    }
    static void TearDownTestSuite()
    {
        agents_.clear();
        delete sim_;
        delete data_;
        delete network_;
        sim_ = nullptr;
        data_ = nullptr;
        network_ = nullptr;
    }
    void SetUp() override
    {
        ensureApp();
        std::ofstream(inst_.resources + "CompanyIDTab.ini") << kCompanies;
        std::ofstream(inst_.resources + "commstring.ini") << "kestro\ntamsone";
    }
    // The fixed domains only, so that start-up does not offer a first discovery.
    void SeedDomains()
    {
        netmgr::CCompanyInfo none;
        int next = 0;
        netmgr::RebuildMaps(inst_.db, none, next);
    }
    // The found agents are in the tree with sysServices 0, the simulator is not.
    void ExpectTreeHoldsBothAgentsOnly()
    {
        for (int n : {11, 12}) {
            const auto nodes = DeviceNodes(*form_, n);
            ASSERT_FALSE(nodes.empty()) << n;
            for (const auto& [domain, node] : nodes) {
                EXPECT_EQ(AgentName(n), node->GetSysName()) << n << " " << domain;
                EXPECT_EQ(0, node->GetSysServices()) << n << " " << domain;
                EXPECT_EQ(0, node->GetDeviceRole()) << n << " " << domain;
            }
        }
        EXPECT_TRUE(DeviceNodes(*form_, 13).empty());
    }

    static ProbeNetwork* network_;
    static std::vector<std::unique_ptr<orvtest::Snmpd>> agents_;
    static orvtest::TempDir* data_;
    static orvtest::SnmpSim* sim_;
    netmgrtest::Installation inst_;
    plat::testing::ScriptedResponder r_;
    std::unique_ptr<netmgr::TmainForm> form_;
};

ProbeNetwork* DefaultAgentTest::network_ = nullptr;
std::vector<std::unique_ptr<orvtest::Snmpd>> DefaultAgentTest::agents_;
orvtest::TempDir* DefaultAgentTest::data_ = nullptr;
orvtest::SnmpSim* DefaultAgentTest::sim_ = nullptr;

TEST_F(DefaultAgentTest, FirstStartStoresBothAgentsWithSysServicesZero)
{
    r_.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "CreateNewDatabaseForm");
    form_ = StartMainWindow(inst_.db, r_);
    EXPECT_EQ(0, r_.pending());
    const std::string db = inst_.root.path() + "/db/NodeInfoDB.mdb";
    EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), AgentName(11) + "|0"}, {Addr(12), AgentName(12) + "|0"}}),
              Sqlite(db, "select AliasName, coalesce(DeviceName,'') || '|' || coalesce(DeviceRole,'') "
                         "from GeneralInfoTab"));
    EXPECT_EQ((std::map<std::string, std::string>{{AgentName(11), "0|" + AgentDescr(11)},
                                                  {AgentName(12), "0|" + AgentDescr(12)}}),
              Sqlite(db, "select sysName, sysService || '|' || sysDescr from IPDeviceSysInfoTab"));
    ExpectTreeHoldsBothAgentsOnly();
    const auto lines = PaneLines(form_->msgList);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), kRefused)) << ::testing::PrintToString(lines);
    EXPECT_FALSE(HasLine(lines, "Find Device! IP = " + Addr(13)));
}

TEST_F(DefaultAgentTest, EngineSweepAndRepollingTakeSysServicesZero)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    auto* engine = EngineOf(*form_);
    ASSERT_NE(nullptr, engine);
    engine->ActivePage = DiscoverPage::Snmp;
    engine->BT_DiscoverClick();
    EXPECT_EQ(kSweepDone, engine->SweepState);
    ExpectTreeHoldsBothAgentsOnly();
    EXPECT_TRUE(HasLine(PaneLines(form_->msgList), kRefused));

    // "Repolling Now" of each agent reads it again, the same.
    const auto found = [&](int n) {
        const auto lines = PaneLines(form_->msgList);
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("Find Device! IP = " + Addr(n) + " at ", 0) == 0;
        });
    };
    for (int n : {12, 11}) {
        netmgr::CNode* node = DeviceNodes(*form_, n)["192.168.77.0"];
        ASSERT_NE(nullptr, node) << n;
        const auto before = found(n);
        const int state = engine->SweepState;
        engine->CollectTopDomains();
        engine->PollDevice(*node);
        ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > state; }, 60s)) << n;
        EXPECT_EQ(before + 1, found(n)) << n;
    }
    ExpectTreeHoldsBothAgentsOnly();
}

TEST_F(DefaultAgentTest, DialogBroadcastTakesNoValueFromAnotherAnswer)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        d.RB_Broadcast->setChecked(true);
        // Only the simulator answers "svc", with sysServices 72.
        typeText(d.ED_SRead, "svc");
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        EXPECT_EQ((std::map<std::string, std::string>{{Addr(13), "Simulated agent"}}), Descriptions(d));
        const auto foundLines = [&](int n) {
            const auto memo = d.MemoLines();
            return std::count_if(memo.begin(), memo.end(), [&](const std::string& l) {
                return l.rfind("Found Device ! IP = " + Addr(n) + " at ", 0) == 0;
            });
        };
        EXPECT_EQ(1, foundLines(13));

        // The agents answer "kestro" without sysServices; the simulator's answer is no system group.
        typeText(d.ED_SRead, "kestro");
        ASSERT_TRUE(clickButton(d, "Start"));
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), AgentDescr(11)}, {Addr(12), AgentDescr(12)}}),
                  Descriptions(d));
        EXPECT_EQ("2", d.ST_Count->text().toStdString());
        const auto memo = d.MemoLines();
        EXPECT_EQ(1, std::count(memo.begin(), memo.end(), kRefused)) << ::testing::PrintToString(memo);
        EXPECT_EQ(1, foundLines(13));
        EXPECT_TRUE(plat::testing::grabToPng(d, plat::testing::outputDir() + "/discover_default_agents.png"));
        EXPECT_TRUE(plat::testing::grabToPng(d, plat::testing::outputDir() + "/netmgr-discover-long-descriptions.png"));
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        clickButton(d, "Save");
    });
    ExpectTreeHoldsBothAgentsOnly();
    EXPECT_EQ(0, r_.pending());
}

// A range Gets the system group with sysServices.0, which the agents do not serve: their answer
// names it with noSuchName, and they are asked again without it. The simulator serves none of the
// objects asked. Every answer ends its request's bookkeeping before the request's time-out.
TEST_F(DefaultAgentTest, DialogRangeListsAgentsWithoutSysServicesAndEndsEachRequestOnItsAnswer)
{
    SeedDomains();
    form_ = StartMainWindow(inst_.db, r_);
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        TypeRange(d, Addr(11), Addr(13));
        typeText(d.ED_Timeout, "5000");
        // The requests' time-outs on the test's clock: the answers take what a busy machine makes of
        // them, and no time-out comes before they are in.
        plat::enableManualClock();
        const auto realClock = qScopeGuard([] { plat::disableManualClock(); });
        ASSERT_TRUE(clickButton(d, "Start"));
        const auto answered = [&] { return d.ListView1->items().count() == 2 && d.RequestAddresses->empty(); };
        ASSERT_TRUE(pumpUntil(answered, 120s)) << ::testing::PrintToString(d.MemoLines());
        // Three Gets and two without sysServices, none timed out yet.
        EXPECT_EQ(5, d.Outstanding);
        EXPECT_TRUE(d.PendingDeadlines.empty());
        ASSERT_TRUE(pumpUntil([&] { return TimedOutOnTheTestClock(d); }, 120s));
        // Rows are numbered in the order the agents answered.
        std::map<std::string, std::string> listed;
        for (const auto& row : Rows(d.ListView1))
            listed[row.at(1)] = row.at(2);
        EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), AgentDescr(11)}, {Addr(12), AgentDescr(12)}}), listed);
        EXPECT_EQ("2", d.ST_Count->text().toStdString());
        const auto memo = d.MemoLines();
        for (int n : {11, 12})
            EXPECT_EQ(1, std::count_if(memo.begin(), memo.end(),
                                       [&](const std::string& l) {
                                           return l.rfind("Found Device ! IP = " + Addr(n) + " at ", 0) == 0;
                                       }))
                << n;
        EXPECT_FALSE(HasLine(memo, "Can't Found Device !")) << ::testing::PrintToString(memo);
        EXPECT_TRUE(d.BT_Save->isEnabled());
        EXPECT_TRUE(plat::testing::grabToPng(d, plat::testing::outputDir() + "/discover_range_default_agents.png"));
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        clickButton(d, "Save");
    });
    ExpectTreeHoldsBothAgentsOnly();
    EXPECT_EQ(0, r_.pending());
}

// Agents that answer the objects asked, one of them as a value of another type: on .12 to .18
// simulators each serving the system group and the interface address with one object's type
// changed, and on .11 one serving them all in their types. No host answers echoes unless a test
// turns them on.
class WrongTypeAgentTest : public ::testing::Test {
protected:
    struct Case {
        int host;
        const char* oid;    // the object answered in another type
        const char* value;  // its record in the simulator's file: type|value
        const char* reason; // the refusal's text
    };
    static constexpr Case kCases[] = {
        {12, "1.3.6.1.2.1.1.1.0", "2|7", "1.3.6.1.2.1.1.1.0 as INTEGER for System Description"},
        {13, "1.3.6.1.2.1.1.2.0", "65|8072", "1.3.6.1.2.1.1.2.0 as Counter32 for System Object ID"},
        {14, "1.3.6.1.2.1.1.3.0", "66|100", "1.3.6.1.2.1.1.3.0 as Gauge32 for System Uptime"},
        {15, "1.3.6.1.2.1.1.4.0", "6|1.3.6.1.4.1", "1.3.6.1.2.1.1.4.0 as OBJECT IDENTIFIER for System Contact"},
        {16, "1.3.6.1.2.1.1.5.0", "64|10.0.0.1", "1.3.6.1.2.1.1.5.0 as IpAddress for System Name"},
        {17, "1.3.6.1.2.1.1.7.0", "4|abcd", "1.3.6.1.2.1.1.7.0 as OCTET STRING for sysServices"},
        // The interface address, which only the sweeps and the broadcast ask.
        {18, "1.3.6.1.2.1.4.20.1.1.192.168.77.18", "4x|c0a84d12",
         "1.3.6.1.2.1.4.20.1.1.192.168.77.18 as OCTET STRING for IP"},
    };
    static std::string Line(const Case& c) { return "answer from " + Addr(c.host) + " refused: " + c.reason; }

    static void SetUpTestSuite()
    {
        network_ = new ProbeNetwork(18, false, false);
        for (int n = 11; n <= 18; ++n) {
            std::map<std::string, std::string> records = {
                {"1.3.6.1.2.1.1.1.0", "4|Simulated agent " + std::to_string(n)},
                {"1.3.6.1.2.1.1.2.0", "6|1.3.6.1.4.1.32473.99"},
                {"1.3.6.1.2.1.1.3.0", "67|100"},
                {"1.3.6.1.2.1.1.4.0", "4|sim"},
                {"1.3.6.1.2.1.1.5.0", "4|sim" + std::to_string(n)},
                {"1.3.6.1.2.1.1.6.0", "4|rack"},
                {"1.3.6.1.2.1.1.7.0", "2|72"},
                {"1.3.6.1.2.1.4.20.1.1." + Addr(n), "64|" + Addr(n)}};
            for (const Case& c : kCases)
                if (c.host == n)
                    records[c.oid] = c.value;
            // snmpsimd wants its records in the order of their objects.
            std::vector<std::pair<std::vector<uint32_t>, std::string>> ordered;
            for (const auto& [oid, record] : records) {
                std::vector<uint32_t> subids;
                EXPECT_TRUE(devlib::OidTextToSubids(oid, subids)) << oid;
                ordered.push_back({subids, oid + "|" + record + "\n"});
            }
            std::sort(ordered.begin(), ordered.end());
            std::string text;
            for (const auto& [subids, line] : ordered)
                text += line;
            auto data = std::make_unique<orvtest::TempDir>();
            data->write("kestro.snmprec", text);
            sims_.push_back(
                std::make_unique<orvtest::SnmpSim>(data->path(), "0.0.0.0:161", network_->hosts.at(size_t(n - 11))));
            data_.push_back(std::move(data));
        }
    }
    static void TearDownTestSuite()
    {
        sims_.clear();
        data_.clear();
        delete network_;
        network_ = nullptr;
    }
    void SetUp() override
    {
        ensureApp();
        std::ofstream(inst_.resources + "CompanyIDTab.ini") << kCompanies;
        std::ofstream(inst_.resources + "commstring.ini") << "kestro\ntamsone";
    }
    // Each refusal once among the lines, and no line telling of a device found there.
    static void ExpectRefused(const std::vector<std::string>& lines, const std::string& found,
                              const std::vector<int>& hosts)
    {
        for (const Case& c : kCases) {
            if (std::find(hosts.begin(), hosts.end(), c.host) == hosts.end())
                continue;
            EXPECT_EQ(1, std::count(lines.begin(), lines.end(), Line(c))) << c.host << ::testing::PrintToString(lines);
            EXPECT_FALSE(HasLine(lines, found + Addr(c.host) + " ")) << c.host;
        }
    }
    // The devices of the tree by address, with their sysName and sysServices.
    std::map<std::string, std::string> TreeDevices() const
    {
        std::map<std::string, std::string> out;
        plat::TreeView* tree = form_->TreeViewForm->Tree();
        for (int i = 0; i < tree->items().count(); ++i)
            if (auto* c = static_cast<netmgr::CNode*>(tree->items().item(i)->data()); c && c->IsDevice())
                out[c->GetIPAddress()] = c->GetSysName() + "|" + std::to_string(c->GetSysServices());
        return out;
    }

    static ProbeNetwork* network_;
    static std::vector<std::unique_ptr<orvtest::TempDir>> data_;
    static std::vector<std::unique_ptr<orvtest::SnmpSim>> sims_;
    netmgrtest::Installation inst_;
    plat::testing::ScriptedResponder r_;
    std::unique_ptr<netmgr::TmainForm> form_;
};

ProbeNetwork* WrongTypeAgentTest::network_ = nullptr;
std::vector<std::unique_ptr<orvtest::TempDir>> WrongTypeAgentTest::data_;
std::vector<std::unique_ptr<orvtest::SnmpSim>> WrongTypeAgentTest::sims_;

TEST_F(WrongTypeAgentTest, FirstStartStoresNothingOfAnAnswerOfAnotherType)
{
    r_.onModal([](QWidget& w) { EXPECT_TRUE(clickButton(w, "Yes")); }, "CreateNewDatabaseForm");
    form_ = StartMainWindow(inst_.db, r_);
    EXPECT_EQ(0, r_.pending());
    EXPECT_EQ((std::map<std::string, std::string>{{"sim11", "72|Simulated agent 11"}}),
              Sqlite(inst_.root.path() + "/db/NodeInfoDB.mdb",
                     "select sysName, sysService || '|' || sysDescr from IPDeviceSysInfoTab"));
    EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), "sim11|72"}}), TreeDevices());
    ExpectRefused(PaneLines(form_->msgList), "Find Device! IP = ", {12, 13, 14, 15, 16, 17, 18});
}

TEST_F(WrongTypeAgentTest, EngineSweepAndEchoProbesTakeNoAnswerOfAnotherType)
{
    netmgr::CCompanyInfo none;
    int next = 0;
    netmgr::RebuildMaps(inst_.db, none, next);
    form_ = StartMainWindow(inst_.db, r_);
    auto* engine = EngineOf(*form_);
    ASSERT_NE(nullptr, engine);
    engine->ActivePage = DiscoverPage::Snmp;
    engine->BT_DiscoverClick();
    EXPECT_EQ(kSweepDone, engine->SweepState);
    EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), "sim11|72"}}), TreeDevices());
    ExpectRefused(PaneLines(form_->msgList), "Find Device! IP = ", {12, 13, 14, 15, 16, 17, 18});

    // The probes of the hosts that answer echoes ask the system group without the interface
    // address: .18 is taken there, the others are refused as by the sweep.
    const auto echoes = [&](const char* ignore) {
        for (const std::string& host : network_->hosts)
            orvtest::run(network_->net.wrap(
                host, {"sysctl", "-qw", std::string("net.ipv4.icmp_echo_ignore_broadcasts=") + ignore}));
    };
    echoes("0");
    engine->ActivePage = DiscoverPage::ICMP;
    engine->BT_DiscoverClick();
    const auto probed = [&] {
        std::map<std::string, std::string> out;
        for (const SnmpRow& r : engine->ListView2)
            out[r.IP] = r.Values.at(4) + "|" + r.Values.at(6);
        return out;
    };
    const std::map<std::string, std::string> expected = {{Addr(11), "sim11|72"}, {Addr(18), "sim18|72"}};
    EXPECT_TRUE(pumpUntil([&] { return probed() == expected; }, 20s)) << ::testing::PrintToString(probed());
    echoes("1");
    // Each refusal was told once, by the sweep.
    ExpectRefused(PaneLines(form_->msgList), "Find Device! IP = ", {12, 13, 14, 15, 16, 17});
    EXPECT_EQ(0, r_.pending());
}

TEST_F(WrongTypeAgentTest, DialogBroadcastAndRangeListNoAnswerOfAnotherType)
{
    netmgr::CCompanyInfo none;
    int next = 0;
    netmgr::RebuildMaps(inst_.db, none, next);
    form_ = StartMainWindow(inst_.db, r_);
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        d.RB_Broadcast->setChecked(true);
        typeText(d.ED_SRead, "kestro");
        ASSERT_TRUE(clickButton(d, "Start"));
        // The echo and the GetNext have ended: every answer has come.
        ASSERT_TRUE(pumpUntil([&] { return d.Outstanding == -2; }, 60s));
        EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), "Simulated agent 11"}}), Descriptions(d));
        ExpectRefused(d.MemoLines(), "Found Device ! IP = ", {12, 13, 14, 15, 16, 17, 18});
        EXPECT_TRUE(plat::testing::grabToPng(d, plat::testing::outputDir() + "/discover_wrong_types.png"));
    });
    // A range asks the system group only, by Get: .18 is taken there. A refused answer ends its
    // request's bookkeeping as a taken one does, before the request's time-out.
    OpenDiscover(r_, *form_, [&](TForm_AutoDiscover& d) {
        typeText(d.ED_SRead, "kestro");
        TypeRange(d, Addr(11), Addr(18));
        typeText(d.ED_Timeout, "5000");
        // As above: the time-outs on the test's clock.
        plat::enableManualClock();
        const auto realClock = qScopeGuard([] { plat::disableManualClock(); });
        ASSERT_TRUE(clickButton(d, "Start"));
        const auto refusals = [&] {
            const auto memo = d.MemoLines();
            return std::count_if(memo.begin(), memo.end(),
                                 [](const std::string& l) { return l.rfind("answer from ", 0) == 0; });
        };
        ASSERT_TRUE(pumpUntil([&] { return d.ListView1->items().count() == 2 && refusals() == 6; }, 120s))
            << ::testing::PrintToString(d.MemoLines());
        EXPECT_EQ(8, d.Outstanding);
        EXPECT_TRUE(d.RequestAddresses->empty());
        EXPECT_TRUE(d.PendingDeadlines.empty());
        ASSERT_TRUE(pumpUntil([&] { return TimedOutOnTheTestClock(d); }, 120s));
        EXPECT_EQ(
            (std::map<std::string, std::string>{{Addr(11), "Simulated agent 11"}, {Addr(18), "Simulated agent 18"}}),
            Descriptions(d));
        ExpectRefused(d.MemoLines(), "Found Device ! IP = ", {12, 13, 14, 15, 16, 17});
        r_.answerMessage(plat::mrYes, "Insert Device to TreeView ?");
        clickButton(d, "Save");
    });
    EXPECT_EQ((std::map<std::string, std::string>{{Addr(11), "sim11|72"}, {Addr(18), "sim18|72"}}), TreeDevices());
    EXPECT_EQ(0, r_.pending());
}

// "Repolling Now" of a known device whose answer is refused: the poll's end names the device and
// why, at every poll (not once per run); the device answered, so it is not taken for silent, and
// its node keeps what it held.
TEST_F(WrongTypeAgentTest, PollOfARefusedDeviceSaysWhyWithTheDeviceAtEachPoll)
{
    netmgr::CCompanyInfo none;
    int next = 0;
    netmgr::RebuildMaps(inst_.db, none, next);
    const double ip = netmgr::AddressToColumn(*netmgr::ParseAddress(Addr(12)));
    inst_.db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
                     "values (6, '192.168.77.0', 1, 1, 2, 0, 0)");
    inst_.db.execute("insert into GeneralInfoTab (DeviceID, IP, AliasName, DeviceType, OID) "
                     "values (12, :Ip, 'edge', 1, '1.3.6.1.4.1.32473.99')",
                     {{"Ip", ip}});
    inst_.db.execute("insert into IPDeviceSysInfoTab (IP, sysName, sysDescr, ReadComm, WriteComm) "
                     "values (:Ip, 'edge-old', 'as stored', 'kestro', 'tamsone')",
                     {{"Ip", ip}});
    inst_.db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (6, 12)");
    form_ = StartMainWindow(inst_.db, r_);
    auto* engine = EngineOf(*form_);
    ASSERT_NE(nullptr, engine);
    const std::string line = "Discover : " + Addr(12) + " answer refused: " + kCases[0].reason + " at ";
    const auto count = [&](const std::string& prefix) {
        const auto lines = PaneLines(form_->msgList);
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    for (int poll = 1; poll <= 2; ++poll) {
        SCOPED_TRACE(poll);
        netmgr::CNode* node = DeviceNodes(*form_, 12)["192.168.77.0"];
        ASSERT_NE(nullptr, node);
        const int state = engine->SweepState;
        engine->CollectTopDomains();
        engine->PollDevice(*node);
        ASSERT_TRUE(pumpUntil([&] { return engine->SweepState > state; }, 60s));
        EXPECT_EQ(poll, count(line)) << ::testing::PrintToString(PaneLines(form_->msgList));
        node = DeviceNodes(*form_, 12)["192.168.77.0"];
        ASSERT_NE(nullptr, node);
        EXPECT_TRUE(node->GetAlive());
        EXPECT_EQ("edge-old", node->GetSysName());
        EXPECT_EQ("as stored", node->GetSysDescr());
    }
    EXPECT_EQ(0, count("SNMP Ping : TimeOut"));
    EXPECT_EQ(0, count("answer from " + Addr(12)));
    // The repolling tick does not show it disconnected.
    engine->Time_RepollingTimer();
    EXPECT_EQ(0, count("IP : " + Addr(12)));
    EXPECT_EQ(0, r_.pending());
}
