/*
 * Keeps the rows of an SQLite table or query in memory behind a cursor and lets callers read and
 * change them through named fields. Rows flow from load() through setRows() into rows_, where
 * cur_, bof_ and eof_ mark the position; an edit works on buffer_ and reaches rows_ and the file
 * only in post(). Moving the cursor, refreshing or locating first calls checkBrowseMode(), which
 * in a Table posts a pending edit. Changes of position or state end in changed(), which first
 * brings linked detail tables into step and then calls the listeners. A Table can also hold its
 * changes back in rows_ and cachedDeletes_ until applyUpdates() writes them together. A Query
 * fills its parameters and either loads all rows or, when unidirectional, keeps one row that each
 * fetch overwrites.
 */
#include "plat/db/Dataset.h"

#include "Internal.h"

#include <plat/Paths.h>
#include <plat/Text.h>
#include <plat/db/Error.h>
#include <plat/db/Sql.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

namespace plat::db {

// ---- value conversion ------------------------------------------------------------------------

namespace {

// Field::value() returns a reference, so the null it gives when there is no current row has to be
// an object that outlives the call.
const Value kNullValue;

bool isNumericType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float || t == FieldType::Boolean ||
           t == FieldType::DateTime;
}

// The blanks a number or a truth value may have around it.
constexpr std::string_view kBlanks = " \t\r\n";

// Accepts a whole decimal number and nothing else: " 42 " gives 42, while "42x", "4.2", blank text
// and numbers beyond 64 bits return false. out is written only on success.
bool parseInt(const std::string& text, std::int64_t& out)
{
    const std::string s(plat::trimmed(text, kBlanks));
    if (s.empty())
        return false;
    // strtoll reports overflow only through errno and never resets it, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = v;
    return true;
}

// The floating point twin of parseInt, which also turns down "inf" and "nan", since strtod would
// accept both. out keeps its old value on failure.
bool parseDouble(const std::string& text, double& out)
{
    const std::string s(plat::trimmed(text, kBlanks));
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (errno == ERANGE || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string numberText(double d)
{
    // Whole numbers below 1e15 fit a long long exactly and print without a fraction or exponent,
    // so 3.0 becomes "3". Others get up to 15 significant digits, which hides binary noise: 0.1
    // stays "0.1".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return fmt::format("{}", static_cast<long long>(d));
    return fmt::format("{:.15g}", d);
}

// The type matters only for integers: 1 reads "True" for a Boolean field and "1" for others.
// Callers that want the plain digits of a truth value therefore pass FieldType::Memo. Null becomes
// empty text, so the result alone cannot tell null from an empty string.
std::string valueText(const Value& v, FieldType type)
{
    if (v.isNull())
        return {};
    if (v.isInteger()) {
        if (type == FieldType::Boolean)
            return v.integer() ? "True" : "False";
        return fmt::format("{}", v.integer());
    }
    if (v.isFloat())
        return numberText(v.number());
    if (v.isText())
        return v.text();
    return std::string(v.bytes().begin(), v.bytes().end());
}

// Null counts as 0 and the words True and False as 1 and 0, so Boolean text can be read as a
// number. Other text must parse completely, or a DbError is thrown.
double valueNumber(const Value& v)
{
    if (v.isNull())
        return 0.0;
    if (v.isInteger())
        return static_cast<double>(v.integer());
    if (v.isFloat())
        return v.number();
    const std::string s = v.isText() ? v.text() : std::string(v.bytes().begin(), v.bytes().end());
    double d = 0;
    if (plat::sameText(plat::trimmed(s, kBlanks), "True"))
        return 1.0;
    if (plat::sameText(plat::trimmed(s, kBlanks), "False"))
        return 0.0;
    if (!parseDouble(s, d))
        throw DbError(fmt::format("'{}' is not a valid floating point value", s));
    return d;
}

// Floats are rounded, with halves going away from zero (2.5 gives 3, -2.5 gives -3). Text is not:
// "2.5" fails parseInt and throws, because only whole numbers and True or False are accepted as
// text.
std::int64_t valueInteger(const Value& v)
{
    if (v.isNull())
        return 0;
    if (v.isInteger())
        return v.integer();
    if (v.isFloat()) {
        const double r = std::round(v.number());
        // The bounds lie just inside the 64-bit range, as converting a double outside it is
        // undefined. Writing the test as a negated range also catches NaN, for which both
        // comparisons are false.
        if (!(r >= -9.2e18 && r <= 9.2e18))
            throw DbError(fmt::format("{} is not a valid integer value", numberText(v.number())));
        return static_cast<std::int64_t>(r);
    }
    const std::string s = v.isText() ? v.text() : std::string(v.bytes().begin(), v.bytes().end());
    std::int64_t i = 0;
    if (parseInt(s, i))
        return i;
    if (plat::sameText(plat::trimmed(s, kBlanks), "True"))
        return 1;
    if (plat::sameText(plat::trimmed(s, kBlanks), "False"))
        return 0;
    throw DbError(fmt::format("'{}' is not a valid integer value", s));
}

// Gives the sort class of a value. compareValues looks inside two values only when their classes
// are equal, so integers and floats must share one class to be ordered by size.
int rank(const Value& v)
{
    if (v.isNull())
        return 0;
    if (v.isInteger() || v.isFloat())
        return 1;
    if (v.isText())
        return 2;
    return 3;
}

// Returns -1, 0 or 1. When one text is the beginning of the other the shorter comes first, so "ab"
// sorts before "ABC".
int lowerCompare(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative arguments other than EOF, and a plain char may be
        // negative, hence the cast.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Row order as the engine sorts: null, numbers, text (without regard to case), bytes.
int compareValues(const Value& a, const Value& b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        // Two integers are compared as such because a double cannot hold every 64-bit integer;
        // beyond 2^53 neighbouring values could look equal.
        if (a.isInteger() && b.isInteger())
            return a.integer() < b.integer() ? -1 : (a.integer() > b.integer() ? 1 : 0);
        return valueNumber(a) < valueNumber(b) ? -1 : (valueNumber(a) > valueNumber(b) ? 1 : 0);
    case 2: return lowerCompare(a.text(), b.text());
    case 3: return a.bytes() < b.bytes() ? -1 : (a.bytes() == b.bytes() ? 0 : 1);
    default: return 0;
    }
}

// Decides whether a stored value satisfies one locate() key. A null key matches only null, and a
// null field also matches an empty text key. Numeric fields compare by value, so the key "007"
// finds 7, and there the options have no effect; elsewhere both sides are compared as text.
bool valueMatches(const Value& have, const Value& want, FieldType type, LocateOptions opts)
{
    if (want.isNull())
        return have.isNull();
    if (have.isNull())
        return want.isText() && want.text().empty();
    if (isNumericType(type) && (want.isInteger() || want.isFloat() || want.isText())) {
        double w = 0;
        if (want.isText() && !parseDouble(want.text(), w))
            return false;
        if (!want.isText())
            w = valueNumber(want);
        // A stored text that is no number makes valueNumber throw. Such a row simply does not
        // match, and the search must go on to the next one.
        try {
            return valueNumber(have) == w;
        } catch (const DbError&) {
            return false;
        }
    }
    const std::string h = valueText(have, type);
    const std::string w = valueText(want, FieldType::Memo);
    if (opts.partialKey) {
        // A partial key must be a prefix of the field: "Smi" finds "Smith", while a field shorter
        // than the key cannot match.
        if (h.size() < w.size())
            return false;
        return opts.caseInsensitive ? lowerCompare(h.substr(0, w.size()), w) == 0 : h.compare(0, w.size(), w) == 0;
    }
    return opts.caseInsensitive ? lowerCompare(h, w) == 0 : h == w;
}

// The value a field of the given type stores for `v` (conversion as the field setters describe).
Value convertForField(const FieldDef& def, const Value& v)
{
    if (v.isNull())
        return v;
    switch (def.type) {
    case FieldType::String: {
        std::string s = valueText(v, FieldType::Memo);
        // The size limit counts bytes and the text is cut without an error: with size 3, "abcd" is
        // stored as "abc". A size of 0 or less means no limit.
        if (def.size > 0 && s.size() > static_cast<size_t>(def.size))
            s.resize(static_cast<size_t>(def.size));
        return Value(std::move(s));
    }
    case FieldType::Memo: return Value(valueText(v, FieldType::Memo));
    case FieldType::Blob:
        if (v.isBytes())
            return v;
        {
            const std::string s = valueText(v, FieldType::Memo);
            return Value(Bytes(s.begin(), s.end()));
        }
    case FieldType::SmallInt:
    case FieldType::Integer: {
        // Blank text entered into a number field means no value, so it is stored as null and not
        // as 0. Boolean, Float and DateTime follow the same rule.
        if (v.isText() && plat::trimmed(v.text(), kBlanks).empty())
            return Value();
        // valueInteger would round a fraction, so it is refused beforehand: 3.0 is stored as 3,
        // but 2.5 throws.
        if (v.isFloat() && v.number() != std::floor(v.number()))
            throw DbError(fmt::format("'{}' is not a valid integer value", numberText(v.number())));
        const std::int64_t i = valueInteger(v);
        const std::int64_t lo = def.type == FieldType::SmallInt ? -32768 : std::numeric_limits<std::int32_t>::min();
        const std::int64_t hi = def.type == FieldType::SmallInt ? 32767 : std::numeric_limits<std::int32_t>::max();
        if (i < lo || i > hi)
            throw DbError(fmt::format("{} is not a valid value for field '{}'. The allowed range is {} to {}", i,
                                      def.name, lo, hi));
        return Value(static_cast<long long>(i));
    }
    case FieldType::Boolean:
        if (v.isText() && plat::trimmed(v.text(), kBlanks).empty())
            return Value();
        // Any nonzero integer is stored as 1, so a Boolean field holds just 0, 1 or null: "True"
        // and 5 both give 1.
        return Value(static_cast<long long>(valueInteger(v) != 0 ? 1 : 0));
    case FieldType::Float:
    case FieldType::DateTime:
        if (v.isText() && plat::trimmed(v.text(), kBlanks).empty())
            return Value();
        return Value(valueNumber(v));
    }
    return v;
}

} // namespace

// ---- Field -----------------------------------------------------------------------------------

const Value& Field::value() const
{
    const Dataset& d = *owner_;
    if (d.state_ == DatasetState::Edit || d.state_ == DatasetState::Insert)
        return d.buffer_[static_cast<size_t>(index_)];
    const Dataset::Row* r = d.currentRow();
    return r ? r->values[static_cast<size_t>(index_)] : kNullValue;
}

bool Field::isNull() const
{
    return value().isNull();
}
std::string Field::asString() const
{
    return valueText(value(), def_.type);
}

// Stored values may be 64 bits wide, for instance in a query result, so a value that does not fit
// 32 bits throws here. asLargeInt() returns it unchanged.
std::int32_t Field::asInteger() const
{
    const std::int64_t v = valueInteger(value());
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw DbError(fmt::format("{} is not a valid integer value", v));
    return static_cast<std::int32_t>(v);
}

std::int64_t Field::asLargeInt() const
{
    return valueInteger(value());
}
double Field::asFloat() const
{
    return valueNumber(value());
}
bool Field::asBoolean() const
{
    return valueNumber(value()) != 0.0;
}

Bytes Field::asBytes() const
{
    const Value& v = value();
    if (v.isBytes())
        return v.bytes();
    const std::string s = valueText(v, def_.type);
    return Bytes(s.begin(), s.end());
}

// Every setter ends here. The conversion runs before the assignment, so a value that is refused
// leaves both the buffer and its modified flag as they were. The flag is set even if the new value
// equals the old one, and post() then writes that column.
void Field::setValue(const Value& v)
{
    Dataset& d = *owner_;
    if (d.state_ != DatasetState::Edit && d.state_ != DatasetState::Insert)
        throw DbError(fmt::format("Dataset not in edit or insert mode (field '{}')", def_.name));
    d.buffer_[static_cast<size_t>(index_)] = convertForField(def_, v);
    d.modified_[static_cast<size_t>(index_)] = true;
}

void Field::setAsString(const std::string& v)
{
    setValue(Value(v));
}
void Field::setAsInteger(std::int64_t v)
{
    setValue(Value(static_cast<long long>(v)));
}
void Field::setAsFloat(double v)
{
    setValue(Value(v));
}
void Field::setAsBoolean(bool v)
{
    setValue(Value(v));
}
void Field::setAsBytes(const Bytes& v)
{
    setValue(Value(v));
}
void Field::clear()
{
    setValue(Value());
}

// The bytes pass through setValue(), so the dataset must be in edit or insert mode, and a field
// that is not a Blob converts them: a String field takes them as text and cuts them to its size.
void Field::loadFromFile(const std::string& path)
{
    std::string text;
    std::string error;
    if (!plat::readFile(path, text, &error))
        throw DbError(error);
    setValue(Value(Bytes(text.begin(), text.end())));
}

void Field::saveToFile(const std::string& path) const
{
    // A null field yields no bytes, so it produces an empty file and not an error.
    const Bytes data = asBytes();
    std::string error;
    if (!plat::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &error))
        throw DbError(error);
}

// ---- Dataset ---------------------------------------------------------------------------------

Dataset::Dataset(Database db) : db_(std::move(db)) {}

Dataset::~Dataset()
{
    // Detail tables hold a plain pointer to this object. Clearing it keeps their later
    // linkValues() calls and destructors from reaching a master that is gone.
    for (Table* t : details_)
        t->master_ = nullptr;
    // A Query is destroyed without close(), so an open one is still in the connection's list and
    // has to be taken out here.
    if (registered_ && db_.connected()) {
        auto& list = db_.impl()->datasets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Dataset::setDatabase(const Database& db)
{
    if (active())
        throw DbError("Cannot change the database of an open dataset");
    db_ = db;
}

void Dataset::checkActive() const
{
    if (!active())
        throw DbError("Cannot perform this operation on a closed dataset");
}

void Dataset::checkBackward() const
{
    if (forwardOnly())
        throw DbError("Operation not allowed on a unidirectional dataset");
}

const Dataset::Row* Dataset::currentRow() const
{
    if (rows_.empty() || cur_ < 0 || cur_ >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<size_t>(cur_)];
}

// Field objects are kept when names, types and sizes are unchanged, so Field references that
// callers hold survive a refresh or a reopening with the same columns. If the layout differs the
// fields are rebuilt and earlier references become invalid. Each field stores its column index,
// which must match the order of Row::values.
void Dataset::setRows(std::vector<FieldDef> defs, std::vector<Row> rows)
{
    bool same = defs.size() == fields_.size();
    for (size_t i = 0; same && i < defs.size(); ++i)
        same = plat::sameText(defs[i].name, fields_[i].def_.name) && defs[i].type == fields_[i].def_.type &&
               defs[i].size == fields_[i].def_.size;
    if (!same) {
        fields_.clear();
        fields_.reserve(defs.size());
        for (size_t i = 0; i < defs.size(); ++i)
            fields_.push_back(Field(this, defs[i], static_cast<int>(i)));
    }
    rows_ = std::move(rows);
}

void Dataset::open()
{
    if (active())
        return;
    if (!db_.connected())
        throw DbError("Database is not open");
    std::vector<FieldDef> defs;
    std::vector<Row> rows;
    // load() fills local vectors and throws on failure, so the dataset stays inactive until a
    // complete result is at hand.
    load(defs, rows);
    setRows(std::move(defs), std::move(rows));
    state_ = DatasetState::Browse;
    if (!registered_) {
        db_.impl()->datasets.push_back(this);
        registered_ = true;
    }
    // Places the cursor and sends the notification, which also makes linked detail tables load the
    // rows of the first record.
    first();
}

void Dataset::close()
{
    if (!active())
        return;
    // Runs while the dataset still counts as active, so the derived class can drop its edit or
    // cursor before the rows go. fields_ is left in place for setRows() to reuse.
    beforeClose();
    state_ = DatasetState::Inactive;
    rows_.clear();
    buffer_.clear();
    modified_.clear();
    cur_ = 0;
    eof_ = bof_ = true;
    if (registered_ && db_.connected()) {
        auto& list = db_.impl()->datasets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    registered_ = false;
    // Sent after the state is Inactive: linkValues() in a detail table then finds no active
    // master, and the detail empties itself.
    changed();
}

// Reads the rows again and tries to stay on the same record, found by rowid since its position may
// have changed. If it is gone the old position is kept as far as the list allows: from index 4
// with three rows left the cursor goes to 2. A pending edit is posted before the reload.
void Dataset::refresh()
{
    checkActive();
    checkBackward();
    checkBrowseMode();
    const Row* r = currentRow();
    const std::int64_t keep = r ? r->rowid : 0;
    const int oldPos = cur_;
    std::vector<FieldDef> defs;
    std::vector<Row> rows;
    load(defs, rows);
    setRows(std::move(defs), std::move(rows));
    cur_ = 0;
    bool found = false;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].rowid == keep) {
            cur_ = static_cast<int>(i);
            found = true;
            break;
        }
    if (!found)
        cur_ = std::clamp(oldPos, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
    eof_ = bof_ = rows_.empty();
    changed();
}

void Dataset::first()
{
    checkActive();
    // Query::load() numbers rows from 1 and fetchNext() raises the number in its single row, so a
    // rowid of 1 shows that the query has not advanced. A table may well start at another rowid,
    // but it passes checkBackward() as long as it is not forward only.
    if (!rows_.empty() && rows_.front().rowid != 1)
        checkBackward(); // a unidirectional query has moved on from its first row
    checkBrowseMode();
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    changed();
}

void Dataset::last()
{
    checkActive();
    checkBackward();
    checkBrowseMode();
    // With no rows the index would be -1, so it is held at 0. Unlike next(), which sets eof_ only
    // on a step past the end, this sets it at once while the cursor stands on the last row.
    cur_ = std::max(0, static_cast<int>(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
    changed();
}

// Moves within the loaded rows first and then asks fetchNext() for more. In a unidirectional query
// the new row overwrites the old one, so cur_ stays 0. When neither yields a row the cursor
// remains on the last one and only eof_ changes, which is what ends a loop over eof.
void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    if (cur_ + 1 < static_cast<int>(rows_.size())) {
        ++cur_;
        bof_ = eof_ = false;
    } else if (!eof_ && fetchNext()) {
        bof_ = false;
    } else {
        eof_ = true;
        if (rows_.empty())
            bof_ = true;
    }
    changed();
}

void Dataset::prior()
{
    checkActive();
    checkBackward();
    checkBrowseMode();
    if (cur_ > 0) {
        --cur_;
        bof_ = eof_ = false;
    } else {
        bof_ = true;
        if (rows_.empty())
            eof_ = true;
    }
    changed();
}

// Goes step by step, so each step notifies details and listeners, and it stops at either end. From
// the first of three rows, moveBy(5) calls next() three times: two moves, and a third call that
// sets eof_.
void Dataset::moveBy(int distance)
{
    for (; distance > 0 && !eof_; --distance)
        next();
    for (; distance < 0 && !bof_; ++distance)
        prior();
}

bool Dataset::isEmpty() const
{
    return rows_.empty();
}
int Dataset::recordCount() const
{
    checkActive();
    checkBackward();
    return static_cast<int>(rows_.size());
}
int Dataset::recNo() const
{
    return rows_.empty() ? 0 : cur_ + 1;
}

// Scans the loaded rows from the top and stops at the first one where every field matches its
// value. If none does, the cursor stays where it is and no notification is sent, though a pending
// edit has been posted by then.
bool Dataset::locate(const std::string& fields, const std::vector<Value>& values, LocateOptions opts)
{
    checkActive();
    checkBackward();
    checkBrowseMode();
    const std::vector<std::string> names = detail::splitFieldList(fields);
    if (names.empty() || names.size() != values.size())
        throw DbError(fmt::format("Locate on '{}' needs one value per field", fields));
    // Names are resolved once before the scan, so an unknown field throws even if there are no
    // rows.
    std::vector<int> idx;
    for (const std::string& n : names)
        idx.push_back(fieldByName(n).index());
    for (size_t r = 0; r < rows_.size(); ++r) {
        bool all = true;
        for (size_t k = 0; all && k < idx.size(); ++k) {
            const auto col = static_cast<size_t>(idx[k]);
            all = valueMatches(rows_[r].values[col], values[k], fields_[col].def_.type, opts);
        }
        if (all) {
            cur_ = static_cast<int>(r);
            bof_ = eof_ = false;
            changed();
            return true;
        }
    }
    return false;
}

Field& Dataset::fields(int i)
{
    if (i < 0 || i >= fieldCount())
        throw DbError(fmt::format("Field index out of range: {}", i));
    return fields_[static_cast<size_t>(i)];
}

Field* Dataset::findField(const std::string& name)
{
    for (Field& f : fields_)
        if (plat::sameText(f.def_.name, name))
            return &f;
    return nullptr;
}

Field& Dataset::fieldByName(const std::string& name)
{
    if (Field* f = findField(name))
        return *f;
    throw DbError(fmt::format("Field '{}' not found", name));
}

std::vector<std::string> Dataset::fieldNames() const
{
    std::vector<std::string> out;
    for (const Field& f : fields_)
        out.push_back(f.def_.name);
    return out;
}

void Dataset::changed()
{
    // Both lists are copied because the calls may register or remove entries, which would
    // invalidate the iteration. Details come first, so a listener already sees detail rows that
    // fit the new master position.
    const std::vector<Table*> ds = details_;
    for (Table* t : ds)
        t->masterChanged();
    const auto ls = listeners_;
    for (const auto& l : ls)
        l.second(*this);
}

int Dataset::addListener(Listener listener)
{
    // Ids come from a rising counter and not from the position in the list, so removing one
    // listener leaves the ids of the others valid.
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void Dataset::removeListener(int id)
{
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
        listeners_.end());
}

void Dataset::registerDetail(Table* t)
{
    if (std::find(details_.begin(), details_.end(), t) == details_.end())
        details_.push_back(t);
}

void Dataset::unregisterDetail(Table* t)
{
    details_.erase(std::remove(details_.begin(), details_.end(), t), details_.end());
}

// ---- Table -----------------------------------------------------------------------------------

Table::Table(Database db, std::string tableName) : Dataset(std::move(db)), table_(std::move(tableName)) {}

Table::~Table()
{
    try {
        if (active() && state_ != DatasetState::Browse)
            cancel();
        close();
    } catch (...) {
        // A destructor throws nothing: a table that cannot be closed cleanly is let go as it is,
        // its unposted edit dropped, as a cancel would drop it.
    }
    // Without this the master would go on calling masterChanged() on a destroyed table. master_ is
    // already null if the master was destroyed first.
    if (master_)
        master_->unregisterDetail(this);
}

void Table::setTableName(const std::string& name)
{
    if (active())
        throw DbError("Cannot change the table of an open dataset");
    table_ = name;
}

void Table::setIndexFieldNames(const std::string& fields)
{
    indexFields_ = fields;
    if (active())
        refresh();
}

bool Table::exists() const
{
    return db_.connected() && db_.tableExists(table_);
}

// Builds the SELECT from the table's columns, the master link and the row order, then reads all
// rows. Besides its results it sets orderCols_, which placeRow() needs to keep later rows in
// order, and lastLink_, which masterChanged() compares with.
void Table::load(std::vector<FieldDef>& defs, std::vector<Row>& rows)
{
    const std::string qt = quoteIdentifier(table_);
    if (!db_.tableExists(table_))
        throw DbError(fmt::format("Table does not exist: {}", table_));
    defs = db_.fieldDefs(table_);

    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < defs.size(); ++i)
            if (plat::sameText(defs[i].name, name))
                return static_cast<int>(i);
        throw DbError(fmt::format("Field '{}' not found in table {}", name, table_));
    };

    // Row order: the chosen fields, else the primary key, else stored order.
    orderCols_.clear();
    if (!indexFields_.empty()) {
        for (const std::string& f : detail::splitFieldList(indexFields_))
            orderCols_.push_back(indexOf(f));
    } else {
        detail::Statement pk(db_.handle(), fmt::format("PRAGMA table_info({})", qt));
        std::vector<std::pair<std::int64_t, int>> keys;
        while (pk.step())
            if (pk.column(5).isInteger() && pk.column(5).integer() > 0)
                keys.push_back({pk.column(5).integer(), static_cast<int>(pk.column(0).integer())});
        std::sort(keys.begin(), keys.end());
        for (const auto& k : keys)
            orderCols_.push_back(k.second);
    }

    std::string sql = "SELECT rowid";
    for (const FieldDef& d : defs)
        sql += ", " + quoteIdentifier(d.name);
    sql += " FROM " + qt;
    std::vector<Value> link;
    if (master_) {
        if (!linkValues(link)) { // no master row: no detail rows
            lastLink_.clear();
            rows.clear();
            return;
        }
        sql += " WHERE ";
        for (size_t i = 0; i < detailFields_.size(); ++i) {
            if (i)
                sql += " AND ";
            // Placeholders are numbered from 1 in the order of detailFields_, the same order in
            // which linkValues() collects the values. A null master value matches no rows, since
            // in SQL nothing equals null.
            sql += fmt::format("{} = ?{}", quoteIdentifier(detailFields_[i]), i + 1);
        }
    }
    lastLink_ = link;
    sql += " ORDER BY ";
    for (int c : orderCols_)
        sql += quoteIdentifier(defs[static_cast<size_t>(c)].name) + ", ";
    // The rowid settles ties between equal keys, so the order is the same on each reload and
    // agrees with the comparison in placeRow().
    sql += "rowid";

    detail::Statement st(db_.handle(), sql);
    for (size_t i = 0; i < link.size(); ++i)
        st.bind(static_cast<int>(i + 1), link[i]);
    rows.clear();
    while (st.step()) {
        Row& r = rows.emplace_back();
        r.rowid = sqlite3_column_int64(st.get(), 0);
        r.values.reserve(defs.size());
        // Column 0 of the result is the rowid, so field i is found at column i + 1.
        for (size_t i = 0; i < defs.size(); ++i)
            r.values.push_back(st.column(static_cast<int>(i + 1)));
    }
}

void Table::beforeClose()
{
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
        // Closing drops an unposted row, as closing a form without posting does.
        state_ = DatasetState::Browse;
        buffer_.clear();
        modified_.clear();
    }
    // Deletions that were cached but not applied are dropped with the table; cached inserts and
    // changes live in rows_, which close() clears next.
    cachedDeletes_.clear();
}

// Leaving a row posts it. Navigation, locate() and refresh() all come through here, so they can
// fail with the errors of post(), such as a required field without a value.
void Table::checkBrowseMode()
{
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        post();
}

// Collects the master's key values for the current record and returns false when there is none.
// The values come from the master's stored row and not from its edit buffer, so changing a key in
// the master affects the details only once it is posted.
bool Table::linkValues(std::vector<Value>& out) const
{
    out.clear();
    if (!master_ || !master_->active() || master_->isEmpty())
        return false;
    const Row* r = master_->currentRow();
    if (!r)
        return false;
    for (const std::string& f : masterFields_) {
        Field* mf = master_->findField(f);
        if (!mf)
            throw DbError(fmt::format("Field '{}' not found in the master dataset", f));
        out.push_back(r->values[static_cast<size_t>(mf->index())]);
    }
    return true;
}

void Table::setMasterSource(Dataset* master, const std::string& masterFields, const std::string& detailFields)
{
    if (master_)
        master_->unregisterDetail(this);
    master_ = master;
    masterFields_ = detail::splitFieldList(masterFields);
    detailFields_ = detail::splitFieldList(detailFields);
    if (master_) {
        if (master_ == this)
            throw DbError("A table cannot be its own master");
        // The two lists are matched by position: the first master field is compared with the first
        // detail field, and so on.
        if (masterFields_.empty() || masterFields_.size() != detailFields_.size())
            throw DbError("Master and detail fields must be given in pairs");
        master_->registerDetail(this);
    }
    lastLink_.clear();
    if (active())
        refresh();
}

// Called by the master on each of its notifications, many of which do not concern the link. Rows
// are reloaded only when the link values differ, so a detail keeps its cursor and its edit while
// other master fields change.
void Table::masterChanged()
{
    if (!active())
        return;
    std::vector<Value> link;
    const bool has = linkValues(link);
    if (has && link == lastLink_ && !lastLink_.empty())
        return;
    // There is still no master row and nothing is loaded, so a reload would change nothing.
    if (!has && lastLink_.empty() && rows_.empty())
        return;
    // The edited row belongs to the old master record and has to be written before its rows are
    // replaced.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        post();
    std::vector<FieldDef> defs;
    std::vector<Row> rows;
    load(defs, rows);
    setRows(std::move(defs), std::move(rows));
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    changed();
}

// Starts a new row in buffer_ only; rows_ and cur_ are untouched until post(), so cancel() has
// nothing to undo there. In a detail table the link fields are filled from the master, which makes
// the new row belong to the current master record.
void Table::append()
{
    checkActive();
    checkBrowseMode();
    state_ = DatasetState::Insert;
    buffer_.assign(fields_.size(), Value());
    modified_.assign(fields_.size(), false);
    insertAt_ = static_cast<int>(rows_.size());
    std::vector<Value> link;
    // setValue() demands insert mode, so state_ and the buffer must be set up before this. It also
    // marks the link fields as modified, which gets them into the INSERT.
    if (master_ && linkValues(link))
        for (size_t i = 0; i < detailFields_.size(); ++i)
            fieldByName(detailFields_[i]).setValue(link[i]);
    changed();
}

void Table::insert()
{
    append();
    // append() has aimed at the end of the list; this aims at the cursor instead. placeRow() uses
    // insertAt_ only if the table has no order columns, otherwise the sort order decides.
    insertAt_ = rows_.empty() ? 0 : cur_;
}

// Copies the current row into buffer_ and leaves rows_ alone. With no rows there is nothing to
// edit, so a new row is started; a call during an edit or insert keeps the changes made so far.
void Table::edit()
{
    checkActive();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        return;
    if (rows_.empty()) {
        append();
        return;
    }
    buffer_ = rows_[static_cast<size_t>(cur_)].values;
    modified_.assign(fields_.size(), false);
    state_ = DatasetState::Edit;
    changed();
}

void Table::cancel()
{
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    state_ = DatasetState::Browse;
    buffer_.clear();
    modified_.clear();
    changed();
}

// Tests the buffer for null only, so an empty string passes as a value.
void Table::checkRequired() const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required() && buffer_[i].isNull())
            throw DbError(fmt::format("Field '{}' must have a value", fields_[i].name()));
}

