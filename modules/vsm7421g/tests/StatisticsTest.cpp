// The port statistics charts against the simulated switch under the manual clock: the selected
// port's instance and title, per-second rates across a counter wrap, the history settings, a
// failed poll, and closing while an answer is outstanding.
#include "VlanFixture.h"

#include <devlib/controls/CvSnmpOIDsChartControl.h>
#include <modules/vsm7421g/Main.h>
#include <modules/vsm7421g/Panel.h>
#include <modules/vsm7421g/Portstatistics.h>
#include <plat/Controls.h>
#include <plat/MessageWindow.h>
#include <plat/Rtl.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>

#include <QAbstractAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QValueAxis>
#include <QXYSeries>

#include <set>

namespace vsm7421g::testing {
namespace {

// Prefix of the statistics objects. A counter is named by this, its column and its port instance,
// so column 3 of port 2 on slot 1 ends in ".3.2.2": the base is module 1 and slot 1 is module 2,
// as the chart titles in the tests show.
const std::string kStats = "1.3.6.1.4.1.32473.11.24.3.3.1";

// What a chart shows for one of its rich texts (title, axis title, legend entry).
std::string drawn(const QString& rich)
{
    // HTML folds runs of plain spaces and drops leading ones, so the blanks the tests expect come
    // through here just when the rich text protects them, for example as non-breaking spaces,
    // which toPlainText() gives back as ordinary ones.
    QTextDocument doc;
    doc.setHtml(rich);
    return doc.toPlainText().toStdString();
}

// The labels a value axis shows, bottom up.
std::vector<std::string> valueLabels(const QValueAxis& axis)
{
    // Rebuilds the labels from the axis's range, step and printf format instead of reading drawn
    // items, so it needs no layout and works for a page that was not shown.
    std::vector<std::string> labels;
    const QByteArray format = axis.labelFormat().toLatin1();
    // Adding the step up drifts: 0.1 three times gives slightly more than 0.3, and without the
    // 1e-9 the top label of such an axis would be lost. The limit of 100 ends the loop when the
    // step is 0 and v stands still.
    for (double v = axis.min(); v <= axis.max() + 1e-9 && labels.size() < 100; v += axis.tickInterval())
        labels.push_back(QString::asprintf(format.constData(), v).toStdString());
    return labels;
}

// Runs the chart tests on a clock that moves when a test moves it. A test sets counters on the
// agent, lets one interval pass with poll(), then compares the chart's numbers or what is drawn.
// Time advances by hand, but the requests still go to the agent and are answered through the event
// loop, which is why poll() waits after moving the clock.
class StatisticsTest : public VlanTest {
protected:
    void SetUp() override
    {
        VlanTest::SetUp();
        plat::enableManualClock();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base tears down first, while the clock is still manual, so the
        // timers do not go back to real time under objects that are being destroyed.
        VlanTest::TearDown();
        plat::disableManualClock();
    }
    // Selects the port on the panel and opens the Monitor form of `menu` on it.
    bool monitor(const std::string& button, const std::string& menu, const std::string& formName,
                 const std::function<void(TPortStatisticsForm&)>& inside)
    {
        // The port is clicked just when it is not the pressed one, so tests that open several
        // forms on one port in a loop leave the selection as it is.
        TPortButton* port = form->Panel->Button(button);
        if (form->Panel->PressedPort() != port)
            form->Panel->SB_Uplink1Click(port);
        // The cast is to a reference: a form of another type under the expected name throws
        // std::bad_cast instead of handing a null form to the check.
        return fromMenu(menu, formName, [&](QWidget& w) { inside(dynamic_cast<TPortStatisticsForm&>(w)); });
    }
    // One poll period of `ms`: the timers fire, then the answers arrive.
    void poll(TPortStatisticsForm& f, uint64_t ms = 1000)
    {
        // Idle() also holds when no poll fell due, so this returns at once for a step shorter than
        // the interval. A timeout fails the test, but the ASSERT leaves just this helper and the
        // caller goes on.
        plat::advanceClock(ms);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
    }
    void setCounter(int column, const std::string& instance, uint64_t value)
    {
        // This changes the agent's data alone. The chart learns of the new value at its next
        // reading, so a test sets the counter first and calls poll() afterwards.
        ASSERT_EQ("ok", agent->control("set " + kStats + "." + std::to_string(column) + "." + instance + " 65 " +
                                       std::to_string(value)));
    }
};

// Each form reads its table's counters of the selected port and draws one series per counter.
TEST_F(StatisticsTest, EachFormReadsItsCountersOfTheSelectedPort)
{
    // The columns are listed for the whole form, and seriesPerChart splits the same number over
    // its pages: 10 columns for the packet form make 2 + 2 + 6 series. The axis text is that of
    // the first chart; the later ones are expected to show frames.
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
        // The agent's log runs on through the loop, so the count is taken before the form opens.
        // Exactly one more request afterwards means that a single get carried the columns checked
        // below.
        const size_t before = requestsWith(*agent, "get", kStats).size();
        EXPECT_TRUE(monitor("SB_M2P2", c.menu, c.form, [&](TPortStatisticsForm& f) {
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
            const auto gets = requestsWith(*agent, "get", kStats);
            ASSERT_EQ(before + 1, gets.size());
            // The closing quote belongs to the pattern: without it, instance 2.2 would also be
            // found in 2.20.
            for (int column : c.columns)
                EXPECT_NE(std::string::npos,
                          gets.back().find("\"oid\":\"" + kStats + "." + std::to_string(column) + ".2.2\""))
                    << column;
            // An ASSERT, because the loop below uses k as an index into both lists.
            ASSERT_EQ(c.seriesPerChart.size(), f.Charts.size());
            for (size_t k = 0; k < f.Charts.size(); ++k) {
                QChart* chart = f.Charts[k]->chart();
                EXPECT_EQ("Module:Slot1   Port:2", drawn(chart->title()));
                EXPECT_EQ(c.seriesPerChart[k], chart->series().size());
                EXPECT_EQ(k == 0 ? std::string(c.axis) : "Frames/sec",
                          drawn(chart->axes(Qt::Vertical).at(0)->titleText()));
            }
            EXPECT_EQ("60", f.CB_HistoryCount->currentText().toStdString());
            EXPECT_EQ("1", f.CB_Interval->currentText().toStdString());
            const std::string status = f.StatusBar->panel(0)->text();
            // Position 0 means that the status line begins with this text; what follows the
            // caption is left open.
            EXPECT_EQ(0u, status.find(std::string("Get:Ok!.Request:") + f.Spec.caption + ".")) << status;
            f.resize(640, 460);
            picture(f, c.form);
        }));
    }
}

// Follows one counter through a normal step, a wrap and a failed poll. The steps build on each
// other, since a rate is the difference to the reading before it, so a value changed early in the
// test changes the expectations after it.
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
        // 6000 - 5000 = 1000 bytes in the one second between the two polls.
        EXPECT_EQ(1000, chart->SeriesValues(0).back());
        EXPECT_EQ("1000 Bytes/sec", chart->ValueText(0));
        // The traffic chart's legend shows the last values.
        EXPECT_EQ("      Bytes Received  1000", drawn(f.Charts[0]->chart()->series().at(0)->name()));
        // A counter that went down wrapped: its true increase, never a negative point.
        setCounter(3, "2.2", 4294967000u);
        // This reading moves the reference close to the top of the 32-bit range. Its own rate is
        // huge but positive, so the check for negative points below holds for it too.
        poll(f);
        // From 4294967000 it is 296 to the wrap at 4294967296, and 704 more make 1000. A plain
        // subtraction would give a large negative number.
        setCounter(3, "2.2", 704);
        poll(f);
        EXPECT_EQ(1000, chart->SeriesValues(0).back());
        for (double v : chart->SeriesValues(0))
            EXPECT_GE(v, 0);
        // A failed poll writes its line and adds no point.
        const uint32_t position = chart->Position();
        // The agent now answers requests for these objects with an error, so the poll completes
        // and the chart becomes idle, but without values.
        ASSERT_EQ("ok", agent->control("error " + kStats + " 5"));
        poll(f);
        EXPECT_EQ(position, chart->Position());
        EXPECT_EQ(0u, f.StatusBar->panel(0)->text().find("Get:General error!")) << f.StatusBar->panel(0)->text();
        ASSERT_EQ("ok", agent->control("error off"));
        // The last good reading was 704, and 704 + 8000 = 8704. The failed poll must not have
        // touched that reference.
        setCounter(3, "2.2", 8704);
        poll(f);
        EXPECT_EQ(position + 1, chart->Position());
        // The full 8000 is expected although two intervals have passed since the last good
        // reading; a rate spread over both seconds would be 4000.
        EXPECT_EQ(8000, chart->SeriesValues(0).back());
    }));
}

