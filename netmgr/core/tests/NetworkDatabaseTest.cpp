/*
 * Exercises the network database from its creation to its saved changes, on real SQLite files in
 * temporary folders. The usual path is to put rows in with SQL, let RebuildMaps derive the domains
 * and relations, let LoadNetwork turn them into CNode records, and hand changed nodes to
 * SaveNetworkChanges. Results are then read back with SQL or, once the connection is closed, with
 * the sqlite3 program. Other tests cover the identities, the module registry, manager passwords,
 * SNMP secrets, topology rows and files that must be refused. The test of the engine's side files
 * starts this same executable again, with fewer privileges, and reads what that child prints.
 */
#include <netmgr/core/data/ManagerPassword.h>
#include <netmgr/core/data/ManagerSnmpUser.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/core/data/TopologyStore.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/db/Dataset.h>
#include <tests/support/TestSupport.h>

#include <QImage>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace netmgr;
using plat::db::Database;
using plat::db::Query;

namespace {

// A fresh network database in a temporary folder.
struct NetworkDb {
    // The order of the members matters: path is made from dir and db is opened from path.
    // Destruction runs the other way, so the connection goes before the folder object it lives in.
    orvtest::TempDir dir;
    std::string path = dir.file("NodeInfoDB.mdb");
    Database db = OpenNetworkDatabase(path);

    // Adds one GeneralInfoTab row through bound parameters. A null ip is stored as 0; any other
    // text must parse, because the result of ParseAddress is dereferenced directly. The OID is the
    // same for each device, so tests that give this OID a module or an icon reach all devices
    // added here.
    void addDevice(int id, const char* ip, int company, int type = 1, const char* alias = "dev", int support1x = 0,
                   int ias = 0)
    {
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID, Support1X, "
                   "IASStatus) values (:Id, :Ip, :Company, :Type, :Alias, :Oid, :S, :Ias)",
                   {{"Id", id},
                    {"Ip", ip ? AddressToColumn(*ParseAddress(ip)) : 0.0},
                    {"Company", company},
                    {"Type", type},
                    {"Alias", alias},
                    {"Oid", "1.3.6.1.4.1.32473.1"},
                    {"S", support1x},
                    {"Ias", ias}});
    }
    // Rows of a query, each as "a|b|c" (nulls empty).
    std::vector<std::string> rows(const std::string& sql)
    {
        Query q(db);
        q.setSql(sql);
        q.open();
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next()) {
            std::string line;
            // The separator goes before each field but the first, so a null keeps its place: a
            // MapTab row without a MapNumber reads "3|CompanyGroup|2||1". A row holding a single
            // null becomes an empty string, which still differs from a result without rows.
            for (int i = 0; i < q.fieldCount(); ++i)
                line += (i ? "|" : "") + q.fields(i).asString();
            out.push_back(line);
        }
        return out;
    }
};

// Writes a small tab-separated company list (OID prefix, name, id) into the test's folder and
// loads it. Only the ids 7 and 9 are known; the rebuild test uses a device with id 42 to reach the
// "General" domain.
CCompanyInfo Companies(const orvtest::TempDir& dir)
{
    dir.write("CompanyIDTab.ini", "1.3.6.1.4.1.32473\tCorvane\t7\n1.3.6.1.4.1.9\tBrantel\t9\n");
    return CCompanyInfo(dir.file("CompanyIDTab.ini"));
}

// An icon registry with only the built-ins (pictures are not looked at here).
NodeIconRegistry BuiltInIconsOnly()
{
    // Answers any path with an empty but non-null picture, so icons can be registered without
    // image files on disk.
    struct AnyPicture : PictureLoader {
        NodePicture Load(const std::string&) override { return std::make_shared<const QImage>(); }
    } loader;
    NodeIconRegistry icons;
    icons.LoadNodeIcons("/", {}, {{"1.3.6.1.4.1.32473.1", "", "Switch"}}, {}, loader);
    return icons;
}

} // namespace

