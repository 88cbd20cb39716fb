// How the benchmarks judge their figures: a failed or empty measurement is never met, and a case
// against a peer is judged on the median of its paired rounds' ratios.
#include <bench/support/GoalTable.h>
#include <bench/support/ProcessWalk.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

using namespace orvbench;

namespace {

Samples samples(std::vector<double> runs)
{
    return Samples{std::move(runs)};
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points ORV_BENCH_FAILURES and ORV_BENCH_FIGURES at files of a folder of its own while it lives.
struct RecordedLines {
    orvtest::TempDir dir;
    RecordedLines()
    {
        ::setenv("ORV_BENCH_FAILURES", dir.file("failures").c_str(), 1);
        ::setenv("ORV_BENCH_FIGURES", dir.file("figures").c_str(), 1);
    }
    ~RecordedLines()
    {
        ::unsetenv("ORV_BENCH_FAILURES");
        ::unsetenv("ORV_BENCH_FIGURES");
    }
    std::string failures() { return readAll(dir.file("failures")); }
    std::string figures() { return readAll(dir.file("figures")); }
};

} // namespace

TEST(BenchJudging, AFigureHeldToAGoalIsMetOnlyWhenMeasured)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Figure figure;
        double goal;
        Verdict verdict;
        std::string reason; // part of it
    } cases[] = {
        {Figure::of(0.9), 1.0, Verdict::Met, ""},
        {Figure::of(1.0), 1.0, Verdict::Met, ""},
        {Figure::of(1.01), 1.0, Verdict::NotMet, ""},
        {Figure::of(0), 1.1, Verdict::Failed, "measured nothing"},
        {Figure::of(-0.4), 1.1, Verdict::Failed, "measured nothing"},
        {Figure::of(nan), 1.1, Verdict::Failed, "not a number"},
        {Figure::of(inf), 1.1, Verdict::Failed, "not a number"},
        {Figure::failed("the first request timed out"), 1.1, Verdict::Failed, "the first request timed out"},
        // Without a goal a figure decides nothing; a failed one still says why.
        {Figure::of(0), 0, Verdict::NoGoal, ""},
        {Figure::failed("a walk failed"), 0, Verdict::NoGoal, "a walk failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure.ok() ? std::to_string(c.figure.value()) : c.figure.reason());
        const Judgement j = judge(c.figure, c.goal);
        EXPECT_EQ(j.verdict, c.verdict);
        EXPECT_NE(j.reason.find(c.reason), std::string::npos) << j.reason;
    }
    EXPECT_THROW((void)Figure::failed("a walk failed").value(), std::logic_error);
    EXPECT_FALSE(Figure::failed("").ok());
}