// Writes one row to the file: an insert for a new row (its rowid is set), an update otherwise.
// `modified` picks the columns to write; without it every column is written.
void Table::writeRow(Row& row, const std::vector<bool>* modified)
{
    const bool isNew = row.rowid <= 0;
    std::vector<size_t> cols;
    // With flags, only assigned columns are written, including those set to null. Without flags an
    // update writes every column, while an insert leaves out nulls so that the table's column
    // defaults can apply.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (modified ? (*modified)[i] : (!isNew || !row.values[i].isNull()))
            cols.push_back(i);
    const std::string qt = quoteIdentifier(table_);
    std::string sql;
    if (isNew) {
        if (cols.empty()) {
            sql = fmt::format("INSERT INTO {} DEFAULT VALUES", qt);
        } else {
            std::string names, marks;
            for (size_t k = 0; k < cols.size(); ++k) {
                names += (k ? ", " : "") + quoteIdentifier(fields_[cols[k]].name());
                marks += fmt::format("{}?{}", k ? ", " : "", k + 1);
            }
            sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", qt, names, marks);
        }
    } else {
        if (cols.empty())
            return;
        sql = fmt::format("UPDATE {} SET ", qt);
        for (size_t k = 0; k < cols.size(); ++k)
            sql += fmt::format("{}{} = ?{}", k ? ", " : "", quoteIdentifier(fields_[cols[k]].name()), k + 1);
        // The column values take the first placeholders and the rowid the one after them; with two
        // columns the text reads SET "a" = ?1, "b" = ?2 WHERE rowid = ?3, give or take the
        // quoting.
        sql += fmt::format(" WHERE rowid = ?{}", cols.size() + 1);
    }
    detail::Statement st(db_.handle(), sql);
    for (size_t k = 0; k < cols.size(); ++k)
        st.bind(static_cast<int>(k + 1), row.values[cols[k]]);
    if (!isNew)
        st.bind(static_cast<int>(cols.size() + 1), Value(static_cast<long long>(row.rowid)));
    try {
        st.step();
    } catch (const DbError& e) {
        throw DbError(fmt::format("{} (table {})", e.what(), table_));
    }
    if (isNew)
        row.rowid = sqlite3_last_insert_rowid(db_.handle());
}

