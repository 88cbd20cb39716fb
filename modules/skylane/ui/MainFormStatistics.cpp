// The Statistic page of the main window: the Ethernet and wireless packet counters, read every
// 3000 ms while they are on screen, and the stations associated with the access point.
#include "MainForm.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/core/CvConvert.h>
#include <modules/skylane/core/ApObjects.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/QtText.h>

#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace skylane {

using namespace devlib;

namespace {

// The order is the rule here: putCounters writes counter i of the answer into row i, so the
// position of a caption decides which number it gets. Moving, adding or removing one shifts the
// meaning of the rows after it.
const char* const kRxRows[] = {"TotalBytes",   "TotalPackets",  "CRCError",       "Multicast",
                               "Broadcast",    "ControlFrames", "PauseFrames",    "UnknownOPC",
                               "AlignmentErr", "OutOfRange",    "CodeError",      "FalseCarrier",
                               "Undersize",    "Oversize",      "TotalFragments", "TotalJabber"};
const char* const kTxRows[] = {"TotalBytes",      "TotalPackets",   "CRCError",    "Multicast",      "Broadcast",
                               "Unicast",         "PauseFrames",    "SingleDefer", "MultiDefer",     "SingleCollisions",
                               "MultiCollisions", "LateCollisions", "Excessive",   "TotalCollisions"};
// Both wireless lists have seven rows, the count ReadWirelessStatistics uses to split one run of
// counters between them; a change of length has to be made there too.
const char* const kWirelessRxRows[] = {"Unicast", "Broadcast", "Multicast", "RxBeacon", "RxACK", "RxRTS", "RxCTS"};
const char* const kWirelessTxRows[] = {"Unicast", "Broadcast", "Multicast", "TxBeacon", "TxACK", "TxRTS", "TxCTS"};
// Zero-based position of the Statistic page in PageControl; it has to follow the order in which
// the tabs are added.
constexpr int kStatisticPage = 4;
// Tab positions in PC_Static, in the order buildStatisticPage adds the tabs.
enum StatisticPage { spEthernet, spWireless, spStations };

// Builds a two-column list with one row per caption; N is deduced from the array, so the rows
// cannot disagree with the table's length.
template <size_t N>
plat::ListView* counterList(QWidget* parent, const char* name, const char* itemColumn, const char* const (&rows)[N],
                            bool trailingEmptyRow = false)
{
    auto* list = new plat::ListView(parent);
    list->setObjectName(name);
    list->setViewStyle(plat::vsReport);
    list->addColumn(itemColumn, 110);
    list->addColumn("Value", 90);
    // A counter not read yet shows nothing.
    for (const char* row : rows) {
        plat::ListItem* item = list->items().add();
        item->setCaption(row);
        // Makes the Value cell that putCounters later rewrites as sub-item 0.
        item->addSubItem("");
    }
    // This row has no caption, which putCounters takes as the end of the list.
    if (trailingEmptyRow)
        list->items().add();
    return list;
}

// Counter i into row i, as many as the list has rows; a row the answer has no counter for (or
// all of them, after a read that failed or gave no value) shows nothing, never 0.
void putCounters(plat::ListView* list, const std::vector<uint32_t>& counters, size_t first = 0, size_t count = SIZE_MAX)
{
    for (size_t i = 0; i < count; ++i) {
        plat::ListItem* item = list->items().item(int(i));
        if (!item || item->caption().empty())
            break;
        // Cells past the end of the answer are blanked, so numbers of an earlier read don't
        // linger. With first = 7 and 10 counters, rows 0 to 2 get counters 7 to 9 and rows 3 to 6
        // become empty.
        item->setSubItem(0, first + i < counters.size() ? std::to_string(counters[first + i]) : std::string());
    }
}

// The counters of a row as the control's record holds them: none when it holds no value.
std::vector<uint32_t> countersOf(const CvSnmpOIDsControl* control, int row)
{
    const CvField& field = control->Record().Field(row);
    // Either test failing gives an empty vector, which putCounters turns into blank cells.
    if (!field.Known() || control->Record().ReadState() != CvReadState::Read)
        return {};
    return DecodeCounters(ValueBytes(control->Table()[row]));
}

} // namespace

void TMainForm::buildStatisticPage(QWidget* page)
{
    auto* box = new QVBoxLayout(page);
    PC_Static = new QTabWidget(page);
    PC_Static->setObjectName("PC_Static");
    box->addWidget(PC_Static);
    auto tab = [&](const char* name, const char* caption) {
        auto* w = new QWidget(PC_Static);
        w->setObjectName(name);
        PC_Static->addTab(w, caption);
        return w;
    };
    QWidget* ethernet = tab("TS_Ethernet", "Ethernet");
    auto* eBox = new QHBoxLayout(ethernet);
    LV_Rx = counterList(ethernet, "LV_Rx", "Rx Item", kRxRows, true);
    LV_Tx = counterList(ethernet, "LV_Tx", "Tx Items", kTxRows);
    eBox->addWidget(LV_Rx);
    eBox->addWidget(LV_Tx);
    QWidget* wireless = tab("TS_Wireless", "Wireless");
    auto* wBox = new QHBoxLayout(wireless);
    ListViewWlRx = counterList(wireless, "ListViewWlRx", "Rx Item", kWirelessRxRows);
    ListViewWlTx = counterList(wireless, "ListViewWlTx", "Tx Items", kWirelessTxRows);
    wBox->addWidget(ListViewWlRx);
    wBox->addWidget(ListViewWlTx);
    QWidget* stations = tab("TS_AssociatedStations", "Associated Stations");
    auto* sBox = new QVBoxLayout(stations);
    LV_AssociatedStations = new plat::ListView(stations);
    LV_AssociatedStations->setObjectName("LV_AssociatedStations");
    LV_AssociatedStations->setViewStyle(plat::vsReport);
    LV_AssociatedStations->addColumn("Number       ", plat::ListView::kWidthOfTexts);
    LV_AssociatedStations->addColumn("MAC Address of Station", plat::ListView::kWidthOfTexts);
    sBox->addWidget(LV_AssociatedStations);
    PC_Static->setCurrentIndex(spEthernet);

    // PageControl and TimerStatic must exist before this method runs, as both are connected here.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { statisticPageShown(); });
    connect(TimerStatic, &QTimer::timeout, this, [this] { StatisticTick(); });
}

