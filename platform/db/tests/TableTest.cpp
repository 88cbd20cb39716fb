// Tables and queries on a scratch database: look-ups, editing, transactions, text widths, blobs,
// templates, master-detail links and cached updates.
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>
#include <plat/db/NetworkSchema.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace plat::db;

namespace {

// Gives each test an empty database file of its own. dir comes before db because db's initializer
// uses it, and so that the connection is destroyed first.
class TableTest : public ::testing::Test {
protected:
    orvtest::TempDir dir;
    Database db = Database::create(dir.file("test.mdb"));

    // Asks the database with a new query, so the tests can set what is stored against the rows an
    // open Table shows. The name is quoted because it is pasted into the text, where it cannot be
    // a bound value.
    int count(const std::string& table)
    {
        Query q(db);
        q.setSql("Select count(*) As n From " + quoteIdentifier(table));
        q.open();
        return q.fields(0).asInteger();
    }

    // Adds one pair and leaves the table on it. DeviceMapRelationTab has no primary key, so the
    // schema does not refuse a repeated pair.
    void addRelation(Table& t, int mapId, int deviceId)
    {
        t.append();
        t.fieldByName("MapID").setAsInteger(mapId);
        t.fieldByName("DeviceID").setAsInteger(deviceId);
        t.post();
    }
};

TEST_F(TableTest, LocateOnTwoFieldsFindsThePairAndLeavesTheCursorWhenMissing)
{
    createSchema(db, networkSchema());
    Table rel(db, "DeviceMapRelationTab");
    rel.open();
    addRelation(rel, 6, 1);
    addRelation(rel, 6, 2);
    addRelation(rel, 7, 2);
    addRelation(rel, 7, 3);

    ASSERT_TRUE(rel.locate("MapID;DeviceID", {7, 2}, {.caseInsensitive = true}));
    // Rows count from 1, and (7, 2) is the third one added. A search that looked at DeviceID alone
    // would have stopped at row 2, which holds (6, 2).
    EXPECT_EQ(rel.recNo(), 3);
    EXPECT_EQ(rel.fieldByName("mapid").asInteger(), 7);
    EXPECT_EQ(rel.fieldByName("DEVICEID").asInteger(), 2);

    // each value exists, but not as a pair: no match, cursor stays on row 3
    EXPECT_FALSE(rel.locate("MapID;DeviceID", {6, 3}));
    EXPECT_EQ(rel.recNo(), 3);

    // values given as text match number fields; text matches with or without case
    EXPECT_TRUE(rel.locate("MapID;DeviceID", {"6", "2"}));
    EXPECT_EQ(rel.recNo(), 2);

    Table dev(db, "DeviceUtilitiesMapTab");
    dev.open();
    dev.append();
    dev.fieldByName("OID").setAsString("1.3.6.1.4.1.32473.1");
    dev.fieldByName("ModuleName").setAsString("VSM7421G");
    dev.post();
    // Without the option the text has to match in case; field names, by contrast, are found in
    // either case, as "mapid" and "DEVICEID" above show.
    EXPECT_FALSE(dev.locate("ModuleName", {"vsm7421g"}));
    EXPECT_TRUE(dev.locate("ModuleName", {"vsm7421g"}, {.caseInsensitive = true}));
    EXPECT_THROW(dev.locate("NoSuchField", {"x"}), DbError);
    // Two fields but one value: the numbers of both must agree.
    EXPECT_THROW(dev.locate("OID;ModuleName", {"x"}), DbError);
}

TEST_F(TableTest, AddressesKeepTheirUnsignedValueAndRowsComeInKeyOrder)
{
    createSchema(db, networkSchema());
    Table gen(db, "GeneralInfoTab");
    gen.open();
    // Two of the addresses lie above 2147483647, the largest signed 32-bit number, and would turn
    // negative in such a field; a double holds them exactly. The identities are added as 5, 2, 9,
    // so the sorted result below cannot come from the order of insertion.
    const std::pair<int, double> devices[] = {{5, 3232235777.0}, {2, 167838211.0}, {9, 4026531841.0}};
    for (const auto& [id, ip] : devices) {
        gen.append();
        gen.fieldByName("DeviceID").setAsInteger(id);
        gen.fieldByName("IP").setAsFloat(ip);
        gen.post();
    }
    // in ascending DeviceID, also after reopening: the last row has the highest identity
    gen.close();
    gen.open();
    std::vector<int> ids;
    for (gen.first(); !gen.eof(); gen.next())
        ids.push_back(gen.fieldByName("DeviceID").asInteger());
    EXPECT_EQ(ids, (std::vector<int>{2, 5, 9}));
    gen.last();
    EXPECT_EQ(gen.fieldByName("DeviceID").asInteger(), 9);

    ASSERT_TRUE(gen.locate("IP", {3232235777.0}));
    EXPECT_EQ(gen.fieldByName("DeviceID").asInteger(), 5);
    // As text the number has no decimal part and no exponent.
    EXPECT_EQ(gen.fieldByName("IP").asString(), "3232235777");
    ASSERT_TRUE(gen.locate("IP", {4026531841.0}));
    EXPECT_GT(gen.fieldByName("IP").asFloat(), 0.0);

    // a duplicate identity is refused and the row stays in insert mode
    gen.append();
    gen.fieldByName("DeviceID").setAsInteger(5);
    EXPECT_THROW(gen.post(), DbError);
    EXPECT_EQ(gen.state(), DatasetState::Insert);
    // Needed to leave insert mode; the refused row must not be counted afterwards.
    gen.cancel();
    EXPECT_EQ(gen.recordCount(), 3);
}

// One field is set and the other four stay null. Each null reads as the zero value of the type
// asked for, so isNull is the way to tell a null from a stored 0 or an empty text.
TEST_F(TableTest, NullsReadAsZeroOrEmptyAndFieldsAreReachedByPosition)
{
    db.createTable("T", {{"Name", FieldType::String, 20},
                         {"N", FieldType::Integer},
                         {"F", FieldType::Float},
                         {"B", FieldType::Boolean},
                         {"M", FieldType::Memo}});
    Table t(db, "T");
    t.open();
    t.append();
    t.fields(0).setAsString("only a name");
    t.post();
    EXPECT_TRUE(t.fieldByName("N").isNull());
    EXPECT_EQ(t.fieldByName("N").asInteger(), 0);
    EXPECT_EQ(t.fieldByName("F").asFloat(), 0.0);
    EXPECT_FALSE(t.fieldByName("B").asBoolean());
    EXPECT_EQ(t.fieldByName("M").asString(), "");
    EXPECT_EQ(t.fields(0).name(), "Name");
    EXPECT_EQ(t.fields(4).name(), "M");
    // Positions run from 0, so the five fields end at 4.
    EXPECT_THROW(t.fields(5), DbError);
    EXPECT_THROW(t.fieldByName("Nope"), DbError);

    // writing needs edit mode; conversions refuse what is no number
    EXPECT_THROW(t.fieldByName("N").setAsInteger(1), DbError);
    t.edit();
    // The text is refused as a whole, not read as 12 up to the first letter.
    EXPECT_THROW(t.fieldByName("N").setAsString("12abc"), DbError);
    // 5000000000 is above 2147483647 and does not fit a 32-bit integer.
    EXPECT_THROW(t.fieldByName("N").setAsInteger(5000000000LL), DbError);
    // Blanks around a number are accepted. The two refused values above have left the row in edit
    // mode, so it can still be filled and posted.
    t.fieldByName("N").setAsString(" 42 ");
    t.fieldByName("B").setAsBoolean(true);
    t.post();
    EXPECT_EQ(t.fieldByName("N").asInteger(), 42);
    EXPECT_EQ(t.fieldByName("B").asString(), "True");
}

TEST_F(TableTest, AppendPostRolledBackLeavesNothing)
{
    createSchema(db, networkSchema());
    Table map(db, "MapTab");
    map.open();

    // The first post succeeds and the second fails, so the rollback has to take back a row that
    // was already written.
    db.startTransaction();
    EXPECT_THROW(db.startTransaction(), DbError); // one transaction at a time
    map.append();
    map.fieldByName("MapID").setAsInteger(1);
    map.fieldByName("MapName").setAsString("Root");
    map.post();
    map.append();
    map.fieldByName("MapID").setAsInteger(1); // fails: key violation halfway through
    EXPECT_THROW(map.post(), DbError);
    // The failed row is still in insert mode and is dropped first; rollback then deals with what
    // was posted.
    map.cancel();
    db.rollback();

    EXPECT_EQ(map.recordCount(), 0); // the open table shows the file as it is
    EXPECT_EQ(count("MapTab"), 0);
    // A second connection to the same file sees committed rows only, so it shows what really
    // reached the database, apart from what db or map may still hold.
    Database other = Database::open(db.path());
    Table fresh(other, "MapTab");
    fresh.open();
    EXPECT_TRUE(fresh.isEmpty());

    // a committed transaction keeps its rows
    db.startTransaction();
    map.append();
    map.fieldByName("MapID").setAsInteger(2);
    map.post();
    db.commit();
    EXPECT_EQ(count("MapTab"), 1);
    // The transaction ended with the commit above, so there is nothing left to commit.
    EXPECT_THROW(db.commit(), DbError);
}

TEST_F(TableTest, ConnectionClosedInsideATransactionKeepsNothingOfIt)
{
    createSchema(db, networkSchema());
    const std::string path = db.path();
    {
        // A connection of its own, so that leaving the block closes it while db stays open. map is
        // destroyed before mine, and SQLite rolls back a transaction still open when its
        // connection closes.
        Database mine = Database::open(path);
        mine.startTransaction();
        Table map(mine, "MapTab");
        map.open();
        map.append();
        map.fieldByName("MapID").setAsInteger(3);
        map.post();
    } // table and connection gone without commit
    // Counted through the other connection, which was not part of the transaction.
    EXPECT_EQ(count("MapTab"), 0);
}

TEST_F(TableTest, TextFieldKeepsOnlyItsWidthMemoKeepsEverythingAsText)
{
    db.createTable("T", {{"Name", FieldType::String, 50}, {"OID", FieldType::Memo}});
    Table t(db, "T");
    t.open();
    t.append();
    // Ten characters more than the field holds. The surplus is cut without an error, and what
    // remains is the first 50.
    const std::string sixty(60, 'x');
    t.fieldByName("Name").setAsString(sixty + "");
    t.fieldByName("OID").setAsString("1.3");
    t.post();
    t.close();
    // Opened again so that the values come from the file and not from the row just edited.
    t.open();
    EXPECT_EQ(t.fieldByName("Name").asString(), std::string(50, 'x'));
    EXPECT_EQ(t.fieldByName("Name").size(), 50);
    // the stored value is text, not the number 1.3
    EXPECT_EQ(t.fieldByName("OID").asString(), "1.3");
    // SQLite may turn text that looks like a number into one, depending on the column. An OID
    // would suffer from that: 1.10 and 1.1 would become the same value.
    EXPECT_TRUE(t.fieldByName("OID").value().isText());

    Query q(db);
    q.setSql("Select * From T Where OID = :o");
    q.paramByName("o").setAsString("1.3");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(TableTest, BlobRoundTripsThroughBuffersAndFiles)
{
    createSchema(db, networkSchema());
    // 248 bytes. The values wrap at 256, so index 37 gives 259 - 256 = 3, and index 0 gives the
    // zero byte at which a C string would end.
    Bytes record(4 + 4 + 240);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(i * 7); // holds 0 bytes
    // The length is passed because the text begins with a zero byte: four bytes given by number
    // and the four of "tail" make 8.
    dir.write("drawing.bin", std::string("\x00\x01\xff\x00tail", 8));

    Table topo(db, "TologyInfoTab");
    topo.open();
    topo.append();
    topo.fieldByName("TopologyID").setAsInteger(1);
    topo.fieldByName("ObjectGroupInfo").setAsBytes(record);
    topo.fieldByName("ImageObjectInfo").loadFromFile(dir.file("drawing.bin"));
    // An empty value is set on purpose; after reopening it must still differ from a field that was
    // never set.
    topo.fieldByName("BackgroundImage").setAsBytes({});
    EXPECT_THROW(topo.post(), DbError); // Grid is required
    // The refused post keeps the row and its blobs, so the missing field is all there is to add.
    // False counts as a value here; it is the null that is refused.
    topo.fieldByName("Grid").setAsBoolean(false);
    topo.post();
    topo.close();

    topo.open();
    EXPECT_EQ(topo.fieldByName("ObjectGroupInfo").asBytes(), record);
    topo.fieldByName("ImageObjectInfo").saveToFile(dir.file("back.bin"));
    std::ifstream in(dir.file("back.bin"), std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, std::string("\x00\x01\xff\x00tail", 8));
    EXPECT_TRUE(topo.fieldByName("BackgroundImage").asBytes().empty());
    EXPECT_TRUE(topo.fieldByName("BackgroundImage").value().isBytes()); // empty, not null

    // Writing a field needs edit mode, and without it the next call would throw for that reason,
    // not for the missing file.
    topo.edit();
    EXPECT_THROW(topo.fieldByName("ImageObjectInfo").loadFromFile(dir.file("missing.bin")), DbError);
}

TEST_F(TableTest, TableFromTemplateHasTheTemplateFieldsInOrder)
{
    // The order matters to code that goes by position: counted from 0, Sequence_Clause is 15 and
    // Index_Clause is 16, the two fields written that way further down.
    const std::vector<FieldDef> working = {{"Label", FieldType::String, 80},
                                           {"OID", FieldType::Memo},
                                           {"Parent_OID", FieldType::Memo},
                                           {"Mib_Syntax", FieldType::Integer},
                                           {"MIB_Size", FieldType::Integer},
                                           {"Max_Value", FieldType::Integer},
                                           {"Min_Value", FieldType::Integer},
                                           {"Access", FieldType::Integer},
                                           {"Status", FieldType::Integer},
                                           {"MIB_Value", FieldType::String, 50},
                                           {"MIB_Index", FieldType::String, 50},
                                           {"Description", FieldType::Memo},
                                           {"ref", FieldType::Memo},
                                           {"DefVal", FieldType::String, 100},
                                           {"MIB_Module_Name", FieldType::String, 50},
                                           {"Sequence_Clause", FieldType::Memo},
                                           {"Index_Clause", FieldType::String, 100},
                                           {"Composed_Syntax", FieldType::String, 50},
                                           {"Define_Type", FieldType::Integer},
                                           {"Unit", FieldType::String, 50}};
    db.createTable("Working_Database", working);
    db.createTableLike("IF-MIB", "Working_Database");

    // Names, types and widths are compared one by one, so a swapped pair of columns would show.
    const std::vector<FieldDef> copy = db.fieldDefs("IF-MIB");
    ASSERT_EQ(copy.size(), working.size());
    for (size_t i = 0; i < working.size(); ++i) {
        EXPECT_EQ(copy[i].name, working[i].name) << i;
        EXPECT_EQ(copy[i].type, working[i].type) << i;
        EXPECT_EQ(copy[i].size, working[i].size) << i;
    }
    EXPECT_TRUE(db.indexNames("IF-MIB").empty());
    EXPECT_THROW(db.createTableLike("IF-MIB", "Working_Database"), DbError); // exists already
    EXPECT_THROW(db.createTableLike("X", "No_Template"), DbError);

    // the writer fills two fields by position; table names ignore case
    Table t(db, "if-mib");
    t.open();
    t.append();
    t.fieldByName("Label").setAsString("ifEntry");
    // A memo keeps the line break at the end of the text, which the check after post relies on.
    t.fields(15).setAsString("ifIndex - Integer\r\n");
    // Twenty characters too long for Index_Clause, which keeps 100.
    t.fields(16).setAsString(std::string(120, 'i'));
    t.post();
    EXPECT_EQ(t.fieldByName("Sequence_Clause").asString(), "ifIndex - Integer\r\n");
    EXPECT_EQ(t.fieldByName("Index_Clause").asString().size(), 100u);
}

TEST_F(TableTest, MasterDetailFollowsTheMasterRow)
{
    createSchema(db, networkSchema());
    Table gen(db, "GeneralInfoTab");
    // Stands on the same table as del below but without a link, so it can add rows for both
    // devices and later count them all.
    Table sys(db, "IPDeviceSysInfoTab");
    gen.open();
    sys.open();
    for (const auto& [id, ip, name] : {std::tuple{1, 100.0, "a"}, std::tuple{2, 200.0, "b"}}) {
        gen.append();
        gen.fieldByName("DeviceID").setAsInteger(id);
        gen.fieldByName("IP").setAsFloat(ip);
        gen.post();
        sys.append();
        sys.fieldByName("IP").setAsFloat(ip);
        sys.fieldByName("sysName").setAsString(name);
        sys.post();
    }
    Table del(db, "IPDeviceSysInfoTab");
    // Ties the detail to the master's current row through IP. It is set before open, so the first
    // rows del shows are already the linked ones.
    del.setMasterSource(&gen, "IP", "IP");
    del.open();
    gen.first();
    ASSERT_EQ(del.recordCount(), 1);
    EXPECT_EQ(del.fieldByName("sysName").asString(), "a");
    // Moving the master is enough: del is neither refreshed nor opened again, yet shows the other
    // device's row.
    gen.next();
    ASSERT_EQ(del.recordCount(), 1);
    EXPECT_EQ(del.fieldByName("sysName").asString(), "b");

    // deleting through the detail removes only the linked row; a new detail row gets the link
    del.deleteRecord();
    EXPECT_TRUE(del.isEmpty());
    // IP is not set by hand here; it has to come from the master's current row, which is the
    // device with 200.
    del.append();
    del.fieldByName("sysName").setAsString("b2");
    del.post();
    EXPECT_EQ(del.fieldByName("IP").asFloat(), 200.0);
    // sys keeps its own rows and must read them again to see what del changed: two, less the one
    // deleted, plus the one added.
    sys.refresh();
    EXPECT_EQ(sys.recordCount(), 2);

    // an empty master shows no detail rows
    gen.emptyTable();
    EXPECT_TRUE(del.isEmpty());
}

TEST_F(TableTest, LinkedTablesWalkDomainsDevicesAndTheirSnmpRows)
{
    createSchema(db, networkSchema());
    db.execute("Insert Into MapTab (MapID, MapName) Values (6, '10.0.0.0')");
    db.execute("Insert Into MapTab (MapID, MapName) Values (7, 'General')");
    // Device 1 is on both maps and device 2 on map 6 only, so the walk must reach device 1 twice.
    // Only device 2 has an SNMP row.
    for (const auto& [map, dev] : {std::pair{6, 1}, std::pair{6, 2}, std::pair{7, 1}})
        db.execute("Insert Into DeviceMapRelationTab (MapID, DeviceID) Values (:m, :d)", {{"m", map}, {"d", dev}});
    db.execute("Insert Into GeneralInfoTab (DeviceID, IP, AliasName) Values (1, 167772161, 'one')");
    db.execute("Insert Into GeneralInfoTab (DeviceID, IP, AliasName) Values (2, 167772162, 'two')");
    db.execute("Insert Into IPDeviceSysInfoTab (IP, sysName) Values (167772162, 'sys-two')");

    Table maps(db, "MapTab"), rel(db, "DeviceMapRelationTab"), gen(db, "GeneralInfoTab"), sys(db, "IPDeviceSysInfoTab");
    // A chain of three links: the map selects the relation rows, the relation row selects the
    // device, and the device selects its SNMP row by IP. A move at the top therefore has to pass
    // through all of them.
    rel.setMasterSource(&maps, "MapID", "MapID");
    gen.setMasterSource(&rel, "DeviceID", "DeviceID");
    sys.setMasterSource(&gen, "IP", "IP");
    // Opened from the top of the chain down, so each detail finds its master already open.
    for (Table* t : {&maps, &rel, &gen, &sys})
        t->open();
    int changes = 0;
    // The listener sits on the last table of the chain, which the loops never move themselves;
    // calls to it show that changes further up arrive there.
    const int id = sys.addListener([&](Dataset&) { ++changes; });

    std::vector<std::string> seen;
    // Only maps and rel are moved. gen and sys follow by their links, and sys is empty for device
    // 1, which gives the "-".
    for (maps.first(); !maps.eof(); maps.next())
        for (rel.first(); !rel.eof(); rel.next())
            seen.push_back(maps.fieldByName("MapName").asString() + "/" + gen.fieldByName("AliasName").asString() +
                           "/" + (sys.isEmpty() ? "-" : sys.fieldByName("sysName").asString()));
    EXPECT_EQ(seen, (std::vector<std::string>{"10.0.0.0/one/-", "10.0.0.0/two/sys-two", "General/one/-"}));
    EXPECT_GT(changes, 0);
    sys.removeListener(id);
    // Set back to 0, so that a call made after the removal would show when maps moves again.
    changes = 0;
    maps.first();
    EXPECT_EQ(changes, 0);
}

TEST_F(TableTest, CachedUpdatesReachTheFileOnlyWhenAppliedAllOrNothing)
{
    createSchema(db, networkSchema());
    Table map(db, "MapTab");
    // Switched on before the table is opened. From then on, post and deleteRecord change the rows
    // in memory until applyUpdates writes them.
    map.setCachedUpdates(true);
    map.open();
    for (int id : {1, 2, 3}) {
        map.append();
        map.fieldByName("MapID").setAsInteger(id);
        map.fieldByName("MapName").setAsString("m" + std::to_string(id));
        map.post();
    }
    EXPECT_EQ(map.recordCount(), 3);
    // The table shows its three new rows while the database still has none.
    EXPECT_EQ(count("MapTab"), 0);
    EXPECT_TRUE(map.updatesPending());
    map.applyUpdates();
    EXPECT_EQ(count("MapTab"), 3);
    EXPECT_FALSE(map.updatesPending());

    // an edit, a delete and two appends of which one collides: nothing of it is written
    ASSERT_TRUE(map.locate("MapID", {2}));
    map.edit();
    map.fieldByName("MapName").setAsString("changed");
    map.post();
    ASSERT_TRUE(map.locate("MapID", {3}));
    map.deleteRecord();
    map.append();
    map.fieldByName("MapID").setAsInteger(4);
    map.post();
    map.append();
    // MapID 1 is stored already, yet post accepts the row: with cached updates the key is checked
    // when the changes are written.
    map.fieldByName("MapID").setAsInteger(1);
    map.post();
    EXPECT_THROW(map.applyUpdates(), DbError);
    // Three is also what one delete and one added row would leave, so the name of map 2 is read as
    // well: "m2" shows that the edit was taken back too.
    EXPECT_EQ(count("MapTab"), 3);
    Query q(db);
    q.setSql("Select MapName From MapTab Where MapID = 2");
    q.open();
    EXPECT_EQ(q.fields(0).asString(), "m2");

    // The failed attempt leaves the changes waiting; giving them up restores the three rows, map 3
    // among them.
    map.cancelUpdates();
    EXPECT_EQ(map.recordCount(), 3);
    EXPECT_FALSE(map.updatesPending());
}

TEST_F(TableTest, EmptyTableKeepsTheStructure)
{
    createSchema(db, networkSchema());
    Table line(db, "LineInfoTab");
    line.open();
    line.append();
    line.fieldByName("LineID").setAsInteger(1);
    line.post();
    line.close();
    // Works on a closed table too. The rows go and the table stays, so it can be opened again.
    line.emptyTable();
    EXPECT_EQ(count("LineInfoTab"), 0);
    EXPECT_TRUE(line.exists());
    line.open();
    // An empty table is at its beginning and its end at once, so there is no current row to
    // delete.
    EXPECT_TRUE(line.eof());
    EXPECT_TRUE(line.bof());
    EXPECT_THROW(line.deleteRecord(), DbError);
    EXPECT_FALSE(Table(db, "NoSuchTable").exists());
    // Asking whether a missing table exists is harmless; opening it is the error.
    Table missing(db, "NoSuchTable");
    EXPECT_THROW(missing.open(), DbError);
}

// A unidirectional query reads the same rows as a kept one, one at a time, refuses what would need
// the rows behind it, and lets go of the file at its end: a write on the connection goes through.
TEST_F(TableTest, UnidirectionalQueryWalksEveryRowOnceAndRefusesToGoBack)
{
    createSchema(db, networkSchema());
    Table rel(db, "DeviceMapRelationTab");
    rel.open();
    // Odd devices go to map 11 and even ones to map 10. With Min at 1, device 1 is left out and
    // four rows remain.
    for (int d = 1; d <= 5; ++d)
        addRelation(rel, 10 + d % 2, d);
    rel.close();

    Query q(db);
    q.setUniDirectional(true);
    // Label is computed, so the query must also deliver columns that belong to no table. The added
    // ORDER BY rowid makes the sequence of devices 2 to 5 certain.
    q.setSql("select MapID, DeviceID, 'x' || DeviceID as Label from DeviceMapRelationTab where DeviceID > :Min");
    q.paramByName("Min").setAsInteger(1);
    q.open();
    // The mode is fixed as long as the query is open.
    EXPECT_THROW(q.setUniDirectional(false), DbError);
    EXPECT_FALSE(q.isEmpty());
    q.first(); // still on the first row
    // Taken once before the loop: the references have to follow the current row through next, and
    // device is used again after the query was closed and reopened.
    Field& device = q.fieldByName("DeviceID");
    Field& label = q.fieldByName("Label");
    std::vector<std::string> seen;
    for (; !q.eof(); q.next())
        seen.push_back(std::to_string(q.fieldByName("MapID").asInteger()) + "/" + std::to_string(device.asInteger()) +
                       "/" + label.asString());
    EXPECT_EQ(seen, (std::vector<std::string>{"10/2/x2", "11/3/x3", "10/4/x4", "11/5/x5"}));
    EXPECT_EQ(device.asInteger(), 5) << "the last row stays current at the end";
    // Another step at the end changes nothing and is no error.
    q.next();
    EXPECT_TRUE(q.eof());
    // Allowed above while the first row was current; now the rows have gone by and are not kept.
    EXPECT_THROW(q.first(), DbError);
    EXPECT_THROW(q.prior(), DbError);
    EXPECT_THROW(q.last(), DbError);
    // The number of rows cannot be told without keeping or rereading them.
    EXPECT_THROW(q.recordCount(), DbError);
    EXPECT_THROW(q.refresh(), DbError);
    EXPECT_THROW(q.locate("DeviceID", {2}), DbError);
    db.execute("delete from DeviceMapRelationTab where DeviceID = 1");
    // Five rows less device 1, which the query had left out.
    EXPECT_EQ(count("DeviceMapRelationTab"), 4);

    // Opened again it starts over; a query without rows is at its end at once.
    q.close();
    q.open();
    EXPECT_EQ(device.asInteger(), 2);
    q.next();
    EXPECT_EQ(device.asInteger(), 3);
    // Closed on its second row, so this also covers a query given up before its end, after which a
    // new value can be set and the query opened again.
    q.close();
    q.paramByName("Min").setAsInteger(99);
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    q.next();
    EXPECT_TRUE(q.eof());
}

} // namespace
