// One source file holding many small modules, compiled and stored into a fresh MIB database:
// 1,000 modules beside 8,000. The cost per stored module must not grow with the modules stored
// before it, so the two per-module times should be about equal (ratio near 1).
//
// Every module has tables of its own, and SQLite's own work for each CREATE TABLE grows with the
// tables already in the file (it rereads its schema table and walks every table it knows). So
// the benchmark also times that alone (the same tables made empty, one module a transaction)
// and shows what the compiler adds beyond it. No program does this same work, so the table has
// no peer; its figures are the median of the repetitions, the least beside it.
//
//   build-rel/bench/mibc_many_modules_bench [repetitions [small large]]
#include <bench/support/CompareTable.h>
#include <mib/compiler/DbWriter.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/dbbuild/MibSchema.h>
#include <plat/db/Dataset.h>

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
        const std::string m = "M" + std::to_string(i);
        out += m +
               "-MIB DEFINITIONS ::= BEGIN\n"
               "IMPORTS MODULE-IDENTITY, OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI\n"
               "        TEXTUAL-CONVENTION FROM SNMPv2-TC;\n" +
               "m" + std::to_string(i) +
               " MODULE-IDENTITY LAST-UPDATED \"200001010000Z\" ORGANIZATION \"o\"\n"
               "    CONTACT-INFO \"c\" DESCRIPTION \"d\" ::= { enterprises " +
               std::to_string(60000 + i) + " }\n" + "Level" + std::to_string(i) +
               " ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"l\"\n"
               "    SYNTAX INTEGER { low(1), high(2) }\n";
        for (int k = 1; k <= 3; ++k)
            out += "m" + std::to_string(i) + "o" + std::to_string(k) + " OBJECT-TYPE SYNTAX " +
                   (k == 1 ? "Level" + std::to_string(i) : std::string("Integer32")) +
                   " MAX-ACCESS read-only STATUS current DESCRIPTION \"x\" ::= { m" + std::to_string(i) + " " +
                   std::to_string(k) + " }\n";
        out += "END\n";
    }
    return out;
}

// Seconds to compile and store the file into a fresh database; the module count stored.
double Run(const std::string& file, size_t& stored)
{
    mibctest::FreshDatabase fresh;
    const auto start = std::chrono::steady_clock::now();
    stored = mibctest::StoreFiles(fresh, {file}, {});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds to make just the tables of `count` modules in a fresh database, each module's two
// tables in one transaction, as the store makes them (from the template layouts, read once).
double BareTables(int count)
{
    mibctest::FreshDatabase fresh;
    // The store's own connection settings (a schema of thousands of tables kept in memory).
    sqlite3_exec(fresh.db.handle(), mibc::kModuleStoreSettings, nullptr, nullptr, nullptr);
    const auto objects = fresh.db.fieldDefs(mibdb::kWorkingDatabase.name);
    const auto definitions = fresh.db.fieldDefs(mibdb::kTrapSample.name);
    const auto start = std::chrono::steady_clock::now();
    fresh.db.beginBatch();
    for (int i = 1; i <= count; ++i) {
        const std::string m = "M" + std::to_string(i) + "-MIB";
        plat::db::Transaction transaction(fresh.db);
        fresh.db.createTable(m, objects);
        fresh.db.createTable(m + mibdb::kTrapSuffix, definitions);
        transaction.commit();
    }
    fresh.db.flushBatch();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    double perModule[2] = {}, bare[2] = {};
    std::printf("modules in one file compiled and stored into a fresh database (no peer); median and least of %d "
                "runs\n",
                repetitions);
    std::printf("%-22s %8s %10s %10s %16s %16s %16s\n", "modules in one file", "stored", "median s", "min s",
                "per module ms", "tables alone ms", "the rest ms");
    for (int c = 0; c < 2; ++c) {
        dir.write("many.mib", ManyModules(counts[c]));
        orvbench::Samples runs, bareRuns;
        size_t stored = 0;
        for (int r = 0; r < repetitions; ++r) {
            runs.add(Run(dir.file("many.mib"), stored));
            bareRuns.add(BareTables(counts[c]));
        }
        if (stored != static_cast<size_t>(counts[c])) {
            std::fprintf(stderr, "only %zu of %d modules stored\n", stored, counts[c]);
            return 1;
        }
        perModule[c] = runs.median() * 1000 / counts[c];
        bare[c] = bareRuns.median() * 1000 / counts[c];
        std::printf("%-22d %8zu %10.3f %10.3f %16.4f %16.4f %16.4f\n", counts[c], stored, runs.median(), runs.min(),
                    perModule[c], bare[c], perModule[c] - bare[c]);
    }
    std::printf("per-module time, %d / %d: %.2f (goal: at most 1.5, i.e. linear)\n", counts[1], counts[0],
                perModule[1] / perModule[0]);
    // The rest is a difference of two noisy medians: where the tables alone took as long as the
    // whole store, it has no ratio to show.
    const double rest[2] = {perModule[0] - bare[0], perModule[1] - bare[1]};
    std::printf("SQLite's table creation alone, %d / %d: %.2f; ", counts[1], counts[0], bare[1] / bare[0]);
    if (rest[0] > 0 && rest[1] > 0)
        std::printf("the rest of the store: %.2f\n", rest[1] / rest[0]);
    else
        std::printf("the rest of the store: none to compare (the tables alone took as long as the store)\n");
    return perModule[1] / perModule[0] <= 1.5 ? 0 : 3; // 3: the goal not met
}
