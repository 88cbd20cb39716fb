#pragma once
// How the benchmarks judge their figures, apart from printing them, so that the rules can be
// tested alone.
//
// A figure is a value or the reason its measurement failed (`Figure`); nothing reads a failed
// figure's value, so no table can hold one against a goal and call it met. A figure held to a goal
// is failed, too, when it is no number above zero: a time, a count or a ratio of them that came
// out zero or less measured nothing (a difference of two runs in which the longer took no longer).
//
// A case measured beside a peer is judged on the median of the ratios of its paired rounds: the
// sides take turns, so a round's two runs met the same machine, and the median of their ratios
// is the side's cost against the peer's whatever the machine did between rounds. The ratio of
// the two sides' least runs stands beside it and decides nothing: the least run favours whichever
// side varies more (on the same runs the 100,000-device start came out 0.82 of g++ by the paired
// ratios and 1.15 by the least runs). A figure that is the difference of two runs (what a long
// walk takes beyond a short one) is judged on the ratio of its medians instead: a round's
// difference is small beside its noise, so one round's ratio is noise too.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvbench {

// A benchmark program's exit status.
inline constexpr int kAllMet = 0;
inline constexpr int kFailed = 2; // a measurement failed: a run failed or timed out, a figure measured nothing
inline constexpr int kNotMet = 3; // a goal not met, every figure measured

// The worse of two exit statuses: a failure before a goal not met before all met (any status
// other than these is a failure).
int worseStatus(int a, int b);

// A benchmark of several parts, each measuring and printing its own figures (a table, or why it
// could not measure them): every part runs whatever the parts before it came to, and the program's
// exit status is the worst of theirs. A failed figure fails the run; the figures after it are still
// measured and printed.
int measureEach(const std::vector<std::function<int()>>& parts);

// A measured figure: its value, or why its measurement failed.
class Figure {
public:
    static Figure of(double value) { return Figure(value, {}); }
    // `reason` says what failed ("no measurable difference: ..."); never empty.
    static Figure failed(std::string reason);
    bool ok() const { return reason_.empty(); }
    // The value; throws std::logic_error for a failed figure.
    double value() const;
    const std::string& reason() const { return reason_; }

private:
    Figure(double value, std::string reason) : value_(value), reason_(std::move(reason)) {}
    double value_ = 0;
    std::string reason_;
};

// The figures of one side over the rounds, in the order measured: the nth run of one side and the
// nth of its peer make a pair.
struct Samples {
    std::vector<double> runs;
    void add(double v) { runs.push_back(v); }
    bool empty() const { return runs.empty(); }
    double min() const;
    // The middle run (the mean of the two middle ones for an even count).
    double median() const;
};

// The median of `values` (0 for none).
double medianOf(std::vector<double> values);

enum class Verdict {
    NoGoal, // shown without a goal
    Met,
    NotMet,
    Failed, // the figure's measurement failed: never met
};

struct Judgement {
    Verdict verdict = Verdict::NoGoal;
    std::string reason; // why it failed
};

// A figure held to `goal` (at most; 0: shown without a goal).
Judgement judge(const Figure& figure, double goal);

// The median of the ratios of paired rounds, ours[i] / peer[i]; failed when the sides' runs do
// not pair up or a run measured no number above zero.
Figure pairedRatio(const Samples& ours, const Samples& peer);
// The ratio of the two sides' medians, for figures that are differences of two runs; failed when
// either median is at or below zero (no measurable difference).
Figure medianRatio(const Samples& ours, const Samples& peer);
// The ratio of the least runs; failed when either is at or below zero.
Figure leastRatio(const Samples& ours, const Samples& peer);

// A case of a comparison table.
struct CompareRow {
    std::string what;
    Samples ours;
    Samples peer;            // empty: the case has no fair peer
    double goal = 0;         // the ratio must not exceed it; 0 for a figure shown without a goal
    bool difference = false; // the figure is the difference of two runs: judged on its medians
    std::string failure{};   // why the case could not be measured: failed, with or without a goal
};

// What a comparison table makes of a case.
struct RowJudgement {
    Figure ratio = Figure::failed("no peer"); // the figure judged (see above)
    Figure least = Figure::failed("no peer"); // the least runs' ratio, shown beside it
    Judgement judgement;
};

RowJudgement judgeRow(const CompareRow& row);

// What a program's figures came to: how many held to a goal failed and how many missed it.
struct Outcome {
    int failed = 0;
    int notMet = 0;
    void count(const Judgement& j);
    Outcome& operator+=(const Outcome& other);
    // The program's exit status: kFailed, else kNotMet, else kAllMet.
    int status() const;
};

} // namespace orvbench
