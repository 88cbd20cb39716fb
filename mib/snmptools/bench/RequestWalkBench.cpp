// A table walk through the request layer (CvSNMPGet and one continuation per row, as the windows
// drive it) beside `snmptable -v1` of the same table, in a private network namespace: first against
// Net-SNMP's snmpd, a fast agent, walking three columns of ifTable with 5,001 rows (loopback and
// 2,500 veth pairs made in the namespace: a table long enough that the cost per row, not the
// start-up, makes the figure), then against snmpsimd serving a 1,000-row table of three columns.
// Both ask for a row's three columns in one GetNext, so both send the same requests (counted on
// each side). Both sides are timed as whole processes from fork to exit, each printing one line per
// row into a pipe the benchmark reads; the figure is the median of alternating runs, the least
// beside it. The cost per row is what the long walk takes beyond a walk of a short table
// (hrStorageTable's few rows, or a one-row table), so each side's start-up drops out of it. The
// walk must pay no timer tick per answer.
#include <bench/support/ProcessWalk.h>
#include <bench/support/WalkTable.h>
#include <bench/support/WarmSnmpd.h>
#include <mib/snmptools/snmpreq/CvSNMPRequest.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using namespace cvsnmp;

namespace {

constexpr int kRows = 1000;      // snmpsimd takes over a millisecond a request
constexpr int kVethPairs = 2500; // snmpd's ifTable: 5,001 rows
constexpr const char* kCommunity = "bench";

struct Walk {
    bool finished = false;
    int rows = 0;
    CvSNMPErrorCode code = 0;
    CvSNMPRequest* request = nullptr;
};
Walk g_walk;

void onRow(QObject*, CvSNMPError* e, CvSNMPVarList* vars)
{
    g_walk.code = e->code;
    if (e->finished) {
        g_walk.finished = true;
        return;
    }
    ++g_walk.rows;
    if (vars) {
        for (int i = 0; i < vars->Count(); ++i)
            std::printf(i ? ",%s" : "%s", vars->Item(i).value.c_str());
        std::printf("\n");
    }
    CvSNMPGet(*g_walk.request, onRow, nullptr, false);
}

int typeOf(const std::string& smiType)
{
    if (smiType == "Counter32")
        return CV_SNMP_COUNTER;
    return smiType == "Integer32" ? CV_SNMP_INTEGER : CV_SNMP_DISPLAY_STR;
}

// The walking side: one walk of the three columns of `table`, a line per row.
int walk(const std::string& community, const orvbench::WalkTableSpec& table)
{
    int argc = 1;
    char name[] = "requestwalk";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CvSNMPInitialize("");
    const std::string c1 = table.columnOid(0), c2 = table.columnOid(1), c3 = table.columnOid(2);
    CvSNMPVar columns[] = {
        {c1.c_str(), "index", typeOf(table.types[0]), CV_SNMP_READONLY},
        {c2.c_str(), "name", typeOf(table.types[1]), CV_SNMP_READONLY},
        {c3.c_str(), "value", typeOf(table.types[2]), CV_SNMP_READONLY},
        {nullptr},
    };
    CvSNMPRequest request;
    request.device = {"127.0.0.1", 161};
    request.security.version = 1;
    request.security.readCommunity = community;
    request.timeout = 300;
    request.varList = CvSNMPVarList(columns, MVT_FMV, 1);
    g_walk.request = &request;
    CvSNMPGet(request, onRow, nullptr, true);
    QEventLoop loop;
    while (!g_walk.finished)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    std::fflush(stdout);
    if (g_walk.code != 0 || g_walk.rows == 0) {
        std::fprintf(stderr, "the walk ended with %d after %d rows\n", g_walk.code, g_walk.rows);
        return 4;
    }
    return 0;
}

const orvbench::WalkTableSpec* tableNamed(const std::string& name)
{
    static const orvbench::WalkTableSpec tables[] = {orvbench::snmpdLongTable(), orvbench::snmpdShortTable(),
                                                     orvbench::simLongTable(), orvbench::simShortTable()};
    for (const auto& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--walk") == 0 && tableNamed(argv[3]))
        return walk(argv[2], *tableNamed(argv[3]));

    // Everything below runs in a private network namespace.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return orvbench::fail("could not enter a private network namespace");
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    orvtest::TempDir dir;
    ::setenv("ORV_USER_DIR", dir.file("user").c_str(), 1);
    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return orvbench::fail("this program's own file is unknown");
    using orvbench::WalkTableSpec;
    orvbench::writeWalkTablesMib(
        ORV_SOURCE_DIR, dir.file("mibs"),
        {orvbench::snmpdLongTable(), orvbench::snmpdShortTable(), orvbench::simLongTable(), orvbench::simShortTable()});
    auto compare = [&](const char* community, const WalkTableSpec& longTable, const WalkTableSpec& shortTable,
                       long rows, const char* agent) {
        return orvbench::compareWithSnmptable(
            {exe, "--walk", community, longTable.name}, {exe, "--walk", community, shortTable.name}, dir.file("mibs"),
            community, longTable, shortTable, rows, repetitions, "Request layer walk", "CvSNMPGet", agent);
    };
    auto snmpdTable = [&] {
        const std::unique_ptr<orvtest::Snmpd> agent = orvbench::startWarmSnmpd(kVethPairs);
        if (!agent)
            return orvbench::fail("could not make the interfaces of the table");
        return compare("public", orvbench::snmpdLongTable(), orvbench::snmpdShortTable(), 0, "snmpd");
    };
    auto simTable = [&] {
        orvtest::TempDir data;
        orvbench::writeWalkTables(data.file(std::string(kCommunity) + ".snmprec"), kRows);
        orvtest::SnmpSim sim(data.path());
        return compare(kCommunity, orvbench::simLongTable(), orvbench::simShortTable(), kRows, "snmpsimd");
    };
    // The longer table is measured whatever the shorter came to.
    return orvbench::measureEach({snmpdTable, simTable});
}
