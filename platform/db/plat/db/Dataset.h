#pragma once
// Row sets over a connection: tables (browse and edit one table's rows) and queries (SQL text with
// named parameters). Both keep the rows they show in memory, in a fixed order, with a cursor on
// one row, as the class library's data-access components do:
//
//   plat::db::Table t(db, "MapTab");
//   t.open();
//   for (t.first(); !t.eof(); t.next()) use(t.fieldByName("MapName").asString());
//   if (t.locate("MapID;DeviceID", {5, 17}, {.caseInsensitive = true})) t.deleteRecord();
//   t.append(); t.fieldByName("MapID").setAsInteger(6); t.post();
//
// Errors are thrown as DbError (see Error.h).
#include "Database.h"
#include "Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::db {

class Dataset;
namespace detail {
class Statement;
}

enum class DatasetState { Inactive, Browse, Edit, Insert };

// One column of a row set, read and written through the row under the cursor (or the row being
// edited). Reads of a null value give 0, 0.0, false or the empty text. Writes need the row set in
// Edit or Insert state. A reference stays valid while the row set is open.
class Field {
public:
    const std::string& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    bool required() const { return def_.required; }
    int index() const { return index_; }
    const FieldDef& def() const { return def_; }

    bool isNull() const;
    const Value& value() const;
    std::string asString() const;   // numbers as decimal text, booleans "True"/"False", blobs raw
    std::int32_t asInteger() const; // text is parsed; a number is rounded
    std::int64_t asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    Bytes asBytes() const;

    // Text to a String field keeps its first size() characters. Text to a number field is parsed
    // (empty text stores null; text that is no number throws). Integers are range-checked for
    // SmallInt (16-bit) and Integer (32-bit) fields.
    void setAsString(const std::string& v);
    void setAsInteger(std::int64_t v);
    void setAsFloat(double v);
    void setAsBoolean(bool v);
    void setAsBytes(const Bytes& v);
    void setValue(const Value& v); // converted as the setters above
    void clear();                  // null

    // Blob and memo contents from and to a file (the file's bytes as they are).
    void loadFromFile(const std::string& path);
    void saveToFile(const std::string& path) const;

private:
    friend class Dataset;
    Field(Dataset* owner, FieldDef def, int index) : owner_(owner), def_(std::move(def)), index_(index) {}
    Dataset* owner_;
    FieldDef def_;
    int index_;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // text fields match when they start with the value
};

class Dataset {
public:
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const Database& database() const { return db_; }
    void setDatabase(const Database& db);

    void open();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    // Reads the rows again; the cursor stays on the same row when it still exists.
    void refresh();

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const; // 1-based position of the cursor, 0 when empty
    void moveBy(int distance);

    // Finds the first row, in row order, whose fields equal the values; `fields` holds one field
    // name or several separated by ';' ("MapID;DeviceID"). Found: the cursor moves there and the
    // result is true. Not found: the cursor stays where it was and the result is false.
    bool locate(const std::string& fields, const std::vector<Value>& values, LocateOptions opts = {});

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& fields(int i);                        // by position, from 0
    Field& fieldByName(const std::string& name); // without regard to case; unknown throws
    Field* findField(const std::string& name);   // nullptr when unknown
    std::vector<std::string> fieldNames() const;

    // Called after the cursor moved, the rows changed, or the state changed (open, close, edit,
    // insert, post, cancel), for controls that show the current row. Returns an id for removal.
    using Listener = std::function<void(Dataset&)>;
    int addListener(Listener listener);
    void removeListener(int id);

protected:
    explicit Dataset(Database db);

    struct Row {
        std::int64_t rowid = 0;
        std::vector<Value> values;
        enum class Cache { None, Inserted, Modified } cache = Cache::None;
    };
    // Loads the field definitions and rows of the row set (called by open and refresh).
    virtual void load(std::vector<FieldDef>& defs, std::vector<Row>& rows) = 0;
    // A forward-only row set keeps only the current row and reads the next one into it here;
    // false at the end.
    virtual bool fetchNext() { return false; }
    virtual bool forwardOnly() const { return false; }
    // Throws for an operation that needs the rows before the current one.
    void checkBackward() const;
    virtual void beforeClose() {}
    // Posts a pending edit or insert before the cursor moves (tables only).
    virtual void checkBrowseMode() {}
    // Called after every cursor movement and content change (master-detail links listen here).
    void changed();
    void checkActive() const;
    const Row* currentRow() const;
    void setRows(std::vector<FieldDef> defs, std::vector<Row> rows);

