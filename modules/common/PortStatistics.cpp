/*
 * Builds a window with one line chart per tab from a form specification, and drives all the charts
 * from a single polling control. The constructor runs FormCreate, which makes the views and their
 * series, hands them to the control, applies the chosen history settings and only then starts
 * polling. Each set of received values passes through StatisticsChart, which can add the newest
 * numbers to the first chart's legend. Apply runs the same handler as the start-up does, and both
 * closing and destroying the form stop the polls.
 */
#include "PortStatistics.h"

#include "FormDescription.h"

#include <devlib/controls/CvSnmpOIDsChartControl.h>
#include <plat/Controls.h>

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsRectItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace modules {

namespace {

// Series colours in chart order: red, green, yellow, blue, orange, gray.
const plat::TColor kSeriesColours[] = {plat::clRed, plat::clGreen, plat::clYellow, plat::clBlue, 33023, plat::clGray};
// Name of the dynamic property on the view that records the 3D choice; setChart3D writes it and
// IsChart3D reads it back.
constexpr const char* k3DProperty = "View3D";
constexpr int kLeftWallWidth = 6;

void setChart3D(QChartView* view, bool on)
{
    view->setProperty(k3DProperty, on);
    QChart* chart = view->chart();
    chart->setDropShadowEnabled(on);
    for (QAbstractSeries* s : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(s)) {
            // Changing a copy of the line's pen keeps the series colour set in FormCreate.
            QPen pen = line->pen();
            pen.setWidth(on ? 4 : 2);
            line->setPen(pen);
        }
}

// A wall of `colour` along the left edge of the plot.
void addLeftWall(QChart* chart, plat::TColor colour)
{
    auto* wall = new QGraphicsRectItem(chart);
    wall->setBrush(plat::toQColor(colour));
    wall->setPen(Qt::NoPen);
    wall->setZValue(-1);
    // The wall has no size until the plot area is first laid out, and must follow it on each
    // resize. It is a child item of the chart, which is also the connection's context, so the
    // lambda cannot outlive the wall's owner.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [wall](const QRectF& plot) {
        wall->setRect(plot.left() - kLeftWallWidth, plot.top(), kLeftWallWidth, plot.height());
    });
}

// The chart control of the family: with legend values, the first chart's legend names each
// counter with its newest value after every sample, the value its panel shows.
// A legend entry's marker and margins beside its text.
constexpr int kLegendMarkerRoom = 40;

class StatisticsChart : public devlib::CvSnmpOIDsChartControl {
public:
    StatisticsChart(plat::Form* form, const StatisticsFormSpec& spec, const std::vector<QChartView*>& charts)
        : CvSnmpOIDsChartControl(form, form), spec_(spec), charts_(charts)
    {}
    void OnValuesReceived(devlib::OidDescriptor* table) override
    {
        // The base class handles the sample first, so that the names below are built from what
        // NewestValue returns after it.
        CvSnmpOIDsChartControl::OnValuesReceived(table);
        if (!spec_.legendValues || charts_.empty() || spec_.charts.empty())
            return;
        const StatisticsChartSpec& first = spec_.charts.front();
        const QList<QAbstractSeries*> series = charts_.front()->chart()->series();
        // Series k of the first chart draws table row firstRow + k: with firstRow 4, series 2 is
        // named after row 6. The second bound guards against a chart with fewer series than the
        // specification has rows.
        for (int k = 0; k < first.rowCount && k < series.size(); ++k) {
            const int row = first.firstRow + k;
            series[k]->setName(devlib::ChartText(std::string(spec_.table[row].name) + "  " + NewestValue(row)));
        }
    }
    // The legend holds its longest name with the largest value a counter gives, so an entry is
    // never cut as the values grow. Called once the value panels are set up (they size the legend
    // too).
    void FitLegend()
    {
        if (!spec_.legendValues || charts_.empty() || spec_.charts.empty())
            return;
        const StatisticsChartSpec& first = spec_.charts.front();
        QLegend* legend = charts_.front()->chart()->legend();
        const QFontMetrics metrics(legend->font());
        int widest = 0;
        for (int k = 0; k < first.rowCount; ++k) {
            const std::string name = std::string(spec_.table[first.firstRow + k].name) + "  ";
            // The text measured is put together like the one OnValuesReceived sets, name, two
            // spaces and value; a change to one must be made in the other.
            widest = std::max(widest, metrics.horizontalAdvance(devlib::ChartText(name + devlib::kWidestCounterValue)));
        }
        // The width is only ever raised, so a larger minimum set earlier stands. A widest text of
        // 150 pixels asks for 190.
        if (legend->minimumWidth() < widest + kLegendMarkerRoom)
            legend->setMinimumWidth(widest + kLegendMarkerRoom);
    }

private:
    // A reference, not a copy: the specification is read at every sample and has to outlive this
    // control.
    const StatisticsFormSpec& spec_;
    std::vector<QChartView*> charts_;
};

