/*
 * Counts the devices and domains of the tree and shows the result as a table of names and numbers
 * above pie and bar charts. A ChartPair holds both charts of one set of points in a stack and
 * shows one at a time. BasicInformationForm builds the common frame; the two derived forms add
 * their chart pairs and then call doCreate, whose OnCreate handler counts a snapshot of the tree
 * and fills table and charts. The pairs must exist before doCreate, because filling uses their
 * widgets. The figures are taken once and do not follow later changes of the tree.
 */
#include "StatisticsForms.h"

#include "TreeViewForm.h"

#include <plat/Color.h>
#include <plat/TreeView.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QPieSlice>

#include <cstdlib>

namespace netmgr::views {

namespace {

// Keeps the low 24 bits, so a computed colour that runs past 0xFFFFFF still gives a valid value:
// 0x10000FC becomes 0x0000FC.
QColor chartColor(std::int32_t c)
{
    return plat::toQColor(plat::TColor(c & 0xFFFFFF));
}

// The chart takes ownership of the series and the view that of the chart, so deleting the view
// frees all three. The parent owns the view.
QChartView* newChartView(QWidget* parent, const char* name, QAbstractSeries* series)
{
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->setTitle({});
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// The pointers in the returned pair do not own anything: the widgets belong to parent and the
// series to their charts. The bar chart is in front until a fill or a button changes it.
ChartPair makePair(QWidget* parent, const char* pieName, const char* barName, const char* pieSeries,
                   const char* barSeries)
{
    ChartPair p;
    p.Stack = new QStackedWidget(parent);
    p.PieSeries = new QPieSeries;
    p.PieSeries->setObjectName(pieSeries);
    p.BarSeries = new QBarSeries;
    p.BarSeries->setObjectName(barSeries);
    p.Pie = newChartView(p.Stack, pieName, p.PieSeries);
    p.Bar = newChartView(p.Stack, barName, p.BarSeries);
    p.Stack->addWidget(p.Pie);
    p.Stack->addWidget(p.Bar);
    p.ShowBar(true);
    return p;
}

} // namespace

void ChartPair::ShowBar(bool on)
{
    Stack->setCurrentWidget(on ? static_cast<QWidget*>(Bar) : static_cast<QWidget*>(Pie));
}

bool ChartPair::BarShown() const
{
    return Stack->currentWidget() == Bar;
}

// Replaces the content of both charts, so it can be called again with new points; clearing a
// series also deletes its old slices or bar sets.
void ChartPair::SetPoints(const std::vector<ui::ChartPoint>& points)
{
    PieSeries->clear();
    BarSeries->clear();
    for (const ui::ChartPoint& pt : points) {
        const QString label = QString::fromStdString(pt.Label);
        QPieSlice* slice = PieSeries->append(label, pt.Value);
        slice->setBrush(chartColor(pt.Color));
        // A point of value 0 keeps its slice but gets no label, as labels of empty slices would
        // pile up on one spot of the pie.
        slice->setLabelVisible(pt.Value > 0);
        // Each point is a bar set of its own with a single value, because colour and legend entry
        // belong to the set and not to the bar.
        auto* set = new QBarSet(label);
        set->append(pt.Value);
        set->setColor(chartColor(pt.Color));
        BarSeries->append(set);
    }
}

// Builds what both statistics windows share. TypeCharts and RoleCharts are left to the derived
// constructors, so nothing may fill or switch charts before those have run.
BasicInformationForm::BasicInformationForm(PaneHost& host) : plat::Form(nullptr), host_(host)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, client());
    splitter->setObjectName("Splitter1");
    layout->addWidget(splitter);
    ListView1 = new plat::ListView(splitter);
    ListView1->setObjectName("ListView1");
    ListView1->setViewStyle(plat::vsReport);
    ListView1->addColumn("Name", 200);
    ListView1->addColumn("Count", 80);

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton("Pie", lower);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton("Bar", lower);
    BitBtn2->setObjectName("BitBtn2");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    lowerLayout->addLayout(buttons);
    outer_ = new QStackedWidget(lower);
    lowerLayout->addWidget(outer_);
    PageControl1 = new QTabWidget(outer_);
    PageControl1->setObjectName("PageControl1");
    outer_->addWidget(PageControl1);
    // Adding both widgets again fixes their order as table, then charts. Index 1 in the stretch
    // factor below is therefore the chart part, which takes the extra height.
    splitter->addWidget(ListView1);
    splitter->addWidget(lower);
    splitter->setStretchFactor(1, 2);
    resize(520, 560);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    OnClose = [](QObject*, plat::CloseAction& action) { action = plat::caFree; };
}

void BasicInformationForm::setRows(const std::vector<ui::StatRow>& rows)
{
    ListView1->items().clear();
    for (const ui::StatRow& r : rows) {
        plat::ListItem* item = ListView1->items().add();
        item->setCaption(r.Name);
        item->addSubItem(std::to_string(r.Count));
    }
}

