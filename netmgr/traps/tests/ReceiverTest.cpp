// The trap receiver against Net-SNMP's snmptrap and snmpinform, run in a host of the private test
// network (10.77.0.2; this process is 10.77.0.1 and holds UDP port 162), on a small window that
// stands in for the main window's trap page and menus.
#include "TrapHostTest.h"

#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/traps/TrapForms.h>
#include <netmgr/traps/TrapHost.h>
#include <netmgr/traps/TrapMailService.h>
#include <netmgr/traps/TrapModules.h>
#include <netmgr/traps/TrapReceiver.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/ProgramLog.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace std::chrono_literals;
using netmgr::CTrapd;

namespace {

const char* const kPortModule = "TRAP_MODULE PortTraps {\r\n"
                                "OBJECT_ID { 1.3.6.1.4.1.32473 }\r\n"
                                "\tINSTANCE 5 {\r\n"
                                "\t\tOBJECT { ifIndex , INTEGER, <PortNo>\r\n"
                                "\t\t\tSYNTAX {\r\n"
                                "\t\t\t\tfirst, 1,\r\n"
                                "\t\t\t}\r\n"
                                "\t\t}\r\n"
                                "\t\tDESCRIPTION {\r\n"
                                "\t\t\t A port changed .\r\n"
                                "\t\t}\r\n"
                                "\t}\r\n"
                                "}\r\n"
                                "ENDOF_MODULE\r\n";

const char* const kPortTrapText = "[ PortTraps ] Enterprise Specific [5] Uptime:0:01:02: PortNo(INTEGER:3)";

// The limit only catches a hang: a busy machine may be slow to bring a trap in.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 120s)
{
    return plat::testing::processEventsUntil(done, limit);
}

std::string ReadText(const std::string& path)
{
    std::string s;
    plat::readFile(path, s);
    return s;
}

// What the receiver needs of the main window: a window with the bottom pages ("Messages", then
// "Traps" with the trap list laid out as the receiver lays it out), and every menu item it asks
// for (checkable); the receiver is made on it and goes before it.
class TrapWindow : public QWidget, public netmgr::TrapReceiverHost {
public:
    TrapWindow()
    {
        PageControl1 = new QTabWidget(this);
        msgList = new QListWidget;
        PageControl1->addTab(msgList, "Messages");
        TrapListView = new plat::ListView;
        netmgr::LayOutTrapList(*TrapListView);
        PageControl1->addTab(TrapListView, "Traps");
        (new QVBoxLayout(this))->addWidget(PageControl1);
        resize(1000, 650);
        show();
    }
    ~TrapWindow() override { Receiver.reset(); }

    QWidget* Window() override { return this; }
    plat::ListView* TrapList() const override { return TrapListView; }
    QTabWidget* BottomPages() const override { return PageControl1; }
    QAction* Item(const std::string& name) const override
    {
        std::unique_ptr<QAction>& item = items_[name];
        if (!item) {
            item = std::make_unique<QAction>(QString::fromStdString(name));
            item->setCheckable(true);
        }
        return item.get();
    }
    void AddMessage(const std::string& text) override { msgList->insertItem(0, QString::fromStdString(text)); }
    void TrapMailSMTPSetting1Click() override {}
    void TrapMailSetting1Click() override {}

    QTabWidget* PageControl1 = nullptr;
    QListWidget* msgList = nullptr;
    plat::ListView* TrapListView = nullptr;
    std::unique_ptr<CTrapd> Receiver;

private:
    mutable std::map<std::string, std::unique_ptr<QAction>> items_;
};

class TrapReceiverTest : public TrapHostTest {
protected:
    // The receiver on a new trap window; every new-trap notice is counted.
    std::unique_ptr<TrapWindow> Start()
    {
        auto form = std::make_unique<TrapWindow>();
        form->Receiver = std::make_unique<CTrapd>(*form);
        receiver_ = form->Receiver.get();
        receiver_->OnNewTrap = [this](const netmgr::CTrapData& record) { notices_.push_back(record.ModuleName); };
        return form;
    }

    // Runs a Net-SNMP tool in the test host while this thread keeps the window going.
    orvtest::RunResult Tool(const std::string& tool, std::vector<std::string> args)
    {
        std::vector<std::string> argv = {tool, "-M", "/dev/null", "-m", "", "-Le"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto result =
            std::async(std::launch::async, [argv = network_->wrap(host_, argv)] { return orvtest::run(argv, 180s); });
        PumpUntil([&] { return result.wait_for(0ms) == std::future_status::ready; }, 200s);
        return result.get();
    }
    // An SNMPv1 trap to this host, and waits until the window has listed `rows` rows.
    void V1Trap(const std::string& agent, const std::string& generic, const std::string& specific,
                const std::string& uptime, std::vector<std::string> vars = {},
                const std::string& enterprise = "1.3.6.1.4.1.32473")
    {
        std::vector<std::string> args = {"-v1", "-c", "x", "10.77.0.1", enterprise, agent, generic, specific, uptime};
        args.insert(args.end(), vars.begin(), vars.end());
        ASSERT_EQ(0, Tool("snmptrap", args).exitCode);
    }
    // The datagram Net-SNMP's snmptrap sends for `args`, recorded before the window holds 162.
    std::string Recorded(std::vector<std::string> args)
    {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(162);
        EXPECT_EQ(0, ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
        args.insert(args.begin(), {"-r", "0", "-t", "1"});
        Tool("snmptrap", args);
        char buffer[2048];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
        ::close(s);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    int Rows() const { return receiver_->ListView->items().count(); }
    std::string RowText(int i) const { return receiver_->ListView->items().item(i)->subItem(1); }
    std::string RowFrom(int i) const { return receiver_->ListView->items().item(i)->subItem(0); }
    std::string TrapIni() const { return ReadText(inst_.root.file("conf/traps/trap.ini")); }

    CTrapd* receiver_ = nullptr;
    std::vector<std::string> notices_;
};

} // namespace

TEST_F(TrapReceiverTest, EnterpriseTrapIsNamedListedLoggedAndRenamedInTheEditor)
{
    inst_.root.write("conf/traps/port.trf", kPortModule);
    auto form = Start();
    ASSERT_NE(nullptr, receiver_);
    ASSERT_TRUE(receiver_->HasSession());
    ASSERT_EQ(1u, receiver_->TrapModules.size());

    // Log On from the pop-up menu checks both menus.
    EXPECT_TRUE(form->Item("LogOff2")->isChecked());
    form->Item("LogOn1")->trigger();
    EXPECT_TRUE(receiver_->LogOn());
    for (const char* on : {"LogOn1", "LogOn2"})
        EXPECT_TRUE(form->Item(on)->isChecked()) << on;
    for (const char* off : {"LogOff1", "LogOff2"})
        EXPECT_FALSE(form->Item(off)->isChecked()) << off;

    V1Trap("10.0.0.5", "6", "5", "6200", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3"});
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 1; }));
    ASSERT_EQ(1, Rows());
    EXPECT_EQ("10.0.0.5", RowFrom(0));
    EXPECT_EQ(kPortTrapText, RowText(0));
    EXPECT_EQ("PortTraps", notices_[0]);
    EXPECT_EQ(6, receiver_->ListView->items().item(0)->imageIndex());

