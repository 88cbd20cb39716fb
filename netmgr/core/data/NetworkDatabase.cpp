/*
 * Opens and checks the network database file, rebuilds its map rows, and carries the node model to
 * and from its tables. Loading reads the tables into look-up maps and joins them in memory into
 * one node per device and domain. Saving follows the change states of the nodes inside one
 * transaction and resets them after the commit. SNMP rows are tied to devices by address, not by
 * DeviceID, so a changed address has to be carried over to the SNMP row as well.
 */
#include "NetworkDatabase.h"

#include "NetAddress.h"
#include "NodeIcons.h"
#include "TopologyStore.h"

#include <plat/FileCause.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/Rtl.h>
#include <plat/Settings.h>
#include <plat/Text.h>
#include <plat/db/Dataset.h>
#include <plat/db/NetworkSchema.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace netmgr {

using plat::db::Database;
using plat::db::DbError;
using plat::db::Query;
using plat::db::Table;
using plat::db::Value;

namespace {

using Params = std::vector<std::pair<std::string, Value>>;

// The largest value of an integer column, or nothing on an empty table.
std::optional<long long> MaxOf(Database& db, const char* table, const char* column)
{
    // An SQL max() over an empty table still gives one row, with a null in it, so the null test is
    // what finds the empty table.
    Query q(db);
    q.setSql(fmt::format("select max({}) as Largest from {}", column, table));
    q.open();
    plat::db::Field& f = q.fieldByName("Largest");
    if (q.isEmpty() || f.isNull())
        return std::nullopt;
    return f.asLargeInt();
}

// Runs `work` inside the connection's transaction, or in one of its own when none is open.
template <typename F>
void InTransaction(Database& db, F&& work)
{
    // commit() is reached only when `work` returns; an exception from it passes by without
    // committing. With JoinOpen a caller can put several of these functions into one transaction
    // of its own.
    plat::db::Transaction transaction(db, plat::db::Transaction::JoinOpen);
    work();
    transaction.commit();
}

std::uint32_t StoredAddress(const std::string& dotted)
{
    return ParseAddress(dotted).value_or(0);
}

} // namespace

namespace {

// Refuses a database file that is not a network database: one with tables, but not every table
// and column of the network schema. A file without any table is an empty network database.
void CheckNetworkDatabase(const Database& db)
{
    // A damaged file is never offered for work: what could not be read would be missing from the
    // tree, and a save would write the loss over it.
    if (const std::string damage = db.damage(); !damage.empty())
        throw DbError(fmt::format("Cannot open the network database {}: the file is damaged. Nothing was read from "
                                  "it and nothing written to it: it is left as it was, to be repaired or replaced by "
                                  "a copy kept elsewhere (SQLite: {})",
                                  db.path(), damage));
    // OpenNetworkDatabase creates the tables of such a file once this check has let it through.
    if (db.tableNames().empty())
        return;
    // The check goes from the schema to the file, so what is missing refuses the file, while extra
    // tables and columns pass. Column types are not compared.
    for (const plat::db::TableSchema& table : plat::db::networkSchema()) {
        if (!db.tableExists(table.name))
            throw DbError(fmt::format("Cannot open the network database {}: it is not a network database (it has "
                                      "no table {})",
                                      db.path(), table.name));
        const std::vector<plat::db::FieldDef> stored = db.fieldDefs(table.name);
        for (const plat::db::FieldDef& field : table.fields) {
            const bool found = std::any_of(stored.begin(), stored.end(),
                                           [&](const auto& f) { return plat::sameText(f.name, field.name); });
            if (!found)
                throw DbError(fmt::format("Cannot open the network database {}: it is not a network database "
                                          "(table {} has no column {})",
                                          db.path(), table.name, field.name));
        }
    }
}

// Files made before number columns were indexed with their own comparison hold indexes that a
// look-up by number cannot use (every save then reads whole tables): they are made again.
void RepairNumberIndexes(Database& db)
{
    // The stale indexes are collected first and replaced afterwards, so no index is dropped while
    // the list of indexes is still being queried.
    std::vector<std::pair<std::string, const plat::db::TableSchema*>> stale;
    for (const plat::db::TableSchema& table : plat::db::networkSchema()) {
        int n = 0;
        for (const auto& fields : table.indexes) {
            // Index names count from 1 in schema order: the second index of MapTab is
            // "MapTab_idx2". `n` is raised before the test for a missing index, so a gap in the
            // file does not shift the names of the later ones.
            const std::string name = table.name + "_idx" + std::to_string(++n);
            Query q(db);
            q.setSql("select sql from sqlite_master where type='index' and name=:Name");
            q.paramByName("Name").setAsString(name);
            q.open();
            if (q.isEmpty())
                continue;
            // An index counts as numeric only when none of its fields is text; a mixed index keeps
            // its comparison. A field that the schema does not list counts as text here, which
            // leaves its index alone.
            const bool numbers = std::none_of(fields.begin(), fields.end(), [&](const std::string& f) {
                for (const auto& def : table.fields)
                    if (plat::sameText(def.name, f))
                        return def.type == plat::db::FieldType::String || def.type == plat::db::FieldType::Memo;
                return true;
            });
            // sqlite_master keeps the text of the statement that made the index, so the comparison
            // it was made with can be read from there.
            if (numbers && q.fieldByName("sql").asString().find("COLLATE NOCASE") != std::string::npos)
                stale.emplace_back(name, &table);
        }
    }
    if (stale.empty())
        return;
    // Dropping and creating share a transaction, since SQLite treats both as transactional: a
    // failure between them does not commit a file that lacks the index.
    InTransaction(db, [&] {
        for (const auto& [name, table] : stale) {
            db.execute(fmt::format("DROP INDEX {}", plat::db::quoteIdentifier(name)));
            // Turns the name back into a place in the schema: "MapTab_idx2" gives 2, which is
            // indexes[1]. Searching from the end finds the right mark even if a table name holds
            // "_idx" itself.
            const std::size_t n = std::stoul(name.substr(name.rfind("_idx") + 4));
            db.createIndex(name, table->name, table->indexes[n - 1]);
        }
    });
}

} // namespace

// A path that stat() fails on is handed to creation, and a folder is refused with its own message
// before the engine sees it. CheckNetworkDatabase is passed into open(), so the steps that write
// here, creating the schema or repairing indexes, come only after a file has passed it.
Database OpenNetworkDatabase(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return plat::db::createNetworkDatabase(path);
    if (S_ISDIR(st.st_mode))
        throw DbError(fmt::format("Cannot open the network database {}: it is a folder, not a database file", path));
    Database db = Database::open(path, CheckNetworkDatabase);
    // An empty file (laid out by an installation without content) gets the tables too.
    if (db.tableNames().empty())
        plat::db::createSchema(db, plat::db::networkSchema());
    else
        RepairNumberIndexes(db);
    return db;
}

std::string NetworkDatabaseOpenProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fmt::format("Cannot open the network database {}: {}", path, plat::fileCause(path, errno));
    // AT_EACCESS asks with the effective user and group, the ones a later open() is judged by;
    // plain access() would ask with the real ones. errno has to be used before another call can
    // change it.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
        return fmt::format("Cannot open the network database {}: {}", path, plat::fileCause(path, errno));
    return {};
}

std::string NetworkDatabaseWriteProblem(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // "net.db" gives ".", "/net.db" gives "/" and "/data/net.db" gives "/data". Without the case
    // for slash == 0 a file in the root folder would give an empty folder name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string cause;
    // The file first, then the folder (the engine keeps its log beside the file), then its files there.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        cause = plat::fileCause(path, errno);
    else if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        cause = plat::fileCause(folder, errno);
    else
        cause = plat::db::besideFileProblem(path);
    struct statvfs fs {};
    // Free space is looked at only when the access tests found nothing, so a rights problem is
    // named first. f_bavail counts the blocks open to ordinary users, not those reserved for root.
    // If statvfs() itself fails, that is not reported as a problem.
    if (cause.empty() && ::statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == 0)
        cause = plat::fileCause(path, ENOSPC);
    if (cause.empty())
        return {};
    return fmt::format("The network database {} can be read but not changed: {}. Nothing can be saved.", path, cause);
}

void SetNetworkDatabaseAliases()
{
    // Without the setting the aliases stay as they were, and OpenNetworkDatabase then reports an
    // unknown alias if none was set before.
    std::string folder = plat::readSetting(DatabasePathKey, PathValue);
    if (folder.empty())
        return;
    folder = plat::resolvePath(folder);
    if (folder.back() != '/')
        folder += '/';
    // Each alias gets the same file, so code that opens the database under a different one of
    // these names still reaches the same data.
    for (const char* alias : kNetworkDatabaseAliases)
        plat::db::setAlias(alias, folder + NetworkDatabaseFileName);
}

Database OpenNetworkDatabase()
{
    // An alias that is already set wins: the setting is read only when there is none, so a program
    // can point the alias elsewhere before the first open.
    if (!plat::db::aliasPath(kNetworkDatabaseAlias))
        SetNetworkDatabaseAliases();
    auto path = plat::db::aliasPath(kNetworkDatabaseAlias);
    if (!path || path->empty())
        throw DbError(fmt::format("Unknown database alias: {}", kNetworkDatabaseAlias));
    return OpenNetworkDatabase(*path);
}

int NextDeviceID(Database& db)
{
    auto largest = MaxOf(db, "GeneralInfoTab", "DeviceID");
    // Gaps are not filled: with 1, 2 and 5 stored the next is 6. Nothing is reserved, so a second
    // call gives the same number until a row with it has been stored, and deleting the highest row
    // makes its number free again.
    return largest ? int(*largest + 1) : 1;
}

int NextMapID(Database& db)
{
    auto largest = MaxOf(db, "MapTab", "MapID");
    return largest ? int(*largest + 1) : 1;
}

int NextTopologyID(Database& db)
{
    auto largest = MaxOf(db, "TologyInfoTab", "TopologyID");
    if (!largest)
        return 1;
    // Tested before adding one, so the highest identity ever handed out is kMaxTopologyID itself.
    if (*largest >= kMaxTopologyID)
        throw DbError(fmt::format("No topology identity is left: the largest stored TopologyID is {}", *largest));
    return int(*largest + 1);
}

std::vector<RebuildDevice> ReadRebuildDevices(Database& db)
{
    Query q(db);
    q.setSql("select DeviceID, IP, CompanyID from GeneralInfoTab");
    q.open();
    plat::db::Field& id = q.fieldByName("DeviceID");
    plat::db::Field& ip = q.fieldByName("IP");
    plat::db::Field& company = q.fieldByName("CompanyID");
    std::vector<RebuildDevice> devices;
    devices.reserve(std::size_t(q.recordCount()));
    for (q.first(); !q.eof(); q.next())
        devices.push_back({id.asInteger(), ip.isNull() ? 0.0 : ip.asFloat(), company.asInteger()});
    // A null address becomes 0, for which HasSubnet is false: such a device gets no subnet domain
    // but still appears under its company.
    return devices;
}

bool RebuildMaps(Database& db, CCompanyInfo& companies, int& nextMapID, const RebuildProgress& progress)
{
    {
        // The inner block closes this table before the rebuild writes to MapTab. One existing row
        // is enough to refuse the rebuild, so maps that the user has made are not overwritten.
        Table maps(db, "MapTab");
        maps.open();
        if (!maps.isEmpty())
            return false;
    }
    // All rows are computed before the transaction begins, so company names and progress calls do
    // not run while it is open.
    const MapRebuildResult result = ComputeMapRebuild(
        ReadRebuildDevices(db), [&](int id) { return companies.GetCompanyName(id); }, progress);

    InTransaction(db, [&] {
        // With no map left, every relation row is an orphan; the rebuild starts from an empty table.
        db.execute("Delete * From DeviceMapRelationTab");
        Query insertMap(db);
        insertMap.setSql("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID) "
                         "values (:Mid, :Name, :Type, :Number, :Parent)");
        for (const MapRow& m : result.Maps) {
            insertMap.paramByName("Mid").setAsInteger(m.MapID);
            insertMap.paramByName("Name").setAsString(m.MapName);
            insertMap.paramByName("Type").setAsInteger(m.MapType);
            // The query is used again for each row, so the number must be set or cleared every
            // time. CompanyGroup, which has none, follows Ethernet, which has one, and would
            // otherwise be left with that row's count.
            if (m.MapNumber)
                insertMap.paramByName("Number").setAsInteger(*m.MapNumber);
            else
                insertMap.paramByName("Number").clear();
            insertMap.paramByName("Parent").setAsInteger(m.ParentID);
            insertMap.execute();
        }
        Query insertRelation(db);
        insertRelation.setSql("insert into DeviceMapRelationTab (MapID, DeviceID) values (:Mid, :Did)");
        for (const RelationRow& r : result.Relations) {
            insertRelation.paramByName("Mid").setAsInteger(r.MapID);
            insertRelation.paramByName("Did").setAsInteger(r.DeviceID);
            insertRelation.execute();
        }
    });
    // Assigned after the transaction has returned: if the rebuild throws or is refused, the
    // caller's counter keeps its value.
    nextMapID = result.NextMapID;
    return true;
}

