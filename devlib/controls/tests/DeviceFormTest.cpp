// A device form as the modules build it, offscreen: an edits control and a list view read from
// Net-SNMP's snmpd, an LED panel polling LED bytes served by snmpsimd, and a chart of the
// loopback's octet counters while traffic runs. The form is grabbed to a PNG.
#include <devlib/controls/CvSnmpOIDsChartControl.h>
#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/Form.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace devlib;

namespace {

using namespace std::chrono_literals;

OidDescriptor g_formSystem[] = {{"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                {"1.3.6.1.2.1.1.6", "Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                {}};
OidDescriptor g_interfaces[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                {"1.3.6.1.2.1.2.2.1.4", "MTU", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                {}};
OidDescriptor g_leds[] = {{"1.3.6.1.4.1.32473.7.1", "LEDs", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};
OidDescriptor g_octets[] = {{"1.3.6.1.2.1.2.2.1.10", "In", CV_TYPE_COUNTER, CV_ACCESS_READ},
                            {"1.3.6.1.2.1.2.2.1.16", "Out", CV_TYPE_COUNTER, CV_ACCESS_READ},
                            {}};

constexpr plat::TColor kOff = plat::clSilver;

// The time a control gives a live agent to answer: the agents share a busy machine with the test,
// and only a test of time-outs gives a request less than an agent may take.
constexpr uint32_t kReplyMs = 60000;
// How long a test waits for an agent it started to answer its first request.
constexpr auto kAgentStart = std::chrono::minutes(2);

// Processes messages until `pred` holds or the time is up.
using plat::testing::processEventsUntil;

// UDP datagrams to the discard port of the loopback: octets the interface counts.
class Traffic {
public:
    Traffic() : fd_(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(9);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Traffic() { ::close(fd_); }
    void burst()
    {
        static const char data[1400] = {};
        for (int i = 0; i < 200; ++i)
            (void)::sendto(fd_, data, sizeof data, 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
    }

private:
    int fd_;
    sockaddr_in to_{};
};

// snmpsimd serving a data folder of this test folder. Started as root it must drop to an
// unprivileged user, which then needs a cache folder it may write.
class SimAgent {
public:
    SimAgent(const std::string& dataDir, const std::string& endpoint)
    {
        namespace fs = std::filesystem;
        fs::permissions(dir_.path(), fs::perms::all);
        fs::create_directories(dir_.file("data"));
        for (const auto& entry : fs::directory_iterator(dataDir))
            fs::copy_file(entry.path(), dir_.file("data/" + entry.path().filename().string()));
        fs::create_directories(dir_.file("cache"));
        fs::permissions(dir_.file("cache"), fs::perms::all);
        proc_ = orvtest::Process({"snmpsimd", "--data-dir=" + dir_.file("data"), "--agent-udpv4-endpoint=" + endpoint,
                                  "--cache-dir=" + dir_.file("cache"), "--process-user=nobody",
                                  "--process-group=nogroup", "--logging-method=stderr"},
                                 dir_.file("out.log"));
    }

private:
    orvtest::TempDir dir_;
    orvtest::Process proc_;
};

struct DeviceForm {
    bool refuseClose = false;
    plat::Form form;
    // The form's own close handler, there before the controls hook themselves in.
    int ownClose = (
        form.OnClose =
            [this](QObject*, plat::CloseAction& a) {
                if (refuseClose)
                    a = plat::caNone;
            },
        0);
    QLineEdit* name = new QLineEdit(form.client());
    QLineEdit* location = new QLineEdit(form.client());
    plat::ListView* list = new plat::ListView(form.client());
    QLabel* count = new QLabel(form.client());
    QPlainTextEdit* memo = new QPlainTextEdit(form.client());
    plat::Panel* ledPanel = new plat::Panel(form.client());
    QChartView* chartView = new QChartView(form.client());
    QLineSeries* in = new QLineSeries;
    QLineSeries* out = new QLineSeries;
    CvSnmpSVIOIDsEditsControl* edits = new CvSnmpSVIOIDsEditsControl(&form, &form);
    CvSnmpOIDsListviewControl* table = new CvSnmpOIDsListviewControl(&form, &form);
    CvSnmpSVIOIDsLedPanelsControl* leds = new CvSnmpSVIOIDsLedPanelsControl(&form, &form);
    CvSnmpOIDsChartControl* chart = new CvSnmpOIDsChartControl(&form, &form);

    DeviceForm()
    {
        form.setCaption("Device");
        form.setClientSize(940, 560);
        auto* nameLabel = new QLabel("Name", form.client());
        auto* locationLabel = new QLabel("Location", form.client());
        nameLabel->setGeometry(8, 10, 70, 20);
        locationLabel->setGeometry(8, 38, 70, 20);
        name->setGeometry(80, 8, 250, 22);
        location->setGeometry(80, 36, 250, 22);
        list->setGeometry(8, 66, 330, 200);
        count->setGeometry(8, 270, 100, 20);
        memo->setGeometry(8, 294, 330, 110);
        ledPanel->setGeometry(8, 414, 330, 20);
        chartView->setGeometry(346, 8, 586, 544);

        edits->SetTimeout(kReplyMs);
        edits->Bind(g_formSystem);
        edits->AttachControl(0, name);
        edits->AttachControl(1, location);
        edits->SetStatusTarget("System", memo, nullptr);
        edits->SetFlags(CV_FLAG_SCALAR0);

        table->SetTimeout(kReplyMs);
        table->Attach(list, g_interfaces, CV_MODE_TABLE, 0);
        table->SetFlags(CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES);
        table->SetStatusTarget("Interfaces", memo, count);

        leds->Bind(g_leds, kOff);
        leds->SetTarget("127.0.0.2", "public", "private");
        leds->SetTimeout(kReplyMs);
        leds->SetFlags(CV_FLAG_SCALAR0 | CV_FLAG_QUIET_FAIL);
        // Bytes 0-5 and one beyond the value; the high bit blinks, the low three bits pick the colour.
        leds->AddLedRow(0, "0,1,2,3,4,5,9", ledPanel, 2, 4, plat::stCircle, 14, 14, 0x80, 0x07);

        chartView->chart()->addSeries(in);
        chartView->chart()->addSeries(out);
        chart->SetTimeout(kReplyMs);
        chart->Bind(g_octets, CV_MODE_SCALAR, 0, 1, 0.0);
        chart->SetIndex("1"); // the loopback
        chart->AttachCharts({chartView});
        chart->SetChartCaptions(0, "Loopback", "Bytes/sec", 150, plat::clWhite, 1, plat::clBlack, 3, plat::clBlack,
                                "0");
        chart->SetHistory(10, 1);
    }
};

// Whether the agent at `address` answers a Get of `oid` within the wait.
bool AgentAnswers(const std::string& oid, const std::string& address = "127.0.0.1")
{
    return orvtest::waitFor(
        [&] {
            return orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-t", "1", "-r", "0", address, oid}).exitCode ==
                   0;
        },
        kAgentStart);
}

// Once the agent at `address` has answered a Get of the test's own (with a value or an error: snmpget
// then ends 0 or 2), it has read every request sent to it before: those are in its log.
bool AgentHasReadAllSent(const std::string& address)
{
    const int status =
        orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-t", "30", "-r", "3", address, "1.3.6.1.2.1.1.3.0"},
                          std::chrono::minutes(2))
            .exitCode;
    return status == 0 || status == 2;
}

class DeviceFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        CreateSnmpSession("127.0.0.1", "public", "private");
    }
    void TearDown() override { DestroySnmpSession(); }
};

TEST(LedStateTest, MasksPickTheColourAndTheBlink)
{
    plat::testing::ensureApplication();
    plat::Form form;
    CvSnmpSVIOIDsLedsControl leds(&form, &form);
    struct Case {
        uint8_t byte, colourMask, blinkMask;
        plat::TColor colour;
        bool blink;
    } cases[] = {
        {0x88, 0x0C, 0x80, 0x00FF00, true},                                       // value 2: green, blinking
        {0x08, 0x0C, 0x80, 0x00FF00, false}, {0x04, 0x0C, 0x80, 0x000000, false}, // value 1: black
        {0x07, 0x07, 0x00, 0x000000, false}, // value 7 is in no entry; a blink mask of 0 never blinks
        {0x03, 0x07, 0x00, 0x0080FF, false}, // orange
        {0xFF, 0x00, 0x80, 0x000000, true},  // no colour mask: value 0
    };
    for (const Case& c : cases) {
        bool blink = !c.blink;
        plat::TColor colour = -5;
        leds.LedState(0, c.byte, blink, colour, kDefaultLedColors, c.colourMask, c.blinkMask);
        EXPECT_EQ(c.colour, colour) << int(c.byte);
        EXPECT_EQ(c.blink, blink) << int(c.byte);
    }
}

TEST_F(DeviceFormTest, LedsChartEditsAndListOnOneForm)
{
    orvtest::Snmpd agent;
    ASSERT_EQ(0, orvtest::run({"ip", "addr", "add", "127.0.0.2/8", "dev", "lo"}).exitCode);
    auto sim = std::make_unique<SimAgent>(orvtest::sourceDir() + "/devlib/controls/tests/data/leds", "127.0.0.2:161");
    ASSERT_TRUE(AgentAnswers("1.3.6.1.4.1.32473.7.2.0", "127.0.0.2")) << "the LED agent started";

    DeviceForm f;
    f.form.show();
    f.edits->Refresh(1);
    f.table->Refresh(1);
    f.leds->StartPolling(200, 100, 6);
    f.chart->StartPolling();
    ASSERT_EQ(CV_STATE_DONE, f.edits->Wait(1, 1));
    ASSERT_EQ(CV_STATE_DONE, f.table->Wait(1, 1));
    EXPECT_GE(f.list->items().count(), 1);
    f.list->setSelected(f.list->items().item(0));

    // LEDs: the shapes lie in a row and show the colours of their bytes.
    const auto& shapes = f.leds->Shapes();
    ASSERT_EQ(7u, shapes.size());
    EXPECT_EQ(2, shapes[0]->x());
    EXPECT_EQ(20, shapes[1]->x());
    EXPECT_EQ(38, shapes[2]->x());
    EXPECT_EQ(1, shapes[0]->y());
    ASSERT_TRUE(processEventsUntil([&] { return f.leds->Leds()[1].colour == 0x00FF00; })) << "the LEDs lit";
    const plat::TColor expected[] = {0x000000, 0x00FF00, 0x0080FF, 0xFF0000, 0x0000FF, 0x00FF00, kOff};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(expected[i], f.leds->Leds()[i].colour) << i;
        if (i != 5)
            EXPECT_EQ(expected[i], shapes[i]->brushColor()) << i;
    }
    EXPECT_TRUE(f.leds->Leds()[5].blink);
    EXPECT_FALSE(f.leds->Leds()[1].blink);
    // The blinking LED goes dark at some blink step and lit again.
    EXPECT_TRUE(processEventsUntil([&] { return shapes[5]->brushColor() == plat::clBlack; })) << "the LED dark";
    EXPECT_TRUE(processEventsUntil([&] { return shapes[5]->brushColor() == 0x00FF00; })) << "the LED lit again";

    // The chart: traffic on the loopback makes the input rate grow.
    Traffic traffic;
    double peak = 0;
    ASSERT_TRUE(processEventsUntil([&] {
        traffic.burst();
        for (double v : f.chart->SeriesValues(0))
            peak = std::max(peak, v);
        return peak > 10000;
    })) << "the input rate grown: peak "
        << peak;
    EXPECT_GE(f.chart->AxisMaximum(0), peak * 1.1 - 1);
    EXPECT_NE(std::string::npos, f.chart->ValueText(0).find("Bytes/sec"));
    const auto labels = f.chart->PointLabels(0);
    ASSERT_EQ(10u, labels.size());
    EXPECT_FALSE(labels.back().empty());

    const std::string png = plat::testing::outputDir() + "/device_form.png";
    ASSERT_TRUE(plat::testing::grabToPng(f.form, png));
    EXPECT_GT(std::filesystem::file_size(png), 5000u);

    // The LED agent stops answering: every LED turns to the off colour once a read has timed out.
    // From here on the reads are given a short time, set between two of them.
    f.leds->SetTimeout(300);
    ASSERT_TRUE(processEventsUntil([&] { return f.leds->Idle(); })) << "the LED read in flight answered";
    sim.reset();
    ASSERT_TRUE(processEventsUntil([&] {
        for (plat::Shape* s : shapes)
            if (s->brushColor() != kOff)
                return false;
        return true;
    })) << "every LED off";
    EXPECT_TRUE(f.leds->Polling());

    // A refused close leaves the polling running; a real one stops it.
    f.refuseClose = true;
    EXPECT_FALSE(f.form.closeForm());
    EXPECT_TRUE(f.chart->Polling());
    EXPECT_TRUE(f.leds->Polling());
    f.refuseClose = false;
    EXPECT_TRUE(f.form.closeForm());
    EXPECT_FALSE(f.chart->Polling());
    EXPECT_FALSE(f.leds->Polling());
}

TEST_F(DeviceFormTest, WalkEndingInNoSuchNameIsASuccessUnlessNothingCame)
{
    SimAgent sim(orvtest::sourceDir() + "/devlib/controls/tests/data/walk", "127.0.0.1:161");
    ASSERT_TRUE(AgentAnswers("1.3.6.1.4.1.32473.8.1.2.1"));
    static OidDescriptor rows[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"1.3.6.1.4.1.32473.8.1.2", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                   {}};
    static OidDescriptor beyond[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                     {"1.3.6.1.4.1.32473.9.1", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                     {}};
    plat::Form form;
    auto* list = new plat::ListView(form.client());
    auto* control = new CvSnmpOIDsListviewControl(&form, &form);
    control->SetTimeout(kReplyMs);
    control->Attach(list, rows, CV_MODE_TABLE, 0);
    int walkEnds = 0;
    control->OnWalkDoneEvent = [&](OidDescriptor*) { ++walkEnds; };

    // The agent's view ends after the fifth row: the walk ends well.
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1)) << control->LastResult().message;
    EXPECT_EQ(5u, control->GetCount());
    EXPECT_EQ("Ok!", control->LastResult().message);
    EXPECT_EQ(1, walkEnds);

    // A Refresh while a walk runs starts afresh: the list holds one walk's rows, once.
    control->Refresh(1);
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1));
    EXPECT_EQ(5u, control->GetCount());
    EXPECT_EQ(5, list->items().count());
    EXPECT_EQ(2, walkEnds);

    // A filter that three of the five rows meet: the walk still goes to the end.
    control->SetRowFilter("1=a");
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1));
    EXPECT_EQ(3u, control->GetCount());
    EXPECT_EQ(3, list->items().count());
    EXPECT_EQ(3, walkEnds);

    // Without walk-on the form drives the walk row by row.
    control->SetRowFilter("");
    control->Refresh(0);
    EXPECT_EQ(CV_STATE_ROW, control->Wait(1, 1));
    EXPECT_EQ(1u, control->GetCount());
    control->ReadNext();
    EXPECT_EQ(CV_STATE_ROW, control->Wait(1, 1));
    EXPECT_EQ(2u, control->GetCount());

    // Nothing at all behind the first request: a failure.
    auto* empty = new CvSnmpOIDsListviewControl(&form, &form);
    empty->SetTimeout(kReplyMs);
    empty->Attach(new plat::ListView(form.client()), beyond, CV_MODE_TABLE, 0);
    empty->SetFlags(CV_FLAG_QUIET_FAIL);
    empty->Refresh(1);
    EXPECT_EQ(CV_STATE_FAILED, empty->Wait(1, 1));
    EXPECT_EQ(0u, empty->GetCount());
    EXPECT_EQ(2, empty->LastResult().status);
}

