#include "ModuleCatalogue.h"

#include "BaseModules.h"
#include "MibSchema.h"

#include <plat/Text.h>
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>

#include <fmt/format.h>
#include <sqlite3.h>

namespace mibdb {

namespace {

using plat::db::Database;

// Runs one statement with a module name bound to ?1; true when it gave a row. Straight to the
// engine: a compile's store runs these for every module.
bool RunForModule(Database& db, const char* sql, const std::string& module)
{
    sqlite3* h = db.handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw plat::db::DbError(fmt::format("cannot prepare \"{}\": {}", sql, sqlite3_errmsg(h)));
    }
    sqlite3_bind_text64(st, 1, module.data(), module.size(), SQLITE_STATIC, SQLITE_UTF8);
    const int rc = sqlite3_step(st);
    const std::string error = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(h);
    sqlite3_finalize(st);
    if (!error.empty())
        throw plat::db::DbError(fmt::format("\"{}\" failed for {}: {}", sql, module, error));
    return rc == SQLITE_ROW;
}

bool IsFixedTableName(const std::string& name)
{
    for (const TableLayout* t : fixedTables())
        if (plat::sameText(name, t->name))
            return true;
    for (const MetaBaseRow& base : baseMetaBaseRows())
        if (plat::sameText(name, base.moduleName) || plat::sameText(name, std::string(base.moduleName) + kTrapSuffix))
            return true;
    return false;
}

} // namespace

bool IsBaseModuleName(const std::string& name)
{
    for (const MetaBaseRow& base : baseMetaBaseRows())
        if (plat::sameText(name, base.moduleName))
            return true;
    return false;
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::vector<CatalogueEntry> ReadCatalogue(Database& db)
{
    // Read after every compile run, so straight from the engine: the catalogue's three text
    // columns need none of the row set's conversions.
    static const char sql[] =
        // The order of MetaBase's primary index: names descending, without regard to case.
        "SELECT Module_Name, Root_ID, Imported_Module FROM MetaBase ORDER BY Module_Name COLLATE NOCASE DESC";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql, sizeof sql - 1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw plat::db::DbError(fmt::format("cannot read the module list: {}", sqlite3_errmsg(db.handle())));
    }
    auto text = [st](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))) : std::string();
    };
    std::vector<CatalogueEntry> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back({text(0), text(1), text(2)});
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw plat::db::DbError(fmt::format("cannot read the module list: {}", sqlite3_errstr(rc)));
    return out;
}

std::string ReadStoredSourceName(Database& db, const std::string& module)
{
    plat::db::Query q(db);
    q.setSql("SELECT Source_Path FROM MetaBase WHERE StrComp(Module_Name, :m, 0) = 0");
    q.paramByName("m").setValue(module);
    q.open();
    const std::string source = q.eof() ? std::string() : q.fieldByName("Source_Path").asString();
    q.close();
    return source;
}

bool CatalogueHas(Database& db, const std::string& module)
{
    return RunForModule(db, "SELECT 1 FROM MetaBase WHERE Module_Name = ?1", module);
}

std::vector<std::string> ModuleTableNames(const std::string& m)
{
    return {m, m + kTrapSuffix, m + kModuleCompSuffix, m + kModuleCompModuleSuffix, m + kModuleCompComponentSuffix};
}

std::string ReservedModuleTable(const std::string& module)
{
    for (const std::string& t : ModuleTableNames(module)) {
        plat::db::quoteIdentifier(t); // refuses a name that cannot be a table name
        if (IsFixedTableName(t))
            return t;
    }
    return {};
}

void DropModule(Database& db, const std::string& module)
{
    // The first look-up brings the schema up to date, should another program have changed it;
    // the transaction keeps it so, and the other tables are looked up in it as it stands.
    bool schemaRead = false;
    for (const std::string& t : ModuleTableNames(module)) {
        const bool exists = schemaRead ? sqlite3_table_column_metadata(db.handle(), "main", t.c_str(), nullptr, nullptr,
                                                                       nullptr, nullptr, nullptr, nullptr) == SQLITE_OK
                                       : db.tableExists(t);
        schemaRead = true;
        if (exists)
            db.dropTable(t);
    }
    RunForModule(db, "DELETE FROM MetaBase WHERE Module_Name = ?1", module);
}

bool RemoveStoredModule(Database& db, const std::string& module, std::string* error)
{
    if (IsBaseModuleName(module)) {
        if (error)
            *error = "You can't remove a built-in MIB";
        return false;
    }
    try {
        if (!ReservedModuleTable(module).empty())
            throw plat::db::DbError(fmt::format("\"{}\" is not a stored module", module));
        plat::db::Transaction transaction(db);
        DropModule(db, module);
        transaction.commit();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

} // namespace mibdb
