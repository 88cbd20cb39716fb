/*
 * Decides whether measured figures can be trusted as numbers and whether they meet their goals. A
 * Figure carries either a value or the reason it has none, and that reason travels through the
 * ratio functions and judge into the final Judgement instead of turning into a number. judgeRow
 * picks the ratio that suits a row and judges it; Outcome adds up the verdicts and turns them into
 * an exit status. Callers must test ok() before reading a value.
 */
#include "Judging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace orvbench {

namespace {

// Three significant digits, for messages only: 1234.5 reads "1.23e+03".
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// Infinity and NaN are refused along with zero and negatives, so a ratio is not built on them.
bool aboveZero(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

int worseStatus(int a, int b)
{
    // Statuses are ranked by meaning, not by their numeric size. One that is neither kAllMet nor
    // kNotMet ranks as a failure, and on a tie the first argument is kept.
    auto rank = [](int s) { return s == kAllMet ? 0 : s == kNotMet ? 1 : 2; };
    return rank(a) >= rank(b) ? a : b;
}

int measureEach(const std::vector<std::function<int()>>& parts)
{
    int status = kAllMet;
    // A bad status does not stop the loop: the remaining parts still run and report. An empty list
    // gives kAllMet.
    for (const std::function<int()>& part : parts)
        status = worseStatus(status, part());
    return status;
}

Figure Figure::failed(std::string reason)
{
    return Figure(0, reason.empty() ? std::string("failed") : std::move(reason));
}

double Figure::value() const
{
    // Throwing keeps the placeholder 0 of a failed figure from passing as a measurement.
    if (!ok())
        throw std::logic_error("the value of a failed figure was read: " + reason_);
    return value_;
}

double Samples::min() const
{
    // No runs give 0, which the ratio functions refuse as not above zero.
    return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

double Samples::median() const
{
    return medianOf(runs);
}

// The values are taken by copy because sorting must not disturb the caller's run order, which
// pairedRatio relies on. An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The order of the tests matters: a missing goal is settled first, so a failed figure without one
// stays NoGoal and only keeps its reason. A value equal to the goal meets it, while zero or less
// fails instead of counting as very fast.
Judgement judge(const Figure& figure, double goal)
{
    if (goal <= 0)
        return {Verdict::NoGoal, figure.ok() ? std::string() : figure.reason()};
    if (!figure.ok())
        return {Verdict::Failed, figure.reason()};
    const double v = figure.value();
    if (!std::isfinite(v))
        return {Verdict::Failed, "not a number: " + number(v)};
    if (v <= 0)
        return {Verdict::Failed, "measured nothing: " + number(v)};
    return {v <= goal ? Verdict::Met : Verdict::NotMet, {}};
}

// Runs are paired by position, so both sides need the same count. Ours 10 and 30 against 10 and 20
// gives ratios 1 and 1.5, hence 1.25; the ratio of the medians would be 1.33. A single unusable
// run on either side fails the whole ratio.
Figure pairedRatio(const Samples& ours, const Samples& peer)
{
    if (ours.empty() || ours.runs.size() != peer.runs.size())
        return Figure::failed("the sides' runs do not pair up (" + std::to_string(ours.runs.size()) + " and " +
                              std::to_string(peer.runs.size()) + ")");
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.runs.size(); ++i) {
        for (const auto& [side, v] : {std::pair{"ours", ours.runs[i]}, std::pair{"the peer's", peer.runs[i]}})
            if (!aboveZero(v))
                return Figure::failed(std::string(side) + " run " + std::to_string(i + 1) + " measured " + number(v));
        ratios.push_back(ours.runs[i] / peer.runs[i]);
    }
    return Figure::of(medianOf(ratios));
}

// Only the medians must be above zero here; single runs may be negative, and judgeRow checks those
// separately.
Figure medianRatio(const Samples& ours, const Samples& peer)
{
    if (ours.empty() || peer.empty())
        return Figure::failed("no runs");
    for (const auto& [side, s] : {std::pair{"ours", &ours}, std::pair{"the peer's", &peer}})
        if (!aboveZero(s->median()))
            return Figure::failed(std::string(side) + " median is " + number(s->median()) + ", at or below zero");
    return Figure::of(ours.median() / peer.median());
}

Figure leastRatio(const Samples& ours, const Samples& peer)
{
    if (ours.empty() || peer.empty())
        return Figure::failed("no runs");
    if (!aboveZero(ours.min()) || !aboveZero(peer.min()))
        return Figure::failed("a least run at or below zero");
    return Figure::of(ours.min() / peer.min());
}

RowJudgement judgeRow(const CompareRow& row)
{
    RowJudgement out;
    if (!row.failure.empty()) {
        out.ratio = Figure::failed(row.failure);
        out.least = Figure::failed(row.failure);
        out.judgement = {Verdict::Failed, row.failure};
        return out;
    }
    if (row.peer.empty())
        return out;
    // A difference of two runs can be zero or negative in one round, so its ratio comes from the
    // medians, while directly timed runs are compared pair by pair.
    out.ratio = row.difference ? medianRatio(row.ours, row.peer) : pairedRatio(row.ours, row.peer);
    if (row.difference && !out.ratio.ok())
        out.ratio = Figure::failed("no measurable difference: " + out.ratio.reason());
    // A difference is a figure only where every round shows it: a round whose long run took no
    // longer than its short one measured noise, and so may the median of such rounds.
    for (const auto& [side, s] : {std::pair{"ours", &row.ours}, std::pair{"the peer's", &row.peer}}) {
        // Rounds of 8, -1 and 9 have the usable median 8, but the -1 fails the figure and is named
        // as round 2. Once one side has failed the ratio, the ok() test keeps the other side from
        // replacing the reason.
        if (!row.difference || !out.ratio.ok() || aboveZero(s->min()))
            continue;
        const auto round = std::min_element(s->runs.begin(), s->runs.end()) - s->runs.begin() + 1;
        out.ratio =
            Figure::failed("no measurable difference: " + std::string(side) + " round " + std::to_string(round) +
                           " measured " + number(s->min()) + ", at or below zero (the rounds do not show the figure)");
    }
    // The least ratio is for display; the goal is applied to the main ratio alone.
    out.least = leastRatio(row.ours, row.peer);
    out.judgement = judge(out.ratio, row.goal);
    return out;
}

void Outcome::count(const Judgement& j)
{
    // Met and NoGoal change neither count.
    failed += j.verdict == Verdict::Failed ? 1 : 0;
    notMet += j.verdict == Verdict::NotMet ? 1 : 0;
}

Outcome& Outcome::operator+=(const Outcome& other)
{
    failed += other.failed;
    notMet += other.notMet;
    return *this;
}

int Outcome::status() const
{
    // One failure outweighs any number of missed goals, and an Outcome that counted neither gives
    // kAllMet.
    return failed > 0 ? kFailed : notMet > 0 ? kNotMet : kAllMet;
}

} // namespace orvbench
