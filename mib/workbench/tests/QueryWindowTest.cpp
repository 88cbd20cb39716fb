// The query window ("Browser Result") of the MIB compiler and its set dialogs, opened from a tree
// window's Info and Table View against Net-SNMP's snmpd in the test's private network namespace:
// the listed objects with their syntax, access and labelled values, a table walk, Stop, the poll
// timer, Save and Print, and the Set, Set Table and Add Entry dialogs read back with snmpget and
// snmpwalk.
#include "KelvrinGui.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ListReport.h>
#include <mib/appwindows/testing/PrintedWords.h>
#include <mib/progress/RpnButton.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/snmptools/query/SetForms.h>
#include <mib/tree/TreeWindow.h>
#include <mib/workbench/ui/MainForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelvrin;
using namespace cvsnmp;
using namespace snmpquery;

namespace {

using appwindows::testing::Installation;
using Settings = appwindows::testing::SnmpSettings;

using kelvrintest::PumpUntil;

const Settings kV1{"0", "public", "", "", "", ""};
const Settings kV2c{"1", "public", "", "", "", ""};
const Settings kMd5Des{"3", "public", "md5des", "1", "md5password", "despassword"};
const Settings kShaDes{"3", "public", "shades", "2", "shapassword", "shaprivpass"};

std::string Snmp(const std::string& tool, std::vector<std::string> args)
{
    std::vector<std::string> all{"-v2c", "-c", "private", "-On", "127.0.0.1"};
    all.insert(all.end(), args.begin(), args.end());
    return orvtest::snmpTool(tool, all).out;
}

class QueryWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        inst = new Installation;
        orvtest::SnmpdConfig cfg = kelvrintest::AgentWithUsers();
        // A location given in the configuration cannot be set by SNMP.
        // The Info view asks the whole system group in one Get: the agent serves sysServices too.
        cfg.extraLines = {"syslocation machine room",
                          "sysdescr Linux edge-router-07.branch.example.net 6.1.0-28-amd64 #1 SMP PREEMPT_DYNAMIC "
                          "Debian 6.1.119-1 (2024-11-22) x86_64",
                          "sysServices 72"};
        agent = new orvtest::Snmpd(cfg);
        appwindows::testing::StoreSnmpSettings(kV2c);
        TMainForm w;
        for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB", "SNMP-FRAMEWORK-MIB", "SNMP-TARGET-MIB",
                              "SNMP-NOTIFICATION-MIB"})
            w.RunRequest(Installation::mib(m), "-c");
    }
    static void TearDownTestSuite()
    {
        delete agent;
        delete inst;
    }

    void Use(const Settings& s)
    {
        appwindows::testing::StoreSnmpSettings(s);
        appwindows::WriteKeyValue(appwindows::kWriteCommunityKey, "0", "private");
        // Long: a busy machine must not make a request time out where time-outs are not tested.
        appwindows::WriteKeyValue(appwindows::kUserDataKey, "TimeOut", "30");
    }

    // A main window with the module's tree open, `node` selected and the query window of `view`
    // (0 Info, 1 Table View) opened on it, once its first query has ended.
    Tbrowser_form* Open(const std::string& module, const std::string& node, int view,
                        const std::string& agentAddress = "127.0.0.1")
    {
        main = std::make_unique<TMainForm>();
        main->CB_IP->setEditText(plat::toQ(agentAddress));
        TMDIChild* tree = kelvrintest::OpenTreeAt(*main, module, node);
        EXPECT_TRUE(tree && tree->MibTree->selected()) << node;
        if (!tree)
            return nullptr;
        main->InfoCommand(view);
        Tbrowser_form* w = main->browser_form;
        EXPECT_TRUE(w);
        if (w)
            EXPECT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
        return w;
    }

    static plat::ListItem* Row(Tbrowser_form& w, const std::string& caption)
    {
        return w.ListView1->findCaption(caption);
    }

    static Installation* inst;
    static orvtest::Snmpd* agent;
    std::unique_ptr<TMainForm> main;
    plat::testing::ScriptedResponder responder;
};
Installation* QueryWindow::inst = nullptr;
orvtest::Snmpd* QueryWindow::agent = nullptr;

