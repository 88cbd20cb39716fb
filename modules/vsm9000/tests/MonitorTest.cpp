// The Monitor commands' chart forms against the simulated chassis under the manual clock: the
// selected port's title and instance, the first point, the history settings and which form
// writes status lines.
#include "MonitorFixture.h"

#include <devlib/controls/CvSnmpOIDsChartControl.h>
#include <devlib/profile/CvSnmpDevicePanelStacker.h>
#include <modules/common/tests/DesktopRun.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/Portstatistics.h>
#include <plat/Controls.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/TextFit.h>
#include <plat/testing/UserInput.h>

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTextDocument>

#include <algorithm>

namespace vsm9000::testing {
namespace {

// A column, 1, the module index and the port follow this base: column 4 of port 7 on module index
// 3 ends in .4.1.3.7.
const std::string kStats = kEnterprise + ".11.28.2.4.3.1";

class MonitorTest : public ChassisFormTest {
protected:
    // Seeds the agent before a test calls open(), as addModule requires. Every counter starts at
    // 1000, so a test that raises one knows the increase in advance.
    void SetUp() override
    {
        ChassisFormTest::SetUp();
        // A Tx module at module index 3 (Slot2), its port 7 counting.
        addModule(3, 1, 16);
        // Covers every column the three forms poll, the lowest being 4 and the highest 27.
        for (int column = 4; column <= 27; ++column)
            setCounter(column, 1000);
        plat::enableManualClock();
    }
    void setCounter(int column, uint64_t value)
    {
        ASSERT_EQ("ok",
                  agent.control("set " + kStats + "." + std::to_string(column) + ".1.3.7 65 " + std::to_string(value)));
    }
    // Port 7 of the module at index 3 selected, the Monitor form of `item` runs `inside`.
    bool monitor(const std::string& item, const std::string& formName,
                 const std::function<void(modules::TPortStatisticsForm&)>& inside)
    {
        // Both arguments count from 0: the third panel is module index 3, and its button 6 is port
        // 7.
        selectPort(2, 6);
        // The cast to a reference throws when the form is of another type, so the callback never
        // sees a wrong one.
        return fromMenu(item, formName, [&](QWidget& w) { inside(dynamic_cast<modules::TPortStatisticsForm&>(w)); });
    }
    // Moves the manual clock and waits until the chart has no request under way. A poll goes out
    // only if the clock reaches the chart's interval; short of that the chart is idle already and
    // the wait ends at once.
    void poll(modules::TPortStatisticsForm& f, uint64_t ms = 1000)
    {
        plat::advanceClock(ms);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
    }
};

// The points a line shows (the history's empty places are 0).
size_t points(const devlib::CvSnmpOIDsChartControl& chart, int row)
{
    // A sample whose rate is 0 looks like an empty place here, so tests must raise the counter
    // before a poll they want counted.
    const std::vector<double> values = chart.SeriesValues(row);
    return size_t(std::count_if(values.begin(), values.end(), [](double v) { return v != 0; }));
}

// Opens the three forms one after another on one main window and checks that a single Get fetches
// all counters of the form.
TEST_F(MonitorTest, EachFormPollsItsCountersOfTheSelectedPort)
{
    // The tabs, seriesPerChart and axes lists run in parallel, one entry per chart, and the series
    // add up to the columns: 2 + 2 + 6 = 10 for PortAnalysis1.
    struct Case {
        const char* item;
        const char* form;
        std::vector<int> columns;
        std::vector<std::string> tabs;
        std::vector<int> seriesPerChart;
        std::vector<std::string> axes;
        bool statusLines;
    } cases[] = {
        {"PortTraffics1",
         "PortTrafficForm",
         {4, 5, 6, 7},
         {"Bytes Received/Transmitted", "Frames Received/Transmitted"},
         {2, 2},
         {"Bytes/Sec", "Frames/Sec"},
         false},
        {"PortErrors1",
         "PortErrorForm",
         {12, 13, 14, 15, 16, 17, 24, 27},
         {"Invalid Packets", "Invalid Frames"},
         {4, 4},
         {"Frames/sec", "Frames/sec"},
         true},
        {"PortAnalysis1",
         "PortPacketForm",
         {10, 26, 11, 25, 18, 19, 20, 21, 22, 23},
         {"Broadcast Frames Received/Transmitted", "Multicast Frames Received/Transmitted", "Varied-Size Frames"},
         {2, 2, 6},
         {"Frames/sec", "Frames/sec", "Frames/sec"},
         false},
    };
    ASSERT_NO_FATAL_FAILURE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The agent's log keeps growing across the cases, so the count is taken anew before each
        // form opens.
        const size_t before = requests("get", kStats);
        EXPECT_TRUE(monitor(c.item, c.form, [&](modules::TPortStatisticsForm& f) {
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
            const auto gets = agent.requests("get", kStats);
            ASSERT_EQ(before + 1, gets.size());
            for (int column : c.columns)
                EXPECT_NE(std::string::npos,
                          gets.back().find("\"oid\":\"" + kStats + "." + std::to_string(column) + ".1.3.7\""))
                    << column;
            ASSERT_EQ(c.tabs.size(), f.Charts.size());
            for (size_t k = 0; k < f.Charts.size(); ++k) {
                QChart* chart = f.Charts[k]->chart();
                EXPECT_EQ(c.tabs[k], f.PageControl->tabText(int(k)).toStdString());
                QTextDocument title; // the chart's title is drawn as rich text
                title.setHtml(chart->title());
                EXPECT_EQ("Slot:2   Port:7", title.toPlainText().toStdString());
                EXPECT_EQ(c.seriesPerChart[k], chart->series().size());
                EXPECT_EQ(c.axes[k], chart->axes(Qt::Vertical).at(0)->titleText().toStdString());
            }
            EXPECT_EQ(0, f.PageControl->currentIndex());
            EXPECT_EQ("10", f.CB_HistoryCount->currentText().toStdString());
            EXPECT_EQ(5, f.CB_HistoryCount->count());
            EXPECT_EQ("1", f.CB_Interval->currentText().toStdString());
            const std::string status = f.StatusBar->panel(0)->text();
            // Compares two truth values: a form with status lines must have written one by now,
            // and a form without must still show an empty panel.
            EXPECT_EQ(c.statusLines, !status.empty()) << status;
            if (c.statusLines)
                EXPECT_NE(std::string::npos, status.find("Port Error")) << status;
            f.resize(680, 460);
            picture(f, std::string(c.form));
        }));
    }
}

// A counter's rate needs two readings, so the first poll only gives the base to subtract from.
TEST_F(MonitorTest, TheFirstPointComesWithTheSecondPollAndOnlyTheErrorFormWritesLines)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(monitor("PortTraffics1", "PortTrafficForm", [&](modules::TPortStatisticsForm& f) {
        devlib::CvSnmpOIDsChartControl* chart = f.Chart;
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return chart->Idle(); }));
        EXPECT_EQ(0u, points(*chart, 0));
        // From 1000 to 3000 within the one second that poll() advances gives 2000 per second.
        setCounter(4, 3000);
        poll(f);
        EXPECT_EQ(1u, points(*chart, 0));
        EXPECT_EQ(2000, chart->SeriesValues(0).back());
        EXPECT_EQ(1u, chart->SeriesValues(0).size()); // nothing drawn before the first sample
    }));
    EXPECT_TRUE(monitor("PortErrors1", "PortErrorForm", [&](modules::TPortStatisticsForm& f) {
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
        const std::string first = f.StatusBar->panel(0)->text();
        EXPECT_NE("", first);
        // Emptied so that the text found after the next poll can only come from that poll.
        f.StatusBar->panel(0)->setText("");
        poll(f);
        EXPECT_NE("", f.StatusBar->panel(0)->text());
    }));
}

