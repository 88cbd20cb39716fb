// The suite's SQL statements run on SQLite: bracketed names, Delete * From, StrComp, the MetaBase
// indexes, stored row order, bound values and refused names.
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>
#include <plat/db/Sql.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Gives each test a database in a directory of its own. dir must be declared before db: db's
// initializer uses it, and members are destroyed in reverse order, so the connection goes first.
class SqlTest : public ::testing::Test {
protected:
    orvtest::TempDir dir;
    Database db = Database::create(dir.file("smidb.mdb"));

    void makeMetaBase()
    {
        db.createTable("MetaBase", {{"Module_Name", FieldType::String, 80},
                                    {"Root_ID", FieldType::String, 60},
                                    {"Imported_Module", FieldType::String, 120},
                                    {"Source_Path", FieldType::String, 140},
                                    {"Snmp_Version", FieldType::Integer},
                                    {"Import_Detail", FieldType::Memo}});
        // The indexes are made with SQL text, not with createIndex, so that these statements take
        // the way through the translator: SQLite itself has no WITH PRIMARY, and the NOCASE
        // collation is added there.
        Query q(db);
        q.setSql("CREATE UNIQUE INDEX index1 ON MetaBase (Module_Name DESC) WITH PRIMARY");
        q.execute();
        q.setSql("CREATE INDEX index2 ON MetaBase (Root_ID DESC)");
        q.execute();
    }

    // Fills two of the six columns and leaves the others unset. A name already stored, in whatever
    // case, makes post throw and leaves the row to be cancelled by the caller.
    void addModule(Table& t, const std::string& name, const std::string& root = "None")
    {
        t.append();
        t.fieldByName("Module_Name").setAsString(name);
        t.fieldByName("Root_ID").setAsString(root);
        t.post();
    }
};

TEST_F(SqlTest, StrCompFindsTheExactNameAndTheUniqueIndexIgnoresCase)
{
    makeMetaBase();
    EXPECT_EQ(db.indexNames("MetaBase"), (std::vector<std::string>{"index1", "index2"}));
    Table meta(db, "MetaBase");
    meta.open();
    addModule(meta, "IF-MIB", "1.3.6.1.2.1.31");

    meta.append();
    meta.fieldByName("Module_Name").setAsString("if-mib");
    EXPECT_THROW(meta.post(), DbError);
    // A refused post leaves the table in insert mode, so the row is given up before the next
    // append.
    meta.cancel();
    meta.append();
    meta.fieldByName("Module_Name").setAsString("IF-MIB");
    EXPECT_THROW(meta.post(), DbError);
    meta.cancel();
    addModule(meta, "SNMPv2-SMI"); // index2 is not unique: two modules share "None"
    addModule(meta, "SNMPv2-TC");

    Query q(db);
    q.setSql("Select * FROM   [MetaBase ] Where StrComp(Module_Name,'IF-MIB',0)=0");
    // Two things of the dialect at once: the blank inside the brackets is trimmed away, and the
    // third argument 0 asks StrComp for an exact comparison. The same statement in lower case
    // below must find nothing.
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("Module_Name").asString(), "IF-MIB");
    EXPECT_EQ(q.fieldByName("Root_ID").asString(), "1.3.6.1.2.1.31");

    q.setSql("Select * FROM   [MetaBase ] Where StrComp(Module_Name,'if-mib',0)=0");
    q.open();
    EXPECT_TRUE(q.isEmpty());
    // the text comparison of StrComp and plain "=" ignore case, as the Access engine does
    q.setSql("Select * FROM [MetaBase] Where StrComp(Module_Name,'if-mib',1)=0");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    q.setSql("Select * FROM MetaBase Where Module_Name = 'if-mib'");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);

    // the removal statement is exact too
    q.setSql("Delete From MetaBase Where StrComp(Module_Name,:m,0)=0");
    // The statement stays set between the two runs and only the value changes: the wrong case
    // deletes no row, the right one deletes one.
    q.paramByName("m").setAsString("snmpv2-tc");
    EXPECT_EQ(q.execute(), 0);
    q.paramByName("m").setAsString("SNMPv2-TC");
    EXPECT_EQ(q.execute(), 1);
}

