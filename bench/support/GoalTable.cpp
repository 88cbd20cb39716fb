/*
 * Runs the selected Google Benchmark benchmarks and then judges the collected figures against a
 * list of goals. Collector receives the runs as they finish and stores their times, counters and
 * errors under the full run name. After the last run, RunWithGoals pools the entries whose names
 * match each goal, takes the median, judges it, prints a row and records the figure. The collector
 * must therefore be filled completely before the first goal is looked at. The verdicts add up in
 * one Outcome, which becomes the exit status.
 */
#include "GoalTable.h"

#include "CompareTable.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string_view>

#include <sys/resource.h>

namespace orvbench {

namespace {

// Google Benchmark's report of each run, without colours, on standard error.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_None)
    {
        // Both streams are redirected so that standard output is left to the goal table.
        SetOutputStream(&std::cerr);
        SetErrorStream(&std::cerr);
    }
    // The library calls this as results come in, so the maps grow over several calls. Repetitions
    // of a benchmark share a name and end up as several values under one key.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.error_occurred)
                errors[name] = run.error_message.empty() ? std::string("an error") : run.error_message;
            // Aggregate entries such as a mean or a deviation are derived from the repetitions;
            // taken in here they would count as extra samples. A run that ended with an error
            // gives no values either.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The adjusted time is per iteration and in the run's own unit. A run of 2500 us is
            // stored as 2.5.
            times[name].push_back(run.GetAdjustedRealTime() * toMs(run.time_unit));
            // The benchmark's own counter is taken as milliseconds without conversion, and it wins
            // over the library's processor time.
            const auto own = run.counters.find(kCpuCounter);
            cpu[name].push_back(own != run.counters.end() ? double(own->second.value)
                                                          : run.GetAdjustedCPUTime() * toMs(run.time_unit));
            for (const auto& [counter, value] : run.counters)
                counters[name][counter].push_back(double(value.value));
        }
    }
    std::map<std::string, std::vector<double>> times, cpu;
    std::map<std::string, std::string> errors; // the benchmarks that ended with an error, and its message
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
    // The character after the prefix must be a slash, so "BM_X/100" matches "BM_X/100/repeats:3"
    // but not "BM_X/1000".
    return run == wanted ||
           (run.size() > wanted.size() && run.compare(0, wanted.size(), wanted) == 0 && run[wanted.size()] == '/');
}

} // namespace

double processCpuMs()
{
    double ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        // Zeroed first, so a getrusage call that fails adds nothing.
        rusage u{};
        ::getrusage(who, &u);
        // Seconds are multiplied and microseconds divided by 1000: 1 s and 250000 us give 1250 ms.
        ms +=
            double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    }
    return ms;
}