TEST(NetworkDatabaseTest, CreatedFileHoldsTheEightTablesForItsOwnerOnly)
{
    // The fixture creates the file while it is constructed, so the mode read below is the one
    // OpenNetworkDatabase gave it. Masking with 0777 drops the file type bits that stat also
    // reports.
    NetworkDb n;
    struct stat st {};
    ASSERT_EQ(::stat(n.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Closed before the sqlite3 program looks at the file, so the check sees what is on disk and
    // not the state of this connection.
    n.db.close();

    auto r = orvtest::run({"sqlite3", n.path, "select name from sqlite_master where type='table' order by name"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "DeviceMapRelationTab\nDeviceUtilitiesMapTab\nGeneralInfoTab\nIPDeviceSysInfoTab\n"
                     "LineInfoTab\nManagerInfoTab\nMapTab\nTologyInfoTab\n");
    r = orvtest::run({"sqlite3", n.path, "select name from pragma_table_info('MapTab')"});
    EXPECT_EQ(r.out, "MapID\nMapName\nMapType\nMapNumber\nParentID\nMapRole\nManagerID\n");

    // An existing file is opened, not created again; an empty one gets the tables.
    Database again = OpenNetworkDatabase(n.path);
    EXPECT_TRUE(again.tableExists("TologyInfoTab"));
    n.dir.write("empty.mdb", "");
    Database empty = OpenNetworkDatabase(n.dir.file("empty.mdb"));
    EXPECT_EQ(empty.tableNames().size(), 8u);
    // In contrast to the zero-length file above, this one has content without SQLite's header, and
    // that must raise DbError and not be taken for a new database.
    n.dir.write("junk.mdb", "this is not a database file at all, not even close to one.....");
    EXPECT_THROW(OpenNetworkDatabase(n.dir.file("junk.mdb")), plat::db::DbError);
}

// The setting's value ends in a doubled backslash inside the .reg text, which stands for one
// backslash, so the alias has to turn "folder\" plus the file name into the plain path in n.path.
// Both environment variables and the alias table belong to the whole process, which is why the
// test resets them at its end.
TEST(NetworkDatabaseTest, AliasesComeFromTheDatabasePathSetting)
{
    NetworkDb n;
    // the installation's registry store names the database folder (a Windows-style path)
    n.dir.write("root/etc/registry.reg",
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath]\n\"Path\"=\"" + n.dir.path() +
                    "\\\\\"\n");
    plat::makeDirs(n.dir.file("user"));
    ::chmod(n.dir.file("user").c_str(), 0700); // a per-user folder must be private
    ::setenv("ORV_ROOT", n.dir.file("root").c_str(), 1);
    ::setenv("ORV_USER_DIR", n.dir.file("user").c_str(), 1);
    // Drops aliases that earlier code in this process may have resolved, so the lookups below
    // start from the registry file just written.
    plat::db::clearAliases();
    EXPECT_TRUE(OpenNetworkDatabase().tableExists("GeneralInfoTab"));
    EXPECT_EQ(plat::db::aliasPath("VirtualOrvantoDB").value_or(""), n.path);
    EXPECT_TRUE(Database::openAlias("OrvantoDB").tableExists("GeneralInfoTab"));
    // an alias set directly wins over the setting
    plat::db::setAlias("OrvantoDB5.1", "/elsewhere/NodeInfoDB.mdb");
    // The alias was set as "OrvantoDB5.1" and is asked for in lower case, so names must match
    // without regard to case. Only the path is looked up; nothing is opened, and the file need not
    // exist.
    EXPECT_EQ(plat::db::aliasPath("orvantodb5.1").value_or(""), "/elsewhere/NodeInfoDB.mdb");
    // Later tests in the same process must not inherit the "/elsewhere" alias. The checks above
    // are EXPECT and not ASSERT, so a failed one still gets to this cleanup.
    plat::db::clearAliases();
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
}

TEST(NetworkDatabaseTest, RebuildFromTheDeviceTable)
{
    NetworkDb n;
    n.addDevice(1, "10.1.2.3", 7);
    n.addDevice(2, "10.9.9.9", 9);
    n.addDevice(3, "172.16.1.1", 7);
    n.addDevice(4, "172.17.1.1", 42);
    n.addDevice(5, "192.168.1.5", 9);
    n.addDevice(6, "230.1.1.1", 7);
    CCompanyInfo companies = Companies(n.dir);

    int nextMapID = 0;
    // Maps 1 to 5 are the fixed domains, 6 to 9 the subnets and 10 to 12 the companies, so the
    // next free id is 13.
    ASSERT_TRUE(RebuildMaps(n.db, companies, nextMapID));
    EXPECT_EQ(nextMapID, 13);
    EXPECT_EQ(
        n.rows("select MapID, MapName, MapType, MapNumber, ParentID from MapTab order by MapID"),
        (std::vector<std::string>{"1|Root|0|3|0", "2|Ethernet|1|4|1", "3|CompanyGroup|2||1", "4|Favorite|3||1",
                                  "5|Topology|5||1", "6|10.0.0.0|1|2|2", "7|172.16.0.0|1|1|2", "8|172.17.0.0|1|1|2",
                                  "9|192.168.1.0|1|1|2", "10|Corvane|2|3|3", "11|Brantel|2|2|3", "12|General|2|1|3"}));
    // Each device is related to its subnet and to its company domain, except device 6, which
    // appears only as "10|6" because its address has no subnet.
    EXPECT_EQ(
        n.rows("select MapID, DeviceID from DeviceMapRelationTab order by MapID, DeviceID"),
        (std::vector<std::string>{"6|1", "6|2", "7|3", "8|4", "9|5", "10|1", "10|3", "10|6", "11|2", "11|5", "12|4"}));

    // A second start finds maps and rebuilds nothing, even without relations.
    n.db.execute("Delete * From DeviceMapRelationTab");
    EXPECT_FALSE(RebuildMaps(n.db, companies, nextMapID));
    EXPECT_TRUE(n.rows("select * from DeviceMapRelationTab").empty());
}

// With no devices the rebuild still succeeds and stores the five fixed domains, so the next id is
// 6. Ethernet then has a MapNumber of 0, not null, while the three domains after it keep null. The
// company list can stay empty since no device asks for a name.
TEST(NetworkDatabaseTest, RebuildOfAnEmptyDatabaseMakesTheFixedDomains)
{
    NetworkDb n;
    CCompanyInfo companies;
    int nextMapID = 0;
    ASSERT_TRUE(RebuildMaps(n.db, companies, nextMapID));
    EXPECT_EQ(nextMapID, 6);
    EXPECT_EQ(n.rows("select MapID, MapNumber from MapTab"),
              (std::vector<std::string>{"1|3", "2|0", "3|", "4|", "5|"}));
}

TEST(NetworkDatabaseTest, ClearEmptiesTheNetworkTablesOnly)
{
    NetworkDb n;
    n.addDevice(1, "10.1.2.3", 7);
    n.db.execute("insert into IPDeviceSysInfoTab (IP) values (1)");
    n.db.execute("insert into TologyInfoTab (TopologyID, MapID, Grid) values (1, 6, 0)");
    n.db.execute("insert into DeviceUtilitiesMapTab (OID, ModuleName) values ('1.3', 'm')");
    n.db.execute("insert into ManagerInfoTab (ManagerID, Name) values (1, 'Ada')");
    CCompanyInfo companies;
    int next = 0;
    // Rebuilding first fills MapTab and DeviceMapRelationTab, so that clearing has rows to remove
    // there as well as in the tables filled by hand above.
    ASSERT_TRUE(RebuildMaps(n.db, companies, next));
    std::vector<std::string> texts;
    // The callback receives a progress text per step; the panel number is not checked here. Seven
    // texts arrive although six tables are emptied, the last one being the discovery message.
    ClearNetworkTables(n.db, [&](int panel, const std::string& t) { texts.push_back(t); });
    for (const char* table :
         {"MapTab", "GeneralInfoTab", "IPDeviceSysInfoTab", "DeviceMapRelationTab", "TologyInfoTab", "LineInfoTab"})
        EXPECT_TRUE(n.rows(std::string("select * from ") + table).empty()) << table;
    // Module descriptions and managers are not part of the discovered network, so their rows have
    // to outlive the clearing.
    EXPECT_EQ(n.rows("select ModuleName from DeviceUtilitiesMapTab"), (std::vector<std::string>{"m"}));
    EXPECT_EQ(n.rows("select Name from ManagerInfoTab"), (std::vector<std::string>{"Ada"}));
    EXPECT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts.front(), "Clearing Map Table");
    EXPECT_EQ(texts.back(), " Discovering device ");

    // Afterwards the start-up rebuild makes the fixed domains again.
    ASSERT_TRUE(RebuildMaps(n.db, companies, next));
    EXPECT_EQ(n.rows("select MapID from MapTab").size(), 5u);
}

// The next identity is the largest stored key plus one, whatever the row order and whatever gaps
// lie below: devices 40 and 3 give 41, maps 9 and 7 give 10. An empty table gives 1.
TEST(NetworkDatabaseTest, IdentitiesComeFromTheLargestKey)
{
    NetworkDb n;
    EXPECT_EQ(NextDeviceID(n.db), 1);
    EXPECT_EQ(NextMapID(n.db), 1);
    EXPECT_EQ(NextTopologyID(n.db), 1);
    n.addDevice(40, "10.0.0.1", 0);
    n.addDevice(3, "10.0.0.2", 0);
    EXPECT_EQ(NextDeviceID(n.db), 41);
    n.db.execute("insert into MapTab (MapID, MapName) values (9, 'x')");
    n.db.execute("insert into MapTab (MapID, MapName) values (7, 'y')");
    EXPECT_EQ(NextMapID(n.db), 10);
    n.db.execute("insert into TologyInfoTab (TopologyID, MapID, Grid) values (32766, 9, 0)");
    n.db.execute("insert into TologyInfoTab (TopologyID, MapID, Grid) values (12, 7, 0)");
    // Topology identities stop at 32767, the largest signed 16-bit value. With 32766 stored, that
    // last one is still handed out; once it is taken the call throws, even though lower numbers
    // such as 1 are free.
    EXPECT_EQ(NextTopologyID(n.db), 32767);
    n.db.execute("insert into TologyInfoTab (TopologyID, MapID, Grid) values (32767, 9, 0)");
    EXPECT_THROW(NextTopologyID(n.db), plat::db::DbError);
}

// Registry values under the module key become rows of the module table: the value's name is the
// OID and its text is a list separated by semicolons, in the order role, module name, web path,
// company. The count returned is that of the values handled, not of the rows added, so a second
// run that only updates also returns 2.
TEST(NetworkDatabaseTest, ModuleRegistryFillsAndUpdatesTheModuleTable)
{
    NetworkDb n;
    const std::string store = n.dir.file("registry.reg");
    plat::Registry reg(plat::Hive::LocalMachine, store);

    // Without the key the table stays as it is.
    EXPECT_EQ(SyncModuleRegistry(n.db, reg), 0);
    EXPECT_TRUE(ReadModuleRows(n.db).empty());

    // True lets openKey create the key, which does not exist yet; the later calls pass false
    // because it does by then. The key is closed again before each sync, which receives the same
    // Registry object.
    ASSERT_TRUE(reg.openKey(kModuleInfoKey, true));
    reg.writeString("1.3.6.1.4.1.32473.1", "Switch;vsm7421g;http://w/1;Corvane");
    // The blanks are deliberate: the OID ends in one and the role begins with one. The two
    // semicolons in a row also matter, as the empty part between them does not count as a field.
    reg.writeString("1.3.6.1.4.1.32473.2 ", " AP;;Skylane");
    reg.closeKey();
    EXPECT_EQ(SyncModuleRegistry(n.db, reg), 2);
    auto rows = ReadModuleRows(n.db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].OID, "1.3.6.1.4.1.32473.1");
    EXPECT_EQ(rows[0].DeviceRole, "Switch");
    // ICON has no part of its own in the text: on insertion it is given the role. The update
    // further down changes the role to "Router" and leaves this "Switch" alone.
    EXPECT_EQ(rows[0].ICON, "Switch");
    EXPECT_EQ(rows[0].ModuleName, "vsm7421g");
    EXPECT_EQ(rows[0].WebPath, "http://w/1");
    EXPECT_EQ(rows[0].CompanyName, "Corvane");
    EXPECT_EQ(rows[1].OID, "1.3.6.1.4.1.32473.2 ");
    EXPECT_EQ(rows[1].DeviceRole, " AP");
    // The text " AP;;Skylane" gives " AP" as the role and "Skylane" as the second field, the
    // module name. Nothing is left for the company, which reads as empty.
    EXPECT_EQ(rows[1].ModuleName, "Skylane");
    EXPECT_EQ(rows[1].CompanyName, "");

    // A changed description updates its row; the icon stays; no row is added.
    ASSERT_TRUE(reg.openKey(kModuleInfoKey, false));
    reg.writeString("1.3.6.1.4.1.32473.1", "Router;vsm7422");
    reg.closeKey();
    EXPECT_EQ(SyncModuleRegistry(n.db, reg), 2);
    rows = ReadModuleRows(n.db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].DeviceRole, "Router");
    EXPECT_EQ(rows[0].ICON, "Switch");
    EXPECT_EQ(rows[0].ModuleName, "vsm7422");
    EXPECT_EQ(rows[0].WebPath, "");
    EXPECT_EQ(rows[1].DeviceRole, "AP"); // an existing row gets the trimmed description

    // A value that is not text ends the copy silently; the rows written before it stay.
    ASSERT_TRUE(reg.openKey(kModuleInfoKey, false));
    reg.writeInteger("1.3.6.1.4.1.32473.3", 5);
    reg.writeString("1.3.6.1.4.1.32473.4", "Late;x");
    reg.closeKey();
    // The integer value stands between the two good values and "Late;x". The first two are handled
    // as before, the copy ends at the integer without an exception, and the fourth value never
    // gets a row.
    EXPECT_EQ(SyncModuleRegistry(n.db, reg), 2);
    EXPECT_EQ(ReadModuleRows(n.db).size(), 2u);
}

