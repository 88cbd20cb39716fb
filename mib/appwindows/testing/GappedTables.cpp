/*
 * Writes one data file per table shape, serves the files with a simulator and compares a window's
 * list with what snmpwalk reports for the same table. The walked OIDs are the only source of the
 * expected rows and cells; the row lists used to write the files are not consulted again. The
 * comparison collects differences as texts instead of stopping at the first, so one run shows all
 * it can match up.
 */
#include "GappedTables.h"

#include <plat/WalkOrder.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace appwindows::testing {

namespace {

constexpr const char* kTableEntry = "1.3.6.1.2.1.2.2.1";
// Must equal the length of kIfEntryColumns, which the Info comparison indexes with column - 1.
constexpr int kTableColumns = 22;

// The rows a table's column holds.
std::vector<int> RowsOf(const std::string& community, int column)
{
    // The community picks the shape, and one that is neither of the two named below gets the
    // ragged rows. There row 6 exists in columns 1 and 4 alone, and row 3 is a hole in column 5.
    const std::vector<int> five = {1, 2, 3, 4, 5};
    if (community == "nolast")
        return column == 22 ? std::vector<int>{} : five;
    if (community == "nomiddle")
        return column == 3 ? std::vector<int>{} : five;
    switch (column) {
    case 1: return {1, 2, 3, 4, 5, 6};
    case 2: return {1, 2, 3};
    case 4: return {2, 3, 4, 5, 6};
    case 5: return {1, 2, 4, 5};
    case 22: return {1};
    default: return five;
    }
}

// A cell's snmprec type and value, each in its object's type.
std::string Cell(int column, int row)
{
    const std::string r = std::to_string(row);
    switch (column) {
    case 1: return "2|" + r;
    case 2: return "4|port " + r;
    case 3: return "2|6";
    case 4: return "2|1500";
    case 5: return "66|100000000";
    // The row is the last hex digit: row 3 gives 00005e005303, twelve digits for six octets. A row
    // of two digits would break the even count.
    case 6: return "4x|00005e00530" + r;
    case 7:
    case 8: return "2|1";
    case 9: return "67|0";
    case 21: return "66|0";
    case 22: return "6|0.0";
    // Counters differ by row, so a value shown in the wrong row can be noticed: row 3 gives
    // 65|300.
    default: return "65|" + std::to_string(100 * row);
    }
}

} // namespace

GappedTablesAgent::GappedTablesAgent(const std::string& endpoint) : host_(endpoint.substr(0, endpoint.rfind(':')))
{
    for (const GappedTable& t : kGappedTables) {
        const std::string community = t.community;
        // The stream lives for one pass of the loop, so each file is flushed and closed before the
        // simulator starts on the folder.
        std::ofstream out(data_.file(community + ".snmprec"));
        for (int column = 1; column <= kTableColumns; ++column)
            for (int row : RowsOf(community, column))
                out << kTableEntry << '.' << column << '.' << row << '|' << Cell(column, row) << '\n';
        // An object after the table, but for the table last in the view.
        if (community != "ragged")
            out << "1.3.6.1.2.1.4.1.0|2|2\n";
    }
    sim_ = std::make_unique<orvtest::SnmpSim>(data_.path(), endpoint);
}

// Members are destroyed in reverse order of declaration: the simulator goes before the temporary
// folder it serves from.
GappedTablesAgent::~GappedTablesAgent() = default;

std::vector<std::string> GappedTablesAgent::Walk(const std::string& community) const
{
    // snmpsimd may take its time over each answer on a busy machine: a request waits long for its
    // answer, and the walk is given minutes in all. A walk that did not end is no oracle.
    const orvtest::RunResult r =
        orvtest::snmpTool("snmpwalk", {"-v2c", "-c", community, "-t", "60", "-r", "1", "-On", host_, "1.3.6.1.2.1.2.2"},
                          std::chrono::minutes(5));
    if (r.exitCode != 0)
        throw std::runtime_error("snmpwalk of the table \"" + community + "\" " +
                                 (r.exitCode == -1 ? std::string("did not end within 5 minutes")
                                                   : "failed with status " + std::to_string(r.exitCode)) +
                                 ": " + r.err);
    // A kept line looks like ".1.3.6.1.2.1.2.2.1.1.1 = INTEGER: 1". The text after the leading dot
    // and before the first space is the OID.
    std::vector<std::string> oids;
    std::istringstream in(r.out);
    // (The end of the agent's view is a line of its own: "... = No more variables left in this MIB
    // View".)
    for (std::string line; std::getline(in, line);)
        if (line.rfind(".1.3.6.1.2.1.2.2.1.", 0) == 0 && line.find("No more variables") == std::string::npos)
            oids.push_back(line.substr(1, line.find(' ') - 1));
    return oids;
}

