#pragma once
// A private installation for one test: per-user store, runtime folder and root in a temporary
// folder, and a fresh MIB database (with its SMIDB folder) that the compiler's settings point at.
#include <memory>
#include <string>

#include <StoreFixture.h>

namespace kelvrintest {

class Installation {
public:
    Installation();
    ~Installation();

    // A MIB module the project carries for its tests (SNMPv2-MIB, IF-MIB, IANAifType-MIB ...).
    static std::string mib(const std::string& name);
    // The database file, its folder and the SMIDB source folder.
    std::string databasePath() const { return fresh->path; }
    std::string sourceFolder() const { return fresh->sourceFolder + "/"; }
    // Rows of a statement, by the sqlite3 tool.
    std::string q(const std::string& sql) const { return mibctest::Sqlite(fresh->path, sql); }
    // The per-user store's text.
    std::string userStore() const;

    orvtest::TempDir tmp;
    std::unique_ptr<mibctest::FreshDatabase> fresh;
};

} // namespace kelvrintest
