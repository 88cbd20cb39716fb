#pragma once
// Rebuild of the map table and the device-to-domain relations from the device table: the five
// fixed top domains, one subnet domain below "Ethernet" per class A, B or C network that holds a
// device, one company domain below "CompanyGroup" per company of the devices, and one relation row
// for each device in each domain that shows it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace netmgr {

// What the rebuild reads of a GeneralInfoTab row.
struct RebuildDevice {
    int DeviceID = 0;
    double IP = 0; // stored address number
    int CompanyID = 0;
};

// One MapTab row as the rebuild writes it.
struct MapRow {
    int MapID = 0;
    std::string MapName;
    int MapType = 0;
    std::optional<int> MapNumber; // left empty on the fixed rows that carry no count
    int ParentID = 0;
};

struct RelationRow {
    int MapID = 0;
    int DeviceID = 0;
    bool operator==(const RelationRow&) const = default;
};

struct MapRebuildResult {
    std::vector<MapRow> Maps;           // in MapID order: fixed rows, subnets, companies
    std::vector<RelationRow> Relations; // in the order they are made
    int NextMapID = 0;                  // one above the highest MapID
};

// Status texts of the rebuild's phases and devices, for a progress display.
using RebuildProgress = std::function<void(int panel, const std::string& text)>;

// The rebuild as a computation: subnet domains from MapID 6 in address order (a device without a
// valid class A, B or C address gets none), then company domains in CompanyID order (none when
// there are no devices). Ethernet's MapNumber is the number of subnet domains; Root's is 3.
MapRebuildResult ComputeMapRebuild(const std::vector<RebuildDevice>& devices,
                                   const std::function<std::string(int companyID)>& companyName,
                                   const RebuildProgress& progress = {});

// The five fixed MapTab rows.
std::vector<MapRow> FixedMapRows();

} // namespace netmgr
