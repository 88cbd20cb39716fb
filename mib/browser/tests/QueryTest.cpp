// The MIB browser's "Browse Result" window and its set dialogs, opened from a tree window's pop-up
// against Net-SNMP's snmpd in the test's private network namespace (SNMPv1, read and write
// communities): Info and Table View, Stop, the reply and time-out texts, the poll timer with its
// up-down behind a slow relay, Save and Print, Set Value and Set Table read back with snmpget; and
// the browser's status texts, value checks and instance suffixes without a window.
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/EntityAgent.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ListReport.h>
#include <mib/appwindows/testing/PrintedWords.h>
#include <mib/browser/query/BrowserValues.h>
#include <mib/browser/ui/AddTableForm.h>
#include <mib/browser/ui/BrowserMainForm.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/progress/RpnButton.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/snmptools/query/SetForms.h>
#include <mib/tree/TreeWindow.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace snmpquery;

namespace {

using appwindows::testing::Installation;
using maskell::TMainForm;
using mibtree::TMDIChild;
namespace pt = plat::testing;
using snmpquery::QueryVar;

// Lets events run until `done` holds. The limit only catches a hang: a busy machine may take its
// time over any state a test waits for.
bool PumpUntil(const std::function<bool()>& done, int ms = 180000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

std::string Snmp(const std::string& tool, std::vector<std::string> args)
{
    std::vector<std::string> all{"-v1", "-c", "private", "-On", "127.0.0.1"};
    all.insert(all.end(), args.begin(), args.end());
    return orvtest::snmpTool(tool, all).out;
}

// A UDP relay on 127.0.0.2:161 that hands every request to the agent on 127.0.0.1 after a delay
// and the answer back, counting how many requests were ever out at once.
class SlowRelay {
public:
    explicit SlowRelay(int delayMs) : delay_(delayMs)
    {
        front_ = socket(AF_INET, SOCK_DGRAM, 0);
        back_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(161);
        inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
        bound_ = bind(front_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowRelay()
    {
        stop_ = true;
        thread_.join();
        close(front_);
        close(back_);
    }
    bool bound() const { return bound_; }
    int requests() const { return requests_; }
    int mostAtOnce() const { return most_; }

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        std::deque<std::pair<Clock::time_point, std::vector<char>>> waiting;
        sockaddr_in client{};
        sockaddr_in agent{};
        agent.sin_family = AF_INET;
        agent.sin_port = htons(161);
        inet_pton(AF_INET, "127.0.0.1", &agent.sin_addr);
        int out = 0;
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            poll(fds, 2, 10);
            char buf[65536];
            if (fds[0].revents & POLLIN) {
                socklen_t len = sizeof client;
                const ssize_t n = recvfrom(front_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&client), &len);
                if (n > 0) {
                    waiting.emplace_back(Clock::now() + std::chrono::milliseconds(delay_),
                                         std::vector<char>(buf, buf + n));
                    ++requests_;
                    most_ = std::max(most_.load(), ++out);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = recv(back_, buf, sizeof buf, 0);
                if (n > 0) {
                    sendto(front_, buf, std::size_t(n), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
                    --out;
                }
            }
            while (!waiting.empty() && waiting.front().first <= Clock::now()) {
                const std::vector<char>& d = waiting.front().second;
                sendto(back_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
                waiting.pop_front();
            }
        }
    }

    int delay_;
    int front_ = -1;
    int back_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> most_{0};
    std::thread thread_;
};

class BrowseResult : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pt::ensureApplication();
        inst = new Installation;
        const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
        for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB", "SNMP-FRAMEWORK-MIB", "SNMP-TARGET-MIB",
                              "SNMP-NOTIFICATION-MIB", "ENTITY-MIB"})
            mibctest::StoreFiles(*inst->fresh, {corpus.at(m)}, corpus);
        // entPhysicalTable answers values of other types than their objects' in its first row.
        entity = new appwindows::testing::EntityAgent(true);
        orvtest::SnmpdConfig cfg;
        cfg.extraLines = {// A location given in the configuration cannot be set by SNMP.
                          "syslocation machine room", "sysServices 72",
                          // A second write community, and one that sees ifTable alone.
                          "rwcommunity private2 127.0.0.1", "view ifonly included .1.3.6.1.2.1.2.2",
                          "rocommunity ifonly 127.0.0.1 -V ifonly", entity->configLine()};
        agent = new orvtest::Snmpd(cfg);
    }
    static void TearDownTestSuite()
    {
        delete agent;
        delete entity;
        delete inst;
    }
    void SetUp() override { responder = std::make_unique<pt::ScriptedResponder>(); }
    void TearDown() override
    {
        if (w)
            w->closeForm();
        main.reset();
        EXPECT_TRUE(responder->unexpected().empty()) << responder->unexpected().front();
        responder.reset();
    }