TEST_F(SqlTest, StatementsOfTheProgramsRunAsWritten)
{
    db.createTable("SNMPv2-Conf_Trap", {{"Name", FieldType::String, 50}, {"Type", FieldType::Integer}});
    db.createTable("DeviceMapRelationTab", {{"MapID", FieldType::Integer}, {"DeviceID", FieldType::Integer}});
    // i % 2 puts devices 1 and 3 on map 1 and devices 2 and 4 on map 0, so deleting map 1 must
    // remove two rows.
    for (int i = 1; i <= 4; ++i)
        db.execute("Insert Into DeviceMapRelationTab (MapID, DeviceID) Values (:m, :d)", {{"m", i % 2}, {"d", i}});

    Query q(db);
    // The two pieces become one statement, which can be parsed only if white space comes between
    // them; otherwise the table name would run into Where.
    q.addSql("Delete *  From DeviceMapRelationTab");
    q.addSql("Where MapID=:Mid");
    q.prepare();
    // Preparing works without a value; it is the run that insists on one.
    EXPECT_THROW(q.execute(), DbError); // Mid not set yet
    q.paramByName("Mid").setAsInteger(1);
    EXPECT_EQ(q.execute(), 2);
    EXPECT_EQ(q.rowsAffected(), 2);

    // a table created as SNMPv2-Conf_Trap is found as [SNMPv2-CONF_Trap], with blanks in the brackets
    EXPECT_TRUE(db.tableExists("SNMPv2-CONF_Trap"));
    // The blank at the end must not upset the ORDER BY that is added. The table holds no rows, so
    // the check is that the name is found and the statement runs.
    q.setSql("Select * From  [SNMPv2-CONF_Trap ]  Where StrComp(Name,'x',0)=0 And Type = 2 ");
    q.open();
    EXPECT_TRUE(q.isEmpty());
    q.setSql("Drop Table   [SNMPv2-CONF_Trap ]");
    q.execute();
    EXPECT_FALSE(db.tableExists("SNMPv2-Conf_Trap"));

    // q still holds the Drop Table statement here.
    EXPECT_THROW(q.open(), DbError); // a statement without rows cannot be opened
}

TEST_F(SqlTest, RowsComeInStoredOrderEvenWhenAnIndexCouldSortThem)
{
    db.createTable("M", {{"Label", FieldType::String, 80}, {"Parent_OID", FieldType::Memo}});
    // With this index SQLite could answer Label > 'a' in label order, as alpha, mid, zeta. All
    // three labels satisfy the condition, so the ORDER BY rowid that is added decides the result:
    // the order of insertion.
    db.createIndex("M_label", "M", {"Label"});
    for (const char* label : {"zeta", "alpha", "mid"})
        db.execute("Insert Into [M] (Label, Parent_OID) Values (:l, '1.3')", {{"l", label}});

    Query q(db);
    q.setSql("Select Label From [M] Where Label > 'a' And Parent_OID = '1.3'");
    q.open();
    std::vector<std::string> got;
    for (q.first(); !q.eof(); q.next())
        got.push_back(q.fields(0).asString());
    EXPECT_EQ(got, (std::vector<std::string>{"zeta", "alpha", "mid"}));

    // an explicit order is kept
    q.setSql("Select Label From [M] Order By Label");
    // The word ORDER in the statement keeps the translator from adding an order of its own.
    q.open();
    EXPECT_EQ(q.fields(0).asString(), "alpha");
}