    // Details of the selected row.
    receiver_->ListView->setSelected(receiver_->ListView->items().item(0));
    receiver_->ListView->OnDblClick(receiver_->ListView);
    ASSERT_EQ(1u, receiver_->DetailWindows.size());
    auto* details = static_cast<netmgr::TTrapMessage*>(receiver_->DetailWindows[0].data());
    EXPECT_EQ("10.0.0.5", details->EditAddress->text().toStdString());
    EXPECT_EQ("PortTraps", details->EditModuleName->text().toStdString());
    EXPECT_EQ(".iso.3.6.1.4.1.32473", details->EditOid->text().toStdString());
    EXPECT_EQ("5", details->EditNumber->text().toStdString());
    ASSERT_EQ(1, details->listTrapMsg->items().count());
    EXPECT_EQ("ifIndex", details->listTrapMsg->items().item(0)->caption());
    EXPECT_EQ("INTEGER:3", details->listTrapMsg->items().item(0)->subItem(0));
    EXPECT_EQ("Description:\n A port changed .", details->trapMsgMemo->toPlainText().toStdString());

    // The log record, line by line (the agent address is not the datagram's source: it is named).
    const std::string log = ReadText(inst_.root.file("var/log/traps.log"));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log, m,
                                 std::regex("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) \\(via 10\\.0\\.0\\.5\\) "
                                            "\\.iso\\.3\\.6\\.1\\.4\\.1\\.32473\r\n"
                                            "\tEnterprise Specific Trap \\(5\\) Uptime: 0:01:02\r\n"
                                            "\t\\.iso\\.3\\.6\\.1\\.2\\.1\\.2\\.2\\.1\\.1\\.3 = INTEGER: 3\r\n"
                                            "\r\n")))
        << log;
    EXPECT_EQ(receiver_->ListView->items().item(0)->caption(), m[1].str());

    // Off and on again: later records go to the same file.
    form->Item("LogOff2")->trigger();
    form->Item("LogOn2")->trigger();
    // Time ticks over a day, and more variables than the instance has cells: every variable shows.
    V1Trap("10.0.0.5", "6", "5", "8640500", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3", "1.3.6.1.2.1.1.3.0", "t", "8640500"});
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 2; }));
    EXPECT_EQ("[ PortTraps ] Enterprise Specific [5] Uptime:1 day, 0:00:05: PortNo(INTEGER:3) "
              ".iso.3.6.1.2.1.1.3.0(Timeticks:(8640500)1day,0:00:05.00)",
              RowText(0));

    // The editor: an alias changed (not saved) names the next trap; Cancel keeps an alias.
    plat::testing::ScriptedResponder r;
    r.onModal(
         [&](QWidget& w) {
             auto& editor = static_cast<netmgr::TtrapEditForm&>(w);
             EXPECT_EQ(1, editor.listViewModule->items().count());
             EXPECT_EQ(".iso.3.6.1.4.1.32473", editor.listViewModule->items().item(0)->subItem(0));
             EXPECT_EQ(1, editor.listViewObject->items().count());
             EXPECT_EQ(" A port changed .", editor.REdescript->toPlainText().toStdString());
             editor.listViewObject->setSelected(editor.listViewObject->items().item(0));
             EXPECT_TRUE(editor.ToolButton3->isEnabled());
             ASSERT_EQ(1, editor.listViewData->items().count());
             EXPECT_EQ("first", editor.listViewData->items().item(0)->caption());
             plat::testing::grabToPng(editor, plat::testing::outputDir() + "/trap_editor.png");
             editor.ToolButton3Click(); // OK with a new alias
             EXPECT_EQ("Port Number", editor.listViewObject->items().item(0)->subItem(1));
             editor.ToolButton3Click(); // Cancel after typing
             EXPECT_EQ("Port Number", editor.listViewObject->items().item(0)->subItem(1));
             editor.closeForm();
         },
         "trapEditForm")
        .onModal(
            [](QWidget& w) {
                auto& dialog = static_cast<netmgr::TOKBottomDlg&>(w);
                EXPECT_EQ("ifIndex", dialog.object->text().toStdString());
                EXPECT_EQ("PortNo", dialog.alias->text().toStdString());
                plat::testing::typeText(dialog.alias, "Port, Number"); // "," is no alias character
                EXPECT_EQ("Port Number", dialog.alias->text().toStdString());
                plat::testing::clickButton(dialog, "OK");
            },
            "OKBottomDlg")
        .onModal(
            [](QWidget& w) {
                auto& dialog = static_cast<netmgr::TOKBottomDlg&>(w);
                plat::testing::typeText(dialog.alias, "Other");
                plat::testing::clickButton(dialog, "Cancel");
            },
            "OKBottomDlg");
    form->Item("TrapEditor2")->trigger();
    EXPECT_EQ(0, r.pending());
    EXPECT_EQ(1, r.beeps());
    V1Trap("10.0.0.5", "6", "5", "6200", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3"});
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 3; }));
    EXPECT_EQ("[ PortTraps ] Enterprise Specific [5] Uptime:0:01:02: Port Number(INTEGER:3)", RowText(0));
    const std::string fullLog = ReadText(inst_.root.file("var/log/traps.log"));
    std::size_t records = 0;
    for (std::size_t at = 0; (at = fullLog.find("Enterprise Specific Trap (5)", at)) != std::string::npos; ++at)
        ++records;
    EXPECT_EQ(3u, records);
    EXPECT_EQ(0u, fullLog.find(log));
    EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
}

