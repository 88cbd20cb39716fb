#pragma once
#include <plat/Text.h>
// Shared pieces of the data layer's implementation: the connection object, prepared statements,
// value binding and reading, name comparison.
#include <plat/db/Database.h>
#include <plat/db/Value.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace plat::db {

class Dataset;

struct Database::Impl {
    sqlite3* db = nullptr;
    std::string path;
    bool inTransaction = false;
    bool batch = false;             // commits are not flushed one by one (beginBatch)
    int handles = 0;                // Database handles that share this connection
    std::vector<Dataset*> datasets; // open row sets, refreshed after a rollback
    ~Impl();
};

namespace detail {

// What a failure of the engine means for the file at `path`, in words a user can act on ("the file
// ... is damaged", "the disk that holds ... is full"); empty for a failure that is not the file's
// (a statement refused, a key violation).
std::string fileProblem(int code, const std::string& path);
// Throws DbError with `what`, then the file's problem and the engine's own words after it, or the
// engine's message and the file name.
[[noreturn]] void fail(sqlite3* db, const std::string& what);

std::string upper(std::string s);
std::vector<std::string> splitFieldList(const std::string& list); // "a;b" -> {a, b}

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void bind(int index, const Value& v); // 1-based
    bool step();                          // true while a row is there
    int columnCount() const;
    std::string columnName(int i) const;
    std::string columnDecl(int i) const;
    Value column(int i) const;
    std::string text(int i) const; // any value as text, null as ""
    sqlite3_stmt* get() const { return stmt_; }
    int parameterCount() const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
};

void exec(sqlite3* db, const std::string& sql);
void registerFunctions(sqlite3* db);

} // namespace detail
} // namespace plat::db
