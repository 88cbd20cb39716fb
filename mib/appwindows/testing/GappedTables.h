#pragma once
// Tables for the walk tests that lack objects, as real agents' tables do (a column the agent
// leaves out, columns that end at different rows, one that starts late or has a hole): IF-MIB's
// ifTable served by snmpsimd, each shape under a community of its own, with snmpwalk's list of
// its objects as the oracle, and the check of a query window's list against it.
#include <plat/ListView.h>
#include <tests/support/TestSupport.h>

#include <memory>
#include <string>
#include <vector>

namespace appwindows::testing {

struct GappedTable {
    const char* community;
    const char* name; // for a test's trace
};
inline constexpr GappedTable kGappedTables[] = {
    {"nolast", "ifSpecific (the last column) empty"},
    {"nomiddle", "ifType (the third column) empty"},
    // ifIndex rows 1-6, ifDescr 1-3, ifMtu 2-6, ifSpeed 1, 2, 4 and 5, ifSpecific 1, the others
    // 1-5; nothing after the table in the agent's view.
    {"ragged", "ragged columns, the table last in the agent's view"},
};

// ifEntry's columns, by their arcs 1 to 22.
inline constexpr const char* kIfEntryColumns[] = {
    "ifIndex",       "ifDescr",        "ifType",          "ifMtu",         "ifSpeed",
    "ifPhysAddress", "ifAdminStatus",  "ifOperStatus",    "ifLastChange",  "ifInOctets",
    "ifInUcastPkts", "ifInNUcastPkts", "ifInDiscards",    "ifInErrors",    "ifInUnknownProtos",
    "ifOutOctets",   "ifOutUcastPkts", "ifOutNUcastPkts", "ifOutDiscards", "ifOutErrors",
    "ifOutQLen",     "ifSpecific"};

// snmpsimd serving every table of kGappedTables on `endpoint`.
class GappedTablesAgent {
public:
    explicit GappedTablesAgent(const std::string& endpoint = "127.0.0.1:161");
    ~GappedTablesAgent();
    // What snmpwalk -v2c lists of ifTable under the community: each object's OID, numeric without
    // a leading dot, in the agent's order.
    std::vector<std::string> Walk(const std::string& community) const;

private:
    std::string host_;
    orvtest::TempDir data_;
    std::unique_ptr<orvtest::SnmpSim> sim_;
};

// How a query window's list of ifTable (every column of ifEntry) differs from what snmpwalk listed
// of it (`walked`), one text a difference, none when it lists what snmpwalk lists: every row any
// column holds, once and in order; in each row a cell known where snmpwalk lists its object and
// "(unknown: no value in this row)" where it does not. Table View: a line a row, the row's
// instance in its last cell. Info: a line a variable (name, OID, syntax, access, value), row by
// row.
std::vector<std::string> DifferencesFromWalk(const plat::ListView& list, bool tableView,
                                             const std::vector<std::string>& walked);

} // namespace appwindows::testing