std::vector<std::string> DifferencesFromWalk(const plat::ListView& list, bool tableView,
                                             const std::vector<std::string>& walked)
{
    const std::string entry = std::string(kTableEntry) + ".";
    // A set for the look-ups of single cells; the vector is still needed for going through the
    // objects in walk order.
    const std::set<std::string> objects(walked.begin(), walked.end());
    // Every row any column holds, in the agent's order.
    std::vector<std::string> rows;
    for (const std::string& oid : walked) {
        // The prefix is cut by length alone, so every walked OID must lie below the entry, as Walk
        // ensures. From 1.3.6.1.2.1.2.2.1.10.3 this leaves 10.3, and the part after the first dot
        // is row 3.
        const std::string rest = oid.substr(entry.size());
        const std::string row = rest.substr(rest.find('.') + 1);
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    // Rows were gathered as first seen, column by column, so a row that the first column lacks
    // would stand too late without the sort.
    std::sort(rows.begin(), rows.end(),
              [](const std::string& a, const std::string& b) { return plat::compareOids(a, b) < 0; });
    const std::string unknown = "(unknown: no value in this row)";
    auto object = [&](int column, const std::string& row) { return entry + std::to_string(column) + "." + row; };
    std::vector<std::string> differences;
    // A listed object fails on any text that starts with "(unknown", whatever its reason; an
    // absent one must show the exact text. The value of a listed object is not compared.
    auto expectCell = [&](const std::string& where, const std::string& oid, const std::string& text) {
        if (objects.count(oid) && text.rfind("(unknown", 0) == 0)
            differences.push_back(where + ": " + text + " where snmpwalk lists " + oid);
        else if (!objects.count(oid) && text != unknown)
            differences.push_back(where + ": \"" + text + "\" where snmpwalk lists no " + oid);
    };
    if (tableView) {
        // A wrong count is noted and the comparison still goes on over the shorter of the two
        // lists.
        if (list.items().count() != int(rows.size()))
            differences.push_back(std::to_string(list.items().count()) + " rows listed, snmpwalk's objects make " +
                                  std::to_string(rows.size()));
        for (int i = 0; i < list.items().count() && i < int(rows.size()); ++i) {
            const plat::ListItem* item = list.items().item(i);
            const std::string& row = rows[std::size_t(i)];
            // The cells are skipped when the row is wrong, since each would be checked against
            // another row's objects.
            if (item->subItems().empty() || item->subItems().back() != row) {
                differences.push_back("line " + std::to_string(i + 1) + " lists row " +
                                      (item->subItems().empty() ? std::string("?") : item->subItems().back()) +
                                      ", not " + row);
                continue;
            }
            for (int c = 0; c < list.columnCount(); ++c) {
                const std::string caption = list.columnCaption(c);
                // The position in the list plus one is the column's arc: ifMtu at index 3 gives
                // arc 4.
                const auto* at = std::find_if(std::begin(kIfEntryColumns), std::end(kIfEntryColumns),
                                              [&](const char* name) { return caption == name; });
                if (at == std::end(kIfEntryColumns)) {
                    differences.push_back("a column " + caption);
                    continue;
                }
                // The first column is the item's caption, so the sub-items lag by one: column 3 is
                // sub-item 2.
                const std::string text = c == 0 ? item->caption() : item->subItem(c - 1);
                expectCell("row " + row + " " + caption, object(int(at - std::begin(kIfEntryColumns)) + 1, row), text);
            }
        }
        return differences;
    }
    // Info: each row's variables, column by column.
    std::vector<std::pair<std::string, std::string>> expected; // name, OID
    // Absent cells are expected too, as unknown lines: the ragged table's 6 rows make 6 * 22 = 132
    // lines.
    for (const std::string& row : rows)
        for (int column = 1; column <= kTableColumns; ++column)
            expected.emplace_back(kIfEntryColumns[column - 1], object(column, row));
    if (list.items().count() != int(expected.size()))
        differences.push_back(std::to_string(list.items().count()) + " lines listed, " +
                              std::to_string(expected.size()) + " variables in snmpwalk's rows");
    for (int i = 0; i < list.items().count() && i < int(expected.size()); ++i) {
        const plat::ListItem* item = list.items().item(i);
        const auto& [name, oid] = expected[std::size_t(i)];
        if (item->caption() != name || item->subItem(0) != oid) {
            differences.push_back("line " + std::to_string(i + 1) + " lists " + item->caption() + " " +
                                  item->subItem(0) + ", not " + name + " " + oid);
            continue;
        }
        // After the caption come OID, syntax, access and value, so the value is sub-item 3.
        expectCell(name + " " + oid, oid, item->subItem(3));
    }
    return differences;
}

} // namespace appwindows::testing