TEST_F(QueryWindow, InfoListsTheSystemGroupInEveryVersion)
{
    const struct {
        Settings settings;
        const char* mode;
    } cases[] = {{kV1, "Access Mode : SNMP V1"},
                 {kV2c, "Access Mode : SNMP V2c"},
                 {kMd5Des, "Access Mode : SNMP V3"},
                 {kShaDes, "Access Mode : SNMP V3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.settings.user);
        Use(c.settings);
        Tbrowser_form* w = Open("SNMPv2-MIB", "system", 0);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->caption(), "Browser Result    Node : system");
        EXPECT_EQ(w->status(3), "Query OK!");
        EXPECT_EQ(w->status(1), c.mode);
        EXPECT_EQ(w->status(2), "Port : 161");
        EXPECT_EQ(w->status(0), "Count : " + std::to_string(w->ListView1->items().count()));
        const struct {
            const char* name;
            const char* oid;
            const char* syntax;
            const char* access;
        } rows[] = {{"sysDescr", "1.3.6.1.2.1.1.1.0", "Display String", "Read Only"},
                    {"sysObjectID", "1.3.6.1.2.1.1.2.0", "Object ID", "Read Only"},
                    {"sysUpTime", "1.3.6.1.2.1.1.3.0", "TimeTicks", "Read Only"},
                    {"sysContact", "1.3.6.1.2.1.1.4.0", "Display String", "Read Write"},
                    {"sysLocation", "1.3.6.1.2.1.1.6.0", "Display String", "Read Write"}};
        for (const auto& r : rows) {
            plat::ListItem* item = Row(*w, r.name);
            ASSERT_TRUE(item) << r.name;
            EXPECT_EQ(item->subItem(0), r.oid);
            EXPECT_EQ(item->subItem(1), r.syntax);
            EXPECT_EQ(item->subItem(2), r.access);
        }
        EXPECT_EQ(Row(*w, "sysLocation")->subItem(3), "machine room");
        EXPECT_EQ(Row(*w, "sysObjectID")->subItem(3).rfind("1.3.6.1.4.1.8072.", 0), 0u);
        if (c.settings.version[0] == '1')
            plat::testing::grabToPng(*w, plat::testing::outputDir() + "/kelvrin-query-info.png");
        w->closeForm();
    }
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(QueryWindow, PrintedInfoStartsEachRowAtTheMargin)
{
    Use(kV2c);
    Tbrowser_form* w = Open("SNMPv2-MIB", "system", 0);
    ASSERT_TRUE(w);
    const int rows = w->ListView1->items().count();
    ASSERT_GE(rows, 8);
    const std::string pdf = inst->tmp.path() + "/system.pdf";
    responder.answerPrintToPdf(pdf);
    w->ButtonPrintClick();
    std::istringstream printed(orvtest::run({"pdftotext", "-layout", pdf, "-"}).out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);)
        if (line.find_first_not_of(" \f") != std::string::npos)
            lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    for (const char* column : {"Name", "OID", "Syntax", "Access", "Value"})
        EXPECT_NE(lines[0].find(column), std::string::npos) << lines[0];
    // A row too wide for the page (the long system description) goes on under the column where it
    // broke: a line at the left margin starts a row.
    const std::size_t margin = lines[0].find_first_not_of(' '), valueColumn = lines[0].find("Value");
    std::vector<std::string> printedRows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t at = lines[i].find_first_not_of(' ');
        if (at == margin) {
            printedRows.push_back(lines[i]);
            continue;
        }
        ASSERT_FALSE(printedRows.empty()) << lines[i];
        EXPECT_NEAR(double(at), double(valueColumn), 1.0) << lines[i];
        printedRows.back() += " " + lines[i].substr(at);
    }
    ASSERT_EQ(printedRows.size(), std::size_t(rows)) << ::testing::PrintToString(lines);
    EXPECT_GT(lines.size(), printedRows.size() + 1) << "no row went on over a second line";
    for (int i = 0; i < rows; ++i) {
        plat::ListItem* row = w->ListView1->items().item(i);
        const std::string& line = printedRows[std::size_t(i)];
        EXPECT_EQ(line.find(row->caption()), line.find_first_not_of(' ')) << line;
        EXPECT_NE(line.find(row->subItem(0)), std::string::npos) << line;
        EXPECT_NE(line.find(row->subItem(3)), std::string::npos) << line;
    }
    // On paper the words have the window's size: its 11 pixels are 8.25 points on the screen.
    ASSERT_EQ(w->font().pixelSize(), 11);
    const double reference = appwindows::testing::ReferenceHeight(w->font(), 8.25, inst->tmp.path());
    ASSERT_GT(reference, 0);
    EXPECT_NEAR(appwindows::testing::PrintedHeight(pdf, "sysDescr"), reference, reference * 0.1);
    w->closeForm();
}

