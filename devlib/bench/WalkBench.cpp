// A GetNext walk of a table, column by column, by the device library's session and transport,
// beside `snmpwalk -v1` of the same table, against Net-SNMP's snmpd in a private network
// namespace. The table is ifTable with 1,001 rows (loopback and 500 veth pairs made in the
// namespace) and 22 columns, so each walk makes some 22,000 GetNext requests (counted on each
// side) and the program start-ups are small beside it. Both sides are timed the same way, as
// whole processes from fork to exit, each printing one line per row into a pipe the benchmark
// reads; the figure is the median of alternating runs, the least beside it. The cost per row is
// what the long walk takes beyond a walk of a one-row subtree (sysDescr), so each side's program
// start-up, the same for both walks, drops out of it. Beside the times, each side's system calls per
// row (strace -c of one more pair of walks, not timed), where ours must stay below snmpwalk's.
#include <bench/support/ProcessWalk.h>
#include <devlib/core/CvSnmpControl.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using namespace devlib;

namespace {

constexpr const char* kEntry = "1.3.6.1.2.1.2.2.1"; // ifEntry
// The types of ifEntry's columns 1 to 22.
constexpr uint8_t kColumnTypes[] = {
    CV_TYPE_INTEGER, CV_TYPE_OCTETS,  CV_TYPE_INTEGER,   CV_TYPE_INTEGER, CV_TYPE_GAUGE,   CV_TYPE_MAC,
    CV_TYPE_INTEGER, CV_TYPE_INTEGER, CV_TYPE_TIMETICKS, CV_TYPE_COUNTER, CV_TYPE_COUNTER, CV_TYPE_COUNTER,
    CV_TYPE_COUNTER, CV_TYPE_COUNTER, CV_TYPE_COUNTER,   CV_TYPE_COUNTER, CV_TYPE_COUNTER, CV_TYPE_COUNTER,
    CV_TYPE_COUNTER, CV_TYPE_COUNTER, CV_TYPE_GAUGE,     CV_TYPE_OID};
constexpr int kColumns = int(sizeof kColumnTypes);
constexpr const char* kOneRow = "1.3.6.1.2.1.1.1"; // sysDescr: one row, a text
constexpr int kVethPairs = 500;

// An ifEntry column's type, else a text's.
uint8_t typeOf(const std::string& column)
{
    const std::string entry = std::string(kEntry) + ".";
    if (column.rfind(entry, 0) != 0)
        return CV_TYPE_OCTETS;
    const int c = std::atoi(column.c_str() + entry.size());
    return c >= 1 && c <= kColumns ? kColumnTypes[c - 1] : CV_TYPE_OCTETS;
}

// Walks one column to its end, printing a line per row.
int walkColumn(CvSnmpControl& session, OidDescriptor* table, int& rows, int& status, std::string& message)
{
    session.RegisterTable(table);
    std::string instance;
    bool more = true;
    while (more) {
        auto done = [&](const CvSnmpError& e, OidDescriptor*) {
            if (e.status != 0 || e.end) {
                status = e.status;
                message = e.message;
                more = false;
                return;
            }
            instance = *table[0].instance;
            std::printf("%s.%s = %s\n", table[0].matched->c_str(), instance.c_str(), table[0].value->c_str());
            ++rows;
        };
        if (session.SendRequest(table, "", instance, "ALLOID", SNMP_PDU_GETNEXT, done, -1) < 0)
            return 3;
        session.WaitIdle(0);
    }
    return 0;
}

// The walking side: each column in turn, one GetNext at a time, each sent when the last answer
// has been handled.
int walk(const char* agent, const char* community, const std::vector<std::string>& columns)
{
    int argc = 1;
    char name[] = "devlib_walk";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // The columns' descriptors outlive the session, which frees their texts.
    std::vector<std::array<OidDescriptor, 2>> tables(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        tables[i][0] = {columns[i].c_str(), "Value", typeOf(columns[i]), CV_ACCESS_READ};
    CvSnmpControl session;
    session.SetAgent(agent, community, community);
    session.SetTimeout(5000); // the agent loads its interface table on the first request
    int rows = 0;
    int status = 0;
    std::string message;
    for (auto& table : tables) {
        if (walkColumn(session, table.data(), rows, status, message) != 0)
            return 3;
        if (status != 0)
            break;
    }
    std::fflush(stdout);
    if (status != 0 || rows == 0)
        std::fprintf(stderr, "the walk ended with status %d (%s) after %d rows\n", status, message.c_str(), rows);
    return status == 0 && rows > 0 ? 0 : 4;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--walk") == 0)
        return walk(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));

    // Everything below runs in a private network namespace.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return orvbench::fail("could not enter a private network namespace");
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (!orvbench::makeInterfaces(kVethPairs))
        return orvbench::fail("could not make the interfaces of the table");
    orvtest::Snmpd agent;
    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return orvbench::fail("this program's own file is unknown");
    auto oursOf = [&](const std::vector<std::string>& oids) {
        std::vector<std::string> args{exe, "--walk", "127.0.0.1", "public"};
        args.insert(args.end(), oids.begin(), oids.end());
        return args;
    };
    std::vector<std::string> columns;
    for (int c = 1; c <= kColumns; ++c)
        columns.push_back(std::string(kEntry) + "." + std::to_string(c));
    auto theirsOf = [](const char* oid) {
        return std::vector<std::string>{"snmpwalk", "-M", "/dev/null", "-m",        "", "-On",
                                        "-v1",      "-c", "public",    "127.0.0.1", oid};
    };
    std::vector<orvbench::WalkSide> sides = {{oursOf(columns), oursOf({kOneRow})},
                                             {theirsOf(kEntry), theirsOf(kOneRow)}};
    if (!orvbench::timeWalks(sides, repetitions))
        return orvbench::kFailed;
    const orvbench::WalkSide& o = sides[0];
    const orvbench::WalkSide& t = sides[1];
    // The agent's interface table is live: a walk may see one interface row more or less.
    if (std::labs(o.longRows - t.longRows) > kColumns || o.longRows < 1000L * kColumns || o.shortRows != 1 ||
        t.shortRows != 1) {
        return orvbench::fail("the walks saw " + std::to_string(o.longRows) + " / " + std::to_string(o.shortRows) +
                              " and " + std::to_string(t.longRows) + " / " + std::to_string(t.shortRows) + " rows");
    }
    // The system calls per row (strace -c of one more long and short walk of each side, untimed):
    // what the long walk makes beyond the short one, over the rows beyond it. Ours must make fewer
    // than snmpwalk's; the failed ones are shown beside them. Counts that failed fail these two
    // rows alone: the walk's figures stand.
    orvbench::Samples calls[2], failed[2];
    std::string uncounted;
    for (int side = 0; side < 2; ++side) {
        const orvbench::WalkSide& s = sides[std::size_t(side)];
        const orvbench::SystemCalls l = orvbench::countSystemCalls(s.longWalk);
        const orvbench::SystemCalls sh = orvbench::countSystemCalls(s.shortWalk);
        if (!l.ok || !sh.ok || l.lines <= sh.lines) {
            uncounted +=
                (uncounted.empty() ? "strace could not count the system calls of " : " nor of ") + s.longWalk[0];
            continue;
        }
        const double rows = double(l.lines - sh.lines);
        calls[side].add(double(l.calls - sh.calls) / rows);
        failed[side].add(double(l.failed - sh.failed) / rows);
    }
    return orvbench::printWalkTable("GetNext walk of ifTable against snmpd; whole processes, median and least of " +
                                        std::to_string(repetitions) + " alternating runs",
                                    "devlib", "snmpwalk", o, t, "row", 1.0, 1.1,
                                    {{"system calls per row", calls[0], calls[1], 1.0, false, uncounted},
                                     {"failed system calls per row", failed[0], failed[1], 0, false, uncounted}})
        .status();
}