    // A main window for the agent with the module's tree open at `node`, and the query window of
    // `view` (0 Info, 1 Table View) opened from the tree's pop-up, once its first query has ended.
    Tbrowser_form* Open(const std::string& module, const std::string& node, int view,
                        const std::string& agentAddress = "127.0.0.1", const std::string& read = "public")
    {
        main = std::make_unique<TMainForm>(std::vector<std::string>{agentAddress, read, "private", "none.txt"});
        main->showForm();
        main->CreateMDIChild(module, 1);
        EXPECT_TRUE(PumpUntil([this] { return main->activeTree() != nullptr; })) << "the tree window of " << module;
        TMDIChild* tree = main->activeTree();
        if (!tree)
            return nullptr;
        const auto hits = tree->MibTree->findItems(plat::toQ(node), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_FALSE(hits.isEmpty()) << node;
        if (hits.isEmpty())
            return nullptr;
        tree->MibTree->setSelected(tree->MibTree->nodeOf(hits.front()));
        tree->MibTreeClick();
        EXPECT_TRUE(tree->Info_Menu->isEnabled());
        (view == 0 ? tree->Info_Menu : tree->TableView_Menu)->trigger();
        w = main->browser_form;
        EXPECT_TRUE(w);
        if (!w)
            return nullptr;
        statuses.clear();
        w->OnStatus = [this](const std::string& s) { statuses.push_back(s); };
        EXPECT_TRUE(PumpUntil([this] { return w->queryState() != Tbrowser_form::Busy; }))
            << "the first query of " << node;
        return w;
    }
    bool Settle()
    {
        return PumpUntil([this] { return w->queryState() != Tbrowser_form::Busy; });
    }
    plat::ListItem* Row(const std::string& caption) { return w->ListView1->findCaption(caption); }
    int Column(const std::string& caption)
    {
        for (int c = 0; c < w->ListView1->columnCount(); ++c)
            if (w->ListView1->columnCaption(c) == caption)
                return c;
        return -1;
    }

    static Installation* inst;
    static appwindows::testing::EntityAgent* entity;
    static orvtest::Snmpd* agent;
    std::unique_ptr<TMainForm> main;
    QPointer<Tbrowser_form> w;
    std::vector<std::string> statuses;
    std::unique_ptr<pt::ScriptedResponder> responder;
};
Installation* BrowseResult::inst = nullptr;
appwindows::testing::EntityAgent* BrowseResult::entity = nullptr;
orvtest::Snmpd* BrowseResult::agent = nullptr;

TEST_F(BrowseResult, InfoListsTheSystemGroup)
{
    ASSERT_TRUE(Open("SNMPv2-MIB", "system", 0));
    EXPECT_EQ(w->caption(), "Browse Result    Node : system");
    EXPECT_EQ(statuses, (std::vector<std::string>{"Listing data...", "Query OK"}));
    EXPECT_EQ(w->status(3), "Query OK");
    EXPECT_EQ(w->ListView1->columnCaption(0), "Name");
    const struct {
        const char* name;
        const char* oid;
        const char* syntax;
        const char* access;
    } rows[] = {{"sysDescr", "1.3.6.1.2.1.1.1.0", "Octet String", "Read Only"},
                {"sysObjectID", "1.3.6.1.2.1.1.2.0", "Object ID", "Read Only"},
                {"sysUpTime", "1.3.6.1.2.1.1.3.0", "TimeTicks", "Read Only"},
                {"sysContact", "1.3.6.1.2.1.1.4.0", "Octet String", "Read Write"},
                {"sysLocation", "1.3.6.1.2.1.1.6.0", "Octet String", "Read Write"},
                {"sysServices", "1.3.6.1.2.1.1.7.0", "Integer", "Read Only"}};
    for (const auto& r : rows) {
        plat::ListItem* item = Row(r.name);
        ASSERT_TRUE(item) << r.name;
        EXPECT_EQ(item->subItem(0), r.oid);
        EXPECT_EQ(item->subItem(1), r.syntax);
        EXPECT_EQ(item->subItem(2), r.access);
    }
    EXPECT_EQ(Row("sysLocation")->subItem(3), "machine room");
    EXPECT_EQ(Row("sysDescr")->subItem(3), orvtest::snmpGetValue("1.3.6.1.2.1.1.1.0"));
    EXPECT_EQ(Row("sysObjectID")->subItem(3).rfind("1.3.6.1.4.1.8072.", 0), 0u);
    EXPECT_NE(Row("sysUpTime")->subItem(3).find("days, "), std::string::npos) << Row("sysUpTime")->subItem(3);
    EXPECT_TRUE(pt::grabToPng(*w, pt::outputDir() + "/maskell-info.png"));

    // Selecting nothing: the browser's own text.
    w->ListView1->setSelected(nullptr);
    w->SetAction();
    EXPECT_EQ(w->status(3), "No seleceted object");
    w->ListView1->setSelected(Row("sysDescr"));
    w->SetAction();
    EXPECT_EQ(w->status(3), "Can't set a read-only object");
    // Every parameter must be given: with a community saved empty the query says so and sends
    // nothing; the window shows the community saved next at once.
    responder->answerMessage(plat::mrOk, "Parameter(s) should not be empty.");
    appwindows::WriteKeyValue(appwindows::kReadCommunityKey, appwindows::kCurrentValue, "");
    EXPECT_EQ(plat::fromQ(w->Read_Comm_Str->text()), "");
    const int sent = w->queriesSent();
    const std::string before = w->status(3);
    w->QueryClick();
    EXPECT_EQ(w->queriesSent(), sent);
    EXPECT_EQ(responder->pending(), 0);
    // Nothing was sent: the status says what it said before.
    EXPECT_EQ(w->status(3), before);
    appwindows::WriteKeyValue(appwindows::kReadCommunityKey, appwindows::kCurrentValue, "public");
    EXPECT_EQ(plat::fromQ(w->Read_Comm_Str->text()), "public");

    // A send failure of the add dialog goes to the open window's status line; once the window is
    // gone, to a message box.
    maskell::ShowSnmpSendError(-3);
    EXPECT_EQ(w->status(3), "SNMP send error : Network error");
    delete w.data();
    responder->answerMessage(plat::mrOk, "SNMP send error : Network error");
    maskell::ShowSnmpSendError(-3);
    EXPECT_EQ(responder->pending(), 0);

    // The window opens with the program's own time-out of a second (the other tests choose a
    // minute); whatever came of its first query in that second does not matter here.
    {
        const appwindows::testing::FixedTimeouts own("");
        ASSERT_TRUE(Open("SNMPv2-MIB", "system", 0));
    }
    EXPECT_EQ(plat::fromQ(w->Time_Out->text()), "1");
}

TEST_F(BrowseResult, TableViewWalksIfTableSavesAndPrints)
{
    ASSERT_TRUE(Open("IF-MIB", "ifTable", 1));
    EXPECT_EQ(w->status(3), "Query OK");
    std::istringstream walk(Snmp("snmpwalk", {"1.3.6.1.2.1.2.2.1.1"}));
    std::vector<std::string> indexes;
    for (std::string line; std::getline(walk, line);)
        indexes.push_back(line.substr(line.rfind(' ') + 1));
    ASSERT_FALSE(indexes.empty());
    ASSERT_EQ(w->ListView1->items().count(), int(indexes.size()));
    // One "List data..." per row and the end of the walk.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "List data..."), long(indexes.size()) + 1);
    EXPECT_EQ(statuses.back(), "Query OK");
    EXPECT_EQ(w->ListView1->columnCaption(0), "ifIndex");
    EXPECT_EQ(w->ListView1->columnImage(0), 1);
    EXPECT_EQ(w->RpnButton_Set->Caption(), "Set Table");
    const int admin = Column("ifAdminStatus");
    const int phys = Column("ifPhysAddress");
    ASSERT_GT(admin, 0);
    ASSERT_GT(phys, 0);
    for (int i = 0; i < w->ListView1->items().count(); ++i) {
        plat::ListItem* row = w->ListView1->items().item(i);
        EXPECT_EQ(row->caption(), indexes[std::size_t(i)]);
        // The instance closes the row.
        EXPECT_EQ(row->subItems().back(), indexes[std::size_t(i)]);
        EXPECT_EQ(int(row->subItems().size()), w->ListView1->columnCount());
    }
    EXPECT_EQ(Row("1")->subItem(0), "lo");
    EXPECT_EQ(Row("1")->subItem(admin - 1), "up(1)");
    // Loopback has an empty physical address.
    EXPECT_EQ(Row("1")->subItem(phys - 1), "(Zero Length)");
    EXPECT_TRUE(pt::grabToPng(*w, pt::outputDir() + "/maskell-table.png"));

    const std::string expected = appwindows::testing::ListReport(*w->ListView1);
    const std::string saved = inst->tmp.path() + "/iftable.txt";
    responder->answerFile(saved);
    w->ButtonSaveClick();
    EXPECT_EQ(orvtest::fileText(saved), expected);
    const std::string pdf = inst->tmp.path() + "/iftable.pdf";
    responder->answerPrintToPdf(pdf);
    w->ButtonPrintClick();
    const auto text = orvtest::run({"pdftotext", "-layout", pdf, "-"}).out;
    EXPECT_NE(text.find("ifDescr"), std::string::npos) << text;
    EXPECT_NE(text.find("up(1)"), std::string::npos) << text;
    // The table's 23 columns do not fit beside each other in the window's size (11 pixels on the
    // screen are 8.25 points): it is printed smaller, every caption whole and no word past the page.
    ASSERT_EQ(w->font().pixelSize(), 11);
    const double reference = appwindows::testing::ReferenceHeight(w->font(), 8.25, inst->tmp.path());
    ASSERT_GT(reference, 0);
    const double height = appwindows::testing::PrintedHeight(pdf, "ifDescr");
    EXPECT_LT(height, reference * 0.9);
    EXPECT_GE(height, reference * 0.25);
    const auto words = appwindows::testing::PrintedWords(pdf);
    for (int c = 0; c < w->ListView1->columnCount(); ++c) {
        const std::string caption = w->ListView1->columnCaption(c);
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const auto& p) { return p.text == caption; }))
            << caption;
    }
    const double page = appwindows::testing::PrintedPageWidth(pdf);
    ASSERT_GT(page, 0);
    for (const auto& word : words)
        EXPECT_LE(word.right, page) << word.text;
    // Print leaves its text in the browser's base folder.
    EXPECT_EQ(orvtest::fileText(plat::fromQ(QDir::currentPath()) + "/temp.txt"), expected);
}