TEST_F(TrapReceiverTest, GenericV2cTrapsAndInforms)
{
    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    form->Item("LogOn2")->trigger();
    V1Trap("10.77.0.2", "0", "0", "100");
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 1; }));
    EXPECT_EQ("Cold Start Trap (0) Uptime: 0:00:01", RowText(0));
    receiver_->ListView->setSelected(receiver_->ListView->items().item(0));
    receiver_->ListView->OnDblClick(receiver_->ListView);
    ASSERT_EQ(1u, receiver_->DetailWindows.size());
    auto* details = static_cast<netmgr::TTrapMessage*>(receiver_->DetailWindows[0].data());
    EXPECT_EQ("General SNMP Module", details->EditModuleName->text().toStdString());
    EXPECT_EQ(".iso.3.6.1.4.1.32473", details->EditOid->text().toStdString());
    EXPECT_EQ("0", details->EditNumber->text().toStdString());
    EXPECT_EQ(0, details->listTrapMsg->items().count());
    EXPECT_EQ("Description:\nCold Start Trap (0) Uptime: 0:00:01", details->trapMsgMemo->toPlainText().toStdString());
    // Nothing selected: a double click opens nothing.
    receiver_->ListView->clearSelection();
    receiver_->ListView->OnDblClick(receiver_->ListView);
    EXPECT_EQ(1u, receiver_->DetailWindows.size());
    ASSERT_EQ(0, Tool("snmptrap", {"-v2c", "-c", "x", "10.77.0.1", "200", "1.3.6.1.6.3.1.1.5.3",
                                   "1.3.6.1.2.1.2.2.1.1.3", "s", "a b"})
                     .exitCode);
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 2; }));
    EXPECT_EQ("10.77.0.2", RowFrom(0));
    EXPECT_EQ("Snmp v2x(v3) Traps[10.77.0.2]: .iso.3.6.1.2.1.1.3.0 = Timeticks: (200) 0:00:02.00, "
              ".iso.3.6.1.6.3.1.1.4.1.0 = OID: .iso.3.6.1.6.3.1.1.5.3, .iso.3.6.1.2.1.2.2.1.1.3 = STRING: \"a b\"",
              RowText(0));
    // Each inform is answered (the tool ends well) and listed, a retry included. The answer may
    // take its time on a busy machine: the tool waits a minute for it.
    for (int i = 0; i < 2; ++i) {
        const orvtest::RunResult inform =
            Tool("snmpinform", {"-v2c", "-c", "x", "-r", "0", "-t", "60", "10.77.0.1", "300", "1.3.6.1.6.3.1.1.5.1"});
        EXPECT_EQ(0, inform.exitCode) << inform.err;
    }
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 4; }));
    EXPECT_EQ(4, Rows());
    EXPECT_EQ((std::vector<std::string>{"General SNMP Module", "SNMP v2 Module", "SNMP v2 Module", "SNMP v2 Module"}),
              notices_);
    // Generic and v2c traps are not logged.
    EXPECT_EQ("", ReadText(inst_.root.file("var/log/traps.log")));
}

