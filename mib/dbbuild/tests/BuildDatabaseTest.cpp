// The built MIB database, read back with SQLite's own API: tables, columns, indexes, base rows,
// and the build's refusals and recovery.
#include <mib/dbbuild/BuildDatabase.h>
#include <mib/dbbuild/DaoLocale.h>
#include <plat/Paths.h>
#include <plat/db/Dataset.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <optional>

using namespace mibdb;

namespace {

using Row = std::vector<std::optional<std::string>>;

// A read-only connection of SQLite's own.
class Sqlite {
public:
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database in
    // which every query would fail later. Write access is needed by exec(), which the catalogue
    // test uses for its inserts.
    explicit Sqlite(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
    }
    ~Sqlite() { sqlite3_close(db_); }
    // Runs one query and returns its rows with each value as text, so numbers are compared as
    // strings such as "16". Bad SQL throws with SQLite's message and the statement, which fails
    // the test that asked.
    std::vector<Row> rows(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_) + (": " + sql));
        std::vector<Row> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // NULL becomes an empty optional and an empty string stays a string, so the
                // expected rows can tell the two apart. The text is copied at once, because
                // SQLite's pointer is only good until the next step.
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    r.emplace_back();
                else
                    r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
            out.push_back(std::move(r));
        }
        // The statement must be finalized before the connection goes: sqlite3_close() refuses to
        // close while one is still open.
        sqlite3_finalize(st);
        return out;
    }
    // The first column only; NULL shows as "<null>", so a comparison can still tell it from an
    // empty string.
    std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> out;
        for (const Row& r : rows(sql))
            out.push_back(r.at(0).value_or("<null>"));
        return out;
    }
    // Returns SQLite's result code instead of throwing, so a test can expect a refusal such as
    // SQLITE_CONSTRAINT.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

// "name TYPE, name TYPE ..." of a table's columns, in order.
std::string columns(Sqlite& db, const std::string& table)
{
    std::string out;
    for (const Row& r : db.rows("SELECT name, type FROM pragma_table_info('" + table + "') ORDER BY cid"))
        out += (out.empty() ? "" : ", ") + *r[0] + " " + *r[1];
    return out;
}

// Columns of Working_Database and of every object table. They are written out here and not built
// from the layout in MibSchema.cpp, so a change there fails the tests until this text is changed
// as well.
const std::string kObjectColumns =
    "Label TEXT(80), OID LONGTEXT, Parent_OID LONGTEXT, Mib_Syntax INTEGER, MIB_Size INTEGER, "
    "Max_Value INTEGER, Min_Value INTEGER, Access INTEGER, Status INTEGER, MIB_Value TEXT(50), "
    "MIB_Index TEXT(50), Description LONGTEXT, ref LONGTEXT, DefVal TEXT(100), MIB_Module_Name TEXT(50), "
    "Sequence_Clause LONGTEXT, Index_Clause TEXT(100), Composed_Syntax TEXT(50), Define_Type INTEGER, "
    "Unit TEXT(50)";
// Columns of Trap_Sample and of every definition table, written out for the same reason.
const std::string kDefinitionColumns =
    "Name TEXT(50), Type INTEGER, MIB_Module_Name TEXT(50), Number INTEGER, Description LONGTEXT, "
    "Enterprise TEXT(50), Variables TEXT(50), Numerical_Syntax INTEGER, Base_Syntax INTEGER, "
    "Composed_Syntax INTEGER, Status TEXT(50), Size_List LONGTEXT, Display_Hint TEXT(150), "
    "Reference TEXT(250), Version INTEGER";

// Builds one database per test program (the build is what every test below reads).
class BuiltDatabase : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The file step has to succeed before
    // BuildDatabase() may fill the database. The tests share the result, so one that writes must
    // work on a copy, as the test of the refused second module does.
    static void SetUpTestSuite()
    {
        dir = new orvtest::TempDir;
        path = dir->file("smidb.mdb");
        // The language id 0x0424 is passed in, so the recorded locale does not depend on the
        // machine; its text, the one without a closing semicolon, is checked with the catalogue
        // rows.
        TBuildDatabase build(path, 0x0424);
        CreateResult r = build.CreateAccessDatabase();
        ASSERT_EQ(r.status, CreateStatus::Created) << r.message;
        // The callback only records the stage numbers; StagesRunInOrder compares them later.
        build.BuildDatabase([](int stage) { stages.push_back(stage); });
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static inline orvtest::TempDir* dir = nullptr;
    static inline std::string path;
    static inline std::vector<int> stages;
};

} // namespace