TEST(BenchJudging, ARowIsJudgedOnItsPairedRoundsOrItsMedians)
{
    struct Case {
        const char* what;
        CompareRow row;
        Verdict verdict;
        double ratio; // the figure judged (NaN: failed)
        double least; // the least runs' ratio shown beside it (NaN: none)
        std::string reason;
    } cases[] = {
        // Ours steady, the peer's runs wider: one fast peer run decides the least runs' ratio
        // (99 / 86 = 1.15, not met), while four rounds of five found ours at 0.82 of the peer.
        {"paired rounds against a peer that varies more",
         {"start", samples({100, 101, 99, 102, 100}), samples({122, 125, 120, 86, 123}), 1.0},
         Verdict::Met,
         100.0 / 122,
         99.0 / 86,
         ""},
        {"paired rounds over the goal",
         {"walk", samples({110, 120, 115}), samples({100, 100, 100}), 1.1},
         Verdict::NotMet,
         1.15,
         1.1,
         ""},
        // The Table View's per-row wall time of a 1,001-row walk, the rounds' differences as the
        // old clamp made them: once "0.000 met".
        {"a difference whose rounds showed none (clamped)",
         {"per row, wall (us)", samples({0, 0, 0, 0, 0, 3.1, 0}), samples({40, 38, 41, 39, 42, 40, 37}), 1.1, true},
         Verdict::Failed,
         NAN,
         NAN,
         "no measurable difference"},
        {"a difference below zero",
         {"per row, wall (us)", samples({-2.5, -0.3, 1.0}), samples({40, 38, 41}), 1.1, true},
         Verdict::Failed,
         NAN,
         NAN,
         "no measurable difference"},
        {"a peer difference at zero",
         {"per row, processor (us)", samples({20, 21, 19}), samples({0, -1, 4}), 1.2, true},
         Verdict::Failed,
         NAN,
         NAN,
         "the peer's median"},
        {"a difference judged on its medians",
         {"per row, wall (us)", samples({30, 5, 20, 25, 28}), samples({20, 30, 24, 26, 10}), 1.1, true},
         Verdict::Met,
         25.0 / 24,
         5.0 / 10,
         ""},
        // The Table View's per-row wall time once called "1.071* met": medians above zero, but
        // rounds of both sides whose long walks took no longer than the short ones.
        {"a difference some rounds do not show",
         {"per row, wall (us)", samples({30, -5, 20, 25, 28}), samples({20, 30, -2, 26, 10}), 1.1, true},
         Verdict::Failed,
         NAN,
         NAN,
         "ours round 2 measured -5"},
        {"a difference the peer's rounds do not show",
         {"per row, wall (us)", samples({30, 5, 20, 25, 28}), samples({20, 30, 0, 26, 10}), 1.1, true},
         Verdict::Failed,
         NAN,
         NAN,
         "the peer's round 3 measured 0"},
        {"runs that do not pair up",
         {"walk", samples({1, 2, 3}), samples({1, 2}), 1.1},
         Verdict::Failed,
         NAN,
         1.0,
         "do not pair up"},
        {"a run measured as nothing",
         {"walk", samples({1, 0, 3}), samples({1, 2, 2}), 1.1},
         Verdict::Failed,
         NAN,
         NAN,
         "ours run 2 measured 0"},
        {"no peer", {"store to tree", samples({5, 6}), {}, 1.1}, Verdict::NoGoal, NAN, NAN, ""},
        {"no goal", {"requests", samples({3}), samples({3}), 0}, Verdict::NoGoal, 1.0, 1.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RowJudgement j = judgeRow(c.row);
        EXPECT_EQ(j.judgement.verdict, c.verdict) << j.judgement.reason;
        EXPECT_NE(j.judgement.reason.find(c.reason), std::string::npos) << j.judgement.reason;
        EXPECT_EQ(j.ratio.ok(), !std::isnan(c.ratio)) << j.ratio.reason();
        if (j.ratio.ok() && !std::isnan(c.ratio))
            EXPECT_NEAR(j.ratio.value(), c.ratio, 1e-9);
        EXPECT_EQ(j.least.ok(), !std::isnan(c.least)) << j.least.reason();
        if (j.least.ok() && !std::isnan(c.least))
            EXPECT_NEAR(j.least.value(), c.least, 1e-9);
    }
}

TEST(BenchJudging, TheWorstOutcomeDecidesTheExitStatus)
{
    Outcome outcome;
    EXPECT_EQ(outcome.status(), kAllMet);
    outcome.count({Verdict::NotMet, {}});
    EXPECT_EQ(outcome.status(), kNotMet);
    outcome.count({Verdict::Failed, "a walk failed"});
    EXPECT_EQ(outcome.status(), kFailed);
    Outcome other;
    other.count({Verdict::Met, {}});
    other += outcome;
    EXPECT_EQ(other.status(), kFailed);
    struct {
        int a, b, worse;
    } statuses[] = {{kAllMet, kAllMet, kAllMet}, {kAllMet, kNotMet, kNotMet}, {kNotMet, kFailed, kFailed},
                    {kFailed, kNotMet, kFailed}, {kNotMet, 139, 139},         {1, kAllMet, 1}};
    for (const auto& s : statuses)
        EXPECT_EQ(worseStatus(s.a, s.b), s.worse) << s.a << " " << s.b;
}

// A table never calls a failed figure met: the row shows the reason, the figures file holds
// "failed", the failures file names it, and the table's status is kFailed.
TEST(BenchJudging, ATableShowsAFailedFigureWithItsReason)
{
    RecordedLines lines;
    testing::internal::CaptureStdout();
    const Outcome outcome =
        printCompareTable("a walk", "ours", "peer",
                          {{"walk, wall (ms)", samples({10, 11, 12}), samples({10, 10, 10}), 1.2},
                           {"per row, wall (us)", samples({0, 0, 0.5}), samples({40, 38, 41}), 1.1, true}});
    const std::string table = testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.notMet, 0);
    EXPECT_EQ(outcome.status(), kFailed);
    EXPECT_NE(table.find("FAILED: no measurable difference"), std::string::npos) << table;
    EXPECT_EQ(table.find("0.000"), std::string::npos) << table;
    EXPECT_NE(lines.figures().find("per row, wall (us), against peer\tfailed\tno measurable difference"),
              std::string::npos)
        << lines.figures();
    // The figure as the table names it: after the table's number when the program printed tables
    // before it (a repeated run of these tests).
    EXPECT_NE(lines.failures().find("per row, wall (us)\tno measurable difference"), std::string::npos)
        << lines.failures();
}

