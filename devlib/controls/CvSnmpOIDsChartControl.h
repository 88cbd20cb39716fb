#pragma once
// Counters and gauges plotted over time: the control reads its rows on a timer, turns counters
// into increases per interval (or per-second rates), keeps a ring of the last samples of every
// row and redraws one chart series per row with scrolling time labels, the value axes scaled to
// 110 % of the largest value, and the newest values in a small panel under each legend. A table
// walk may deliver the samples instead, one table row per sample.
#include "CvSnmpOIDsControl.h"
#include "CvTimer.h"

#include <plat/Color.h>
#include <plat/Controls.h>

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAbstractAxis;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QValueAxis;
class QXYSeries;

namespace devlib {

constexpr uint32_t CVM_CHARTLAYOUT = 33170;

// The widest value a counter gives per interval: ten digits. Value panels and legends that show
// the newest value are sized for it.
constexpr const char* kWidestCounterValue = "4294967295";

// A chart's title, axis title or series name as the chart draws it: the chart takes these texts as
// rich text, which would drop repeated and leading blanks and read markup.
QString ChartText(const std::string& plain);

// Series kinds: what a chart's series are drawn as.
enum SeriesKind { skOther = -1, skBar = 0, skHorizBar = 1, skLine = 2, skFastLine = 3, skPoint = 4, skArea = 5 };

class CvSnmpOIDsChartControl : public CvSnmpOIDsVisualControl {
public:
    CvSnmpOIDsChartControl(QObject* owner, plat::Form* form);
    ~CvSnmpOIDsChartControl() override;

    void Bind(OidDescriptor* table, int mode, int keyRows, uint8_t rateFlag, double axisMinimum);
    // The charts whose series (chart by chart, in each chart's series order; a bar series counts
    // each of its sets) show the plotted rows in table order.
    void AttachCharts(const std::vector<QChartView*>& charts);
    // panelWidth: -1 as wide as the legend, 0 no value panel, else its width in pixels.
    void SetChartCaptions(int chart, const std::string& title, const std::string& axisCaption, int panelWidth,
                          plat::TColor panelColour, int border, plat::TColor backgroundColour, int shadowOffset,
                          plat::TColor shadowColour, const std::string& valueFormat);
    void SetHistory(uint32_t length, uint32_t intervalSeconds);
    void ResetSeries();
    // Every shown and plotted value is multiplied by `factor` (1.0 at first).
    void SetScale(double factor) { scale_ = factor; }
    double Scale() const { return scale_; }
    // The key row whose time-ticks value stamps each sample of a table walk (empty name: none).
    void SetTimeKeyRow(const std::string& name, int row);
    // The time stamp (hundredths of a second) of the sample at `position`.
    double TimeStamp(uint32_t position) const { return position < stamps_.size() ? stamps_[position] : 0; }
    void StartPolling();
    int32_t StopPolling();

    void OnValuesReceived(OidDescriptor* table) override;
    void OnRowReceived(OidDescriptor* table) override;
    void OnWalkDone(OidDescriptor* table) override;

    int PlottedRows() const { return count_; }
    uint32_t HistoryLength() const { return length_; }
    uint32_t Interval() const { return interval_; }
    double Sample(int row, uint32_t position) const;
    uint32_t Position() const { return position_; }
    // The values a series shows now, oldest first; a series has no points before its first sample.
    std::vector<double> SeriesValues(int row) const;
    // The newest value of a row as its value panel shows it (without the axis caption): "0" before
    // the first sample; a reset history keeps it until the next sample.
    std::string NewestValue(int row) const;
    std::vector<std::string> PointLabels(int chart) const;
    double AxisMaximum(int chart) const;
    std::string ValueText(int row) const;
    bool Polling() const;

private:
    struct Series {
        QXYSeries* xy = nullptr;
        QBarSet* bar = nullptr;
        int chart = 0;
    };
    struct Chart {
        QPointer<QChartView> view;
        SeriesKind kind = skOther;
        QValueAxis* valueAxis = nullptr;
        QValueAxis* valueAxis2 = nullptr;
        std::vector<std::string> labels;
        plat::Shape* shadow = nullptr;
        plat::Shape* background = nullptr;
        plat::Panel* panel = nullptr;
        std::string axisCaption;
        int panelWidth = 0;
        int border = 1;
        int shadowOffset = 3;
        std::string valueFormat;
        bool firstResize = true;
        bool placing = false; // a sample came: the panel is placed once the chart is laid out
        size_t labelStep = 0;
        int rightMargin = 0; // the chart's own right margin, right of the legend's column
        std::vector<int> rows;
    };

    double shown(double sample) const;
    void redraw(int row, int oldest, int newest, double& running);
    void placePanel(Chart& c, bool sizes);
    void fitLegend(Chart& c);
    int panelWidthFor(const Chart& c, int width) const;
    size_t labelStep(const Chart& c) const;
    void applyLabels(Chart& c);
    void scaleAxes(Chart& c, double maximum);
    void setPoints(const Series& s, const std::vector<double>& values, uint32_t first);
    void stored(int row);
    void pollTick();
    void onChartLayout(int chart);
    bool eventFilter(QObject* watched, QEvent* event) override;

    int keyRows_ = 0;
    uint8_t rate_ = 0;
    double axisMinimum_ = 0.0;
    int count_ = 0;
    std::vector<Chart> charts_;
    std::vector<Series> series_;
    std::vector<plat::Shape*> keys_;
    std::vector<QLabel*> valueLabels_;
    uint32_t length_ = 60;
    std::vector<std::vector<double>> history_;
    std::vector<uint32_t> filled_;    // per row: samples stored since the last reset
    std::vector<std::string> newest_; // per row: the newest value as shown
    uint32_t interval_ = 1;
    double scale_ = 1.0;
    std::vector<double> stamps_;
    int timeRow_ = 0;
    std::string timeKeyName_;
    uint32_t position_ = 0;
    std::vector<uint64_t> previous_;
    bool firstSample_ = true;
    std::unique_ptr<CvTimer> pollTimer_;
};

} // namespace devlib