TEST_F(SqlTest, ValuesWithQuotesAndStatementsAreStoredAsText)
{
    makeMetaBase();
    // Holds a quote, a parenthesis, semicolons, a comment mark and a double quote, each of which
    // would change a statement it was pasted into. With 29 characters it fits the 80 of
    // Module_Name, so it is stored uncut and can be compared whole.
    const std::string evil = "x'); DROP TABLE MetaBase; --\"";
    Table meta(db, "MetaBase");
    meta.open();
    addModule(meta, evil);

    Query q(db);
    q.setSql("Select * From [MetaBase] Where StrComp(Module_Name, :name, 0)=0");
    q.paramByName("NAME").setAsString(evil); // parameter names ignore case
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("Module_Name").asString(), evil);
    EXPECT_TRUE(db.tableExists("MetaBase"));

    // a module name is never pasted as a table name: names outside the identifier set are refused
    EXPECT_THROW(Table(db, evil).open(), DbError);
    EXPECT_THROW(db.createTableLike(evil, "MetaBase"), DbError);
    // Both calls stand in one check, so it holds whether the refusal comes when the text is set or
    // when the query is opened.
    EXPECT_THROW(q.setSql("Select * From [" + evil + "]"); q.open(), DbError);
    EXPECT_TRUE(db.tableExists("MetaBase"));
}

TEST(SqlTranslate, DialectAndRefusals)
{
    struct Case {
        const char* in;
        const char* out; // nullptr: refused
    };
    // The texts are compared exactly, blanks included: runs of white space become one blank and
    // keywords keep their case, except in DELETE FROM, which is written anew. The count(*) and
    // order by cases must come out without ORDER BY rowid, and the literal 'a:b [c]' must give
    // neither a parameter nor a quoted name.
    const Case cases[] = {
        {"Delete *  From TologyInfoTab\nWhere MapID=:Mid", "DELETE FROM TologyInfoTab Where MapID=?1"},
        {"Select * From [IF-MIB] Where Parent_OID = 'NULL'",
         "Select * From \"IF-MIB\" Where Parent_OID = 'NULL' ORDER BY rowid"},
        {"select  *  from GeneralInfoTab where IP >= :Low and IP < :High order by IP",
         "select * from GeneralInfoTab where IP >= ?1 and IP < ?2 order by IP"},
        {"CREATE UNIQUE INDEX index1 ON MetaBase (Module_Name DESC) WITH PRIMARY",
         "CREATE UNIQUE INDEX index1 ON MetaBase (\"Module_Name\" COLLATE NOCASE DESC)"},
        {"Select * From [M] Where Label = 'a:b [c]'", "Select * From \"M\" Where Label = 'a:b [c]' ORDER BY rowid"},
        {"Select * From [M] Where Label = 'it''s';", "Select * From \"M\" Where Label = 'it''s' ORDER BY rowid"},
        {"Select count(*) From [M]", "Select count(*) From \"M\""},
        {"Select * From [M]; Drop Table [M]", nullptr},
        {"Select * From [M'] ", nullptr},
        {"Select * From [a b]", nullptr},
        {"Select * From []", nullptr},
        {"Select * From [M", nullptr},
        {"Select * From M Where Label = 'open", nullptr},
        {"Select * From M Where Label = ?", nullptr},
        {"Select * From M -- comment", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        if (c.out) {
            EXPECT_EQ(translateSql(c.in).text, c.out);
        } else {
            EXPECT_THROW(translateSql(c.in), DbError);
        }
    }
    // A repeated name is listed once for each use, in the order of the ?n marks.
    EXPECT_EQ(translateSql("Select * From T Where A = :a Or B = :b Or C = :a").params,
              (std::vector<std::string>{"a", "b", "a"}));
}

TEST(SqlTranslate, IdentifierQuoting)
{
    EXPECT_EQ(quoteIdentifier("SNMPv2-SMI_Trap"), "\"SNMPv2-SMI_Trap\"");
    EXPECT_EQ(quoteIdentifier("E-Mail"), "\"E-Mail\"");
    // The length 3 is given because a plain C string would end at the zero byte and arrive as the
    // valid name a. The last entry is refused for its 256 characters.
    const std::vector<std::string> bad = {
        "", "a\"b", "a]b", "a b", "x;y", std::string("a\0b", 3), "t\n", std::string(256, 'a')};
    for (const std::string& name : bad)
        EXPECT_THROW(quoteIdentifier(name), DbError) << name;
}

} // namespace