// Puts a row into the row list at its place in the row order and moves the cursor to it.
void Table::placeRow(Row row, bool atCursor)
{
    size_t pos;
    // Without order columns rows stand in stored order, so a new row goes to the end or to the
    // place insert() noted. That place is clamped, so it cannot lie outside the list.
    if (orderCols_.empty()) {
        pos = atCursor ? static_cast<size_t>(std::clamp(insertAt_, 0, static_cast<int>(rows_.size()))) : rows_.size();
    } else {
        // This must mirror the ORDER BY of load(), since upper_bound relies on rows_ being sorted
        // the same way. Rowids break ties only if both are real; a cached insert carries a
        // temporary id that says nothing about stored order.
        auto less = [&](const Row& a, const Row& b) {
            for (int c : orderCols_) {
                const int r = compareValues(a.values[static_cast<size_t>(c)], b.values[static_cast<size_t>(c)]);
                if (r != 0)
                    return r < 0;
            }
            return a.rowid < b.rowid && a.rowid > 0 && b.rowid > 0;
        };
        // upper_bound puts the row behind its equals: among keys 10, 20, 30, a new 20 with a
        // higher rowid than the present one lands at index 2.
        pos = static_cast<size_t>(std::upper_bound(rows_.begin(), rows_.end(), row, less) - rows_.begin());
    }
    rows_.insert(rows_.begin() + static_cast<long>(pos), std::move(row));
    cur_ = static_cast<int>(pos);
    bof_ = eof_ = false;
}

