/*
 * Prints benchmark results to standard output and appends the same results as tab-separated lines
 * to files named by environment variables. A row or figure is first judged by judgeRow or judge;
 * its verdict then picks the printed text, is counted in the returned Outcome and decides whether
 * failureText makes a line for the failures file. Shared state is small: the load text read during
 * static initialisation and a running table number. Neither that number nor the files are locked,
 * so tables belong on one thread.
 */
#include "CompareTable.h"

#include <plat/Text.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace orvbench {

// A read that fails leaves the strings empty, so the result is then just the two separating
// spaces, with no error raised.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

namespace {

// Read when the program starts.
const std::string kLoadAtStart = loadAverage();

} // namespace

void printLoadAtStart()
{
    // The load is the text kept from the start, while the core count is asked for at the moment of
    // printing.
    std::printf("load average at the start (1, 5, 15 min): %s on %ld cores\n", kLoadAtStart.c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
}

namespace {

// This program's file name, which the recorded lines start with.
std::string programName()
{
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // longer path is cut at 4095 bytes.
    char exe[4096];
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string program = len > 0 ? std::string(exe, std::size_t(len)) : std::string("?");
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: nothing is erased and "?" stays
    // whole.
    program.erase(0, program.rfind('/') + 1);
    return program;
}

// Appends a line of tab-separated fields to the file the variable names, if any.
void appendLine(const char* variable, const std::vector<std::string>& fields)
{
    // An unset variable and an empty one both mean that nothing is recorded.
    const char* path = std::getenv(variable);
    if (!path || !*path)
        return;
    std::string line = programName();
    for (const std::string& f : fields)
        line += '\t' + f;
    // The stream is a temporary, so each line is opened for appending, written and closed by the
    // end of the statement; lines already in the file stay. A file that cannot be opened drops the
    // line silently.
    std::ofstream(path, std::ios::app) << line << '\n';
}

// The format must take exactly one double. Text beyond 63 characters is cut by snprintf.
std::string formatted(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

} // namespace

std::string failureText(const Judgement& judgement, const Figure& figure, double goal, const std::string& unit)
{
    const std::string inUnit = unit.empty() ? std::string() : " " + unit;
    std::string text = judgement.reason;
    // Only a missed goal gets its text built here; a failed judgement keeps its own reason. The
    // sign is ignored in choosing the precision: 1.23 becomes "1.230", 250 becomes "250.0".
    if (judgement.verdict == Verdict::NotMet && figure.ok())
        text = "not met: " + formatted(std::fabs(figure.value()) < 100 ? "%.3f" : "%.1f", figure.value()) + inUnit;
    if (goal > 0)
        text += " (goal: at most " + formatted("%g", goal) + inUnit + ")";
    return text;
}

void recordFigure(const std::string& figure, double value, const std::string& unit)
{
    recordFigure(figure, Figure::of(value), unit);
}

void recordFigure(const std::string& figure, const Figure& value, const std::string& unit)
{
    // Leading spaces only indent a case in the printed table, so they are dropped from the
    // recorded name.
    const std::string name(plat::trimmedLeft(figure, " "));
    if (value.ok()) {
        std::ostringstream number;
        // The stream's default precision keeps six significant digits, so 1234567 is recorded as
        // 1.23457e+06.
        number << value.value();
        appendLine("ORV_BENCH_FIGURES", {name, number.str(), unit});
    } else {
        appendLine("ORV_BENCH_FIGURES", {name, "failed", value.reason()});
    }
}

void recordFailure(const std::string& what, const std::string& reason)
{
    appendLine("ORV_BENCH_FAILURES", {std::string(plat::trimmedLeft(what, " ")), reason});
}

// The return value is meant to be passed on as the exit status; nothing here ends the program.
int fail(const std::string& reason)
{
    std::printf("FAILED: %s\n", reason.c_str());
    std::fflush(stdout);
    recordFailure("the measurement", reason);
    return kFailed;
}

Outcome printCompareTable(const std::string& title, const std::string& ours, const std::string& peer,
                          const std::vector<CompareRow>& rows)
{
    // The count lasts for the whole process. A case "walk" is recorded as "walk" from the first
    // table and as "(table 2) walk" from the second, which keeps equal case names apart in the
    // files.
    static int tables = 0;
    const int table = ++tables; // the figures of a program's second table and on are named by its number
    std::printf("\n%s\n", title.c_str());
    printLoadAtStart();
    std::printf("%-40s %12s %12s %12s %12s %8s %7s %6s\n", "case", (ours + " med").c_str(), (ours + " min").c_str(),
                (peer + " med").c_str(), (peer + " min").c_str(), "ratio", "least", "goal");
    Outcome outcome;
    bool differences = false;
    for (const CompareRow& r : rows) {
        const std::string figure = table > 1 ? "(table " + std::to_string(table) + ") " + r.what : r.what;
        // This test comes before the samples are touched, because a failed row may have none. The
        // row is still recorded and counted, so it reaches the exit status.
        if (!r.failure.empty()) {
            // Not measured: no number stands for it.
            const RowJudgement j = judgeRow(r);
            std::printf("%-40s %12s %12s %12s %12s %8s %7s %6s FAILED: %s\n", r.what.c_str(), "-", "-", "-", "-", "-",
                        "-", r.goal > 0 ? formatted("%6.2f", r.goal).c_str() : "-", r.failure.c_str());
            recordFigure(figure, j.ratio, "");
            recordFailure(figure, failureText(j.judgement, j.ratio, r.goal));
            outcome.count(j.judgement);
            continue;
        }
        std::printf("%-40s %12.2f %12.2f", r.what.c_str(), r.ours.median(), r.ours.min());
        recordFigure(figure, r.ours.median(), "");
        // A row without a peer ends here: its own median is recorded, but no judgement is made or
        // counted, even if the row carries a goal.
        if (r.peer.empty()) {
            std::printf(" %25s %8s %7s %6s\n", "no peer", "-", "-", "-");
            continue;
        }
        const RowJudgement j = judgeRow(r);
        differences = differences || r.difference;
        // The number takes seven places and the mark one, filling the eight-wide ratio column. The
        // dash text is eight characters long too, so the columns after it stay aligned.
        const std::string ratio =
            j.ratio.ok() ? formatted("%7.3f", j.ratio.value()) + (r.difference ? "*" : " ") : std::string("      - ");
        const std::string least = j.least.ok() ? formatted("%7.3f", j.least.value()) : std::string("-");
        std::printf(" %12.2f %12.2f %8s %7s", r.peer.median(), r.peer.min(), ratio.c_str(), least.c_str());
        // Against the peer timed in the same run: the machine's speed at the time cancels out, so
        // two builds' runs made minutes apart still compare.
        recordFigure(figure + ", against " + peer, j.ratio, "x");
        outcome.count(j.judgement);
        switch (j.judgement.verdict) {
        case Verdict::NoGoal:
            // Without a goal a missing ratio is explained on the row but is no failure: it adds
            // nothing to the outcome or the failures file.
            std::printf(" %6s%s\n", "-", j.ratio.ok() ? "" : (" (no ratio: " + j.ratio.reason() + ")").c_str());
            break;
        case Verdict::Met:
        case Verdict::NotMet:
            std::printf(" %6.2f %s\n", r.goal, j.judgement.verdict == Verdict::Met ? "met" : "NOT MET");
            if (j.judgement.verdict == Verdict::NotMet)
                recordFailure(figure, failureText(j.judgement, j.ratio, r.goal));
            break;
        case Verdict::Failed:
            std::printf(" %6.2f FAILED: %s\n", r.goal, j.judgement.reason.c_str());
            recordFailure(figure, failureText(j.judgement, j.ratio, r.goal));
            break;
        }
    }
    std::printf("ratio: the median of the ratios of the paired runs (the sides take turns); least: the ratio of the "
                "least runs, shown only%s\n",
                differences ? "; * the ratio of the medians (a difference of two runs: a long walk's beyond a short "
                              "one's)"
                            : "");
    std::fflush(stdout);
    return outcome;
}

// The figure is recorded before its verdict is acted on, so a failed figure without a goal appears
// as "failed" among the figures but not among the failures.
Outcome printFigure(const std::string& what, const Figure& figure, double goal)
{
    const Judgement j = judge(figure, goal);
    std::printf("%s: %s", what.c_str(), figure.ok() ? formatted("%.2f", figure.value()).c_str() : "-");
    recordFigure(what, figure, "");
    if (goal > 0)
        std::printf(" (goal: at most %g)", goal);
    switch (j.verdict) {
    case Verdict::NoGoal: std::printf("%s\n", figure.ok() ? "" : (" (" + figure.reason() + ")").c_str()); break;
    case Verdict::Met: std::printf(" met\n"); break;
    case Verdict::NotMet:
        std::printf(" NOT MET\n");
        recordFailure(what, failureText(j, figure, goal));
        break;
    case Verdict::Failed:
        std::printf(" FAILED: %s\n", j.reason.c_str());
        recordFailure(what, failureText(j, figure, goal));
        break;
    }
    std::fflush(stdout);
    Outcome outcome;
    outcome.count(j);
    return outcome;
}

} // namespace orvbench