    Database db_;
    std::vector<Field> fields_;
    std::vector<Row> rows_;
    int cur_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    DatasetState state_ = DatasetState::Inactive;
    std::vector<Value> buffer_;  // the row being edited or inserted
    std::vector<bool> modified_; // fields set since edit/append
    int insertAt_ = 0;

private:
    friend class Field;
    friend class Table;
    void registerDetail(class Table* t);
    void unregisterDetail(class Table* t);
    std::vector<class Table*> details_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 0;
    bool registered_ = false;
};

// The rows of one table. Row order: the fields set by setIndexFieldNames, else the table's primary
// key, else the order in which rows were stored.
class Table : public Dataset {
public:
    explicit Table(Database db = {}, std::string tableName = {});
    ~Table() override;

    void setTableName(const std::string& name);
    const std::string& tableName() const { return table_; }
    void setIndexFieldNames(const std::string& fields); // "DeviceID" or "MapID;DeviceID"
    bool exists() const;

    void append(); // a new row, placed at the end
    void insert(); // a new row, placed before the current one
    void edit();
    void post(); // writes the row (or keeps it in the cache with cached updates)
    void cancel();
    void deleteRecord();
    void emptyTable(); // deletes every row of the table; the structure stays

    // Master-detail: this table shows only the rows whose `detailFields` equal the `masterFields`
    // of the master's current row, and follows the master's cursor. New rows get the link values.
    // Pass nullptr to unlink.
    void setMasterSource(Dataset* master, const std::string& masterFields, const std::string& detailFields);

    // Cached updates: posts and deletions stay in memory until applyUpdates writes them all in one
    // go (all or nothing); cancelUpdates drops them.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return cached_; }
    bool updatesPending() const;
    void applyUpdates();
    void cancelUpdates();

protected:
    void load(std::vector<FieldDef>& defs, std::vector<Row>& rows) override;
    void beforeClose() override;

private:
    friend class Dataset;
    void masterChanged();
    void writeRow(Row& row, const std::vector<bool>* modified);
    void checkRequired() const;
    void placeRow(Row row, bool atCursor);
    bool linkValues(std::vector<Value>& out) const;
    void checkBrowseMode() override;

    std::string table_;
    std::string indexFields_;
    Dataset* master_ = nullptr;
    std::vector<std::string> masterFields_;
    std::vector<std::string> detailFields_;
    bool cached_ = false;
    std::vector<std::int64_t> cachedDeletes_;
    std::int64_t nextTempId_ = -1;
    std::vector<int> orderCols_;  // fields that give the row order (empty: stored order)
    std::vector<Value> lastLink_; // master values the rows were read for
};

// A parameter of a query, set by name.
class Param {
public:
    const std::string& name() const { return name_; }
    bool bound() const { return bound_; }
    const Value& value() const { return value_; }
    void setAsString(const std::string& v);
    void setAsInteger(std::int64_t v);
    void setAsFloat(double v);
    void setAsBytes(const Bytes& v);
    void setValue(const Value& v);
    void clear(); // binds null

private:
    friend class Query;
    explicit Param(std::string name) : name_(std::move(name)) {}
    std::string name_;
    Value value_;
    bool bound_ = false;
};

// One SQL statement in the suite's dialect (see Sql.h) with named parameters (":Mid").
// open() runs a statement that returns rows and keeps them for browsing; execute() runs any
// statement. A parameter that was not set makes both throw.
class Query : public Dataset {
public:
    explicit Query(Database db = {});
    ~Query() override;

    // Unidirectional: open() reads the first row only and next() reads each further row in its
    // place, for one pass over many rows without keeping them. first() is allowed until next()
    // has moved on; prior, last, moving back, locate, refresh and recordCount throw. Set it
    // while the query is closed.
    void setUniDirectional(bool on);
    bool uniDirectional() const { return uniDirectional_; }

    void setSql(const std::string& sql);
    void addSql(const std::string& line); // appends one line (lines are joined by a line end)
    void clearSql();
    const std::string& sql() const { return sql_; }

    int paramCount() const { return static_cast<int>(params_.size()); }
    Param& paramByName(const std::string& name); // without regard to case; unknown throws
    Param& params(int i);
    void prepare(); // checks the statement now
    int execute();  // number of rows changed
    int rowsAffected() const { return rowsAffected_; }

protected:
    void load(std::vector<FieldDef>& defs, std::vector<Row>& rows) override;
    bool fetchNext() override;
    bool forwardOnly() const override { return uniDirectional_; }
    void beforeClose() override;

private:
    void parse();
    bool uniDirectional_ = false;
    std::unique_ptr<detail::Statement> cursor_; // the statement a unidirectional query reads on
    std::string sql_;
    std::string translated_;
    std::vector<std::string> paramOrder_; // parameter name of each "?n"
    std::vector<Param> params_;
    bool parsed_ = false;
    int rowsAffected_ = 0;
};

} // namespace plat::db
