#pragma once
// The discovery peers of the private test network (a ProbeNetwork of hosts .11 to .16 whose
// loopbacks have no 127.0.0.1): Net-SNMP agents on .11 to .13 with their own sysDescr and
// sysObjectID (their first ipAdEntAddr is their own address), snmpsimd on .14 serving the data
// given, the Vadra responder on .15; .16 only answers echoes. What the tests read back with sqlite3.
#include "ProbeSupport.h"

#include <tests/support/TestSupport.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::db {
class Database;
}

namespace probetest {

// 192.168.77.n
std::string Addr(int n);

// CompanyIDTab.ini of the tests: the agents of .11 and .13 are Corvane's, the one of .12 NetSnmp's.
extern const char* const kCompanies;
// The sysObjectID of each agent.
extern const std::map<int, std::string> kObjectIDs;
// The agent of .n about itself, as long as real devices' values: a 35-character sysName, an
// 84-character sysDescr like a Linux host's, a sysLocation and a sysContact of 50 characters.
std::string AgentName(int n);
std::string AgentDescr(int n);
extern const char* const kAgentLocation;
extern const char* const kAgentContact;
// The simulator's default data: the special-search objects, 802.1X's SystemControl and a RADIUS
// server address, and no system group.
extern const char* const kSimData;

struct Peers {
    // `simData` is the simulator's record file for the read community "kestro"; `extraSimData`
    // more files, by community. `agentLines` are more configuration lines of the three agents
    // (without them they serve no sysServices, as Net-SNMP's agent does by default).
    explicit Peers(const ProbeNetwork& net, const std::string& simData = kSimData,
                   const std::map<std::string, std::string>& extraSimData = {},
                   const std::vector<std::string>& agentLines = {});
    std::vector<std::unique_ptr<orvtest::Snmpd>> agents;
    orvtest::TempDir data;
    std::unique_ptr<orvtest::SnmpSim> sim;
    std::unique_ptr<VadraResponder> vadra;
};

// The fixed domains, the domains 192.168.77.0 (MapID 6) and "General" (7), and the device 40 at
// .11 in both: alias "core", an unknown company, 802.1X on, IAS .12, read community "own".
void SeedCoreDevice(plat::db::Database& db);

// Rows of a query through the sqlite3 program, each "a|b|c", keyed by their first column.
std::map<std::string, std::string> Sqlite(const std::string& db, const std::string& sql);

} // namespace probetest
