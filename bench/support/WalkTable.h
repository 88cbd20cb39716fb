#pragma once
// The tables the walk benchmarks walk, as snmpsimd data: per row an integer index, a text and a
// counter (columns 1 to 3 of the entry), in OID order. For `snmptable`, the peer that asks for a
// row's columns in one GetNext as the table walks do, a module BENCH-MIB naming them.
#include "ProcessWalk.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace orvbench {

inline void writeWalkTable(std::ostream& out, const std::string& entry, int rows)
{
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= rows; ++row) {
            out << entry << '.' << column << '.' << row << '|';
            if (column == 1)
                out << "2|" << row << '\n';
            else if (column == 2)
                out << "4|port " << row << '\n';
            else
                out << "65|" << row * 1000 << '\n';
        }
}

// benchTable (`rows` rows, 1.3.6.1.4.1.99.1) and oneTable (one row, 1.3.6.1.4.1.99.2), each of
// an index, a name and a counter, and the first object past them.
constexpr const char* kLongTable = "1.3.6.1.4.1.99.1";
constexpr const char* kShortTable = "1.3.6.1.4.1.99.2";

inline void writeWalkTables(const std::string& snmprec, int rows)
{
    std::ofstream rec(snmprec);
    writeWalkTable(rec, std::string(kLongTable) + ".1", rows);
    writeWalkTable(rec, std::string(kShortTable) + ".1", 1);
    rec << "1.3.6.1.4.1.99.9.1|2|1\n";
}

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
inline WalkTableSpec simLongTable()
{
    return {"bench", kLongTable, {1, 2, 3}, {"Integer32", "OCTET STRING", "Counter32"}};
}
inline WalkTableSpec simShortTable()
{
    return {"one", kShortTable, {1, 2, 3}, {"Integer32", "OCTET STRING", "Counter32"}};
}
// Tables of Net-SNMP's snmpd: ifTable's index, description and received octets (a row per
// interface), and hrStorageTable's index, description and allocation unit (a few rows).
inline WalkTableSpec snmpdLongTable()
{
    return {"ifs", "1.3.6.1.2.1.2.2", {1, 2, 10}, {"Integer32", "OCTET STRING", "Counter32"}};
}
inline WalkTableSpec snmpdShortTable()
{
    return {"stores", "1.3.6.1.2.1.25.2.3", {1, 3, 4}, {"Integer32", "OCTET STRING", "Integer32"}};
}

// Writes BENCH-MIB naming `tables`, with the SMI it imports from the project's corpus, into `folder`.
inline void writeWalkTablesMib(const std::string& sourceDir, const std::string& folder,
                               const std::vector<WalkTableSpec>& tables)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::copy_file(sourceDir + "/tests/data/mibs/ietf/SNMPv2-SMI", folder + "/SNMPv2-SMI",
                  fs::copy_options::overwrite_existing);
    std::ofstream mib(folder + "/BENCH-MIB");
    mib << "BENCH-MIB DEFINITIONS ::= BEGIN\n"
           "IMPORTS OBJECT-TYPE, Integer32, Counter32, internet FROM SNMPv2-SMI;\n";
    for (const WalkTableSpec& t : tables) {
        const std::string& p = t.name;
        const std::string P = char(p[0] - 'a' + 'A') + p.substr(1);
        // The arcs below internet (1.3.6.1), each a node of its own; the last is the table.
        std::vector<std::string> arcs;
        for (std::size_t at = std::string("1.3.6.1.").size(), dot; at < t.oid.size(); at = dot + 1) {
            dot = t.oid.find('.', at);
            if (dot == std::string::npos)
                dot = t.oid.size();
            arcs.push_back(t.oid.substr(at, dot - at));
        }
        std::string parent = "internet";
        for (std::size_t i = 0; i + 1 < arcs.size(); ++i) {
            const std::string node = p + "Arc" + std::to_string(i);
            mib << node << " OBJECT IDENTIFIER ::= { " << parent << " " << arcs[i] << " }\n";
            parent = node;
        }
        const std::string c[3] = {p + "Index", p + "Name", p + "Value"};
        mib << p << "Table OBJECT-TYPE SYNTAX SEQUENCE OF " << P
            << "Entry MAX-ACCESS not-accessible STATUS current ::= { " << parent << " " << arcs.back() << " }\n"
            << p << "Entry OBJECT-TYPE SYNTAX " << P << "Entry MAX-ACCESS not-accessible STATUS current INDEX { "
            << c[0] << " } ::= { " << p << "Table 1 }\n"
            << P << "Entry ::= SEQUENCE { " << c[0] << " " << t.types[0] << ", " << c[1] << " " << t.types[1] << ", "
            << c[2] << " " << t.types[2] << " }\n";
        for (int i = 0; i < 3; ++i)
            mib << c[i] << " OBJECT-TYPE SYNTAX " << t.types[std::size_t(i)]
                << " MAX-ACCESS read-only STATUS current ::= { " << p << "Entry " << t.columns[std::size_t(i)]
                << " }\n";
    }
    mib << "END\n";
}

// `snmptable -v1` of one of the tables: one GetNext of every column per row, one line per row.
inline std::vector<std::string> snmptableOf(const std::string& mibFolder, const std::string& community,
                                            const std::string& table)
{
    return {"snmptable", "-M",  mibFolder, "-m",        "BENCH-MIB",          "-v1", "-c", community,
            "-CH",       "-Cf", ",",       "127.0.0.1", "BENCH-MIB::" + table};
}

// Times our walks of the long table and the short one beside snmptable's, checks that both
// listed the same rows (`rows` of the long table when it is fixed, else whatever the agent has),
// and prints the table; the benchmark's exit status (3: a goal not met). The goals: wall time per
// row at most 1.1 of snmptable's, processor time at most 1.2.
inline int compareWithSnmptable(std::vector<std::string> oursLong, std::vector<std::string> oursShort,
                                const std::string& mibFolder, const std::string& community,
                                const WalkTableSpec& longTable, const WalkTableSpec& shortTable, long rows,
                                int repetitions, const std::string& what, const std::string& ours,
                                const std::string& agent)
{
    std::vector<WalkSide> sides = {{std::move(oursLong), std::move(oursShort)},
                                   {snmptableOf(mibFolder, community, longTable.name + "Table"),
                                    snmptableOf(mibFolder, community, shortTable.name + "Table")}};
    if (!timeWalks(sides, repetitions))
        return 2;
    const WalkSide& o = sides[0];
    const WalkSide& t = sides[1];
    if (o.longRows != t.longRows || o.shortRows != t.shortRows || (rows > 0 && o.longRows != rows) ||
        o.longRows <= o.shortRows) {
        std::fprintf(stderr, "the walks listed %ld/%ld and %ld/%ld rows\n", o.longRows, o.shortRows, t.longRows,
                     t.shortRows);
        return 2;
    }
    const int over = printWalkTable(what + " of a " + std::to_string(o.longRows) + "-row table of 3 columns against " +
                                        agent + "; whole processes, median and least of " +
                                        std::to_string(repetitions) + " alternating runs",
                                    ours, "snmptable", o, t, "row", 1.1, 1.2);
    return over == 0 ? 0 : 3;
}

} // namespace orvbench
