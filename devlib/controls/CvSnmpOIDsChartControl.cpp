/*
 * Keeps a ring of samples for each value row of a bound table and draws the rings as chart series,
 * with a legend and a panel of newest values beside each plot. Bind must run before AttachCharts,
 * since it sizes the per-row state and sets the axis minimum the charts start from. Values then
 * come in two ways: OnValuesReceived adds one sample to each row and redraws at once, while
 * OnRowReceived only stores a walk's rows and OnWalkDone draws them at the end. Both ways share
 * history_, filled_ and position_, the slot written next. The rings hold unscaled samples; shown
 * applies scale and rate on the way to the screen.
 */
#include "CvSnmpOIDsChartControl.h"

#include <plat/Form.h>
#include <plat/Rtl.h>

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplineSeries>
#include <QTimer>
#include <QValueAxis>

#include <cmath>
#include <cstdlib>

namespace devlib {

namespace {

const char* kTimeFormat = "hh:nn:ss ampm";
// Room for about this many steps on a value axis.
constexpr double kValueSteps = 6;
// What a time label needs beside its text: the chart's padding of 4 on either side, the half-pixel
// margins of its text item, and two pixels for rounding.
constexpr int kLabelRoom = 2 * 4 + 1 + 2;
// Between the plot (with its axes and the newest time label's overhang) and the legend.
constexpr int kLegendGap = 12;

// Keeps all 64 bits, which a double would lose above 2^53. Text without leading digits gives 0.
uint64_t readUnsigned(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 10);
}

// Stacked and percent variants count as their plain kind, because the kind only decides which way
// the value axis runs and whether a time axis is made.
SeriesKind kindOf(QAbstractSeries* s)
{
    if (!s)
        return skOther;
    switch (s->type()) {
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar: return skBar;
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar: return skHorizBar;
    case QAbstractSeries::SeriesTypeLine:
    case QAbstractSeries::SeriesTypeSpline: return skLine;
    case QAbstractSeries::SeriesTypeScatter: return skPoint;
    case QAbstractSeries::SeriesTypeArea: return skArea;
    default: return skOther;
    }
}

QColor seriesColour(QXYSeries* xy, QBarSet* bar)
{
    if (bar)
        return bar->color();
    return xy ? xy->color() : QColor(Qt::black);
}

// The step of a value axis over `range`: 1, 2 or 5 times a power of ten, about kValueSteps to the range.
double niceStep(double range)
{
    // The range must be above zero for the logarithm. A range of 100 gives raw 16.7 and power 10,
    // so the step is 20; a range of 1 gives 0.2.
    const double raw = range / kValueSteps;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The small slack lets a raw step that rounding left just above 1, 2 or 5 powers still take
    // that step instead of the next larger one.
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw * (1 - 1e-9))
            return m * power;
    // Reached when raw lies above five powers: a range of 400 gives raw 66.7 and power 10, so the
    // step is 100.
    return 10 * power;
}

} // namespace

QString ChartText(const std::string& plain)
{
    // Qt Charts shows titles and series names as rich text, so markup characters are escaped;
    // non-breaking spaces then keep runs of spaces and prevent line breaks.
    QString text = QString::fromStdString(plain).toHtmlEscaped();
    text.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    return text;
}

CvSnmpOIDsChartControl::CvSnmpOIDsChartControl(QObject* owner, plat::Form* form) : CvSnmpOIDsVisualControl(owner, form)
{
    if (form) {
        // The form may call the hook after this control is gone, hence the guarded pointer. A
        // close that was refused (caNone) leaves polling on.
        QPointer<CvSnmpOIDsChartControl> self(this);
        form->hookClose(this, [self](QObject*, plat::CloseAction& action) {
            if (self && action != plat::caNone)
                self->StopPolling();
        });
    }
}

CvSnmpOIDsChartControl::~CvSnmpOIDsChartControl()
{
    // The timer's callback uses this object, so it is stopped before the members go.
    if (pollTimer_)
        pollTimer_->stop();
    for (Chart& c : charts_)
        if (c.view)
            c.view->removeEventFilter(this);
}

void CvSnmpOIDsChartControl::Bind(OidDescriptor* table, int mode, int keyRows, uint8_t rateFlag, double axisMinimum)
{
    CvSnmpOIDsControl::Bind(table, mode, 0);
    keyRows_ = std::max(keyRows, 0);
    rate_ = rateFlag;
    axisMinimum_ = axisMinimum;
    // The vectors below are indexed by row number less keyRows_, which is also the number of the
    // series that shows the row. A table with no more rows than keys gives a count of 0.
    count_ = std::max(CountDescriptors(table) - keyRows_, 0);
    history_.assign(size_t(count_), std::vector<double>(length_, axisMinimum_));
    filled_.assign(size_t(count_), 0);
    newest_.assign(size_t(count_), "0");
    stamps_.assign(length_, 0.0);
    previous_.assign(size_t(count_), 0);
    keys_.assign(size_t(count_), nullptr);
    valueLabels_.assign(size_t(count_), nullptr);
}