// How the charts read: what is drawn before the first sample, the legend against the value panel,
// the axis labels, the room for the largest value, the time labels, the texts' blanks, the tabs.
TEST_F(StatisticsTest, ChartsReadAsDrawn)
{
    using Check = std::function<void(TPortStatisticsForm&)>;
    struct Case {
        const char* what;
        const char* menu;
        const char* form;
        Check check;
    };
    // Gives null when the vertical axis is not a value axis, and the caller dereferences the
    // result directly.
    auto value = [](TPortStatisticsForm& f, int chart) {
        return qobject_cast<QValueAxis*>(f.Charts[size_t(chart)]->chart()->axes(Qt::Vertical).at(0));
    };
    // The cases that measure geometry call this first, because sizes and positions are settled
    // once the page is current and its pending layout events have run.
    auto showPage = [](TPortStatisticsForm& f, int page) {
        f.PageControl->setCurrentIndex(page);
        plat::testing::processEvents(250); // the chart lays out, then its value panel is placed
    };
    // Each case gets a newly opened form from the loop at the end of the test. The lambdas capture
    // the fixture and the two helpers by reference, so they are valid within this test body.
    const Case cases[] = {
        {"no line before the first sample", "CM_PortTraffic", "PortTrafficForm",
         [&](TPortStatisticsForm& f) {
             EXPECT_TRUE(f.Chart->SeriesValues(0).empty()); // the first reading is the reference
             setCounter(3, "2.2", 1000);
             poll(f);
             // One interval after the reference gives the first rate and so a single point.
             const auto* line = qobject_cast<QXYSeries*>(f.Charts[0]->chart()->series().at(0));
             ASSERT_EQ(1, line->count());
             // The history of 60 points has the positions 0 to 59.
             EXPECT_EQ(59, line->at(0).x()); // the newest point, at the right end
         }},
        {"the legend shows the value panel's value, also after Apply", "CM_PortTraffic", "PortTrafficForm",
         [&](TPortStatisticsForm& f) {
             setCounter(3, "2.2", 5000);
             poll(f);
             // 50150590 - 5000 = 50145590, the value that has to survive Apply below.
             setCounter(3, "2.2", 50150590);
             poll(f);
             EXPECT_EQ("50145590 Bytes/sec", f.Chart->ValueText(0));
             plat::testing::choose(f.CB_HistoryCount, "10");
             ASSERT_TRUE(plat::testing::clickButton(*f.client(), "Apply"));
             // A reference reading yields no rate, so the panel and the legend are both expected
             // to keep the last value from before Apply.
             poll(f); // the new history's reference reading
             EXPECT_EQ("50145590 Bytes/sec", f.Chart->ValueText(0));
             EXPECT_EQ("      Bytes Received  50145590", drawn(f.Charts[0]->chart()->series().at(0)->name()));
             // The increases are 10000, 30000 and 10000. With the larger one in the middle, a
             // legend that showed the maximum instead of the last value would fail.
             for (uint64_t v : {50160590u, 50190590u, 50200590u}) {
                 setCounter(3, "2.2", v);
                 poll(f);
             }
             EXPECT_EQ("10000 Bytes/sec", f.Chart->ValueText(0));
             EXPECT_EQ("      Bytes Received  10000", drawn(f.Charts[0]->chart()->series().at(0)->name()));
             showPage(f, 0);
             EXPECT_TRUE(plat::testing::grabToPng(f, plat::testing::outputDir() + "/vsm7421g-traffic-after-apply.png"));
         }},
        {"the legend holds a name with a ten-digit value", "CM_PortTraffic", "PortTrafficForm",
         [&](TPortStatisticsForm& f) {
             setCounter(3, "2.2", 0);
             poll(f);
             // From 0 to the largest 32-bit value in one second, the widest rate that a counter of
             // this size can give.
             setCounter(3, "2.2", 4294967295u);
             poll(f);
             showPage(f, 0);
             QLegend* legend = f.Charts[0]->chart()->legend();
             const QString name = legend->markers().at(0)->label();
             EXPECT_EQ("      Bytes Received  4294967295", drawn(name));
             // The entry's text beside its marker (about 20 px with its spacing) within the legend.
             EXPECT_LE(QFontMetrics(legend->font()).horizontalAdvance(drawn(name).c_str()) + 20,
                       int(legend->geometry().width()));
         }},
        {"value labels as precise as a small range needs", "CM_PortError", "PortErrorForm",
         [&](TPortStatisticsForm& f) {
             // The counter starts at 0 and rises by 1 a second, so the rate stays at 1 and the
             // axis covers a very small range, where labels rounded to whole numbers would repeat.
             for (uint64_t v : {1u, 2u, 3u}) {
                 setCounter(11, "2.2", v);
                 poll(f);
             }
             const std::vector<std::string> labels = valueLabels(*value(f, 0));
             EXPECT_GE(labels.size(), 4u);
             // Two labels that round to the same text shrink the set, so equal sizes mean that the
             // labels differ from each other.
             EXPECT_EQ(labels.size(), std::set<std::string>(labels.begin(), labels.end()).size())
                 << ::testing::PrintToString(labels);
             EXPECT_EQ("0.0", labels.front());
         }},
        {"the value panel holds ten digits and the unit beside the plot", "CM_PortTraffic", "PortTrafficForm",
         [&](TPortStatisticsForm& f) {
             // Column 5 is the third counter of the traffic form: series 2 of the control, and the
             // first one on the second chart, hence page 1 below.
             setCounter(5, "2.2", 0);
             poll(f);
             setCounter(5, "2.2", 4294967295u);
             poll(f);
             showPage(f, 1);
             EXPECT_EQ("4294967295 Frames/sec", f.Chart->ValueText(2));
             QChartView* view = f.Charts[1];
             // The value labels are found by their text, as the form offers no direct access used
             // here. The ten-digit value with its unit picks out the one to measure.
             QLabel* label = nullptr;
             for (QLabel* l : view->findChildren<QLabel*>())
                 if (l->text().toStdString() == f.Chart->ValueText(2))
                     label = l;
             ASSERT_NE(nullptr, label);
             ASSERT_TRUE(label->isVisible());
             EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
             const QRectF plot = view->chart()->plotArea();
             // The label's parent is the panel. Its edges are mapped into the view, and the plot's
             // corner goes from chart to scene to view, so that both are compared in the same
             // pixels.
             const QPoint panelLeft = label->parentWidget()->mapTo(view, QPoint(0, 0));
             EXPECT_GT(panelLeft.x(), view->mapFromScene(view->chart()->mapToScene(plot.topRight())).x());
             EXPECT_LE(label->parentWidget()->mapTo(view, QPoint(label->parentWidget()->width(), 0)).x(),
                       view->width());
         }},
        {"time labels apart", "CM_PortTraffic", "PortTrafficForm",
         [&](TPortStatisticsForm& f) {
             plat::TDateTime now = plat::EncodeDateTime(2024, 5, 6, 11, 54, 1);
             // The time labels come from this source, which is moved by hand, separately from the
             // manual clock that fires the polls.
             plat::setNowSource([&] { return now; });
             plat::testing::choose(f.CB_HistoryCount, "20");
             ASSERT_TRUE(plat::testing::clickButton(*f.client(), "Apply"));
             for (int i = 0; i < 20; ++i) {
                 // A TDateTime counts in days, so one second is 1/86400, in step with the
                 // one-second poll that follows.
                 now += 1.0 / 86400;
                 poll(f);
             }
             // The source refers to the local variable above and has to be taken back before this
             // lambda returns.
             plat::setNowSource({});
             // A window made wider has room for several whole labels under its plot.
             f.resize(1000, 460);
             showPage(f, 0);
             QChart* chart = f.Charts[0]->chart();
             auto* times = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).at(0));
             const QStringList labels = times->categoriesLabels();
             ASSERT_GE(labels.size(), 2);
             // 20 points have 19 gaps between them, so this is the width in pixels of one step on
             // the time axis.
             const double perPoint = chart->plotArea().width() / 19;
             const QFontMetrics metrics(times->labelsFont());
             for (int k = 1; k < labels.size(); ++k) {
                 // Two labels centred on their positions stay clear of each other when the centres
                 // are further apart than half the sum of their widths: two of 70 pixels need more
                 // than 70.
                 const double apart = (times->endValue(labels[k]) - times->endValue(labels[k - 1])) * perPoint;
                 const double needed =
                     (metrics.horizontalAdvance(labels[k]) + metrics.horizontalAdvance(labels[k - 1])) / 2.0;
                 EXPECT_GT(apart, needed) << labels[k - 1].toStdString() << " | " << labels[k].toStdString();
             }
         }},
        {"titles and series names keep their blanks", "CM_PortError", "PortErrorForm",
         [&](TPortStatisticsForm& f) {
             QChart* chart = f.Charts[0]->chart();
             EXPECT_EQ("Module:Slot1   Port:2", drawn(chart->title()));
             EXPECT_EQ("  CRC Errors", drawn(chart->series().at(0)->name()));
             EXPECT_EQ("Oversize Frames", drawn(f.Charts[1]->chart()->series().at(0)->name()));
         }},
        {"the tabs fit", "CM_PortPacket", "PortPacketForm",
         [&](TPortStatisticsForm& f) {
             plat::testing::processEvents(50);
             QTabBar* bar = f.PageControl->tabBar();
             // The tool buttons inside a tab bar are its scroll arrows, which Qt shows when the
             // tabs do not fit. A visible one therefore means that the tabs are too wide.
             for (QToolButton* arrow : bar->findChildren<QToolButton*>())
                 EXPECT_FALSE(arrow->isVisible());
             for (int k = 0; k < bar->count(); ++k) {
                 EXPECT_LE(bar->tabRect(k).right(), bar->width()) << k;
                 EXPECT_GE(bar->tabRect(k).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(k))) << k;
             }
         }},
    };
    ASSERT_TRUE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The agent outlives the forms of the loop, so values left by one case are cleared here.
        // Without this the reference reading would differ and rates such as the 1000 of the first
        // case would be wrong.
        for (int column : {3, 5, 11})
            setCounter(column, "2.2", 0);
        EXPECT_TRUE(monitor("SB_M2P2", c.menu, c.form, [&](TPortStatisticsForm& f) {
            // The reading made on opening must be in before a check changes a counter, otherwise
            // the new value could become the reference.
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
            c.check(f);
        }));
    }
}

