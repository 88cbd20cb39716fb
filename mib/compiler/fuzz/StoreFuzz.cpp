// Feeds arbitrary bytes as one MIB source file through the whole compile: module checks, the
// naming pass and the storing of every module into a MIB database built once per process.
#include <mib/compiler/DbWriter.h>
#include <mib/dbbuild/BuildDatabase.h>
#include <plat/Paths.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct State {
    plat::PrivateTempDir scratch{"mibc_store_fuzz"};
    std::string dir = scratch.path();
    std::string input = dir + "/input.mib";
    mibc::SilentCompilerUi ui;
    mibc::Compiler compiler{ui};
    std::unique_ptr<mibc::ModuleStore> store;

    State()
    {
        mkdir((dir + "/SMIDB").c_str(), 0700);
        const std::string db = dir + "/smidb.mdb";
        std::remove(db.c_str());
        mibdb::TBuildDatabase build(db);
        if (build.CreateAccessDatabase().status != mibdb::CreateStatus::Created)
            std::abort();
        build.BuildDatabase();
        store = std::make_unique<mibc::ModuleStore>(compiler, plat::db::Database::open(db), dir + "/SMIDB");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static State state;
    FILE* f = std::fopen(state.input.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    mibc::CompileAndStore(
        state.compiler, state.input, [](const std::string&) { return std::string(); }, *state.store);
    state.compiler.FinishCompile();
    return 0;
}