void CvSnmpOIDsChartControl::AttachCharts(const std::vector<QChartView*>& charts)
{
    charts_.clear();
    series_.clear();
    for (QChartView* view : charts) {
        // A null view ends the list: views after it are not taken.
        if (!view)
            break;
        Chart c;
        c.view = view;
        QChart* chart = view->chart();
        const QList<QAbstractSeries*> list = chart->series();
        // The first series decides the kind for the whole chart; a chart without series is
        // skOther.
        c.kind = list.isEmpty() ? skOther : kindOf(list.first());
        chart->legend()->setVisible(true);
        chart->legend()->setAlignment(Qt::AlignRight);
        // The legend and the value panel under it stand in a column of their own right of the
        // plot, as wide as they need (the chart would give a legend at most about a third of its
        // width, and a wider one would run over the chart's edge).
        c.rightMargin = chart->margins().right();
        // Only a detached legend can be given a geometry; fitLegend leaves an attached one alone.
        chart->legend()->detachFromChart();
        chart->legend()->setBackgroundVisible(false);
        const int index = int(charts_.size());
        // The order met here decides which table row a series shows. Each bar set counts as a
        // series of its own: a bar series of two sets followed by a line in the next chart makes
        // series 0, 1 and 2. An area is fed through its upper line.
        for (QAbstractSeries* s : list) {
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
                for (QBarSet* set : bars->barSets())
                    series_.push_back(Series{nullptr, set, index});
            } else if (auto* area = qobject_cast<QAreaSeries*>(s)) {
                series_.push_back(Series{area->upperSeries(), nullptr, index});
            } else if (auto* xy = qobject_cast<QXYSeries*>(s)) {
                series_.push_back(Series{xy, nullptr, index});
            }
        }
        // Value axes: those of the value orientation, one made when the chart has none.
        const Qt::Orientation valueOrientation = c.kind == skHorizBar ? Qt::Horizontal : Qt::Vertical;
        for (QAbstractAxis* a : chart->axes(valueOrientation)) {
            // The first value axis found goes to valueAxis and a further one to valueAxis2;
            // scaleAxes gives both the same range.
            if (auto* v = qobject_cast<QValueAxis*>(a)) {
                (c.valueAxis ? c.valueAxis2 : c.valueAxis) = v;
            }
        }
        if (!c.valueAxis) {
            c.valueAxis = new QValueAxis(chart);
            chart->addAxis(c.valueAxis, c.kind == skHorizBar ? Qt::AlignBottom : Qt::AlignLeft);
            for (QAbstractSeries* s : list)
                s->attachAxis(c.valueAxis);
        }
        for (QValueAxis* v : {c.valueAxis, c.valueAxis2}) {
            if (v) {
                // The starting range of 1 has steps of 0.2 counted from the axis minimum. Interval
                // and anchor are set before the dynamic ticks are turned on, and scaleAxes
                // compares its first step with this interval.
                v->setRange(axisMinimum_, axisMinimum_ + 1);
                v->setTickInterval(niceStep(1));
                v->setTickAnchor(axisMinimum_);
                v->setTickType(QValueAxis::TicksDynamic);
            }
        }
        // Charts that are not bar charts get a time axis for applyLabels to fill, unless they
        // already have a horizontal one. Labels stand on the value, so that each is centred under
        // its point.
        if (c.kind != skBar && c.kind != skHorizBar && chart->axes(Qt::Horizontal).isEmpty()) {
            auto* category = new QCategoryAxis(chart);
            category->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            chart->addAxis(category, Qt::AlignBottom);
            for (QAbstractSeries* s : list)
                s->attachAxis(category);
        }
        view->installEventFilter(this);
        // The time labels are spaced by the plot's width.
        QObject::connect(
            chart, &QChart::plotAreaChanged, this,
            [this, index, chart] {
                // The call is queued, so the charts may have been attached anew by the time it
                // runs: both the index and the chart behind it are checked again.
                if (size_t(index) >= charts_.size() || !charts_[size_t(index)].view ||
                    charts_[size_t(index)].view->chart() != chart)
                    return;
                Chart& c = charts_[size_t(index)];
                fitLegend(c);
                if (c.panel && !c.panel->isHidden())
                    placePanel(c, false);
                // A new plot width matters to the labels only when it asks for another step, so
                // they are not rebuilt at every change of the plot.
                if (c.labelStep != 0 && c.labelStep != labelStep(c))
                    applyLabels(c);
            },
            Qt::QueuedConnection);
        charts_.push_back(std::move(c));
        scaleAxes(charts_.back(), axisMinimum_ + 1);
    }
    // Series k shows table row keyRows_ + k: with two key rows, series 3 shows row 5. A series
    // past the end of the table gets an empty name. Each chart's rows list comes out ascending,
    // and its first entry later stands for the chart.
    for (size_t k = 0; k < series_.size(); ++k) {
        Series& s = series_[k];
        charts_[size_t(s.chart)].rows.push_back(int(k));
        const int row = keyRows_ + int(k);
        const QString name =
            Table() && row < CountDescriptors(Table()) && Table()[row].name ? ChartText(Table()[row].name) : QString();
        if (s.bar)
            s.bar->setLabel(name);
        else if (s.xy)
            s.xy->setName(name);
    }
    ResetSeries();
}

