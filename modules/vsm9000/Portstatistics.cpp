/*
 * Describes and opens three charts forms for one port: traffic, errors and packets. Each form has
 * a table of counters and a spec that divides the table's rows among its charts by first row and
 * row count. The constructors only choose the spec and turn the chassis selection into a title and
 * an OID suffix; the base class TPortStatisticsForm receives all three. Rows and chart ranges
 * depend on each other, so a row added, removed or moved in a table needs the matching spec
 * changed too.
 */
#include "Portstatistics.h"

#include "ChassisWindow.h"

namespace vsm9000 {

using namespace devlib;

// Each pointer is set by its form's constructor and names the form of that kind built last.
TPortTrafficForm* PortTrafficForm = nullptr;
TPortErrorForm* PortErrorForm = nullptr;
TPortPacketForm* PortPacketForm = nullptr;

// Rows 0 and 1 feed the bytes chart, rows 2 and 3 the frames chart. The trailing .1 of each OID is
// the unit; slot and port are supplied separately by instance().
OidDescriptor ChassisPortTrafficOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.4.1", "            Port Byte  Rx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.5.1", "            Port Byte  Tx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.6.1", "            Port Frame Rx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.7.1", "            Port Frame Tx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {}};
// The first four rows belong to the invalid packets chart and the last four to the invalid frames
// chart, so the order decides where a counter is drawn.
OidDescriptor ChassisPortErrorOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.12.1", "CRCError", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.13.1", "OversizeFrames", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.14.1", "Fragments", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.15.1", "Jabber", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.16.1", "Collision", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.17.1", "LateCollision", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.24.1", "FramesDroppedFrames", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.27.1", "UndersizeFrames", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {}};
// Rows 0 and 1 are broadcast, 2 and 3 multicast, and 4 to 9 the six frame sizes, which the third
// chart takes as one range.
OidDescriptor ChassisPortPacketOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.10.1", "BroadcastFramesRx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.26.1", "BroadcastFramesTx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.11.1", "MulticastFramesRx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.25.1", "MulticastFramesTx", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.18.1", "Frames-64-bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.19.1", "Frames-65-127-bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.20.1", "Frames-128-255-bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.21.1", "Frames-256-511-bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.22.1", "Frames-512-1023-bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.4.3.1.23.1", "Frames-1024-1536-bytes", CV_TYPE_COUNTER, CV_ACCESS_READ},
    {}};

namespace {

using modules::StatisticsFormSpec;

// These lists have to stand above the specs that use them, because objects at namespace scope in
// one file are initialized in the order of their definitions.
const std::vector<const char*> kHistoryCounts = {"10", "20", "30", "60", "120"};
const std::vector<const char*> kIntervals = {"1", "5", "10", "30", "60"};
constexpr int kShadowOffset = 3;

// The last two numbers of a chart are its first row and its row count: 0, 2 and 2, 2 cover the
// four rows of the table.
const StatisticsFormSpec kTraffic{
    .name = "PortTrafficForm",
    .caption = "Port Traffic",
    .table = ChassisPortTrafficOIDs,
    .charts = {{"TS_Bytes", "BytesChart", "Bytes Received/Transmitted", "Bytes/Sec", 0, 2},
               {"TS_Frames", "FramesChart", "Frames Received/Transmitted", "Frames/Sec", 2, 2, plat::clYellow}},
    .historyCounts = kHistoryCounts,
    .intervals = kIntervals,
    .statusLines = false,
    .shadowOffset = kShadowOffset};
// Unlike the other two specs this one doesn't set statusLines, so the default of
// StatisticsFormSpec applies.
const StatisticsFormSpec kError{
    .name = "PortErrorForm",
    .caption = "Port Error",
    .table = ChassisPortErrorOIDs,
    .charts = {{"TS_InvalidPackets", "InvalidPacketsChart", "Invalid Packets", "Frames/sec", 0, 4},
               {"TS_InvalidFrames", "InvalidFramesChart", "Invalid Frames", "Frames/sec", 4, 4}},
    .historyCounts = kHistoryCounts,
    .intervals = kIntervals,
    .shadowOffset = kShadowOffset};
// The ranges 0, 2 then 2, 2 then 4, 6 cover the ten rows without a gap or overlap. Only this spec
// sets scaleOnApply.
const StatisticsFormSpec kPacket{
    .name = "PortPacketForm",
    .caption = "Port Packet",
    .table = ChassisPortPacketOIDs,
    .charts = {{"TS_Broadcast", "BroadcastChart", "Broadcast Frames Received/Transmitted", "Frames/sec", 0, 2},
               {"TS_Multicast", "MulticastChart", "Multicast Frames Received/Transmitted", "Frames/sec", 2, 2},
               {"TS_SizedFrames", "SizedFramesChart", "Varied-Size Frames", "Frames/sec", 4, 6}},
    .historyCounts = kHistoryCounts,
    .intervals = kIntervals,
    .statusLines = false,
    .scaleOnApply = true,
    .shadowOffset = kShadowOffset};

// The slot shown is the module index less one, as on the chassis' slot labels.
std::string title(const TChassisWindow* chassis)
{
    // With SelectedSlot 3 and SelectedPort 5 the title reads Slot:2 and Port:5.
    return "Slot:" + std::to_string(uint32_t(chassis->SelectedSlot - 1)) +
           "   Port:" + std::to_string(uint32_t(chassis->SelectedPort));
}
// Every polled OID ends in the unit 1, the module index and the port.
std::string instance(const TChassisWindow* chassis)
{
    // The module index goes in unreduced here, unlike in the title: the same selection gives
    // "3.5", so the received bytes are polled at an OID ending in 4.1.3.5.
    return std::to_string(uint32_t(chassis->SelectedSlot)) + "." + std::to_string(uint32_t(chassis->SelectedPort));
}

} // namespace

// The chassis pointer must not be null: title() and instance() read the selection through it
// before the base class is constructed.
TPortTrafficForm::TPortTrafficForm(QWidget* owner, TChassisWindow* chassis)
    : TPortStatisticsForm(owner, kTraffic, title(chassis), instance(chassis))
{
    PortTrafficForm = this;
}

TPortErrorForm::TPortErrorForm(QWidget* owner, TChassisWindow* chassis)
    : TPortStatisticsForm(owner, kError, title(chassis), instance(chassis))
{
    PortErrorForm = this;
}

TPortPacketForm::TPortPacketForm(QWidget* owner, TChassisWindow* chassis)
    : TPortStatisticsForm(owner, kPacket, title(chassis), instance(chassis))
{
    PortPacketForm = this;
}

} // namespace vsm9000