TEST_F(TrapReceiverTest, FiltersSortingColoursAndTrapIni)
{
    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    // The filter dialog as a user fills it.
    plat::testing::ScriptedResponder r;
    r.onModal(
        [](QWidget& w) {
            auto& dialog = static_cast<netmgr::TForm_Filter2&>(w);
            const char* parts[] = {"10", "0", "0", "1"};
            for (int i = 0; i < 4; ++i)
                plat::testing::typeText(dialog.IpParts[static_cast<std::size_t>(i)], parts[i]);
            plat::testing::clickButton(dialog, "Add");
            dialog.Pages->setCurrentWidget(dialog.TS_OIDs);
            plat::testing::typeText(dialog.Edit1, "1.3.6.1.4.1.9");
            plat::testing::clickButton(dialog, "Add");
            plat::testing::clickButton(dialog, "OK");
        },
        "Form_Filter2");
    form->Item("TrapViewFilters2")->trigger();
    EXPECT_EQ(std::string("0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n1\n1\n10.0.0.1\n1.3.6.1.4.1.9\n"), TrapIni());
    EXPECT_EQ(1, form->PageControl1->currentIndex());

    V1Trap("10.0.0.9", "6", "1", "100", {}, "1.3.6.1.4.1.99"); // OID prefix 1.3.6.1.4.1.9: dropped
    V1Trap("10.0.0.1", "2", "0", "100");                       // IP filter: dropped
    V1Trap("10.0.0.10", "3", "0", "100");
    V1Trap("10.0.0.9", "0", "0", "100");
    ASSERT_EQ(0, Tool("snmptrap", {"-v2c", "-c", "x", "10.77.0.1", "200", "1.3.6.1.6.3.1.1.5.3"}).exitCode);
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 3; }));
    plat::testing::processEvents(100);
    ASSERT_EQ(3, Rows());
    EXPECT_EQ("10.77.0.2", RowFrom(0));
    // Descending by text: 10.0.0.9 before 10.0.0.10.
    form->Item("ReceiveFrom1")->trigger();
    EXPECT_EQ("10.77.0.2", RowFrom(0));
    EXPECT_EQ("10.0.0.9", RowFrom(1));
    EXPECT_EQ("10.0.0.10", RowFrom(2));
    receiver_->ListView->OnColumnClick(receiver_->ListView, 2);
    EXPECT_EQ("Snmp", RowText(0).substr(0, 4));
    EXPECT_EQ("Link", RowText(1).substr(0, 4));
    EXPECT_EQ("Cold", RowText(2).substr(0, 4));

    // Colours: the font colour of Cold Start taken; its background refused when equal.
    r.onModal(
        [&](QWidget& w) {
            auto& dialog = static_cast<netmgr::TTrapProperties_Form&>(w);
            r.answerColor(plat::clRed)
                .answerColor(plat::clRed)
                .answerColor(plat::clYellow)
                .answerColor(plat::clNavy)
                .answerColor(std::nullopt);
            r.answerMessage(plat::mrOk, "Font Color and BackGround Color can't be the same!");
            plat::testing::clickButton(dialog, "..."); // font colour of Cold Start
            dialog.StaticText1Click(8);                // its background: the same, refused
            dialog.StaticText1Click(8);                // yellow
            dialog.StaticText1Click(7);                // Enterprise font (on the white it showed)
            dialog.StaticText1Click(14);               // cancelled
            plat::testing::clickButton(dialog, "Close");
        },
        "TrapProperties_Form");
    form->Item("TrapViewProperties1")->trigger();
    EXPECT_EQ("255\n65535\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n8388608\n16777215\n1\n1\n10.0.0.1\n1.3.6.1.4.1.9\n",
              TrapIni());
    QAbstractItemView* view = receiver_->ListView->view();
    const QModelIndex coldRow = view->model()->index(2, 0);
    EXPECT_EQ(QColor(255, 0, 0), view->model()->data(coldRow, Qt::ForegroundRole).value<QColor>());
    EXPECT_EQ(QColor(255, 255, 0), view->model()->data(coldRow, Qt::BackgroundRole).value<QColor>());
    // Link Up keeps the list's own colours (both 0).
    EXPECT_FALSE(view->model()->data(view->model()->index(1, 0), Qt::BackgroundRole).isValid());
    plat::testing::grabToPng(*form, plat::testing::outputDir() + "/traps_main.png");

    // Closing the colour dialog without a choice still writes trap.ini.
    ASSERT_EQ(0, ::unlink(inst_.root.file("conf/traps/trap.ini").c_str()));
    r.onModal([](QWidget& w) { plat::testing::clickButton(w, "Close"); }, "TrapProperties_Form");
    form->Item("TrapViewProperties2")->trigger();
    EXPECT_EQ("255\n65535\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n8388608\n16777215\n1\n1\n10.0.0.1\n1.3.6.1.4.1.9\n",
              TrapIni());
    EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();

    // A later main window reads the settings back.
    form.reset();
    form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    EXPECT_EQ((std::vector<std::string>{"10.0.0.1"}), receiver_->ViewSettings.IpFilters);
    EXPECT_EQ(255, receiver_->ViewSettings.Colors[1]);
}

TEST_F(TrapReceiverTest, RowCapAndBurstWhileTheWindowIsBusy)
{
    inst_.root.write("conf/traps/port.trf", kPortModule);
    // One enterprise-specific trap as snmptrap sends it, recorded before the window holds 162.
    std::string datagram;
    {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(162);
        ASSERT_EQ(0, ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
        ASSERT_EQ(0, Tool("snmptrap", {"-v1", "-c", "x", "10.77.0.1", "1.3.6.1.4.1.32473", "10.0.0.5", "6", "5", "6200",
                                       "1.3.6.1.2.1.2.2.1.1.3", "i", "3"})
                         .exitCode);
        char buffer[2048];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
        ::close(s);
        ASSERT_GT(n, 0);
        datagram.assign(buffer, static_cast<std::size_t>(n));
    }
    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(162);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto send = [&](int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(static_cast<ssize_t>(datagram.size()),
                      ::sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
    };
    // Undecodable datagrams and other PDU types change nothing.
    for (const std::string& junk :
         {std::string("\x30\x03\x02\x01\x00", 5), std::string(300, '\xff'), datagram.substr(0, datagram.size() / 2)})
        ASSERT_GT(::sendto(s, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    EXPECT_NE(
        0, Tool("snmpget", {"-v2c", "-c", "x", "-t", "1", "-r", "0", "10.77.0.1:162", "1.3.6.1.2.1.1.1.0"}).exitCode);
    plat::testing::processEvents(200);
    EXPECT_EQ(0, Rows());
    EXPECT_TRUE(notices_.empty());
    send(60);
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 60; }));
    EXPECT_EQ(50, Rows());
    EXPECT_EQ(kPortTrapText, RowText(0));
    EXPECT_EQ(kPortTrapText, RowText(49));
    // 500 datagrams while the window's thread is held.
    receiver_->ListView->setSelected(receiver_->ListView->items().item(10));
    send(500);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 560; }));
    plat::testing::processEvents(50);
    EXPECT_EQ(560u, notices_.size());
    EXPECT_EQ(50, Rows());
    // Clear while notices are pending frees nothing they still need.
    form->Item("Clear1")->trigger();
    EXPECT_EQ(0, Rows());
    send(5);                // loopback delivers them at once
    receiver_->ReadTraps(); // rows in, and told once the read is over
    EXPECT_EQ(5, Rows());
    EXPECT_EQ(565u, notices_.size());
    form->Item("Clear2")->trigger();
    EXPECT_EQ(0, Rows());
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 565; }));
    EXPECT_EQ("PortTraps", notices_.back());
    ::close(s);
}

TEST_F(TrapReceiverTest, PortHeldByAnotherProgram)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(162);
    ASSERT_EQ(0, ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
    plat::testing::ScriptedResponder r;
    r.answerMessage(plat::mrOk, "Warning: The trap port has bind by other server");
    auto form = Start();
    ::close(s);
    ASSERT_NE(nullptr, receiver_);
    EXPECT_FALSE(receiver_->HasSession());
    int warnings = 0;
    for (const std::string& text : r.messageTexts())
        warnings += text == "Warning: The trap port has bind by other server";
    EXPECT_EQ(1, warnings);
    // The program runs on: the log switch works.
    form->Item("LogOn2")->trigger();
    EXPECT_TRUE(receiver_->LogOn());
    form->Item("LogOff1")->trigger();
    EXPECT_FALSE(receiver_->LogOn());
}