// Points from `first` on hold samples; a line has no points before them, a bar stays at the
// axis minimum.
void CvSnmpOIDsChartControl::setPoints(const Series& s, const std::vector<double>& values, uint32_t first)
{
    // A bar's place is its position in the set, so leading points need a filler; a line's points
    // carry their own x. With five values and first = 3, a bar set gets three fillers and two
    // samples, and a line gets points at x = 3 and 4 only.
    if (s.bar) {
        if (s.bar->count() > 0)
            s.bar->remove(0, s.bar->count());
        QList<qreal> list;
        for (size_t k = 0; k < values.size(); ++k)
            list.append(k < first ? axisMinimum_ : values[k]);
        s.bar->append(list);
    } else if (s.xy) {
        QList<QPointF> points;
        for (size_t k = first; k < values.size(); ++k)
            points.append(QPointF(double(k), values[k]));
        // Replacing the whole list at once makes the line redraw once, not once per point.
        s.xy->replace(points);
    }
}

void CvSnmpOIDsChartControl::stored(int row)
{
    // Goes with every sample written to the ring, once each: redraw takes length_ less this count
    // as the first point to draw. It stops at length_, when the ring is full.
    filled_[size_t(row)] = std::min(filled_[size_t(row)] + 1, length_);
}

// Labels one point in `step`: their centres lie at least a label's width and a gap apart.
size_t CvSnmpOIDsChartControl::labelStep(const Chart& c) const
{
    QCategoryAxis* category = nullptr;
    for (QAbstractAxis* a : c.view->chart()->axes(Qt::Horizontal))
        if ((category = qobject_cast<QCategoryAxis*>(a)))
            break;
    const double plot = c.view->chart()->plotArea().width();
    // Without a time axis, a laid-out plot or a second point there is no spacing to measure, and a
    // length of 1 would divide by zero below. About a fifth of the labels is then taken as the
    // step: 20 labels give 4.
    if (!category || plot <= 0 || length_ < 2)
        return std::max<size_t>(1, c.labels.size() / 5);
    const QFontMetrics metrics(category->labelsFont());
    int widest = 0;
    for (const std::string& l : c.labels)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(l)));
    const double perPoint = plot / double(length_ - 1);
    size_t step = std::max<size_t>(1, size_t(std::ceil((widest + 2 * metrics.averageCharWidth()) / perPoint)));
    // The chart gives every label of the axis an equal share of the plot's width (the width over
    // the number of labels and one, less a padding on either side) and cuts a longer one: once
    // the history is full, that share must still hold the widest label.
    while (step < length_) {
        // Labels on the axis once the history is full. With a plot of 600, 61 points, a widest
        // label of 70 and characters of 6, the gap rule gives step 9. Steps 9 and 10 both make 7
        // labels with a share of 75, short of the 81 needed; step 11 makes 6 labels with a share
        // of 85.7 and is taken.
        const size_t labels = (length_ + step - 1) / step;
        if (plot / double(labels + 1) >= widest + kLabelRoom)
            break;
        ++step;
    }
    return step;
}

// The value axes run from the axis minimum to `maximum` in steps that read well, each label with
// the decimals its step needs.
void CvSnmpOIDsChartControl::scaleAxes(Chart& c, double maximum)
{
    // The lower limit keeps the range above zero, as niceStep needs.
    const double step = niceStep(std::max(maximum - axisMinimum_, 1e-9));
    // A step of 0.2 gives one decimal, 0.05 gives two, and 20 gives none. The small addition keeps
    // a logarithm that fell just short of a whole number from being rounded down to one decimal
    // too many.
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    for (QValueAxis* a : {c.valueAxis, c.valueAxis2}) {
        if (!a)
            continue;
        // The ticks between two steps stay few: a larger step goes first, a smaller one last.
        if (step > a->tickInterval()) {
            // Going from a maximum of 1 (step 0.2) to 1000 (step 200) over a minimum of 0, the
            // range set first would ask for 5000 ticks for a moment.
            a->setTickInterval(step);
            a->setRange(axisMinimum_, maximum);
        } else {
            a->setRange(axisMinimum_, maximum);
            a->setTickInterval(step);
        }
        // With two decimals this builds the format %.2f.
        a->setLabelFormat(QString("%.%1f").arg(decimals));
    }
}

