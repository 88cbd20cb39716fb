// The variable table of a MIB node read from a module's object table: type codes and access
// flags, INDEX clauses with IMPLIED items and items of other tables, named numbers and their
// faults, and the value texts of the list cells.
#include <mib/snmptools/query/QueryTable.h>
#include <plat/db/Database.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

namespace {

using namespace snmpquery;

// Checks how the variable table of a node is built from stored object rows, and how single values
// and codes turn into text. The fixture gives each of its tests a fresh database holding one empty
// table; the test adds the rows of a small object tree, linked by parent OID text, then builds
// from a label and compares the entries. The first test needs no rows, so it runs without the
// fixture.
class QueryTableBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = plat::db::Database::create(dir.path() + "/smidb.mdb");
        // The column order must match the value order in Add, whose INSERT names no columns.
        db.execute("CREATE TABLE [M] (Label TEXT, OID TEXT, Parent_OID TEXT, Mib_Syntax INTEGER, ACCESS INTEGER,"
                   " Sequence_Clause TEXT, Index_Clause TEXT, Composed_Syntax TEXT)");
    }
    void Add(const std::string& label, const std::string& oid, const std::string& parent, int syntax, int access,
             const std::string& sequence = {}, const std::string& index = {}, const std::string& composed = {})
    {
        // Binding the texts keeps the line breaks of named numbers such as "up(1)\ndown(2)" out of
        // the SQL itself.
        db.execute("INSERT INTO [M] VALUES (:l, :o, :p, :s, :a, :q, :i, :c)", {{"l", label},
                                                                               {"o", oid},
                                                                               {"p", parent},
                                                                               {"s", std::int64_t(syntax)},
                                                                               {"a", std::int64_t(access)},
                                                                               {"q", sequence},
                                                                               {"i", index},
                                                                               {"c", composed}});
    }
    // Declared before db, so it is destroyed after it: the database object goes while its
    // directory object still exists.
    orvtest::TempDir dir;
    plat::db::Database db;
};

TEST(QueryTableTexts, TypeCodesAccessAndCells)
{
    // The composed name decides only among the syntax 2 rows here, and its case counts:
    // "MacAddress" gives 73, while "macaddress" falls back to 75 like a plain string.
    const struct {
        int mibSyntax;
        const char* composed;
        int code;
    } types[] = {{0, "", 2},
                 {1, "", 3},
                 {2, "", 75},
                 {2, "DisplayString", 75},
                 {2, "PhysAddress", 73},
                 {2, "MacAddress", 73},
                 {2, "PortList", 3},
                 {2, "TAddress", 3},
                 {2, "DateAndTime", 75},
                 {2, "macaddress", 75},
                 {3, "", 6},
                 {4, "", 64},
                 {5, "", 64},
                 {10, "", 64},
                 {6, "", 65},
                 {7, "", 66},
                 {8, "", 67},
                 {9, "", 68},
                 {11, "", 70},
                 {12, "", 71},
                 {13, "", 75},
                 {14, "", 0},
                 {16, "", 0}};
    for (const auto& t : types)
        EXPECT_EQ(TypeCodeOf(t.mibSyntax, t.composed), t.code) << t.mibSyntax << " " << t.composed;
    const std::uint32_t flags[] = {1, 2, 2, 6, 4, 6, 2};
    // The second step passes 9, a value beyond the array, and expects 2; the other steps pass
    // their own index, so raw access 5 gives 6.
    for (int a = 0; a < 7; ++a)
        EXPECT_EQ(AccessFlagsOf(a == 1 ? 9 : a), a == 1 ? 2u : flags[a]) << a;
    // Code 70 has an empty syntax text but a hint of its own. These texts are compared letter for
    // letter, and the two functions differ in case for 67.
    EXPECT_EQ(SyntaxText(70), "");
    EXPECT_EQ(SyntaxText(67), "TimeTicks");
    EXPECT_EQ(AccessText(5), "Read Create");
    EXPECT_EQ(HintText(67), "Timeticks");
    EXPECT_EQ(HintText(70), "Unkonwn DataType");

    CvOption up[] = {{1, "up"}, {2, "down"}, {}};
    CvOptionList list(up, CV_NUM_VALUE_OPTION);
    // A value equal to a label gains its number, and one without a label stays bare. Code 3 dots
    // hex pairs at the length tested, but 73 wants six octets: twelve digits are dotted, ten come
    // back unchanged with the flag set. An empty value is not flagged.
    const struct {
        const char* value;
        int syntax;
        const CvOptionList* options;
        const char* shown;
        bool badMac;
    } cells[] = {{"up", 2, &list, "up(1)", false},
                 {"7", 2, &list, "7", false},
                 {"0a1b2c", 3, nullptr, "0a.1b.2c", false},
                 {"00163e0a0b0c", 73, nullptr, "00.16.3e.0a.0b.0c", false},
                 {"", 73, nullptr, "(Zero Length)", false},
                 {"(NULL)", 73, nullptr, "(Zero Length)", false},
                 {"00163e0a0b", 73, nullptr, "00163e0a0b", true}};
    for (const auto& c : cells) {
        bool bad = false;
        EXPECT_EQ(ValueText(c.value, c.syntax, c.options, bad), c.shown) << c.value;
        EXPECT_EQ(bad, c.badMac) << c.value;
    }
    // Each cell is followed by a tab, the last one too, and a row longer than the headings keeps
    // its extra cells.
    EXPECT_EQ(ReportText({"A", "B"}, {{"1", "2", "9"}}), "\nA\tB\t\n1\t2\t9\t\n");
}

