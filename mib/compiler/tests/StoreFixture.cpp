/*
 * Sets up what the store tests work on: a new database with its source folder, a map from module
 * name to corpus file, and one call that compiles a list of files into the database. FreshDatabase
 * must be built first, because StoreFiles writes through its open handle. Results are read back by
 * the separate sqlite3 tool, which goes by the path of the database file and not by that handle.
 */
#include "StoreFixture.h"

#include <mib/dbbuild/BuildDatabase.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace mibctest {

std::string CorpusRoot()
{
    return orvtest::mibCorpusDir();
}

std::map<std::string, std::string> IndexCorpus(const std::string& root)
{
    std::map<std::string, std::string> index;
    std::vector<std::string> dirs{root};
    // The folders still to visit are kept on a stack instead of in recursive calls; a folder that
    // cannot be opened is skipped without an error.
    while (!dirs.empty()) {
        const std::string dir = dirs.back();
        dirs.pop_back();
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.empty() || name[0] == '.')
                continue;
            const std::string path = dir + "/" + name;
            struct stat st {};
            if (stat(path.c_str(), &st) != 0)
                continue;
            // When two folders hold a file of the same name, the one met first stays in the index.
            if (S_ISDIR(st.st_mode))
                dirs.push_back(path);
            else if (S_ISREG(st.st_mode) && name.find('.') == std::string::npos && !index.count(name))
                index[name] = path;
        }
        closedir(d);
    }
    return index;
}

FreshDatabase::FreshDatabase()
{
    path = dir.file("smidb.mdb");
    sourceFolder = dir.file("SMIDB");
    mkdir(sourceFolder.c_str(), 0700);
    mibdb::TBuildDatabase build(path);
    if (build.CreateAccessDatabase().status != mibdb::CreateStatus::Created)
        throw std::runtime_error("cannot create " + path);
    // The tables are built before the file is opened below, so db starts on a complete database.
    build.BuildDatabase();
    db = plat::db::Database::open(path);
}

size_t StoreFiles(FreshDatabase& fresh, const std::vector<std::string>& files,
                  const std::map<std::string, std::string>& corpus)
{
    return StoreFiles(fresh.db, fresh.sourceFolder, files, corpus);
}

size_t StoreFiles(plat::db::Database& db, const std::string& sourceFolder, const std::vector<std::string>& files,
                  const std::map<std::string, std::string>& corpus)
{
    mibc::SilentCompilerUi ui;
    mibc::Compiler compiler(ui);
    mibc::ModuleStore store(compiler, db, sourceFolder);
    size_t stored = 0;
    for (const std::string& file : files) {
        mibc::CompileAndStore(
            compiler, file,
            [&](const std::string& m) {
                auto it = corpus.find(m);
                return it == corpus.end() ? std::string() : it->second;
            },
            store);
        // The list covers the latest file alone, so the counts are added up file by file.
        stored += store.storedModules().size();
        compiler.FinishCompile();
    }
    return stored;
}

std::string Sqlite(const std::string& dbPath, const std::string& sql)
{
    const orvtest::RunResult r = orvtest::run({"sqlite3", dbPath, sql});
    if (r.exitCode != 0)
        throw std::runtime_error("sqlite3 failed: " + sql);
    return r.out;
}

} // namespace mibctest