// A table of long descriptions: its columns stand beside each other on the page in the window's
// size. Every row's up-time, the last column with a caption, is printed whole on its row, and no
// word runs past the page.
TEST_F(QueryWindow, PrintedTableViewFitsItsColumnsToThePage)
{
    Use(kV2c);
    Tbrowser_form* w = Open("SNMPv2-MIB", "sysORTable", 1);
    ASSERT_TRUE(w);
    int upTime = -1;
    for (int c = 0; c < w->ListView1->columnCount(); ++c)
        if (w->ListView1->columnCaption(c) == "sysORUpTime")
            upTime = c;
    ASSERT_GT(upTime, 0);
    std::map<std::string, int> times; // each up-time shown, with its count of rows
    for (int i = 0; i < w->ListView1->items().count(); ++i)
        ++times[w->ListView1->items().item(i)->subItem(upTime - 1)];
    ASSERT_GE(w->ListView1->items().count(), 5);
    const std::string pdf = inst->tmp.path() + "/sysortable.pdf";
    responder.answerPrintToPdf(pdf);
    w->ButtonPrintClick();
    const std::string text = orvtest::run({"pdftotext", "-layout", pdf, "-"}).out;
    for (const auto& [time, rows] : times) {
        ASSERT_NE(time.find(' '), std::string::npos) << time;
        int printed = 0;
        for (std::size_t at = text.find(time); at != std::string::npos; at = text.find(time, at + 1))
            ++printed;
        EXPECT_EQ(printed, rows) << time << "\n" << text;
    }
    const double page = appwindows::testing::PrintedPageWidth(pdf);
    ASSERT_GT(page, 0);
    for (const auto& word : appwindows::testing::PrintedWords(pdf))
        EXPECT_LE(word.right, page) << word.text;
    const double reference = appwindows::testing::ReferenceHeight(w->font(), 8.25, inst->tmp.path());
    EXPECT_NEAR(appwindows::testing::PrintedHeight(pdf, "sysORUpTime"), reference, reference * 0.1);
    w->closeForm();
}

TEST_F(QueryWindow, TableViewInEveryVersion)
{
    for (const Settings& settings : {kV1, kMd5Des, kShaDes}) {
        SCOPED_TRACE(std::string(settings.version) + settings.user);
        Use(settings);
        Tbrowser_form* w = Open("IF-MIB", "ifTable", 1);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->status(3), "Query OK");
        ASSERT_TRUE(Row(*w, "1"));
        EXPECT_EQ(Row(*w, "1")->subItem(0), "lo");
        w->closeForm();
    }
}

// The row count goes with every status, also while the rows received are held for the next paint.
TEST_F(QueryWindow, TableViewOfTenRowsCountsThem)
{
    const orvtest::SnmpSim sim(orvtest::sourceDir() + "/mib/workbench/tests/data/tenrows", "127.0.0.2:161");
    Use({"1", "tenrows", "", "", "", ""});
    Tbrowser_form* w = Open("IF-MIB", "ifTable", 1, "127.0.0.2");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status(3), "Query OK");
    ASSERT_EQ(w->ListView1->items().count(), 10);
    EXPECT_EQ(w->ListView1->items().item(9)->subItem(0), "eth9");
    EXPECT_EQ(w->status(0), "Count : 10");
    // Query again: each status counts the rows received before it.
    std::vector<std::string> counts;
    w->OnStatus = [&](const std::string&) { counts.push_back(w->status(0)); };
    w->QueryClick();
    ASSERT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
    EXPECT_EQ(w->status(0), "Count : 10");
    // OnStatus sees the count of the status before it: the last one, after the tenth row, is 10.
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(counts.back(), "Count : 10");
    w->OnStatus = nullptr;
    w->closeForm();
}