TEST_F(BrowseResult, ReplyErrorsAndTheTimeOut)
{
    // A community that sees ifTable alone: the first reply of a query fails as "No such OID" ...
    ASSERT_TRUE(Open("SNMPv2-MIB", "system", 0, "127.0.0.1", "ifonly"));
    EXPECT_EQ(w->status(3), "ERROR!   Snmp reply : No such OID");
    EXPECT_EQ(w->queryState(), Tbrowser_form::Failed);
    EXPECT_TRUE(w->RpnButton_Query->isEnabled());
    w->closeForm();
    // ... while a walk whose columns the agent answers noSuchName for at the end of that view has
    // left the table: each such column has ended, and the walk lists every row.
    ASSERT_TRUE(Open("IF-MIB", "ifTable", 1, "127.0.0.1", "ifonly"));
    EXPECT_EQ(w->status(3), "Query OK");
    std::istringstream walk(Snmp("snmpwalk", {"1.3.6.1.2.1.2.2.1.1"}));
    int rows = 0;
    for (std::string line; std::getline(walk, line);)
        ++rows;
    EXPECT_GT(rows, 0);
    EXPECT_EQ(w->ListView1->items().count(), rows);
    w->closeForm();

    // A paused agent: the time-out's text after the time-out of the window, a second.
    ASSERT_TRUE(Open("SNMPv2-MIB", "system", 0));
    w->Time_Out->setText("1");
    agent->pause();
    QElapsedTimer t;
    t.start();
    w->QueryClick();
    EXPECT_TRUE(Settle());
    agent->resume();
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(w->status(3), "ERROR!   Snmp reply : Time out");
    EXPECT_EQ(w->ListView1->items().count(), 0);
}