void ClearNetworkTables(Database& db, const RebuildProgress& progress)
{
    static const std::pair<const char*, const char*> steps[] = {
        {"Clearing Map Table", "MapTab"},
        {"Clearing Device General information Table", "GeneralInfoTab"},
        {"Clearing Snmp Device  information Table", "IPDeviceSysInfoTab"},
        {"Clearing Relation Table", "DeviceMapRelationTab"},
        {"Clearing Topology Table", "TologyInfoTab"},
        {"Clearing LineInfo Table", "LineInfoTab"},
    };
    // The six tables are emptied in one transaction, so a failure does not commit devices without
    // their maps or relations without their devices.
    InTransaction(db, [&] {
        for (const auto& [text, table] : steps) {
            if (progress)
                progress(0, text);
            Query any(db);
            any.setSql(fmt::format("select count(*) as N from {}", table));
            any.open();
            // Counting first keeps the delete from being run on a table that is already empty.
            if (any.fieldByName("N").asInteger() > 0)
                db.execute(fmt::format("Delete * From {}", table));
        }
    });
    if (progress)
        progress(0, " Discovering device ");
}

namespace {

// The mark of an unfinished first run: the database file's user version (a number in the file's
// header that the engine keeps for the program, written and synced with the tables).
constexpr long long kFirstRunBegun = 1;

long long UserVersion(Database& db)
{
    Query q(db);
    q.setSql("PRAGMA user_version");
    q.open();
    return q.isEmpty() ? 0 : q.fields(0).asLargeInt();
}

} // namespace

bool FirstRunUnfinished(Database& db)
{
    // Only the value 1 means unfinished. SQLite gives a new file user version 0, so a database
    // that never had the mark counts as finished.
    return UserVersion(db) == kFirstRunBegun;
}

void BeginFirstRun(Database& db)
{
    // A mark that is already there means an earlier first run never reached EndFirstRun: what it
    // left is cleared and the mark stays for the new run. Otherwise the mark is set and the tables
    // are not touched. Call this before the first row of the run is stored, or that row is lost in
    // the clearing.
    if (FirstRunUnfinished(db))
        ClearNetworkTables(db);
    else
        db.execute(fmt::format("PRAGMA user_version = {}", kFirstRunBegun));
}

void EndFirstRun(Database& db)
{
    // Writes only when the mark is set, so calling this on a finished database does not change the
    // file.
    if (FirstRunUnfinished(db))
        db.execute("PRAGMA user_version = 0");
}

std::vector<ModuleRow> ReadModuleRows(Database& db)
{
    Table t(db, "DeviceUtilitiesMapTab");
    t.open();
    std::vector<ModuleRow> rows;
    for (t.first(); !t.eof(); t.next()) {
        // The values go in by position, in the order of the fields of ModuleRow. All of them are
        // strings, so the compiler would not notice two that changed places.
        rows.push_back({t.fieldByName("OID").asString(), t.fieldByName("DeviceRole").asString(),
                        t.fieldByName("ICON").asString(), t.fieldByName("WebPath").asString(),
                        t.fieldByName("ExeName").asString(), t.fieldByName("ModuleName").asString(),
                        t.fieldByName("CompanyName").asString()});
    }
    return rows;
}

int SyncModuleRegistry(Database& db, plat::Registry& registry)
{
    // Counts the values posted so far. An exception ends the loop but is not passed on: the caller
    // gets the count up to that point, and the rows already posted are not taken back here.
    int copied = 0;
    try {
        Table table(db, "DeviceUtilitiesMapTab");
        table.open();
        registry.setRootKey(plat::Hive::LocalMachine);
        if (!registry.openKeyReadOnly(kModuleInfoKey))
            return 0;
        const std::vector<std::string> names = registry.valueNames();
        for (const std::string& name : names) {
            const std::string data = registry.readString(name);
            if (!table.active())
                table.open();
            // The same rule as ApplyModuleDescription, on the table's rows.
            const std::string trimmedName = plat::Trim(name);
            bool found = false;
            // The scan starts at the first row for every value, so a row appended for an earlier
            // value can be matched by a later one whose trimmed name is the same.
            for (table.first(); !table.eof(); table.next()) {
                if (plat::Trim(table.fieldByName("OID").asString()) == trimmedName) {
                    found = true;
                    // Leaving the loop keeps the cursor on the matching row, and that is the row
                    // edit() changes below.
                    break;
                }
            }
            if (found) {
                const auto tokens = SplitModuleDescription(plat::Trim(data));
                table.edit();
                table.fieldByName("DeviceRole").setAsString(tokens[0]);
                table.fieldByName("ModuleName").setAsString(tokens[1]);
                table.fieldByName("WebPath").setAsString(tokens[2]);
                table.fieldByName("CompanyName").setAsString(tokens[3]);
            } else {
                const auto tokens = SplitModuleDescription(data);
                table.append();
                table.fieldByName("OID").setAsString(name);
                table.fieldByName("DeviceRole").setAsString(tokens[0]);
                // The role also names the icon, but only for a new row: the branch above leaves
                // ICON out, so an icon chosen later survives the next start.
                table.fieldByName("ICON").setAsString(tokens[0]);
                table.fieldByName("ModuleName").setAsString(tokens[1]);
                table.fieldByName("WebPath").setAsString(tokens[2]);
                table.fieldByName("CompanyName").setAsString(tokens[3]);
            }
            table.post();
            ++copied;
        }
        registry.closeKey();
    } catch (const std::exception&) {
        registry.closeKey();
    }
    return copied;
}

void LoadNodeIcons(NodeIconRegistry& icons, const std::string& bitmapsPath, const CCompanyInfo& companies, Database& db,
                   plat::Registry& registry, PictureLoader& loader)
{
    // The module rows come from the table and not from the registry, so SyncModuleRegistry has to
    // run first if newly registered modules are to get their icons.
    icons.LoadNodeIcons(bitmapsPath, companies.GetCompanyNames(), ReadModuleRows(db), IconPathsFromRegistry(registry),
                        loader);
}