// A chart's axis labels and value panel as drawn, in the view's coordinates.
struct DrawnChart {
    std::vector<std::pair<std::string, QRect>> timeLabels; // visible labels of the time axis
    std::vector<std::string> elided;                       // every visible text the chart cut
    QRect plot;
    QRect panel; // the value panel with its background and shadow
};

// Collects what is on the screen from two places: the axis texts are graphics items in the scene,
// while the value panel is made of widgets laid over the view. Both are brought to view
// coordinates so that their rectangles can be compared.
DrawnChart drawnChart(QChartView& view)
{
    DrawnChart d;
    auto inView = [&](const QRectF& scene) { return view.mapFromScene(scene).boundingRect(); };
    d.plot = inView(view.chart()->mapToScene(view.chart()->plotArea()).boundingRect());
    // Just the start is matched, so a label cut after its seconds counts as a time label and as a
    // cut text, while one cut earlier, like "12:59:5...", is missing from the time labels.
    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d");
    for (QGraphicsItem* item : view.scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible())
            continue;
        const std::string plain = text->toPlainText().toStdString();
        // A cut text may end in three full stops or in the single ellipsis character, so both are
        // looked for.
        if (plain.find("...") != std::string::npos || plain.find("\u2026") != std::string::npos)
            d.elided.push_back(plain);
        if (time.match(text->toPlainText()).hasMatch())
            d.timeLabels.emplace_back(plain, inView(text->sceneBoundingRect()));
    }
    // The panel and the shapes behind it are separate direct children of the view. Their
    // rectangles are united, starting from an empty one, so d.panel stays empty while none of them
    // is visible.
    for (QWidget* w : view.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && (qobject_cast<plat::Panel*>(w) || qobject_cast<plat::Shape*>(w)))
            d.panel |= w->geometry();
    return d;
}

