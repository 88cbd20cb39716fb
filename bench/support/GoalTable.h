#pragma once
// Runs a benchmark program's benchmarks and ends with one table of its figures against their goals:
//
//   figure                                      measured        goal   ratio
//   save of 10,000 new devices                    312.4 ms    1000 ms    0.31
//
// A figure is the least time of a benchmark over its repetitions (or the largest value of one of
// its counters, such as a peak memory size); the ratio is measured / goal, so under 1 meets it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace orvbench {

struct Goal {
    std::string benchmark;   // the benchmark's name, up to its first '/' argument or as given
    std::string figure;      // what the row shows
    double goal = 0;         // 0: shown without a goal
    std::string unit;        // "ms", or the unit of the counter
    std::string counter;     // empty: the time in milliseconds; else this counter's largest value
};

namespace detail {

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            const double ms = run.GetAdjustedRealTime() * toMs(run.time_unit);
            auto [it, fresh] = times.try_emplace(name, ms);
            if (!fresh)
                it->second = std::min(it->second, ms);
            for (const auto& [counter, value] : run.counters) {
                auto [c, first] = counters[name].try_emplace(counter, value.value);
                if (!first)
                    c->second = std::max(c->second, double(value.value));
            }
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, std::map<std::string, double>> counters;

private:
    static double toMs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1.0;
        case benchmark::kSecond: return 1e3;
        }
        return 1.0;
    }
};

// The benchmark's base name: "BM_X/100000/iterations:1/repeats:3" -> "BM_X/100000" when the goal
// names an argument, else "BM_X".
inline bool matches(const std::string& run, const std::string& wanted)
{
    return run == wanted || (run.size() > wanted.size() && run.compare(0, wanted.size(), wanted) == 0 &&
                             run[wanted.size()] == '/');
}

} // namespace detail

inline int RunWithGoals(int argc, char** argv, const std::vector<Goal>& goals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    detail::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n%-48s %14s %12s %7s\n", "figure", "measured", "goal", "ratio");
    bool allMet = true;
    for (const Goal& g : goals) {
        double value = std::numeric_limits<double>::quiet_NaN();
        if (g.counter.empty()) {
            for (const auto& [name, ms] : collector.times)
                if (detail::matches(name, g.benchmark))
                    value = std::isnan(value) ? ms : std::min(value, ms);
        } else {
            for (const auto& [name, values] : collector.counters)
                if (detail::matches(name, g.benchmark))
                    if (auto it = values.find(g.counter); it != values.end())
                        value = std::isnan(value) ? it->second : std::max(value, it->second);
        }
        if (std::isnan(value)) {
            std::printf("%-48s %14s\n", g.figure.c_str(), "not run");
            continue;
        }
        if (g.goal > 0) {
            const double ratio = value / g.goal;
            allMet = allMet && ratio <= 1.0;
            std::printf("%-48s %11.1f %-2s %9.0f %-2s %7.2f%s\n", g.figure.c_str(), value, g.unit.c_str(), g.goal,
                        g.unit.c_str(), ratio, ratio <= 1.0 ? "" : "  (goal not met)");
        } else {
            std::printf("%-48s %11.1f %-2s %12s %7s\n", g.figure.c_str(), value, g.unit.c_str(), "-", "-");
        }
    }
    std::fflush(stdout);
    return allMet ? 0 : 3;
}

} // namespace orvbench
