#pragma once
// The closing table of a comparison benchmark: each case's figure beside its peer's, as the median
// of the runs with the least run beside it, the ratio of the least runs and the goal it is held to.
// A case without a fair peer shows its own figure and "no peer".
//
//   case                        ours med  ours min  peer med  peer min    ratio  goal
//   walk of 1000 rows, wall (ms)   101.2      98.0     99.1      97.5    1.005  1.05 met
//   per row, wall (us)              99.0      96.1     98.0      97.2   1.010*  1.05 met
//
// Why the least: the sides take turns, and other work on the machine only ever adds to a run (on
// a shared virtual machine the same work's processor time drifts by a quarter within minutes, the
// machine otherwise idle), so the least run of each side is the nearest to what that side itself
// costs, and a burst that lands on one side's run decides nothing. The medians stand beside it.
// A figure that is the difference of two runs (what a long walk takes beyond a short one) is held
// by its medians instead, marked *: a burst in the short run makes such a difference small, so its
// least is as much noise as the largest.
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
void recordFigure(const std::string& figure, double value, const std::string& unit);

// The figures of one side over the runs.
struct Samples {
    std::vector<double> runs;
    void add(double v) { runs.push_back(v); }
    bool empty() const { return runs.empty(); }
    double min() const;
    // The middle run (the mean of the two middle ones for an even count).
    double median() const;
};

struct CompareRow {
    std::string what;
    Samples ours;
    Samples peer;            // empty: the case has no fair peer
    double goal = 0;         // the ratio (see above) must not exceed it; 0 for a figure shown without a goal
    bool difference = false; // the figure is the difference of two runs: held by its medians
};

// Prints the table; returns the number of rows over their goal.
int printCompareTable(const std::string& title, const std::string& ours, const std::string& peer,
                      const std::vector<CompareRow>& rows);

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
