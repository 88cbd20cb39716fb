// The closing table of a comparison benchmark: each case's figure beside its peer's, with the
// ratio and the goal it is held to.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace devlibbench {

struct Row {
    std::string what;
    double ours;
    double peer;
    double goal;   // the ratio ours / peer must not exceed; 0 for a figure shown without a goal
};

// Prints the table; returns the number of rows over their goal.
inline int printTable(const char* title, const char* unit, const char* peerName, const std::vector<Row>& rows)
{
    std::printf("\n%s\n", title);
    std::printf("%-34s %14s %14s %8s %6s %s\n", "case", ("devlib " + std::string(unit)).c_str(),
                (std::string(peerName) + " " + unit).c_str(), "ratio", "goal", "");
    int over = 0;
    for (const Row& r : rows) {
        const double ratio = r.peer > 0 ? r.ours / r.peer : 0;
        if (r.goal <= 0) {
            std::printf("%-34s %14.1f %14.1f %8.3f %6s\n", r.what.c_str(), r.ours, r.peer, ratio, "-");
            continue;
        }
        const bool met = ratio <= r.goal;
        over += met ? 0 : 1;
        std::printf("%-34s %14.1f %14.1f %8.3f %6.2f %s\n", r.what.c_str(), r.ours, r.peer, ratio, r.goal,
                    met ? "met" : "NOT MET");
    }
    std::fflush(stdout);
    return over;
}

// The least of `repetitions` runs of `once`, each returning its own figure.
template <typename Fn>
double minOf(int repetitions, Fn once)
{
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i)
        best = std::min(best, once());
    return best;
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

} // namespace devlibbench
