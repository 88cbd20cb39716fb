#include "CompareTable.h"

#include <algorithm>
#include <cstdio>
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

} // namespace orvbench