void CvSnmpOIDsChartControl::applyLabels(Chart& c)
{
    if (!c.view)
        return;
    for (QAbstractAxis* a : c.view->chart()->axes(Qt::Horizontal)) {
        auto* category = qobject_cast<QCategoryAxis*>(a);
        if (!category)
            continue;
        // The labels are rebuilt from nothing at each call, since their places move with the
        // samples.
        for (const QString& l : category->categoriesLabels())
            category->remove(l);
        // Points lie at 0 to length_ - 1; a history of one point still gets an axis of width 1.
        category->setRange(0, std::max<double>(double(length_) - 1, 1));
        // Every few points a time, so the labels stay readable.
        const size_t step = labelStep(c);
        c.labelStep = step;
        for (size_t k = 0; k < c.labels.size(); ++k) {
            // Counting from the newest point keeps that one labelled: ten points in steps of 4
            // label points 9, 5 and 1. Places without a time yet are passed over.
            const size_t fromEnd = c.labels.size() - 1 - k;
            if (c.labels[k].empty() || fromEnd % step != 0)
                continue;
            const QString text = QString::fromStdString(c.labels[k]);
            // A category axis holds each text once, so a second point read within the same second
            // stays without a label.
            if (!category->categoriesLabels().contains(text))
                category->append(text, double(k));
        }
    }
}

void CvSnmpOIDsChartControl::ResetSeries()
{
    // Does nothing until a table is bound and charts are attached. The newest values and the
    // panel's texts are left standing until the next redraw.
    if (!Table() || charts_.empty())
        return;
    for (auto& ring : history_)
        std::fill(ring.begin(), ring.end(), axisMinimum_);
    std::fill(stamps_.begin(), stamps_.end(), 0.0);
    std::fill(previous_.begin(), previous_.end(), 0);
    std::fill(filled_.begin(), filled_.end(), 0);
    // With `first` at length_ no point counts as a sample: lines become empty and bars lie at the
    // axis minimum.
    for (const Series& s : series_)
        setPoints(s, std::vector<double>(length_, axisMinimum_), length_);
    for (Chart& c : charts_) {
        c.labels.assign(length_, std::string());
        applyLabels(c);
    }
    position_ = 0;
    // Makes the next round store counter values only as a base for later differences; the zeros in
    // previous_ are no such base.
    firstSample_ = true;
}

void CvSnmpOIDsChartControl::SetChartCaptions(int chart, const std::string& title, const std::string& axisCaption,
                                              int panelWidth, plat::TColor panelColour, int border,
                                              plat::TColor backgroundColour, int shadowOffset,
                                              plat::TColor shadowColour, const std::string& valueFormat)
{
    // A panel width of -1 follows the legend, 0 keeps the panel hidden, and another value is the
    // width wanted, raised when the texts need more.
    if (chart < 0 || chart >= int(charts_.size()) || !charts_[size_t(chart)].view)
        return;
    Chart& c = charts_[size_t(chart)];
    QChartView* view = c.view;
    view->chart()->setTitle(ChartText(title));
    for (QValueAxis* v : {c.valueAxis, c.valueAxis2})
        if (v)
            v->setTitleText(ChartText(axisCaption));
    // Kept before the width is worked out below, because panelWidthFor measures it.
    c.axisCaption = axisCaption;
    int height = 0;
    // The panel is built once, with a coloured key and a value label for each series of the chart.
    // Later calls reuse it and take its height from the background.
    if (!c.panel) {
        c.shadow = new plat::Shape(view);
        c.background = new plat::Shape(view);
        for (plat::Shape* s : {c.shadow, c.background}) {
            s->setShape(plat::stRectangle);
            s->setPenWidth(0);
        }
        c.panel = new plat::Panel(view);
        c.panel->setBevelInner(plat::bvNone);
        c.panel->setBevelOuter(plat::bvNone);
        int y = 0;
        for (int k : c.rows) {
            const Series& s = series_[size_t(k)];
            auto* key = new plat::Shape(c.panel);
            key->setShape(plat::stRectangle);
            key->setBrushColor(plat::fromQColor(seriesColour(s.xy, s.bar)));
            key->setPenColor(key->brushColor());
            auto* label = new QLabel("0", c.panel);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            y += 2;
            const int lh = label->sizeHint().height();
            label->setGeometry(16, y, 40, lh);
            key->setGeometry(3, y + (lh - 6) / 2, 10, 8);
            y += lh;
            keys_[size_t(k)] = key;
            valueLabels_[size_t(k)] = label;
        }
        height = y + 4;
    } else {
        height = c.background->height();
    }
    // They stay hidden until they have a place: redraw finds the hidden panel at the next sample
    // of the chart's first row and has placePanel show it.
    c.shadow->hide();
    c.background->hide();
    c.panel->hide();
    const int legendWidth = int(view->chart()->legend()->geometry().width());
    const int width = panelWidthFor(c, panelWidth != -1 && panelWidth != 0 ? panelWidth : std::max(legendWidth, 60));
    c.background->setBrushColor(backgroundColour);
    c.background->setPenColor(backgroundColour);
    c.background->resize(width, height);
    c.shadow->setBrushColor(shadowColour);
    c.shadow->setPenColor(shadowColour);
    c.shadow->resize(width, height);
    c.panel->setColor(panelColour);
    c.panel->resize(width - 2 * border - 1, height - 2 * border - 1);
    // A label starts at 16 and ends 5 before the panel's right edge, which makes the 21 used here,
    // in redraw and in panelWidthFor.
    for (int k : c.rows)
        if (valueLabels_[size_t(k)])
            valueLabels_[size_t(k)]->resize(c.panel->width() - 21, valueLabels_[size_t(k)]->height());
    // The legend is kept as wide as the panel under it (and its shadow), so that the panel stays
    // beside the plot.
    if (panelWidth != 0)
        view->chart()->legend()->setMinimumWidth(width + shadowOffset);
    c.panelWidth = panelWidth;
    c.border = border;
    c.shadowOffset = shadowOffset;
    c.valueFormat = valueFormat;
    // Comes last, since it reads the panel width and shadow offset just stored.
    fitLegend(c);
}