// The three devices differ in what decides their look: "core" has a system information row and a
// Support1X of 2, "printer" has device type 0, and "radius" has its IASStatus set and a name that
// already carries the 802.1X mark. The rebuild gives maps 6 and 7 to the subnets, 8 to Corvane and
// 9 to Brantel.
TEST(NetworkDatabaseTest, LoadBuildsDomainAndDeviceRecords)
{
    NetworkDb n;
    n.addDevice(1, "10.1.2.3", 7, 1, "core", 2);
    n.addDevice(2, "10.9.9.9", 9, 0, "printer");
    n.addDevice(3, "172.16.1.1", 7, 1, "radius (802.1X)", 1, 1);
    n.db.execute("insert into IPDeviceSysInfoTab (IP, ModuleName, sysName, sysLocation, sysService, ReadComm, "
                 "WriteComm, Version) values (:Ip, 'vsm7421g', 'core-sw', 'Lab', 6, 'public', 'private', 0)",
                 {{"Ip", AddressToColumn(*ParseAddress("10.1.2.3"))}});
    CCompanyInfo companies = Companies(n.dir);
    int nextMapID = 0;
    ASSERT_TRUE(RebuildMaps(n.db, companies, nextMapID));
    // A relation whose device has no GeneralInfoTab row must be passed over; the device count
    // below stays 6 and does not become 7.
    n.db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (6, 77)"); // device gone
    // The stored OID ends in a blank while the devices' own OID does not. The icon check on "core"
    // passes only if the two still match.
    n.db.execute("insert into DeviceUtilitiesMapTab (OID, ICON) values ('1.3.6.1.4.1.32473.1 ', 'Switch')");
    struct AnyPicture : PictureLoader {
        NodePicture Load(const std::string&) override { return std::make_shared<const QImage>(); }
    } loader;
    plat::Registry reg(plat::Hive::LocalMachine, n.dir.file("registry.reg"));
    NodeIconRegistry icons;
    LoadNodeIcons(icons, "/", companies, n.db, reg, loader);
    // Icons are numbered from 0, so the module's icon, added last, has the index 17 that the
    // checks below expect.
    ASSERT_EQ(icons.Count(), 18); // built-ins, two companies, one module

    LoadedNetwork net = LoadNetwork(n.db, icons, companies);
    ASSERT_EQ(net.Domains.size(), 5u + 2u + 2u);
    EXPECT_EQ(net.NextMapID, nextMapID);
    const CNode& root = *net.Domains[0];
    // The root's ParentID column holds 0, but the loaded record reports -1 as its parent.
    EXPECT_EQ(root.GetParentMapID(), -1);
    EXPECT_EQ(root.GetSysLocation(), "None");
    EXPECT_EQ(net.Domains[2]->GetImageIndex(), CompanyGroupIcon);
    EXPECT_EQ(net.Domains[5]->GetAliasName(), "10.0.0.0");
    EXPECT_EQ(net.Domains[5]->GetImageIndex(), GroupIcon);
    EXPECT_EQ(net.Domains[5]->GetMapNumber(), 2);

    ASSERT_EQ(net.Devices.size(), 6u); // each device in its subnet and its company domain
    const CNode& core = *net.Devices[0];
    EXPECT_EQ(core.GetParentMapID(), 6);
    // A device record has no map of its own, hence -1; the domain it is shown in is its parent
    // map.
    EXPECT_EQ(core.GetMapID(), -1);
    EXPECT_EQ(core.GetIPAddress(), "10.1.2.3");
    // The name is stored as "core"; loading adds the suffix because Support1X is set. "radius
    // (802.1X)" below shows that the suffix is not added twice.
    EXPECT_EQ(core.GetAliasName(), "core (802.1X)");
    EXPECT_EQ(core.GetSysLocation(), "Lab");
    // The role text is derived from the stored sysService of 6, which is 2 + 4, the sysServices
    // bits for layer 2 (bridge) and layer 3 (router).
    EXPECT_EQ(core.GetRoleText(), "Router/Switch");
    EXPECT_EQ(core.GetCompanyName(), "Corvane");
    EXPECT_EQ(core.GetReadComm(), "public");
    EXPECT_EQ(core.GetImageIndex(), 17); // the module's icon
    EXPECT_EQ(core.GetChangeState(), NodeSaved);
    EXPECT_TRUE(core.GetAlive());
    const CNode& printer = *net.Devices[1];
    EXPECT_EQ(printer.GetImageIndex(), NotSnmpDeviceIcon);
    EXPECT_EQ(printer.GetSysName(), "Unknown");
    // The printer's company name reads General although its CompanyID 9 put it into the Brantel
    // domain; the name on the record and the domain it hangs in are decided separately.
    EXPECT_EQ(printer.GetCompanyName(), "General");
    const CNode& radius = *net.Devices[2];
    EXPECT_EQ(radius.GetAliasName(), "radius (802.1X)"); // already marked
    EXPECT_EQ(radius.GetImageIndex(), IASDeviceIcon);
    EXPECT_EQ(net.Devices[3]->GetParentMapID(), 8); // Corvane's domain comes after the subnets
    EXPECT_EQ(net.Devices[3]->GetDeviceID(), 1);
    // The company domain's record of the device is whole, and a change to it stays its own.
    CNode& again = *net.Devices[3];
    EXPECT_EQ(again.GetAliasName(), core.GetAliasName());
    EXPECT_EQ(again.GetReadComm(), "public");
    EXPECT_EQ(again.GetImageIndex(), 17);
    again.SetAliasName("renamed");
    again.SetListTexts("renamed", "Attic", "Bridge/Switch", "Corvane");
    EXPECT_EQ(core.GetAliasName(), "core (802.1X)");
    EXPECT_EQ(core.GetSysLocation(), "Lab");
}

