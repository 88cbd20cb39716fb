#include "Portstatistics.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <CvSnmpOIDsChartControl.h>
#include <plat/Color.h>
#include <plat/Controls.h>

#include "SwitchLogic.h"
#include "VlanTables.h"

namespace vsm7421g {

namespace {

// Series colours in chart order: red, green, yellow, blue, orange, gray.
const plat::TColor kSeriesColours[] = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0x0080FF, 0x808080};
const char* const kHistoryCounts[] = {"10", "20", "30", "60", "120", "180"};
const char* const kIntervals[] = {"1", "5", "10", "30", "60"};
constexpr int kDefaultHistoryItem = 3;  // "60"
constexpr int kDefaultIntervalItem = 0; // "1"
constexpr const char* k3DProperty = "View3D";

const StatisticsFormSpec kTraffic{"PortTrafficForm",
                                  "Port Traffic",
                                  PortTrafficOIDs,
                                  {{"TS_Bytes", "BytesChart", "Bytes Received/Transmitted", "Bytes/sec", 0, 2},
                                   {"TS_Frames", "FramesChart", "Frames Received/Transmitted", "Frames/sec", 2, 2}},
                                  true};
const StatisticsFormSpec kPacket{
    "PortPacketForm",
    "Port Packet",
    PortPacketOIDs,
    {{"TS_Broadcast", "BroadcastChart", "Broadcast Frames Received/Transmitted", "Frames/sec", 0, 2},
     {"TS_Multicast", "MulticastChart", "Multicast Frames Received/Transmitted", "Frames/sec", 2, 2},
     {"TS_SizedFrames", "SizedFramesChart", "xxx-xxx Bytes Frames", "Frames/sec", 4, 6}}};
const StatisticsFormSpec kError{"PortErrorForm",
                                "Port Error",
                                PortErrorOIDs,
                                {{"TS_InvalidPackets", "InvalidPacketsChart", "Invalid Packets", "Frames/sec", 0, 4},
                                 {"TS_InvalidFrames", "InvalidFramesChart", "Invalid Frames", "Frames/sec", 4, 4}}};

void setChart3D(QChartView* view, bool on)
{
    view->setProperty(k3DProperty, on);
    QChart* chart = view->chart();
    chart->setDropShadowEnabled(on);
    for (QAbstractSeries* s : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(s)) {
            QPen pen = line->pen();
            pen.setWidth(on ? 4 : 2);
            line->setPen(pen);
        }
}

// The chart control of the family: with legend values, the first chart's legend names each
// counter with its newest value after every sample.
class StatisticsChart : public devlib::CvSnmpOIDsChartControl {
public:
    StatisticsChart(plat::Form* form, const StatisticsFormSpec& spec, const std::vector<QChartView*>& charts)
        : CvSnmpOIDsChartControl(form, form), spec_(spec), charts_(charts)
    {}
    void OnValuesReceived(devlib::OidDescriptor* table) override
    {
        CvSnmpOIDsChartControl::OnValuesReceived(table);
        if (!spec_.legendValues || charts_.empty() || spec_.charts.empty())
            return;
        const StatisticsChartSpec& first = spec_.charts.front();
        const QList<QAbstractSeries*> series = charts_.front()->chart()->series();
        for (int k = 0; k < first.rowCount && k < series.size(); ++k) {
            const int row = first.firstRow + k;
            const std::vector<double> values = SeriesValues(row);
            const QString value = values.empty() ? QString("0") : QString::number(values.back(), 'f', 0);
            series[k]->setName(QString::fromUtf8(spec_.table[row].name) + "  " + value);
        }
    }

private:
    const StatisticsFormSpec& spec_;
    std::vector<QChartView*> charts_;
};

QComboBox* choiceBox(QWidget* parent, const char* name, const char* const* items, size_t count, int item)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (size_t i = 0; i < count; ++i)
        box->addItem(items[i]);
    box->setCurrentIndex(item);
    return box;
}

} // namespace

bool IsChart3D(const QChartView* chart)
{
    return chart && chart->property(k3DProperty).toBool();
}