// A value panel's width: at least what the widest counter value and the axis caption need.
int CvSnmpOIDsChartControl::panelWidthFor(const Chart& c, int width) const
{
    const QFontMetrics metrics(c.panel->font());
    const int text =
        metrics.horizontalAdvance(QString::fromStdString(std::string(kWidestCounterValue) + " " + c.axisCaption));
    // Adds a slack of 4, the label's margins of 21, and the 2 * border + 1 by which the panel is
    // narrower than its background. A text of 90 with a border of 1 needs 118.
    return std::max(width, text + 4 + 21 + 2 * c.border + 1);
}

// The column right of the plot: as wide as the legend's entries and the value panel with its
// shadow need; the legend fills it from the plot's top down.
void CvSnmpOIDsChartControl::fitLegend(Chart& c)
{
    if (!c.view)
        return;
    QChart* chart = c.view->chart();
    QLegend* legend = chart->legend();
    if (legend->isAttachedToChart())
        return;
    const double entries = std::max(legend->effectiveSizeHint(Qt::PreferredSize).width(),
                                    legend->effectiveSizeHint(Qt::MinimumSize).width());
    const int panel = c.panel && c.panelWidth != 0 ? c.background->width() + c.shadowOffset : 0;
    // Legend entries of 80.4 and a panel of 118 with a shadow of 3 give 121, and 133 with the gap.
    const int room = std::max(int(std::ceil(entries)), panel) + kLegendGap;
    QMargins margins = chart->margins();
    // Setting margins moves the plot area, whose signal calls this method again; setting them only
    // when they differ lets that come to rest.
    if (margins.right() != c.rightMargin + room) {
        margins.setRight(c.rightMargin + room);
        chart->setMargins(margins);
    }
    const QRectF plot = chart->plotArea();
    // The column is measured from the chart's right edge, not the plot's, so a plot not yet laid
    // out with the new margins cannot shift it sideways.
    const QRectF column(chart->size().width() - c.rightMargin - room + kLegendGap, plot.top(), room - kLegendGap,
                        std::max(plot.height(), 1.0));
    if (legend->geometry() != column)
        legend->setGeometry(column);
}

