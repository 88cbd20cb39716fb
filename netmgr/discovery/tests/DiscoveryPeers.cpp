/*
 * Builds the peers that the discovery tests probe, and the database and query helpers around them.
 * The Peers constructor starts three SNMP agents, a simulator fed from record files and a Vadra
 * responder, then waits until the four SNMP hosts answer. SeedCoreDevice stores a device at the
 * first agent's address with deliberately different values, so a sweep has something to update.
 * Sqlite reads saved rows back through the external program.
 */
#include "DiscoveryPeers.h"

#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace std::chrono_literals;

namespace probetest {

std::string Addr(int n)
{
    return std::string(kSubnet) + "." + std::to_string(n);
}

// Each sysObjectID below extends one of these prefixes: 1.3.6.1.4.1.32473.10.36 falls under the
// first entry, so the tests expect CompanyID 7 for .11.
const char* const kCompanies = "1.3.6.1.4.1.32473\tCorvane\t7\n1.3.6.1.4.1.8072\tNetSnmp\t9\n";
const std::map<int, std::string> kObjectIDs = {
    {11, "1.3.6.1.4.1.32473.10.36"}, {12, "1.3.6.1.4.1.8072.3.2.10"}, {13, "1.3.6.1.4.1.32473.20.1"}};
const char* const kAgentLocation = "Building 2, Floor 3, Server Room B, Rack 07, Unit 12";
const char* const kAgentContact = "Network Operations Centre <noc-oncall@example.org>";

std::string AgentName(int n)
{
    return "dist-sw-bldg2-floor3-rack07-agent" + std::to_string(n);
}

std::string AgentDescr(int n)
{
    return "Linux agent" + std::to_string(n) + " 5.15.0-91-generic #101-Ubuntu SMP Tue Nov 14 13:30:08 UTC 2023 x86_64";
}

// Records are OID|type|value, in ascending OID order; type 2 is an integer, 4 a string and 64 an
// IP address.
const char* const kSimData = "1.0.8802.1.1.1.1.1.1.0|2|1\n"
                             "1.3.6.1.4.1.32473.10.1.0|4|Skylane access point\n"
                             "1.3.6.1.4.1.32473.10.2.0|64|192.168.77.14\n"
                             "1.3.6.1.4.1.32473.12.3.5.3.1.2.0|64|192.168.77.12\n";

Peers::Peers(const ProbeNetwork& net, const std::string& simData,
             const std::map<std::string, std::string>& extraSimData, const std::vector<std::string>& agentLines)
{
    for (int n : {11, 12, 13}) {
        orvtest::SnmpdConfig cfg;
        cfg.listen = "udp:161";
        cfg.roCommunity = "kestro";
        cfg.rwCommunity = "tamsone";
        cfg.extraLines = {"sysName " + AgentName(n), "sysObjectID " + kObjectIDs.at(n), "sysDescr " + AgentDescr(n),
                          std::string("sysLocation ") + kAgentLocation, std::string("sysContact ") + kAgentContact};
        cfg.extraLines.insert(cfg.extraLines.end(), agentLines.begin(), agentLines.end());
        // Host indexes start at 0 for .11, so .13 runs on hosts.at(2).
        agents.push_back(std::make_unique<orvtest::Snmpd>(cfg, net.hosts.at(size_t(n - 11))));
    }
    // The simulator takes the community from the file name, so the files are written before it
    // starts.
    data.write("kestro.snmprec", simData);
    for (const auto& [community, records] : extraSimData)
        data.write(community + ".snmprec", records);
    sim = std::make_unique<orvtest::SnmpSim>(data.path(), "0.0.0.0:161", net.hosts.at(3));
    vadra =
        std::make_unique<VadraResponder>(net, 15, "0011223344AA", std::vector<std::string>{"--module", "VSM-7421G"});
    for (int n : {11, 12, 13, 14})
        EXPECT_TRUE(orvtest::waitFor(
            [&] {
                // Each try sends one request and waits a second; waitFor does the repeating. A
                // GetNext from 1.3.6 also suits .14, whose default data has no system group to
                // Get.
                return orvtest::snmpTool("snmpgetnext", {"-v1", "-c", "kestro", "-r0", "-t1", Addr(n), "1.3.6"})
                           .exitCode == 0;
            },
            10s))
            << n;
}

void SeedCoreDevice(plat::db::Database& db)
{
    {
        netmgr::CCompanyInfo none;
        int next = 0;
        netmgr::RebuildMaps(db, none, next);
    }
    db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
               "values (6, '192.168.77.0', 1, 1, 2, 0, 0)");
    db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) "
               "values (7, 'General', 2, 1, 3, 0, 0)");
    // The OID matches no entry of kCompanies, so a sweep that reads the agent's real one moves the
    // device to another company domain.
    db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID, Support1X, "
               "IASAddress, IASStatus) values (40, :Ip, 0, 1, 'core', '1.3.6.1.4.1.99.1', 1, '192.168.77.12', 0)",
               {{"Ip", netmgr::AddressToColumn(*netmgr::ParseAddress(Addr(11)))}});
    db.execute("insert into IPDeviceSysInfoTab (IP, sysName, sysObjectID, ReadComm, WriteComm) "
               "values (:Ip, 'old', '1.3.6.1.4.1.99.1', 'own', '')",
               {{"Ip", netmgr::AddressToColumn(*netmgr::ParseAddress(Addr(11)))}});
    for (int map : {6, 7})
        db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (:M, 40)", {{"M", map}});
}

std::map<std::string, std::string> Sqlite(const std::string& db, const std::string& sql)
{
    const auto r = orvtest::run({"sqlite3", db, sql});
    EXPECT_EQ(0, r.exitCode) << r.err;
    std::map<std::string, std::string> rows;
    std::istringstream in(r.out);
    // Splits at the first bar: "6-40|1" gives key "6-40" and value "1". A line without a bar
    // becomes both key and value, and a repeated key keeps the last row.
    for (std::string line; std::getline(in, line);)
        rows[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
    return rows;
}

} // namespace probetest
