// The port statistics charts against the simulated switch under the manual clock: the selected
// port's instance and title, per-second rates across a counter wrap, the history settings, a
// failed poll, and closing while an answer is outstanding.
#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QValueAxis>

#include <CvSnmpOIDsChartControl.h>
#include <plat/Controls.h>
#include <plat/MessageWindow.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include "Main.h"
#include "Panel.h"
#include "Portstatistics.h"
#include "VlanFixture.h"

namespace vsm7421g::testing {
namespace {

const std::string kStats = "1.3.6.1.4.1.32473.11.24.3.3.1";

class StatisticsTest : public VlanTest {
protected:
    void SetUp() override
    {
        VlanTest::SetUp();
        plat::enableManualClock();
    }
    void TearDown() override
    {
        VlanTest::TearDown();
        plat::disableManualClock();
    }
    // Selects the port on the panel and opens the Monitor form of `menu` on it.
    bool monitor(const std::string& button, const std::string& menu, const std::string& formName,
                 const std::function<void(TPortStatisticsForm&)>& inside)
    {
        TPortButton* port = form->Panel->Button(button);
        if (form->Panel->PressedPort() != port)
            form->Panel->SB_Uplink1Click(port);
        return fromMenu(menu, formName, [&](QWidget& w) { inside(dynamic_cast<TPortStatisticsForm&>(w)); });
    }
    // One poll period of `ms`: the timers fire, then the answers arrive.
    void poll(TPortStatisticsForm& f, uint64_t ms = 1000)
    {
        plat::advanceClock(ms);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
    }
    void setCounter(int column, const std::string& instance, uint64_t value)
    {
        ASSERT_EQ("ok", agent->control("set " + kStats + "." + std::to_string(column) + "." + instance + " 65 " +
                                       std::to_string(value)));
    }
};

// Each form reads its table's counters of the selected port and draws one series per counter.
TEST_F(StatisticsTest, EachFormReadsItsCountersOfTheSelectedPort)
{
    struct Case {
        const char* menu;
        const char* form;
        std::vector<int> columns;
        std::vector<int> seriesPerChart;
        const char* axis;
    } cases[] = {
        {"CM_PortTraffic", "PortTrafficForm", {3, 4, 5, 6}, {2, 2}, "Bytes/sec"},
        {"CM_PortPacket", "PortPacketForm", {9, 25, 10, 24, 17, 18, 19, 20, 21, 22}, {2, 2, 6}, "Frames/sec"},
        {"CM_PortError", "PortErrorForm", {11, 13, 15, 16, 12, 14, 23, 26}, {4, 4}, "Frames/sec"},
    };
    ASSERT_TRUE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        const size_t before = requestsWith(*agent, "get", kStats).size();
        EXPECT_TRUE(monitor("SB_M2P2", c.menu, c.form, [&](TPortStatisticsForm& f) {
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
            const auto gets = requestsWith(*agent, "get", kStats);
            ASSERT_EQ(before + 1, gets.size());
            for (int column : c.columns)
                EXPECT_NE(std::string::npos,
                          gets.back().find("\"oid\":\"" + kStats + "." + std::to_string(column) + ".2.2\""))
                    << column;
            ASSERT_EQ(c.seriesPerChart.size(), f.Charts.size());
            for (size_t k = 0; k < f.Charts.size(); ++k) {
                QChart* chart = f.Charts[k]->chart();
                EXPECT_EQ("Module:Slot1   Port:2", chart->title().toStdString());
                EXPECT_EQ(c.seriesPerChart[k], chart->series().size());
                EXPECT_EQ(k == 0 ? std::string(c.axis) : "Frames/sec",
                          chart->axes(Qt::Vertical).at(0)->titleText().toStdString());
            }
            EXPECT_EQ("60", f.CB_HistoryCount->currentText().toStdString());
            EXPECT_EQ("1", f.CB_Interval->currentText().toStdString());
            const std::string status = f.StatusBar->panel(0)->text();
            EXPECT_EQ(0u, status.find(std::string("Get:Ok!.Request:") + f.Spec.caption + ".")) << status;
            f.resize(640, 460);
            picture(f, c.form);
        }));
    }
}

TEST_F(StatisticsTest, RatesPerSecondAcrossAWrapAndAFailedPoll)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(monitor("SB_M2P2", "CM_PortTraffic", "PortTrafficForm", [&](TPortStatisticsForm& f) {
        devlib::CvSnmpOIDsChartControl* chart = f.Chart;
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return chart->Idle(); }));
        setCounter(3, "2.2", 5000);
        poll(f); // the reference
        setCounter(3, "2.2", 6000);
        poll(f);
        EXPECT_EQ(1000, chart->SeriesValues(0).back());
        EXPECT_EQ("1000 Bytes/sec", chart->ValueText(0));
        // The traffic chart's legend shows the last values.
        EXPECT_EQ("      Bytes Received  1000", f.Charts[0]->chart()->series().at(0)->name().toStdString());
        // A counter that went down wrapped: its true increase, never a negative point.
        setCounter(3, "2.2", 4294967000u);
        poll(f);
        setCounter(3, "2.2", 704);
        poll(f);
        EXPECT_EQ(1000, chart->SeriesValues(0).back());
        for (double v : chart->SeriesValues(0))
            EXPECT_GE(v, 0);
        // A failed poll writes its line and adds no point.
        const uint32_t position = chart->Position();
        ASSERT_EQ("ok", agent->control("error " + kStats + " 5"));
        poll(f);
        EXPECT_EQ(position, chart->Position());
        EXPECT_EQ(0u, f.StatusBar->panel(0)->text().find("Get:General error!")) << f.StatusBar->panel(0)->text();
        ASSERT_EQ("ok", agent->control("error off"));
        setCounter(3, "2.2", 8704);
        poll(f);
        EXPECT_EQ(position + 1, chart->Position());
        EXPECT_EQ(8000, chart->SeriesValues(0).back());
    }));
}