// "Trap Editor" without a trap definition to edit opens nothing and says why in the message pane.
TEST_F(TrapReceiverTest, TrapEditorWithoutDefinitionsSaysWhy)
{
    auto form = Start();
    plat::testing::ScriptedResponder r;
    form->Item("TrapEditor2")->trigger();
    EXPECT_TRUE(r.unexpected().empty()) << "no editor";
    ASSERT_GT(form->msgList->count(), 0);
    EXPECT_EQ(form->msgList->item(0)->text().toStdString(),
              "Trap Editor: no trap definitions to edit (no .trf file was loaded from " +
                  netmgr::traps::TrapFolderPath() + ")");
}

namespace {

// While it lives, no file of this process may grow past `bytes` (a write past it is cut short,
// then refused with "File too large"), as on a full disk.
struct FileSizeLimit {
    rlimit before{};
    void (*signalBefore)(int) = ::signal(SIGXFSZ, SIG_IGN);
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit l = before;
        l.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, signalBefore);
    }
};

} // namespace

// A trap log that cannot take its records (a file that may grow no more: it has reached the
// process's file size limit) is said once in the message pane, not once per trap; the traps are
// listed all the same. Once writing works again, a later failure is said again.
TEST_F(TrapReceiverTest, TrapLogWriteErrorIsSaidOnceInTheMessagePane)
{
    inst_.root.write("conf/traps/port.trf", kPortModule);
    const std::string log = inst_.root.file("var/log/traps.log");
    // The log is as large as a file may grow while the limit holds; nothing else here grows so far.
    constexpr rlim_t kLimit = 8 << 20;
    auto fill = [&] {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0660);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ::ftruncate(fd, kLimit));
        ::close(fd);
    };
    fill();
    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    form->Item("LogOn2")->trigger();
    ASSERT_TRUE(receiver_->LogOn());
    auto said = [&] {
        int n = 0;
        for (int i = 0; i < form->msgList->count(); ++i)
            n += form->msgList->item(i)->text().toStdString() ==
                 "The trap log " + log + " cannot be written (File too large): traps are not logged until it can";
        return n;
    };
    {
        FileSizeLimit limit(kLimit);
        for (int i = 1; i <= 3; ++i) {
            V1Trap("10.0.0.5", "6", "5", "6200", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3"});
            ASSERT_TRUE(PumpUntil([&] { return notices_.size() == std::size_t(i); }));
        }
    }
    EXPECT_EQ(3, Rows());
    EXPECT_EQ(1, said());

    // The log has room again (a new file), then is full once more.
    form->Item("LogOff2")->trigger();
    ASSERT_EQ(0, ::unlink(log.c_str()));
    form->Item("LogOn2")->trigger();
    V1Trap("10.0.0.5", "6", "5", "6200", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3"});
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 4; }));
    EXPECT_NE(ReadText(log).find("Enterprise Specific Trap (5)"), std::string::npos);
    form->Item("LogOff2")->trigger();
    fill();
    form->Item("LogOn2")->trigger();
    {
        FileSizeLimit limit(kLimit);
        V1Trap("10.0.0.5", "6", "5", "6200", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3"});
        ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 5; }));
    }
    EXPECT_EQ(2, said());
}

// The trap log's records each start on a line of their own, after a blank line, whatever the file
// ends in: a record torn by an earlier run (the file ends inside a line) or by a full disk in this
// one is closed before the next. A record cut at its bound keeps its blank separator; a trap whose
// agent address is its source names no other address.
TEST_F(TrapReceiverTest, TrapLogRecordsStartOnALineOfTheirOwnAfterATornOne)
{
    inst_.root.write("conf/traps/port.trf", kPortModule);
    const std::string log = inst_.root.file("var/log/traps.log");
    const std::string torn = "2026-12-17 09:59:33 (via 10.0.0.5) .iso.3.6.1.4.1.32473\r\n\tEnterprise Specific Tr";
    inst_.root.write("var/log/traps.log", torn);
    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    form->Item("LogOn2")->trigger();
    ASSERT_TRUE(receiver_->LogOn());
    // From the agent itself (10.77.0.2), with a value longer than a record holds.
    V1Trap("10.77.0.2", "6", "5", "6200",
           {"1.3.6.1.2.1.2.2.1.1.3", "i", "3", "1.3.6.1.2.1.1.1.0", "s", std::string(3000, 'x')});
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 1; }));
    // The disk fills ten bytes into the next record; then it has room again.
    {
        FileSizeLimit limit(static_cast<rlim_t>(ReadText(log).size() + 10));
        V1Trap("10.77.0.2", "6", "5", "6200", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3"});
        ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 2; }));
    }
    V1Trap("10.77.0.2", "6", "5", "6200", {"1.3.6.1.2.1.2.2.1.1.3", "i", "3"});
    ASSERT_TRUE(PumpUntil([&] { return notices_.size() == 3; }));
    form->Item("LogOff2")->trigger();

    const std::string text = ReadText(log);
    ASSERT_EQ(0u, text.find(torn + "\r\n\r\n")) << text.substr(0, 200);
    const std::string time = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
    const std::string head = "  \\.iso\\.3\\.6\\.1\\.4\\.1\\.32473\r\n"
                             "\tEnterprise Specific Trap \\(5\\) Uptime: 0:01:02\r\n"
                             "\t\\.iso\\.3\\.6\\.1\\.2\\.1\\.2\\.2\\.1\\.1\\.3 = INTEGER: 3";
    // The cut record: its bound of characters and the log's line end, each line end a CR LF.
    const std::size_t cutSize = netmgr::traps::kMaxLogRecord + 5;
    const std::string cut = text.substr(torn.size() + 4, cutSize);
    EXPECT_TRUE(std::regex_search(
        cut, std::regex("^" + time + head + "\t\\.iso\\.3\\.6\\.1\\.2\\.1\\.1\\.1\\.0 = STRING: \"x")))
        << cut.substr(0, 200);
    EXPECT_TRUE(cut.ends_with("xxx\r\n\r\n")) << ::testing::PrintToString(cut.substr(cut.size() - 20));
    EXPECT_EQ(4, std::count(cut.begin(), cut.end(), '\n'));
    // Ten bytes of the record the full disk tore, closed; then the next record whole.
    const std::string rest = text.substr(torn.size() + 4 + cutSize);
    EXPECT_TRUE(std::regex_match(rest, std::regex("\\d{4}-\\d\\d-\\d\\d\r\n\r\n" + time + head + "\r\n\r\n")))
        << ::testing::PrintToString(rest);
}

