#pragma once
// The port statistics charts of the switch modules: the counters of one port, polled by a chart
// control and drawn as changes per second on one tab sheet per chart, with the history length,
// the poll interval and a 3D look chosen at the right. A form of the family is data: its table,
// charts, captions and choices; the module gives the port's title and instance.
#include <devlib/core/OidDescriptor.h>
#include <plat/Color.h>
#include <plat/Form.h>

#include <string>
#include <vector>

class QChartView;
class QCheckBox;
class QComboBox;
class QTabWidget;

namespace plat {
class StatusBar;
}

namespace devlib {
class CvSnmpOIDsChartControl;
}

namespace modules {

// One chart page: its sheet, chart, caption, value-axis caption and the table rows it draws.
struct StatisticsChartSpec {
    const char* sheet = nullptr;
    const char* chart = nullptr;
    const char* caption = nullptr;
    const char* axisCaption = nullptr;
    int firstRow = 0;
    int rowCount = 0;
    plat::TColor leftWall = plat::clNone; // a coloured left wall beside the plot
};

struct StatisticsFormSpec {
    const char* name = nullptr;    // the form's object name
    const char* caption = nullptr; // also the status name
    devlib::OidDescriptor* table = nullptr;
    std::vector<StatisticsChartSpec> charts;
    std::vector<const char*> historyCounts;
    int historyItem = 0; // the count chosen at first
    std::vector<const char*> intervals;
    int intervalItem = 0;
    bool legendValues = false; // the first chart's legend shows each counter's last value
    bool statusLines = true;   // the polls' status lines in the status bar; else failures stay quiet
    bool scaleOnApply = false; // Apply sets the scale factor back to 1.0
    int shadowOffset = 0;      // of the value panel
};

class TPortStatisticsForm : public plat::Form {
public:
    // title: the charts' title naming the port; instance: what every polled OID gets appended.
    TPortStatisticsForm(QWidget* owner, const StatisticsFormSpec& spec, const std::string& title,
                        const std::string& instance);
    ~TPortStatisticsForm() override;

    void FormCreate();
    void FormClose();
    void BT_ApplyClick();

    const StatisticsFormSpec& Spec;
    std::string Title;
    std::string Instance;
    devlib::CvSnmpOIDsChartControl* Chart = nullptr;
    std::vector<QChartView*> Charts;
    QTabWidget* PageControl = nullptr;
    plat::StatusBar* StatusBar = nullptr;
    QComboBox* CB_HistoryCount = nullptr;
    QComboBox* CB_Interval = nullptr;
    QCheckBox* CK_3D = nullptr;
};

// Whether a chart is drawn in 3D.
bool IsChart3D(const QChartView* chart);

} // namespace modules