QComboBox* choiceBox(QWidget* parent, const char* name, const std::vector<const char*>& items, int item)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const char* text : items)
        box->addItem(text);
    box->setCurrentIndex(item);
    return box;
}

} // namespace

bool IsChart3D(const QChartView* chart)
{
    // A view that never went through setChart3D has no such property, and the invalid variant
    // reads as false; so does a null view.
    return chart && chart->property(k3DProperty).toBool();
}

// `Spec` is kept by reference, so the caller's specification must live as long as the form; title
// and instance are copied. FormCreate reads all three, which is why it runs in the body, after
// they are set.
TPortStatisticsForm::TPortStatisticsForm(QWidget* owner, const StatisticsFormSpec& spec, const std::string& title,
                                         const std::string& instance)
    : plat::Form(owner), Spec(spec), Title(title), Instance(instance)
{
    setObjectName(spec.name);
    setCaption(spec.caption);
    setClientSize(640, 460);
    OnClose = [this](QObject*, plat::CloseAction&) { FormClose(); };
    FormCreate();
}

TPortStatisticsForm::~TPortStatisticsForm()
{
    // Covers a form destroyed without being closed first. After a normal close this is a second
    // stop, so StopPolling has to bear being called twice.
    if (Chart)
        Chart->StopPolling();
}