namespace {

// Reads the values of one stored row. A value that cannot be read leaves the row out: the
// reason, with the table, the row's key and the column, goes to `skipped`, and the load goes on.
class RowReader {
public:
    RowReader(const char* table, plat::db::Field& key, std::vector<std::string>& skipped)
        : table_(table), key_(key), skipped_(skipped)
    {}
    // The comma operator notes the column before reading it, so when the read throws, Read can
    // name the field that failed.
    int Int(plat::db::Field& f) { return column_ = &f, f.asInteger(); }
    // A null number reads as 0.0 and does not cost the row; only a value that cannot be converted
    // does.
    double Float(plat::db::Field& f) { return column_ = &f, f.isNull() ? 0.0 : f.asFloat(); }
    std::string Text(plat::db::Field& f) { return column_ = &f, f.asString(); }
    // Runs `read` on the current row; false when the row is left out.
    template <typename F>
    bool Read(F&& read)
    {
        // Cleared for each row, so a failure before the first column is blamed on the key column
        // and not on one left over from the row before.
        column_ = nullptr;
        try {
            // What `read` has changed before it throws is not undone. The callers therefore build
            // a row in full before storing it, or drop the object they were filling. Exceptions
            // other than DbError are not caught and end the load.
            read(*this);
            return true;
        } catch (const DbError& e) {
            std::string key;
            try {
                // The key may be the very value that cannot be read, so asking for it gets its own
                // handler; otherwise the report would throw out of the catch block. A finished
                // message begins like "MapTab: the row with MapID 7 is left out: column
                // ParentID:".
                key = key_.asString();
            } catch (const DbError&) {
                key = "?";
            }
            skipped_.push_back(fmt::format("{}: the row with {} {} is left out: column {}: {}", table_, key_.name(),
                                           key, column_ ? column_->name() : key_.name(), e.what()));
            return false;
        }
    }

private:
    const char* table_;
    plat::db::Field& key_;
    std::vector<std::string>& skipped_;
    plat::db::Field* column_ = nullptr;
};

// Runs SQL in one forward pass over TABLE's rows. BIND looks up the query's fields once and returns
// what reads one row through a RowReader; a row that cannot be read is left out (see RowReader),
// keyed by KEY_COLUMN in the message.
template <typename Bind>
void ReadRows(Database& db, const char* table, const char* keyColumn, const char* sql,
              std::vector<std::string>& skipped, Bind&& bind)
{
    Query q(db);
    q.setUniDirectional(true); // one pass; the callers keep what they need of each row
    q.setSql(sql);
    q.open();
    // Called after open(), once the fields can be looked up. The function it returns holds
    // references to the fields of `q`, so it must not outlive this query.
    auto read = bind(q);
    RowReader row(table, q.fieldByName(keyColumn), skipped);
    for (q.first(); !q.eof(); q.next())
        row.Read(read);
}

// The domains, in ascending MapID, with their names by MapID.
void ReadDomains(Database& db, const NodeIconRegistry& icons, const LoadProgress& progress, LoadedNetwork& net,
                 std::unordered_map<int, std::string>& mapNames)
{
    Table maps(db, "MapTab");
    // The order is needed, not cosmetic: the loop takes the first row it keeps as the root of the
    // tree.
    maps.setIndexFieldNames("MapID");
    maps.open();
    plat::db::Field& mapID = maps.fieldByName("MapID");
    plat::db::Field& mapName = maps.fieldByName("MapName");
    plat::db::Field& mapType = maps.fieldByName("MapType");
    plat::db::Field& mapNumber = maps.fieldByName("MapNumber");
    plat::db::Field& parentID = maps.fieldByName("ParentID");
    plat::db::Field& mapRole = maps.fieldByName("MapRole");
    plat::db::Field& mapManager = maps.fieldByName("ManagerID");
    RowReader mapRow("MapTab", mapID, net.Skipped);
    for (maps.first(); !maps.eof(); maps.next()) {
        // The node is filled while the row is being read. If a column fails, the half-filled node
        // is simply dropped at the `continue` below and never reaches the list.
        auto node = std::make_unique<CNode>();
        const bool root = net.Domains.empty();
        std::string name;
        const bool read = mapRow.Read([&](RowReader& r) {
            name = r.Text(mapName);
            node->SetMapID(r.Int(mapID));
            node->SetMapType(r.Int(mapType));
            node->SetMapNumber(r.Int(mapNumber));
            node->SetMapRole(r.Int(mapRole));
            // The root gets -1 and not its stored parent, which FixedMapRows sets to 0.
            node->SetParentMapID(root ? -1 : r.Int(parentID));
            node->SetManagerID(r.Int(mapManager));
        });
        if (!read)
            continue;
        // Keeps the next free MapID above each map loaded: after a map with ID 9 it is at least
        // 10.
        net.NextMapID = std::max(net.NextMapID, node->GetMapID() + 1);
        if (progress)
            progress(1, "Creating Map " + name);
        // A map node carries -1 as DeviceID, just as a device node carries -1 as MapID.
        node->SetDeviceID(-1);
        node->SetNodeKind(MapNodeKind);
        if (root) {
            node->SetImageIndexes(RootIcon, RootIcon);
            node->SetListTexts(name, "None", "None", "None");
        } else {
            const int image = MapNodeImageIndex(icons, node->GetMapID(), node->GetMapRole(), name);
            node->SetImageIndexes(image, image);
            node->SetListTexts(name, "", "", "");
        }
        // The names are kept for LoadNetwork, which shows them in its progress texts.
        mapNames.emplace(node->GetMapID(), name);
        net.Domains.push_back(std::move(node));
    }
}

// A topology node names its stored map: the first row of its MapID.
void AttachTopologies(Database& db, LoadedNetwork& net)
{
    // A topology map without a stored row is not an error: its node keeps the topology ID it was
    // created with.
    const std::unordered_map<int, int> topologies = TopologyIDsByMap(db, net.Skipped);
    for (const auto& domain : net.Domains)
        if (domain->GetMapType() == TopologyMapType)
            if (auto it = topologies.find(domain->GetMapID()); it != topologies.end())
                domain->SetTopologyID(it->second);
}

// A device's GeneralInfoTab row.
struct GeneralRow {
    int DeviceID, ManagerID, DeviceType, DeviceRole, CompanyID, Support1X, IASStatus;
    std::uint32_t Address;
    std::string MacAddress, IPX, AliasName, IASAddress, OID;
};

// A device's IPDeviceSysInfoTab row.
struct SnmpRow {
    std::string ModuleName, SysName, SysUpTime, SysContact, SysDescr, ReadComm, WriteComm, SysLocation;
    int SysServices, Version;
};

std::unordered_map<int, GeneralRow> ReadGeneralRows(Database& db, std::vector<std::string>& skipped)
{
    std::unordered_map<int, GeneralRow> rows;
    ReadRows(
        db, "GeneralInfoTab", "DeviceID",
        "select DeviceID, ManagerID, DeviceType, DeviceRole, CompanyID, Support1X, IASStatus, IP, MACAddress, "
        "IPX, AliasName, IASAddress, OID from GeneralInfoTab",
        skipped, [&rows](Query& q) {
            return [&rows, &id = q.fieldByName("DeviceID"), &manager = q.fieldByName("ManagerID"),
                    &type = q.fieldByName("DeviceType"), &role = q.fieldByName("DeviceRole"),
                    &company = q.fieldByName("CompanyID"), &support = q.fieldByName("Support1X"),
                    &ias = q.fieldByName("IASStatus"), &ip = q.fieldByName("IP"), &mac = q.fieldByName("MACAddress"),
                    &ipx = q.fieldByName("IPX"), &alias = q.fieldByName("AliasName"),
                    &iasAddress = q.fieldByName("IASAddress"), &oid = q.fieldByName("OID")](RowReader& r) {
                // Values in braces are evaluated from left to right, so the column named in a
                // message is the first one that failed. They also fill GeneralRow by position, and
                // a swap of two integers would compile. An address that is null or no valid number
                // becomes 0, and the device is still loaded.
                GeneralRow g{r.Int(id),      r.Int(manager), r.Int(type),   r.Int(role),
                             r.Int(company), r.Int(support), r.Int(ias),    AddressFromColumn(r.Float(ip)).value_or(0),
                             r.Text(mac),    r.Text(ipx),    r.Text(alias), r.Text(iasAddress),
                             r.Text(oid)};
                // Taking the key from `g` beside the move is sound because moving the struct
                // leaves its integers as they were. If a DeviceID occurs twice, the first row is
                // kept.
                rows.emplace(g.DeviceID, std::move(g));
            };
        });
    return rows;
}

// The SNMP rows by device address.
std::unordered_map<std::uint32_t, SnmpRow> ReadSnmpRows(Database& db, std::vector<std::string>& skipped)
{
    std::unordered_map<std::uint32_t, SnmpRow> rows;
    ReadRows(db, "IPDeviceSysInfoTab", "IP",
             "select IP, ModuleName, sysName, sysUptime, sysContact, sysDescr, ReadComm, WriteComm, sysLocation, "
             "sysService, Version from IPDeviceSysInfoTab",
             skipped, [&rows](Query& q) {
                 return [&rows, &ip = q.fieldByName("IP"), &module = q.fieldByName("ModuleName"),
                         &sysName = q.fieldByName("sysName"), &upTime = q.fieldByName("sysUptime"),
                         &contact = q.fieldByName("sysContact"), &descr = q.fieldByName("sysDescr"),
                         &readComm = q.fieldByName("ReadComm"), &writeComm = q.fieldByName("WriteComm"),
                         &location = q.fieldByName("sysLocation"), &services = q.fieldByName("sysService"),
                         &version = q.fieldByName("Version")](RowReader& r) {
                     auto address = AddressFromColumn(r.Float(ip));
                     // The address is the key here, so a row without a usable one cannot be tied
                     // to a device and is passed over, without an entry in `skipped`.
                     // GeneralInfoTab rows differ: there a bad address becomes 0.
                     if (!address)
                         return;
                     rows.emplace(*address, SnmpRow{r.Text(module), r.Text(sysName), r.Text(upTime), r.Text(contact),
                                                    r.Text(descr), r.Text(readComm), r.Text(writeComm),
                                                    r.Text(location), r.Int(services), r.Int(version)});
                 };
             });
    return rows;
}

// MapID -> DeviceIDs in stored order.
std::unordered_map<int, std::vector<int>> ReadMembers(Database& db, std::vector<std::string>& skipped)
{
    std::unordered_map<int, std::vector<int>> members;
    ReadRows(db, "DeviceMapRelationTab", "MapID", "select MapID, DeviceID from DeviceMapRelationTab", skipped,
             [&members](Query& q) {
                 return [&members, &mid = q.fieldByName("MapID"), &did = q.fieldByName("DeviceID")](RowReader& r) {
                     const int map = r.Int(mid);
                     // The order of this list becomes the order of the device nodes within the
                     // domain. If DeviceID cannot be read, nothing is added for the row.
                     members[map].push_back(r.Int(did));
                 };
             });
    return members;
}

// The first record of a device, in the domain PARENT_MAP_ID.
std::unique_ptr<CNode> DeviceNode(const GeneralRow& row, const std::unordered_map<std::uint32_t, SnmpRow>& snmp,
                                  int parentMapID, const NodeIconRegistry& icons, CCompanyInfo& companies)
{
    auto node = std::make_unique<CNode>();
    node->SetMapID(-1);
    node->SetParentMapID(parentMapID);
    node->SetDeviceID(row.DeviceID);
    node->SetManagerID(row.ManagerID);
    node->SetDeviceType(row.DeviceType);
    node->SetMacAddress(row.MacAddress);
    node->SetIPX(row.IPX);
    node->SetDeviceRole(row.DeviceRole);
    node->SetCompanyID(row.CompanyID);
    node->SetSupport1X(row.Support1X);
    node->SetIASStatus(row.IASStatus);
    node->SetIASAddress(row.IASAddress);
    node->SetIPAddress(FormatAddress(row.Address));
    node->SetNodeKind(DeviceNodeKind);
    node->SetAlive(true);
    std::string display = row.AliasName;
    // With Support1X 1 or 2 the alias "Core" is shown as "Core (802.1X)". The search keeps the
    // mark from being added twice when the alias already holds it.
    if ((row.Support1X == 1 || row.Support1X == 2) && display.find("802.1X") == std::string::npos)
        display += " (802.1X)";
    // Found by address, so devices with the same address are given the same SNMP row.
    auto s = snmp.find(row.Address);
    if (s != snmp.end()) {
        // What the user entered for the device is read back whatever the device answered: a
        // device that does not answer yet is asked with these communities by the next poll.
        node->SetReadComm(s->second.ReadComm);
        node->SetWriteComm(s->second.WriteComm);
        node->SetModuleName(s->second.ModuleName);
    }
    // Type 1 is an SNMP device. Its answer columns are used only here; another device shows
    // "Unknown" even if an SNMP row exists for its address.
    if (row.DeviceType == 1) {
        node->SetSysObjectID(row.OID);
        std::string location;
        if (s != snmp.end()) {
            node->SetSysName(s->second.SysName);
            node->SetSysUpTime(s->second.SysUpTime);
            node->SetSysContact(s->second.SysContact);
            node->SetSysServices(s->second.SysServices);
            node->SetSysDescr(s->second.SysDescr);
            node->SetVersion(s->second.Version);
            location = s->second.SysLocation;
        }
        // The role text comes from the services set on the node just above, so this has to follow
        // SetSysServices. Without an SNMP row it is worked out from the value a new node starts
        // with, and the location stays empty.
        node->SetListTexts(display, location, GetRoleText(node->GetSysServices()),
                           companies.GetCompanyName(row.CompanyID));
    } else {
        node->SetSysName("Unknown");
        node->SetListTexts(display, "Unknown", "Unknown", kGeneralCompanyName);
    }
    const int image = DeviceImageIndex(icons, row.DeviceType, row.OID, row.IASStatus);
    node->SetImageIndexes(image, image);
    return node;
}

} // namespace

