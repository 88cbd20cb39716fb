#include "CompareTable.h"

#include <plat/Text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace orvbench {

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
    std::printf("load average at the start (1, 5, 15 min): %s on %ld cores\n", kLoadAtStart.c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
}

void recordFigure(const std::string& figure, double value, const std::string& unit)
{
    const char* path = std::getenv("ORV_BENCH_FIGURES");
    if (!path || !*path)
        return;
    char exe[4096];
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string program = len > 0 ? std::string(exe, std::size_t(len)) : std::string("?");
    program.erase(0, program.rfind('/') + 1);
    const std::string name(plat::trimmedLeft(figure, " "));
    std::ofstream(path, std::ios::app) << program << '\t' << name << '\t' << value << '\t' << unit << '\n';
}

double Samples::min() const
{
    return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

double Samples::median() const
{
    if (runs.empty())
        return 0;
    std::vector<double> s = runs;
    std::sort(s.begin(), s.end());
    const std::size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

int printCompareTable(const std::string& title, const std::string& ours, const std::string& peer,
                      const std::vector<CompareRow>& rows)
{
    static int tables = 0;
    const int table = ++tables; // the figures of a program's second table and on are named by its number
    std::printf("\n%s\n", title.c_str());
    printLoadAtStart();
    std::printf("%-40s %12s %12s %12s %12s %8s %6s\n", "case", (ours + " med").c_str(), (ours + " min").c_str(),
                (peer + " med").c_str(), (peer + " min").c_str(), "ratio", "goal");
    int over = 0;
    bool differences = false;
    for (const CompareRow& r : rows) {
        std::printf("%-40s %12.2f %12.2f", r.what.c_str(), r.ours.median(), r.ours.min());
        const std::string figure = table > 1 ? "(table " + std::to_string(table) + ") " + r.what : r.what;
        recordFigure(figure, r.ours.median(), "");
        if (r.peer.empty()) {
            std::printf(" %25s %8s %6s\n", "no peer", "-", "-");
            continue;
        }
        const double ours = r.difference ? r.ours.median() : r.ours.min();
        const double theirs = r.difference ? r.peer.median() : r.peer.min();
        const double ratio = theirs > 0 ? ours / theirs : 0;
        std::printf(" %12.2f %12.2f %7.3f%c", r.peer.median(), r.peer.min(), ratio, r.difference ? '*' : ' ');
        differences = differences || r.difference;
        // Against the peer timed in the same run: the machine's speed at the time cancels out, so
        // two builds' runs made minutes apart still compare.
        recordFigure(figure + ", against " + peer, ratio, "x");
        if (r.goal <= 0) {
            std::printf(" %6s\n", "-");
            continue;
        }
        const bool met = ratio <= r.goal;
        over += met ? 0 : 1;
        std::printf(" %6.2f %s\n", r.goal, met ? "met" : "NOT MET");
    }
    std::printf("ratio: of the least runs%s\n",
                differences ? "; * of the medians (a difference of two runs: a long walk's beyond a short one's)" : "");
    std::fflush(stdout);
    return over;
}

} // namespace orvbench