// Apply is pressed twice: first with history and interval unchanged, which keeps the points, then
// with both changed, which drops them.
TEST_F(MonitorTest, ApplyWithANewHistoryClearsTheLinesAndPollsOnceAMinute)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(monitor("PortAnalysis1", "PortPacketForm", [&](modules::TPortStatisticsForm& f) {
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
        // Column 10 is the form's row 0; raising it by 500 makes the next point differ from 0 and
        // so be counted.
        setCounter(10, 1500);
        poll(f);
        ASSERT_EQ(1u, points(*f.Chart, 0));
        // A scale other than 1 is set so that the reset by Apply can be seen.
        f.Chart->SetScale(2.0);
        // Apply without a change only decides the 3D look (and the scale).
        plat::testing::tick(f.CK_3D, true);
        ASSERT_TRUE(plat::testing::clickButton(*f.client(), "Apply"));
        EXPECT_EQ(1u, points(*f.Chart, 0));
        EXPECT_EQ(1.0, f.Chart->Scale());
        for (QChartView* view : f.Charts)
            EXPECT_TRUE(modules::IsChart3D(view));

        plat::testing::choose(f.CB_HistoryCount, "120");
        plat::testing::choose(f.CB_Interval, "60");
        ASSERT_TRUE(plat::testing::clickButton(*f.client(), "Apply"));
        EXPECT_EQ(0u, points(*f.Chart, 0));
        EXPECT_EQ(120u, f.Chart->HistoryLength());
        EXPECT_EQ(60u, f.Chart->Interval());
        // Lets a poll that is under way end before the Gets are counted, or it would be taken for
        // one of the later polls.
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
        const size_t gets = requests("get", kStats);
        // One second short of the 60 second interval nothing may go out; the further second
        // completes it and brings exactly one Get.
        poll(f, 59000);
        EXPECT_EQ(gets, requests("get", kStats));
        poll(f, 1000);
        EXPECT_EQ(gets + 1, requests("get", kStats));
    }));
}

} // namespace
} // namespace vsm9000::testing