// A walk whose agent has not answered yet: the list's header is drawn at once, in Info and Table
// View, and the rows once they come.
TEST_F(QueryWindow, TheHeaderIsDrawnBeforeTheFirstAnswer)
{
    Use(kV2c);
    for (const int view : {0, 1}) {
        SCOPED_TRACE(view ? "Table View" : "Info");
        main = std::make_unique<TMainForm>();
        main->CB_IP->setEditText("127.0.0.1");
        ASSERT_TRUE(kelvrintest::OpenTreeAt(*main, "SNMPv2-MIB", "sysORTable"));
        agent->pause();
        struct GoOn {
            ~GoOn() { agent->resume(); }
        } goOn;
        main->InfoCommand(view);
        QPointer<Tbrowser_form> w = main->browser_form;
        ASSERT_TRUE(w);
        const appwindows::testing::ListPaints paints(*w->ListView1);
        // The frozen agent answers nothing: the query waits for it (30 s a try).
        plat::testing::processEventsUntil(
            [&] { return !w || w->queryState() != Tbrowser_form::Busy || paints.headerPaints() > 0; });
        ASSERT_TRUE(w);
        EXPECT_EQ(Tbrowser_form::Busy, w->queryState()) << w->status(3);
        EXPECT_GT(paints.headerPaints(), 0) << "the header was not drawn while the first answer was awaited";
        EXPECT_EQ(0, w->ListView1->items().count());
        agent->resume();
        ASSERT_TRUE(PumpUntil([&] { return w->queryState() != Tbrowser_form::Busy; }));
        EXPECT_EQ(Tbrowser_form::Done, w->queryState()) << w->status(3);
        EXPECT_TRUE(plat::testing::processEventsUntil([&] { return paints.rowsDrawn() > 0; }))
            << "the rows were not drawn";
        w->closeForm();
    }
}

