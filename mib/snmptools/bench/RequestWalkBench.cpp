// A table walk through the request layer (CvSNMPGet and one continuation per row, as the windows
// drive it) beside `snmptable -v1` of the same table, both against snmpsimd serving a 5,000-row
// table of three columns in a private network namespace. Both ask for a row's three columns in
// one GetNext, so both send the same requests (counted on each side). Both sides are timed as
// whole processes from fork to exit, each printing one line per row into a pipe the benchmark
// reads; the figure is the median of alternating runs, the least beside it. The cost per row is
// what the long walk takes beyond a walk of a one-row table, so each side's start-up drops out of
// it. The walk must pay no timer tick per answer.
#include "CvSNMPRequest.h"
#include "ProcessWalk.h"
#include "TestSupport.h"
#include "WalkTable.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRows = 5000;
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

// The walking side: one walk of the columns of the table at `table`, a line per row.
int walk(const std::string& table)
{
    int argc = 1;
    char name[] = "requestwalk";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CvSNMPInitialize("");
    const std::string c1 = table + ".1.1", c2 = table + ".1.2", c3 = table + ".1.3";
    CvSNMPVar columns[] = {
        {c1.c_str(), "index", CV_SNMP_INTEGER, CV_SNMP_READONLY},
        {c2.c_str(), "name", CV_SNMP_DISPLAY_STR, CV_SNMP_READONLY},
        {c3.c_str(), "octets", CV_SNMP_COUNTER, CV_SNMP_READONLY},
        {nullptr},
    };
    CvSNMPRequest request;
    request.device = {"127.0.0.1", 161};
    request.security.version = 1;
    request.security.readCommunity = kCommunity;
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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--walk") == 0)
        return walk(argv[2]);

    // Everything below runs in a private network namespace.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return 2;
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    orvtest::TempDir dir;
    ::setenv("ORV_USER_DIR", dir.file("user").c_str(), 1);
    orvtest::TempDir data;
    orvbench::writeWalkTables(data.file(std::string(kCommunity) + ".snmprec"), kRows);
    orvbench::writeWalkTablesMib(ORV_SOURCE_DIR, dir.file("mibs"));
    orvtest::SnmpSim agent(data.path());

    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return 2;
    return orvbench::compareWithSnmptable({exe, "--walk", orvbench::kLongTable}, {exe, "--walk", orvbench::kShortTable},
                                          dir.file("mibs"), kCommunity, kRows, repetitions, "Request layer walk",
                                          "CvSNMPGet");
}
