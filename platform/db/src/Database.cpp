#include "plat/db/Database.h"

#include "Internal.h"

#include <plat/FileCause.h>
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>
#include <plat/db/Sql.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plat::db {

// ---- helpers ---------------------------------------------------------------------------------

std::string besideFileProblem(const std::string& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode))
            return plat::fileCause(file, ELOOP);
        if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
            return plat::fileCause(file, errno);
    }
    return {};
}

namespace detail {

std::string fileProblem(int code, const std::string& path)
{
    const std::string file = path.empty() ? "the file" : "the file " + path;
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return file + " is damaged";
    case SQLITE_FULL: return "the disk that holds " + file + " is full";
    case SQLITE_READONLY:
    case SQLITE_PERM: return file + " cannot be written (it is read-only, or not the user's)";
    case SQLITE_CANTOPEN: return file + " cannot be opened";
    case SQLITE_IOERR: return file + " cannot be read or written (the disk reports an error)";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return file + " is held by another program";
    default: return {};
    }
}

// What the system said when the engine failed on one of its files: the file (the database, its
// write-ahead log, shared index or journal) or the folder that refused it, and why. Empty when the
// system said nothing.
std::string systemCause(sqlite3* db, const std::string& path)
{
    const int primary = sqlite3_extended_errcode(db) & 0xff;
    if (path.empty() || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY &&
                         primary != SQLITE_PERM && primary != SQLITE_FULL))
        return {};
    const int error = sqlite3_system_errno(db);
    // A refusal the engine met on a file of its own is often said without the system's word (a
    // write-protected log makes the connection read-only): the file that refused is looked for.
    if (error == 0 || error == EACCES || error == EPERM || error == EROFS || error == ELOOP) {
        // The first of the engine's files that cannot be written (the database's own first), else the folder.
        if (struct stat st{};
            ::lstat(path.c_str(), &st) == 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return plat::fileCause(path, errno);
        if (std::string beside = besideFileProblem(path); !beside.empty())
            return beside;
        const auto slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
            return plat::fileCause(folder, errno);
    }
    if (error == 0)
        return {};
    return plat::fileCause(path, error);
}