// The agent's view ends inside the table: its last row lacks the last column, and the step that
// asks for it is answered noSuchName for the whole request. The other columns still hold the row,
// which is listed with that cell unknown.
TEST_F(DeviceFormTest, RowWhoseLastColumnEndsTheViewIsListed)
{
    SimAgent sim(orvtest::sourceDir() + "/devlib/controls/tests/data/holes", "127.0.0.1:161");
    ASSERT_TRUE(AgentAnswers("1.3.6.1.4.1.32473.8.2.1.1"));
    static OidDescriptor rows[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"1.3.6.1.4.1.32473.8.2.1", "Number", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {"1.3.6.1.4.1.32473.8.2.2", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                   {"1.3.6.1.4.1.32473.8.2.3", "Note", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                   {}};
    for (const bool chunks : {false, true}) {
        SCOPED_TRACE(chunks ? "in chunks" : "whole");
        plat::Form form;
        auto* list = new plat::ListView(form.client());
        auto* control = new CvSnmpOIDsListviewControl(&form, &form);
        control->SetTimeout(kReplyMs);
        control->Attach(list, rows, CV_MODE_TABLE, 0);
        control->SetFlags(CV_FLAG_QUIET_FAIL | (chunks ? CV_FLAG_CHUNKS : 0));
        control->Refresh(1);
        control->Wait(1, 1);
        ASSERT_EQ(2, list->items().count()) << control->LastResult().message;
        EXPECT_EQ("2", list->items().item(1)->caption());
        EXPECT_EQ("12", list->items().item(1)->subItem(0));
        EXPECT_EQ("b", list->items().item(1)->subItem(1));
        EXPECT_EQ("", list->items().item(1)->subItem(2));
        EXPECT_EQ("x", list->items().item(0)->subItem(2));
    }
}

// Agents that answer a step of the walk with no new row: a row one sub-identifier longer than the
// table's index of two parts, the request's own OID, an OID before the request. Each walk ends on
// that answer, says so in its status line, and asks nothing more.
TEST_F(DeviceFormTest, WalkEndsOnAnAnswerThatBringsNoNewRow)
{
    const std::string column = "1.3.6.1.4.1.32473.8.2.1.2";
    static OidDescriptor rows[] = {{"", "Unit", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"", "Port", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"1.3.6.1.4.1.32473.8.2.1.2", "State", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {}};
    struct Case {
        const char* answer;
        const char* address;
    };
    const Case cases[] = {{"longer", "127.0.0.4"}, {"equal", "127.0.0.5"}, {"lower", "127.0.0.6"}};
    orvtest::TempDir dir;
    std::vector<orvtest::Process> agents;
    for (const Case& c : cases)
        agents.emplace_back(std::vector<std::string>{"/usr/bin/python3",
                                                     orvtest::sourceDir() + "/devlib/controls/tests/walk_agent.py",
                                                     "--address", c.address, "--column", column, "--answer", c.answer,
                                                     "--log", dir.file(c.answer)},
                            dir.file(std::string(c.answer) + ".err"));
    for (const Case& c : cases)
        ASSERT_TRUE(orvtest::waitFor([&] { return std::filesystem::exists(dir.file(c.answer)); }, kAgentStart))
            << c.answer << " listening";

    // The three walks run at once, each list with its own agent and status line.
    plat::Form form;
    std::vector<CvSnmpOIDsListviewControl*> controls;
    std::vector<QPlainTextEdit*> memos;
    for (const Case& c : cases) {
        auto* control = new CvSnmpOIDsListviewControl(&form, &form);
        control->SetTimeout(kReplyMs);
        control->Attach(new plat::ListView(form.client()), rows, CV_MODE_TABLE, 0);
        control->SetIndexCount(2);
        control->SetTarget(c.address, "public", "private");
        memos.push_back(new QPlainTextEdit(form.client()));
        control->SetStatusTarget("Ports", memos.back(), nullptr);
        controls.push_back(control);
    }
    for (CvSnmpOIDsListviewControl* control : controls)
        control->Refresh(1);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(cases[i].answer);
        EXPECT_EQ(CV_STATE_FAILED, controls[i]->Wait(1, 1));
        EXPECT_EQ(CVSNMP_NO_NEW_ROW, controls[i]->LastResult().status);
        // The first row came; the answer after it is not shown.
        EXPECT_EQ(1u, controls[i]->GetCount());
        EXPECT_EQ(1, controls[i]->List()->items().count());
        EXPECT_EQ(0u,
                  memos[i]->toPlainText().toStdString().find(std::string("Get:") + kNoNewRowText + ".Request:Ports."))
            << memos[i]->toPlainText().toStdString();
    }
    // The column, then the first row's instance once; nothing more, neither at once nor a while
    // later (then the test's own Get, after all the walk sent).
    plat::testing::processEvents(2000);
    for (const Case& c : cases) {
        ASSERT_TRUE(AgentHasReadAllSent(c.address)) << c.answer;
        EXPECT_EQ(column + "\n" + column + ".1.1\n1.3.6.1.2.1.1.3.0\n", orvtest::fileText(dir.file(c.answer)))
            << c.answer;
    }
}

// An agent whose table never ends (the test's own agent): the walk takes as many rows as its
// bound, ends there saying so, keeps the rows, and asks nothing more.
TEST_F(DeviceFormTest, WalkOfAnAgentThatNeverEndsItsViewStopsAtItsBound)
{
    const std::string column = "1.3.6.1.4.1.32473.8.3.1";
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.7:161";
    const orvtest::SimSwitch agent({"", "endless " + column + "\n"}, options);
    static OidDescriptor rows[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"1.3.6.1.4.1.32473.8.3.1", "Value", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {}};
    constexpr uint32_t kBound = 40;
    plat::Form form;
    auto* control = new CvSnmpOIDsListviewControl(&form, &form);
    control->SetTimeout(kReplyMs);
    control->Attach(new plat::ListView(form.client()), rows, CV_MODE_TABLE, 0);
    control->SetTarget("127.0.0.7", "public", "private");
    auto* memo = new QPlainTextEdit(form.client());
    control->SetStatusTarget("Values", memo, nullptr);
    control->SetWalkLimit(kBound);
    control->Refresh(1);
    EXPECT_EQ(CV_STATE_FAILED, control->Wait(1, 1));
    EXPECT_EQ(CVSNMP_TOO_MANY_ITEMS, control->LastResult().status);
    EXPECT_EQ(kBound, control->GetCount());
    ASSERT_EQ(int(kBound), control->List()->items().count());
    EXPECT_EQ(std::to_string(kBound), control->List()->items().item(int(kBound) - 1)->caption());
    EXPECT_EQ(0u, memo->toPlainText().toStdString().find("Get:Too many items!.Request:Values."))
        << memo->toPlainText().toStdString();
    // The column, then each row but the last once (then the test's own Get, after all the walk
    // sent).
    plat::testing::processEvents(300);
    ASSERT_TRUE(AgentHasReadAllSent("127.0.0.7"));
    std::vector<std::string> lines;
    for (const orvtest::AgentPdu& pdu : agent.pdus())
        if (pdu.type == "getnext" && !pdu.varbinds.empty())
            lines.push_back(pdu.varbinds.front().oid);
    ASSERT_EQ(kBound, lines.size());
    EXPECT_EQ(column, lines.front());
    EXPECT_EQ(column + "." + std::to_string(kBound - 1), lines.back());
}

// A sparse table whose later entry's first cell comes in a type its column cannot show: every
// entry the agent holds is listed, as a walk of each column alone finds it, whether the walk asks
// its columns at once or one at a time; the wrong-typed cell is unknown with its reason, and the
// walk's status names each field by what happened to it.
TEST_F(DeviceFormTest, EveryEntryIsListedWhateverTypeItsFirstCellComesIn)
{
    const std::string c = "1.3.6.1.4.1.32473.8.5.1.1.";
    static OidDescriptor rows[] = {{"1.3.6.1.4.1.32473.8.5.1.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {"1.3.6.1.4.1.32473.8.5.1.1.2", "Source", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                   {"1.3.6.1.4.1.32473.8.5.1.1.3", "Target", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                   {"1.3.6.1.4.1.32473.8.5.1.1.4", "Status", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                   {}};
    const struct {
        const char* shape;
        std::string snmprec;
        std::vector<std::string> lines;
        int wrongLine;      // the line with the wrong-typed cell
        const char* reason; // what the Source editor says of that line
        std::string status; // the walk's status text
    } cases[] = {
        // No index column; entry 1 without its source, entry 8 with only its source, a string.
        {"a later entry's only cell a string",
         c + "2.8|4|bad\n" + c + "3.1|2|1\n" + c + "4.1|2|3\n",
         {"1||1|3", "8|||"},
         1,
         "The agent answered OCTET STRING",
         "Bad value type in field(Source)! The agent answered OCTET STRING. The agent gave no value in "
         "field(Source, Target, Status)!"},
        // The wrong-typed entry before whole and partial ones.
        {"the wrong-typed entry first",
         c + "2.2|4|bad\n" + c + "2.5|2|4\n" + c + "3.5|2|1\n" + c + "4.5|2|3\n" + c + "3.6|2|2\n",
         {"2|||", "5|4|1|3", "6||2|"},
         0,
         "The agent answered OCTET STRING",
         "Bad value type in field(Source)! The agent answered OCTET STRING. The agent gave no value in "
         "field(Source, Target, Status)!"},
        // The index column served for the later entry alone, as an address.
        {"a later entry's index an address",
         c + "1.9|64|10.0.0.1\n" + c + "2.3|2|7\n" + c + "3.3|2|1\n" + c + "4.3|2|2\n",
         {"3|7|1|2", "|||"},
         1,
         "The agent gave no value",
         "Bad value type in field(Index)! The agent answered IpAddress. The agent gave no value in "
         "field(Source, Target, Status)!"},
    };
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.8:161";
    for (const auto& k : cases) {
        const orvtest::SimSwitch agent({k.snmprec, ""}, options);
        for (const bool chunks : {false, true}) {
            SCOPED_TRACE(std::string(k.shape) + (chunks ? ", a column at a time" : ", the columns at once"));
            plat::Form form;
            auto* list = new plat::ListView(form.client());
            auto* source = new QLineEdit(form.client());
            auto* control = new CvSnmpOIDsListviewControl(&form, &form);
            control->SetTimeout(kReplyMs);
            control->SetTarget("127.0.0.8", "public", "private");
            control->Attach(list, rows, CV_MODE_TABLE, 0);
            control->AttachEditor(1, source);
            control->SetFlags(CV_FLAG_QUIET_FAIL | (chunks ? CV_FLAG_CHUNKS : 0));
            control->Refresh(1);
            ASSERT_EQ(CV_STATE_FAILED, control->Wait(1, 1)) << control->LastResult().message;
            std::vector<std::string> lines;
            for (int i = 0; i < list->items().count(); ++i) {
                const plat::ListItem* item = list->items().item(i);
                std::string line = item->caption();
                for (int s = 0; s < 3; ++s)
                    line += "|" + item->subItem(s);
                lines.push_back(line);
            }
            EXPECT_EQ(k.lines, lines);
            EXPECT_EQ(CVSNMP_BAD_VALUE_TYPE, control->LastResult().status);
            EXPECT_EQ(k.status, control->LastResult().message);
            // The wrong-typed cell, chosen, shows nothing and says why.
            ASSERT_LT(k.wrongLine, list->items().count());
            list->setSelected(list->items().item(k.wrongLine));
            EXPECT_EQ("", source->text().toStdString());
            EXPECT_EQ(k.reason, source->placeholderText().toStdString());
        }
    }
}

// A table whose index the walk reads from the instance, and whose first column holds no object at
// all: each line names its row, whether the walk asks its columns at once or one at a time (a
// step's first request then answers past its column only).
TEST_F(DeviceFormTest, ARowsIndexIsItsInstanceWhicheverColumnHoldsIt)
{
    const std::string c = "1.3.6.1.4.1.32473.8.6.1.1.";
    static OidDescriptor rows[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"1.3.6.1.4.1.32473.8.6.1.1.2", "Source", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {"1.3.6.1.4.1.32473.8.6.1.1.3", "Target", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {"1.3.6.1.4.1.32473.8.6.1.1.4", "Status", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {}};
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.8:161";
    const orvtest::SimSwitch agent({c + "3.1|2|1\n" + c + "4.1|2|3\n" + c + "3.8|2|2\n", ""}, options);
    for (const bool chunks : {false, true}) {
        SCOPED_TRACE(chunks ? "a column at a time" : "the columns at once");
        plat::Form form;
        auto* list = new plat::ListView(form.client());
        auto* control = new CvSnmpOIDsListviewControl(&form, &form);
        control->SetTimeout(kReplyMs);
        control->SetTarget("127.0.0.8", "public", "private");
        control->Attach(list, rows, CV_MODE_TABLE, 0);
        control->SetFlags(CV_FLAG_QUIET_FAIL | (chunks ? CV_FLAG_CHUNKS : 0));
        control->Refresh(1);
        ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1)) << control->LastResult().message;
        std::vector<std::string> lines;
        for (int i = 0; i < list->items().count(); ++i) {
            const plat::ListItem* item = list->items().item(i);
            lines.push_back(item->caption() + "|" + item->subItem(0) + "|" + item->subItem(1) + "|" + item->subItem(2));
        }
        EXPECT_EQ((std::vector<std::string>{"1||1|3", "8||2|"}), lines);
    }
}

TEST_F(DeviceFormTest, CounterSamplesAreIncreasesAcrossAWrap)
{
    plat::Form form;
    auto* view = new QChartView(form.client());
    view->chart()->addSeries(new QLineSeries);
    view->chart()->addSeries(new QLineSeries);
    static OidDescriptor counters[] = {{"1.3.6.1.4.1.32473.9.1", "Counter", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                       {"1.3.6.1.4.1.32473.9.2", "Gauge", CV_TYPE_GAUGE, CV_ACCESS_READ},
                                       {}};
    auto* chart = new CvSnmpOIDsChartControl(&form, &form);
    chart->Bind(counters, CV_MODE_SCALAR, 0, 1, 0.0);
    chart->AttachCharts({view});
    chart->SetHistory(3, 5);
    auto sample = [&](const char* counter, const char* gauge) {
        *counters[0].value = counter;
        *counters[1].value = gauge;
        chart->OnValuesReceived(counters);
    };
    // Nothing is drawn before a series' first sample.
    EXPECT_EQ((std::vector<double>{}), chart->SeriesValues(0));
    sample("4294967290", "7"); // the first reading: no counter sample, the gauge is plotted
    EXPECT_EQ((std::vector<double>{}), chart->SeriesValues(0));
    EXPECT_EQ((std::vector<double>{7.0 / 5}), chart->SeriesValues(1));
    sample("5", "7"); // wrapped: 6 up to 2^32 and 5 on
    EXPECT_EQ(11.0, chart->Sample(0, 1));
    sample("1005", "7"); // with the rate flag and 5 s: 1000 shows as 200
    EXPECT_EQ((std::vector<double>{11.0 / 5, 200}), chart->SeriesValues(0));
    sample("2005", "7"); // the fourth sample overwrites the first slot
    EXPECT_EQ((std::vector<double>{11.0 / 5, 200, 200}), chart->SeriesValues(0));
    EXPECT_DOUBLE_EQ(220, chart->AxisMaximum(0));
    // A poll that gave the counter no value of its type: the series holds its last point, and the
    // next increase counts from the last value read.
    counters[0].unknown = true;
    sample("", "7");
    EXPECT_EQ((std::vector<double>{200, 200, 200}), chart->SeriesValues(0));
    counters[0].unknown = false;
    sample("3005", "7");
    EXPECT_EQ((std::vector<double>{200, 200, 200}), chart->SeriesValues(0));
}

} // namespace
