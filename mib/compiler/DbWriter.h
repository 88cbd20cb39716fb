#pragma once
// Stores the modules of a successful compile into the MIB database: per module M the object table
// [M], the definition table [M_Trap], the compliance tables when M has MODULE-COMPLIANCE
// statements, its MetaBase row and a copy of its source in the database's SMIDB folder.
//
//   mibc::Compiler compiler(ui);
//   mibc::ModuleStore store(compiler, db, paths.sourceFolder());
//   store.confirmOverwrite = [&](const std::string& m) { return askUser(m); };
//   if (mibc::CompileAndStore(compiler, file, locate, store)) showTree(store.storedModules());
//
// Each module is written in one transaction: a failure leaves the database as it was before
// that module. The source copy only takes its names once the modules are committed and both the
// commits and the copy are on disk; the run reports success only then.
#include "Compiler.h"

#include <mib/dbbuild/ModuleCatalogue.h>
#include <plat/Paths.h>
#include <plat/db/Database.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mibc {

// The settings the module store gives its connection (page cache and file map).
extern const char* const kModuleStoreSettings;

class ModuleStore {
public:
    // sourceFolder: the folder of stored sources ("<database directory>/SMIDB/"); it must exist.
    ModuleStore(Compiler& compiler, plat::db::Database db, std::string sourceFolder);

    // Asked before a module already in the catalogue is replaced; false keeps the stored one.
    // Without it the stored module is replaced.
    std::function<bool(const std::string& moduleName)> confirmOverwrite;

    // Stores every module of the main file of the last successful compile (after AssignNodeNames).
    // Lists " [ COMPILED SUCCESSFULLY ] " at the end; a database or file error is listed, ends the
    // run and makes it return false.
    bool SaveCompiledModules();

    // The modules written by the last SaveCompiledModules, in source order (cleared when a new
    // compile starts through CompileAndStore).
    const std::vector<std::string>& storedModules() const { return stored_; }
    void clearStoredModules() { stored_.clear(); }
    // The catalogue as it is after the last SaveCompiledModules, read when first asked for (throws
    // plat::db::DbError when it cannot be read).
    const std::vector<mibdb::CatalogueEntry>& catalogue();

    // A template table's fields, their positions by name and the widths of its text fields (0
    // for the others); every module table is made from one, so its layout is read once per
    // store, not once per module.
    struct Layout {
        std::vector<plat::db::FieldDef> fields;
        std::unordered_map<std::string, size_t> position;
        std::vector<int> textWidths;
        std::string insertColumns; // " (a, b) VALUES (?, ?)": an INSERT's text after the table name
    };

private:
    const Layout& layout(const std::string& table);
    std::unordered_map<std::string, Layout> layouts_;
    class RowInsert;

    // The definition rows of a base module's table by their exact name (the first row of each
    // name; no columns for a row that is neither a type nor a textual convention), read once per
    // store: the base modules are never replaced. `exists` is false when the table is missing.
    struct BaseDefinitions {
        bool exists = false;
        std::unordered_map<std::string, std::vector<std::pair<std::string, plat::db::Value>>> rows;
    };
    const BaseDefinitions& baseDefinitions(const std::string& module);
    std::unordered_map<std::string, BaseDefinitions> baseDefinitions_;

    // What one run of SaveCompiledModules needs of the whole tree, gathered in one walk so that
    // the cost of storing a module does not grow with the modules stored before it.
    struct TreeItem {
        SmiNode* node;
        std::string oid;
    };
    struct RunIndex {
        std::unordered_map<std::string, SmiModule*> modules;            // first module of each name
        std::unordered_map<std::string, std::vector<TreeItem>> nodesOf; // module name -> its nodes, preorder
        std::unordered_map<std::string, std::vector<TreeItem>> named;   // root name -> nodes so named, preorder
        std::shared_ptr<const std::string> source;                      // the main file's text, read once
        // The copy of the main file, written by the first module stored, and its flush to disk,
        // which runs beside the rest of the run (declared after the file: waited for before it goes).
        std::unique_ptr<plat::UnnamedFile> copy;
        struct Flush {
            std::future<bool> done;
            Flush() = default;
            Flush(Flush&&) = default;
            Flush& operator=(Flush&&) = default;
            ~Flush()
            {
                if (done.valid())
                    done.wait();
            }
        } copyFlushed;
        std::vector<std::string> copyPaths; // the copies' final names, one per module committed
    };
    void IndexRun();
    // Stores one module of the run, in the steps below: whether it may be stored, its source
    // copy, its rows gathered in memory, then its tables written in one transaction.
    bool SaveModule(size_t index);
    struct ModuleRows;
    // False when the module is kept as it is (a base module, or the user declined to replace it);
    // throws for a name whose tables cannot be made.
    bool MayStore(const std::string& moduleName);
    // Writes the run's source copy under a work name (once per run); the copy's final path for
    // this module.
    std::string WriteSourceCopy(const std::string& moduleName);
    // The object rows of the module's nodes and the ancestors they need; settles the module's root.
    void CollectObjectRows(StoredModule& sm, const SmiModule* mod, ModuleRows& rows);
    void CollectDefinitionRows(const SmiModule* mod, ModuleRows& rows);
    void CollectTrapRows(const SmiModule* mod, ModuleRows& rows);
    void CollectComplianceRows(const SmiModule* mod, ModuleRows& rows);
    // Marks the rows of the module's identity and groups with their kinds and texts.
    void MarkIdentityAndGroups(const SmiModule* mod, ModuleRows& rows);
    void WriteModuleTables(const StoredModule& sm, const SmiModule* mod, const ModuleRows& rows);
    void WarnMissing(const std::string& what, const std::string& name, const std::string& moduleName);
    // Once the run's commits are on disk: puts the copies of the modules committed in this run in
    // place. False (with a message) when the copy did not reach the disk.
    bool PlaceSourceCopies();
    RunIndex run_;

    Compiler& c_;
    plat::db::Database db_;
    std::string sourceFolder_;
    std::vector<std::string> stored_;
    std::vector<mibdb::CatalogueEntry> catalogue_;
    bool catalogueRead_ = false;
};

// A whole compile run: module checks on, compile with import resolution, naming pass, storing.
// `mayReplace` is Compiler::Compile's question on the main module's name. Returns true when the
// compile succeeded and every module was stored (or declined).
bool CompileAndStore(Compiler& compiler, const std::string& mainFile, const ModuleLocator& locate, ModuleStore& store,
                     const std::function<bool(const std::string&)>& mayReplace = {});

} // namespace mibc