void CvSnmpOIDsChartControl::placePanel(Chart& c, bool sizes)
{
    if (!c.view || !c.panel)
        return;
    QChart* chart = c.view->chart();
    // A chart on a page not shown yet has no layout: its panel is placed when it is shown.
    if (!c.view->isVisible())
        return;
    // The panel hangs on the legend's geometry, so that is brought up to date first.
    fitLegend(c);
    const QRectF legend = chart->legend()->geometry();
    if (legend.width() <= 0)
        return;
    const QRect r = c.view->mapFromScene(chart->mapToScene(legend).boundingRect()).boundingRect();
    // Only a panel that follows the legend is resized, and only when the caller allows it; moving
    // a panel already shown keeps its size.
    if (sizes && c.panelWidth == -1) {
        const int width = panelWidthFor(c, r.width() - c.shadowOffset);
        c.background->resize(width, c.background->height());
        c.shadow->resize(width, c.shadow->height());
        c.panel->resize(width - 2 * c.border - 1, c.panel->height());
    }
    // The panel goes under the legend's entries.
    int bottom = r.top() + int(c.rows.size()) * (QFontMetrics(chart->legend()->font()).height() + 8);
    // The last visible entry with something drawn gives the bottom edge; the estimate from the
    // font height stands when there is none.
    for (QGraphicsItem* item : chart->legend()->childItems()) {
        const QRectF drawn = item->childrenBoundingRect();
        if (item->isVisible() && !drawn.isEmpty())
            bottom = c.view->mapFromScene(item->mapRectToScene(drawn)).boundingRect().bottom();
    }
    // A legend with more entries than fit must not push the panel below the column. Sideways the
    // panel and its shadow stay 2 inside the view: a view of 500, a background of 118 and a shadow
    // of 3 put the left edge at 377 or less.
    bottom = std::min(bottom, r.bottom());
    const int left = std::min(r.left(), c.view->width() - c.background->width() - c.shadowOffset - 2);
    c.background->move(left, bottom + 15);
    c.shadow->move(left + c.shadowOffset, bottom + 15 + c.shadowOffset);
    c.panel->move(left + c.border, bottom + 15 + c.border);
    if (c.panelWidth != 0) {
        c.shadow->show();
        c.background->show();
        c.panel->show();
        c.shadow->lower();
        c.background->stackUnder(c.panel);
        c.panel->raise();
    }
}

void CvSnmpOIDsChartControl::SetHistory(uint32_t length, uint32_t intervalSeconds)
{
    // Zero for either value is ignored, and so is a call that changes nothing, which would
    // otherwise clear the charts.
    if (length == 0 || intervalSeconds == 0 || (length == length_ && intervalSeconds == interval_))
        return;
    const bool running = Polling();
    if (running) {
        // The timer stops before the wait, so that no tick starts another refresh before the rings
        // change.
        pollTimer_->stop();
        Wait(1, 1);
    }
    if (length != length_) {
        length_ = length;
        for (auto& ring : history_)
            ring.assign(length_, axisMinimum_);
        stamps_.assign(length_, 0.0);
    }
    // A change of the interval alone clears the history too: old samples would be divided by the
    // new interval when shown as a rate.
    ResetSeries();
    interval_ = intervalSeconds;
    if (pollTimer_)
        pollTimer_->setInterval(interval_ * 1000);
    if (running) {
        pollTimer_->start();
        // Starts the new history at once instead of one interval later.
        Refresh(1);
    }
}

void CvSnmpOIDsChartControl::StartPolling()
{
    // The timer is made at the first start, so Polling and StopPolling must allow for its absence.
    // A repeated start begins the interval anew.
    if (!pollTimer_) {
        pollTimer_ = std::make_unique<CvTimer>([this] { pollTick(); });
    }
    pollTimer_->setInterval(interval_ * 1000);
    pollTimer_->start();
    Refresh(1);
}

int32_t CvSnmpOIDsChartControl::StopPolling()
{
    if (!pollTimer_)
        return State();
    pollTimer_->stop();
    return Wait(1, 1);
}

bool CvSnmpOIDsChartControl::Polling() const
{
    return pollTimer_ && pollTimer_->isActive();
}

void CvSnmpOIDsChartControl::pollTick()
{
    // A tick that finds the control busy is dropped, not queued, so slow answers give fewer points
    // than intervals.
    if (Polling() && State() != CV_STATE_BUSY)
        Refresh(1);
}

double CvSnmpOIDsChartControl::shown(double sample) const
{
    // With a scale of 8 and an interval of 10, a stored 3000 shows as 2400 as a rate and as 24000
    // otherwise.
    double v = sample * scale_;
    if (rate_)
        v /= double(interval_);
    return v;
}

double CvSnmpOIDsChartControl::Sample(int row, uint32_t position) const
{
    // The position is a slot of the ring, not an age, and the sample comes back unscaled.
    // Arguments out of range give 0.
    if (row < 0 || row >= count_ || position >= length_)
        return 0;
    return history_[size_t(row)][position];
}

std::vector<double> CvSnmpOIDsChartControl::SeriesValues(int row) const
{
    std::vector<double> values;
    if (row < 0 || row >= int(series_.size()))
        return values;
    const Series& s = series_[size_t(row)];
    // Returns what is drawn, already scaled: a bar set includes its fillers, a line holds sampled
    // points only.
    if (s.bar)
        for (int k = 0; k < s.bar->count(); ++k)
            values.push_back(s.bar->at(k));
    else if (s.xy)
        for (const QPointF& p : s.xy->points())
            values.push_back(p.y());
    return values;
}

