#pragma once
// The network database (NodeInfoDB.mdb): its eight tables and their creation.
#include "Database.h"

#include <string>
#include <vector>

namespace plat::db {

struct TableSchema {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<std::string> primaryKey;
    std::vector<std::vector<std::string>> indexes; // plain indexes, each a list of fields
};

// GeneralInfoTab, IPDeviceSysInfoTab, MapTab, DeviceMapRelationTab, TologyInfoTab,
// DeviceUtilitiesMapTab, ManagerInfoTab, LineInfoTab, with their columns in order.
const std::vector<TableSchema>& networkSchema();

// Creates the tables of a schema in an open database (in one transaction: all or nothing). Any
// schema may be given: the MIB database builder describes its own tables this way, or creates them
// one by one with Database::createTable and runs its index statements through Query.
void createSchema(Database& db, const std::vector<TableSchema>& schema);

// Creates a new network database file (readable and writable by its owner only) with every
// table. Refuses an existing file.
Database createNetworkDatabase(const std::string& path);

} // namespace plat::db