// Writes the buffer to the file, or only marks the row when updates are cached, and then brings
// rows_ into line. The write comes before any change to rows_ or state_, so if it throws the
// dataset is still in edit or insert mode and the caller can correct the values or cancel.
void Table::post()
{
    checkActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    checkRequired();
    if (state_ == DatasetState::Insert) {
        Row row;
        row.values = buffer_;
        if (cached_) {
            // The row has no rowid in the file yet, so it gets a temporary one from a counter that
            // runs downwards. applyUpdates() replaces it with the real one.
            row.rowid = nextTempId_--;
            row.cache = Row::Cache::Inserted;
        } else {
            writeRow(row, &modified_);
        }
        placeRow(std::move(row), true);
    } else {
        Row row = rows_[static_cast<size_t>(cur_)];
        row.values = buffer_;
        if (cached_) {
            // A row marked Inserted keeps that mark when edited again, because it is not in the
            // file and still needs an INSERT, not an UPDATE.
            if (row.cache == Row::Cache::None)
                row.cache = Row::Cache::Modified;
        } else {
            writeRow(row, &modified_);
        }
        if (orderCols_.empty()) {
            rows_[static_cast<size_t>(cur_)] = std::move(row);
        } else {
            // The edit may have changed a sort field, so the row is taken out and placed anew; the
            // cursor follows it.
            rows_.erase(rows_.begin() + cur_);
            placeRow(std::move(row), false);
        }
    }
    state_ = DatasetState::Browse;
    buffer_.clear();
    modified_.clear();
    changed();
}