// Each stage must be reported once, counting up from 1 to kStageCount, so a skipped, repeated or
// swapped report fails. The .part work file must be gone after a finished build.
TEST_F(BuiltDatabase, StagesRunInOrder)
{
    std::vector<int> expected;
    for (int i = 1; i <= TBuildDatabase::kStageCount; ++i)
        expected.push_back(i);
    EXPECT_EQ(stages, expected);
    EXPECT_FALSE(plat::fileExists(path + ".part"));
}

// The table list is exact and follows the order of creation, by the rowid of sqlite_master: the 8
// fixed tables first, then the 11 tables of the base modules. RFC-1215, SNMPv2-Conf and SNMPv2-TC
// have a definition table but no object table.
TEST_F(BuiltDatabase, TablesColumnsAndIndexes)
{
    Sqlite db(path);
    EXPECT_EQ(
        db.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
        (std::vector<std::string>{"Creator_MetaBase", "MetaBase", "Module_Compliance_Component_Sample",
                                  "Module_Compliance_Module_Sample", "Module_Compliance_Sample",
                                  "Module_Identity_Sample", "Trap_Sample", "Working_Database", "RFC1155-SMI",
                                  "RFC1155-SMI_Trap", "RFC-1212", "RFC-1212_Trap", "RFC-1215_Trap", "SNMPv2-Conf_Trap",
                                  "SNMPv2-SMI", "SNMPv2-SMI_Trap", "SNMPv2-TC_Trap", "SNMPv2-TM", "SNMPv2-TM_Trap"}));

    const std::map<std::string, std::string> fixed = {
        {"Creator_MetaBase",
         "Module_Name TEXT(80), Snmp_Version INTEGER, Root_Node_Type INTEGER, Imported_From TEXT(50), "
         "Root_Label TEXT(50)"},
        {"MetaBase", "Module_Name TEXT(80), Root_ID TEXT(60), Imported_Module TEXT(120), Source_Path TEXT(140), "
                     "Snmp_Version INTEGER, Import_Detail LONGTEXT"},
        {"Module_Compliance_Component_Sample",
         "Module_Name TEXT(50), Component_Name TEXT(50), Type INTEGER, MinAccess TEXT(30), "
         "Component_Syntax TEXT(50), Write_Syntax TEXT(50), Description LONGTEXT, Idx INTEGER"},
        {"Module_Compliance_Module_Sample",
         "Module_Comp_Name TEXT(50), Mandatory_Group TEXT(255), Module_Name TEXT(60), Idx INTEGER"},
        {"Module_Compliance_Sample", "Module_Comp_Name TEXT(50), Status TEXT(25), Description LONGTEXT"},
        {"Module_Identity_Sample", "Module_Identity_Name TEXT(50), Last_Updated TEXT(50), Organization TEXT(250), "
                                   "ContactInfo TEXT(250), Description LONGTEXT"},
        {"Trap_Sample", kDefinitionColumns},
        {"Working_Database", kObjectColumns},
    };
    for (const auto& [table, cols] : fixed)
        EXPECT_EQ(columns(db, table), cols) << table;
    // The object tables of the base modules must have the same columns as Working_Database, their
    // template.
    for (const char* t : {"RFC1155-SMI", "RFC-1212", "SNMPv2-SMI", "SNMPv2-TM"})
        EXPECT_EQ(columns(db, t), kObjectColumns) << t;
    // The same for the definition tables and Trap_Sample; a module gets one even where it stays
    // empty, such as RFC-1212_Trap.
    for (const char* t : {"RFC1155-SMI_Trap", "RFC-1212_Trap", "RFC-1215_Trap", "SNMPv2-Conf_Trap", "SNMPv2-SMI_Trap",
                          "SNMPv2-TC_Trap", "SNMPv2-TM_Trap"})
        EXPECT_EQ(columns(db, t), kDefinitionColumns) << t;
    // No field is required.
    EXPECT_EQ(db.column("SELECT count(*) FROM sqlite_master m, pragma_table_info(m.name) c "
                        "WHERE m.type = 'table' AND c.\"notnull\" <> 0"),
              std::vector<std::string>{"0"});

    // Exactly the two indexes of the catalogue: index1 unique on Module_Name, index2 on Root_ID.
    EXPECT_EQ(db.column("SELECT tbl_name || '.' || name FROM sqlite_master WHERE type = 'index' ORDER BY rowid"),
              (std::vector<std::string>{"MetaBase.index1", "MetaBase.index2"}));
    // The leading digit is the unique flag: only index1 may refuse a repeated value.
    EXPECT_EQ(db.column("SELECT \"unique\" || ':' || name FROM pragma_index_list('MetaBase') ORDER BY name"),
              (std::vector<std::string>{"1:index1", "0:index2"}));
    EXPECT_EQ(db.column("SELECT name || ':' || \"desc\" FROM pragma_index_xinfo('index1') WHERE key"),
              std::vector<std::string>{"Module_Name:1"});
    EXPECT_EQ(db.column("SELECT name || ':' || \"desc\" FROM pragma_index_xinfo('index2') WHERE key"),
              std::vector<std::string>{"Root_ID:1"});
}

