/*
 * Builds the snmprec text of a two-row table, serves it with a simulated agent and turns that
 * agent's request log into readable lines. The listen address and the table's OID are used both
 * for the agent and for the proxy line, so the two sides agree. Clearing moves a start index into
 * the log, and reading begins from that index.
 */
#include "EntityAgent.h"

namespace appwindows::testing {

namespace {

// Where the agent listens: snmpd, on port 161, hands it the table.
constexpr const char* kListen = "udp:127.0.0.1:10161";
constexpr const char* kTable = "1.3.6.1.2.1.47.1.1.1";

orvtest::AgentData EntityTable(bool every)
{
    struct Cell {
        int column, row;
        std::string value; // "TAG|VALUE"
    };
    std::vector<Cell> cells;
    for (int row : {1, 2}) {
        const std::string r = std::to_string(row);
        // Values that depend on the row keep the two rows distinguishable: column 5 holds 3 and 4,
        // column 6 holds -1 and 0, for rows 1 and 2.
        cells.push_back({3, row, "6|1.3.6.1.4.1.99.1." + r});
        cells.push_back({5, row, "2|" + std::to_string(2 + row)});
        cells.push_back({6, row, "2|" + std::to_string(row - 2)});
        cells.push_back({7, row, "4|part " + r});
        cells.push_back({16, row, "2|1"});
        if (every) {
            for (int column : {8, 9, 10, 12, 13, 17})
                cells.push_back({column, row, "4|"});
            cells.push_back({11, row, "4|SN-" + r});
            cells.push_back({15, row, "4|AS-" + r});
            cells.push_back({18, row, "4|urn:row:" + r});
        }
    }
    // Row 1: values of other types than their objects'.
    cells.push_back({2, 1, "2|5"});
    cells.push_back({4, 1, "4|abc"});
    cells.push_back({14, 1, "2|99"});
    cells.push_back({2, 2, "4|backplane"});
    cells.push_back({4, 2, "2|1"});
    cells.push_back({14, 2, "4|spare"});
    orvtest::AgentData data;
    for (const Cell& c : cells)
        data.snmprec += EntityAgent::Oid(c.column, c.row) + "|" + c.value + "\n";
    data.rules = std::string("accept-any ") + kTable + "\n";
    return data;
}

orvtest::SimSwitchOptions Options()
{
    orvtest::SimSwitchOptions options;
    options.listen = kListen;
    return options;
}

} // namespace

EntityAgent::EntityAgent(bool everyColumn) : agent_(EntityTable(everyColumn), Options()) {}

std::string EntityAgent::configLine() const
{
    // One try, a long time-out: the agent answers at once, and a busy machine must not make snmpd
    // give up on it.
    return std::string("proxy -v 2c -c private -t 60 -r 0 ") + kListen + " ." + kTable;
}

std::vector<std::string> EntityAgent::sets() const
{
    std::vector<std::string> out;
    // A local copy of the log, so that the loop's bound and its entries belong to the same moment
    // even if another request arrives meanwhile.
    const std::vector<orvtest::AgentPdu> pdus = agent_.pdus();
    for (std::size_t i = from_; i < pdus.size(); ++i) {
        if (pdus[i].type != "set")
            continue;
        for (const orvtest::AgentVarbind& vb : pdus[i].varbinds) {
            // A string abc gives `string "abc"` and an integer 5 gives `integer 5`. Other types
            // keep their number, as in `type 6 1.3.6`, so a test can still see which type was
            // sent.
            const std::string value = vb.type == 4   ? "string \"" + vb.value + "\""
                                      : vb.type == 2 ? "integer " + vb.value
                                                     : "type " + std::to_string(vb.type) + " " + vb.value;
            out.push_back("." + vb.oid + " " + value);
        }
    }
    return out;
}

void EntityAgent::clearSets()
{
    // The index counts requests of every type, not just Sets, because sets() uses it on the
    // unfiltered log. After 7 logged requests, reading starts at index 7.
    from_ = agent_.pdus().size();
}

std::string EntityAgent::Oid(int column, int row)
{
    return std::string(kTable) + ".1." + std::to_string(column) + "." + std::to_string(row);
}

} // namespace appwindows::testing
