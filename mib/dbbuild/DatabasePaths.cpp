/*
 * Derives the database paths from the installation directory, keeps them in one process-wide
 * object, and opens the database through them. GetDatabasePaths fills that object and sets the
 * aliases, databasePaths only reads it, and OpenMibDatabase fills it on first need.
 */
#include "DatabasePaths.h"

#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/Settings.h>
#include <plat/db/Database.h>
#include <plat/db/Error.h>

#include <fmt/format.h>

#include <filesystem>

namespace mibdb {
namespace {

// Both accessors return a reference to this object, so a later GetDatabasePaths changes what
// earlier callers see.
DatabasePaths g_paths;

std::string currentDirectory()
{
    // The error_code form does not throw when the directory cannot be determined; "." then keeps
    // the derived paths relative.
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

std::string readInstallDirectory()
{
    return plat::readSetting(kExePathKey, kExePathValue);
}

} // namespace

std::string DatabasePaths::sourceFolder() const
{
    return directory + "/SMIDB/";
}

DatabasePaths pathsForDirectory(const std::string& directory)
{
    DatabasePaths p;
    p.directory = plat::toSlashes(directory);
    p.databasePath = p.directory + "/smidb.mdb";
    p.creationToolPath = p.directory + "/createdb.exe";
    return p;
}

const DatabasePaths& GetDatabasePaths()
{
    std::string dir = readInstallDirectory();
    g_paths = pathsForDirectory(dir.empty() ? currentDirectory() : dir);
    // Set after the assignment above, which replaces the whole object and resets the flag to
    // false.
    g_paths.fromSettings = !dir.empty();
    for (const char* alias : {"SMIDB", "Mib_Database"})
        plat::db::setAlias(alias, g_paths.databasePath);
    return g_paths;
}

const DatabasePaths& databasePaths()
{
    return g_paths;
}

bool ClearFirstTimeRunning(std::string* error)
{
    try {
        plat::Registry reg(plat::Hive::LocalMachine);
        if (!reg.openKey(kFieldnetKey, true))
            throw plat::RegistryError("the key cannot be opened or created");
        reg.writeInteger(kFirstTimeRunningValue, 0);
        reg.closeKey();
        return true;
    } catch (const std::exception& e) {
        // kFieldnetKey begins with a backslash, so it follows the hive name without a separator.
        if (error)
            *error = fmt::format("Cannot write \"{}\" under HKEY_LOCAL_MACHINE{}: {}", kFirstTimeRunningValue,
                                 kFieldnetKey, e.what());
        return false;
    }
}

plat::db::Database OpenMibDatabase()
{
    if (databasePaths().databasePath.empty())
        GetDatabasePaths();
    return plat::db::Database::open(databasePaths().databasePath, [](const plat::db::Database& db) {
        // This check runs as part of opening: a non-empty damage text becomes a DbError that names
        // the file.
        if (const std::string damage = db.damage(); !damage.empty())
            throw plat::db::DbError(fmt::format("The MIB database {} is damaged: {}", db.path(), damage));
    });
}

} // namespace mibdb