void fail(sqlite3* db, const std::string& what)
{
    std::string msg = what;
    if (db) {
        const char* file = sqlite3_db_filename(db, "main");
        const std::string path = file ? file : "";
        if (const std::string cause = systemCause(db, path); !cause.empty())
            msg += fmt::format(": {} (SQLite: {})", cause, sqlite3_errmsg(db));
        else if (const std::string problem = fileProblem(sqlite3_extended_errcode(db), path); !problem.empty())
            msg += fmt::format(": {} (SQLite: {})", problem, sqlite3_errmsg(db));
        else if (!path.empty())
            msg += fmt::format(": {} (file {})", sqlite3_errmsg(db), path);
        else
            msg += fmt::format(": {}", sqlite3_errmsg(db));
    }
    throw DbError(msg);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> splitFieldList(const std::string& list)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string_view part = plat::trimmed(std::string_view(list).substr(start, end - start), " \t");
        if (!part.empty())
            out.push_back(std::string(part));
        start = end + 1;
    }
    return out;
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db), sql_(sql)
{
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        fail(db, "SQL statement refused");
    }
    if (!stmt_)
        throw DbError("Empty SQL statement");
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bind(int index, const Value& v)
{
    int rc;
    if (v.isNull())
        rc = sqlite3_bind_null(stmt_, index);
    else if (v.isInteger())
        rc = sqlite3_bind_int64(stmt_, index, v.integer());
    else if (v.isFloat())
        rc = sqlite3_bind_double(stmt_, index, v.number());
    else if (v.isText())
        rc = sqlite3_bind_text64(stmt_, index, v.text().data(), v.text().size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else if (v.bytes().empty())
        rc = sqlite3_bind_zeroblob(stmt_, index, 0);
    else
        rc = sqlite3_bind_blob64(stmt_, index, v.bytes().data(), v.bytes().size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(db_, "Cannot bind a parameter");
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int ext = sqlite3_extended_errcode(db_);
    if ((ext & 0xff) == SQLITE_CONSTRAINT) {
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            fail(db_, "A required field has no value");
        fail(db_, "Key violation");
    }
    fail(db_, "Database error");
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int i) const
{
    const char* n = sqlite3_column_name(stmt_, i);
    return n ? n : "";
}

std::string Statement::columnDecl(int i) const
{
    const char* d = sqlite3_column_decltype(stmt_, i);
    return d ? d : "";
}

Value Statement::column(int i) const
{
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return Value(std::string(p, p + sqlite3_column_bytes(stmt_, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
        return Value(Bytes(p, p + sqlite3_column_bytes(stmt_, i)));
    }
    default: return Value();
    }
}

std::string Statement::text(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string(p, p + sqlite3_column_bytes(stmt_, i)) : std::string();
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(stmt_);
}

void exec(sqlite3* db, const std::string& sql)
{
    Statement st(db, sql);
    while (st.step()) {}
}

namespace {

// StrComp(a, b, mode) as the Access engine has it: -1, 0 or 1; mode 0 compares bytes, mode 1
// ignores case; a null argument gives null.
void strCompFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int mode = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    const auto* a = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int an = sqlite3_value_bytes(argv[0]);
    const auto* b = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int bn = sqlite3_value_bytes(argv[1]);
    int r;
    if (mode == 0) {
        r = std::memcmp(a, b, static_cast<size_t>(std::min(an, bn)));
        if (r == 0)
            r = an < bn ? -1 : (an > bn ? 1 : 0);
    } else {
        r = sqlite3_strnicmp(a, b, std::min(an, bn));
        if (r == 0)
            r = an < bn ? -1 : (an > bn ? 1 : 0);
    }
    sqlite3_result_int(ctx, r < 0 ? -1 : (r > 0 ? 1 : 0));
}

} // namespace

void registerFunctions(sqlite3* db)
{
    for (int argc : {2, 3})
        if (sqlite3_create_function(db, "StrComp", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, strCompFunction,
                                    nullptr, nullptr) != SQLITE_OK)
            fail(db, "Cannot register StrComp");
}

} // namespace detail

using detail::fail;

// ---- identifiers and types -------------------------------------------------------------------

bool isValidIdentifier(const std::string& name)
{
    if (name.empty() || name.size() > 255)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

std::string quoteIdentifier(const std::string& name)
{
    if (!isValidIdentifier(name)) {
        std::string shown;
        for (char c : name)
            shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
        throw DbError(fmt::format("Invalid table or field name: \"{}\"", shown));
    }
    return "\"" + name + "\"";
}

std::string declaredType(const FieldDef& def)
{
    switch (def.type) {
    case FieldType::String: return fmt::format("TEXT({})", def.size > 0 ? def.size : 255);
    case FieldType::SmallInt: return "SMALLINT";
    case FieldType::Integer: return "INTEGER";
    case FieldType::Float: return "DOUBLE";
    case FieldType::Boolean: return "BOOLEAN";
    case FieldType::DateTime: return "DATETIME";
    case FieldType::Memo: return "LONGTEXT";
    case FieldType::Blob: return "BLOB";
    }
    return "LONGTEXT";
}

FieldDef fieldDefFromDecl(const std::string& name, const std::string& decl, bool required)
{
    FieldDef d{name, FieldType::Memo, 0, required};
    std::string u = detail::upper(decl);
    int size = 0;
    if (const size_t p = u.find('('); p != std::string::npos) {
        size = std::atoi(u.c_str() + p + 1);
        u = u.substr(0, p);
    }
    u.resize(plat::trimmedRight(u, " ").size());
    if (u == "TEXT" || u == "VARCHAR" || u == "CHAR" || u == "CHARACTER" || u == "NVARCHAR" || u == "STRING") {
        d.type = FieldType::String;
        d.size = size > 0 ? size : 255;
    } else if (u == "SMALLINT" || u == "SHORT" || u == "INTEGER2") {
        d.type = FieldType::SmallInt;
    } else if (u == "INTEGER" || u == "INT" || u == "LONG" || u == "INTEGER4" || u == "BIGINT") {
        d.type = FieldType::Integer;
    } else if (u == "DOUBLE" || u == "FLOAT" || u == "REAL" || u == "NUMBER" || u == "NUMERIC") {
        d.type = FieldType::Float;
    } else if (u == "BOOLEAN" || u == "BIT" || u == "YESNO" || u == "LOGICAL") {
        d.type = FieldType::Boolean;
    } else if (u == "DATETIME" || u == "DATE" || u == "TIME" || u == "TIMESTAMP") {
        d.type = FieldType::DateTime;
    } else if (u == "BLOB" || u == "LONGBINARY" || u == "OLEOBJECT" || u == "BINARY") {
        d.type = FieldType::Blob;
    }
    return d;
}

// ---- aliases ---------------------------------------------------------------------------------

namespace {

std::mutex aliasMutex;
std::map<std::string, std::string>& aliasMap()
{
    static std::map<std::string, std::string> m; // upper-case alias -> path
    return m;
}

} // namespace

void setAlias(const std::string& alias, const std::string& path)
{
    std::lock_guard lock(aliasMutex);
    aliasMap()[detail::upper(alias)] = path;
}

void removeAlias(const std::string& alias)
{
    std::lock_guard lock(aliasMutex);
    aliasMap().erase(detail::upper(alias));
}

void clearAliases()
{
    std::lock_guard lock(aliasMutex);
    aliasMap().clear();
}

std::optional<std::string> aliasPath(const std::string& alias)
{
    {
        std::lock_guard lock(aliasMutex);
        const auto it = aliasMap().find(detail::upper(alias));
        if (it != aliasMap().end())
            return it->second;
    }
    return std::nullopt;
}

// ---- connection ------------------------------------------------------------------------------

Database::Impl::~Impl()
{
    if (db) {
        if (inTransaction)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
}

namespace {

// Why the engine cannot keep its files beside the database file at `path` (its write-ahead log and
// shared index): the folder that holds the file read-only or not the user's to write, or the disk
// full. Empty when the folder can take them.
std::string besideProblem(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct statvfs fs {};
    const bool known = ::statvfs(folder.c_str(), &fs) == 0;
    if (known && (fs.f_flag & ST_RDONLY) != 0)
        return fmt::format("the folder {} that holds it is read-only", folder);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return fmt::format("the folder {} that holds it cannot be written: {}", folder, plat::fileCause(folder, errno));
    // The engine's own files beside it that it cannot use (a write-protected write-ahead log, a link).
    if (std::string beside = besideFileProblem(path); !beside.empty())
        return beside;
    if (known && fs.f_bavail == 0)
        return fmt::format("the disk that holds the file {} is full", path);
    return {};
}

// The cause of a failure to open or read a database file: the file's own problem, else what keeps
// the engine from its files beside it (a read-only folder or a full disk often shows as a file
// that cannot be opened or read).
std::string openProblem(int code, const std::string& path)
{
    std::string problem = detail::fileProblem(code, {});
    const int primary = code & 0xff;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_READONLY || primary == SQLITE_FULL ||
        primary == SQLITE_PERM)
        if (const std::string beside = besideProblem(path); !beside.empty())
            problem = beside;
    return problem;
}

std::shared_ptr<Database::Impl> connect(const std::string& path)
{
    // A database is a regular file in its place: a link is not followed (whatever it points at),
    // and a pipe or a device is not opened at all.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        throw DbError(fmt::format("Cannot open database file {}: {}", path, plat::fileCause(path, errno)));
    if (S_ISLNK(st.st_mode))
        throw DbError(fmt::format("Cannot open database file {}: it is a symbolic link", path));
    if (!S_ISREG(st.st_mode))
        throw DbError(fmt::format("Cannot open database file {}: not a file", path));

    // SQLite counts every allocation it makes under one lock for the whole process; nothing here
    // reads those counts, so the library is set up without them before its first connection.
    // (Once the library is in use the setting is refused, and it keeps counting: no harm done.)
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;

    auto impl = std::make_shared<Database::Impl>();
    impl->path = path;
    // A connection is only ever used by the thread that opened it: it takes no mutex of its own.
    const int rc = sqlite3_open_v2(path.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg = impl->db ? sqlite3_errmsg(impl->db) : "out of memory";
        if (const std::string problem = openProblem(rc, path); !problem.empty())
            throw DbError(fmt::format("Cannot open database file {}: {} (SQLite: {})", path, problem, msg));
        throw DbError(fmt::format("Cannot open database file {}: {}", path, msg));
    }
    sqlite3_extended_result_codes(impl->db, 1);
    sqlite3_busy_timeout(impl->db, 5000);
    // Reading the schema finds a file that is not a database (or is damaged) now, not later.
    char* err = nullptr;
    if (const int read = sqlite3_exec(impl->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
        read != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(impl->db);
        sqlite3_free(err);
        if (const std::string problem = openProblem(sqlite3_extended_errcode(impl->db), path); !problem.empty())
            throw DbError(
                fmt::format("Cannot open database file {}: {}; it is left as it was (SQLite: {})", path, problem, msg));
        throw DbError(fmt::format("Cannot open database file {}: {}", path, msg));
    }
    detail::registerFunctions(impl->db);
    return impl;
}

void useWriteAheadLog(sqlite3* db)
{
    // Write-ahead logging: each commit is atomic, readers in other programs do not block the
    // writer, and a commit costs one flush of the log. The flush is kept (synchronous FULL):
    // once a save has been reported complete it survives a power loss too. Bulk work belongs
    // in a transaction, which flushes once. A file that cannot be switched (read-only) stays
    // as it is.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
}

} // namespace

Database::Database() = default;

Database::Database(std::shared_ptr<Impl> impl) : impl_(std::move(impl))
{
    if (impl_)
        ++impl_->handles;
}

Database::~Database()
{
    close();
}

Database::Database(const Database& o) : impl_(o.impl_)
{
    if (impl_)
        ++impl_->handles;
}

Database& Database::operator=(const Database& o)
{
    if (this != &o) {
        close();
        impl_ = o.impl_;
        if (impl_)
            ++impl_->handles;
    }
    return *this;
}

Database::Database(Database&& o) noexcept : impl_(std::move(o.impl_)) {}

Database& Database::operator=(Database&& o) noexcept
{
    if (this != &o) {
        close();
        impl_ = std::move(o.impl_);
    }
    return *this;
}

void Database::close()
{
    if (!impl_)
        return;
    if (--impl_->handles == 0 && impl_->inTransaction) {
        // the last handle goes: what the transaction wrote does not stay
        sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        impl_->inTransaction = false;
    }
    if (impl_->handles == 0 && impl_->batch) {
        try {
            flushBatch();
        } catch (const DbError&) {
            // closing cannot report it; the connection's own close still checkpoints the log
        }
    }
    impl_.reset();
}

Database Database::open(const std::string& path)
{
    return open(path, {});
}

Database Database::open(const std::string& path, const std::function<void(const Database&)>& check)
{
    Database db(connect(path));
    if (check)
        check(db); // a refusal closes the connection before anything was written
    useWriteAheadLog(db.impl_->db);
    return db;
}

Database Database::openAlias(const std::string& alias)
{
    const auto path = aliasPath(alias);
    if (!path)
        throw DbError(fmt::format("Unknown database alias: {}", alias));
    return open(*path);
}

Database Database::create(const std::string& path, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw DbError(fmt::format("Cannot create database file {}: {}", path, std::strerror(errno)));
    ::fchmod(fd, mode); // exactly these bits, whatever the umask
    ::close(fd);
    try {
        return open(path);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
}

namespace {
Database::Impl& need(const std::shared_ptr<Database::Impl>& impl)
{
    if (!impl)
        throw DbError("Database is not open");
    return *impl;
}
} // namespace

const std::string& Database::path() const
{
    return need(impl_).path;
}

sqlite3* Database::handle() const
{
    return need(impl_).db;
}

std::string Database::damage() const
{
    sqlite3* db = need(impl_).db;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(5)", -1, &st, nullptr) != SQLITE_OK) {
        std::string problem = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return problem;
    }
    std::string found;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string line = text ? text : "";
        // One line of text: a finding may span several.
        std::replace(line.begin(), line.end(), '\n', ' ');
        if (line != "ok")
            found += (found.empty() ? "" : "; ") + line;
    }
    if (rc != SQLITE_DONE && found.empty())
        found = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return found;
}

namespace {

// A connection the engine opened for reading only (its file could not be written then) is opened
// again for writing once the file can be written, when none of its statements is in use: a write
// refused once is not refused for the rest of the run. The engine made its files beside the
// database (write-ahead log, shared index) with the database file's mode of then; they take its mode
// of now.
// `refused`: a write was refused on a connection that is not read-only, which the engine does when
// its log or index could not be written as it opened them (write-protected, since made anew by the
// engine): it is opened again once the file and every one of them can be written.
void reopenWhenWritable(Database::Impl& c, bool refused = false)
{
    if (c.inTransaction || (!refused && sqlite3_db_readonly(c.db, "main") != 1) ||
        ::faccessat(AT_FDCWD, c.path.c_str(), W_OK, AT_EACCESS) != 0 || sqlite3_next_stmt(c.db, nullptr) != nullptr ||
        !c.datasets.empty() || (refused && !besideFileProblem(c.path).empty()))
        return;
    if (sqlite3_close(c.db) != SQLITE_OK)
        return;
    c.db = nullptr;
    struct stat file {};
    if (::stat(c.path.c_str(), &file) == 0)
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string beside = c.path + suffix;
            struct stat st {};
            if (::lstat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                ::faccessat(AT_FDCWD, beside.c_str(), W_OK, AT_EACCESS) != 0)
                ::chmod(beside.c_str(), file.st_mode & 0666);
        }
    auto open = [&] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(c.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return static_cast<sqlite3*>(nullptr);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 5000);
        detail::registerFunctions(db);
        useWriteAheadLog(db);
        return db;
    };
    c.db = open();
    // The file is opened at its first reading: only then does the engine know whether it can write.
    if (c.db && sqlite3_exec(c.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_db_readonly(c.db, "main") == 0)
        return;
    if (c.db)
        sqlite3_close_v2(c.db);
    // Not writable after all: the connection is the one it was.
    c.db = open();
}

} // namespace

void Database::startTransaction()
{
    Impl& c = need(impl_);
    if (c.inTransaction)
        throw DbError("A transaction is already active on this database");
    reopenWhenWritable(c);
    if (sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if ((sqlite3_extended_errcode(c.db) & 0xff) == SQLITE_READONLY)
            reopenWhenWritable(c, true);
        detail::exec(c.db, "BEGIN IMMEDIATE");
    }
    c.inTransaction = true;
}

void Database::commit()
{
    Impl& c = need(impl_);
    if (!c.inTransaction)
        throw DbError("No transaction is active on this database");
    detail::exec(c.db, "COMMIT");
    c.inTransaction = false;
}

void Database::rollback()
{
    Impl& c = need(impl_);
    if (!c.inTransaction)
        throw DbError("No transaction is active on this database");
    c.inTransaction = false;
    if (sqlite3_get_autocommit(c.db) == 0)
        detail::exec(c.db, "ROLLBACK");
    // open tables show the file again as it is now
    const std::vector<Dataset*> open = c.datasets;
    for (Dataset* ds : open) {
        auto* t = dynamic_cast<Table*>(ds);
        if (!t || !t->active() || t->updatesPending())
            continue; // pending cached rows stay
        try {
            t->cancel();
            t->refresh();
        } catch (const DbError&) {
            t->close(); // its table went with the transaction
        }
    }
}

bool Database::inTransaction() const
{
    return need(impl_).inTransaction;
}

Transaction::Transaction(Database& db, Mode mode) : db_(db)
{
    if (mode == JoinOpen && db_.inTransaction())
        return;
    db_.startTransaction();
    open_ = true;
}

Transaction::~Transaction()
{
    if (!open_ || !db_.connected() || !db_.inTransaction())
        return;
    try {
        db_.rollback();
    } catch (const DbError& e) {
        // Already unwinding from the work's own error, which is the one to report; SQLite ends the
        // transaction itself when the connection closes.
        std::fprintf(stderr, "rollback of %s failed: %s\n", db_.path().c_str(), e.what());
    }
}

void Transaction::commit()
{
    if (!open_)
        return;
    db_.commit();
    open_ = false;
}

void Transaction::rollback()
{
    if (!open_)
        return;
    open_ = false;
    db_.rollback();
}

void Database::beginBatch()
{
    Impl& c = need(impl_);
    // With write-ahead logging, NORMAL still flushes the log before each checkpoint copies it
    // into the file, so the file is never damaged; only the per-commit flush is left out.
    detail::exec(c.db, "PRAGMA synchronous = NORMAL");
    c.batch = true;
}

void Database::flushBatch()
{
    Impl& c = need(impl_);
    if (!c.batch)
        return;
    c.batch = false;
    detail::exec(c.db, "PRAGMA synchronous = FULL");
    // The log holds the commits not yet copied into the file. What a checkpoint copied into the
    // file was flushed by the checkpoint itself (synchronous NORMAL does that), and the log keeps
    // it until then; so with a log only the log is flushed. A file that could not be switched to
    // the log is flushed whole. Both go through SQLite's own open files: opening and closing the
    // file here would drop the connection's locks on it.
    bool wal = false;
    {
        detail::Statement mode(c.db, "PRAGMA journal_mode");
        wal = mode.step() && detail::upper(mode.text(0)) == "WAL";
    }
    for (const int op : {SQLITE_FCNTL_JOURNAL_POINTER, SQLITE_FCNTL_FILE_POINTER}) {
        if (wal && op == SQLITE_FCNTL_FILE_POINTER)
            continue;
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(c.db, "main", op, &file) != SQLITE_OK || !file || !file->pMethods)
            continue;
        const int rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
        if (rc != SQLITE_OK)
            throw DbError(fmt::format("Cannot write database file {} to disk: {}", c.path, sqlite3_errstr(rc)));
    }
}

