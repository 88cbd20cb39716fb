/*
 * Provides the tables to walk, the MIB that names them and the comparison of our walks with
 * snmptable's. A WalkTableSpec ties these together: its name and columns go into BENCH-MIB, and
 * the same name, with "Table" added, is what snmptable is asked for. The MIB must therefore be
 * written, with the same specs, before compareWithSnmptable runs.
 */
#include "WalkTable.h"

#include <filesystem>
#include <fstream>
#include <ostream>

namespace orvbench {

namespace {

// The rows of one table, column by column.
void writeWalkTable(std::ostream& out, const std::string& entry, int rows)
{
    // Columns outside and rows inside give OID order: all of column 1 comes before column 2. Row 7
    // becomes "2|7", "4|port 7" and "65|7000" in the three columns. The int product row * 1000
    // holds up to 2,147,483 rows.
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

} // namespace

void writeWalkTables(const std::string& snmprec, int rows)
{
    // The ".1" is the entry below the table. The order of the three writes is OID order too, and
    // the last object gives a walk of the short table something to meet after its end.
    std::ofstream rec(snmprec);
    writeWalkTable(rec, std::string(kLongTable) + ".1", rows);
    writeWalkTable(rec, std::string(kShortTable) + ".1", 1);
    rec << "1.3.6.1.4.1.99.9.1|2|1\n";
}

WalkTableSpec simLongTable()
{
    return {"bench", kLongTable, {1, 2, 3}, {"Integer32", "OCTET STRING", "Counter32"}};
}

WalkTableSpec simShortTable()
{
    return {"one", kShortTable, {1, 2, 3}, {"Integer32", "OCTET STRING", "Counter32"}};
}

WalkTableSpec snmpdLongTable()
{
    // The column arcs need not be consecutive; the third is 10 here.
    return {"ifs", "1.3.6.1.2.1.2.2", {1, 2, 10}, {"Integer32", "OCTET STRING", "Counter32"}};
}

WalkTableSpec snmpdShortTable()
{
    return {"stores", "1.3.6.1.2.1.25.2.3", {1, 3, 4}, {"Integer32", "OCTET STRING", "Integer32"}};
}

void writeWalkTablesMib(const std::string& sourceDir, const std::string& folder,
                        const std::vector<WalkTableSpec>& tables)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    // snmptable's -M names this folder alone as its search path, so the imported module has to lie
    // beside BENCH-MIB.
    fs::copy_file(sourceDir + "/tests/data/mibs/ietf/SNMPv2-SMI", folder + "/SNMPv2-SMI",
                  fs::copy_options::overwrite_existing);
    std::ofstream mib(folder + "/BENCH-MIB");
    mib << "BENCH-MIB DEFINITIONS ::= BEGIN\n"
           "IMPORTS OBJECT-TYPE, Integer32, Counter32, internet FROM SNMPv2-SMI;\n";
    for (const WalkTableSpec& t : tables) {
        const std::string& p = t.name;
        // A type name needs a capital where the object's name has a small letter: "bench" gives
        // "Bench". The name must start with a letter from a to z for this sum to hold.
        const std::string P = char(p[0] - 'a' + 'A') + p.substr(1);
        // The arcs below internet (1.3.6.1), each a node of its own; the last is the table.
        std::vector<std::string> arcs;
        // The prefix is skipped by its length, unchecked, so each OID must lie below 1.3.6.1. For
        // 1.3.6.1.2.1.2.2 the arcs are 2, 1, 2, 2: ifsArc0 to ifsArc2 take the first three and
        // ifsTable the last.
        for (std::size_t at = std::string("1.3.6.1.").size(), dot; at < t.oid.size(); at = dot + 1) {
            dot = t.oid.find('.', at);
            if (dot == std::string::npos)
                dot = t.oid.size();
            arcs.push_back(t.oid.substr(at, dot - at));
        }
        std::string parent = "internet";
        for (std::size_t i = 0; i + 1 < arcs.size(); ++i) {
            // The table's name in the node keeps identifiers apart when two tables share arcs.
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
        // snmptable asks for the columns the MIB names, so naming just these three holds it to the
        // same columns as our walk.
        for (int i = 0; i < 3; ++i)
            mib << c[i] << " OBJECT-TYPE SYNTAX " << t.types[std::size_t(i)]
                << " MAX-ACCESS read-only STATUS current ::= { " << p << "Entry " << t.columns[std::size_t(i)]
                << " }\n";
    }
    mib << "END\n";
}

std::vector<std::string> snmptableOf(const std::string& mibFolder, const std::string& community,
                                     const std::string& table)
{
    // -CH drops the headings, so that each line is a row, as timeWalks counts them with its
    // default of one line per row.
    return {"snmptable", "-M",  mibFolder, "-m",        "BENCH-MIB",          "-v1", "-c", community,
            "-CH",       "-Cf", ",",       "127.0.0.1", "BENCH-MIB::" + table};
}

int compareWithSnmptable(std::vector<std::string> oursLong, std::vector<std::string> oursShort,
                         const std::string& mibFolder, const std::string& community, const WalkTableSpec& longTable,
                         const WalkTableSpec& shortTable, long rows, int repetitions, const std::string& what,
                         const std::string& ours, const std::string& agent, double cpuGoal)
{
    std::vector<WalkSide> sides = {{std::move(oursLong), std::move(oursShort)},
                                   {snmptableOf(mibFolder, community, longTable.name + "Table"),
                                    snmptableOf(mibFolder, community, shortTable.name + "Table")}};
    if (!timeWalks(sides, repetitions))
        return kFailed;
    const WalkSide& o = sides[0];
    const WalkSide& t = sides[1];
    // The counts are those of the last round. A per-row time compares only if both sides listed
    // the same rows, and it needs a long walk with more rows than the short one; `rows` of 0
    // accepts any common length.
    if (o.longRows != t.longRows || o.shortRows != t.shortRows || (rows > 0 && o.longRows != rows) ||
        o.longRows <= o.shortRows) {
        return fail("the walks listed " + std::to_string(o.longRows) + "/" + std::to_string(o.shortRows) + " and " +
                    std::to_string(t.longRows) + "/" + std::to_string(t.shortRows) + " rows");
    }
    return printWalkTable(what + " of a " + std::to_string(o.longRows) + "-row table of 3 columns against " + agent +
                              "; whole processes, median and least of " + std::to_string(repetitions) +
                              " alternating runs",
                          ours, "snmptable", o, t, "row", 1.1, cpuGoal)
        .status();
}

} // namespace orvbench