int RunWithGoals(int argc, char** argv, const std::vector<Goal>& goals)
{
    // With a filter (or a listing), a goal whose benchmark it leaves out is shown "not run";
    // without one, every goal's benchmark runs, and one that did not (a misspelt name) fails.
    bool filtered = false;
    // This has to come before Initialize, which removes the options it recognises from argv.
    // Comparing only the start also finds the form "--benchmark_filter=BM_X".
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--benchmark_filter", "--benchmark_list_tests"})
            filtered = filtered || std::string_view(argv[i]).starts_with(option);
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
    Outcome outcome;
    for (const Goal& g : goals) {
        const std::string peer = g.peer.empty() ? "no peer" : g.peer;
        // A benchmark of the figure that ended with an error fails it, whether or not it has a goal:
        // the program did not do what was measured.
        std::string error;
        // If several matching benchmarks failed, the last one in name order supplies the message.
        for (const auto& [name, message] : collector.errors)
            if (matches(name, g.benchmark))
                error = name + ": " + message;
        bool ran = false;
        std::vector<double> values, cpu;
        if (g.counter.empty()) {
            // A goal naming only "BM_X" pools the runs of "BM_X/10" and "BM_X/100" into one
            // median; to judge them apart, a goal must name the argument.
            for (const auto& [name, ms] : collector.times)
                if (matches(name, g.benchmark)) {
                    ran = true;
                    values.insert(values.end(), ms.begin(), ms.end());
                    const auto& c = collector.cpu[name];
                    cpu.insert(cpu.end(), c.begin(), c.end());
                }
        } else {
            for (const auto& [name, byCounter] : collector.counters)
                if (matches(name, g.benchmark)) {
                    // Set even if the counter is absent, so the row says that the runs gave no
                    // such counter instead of claiming that the benchmark did not run. The
                    // processor list stays empty for counters and prints as a dash.
                    ran = true;
                    if (auto it = byCounter.find(g.counter); it != byCounter.end())
                        values.insert(values.end(), it->second.begin(), it->second.end());
                }
        }
        // Collected times are in milliseconds, so 0.25 becomes 250 us. Counter values are already
        // in their own unit and are left alone.
        if (g.counter.empty() && g.unit == "us") {
            for (double& v : values)
                v *= 1000.0;
            for (double& v : cpu)
                v *= 1000.0;
        }
        if (error.empty() && !ran && filtered) {
            std::printf("%-44s %-14s %14s\n", g.figure.c_str(), peer.c_str(), "not run");
            continue;
        }
        if (error.empty() && !ran)
            error = "its benchmark " + g.benchmark + " did not run";
        // An error comes first: one failed repetition fails the figure even when the others gave
        // values. medianOf is reached only with at least one value.
        const Figure figure = !error.empty()   ? Figure::failed(error)
                              : values.empty() ? Figure::failed("its runs gave no " + g.counter)
                                               : Figure::of(medianOf(values));
        Judgement j = judge(figure, g.goal);
        // judge returns NoGoal for a figure without a goal, even a failed one. Overriding that
        // here lets the error reach the exit status and the failures file.
        if (!error.empty())
            j = {Verdict::Failed, error};
        outcome.count(j);
        recordFigure(g.figure, figure, g.unit);
        if (!figure.ok()) {
            std::printf("%-44s %-14s %s %s\n", g.figure.c_str(), peer.c_str(),
                        j.verdict == Verdict::Failed ? "FAILED:" : "no figure:", figure.reason().c_str());
            if (j.verdict == Verdict::Failed)
                recordFailure(g.figure, failureText(j, figure, g.goal, g.unit));
            continue;
        }
        const double med = medianOf(values);
        const double least = *std::min_element(values.begin(), values.end());
        std::printf("%-44s %-14s %11.1f %-2s %9.1f %-2s", g.figure.c_str(), peer.c_str(), med, g.unit.c_str(), least,
                    g.unit.c_str());
        if (cpu.empty())
            std::printf(" %12s", "-");
        else
            std::printf(" %9.1f %-2s", medianOf(cpu), g.unit.c_str());
        if (!cpu.empty())
            recordFigure(g.figure + ", processor", medianOf(cpu), g.unit);
        switch (j.verdict) {
        case Verdict::NoGoal: std::printf(" %12s %7s\n", "-", "-"); break;
        case Verdict::Met:
        case Verdict::NotMet:
            // judge gives these two verdicts only after ruling out a goal at or below zero, so the
            // division never has a zero below it.
            std::printf(" %9.1f %-2s %7.2f%s\n", g.goal, g.unit.c_str(), med / g.goal,
                        j.verdict == Verdict::Met ? "" : "  (goal not met)");
            if (j.verdict == Verdict::NotMet)
                recordFailure(g.figure, failureText(j, figure, g.goal, g.unit));
            break;
        // Reached by a figure that has a value which judge rejects, such as a counter whose median
        // is 0.
        case Verdict::Failed:
            std::printf(" %9.1f %-2s FAILED: %s\n", g.goal, g.unit.c_str(), j.reason.c_str());
            recordFailure(g.figure, failureText(j, figure, g.goal, g.unit));
            break;
        }
    }
    std::fflush(stdout);
    return outcome.status();
}

} // namespace orvbench
