// The flat gauge's range rules and painting, and the progress window around it.
#include <mib/progress/ProgressForm.h>
#include <mib/progress/RpnGauge.h>
#include <plat/testing/GuiTest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

using namespace mibprogress;

namespace {

class Gui : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is built; this runs once, ahead of
    // the suite's tests.
    static void SetUpTestSuite() { plat::testing::ensureApplication(); }
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting doesn't stop the gauge from
        // painting.
        return false;
    }
};

// Paints the gauge into an image without showing it, so single pixels can be compared.
QImage render(TRpnGauge& g)
{
    QImage img(g.size(), QImage::Format_RGB32);
    g.render(&img);
    return img;
}

} // namespace

TEST_F(Gui, GaugeRangeRules)
{
    TRpnGauge g;
    EXPECT_EQ(g.width(), 145);
    EXPECT_EQ(g.height(), 26);
    g.SetProgress(150);
    EXPECT_EQ(g.Progress(), 100);
    g.SetProgress(-5);
    EXPECT_EQ(g.Progress(), 0);
    try {
        // One above the default maximum of 100. The throw leaves the minimum at 0, which the next
        // steps build on.
        g.SetMinValue(101);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Value must be between -2147483647 and 99");
    }
    g.SetMinValue(10);
    EXPECT_EQ(g.Progress(), 10); // raised with the minimum
    try {
        g.SetMaxValue(9);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Value must be between 11 and 2147483647");
    }
    g.SetProgress(100);
    g.SetMaxValue(50);
    EXPECT_EQ(g.Progress(), 50); // lowered with the maximum
    // While loading, property order does not matter.
    g.setLoading(true);
    // 80 lies above the maximum of 50 set before, which would throw outside loading.
    EXPECT_NO_THROW(g.SetMinValue(80));
    g.setLoading(false);
}

TEST_F(Gui, GaugeFilledPercent)
{
    const struct {
        // The rows cover empty ranges (0 %), truncation (2 of 3 is 66.67, so 66), a negative
        // minimum, and a span of 4294967294 that would overflow 32-bit arithmetic.
        int min, max, progress, percent;
    } cases[] = {
        {0, 0, 0, 0},  {5, 5, 5, 0},     {0, 22, 11, 50},  {0, 3, 1, 33},
        {0, 3, 2, 66}, {-10, 10, 0, 50}, {0, 22, 22, 100}, {-2147483647, 2147483647, 2147483647, 100},
    };
    for (const auto& c : cases) {
        TRpnGauge g;
        g.setLoading(true);
        g.SetMaxValue(c.max);
        g.SetMinValue(c.min);
        g.SetProgress(c.progress);
        EXPECT_EQ(g.FilledPercent(), c.percent) << c.min << ".." << c.max << " at " << c.progress;
    }
}

TEST_F(Gui, GaugePaintsItsBar)
{
    TRpnGauge g;
    g.SetForeColor(plat::clRed);
    g.SetBackColor(plat::clBlue);
    // In the default size of 145 x 26 this is the point (72, 13).
    const QPoint middle(g.width() / 2, g.height() / 2);
    EXPECT_EQ(render(g).pixelColor(middle), QColor(Qt::blue)); // 0 %: the frame only
    g.SetProgress(100);
    QImage full = render(g);
    EXPECT_EQ(full.pixelColor(middle), QColor(Qt::red));
    // A full bar ends in the back colour, never in black.
    for (int x = g.width() - 4; x < g.width(); ++x)
        EXPECT_NE(full.pixelColor(x, middle.y()), QColor(Qt::black)) << x;
    g.SetProgress(50);
    QImage half = render(g);
    // The same sum as the bar's own width: 50 * 143 / 100 gives 71. The edge is drawn with a pen
    // two pixels wide, so the black is looked for one pixel to either side as well.
    const int end = 50 * (g.width() - 2) / 100;
    bool black = false;
    for (int x = end - 1; x <= end + 1; ++x)
        black = black || half.pixelColor(x, middle.y()) == QColor(Qt::black);
    EXPECT_TRUE(black);
    EXPECT_EQ(half.pixelColor(end + 10, middle.y()), QColor(Qt::blue));
}

TEST_F(Gui, GaugeRepaintsOnlyWhenThePercentageChanges)
{
    TRpnGauge g;
    // With 1000 steps, ten of them make one percent.
    g.SetMaxValue(1000);
    g.show();
    // Lets the paints caused by showing the window pass before the counter is installed, so they
    // aren't counted.
    plat::testing::processEvents();
    PaintCounter counter;
    g.installEventFilter(&counter);
    for (int i = 1; i < 10; ++i)
        g.SetProgress(i); // still 0 %
    EXPECT_EQ(counter.paints, 0);
    g.SetProgress(10); // 1 %: painted at once, without waiting for the event loop
    // No events are processed in between, so the count can reach 1 only through a direct repaint.
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(Gui, ProgressWindow)
{
    TProgress_Form form;
    EXPECT_EQ(form.caption(), "Saving Progress");
    EXPECT_FALSE(form.isVisible());
    BeginProgress(&form, "IF-MIB", 0);
    plat::testing::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.caption(), "Saving compiled MIB module [ IF-MIB ]");
    // A total of 0 makes an empty range, which must read as 0 % and not divide by zero.
    EXPECT_EQ(form.ProgressBar1->MaxValue(), 0);
    EXPECT_EQ(form.ProgressBar1->FilledPercent(), 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form.pos(), QPoint(screen.width() / 4, screen.height() / 3));
    BeginProgress(&form, "IF-MIB", 40);
    SetProgress(&form, 10);
    // 10 of 40 is 25 %.
    EXPECT_EQ(form.ProgressBar1->FilledPercent(), 25);
    plat::testing::grabToPng(form, plat::testing::outputDir() + "/progress_window.png");
}