// What the user types in the tool bar is what the next Query of a window opened before sends, and
// what both windows then show: a community (one that sees ifTable alone fails on the system group,
// the agent's own answer), an address (the relay on 127.0.0.2 sees the request), and back again.
// An emptied community field keeps the one typed last.
TEST_F(BrowseResult, AQueryOfAnOpenWindowSendsWhatTheToolBarHolds)
{
    SlowRelay relay(1);
    ASSERT_TRUE(relay.bound());
    ASSERT_TRUE(Open("SNMPv2-MIB", "system", 0));
    ASSERT_EQ(w->status(3), "Query OK");
    w->Time_Out->setText("60"); // the test is not about time-outs
    const struct {
        const char* name;
        QLineEdit* edit;
        const char* text;
        std::string status;
        std::string read; // the community the tool bar and the window show after the Query
        bool relayed;     // the relay has seen a request
    } steps[] = {
        {"a community that sees ifTable alone", main->Edit3, "ifonly", "ERROR!   Snmp reply : No such OID", "ifonly",
         false},
        {"the community emptied", main->Edit3, "", "ERROR!   Snmp reply : No such OID", "ifonly", false},
        {"the community of the whole agent", main->Edit3, "public", "Query OK", "public", false},
        {"the address's last part", main->Edit5, "2", "Query OK", "public", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        pt::typeText(step.edit, step.text);
        w->RpnButton_Query->Click();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(w->status(3), step.status);
        EXPECT_EQ(plat::fromQ(main->Edit3->text()), step.read);
        EXPECT_EQ(plat::fromQ(w->Read_Comm_Str->text()), step.read);
        EXPECT_EQ(appwindows::ReadKeyValue(appwindows::kReadCommunityKey, appwindows::kCurrentValue), step.read);
        EXPECT_EQ(relay.requests() > 0, step.relayed) << relay.requests();
    }
    EXPECT_EQ(plat::fromQ(w->Agent_IP->text()), "127.0.0.2");
    EXPECT_EQ(plat::fromQ(main->Edit1->text()), "127.0.0.2");
}

// The slow agent is the relay on 127.0.0.2, each request 600 ms late; the window waits a minute
// for an answer, so that the relay's delay, never the machine's speed, makes a walk slow.
TEST_F(BrowseResult, StopPollAndASlowAgent)
{
    SlowRelay relay(600);
    ASSERT_TRUE(relay.bound());
    ASSERT_TRUE(Open("IF-MIB", "ifTable", 1));
    EXPECT_EQ(w->status(3), "Query OK");
    ASSERT_GT(w->ListView1->items().count(), 0);
    w->Time_Out->setText("60");
    pt::typeText(main->Edit5, "2");
    // Stop: the reply on its way ends the walk, the rows so far stay.
    w->QueryClick();
    w->StopClick();
    EXPECT_TRUE(w->RpnButton_Query->isEnabled());
    EXPECT_TRUE(Settle());
    EXPECT_EQ(plat::fromQ(w->Agent_IP->text()), "127.0.0.2");
    EXPECT_EQ(w->queryState(), Tbrowser_form::Interrupted);
    EXPECT_EQ(w->status(3), "Query interrupped");
    EXPECT_EQ(w->ListView1->items().count(), 1);
    EXPECT_EQ(relay.requests(), 1);

    // The poll interval by its up-down: each step sets the interval, a running timer goes on.
    w->Edit1->setText("3");
    w->UpDown1->step(-1);
    EXPECT_EQ(plat::fromQ(w->Edit1->text()), "2");
    EXPECT_EQ(w->Timer1->interval(), 2000);
    w->UpDown1->step(-1);
    w->UpDown1->step(-1);
    EXPECT_EQ(plat::fromQ(w->Edit1->text()), "1");
    EXPECT_EQ(w->Timer1->interval(), 1000);
    w->Time_Out->setText("59");
    w->UpDown2->step(1);
    EXPECT_EQ(plat::fromQ(w->Time_Out->text()), "60");
    w->CheckBox1->click();
    EXPECT_TRUE(w->Timer1->isActive());
    // A walk takes the relay's delay for its row and again for its end, longer than the interval:
    // the ticks meanwhile send nothing.
    const int before = w->queriesSent();
    EXPECT_TRUE(PumpUntil([&] { return w->queriesSent() >= before + 2; }));
    w->CheckBox1->click();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(Settle());
    EXPECT_EQ(relay.mostAtOnce(), 1);
    EXPECT_GT(relay.requests(), 4);
}

TEST_F(BrowseResult, SetValueWithAnEditedWriteCommunity)
{
    ASSERT_TRUE(Open("SNMPv2-MIB", "system", 0));
    w->ListView1->setSelected(Row("sysContact"));
    responder->onModal(
        [&](QWidget& d) {
            auto& set = static_cast<TSet_Form&>(d);
            EXPECT_EQ(set.caption(), "Set Value");
            EXPECT_EQ(plat::fromQ(set.Edit2->text()), "1.3.6.1.2.1.1.4.0");
            EXPECT_EQ(plat::fromQ(set.Edit3->text()), "Octet String");
            EXPECT_TRUE(set.GroupBox6->isEnabled());
            EXPECT_TRUE(set.ED_Read_Comm_Str->isReadOnly());
            set.ED_Write_Comm_Str->setText("private2");
            set.ComboBox1->setEditText("ops-browser");
            EXPECT_TRUE(pt::grabToPng(d, pt::outputDir() + "/maskell-set.png"));
            set.RpnButton1->Click();
            // Waiting for the reply, the dialog does not close.
            EXPECT_FALSE(set.closeForm());
        },
        "Set_Form");
    w->SetAction();
    EXPECT_EQ(w->status(3), "Set OK");
    EXPECT_NE(Snmp("snmpget", {"1.3.6.1.2.1.1.4.0"}).find("\"ops-browser\""), std::string::npos);
    // The community typed is the current one: stored, in the main window and in the query window.
    EXPECT_EQ(appwindows::ReadKeyValue("Write Community String", "0"), "private2");
    EXPECT_EQ(plat::fromQ(main->Edit4->text()), "private2");
    EXPECT_EQ(plat::fromQ(w->Write_Comm_Str->text()), "private2");

    // The agent refuses a location given in its configuration.
    w->ListView1->setSelected(Row("sysLocation"));
    responder->onModal(
        [](QWidget& d) {
            auto& set = static_cast<TSet_Form&>(d);
            set.ComboBox1->setEditText("elsewhere");
            set.RpnButton1->Click();
        },
        "Set_Form");
    w->SetAction();
    EXPECT_EQ(w->status(3), "ERROR!   Snmp reply : No such OID");
    w->closeForm();

    // A value the session cannot put in a Set is refused before sending; the dialog stays open.
    ASSERT_TRUE(Open("SNMPv2-MIB", "snmpSetSerialNo", 0));
    ASSERT_EQ(w->ListView1->items().count(), 1);
    w->ListView1->setSelected(w->ListView1->items().item(0));
    responder->onModal(
        [&](QWidget& d) {
            auto& set = static_cast<TSet_Form&>(d);
            set.ComboBox1->setEditText("abc");
            set.RpnButton1->Click();
            EXPECT_EQ(w->status(3), "SNMP send error : Network error");
            EXPECT_TRUE(set.RpnButton1->isEnabled());
            EXPECT_TRUE(set.isVisible());
            set.RpnButton2->Click();
        },
        "Set_Form");
    w->SetAction();
    EXPECT_EQ(w->status(3), "SNMP send error : Network error");
}

TEST_F(BrowseResult, SetTableRow)
{
    // A row of a table indexed by a name of another table (IMPLIED): "orv".
    const std::string name = "1.3.6.1.6.3.13.1.2.1.1.111.114.118";
    Snmp("snmpset", {name, "s", "first", "1.3.6.1.6.3.13.1.2.1.3.111.114.118", "i", "4"});
    ASSERT_NE(Snmp("snmpget", {name}).find("\"first\""), std::string::npos);
    ASSERT_TRUE(Open("SNMP-NOTIFICATION-MIB", "snmpNotifyFilterProfileTable", 1));
    EXPECT_EQ(w->status(3), "Query OK");
    plat::ListItem* row = nullptr;
    for (int i = 0; i < w->ListView1->items().count(); ++i)
        if (w->ListView1->items().item(i)->subItems().back() == "111.114.118")
            row = w->ListView1->items().item(i);
    ASSERT_TRUE(row);
    w->ListView1->setSelected(row);
    responder->onModal(
        [&](QWidget& d) {
            auto& set = static_cast<TSet_Table&>(d);
            EXPECT_EQ(set.caption(), "Set Table");
            EXPECT_FALSE(set.edit(0)->isEnabled());
            EXPECT_TRUE(set.check(0)->isHidden());
            EXPECT_EQ(plat::fromQ(set.label(1)->text()), "snmpNotifyFilterProfileName");
            EXPECT_EQ(plat::fromQ(set.edit(1)->text()), "first");
            EXPECT_EQ(set.edit(1)->toolTip(), "Octet String");
            set.edit(1)->setText("changed");
            set.check(1)->setChecked(true);
            set.SecondButton->Click();
        },
        "Set_Table");
    w->SetTableClick();
    EXPECT_EQ(w->status(3), "Set OK!");
    EXPECT_NE(Snmp("snmpget", {name}).find("\"changed\""), std::string::npos);

    // An empty checked field stops the Set with the browser's wording.
    w->ListView1->setSelected(row);
    responder->answerMessage(plat::mrOk, "Some checked fileds are empty");
    responder->onModal(
        [&](QWidget& d) {
            auto& set = static_cast<TSet_Table&>(d);
            set.edit(1)->setText("");
            set.check(1)->setChecked(true);
            set.SecondButton->Click();
            EXPECT_TRUE(set.isVisible());
            set.closeForm();
        },
        "Set_Table");
    w->SetTableClick();
    EXPECT_NE(Snmp("snmpget", {name}).find("\"changed\""), std::string::npos);

    // Add Entry: an index of another table is an octet string without a type name, which names no
    // instance here: its message, and nothing is sent.
    responder->answerMessage(plat::mrOk, "Other Value in Add_TableEntry");
    responder->onModal(
        [&](QWidget& d) {
            auto& add = static_cast<TSet_Table&>(d);
            EXPECT_EQ(add.caption(), "Add Table Entry");
            EXPECT_EQ(add.edit(0)->toolTip(), "Binary String");
            add.edit(0)->setText("new");
            add.edit(1)->setText("never");
            add.check(1)->setChecked(true);
            add.SecondButton->Click();
            EXPECT_TRUE(add.SecondButton->isEnabled());
            add.closeForm();
        },
        "Set_Table");
    w->AddNewEntryClick();
    EXPECT_EQ(w->status(3), "Setting...");
    EXPECT_EQ(Snmp("snmpget", {"1.3.6.1.6.3.13.1.2.1.1.110.101.119"}).find("never"), std::string::npos);
    Snmp("snmpset", {"1.3.6.1.6.3.13.1.2.1.3.111.114.118", "i", "6"});
}

TEST_F(BrowseResult, WrongTypesAreNamedAndNeverSent)
{
    using appwindows::testing::EntityAgent;
    // The rows a wrong-typed answer spoils are listed with those values unknown, named with the
    // type answered; the walk goes on to the next row.
    ASSERT_TRUE(Open("ENTITY-MIB", "entPhysicalTable", 1));
    EXPECT_EQ(w->status(3), "Query OK; unknown values: entPhysicalDescr (INTEGER answered), entPhysicalContainedIn "
                            "(OCTET STRING answered), entPhysicalAlias (INTEGER answered)");
    ASSERT_EQ(w->ListView1->items().count(), 2);
    const int alias = Column("entPhysicalAlias");
    const int contained = Column("entPhysicalContainedIn");
    ASSERT_GT(alias, 0);
    plat::ListItem* first = w->ListView1->items().item(0);
    EXPECT_EQ(first->subItem(alias - 1), "(unknown: INTEGER answered)");
    EXPECT_EQ(first->subItem(contained - 1), "(unknown: OCTET STRING answered)");
    EXPECT_EQ(w->ListView1->items().item(1)->subItem(alias - 1), "spare");

    // "Set All" of row 1 writes back the values read whole, not the alias.
    entity->clearSets();
    w->ListView1->setSelected(first);
    responder->answerMessage(plat::mrOk, "Set all the values?");
    responder->onModal([](QWidget& d) { static_cast<TSet_Table&>(d).FirstButton->Click(); }, "Set_Table");
    w->SetTableClick();
    EXPECT_EQ(w->status(3), "Set OK!; not written: entPhysicalAlias (INTEGER answered)");
    const std::vector<std::string> sets = entity->sets();
    EXPECT_EQ(sets.size(), 3u);
    for (const std::string& set : sets)
        EXPECT_EQ(set.find("." + EntityAgent::Oid(14, 1) + " "), std::string::npos) << set;
    EXPECT_NE(std::find(sets.begin(), sets.end(), "." + EntityAgent::Oid(11, 1) + " string \"SN-1\""), sets.end());
}

// A NULL answered in a value's place is no value of any type: unknown, named, never "(NULL)".
TEST_F(BrowseResult, ANullAnswerIsUnknown)
{
    orvtest::TempDir data;
    data.write("nulls.snmprec", "1.3.6.1.2.1.1.1.0|4|a router\n"
                                "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.99\n"
                                "1.3.6.1.2.1.1.3.0|67|100\n"
                                "1.3.6.1.2.1.1.4.0|5|\n"
                                "1.3.6.1.2.1.1.5.0|4|edge\n"
                                "1.3.6.1.2.1.1.6.0|4|room\n"
                                "1.3.6.1.2.1.1.7.0|5|\n"
                                "1.3.6.1.2.1.1.8.0|67|0\n");
    const orvtest::SnmpSim sim(data.path(), "127.0.0.4:161");
    ASSERT_TRUE(Open("SNMPv2-MIB", "system", 0, "127.0.0.4", "nulls"));
    w->Time_Out->setText("60"); // the test is not about time-outs
    w->QueryClick();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(w->status(3), "Query OK; unknown values: sysContact (NULL answered), sysServices (NULL answered)");
    ASSERT_TRUE(Row("sysContact") && Row("sysServices") && Row("sysName"));
    EXPECT_EQ(Row("sysContact")->subItem(3), "(unknown: NULL answered)");
    EXPECT_EQ(Row("sysServices")->subItem(3), "(unknown: NULL answered)");
    EXPECT_EQ(Row("sysName")->subItem(3), "edge");
}

TEST(BrowserValues, StatusTextsConversionsAndSuffixes)
{
    using namespace maskell;
    const std::pair<int, const char*> send[] = {{-1, "SNMP send error : Insufficient memory"},
                                                {-2, "SNMP send error : Empty OID table"},
                                                {-3, "SNMP send error : Network error"},
                                                {-4, "SNMP send error : Too many table fields"},
                                                {-7, "SNMP send error : Unexcept SNMP Error"}};
    for (const auto& [code, text] : send)
        EXPECT_EQ(SnmpSendErrorText(code), text) << code;
    const struct {
        int status, flag;
        const char* text;
    } reply[] = {{2, 1, "No such OID"},         {2, 0, "No such name"},           {5, 0, "Gen error"},
                 {6003, 1, "Time out"},         {6006, 0, "Unexcept SNMP error"}, {9, 0, "Unexcept SNMP error"},
                 {0, 0, "Unexcept SNMP error"}, {-2, 0, "No OID in request"}};
    for (const auto& r : reply)
        EXPECT_EQ(SnmpReplyErrorText(r.status, r.flag), std::string("ERROR!   Snmp reply : ") + r.text) << r.status;

    const struct {
        int type;
        const char* text;
        bool ok;
        const char* stored; // or the message
    } convert[] = {{70, "01.02.FF", true, "0102FF"},
                   {69, "00.1A.2B.3C.4D.5E", true, "001A2B3C4D5E"},
                   {69, "00.1A.2B", false, "Invalid [MAC Address] format!"},
                   {2, "any text", true, "any text"},
                   {6, "1.3.6.1", true, "1.3.6.1"},
                   {6, "1.3.x", false, "Invalid [Object Identifier] format!"},
                   {64, "10.1.2.3", true, "10.1.2.3"},
                   {64, "10.1.2", false, "Invalid [IP Address] format!"}};
    for (const auto& c : convert) {
        std::string value = "old", message;
        EXPECT_EQ(ConvertValueBySyntax(value, c.text, c.type, message), c.ok) << c.text;
        EXPECT_EQ(c.ok ? value : message, c.stored) << c.text;
        if (!c.ok)
            EXPECT_EQ(value, "old");
    }

    devlib::OidDescriptor rows[2] = {{"1.3", "x", 2, 3, nullptr, nullptr, nullptr, nullptr, 0}, {}};
    ClearVarbindTable(rows, 2);
    EXPECT_EQ(rows[0].oid, nullptr);
    EXPECT_EQ(rows[0].type, 0);
    EXPECT_EQ(rows[0].selected, 1);
    EXPECT_EQ(rows[1].selected, 1);

    auto var = [](int type, const std::string& value) {
        QueryVar v;
        v.entry.syntax = type;
        v.value = value;
        return v;
    };
    CvOptionList states;
    const CvOption options[] = {{cvsnmp::CvOptionValue(7), "seven"}, {}};
    states = CvOptionList(options, CV_NUM_VALUE_OPTION);
    QueryVar listed = var(2, "seven");
    listed.entry.options = &states;
    EXPECT_EQ(AddIndexSuffix({var(2, "7")}, 1), ".7");
    EXPECT_EQ(AddIndexSuffix({listed}, 1), ".7");
    EXPECT_EQ(AddIndexSuffix({var(4, "ab")}, 1), ".2.97.98");
    EXPECT_EQ(AddIndexSuffix({var(69, "001A2B3C4D5E")}, 1), ".0.26.43.60.77.94");
    EXPECT_EQ(AddIndexSuffix({var(64, "10.0.0.1"), var(67, "5"), var(6, "1.3")}, 3), ".10.0.0.1.5.");
    // Only the index columns make the suffix.
    EXPECT_EQ(AddIndexSuffix({var(66, "3"), var(4, "x")}, 1), ".3");

    const snmpquery::QueryDialect& d = BrowserDialect();
    const struct {
        int mibSyntax;
        const char* composed;
        int access, type;
        const char* syntaxText;
    } types[] = {{2, "DisplayString", 2, 4, "Octet String"}, {2, "OCTET STRING", 3, 4, "Octet String"},
                 {2, "OCTET STRING", 2, 70, "Binary Str"},   {2, "", 2, 70, "Binary Str"},
                 {2, "PhysAddress", 2, 69, "MAC Address"},   {11, "", 2, 65, "Counter"},
                 {12, "", 2, 7, "Unsigned Integer"},         {0, "", 3, 2, "Integer"}};
    for (const auto& t : types) {
        EXPECT_EQ(d.typeOf(t.mibSyntax, t.composed, t.access), t.type) << t.mibSyntax << t.composed;
        EXPECT_EQ(d.syntaxText(t.type), t.syntaxText);
    }
    EXPECT_EQ(d.hintText(70), "Binary String");
    EXPECT_EQ(d.hintText(99), "Unkonwn DataType");
    const std::pair<int, std::uint32_t> access[] = {{0, 0}, {2, 1}, {3, 3}, {4, 2}, {5, 3}};
    for (const auto& [raw, code] : access)
        EXPECT_EQ(d.accessOf(raw), code) << raw;
    bool other = false;
    EXPECT_FALSE(d.indexAccepted(6, false, other));
    EXPECT_TRUE(other);
    EXPECT_TRUE(d.indexAccepted(69, false, other));
    EXPECT_FALSE(d.indexAccepted(4, true, other));
}

// SNMPv2-MIB stored in the installation; every address is this namespace's own, so that an agent
// may listen on any.
void StoreSystemGroupAndOwnEveryAddress(Installation& inst)
{
    const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
    mibctest::StoreFiles(*inst.fresh, {corpus.at("SNMPv2-MIB")}, corpus);
    const orvtest::RunResult route = orvtest::run({"ip", "route", "replace", "local", "0.0.0.0/0", "dev", "lo"});
    ASSERT_EQ(route.exitCode, 0) << route.err;
}

// The tree window of SNMPv2-MIB with its node "system" selected; null when it did not open.
TMDIChild* OpenSystemNode(TMainForm& main)
{
    main.CreateMDIChild("SNMPv2-MIB", 1);
    EXPECT_TRUE(PumpUntil([&] { return main.activeTree() != nullptr; })) << "the tree window of SNMPv2-MIB";
    TMDIChild* tree = main.activeTree();
    if (!tree)
        return nullptr;
    const auto hits = tree->MibTree->findItems("system", Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return nullptr;
    tree->MibTree->setSelected(tree->MibTree->nodeOf(hits.front()));
    tree->MibTreeClick();
    return tree;
}

// A new user's browser names no agent: the address fields are empty, and Info says what is missing
// and sends nothing anywhere (every address is this namespace's own and the agent listens on all of
// them, so it counts any datagram), until the address is typed.
TEST(BrowserNewUser, NoAddressIsMadeUpAndNothingIsSentWithoutOne)
{
    pt::ensureApplication();
    Installation inst;
    ASSERT_NO_FATAL_FAILURE(StoreSystemGroupAndOwnEveryAddress(inst));
    orvtest::SnmpdConfig cfg;
    cfg.listen = "udp:161";
    cfg.extraLines = {"sysServices 72"};
    orvtest::Snmpd agent(cfg);
    auto received = [] { return std::stol(orvtest::snmpGetValue("1.3.6.1.2.1.11.1.0")); };

    pt::ScriptedResponder responder;
    auto main = std::make_unique<TMainForm>(std::vector<std::string>{});
    main->showForm();
    for (QLineEdit* e : {main->Edit1, main->Edit8, main->Edit7, main->Edit6, main->Edit5})
        EXPECT_EQ(plat::fromQ(e->text()), "") << plat::fromQ(e->objectName());
    TMDIChild* tree = OpenSystemNode(*main);
    ASSERT_TRUE(tree);

    // The communities typed, the address not.
    main->Edit3->setText("public");
    main->Edit4->setText("private");
    const long before = received();
    responder.answerMessage(plat::mrOk, "Mib browser parameter(s) should not be empty.");
    tree->Info_Menu->trigger();
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(received() - before, 1) << "only the count's own Get reached the agent";
    EXPECT_FALSE(main->browser_form);
    EXPECT_EQ(responder.pending(), 0);
    EXPECT_EQ(plat::fromQ(main->Edit1->text()), "") << "no address was filled in";

    // Typed, the address is used.
    const char* octets[] = {"127", "0", "0", "1"};
    QLineEdit* edits[] = {main->Edit8, main->Edit7, main->Edit6, main->Edit5};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(octets[i]);
    tree->Info_Menu->trigger();
    QPointer<Tbrowser_form> w = main->browser_form;
    ASSERT_TRUE(w);
    EXPECT_TRUE(PumpUntil([&] { return w->queryState() != Tbrowser_form::Busy; }));
    EXPECT_EQ(w->status(3), "Query OK");
    w->closeForm();
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

// The tool bar's entries become the settings when they are whole and the user leaves them, presses
// Enter in them or asks for a Query, never a keystroke at a time; typed with the keyboard. A second
// agent listens on the addresses BackSpace over the first octet passes through, and the agent
// counts the communities it does not know: nothing reaches either. An emptied community keeps the
// one saved last, however it was emptied.
TEST(BrowserToolBar, EntriesAreTakenWholeAndNothingGoesWhereNobodyTyped)
{
    pt::ensureApplication();
    Installation inst;
    ASSERT_NO_FATAL_FAILURE(StoreSystemGroupAndOwnEveryAddress(inst));
    orvtest::SnmpdConfig named;
    named.listen = "udp:127.0.0.1:161,udp:127.0.0.2:161";
    named.roCommunity = "kestro";
    named.extraLines = {"sysServices 72"};
    orvtest::Snmpd agent(named);
    orvtest::SnmpdConfig strayConfig;
    strayConfig.listen = "udp:1.0.0.1:161,udp:12.0.0.1:161";
    orvtest::Snmpd stray(strayConfig);
    auto count = [](const char* oid, const char* at, const char* community) {
        return std::stol(orvtest::snmpGetValue(oid, at, community));
    };
    // The datagrams the other agent received (each count is one of them) and the communities the
    // agent refused.
    auto strayed = [&] { return count("1.3.6.1.2.1.11.1.0", "1.0.0.1", "public"); };
    auto refused = [&] { return count("1.3.6.1.2.1.11.4.0", "127.0.0.1", "kestro"); };
    const long strayedBefore = strayed();
    const long refusedBefore = refused();

    using namespace appwindows;
    WriteKeyValue(kAgentIpKey, kCurrentValue, "127.0.0.1");
    WriteKeyValue(kReadCommunityKey, kCurrentValue, "kestro");
    WriteKeyValue(kWriteCommunityKey, kCurrentValue, "private");
    auto saved = [](const char* key) { return ReadKeyValue(key, kCurrentValue); };
    pt::ScriptedResponder responder;
    auto main = std::make_unique<TMainForm>(std::vector<std::string>{});
    main->showForm();
    TMDIChild* tree = OpenSystemNode(*main);
    ASSERT_TRUE(tree);
    tree->Info_Menu->trigger();
    QPointer<Tbrowser_form> w = main->browser_form;
    ASSERT_TRUE(w);
    auto settled = [&] { return PumpUntil([&] { return w->queryState() != Tbrowser_form::Busy; }); };
    ASSERT_TRUE(settled());
    ASSERT_EQ(w->status(3), "Query OK");
    // The Query button of the open window; the number of queries it sent.
    auto query = [&] {
        const int before = w->queriesSent();
        w->RpnButton_Query->Click();
        EXPECT_TRUE(settled());
        return w->queriesSent() - before;
    };
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), 60000));

    // The community, emptied three ways, then left (Tab, Enter) or not left at all.
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> empty;
        Qt::Key leave; // Qt::Key_unknown: the Query takes it
    } ways[] = {
        {"BackSpace",
         [&](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_End);
             for (int i = 0; i < 6; ++i) {
                 QTest::keyClick(e, Qt::Key_Backspace);
                 EXPECT_EQ(saved(kReadCommunityKey), "kestro") << "after BackSpace " << i + 1;
             }
         },
         Qt::Key_unknown},
        {"select-all and Delete",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(e, Qt::Key_Delete);
         },
         Qt::Key_Tab},
        {"cut",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
         },
         Qt::Key_Return},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        main->Edit3->setFocus();
        pt::processEvents(10);
        ASSERT_EQ(QApplication::focusWidget(), main->Edit3);
        way.empty(main->Edit3);
        EXPECT_EQ(plat::fromQ(main->Edit3->text()), "");
        EXPECT_EQ(saved(kReadCommunityKey), "kestro");
        if (way.leave != Qt::Key_unknown) {
            QTest::keyClick(main->Edit3, way.leave);
            EXPECT_EQ(plat::fromQ(main->Edit3->text()), "kestro") << "the field shows the community kept";
        }
        EXPECT_EQ(query(), 1);
        EXPECT_EQ(w->status(3), "Query OK");
        EXPECT_EQ(plat::fromQ(main->Edit3->text()), "kestro");
        EXPECT_EQ(saved(kReadCommunityKey), "kestro");
    }

    // BackSpace over the first octet saves nothing on the way; leaving the address with a part
    // empty keeps the one saved last, and a Query says what is missing and sends nothing.
    main->Edit8->setFocus();
    pt::processEvents(10);
    QTest::keyClick(main->Edit8, Qt::Key_End);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(main->Edit8, Qt::Key_Backspace);
        EXPECT_EQ(saved(kAgentIpKey), "127.0.0.1") << "after BackSpace " << i + 1;
    }
    ASSERT_EQ(plat::fromQ(main->Edit8->text()), "");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main->Edit3);
    EXPECT_EQ(saved(kAgentIpKey), "127.0.0.1");
    responder.answerMessage(plat::mrOk, "Mib browser parameter(s) should not be empty.");
    EXPECT_EQ(query(), 0);
    EXPECT_EQ(responder.pending(), 0);
    EXPECT_EQ(saved(kAgentIpKey), "127.0.0.1");

    // Typed again digit by digit ("1" and "12" make addresses too), the octets moving on by
    // themselves; the last one changed and taken when the user presses Enter in it.
    main->Edit8->setFocus();
    pt::processEvents(10);
    for (const char digit : std::string("127")) {
        QTest::keyClick(main->Edit8, digit);
        EXPECT_EQ(saved(kAgentIpKey), "127.0.0.1") << "after " << digit;
    }
    EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == main->Edit7; }));
    main->Edit5->setFocus();
    pt::processEvents(10);
    QTest::keyClick(main->Edit5, Qt::Key_End);
    QTest::keyClick(main->Edit5, Qt::Key_Backspace);
    QTest::keyClick(main->Edit5, '2');
    EXPECT_EQ(saved(kAgentIpKey), "127.0.0.1");
    QTest::keyClick(main->Edit5, Qt::Key_Return);
    EXPECT_EQ(saved(kAgentIpKey), "127.0.0.2");
    EXPECT_EQ(query(), 1);
    EXPECT_EQ(w->status(3), "Query OK");
    EXPECT_EQ(plat::fromQ(w->Agent_IP->text()), "127.0.0.2");

    EXPECT_EQ(strayed() - strayedBefore, 1) << "only the count's own Get reached the other agent";
    EXPECT_EQ(refused() - refusedBefore, 0) << "no community the user did not finish typing was sent";
    EXPECT_EQ(saved(kReadCommunityKey), "kestro");
    EXPECT_EQ(saved(kWriteCommunityKey), "private");
    w->closeForm();
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

} // namespace
