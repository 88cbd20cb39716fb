#pragma once
// Connections to the suite's database files (SQLite 3 files that keep the names NodeInfoDB.mdb and
// smidb.mdb), aliases that name them, and table definitions.
//
// A Database is a cheap handle on one connection: copies share the connection, and the tables and
// queries made on it keep it alive. Each connection runs at most one transaction at a time.
// Errors are thrown as DbError (see Error.h).
#include "Error.h"
#include "Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct sqlite3;

namespace plat::db {

// Column types as the programs use them. Declared in the file as:
//   String   TEXT(n)    text of at most n characters (longer values are cut to n on assignment)
//   SmallInt SMALLINT   16-bit integer
//   Integer  INTEGER    32-bit integer
//   Float    DOUBLE     double-precision number
//   Boolean  BOOLEAN    0 / 1
//   DateTime DATETIME   days since 1899-12-30 as a number (the class library's TDateTime)
//   Memo     LONGTEXT   text of any length (always kept as text: "1.3" stays "1.3")
//   Blob     BLOB       bytes
// Text columns compare without regard to case (as the Access engine does): "=" and unique indexes
// treat "IF-MIB" and "if-mib" as equal; StrComp(a,b,0) compares exactly.
enum class FieldType { String, SmallInt, Integer, Float, Boolean, DateTime, Memo, Blob };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;          // String: the width n; 0 for every other type
    bool required = false; // NOT NULL
};

// The declared type text of a field ("TEXT(80)", "LONGTEXT" ...) and back. fieldTypeFromDecl
// understands the names above and the usual synonyms (VARCHAR(n), MEMO, INT, REAL, BIT ...);
// an unknown or empty declaration reads as Memo.
std::string declaredType(const FieldDef& def);
FieldDef fieldDefFromDecl(const std::string& name, const std::string& decl, bool required = false);

// Quotes a table, field or index name for SQL text. Valid names are 1 to 255 characters of
// letters, digits, '_' and '-' (module names such as "SNMPv2-SMI", "RFC-1212", fields such as
// "E-Mail"); anything else (quotes, brackets, blanks, ';', control characters) is refused with
// DbError. This is the only way a name reaches SQL text; values are always bound parameters.
std::string quoteIdentifier(const std::string& name);
bool isValidIdentifier(const std::string& name);

// ---- aliases ---------------------------------------------------------------------------------
// An alias names a database file. Names are compared without regard to case. The programs set
// the aliases they use from their own settings at start-up; the data layer knows none itself.
void setAlias(const std::string& alias, const std::string& path);
void removeAlias(const std::string& alias);
void clearAliases();
std::optional<std::string> aliasPath(const std::string& alias);

// Why the engine cannot use one of its own files beside the database file at `path` (its
// write-ahead log, shared index and rollback journal: `path` + "-wal", "-shm", "-journal"): a
// link in place of one (never followed), or one the user cannot write, with the cause the system
// gives (plat::fileCause). Empty when each is missing or usable.
std::string besideFileProblem(const std::string& path);

class Dataset;

class Database {
public:
    Database(); // not connected; every operation but connected() throws
    ~Database();
    Database(const Database&);
    Database& operator=(const Database&);
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    // Opens an existing database file for reading and writing. A missing file, a file that is not
    // a database, or one that cannot be read throws DbError naming the file.
    static Database open(const std::string& path);
    // The same, for a file that must pass `check` (which throws to refuse it) before the connection
    // changes anything in it: a refused file stays byte for byte as it was.
    static Database open(const std::string& path, const std::function<void(const Database&)>& check);
    // Opens the file an alias names (throws DbError for an unknown alias).
    static Database openAlias(const std::string& alias);
    // Creates a new, empty database file with the given permission bits (owner read/write only by
    // default) and opens it. Refuses a path where a file already exists.
    static Database create(const std::string& path, mode_t mode = 0600);

    bool connected() const { return impl_ != nullptr; }
    const std::string& path() const;
    // Closes this handle's share of the connection; the connection ends when the last handle,
    // table or query on it goes. An open transaction of the last handle is rolled back.
    void close();

    // One transaction at a time per connection: a second startTransaction throws.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // A run of many commits that is reported complete only at its end (a compile storing many
    // modules): between beginBatch and flushBatch each commit is atomic and the file stays
    // consistent, but commits are not flushed one by one; a power loss can lose the run's last
    // commits, never corrupt the file. flushBatch writes everything committed so far to disk
    // (throws DbError when that fails) and restores a flush per commit. A handle whose batch
    // is still open at close flushes it.
    void beginBatch();
    void flushBatch();

    // Runs one statement of the suite's SQL (see Sql.h) with named parameters bound from `params`
    // (":Mid" -> params {"Mid", 5}); returns the number of rows changed.
    int execute(const std::string& sql, const std::vector<std::pair<std::string, Value>>& params = {});

    // Schema.
    bool tableExists(const std::string& table) const;                // without regard to case
    std::vector<std::string> tableNames() const;                     // in creation order
    std::vector<FieldDef> fieldDefs(const std::string& table) const; // in column order
    // Creates a table with the fields in the given order; `primaryKey` lists key fields (none: the
    // table has no key). An existing table of that name makes it throw.
    void createTable(const std::string& table, const std::vector<FieldDef>& fields,
                     const std::vector<std::string>& primaryKey = {});
    // Creates `table` with the fields of `templateTable`: same names, order and declared types,
    // no index and no key.
    void createTableLike(const std::string& table, const std::string& templateTable);
    void dropTable(const std::string& table);
    // Creates an index; unique indexes compare text without regard to case.
    void createIndex(const std::string& index, const std::string& table, const std::vector<std::string>& fields,
                     bool unique = false);
    std::vector<std::string> indexNames(const std::string& table) const;

    // What is damaged in the file (SQLite's quick check: its header, every page, every index's
    // entries); empty when nothing is. Reads the whole file.
    std::string damage() const;

    // The connection itself, for code that needs the SQLite API directly.
    sqlite3* handle() const;

    struct Impl;
    const std::shared_ptr<Impl>& impl() const { return impl_; }

private:
    explicit Database(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

// A transaction that is rolled back unless it is committed: work that throws half way leaves the
// database as it was. With JoinOpen, a transaction already open on the connection is joined instead:
// its owner commits or rolls it back, and this guard does neither.
class Transaction {
public:
    enum Mode { Own, JoinOpen };
    explicit Transaction(Database& db, Mode mode = Own);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // Rolls back now (a rollback error is thrown here, not swallowed as in the destructor).
    void rollback();

private:
    Database& db_;
    bool open_ = false;
};

} // namespace plat::db
