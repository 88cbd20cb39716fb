/*
 * Describes the three port statistics forms as data and leaves polling and drawing to their base
 * class TPortStatisticsForm. Each constructor passes on its own spec, a title for the user and the
 * OID ending of the port, both made from the same module and port numbers.
 */
#include "Portstatistics.h"

#include "VlanTables.h"

#include <modules/vsm7421g/logic/SwitchLogic.h>

namespace vsm7421g {

namespace {

// These lists are shared by the three specs. kDefaultHistoryItem counts from 0 within
// kHistoryCounts, so a change in the list can move the default.
const std::vector<const char*> kHistoryCounts = {"10", "20", "30", "60", "120", "180"};
const std::vector<const char*> kIntervals = {"1", "5", "10", "30", "60"};
constexpr int kDefaultHistoryItem = 3; // "60"

// Designated initialisers must follow the order in which the members are declared. Of the three
// specs only this one sets legendValues; the others keep its default.
const StatisticsFormSpec kTraffic{
    .name = "PortTrafficForm",
    .caption = "Port Traffic",
    .table = PortTrafficOIDs,
    .charts = {{"TS_Bytes", "BytesChart", "Bytes Received/Transmitted", "Bytes/sec", 0, 2},
               {"TS_Frames", "FramesChart", "Frames Received/Transmitted", "Frames/sec", 2, 2}},
    .historyCounts = kHistoryCounts,
    .historyItem = kDefaultHistoryItem,
    .intervals = kIntervals,
    .legendValues = true};
// The last two numbers of the charts join up without gaps: 0 and 2, 2 and 2, 4 and 6, ten rows in
// all.
const StatisticsFormSpec kPacket{
    .name = "PortPacketForm",
    .caption = "Port Packet",
    .table = PortPacketOIDs,
    .charts = {{"TS_Broadcast", "BroadcastChart", "Broadcast Frames Received/Transmitted", "Frames/sec", 0, 2},
               {"TS_Multicast", "MulticastChart", "Multicast Frames Received/Transmitted", "Frames/sec", 2, 2},
               {"TS_SizedFrames", "SizedFramesChart", "xxx-xxx Bytes Frames", "Frames/sec", 4, 6}},
    .historyCounts = kHistoryCounts,
    .historyItem = kDefaultHistoryItem,
    .intervals = kIntervals};
const StatisticsFormSpec kError{
    .name = "PortErrorForm",
    .caption = "Port Error",
    .table = PortErrorOIDs,
    .charts = {{"TS_InvalidPackets", "InvalidPacketsChart", "Invalid Packets", "Frames/sec", 0, 4},
               {"TS_InvalidFrames", "InvalidFramesChart", "Invalid Frames", "Frames/sec", 4, 4}},
    .historyCounts = kHistoryCounts,
    .historyItem = kDefaultHistoryItem,
    .intervals = kIntervals};

// The charts' title names the port; every polled OID ends in module.port.
std::string title(int module, int port)
{
    return "Module:" + ModuleLabel(module) + "   Port:" + std::to_string(port);
}
// Module 2, port 7 gives "2.7", without a leading dot. It uses the plain module number, where the
// title uses the label.
std::string instance(int module, int port)
{
    return std::to_string(module) + "." + std::to_string(port);
}

} // namespace

// Module comes before port here and in both helpers. Both are int, so swapped arguments would
// compile and address another port.
TPortTrafficForm::TPortTrafficForm(QWidget* owner, int module, int port)
    : TPortStatisticsForm(owner, kTraffic, title(module, port), instance(module, port))
{}

TPortPacketForm::TPortPacketForm(QWidget* owner, int module, int port)
    : TPortStatisticsForm(owner, kPacket, title(module, port), instance(module, port))
{}

TPortErrorForm::TPortErrorForm(QWidget* owner, int module, int port)
    : TPortStatisticsForm(owner, kError, title(module, port), instance(module, port))
{}

} // namespace vsm7421g