LoadedNetwork LoadNetwork(Database& db, const NodeIconRegistry& icons, CCompanyInfo& companies,
                          const LoadProgress& progress)
{
    LoadedNetwork net;
    std::unordered_map<int, std::string> mapNames;
    // The domains come first because the topologies are attached to them and the device loop below
    // walks them. The three look-ups after that are read once for the whole network, so no query
    // runs per device.
    ReadDomains(db, icons, progress, net, mapNames);
    AttachTopologies(db, net);
    const std::unordered_map<int, GeneralRow> general = ReadGeneralRows(db, net.Skipped);
    const std::unordered_map<std::uint32_t, SnmpRow> snmp = ReadSnmpRows(db, net.Skipped);
    const std::unordered_map<int, std::vector<int>> members = ReadMembers(db, net.Skipped);

    // A device shown in several domains is one record per domain; the later ones are copies of the
    // first, which share its texts.
    std::unordered_map<int, const CNode*> built;
    built.reserve(general.size());
    for (const auto& domain : net.Domains) {
        auto it = members.find(domain->GetMapID());
        if (it == members.end())
            continue;
        const std::string& name = mapNames[domain->GetMapID()];
        if (progress)
            progress(0, "Processing Device belong domain " + name);
        int count = 0;
        for (int deviceID : it->second) {
            auto g = general.find(deviceID);
            if (g == general.end())
                continue; // a relation to a device that is gone: nothing to show
            ++count;
            if (progress)
                progress(1, fmt::format("Processing Device {} of Domain {}", count, name));
            std::unique_ptr<CNode> node;
            if (auto first = built.find(deviceID); first != built.end()) {
                // Device 12 in its subnet domain and in its company domain gives two nodes that
                // differ in ParentMapID. That pair of map and device is what DeleteNodeRows uses
                // later to remove one of them without the other.
                node = std::make_unique<CNode>(*first->second);
                node->SetParentMapID(domain->GetMapID());
            } else {
                node = DeviceNode(g->second, snmp, domain->GetMapID(), icons, companies);
                // The pointer is taken before the node is moved into the list below; afterwards
                // `node` is empty.
                built.emplace(deviceID, node.get());
            }
            net.Devices.push_back(std::move(node));
        }
    }
    return net;
}

