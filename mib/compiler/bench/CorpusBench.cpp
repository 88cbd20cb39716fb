// The same work on both sides: every module of a corpus (MIB_CORPUS, by default tests/data/mibs)
// compiled with the modules it imports and stored into a fresh MIB database, beside one
// `smilint -l 3` process given all the same files and one `smidump -k -f identifiers` process over
// them (both with SMIPATH set to the corpus alone). Each iteration starts from a clean database;
// making that database is not timed, and the peers are timed as whole processes.
//
//   build-rel/bench/mibc_corpus_bench [iterations]      (MIB_CORPUS=folder to use another corpus)
#include "StoreFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor seconds this process has used (user and system).
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    std::vector<double> runs;
    double min() const { return *std::min_element(runs.begin(), runs.end()); }
    double median() const
    {
        std::vector<double> s = runs;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Run from anywhere: the corpus the project carries is found in the source tree it was built from.
    setenv("ORV_SOURCE_DIR", MIBC_SOURCE_ROOT, 0);
    const std::string root = mibctest::CorpusRoot();
    const auto corpus = mibctest::IndexCorpus(root);
    if (corpus.empty()) {
        std::fprintf(stderr, "no module sources under %s (set MIB_CORPUS)\n", root.c_str());
        return 1;
    }
    std::set<std::string> dirs;
    std::vector<std::string> files;
    for (const auto& [m, path] : corpus) {
        dirs.insert(path.substr(0, path.rfind('/')));
        files.push_back(path);
    }
    std::string smiPath;
    for (const auto& d : dirs)
        smiPath += (smiPath.empty() ? "" : ":") + d;
    setenv("SMIPATH", smiPath.c_str(), 1);

    std::vector<std::string> smilint{"smilint", "-l", "3"};
    std::vector<std::string> smidump{"smidump", "-k", "-f", "identifiers"};
    smilint.insert(smilint.end(), files.begin(), files.end());
    smidump.insert(smidump.end(), files.begin(), files.end());

    Figures compiler, compilerCpu, lint, dump;
    size_t stored = 0;
    for (int i = 0; i < iterations; ++i) {
        {
            mibctest::FreshDatabase fresh;
            const auto start = Clock::now();
            const double cpu = CpuSeconds();
            stored = mibctest::StoreFiles(fresh, files, corpus);
            compiler.runs.push_back(Seconds(start));
            compilerCpu.runs.push_back(CpuSeconds() - cpu);
        }
        auto start = Clock::now();
        const orvtest::RunResult l = orvtest::run(smilint, std::chrono::minutes(10));
        lint.runs.push_back(Seconds(start));
        start = Clock::now();
        const orvtest::RunResult d = orvtest::run(smidump, std::chrono::minutes(10));
        dump.runs.push_back(Seconds(start));
        if (l.exitCode < 0 || d.exitCode < 0) {
            std::fprintf(stderr, "smilint or smidump did not run to its end\n");
            return 1;
        }
    }

    std::printf("corpus %s: %zu module files, %zu stored per iteration, %d iterations\n", root.c_str(), corpus.size(),
                stored, iterations);
    std::printf("%-46s %10s %10s %12s %12s\n", "work", "min s", "median s", "ratio (min)", "ratio (med)");
    auto row = [&](const char* what, const Figures& f) {
        std::printf("%-46s %10.3f %10.3f %12.2f %12.2f\n", what, f.min(), f.median(), compiler.min() / f.min(),
                    compiler.median() / f.median());
    };
    std::printf("%-46s %10.3f %10.3f %12s %12s\n", "compiler: compile and store into a fresh database",
                compiler.min(), compiler.median(), "", "");
    // The wall time includes waiting for the disk: every compile run flushes what it stored before
    // it reports success. The processor time alone shows the work.
    std::printf("%-46s %10.3f %10.3f %12.2f %12.2f\n", "compiler: processor time of the same", compilerCpu.min(),
                compilerCpu.median(), compilerCpu.min() / lint.min(), compilerCpu.median() / lint.median());
    row("peer: one smilint -l 3 process, all files", lint);
    row("peer: one smidump -k -f identifiers process", dump);
    std::printf("goal: compiler / smilint at most 1.00 -> %s (%.2f)\n",
                compiler.min() / lint.min() <= 1.0 ? "met" : "NOT met", compiler.min() / lint.min());
    return compiler.min() / lint.min() <= 1.0 ? 0 : 3;   // 3: the goal not met
}