// An unposted new row is only cancelled, and an open edit is dropped before its row is deleted.
// Afterwards the cursor stands on the row that followed, or on the new last row if the last was
// deleted: of three rows, deleting index 2 leaves the cursor at 1.
void Table::deleteRecord()
{
    checkActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DatasetState::Edit)
        cancel();
    if (rows_.empty())
        throw DbError("Cannot perform this operation on an empty dataset");
    Row& row = rows_[static_cast<size_t>(cur_)];
    if (cached_) {
        // A cached insert was never written, so removing it from rows_ is enough. For other rows
        // the rowid is noted, and applyUpdates() deletes them from the file.
        if (row.cache != Row::Cache::Inserted)
            cachedDeletes_.push_back(row.rowid);
    } else {
        detail::Statement st(db_.handle(), fmt::format("DELETE FROM {} WHERE rowid = ?1", quoteIdentifier(table_)));
        st.bind(1, Value(static_cast<long long>(row.rowid)));
        st.step();
    }
    rows_.erase(rows_.begin() + cur_);
    if (cur_ >= static_cast<int>(rows_.size()))
        cur_ = std::max(0, static_cast<int>(rows_.size()) - 1);
    eof_ = bof_ = rows_.empty();
    changed();
}

// Deletes every row of the table in the file, at once and even if updates are cached or a master
// link shows only some of them. The table need not be open, only the database.
void Table::emptyTable()
{
    if (!db_.connected())
        throw DbError("Database is not open");
    if (active())
        cancel();
    detail::exec(db_.handle(), fmt::format("DELETE FROM {}", quoteIdentifier(table_)));
    if (active()) {
        rows_.clear();
        cachedDeletes_.clear();
        cur_ = 0;
        eof_ = bof_ = true;
        changed();
    }
}

