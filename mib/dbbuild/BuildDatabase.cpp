/*
 * Builds the MIB database as a SQLite file, turning static table layouts and static base-module
 * rows into tables and records. CreateAccessDatabase opens the work file and leaves it open in
 * db_; BuildDatabase then runs its stages on that connection, commits, closes it and moves the
 * file to path_. done_ tells the destructor whether a work file may still need removing. The
 * language identifier takes a round trip: the build stores a number in the SQLite header, and
 * recordedLocaleText turns that number back into the locale text.
 */
#include "BuildDatabase.h"

#include "BaseModules.h"
#include "DaoLocale.h"
#include "MibSchema.h"

#include <plat/db/Dataset.h>
#include <plat/db/Error.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace mibdb {
namespace {

// Translates a table layout into the data layer's field definitions, keeping the layout's order.
// That order matters because fillDefinitionTable reaches Description by its position and not by
// its name.
std::vector<plat::db::FieldDef> fieldDefs(const TableLayout& layout)
{
    std::vector<plat::db::FieldDef> defs;
    for (const FieldDef& f : layout.fields) {
        plat::db::FieldDef d;
        d.name = f.name;
        d.size = f.size;
        // No field is required, so a row may be posted with fields left unset, as fillObjectTable
        // does for Status and Description.
        d.required = false;
        switch (f.type) {
        case FieldType::Text: d.type = plat::db::FieldType::String; break;
        case FieldType::Integer: d.type = plat::db::FieldType::Integer; break;
        case FieldType::Memo: d.type = plat::db::FieldType::Memo; break;
        }
        defs.push_back(std::move(d));
    }
    return defs;
}

// Uses lstat and not stat, so a symbolic link at the path counts as existing even when its target
// is gone. A lookup that fails for another reason, such as a directory that cannot be searched,
// also gives false.
bool pathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The LANGID a locale text names (";LANGID=0x0409;CP=1252;COUNTRY=0;" gives 0x0409).
int languageIdOfLocaleText(const std::string& text)
{
    // A text without the marker gives 0, the same value recordedLocaleText takes to mean that no
    // locale was recorded.
    size_t at = text.find("LANGID=0x");
    if (at == std::string::npos)
        return 0;
    // The marker is 9 characters long, so parsing starts at the first hex digit. strtol stops at
    // the semicolon: "0409;CP=1252" is read as 0x0409, which is 1033.
    return static_cast<int>(std::strtol(text.c_str() + at + 9, nullptr, 16));
}

void setUserVersion(const plat::db::Database& db, int value)
{
    std::string sql = fmt::format("PRAGMA user_version = {}", value);
    char* err = nullptr;
    if (sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases the buffer it points to.
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw plat::db::DbError(fmt::format("Cannot record the locale of {}: {}", db.path(), msg));
    }
}

} // namespace

TBuildDatabase::TBuildDatabase(std::string databasePath, std::uint16_t languageId)
    : path_(std::move(databasePath)), languageId_(languageId)
{}

TBuildDatabase::TBuildDatabase(std::string databasePath)
    : TBuildDatabase(std::move(databasePath), systemDefaultLanguageId())
{}

// done_ is false until BuildDatabase has put the file in place, so leaving scope early, after an
// error or without calling BuildDatabase, removes the work file.
TBuildDatabase::~TBuildDatabase()
{
    if (!done_)
        discardWork();
}

std::string TBuildDatabase::workPath() const
{
    return path_ + ".part";
}

// Returns to the state before CreateAccessDatabase: roll back, close, then delete. It can be
// called when nothing is open or no file exists, since the results of unlink are ignored. It does
// not touch path_.
void TBuildDatabase::discardWork()
{
    if (db_.connected()) {
        try {
            if (db_.inTransaction())
                db_.rollback();
        } catch (const std::exception&) {
            // The work file is removed below: whatever a failed rollback left in it goes with it.
        }
        db_.close();
    }
    // The rollback journal must go with the work file. SQLite would otherwise find a stale journal
    // beside the next work file of the same name and could try to replay it.
    const std::string work = workPath();
    ::unlink(work.c_str());
    ::unlink((work + "-journal").c_str());
}

