// A GetNext walk of one table column by the device library's session and transport, beside
// `snmpwalk -v1` of the same column, against Net-SNMP's snmpd in a private network namespace.
// The table is ifTable with 1,001 rows (loopback and 500 veth pairs made in the namespace); the
// column is ifDescr. Both sides are timed the same way, as whole processes from fork to exit,
// each printing one line per row into a pipe the benchmark reads; the figure is the median of
// alternating runs, the least beside it. The cost per row is what the long walk takes beyond a walk of a one-row subtree
// (sysDescr), so each side's program start-up, the same for both walks, drops out of it.
#include <QCoreApplication>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CvSnmpControl.h"
#include "ProcessWalk.h"
#include "TestSupport.h"

using namespace devlib;

namespace {

constexpr const char* kColumn = "1.3.6.1.2.1.2.2.1.2";   // ifDescr
constexpr const char* kOneRow = "1.3.6.1.2.1.1.1";       // sysDescr: one row
constexpr int kVethPairs = 500;

// The walking side: one GetNext at a time, each sent when the last answer has been handled.
int walk(const char* agent, const char* community, const char* column)
{
    int argc = 1;
    char name[] = "devlib_walk";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    OidDescriptor table[] = {{column, "Value", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    CvSnmpControl session;
    session.SetAgent(agent, community, community);
    session.SetTimeout(5000);   // the agent loads its interface table on the first request
    session.RegisterTable(table);
    std::string instance;
    bool more = true;
    int rows = 0;
    int status = 0;
    while (more) {
        auto done = [&](const CvSnmpError& e, OidDescriptor*) {
            if (e.status != 0 || e.end) {
                status = e.status;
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
    std::fflush(stdout);
    if (status != 0 || rows == 0)
        std::fprintf(stderr, "walk ended with status %d after %d rows\n", status, rows);
    return status == 0 && rows > 0 ? 0 : 4;
}

bool makeInterfaces()
{
    std::string batch;
    for (int i = 0; i < kVethPairs; ++i)
        batch += "link add wa" + std::to_string(i) + " type veth peer name wb" + std::to_string(i) + "\n";
    FILE* ip = ::popen("ip -batch -", "w");
    if (!ip)
        return false;
    std::fputs(batch.c_str(), ip);
    return ::pclose(ip) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--walk") == 0)
        return walk(argv[2], argv[3], argv[4]);

    // Everything below runs in a private network namespace.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return 2;
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (!makeInterfaces()) {
        std::fprintf(stderr, "could not make the interfaces of the table\n");
        return 2;
    }
    orvtest::Snmpd agent;
    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return 2;
    auto oursOf = [&](const char* oid) { return std::vector<std::string>{exe, "--walk", "127.0.0.1", "public", oid}; };
    auto theirsOf = [](const char* oid) {
        return std::vector<std::string>{"snmpwalk", "-M", "/dev/null", "-m", "", "-On", "-v1", "-c", "public",
                                        "127.0.0.1", oid};
    };
    std::vector<orvbench::WalkSide> sides = {{oursOf(kColumn), oursOf(kOneRow)},
                                             {theirsOf(kColumn), theirsOf(kOneRow)}};
    if (!orvbench::timeWalks(sides, repetitions))
        return 2;
    const orvbench::WalkSide& o = sides[0];
    const orvbench::WalkSide& t = sides[1];
    if (o.longRows != t.longRows || o.longRows < 1000 || o.shortRows != 1 || t.shortRows != 1) {
        std::fprintf(stderr, "the walks saw %ld / %ld and %ld / %ld rows\n", o.longRows, o.shortRows, t.longRows,
                     t.shortRows);
        return 2;
    }
    const int over = orvbench::printWalkTable(
        "GetNext walk of one column (ifDescr) against snmpd; whole processes, median and least of " +
            std::to_string(repetitions) + " alternating runs",
        "devlib", "snmpwalk", o, t, "row", 1.05);
    return over == 0 ? 0 : 3;   // 3: a goal not met
}
