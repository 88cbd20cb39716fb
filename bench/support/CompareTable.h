#pragma once
// The closing table of a comparison benchmark: each case's figure beside its peer's, as the median
// of the runs with the least run beside it, the ratio judged, the least runs' ratio and the goal
// (Judging.h says how a case is judged). A case without a fair peer shows its own figure and
// "no peer".
//
//   case                       ours med  ours min  peer med  peer min    ratio   least  goal
//   walk of 1000 rows, wall (ms)  101.2      98.0     99.1      97.5    1.012   1.005  1.05 met
//   per row, wall (us)             99.0      96.1     98.0      97.2   1.010*   0.989  1.05 met
//   per row, processor (us)        -2.1     -40.3      8.0       3.2       -       -  1.20 FAILED: no measurable ...
//
// A figure whose measurement failed is shown failed with its reason, never met, and counts in
// the program's exit status (kFailed); so does a benchmark that could not measure at all (fail()).
#include "Judging.h"

#include <chrono>
#include <string>
#include <vector>

namespace orvbench {

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
std::string loadAverage();

// Prints the load when the benchmark program started, before any of its own work: other work on
// the machine moves wall times (a loopback round trip is several times slower on idle cores than
// on busy ones), so every table says what it was measured beside.
void printLoadAtStart();

// Where ORV_BENCH_FIGURES names a file, appends one line to it: this program's name, the figure,
// its value and unit, tab-separated. scripts/bench.sh builds the same code with two compilers and
// shows the figures of both side by side from these lines; every table below records its own, and
// a comparison table each case's ratio to its peer as well.
// A failed figure's line holds "failed" and its reason in place of the value and unit.
void recordFigure(const std::string& figure, double value, const std::string& unit);
void recordFigure(const std::string& figure, const Figure& value, const std::string& unit);

// Where ORV_BENCH_FAILURES names a file, appends one line to it: this program's name, what failed
// and why, tab-separated; scripts/bench.sh names them in its closing summary. Every judged figure
// that failed or missed its goal ("not met: 1.230 (goal: at most 1.1)") and every fail() records
// its own.
void recordFailure(const std::string& what, const std::string& reason);

// What the failures file says of a figure held to `goal` (0: none) that failed or missed it: why it
// failed, or "not met" and its value, then the goal, each in `unit` ("not met: 1234.5 ms (goal: at
// most 1000 ms)", "measured nothing: 0 (goal: at most 2)").
std::string failureText(const Judgement& judgement, const Figure& figure, double goal, const std::string& unit = "");

// Prints the table and records its figures; what its judged cases came to (`.status()` is the
// program's exit status).
Outcome printCompareTable(const std::string& title, const std::string& ours, const std::string& peer,
                          const std::vector<CompareRow>& rows);

// Prints one figure held to a goal outside a table ("what: 11.2 (goal: at most 12) met") and
// records it.
Outcome printFigure(const std::string& what, const Figure& figure, double goal);

// For a benchmark that could not measure (a run failed, a request timed out): prints "FAILED:" and
// the reason on standard output, where its table would have been, and records it; returns kFailed.
int fail(const std::string& reason);

// Nanoseconds per call of `fn`, over `iterations` calls.
template <typename Fn>
double nsPerCall(long iterations, Fn fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < iterations; ++i)
        fn();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / double(iterations);
}

} // namespace orvbench
