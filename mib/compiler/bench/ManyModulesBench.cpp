// One source file holding many small modules, compiled and stored into a fresh MIB database:
// 1,000 modules beside 8,000. The stored format keeps a table per module, and SQLite's own work
// for each CREATE TABLE grows with the tables already in the file (it rereads its schema table and
// walks every table it knows), so the cost per module grows with SQLite's. The peer is that growth
// alone: the same tables made empty in the same kind of database (the store's connection settings,
// one module's tables a transaction), with no compiling. The goal holds the store's per-module
// growth, 8,000 over 1,000 modules, within 1.2 of SQLite's own, by wall and by processor time.
// Figures are the median of the repetitions, the least beside it; the two sides take turns. A
// side's growth is taken per repetition (its nth run at the larger count over its nth at the
// smaller), and the goal holds the median of the ratios of the two sides' growths, repetition by
// repetition.
//
//   build-rel/bench/mibc_many_modules_bench [repetitions [small large]]
#include <bench/support/CompareTable.h>
#include <bench/support/GoalTable.h>
#include <mib/compiler/DbWriter.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/dbbuild/MibSchema.h>
#include <plat/db/Dataset.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// N modules, each with an identity, a few objects under an enterprise arc of its own and a type.
std::string ManyModules(int count)
{
    std::string out;
    for (int i = 1; i <= count; ++i) {
        out += fmt::format("M{0}-MIB DEFINITIONS ::= BEGIN\n"
                           "IMPORTS MODULE-IDENTITY, OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI\n"
                           "        TEXTUAL-CONVENTION FROM SNMPv2-TC;\n"
                           "m{0} MODULE-IDENTITY LAST-UPDATED \"200001010000Z\" ORGANIZATION \"o\"\n"
                           "    CONTACT-INFO \"c\" DESCRIPTION \"d\" ::= {{ enterprises {1} }}\n"
                           "Level{0} ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"l\"\n"
                           "    SYNTAX INTEGER {{ low(1), high(2) }}\n",
                           i, 60000 + i);
        for (int k = 1; k <= 3; ++k)
            out += fmt::format("m{0}o{1} OBJECT-TYPE SYNTAX {2} MAX-ACCESS read-only STATUS current "
                               "DESCRIPTION \"x\" ::= {{ m{0} {1} }}\n",
                               i, k, k == 1 ? fmt::format("Level{}", i) : std::string("Integer32"));
        out += "END\n";
    }
    return out;
}

// A run's wall and processor seconds.
struct Cost {
    double wall = 0, cpu = 0;
};

template <typename Work>
Cost Measure(Work work)
{
    const double cpu0 = orvbench::processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            (orvbench::processCpuMs() - cpu0) / 1e3};
}

// Compiles and stores the file into a fresh database; the module count stored.
Cost Run(const std::string& file, size_t& stored)
{
    mibctest::FreshDatabase fresh;
    return Measure([&] { stored = mibctest::StoreFiles(fresh, {file}, {}); });
}

// Makes just the tables of `count` modules in a fresh database, each module's two tables in one
// transaction, as the store makes them (from the template layouts, read once).
Cost BareTables(int count)
{
    mibctest::FreshDatabase fresh;
    // The store's own connection settings (a schema of thousands of tables kept in memory).
    sqlite3_exec(fresh.db.handle(), mibc::kModuleStoreSettings, nullptr, nullptr, nullptr);
    const auto objects = fresh.db.fieldDefs(mibdb::kWorkingDatabase.name);
    const auto definitions = fresh.db.fieldDefs(mibdb::kTrapSample.name);
    return Measure([&] {
        fresh.db.beginBatch();
        for (int i = 1; i <= count; ++i) {
            const std::string m = fmt::format("M{}-MIB", i);
            plat::db::Transaction transaction(fresh.db);
            fresh.db.createTable(m, objects);
            fresh.db.createTable(m + mibdb::kTrapSuffix, definitions);
            transaction.commit();
        }
        fresh.db.flushBatch();
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    orvtest::TempDir dir;
    int counts[] = {1000, 8000};
    if (argc > 3)
        counts[0] = std::max(1, std::atoi(argv[2])), counts[1] = std::max(1, std::atoi(argv[3]));
    // Per count: the store's and the bare tables' milliseconds per module, by wall and processor.
    // A count whose store failed fails its own figures and the growth; the other count's are still
    // measured.
    orvbench::Samples wall[2], cpu[2], bareWall[2], bareCpu[2];
    std::string failure[2];
    for (int c = 0; c < 2; ++c) {
        dir.write("many.mib", ManyModules(counts[c]));
        for (int r = 0; r < repetitions; ++r) {
            size_t stored = 0;
            const Cost store = Run(dir.file("many.mib"), stored);
            if (stored != static_cast<size_t>(counts[c])) {
                failure[c] = "only " + std::to_string(stored) + " of " + std::to_string(counts[c]) + " modules stored";
                break;
            }
            const Cost bare = BareTables(counts[c]);
            wall[c].add(store.wall * 1e3 / counts[c]), cpu[c].add(store.cpu * 1e3 / counts[c]);
            bareWall[c].add(bare.wall * 1e3 / counts[c]), bareCpu[c].add(bare.cpu * 1e3 / counts[c]);
        }
    }
    // The growth of a side, repetition by repetition: its per-module cost at the larger count over
    // the smaller's. A cost measured as zero gives no growth; the row's judging fails it.
    auto growth = [](const orvbench::Samples* perModule) {
        orvbench::Samples g;
        for (std::size_t r = 0; r < std::min(perModule[0].runs.size(), perModule[1].runs.size()); ++r)
            g.add(perModule[0].runs[r] > 0 ? perModule[1].runs[r] / perModule[0].runs[r] : 0);
        return g;
    };
    const std::string small = std::to_string(counts[0]), large = std::to_string(counts[1]);
    const std::string both = !failure[0].empty() ? failure[0] : failure[1];
    return orvbench::printCompareTable(
               "modules in one file compiled and stored into a fresh database, beside SQLite making the same tables "
               "alone; median and least of " +
                   std::to_string(repetitions) + " runs",
               "store", "tables",
               {{"per module, " + small + " modules, wall (ms)", wall[0], bareWall[0], 0, false, failure[0]},
                {"per module, " + large + " modules, wall (ms)", wall[1], bareWall[1], 0, false, failure[1]},
                {"per module, " + small + " modules, processor (ms)", cpu[0], bareCpu[0], 0, false, failure[0]},
                {"per module, " + large + " modules, processor (ms)", cpu[1], bareCpu[1], 0, false, failure[1]},
                {"growth " + large + " / " + small + ", wall", growth(wall), growth(bareWall), 1.2, false, both},
                {"growth " + large + " / " + small + ", processor", growth(cpu), growth(bareCpu), 1.2, false, both}})
        .status();
}