int Database::execute(const std::string& sql, const std::vector<std::pair<std::string, Value>>& params)
{
    Query q(*this);
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.paramByName(name).setValue(value);
    return q.execute();
}

bool Database::tableExists(const std::string& table) const
{
    // A look-up in the loaded schema (names compare without regard to case; views do not count),
    // so the cost does not grow with the number of tables as a scan of sqlite_master would. The
    // one-row read first brings that schema up to date when another connection changed it.
    sqlite3* db = need(impl_).db;
    {
        detail::Statement st(db, "SELECT 1 FROM sqlite_master LIMIT 1");
        st.step();
    }
    return sqlite3_table_column_metadata(db, "main", table.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

std::vector<std::string> Database::tableNames() const
{
    detail::Statement st(need(impl_).db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                         "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    std::vector<std::string> out;
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

std::vector<FieldDef> Database::fieldDefs(const std::string& table) const
{
    const std::string q = quoteIdentifier(table);
    if (!tableExists(table))
        throw DbError(fmt::format("Table does not exist: {}", table));
    detail::Statement st(need(impl_).db, fmt::format("PRAGMA table_info({})", q));
    std::vector<FieldDef> out;
    while (st.step())
        out.push_back(
            fieldDefFromDecl(st.text(1), st.text(2), st.column(3).isInteger() && st.column(3).integer() != 0));
    return out;
}

void Database::createTable(const std::string& table, const std::vector<FieldDef>& fields,
                           const std::vector<std::string>& primaryKey)
{
    if (fields.empty())
        throw DbError(fmt::format("Table {} needs at least one field", table));
    // Built by appending: a compile makes several tables for every module it stores.
    std::string sql = "CREATE TABLE ";
    sql.reserve(64 + fields.size() * 40);
    sql += quoteIdentifier(table);
    sql += " (";
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        if (i)
            sql += ", ";
        sql += quoteIdentifier(f.name);
        sql += ' ';
        sql += declaredType(f);
        if (f.type == FieldType::String || f.type == FieldType::Memo)
            sql += " COLLATE NOCASE";
        if (f.required)
            sql += " NOT NULL";
    }
    if (!primaryKey.empty()) {
        sql += ", PRIMARY KEY (";
        for (size_t i = 0; i < primaryKey.size(); ++i)
            sql += (i ? ", " : "") + quoteIdentifier(primaryKey[i]);
        sql += ")";
    }
    sql += ")";
    detail::exec(need(impl_).db, sql);
}

void Database::createTableLike(const std::string& table, const std::string& templateTable)
{
    std::vector<FieldDef> defs = fieldDefs(templateTable);
    createTable(table, defs);
}

void Database::dropTable(const std::string& table)
{
    detail::exec(need(impl_).db, fmt::format("DROP TABLE {}", quoteIdentifier(table)));
}

void Database::createIndex(const std::string& index, const std::string& table, const std::vector<std::string>& fields,
                           bool unique)
{
    if (fields.empty())
        throw DbError(fmt::format("Index {} needs at least one field", index));
    std::string sql = fmt::format("CREATE {}INDEX {} ON {} (", unique ? "UNIQUE " : "", quoteIdentifier(index),
                                  quoteIdentifier(table));
    // Text compares without regard to case; a number column keeps its own comparison, or a
    // look-up by number could not use the index.
    const std::vector<FieldDef> defs = fieldDefs(table);
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto def = std::find_if(defs.begin(), defs.end(),
                                      [&](const FieldDef& d) { return plat::sameText(d.name, fields[i]); });
        const bool text = def == defs.end() || def->type == FieldType::String || def->type == FieldType::Memo;
        sql += (i ? ", " : "") + quoteIdentifier(fields[i]) + (text ? " COLLATE NOCASE" : "");
    }
    sql += ")";
    detail::exec(need(impl_).db, sql);
}

std::vector<std::string> Database::indexNames(const std::string& table) const
{
    detail::Statement st(
        need(impl_).db,
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE ORDER BY rowid");
    st.bind(1, Value(table));
    std::vector<std::string> out;
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

} // namespace plat::db