namespace vsm9000::testing {
namespace {

// On the running clock: a silent chassis times the polls out; only the error form says so.
TEST_F(ChassisFormTest, TimedOutPollsAreReportedByTheErrorFormOnly)
{
    addModule(3, 1, 16);
    ASSERT_NO_FATAL_FAILURE(open());
    selectPort(2, 6);
    struct Case {
        const char* item;
        const char* form;
        bool lines;
    } cases[] = {{"PortTraffics1", "PortTrafficForm", false},
                 {"PortErrors1", "PortErrorForm", true},
                 {"PortAnalysis1", "PortPacketForm", false}};
    for (const Case& c : cases) {
        const bool lines = c.lines;
        const char* item = c.item;
        const char* form = c.form;
        SCOPED_TRACE(item);
        EXPECT_TRUE(fromMenu(item, form, [&](QWidget& w) {
            auto& f = dynamic_cast<modules::TPortStatisticsForm&>(w);
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
            // The agent falls silent only after the first poll has been answered, so the time-out
            // belongs to a later poll of a form that opened normally.
            ASSERT_EQ("ok", agent.control("silent on"));
            f.StatusBar->panel(0)->setText("");
            // Waits for the result and not for Idle(), which is also true between two polls and
            // would end the wait too early.
            ASSERT_TRUE(plat::testing::processEventsUntil(
                [&] { return f.Chart->LastResult().status == devlib::CVSNMP_TIMEOUT; }, 8s));
            const std::string status = f.StatusBar->panel(0)->text();
            EXPECT_EQ(lines, status.find("Timeout!") != std::string::npos) << status;
            if (!lines)
                EXPECT_EQ("", status);
            // The next case needs its first poll answered, so the agent must speak again before
            // this form closes.
            ASSERT_EQ("ok", agent.control("silent off"));
        }));
    }
}

// Under a window manager (openbox on an X server of the test's own), Port Information and the
// three statistics windows of a selected port open from the menus inside the screen and clear of
// the main window's title and menu bar, the main window where it starts: run in a child by
// PortWindows.UnderAWindowManager, on a desktop's screen and on one of 1024 x 768.
using PortWindowsTest = ChassisFormTest;

// The alias gives these tests a suite name of their own on the same fixture, which lets the parent
// test pick them by name.
TEST_F(PortWindowsTest, OpenInsideTheScreenUnderAWindowManager)
{
    if (!modules::testing::OnDesktopChild())
        GTEST_SKIP() << "runs on the X server of PortWindows.UnderAWindowManager";
    // The window manager has to be running before the first window opens, as the placement it
    // gives is what is checked.
    ASSERT_TRUE(plat::testing::waitForWindowManager());
    addModule(3, 1, 16);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(plat::testing::waitForPlacement(*main));
    selectPort(2, 6);
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // others follow it.
    for (auto [item, name] : {std::pair{"Port_Info", "PortConfigForm"},
                              {"PortTraffics1", "PortTrafficForm"},
                              {"PortErrors1", "PortErrorForm"},
                              {"PortAnalysis1", "PortPacketForm"}}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(fromMenu(item, name, [](QWidget& w) {
            EXPECT_TRUE(plat::testing::waitForPlacement(w));
            // The fault comes back as text, empty when there is none, so a failure prints what is
            // wrong with the placement.
            EXPECT_EQ("", plat::testing::placementFault(w));
        }));
    }
    // Checked after all four forms have come and gone, so a main window moved by one of them is
    // noticed too.
    EXPECT_EQ("", plat::testing::placementFault(*main));
}

} // namespace

TEST(PortWindows, UnderAWindowManager)
{
    // The test is named by a string: renaming the suite or the test above means changing it in
    // both calls.
    modules::testing::ExpectPassesOnDesktop("vsm9000", "PortWindowsTest.OpenInsideTheScreenUnderAWindowManager");
    modules::testing::ExpectPassesOnDesktop("vsm9000", "PortWindowsTest.OpenInsideTheScreenUnderAWindowManager",
                                            {1024, 768});
}

} // namespace vsm9000::testing
