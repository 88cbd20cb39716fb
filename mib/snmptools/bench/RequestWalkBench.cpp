// A table walk through the request layer (CvSNMPGet and one continuation per row, as the windows
// drive it) beside snmpwalk of the same columns, both against snmpsimd serving a 5,000-row table
// of three columns in a private network namespace. The walk must pay no timer tick per answer: its
// time per row is compared with snmpwalk's, whose program start-up is taken out by timing a walk
// of a one-value subtree as well.
#include <QCoreApplication>
#include <QEventLoop>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CvSNMPRequest.h"
#include "TestSupport.h"
#include "WalkTable.h"

namespace {

constexpr int kRows = 5000;
constexpr const char* kEntry = "1.3.6.1.4.1.99.1.1";
constexpr const char* kCommunity = "bench";

void writeTable(const std::string& file)
{
    std::ofstream out(file);
    orvbench::writeWalkTable(out, kEntry, kRows);
}

struct Walk {
    bool finished = false;
    int rows = 0;
    CvSNMPErrorCode code = 0;
    CvSNMPRequest* request = nullptr;
};
Walk g_walk;

void onRow(QObject*, CvSNMPError* e, CvSNMPVarList*)
{
    g_walk.code = e->code;
    if (e->finished) {
        g_walk.finished = true;
        return;
    }
    ++g_walk.rows;
    CvSNMPGet(*g_walk.request, onRow, nullptr, false);
}

// Seconds for one walk of the table's columns; 0 when it failed.
double walkOnce()
{
    static CvSNMPVar columns[] = {
        {"1.3.6.1.4.1.99.1.1.1", "index", CV_SNMP_INTEGER, CV_SNMP_READONLY},
        {"1.3.6.1.4.1.99.1.1.2", "name", CV_SNMP_DISPLAY_STR, CV_SNMP_READONLY},
        {"1.3.6.1.4.1.99.1.1.3", "octets", CV_SNMP_COUNTER, CV_SNMP_READONLY},
        {nullptr},
    };
    CvSNMPRequest request;
    request.device = {"127.0.0.1", 161};
    request.security.version = 1;
    request.security.readCommunity = kCommunity;
    request.timeout = 300;
    request.varList = CvSNMPVarList(columns, MVT_FMV, 1);
    g_walk = Walk{};
    g_walk.request = &request;
    const auto t0 = std::chrono::steady_clock::now();
    CvSNMPGet(request, onRow, nullptr, true);
    QEventLoop loop;
    while (!g_walk.finished)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g_walk.code != 0 || g_walk.rows != kRows) {
        std::fprintf(stderr, "the walk ended with %d after %d rows\n", g_walk.code, g_walk.rows);
        return 0;
    }
    return s;
}

// Seconds for snmpwalk of a subtree, start-up included, and the values it listed.
double snmpwalkOnce(const std::string& oid, long& values)
{
    const auto t0 = std::chrono::steady_clock::now();
    auto r = orvtest::snmpTool("snmpwalk", {"-v2c", "-c", kCommunity, "-r", "0", "-t", "3", "127.0.0.1", oid},
                               std::chrono::seconds(300));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    values = 0;
    for (char c : r.out)
        values += c == '\n';
    return r.exitCode == 0 ? s : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Everything runs in a private network namespace, made here when not already in one.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return 2;
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    orvtest::TempDir state;
    setenv("ORV_USER_DIR", state.path().c_str(), 1);
    orvtest::TempDir data;
    writeTable(data.file(std::string(kCommunity) + ".snmprec"));
    orvtest::SnmpSim agent(data.path());
    QCoreApplication app(argc, argv);
    CvSNMPInitialize("");

    double ours = 1e300, theirsLong = 1e300, theirsShort = 1e300;
    long values = 0, oneValue = 0;
    for (int r = 0; r <= repetitions; ++r) {   // the first round warms the agent's caches
        const double o = walkOnce();
        const double tl = snmpwalkOnce(kEntry, values);
        const double ts = snmpwalkOnce(std::string(kEntry) + ".1.1", oneValue);
        if (o == 0 || tl == 0 || ts == 0 || values < 3L * kRows || oneValue < 1) {
            std::fprintf(stderr, "a walk failed (snmpwalk listed %ld and %ld values)\n", values, oneValue);
            return 2;
        }
        if (r > 0) {
            ours = std::min(ours, o);
            theirsLong = std::min(theirsLong, tl);
            theirsShort = std::min(theirsShort, ts);
        }
    }
    const double oursPerRow = ours * 1e6 / kRows;
    const double theirsPerRow = (theirsLong - theirsShort) * 1e6 / kRows;
    const double ratio = oursPerRow / theirsPerRow;
    std::printf("walk of a %d-row table of 3 columns served by snmpsimd, least of %d runs\n", kRows, repetitions);
    std::printf("%-44s %12s %12s\n", "", "CvSNMPGet", "snmpwalk");
    std::printf("%-44s %12.1f %12.1f\n", "whole walk (ms)", ours * 1e3, (theirsLong - theirsShort) * 1e3);
    std::printf("%-44s %12.1f %12.1f\n", "per row (us)", oursPerRow, theirsPerRow);
    std::printf("ratio per row %.2f (goal 1.10)%s\n", ratio, ratio <= 1.1 ? "" : "  (goal not met)");
    return ratio <= 1.1 ? 0 : 3;   // 3: the goal not met
}