TEST_F(StatisticsTest, HistoryAndThreeDimensionsChangeOnlyWithApply)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(monitor("SB_M1P5", "CM_PortError", "PortErrorForm", [&](TPortStatisticsForm& f) {
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
        EXPECT_EQ("Module:Base   Port:5", f.Title);
        f.CB_HistoryCount->setCurrentText("180");
        f.CB_Interval->setCurrentText("60");
        f.CK_3D->setChecked(true);
        for (QChartView* view : f.Charts)
            EXPECT_FALSE(IsChart3D(view));
        EXPECT_EQ(1u, f.Chart->Interval());
        ASSERT_TRUE(plat::testing::clickButton(*f.client(), "Apply"));
        for (QChartView* view : f.Charts)
            EXPECT_TRUE(IsChart3D(view));
        EXPECT_EQ(180u, f.Chart->HistoryLength());
        EXPECT_EQ(60u, f.Chart->Interval());
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
        // One poll a minute from then on.
        const size_t gets = requestsWith(*agent, "get", kStats).size();
        poll(f, 59000);
        EXPECT_EQ(gets, requestsWith(*agent, "get", kStats).size());
        poll(f, 1000);
        EXPECT_EQ(gets + 1, requestsWith(*agent, "get", kStats).size());
        poll(f, 60000);
        EXPECT_EQ(gets + 2, requestsWith(*agent, "get", kStats).size());
    }));
}

TEST_F(StatisticsTest, ClosingWithADelayedAnswerEndsWithinTheBound)
{
    ASSERT_TRUE(open());
    QPointer<TPortPacketForm> f = new TPortPacketForm(nullptr, 1, 3);
    f->showForm();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f->Chart->Idle(); }));
    ASSERT_EQ("ok", agent->control("delay 2000"));
    plat::advanceClock(1000);
    EXPECT_FALSE(f->Chart->Idle());
    const auto started = std::chrono::steady_clock::now();
    f->closeForm();
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(f->Chart->Idle());
    EXPECT_FALSE(f->Chart->Polling());
    EXPECT_LT(waited, 30s);
    ASSERT_EQ("ok", agent->control("delay 0"));
    delete f.data();
}

} // namespace
} // namespace vsm7421g::testing