void TPortStatisticsForm::FormCreate()
{
    CloseOnEscape(this);
    QWidget* c = client();
    StatusBar = new plat::StatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->addPanel(-1);
    setStatusBar(StatusBar);
    // The pages take what the "Times" group leaves when the form is sized.
    auto* layout = new QHBoxLayout(c);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl = new QTabWidget(c);
    PageControl->setObjectName("PageControl");
    // Every tab shows its whole caption: the pages take the room the tabs need, no scroll arrows.
    PageControl->setUsesScrollButtons(false);
    PageControl->setElideMode(Qt::ElideNone);
    layout->addWidget(PageControl, 1);
    // Views are collected in the order of Spec.charts, and the caption loop further down relies on
    // that when it uses one index for both.
    for (const StatisticsChartSpec& s : Spec.charts) {
        auto* sheet = new QWidget;
        sheet->setObjectName(s.sheet);
        PageControl->addTab(sheet, s.caption);
        auto* view = new QChartView(sheet);
        view->setObjectName(s.chart);
        auto* fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(view);
        view->setRenderHint(QPainter::Antialiasing);
        // Neither panning nor zooming; a white back wall.
        view->setRubberBand(QChartView::NoRubberBand);
        view->setInteractive(false);
        view->chart()->setPlotAreaBackgroundBrush(Qt::white);
        view->chart()->setPlotAreaBackgroundVisible(true);
        if (s.leftWall != plat::clNone)
            addLeftWall(view->chart(), s.leftWall);
        for (int k = 0; k < s.rowCount; ++k) {
            auto* series = new QLineSeries;
            // The six colours repeat for longer charts: the seventh series, k = 6, is red again.
            series->setColor(plat::toQColor(kSeriesColours[size_t(k) % std::size(kSeriesColours)]));
            // Series are added empty here, one per row, because the chart control is given the
            // finished charts and the legend code looks series up by index.
            series->setPointsVisible(false);
            view->chart()->addSeries(series);
        }
        Charts.push_back(view);
    }

    auto* column = new QVBoxLayout;
    layout->addLayout(column);
    auto* times = new QGroupBox("Times", c);
    times->setObjectName("GB_Times");
    times->setFixedSize(140, 150);
    column->addWidget(times);
    auto* close = new QPushButton("Close", c);
    close->setObjectName("BT_Close");
    close->setVisible(false);
    QObject::connect(close, &QPushButton::clicked, this, [this] { closeForm(); });
    column->addWidget(close);
    column->addStretch(1);
    auto label = [times](const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, times);
        l->setGeometry(x, y, w, 20);
    };
    label("Count", 8, 22, 48);
    CB_HistoryCount = choiceBox(times, "CB_HistoryCount", Spec.historyCounts, Spec.historyItem);
    CB_HistoryCount->setGeometry(58, 20, 70, 22);
    label("Interval", 8, 52, 48);
    CB_Interval = choiceBox(times, "CB_Interval", Spec.intervals, Spec.intervalItem);
    CB_Interval->setGeometry(58, 50, 46, 22);
    label("Sec", 108, 52, 28);
    CK_3D = new QCheckBox("3D Chart", times);
    CK_3D->setObjectName("CK_3D");
    CK_3D->setGeometry(8, 84, 100, 20);
    auto* apply = new QPushButton("Apply", times);
    apply->setObjectName("BT_Apply");
    apply->setGeometry(30, 114, 80, 25);
    QObject::connect(apply, &QPushButton::clicked, this, [this] { BT_ApplyClick(); });

    // The chart control: per-second changes of every counter from 0 up.
    auto* chart = new StatisticsChart(this, Spec, Charts);
    Chart = chart;
    Chart->setObjectName("Chart");
    Chart->Bind(Spec.table, devlib::CV_MODE_SCALAR, 0, 1, 0.0);
    Chart->AttachCharts(Charts);
    for (size_t k = 0; k < Spec.charts.size(); ++k)
        Chart->SetChartCaptions(int(k), Title, Spec.charts[k].axisCaption, -1, plat::clWhite, 1, plat::clBlack,
                                Spec.shadowOffset, plat::clBlack, "0");
    chart->FitLegend();
    Chart->SetIndex(Instance);
    if (Spec.statusLines)
        Chart->SetStatusTarget(Spec.caption, StatusBar->panel(0), nullptr);
    else
        Chart->SetFlags(devlib::CV_FLAG_QUIET_FAIL);
    // The first page, the history settings, and the polls.
    PageControl->setCurrentIndex(0);
    // Called directly, so the combo boxes' first choices reach the chart control before polling
    // begins.
    BT_ApplyClick();
    Chart->StartPolling();
}

void TPortStatisticsForm::BT_ApplyClick()
{
    // The item texts are themselves the numbers sent on. toUInt gives 0 for text that is not a
    // plain number, so the specification's lists must hold bare decimals.
    Chart->SetHistory(uint32_t(CB_HistoryCount->currentText().toUInt()), uint32_t(CB_Interval->currentText().toUInt()));
    // Without this flag, a scale factor changed meanwhile survives Apply.
    if (Spec.scaleOnApply)
        Chart->SetScale(1.0);
    // The 3D choice goes to every page, not just the one in front.
    for (QChartView* view : Charts)
        setChart3D(view, CK_3D->isChecked());
}

void TPortStatisticsForm::FormClose()
{
    Chart->StopPolling();
}

} // namespace modules