CreateResult TBuildDatabase::CreateAccessDatabase()
{
    // This test comes before discardWork, so a refusal leaves a work file from an earlier build as
    // it was.
    if (pathExists(path_))
        return {CreateStatus::AlreadyExists, "Please remove " + path_ + " first."};
    const std::string failed =
        "Incompatible Microsoft Access version.\n Please create a blank database manually : " + path_;
    // A work file left by an interrupted build is not a database of anyone's: start afresh.
    discardWork();
    // Set again here so that an object that has already finished one build cleans up after the
    // next one too.
    done_ = false;
    try {
        db_ = plat::db::Database::create(workPath());
    } catch (const std::exception&) {
        discardWork();
        return {CreateStatus::Failed, failed};
    }
    return {CreateStatus::Created, {}};
}

void TBuildDatabase::createTable(const TableLayout& layout, const std::string& name)
{
    db_.createTable(name, fieldDefs(layout));
}

void TBuildDatabase::CreateDefinitionTable(const std::string& name)
{
    createTable(kTrapSample, name);
}

void TBuildDatabase::CreateObjectTable(const std::string& name)
{
    createTable(kWorkingDatabase, name);
}

// Runs in the same stage that creates the table and before fillMetaBase, so the indexes are kept
// up to date as the catalogue rows are posted.
void TBuildDatabase::makeMetaBaseIndexes()
{
    plat::db::Query query(db_);
    query.close();
    query.setSql(kMetaBaseIndex1);
    query.execute();
    query.close();
    query.setSql(kMetaBaseIndex2);
    query.execute();
}

void TBuildDatabase::fillMetaBase()
{
    plat::db::Table t(db_, kMetaBase.name);
    t.open();
    t.first();
    for (const MetaBaseRow& r : baseMetaBaseRows()) {
        t.append();
        t.fieldByName("Module_Name").setAsString(r.moduleName);
        t.fieldByName("Root_ID").setAsString(r.rootId);
        t.fieldByName("Imported_Module").setAsString(r.importedModule);
        t.fieldByName("Source_Path").setAsString(r.sourcePath);
        t.fieldByName("Snmp_Version").setAsInteger(r.snmpVersion);
        t.fieldByName("Import_Detail").setAsString(r.importDetail);
        t.post();
    }
    t.close();
}

// Adds one record for each static row to a table that an earlier stage has created. The module
// name comes from the table's description, since the rows do not carry it.
void TBuildDatabase::fillObjectTable(const BaseObjectTable& bt)
{
    plat::db::Table t(db_, bt.table);
    t.open();
    t.first();
    for (const BaseObjectRow& r : bt.rows) {
        t.append();
        t.fieldByName("Label").setAsString(r.label);
        t.fieldByName("OID").setAsString(r.oid);
        t.fieldByName("Parent_OID").setAsString(r.parentOid);
        // 16 is kSyntaxNone in MibCodes.h: these nodes are plain OBJECT IDENTIFIER assignments
        // with no syntax of their own.
        t.fieldByName("Mib_Syntax").setAsInteger(16);
        t.fieldByName("MIB_Module_Name").setAsString(bt.module);
        if (r.status >= 0)
            t.fieldByName("Status").setAsInteger(r.status);
        if (r.description)
            t.fieldByName("Description").setAsString(r.description);
        t.post();
    }
    t.close();
}

// Works like fillObjectTable, but for textual conventions, whose descriptions storedDescription
// first brings into their stored form.
void TBuildDatabase::fillDefinitionTable(const BaseDefinitionTable& bt)
{
    plat::db::Table t(db_, bt.table);
    t.open();
    t.first();
    for (const BaseConventionRow& r : bt.rows) {
        t.append();
        t.fieldByName("Name").setAsString(r.name);
        t.fieldByName("Type").setAsInteger(2);
        t.fieldByName("MIB_Module_Name").setAsString(bt.module);
        t.fieldByName("Number").setAsInteger(0);
        // Description is the definition table's field at position 4.
        t.fields(kDescriptionPos).setAsString(storedDescription(r));
        t.fieldByName("Numerical_Syntax").setAsInteger(r.numericalSyntax);
        t.fieldByName("Base_Syntax").setAsInteger(r.baseSyntax);
        t.fieldByName("Composed_Syntax").setAsInteger(r.composedSyntax);
        // Status is stored as text here, unlike the integer Status of an object table.
        // ConventionStatusText compares it as text, so a current base row must hold exactly "1".
        t.fieldByName("Status").setAsString(std::to_string(r.status));
        t.fieldByName("Size_List").setAsString(r.sizeList);
        t.fieldByName("Display_Hint").setAsString(r.displayHint);
        t.post();
    }
    t.close();
}