TEST_F(QueryWindow, TableViewWalksIfTableSavesAndPrints)
{
    Use(kV2c);
    Tbrowser_form* w = Open("IF-MIB", "ifTable", 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status(3), "Query OK");
    // One row per interface of the agent.
    std::istringstream walk(Snmp("snmpwalk", {"1.3.6.1.2.1.2.2.1.1"}));
    std::vector<std::string> indexes;
    for (std::string line; std::getline(walk, line);)
        indexes.push_back(line.substr(line.rfind(' ') + 1));
    ASSERT_FALSE(indexes.empty());
    ASSERT_EQ(w->ListView1->items().count(), int(indexes.size()));
    EXPECT_EQ(w->ListView1->columnCaption(0), "ifIndex");
    EXPECT_EQ(w->ListView1->columnImage(0), 1);
    EXPECT_EQ(w->ListView1->columnImage(1), -1);
    EXPECT_EQ(w->RpnButton_Set->Caption(), "Set Table");
    EXPECT_FALSE(w->RpnButton_Add->isHidden());
    int adminColumn = -1;
    for (int c = 0; c < w->ListView1->columnCount(); ++c)
        if (w->ListView1->columnCaption(c) == "ifAdminStatus")
            adminColumn = c;
    ASSERT_GT(adminColumn, 0);
    for (int i = 0; i < w->ListView1->items().count(); ++i) {
        plat::ListItem* row = w->ListView1->items().item(i);
        EXPECT_EQ(row->caption(), indexes[std::size_t(i)]);
        // The instance closes the row.
        EXPECT_EQ(row->subItems().back(), indexes[std::size_t(i)]);
        EXPECT_EQ(int(row->subItems().size()), w->ListView1->columnCount());
    }
    EXPECT_EQ(Row(*w, "1")->subItem(adminColumn - 1), "up(1)");
    EXPECT_EQ(w->status(0), "Count : " + std::to_string(indexes.size()));
    plat::testing::grabToPng(*w, plat::testing::outputDir() + "/kelvrin-query-table.png");

    // Save: the report as tab-separated text.
    const std::string expected = appwindows::testing::ListReport(*w->ListView1);
    EXPECT_EQ(expected.substr(0, 17), "\nifIndex\tifDescr\t");
    const std::string saved = inst->tmp.path() + "/iftable.txt";
    responder.answerFile(saved);
    w->ButtonSaveClick();
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);

    // Print: the same text on the printer, and temp.txt left beside the database.
    const std::string pdf = inst->tmp.path() + "/iftable.pdf";
    responder.answerPrintToPdf(pdf);
    w->ButtonPrintClick();
    const auto text = orvtest::run({"pdftotext", "-layout", pdf, "-"}).out;
    EXPECT_NE(text.find("ifDescr"), std::string::npos) << text;
    EXPECT_NE(text.find("up(1)"), std::string::npos) << text;
    std::ifstream temp(inst->databasePath().substr(0, inst->databasePath().rfind('/')) + "/temp.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(temp), {}), expected);

    // Stop: the reply on its way ends the query, the rows so far stay.
    w->QueryClick();
    EXPECT_EQ(w->queryState(), Tbrowser_form::Busy);
    w->StopClick();
    EXPECT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
    EXPECT_EQ(w->queryState(), Tbrowser_form::Interrupted);
    EXPECT_EQ(w->status(3), "Query interrupped!");
    EXPECT_EQ(w->ListView1->items().count(), 1);

    // The poll timer repeats the query.
    const int before = w->queriesSent();
    w->Edit1->setText("1");
    w->CheckBox1->click();
    EXPECT_TRUE(PumpUntil([&] { return w->queriesSent() >= before + 2; }));
    w->CheckBox1->click();
    EXPECT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
    EXPECT_EQ(w->ListView1->items().count(), int(indexes.size()));

    // A silent agent: the ticks while its query is out send nothing. The query waits a minute for
    // its answer, far longer than the ticks counted take, however busy the machine; it is answered
    // once the agent speaks again.
    w->Time_Out->setText("60");
    agent->pause();
    const int sent = w->queriesSent();
    // The ticks after the one that sent the query, while it was out (the window's own handler of a
    // tick runs first).
    int ticksWhileOut = 0;
    int sentAtTick = sent;
    const QMetaObject::Connection tick = QObject::connect(w->Timer1, &QTimer::timeout, w, [&] {
        if (w->queriesSent() > sent && w->queriesSent() == sentAtTick && w->queryState() == Tbrowser_form::Busy)
            ++ticksWhileOut;
        sentAtTick = w->queriesSent();
    });
    w->CheckBox1->click();
    EXPECT_TRUE(PumpUntil([&] { return ticksWhileOut >= 2 || w->queriesSent() > sent + 1; }))
        << ticksWhileOut << " ticks while the query was out";
    EXPECT_EQ(w->queriesSent(), sent + 1);
    w->CheckBox1->click();
    QObject::disconnect(tick);
    agent->resume();
    EXPECT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
    // Polled again with a time-out of three seconds: the time-out's text.
    w->Time_Out->setText("3");
    agent->pause();
    const int timedOut = w->queriesSent();
    w->CheckBox1->click();
    EXPECT_TRUE(PumpUntil([&] { return w->queriesSent() > timedOut && w->queryState() != Tbrowser_form::Busy; }));
    w->CheckBox1->click();
    agent->resume();
    EXPECT_EQ(w->status(3), "(SNMPClass) SNMP request timed out!");
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(QueryWindow, SetValueReachesTheAgent)
{
    const struct {
        Settings settings;
        const char* readOnlyError;
    } cases[] = {{kV1, "(SNMP) Variable does not exist!"},
                 {kV2c, "(SNMP) Cannot create/set variable, Not Writable!"},
                 {kMd5Des, "(SNMP) Cannot create/set variable, Not Writable!"},
                 {kShaDes, "(SNMP) Cannot create/set variable, Not Writable!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings.version) + " " + c.settings.user);
        Use(c.settings);
        Tbrowser_form* w = Open("SNMPv2-MIB", "system", 0);
        ASSERT_TRUE(w);
        const std::string contact = std::string("ops-") + c.settings.version + c.settings.user;
        w->ListView1->setSelected(Row(*w, "sysContact"));
        bool communityShown = false;
        responder.onModal(
            [&](QWidget& d) {
                auto& set = static_cast<TSet_Form&>(d);
                EXPECT_EQ(set.caption(), "Set Value");
                EXPECT_EQ(plat::fromQ(set.Edit2->text()), "1.3.6.1.2.1.1.4.0");
                EXPECT_EQ(plat::fromQ(set.Edit3->text()), "Display String");
                communityShown = !set.GroupBox6->isHidden();
                EXPECT_FALSE(set.GroupBox6->isEnabled());
                set.ComboBox1->setEditText(plat::toQ(contact));
                set.RpnButton1->Click();
                // Waiting for the reply, the dialog does not close.
                EXPECT_FALSE(set.closeForm());
            },
            "Set_Form");
        w->SetAction();
        EXPECT_EQ(w->status(3), "Set OK");
        EXPECT_EQ(communityShown, c.settings.version[0] != '3');
        EXPECT_NE(Snmp("snmpget", {"1.3.6.1.2.1.1.4.0"}).find("\"" + contact + "\""), std::string::npos);
        if (c.settings.version[0] == '1') {
            responder.onModal(
                [&](QWidget& d) {
                    plat::testing::grabToPng(d, plat::testing::outputDir() + "/kelvrin-query-set.png");
                    static_cast<TSet_Form&>(d).RpnButton2->Click();
                },
                "Set_Form");
            w->SetAction();
        }

        // The agent refuses a location given in its configuration.
        w->ListView1->setSelected(Row(*w, "sysLocation"));
        responder.onModal(
            [](QWidget& d) {
                auto& set = static_cast<TSet_Form&>(d);
                set.ComboBox1->setEditText("elsewhere");
                set.RpnButton1->Click();
            },
            "Set_Form");
        w->SetAction();
        EXPECT_EQ(w->status(3), c.readOnlyError);

        // The window itself refuses an object its MIB makes read-only.
        w->ListView1->setSelected(Row(*w, "sysDescr"));
        w->SetAction();
        EXPECT_EQ(w->status(3), "Can't set a read-only object");
        w->closeForm();
    }
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(QueryWindow, SetValueChecksWhatWasTyped)
{
    Use(kV2c);
    Tbrowser_form* w = Open("SNMPv2-MIB", "snmpEnableAuthenTraps", 0);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ListView1->items().count(), 1);
    const std::string before = Snmp("snmpget", {"1.3.6.1.2.1.11.30.0"});
    w->ListView1->setSelected(w->ListView1->items().item(0));
    // A bare number is no item of the list: refused, the text back to the first item.
    responder.answerMessage(plat::mrOk, "Invalid value");
    // An empty write community sends nothing and shows the stored one again.
    responder.answerMessage(plat::mrOk, "Write community should not be empty.");
    responder.onModal(
        [](QWidget& d) {
            auto& set = static_cast<TSet_Form&>(d);
            ASSERT_EQ(set.ComboBox1->count(), 2);
            EXPECT_EQ(plat::fromQ(set.ComboBox1->itemText(0)), "enabled(1)");
            set.ComboBox1->setEditText("1");
            set.RpnButton1->Click();
            EXPECT_EQ(plat::fromQ(set.ComboBox1->currentText()), "enabled(1)");
            set.ED_Write_Comm_Str->setText("");
            set.RpnButton1->Click();
            EXPECT_EQ(plat::fromQ(set.ED_Write_Comm_Str->text()), "private");
            EXPECT_TRUE(set.RpnButton1->isEnabled());
            set.RpnButton2->Click();
        },
        "Set_Form");
    w->SetAction();
    EXPECT_EQ(w->status(3), "Setting...");
    EXPECT_EQ(Snmp("snmpget", {"1.3.6.1.2.1.11.30.0"}), before);
    w->closeForm();

    // An object identifier that is not one: its message, nothing sent.
    w = Open("SNMPv2-MIB", "system", 0);
    ASSERT_TRUE(w);
    w->ListView1->setSelected(Row(*w, "sysObjectID"));
    responder.answerMessage(plat::mrOk, "Invalid [Object Identifier] format!");
    responder.onModal(
        [](QWidget& d) {
            auto& set = static_cast<TSet_Form&>(d);
            set.ComboBox1->setEditText("1.3.x");
            set.RpnButton1->Click();
            EXPECT_TRUE(set.RpnButton1->isEnabled());
            set.RpnButton2->Click();
        },
        "Set_Form");
    w->Set1Click();
    EXPECT_EQ(w->status(3), "Setting...");

    // A silent agent: the reply is the time-out's text (after a time-out of a second).
    w->Time_Out->setText("1");
    agent->pause();
    w->ListView1->setSelected(Row(*w, "sysContact"));
    responder.onModal(
        [](QWidget& d) {
            auto& set = static_cast<TSet_Form&>(d);
            set.ComboBox1->setEditText("nobody");
            set.RpnButton1->Click();
        },
        "Set_Form");
    w->SetAction();
    agent->resume();
    EXPECT_EQ(w->status(3), "(SNMPClass) SNMP request timed out!");
    w->closeForm();
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

TEST_F(QueryWindow, AddEntryAndSetTableRow)
{
    const struct {
        Settings settings;
        const char* index;
    } cases[] = {{kV2c, "orvtwo"}, {kV1, "orvone"}, {kMd5Des, "orvmd5"}, {kShaDes, "orvsha"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const bool first = &c == &cases[0];
        Use(c.settings);
        Tbrowser_form* w = Open("SNMP-NOTIFICATION-MIB", "snmpNotifyFilterProfileTable", 1);
        ASSERT_TRUE(w);
        ASSERT_GE(w->table().entries.size(), 3u);
        // The index comes from another table and is IMPLIED.
        EXPECT_EQ(w->table().entries[0].name, "snmpTargetParamsName");
        EXPECT_EQ(w->table().entries[0].oid, " ");
        EXPECT_EQ(w->table().entries[0].access, 65u);

        // An empty index stops the Add; then a row is created.
        if (first)
            responder.answerMessage(plat::mrOk, "Some checked fields are empty");
        responder.onModal(
            [&](QWidget& d) {
                auto& add = static_cast<TSet_Table&>(d);
                EXPECT_EQ(add.caption(), "Add Table Entry");
                EXPECT_TRUE(add.check(0)->isChecked());
                EXPECT_FALSE(add.check(0)->isEnabled());
                if (first)
                    add.SecondButton->Click();
                add.edit(0)->setText(c.index);
                for (int i = 1; add.label(i); ++i) {
                    const std::string name = plat::fromQ(add.label(i)->text());
                    if (name == "snmpNotifyFilterProfileName")
                        add.edit(i)->setText("orvprofile");
                    else if (name == "snmpNotifyFilterProfileRowStatus" && add.combo(i))
                        add.combo(i)->setCurrentIndex(add.combo(i)->findText("createAndGo(4)"));
                    else if (name == "snmpNotifyFilterProfileRowStatus")
                        add.edit(i)->setText("4"); // createAndGo
                    else
                        continue;
                    add.check(i)->setChecked(true);
                }
                if (first)
                    plat::testing::grabToPng(d, plat::testing::outputDir() + "/kelvrin-query-addrow.png");
                add.SecondButton->Click();
            },
            "Set_Table");
        w->AddNewEntryClick();
        EXPECT_EQ(w->status(3), "Set OK");
        // The IMPLIED index: its characters without a length.
        std::string instance;
        for (const char* ch = c.index; *ch; ++ch)
            instance += (instance.empty() ? "" : ".") + std::to_string(int(*ch));
        const std::string row = "1.3.6.1.6.3.13.1.2.1.1." + instance;
        EXPECT_NE(Snmp("snmpget", {row}).find("\"orvprofile\""), std::string::npos);

        // The row listed, "Set Table" changes a column.
        w->QueryClick();
        ASSERT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }));
        plat::ListItem* listed = Row(*w, c.index);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->subItems().back(), instance);
        w->ListView1->setSelected(listed);
        if (first)
            responder.answerMessage(plat::mrCancel, "Set all the values?");
        responder.onModal(
            [&](QWidget& d) {
                auto& set = static_cast<TSet_Table&>(d);
                EXPECT_EQ(set.caption(), "Set Table");
                EXPECT_FALSE(set.edit(0)->isEnabled());
                EXPECT_TRUE(set.check(0)->isHidden());
                EXPECT_EQ(plat::fromQ(set.edit(1)->text()), "orvprofile");
                if (first) {
                    // Set All, cancelled: the boxes it checked are unchecked again.
                    set.FirstButton->Click();
                    EXPECT_FALSE(set.check(1)->isChecked());
                }
                set.edit(1)->setText("changed");
                set.check(1)->setChecked(true);
                if (first)
                    plat::testing::grabToPng(d, plat::testing::outputDir() + "/kelvrin-query-settable.png");
                set.SecondButton->Click();
            },
            "Set_Table");
        w->SetTableClick();
        EXPECT_EQ(w->status(3), "Set OK");
        EXPECT_NE(Snmp("snmpget", {row}).find("\"changed\""), std::string::npos);
        w->closeForm();
    }
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

// The address box takes the address as typed: after a longer address was used, its start typed
// and Tab pressed stays as typed, and the request goes to it. Nothing comes to the longer
// address (a socket of the test's own there counts what comes).
TEST_F(QueryWindow, TheAddressBoxSendsWhereTheUserTyped)
{
    const int longer = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(161);
    inet_pton(AF_INET, "127.0.0.17", &at.sin_addr);
    ASSERT_EQ(0, bind(longer, reinterpret_cast<sockaddr*>(&at), sizeof at));
    Use(kV2c);
    // A long time-out: the test is not about time-outs.
    appwindows::WriteKeyValue(appwindows::kUserDataKey, "TimeOut", "60");
    // 127.0.0.17 the one address used before: the box lists it.
    for (int i = 1; i <= 11; ++i)
        appwindows::WriteKeyValue(appwindows::kAgentIpKey, std::to_string(i), "");
    main = std::make_unique<TMainForm>();
    main->showForm();
    main->CB_IP->setEditText("127.0.0.17");
    main->AgentAddressEnter();
    ASSERT_EQ(1, main->CB_IP->count());
    // Typed as a user types, into the box that has the focus.
    main->activateWindow();
    plat::testing::processEventsUntil([&] { return main->isActiveWindow(); });
    main->CB_IP->setFocus();
    ASSERT_TRUE(main->CB_IP->lineEdit()->hasFocus());
    main->CB_IP->clearEditText();
    QTest::keyClicks(main->CB_IP->lineEdit(), "127.0.0.1");
    QTest::keyClick(main->CB_IP->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ("127.0.0.1", plat::fromQ(main->CB_IP->currentText()));
    ASSERT_TRUE(kelvrintest::OpenTreeAt(*main, "SNMPv2-MIB", "system"));
    main->InfoCommand(0);
    Tbrowser_form* w = main->browser_form;
    ASSERT_TRUE(w);
    ASSERT_TRUE(PumpUntil([w] { return w->queryState() != Tbrowser_form::Busy; }, 300000));
    EXPECT_EQ("Query OK!", w->status(3));
    EXPECT_EQ("127.0.0.1", plat::fromQ(w->Agent_IP->text()));
    ASSERT_TRUE(Row(*w, "sysLocation"));
    EXPECT_EQ("machine room", Row(*w, "sysLocation")->subItem(3));
    char datagram[2048];
    EXPECT_EQ(-1, recv(longer, datagram, sizeof datagram, 0)) << "a request went to 127.0.0.17";
    close(longer);
    w->closeForm();
}

} // namespace