TPortStatisticsForm::TPortStatisticsForm(QWidget* owner, const StatisticsFormSpec& spec, int module, int port)
    : plat::Form(owner), Spec(spec), Module(module), Port(port)
{
    setObjectName(spec.name);
    setCaption(spec.caption);
    setClientSize(640, 460);
    OnClose = [this](QObject*, plat::CloseAction&) { FormClose(); };
    FormCreate();
}

TPortStatisticsForm::~TPortStatisticsForm()
{
    if (Chart)
        Chart->StopPolling();
}

void TPortStatisticsForm::FormCreate()
{
    QWidget* c = client();
    // 1. The charts' title names the port.
    Title = "Module:" + ModuleLabel(Module) + "   Port:" + std::to_string(Port);

    StatusBar = new plat::StatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->addPanel(-1);
    setStatusBar(StatusBar);
    // The pages take what the "Times" group leaves when the form is sized.
    auto* layout = new QHBoxLayout(c);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl = new QTabWidget(c);
    PageControl->setObjectName("PageControl");
    layout->addWidget(PageControl, 1);
    int row = 0;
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
        for (int k = 0; k < s.rowCount; ++k, ++row) {
            auto* series = new QLineSeries;
            series->setColor(plat::toQColor(kSeriesColours[size_t(k) % std::size(kSeriesColours)]));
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
    column->addStretch(1);
    auto label = [times](const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, times);
        l->setGeometry(x, y, w, 20);
    };
    label("Count", 8, 22, 48);
    // 2. 60 samples, one a second.
    CB_HistoryCount =
        choiceBox(times, "CB_HistoryCount", kHistoryCounts, std::size(kHistoryCounts), kDefaultHistoryItem);
    CB_HistoryCount->setGeometry(58, 20, 70, 22);
    label("Interval", 8, 52, 48);
    CB_Interval = choiceBox(times, "CB_Interval", kIntervals, std::size(kIntervals), kDefaultIntervalItem);
    CB_Interval->setGeometry(58, 50, 46, 22);
    label("Sec", 108, 52, 28);
    CK_3D = new QCheckBox("3D Chart", times);
    CK_3D->setObjectName("CK_3D");
    CK_3D->setGeometry(8, 84, 100, 20);
    auto* apply = new QPushButton("Apply", times);
    apply->setObjectName("BT_Apply");
    apply->setGeometry(30, 114, 80, 25);
    QObject::connect(apply, &QPushButton::clicked, this, [this] { BT_ApplyClick(); });

    // 3.-5. The chart control: per-second changes of every counter from 0 up.
    Chart = new StatisticsChart(this, Spec, Charts);
    Chart->setObjectName("Chart");
    Chart->Bind(Spec.table, devlib::CV_MODE_SCALAR, 0, 1, 0.0);
    Chart->AttachCharts(Charts);
    for (size_t k = 0; k < Spec.charts.size(); ++k)
        Chart->SetChartCaptions(int(k), Title, Spec.charts[k].axisCaption, -1, plat::clWhite, 1, plat::clBlack, 0,
                                plat::clBlack, "0");
    // 6. The port's instance.
    Chart->SetIndex(std::to_string(Module) + "." + std::to_string(Port));
    // 7. Status lines in the status bar.
    Chart->SetStatusTarget(Spec.caption, StatusBar->panel(0), nullptr);
    // 8. The first page, the history settings, and the polls.
    PageControl->setCurrentIndex(0);
    BT_ApplyClick();
    Chart->StartPolling();
}

void TPortStatisticsForm::BT_ApplyClick()
{
    Chart->SetHistory(uint32_t(CB_HistoryCount->currentText().toUInt()), uint32_t(CB_Interval->currentText().toUInt()));
    for (QChartView* view : Charts)
        setChart3D(view, CK_3D->isChecked());
}

void TPortStatisticsForm::FormClose()
{
    Chart->StopPolling();
}

TPortTrafficForm::TPortTrafficForm(QWidget* owner, int module, int port)
    : TPortStatisticsForm(owner, kTraffic, module, port)
{}

TPortPacketForm::TPortPacketForm(QWidget* owner, int module, int port)
    : TPortStatisticsForm(owner, kPacket, module, port)
{}

TPortErrorForm::TPortErrorForm(QWidget* owner, int module, int port) : TPortStatisticsForm(owner, kError, module, port)
{}

} // namespace vsm7421g