// Both pairs start on the pie chart, although makePair leaves the bar chart in front.
void BasicInformationForm::fillDevices(const ui::DeviceCounts& counts)
{
    TypeCharts.ShowBar(false);
    RoleCharts.ShowBar(false);
    TypeCharts.SetPoints(ui::TypePoints(counts));
    RoleCharts.SetPoints(ui::RolePoints(counts));
}

// Tab 1 holds the role charts. Every other index, including -1 for no tab, falls back to the type
// charts.
ChartPair& BasicInformationForm::activePair()
{
    return PageControl1->currentIndex() == 1 ? RoleCharts : TypeCharts;
}

void BasicInformationForm::BitBtn1Click()
{
    activePair().ShowBar(false);
}

void BasicInformationForm::BitBtn2Click()
{
    activePair().ShowBar(true);
}

TreeBasicInformationForm::TreeBasicInformationForm(PaneHost& host) : BasicInformationForm(host)
{
    setObjectName("TreeBasicInformationForm");
    setCaption("All Basic Information ");
    TypeCharts = makePair(PageControl1, "Chart1", "Chart3", "Series1", "Series3");
    RoleCharts = makePair(PageControl1, "Chart2", "Chart4", "Series2", "Series4");
    PageControl1->addTab(TypeCharts.Stack, "Device Type Distribution Chart");
    PageControl1->addTab(RoleCharts.Stack, "Device Role Distribution Chart");
    // The handler needs the chart pairs made above, and has to be set before doCreate below.
    OnCreate = [this](QObject*) {
        if (host_.Selection().ActivePane < 1 || !host_.TreeView)
            return; // no pane yet: nothing to count
        const ui::TreeStatistics s = ui::CountTree(host_.TreeView->Snapshot());
        setRows(s.Rows());
        fillDevices(s.Devices);
    };
    doCreate();
}

DomainBasicInfomationForm::DomainBasicInfomationForm(PaneHost& host) : BasicInformationForm(host)
{
    setObjectName("DomainBasicInfomationForm");
    setPosition(plat::poMainFormCenter);
    TypeCharts = makePair(PageControl1, "PieChart3", "Chart4", "Series1", "Series3");
    RoleCharts = makePair(PageControl1, "Chart5", "Chart6", "Series2", "Series4");
    PageControl1->addTab(TypeCharts.Stack, "Device Type Distribution Chart");
    PageControl1->addTab(RoleCharts.Stack, "Device Role Distribution Chart");
    Level1Charts = makePair(outer_, "Level1PieChart", "Level1BarChart", "Series5", "Series6");
    Level1Charts.Stack->setObjectName("Level1Charts");
    outer_->addWidget(Level1Charts.Stack);

    // Counts one domain: the node selected in the tree, or the host's current domain if none is
    // selected. Without a tree pane or a node the window stays empty.
    OnCreate = [this](QObject*) {
        TreeViewForm* tree = host_.TreeView;
        if (!tree)
            return;
        plat::TreeNode* stat = host_.FindCurrentDomainNode();
        if (plat::TreeNode* selected = tree->treeView->selected())
            stat = selected;
        const CNode* node = TreeViewForm::NodeOf(stat);
        if (!node)
            return;
        StatAlias = node->GetAliasName();
        setCaption(ui::DomainStatisticsCaption(*node));
        // The index is valid only for a snapshot of the same tree state, so both are taken in one
        // call.
        ui::DomainStatistics s = ui::CountDomain(tree->Snapshot(), stat->absoluteIndex());
        TopLevel = s.TopLevel;
        setRows(s.rows);
        if (TopLevel) {
            // Each child domain gets a random colour from 0xFF0000 upwards. The two random parts
            // add at most 65534 + 254, which can pass 0xFFFFFF; chartColor then cuts the sum to 24
            // bits.
            for (ui::ChartPoint& p : s.childPoints)
                p.Color = 16711680 + std::rand() % 65535 + std::rand() % 255;
            Level1Charts.SetPoints(s.childPoints);
            Level1Charts.ShowBar(false);
            outer_->setCurrentWidget(Level1Charts.Stack); // the page control is hidden
            return;
        }
        fillDevices(s.Devices);
        outer_->setCurrentWidget(PageControl1);
    };
    // Rebuilds the caption from the stored alias, so the counted node need not exist any more. If
    // nothing was counted, the caption is left alone.
    OnActivate = [this](QObject*) {
        if (!StatAlias.empty() || TopLevel)
            setCaption("Domain " + StatAlias + " Basic Infomation");
    };
    doCreate();
}

// At the top level the visible pair is Level1Charts, outside the tabs, so it is switched along
// with the pair of the hidden tab page.
void DomainBasicInfomationForm::BitBtn1Click()
{
    activePair().ShowBar(false);
    if (TopLevel)
        Level1Charts.ShowBar(false);
}

void DomainBasicInfomationForm::BitBtn2Click()
{
    activePair().ShowBar(true);
    if (TopLevel)
        Level1Charts.ShowBar(true);
}

} // namespace netmgr::views
