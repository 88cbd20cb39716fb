// The same work on both sides: every module of a corpus (MIB_CORPUS, by default tests/data/mibs)
// compiled with the modules it imports and stored into a fresh MIB database by one whole, freshly
// started process (this program again, as the compiler's store path runs in Kelvrin), beside one
// `smilint -l 3` process given all the same files and one `smidump -k -f identifiers` process over
// them (both with SMIPATH set to the corpus alone). Each run starts from a clean database; making
// that database is not timed. The sides take turns; each figure is the median of the runs, the
// least beside it, by wall time and by processor time (user and system) alike, and a goal holds
// the median of the ratios of the paired runs. A run is short (under a second), so nine are taken.
//
//   build-rel/bench/mibc_corpus_bench [runs]      (MIB_CORPUS=folder to use another corpus)
#include <bench/support/ProcessWalk.h>
#include <mib/compiler/tests/StoreFixture.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

// The compiling side: stores the files into the database, prints a line per stored module.
int store(int argc, char** argv)
{
    const std::string path = argv[2], sourceFolder = argv[3];
    const std::vector<std::string> files(argv + 4, argv + argc);
    const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
    plat::db::Database db = plat::db::Database::open(path);
    const size_t stored = mibctest::StoreFiles(db, sourceFolder, files, corpus);
    for (size_t i = 0; i < stored; ++i)
        std::puts("stored");
    return stored > 0 ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    // Run from anywhere: the corpus the project carries is found in the source tree it was built from.
    setenv("ORV_SOURCE_DIR", MIBC_SOURCE_ROOT, 0);
    if (argc > 4 && std::strcmp(argv[1], "--store") == 0)
        return store(argc, argv);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string root = mibctest::CorpusRoot();
    const auto corpus = mibctest::IndexCorpus(root);
    if (corpus.empty())
        return orvbench::fail("no module sources under " + root + " (set MIB_CORPUS)");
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

    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return orvbench::fail("this program's own file is unknown");
    std::vector<std::string> smilint{"smilint", "-l", "3"};
    std::vector<std::string> smidump{"smidump", "-k", "-f", "identifiers"};
    smilint.insert(smilint.end(), files.begin(), files.end());
    smidump.insert(smidump.end(), files.begin(), files.end());

    orvbench::Samples wall, cpu, lintWall, lintCpu, dumpWall, dumpCpu;
    long stored = 0;
    // Every run's database is kept until the end: removing one run's files just before the next
    // would charge the file system's clean-up of the one to the other.
    std::vector<std::unique_ptr<mibctest::FreshDatabase>> databases;
    // A side whose run failed fails the figures it is in, and runs no more; the other figures are
    // still measured.
    std::string failed, lintFailed, dumpFailed;
    for (int i = 0; i < runs && failed.empty(); ++i) {
        mibctest::FreshDatabase& fresh = *databases.emplace_back(std::make_unique<mibctest::FreshDatabase>());
        fresh.db.close();
        std::vector<std::string> compile{exe, "--store", fresh.path, fresh.sourceFolder};
        compile.insert(compile.end(), files.begin(), files.end());
        const orvbench::ProcessRun c = orvbench::runProcess(compile);
        if (!c.ok || c.lines == 0) {
            failed = "the compiler's process failed: " + c.failure(compile);
            break;
        }
        stored = c.lines;
        wall.add(c.wall), cpu.add(c.cpu);
        // Both peers report findings in the corpus (a non-zero status); they must have run to the end.
        if (lintFailed.empty()) {
            const orvbench::ProcessRun l = orvbench::runProcess(smilint);
            if (l.wall == 0)
                lintFailed = "smilint did not run: " + l.failure(smilint);
            lintWall.add(l.wall), lintCpu.add(l.cpu);
        }
        if (dumpFailed.empty()) {
            const orvbench::ProcessRun d = orvbench::runProcess(smidump);
            if (d.wall == 0)
                dumpFailed = "smidump did not run: " + d.failure(smidump);
            dumpWall.add(d.wall), dumpCpu.add(d.cpu);
        }
    }
    if (lintFailed.empty())
        lintFailed = failed;
    if (dumpFailed.empty())
        dumpFailed = failed;
    std::printf("corpus %s: %zu module files given to each side; the compiler stored %ld modules a run\n", root.c_str(),
                files.size(), stored);
    const std::string title = "compile and store into a fresh database, one whole process each side; median and "
                              "least of " +
                              std::to_string(runs) + " alternating runs (s)";
    orvbench::Outcome outcome = orvbench::printCompareTable(title, "compiler", "smilint",
                                                            {{"wall time", wall, lintWall, 2.5, false, lintFailed},
                                                             {"processor time", cpu, lintCpu, 2.0, false, lintFailed}});
    outcome += orvbench::printCompareTable(
        "the same beside one smidump -k -f identifiers process (s)", "compiler", "smidump",
        {{"wall time", wall, dumpWall, 0, false, dumpFailed}, {"processor time", cpu, dumpCpu, 0, false, dumpFailed}});
    return outcome.status();
}
