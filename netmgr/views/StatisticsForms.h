#pragma once
// The two statistics windows: device types and roles of the whole tree ("All Basic
// Information") and of one domain ("Basic Information"), as a list of counts and pie or bar
// charts. The counts are taken once, when the window is created; closing a window frees it.
#include "PaneHost.h"

#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/Form.h>
#include <plat/ListView.h>

#include <QtCharts/QBarSeries>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>

class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace netmgr::views {

// A pie chart with a bar chart of the same points over it; hiding the bars shows the pie.
struct ChartPair {
    QStackedWidget* Stack = nullptr;
    QChartView* Pie = nullptr;
    QChartView* Bar = nullptr;
    QPieSeries* PieSeries = nullptr;
    QBarSeries* BarSeries = nullptr;
    void ShowBar(bool on);
    bool BarShown() const;
    void SetPoints(const std::vector<ui::ChartPoint>& points);
};

class BasicInformationForm : public plat::Form {
    Q_OBJECT
public:
    explicit BasicInformationForm(PaneHost& host);

    virtual void BitBtn1Click();
    virtual void BitBtn2Click();

    plat::ListView* ListView1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    ChartPair TypeCharts; // tab 1 "Device Type Distribution Chart"
    ChartPair RoleCharts; // tab 2 "Device Role Distribution Chart"

protected:
    void setRows(const std::vector<ui::StatRow>& rows);
    void fillDevices(const ui::DeviceCounts& counts);
    ChartPair& activePair();

    PaneHost& host_;
    QStackedWidget* outer_ = nullptr; // the page control, or the top-domain charts over it
};

class TreeBasicInformationForm : public BasicInformationForm {
    Q_OBJECT
public:
    explicit TreeBasicInformationForm(PaneHost& host);
};

class DomainBasicInfomationForm : public BasicInformationForm {
    Q_OBJECT
public:
    explicit DomainBasicInfomationForm(PaneHost& host);

    void BitBtn1Click() override;
    void BitBtn2Click() override;

    ChartPair Level1Charts; // one point per child of a top domain
    bool TopLevel = false;  // a top domain other than "Favorite"
    std::string StatAlias;
};

} // namespace netmgr::views