std::vector<std::string> CvSnmpOIDsChartControl::PointLabels(int chart) const
{
    return chart >= 0 && chart < int(charts_.size()) ? charts_[size_t(chart)].labels : std::vector<std::string>();
}

double CvSnmpOIDsChartControl::AxisMaximum(int chart) const
{
    if (chart < 0 || chart >= int(charts_.size()) || !charts_[size_t(chart)].valueAxis)
        return 0;
    return charts_[size_t(chart)].valueAxis->max();
}

std::string CvSnmpOIDsChartControl::NewestValue(int row) const
{
    // Reads "0" from Bind until the row is first drawn.
    return row >= 0 && row < int(newest_.size()) ? newest_[size_t(row)] : std::string();
}

std::string CvSnmpOIDsChartControl::ValueText(int row) const
{
    return row >= 0 && row < int(valueLabels_.size()) && valueLabels_[size_t(row)]
               ? valueLabels_[size_t(row)]->text().toStdString()
               : std::string();
}

// Redraws series `row`: point k shows history[(oldest + k) mod length]; `newest` is the position
// of the newest sample.
void CvSnmpOIDsChartControl::redraw(int row, int oldest, int newest, double& running)
{
    if (row >= int(series_.size()))
        return;
    const Series& s = series_[size_t(row)];
    Chart& c = charts_[size_t(s.chart)];
    const std::vector<double>& ring = history_[size_t(row)];
    // Only the chart's first row places the panel, once per round. The placing mark lets
    // eventFilter try again when the chart is on a page not shown yet.
    if (c.panel && c.panel->isHidden() && !c.rows.empty() && c.rows.front() == row) {
        c.placing = true;
        placePanel(c, true);
    }
    const double v = shown(ring[size_t(newest)]);
    newest_[size_t(row)] = c.valueFormat.empty() ? plat::FloatToStr(v) : plat::FormatFloat(c.valueFormat, v);
    // A panel on a page not shown yet gets its values all the same.
    if (c.panel && valueLabels_[size_t(row)]) {
        QLabel* label = valueLabels_[size_t(row)];
        label->resize(c.panel->width() - 21, label->height());
        label->setText(QString::fromStdString(newest_[size_t(row)] + " " + c.axisCaption));
    }
    // The maximum is shared by all rows of the chart in this round, so each row can only raise the
    // axis. With a scale of 1 and no rate, rows peaking at 20 and then 50 set it to 22 and then
    // 55, which fits both.
    for (double v : ring)
        running = std::max(running, v);
    scaleAxes(c, std::max(shown(running) * 1.1, axisMinimum_ + 1));
    std::vector<double> values(length_);
    // With five slots and the oldest at 3, the points take slots 3, 4, 0, 1 and 2.
    for (uint32_t k = 0; k < length_; ++k)
        values[k] = shown(ring[(uint32_t(oldest) + k) % length_]);
    setPoints(s, values, length_ - filled_[size_t(row)]);
}

void CvSnmpOIDsChartControl::OnValuesReceived(OidDescriptor* table)
{
    if (!table || count_ == 0 || length_ == 0)
        return;
    // Read once, so that all charts label this round with the same time.
    const std::string now = plat::FormatDateTime(kTimeFormat, plat::Now());
    std::vector<double> running(charts_.size(), axisMinimum_);
    std::vector<bool> labelled(charts_.size(), false);
    for (int i = 0; i < count_; ++i) {
        const OidDescriptor& row = table[keyRows_ + i];
        const std::string& text = RowValue(row);
        bool skip = false;
        double sample = 0;
        if (!RowValueKnown(row)) {
            // No value this time (one of another type): the series holds its last point, and a
            // counter's next increase is taken from the last value it had.
            skip = firstSample_;
            // Adding length_ keeps the unsigned position from going below zero: at position 0 of 5
            // slots this reads slot 4.
            sample = history_[size_t(i)][(position_ + length_ - 1) % length_];
        } else if (row.type == CV_TYPE_COUNTER || row.type == CV_TYPE_UINT64B) {
            const uint64_t v = readUnsigned(text);
            const uint64_t prev = previous_[size_t(i)];
            // A first reading has nothing to be compared with, so it only becomes the base. Later,
            // a 32-bit counter going from 4294967290 to 4 gives an increase of 10.
            if (firstSample_) {
                skip = true;
            } else if (row.type == CV_TYPE_COUNTER) {
                // A 32-bit counter that wrapped: the increase is the way up to 2^32 and on from 0.
                sample = v >= prev ? double(v - prev) : double(v + 4294967296ull - prev);
            } else {
                sample = double(v - prev); // modulo 2^64: the true increase across a wrap
            }
            previous_[size_t(i)] = v;
        } else {
            // Other types are drawn as they stand; text that is no number counts as 0.
            sample = std::strtod(text.c_str(), nullptr);
        }
        if (skip)
            continue;
        // A skipped row reaches neither this write nor the count, so its slot is not drawn as a
        // sample.
        history_[size_t(i)][position_] = sample;
        stored(i);
        if (i >= int(series_.size()))
            continue;
        const int chart = series_[size_t(i)].chart;
        // The slot after the one just written is the oldest, since the ring is overwritten in
        // order.
        redraw(i, int((position_ + 1) % length_), int(position_), running[size_t(chart)]);
        Chart& c = charts_[size_t(chart)];
        if (!labelled[size_t(chart)] && !c.rows.empty() && c.rows.front() == i) {
            labelled[size_t(chart)] = true;
            // The times move one place left together with the points, once per chart and round,
            // which keeps the last label with the newest sample.
            std::rotate(c.labels.begin(), c.labels.begin() + 1, c.labels.end());
            c.labels.back() = now;
            applyLabels(c);
        }
    }
    // Moves on even when rows were skipped, so all rows share one slot per round: after the first
    // round a counter has no point yet where a plain number has one.
    position_ = (position_ + 1) % length_;
    firstSample_ = false;
}