namespace {

// The fields of this namespace's line of /proc/net/udp for UDP port `port` (empty when none).
std::vector<std::string> UdpLine(int port)
{
    std::istringstream in(ReadText("/proc/net/udp"));
    char local[16];
    std::snprintf(local, sizeof local, ":%04X ", port);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.find(local) == std::string::npos || line.find(local) > 20)
            continue;
        std::istringstream fields(line);
        std::vector<std::string> all;
        for (std::string field; fields >> field;)
            all.push_back(field);
        return all;
    }
    return {};
}

// The system's count of datagrams dropped on the port (the line's last field).
long KernelDrops(int port)
{
    const std::vector<std::string> fields = UdpLine(port);
    return fields.empty() ? -1 : std::stol(fields.back());
}

// Bytes waiting in the port's receive queue ("tx_queue:rx_queue", in hexadecimal).
long Queued(int port)
{
    const std::vector<std::string> fields = UdpLine(port);
    return fields.size() < 5 ? -1 : std::stol(fields[4].substr(fields[4].find(':') + 1), nullptr, 16);
}

// A socket connected to this host's trap port.
int TrapPortSocket()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(162);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to));
    return s;
}

// A read of more traps than the list holds: every trap is told of, in the order it came, and the
// list shows the newest of them on top, each row with its own record and text.
TEST_F(TrapReceiverTest, AReadOfMoreTrapsThanTheListHoldsShowsTheNewest)
{
    std::vector<std::string> traps;
    for (int i = 1; i <= 3; ++i) {
        traps.push_back(Recorded({"-v2c", "-c", "x", "10.77.0.1", "", "1.3.6.1.6.3.1.1.5.3",
                                  "1.3.6.1.2.1.2.2.1.1." + std::to_string(i), "i", std::to_string(i)}));
        ASSERT_FALSE(traps.back().empty());
    }
    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    std::vector<std::string> texts;
    receiver_->OnNewTrap = [&](const netmgr::CTrapData& record) { texts.push_back(record.Description); };
    const int s = TrapPortSocket();
    constexpr int kTraps = 3 * netmgr::traps::kMaxTrapRows + 1;
    for (int i = 0; i < kTraps; ++i)
        ASSERT_GT(::send(s, traps[i % 3].data(), traps[i % 3].size(), 0), 0);
    ::close(s);
    ASSERT_TRUE(PumpUntil([&] { return texts.size() >= kTraps; }));
    ASSERT_EQ(static_cast<std::size_t>(kTraps), texts.size());
    for (int i = 0; i < kTraps; ++i)
        ASSERT_NE(std::string::npos, texts[i].find(fmt::format(".2.2.1.1.{0} = INTEGER: {0}", i % 3 + 1)))
            << i << ": " << texts[i];
    ASSERT_EQ(netmgr::traps::kMaxTrapRows, Rows());
    for (int row = 0; row < Rows(); ++row) {
        const std::string& newest = texts[static_cast<std::size_t>(kTraps - 1 - row)];
        EXPECT_EQ(newest, RowText(row)) << row;
        const netmgr::CTrapData* record = receiver_->RecordOf(receiver_->ListView->items().item(row));
        ASSERT_NE(nullptr, record) << row;
        EXPECT_EQ(newest, record->Description) << row;
    }
}

// Standard error goes to a file while the object lives.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const std::string& file) : file_(file)
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StandardErrorCapture() { restore(); }
    std::string restore()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        return ReadText(file_);
    }

private:
    std::string file_;
    int saved_ = -1;
};

} // namespace