// index1 must compare module names without regard to case, so a base name in other letters is
// refused like the exact one. This is checked first with plain SQLite and then through the data
// layer.
TEST_F(BuiltDatabase, CatalogueRefusesASecondModuleOfTheSameName)
{
    // The inserts would spoil the shared database, whose catalogue other tests compare row by row,
    // so they go to a copy in a folder of its own.
    orvtest::TempDir copy;
    const std::string p = copy.file("smidb.mdb");
    ASSERT_EQ(orvtest::run({"cp", path, p}).exitCode, 0);
    {
        Sqlite db(p);
        // The first name repeats a base module exactly; the other two differ from one only in
        // case.
        for (const char* name : {"SNMPv2-SMI", "snmpv2-smi", "Rfc1155-Smi"})
            EXPECT_EQ(
                db.exec(std::string("INSERT INTO MetaBase (Module_Name, Root_ID) VALUES ('") + name + "', 'None')"),
                SQLITE_CONSTRAINT)
                << name;
        // index2 is not unique: another module may share a root.
        EXPECT_EQ(db.exec("INSERT INTO MetaBase (Module_Name, Root_ID) VALUES ('IF-MIB', 'None')"), SQLITE_OK);
    }
    // Through the data layer the refusal is an error, and the catalogue keeps its rows.
    plat::db::Database conn = plat::db::Database::open(p);
    // This "if-mib" collides with the "IF-MIB" inserted above, not with a base module. The refusal
    // comes at post(), and cancel() then gives up the pending row before the table is closed.
    plat::db::Table t(conn, "MetaBase");
    t.open();
    t.append();
    t.fieldByName("Module_Name").setAsString("if-mib");
    EXPECT_THROW(t.post(), plat::db::DbError);
    t.cancel();
    t.close();
    // The 7 base modules and IF-MIB; none of the refused rows was stored.
    EXPECT_EQ(Sqlite(p).column("SELECT count(*) FROM MetaBase"), std::vector<std::string>{"8"});
}