void Table::setCachedUpdates(bool on)
{
    if (cached_ == on)
        return;
    if (!on && updatesPending())
        throw DbError("Apply or cancel the cached updates first");
    cached_ = on;
}

bool Table::updatesPending() const
{
    if (!cachedDeletes_.empty())
        return true;
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.cache != Row::Cache::None; });
}

// Writes all cached changes or none. Deletions go first, so that a new row may take over a unique
// key that a deleted row held.
void Table::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    if (!updatesPending())
        return;
    sqlite3* h = db_.handle();
    detail::exec(h, "SAVEPOINT plat_apply_updates");
    // The rows are written from a copy, as writeRow() sets new rowids and the marks are cleared on
    // the way. If one write fails, rows_ still has its marks and temporary ids and the update can
    // be tried again.
    std::vector<Row> written = rows_;
    try {
        for (std::int64_t id : cachedDeletes_) {
            detail::Statement st(h, fmt::format("DELETE FROM {} WHERE rowid = ?1", quoteIdentifier(table_)));
            st.bind(1, Value(static_cast<long long>(id)));
            st.step();
        }
        for (Row& r : written) {
            if (r.cache == Row::Cache::None)
                continue;
            // writeRow() takes a rowid of 0 or less as a new row and fills in the one SQLite
            // assigns.
            if (r.cache == Row::Cache::Inserted)
                r.rowid = 0;
            writeRow(r, nullptr);
            r.cache = Row::Cache::None;
        }
        detail::exec(h, "RELEASE plat_apply_updates");
    } catch (...) {
        sqlite3_exec(h, "ROLLBACK TO plat_apply_updates", nullptr, nullptr, nullptr);
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released
        // as well. Errors of these two calls are ignored, and the caller gets the exception that
        // caused the rollback.
        sqlite3_exec(h, "RELEASE plat_apply_updates", nullptr, nullptr, nullptr);
        throw;
    }
    rows_ = std::move(written);
    cachedDeletes_.clear();
}

