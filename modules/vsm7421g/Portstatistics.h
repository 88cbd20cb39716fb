#pragma once
// The port statistics charts: traffic, packet and error counters of the port selected on the
// front panel, polled and drawn as changes per second. The three forms are one family that
// differs only in table, charts and captions.
#include <string>
#include <vector>

#include <OidDescriptor.h>
#include <plat/Form.h>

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

namespace vsm7421g {

// One chart page: its sheet, chart, caption, value-axis caption and the table rows it draws.
struct StatisticsChartSpec {
    const char* sheet = nullptr;
    const char* chart = nullptr;
    const char* caption = nullptr;
    const char* axisCaption = nullptr;
    int firstRow = 0;
    int rowCount = 0;
};

struct StatisticsFormSpec {
    const char* name = nullptr;    // the form's object name
    const char* caption = nullptr; // also the status name
    devlib::OidDescriptor* table = nullptr;
    std::vector<StatisticsChartSpec> charts;
    bool legendValues = false; // the first chart's legend shows each counter's last value
};

class TPortStatisticsForm : public plat::Form {
public:
    // module: the module number (1 base, 2 slot 1, 3 slot 2), port: the port on it.
    TPortStatisticsForm(QWidget* owner, const StatisticsFormSpec& spec, int module, int port);
    ~TPortStatisticsForm() override;

    void FormCreate();
    void FormClose();
    void BT_ApplyClick();

    const StatisticsFormSpec& Spec;
    int Module = 1;
    int Port = 1;
    std::string Title;
    devlib::CvSnmpOIDsChartControl* Chart = nullptr;
    std::vector<QChartView*> Charts;
    QTabWidget* PageControl = nullptr;
    plat::StatusBar* StatusBar = nullptr;
    QComboBox* CB_HistoryCount = nullptr;
    QComboBox* CB_Interval = nullptr;
    QCheckBox* CK_3D = nullptr;
};

class TPortTrafficForm : public TPortStatisticsForm {
public:
    TPortTrafficForm(QWidget* owner, int module, int port);
};
class TPortPacketForm : public TPortStatisticsForm {
public:
    TPortPacketForm(QWidget* owner, int module, int port);
};
class TPortErrorForm : public TPortStatisticsForm {
public:
    TPortErrorForm(QWidget* owner, int module, int port);
};

// Whether a chart is drawn in 3D.
bool IsChart3D(const QChartView* chart);

} // namespace vsm7421g