// A case that could not be measured (strace could not count a walk's system calls) is failed with
// its reason, with a goal or without one, and shows no number; the rows after it are judged.
TEST(BenchJudging, ACaseThatCouldNotBeMeasuredFailsAndTheRowsAfterItAreJudged)
{
    RecordedLines lines;
    testing::internal::CaptureStdout();
    const Outcome outcome = printCompareTable(
        "a walk", "ours", "peer",
        {{"system calls per row", {}, {}, 1.0, false, "strace could not count the system calls of ours"},
         {"failed system calls per row", {}, {}, 0, false, "strace could not count the system calls of ours"},
         {"walk, wall (ms)", samples({12, 13, 12}), samples({10, 10, 10}), 1.1}});
    const std::string table = testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_EQ(outcome.notMet, 1);
    EXPECT_EQ(outcome.status(), kFailed);
    const std::size_t row = table.find("system calls per row");
    ASSERT_NE(row, std::string::npos) << table;
    const std::string line = table.substr(row, table.find('\n', row) - row);
    EXPECT_EQ(line.find_first_of("0123456789"), line.find("1.00 FAILED: strace could not count")) << line;
    const std::string failures = lines.failures();
    EXPECT_NE(failures.find("system calls per row\tstrace could not count the system calls of ours (goal: at most 1)"),
              std::string::npos)
        << failures;
    EXPECT_NE(failures.find("failed system calls per row\tstrace could not count"), std::string::npos) << failures;
    EXPECT_NE(failures.find("walk, wall (ms)\tnot met: 1.200 (goal: at most 1.1)"), std::string::npos) << failures;
    EXPECT_NE(lines.figures().find("system calls per row\tfailed\tstrace could not count"), std::string::npos)
        << lines.figures();
}