// Follows nodes through a full life: new, saved, changed and deleted. A save writes only what the
// nodes' change states ask for, sets those states back to NodeSaved and empties the deleted list,
// so HasUnsavedChanges is false right after it.
TEST(NetworkDatabaseTest, ChangeStatesReachTheDatabaseOnSave)
{
    NetworkDb n;
    CCompanyInfo companies = Companies(n.dir);
    int nextMapID = 0;
    ASSERT_TRUE(RebuildMaps(n.db, companies, nextMapID));
    LoadedNetwork net = LoadNetwork(n.db, BuiltInIconsOnly(), companies);
    // The tree holds plain pointers; the nodes stay owned by net.Domains and by the unique_ptrs
    // below. A node has to leave this vector before it is destroyed.
    std::vector<CNode*> tree;
    for (auto& d : net.Domains)
        tree.push_back(d.get());
    NodeList deleted;
    EXPECT_FALSE(HasUnsavedChanges(tree, deleted));

    // A new user domain below Favorite holding a new device, and the same device under Ethernet.
    auto domain = std::make_unique<CNode>();
    // Only the five fixed domains exist, so nextMapID is 6, the key the queries below look for.
    domain->SetMapID(nextMapID);
    domain->SetDeviceID(-1);
    domain->SetParentMapID(FavoriteMapID);
    domain->SetMapType(FavoriteMapType);
    domain->SetAliasName("Lab");
    domain->SetMapRole(2);
    domain->SetChangeState(NodeNew);
    auto device = std::make_unique<CNode>();
    device->SetNodeKind(DeviceNodeKind);
    device->SetMapID(-1);
    device->SetDeviceID(NextDeviceID(n.db));
    device->SetParentMapID(nextMapID);
    device->SetDeviceType(1);
    device->SetIPAddress("200.1.1.1");
    device->SetAliasName("edge");
    device->SetSysObjectID("1.3.6.1.4.1.32473.1");
    device->SetReadComm("public");
    device->SetChangeState(NodeNew);
    auto second = std::make_unique<CNode>(*device);
    // The copy was taken after the state became NodeNew, so it counts as new too and differs from
    // the first only in its parent. The save has to store one device row and two relations, "2|1"
    // and "6|1".
    second->SetParentMapID(EthernetMapID);
    tree.push_back(domain.get());
    tree.push_back(device.get());
    tree.push_back(second.get());
    EXPECT_TRUE(HasUnsavedChanges(tree, deleted));

    SaveNetworkChanges(n.db, tree, deleted);
    EXPECT_FALSE(HasUnsavedChanges(tree, deleted));
    EXPECT_EQ(device->GetChangeState(), NodeSaved);
    EXPECT_EQ(n.rows("select MapID, MapName, MapType, ParentID, MapRole from MapTab where MapID=6"),
              (std::vector<std::string>{"6|Lab|3|4|2"}));
    EXPECT_EQ(n.rows("select DeviceID, IP, AliasName, DeviceType from GeneralInfoTab"),
              (std::vector<std::string>{"1|3355508993|edge|1"}));
    EXPECT_EQ(n.rows("select IP, ReadComm from IPDeviceSysInfoTab"), (std::vector<std::string>{"3355508993|public"}));
    EXPECT_EQ(n.rows("select MapID, DeviceID from DeviceMapRelationTab order by MapID"),
              (std::vector<std::string>{"2|1", "6|1"}));

    // A changed device is written again; a changed domain keeps its key.
    device->SetAliasName("edge-renamed");
    device->SetWriteComm("secret");
    // Puts the node back among those to be written. The other occurrence of the device stays
    // NodeSaved with the old name "edge", and the save must not let that copy overwrite the new
    // name.
    device->MarkChanged();
    domain->SetAliasName("Lab 2");
    domain->MarkChanged();
    SaveNetworkChanges(n.db, tree, deleted);
    EXPECT_EQ(n.rows("select AliasName from GeneralInfoTab"), (std::vector<std::string>{"edge-renamed"}));
    EXPECT_EQ(n.rows("select WriteComm from IPDeviceSysInfoTab"), (std::vector<std::string>{"secret"}));
    EXPECT_EQ(n.rows("select MapName from MapTab where MapID=6"), (std::vector<std::string>{"Lab 2"}));

    // Deleting one occurrence keeps the device's rows; deleting the last removes them.
    tree.erase(std::find(tree.begin(), tree.end(), second.get()));
    // The pointer was taken out of the tree first, while second could still name it. From here the
    // deleted list owns the node, and the next save destroys it by emptying that list.
    MoveToDeleted(std::move(second), deleted);
    EXPECT_EQ(deleted.back()->GetChangeState(), NodeDeleted);
    EXPECT_TRUE(HasUnsavedChanges(tree, deleted));
    SaveNetworkChanges(n.db, tree, deleted);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(n.rows("select MapID from DeviceMapRelationTab"), (std::vector<std::string>{"6"}));
    EXPECT_EQ(n.rows("select DeviceID from GeneralInfoTab").size(), 1u);

    tree.erase(std::find(tree.begin(), tree.end(), device.get()));
    tree.erase(std::find(tree.begin(), tree.end(), domain.get()));
    // This was the device's last occurrence, so its GeneralInfoTab and IPDeviceSysInfoTab rows
    // must go along with the relation. The domain is deleted in the same save and takes its MapTab
    // row with it.
    MoveToDeleted(std::move(device), deleted);
    MoveToDeleted(std::move(domain), deleted);
    SaveNetworkChanges(n.db, tree, deleted);
    EXPECT_TRUE(n.rows("select * from DeviceMapRelationTab").empty());
    EXPECT_TRUE(n.rows("select * from GeneralInfoTab").empty());
    EXPECT_TRUE(n.rows("select * from IPDeviceSysInfoTab").empty());
    EXPECT_TRUE(n.rows("select * from MapTab where MapID=6").empty());

    // Deleting the Favorite top domain removes its relations but never its row.
    auto favorite = std::make_unique<CNode>(*net.Domains[3]);
    // Domains[3] is the row with MapID 4. A copy is given away, so the original stays in net and
    // its pointer in the tree remains valid.
    MoveToDeleted(std::move(favorite), deleted);
    SaveNetworkChanges(n.db, tree, deleted);
    EXPECT_EQ(n.rows("select MapName from MapTab where MapID=4"), (std::vector<std::string>{"Favorite"}));
}

