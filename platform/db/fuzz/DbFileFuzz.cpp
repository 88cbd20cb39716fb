// Opens arbitrary bytes as a database file and reads every table through the data layer: any
// damage must end in DbError, never in a crash.
#include <plat/Paths.h>
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace plat::db;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // one private scratch folder per process, removed when the run ends
    static const plat::PrivateTempDir scratch("platform_db_fuzz");
    static const std::string path = scratch.file("input.mdb");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        Database db = Database::open(path);
        for (const std::string& name : db.tableNames()) {
            try {
                Table t(db, name);
                t.open();
                for (t.first(); !t.eof(); t.next())
                    for (int i = 0; i < t.fieldCount(); ++i) {
                        Field& f = t.fields(i);
                        (void)f.asString();
                        (void)f.asBytes();
                        try {
                            (void)f.asLargeInt();
                            (void)f.asFloat();
                        } catch (const DbError&) {
                            // A field that is no number is a refusal the fuzzer expects.
                        }
                    }
                t.locate(t.fields(0).name(), {"x"}, {.caseInsensitive = true});
            } catch (const DbError&) {
                // A table the file's schema cannot open is refused; the next one is tried.
            }
        }
    } catch (const DbError&) {
        // A file that is no database is refused: what the fuzzer looks for is a crash, not this.
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        ::unlink((path + suffix).c_str());
    return 0;
}
