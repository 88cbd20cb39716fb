#pragma once
// Runs a benchmark program's benchmarks and ends with one table of its figures against their goals:
//
//   figure                              peer        wall median   wall min   processor     goal   ratio
//   save of 10,000 new devices          no peer        312.4 ms  301.2 ms    298.0 ms  1000 ms    0.31
//
// A figure is the median time of a benchmark over its repetitions, its least beside it (or the
// median and least of one of its counters, such as a peak memory size); the ratio is median / goal,
// so under 1 meets it. A figure whose benchmark ended with an error (SkipWithError) is failed with
// that message, one whose benchmark did not run when no filter was given is failed, and one held
// to a goal that is no number above zero is failed too (Judging.h). Each figure that failed or
// missed its goal is recorded for scripts/bench.sh's summary (recordFailure), with its value and
// goal (failureText), whether or not it has a peer. A figure measured beside a peer doing the same
// work names it; one that has no fair peer says "no peer" and is held to an absolute goal. Beside
// every time stands the median processor time of the same runs, so a reader can tell the program
// from the machine's load: the counter kCpuCounter where the benchmark sets it (the processor time
// of a child process it timed, or of its whole process), else Google Benchmark's processor time of
// the benchmark's thread.
// Google Benchmark's own report of each run goes to standard error, which scripts/bench.sh keeps in
// a file of its own: standard output holds the table alone.
#include "Judging.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace orvbench {

struct Goal {
    std::string benchmark; // the benchmark's name, up to its first '/' argument or as given
    std::string figure;    // what the row shows
    double goal = 0;       // 0: shown without a goal
    std::string unit{};    // "ms" or "us" for a time, or the unit of the counter
    std::string counter{}; // empty: the time in milliseconds; else this counter's value
    std::string peer{};    // the peer the figure is measured beside; empty: it has none
};

// The counter holding a run's processor time in milliseconds (see above).
inline constexpr const char* kCpuCounter = "cpu_ms";

// Milliseconds of processor time this process (all its threads) and its waited-for children have
// used so far; the difference of two readings is what the work between them used.
double processCpuMs();

// Runs the benchmarks the command line selects and prints the table of `goals`; the program's exit
// status: kAllMet, 1 an unrecognised argument, kFailed a figure failed (its benchmark ended with an
// error, or the figure held to a goal came out no number above zero), kNotMet a goal not met.
int RunWithGoals(int argc, char** argv, const std::vector<Goal>& goals);

} // namespace orvbench
