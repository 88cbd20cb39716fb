#pragma once
// Where the MIB database lives, and the record that a MIB program has run.
//
// The installation directory comes from the registry value "ExecutePathNoName" under
// "SOFTWARE\Corvane\Corvane Mib Compiler\ExePath" (HKEY_LOCAL_MACHINE); when it is empty or cannot
// be read, the process's current directory is used. The text is used as read (a final separator
// gives a doubled one in the derived paths).
#include <plat/db/Database.h>

#include <string>

namespace mibdb {

struct DatabasePaths {
    std::string directory;        // without a final separator
    std::string databasePath;     // directory + "/smidb.mdb"
    std::string creationToolPath; // directory + "/createdb.exe"
    bool fromSettings = false;    // the directory is the installation's (not the current directory)
    // The folder of stored module sources beside the database: directory + "/SMIDB/".
    std::string sourceFolder() const;
};

inline constexpr const char* kExePathKey = "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath";
inline constexpr const char* kExePathValue = "ExecutePathNoName";
inline constexpr const char* kFieldnetKey = "\\SOFTWARE\\Corvane\\Fieldnet";
inline constexpr const char* kFirstTimeRunningValue = "First Time Running";

// The paths derived from a directory.
DatabasePaths pathsForDirectory(const std::string& directory);

// Reads the registry and sets the program's paths and the database aliases "SMIDB" and
// "Mib_Database" (never fails: every registry problem leads to the current directory). Returns the
// paths it set.
const DatabasePaths& GetDatabasePaths();
// The paths set by the last GetDatabasePaths (empty texts before it ran).
const DatabasePaths& databasePaths();

// Opens the MIB database at the program's database path (computing the paths first when they are
// not set yet). Throws plat::db::DbError when it cannot be opened.
plat::db::Database OpenMibDatabase();

// Records that the program has run: "First Time Running" = 0 under "SOFTWARE\Corvane\Fieldnet".
// The value goes to the per-user store (the machine store is read-only to the programs); a
// missing key is created there. Returns false with a message when it cannot be written; the
// caller reports it and ends with a non-zero status.
bool ClearFirstTimeRunning(std::string* error = nullptr);

} // namespace mibdb