namespace {

// Removes the rows of a deleted record. A device loses only its relation row here: whether its
// GeneralInfoTab and SNMP rows go is decided at the end of the pass (DeleteOrphanDevice), once the
// devices pasted elsewhere in the same pass have their relation rows again.
void DeleteNodeRows(Database& db, const CNode& node, const std::function<void(int)>& deletePictures)
{
    if (node.GetNodeKind() == MapNodeKind) {
        // The relations are deleted by MapID alone, so a map loses all its members in one
        // statement, also those that have no node in the model.
        const Params mid = {{"Mid", node.GetMapID()}};
        db.execute("Delete * From DeviceMapRelationTab Where MapID=:Mid", mid);
        if (node.GetMapType() == TopologyMapType) {
            db.execute("Delete * From TologyInfoTab Where MapID=:Mid", mid);
            if (deletePictures)
                deletePictures(node.GetTopologyID());
        }
        // Maps up to FavoriteMapID lose their members but keep their own row, so these top domains
        // outlast a deletion.
        if (node.GetMapID() > FavoriteMapID)
            db.execute("Delete * From MapTab Where MapID=:Mid", mid);
        return;
    }
    // Only the pair of this domain and this device goes: a device that is also shown in another
    // domain keeps its relation there.
    db.execute("Delete * From DeviceMapRelationTab Where MapID=:Mid and DeviceID=:Did",
               {{"Mid", node.GetParentMapID()}, {"Did", node.GetDeviceID()}});
}

// A device without any relation row left loses its GeneralInfoTab row and, for an SNMP device,
// the SNMP row of its address.
void DeleteOrphanDevice(Database& db, const CNode& node)
{
    Query left(db);
    left.setSql("select count(*) as N from DeviceMapRelationTab where DeviceID=:Did");
    left.paramByName("Did").setAsInteger(node.GetDeviceID());
    left.open();
    if (left.fieldByName("N").asInteger() > 0)
        return; // still shown in a domain: its rows stay
    // The address is read from the stored row, because the node may carry a changed one that was
    // never saved. It has to be read before the GeneralInfoTab row is deleted, since the SNMP row
    // can be found only through it.
    Query row(db);
    row.setSql("select IP from GeneralInfoTab where DeviceID=:Did");
    row.paramByName("Did").setAsInteger(node.GetDeviceID());
    row.open();
    if (row.isEmpty())
        return;
    // A device that is none may have an SNMP row too, for what the user entered (StoresSnmpRow).
    if (!row.fieldByName("IP").isNull())
        db.execute("Delete * From IPDeviceSysInfoTab Where IP=:Ip", {{"Ip", row.fieldByName("IP").asFloat()}});
    db.execute("Delete * From GeneralInfoTab Where DeviceID=:Did", {{"Did", node.GetDeviceID()}});
}

void WriteMapNode(Database& db, const CNode& node)
{
    const Params values = {{"Mid", node.GetMapID()},          {"Name", node.GetAliasName()},
                           {"Type", node.GetMapType()},       {"Number", node.GetMapNumber()},
                           {"Parent", node.GetParentMapID()}, {"Role", node.GetMapRole()},
                           {"Manager", node.GetManagerID()}};
    // Tries the update first and inserts when no row has the MapID. SQLite counts a matched row
    // even when its values stay the same, so 0 means the row is missing and not that nothing
    // differed.
    const int changed = db.execute("update MapTab set MapName=:Name, MapType=:Type, MapNumber=:Number, "
                                   "ParentID=:Parent, MapRole=:Role, ManagerID=:Manager where MapID=:Mid",
                                   values);
    if (changed == 0)
        db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, MapRole, ParentID, ManagerID) "
                   "values (:Mid, :Name, :Type, :Number, :Role, :Parent, :Manager)",
                   values);
}

// DeviceName is the name discovery found: an SNMP device's sysName, as every discovery mode
// stores it; a device that is none keeps what its row holds.
plat::db::Value DeviceNameOf(const CNode& node)
{
    // The null reaches the table only through an insert: WriteDeviceNode takes the column out of
    // its update for such a device, and StoreFoundDevice updates SNMP devices only.
    return node.GetDeviceType() == 1 ? plat::db::Value(node.GetSysName()) : plat::db::Value();
}

// The IAS probe's RADIUS server address; a device it found none for has none ("0" is what a found
// device's record holds before the probe, no address).
std::string IasAddressOf(const CNode& node)
{
    const std::string address = node.GetIASAddress();
    return address == "0" ? std::string() : address;
}

// A device's GeneralInfoTab row, the one builder every mode's writes use: a value the device did
// not give is the empty text or 0, never NULL, and the same whichever mode found it.
Params GeneralColumns(const CNode& node, double address)
{
    return {{"Did", node.GetDeviceID()},      {"Mac", node.GetMacAddress()},      {"Ip", address},
            {"Host", node.GetHostName()},     {"Alias", node.GetAliasName()},     {"Type", node.GetDeviceType()},
            {"Role", node.GetDeviceRole()},   {"Company", node.GetCompanyID()},   {"Oid", node.GetSysObjectID()},
            {"Support", node.GetSupport1X()}, {"IasStatus", node.GetIASStatus()}, {"IasAddress", IasAddressOf(node)},
            {"Manager", node.GetManagerID()}, {"Name", DeviceNameOf(node)}};
}

