#pragma once
// The tables the walk benchmarks walk, as snmpsimd data: per row an integer index, a text and a
// counter (columns 1 to 3 of the entry), in OID order. For `snmptable`, the peer that asks for a
// row's columns in one GetNext as the table walks do, a module BENCH-MIB naming them.
#include "ProcessWalk.h"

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

// Writes BENCH-MIB, with the SMI it imports from the project's corpus, into `folder`.
inline void writeWalkTablesMib(const std::string& sourceDir, const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::copy_file(sourceDir + "/tests/data/mibs/ietf/SNMPv2-SMI", folder + "/SNMPv2-SMI",
                  fs::copy_options::overwrite_existing);
    std::ofstream mib(folder + "/BENCH-MIB");
    mib << "BENCH-MIB DEFINITIONS ::= BEGIN\n"
           "IMPORTS OBJECT-TYPE, Integer32, Counter32, enterprises FROM SNMPv2-SMI;\n"
           "bench OBJECT IDENTIFIER ::= { enterprises 99 }\n";
    for (const std::string p : {"bench", "one"}) {
        const std::string P = char(p[0] - 'a' + 'A') + p.substr(1);
        const std::string arc = p == "bench" ? "1" : "2";
        mib << p << "Table OBJECT-TYPE SYNTAX SEQUENCE OF " << P
            << "Entry MAX-ACCESS not-accessible STATUS current ::= { bench " << arc << " }\n"
            << p << "Entry OBJECT-TYPE SYNTAX " << P << "Entry MAX-ACCESS not-accessible STATUS current INDEX { " << p
            << "Index } ::= { " << p << "Table 1 }\n"
            << P << "Entry ::= SEQUENCE { " << p << "Index Integer32, " << p << "Name OCTET STRING, " << p
            << "Octets Counter32 }\n"
            << p << "Index OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current ::= { " << p
            << "Entry 1 }\n"
            << p << "Name OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current ::= { " << p
            << "Entry 2 }\n"
            << p << "Octets OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { " << p
            << "Entry 3 }\n";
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

// Times our walks of benchTable (`rows` rows) and oneTable beside snmptable's, checks that both
// listed every row, and prints the table; the benchmark's exit status (3: the goal not met).
inline int compareWithSnmptable(std::vector<std::string> oursLong, std::vector<std::string> oursShort,
                                const std::string& mibFolder, const std::string& community, long rows, int repetitions,
                                const std::string& what, const std::string& ours)
{
    std::vector<WalkSide> sides = {
        {std::move(oursLong), std::move(oursShort)},
        {snmptableOf(mibFolder, community, "benchTable"), snmptableOf(mibFolder, community, "oneTable")}};
    if (!timeWalks(sides, repetitions))
        return 2;
    const WalkSide& o = sides[0];
    const WalkSide& t = sides[1];
    if (o.longRows != rows || t.longRows != rows || o.shortRows != 1 || t.shortRows != 1) {
        std::fprintf(stderr, "the walks listed %ld/%ld and %ld/%ld rows\n", o.longRows, o.shortRows, t.longRows,
                     t.shortRows);
        return 2;
    }
    const int over = printWalkTable(what + " of a " + std::to_string(rows) +
                                        "-row table of 3 columns against snmpsimd; whole processes, median and "
                                        "least of " +
                                        std::to_string(repetitions) + " alternating runs",
                                    ours, "snmptable", o, t, "row", 1.1);
    return over == 0 ? 0 : 3;
}

} // namespace orvbench
