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
    bool batch = false;   // commits are not flushed one by one (beginBatch)
    int handles = 0;                    // Database handles that share this connection
    std::vector<Dataset*> datasets;     // open row sets, refreshed after a rollback
    ~Impl();
};

namespace detail {

// Throws DbError with `what`, the engine's message and the file name.
[[noreturn]] void fail(sqlite3* db, const std::string& what);

std::string upper(std::string s);
std::vector<std::string> splitFieldList(const std::string& list);   // "a;b" -> {a, b}

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void bind(int index, const Value& v);        // 1-based
    bool step();                                  // true while a row is there
    int columnCount() const;
    std::string columnName(int i) const;
    std::string columnDecl(int i) const;
    Value column(int i) const;
    std::string text(int i) const;               // any value as text, null as ""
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
