/*
 * Describes the network database as data and builds it. createNetworkDatabase makes the file,
 * hands networkSchema() to createSchema and returns the open database; createSchema turns
 * whichever list it is given into tables and numbered indexes inside a transaction. A new column
 * or index is therefore added in the list, with no other code here to change. When building fails,
 * the new file is removed again and the exception goes on to the caller.
 */
#include "plat/db/NetworkSchema.h"

#include <plat/db/Error.h>

#include <unistd.h>

namespace plat::db {

namespace {

// Text carries a width; the helpers below leave the size and the required flag at FieldDef's
// defaults, which is why Grid, a required field, is written out in full in the list.
FieldDef text(const char* name, int size)
{
    return {name, FieldType::String, size};
}
FieldDef integer(const char* name)
{
    return {name, FieldType::Integer};
}
FieldDef smallint(const char* name)
{
    return {name, FieldType::SmallInt};
}
FieldDef number(const char* name)
{
    return {name, FieldType::Float};
}
FieldDef blob(const char* name)
{
    return {name, FieldType::Blob};
}
FieldDef memo(const char* name)
{
    return {name, FieldType::Memo};
}

} // namespace

// Widths the programs fix are kept; the others are chosen wide enough for what is stored there
// (names and SNMP texts 255, addresses and MAC texts 50; SNMPv3 passwords 255, as they are stored
// sealed). Identities are keys, so that rows come
// in ascending identity and an identity is never stored twice.
const std::vector<TableSchema>& networkSchema()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // An entry gives name, fields in column order, primary key and indexes. The inner braces of
    // the last part count: {{"MapID"}, {"DeviceID"}} makes two indexes of one column, not one
    // index over both.
    static const std::vector<TableSchema> schema = {
        {"GeneralInfoTab",
         {integer("DeviceID"), text("MACAddress", 50), number("IP"), text("IPX", 50), text("HostName", 255),
          text("AliasName", 255), integer("DeviceType"), integer("DeviceRole"), integer("CompanyID"), text("OID", 255),
          text("DeviceName", 255), integer("DimentionX"), integer("DimentionY"), integer("Support1X"),
          integer("IASStatus"), text("IASAddress", 50), integer("ManagerID")},
         {"DeviceID"},
         {}},
        {"IPDeviceSysInfoTab",
         {number("IP"), text("ModuleName", 128), text("sysDescr", 255), text("sysObjectID", 255), text("sysUptime", 50),
          text("sysContact", 255), text("sysName", 255), text("sysLocation", 255), integer("sysService"),
          text("MacAddress", 50), text("ReadComm", 255), text("WriteComm", 255), integer("Version")},
         {},
         {{"IP"}}},
        {"MapTab",
         {integer("MapID"), text("MapName", 255), integer("MapType"), integer("MapNumber"), integer("ParentID"),
          integer("MapRole"), integer("ManagerID")},
         {"MapID"},
         {}},
        {"DeviceMapRelationTab", {integer("MapID"), integer("DeviceID")}, {}, {{"MapID"}, {"DeviceID"}}},
        {"TologyInfoTab",
         {smallint("TopologyID"),
          text("TopologyName", 50),
          integer("MapID"),
          integer("ParentTopologyID"),
          blob("ImageObjectInfo"),
          blob("BackgroundImage"),
          blob("ObjectGroupInfo"),
          integer("BackgroundWidth"),
          integer("BackgroundHeight"),
          integer("BackgroundColor"),
          number("ViewScale"),
          {"Grid", FieldType::Boolean, 0, true}},
         {"TopologyID"},
         {{"MapID"}}},
        {"DeviceUtilitiesMapTab",
         {text("OID", 255), text("DeviceRole", 64), text("ICON", 64), text("WebPath", 255), text("ExeName", 128),
          text("ModuleName", 128), text("CompanyName", 128)},
         {},
         {}},
        {"ManagerInfoTab",
         {integer("ManagerID"), integer("WorkID"), text("Name", 50), text("OficceTEL", 50), text("HomeTEL", 50),
          text("E-Mail", 50), text("Address", 50), text("Ext", 50), text("CompanyName", 50), blob("PassWord"),
          blob("Comment"), text("SnmpUserName", 50), text("ContextName", 50), text("AuthPassword", 255),
          text("PrivPassword", 255), text("AuthProtocol", 50), text("PrivProtocol", 50), text("Role", 50)},
         {},
         {{"ManagerID"}}},
        {"LineInfoTab",
         {integer("LineID"),
          text("AliasName", 50),
          integer("ParentID"),
          integer("ChildrenID"),
          integer("Type"),
          integer("Role"),
          {"Date", FieldType::DateTime},
          memo("Comment")},
         {},
         {}},
    };
    return schema;
}

void createSchema(Database& db, const std::vector<TableSchema>& schema)
{
    // The commit stands after both loops, so a throw from createTable or createIndex skips it.
    Transaction transaction(db, Transaction::JoinOpen);
    for (const TableSchema& t : schema) {
        db.createTable(t.name, t.fields, t.primaryKey);
        // Starts again for each table; the table name in front keeps the index names apart, since
        // SQLite has one namespace for them in a database. DeviceMapRelationTab gets
        // DeviceMapRelationTab_idx1 on MapID and DeviceMapRelationTab_idx2 on DeviceID.
        int n = 0;
        for (const auto& fields : t.indexes) {
            std::string name = t.name + "_idx" + std::to_string(++n);
            db.createIndex(name, t.name, fields);
        }
    }
    transaction.commit();
}

Database createNetworkDatabase(const std::string& path)
{
    // Stays outside the try: create throws when the path is taken, and the handler below would
    // then delete a file that was there before.
    Database db = Database::create(path, 0600);
    try {
        createSchema(db, networkSchema());
    } catch (...) {
        // Closed before the name is removed, so that the connection has let go of the file by
        // then.
        db.close();
        ::unlink(path.c_str());
        throw;
    }
    return db;
}

} // namespace plat::db