Params SnmpColumns(const CNode& node, double address)
{
    // The names here must agree with the placeholders in kInsertSnmpRow and in the SNMP updates of
    // WriteDeviceNode and StoreFoundDevice. A new column has to be added to this list and to those
    // statements together.
    return {{"Ip", address},
            {"Module", node.GetModuleName()},
            {"SysName", node.GetSysName()},
            {"SysOid", node.GetSysObjectID()},
            {"Contact", node.GetSysContact()},
            {"UpTime", node.GetSysUpTime()},
            {"Location", node.GetSysLocation()},
            {"Services", node.GetSysServices()},
            {"Mac", node.GetMacAddress()},
            {"Read", node.GetReadComm()},
            {"Write", node.GetWriteComm()},
            {"Descr", node.GetSysDescr()},
            {"Version", node.GetVersion()}};
}

// A device that answered SNMP has its SNMP row; one that did not has it when the user entered
// communities or a module for it, which are kept there (the row's answer columns stay empty).
bool StoresSnmpRow(const CNode& node)
{
    return node.GetDeviceType() == 1 || !node.GetReadComm().empty() || !node.GetWriteComm().empty() ||
           !node.GetModuleName().empty();
}

// The SNMP row of a device that did not answer: only what the user entered.
Params EnteredColumns(const CNode& node, double address)
{
    // The insert and update statements for this row name just these columns, so an update does not
    // wipe what an earlier answer left in the others.
    return {{"Ip", address},
            {"Module", node.GetModuleName()},
            {"Read", node.GetReadComm()},
            {"Write", node.GetWriteComm()}};
}

const char* const kInsertEnteredRow =
    "insert into IPDeviceSysInfoTab (IP, ModuleName, ReadComm, WriteComm) values (:Ip, :Module, :Read, :Write)";

const char* const kInsertGeneralRow =
    "insert into GeneralInfoTab (DeviceID, MacAddress, IP, HostName, AliasName, DeviceType, DeviceRole, CompanyID, "
    "OID, Support1X, IASStatus, IASAddress, ManagerID, DeviceName) values (:Did, :Mac, :Ip, :Host, :Alias, :Type, "
    ":Role, :Company, :Oid, :Support, :IasStatus, :IasAddress, :Manager, :Name)";

const char* const kInsertSnmpRow =
    "insert into IPDeviceSysInfoTab (IP, ModuleName, sysName, sysObjectID, sysContact, sysUptime, "
    "sysLocation, sysService, MacAddress, ReadComm, WriteComm, sysDescr, Version) values (:Ip, :Module, :SysName, "
    ":SysOid, :Contact, :UpTime, :Location, :Services, :Mac, :Read, :Write, :Descr, :Version)";

// The statements a save runs for every device, each translated once per save.
struct DeviceStatements {
    // Holds queries on `db`, so it must not outlive the connection. SaveNetworkChanges makes one
    // inside its transaction and passes it along for each device.
    explicit DeviceStatements(Database& db)
        : relationExists(db), insertRelation(db), generalRow(db), insertGeneral(db), snmpExists(db), insertSnmp(db)
    {
        relationExists.setSql("select MapID from DeviceMapRelationTab where MapID=:Mid and DeviceID=:Did");
        insertRelation.setSql("insert into DeviceMapRelationTab (MapID, DeviceID) values (:Mid, :Did)");
        generalRow.setSql("select IP from GeneralInfoTab where DeviceID=:Did");
        insertGeneral.setSql(kInsertGeneralRow);
        snmpExists.setSql("select IP from IPDeviceSysInfoTab where IP=:Ip");
        insertSnmp.setSql(kInsertSnmpRow);
    }
    Query relationExists, insertRelation, generalRow, insertGeneral, snmpExists, insertSnmp;
};

Query& WithParams(Query& q, const Params& params)
{
    // Binds every value before returning the query, so a caller can go straight on to open() or
    // execute(). A statement used again must get all its parameters each time, or it keeps those
    // of the device before.
    for (const auto& [name, value] : params)
        q.paramByName(name).setValue(value);
    return q;
}

bool RowExists(Query& q, const Params& params)
{
    WithParams(q, params).open();
    const bool found = !q.isEmpty();
    // Closed at once so that the same query can be bound and opened again for the next device.
    q.close();
    return found;
}

void WriteDeviceNode(Database& db, DeviceStatements& st, const CNode& node, int previousState)
{
    const Params pair = {{"Mid", node.GetParentMapID()}, {"Did", node.GetDeviceID()}};
    // The relation is written for changed nodes too, not only for new ones, and the test first
    // keeps an existing pair from being stored twice.
    if (!RowExists(st.relationExists, pair))
        WithParams(st.insertRelation, pair).execute();

    const double address = AddressToColumn(StoredAddress(node.GetIPAddress()));
    Query& row = st.generalRow;
    WithParams(row, {{"Did", node.GetDeviceID()}}).open();
    // What decides is whether the row exists, not the change state: a node marked as changed whose
    // row is gone is inserted again. An SNMP row already stored for the address is left as it is.
    if (row.isEmpty()) {
        row.close();
        WithParams(st.insertGeneral, GeneralColumns(node, address)).execute();
        if (node.GetDeviceType() == 1 && !RowExists(st.snmpExists, {{"Ip", address}}))
            WithParams(st.insertSnmp, SnmpColumns(node, address)).execute();
        else if (StoresSnmpRow(node) && !RowExists(st.snmpExists, {{"Ip", address}}))
            db.execute(kInsertEnteredRow, EnteredColumns(node, address));
        return;
    }
    // Must be read before the query is closed. It is the only trace of the old address once the
    // update below has overwritten it.
    const double storedAddress = row.fieldByName("IP").isNull() ? 0.0 : row.fieldByName("IP").asFloat();
    row.close();
    // A new record of a device that is already stored, such as a copy pasted into a second domain,
    // adds its relation and nothing else. The values of the first record are not overwritten.
    if (previousState != NodeChanged)
        return;
    Params general = GeneralColumns(node, address);
    // The parameter goes together with the ", DeviceName=:Name" part of the statement, so the list
    // and the placeholders still agree and the stored name is kept.
    if (node.GetDeviceType() != 1)
        std::erase_if(general, [](const auto& p) { return p.first == "Name"; });
    db.execute(std::string("update GeneralInfoTab set MacAddress=:Mac, IP=:Ip, HostName=:Host, AliasName=:Alias, "
                           "DeviceType=:Type, DeviceRole=:Role, CompanyID=:Company, OID=:Oid, Support1X=:Support, "
                           "IASStatus=:IasStatus, IASAddress=:IasAddress, ManagerID=:Manager") +
                   (node.GetDeviceType() == 1 ? ", DeviceName=:Name" : "") + " where DeviceID=:Did",
               general);
    if (node.GetDeviceType() != 1) {
        if (!StoresSnmpRow(node))
            return;
        Params entered = EnteredColumns(node, address);
        if (db.execute("update IPDeviceSysInfoTab set ModuleName=:Module, ReadComm=:Read, WriteComm=:Write "
                       "where IP=:Ip",
                       entered) > 0)
            return;
        // The list now has a value that the insert has no placeholder for, which is why the insert
        // below builds its own.
        entered.push_back({"OldIp", storedAddress});
        if (db.execute("update IPDeviceSysInfoTab set IP=:Ip, ModuleName=:Module, ReadComm=:Read, WriteComm=:Write "
                       "where IP=:OldIp",
                       entered) == 0)
            db.execute(kInsertEnteredRow, EnteredColumns(node, address));
        return;
    }
    const char* const update =
        "update IPDeviceSysInfoTab set ModuleName=:Module, sysName=:SysName, sysObjectID=:SysOid, "
        "sysContact=:Contact, sysUptime=:UpTime, sysLocation=:Location, sysService=:Services, "
        "MacAddress=:Mac, ReadComm=:Read, WriteComm=:Write, sysDescr=:Descr, Version=:Version where IP=:Ip";
    // A row that already exists at the current address is used, and the one at the old address is
    // then not touched. This is also the usual way out when the address did not change.
    if (db.execute(update, SnmpColumns(node, address)) > 0)
        return;
    // The address changed: the SNMP row moves with the device instead of being left behind.
    Params moved = SnmpColumns(node, address);
    moved.push_back({"OldIp", storedAddress});
    if (db.execute("update IPDeviceSysInfoTab set IP=:Ip, ModuleName=:Module, sysName=:SysName, "
                   "sysObjectID=:SysOid, sysContact=:Contact, sysUptime=:UpTime, sysLocation=:Location, "
                   "sysService=:Services, MacAddress=:Mac, ReadComm=:Read, WriteComm=:Write, sysDescr=:Descr, "
                   "Version=:Version where IP=:OldIp",
                   moved) == 0)
        db.execute(kInsertSnmpRow, SnmpColumns(node, address));
}

} // namespace