TEST_F(QueryTableBuild, TablesEntriesColumnsAndGroups)
{
    Add("fooTable", "1.9.1", "1.9", 14, 0);
    // In an INDEX item the number after the dash is the syntax and the one after the plus marks
    // IMPLIED, so fooName is syntax 2 and implied.
    Add("fooEntry", "1.9.1.1", "1.9.1", 15, 0, "", "fooName - 2+1;");
    Add("fooStatus", "1.9.1.1.2", "1.9.1.1", 0, 5, "up(1)\ndown(2)");
    // Added after fooStatus, yet expected first, because index columns lead the list.
    Add("fooName", "1.9.1.1.1", "1.9.1.1", 2, 0, "", "", "SnmpAdminString");
    Add("barTable", "1.9.2", "1.9", 14, 0);
    // otherName has no row in [M], so the clause is the only source for its entry.
    Add("barEntry", "1.9.2.1", "1.9.2", 15, 0, "", "otherName - 2+1;barIndex - 0+0;");
    Add("barIndex", "1.9.2.1.1", "1.9.2.1", 0, 0);
    Add("barValue", "1.9.2.1.2", "1.9.2.1", 0, 2, "1(1)\nb(2)");
    Add("grp", "1.9.3", "1.9", 16, 0);
    Add("scalarA", "1.9.3.1", "1.9.3", 8, 2);
    Add("scalarB", "1.9.3.2", "1.9.3", 7, 3);

    QueryTable t;
    ASSERT_TRUE(BuildQueryTable(db, "M", "fooTable", t).ok);
    ASSERT_EQ(t.entries.size(), 2u);
    // The index first, IMPLIED; then the other columns.
    EXPECT_EQ(t.entries[0].name, "fooName");
    // Raw access 0 gives flag 1, and IMPLIED adds 64, hence 65; barIndex below, not implied, has
    // 1.
    EXPECT_EQ(t.entries[0].access, 65u);
    EXPECT_EQ(t.entries[0].syntax, 75);
    EXPECT_EQ(t.entries[1].name, "fooStatus");
    EXPECT_EQ(t.entries[1].access, 6u);
    EXPECT_EQ(t.entries[1].rawAccess, 5);
    ASSERT_TRUE(t.entries[1].options);
    EXPECT_EQ(t.entries[1].options->at(1).label, "down");
    EXPECT_EQ(t.indexCount, 1);
    EXPECT_EQ(t.listKind, 1);

    // The entry gives the same table.
    QueryTable e;
    ASSERT_TRUE(BuildQueryTable(db, "M", "fooEntry", e).ok);
    ASSERT_EQ(e.entries.size(), 2u);
    EXPECT_EQ(e.entries[0].name, "fooName");

    // An index of another table: OID " ", flags 65 when IMPLIED, raw access 0. A label table
    // whose first line begins with a digit gives no options.
    ASSERT_TRUE(BuildQueryTable(db, "M", "barTable", t).ok);
    // The same table object held two entries before, so this count also shows that a build
    // replaces the old ones.
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0].oid, " ");
    EXPECT_EQ(t.entries[0].name, "otherName");
    EXPECT_EQ(t.entries[0].access, 65u);
    EXPECT_EQ(t.entries[0].rawAccess, 0);
    EXPECT_EQ(t.entries[1].name, "barIndex");
    EXPECT_EQ(t.entries[1].access, 1u);
    // The build still succeeds here, unlike the malformed number in the fault test, which fails
    // it.
    EXPECT_EQ(t.entries[2].options, nullptr);
    EXPECT_EQ(t.indexCount, 2);

    // A not-accessible index column lists the table with its position; a column alone; a group.
    ASSERT_TRUE(BuildQueryTable(db, "M", "barIndex", t).ok);
    // Positions count from zero: otherName is 0, barIndex is 1.
    EXPECT_EQ(t.indexColumn, 1);
    EXPECT_EQ(t.entries.size(), 3u);
    ASSERT_TRUE(BuildQueryTable(db, "M", "fooStatus", t).ok);
    EXPECT_EQ(t.entries.size(), 1u);
    EXPECT_EQ(t.listKind, 1);
    ASSERT_TRUE(BuildQueryTable(db, "M", "grp", t).ok);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[1].syntax, 66);
    EXPECT_EQ(t.listKind, 0);
    ASSERT_TRUE(BuildQueryTable(db, "M", "scalarA", t).ok);
    EXPECT_EQ(t.listKind, 0);
}

