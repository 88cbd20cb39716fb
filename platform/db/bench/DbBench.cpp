// Writing a compiled module's rows and looking labels up, as the MIB compiler does.
#include <bench/support/GoalTable.h>
#include <plat/db/Dataset.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

using namespace plat::db;

namespace {

// Yields a name under /tmp that no file holds at that moment: mkstemp creates a file to claim a
// unique name, and the file is then removed so that Database::create starts from nothing.
std::string scratchPath()
{
    // mkstemp writes over the six X's in place, so this has to be a writable array, not a pointer
    // to the literal.
    char tmpl[] = "/tmp/platform_db_bench_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ::close(fd);
    ::unlink(tmpl);
    return tmpl;
}

void removeDb(const std::string& path)
{
    // The empty suffix is the database file itself, the others are SQLite's side files. A side
    // file that was not left behind just makes unlink fail, and that result is ignored.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((path + suffix).c_str());
}

const std::vector<FieldDef> kObjectTable = {{"Label", FieldType::String, 80},
                                            {"OID", FieldType::Memo},
                                            {"Parent_OID", FieldType::Memo},
                                            {"Mib_Syntax", FieldType::Integer},
                                            {"Description", FieldType::Memo}};

// Appends `rows` object rows through a table, each post on its own or all in one transaction.
void appendRows(benchmark::State& state, bool oneTransaction)
{
    const int rows = static_cast<int>(state.range(0));
    // Each iteration fills a new database, so rows from earlier iterations never add to the cost.
    // Creating, opening and removing it happen with the timer paused.
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = scratchPath();
        Database db = Database::create(path);
        db.createTable("IF-MIB", kObjectTable);
        Table t(db, "IF-MIB");
        t.open();
        state.ResumeTiming();
        if (oneTransaction)
            db.startTransaction();
        for (int i = 0; i < rows; ++i) {
            t.append();
            t.fieldByName("Label").setAsString("object" + std::to_string(i));
            t.fieldByName("OID").setAsString("1.3.6.1.2.1.31.1." + std::to_string(i));
            t.fieldByName("Parent_OID").setAsString("1.3.6.1.2.1.31.1");
            t.fieldByName("Mib_Syntax").setAsInteger(2);
            t.post();
        }
        // The commit comes before the timer is paused, so its cost counts towards the single
        // transaction's time.
        if (oneTransaction)
            db.commit();
        state.PauseTiming();
        t.close();
        db.close();
        removeDb(path);
        state.ResumeTiming();
    }
    // Counts rows, not iterations: 3 iterations of 1000 rows report 3000 items.
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_AppendEachPost(benchmark::State& state)
{
    appendRows(state, false);
}
void BM_AppendOneTransaction(benchmark::State& state)
{
    appendRows(state, true);
}

// The exact-label query of the tree windows on a module of `rows` objects.
void BM_LabelQuery(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string path = scratchPath();
    {
        // The filling Database lives only in this block, so it is gone before the file is opened
        // again for the query.
        Database db = Database::create(path);
        db.createTable("IF-MIB", kObjectTable);
        db.startTransaction();
        for (int i = 0; i < rows; ++i)
            db.execute("Insert Into [IF-MIB] (Label, OID) Values (:l, :o)",
                       {{"l", "object" + std::to_string(i)}, {"o", "1.3.6.1." + std::to_string(i)}});
        db.commit();
    }
    Database db = Database::open(path);
    Query q(db);
    q.setSql("Select * From [IF-MIB] Where StrComp(Label,:L,0)=0");
    for (auto _ : state) {
        // The query is still open from the previous iteration and must be closed before it runs
        // again with its parameter set.
        q.close();
        // Picks a label from the middle of the table: with 2000 rows, "object1000".
        q.paramByName("L").setAsString("object" + std::to_string(rows / 2));
        q.open();
        benchmark::DoNotOptimize(q.fieldByName("OID").asString());
    }
    db.close();
    removeDb(path);
}

} // namespace

// Arg arrives as state.range(0), the row count. The goal table in main repeats the benchmark names
// and row counts as text, so change both together.
BENCHMARK(BM_AppendEachPost)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_AppendOneTransaction)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LabelQuery)->Arg(2000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv)
{
    return orvbench::RunWithGoals(argc, argv,
                                  {{"BM_AppendEachPost", "append 1,000 rows, a post each", 0, "ms"},
                                   {"BM_AppendOneTransaction", "append 1,000 rows in one transaction", 0, "ms"},
                                   {"BM_LabelQuery", "label query on a module of 2,000 objects", 0, "us"}});
}
