#pragma once
// The tables the walk benchmarks walk, as snmpsimd data: per row an integer index, a text and a
// counter (columns 1 to 3 of the entry), in OID order. For `snmptable`, the peer that asks for a
// row's columns in one GetNext as the table walks do, a module BENCH-MIB naming them.
#include "ProcessWalk.h"

#include <array>
#include <string>
#include <vector>

namespace orvbench {

// benchTable (`rows` rows, 1.3.6.1.4.1.99.1) and oneTable (one row, 1.3.6.1.4.1.99.2), each of
// an index, a name and a counter, and the first object past them.
constexpr const char* kLongTable = "1.3.6.1.4.1.99.1";
constexpr const char* kShortTable = "1.3.6.1.4.1.99.2";

void writeWalkTables(const std::string& snmprec, int rows);

// A table the table walks list: its name in BENCH-MIB (the entry and columns take it as prefix),
// its OID, and the arcs and SMI types of the three columns asked for in each GetNext.
struct WalkTableSpec {
    std::string name;
    std::string oid;
    std::array<int, 3> columns;
    std::array<std::string, 3> types;
    std::string columnOid(int i) const { return oid + ".1." + std::to_string(columns[std::size_t(i)]); }
};

// The tables snmpsimd serves (writeWalkTables).
WalkTableSpec simLongTable();
WalkTableSpec simShortTable();
// Tables of Net-SNMP's snmpd: ifTable's index, description and received octets (a row per
// interface), and hrStorageTable's index, description and allocation unit (a few rows).
WalkTableSpec snmpdLongTable();
WalkTableSpec snmpdShortTable();

// Writes BENCH-MIB naming `tables`, with the SMI it imports from the project's corpus, into `folder`.
void writeWalkTablesMib(const std::string& sourceDir, const std::string& folder,
                        const std::vector<WalkTableSpec>& tables);

// `snmptable -v1` of one of the tables: one GetNext of every column per row, one line per row.
std::vector<std::string> snmptableOf(const std::string& mibFolder, const std::string& community,
                                     const std::string& table);

// Times our walks of the long table and the short one beside snmptable's, checks that both
// listed the same rows (`rows` of the long table when it is fixed, else whatever the agent has),
// and prints the table; the benchmark's exit status (kFailed: a walk or a figure failed, kNotMet: a
// goal not met). The goals: wall time per
// row at most 1.1 of snmptable's, processor time `cpuGoal` of it (0: shown without a goal, for a
// table too short for its rows to outweigh the noise of a process's start-up).
int compareWithSnmptable(std::vector<std::string> oursLong, std::vector<std::string> oursShort,
                         const std::string& mibFolder, const std::string& community, const WalkTableSpec& longTable,
                         const WalkTableSpec& shortTable, long rows, int repetitions, const std::string& what,
                         const std::string& ours, const std::string& agent, double cpuGoal = 1.2);

} // namespace orvbench