// A benchmark of several tables measures and prints every table after one whose figure failed: the
// Table View's 1,001-row walk with a round whose long walk took no longer than its short one, then
// its 10,000-row walk, whose processor time per row is still measured, printed and judged; then a
// part that could not measure, and one more table after it. The run fails, and the failures file
// names each failed figure.
TEST(BenchJudging, AFigureAfterAFailedOneIsStillMeasuredAndPrinted)
{
    RecordedLines lines;
    auto side = [](std::vector<double> wallPerRow, std::vector<double> cpuPerRow, long rows) {
        WalkSide s({"ours"}, {"ours short"});
        s.longRows = rows;
        s.shortRows = 1;
        s.longWall = s.shortWall = s.shortCpu = samples({0.5, 0.5, 0.5});
        s.wallPerRow = samples(std::move(wallPerRow));
        s.cpuPerRow = samples(std::move(cpuPerRow));
        return s;
    };
    std::vector<std::string> measured;
    testing::internal::CaptureStdout();
    const int status = measureEach({
        [&] {
            measured.push_back("1,001 rows");
            return printWalkTable("Table View walk of a 1001-row table", "Table View", "snmptable",
                                  side({30, -0.4, 28}, {20, 21, 19}, 1001), side({25, 26, 24}, {19, 20, 20}, 1001),
                                  "row", 1.1)
                .status();
        },
        [&] {
            measured.push_back("10,000 rows");
            return printWalkTable("Table View walk of a 10000-row table", "Table View", "snmptable",
                                  side({30, 31, 29}, {20, 21, 19}, 10000), side({29, 30, 30}, {19, 20, 20}, 10000),
                                  "row", 1.1, 1.2)
                .status();
        },
        [&] {
            measured.push_back("no agent");
            return fail("could not make the interfaces of the table");
        },
        [&] {
            measured.push_back("after it");
            return printFigure("one more figure", Figure::of(3), 4).status();
        },
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kFailed);
    EXPECT_EQ(measured, (std::vector<std::string>{"1,001 rows", "10,000 rows", "no agent", "after it"}));
    EXPECT_NE(out.find("10000-row table"), std::string::npos) << out;
    EXPECT_NE(out.find("one more figure: 3.00 (goal: at most 4) met"), std::string::npos) << out;
    // The 10,000-row table's processor time per row: a ratio, met.
    const std::string figures = lines.figures();
    const std::size_t cpu = figures.rfind("per row, processor (us), against snmptable\t");
    ASSERT_NE(cpu, std::string::npos) << figures;
    EXPECT_NE(figures.compare(figures.find('\t', cpu) + 1, 6, "failed"), 0) << figures;
    const std::string failures = lines.failures();
    EXPECT_NE(failures.find("per row, wall (us)\tno measurable difference: ours round 2 measured -0.4"),
              std::string::npos)
        << failures;
    EXPECT_NE(failures.find("\tthe measurement\tcould not make the interfaces of the table"), std::string::npos)
        << failures;
    EXPECT_EQ(failures.find("processor"), std::string::npos) << failures;
}

// A goal not met is named with its figure in the failures file, which scripts/bench.sh's summary
// lists, beside the figures that failed.
TEST(BenchJudging, AGoalNotMetIsNamedByItsFigure)
{
    RecordedLines lines;
    testing::internal::CaptureStdout();
    const Outcome outcome =
        printCompareTable("a walk", "ours", "peer",
                          {{"walk, wall (ms)", samples({10, 10, 10}), samples({10, 10, 10}), 1.2},
                           {"per row, wall (us)", samples({50, 52, 49}), samples({40, 40, 40}), 1.1, true}});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.status(), kNotMet);
    EXPECT_NE(lines.failures().find("per row, wall (us)\tnot met: 1.250 (goal: at most 1.1)"), std::string::npos)
        << lines.failures();
    EXPECT_EQ(lines.failures().find("walk, wall (ms)"), std::string::npos) << lines.failures();
}

// A walk that fails (here: its first request timed out) ends the timing with its reason, which
// names the command, how it ended and what it said last.
TEST(BenchJudging, AFailedWalkIsReportedWithItsReason)
{
    RecordedLines lines;
    std::vector<WalkSide> sides = {
        {{"sh", "-c", "echo 1; echo the first request timed out >&2; exit 4"}, {"sh", "-c", "echo 1"}}};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(timeWalks(sides, 3));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("FAILED: a walk failed"), std::string::npos) << said;
    const std::string failures = lines.failures();
    EXPECT_NE(failures.find("(exit 4): the first request timed out"), std::string::npos) << failures;
}