// Traps sent as fast as one sender gets datagrams onto this namespace's loopback, while the window
// is busy, and while it reads: what the socket's receive buffer cannot hold the system drops. The
// message pane says how many, the number the system counted and that never arrived, once the flood
// is over and at most once a minute (a count that came meanwhile is said when the minute is over):
// its total is the system's count at the end. What the SNMP library says about undecodable
// datagrams and an SNMPv3 trap of an unknown user goes to the program's log, held to 60 lines a
// minute; standard error stays quiet throughout.
TEST_F(TrapReceiverTest, FloodDropsAreSaidInThePaneAtMostOnceAMinuteAndStandardErrorStaysQuiet)
{
    // The datagrams as Net-SNMP's snmptrap sends them, recorded before the window holds 162.
    auto record = [&](const std::vector<std::string>& args) { return Recorded(args); };
    const std::string trap = record({"-v1", "-c", "x", "10.77.0.1", "1.3.6.1.4.1.32473", "10.0.0.5", "6", "5", "6200"});
    const std::string stranger = record({"-v3", "-u", "stranger", "-l", "authNoPriv", "-a", "SHA", "-A", "strangerpass",
                                         "-e", "0x80001f8880aabbccdd", "10.77.0.1", "0", "1.3.6.1.6.3.1.1.5.1"});
    const std::string inform = record({"-Ci", "-v2c", "-c", "x", "10.77.0.1", "0", "1.3.6.1.6.3.1.1.5.1"});
    ASSERT_FALSE(trap.empty());
    ASSERT_FALSE(stranger.empty());
    ASSERT_FALSE(inform.empty());

    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    StandardErrorCapture err(inst_.root.file("stderr.txt"));
    plat::enableManualClock();
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(162);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to));
    auto send = [&](const std::string& datagram, int count) { return orvtest::sendCopies(s, datagram, count); };
    auto droppedLines = [&] {
        std::vector<std::string> lines;
        for (int i = 0; i < form->msgList->count(); ++i)
            if (const std::string t = form->msgList->item(i)->text().toStdString();
                t.find("dropped") != std::string::npos)
                lines.push_back(t);
        return lines;
    };
    // Reads until the socket's queue is empty and every notice is in.
    auto settle = [&] {
        std::size_t seen = ~std::size_t(0);
        while (seen != notices_.size() || Queued(162) != 0) {
            seen = notices_.size();
            plat::testing::processEvents(300);
        }
    };

    // Junk and a stranger's SNMPv3 traps, read as they come; then informs from an address that is
    // gone by the time they are answered, so that each answer fails and the library says so. What
    // it says goes to the log (a minute of its own: what earlier tests of this process logged does
    // not count).
    plat::advanceClock(60000);
    for (int i = 0; i < 200; ++i) {
        send(std::string(300, '\xff'), 1);
        send(trap.substr(0, trap.size() / 2), 1);
        send(stranger, 1);
        plat::testing::processEvents(1);
    }
    settle();
    ASSERT_EQ(0, orvtest::run({"ip", "addr", "add", "10.99.99.99/32", "dev", "lo"}).exitCode);
    {
        const int gone = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x0a636363);
        ASSERT_EQ(0, ::bind(gone, reinterpret_cast<sockaddr*>(&from), sizeof from));
        for (int i = 0; i < 300; ++i)
            ASSERT_GT(::sendto(gone, inform.data(), inform.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        ::close(gone);
    }
    ASSERT_EQ(0, orvtest::run({"ip", "addr", "del", "10.99.99.99/32", "dev", "lo"}).exitCode);
    settle();
    EXPECT_EQ(droppedLines(), std::vector<std::string>{});

    // The flood, while the window's thread is held.
    constexpr int kFlood = 200000;
    const long dropsBefore = KernelDrops(162);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(kFlood, send(trap, kFlood));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("flood: %d traps in %.2f s (%.0f a second)\n", kFlood, seconds, kFlood / seconds);
    const std::size_t before = notices_.size();
    settle();
    const long dropped = KernelDrops(162) - dropsBefore;
    const std::size_t arrived = notices_.size() - before;
    ASSERT_GT(dropped, 0) << "the receive buffer took the whole flood";
    EXPECT_EQ(static_cast<long>(arrived) + dropped, kFlood);
    // Said once the drops have stopped for a moment.
    EXPECT_EQ(droppedLines(), std::vector<std::string>{});
    plat::advanceClock(netmgr::CTrapd::kDropQuietMs);
    plat::testing::processEvents(50);
    EXPECT_EQ(droppedLines(), std::vector<std::string>{std::to_string(dropped) +
                                                       " trap datagrams were dropped by the system: traps came "
                                                       "faster than they could be read"});

    // A second flood within the minute is said once the minute is over, with its own count.
    const long dropsSecond = KernelDrops(162);
    ASSERT_EQ(kFlood, send(trap, kFlood));
    settle();
    const long droppedAgain = KernelDrops(162) - dropsSecond;
    ASSERT_GT(droppedAgain, 0);
    EXPECT_EQ(droppedLines().size(), 1u);
    plat::advanceClock(60000);
    plat::testing::processEvents(50);
    ASSERT_EQ(droppedLines().size(), 2u);
    EXPECT_EQ(droppedLines()[0].rfind(std::to_string(droppedAgain) + " trap datagrams were dropped", 0), 0u)
        << droppedLines()[0];

    // A flood the window reads while it comes, a minute after the last notice: the notice waits for
    // the flood's end and says the system's count there, not a part of it with the rest a minute
    // later.
    plat::advanceClock(60000);
    const long dropsThird = KernelDrops(162);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        EXPECT_EQ(kFlood, send(trap, kFlood));
        sent = true;
    });
    while (!sent)
        plat::testing::processEvents(5);
    sender.join();
    settle();
    const long droppedThird = KernelDrops(162) - dropsThird;
    ASSERT_GT(droppedThird, 0);
    EXPECT_EQ(droppedLines().size(), 2u);
    plat::advanceClock(netmgr::CTrapd::kDropQuietMs);
    plat::testing::processEvents(50);
    ASSERT_EQ(droppedLines().size(), 3u);
    EXPECT_EQ(droppedLines()[0].rfind(std::to_string(droppedThird) + " trap datagrams were dropped", 0), 0u)
        << droppedLines()[0];
    // The pane's total is the system's count at the end.
    long total = 0;
    for (const std::string& line : droppedLines())
        total += std::stol(line);
    EXPECT_EQ(total, KernelDrops(162) - dropsBefore);
    EXPECT_EQ(receiver_->DroppedDatagrams(), static_cast<std::uint32_t>(KernelDrops(162)));
    ::close(s);
    plat::disableManualClock();
    // Qt's offscreen platform (the tests' screen) says it cannot pass size hints on; no desktop
    // platform does: that line is left out.
    std::string said;
    for (const std::string& line : [&] {
             std::vector<std::string> lines;
             std::istringstream in(err.restore());
             for (std::string l; std::getline(in, l);)
                 lines.push_back(l);
             return lines;
         }())
        if (line != "This plugin does not support propagateSizeHints()")
            said += line + "\n";
    EXPECT_EQ(said, "");
    form.reset();

    // The library's own words about the 300 answers it could not send are in the program's log, no
    // more lines than the limit of a minute.
    const std::string log = ReadText(inst_.root.file("user/traps_receiver_test.log"));
    const std::string couldNot = "SNMP library: snmptrapd: Couldn't respond to inform pdu";
    std::size_t lines = 0;
    for (std::size_t at = log.find(couldNot); at != std::string::npos; at = log.find(couldNot, at + 1))
        ++lines;
    EXPECT_GT(lines, 0u) << log;
    EXPECT_LE(lines, plat::kProgramLogLinesPerMinute) << log;
}