// Creates the three controls that carry the page's requests. They stay hidden because the lists
// show the results; StatusBar must exist already, since its panel 1 takes their status.
void TMainForm::bindStatistics()
{
    auto plain = [&](OidDescriptor* table, const char* name) {
        auto* c = new CvSnmpOIDsVisualControl(this, this);
        c->Bind(table, CV_MODE_SCALAR, 0);
        c->SetStatusTarget(name, StatusBar->panel(1), nullptr);
        c->SetFlags(CV_FLAG_SCALAR0);
        c->SetTimeout(1000);
        c->hide();
        return c;
    };
    ethernet_ = plain(EthernetPacketOids, "Ethernet Packet");
    wirelessPackets_ = plain(WirelessPacketOids, "Wireless Packet");
    stations_ = plain(AssociatedStationOids, "Associated Station");
}

void TMainForm::statisticPageShown()
{
    if (PageControl->currentIndex() != kStatisticPage) {
        TimerStatic->stop();
        return;
    }
    // The timer only brings the next reading, a full interval later, so the visible tab is also
    // read at once below.
    TimerStatic->start();
    switch (PC_Static->currentIndex()) {
    case spEthernet: ReadEthernetStatistics(); break;
    case spWireless: ReadWirelessStatistics(); break;
    case spStations: ReadAssociatedStations(); break;
    default: break;
    }
}

// Refreshes only the counter tab in view. The station list is not polled; its read is started from
// statisticPageShown.
void TMainForm::StatisticTick()
{
    if (PageControl->currentIndex() != kStatisticPage)
        return;
    // A tick while the previous read of the same control still waits is skipped.
    if (PC_Static->currentIndex() == spEthernet && ethernet_->State() != CV_STATE_BUSY)
        ReadEthernetStatistics();
    else if (PC_Static->currentIndex() == spWireless && wirelessPackets_->State() != CV_STATE_BUSY)
        ReadWirelessStatistics();
}

// One read brings both directions: row 0 of the table holds the Rx counters, row 1 the Tx
// counters. The lists are filled even when the read failed, which blanks them.
bool TMainForm::ReadEthernetStatistics()
{
    const bool read = readGroup(ethernet_);
    putCounters(LV_Rx, countersOf(ethernet_, 0), 0, std::size(kRxRows));
    putCounters(LV_Tx, countersOf(ethernet_, 1), 0, std::size(kTxRows));
    return read;
}

bool TMainForm::ReadWirelessStatistics()
{
    const bool read = readGroup(wirelessPackets_);
    const std::vector<uint32_t> counters = countersOf(wirelessPackets_, 0);
    // A single value holds both directions, Tx first: counters 0 to 6 go to the Tx list and 7 to
    // 13 to the Rx list. TxBeacon, in row 3, is thus counter 3, and RxBeacon counter 10.
    putCounters(ListViewWlTx, counters, 0, 7);
    putCounters(ListViewWlRx, counters, 7, 7);
    return read;
}

// Works in two exchanges: row 0 gives the number of stations, then a set on row 1 brings back
// their records, which are decoded with that number. The selected flags pick the row for each
// exchange and are left on row 1, so they must be set again at every call.
bool TMainForm::ReadAssociatedStations()
{
    AssociatedStationOids[0].selected = 1;
    AssociatedStationOids[1].selected = 0;
    stations_->Refresh(0);
    if (stations_->Wait(1, 0) == CV_STATE_FAILED)
        return false;
    // A missing value or text that doesn't start with a number counts as 0 stations.
    const int count = std::atoi(AssociatedStationOids[0].value ? AssociatedStationOids[0].value->c_str() : "0");
    AssociatedStationOids[0].selected = 0;
    AssociatedStationOids[1].selected = 1;
    // The request for the records is an empty string; the access point answers with them.
    stations_->SetCommand(1, "");
    stations_->Apply(0, 0, 1);
    if (stations_->Wait(1, 0) == CV_STATE_FAILED)
        return false;
    // Cleared only after both exchanges went through, so a failure in either leaves the former
    // stations on screen.
    LV_AssociatedStations->items().clear();
    for (const StationRecord& s : DecodeStations(ValueBytes(AssociatedStationOids[1]), count)) {
        plat::ListItem* item = LV_AssociatedStations->items().add();
        item->setCaption(std::to_string(s.number));
        item->addSubItem(MacToText(s.mac.data()));
    }
    return true;
}

} // namespace skylane
