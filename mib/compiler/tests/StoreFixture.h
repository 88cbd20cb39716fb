#pragma once
// A fresh MIB database in a temporary folder (with its SMIDB source folder), the corpus of test
// modules indexed by module name, and a compile of one corpus module into the database.
#include "RecordingUi.h"

#include <mib/compiler/DbWriter.h>
#include <tests/support/TestSupport.h>

#include <map>
#include <string>
#include <vector>

namespace mibctest {

// The corpus directory: MIB_CORPUS, else the modules under tests/data/mibs.
std::string CorpusRoot();
// Module name (file name without extension) -> path, over the folder and all its subfolders.
std::map<std::string, std::string> IndexCorpus(const std::string& root);

struct FreshDatabase {
    orvtest::TempDir dir;
    std::string path;
    std::string sourceFolder;
    plat::db::Database db;
    FreshDatabase();
};

// Compiles and stores each file with a silent compiler, imports found among the corpus modules;
// the number of modules stored.
size_t StoreFiles(FreshDatabase& fresh, const std::vector<std::string>& files,
                  const std::map<std::string, std::string>& corpus);
// The same into an open database and its source folder.
size_t StoreFiles(plat::db::Database& db, const std::string& sourceFolder, const std::vector<std::string>& files,
                  const std::map<std::string, std::string>& corpus);

// Runs a query with the sqlite3 tool and returns its output (rows one per line, '|' between columns).
std::string Sqlite(const std::string& dbPath, const std::string& sql);

} // namespace mibctest
