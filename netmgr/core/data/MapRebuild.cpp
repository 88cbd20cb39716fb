/*
 * Computes the rows of the map table and of the device relations in memory, without touching a
 * database. The devices are sorted twice, by address and then by company, and each sorted list is
 * cut into runs: one run becomes one domain row and the relations of its devices. Both passes draw
 * on the same MapID counter, so the subnet domains have to be finished before the company domains
 * begin.
 */
#include "MapRebuild.h"

#include "CNode.h"
#include "NetAddress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace netmgr {

std::vector<MapRow> FixedMapRows()
{
    // The order matters: ComputeMapRebuild fills in the Ethernet count through index 1 of this
    // list.
    return {
        {RootMapID, "Root", RootMapType, 3, 0},
        {EthernetMapID, "Ethernet", EthernetMapType, std::nullopt, RootMapID},
        {CompanyGroupMapID, "CompanyGroup", CompanyMapType, std::nullopt, RootMapID},
        {FavoriteMapID, "Favorite", FavoriteMapType, std::nullopt, RootMapID},
        {TopologyMapID, "Topology", TopologyMapType, std::nullopt, RootMapID},
    };
}

MapRebuildResult ComputeMapRebuild(const std::vector<RebuildDevice>& devices,
                                   const std::function<std::string(int)>& companyName, const RebuildProgress& progress)
{
    auto show = [&](int panel, const std::string& text) {
        if (progress)
            progress(panel, text);
    };
    MapRebuildResult result;
    show(0, "Parsing Domain Data in Database");
    result.Maps = FixedMapRows();
    for (const char* text : {"Creaing Root Domain Data", "Creaing Ethernet Domain Data",
                             "Creaing CompanyGroup Domain Data", "Creaing Favorite Domain Data"})
        show(0, text);
    // A device that the input names twice gets one relation row per domain, at the place where it
    // was first met.
    std::set<std::pair<int, int>> seen;
    auto relate = [&](int mapID, int deviceID) {
        if (seen.insert({mapID, deviceID}).second)
            result.Relations.push_back({mapID, deviceID});
    };

    // Subnet domains: devices with a usable address, in address order.
    show(0, "Parsing Ethernet domain ");
    struct Addressed {
        std::uint32_t Address;
        const RebuildDevice* Device;
    };
    // Holds pointers into `devices`, which stay good because that vector is not changed here.
    std::vector<Addressed> addressed;
    for (const RebuildDevice& d : devices) {
        auto address = AddressFromColumn(d.IP);
        if (address && HasSubnet(*address))
            addressed.push_back({*address, &d});
    }
    // A classful network is one unbroken range of numbers, so sorting by address puts its devices
    // next to each other, as the grouping loop needs. Equal addresses keep their input order.
    std::stable_sort(addressed.begin(), addressed.end(),
                     [](const Addressed& a, const Addressed& b) { return a.Address < b.Address; });
    int nextMapID = FirstFreeMapID;
    int subnetCount = 0;
    std::size_t i = 0;
    while (i < addressed.size()) {
        const std::uint32_t network = ClassfulNetwork(addressed[i].Address);
        const std::string name = FormatAddress(network);
        if (i > 0)
            show(1, " ");
        show(0, "Parsing  Ethernet Domain");
        MapRow domain{nextMapID, name, EthernetMapType, 0, EthernetMapID};
        int count = 0;
        // The first device of the run matches its own network, so `i` moves on at least once and
        // the outer loop ends.
        for (; i < addressed.size() && ClassfulNetwork(addressed[i].Address) == network; ++i) {
            ++count;
            show(1, fmt::format("Processing  Device {} of domain {}", count, name));
            relate(nextMapID, addressed[i].Device->DeviceID);
        }
        domain.MapNumber = count;
        result.Maps.push_back(std::move(domain));
        ++nextMapID;
        ++subnetCount;
    }
    result.Maps[1].MapNumber = subnetCount;

    // Company domains: every device, in CompanyID order, and within a company in address order, as
    // in its subnet domain and as discovery adds found devices to a domain: the order is the
    // network's, not that of the identities the devices were given.
    show(0, "Parsing CompanyGroup domain ");
    std::vector<const RebuildDevice*> byCompany;
    for (const RebuildDevice& d : devices)
        byCompany.push_back(&d);
    std::stable_sort(byCompany.begin(), byCompany.end(), [](const RebuildDevice* a, const RebuildDevice* b) {
        if (a->CompanyID != b->CompanyID)
            return a->CompanyID < b->CompanyID;
        // A device without a usable address counts as 0 and comes first within its company.
        return AddressFromColumn(a->IP).value_or(0) < AddressFromColumn(b->IP).value_or(0);
    });
    i = 0;
    while (i < byCompany.size()) {
        const int company = byCompany[i]->CompanyID;
        // Without a name function the domains are called "General", one for each CompanyID.
        const std::string name = companyName ? companyName(company) : std::string("General");
        MapRow domain{nextMapID, name, CompanyMapType, 0, CompanyGroupMapID};
        int count = 0;
        for (; i < byCompany.size() && byCompany[i]->CompanyID == company; ++i) {
            ++count;
            show(1, fmt::format("Processing  Device {} of domain {}", count, name));
            relate(nextMapID, byCompany[i]->DeviceID);
        }
        domain.MapNumber = count;
        result.Maps.push_back(std::move(domain));
        ++nextMapID;
    }
    // Without devices the counter has not moved, and this is still FirstFreeMapID.
    result.NextMapID = nextMapID;
    return result;
}

} // namespace netmgr
