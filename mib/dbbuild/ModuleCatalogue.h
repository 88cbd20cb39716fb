#pragma once
// The stored modules of a MIB database: the catalogue (MetaBase) read as the module lists show it,
// a module's tables, and the removal of a module. The compiler's store writes modules through the
// same table rules.
#include <plat/db/Database.h>

#include <string>
#include <vector>

namespace mibdb {

// The seven modules every MIB database holds from its build; compared without regard to case.
bool IsBaseModuleName(const std::string& name);

// A stored source name (MetaBase's Source_Path) is a plain file name inside the source folder:
// not empty, no separator, not "." or "..".
bool IsPlainFileName(const std::string& name);

// One entry of a module list, read from MetaBase in the order of its primary index (module names
// descending, without regard to case).
struct CatalogueEntry {
    std::string moduleName;
    std::string rootId;
    std::string importedModule;
};
// Throws plat::db::DbError when the catalogue cannot be read.
std::vector<CatalogueEntry> ReadCatalogue(plat::db::Database& db);
// MetaBase's Source_Path of a module (its name compared exactly); "" when there is no row.
std::string ReadStoredSourceName(plat::db::Database& db, const std::string& moduleName);
// Whether MetaBase has a row of the module (its name compared exactly).
bool CatalogueHas(plat::db::Database& db, const std::string& moduleName);

// A module's tables: object, definition and the three compliance tables, in this order.
std::vector<std::string> ModuleTableNames(const std::string& moduleName);
// The first table of the module that is one of the database's fixed tables or a base module's
// table (compared without regard to case); "" when none is. Throws plat::db::DbError for a module
// name that cannot be part of a table name.
std::string ReservedModuleTable(const std::string& moduleName);

// Drops a module's tables (those that exist) and its catalogue row, inside the caller's
// transaction; throws plat::db::DbError when the database refuses.
void DropModule(plat::db::Database& db, const std::string& moduleName);

// Removes a stored module: its tables and its MetaBase row, in one transaction; its source copy
// stays in the source folder. Refuses the base modules and names that cannot be table names.
// Returns false with a message when refused or when the database refused the change (nothing is
// then removed).
bool RemoveStoredModule(plat::db::Database& db, const std::string& moduleName, std::string* error = nullptr);

} // namespace mibdb