void CvSnmpOIDsChartControl::SetTimeKeyRow(const std::string& name, int row)
{
    // An empty name or a negative row turns the reading of time stamps off.
    timeKeyName_ = name;
    timeRow_ = row;
}

void CvSnmpOIDsChartControl::OnRowReceived(OidDescriptor* table)
{
    if (!table || length_ == 0)
        return;
    const int rows = CountDescriptors(table);
    if (!timeKeyName_.empty() && timeRow_ >= 0 && timeRow_ < rows) {
        int32_t d = 0, h = 0, m = 0, s = 0;
        // Text that does not parse leaves the slot's stamp as it was.
        if (TextToTimeTicksParts(RowValue(table[timeRow_]), d, h, m, s))
            stamps_[position_] = double(TimeTicksFromParts(d, h, m, s));
    }
    for (int i = 0; i < count_; ++i) {
        // Walked values are stored as they are, without differences for counters. A walk of more
        // rows than length_ overwrites the oldest and leaves the last length_ rows.
        history_[size_t(i)][position_] = std::strtod(RowValue(table[keyRows_ + i]).c_str(), nullptr);
        stored(i);
    }
    position_ = (position_ + 1) % length_;
}

void CvSnmpOIDsChartControl::OnWalkDone(OidDescriptor*)
{
    if (length_ == 0)
        return;
    // position_ already points past the last row stored, so the newest is the slot before it, and
    // the oldest is position_ itself.
    const int newest = position_ == 0 ? int(length_) - 1 : int(position_) - 1;
    std::vector<double> running(charts_.size(), axisMinimum_);
    for (int i = 0; i < count_ && i < int(series_.size()); ++i)
        redraw(i, int(position_), newest, running[size_t(series_[size_t(i)].chart)]);
    // Each point is labelled with the time it was read, counted back from now by the interval.
    const plat::TDateTime now = plat::Now();
    for (Chart& c : charts_) {
        for (uint32_t k = 0; k < length_; ++k) {
            // Date values count in days, hence the 86400 seconds. With 61 points at 60 seconds,
            // the first point lies 3600 seconds back, one hour.
            const double back = double(length_ - 1 - k) * double(interval_) / 86400.0;
            c.labels[k] = plat::FormatDateTime(kTimeFormat, now - back);
        }
        applyLabels(c);
    }
}

bool CvSnmpOIDsChartControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        for (size_t i = 0; i < charts_.size(); ++i) {
            Chart& c = charts_[i];
            if (c.view != watched)
                continue;
            // A panel still hidden is included when redraw marked it for placing, so it appears
            // once its page is shown.
            if (c.panel && (!c.panel->isHidden() || c.placing)) {
                // The chart lays its legend out after the resize: place the panel a little later.
                QPointer<CvSnmpOIDsChartControl> self(this);
                // The index is carried, not a reference, because charts_ may be rebuilt before the
                // timer fires; onChartLayout checks it again.
                const int index = int(i);
                QTimer::singleShot(100, this, [self, index] {
                    if (self)
                        self->onChartLayout(index);
                });
            }
            c.firstResize = false;
        }
    }
    // The event is only watched: the view still gets it.
    return QWidget::eventFilter(watched, event);
}

void CvSnmpOIDsChartControl::onChartLayout(int chart)
{
    if (chart >= 0 && chart < int(charts_.size()))
        if (Chart& c = charts_[size_t(chart)]; c.panel)
            placePanel(c, c.panel->isHidden());
}

} // namespace devlib
