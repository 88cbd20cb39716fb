// Compiling a whole corpus of MIB modules (MIB_CORPUS, by default tests/data/mibs) into a
// fresh MIB database, each module with the modules it imports, beside smilint checking the same
// files, so the two times can be compared in one run.
#include "StoreFixture.h"

#include <benchmark/benchmark.h>

#include <set>

namespace {

const std::map<std::string, std::string>& Corpus()
{
    static const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
    return corpus;
}

void BM_CompileCorpusIntoFreshDatabase(benchmark::State& state)
{
    const auto& corpus = Corpus();
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<mibctest::FreshDatabase>();
        state.ResumeTiming();
        mibc::SilentCompilerUi ui;
        mibc::Compiler compiler(ui);
        mibc::ModuleStore store(compiler, fresh->db, fresh->sourceFolder);
        stored = 0;
        for (const auto& [module, path] : corpus) {
            mibc::CompileAndStore(compiler, path, [&](const std::string& m) {
                auto it = corpus.find(m);
                return it == corpus.end() ? std::string() : it->second;
            }, store);
            stored += static_cast<int>(store.storedModules().size());
            compiler.FinishCompile();
        }
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["modules"] = static_cast<double>(corpus.size());
    state.counters["stored"] = stored;
}
BENCHMARK(BM_CompileCorpusIntoFreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SmilintCorpus(benchmark::State& state)
{
    const auto& corpus = Corpus();
    std::set<std::string> dirs;
    for (const auto& [m, path] : corpus)
        dirs.insert(path.substr(0, path.rfind('/')));
    std::string smiPath;
    for (const auto& d : dirs)
        smiPath += (smiPath.empty() ? "" : ":") + d;
    for (auto _ : state)
        for (const auto& [module, path] : corpus)
            orvtest::run({"env", "SMIPATH=" + smiPath, "smilint", "-l", "3", path}, std::chrono::seconds(60));
    state.counters["modules"] = static_cast<double>(corpus.size());
}
BENCHMARK(BM_SmilintCorpus)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