bool StoreFoundDevice(Database& db, const CNode& node)
{
    const double address = AddressToColumn(StoredAddress(node.GetIPAddress()));
    // Two things in one: no value means no device has this address, while an empty text means that
    // one has it without a MAC address. Devices are matched by address here, since a found device
    // may carry a DeviceID that differs from the stored one.
    std::optional<std::string> mac;
    {
        Query q(db);
        q.setSql("select MACAddress from GeneralInfoTab where IP=:Ip");
        q.paramByName("Ip").setValue(address);
        q.open();
        if (!q.isEmpty())
            mac = q.fieldByName("MACAddress").isNull() ? std::string() : q.fieldByName("MACAddress").asString();
    }
    const bool snmp = node.GetDeviceType() == 1;
    const bool added = !mac;
    // A known device that did not answer SNMP matches neither branch, and nothing is written for
    // it. For a known one that did, the update names only what the answer tells, so alias, MAC
    // address and manager stay as stored.
    if (added) {
        db.execute(kInsertGeneralRow, GeneralColumns(node, address));
        mac = node.GetMacAddress();
    } else if (snmp) {
        db.execute("update GeneralInfoTab set DeviceType=:Type, DeviceRole=:Role, CompanyID=:Company, OID=:Oid, "
                   "DeviceName=:Name where IP=:Ip",
                   {{"Ip", address},
                    {"Type", node.GetDeviceType()},
                    {"Role", node.GetDeviceRole()},
                    {"Company", node.GetCompanyID()},
                    {"Oid", node.GetSysObjectID()},
                    {"Name", DeviceNameOf(node)}});
    }
    if (snmp) {
        Params row = SnmpColumns(node, address);
        // The SNMP row takes the MAC address that GeneralInfoTab holds and not the one just found,
        // so the two tables agree for a device that was known before.
        for (auto& [name, value] : row)
            if (name == "Mac")
                value = *mac;
        if (db.execute("update IPDeviceSysInfoTab set ModuleName=:Module, sysName=:SysName, sysObjectID=:SysOid, "
                       "sysContact=:Contact, sysUptime=:UpTime, sysLocation=:Location, sysService=:Services, "
                       "MacAddress=:Mac, ReadComm=:Read, WriteComm=:Write, sysDescr=:Descr, Version=:Version "
                       "where IP=:Ip",
                       row) == 0)
            db.execute(kInsertSnmpRow, row);
    }
    return added;
}

void SaveNetworkChanges(Database& db, const std::vector<CNode*>& treeNodes, NodeList& deletedNodes,
                        const std::function<void(int)>& deletePictures, const std::function<void()>& storeFirst)
{
    // States are set back only when everything is written: after a failure the model still
    // shows every change as unsaved, so nothing is lost.
    std::vector<CNode*> written;
    // Points into deletedNodes, so the orphan pass has to be over before that list is cleared.
    std::vector<const CNode*> leftDevices;
    InTransaction(db, [&] {
        // Runs inside the transaction and ahead of the other writes: what it stores through this
        // connection is committed together with the nodes or not at all.
        if (storeFirst)
            storeFirst();
        DeviceStatements statements(db);
        // Deleted records go first, then the writes, then the orphan test. When device 12 is cut
        // from map 6 and pasted into map 8, the pair 6/12 is removed, 8/12 is added, and the count
        // of 1 at the end keeps its rows. Testing during the deletions would find 0 and remove
        // them.
        for (const auto& node : deletedNodes) {
            if (node->GetChangeState() != NodeDeleted)
                continue;
            DeleteNodeRows(db, *node, deletePictures);
            if (node->GetNodeKind() != MapNodeKind)
                leftDevices.push_back(node.get());
        }
        for (CNode* node : treeNodes) {
            const int state = node->GetChangeState();
            // Saved nodes are passed over, so the cost of a save depends on how much was changed,
            // apart from this walk through the tree.
            if (state != NodeChanged && state != NodeNew)
                continue;
            if (node->GetNodeKind() == MapNodeKind)
                WriteMapNode(db, *node);
            else
                WriteDeviceNode(db, statements, *node, state);
            written.push_back(node);
        }
        for (const CNode* device : leftDevices)
            DeleteOrphanDevice(db, *device);
    });
    for (CNode* node : written)
        node->SetChangeState(NodeSaved);
    // Destroys the deleted nodes. Like the state change above, it is reached only when the
    // transaction did not throw, so a failed save can be tried again with the same lists.
    deletedNodes.clear();
}

bool HasUnsavedChanges(const std::vector<CNode*>& treeNodes, const NodeList& deletedNodes)
{
    // One entry is enough, whatever its state, because SaveNetworkChanges empties the list after
    // each successful save.
    if (!deletedNodes.empty())
        return true;
    for (const CNode* node : treeNodes)
        if (node->GetChangeState() == NodeChanged || node->GetChangeState() == NodeNew)
            return true;
    return false;
}

void MoveToDeleted(std::unique_ptr<CNode> node, NodeList& deletedNodes)
{
    // The state is needed as well as the list: SaveNetworkChanges skips an entry that is not
    // marked NodeDeleted. The list owns the node from here on, so it stays alive until the save
    // has removed its rows.
    node->SetChangeState(NodeDeleted);
    deletedNodes.push_back(std::move(node));
}

} // namespace netmgr
