#include "GoalTable.h"

#include "CompareTable.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

#include <sys/resource.h>

namespace orvbench {

namespace {

// Google Benchmark's report of each run, without colours, on standard error.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_None)
    {
        SetOutputStream(&std::cerr);
        SetErrorStream(&std::cerr);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            times[name].push_back(run.GetAdjustedRealTime() * toMs(run.time_unit));
            const auto own = run.counters.find(kCpuCounter);
            cpu[name].push_back(own != run.counters.end() ? double(own->second.value)
                                                          : run.GetAdjustedCPUTime() * toMs(run.time_unit));
            for (const auto& [counter, value] : run.counters)
                counters[name][counter].push_back(double(value.value));
        }
    }
    std::map<std::string, std::vector<double>> times, cpu;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters;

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
bool matches(const std::string& run, const std::string& wanted)
{
    return run == wanted ||
           (run.size() > wanted.size() && run.compare(0, wanted.size(), wanted) == 0 && run[wanted.size()] == '/');
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

double processCpuMs()
{
    double ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        ::getrusage(who, &u);
        ms +=
            double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    }
    return ms;
}

int RunWithGoals(int argc, char** argv, const std::vector<Goal>& goals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n");
    printLoadAtStart();
    std::printf("%-44s %-14s %14s %12s %12s %12s %7s\n", "figure", "peer", "wall median", "wall min", "processor",
                "goal", "ratio");
    bool allMet = true;
    for (const Goal& g : goals) {
        std::vector<double> values, cpu;
        if (g.counter.empty()) {
            for (const auto& [name, ms] : collector.times)
                if (matches(name, g.benchmark)) {
                    values.insert(values.end(), ms.begin(), ms.end());
                    const auto& c = collector.cpu[name];
                    cpu.insert(cpu.end(), c.begin(), c.end());
                }
        } else {
            for (const auto& [name, byCounter] : collector.counters)
                if (matches(name, g.benchmark))
                    if (auto it = byCounter.find(g.counter); it != byCounter.end())
                        values.insert(values.end(), it->second.begin(), it->second.end());
        }
        const std::string peer = g.peer.empty() ? "no peer" : g.peer;
        if (values.empty()) {
            std::printf("%-44s %-14s %14s\n", g.figure.c_str(), peer.c_str(), "not run");
            continue;
        }
        if (g.counter.empty() && g.unit == "us") {
            for (double& v : values)
                v *= 1000.0;
            for (double& v : cpu)
                v *= 1000.0;
        }
        const double med = median(values);
        const double least = *std::min_element(values.begin(), values.end());
        std::printf("%-44s %-14s %11.1f %-2s %9.1f %-2s", g.figure.c_str(), peer.c_str(), med, g.unit.c_str(), least,
                    g.unit.c_str());
        if (cpu.empty())
            std::printf(" %12s", "-");
        else
            std::printf(" %9.1f %-2s", median(cpu), g.unit.c_str());
        recordFigure(g.figure, med, g.unit);
        if (!cpu.empty())
            recordFigure(g.figure + ", processor", median(cpu), g.unit);
        if (g.goal > 0) {
            const double ratio = med / g.goal;
            allMet = allMet && ratio <= 1.0;
            std::printf(" %9.1f %-2s %7.2f%s\n", g.goal, g.unit.c_str(), ratio, ratio <= 1.0 ? "" : "  (goal not met)");
        } else {
            std::printf(" %12s %7s\n", "-", "-");
        }
    }
    std::fflush(stdout);
    return allMet ? 0 : 3;
}

} // namespace orvbench