namespace {

void BM_JudgingTimesOut(benchmark::State& state)
{
    for (auto _ : state) {
        state.SkipWithError("the first request timed out");
        break;
    }
}
BENCHMARK(BM_JudgingTimesOut)->Iterations(1);

void BM_JudgingCountsNothing(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.counters["rate"] = 0;
}
BENCHMARK(BM_JudgingCountsNothing)->Iterations(1);

void BM_JudgingMissesItsGoal(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.counters["faults"] = 38600;
    state.counters["peak_MB"] = 180;
}
BENCHMARK(BM_JudgingMissesItsGoal)->Iterations(1);

} // namespace

// The goal table: a benchmark that ended with an error, and a counter held to a goal that came out
// zero, are failed with their reasons, whether or not the row has a goal.
TEST(BenchJudging, AGoalTableFailsABenchmarkThatEndedWithAnError)
{
    RecordedLines lines;
    char name[] = "bench_judging_test", filter[] = "--benchmark_filter=BM_Judging";
    char* argv[] = {name, filter, nullptr};
    testing::internal::CaptureStdout();
    const int status = RunWithGoals(2, argv,
                                    {{"BM_JudgingTimesOut", "walk", 0, "ms"},
                                     {"BM_JudgingCountsNothing", "rate", 2.0, "", "rate"},
                                     {"BM_NotSelected", "left out", 1.0, "ms"}});
    const std::string table = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kFailed) << table;
    EXPECT_NE(table.find("FAILED: BM_JudgingTimesOut"), std::string::npos) << table;
    EXPECT_NE(table.find("not run"), std::string::npos) << table;
    const std::string failures = lines.failures();
    EXPECT_NE(failures.find("\twalk\tBM_JudgingTimesOut"), std::string::npos) << failures;
    EXPECT_NE(failures.find("the first request timed out"), std::string::npos) << failures;
    EXPECT_NE(failures.find("\trate\tmeasured nothing"), std::string::npos) << failures;
}

// A table without a peer names each figure that failed or missed its goal in the failures file, which
// scripts/bench.sh's summary lists: its value and its goal, and the figures after it still stand.
TEST(BenchJudging, AGoalTableNamesEachFigureNotMetWithItsValueAndGoal)
{
    RecordedLines lines;
    char name[] = "bench_judging_test", filter[] = "--benchmark_filter=BM_Judging(CountsNothing|MissesItsGoal)";
    char* argv[] = {name, filter, nullptr};
    testing::internal::CaptureStdout();
    const int status =
        RunWithGoals(2, argv,
                     {{"BM_JudgingCountsNothing", "rate", 2.0, "/s", "rate"},
                      {"BM_JudgingMissesItsGoal", "page faults, 100,000 devices", 15000, "", "faults"},
                      {"BM_JudgingMissesItsGoal", "peak memory, 100,000 devices", 400, "MB", "peak_MB"}});
    const std::string table = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kFailed) << table;
    const std::string failures = lines.failures();
    EXPECT_NE(failures.find("\trate\tmeasured nothing: 0 (goal: at most 2 /s)"), std::string::npos) << failures;
    EXPECT_NE(failures.find("\tpage faults, 100,000 devices\tnot met: 38600.0 (goal: at most 15000)"),
              std::string::npos)
        << failures;
    EXPECT_EQ(failures.find("peak memory"), std::string::npos) << failures;
    EXPECT_NE(lines.figures().find("\tpeak memory, 100,000 devices\t180\tMB"), std::string::npos) << lines.figures();
}

// Without a filter every goal's benchmark runs: a goal naming one that does not exist fails.
TEST(BenchJudging, AGoalWhoseBenchmarkNeverRanFails)
{
    RecordedLines lines;
    char name[] = "bench_judging_test";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStdout();
    const int status = RunWithGoals(1, argv, {{"BM_JudgingMisspelt", "walk", 0, "ms"}});
    const std::string table = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kFailed) << table;
    EXPECT_NE(lines.failures().find("\twalk\tits benchmark BM_JudgingMisspelt did not run"), std::string::npos)
        << lines.failures();
}