// A chart that has run for more than its time span, its labels at their widest ("12:59:59 PM"):
// every time label placed is drawn whole, and the value panel stands beside the plot, clear of
// the newest points and of the last time label, inside the chart.
TEST_F(StatisticsTest, PastItsTimeSpanTheLabelsStayWholeAndThePanelBesideThePlot)
{
    const uint64_t start = plat::tickCount64();
    const plat::TDateTime base = plat::EncodeDateTime(2024, 5, 6, 12, 58, 58);
    // The wall clock is derived from the tick count, with 86400000 ms to the day, so that the time
    // labels advance with the polls. Starting at 12:58:58, the run passes through the wide labels
    // before one o'clock.
    plat::setNowSource([&] { return base + double(plat::tickCount64() - start) / 86400000.0; });
    ASSERT_TRUE(open());
    struct Case {
        const char* menu;
        std::string name;
        std::vector<int> columns;
    } cases[] = {
        {"CM_PortTraffic", "PortTrafficForm", {3, 4, 5, 6}},
        {"CM_PortPacket", "PortPacketForm", {9, 25, 10, 24, 17, 18, 19, 20, 21, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        const std::string& name = c.name;
        EXPECT_TRUE(monitor("SB_M2P2", c.menu, name, [&](TPortStatisticsForm& f) {
            ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
            f.resize(640, 460);
            // Two minutes on a history of one (60 samples, one a second), with ten-digit values.
            uint64_t counter = 0;
            for (int k = 0; k < 125; ++k) {
                // Adding 4000000000 modulo 2^32 gives 4000000000, then 3705032704, and so on. The
                // counter wraps on most polls, yet its increase remains 4000000000, a ten-digit
                // rate. The 64-bit type holds the sum before the modulo.
                counter = (counter + 4000000000u) % 4294967296u;
                for (int column : c.columns)
                    setCounter(column, "2.2", counter);
                poll(f);
            }
            for (int page = 0; page < int(f.Charts.size()); ++page) {
                SCOPED_TRACE(f.PageControl->tabText(page).toStdString());
                f.PageControl->setCurrentIndex(page);
                QChartView& view = *f.Charts[size_t(page)];
                auto* times = qobject_cast<QCategoryAxis*>(view.chart()->axes(Qt::Horizontal).at(0));
                ASSERT_NE(nullptr, times);
                // Layout takes several turns of the event loop. The wait ends when the panel is
                // visible and as many time labels are found as the axis has, so the measurements
                // below do not see a half-finished chart.
                ASSERT_TRUE(plat::testing::processEventsUntil([&] {
                    const DrawnChart d = drawnChart(view);
                    return !d.panel.isEmpty() && int(d.timeLabels.size()) == times->count();
                })) << drawnChart(view).timeLabels.size()
                    << " of " << times->count() << " time labels drawn";
                const DrawnChart d = drawnChart(view);
                EXPECT_TRUE(d.elided.empty()) << ::testing::PrintToString(d.elided);
                EXPECT_GE(d.timeLabels.size(), 1u);
                for (const auto& [text, rect] : d.timeLabels) {
                    // "12:59:59 PM" has 11 characters; a shorter text has lost its end.
                    EXPECT_EQ(11u, text.size()) << text;
                    EXPECT_FALSE(rect.intersects(d.panel)) << text;
                }
                EXPECT_FALSE(d.panel.intersects(d.plot))
                    << "panel " << d.panel.x() << "," << d.panel.y() << " " << d.panel.width() << "x"
                    << d.panel.height() << ", plot right " << d.plot.right() << " bottom " << d.plot.bottom();
                EXPECT_TRUE(view.rect().contains(d.panel));
                if (page == int(f.Charts.size()) - 1)
                    EXPECT_TRUE(plat::testing::grabToPng(f, plat::testing::outputDir() + "/vsm7421g-" + name +
                                                                "-after-two-minutes.png"));
            }
        }));
    }
    // The source refers to locals of this test, so it is removed before they go.
    plat::setNowSource({});
}

// Ticks and selections are only pending until Apply: the chart is checked once before the button,
// where the old settings must still hold, and once after it. The last part counts the agent's
// requests to show that the timer really runs at the new interval.
TEST_F(StatisticsTest, HistoryAndThreeDimensionsChangeOnlyWithApply)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(monitor("SB_M1P5", "CM_PortError", "PortErrorForm", [&](TPortStatisticsForm& f) {
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
        EXPECT_EQ("Module:Base   Port:5", f.Title);
        plat::testing::choose(f.CB_HistoryCount, "180");
        plat::testing::choose(f.CB_Interval, "60");
        plat::testing::tick(f.CK_3D, true);
        for (QChartView* view : f.Charts)
            EXPECT_FALSE(IsChart3D(view));
        EXPECT_EQ(1u, f.Chart->Interval());
        ASSERT_TRUE(plat::testing::clickButton(*f.client(), "Apply"));
        for (QChartView* view : f.Charts)
            EXPECT_TRUE(IsChart3D(view));
        EXPECT_EQ(180u, f.Chart->HistoryLength());
        EXPECT_EQ(60u, f.Chart->Interval());
        // The reading that follows Apply has to be finished before the requests are counted, or it
        // would be taken for one of the timed polls.
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Chart->Idle(); }));
        // One poll a minute from then on.
        const size_t gets = requestsWith(*agent, "get", kStats).size();
        // One second short of the interval, nothing may be sent; the next step completes the 60
        // seconds and brings exactly one request.
        poll(f, 59000);
        EXPECT_EQ(gets, requestsWith(*agent, "get", kStats).size());
        poll(f, 1000);
        EXPECT_EQ(gets + 1, requestsWith(*agent, "get", kStats).size());
        poll(f, 60000);
        EXPECT_EQ(gets + 2, requestsWith(*agent, "get", kStats).size());
    }));
}

// Closes a form while its request is still unanswered. closeForm() has to return within the limit
// and leave a chart that neither waits nor polls.
TEST_F(StatisticsTest, ClosingWithADelayedAnswerEndsWithinTheBound)
{
    ASSERT_TRUE(open());
    // Made directly instead of from the menu, so that the test keeps control between showing and
    // closing. The QPointer turns null if the form is destroyed on closing, and the delete at the
    // end then does nothing.
    QPointer<TPortPacketForm> f = new TPortPacketForm(nullptr, 1, 3);
    f->showForm();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f->Chart->Idle(); }));
    ASSERT_EQ("ok", agent->control("delay 2000"));
    // The clock alone is moved, without poll(), because poll() would wait for the very answer that
    // has to stay outstanding.
    plat::advanceClock(1000);
    EXPECT_FALSE(f->Chart->Idle());
    // The steady clock measures real time; the manual clock stands still here and would show no
    // wait.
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
