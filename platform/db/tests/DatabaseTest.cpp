// Database files: opening bad ones, creating the network database, aliases.
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>
#include <plat/db/NetworkSchema.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

using namespace plat::db;

namespace {

std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(DatabaseFile, MissingOrDamagedFilesGiveAClearError)
{
    orvtest::TempDir dir;
    // a SQLite file cut short after its header, and one overwritten in its schema page
    {
        Database good = Database::create(dir.file("good.mdb"));
        good.createTable("T", {{"A", FieldType::Integer}});
    }
    std::string content;
    {
        std::ifstream in(dir.file("good.mdb"), std::ios::binary);
        content.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(content.size(), 200u);
    dir.write("cut.mdb", content.substr(0, 100));
    std::string smashed = content;
    for (size_t i = 100; i < smashed.size(); ++i)
        smashed[i] = static_cast<char>(0xA5);
    dir.write("smashed.mdb", smashed);
    dir.write("text.mdb", "Standard Jet DB\nthis is not a database file at all, just some text");
    dir.write("empty.mdb", "");

    struct Case {
        std::string file;
        bool opens;
    };
    const Case cases[] = {{"missing.mdb", false}, {"text.mdb", false}, {"cut.mdb", false},
                          {"smashed.mdb", false}, {"", false},         {"empty.mdb", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = c.file.empty() ? dir.path() : dir.file(c.file); // "" -> a folder
        if (c.opens) {
            EXPECT_NO_THROW(Database::open(path));
            continue;
        }
        const std::string msg = errorOf([&] {
            Database db = Database::open(path);
            Table t(db, "T");
            t.open();
        });
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        EXPECT_NE(msg.find("Cannot open database file"), std::string::npos) << msg;
    }

    // creating over an existing file is refused and leaves the file alone
    EXPECT_THROW(Database::create(dir.file("text.mdb")), DbError);
    std::ifstream in(dir.file("text.mdb"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Standard Jet DB");

    Database none;
    EXPECT_THROW(none.startTransaction(), DbError);
    EXPECT_THROW(Table(none, "T").open(), DbError);
}

// A database that is not a regular file in its place (a link to a root-only file, a pipe, the zero
// device) is refused by name before anything opens it, and a file of 100 MB that is no database is
// refused as one; each is left as it is.
TEST(DatabaseFile, LinksPipesAndDevicesAreRefusedByNameAndLeftAsTheyAre)
{
    orvtest::TempDir dir;
    for (const std::string& kind : orvtest::badFileKinds()) {
        SCOPED_TRACE(kind);
        const orvtest::BadFile bad(kind, dir.file("NodeInfoDB.mdb"));
        const std::string msg = errorOf([&] { Database db = Database::open(bad.path()); });
        EXPECT_NE(msg.find("Cannot open database file " + bad.path()), std::string::npos) << msg;
        EXPECT_TRUE(bad.untouched());
    }
}

int synchronousLevel(Database& db)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), "PRAGMA synchronous", -1, &st, nullptr);
    const int level = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return level;
}

TEST(DatabaseFile, ABatchOfCommitsIsFlushedOnceAtItsEnd)
{
    orvtest::TempDir dir;
    Database db = Database::create(dir.file("batch.mdb"));
    db.createTable("T", {{"A", FieldType::Integer}});
    EXPECT_EQ(synchronousLevel(db), 2); // every commit flushed
    EXPECT_NO_THROW(db.flushBatch());   // no batch: nothing to do
    db.beginBatch();
    EXPECT_EQ(synchronousLevel(db), 1);
    for (int i = 0; i < 3; ++i) {
        db.startTransaction();
        db.execute("INSERT INTO T (A) VALUES (:a)", {{"a", i}});
        db.commit();
    }
    db.flushBatch();
    EXPECT_EQ(synchronousLevel(db), 2);
    // a batch left open is flushed when the last handle closes; the rows stay
    db.beginBatch();
    db.startTransaction();
    db.execute("INSERT INTO T (A) VALUES (3)");
    db.commit();
    db.close();
    Database again = Database::open(dir.file("batch.mdb"));
    EXPECT_EQ(synchronousLevel(again), 2);
    EXPECT_EQ(again.execute("UPDATE T SET A = A"), 4);
}

TEST(NetworkDatabase, CreatedWithItsEightTablesForItsOwnerOnly)
{
    orvtest::TempDir dir;
    const std::string path = dir.file("NodeInfoDB.mdb");
    {
        Database db = createNetworkDatabase(path);
        EXPECT_EQ(db.tableNames().size(), 8u);
        // columns in the documented order and widths
        const std::vector<FieldDef> util = db.fieldDefs("DeviceUtilitiesMapTab");
        const std::vector<std::pair<std::string, int>> want = {
            {"OID", 255},     {"DeviceRole", 64},  {"ICON", 64},        {"WebPath", 255},
            {"ExeName", 128}, {"ModuleName", 128}, {"CompanyName", 128}};
        ASSERT_EQ(util.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(util[i].name, want[i].first);
            EXPECT_EQ(util[i].size, want[i].second);
        }
        const std::vector<FieldDef> topo = db.fieldDefs("TologyInfoTab");
        EXPECT_EQ(topo[0].type, FieldType::SmallInt);
        EXPECT_EQ(topo[4].type, FieldType::Blob);
        EXPECT_TRUE(topo.back().required);
        EXPECT_EQ(db.fieldDefs("GeneralInfoTab")[2].type, FieldType::Float); // IP holds addresses >= 128.0.0.0
        EXPECT_EQ(db.fieldDefs("ManagerInfoTab")[5].name, "E-Mail");
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const orvtest::RunResult r = orvtest::run({"sqlite3", path, ".tables"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* t : {"GeneralInfoTab", "IPDeviceSysInfoTab", "MapTab", "DeviceMapRelationTab", "TologyInfoTab",
                          "DeviceUtilitiesMapTab", "ManagerInfoTab", "LineInfoTab"})
        EXPECT_NE(r.out.find(t), std::string::npos) << t << " in " << r.out;

    EXPECT_THROW(createNetworkDatabase(path), DbError); // never over an existing file
}

TEST(Aliases, SetByTheProgram)
{
    orvtest::TempDir dir;
    createNetworkDatabase(dir.file("NodeInfoDB.mdb"));

    setAlias("OrvantoDB5.1", dir.file("NodeInfoDB.mdb"));
    Database db = Database::openAlias("orvantodb5.1");
    EXPECT_TRUE(db.tableExists("MapTab"));
    removeAlias("OrvantoDB5.1");
    EXPECT_THROW(Database::openAlias("NoSuchAlias"), DbError);
    // The data layer knows no alias of its own: the programs set them from their settings.
    EXPECT_FALSE(aliasPath("OrvantoDB5.1").has_value());
    EXPECT_FALSE(aliasPath("SMIDB").has_value());
    // the last setting wins
    setAlias("SMIDB", dir.file("mib/smidb.mdb"));
    setAlias("SMIDB", "/elsewhere/smidb.mdb");
    EXPECT_EQ(aliasPath("smidb").value_or(""), "/elsewhere/smidb.mdb");
    clearAliases();
}

} // namespace