// A save is one transaction, and the nodes' states follow its outcome. With the device table
// dropped the save must throw, the relation must not remain, and the node must still be NodeNew so
// that a later save writes it again.
TEST(NetworkDatabaseTest, FailedSaveLosesNoChange)
{
    NetworkDb n;
    auto device = std::make_unique<CNode>();
    device->SetNodeKind(DeviceNodeKind);
    device->SetDeviceID(1);
    device->SetParentMapID(2);
    device->SetChangeState(NodeNew);
    NodeList deleted;
    std::vector<CNode*> tree = {device.get()};
    n.db.execute("drop table GeneralInfoTab");
    EXPECT_THROW(SaveNetworkChanges(n.db, tree, deleted), plat::db::DbError);
    EXPECT_EQ(device->GetChangeState(), NodeNew);
    EXPECT_TRUE(n.rows("select * from DeviceMapRelationTab").empty()); // rolled back
    // An exception must not leave the transaction open, or the connection's next save would begin
    // inside the old one.
    EXPECT_FALSE(n.db.inTransaction());
}

// The device row holds more columns than a CNode carries, so the save has to update an existing
// row and not replace it. Moving the device is the hard case: it is new in one domain and deleted
// from another within the same save.
TEST(NetworkDatabaseTest, MovedDeviceKeepsTheColumnsTheSaveDoesNotWrite)
{
    NetworkDb n;
    CCompanyInfo companies = Companies(n.dir);
    int nextMapID = 0;
    ASSERT_TRUE(RebuildMaps(n.db, companies, nextMapID));
    // The rebuild used the ids 1 to 5, so 6 and 7 are free for two user domains below Favorite.
    // They load as Domains[5] and Domains[6].
    n.db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) values "
                 "(6, 'A', 3, 0, 4, 0, 9), (7, 'B', 3, 0, 4, 0, 0)");
    n.db.execute("insert into GeneralInfoTab (DeviceID, IP, AliasName, DeviceType, IPX, DeviceName, ManagerID) "
                 "values (1, 167837953, 'sw', 1, 'ipx', 'name', 7)");
    n.db.execute("insert into IPDeviceSysInfoTab (IP, sysDescr, Version) values (167837953, 'descr', 2)");
    n.db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (6, 1)");
    LoadedNetwork net = LoadNetwork(n.db, BuiltInIconsOnly(), companies);
    // The relation to map 6 is the only one stored, so the device is loaded once. The rebuild ran
    // before the device was added and made no subnet or company domain for it.
    ASSERT_EQ(net.Devices.size(), 1u);
    EXPECT_EQ(net.Domains[5]->GetManagerID(), 9) << "every map row's manager is read, not just the root's";

    // Pasted into B and deleted from A in one save: the rows stay, with what the save never writes.
    auto inB = std::make_unique<CNode>(*net.Devices[0]);
    // The copy has to be made before net.Devices[0] is moved away below, which leaves a null
    // pointer in that slot.
    inB->SetParentMapID(7);
    inB->SetChangeState(NodeNew);
    NodeList deleted;
    MoveToDeleted(std::move(net.Devices[0]), deleted);
    std::vector<CNode*> tree = {inB.get()};
    SaveNetworkChanges(n.db, tree, deleted);
    // Deleting the occurrence in A removes its relation only. The device's rows must survive
    // because the one in B, stored by the same save, still refers to them.
    EXPECT_EQ(n.rows("select MapID, DeviceID from DeviceMapRelationTab"), (std::vector<std::string>{"7|1"}));
    EXPECT_EQ(n.rows("select IPX, DeviceName, ManagerID from GeneralInfoTab"),
              (std::vector<std::string>{"ipx|name|7"}));
    EXPECT_EQ(n.rows("select sysDescr, Version from IPDeviceSysInfoTab"), (std::vector<std::string>{"descr|2"}));

    // A new manager is written for devices and domains alike.
    inB->SetManagerID(3);
    inB->MarkChanged();
    net.Domains[6]->SetManagerID(4);
    net.Domains[6]->MarkChanged();
    // The save looks only at nodes in the tree, so the changed domain B has to be added for its
    // new manager to be written.
    tree.push_back(net.Domains[6].get());
    SaveNetworkChanges(n.db, tree, deleted);
    EXPECT_EQ(n.rows("select ManagerID from GeneralInfoTab"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(n.rows("select ManagerID from MapTab where MapID=7"), (std::vector<std::string>{"4"}));
}

TEST(NetworkDatabaseTest, FailedSaveKeepsDeletionsAndTheMapsStoredFirst)
{
    NetworkDb n;
    n.db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (6, 1)");
    // The trigger makes any insert into MapTab fail, so the save breaks at the new domain while
    // the deletion and the storeMaps callback are part of the same transaction.
    ASSERT_EQ(sqlite3_exec(n.db.handle(),
                           "create trigger refuse before insert on MapTab begin select raise(abort, 'refused'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto gone = std::make_unique<CNode>();
    gone->SetNodeKind(DeviceNodeKind);
    gone->SetDeviceID(1);
    gone->SetParentMapID(6);
    NodeList deleted;
    MoveToDeleted(std::move(gone), deleted);
    CNode domain;
    domain.SetMapID(8);
    domain.SetChangeState(NodeNew);
    std::vector<CNode*> tree = {&domain};
    int stored = 0;
    // Stands for the caller's own writes that the save runs inside its transaction. The counter
    // proves that it was called, and the empty TologyInfoTab after the failure proves that its
    // insert was rolled back with the rest.
    auto storeMaps = [&] {
        ++stored;
        n.db.execute("insert into TologyInfoTab (TopologyID, MapID, Grid) values (1, 8, 0)");
    };
    EXPECT_THROW(SaveNetworkChanges(n.db, tree, deleted, {}, storeMaps), plat::db::DbError);
    EXPECT_EQ(stored, 1);
    // The deleted list is emptied only by a save that succeeds. If the failed one dropped the
    // node, the relation "6|1" would stay in the table with nothing left to remove it.
    EXPECT_EQ(deleted.size(), 1u);
    EXPECT_EQ(domain.GetChangeState(), NodeNew);
    EXPECT_EQ(n.rows("select MapID, DeviceID from DeviceMapRelationTab"), (std::vector<std::string>{"6|1"}));
    EXPECT_TRUE(n.rows("select * from TologyInfoTab").empty());

    ASSERT_EQ(sqlite3_exec(n.db.handle(), "drop trigger refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    // The same tree, deleted list and callback are passed again without any preparation:
    // everything the first attempt wanted to do is still pending. TologyInfoTab then holds one row
    // and not two, since the first insert was undone.
    SaveNetworkChanges(n.db, tree, deleted, {}, storeMaps);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(domain.GetChangeState(), NodeSaved);
    EXPECT_TRUE(n.rows("select * from DeviceMapRelationTab").empty());
    EXPECT_EQ(n.rows("select MapID from TologyInfoTab"), (std::vector<std::string>{"8"}));
}

// A stored password is text of the form scheme$iterations$salt$hash, with salt and hash in hex.
// The iteration count is part of the text, so hashes made with different counts can be verified
// side by side.
TEST(NetworkDatabaseTest, ManagerPasswordsAreSaltedHashes)
{
    // Few iterations here: the rule is the same, the default count is checked below.
    const std::string a = HashManagerPassword("s3cret", 10);
    const std::string b = HashManagerPassword("s3cret", 10);
    // Two hashes of one password differ, so stored texts cannot be compared with each other; a
    // password has to go through VerifyManagerPassword, which takes the salt from the stored text.
    EXPECT_NE(a, b); // fresh salt each time
    EXPECT_EQ(a.rfind("pbkdf2-sha256$10$", 0), 0u);
    EXPECT_EQ(a.find("s3cret"), std::string::npos);
    EXPECT_TRUE(VerifyManagerPassword("s3cret", a));
    EXPECT_FALSE(VerifyManagerPassword("s3creT", a));
    EXPECT_FALSE(VerifyManagerPassword("", a));
    // Malformed texts must give false and no exception: an empty one, a plain password, a count
    // that is no number, a salt that is not hex, an unknown scheme, a count of 0, an empty salt
    // and one field too many.
    for (const char* stored : {"", "s3cret", "pbkdf2-sha256$x$00$00", "pbkdf2-sha256$1$zz$00", "md5$1$00$00",
                               "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$1$$00", "pbkdf2-sha256$1$00$00$00"})
        EXPECT_FALSE(VerifyManagerPassword("s3cret", stored)) << stored;

    NetworkDb n;
    n.db.execute("insert into ManagerInfoTab (ManagerID, Name) values (3, 'Ada')");
    EXPECT_TRUE(SetManagerPassword(n.db, 3, "hunter2"));
    // The result tells whether the manager exists: id 4 has no row, so nothing is set, and the
    // check below fails for it as well.
    EXPECT_FALSE(SetManagerPassword(n.db, 4, "hunter2"));
    EXPECT_TRUE(CheckManagerPassword(n.db, 3, "hunter2"));
    EXPECT_FALSE(CheckManagerPassword(n.db, 4, "hunter2"));
    n.db.close();
    auto dump = orvtest::run({"sqlite3", n.path, "select PassWord from ManagerInfoTab"});
    EXPECT_EQ(dump.out.find("hunter2"), std::string::npos);
    // The file holds the default count of 100000, as SetManagerPassword is given none.
    EXPECT_EQ(dump.out.rfind("pbkdf2-sha256$100000$", 0), 0u) << dump.out;
}

// One bad column costs one row, not the whole load. Each row left out is reported in Skipped with
// its table, key, column and value, and that order is maps first, then devices by id.
TEST(NetworkDatabaseTest, RowWithAnUnreadableValueIsLeftOutAndTheRestLoads)
{
    NetworkDb n;
    for (int id = 1; id <= 5; ++id)
        n.addDevice(id, fmt::format("10.1.2.{}", id).c_str(), 7, 1, "dev");
    CCompanyInfo companies = Companies(n.dir);
    int nextMapID = 0;
    ASSERT_TRUE(RebuildMaps(n.db, companies, nextMapID));
    const size_t devicesBefore = LoadNetwork(n.db, BuiltInIconsOnly(), companies).Devices.size();
    n.db.close();
    struct Case {
        const char* sql;
        const char* message;
    };
    const std::vector<Case> damage = {
        {"update MapTab set MapType='?' where MapName='10.0.0.0'",
         "MapTab: the row with MapID 6 is left out: column MapType: '?' is not a valid integer value"},
        {"update GeneralInfoTab set IP='not-an-ip' where DeviceID=2",
         "GeneralInfoTab: the row with DeviceID 2 is left out: column IP: 'not-an-ip' is not a valid floating point "
         "value"},
        {"update GeneralInfoTab set DeviceType='x' where DeviceID=3",
         "GeneralInfoTab: the row with DeviceID 3 is left out: column DeviceType: 'x' is not a valid integer value"},
        {"update GeneralInfoTab set CompanyID=1e308 where DeviceID=4",
         "GeneralInfoTab: the row with DeviceID 4 is left out: column CompanyID: 1e+308 is not a valid integer value"},
    };
    for (const Case& c : damage) {
        // SQLite keeps a text that does not convert, even in a numeric column, so the sqlite3
        // program can plant values that a typed write would not produce. 1e308 is a number, but
        // far outside the integer range.
        auto r = orvtest::run({"sqlite3", n.path, c.sql});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    Database db = OpenNetworkDatabase(n.path);
    LoadedNetwork net = LoadNetwork(db, BuiltInIconsOnly(), companies);
    ASSERT_EQ(net.Skipped.size(), damage.size());
    for (size_t i = 0; i < damage.size(); ++i)
        EXPECT_EQ(net.Skipped[i], damage[i].message);
    std::set<int> shown;
    for (const auto& d : net.Devices)
        shown.insert(d->GetDeviceID());
    EXPECT_EQ(shown, (std::set<int>{1, 5})) << "the other devices are shown";
    // Devices 2, 3 and 4 lose both of their records and devices 1 and 5 lose the one in the
    // unreadable subnet: 10 - 6 - 2 = 2.
    EXPECT_EQ(net.Devices.size(), devicesBefore - 3 * 2 - 2) << "in their company domain; the subnet is gone";
    EXPECT_GE(net.Domains.size(), 5u);
}

// A file that is valid SQLite but has other tables, or lacks a needed column, belongs to someone
// else or to another layout. Opening it must fail with the reason and must not add tables, change
// a byte or leave a journal behind.
TEST(NetworkDatabaseTest, FileThatIsNotANetworkDatabaseIsRefusedUnchanged)
{
    orvtest::TempDir dir;
    struct Case {
        const char* name;
        const char* sql; // makes the file (sqlite3, rollback journal)
        const char* message;
    };
    const std::vector<Case> cases = {
        {"foreign.db", "create table notes (id integer, body text); insert into notes values (1, 'keep me');",
         "it is not a network database (it has no table GeneralInfoTab)"},
        {"old.mdb", "create table GeneralInfoTab (DeviceID integer); create table IPDeviceSysInfoTab (IP double);",
         "it is not a network database (table GeneralInfoTab has no column MACAddress)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        auto r = orvtest::run({"sqlite3", path, c.sql});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string before, after;
        ASSERT_TRUE(plat::readFile(path, before));
        // Caught by hand and not with EXPECT_THROW because the whole message is compared;
        // ADD_FAILURE covers the case that nothing is thrown.
        try {
            OpenNetworkDatabase(path);
            ADD_FAILURE() << "opened";
        } catch (const plat::db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open the network database " + path + ": " + c.message);
        }
        ASSERT_TRUE(plat::readFile(path, after));
        EXPECT_EQ(after, before) << "byte for byte";
        // The bytes alone do not prove the file untouched: a write could still sit in a log or
        // journal beside it.
        EXPECT_FALSE(plat::fileExists(path + "-wal"));
        EXPECT_FALSE(plat::fileExists(path + "-journal"));
    }
    plat::makeDirs(dir.file("folder.mdb"));
    try {
        OpenNetworkDatabase(dir.file("folder.mdb"));
        ADD_FAILURE() << "opened";
    } catch (const plat::db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("it is a folder"), std::string::npos) << e.what();
    }
}

TEST(NetworkDatabaseTest, SnmpV3PasswordsAreStoredSealedAndReadBack)
{
    NetworkDb n;
    n.db.execute("insert into ManagerInfoTab (ManagerID, Name) values (3, 'ops')");
    // The box is constructed before the folder of its key file exists, so the folder has to be
    // made before the first sealing.
    const plat::SecretBox box(n.dir.file("user/secret.key"));
    plat::makeDirs(n.dir.file("user"));
    const ManagerSnmpUser user{"opsuser", "ctx", "auth-Secret-1", "priv-Secret-2", "SHA", "AES"};
    ASSERT_TRUE(SetManagerSnmpUser(n.db, 3, user, box));
    // As with the manager password, false means that there is no row for this manager.
    EXPECT_FALSE(SetManagerSnmpUser(n.db, 4, user, box));
    n.db.close();

    auto dump = orvtest::run({"sqlite3", n.path, ".dump ManagerInfoTab"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("opsuser"), std::string::npos);
    // Both passwords contain "Secret", so one search covers the two of them, while the user name
    // above is expected in plain text.
    EXPECT_EQ(dump.out.find("Secret"), std::string::npos) << dump.out;
    // Searches the file's raw bytes too, since a dump shows only live rows and not what may linger
    // in unused parts of the pages.
    std::string raw;
    ASSERT_TRUE(plat::readFile(n.path, raw));
    EXPECT_EQ(raw.find("Secret"), std::string::npos);

    Database db = OpenNetworkDatabase(n.path);
    auto back = ReadManagerSnmpUser(db, 3, box);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AuthPassword, "auth-Secret-1");
    EXPECT_EQ(back->PrivPassword, "priv-Secret-2");
    EXPECT_EQ(back->UserName, "opsuser");
    EXPECT_EQ(back->PrivProtocol, "AES");
    EXPECT_FALSE(ReadManagerSnmpUser(db, 4, box));

    // A password stored in the clear by hand, or another user's key, gives no password.
    db.execute("update ManagerInfoTab set PrivPassword='typed in' where ManagerID=3");
    // A value that cannot be unsealed raises an error. The empty result is kept for a manager
    // without a row, as checked above, so callers can tell the two apart.
    EXPECT_THROW(ReadManagerSnmpUser(db, 3, box), std::runtime_error);
    // Puts properly sealed passwords back, so that the failures below come from the other key and
    // not from the text typed in above.
    ASSERT_TRUE(SetManagerSnmpUser(db, 3, user, box));
    EXPECT_THROW(ReadManagerSnmpUser(db, 3, plat::SecretBox(n.dir.file("other.key"))), std::runtime_error);
    // Uses the other key file once, so that the read below is repeated with a box that has already
    // sealed something. It must fail all the same, and its message must not contain a password.
    plat::SecretBox(n.dir.file("other.key")).seal("x");
    try {
        ReadManagerSnmpUser(db, 3, plat::SecretBox(n.dir.file("other.key")));
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("Secret"), std::string::npos) << "never shown: " << e.what();
    }
}

TEST(NetworkDatabaseTest, TopologyRowsAreFoundByTheirIdentityAndOpenedByTheFirstOfTheirMap)
{
    NetworkDb n;
    TopologyRow row;
    row.TopologyID = 3;
    row.MapID = 9;
    row.ImageObjectInfo = {1, 2, 3};
    row.ObjectGroupInfo = {0, 0, 0, 0};
    row.ViewScale = 0.8f;
    row.Grid = true;
    WriteTopologyRow(n.db, row);
    // A second write finds the row by TopologyID and keeps its MapID.
    TopologyRow again = row;
    // The second write carries the map id 10, which must not reach the row: the expected record is
    // the second one in all other fields, with MapID 9 from the first.
    again.MapID = 10;
    again.ImageObjectInfo = {4};
    WriteTopologyRow(n.db, again);
    std::optional<TopologyRow> read = ReadTopologyRow(n.db, 9);
    ASSERT_TRUE(read);
    TopologyRow expected = again;
    expected.MapID = 9;
    EXPECT_EQ(*read, expected);
    EXPECT_FALSE(ReadTopologyRow(n.db, 10));

    // Two rows of one map: the first in table order opens, and names the topology node.
    WriteTopologyRow(n.db, {.TopologyID = 1, .MapID = 9});
    // Identity 3 was stored before identity 1, so the first in table order is not the smallest.
    // TopologyIDsByMap has to follow the same rule, or the node would name another drawing than
    // the one that opens.
    EXPECT_EQ(ReadTopologyRow(n.db, 9)->TopologyID, 3);
    std::vector<std::string> skipped;
    EXPECT_EQ(TopologyIDsByMap(n.db, skipped).at(9), 3);
    EXPECT_TRUE(skipped.empty());
    // Unwritten values read as the defaults of a new map.
    n.db.execute("insert into TologyInfoTab (TopologyID, MapID, Grid) values (7, 12, 0)");
    EXPECT_EQ(*ReadTopologyRow(n.db, 12), (TopologyRow{.TopologyID = 7, .MapID = 12}));
    // A value that is no blob names its column.
    n.db.execute("update TologyInfoTab set ImageObjectInfo = 'text' where TopologyID = 7");
    // SQLite lets a text stand in this column, so the type is only noticed when the row is read.
    // The error must name the column and not pass the bytes on as a drawing.
    try {
        ReadTopologyRow(n.db, 12);
        ADD_FAILURE() << "read a text as a drawing";
    } catch (const plat::db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("column ImageObjectInfo"), std::string::npos) << e.what();
    }
}

namespace {

// Gives the path of the running test program, so that a test can start it again as a child; empty
// if the link cannot be read.
std::string SelfExe()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not end the text with a zero, so the string is built from the returned length.
    // A result of -1 for failure, or 0, gives the empty string.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

// The engine's files beside the network database that the user cannot use, each named with its
// cause wherever it shows: the start's check (after the opening, as the program runs it), the
// opening and a save. A write-protected log refuses writes without a word from the system, which
// was said as the database file's; an empty one the engine makes anew at once, but the connection
// went on refusing; a link in place of one (which the engine refuses) was "the file cannot be
// opened". The program's side runs without the privilege that passes permissions.
TEST(NetworkDatabaseTest, AnEngineFileBesideTheDatabaseIsNamed)
{
    // Root is needed twice: the expected messages name root as the owner of the files, and only a
    // privileged process can have setpriv drop capabilities from the bounding set.
    ASSERT_EQ(::getuid(), 0u) << "the table needs a process without the privilege to pass permissions";
    orvtest::TempDir dir;
    for (const std::string state : {"wal", "wal-frames", "shm", "wal-link", "shm-link"}) {
        SCOPED_TRACE(state);
        const std::string folder = dir.file(state);
        plat::makeDirs(folder);
        ::chmod(folder.c_str(), 0777);
        const std::string path = folder + "/NodeInfoDB.mdb";
        {
            // The inner block closes the connection before the files beside the database are
            // tampered with, so the child meets them without another user of the database.
            Database db = OpenNetworkDatabase(path);
            db.execute("insert into GeneralInfoTab (DeviceID, IP, AliasName) values (1, 167772161, 'kept')");
        }
        // The state's prefix picks the file: "shm" and "shm-link" act on the shared memory file,
        // the others on the log.
        const std::string beside = path + (state.rfind("shm", 0) == 0 ? "-shm" : "-wal");
        std::string named = "the permission of " + beside + " does not allow it (mode 0444, owner root)";
        if (state == "wal-frames") {
            // A writer killed after its commit leaves its frames in the log.
            const auto r = orvtest::run({"python3", "-c",
                                         "import sqlite3, os, sys\n"
                                         "c = sqlite3.connect(sys.argv[1])\n"
                                         "c.execute('pragma wal_autocheckpoint=0')\n"
                                         "c.execute(\"update GeneralInfoTab set AliasName='framed'\")\n"
                                         "c.commit()\n"
                                         "os._exit(0)\n",
                                         path});
            // The script leaves through os._exit with automatic checkpoints off, so the changed
            // name exists only in the log. The chmod that follows then protects a log that holds
            // data, unlike the empty one of the next branch.
            ASSERT_EQ(r.exitCode, 0) << r.err;
            ASSERT_EQ(::chmod(beside.c_str(), 0444), 0);
        } else if (state.find("link") == std::string::npos) {
            // The unnamed stream creates the empty file and closes it at the end of the statement,
            // before the mode is taken away.
            std::ofstream(beside) << "";
            ASSERT_EQ(::chmod(beside.c_str(), 0444), 0);
        } else {
            // The link gets a target that exists, so a refusal is due to the link itself and not
            // to a missing file.
            std::ofstream(folder + "/elsewhere") << "";
            ASSERT_EQ(::symlink((folder + "/elsewhere").c_str(), beside.c_str()), 0);
            named = beside + " is a symbolic link";
        }
        // The child keeps the user id of root but runs without the capabilities that let root pass
        // file modes: they leave the bounding set and the inheritable set is emptied, so the
        // started program cannot regain them. Mode 0444 then stops its writes as it would for an
        // ordinary user.
        const auto r = orvtest::run({"env", "ORV_BESIDE_DB=" + path, "setpriv",
                                     "--bounding-set=-dac_override,-dac_read_search,-fowner", "--inh-caps=-all", "--",
                                     SelfExe(), "--gtest_filter=NetworkDatabaseChild.StartsOpensAndSaves"},
                                    std::chrono::seconds(60));
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // Returns the child's output line that begins with the given word, prefix included, or an
        // empty string if there is none. "start: " alone therefore means that the check ran and
        // found no problem, which differs from never having run.
        auto said = [&](const std::string& what) {
            const auto at = r.out.find(what + ": ");
            return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
        };
        if (state == "wal-frames") {
            // The log holds what the file lacks: the database is read, and never saved over it.
            EXPECT_NE(said("start").find(named), std::string::npos) << r.out;
            EXPECT_NE(said("save").find(named), std::string::npos) << r.out;
        } else if (named.find("link") != std::string::npos) {
            // With a link the database does not open at all, so the child prints only its "open"
            // line and neither the start's check nor the save is reached.
            EXPECT_NE(said("open").find(named), std::string::npos) << r.out;
        } else {
            // An empty one the engine makes anew at the first reading (the folder allows it): the
            // save goes through, and the start has nothing to say.
            EXPECT_EQ(said("start"), "start: ") << r.out;
            EXPECT_NE(r.out.find("saved\n"), std::string::npos) << r.out;
        }
    }
}

// The child of the test above: what the start, the opening and a save say of ORV_BESIDE_DB.
TEST(NetworkDatabaseChild, StartsOpensAndSaves)
{
    // Without the variable, as in an ordinary run of all tests, this test passes without doing
    // anything; only the parent sets it.
    const char* path = std::getenv("ORV_BESIDE_DB");
    if (!path)
        return;
    // Declared outside the try block so that the handler can ask whether the opening succeeded. An
    // unopened connection means that the opening threw, and the message is printed as "open";
    // otherwise as "save".
    Database db;
    try {
        db = OpenNetworkDatabase(path);
        // Prints the text even when it is empty, as the parent compares the bare "start: " line.
        // The results go to standard output and not into test checks, so the child ends with exit
        // code 0 also when a save is refused.
        std::printf("start: %s\n", NetworkDatabaseWriteProblem(path).c_str());
        plat::db::Transaction t(db);
        db.execute("update GeneralInfoTab set AliasName='saved'");
        t.commit();
        std::printf("saved\n");
    } catch (const plat::db::DbError& e) {
        std::printf("%s: %s\n", db.connected() ? "save" : "open", e.what());
    }
}
