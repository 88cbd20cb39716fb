#pragma once
// The closing table of a comparison benchmark: each case's figure beside its peer's, as the median
// of the runs with the least run beside it, the ratio of the medians and the goal it is held to.
// A case without a fair peer shows its own figure and "no peer".
//
//   case                        ours med  ours min  peer med  peer min   ratio  goal
//   per row, wall (us)             101.2      98.0     99.1      97.5   1.021  1.05 met
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace orvbench {

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The load when the benchmark program started, before any of its own work: other work on the
// machine moves wall times (a loopback round trip is several times slower on idle cores than on
// busy ones), so every table says what it was measured beside.
inline const std::string kLoadAtStart = loadAverage();

inline void printLoadAtStart()
{
    std::printf("load average at the start (1, 5, 15 min): %s on %ld cores\n", kLoadAtStart.c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
}

// The figures of one side over the runs.
struct Samples {
    std::vector<double> runs;
    void add(double v) { runs.push_back(v); }
    bool empty() const { return runs.empty(); }
    double min() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    // The middle run (the mean of the two middle ones for an even count).
    double median() const
    {
        if (runs.empty())
            return 0;
        std::vector<double> s = runs;
        std::sort(s.begin(), s.end());
        const std::size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
};

struct CompareRow {
    std::string what;
    Samples ours;
    Samples peer;    // empty: the case has no fair peer
    double goal = 0; // the ratio of the medians must not exceed it; 0 for a figure shown without a goal
};

// Prints the table; returns the number of rows over their goal.
inline int printCompareTable(const std::string& title, const std::string& ours, const std::string& peer,
                             const std::vector<CompareRow>& rows)
{
    std::printf("\n%s\n", title.c_str());
    printLoadAtStart();
    std::printf("%-40s %12s %12s %12s %12s %8s %6s\n", "case", (ours + " med").c_str(), (ours + " min").c_str(),
                (peer + " med").c_str(), (peer + " min").c_str(), "ratio", "goal");
    int over = 0;
    for (const CompareRow& r : rows) {
        std::printf("%-40s %12.2f %12.2f", r.what.c_str(), r.ours.median(), r.ours.min());
        if (r.peer.empty()) {
            std::printf(" %25s %8s %6s\n", "no peer", "-", "-");
            continue;
        }
        const double ratio = r.peer.median() > 0 ? r.ours.median() / r.peer.median() : 0;
        std::printf(" %12.2f %12.2f %8.3f", r.peer.median(), r.peer.min(), ratio);
        if (r.goal <= 0) {
            std::printf(" %6s\n", "-");
            continue;
        }
        const bool met = ratio <= r.goal;
        over += met ? 0 : 1;
        std::printf(" %6.2f %s\n", r.goal, met ? "met" : "NOT MET");
    }
    std::fflush(stdout);
    return over;
}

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