TEST_F(QueryTableBuild, FaultsFailTheBuild)
{
    Add("g", "1.9", "NULL", 16, 0);
    Add("a", "1.9.1", "1.9", 0, 2);
    // The negative number stops the build of g after a; c is not reached, so its notify message
    // does not appear.
    Add("b", "1.9.2", "1.9", 0, 3, "ok(1)\nminus(-1)");
    Add("c", "1.9.3", "1.9", 0, 1);
    // A separate group lets the notify-only object e be the first fault met.
    Add("h", "1.8", "NULL", 16, 0);
    Add("d", "1.8.1", "1.8", 0, 2);
    Add("e", "1.8.2", "1.8", 0, 1);
    Add("t", "1.7", "NULL", 14, 0);
    Add("tEntry", "1.7.1", "1.7", 15, 0, "", "");
    Add("tCol", "1.7.1.1", "1.7.1", 2, 2);

    QueryTable t;
    BuildReport r = BuildQueryTable(db, "M", "g", t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, "Query Failed!");
    EXPECT_EQ(r.messages, std::vector<std::string>{" OID Expression Error in named number"});
    EXPECT_EQ(t.entries.size(), 1u); // what came before the fault stays
    r = BuildQueryTable(db, "M", "h", t);
    EXPECT_EQ(r.messages, std::vector<std::string>{" This OID is access for notify "});
    EXPECT_EQ(r.status, "Query Failed!");
    EXPECT_FALSE(BuildQueryTable(db, "", "g", t).ok);
    EXPECT_FALSE(BuildQueryTable(db, "M", "nothing", t).ok);
    // An empty INDEX clause counts as one index column.
    ASSERT_TRUE(BuildQueryTable(db, "M", "t", t).ok);
    EXPECT_EQ(t.indexCount, 1);

    CvOptionList list;
    std::string message;
    // Empty parentheses fail without a message, whereas a missing closing one, tested next, sets
    // the text.
    EXPECT_FALSE(ParseNamedNumbers({"a()", "b(2)"}, list, message));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(ParseNamedNumbers({"a(1", "b(2)"}, list, message));
    EXPECT_EQ(message, " OID Expression Error in named number");
    // An item without syntax and IMPLIED numbers still counts as an item.
    EXPECT_EQ(ParseIndexClause("x - 2+1;y;").size(), 2u);
    EXPECT_TRUE(ParseIndexClause("x - 2+1;y;")[0].implied);
    EXPECT_EQ(ParseIndexClause("x - 12+0;")[0].mibSyntax, 12);
}

} // namespace