void Table::cancelUpdates()
{
    checkActive();
    // The edit has to be dropped first, because refresh() would otherwise post it through
    // checkBrowseMode().
    cancel();
    cachedDeletes_.clear();
    for (Row& r : rows_)
        r.cache = Row::Cache::None; // refresh reads the file again
    refresh();
}

// ---- Query -----------------------------------------------------------------------------------

void Param::setValue(const Value& v)
{
    value_ = v;
    bound_ = true;
}
void Param::setAsString(const std::string& v)
{
    setValue(Value(v));
}
void Param::setAsInteger(std::int64_t v)
{
    setValue(Value(static_cast<long long>(v)));
}
void Param::setAsFloat(double v)
{
    setValue(Value(v));
}
void Param::setAsBytes(const Bytes& v)
{
    setValue(Value(v));
}
// Binds null, which differs from never having set the parameter: bindParams() accepts the first
// and throws on the second.
void Param::clear()
{
    setValue(Value());
}

Query::Query(Database db) : Dataset(std::move(db)) {}

Query::~Query() = default;

void Query::setUniDirectional(bool on)
{
    if (active())
        throw DbError("Cannot change the direction of an open query");
    uniDirectional_ = on;
}

void Query::beforeClose()
{
    cursor_.reset();
}

// Reads the next row of a unidirectional query over the only one in memory, raising its rowid as a
// row counter that first() looks at. A query that loaded all its rows has no cursor_, so it
// returns false and next() reports the end.
bool Query::fetchNext()
{
    if (!cursor_ || rows_.empty())
        return false;
    if (!cursor_->step()) {
        cursor_.reset(); // the statement lets go of the file at once
        return false;
    }
    Row& row = rows_.front();
    ++row.rowid;
    for (size_t i = 0; i < row.values.size(); ++i)
        row.values[i] = cursor_->column(static_cast<int>(i));
    return true;
}