// Reads the catalogue in stored order and compares whole rows, so the order in which the base
// modules are written counts too.
TEST_F(BuiltDatabase, CatalogueRows)
{
    Sqlite db(path);
    const std::vector<Row> rows =
        db.rows("SELECT Module_Name, Root_ID, Imported_Module, Source_Path, Snmp_Version, Import_Detail "
                "FROM MetaBase ORDER BY rowid");
    // An unused Imported_Module or Import_Detail is an empty string and not NULL; an empty
    // optional would not compare equal. In Import_Detail the imported names stand before a bar and
    // their module after it, with semicolons between the groups; the last group of SNMPv2-TM has
    // no closing one.
    const std::vector<Row> expected = {
        {"RFC1155-SMI", "0", "", "RFC1155.SMI", "0", ""},
        {"RFC-1212", "None", "", "RFC1212.SMI", "0", ""},
        {"RFC-1215", "None", "", "RFC1215.MIB", "0", ""},
        {"SNMPv2-CONF", "None", "", "SNMPv2-CONF.MIB", "1",
         "MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE,TimeTicks,Counter32,snmpModules,mib-2|SNMPv2-SMI;"
         "DisplayString,TestAndIncr,TimeStamp|SNMPv2-TC;MODULE-COMPLIANCE,OBJECT-GROUP,NOTIFICATION-GROUP|SNMPv2-"
         "CONF;"},
        {"SNMPv2-SMI", "0", "", "SNMPv2-SMI.MIB", "1", ""},
        {"SNMPv2-TC", "None", "SNMPv2-SMI", "SNMPv2-TC.MIB", "1", "TimeTicks|SNMPv2-SMI;"},
        {"SNMPv2-TM", "1.3.6.1.6.1.1", "SNMPv2-SMI;SNMPv2-TC", "SNMPv2-SMI.MIB", "1",
         "OBJECT-IDENTITY,snmpDomains,snmpProxys|SNMPv2-SMI;TEXTUAL-CONVENTION|SNMPv2-TC"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(recordedLocaleText(plat::db::Database::open(path)), ";LANGID=0x0424;CP=1250;COUNTRY=0");
}

// Checks the number of rows in each base table, then the nodes of SNMPv2-SMI one by one, and last
// the fields that hold for every object row.
TEST_F(BuiltDatabase, ObjectRows)
{
    Sqlite db(path);
    // SQLite matches table names without regard to case, so SNMPv2-CONF_Trap here reaches the
    // table that was created as SNMPv2-Conf_Trap.
    const std::map<std::string, int> counts = {
        {"RFC1155-SMI", 11},     {"RFC-1212", 0},        {"SNMPv2-SMI", 18},    {"SNMPv2-TM", 14},
        {"RFC1155-SMI_Trap", 0}, {"RFC-1212_Trap", 0},   {"RFC-1215_Trap", 0},  {"SNMPv2-CONF_Trap", 0},
        {"SNMPv2-SMI_Trap", 0},  {"SNMPv2-TC_Trap", 16}, {"SNMPv2-TM_Trap", 4},
    };
    for (const auto& [table, n] : counts)
        EXPECT_EQ(db.column("SELECT count(*) FROM \"" + table + "\""), std::vector<std::string>{std::to_string(n)})
            << table;
    // These three modules have no object table. The name is compared without regard to case, so a
    // table in another spelling would be found as well.
    for (const char* t : {"RFC-1215", "SNMPv2-CONF", "SNMPv2-TC"})
        EXPECT_TRUE(
            db.column(std::string("SELECT name FROM sqlite_master WHERE name = '") + t + "' COLLATE NOCASE").empty())
            << t;

    // Rows in stored order, OIDs kept as text, every row a plain node of its own module.
    EXPECT_EQ(db.column("SELECT Label || '=' || OID || '<' || Parent_OID FROM \"SNMPv2-SMI\" ORDER BY rowid"),
              (std::vector<std::string>{
                  "ccitt=0<NULL", "iso=1<NULL", "org=1.3<1", "dod=1.3.6<1.3", "internet=1.3.6.1<1.3.6",
                  "directory=1.3.6.1.1<1.3.6.1", "mgmt=1.3.6.1.2<1.3.6.1", "experimental=1.3.6.1.3<1.3.6.1",
                  "private=1.3.6.1.4<1.3.6.1", "enterprises=1.3.6.1.4.1<1.3.6.1.4", "mib-2=1.3.6.1.2.1<1.3.6.1.2",
                  "transmission=1.3.6.1.2.1.10<1.3.6.1.2.1", "security=1.3.6.1.5<1.3.6.1", "snmpV2=1.3.6.1.6<1.3.6.1",
                  "snmpDomains=1.3.6.1.6.1<1.3.6.1.6", "snmpProxys=1.3.6.1.6.2<1.3.6.1.6",
                  "snmpModules=1.3.6.1.6.3<1.3.6.1.6", "zeroDotZero=0.0<0"}));
    EXPECT_EQ(db.column("SELECT Label FROM \"SNMPv2-TM\" ORDER BY rowid LIMIT 1"), std::vector<std::string>{"iso"});
    // The query counts the rows that break the rule, so the expected result is 0. A node at the
    // top, such as ccitt, holds the word NULL as text in Parent_OID; a real NULL there has the
    // type 'null' and would be counted as a breach.
    for (const char* t : {"RFC1155-SMI", "SNMPv2-SMI", "SNMPv2-TM"}) {
        const std::string q = std::string("SELECT count(*) FROM \"") + t +
                              "\" WHERE typeof(OID) <> 'text' OR typeof(Parent_OID) <> 'text' "
                              "OR Mib_Syntax <> 16 OR MIB_Module_Name <> '" +
                              t + "'";
        EXPECT_EQ(db.column(q), std::vector<std::string>{"0"}) << t;
    }
    // The only object row with a status or a description.
    EXPECT_EQ(
        db.rows(
            "SELECT Label, Status, Description FROM \"SNMPv2-TM\" WHERE Status IS NOT NULL OR Description IS NOT NULL "
            "UNION ALL SELECT Label, Status, Description FROM \"SNMPv2-SMI\" WHERE Status IS NOT NULL OR Description "
            "IS NOT NULL "
            "UNION ALL SELECT Label, Status, Description FROM \"RFC1155-SMI\" WHERE Status IS NOT NULL OR Description "
            "IS NOT NULL"),
        (std::vector<Row>{{"rfc1157Proxy", "4",
                           "The transport domain form SNMPv2 over UDP. The corresponding transport address if of "
                           "type SnmpUDPAddress."}}));
}

// Checks the fields shared by every convention row, then the rows in stored order, then the
// descriptions, and last how names are compared.
TEST_F(BuiltDatabase, ConventionRows)
{
    Sqlite db(path);
    // Every row: a textual convention of its module, number 0, the unused fields empty.
    for (const char* t : {"SNMPv2-TC", "SNMPv2-TM"}) {
        // Again a count of the rows that break the rule. "Empty" has two forms here: Enterprise,
        // Variables, Reference and Version must be NULL, while Size_List and Display_Hint must
        // hold a string, even if an empty one.
        const std::string q =
            std::string("SELECT count(*) FROM \"") + t +
            "_Trap\" WHERE Type <> 2 OR Number <> 0 "
            "OR MIB_Module_Name <> '" +
            t +
            "' OR Enterprise IS NOT NULL OR Variables IS NOT NULL "
            "OR Reference IS NOT NULL OR Version IS NOT NULL OR Size_List IS NULL OR Display_Hint IS NULL";
        EXPECT_EQ(db.column(q), std::vector<std::string>{"0"}) << t;
    }
    const std::vector<Row> tc =
        db.rows("SELECT Name, Numerical_Syntax, Base_Syntax, Composed_Syntax, Status, Size_List, Display_Hint "
                "FROM \"SNMPv2-TC_Trap\" ORDER BY rowid");
    // The size lists are compared character for character, with the blanks inside the RowStatus
    // list and the closing semicolon that most lists have but "0..255" lacks.
    const std::vector<Row> expectedTc = {
        {"AutonomousType", "3", "3", "3", "1", "", ""},
        {"DateAndTime", "2", "2", "2", "1", "8;11;", "2d-1d-1d,1d:1d:1d.1d,1a1d:1d"},
        {"DisplayString", "2", "2", "2", "1", "0..255", "255a"},
        {"InstancePointer", "3", "3", "3", "3", "", ""},
        {"MacAddress", "2", "2", "2", "1", "6;", "1x:"},
        {"PhysAddress", "2", "2", "2", "1", "", "1x"},
        {"RowPointer", "3", "3", "3", "1", "", ""},
        {"RowStatus", "12", "0", "0", "1",
         " active(1);notInService(2);notReady(3); createAndGo(4);createAndWait(5);destroy(6);", ""},
        {"StorageType", "12", "0", "0", "1", "other(1);volatile(2);nonVolatile(3);permanent(4);readOnly(5);", ""},
        {"TAddress", "2", "2", "2", "1", "1..255;", ""},
        {"TDomain", "3", "3", "3", "1", "", ""},
        {"TestAndIncr", "12", "0", "0", "1", "0..2147483647;", ""},
        {"TimeInterval", "12", "0", "0", "1", "0..2147483647;", ""},
        {"TimeStamp", "8", "8", "8", "1", "", ""},
        {"TruthValue", "12", "0", "0", "1", "", ""},
        {"VariablePointer", "3", "3", "3", "1", "", ""},
    };
    EXPECT_EQ(tc, expectedTc);
    const std::vector<Row> tm =
        db.rows("SELECT Name, Numerical_Syntax, Base_Syntax, Composed_Syntax, Status, Size_List, Display_Hint "
                "FROM \"SNMPv2-TM_Trap\" ORDER BY rowid");
    const std::vector<Row> expectedTm = {
        {"SnmpIPXAddress", "2", "2", "2", "1", "12;", "4x.1x:1x:1x:1x:1x:1x.2d"},
        {"SnmpNBPAddress", "2", "2", "2", "1", "3..99;", "4x.1x:1x:1x:1x:1x:1x.2d"},
        {"SnmpOSIAddress", "2", "2", "2", "1", "1;4..85;", "*1x:/1x:"},
        {"SnmpUDPAddress", "2", "2", "2", "1", "6;", "1d.1d.1d.1d/2d"},
    };
    EXPECT_EQ(tm, expectedTm);
    // Descriptions as stored: one-line texts whole, multi-line texts by the line rule.
    const std::map<std::string, std::string> descriptions = {
        {"DateAndTime", "A date-time specification."},
        {"PhysAddress", "Represents media- or physical-level addresses."},
        {"TruthValue", "Represents a boolean value."},
        {"VariablePointer",
         "A pointer to a specific object instance.  For example,\r\n \tsysContact.0 or ifInOctets.3.\r\n"},
    };
    for (const auto& [name, text] : descriptions)
        EXPECT_EQ(db.column("SELECT Description FROM \"SNMPv2-TC_Trap\" WHERE Name = '" + name + "'"),
                  std::vector<std::string>{text})
            << name;
    EXPECT_EQ(db.column("SELECT Description FROM \"SNMPv2-TM_Trap\" WHERE Name = 'SnmpIPXAddress'"),
              std::vector<std::string>{"\r\n\r\n\r\n\r\n"});
    // Removing every CR LF shortens the text by two characters for each line end, so 444 stands
    // for 222 lines, the count that BaseDataTest.cpp expects of RowStatus.
    EXPECT_EQ(
        db.column("SELECT length(Description) - length(replace(Description, char(13, 10), '')) FROM \"SNMPv2-TC_Trap\" "
                  "WHERE Name = 'RowStatus'"),
        std::vector<std::string>{"444"}); // 222 lines
    // Names are exact: a name differing only in case finds no row by exact comparison.
    plat::db::Database conn = plat::db::Database::open(path);
    // StrComp is not one of SQLite's own functions, so this query goes through the data layer and
    // not through the plain connection above. Its last argument 0 asks for an exact comparison,
    // the same test that ReadStoredSourceName() makes.
    plat::db::Query q(conn);
    q.setSql("Select Name From [SNMPv2-TC_Trap] Where StrComp(Name,:N,0)=0");
    q.paramByName("N").setAsString("TDomain");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    // The same query is closed, given another value and opened again; "tdomain" must find nothing
    // where "TDomain" found one row.
    q.close();
    q.paramByName("N").setAsString("tdomain");
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    // The definition table created as "SNMPv2-Conf_Trap" opens under [SNMPv2-CONF_Trap].
    plat::db::Table conf(conn, "SNMPv2-CONF_Trap");
    // The table must open under the catalogue's spelling, because ModuleTableNames() builds a
    // table name from the module name as given.
    EXPECT_NO_THROW(conf.open());
    EXPECT_TRUE(conf.isEmpty());
}

// A file already at the path is refused whatever it holds, even when it is empty, and neither step
// may touch it.
TEST(BuildDatabase, RefusesAnExistingFile)
{
    orvtest::TempDir dir;
    const std::string path = dir.file("smidb.mdb");
    dir.write("smidb.mdb", ""); // empty, or anything at all
    TBuildDatabase build(path, 0x0409);
    CreateResult r = build.CreateAccessDatabase();
    EXPECT_EQ(r.status, CreateStatus::AlreadyExists);
    EXPECT_EQ(r.message, "Please remove " + path + " first.");
    // Without a successful file step before it, the build itself must refuse too.
    EXPECT_THROW(build.BuildDatabase(), plat::db::DbError);
    // Starts as "?", so the empty text expected below can only come from reading the file.
    std::string content = "?";
    ASSERT_TRUE(plat::readFile(path, content));
    EXPECT_EQ(content, "");
}

TEST(BuildDatabase, ReportsAFileThatCannotBeCreated)
{
    orvtest::TempDir dir;
    // The parent folder does not exist and the file step does not make it, so this reports Failed
    // and not AlreadyExists.
    const std::string path = dir.file("missing-folder/smidb.mdb");
    TBuildDatabase build(path, 0x0409);
    CreateResult r = build.CreateAccessDatabase();
    EXPECT_EQ(r.status, CreateStatus::Failed);
    EXPECT_EQ(r.message, "Incompatible Microsoft Access version.\n Please create a blank database manually : " + path);
}

// Goes through four situations at one path: a build that fails midway, a second run of the same
// object, a work file left over from a killed build, and an object dropped after the file step. No
// database may stand at the path unless a build has finished.
TEST(BuildDatabase, AFailedOrInterruptedBuildLeavesNoDatabaseAndCanBeRerun)
{
    orvtest::TempDir dir;
    const std::string path = dir.file("smidb.mdb");
    {
        TBuildDatabase build(path, 0x0409);
        ASSERT_EQ(build.CreateAccessDatabase().status, CreateStatus::Created);
        // The exception starts in the callback at stage 12, when part of the work is done, and
        // must reach the caller. The test relies on kStageCount being at least 12; with fewer
        // stages nothing would be thrown.
        EXPECT_THROW(build.BuildDatabase([](int stage) {
            if (stage == 12)
                throw plat::db::DbError("stage failed");
        }),
                     plat::db::DbError);
        // Both files must be gone while the build object still exists, so the clean-up belongs to
        // the failed build and does not wait for the destructor.
        EXPECT_FALSE(plat::fileExists(path));
        EXPECT_FALSE(plat::fileExists(build.workPath()));
        // The same build object runs again from the file step.
        ASSERT_EQ(build.CreateAccessDatabase().status, CreateStatus::Created);
        build.BuildDatabase();
        EXPECT_TRUE(plat::fileExists(path));
    }
    // The finished database has to go first, or the next file step would answer AlreadyExists.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // A work file left by a build that was killed midway is no database and is replaced.
    dir.write("smidb.mdb.part", "half a database");
    {
        // The stale .part file must not count as an existing database; the file step succeeds in
        // spite of it.
        TBuildDatabase build(path, 0x0409);
        ASSERT_EQ(build.CreateAccessDatabase().status, CreateStatus::Created);
        build.BuildDatabase();
    }
    // Seven rows, one for each base module, show that the new database is complete and took
    // nothing from the leftover.
    EXPECT_EQ(Sqlite(path).column("SELECT count(*) FROM MetaBase"), std::vector<std::string>{"7"});
    EXPECT_FALSE(plat::fileExists(path + ".part"));
    // An object that stopped after the file step leaves nothing behind either.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    {
        // The inner block ends the object's life without a call to BuildDatabase(), so its
        // destructor has to remove what the file step made before the two checks below.
        TBuildDatabase build(path, 0x0409);
        ASSERT_EQ(build.CreateAccessDatabase().status, CreateStatus::Created);
    }
    EXPECT_FALSE(plat::fileExists(path));
    EXPECT_FALSE(plat::fileExists(path + ".part"));
}
