// A GetNext walk of one table column by the device library's session and transport, beside
// `snmpwalk -v1` of the same column, against Net-SNMP's snmpd in a private network namespace.
// The table is ifTable with 1,001 rows (loopback and 500 veth pairs made in the namespace); the
// column is ifDescr. Both sides are timed the same way, as whole processes from fork to exit,
// each printing one line per row into a pipe the benchmark reads, taking the least of several
// runs. The cost per row is what the long walk takes beyond a walk of a one-row subtree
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

#include "BenchTable.h"
#include "CvSnmpControl.h"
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

// Runs argv as a child whose output goes into a pipe; the wall time in seconds and the lines it
// printed.
bool timeProcess(const std::vector<std::string>& args, double& seconds, long& lines)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    lines = 0;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            lines += buf[i] == '\n';
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

    // Everything runs in a private network namespace, made here when not already in one.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return 2;
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
    if (!makeInterfaces()) {
        std::fprintf(stderr, "could not make the interfaces of the table\n");
        return 2;
    }
    orvtest::Snmpd agent;
    const std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t len = ::readlink(self.c_str(), exe, sizeof exe - 1);
    if (len <= 0)
        return 2;
    exe[len] = 0;
    auto oursOf = [&](const char* oid) { return std::vector<std::string>{exe, "--walk", "127.0.0.1", "public", oid}; };
    auto theirsOf = [](const char* oid) {
        return std::vector<std::string>{"snmpwalk", "-M", "/dev/null", "-m", "", "-On", "-v1", "-c", "public",
                                        "127.0.0.1", oid};
    };
    struct Side {
        std::vector<std::string> longWalk, shortWalk;
        double longBest = 1e300, shortBest = 1e300;
        long longRows = 0, shortRows = 0;
    } sides[2] = {{oursOf(kColumn), oursOf(kOneRow)}, {theirsOf(kColumn), theirsOf(kOneRow)}};
    for (int r = 0; r <= repetitions; ++r) {   // the first round warms the agent's caches
        for (Side& side : sides) {   // the sides take turns, so drift hits both
            double longTime = 0, shortTime = 0;
            if (!timeProcess(side.longWalk, longTime, side.longRows)
                || !timeProcess(side.shortWalk, shortTime, side.shortRows)) {
                std::fprintf(stderr, "a walk failed: %s\n", side.longWalk[0].c_str());
                return 2;
            }
            if (r > 0) {
                side.longBest = std::min(side.longBest, longTime);
                side.shortBest = std::min(side.shortBest, shortTime);
            }
        }
    }
    const Side& o = sides[0];
    const Side& t = sides[1];
    if (o.longRows != t.longRows || o.longRows < 1000 || o.shortRows != 1 || t.shortRows != 1) {
        std::fprintf(stderr, "the walks saw %ld / %ld and %ld / %ld rows\n", o.longRows, o.shortRows, t.longRows,
                     t.shortRows);
        return 2;
    }
    auto perRow = [](const Side& s) { return (s.longBest - s.shortBest) * 1e6 / double(s.longRows - s.shortRows); };
    std::printf("rows walked: %ld (ifDescr); whole processes, least of %d runs\n", o.longRows, repetitions);
    devlibbench::printTable(
        "GetNext walk of one column against snmpd", "", "snmpwalk",
        {{"one-row walk with start-up (ms)", o.shortBest * 1e3, t.shortBest * 1e3, 0},
         {"walk of " + std::to_string(o.longRows) + " rows (ms)", o.longBest * 1e3, t.longBest * 1e3, 0},
         {"per row beyond the first (us)", perRow(o), perRow(t), 1.05}});
    return 0;   // a missed goal is shown in the table
}