void TBuildDatabase::BuildDatabase(const std::function<void(int stage)>& stageDone)
{
    // A successful build closes db_, so calling this twice without a new CreateAccessDatabase ends
    // here. The check stands outside the try block and discards nothing.
    if (!db_.connected())
        throw plat::db::DbError("The MIB database file has not been created: " + path_);
    const std::string work = workPath();
    try {
        // SQLite can roll back table creation as well as rows, so one transaction covers the
        // header value, the tables and their contents.
        db_.startTransaction();
        // The collating order the file was made for, recorded in its header.
        setUserVersion(db_, languageIdOfLocaleText(localeTextForLanguage(languageId_)));
        // The position in this array is the stage number given to the caller, and a table must be
        // created in an earlier stage than the one that fills it. Keep kStageCount equal to the
        // number of entries: a larger count would leave empty functions, which throw when called.
        const std::function<void()> stages[kStageCount] = {
            [&] { createTable(kCreatorMetaBase, kCreatorMetaBase.name); },
            [&] {
                createTable(kMetaBase, kMetaBase.name);
                makeMetaBaseIndexes();
            },
            [&] { fillMetaBase(); },
            [&] { createTable(kModuleComplianceComponentSample, kModuleComplianceComponentSample.name); },
            [&] { createTable(kModuleComplianceModuleSample, kModuleComplianceModuleSample.name); },
            [&] { createTable(kModuleComplianceSample, kModuleComplianceSample.name); },
            [&] { createTable(kModuleIdentitySample, kModuleIdentitySample.name); },
            [&] { CreateDefinitionTable(kTrapSample.name); },
            [&] { CreateObjectTable(kWorkingDatabase.name); },
            [&] {
                CreateObjectTable("RFC1155-SMI");
                CreateDefinitionTable("RFC1155-SMI_Trap");
            },
            [&] { fillObjectTable(kRfc1155SmiObjects); },
            [&] {
                CreateObjectTable("RFC-1212");
                CreateDefinitionTable("RFC-1212_Trap");
            },
            [&] { CreateDefinitionTable("RFC-1215_Trap"); },
            [&] { CreateDefinitionTable("SNMPv2-Conf_Trap"); },
            [&] {
                CreateObjectTable("SNMPv2-SMI");
                CreateDefinitionTable("SNMPv2-SMI_Trap");
            },
            [&] { fillObjectTable(kSnmpv2SmiObjects); },
            [&] { CreateDefinitionTable("SNMPv2-TC_Trap"); },
            [&] { fillDefinitionTable(kSnmpv2TcDefinitions); },
            [&] {
                CreateObjectTable("SNMPv2-TM");
                CreateDefinitionTable("SNMPv2-TM_Trap");
            },
            [&] { fillObjectTable(kSnmpv2TmObjects); },
            [&] { fillDefinitionTable(kSnmpv2TmDefinitions); },
        };
        for (int i = 0; i < kStageCount; ++i) {
            stages[i]();
            // The callback runs inside the transaction and the try block, so an exception thrown
            // by it abandons the build just as a failing stage does.
            if (stageDone)
                stageDone(i + 1);
        }
        db_.commit();
        // The connection is closed before the file gets its final name, so SQLite does not hold it
        // open under the work name.
        db_.close();
        // Put the finished file in place; link() refuses to replace a file that appeared meanwhile.
        if (::link(work.c_str(), path_.c_str()) != 0) {
            // errno is saved at once because pathExists and rename may change it before the
            // message is formatted.
            const int err = errno;
            // File systems without hard links: rename, still never over an existing file.
            if (err == EEXIST || pathExists(path_) || ::rename(work.c_str(), path_.c_str()) != 0)
                throw plat::db::DbError(fmt::format("Cannot create {}: {}", path_, std::strerror(err)));
        }
        // From here the database stands under its real name. After link the work name is a second
        // name for the same file and is removed; after rename it is already gone and the unlink
        // has no effect.
        done_ = true;
        ::unlink(work.c_str());
    } catch (...) {
        discardWork();
        throw;
    }
}

// Reads the number written by setUserVersion and looks up its text again. SQLite reports 0 for a
// file where it was never set, which gives an empty string, as does a failed query.
std::string recordedLocaleText(const plat::db::Database& db)
{
    sqlite3_stmt* st = nullptr;
    int id = 0;
    if (sqlite3_prepare_v2(db.handle(), "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        id = sqlite3_column_int(st, 0);
    // Finalizing a null statement does nothing, so this also suits the case where prepare failed.
    sqlite3_finalize(st);
    return id ? localeTextForLanguage(static_cast<std::uint16_t>(id)) : std::string();
}

} // namespace mibdb