// Closes the query and leaves the parsing until a parameter or the statement is needed. That parse
// builds new Param objects, so values set earlier are lost and references to them become invalid.
// The same holds for addSql(), so parameters should be set after the last line is added.
void Query::setSql(const std::string& sql)
{
    close();
    sql_ = sql;
    parsed_ = false;
}

void Query::addSql(const std::string& line)
{
    close();
    if (!sql_.empty())
        sql_ += '\n';
    sql_ += line;
    parsed_ = false;
}

void Query::clearSql()
{
    setSql({});
}

void Query::parse()
{
    if (parsed_)
        return;
    TranslatedSql t = translateSql(sql_);
    std::vector<Param> params;
    // paramOrder_ keeps a name for each placeholder while params_ holds each name once. For the
    // names a, b, a there are two parameters but three bindings, and setting a serves both of its
    // places.
    for (const std::string& name : t.params) {
        const bool known =
            std::any_of(params.begin(), params.end(), [&](const Param& p) { return plat::sameText(p.name_, name); });
        if (!known)
            params.push_back(Param(name));
    }
    translated_ = std::move(t.text);
    paramOrder_ = std::move(t.params);
    params_ = std::move(params);
    parsed_ = true;
}

Param& Query::paramByName(const std::string& name)
{
    parse();
    for (Param& p : params_)
        if (plat::sameText(p.name_, name))
            return p;
    throw DbError(fmt::format("Parameter '{}' not found", name));
}

Param& Query::params(int i)
{
    parse();
    if (i < 0 || i >= paramCount())
        throw DbError(fmt::format("Parameter index out of range: {}", i));
    return params_[static_cast<size_t>(i)];
}

void Query::prepare()
{
    if (!db_.connected())
        throw DbError("Database is not open");
    parse();
    // The statement lives only for this call and is not kept; execute() and load() each build
    // their own.
    detail::Statement st(db_.handle(), translated_);
}

namespace {

// Entry i of the order belongs to placeholder i + 1, so a repeated name has its value bound at
// each of its places. A parameter without a value stops the statement before it runs.
void bindParams(detail::Statement& st, const std::vector<std::string>& order, std::vector<Param>& params)
{
    for (size_t i = 0; i < order.size(); ++i) {
        const Param* p = nullptr;
        for (const Param& q : params)
            if (plat::sameText(q.name(), order[i]))
                p = &q;
        if (!p || !p->bound())
            throw DbError(fmt::format("No value for parameter '{}'", order[i]));
        st.bind(static_cast<int>(i + 1), p->value());
    }
}

} // namespace

int Query::execute()
{
    if (!db_.connected())
        throw DbError("Database is not open");
    close();
    parse();
    if (plat::trimmed(translated_, kBlanks).empty())
        throw DbError("No SQL statement to execute");
    detail::Statement st(db_.handle(), translated_);
    bindParams(st, paramOrder_, params_);
    // Runs the statement to its end and discards any rows it returns; only then is the number of
    // changed rows complete.
    while (st.step()) {}
    rowsAffected_ = sqlite3_changes(db_.handle());
    return rowsAffected_;
}

// Runs the query and copies its rows, numbered from 1 in place of real rowids. A unidirectional
// query stops after the first row and keeps the statement for fetchNext().
void Query::load(std::vector<FieldDef>& defs, std::vector<Row>& rows)
{
    parse();
    if (plat::trimmed(translated_, kBlanks).empty())
        throw DbError("No SQL statement to open");
    cursor_.reset();
    // Held on the heap so that a unidirectional query can hand the running statement over to
    // cursor_; otherwise it ends with this call.
    auto statement = std::make_unique<detail::Statement>(db_.handle(), translated_);
    detail::Statement& st = *statement;
    bindParams(st, paramOrder_, params_);
    const int n = st.columnCount();
    if (n == 0)
        throw DbError("The SQL statement returns no rows: execute it instead of opening it");
    rows.clear();
    std::int64_t id = 0;
    while (st.step()) {
        Row& r = rows.emplace_back();
        r.rowid = ++id;
        r.values.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            r.values.push_back(st.column(i));
        if (uniDirectional_)
            break;
    }
    defs.clear();
    for (int i = 0; i < n; ++i) {
        const std::string decl = st.columnDecl(i);
        FieldDef d = fieldDefFromDecl(st.columnName(i), decl);
        // An expression such as count(*) has no declared type in SQLite, so the type is taken from
        // the value in the first row. With no rows, or a null or text there, the type from
        // fieldDefFromDecl() stands.
        if (decl.empty() && !rows.empty()) {
            const Value& v = rows.front().values[static_cast<size_t>(i)];
            if (v.isInteger())
                d.type = FieldType::Integer;
            else if (v.isFloat())
                d.type = FieldType::Float;
            else if (v.isBytes())
                d.type = FieldType::Blob;
        }
        defs.push_back(std::move(d));
    }
    // The statement stays positioned on the row just copied, so the next step in fetchNext() gives
    // the second row. For an empty result there is nothing to continue and the statement is
    // released.
    if (uniDirectional_ && !rows.empty())
        cursor_ = std::move(statement);
}

} // namespace plat::db