namespace {

// What the calling thread has done so far: processor time, and bytes and calls written.
struct ThreadWork {
    double cpuSeconds = 0;
    long long bytesWritten = 0;
    long long writeCalls = 0;
    static ThreadWork Now()
    {
        ThreadWork w;
        timespec ts{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        w.cpuSeconds = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
        std::istringstream io(ReadText("/proc/thread-self/io"));
        for (std::string name, value; io >> name >> value;) {
            if (name == "wchar:")
                w.bytesWritten = std::stoll(value);
            else if (name == "syscw:")
                w.writeCalls = std::stoll(value);
        }
        return w;
    }
    ThreadWork operator-(const ThreadWork& o) const
    {
        return {cpuSeconds - o.cpuSeconds, bytesWritten - o.bytesWritten, writeCalls - o.writeCalls};
    }
    ThreadWork& operator+=(const ThreadWork& o)
    {
        cpuSeconds += o.cpuSeconds;
        bytesWritten += o.bytesWritten;
        writeCalls += o.writeCalls;
        return *this;
    }
};

} // namespace

// 5,000 traps that each match a mail rule, the mail server down, beside 5,000 that match none, on
// the receiver wired to the trap mail service as the main window wires it, the trap log on. The
// two kinds take turns in bursts of 500, so that whatever else the machine does falls on both
// alike. Each matching trap's line is appended once to the program's file of pending lines (its own
// bytes, never the lines before it again; the lines of each batch the receiver read in one write
// call), and synced with the batch's lines, once. The window's thread spends on the matching traps
// no more than one and a half times the processor time it spends on the others: processor time,
// not wall time, so that a busy machine does not stretch one side's figure, and the turns share
// whatever a busy machine does to the processor's caches.
TEST_F(TrapReceiverTest, MatchingTrapsAreTakenAtThePaceOfOthersAndEachLineCostsOneAppend)
{
    const std::string trap =
        Recorded({"-v1", "-c", "x", "10.77.0.1", "1.3.6.1.4.1.32473", "10.0.0.5", "6", "5", "6200"});
    ASSERT_FALSE(trap.empty());
    const std::string spool = inst_.root.file("var/spool/trapmail");
    plat::makeDirs(spool);
    ::chmod(spool.c_str(), 01777);
    struct View : netmgr::TrapMailView {
        void AddMessage(const std::string& text) override { Pane.push_back(text); }
        void SetStatusText(int, const std::string&) override {}
        std::vector<std::string> Pane;
    } view;
    netmgr::TrapMailService mail(view);
    int batches = 0;
    auto form = Start();
    ASSERT_TRUE(receiver_ && receiver_->HasSession());
    receiver_->SetLog(true);
    receiver_->OnNewTrap = [&](const netmgr::CTrapData& record) {
        notices_.push_back(record.ModuleName);
        mail.OnNewTrap(record.OidText, record.SourceIp, record.TrapType, record.TrapName);
    };
    receiver_->OnNewTrapsTold = [&] {
        ++batches;
        mail.SyncUnsent();
    };
    const std::vector<netmgr::TrapMailAlarmCondiction> everyTrap = {{2, "", "All", "watched"}};
    const int s = TrapPortSocket();
    constexpr int kBurst = 500;
    constexpr int kTraps = 5000;
    ThreadWork matching, other;
    int matchingBatches = 0, otherBatches = 0;
    std::uint64_t matchingSyncs = 0;
    for (int turn = 0; turn < 2 * kTraps / kBurst; ++turn) {
        const bool match = turn % 2 == 1;
        mail.TrapMailAlarmList = match ? everyTrap : std::vector<netmgr::TrapMailAlarmCondiction>{};
        const std::size_t target = notices_.size() + kBurst;
        const int batchesBefore = batches;
        const std::uint64_t syncsBefore = mail.UnsentSyncs();
        const ThreadWork before = ThreadWork::Now();
        ASSERT_EQ(kBurst, orvtest::sendCopies(s, trap, kBurst));
        ASSERT_TRUE(PumpUntil([&] { return notices_.size() >= target; }, 120s))
            << notices_.size() << " of " << target << ", dropped " << receiver_->DroppedDatagrams();
        (match ? matching : other) += ThreadWork::Now() - before;
        (match ? matchingBatches : otherBatches) += batches - batchesBefore;
        if (match)
            matchingSyncs += mail.UnsentSyncs() - syncsBefore;
    }
    ::close(s);
    ASSERT_EQ(mail.Sender.body().size(), static_cast<std::size_t>(kTraps));
    long long lineBytes = 0;
    for (const std::string& line : mail.Sender.body())
        lineBytes += static_cast<long long>(line.size()) + 1;
    std::printf("matching: %.3f s, %lld bytes in %lld writes, %llu syncs in %d batches; others: %.3f s, %lld bytes "
                "in %lld writes; lines %lld bytes\n",
                matching.cpuSeconds, matching.bytesWritten, matching.writeCalls,
                static_cast<unsigned long long>(matchingSyncs), matchingBatches, other.cpuSeconds, other.bytesWritten,
                other.writeCalls, lineBytes);
    // One sync a batch (the file's first writing syncs it and its folder).
    EXPECT_LE(matchingSyncs, static_cast<std::uint64_t>(matchingBatches) + 2);
    // Each line appended once, the lines of a batch in one write call; the trap log's records of a
    // batch in one write too.
    EXPECT_LE(matching.writeCalls - other.writeCalls, matchingBatches + 10);
    EXPECT_LE(matching.bytesWritten - other.bytesWritten, lineBytes + 4096);
    EXPECT_LE(other.writeCalls, otherBatches + other.bytesWritten / netmgr::CTrapd::kLogWriteBytes + 10);
    EXPECT_LE(matching.cpuSeconds, 1.5 * other.cpuSeconds);
    // Every line is in the file, after the line that says where its pending lines begin.
    const netmgr::TrapMailKept kept = mail.KeepUnsent();
    ASSERT_FALSE(kept.Lost());
    const std::string text = ReadText(kept.File);
    EXPECT_EQ(text.rfind("\x01TrapMailUnsent pending from ", 0), 0u);
    EXPECT_EQ(static_cast<long long>(text.size() - text.find('\n') - 1), lineBytes);
    receiver_->SetLog(false);
}
