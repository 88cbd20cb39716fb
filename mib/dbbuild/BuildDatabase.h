#pragma once
// The first-run build of the MIB database: the empty file, every fixed table and template, the
// tables of the seven base modules and their rows.
//
// The build writes into a work file beside the database ("smidb.mdb.part") inside one transaction
// and moves it to its name only when every stage has succeeded, so an interrupted or failed build
// never leaves a smidb.mdb that looks complete; the next build removes a left-over work file and
// starts again.
//
//   TBuildDatabase build(paths.databasePath);
//   if (build.CreateAccessDatabase().status != CreateStatus::Created) ... report, end
//   build.BuildDatabase([&](int stage) { gauge.step(); });   // throws plat::db::DbError
#include <plat/db/Database.h>

#include <cstdint>
#include <functional>
#include <string>

namespace mibdb {

struct TableLayout;

enum class CreateStatus {
    Created,       // the empty database file is ready for the build
    AlreadyExists, // a file exists at the database path: nothing was touched
    Failed,        // the file could not be created
};

struct CreateResult {
    CreateStatus status = CreateStatus::Failed;
    std::string message; // the text to show for AlreadyExists and Failed
};

class TBuildDatabase {
public:
    static constexpr int kStageCount = 21;

    // languageId decides the locale text recorded with the file (see DaoLocale.h).
    explicit TBuildDatabase(std::string databasePath, std::uint16_t languageId);
    explicit TBuildDatabase(std::string databasePath); // the system's default language
    ~TBuildDatabase();                                 // an unfinished build's work file is removed
    TBuildDatabase(const TBuildDatabase&) = delete;
    TBuildDatabase& operator=(const TBuildDatabase&) = delete;

    const std::string& databasePath() const { return path_; }
    std::string workPath() const;

    // Makes the empty database file. Refuses when a file exists at the database path
    // ("Please remove <path> first."), whatever it holds.
    CreateResult CreateAccessDatabase();

    // Runs the 21 stages in order, calling stageDone(n) after stage n. Needs a successful
    // CreateAccessDatabase. A failing stage throws plat::db::DbError (with the data layer's
    // message); nothing of the build is then kept, and the build can be run again from
    // CreateAccessDatabase.
    void BuildDatabase(const std::function<void(int stage)>& stageDone = {});

    // Table creation with the layouts of the templates.
    void CreateDefinitionTable(const std::string& name);
    void CreateObjectTable(const std::string& name);

private:
    void createTable(const TableLayout& layout, const std::string& name);
    void makeMetaBaseIndexes();
    void fillMetaBase();
    void fillObjectTable(const struct BaseObjectTable& t);
    void fillDefinitionTable(const struct BaseDefinitionTable& t);
    void discardWork();

    std::string path_;
    std::uint16_t languageId_;
    plat::db::Database db_;
    bool done_ = false;
};

// The locale text recorded in a MIB database file by the build (empty when none is recorded).
std::string recordedLocaleText(const plat::db::Database& db);

} // namespace mibdb
