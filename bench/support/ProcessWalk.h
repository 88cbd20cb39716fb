#pragma once
// For benchmarks that time work as a whole process beside a peer tool: runs a child process from
// fork to exit, with its wall time, its own processor time (user and system), the lines it printed
// and the UDP datagrams sent in this network namespace meanwhile (a request and its answer are two
// when the agent runs in the same namespace, so both sides' requests are counted the same way).
#include "CompareTable.h"

#include <string>
#include <utility>
#include <vector>

namespace orvbench {

// UDP datagrams sent in this network namespace so far (Udp OutDatagrams of /proc/net/snmp).
long udpDatagramsSent();

struct ProcessRun {
    double wall = 0; // seconds, fork to exit
    double cpu = 0;  // the child's user and system seconds
    long lines = 0;
    long datagrams = 0;
    bool ok = false;       // ended with status 0
    std::string ended;     // "exit 4", "killed by signal 9"
    std::string lastError; // the last line the child wrote to standard error
    // Why the run of `args` failed: the command, how it ended and what it said last.
    std::string failure(const std::vector<std::string>& args) const;
};

// Runs args as a child whose output goes into a pipe the benchmark reads; its standard error goes
// on to the benchmark's.
ProcessRun runProcess(const std::vector<std::string>& args);

// The system calls a process makes from start to exit as `strace -f -c` counts them (its total
// row): all of them and those that failed; `ok` false when the process or strace failed.
struct SystemCalls {
    long calls = 0;
    long failed = 0;
    long lines = 0;
    bool ok = false;
};

SystemCalls countSystemCalls(const std::vector<std::string>& args);

// Makes `pairs` veth pairs in this network namespace, so that an agent's ifTable has a row for
// each of their 2 * `pairs` interfaces besides loopback.
bool makeInterfaces(int pairs);

// The running program's own file, to run it again as the walking side ("" when unknown).
std::string selfExe();

// One side of a walk comparison: a long walk and a short one (whose time is the side's start-up).
// Per round, the long walk's cost per row beyond the short walk of the same round, by wall and by
// processor time, as measured: a round whose short walk took as long as its long one or longer
// (the start-up's noise outweighed the rows) keeps its difference at or below zero, and is counted
// in `noisyRounds`; a figure whose median is such a difference fails (Judging.h).
struct WalkSide {
    WalkSide(std::vector<std::string> longArgs, std::vector<std::string> shortArgs)
        : longWalk(std::move(longArgs)), shortWalk(std::move(shortArgs))
    {}
    std::vector<std::string> longWalk, shortWalk;
    long longRows = 0, shortRows = 0;
    long longRequests = 0, shortRequests = 0;                     // datagrams / 2 of the last round
    Samples longWall, shortWall, shortCpu, wallPerRow, cpuPerRow; // seconds; microseconds per row
    int noisyRounds = 0;
};

// Times every side's walks `repetitions` times after a first round that warms the agent; the sides
// take turns, so drift hits both. `linesPerRow`: the lines a walk prints per row. False when a walk
// failed, which it reports with its reason (fail(): the caller returns kFailed).
bool timeWalks(std::vector<WalkSide>& sides, int repetitions, int linesPerRow = 1);

// The rows every walk comparison shows: start-up (the short walk, by wall and processor time, shown
// apart from the rows), whole walk, per row by wall and processor time,
// requests per side. The goals hold the wall time and the processor time per row (0: no goal).
// `extra`: further rows after them (the system calls per row, say).
Outcome printWalkTable(const std::string& title, const std::string& ours, const std::string& peer, const WalkSide& o,
                       const WalkSide& t, const std::string& row, double goal, double cpuGoal = 0,
                       const std::vector<CompareRow>& extra = {});

} // namespace orvbench
