#include "DbWriter.h"

#include "Checks.h"
#include "OidTree.h"

#include <mib/dbbuild/MibCodes.h>
#include <mib/dbbuild/MibSchema.h>
#include <mib/dbbuild/ModuleCatalogue.h>
#include <plat/Paths.h>
#include <plat/TestHooks.h>
#include <plat/db/Dataset.h>
#include <plat/db/Error.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mibc {
namespace {

using plat::db::Database;
using plat::db::Value;

const char* const kSeparator = "@@==Seperate==@@";

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

const std::string& Text(const SmiName* n)
{
    static const std::string empty;
    return n ? n->text : empty;
}

// Appends a value as lines, each ended by CR LF; line breaks inside the value start new lines.
void AppendLines(std::string& out, const std::string& text)
{
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out += line;
        out += "\r\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

std::string Bound(const SmiRange& r)
{
    return fmt::format("{}..{}", static_cast<int32_t>(r.low), static_cast<int32_t>(r.high));
}

// The constraint of a type, one item per line: named numbers, replaced by the value ranges
// when there are both; sizes for OCTET STRING.
std::string ConstraintMemo(const SmiType* t)
{
    std::string out;
    if (!t)
        return out;
    if (t->code == synINTEGER) {
        for (const SmiNamedNumber& n : t->namedNumbers)
            AppendLines(out, fmt::format("{}({})", Text(n.name), n.value));
        if (!t->valueRanges.empty()) {
            out.clear();
            for (const SmiRange& r : t->valueRanges)
                AppendLines(out, Bound(r));
        }
    } else if (t->code == synOctetString) {
        for (const SmiRange& r : t->sizeRanges)
            AppendLines(out, Bound(r));
    }
    return out;
}

// The same content as one text, every item followed by ";".
std::string ConstraintList(const SmiType* t)
{
    std::string out;
    if (t->code == synINTEGER) {
        for (const SmiNamedNumber& n : t->namedNumbers)
            out += fmt::format("{}({});", Text(n.name), n.value);
        for (const SmiRange& r : t->valueRanges)
            out += Bound(r) + ";";
    } else if (t->code == synOctetString) {
        for (const SmiRange& r : t->sizeRanges)
            out += Bound(r) + ";";
    }
    if (out.size() > 4999)
        out.resize(4999);
    return out;
}

std::string SequenceElementsText(const SmiType* t)
{
    std::string out;
    if (!t || t->code != synSequence)
        return out;
    for (const SmiSequenceItem& e : t->items)
        AppendLines(out, Text(e.name) + " - " + mibdb::TypeCodeName(e.type ? e.type->code : -1));
    return out;
}

std::string IndexItemsText(const SmiIndex* x)
{
    std::string out;
    if (!x || x->items.empty() || !x->items.front().name)
        return out;
    for (const SmiIndexItem& i : x->items) {
        const SmiType* t = i.type ? i.type : (i.node ? i.node->syntax : nullptr);
        out += fmt::format("{} - {}+{};", Text(i.name), t ? t->code : 0, (i.flags & 0x1) ? 1 : 0);
    }
    return out;
}

std::string TrapVariablesText(const std::vector<SmiTrapVar>& vars)
{
    std::string out;
    for (const SmiTrapVar& v : vars)
        out += Text(v.name ? v.name : (v.node ? v.node->name : nullptr)) + ";";
    if (out.size() > 1249)
        out.resize(1249);
    return out;
}

} // namespace

// The rows a module's store gathers; named (not file-local) as the store's steps pass them.
namespace modulerows {

// One row to append: column names and values in the order they were set.
struct Row {
    std::vector<std::pair<std::string, Value>> cols;
    void set(std::string_view name, Value v)
    {
        for (auto& [n, old] : cols)
            if (n == name) {
                old = std::move(v);
                return;
            }
        add(name, std::move(v));
    }
    // Appends a column the row does not have yet (a row being built from nothing).
    void add(std::string_view name, Value v)
    {
        if (cols.empty())
            cols.reserve(16); // an object row has up to 13 columns
        cols.emplace_back(name, std::move(v));
    }
};

} // namespace modulerows

using modulerows::Row;

// A prepared INSERT naming every field of a table, reused for each of its rows: a field the row
// does not set is bound to null, which is what leaving it out of the statement stores.
class ModuleStore::RowInsert {
public:
    RowInsert(Database& db, const std::string& table, const ModuleStore::Layout& layout)
        : db_(db), table_(table), layout_(layout)
    {
        const std::string sql = "INSERT INTO " + plat::db::quoteIdentifier(table) + layout.insertColumns;
        if (sqlite3_prepare_v3(db.handle(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st_,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(st_);
            throw plat::db::DbError(fmt::format("cannot prepare \"{}\": {}", sql, sqlite3_errmsg(db.handle())));
        }
    }
    ~RowInsert() { sqlite3_finalize(st_); }
    RowInsert(const RowInsert&) = delete;
    RowInsert& operator=(const RowInsert&) = delete;

    void add(const Row& row)
    {
        ++serial_;
        for (size_t c = 0; c < row.cols.size(); ++c) {
            const auto& [name, v] = row.cols[c];
            const size_t position = positionOf(c, name);
            const int k = static_cast<int>(position) + 1;
            boundIn_[position] = serial_;
            if (v.isText()) {
                // A text longer than its field is cut to the field's width, as an assignment to
                // the field would; the row is still written.
                size_t size = v.text().size();
                const int width = layout_.textWidths[position];
                if (width > 0 && size > static_cast<size_t>(width))
                    size = static_cast<size_t>(width);
                sqlite3_bind_text64(st_, k, v.text().data(), size, SQLITE_STATIC, SQLITE_UTF8);
            } else if (v.isInteger()) {
                sqlite3_bind_int64(st_, k, v.integer());
            } else if (v.isFloat()) {
                sqlite3_bind_double(st_, k, v.number());
            } else if (v.isNull()) {
                sqlite3_bind_null(st_, k);
            } else {
                throw plat::db::DbError(fmt::format("unexpected value for {} in {}", name, table_));
            }
        }
        // A field the row before set and this one does not goes back to null: its text was bound
        // without a copy and belongs to that row.
        for (size_t p = 0; p < boundIn_.size(); ++p)
            if (boundIn_[p] == serial_ - 1) {
                sqlite3_bind_null(st_, static_cast<int>(p) + 1);
                boundIn_[p] = 0;
            }
        const int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        if (rc != SQLITE_DONE)
            throw plat::db::DbError(fmt::format("cannot add a row to {}: {}", table_, sqlite3_errmsg(db_.handle())));
    }

private:
    // The field position of a row's c-th column. The rows of a table mostly set the same columns
    // in the same order, so the position found for the last row's c-th column is tried first.
    size_t positionOf(size_t c, const std::string& name)
    {
        if (c < recent_.size() && recent_[c].first == name)
            return recent_[c].second;
        const auto at = layout_.position.find(name);
        if (at == layout_.position.end())
            throw plat::db::DbError(fmt::format("cannot add a row to {}: no field {}", table_, name));
        if (c >= recent_.size())
            recent_.resize(c + 1);
        recent_[c] = {name, at->second};
        return at->second;
    }

    Database& db_;
    std::string table_;
    const ModuleStore::Layout& layout_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<std::pair<std::string, size_t>> recent_;
    // The row (by serial number, from 2) that last bound each field; 0: the field is null.
    std::vector<unsigned> boundIn_ = std::vector<unsigned>(layout_.fields.size(), 0);
    unsigned serial_ = 1;
};

namespace modulerows {

// The rows of a module's object table, kept in memory until the module is written, so that
// marks and ancestor rows are settled before anything reaches the database.
struct ObjectRows {
    std::vector<Row> rows;
    std::unordered_map<std::string, size_t> byOid;
    std::unordered_map<std::string, size_t> byLabel; // first row of each label
    std::unordered_set<const SmiNode*> nodes;        // the nodes that have a row

    void add(Row row, const std::string& oid, const std::string& label, const SmiNode* node)
    {
        nodes.insert(node);
        byOid.emplace(oid, rows.size());
        byLabel.emplace(label, rows.size());
        rows.push_back(std::move(row));
    }
    Row* find(const std::string& label)
    {
        auto it = byLabel.find(label);
        return it == byLabel.end() ? nullptr : &rows[it->second];
    }
};

} // namespace modulerows

using modulerows::ObjectRows;

namespace {

// Appends the syntax columns of a node to a row being built, which has none of them yet.
void SetSyntaxClauses(Row& row, const SmiNode* n)
{
    if (!n->syntax) {
        row.add("Mib_Syntax", mibdb::kSyntaxNone);
        return;
    }
    row.add("Mib_Syntax", n->syntax->code);
    if (n->syntax->code == synSequenceOf) {
        const std::string seq = SequenceElementsText(n->syntax->elementType);
        if (!seq.empty())
            row.add("Sequence_Clause", seq);
    } else if (n->syntax->code == synSequence) {
        const std::string idx = IndexItemsText(n->index);
        if (!idx.empty())
            row.add("Index_Clause", idx);
    }
}

Row NodeRow(const SmiNode* n, const std::string& oid)
{
    Row row;
    const std::string& name = Text(n->name);
    row.add("OID", oid);
    row.add("Label", name.empty() ? "NULL(oid:" + oid + ")" : name);
    row.add("Parent_OID", ParentOidText(oid));
    row.add("Description", n->description);
    row.add("MIB_Module_Name", Text(n->module ? n->module->name : nullptr));
    if (n->flags & nfLeaf) {
        row.add("ref", n->reference);
        row.add("Status", mibdb::StatusCode(Text(n->status)));
        row.add("Access", mibdb::AccessCode(Text(n->access)));
        row.add("Mib_Syntax", n->syntax ? n->syntax->code : mibdb::kSyntaxNone);
        std::string composed;
        if (n->syntax)
            composed =
                n->syntax->name ? n->syntax->name->text : Text(n->syntax->parent ? n->syntax->parent->name : nullptr);
        row.add("Composed_Syntax", composed);
        const std::string constraint = ConstraintMemo(n->syntax);
        if (!constraint.empty())
            row.add("Sequence_Clause", constraint);
        return row;
    }
    if (n->status && !n->status->text.empty())
        row.add("Status", mibdb::StatusCode(n->status->text));
    if (n->access && !n->access->text.empty())
        row.add("Access", mibdb::AccessCode(n->access->text));
    SetSyntaxClauses(row, n);
    return row;
}

// An unnamed node above a module's root is stored under the name the naming pass gave it
// ("unnamed_N"), so that the tree shows it and a look-up by label finds exactly this row.
std::string AncestorLabel(const SmiNode* n)
{
    const std::string& name = Text(n->name);
    return name.empty() && n->outputName ? n->outputName->text : name;
}

// Rows for a node and its ancestors that the table lacks, walking up to the tree's root.
void AddAncestorRows(ObjectRows& rows, const SmiNode* node, const SmiName* notification)
{
    for (const SmiNode* n = node; n && !(n->flags & nfRoot); n = n->parent) {
        if (rows.nodes.count(n)) // a node with a row has its number in byOid too
            return;
        const std::string oid = DottedOid(n);
        if (rows.byOid.count(oid))
            return;
        Row row;
        const std::string name = AncestorLabel(n);
        row.add("OID", oid);
        row.add("Label", name);
        row.add("Parent_OID", name == "iso" ? std::string("NULL") : ParentOidText(oid));
        row.add("Description", n->description);
        row.add("MIB_Module_Name", Text(n->module ? n->module->name : nullptr));
        if (!notification)
            SetSyntaxClauses(row, n);
        else if (n->name == notification)
            row.add("Mib_Syntax", mibdb::kSyntaxNotification);
        rows.add(std::move(row), oid, name, n);
    }
}

std::string ImportedModulesText(const SmiModule* m)
{
    if (!m)
        return "0";
    std::vector<const SmiModule*> seen;
    std::string out;
    for (const SmiImport& i : m->imports) {
        if (!i.module || seen.size() >= 100)
            continue;
        bool known = false;
        for (const SmiModule* s : seen)
            known |= s == i.module || Text(s->name) == Text(i.module->name);
        if (known)
            continue;
        seen.push_back(i.module);
        out += Text(i.module->name) + ";";
    }
    return out;
}

std::string ImportDetailText(const SmiModule* m)
{
    std::vector<std::string> sources;
    for (const SmiImport& i : m->imports) {
        const std::string& s = Text(i.module ? i.module->name : nullptr);
        bool known = false;
        for (const auto& k : sources)
            known |= k == s;
        if (!known && sources.size() < 25)
            sources.push_back(s);
    }
    std::string out;
    for (const auto& s : sources) {
        std::string part;
        for (const SmiImport& i : m->imports)
            if (Text(i.module ? i.module->name : nullptr) == s)
                part += Text(i.name) + ",";
        if (!part.empty())
            part.back() = '|';
        out += part + s + ";";
    }
    return out;
}

std::string SourceCopyName(const std::string& module)
{
    return module + ".mib";
}

} // namespace

const char* const kModuleStoreSettings = "PRAGMA cache_size = -2048; PRAGMA mmap_size = 268435456";

ModuleStore::ModuleStore(Compiler& compiler, Database db, std::string sourceFolder)
    : c_(compiler), db_(std::move(db)), sourceFolder_(std::move(sourceFolder))
{
    // Every new module table makes SQLite read its whole schema once more: the file is mapped, so
    // those reads are not copies. The page cache needs the pages a module's transaction writes
    // and the few it rewrites every time (the file's header, the schema's last page, the
    // catalogue's); the rest of the schema comes from the map. A larger cache only keeps every
    // page a long run has touched, and each page it grows by is fresh memory the system has to
    // hand out.
    if (db_.connected())
        sqlite3_exec(db_.handle(), kModuleStoreSettings, nullptr, nullptr, nullptr);
}

namespace {

// The thread that flushes the compile runs' source copies beside their other work: started by
// the first run and kept for the next, so a compile of many files does not start a thread for
// each. One for the whole program, never ended: each run waits for its own job, so none is left
// when the program ends.
class Flusher {
public:
    static Flusher& shared()
    {
        static Flusher* flusher = new Flusher;
        return *flusher;
    }

    std::future<bool> run(std::function<bool()> job)
    {
        std::packaged_task<bool()> task(std::move(job));
        std::future<bool> done = task.get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(task));
        }
        wake_.notify_one();
        return done;
    }

private:
    Flusher()
    {
        std::thread([this] { work(); }).detach();
    }

    void work()
    {
        for (;;) {
            std::packaged_task<bool()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<bool()>> jobs_;
};

} // namespace

void ModuleStore::IndexRun()
{
    // A run that ended early may have left its copy's flush under way, and the flush uses that
    // copy: it ends before the copy goes with the old run's state.
    if (run_.copyFlushed.done.valid())
        run_.copyFlushed.done.wait();
    run_ = RunIndex();
    for (SmiModule* m : c_.modules)
        if (m->name)
            run_.modules.emplace(m->name->text, m);
    // The nodes each stored module names itself, including arcs that an earlier module already had.
    std::unordered_map<const SmiNode*, std::vector<std::string>> namedBy;
    std::set<std::string> rootNames;
    for (size_t i = 0; i < c_.stored.size() && i < static_cast<size_t>(c_.storedCount); ++i) {
        const StoredModule& sm = c_.stored[i];
        if (sm.hasRootName)
            rootNames.insert(sm.rootName);
        auto it = run_.modules.find(sm.moduleName);
        if (it == run_.modules.end())
            continue;
        run_.nodesOf.emplace(sm.moduleName, std::vector<TreeItem>());
        for (const SmiSymbol* sym : it->second->symbols)
            if (sym->module == it->second && sym->kind == stValueRef && sym->node)
                namedBy[sym->node].push_back(sm.moduleName);
    }
    // A walk in preorder over the whole tree. The number of the node at hand is built in one
    // buffer (a node's number extends its parent's), and copied only for the nodes kept.
    struct Step {
        SmiNode* node;
        size_t parentLength; // the length of the parent's number in `oid`
    };
    std::vector<Step> stack;
    std::vector<SmiNode*> children;
    std::string oid;
    auto pushChildren = [&](const SmiNode* parent) {
        children.clear();
        for (SmiNode* ch = parent->child; ch; ch = ch->next)
            children.push_back(ch);
        for (auto ci = children.rbegin(); ci != children.rend(); ++ci)
            stack.push_back({*ci, oid.size()});
    };
    // The bucket of each module met, by the module's name (null when that module is not stored).
    std::unordered_map<const SmiModule*, std::vector<TreeItem>*> bucketOf;
    pushChildren(c_.root());
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        SmiNode* n = step.node;
        oid.resize(step.parentLength);
        if (!oid.empty())
            oid += '.';
        char digits[16];
        oid.append(digits, std::to_chars(digits, digits + sizeof digits, n->arc).ptr);
        const std::string* own = n->module && n->module->name ? &n->module->name->text : nullptr;
        if (own) {
            auto [at, added] = bucketOf.try_emplace(n->module, nullptr);
            if (added)
                if (auto bucket = run_.nodesOf.find(*own); bucket != run_.nodesOf.end())
                    at->second = &bucket->second;
            if (at->second)
                at->second->push_back({n, oid});
        }
        if (auto by = namedBy.find(n); by != namedBy.end()) {
            std::set<std::string> done;
            for (const std::string& m : by->second)
                if ((!own || m != *own) && done.insert(m).second)
                    run_.nodesOf[m].push_back({n, oid});
        }
        if (n->name && rootNames.count(n->name->text))
            run_.named[n->name->text].push_back({n, oid});
        pushChildren(n);
    }
}

const ModuleStore::Layout& ModuleStore::layout(const std::string& table)
{
    auto it = layouts_.find(table);
    if (it == layouts_.end()) {
        Layout l;
        l.fields = db_.fieldDefs(table);
        l.insertColumns = " (";
        for (const auto& def : l.fields) {
            l.insertColumns += (l.textWidths.empty() ? "" : ", ") + plat::db::quoteIdentifier(def.name);
            l.position.emplace(def.name, l.textWidths.size());
            l.textWidths.push_back(def.type == plat::db::FieldType::String && def.size > 0 ? def.size : 0);
        }
        l.insertColumns += ") VALUES (";
        for (size_t k = 0; k < l.fields.size(); ++k)
            l.insertColumns += k ? ", ?" : "?";
        l.insertColumns += ")";
        it = layouts_.emplace(table, std::move(l)).first;
    }
    return it->second;
}

const ModuleStore::BaseDefinitions& ModuleStore::baseDefinitions(const std::string& module)
{
    auto it = baseDefinitions_.find(module);
    if (it != baseDefinitions_.end())
        return it->second;
    BaseDefinitions base;
    const std::string table = module + mibdb::kTrapSuffix;
    base.exists = db_.tableExists(table);
    if (base.exists) {
        plat::db::Query q(db_);
        q.setSql(fmt::format("SELECT * FROM {}", plat::db::quoteIdentifier(table)));
        q.open();
        // The first row of each name, compared exactly, in the order the rows were stored.
        for (q.first(); !q.eof(); q.next()) {
            if (q.fieldByName("Name").value().isNull())
                continue;
            const std::string name = q.fieldByName("Name").asString();
            if (base.rows.count(name))
                continue;
            Row row;
            const int type = q.fieldByName("Type").asInteger();
            if (type == 1 || type == 2) {
                row.set("Name", name);
                row.set("MIB_Module_Name", q.fieldByName("MIB_Module_Name").asString());
                row.set("Type", type);
                if (type == 2) {
                    row.set("Description", q.fieldByName("Description").value());
                    row.set("Display_Hint", q.fieldByName("Display_Hint").value());
                    row.set("Reference", q.fieldByName("Reference").value());
                    row.set("Status", q.fieldByName("Status").value());
                }
                row.set("Base_Syntax", q.fieldByName("Base_Syntax").value());
                row.set("Composed_Syntax", q.fieldByName("Composed_Syntax").value());
                row.set("Size_List", q.fieldByName("Size_List").value());
            }
            base.rows.emplace(name, std::move(row.cols));
        }
        q.close();
    }
    return baseDefinitions_.emplace(module, std::move(base)).first->second;
}

bool ModuleStore::SaveCompiledModules()
{
    stored_.clear();
    bool ok = true;
    IndexRun();
    // Each module is its own transaction, but the run is reported complete only at its end:
    // the modules' commits are flushed to disk once, before that report.
    db_.beginBatch();
    for (size_t i = 0; i < c_.stored.size() && i < static_cast<size_t>(c_.storedCount); ++i) {
        try {
            if (!SaveModule(i)) {
                ok = false;
                break;
            }
        } catch (const std::exception& e) {
            c_.OutputCompileStatus(fmt::format("Module \"{}\" was not stored: {}", c_.stored[i].moduleName, e.what()),
                                   kOutputError);
            ok = false;
            break;
        }
    }
    catalogueRead_ = false;
    try {
        db_.flushBatch();
    } catch (const std::exception& e) {
        c_.OutputCompileStatus(fmt::format("The stored modules could not be written to disk: {}", e.what()),
                               kOutputError);
        ok = false;
    }
    if (!PlaceSourceCopies())
        ok = false;
    if (ok)
        c_.OutputCompileStatus(" [ COMPILED SUCCESSFULLY ] ", kOutputError);
    return ok;
}

const std::vector<mibdb::CatalogueEntry>& ModuleStore::catalogue()
{
    if (!catalogueRead_) {
        catalogue_ = mibdb::ReadCatalogue(db_);
        catalogueRead_ = true;
    }
    return catalogue_;
}

namespace {

// Says so on standard error and waits for the end of the program.
[[noreturn]] void StallForTest()
{
    constexpr std::string_view kStalled = "source copy: write stalled\n";
    (void)!::write(STDERR_FILENO, kStalled.data(), kStalled.size());
    for (;;)
        ::pause();
}

// Hands a source's text to `put` with CR LF line ends, the form the stored copies keep, a piece
// of about 64 KB at a time, so that a large file is never copied whole. False when `put` fails.
template <class Put>
bool PutWithCrLf(std::string_view source, Put&& put)
{
    constexpr size_t kPiece = 64 * 1024;
    std::string piece;
    piece.reserve(kPiece + 2);
    size_t start = 0;
    while (start < source.size()) {
        const size_t end = source.find('\n', start);
        size_t stop = end == std::string_view::npos ? source.size() : end;
        if (stop > start && source[stop - 1] == '\r')
            --stop;
        piece.append(source, start, stop - start);
        piece += "\r\n";
        if (piece.size() >= kPiece) {
            if (!put(std::string_view(piece)))
                return false;
            piece.clear();
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return piece.empty() || put(std::string_view(piece));
}

} // namespace

bool ModuleStore::PlaceSourceCopies()
{
    if (!run_.copy)
        return true;
    const bool onDisk = run_.copyFlushed.done.get();
    std::unique_ptr<plat::UnnamedFile> copy = std::move(run_.copy);
    if (!onDisk) {
        c_.OutputCompileStatus(fmt::format("The stored modules could not be written to disk: {}", copy->error()),
                               kOutputError);
        return false;
    }
    // The copy has had no name so far: a compile ended before this point (a kill included) leaves
    // no copy of a module it did not store. Every module of the file takes the one copy under its
    // own name.
    for (const std::string& finalPath : run_.copyPaths) {
        if (!copy->link(finalPath))
            c_.OutputCompileStatus(fmt::format("Warning:  the source copy \"{}\" could not be written.", finalPath),
                                   kOutputInfo);
    }
    return true;
}

// One module's rows, gathered in memory so that marks and ancestor rows are settled before
// anything reaches the database.
struct ModuleStore::ModuleRows {
    std::string moduleName;
    ObjectRows objects;
    std::vector<Row> definitions; // the definition table: types and conventions, then traps
    std::vector<Row> compliances, complianceModules, complianceComponents;
};

bool ModuleStore::SaveModule(size_t index)
{
    StoredModule& sm = c_.stored[index];
    auto found = run_.modules.find(sm.moduleName);
    if (found == run_.modules.end() || !MayStore(sm.moduleName))
        return true;
    const SmiModule* mod = found->second;
    const std::string copyPath = WriteSourceCopy(sm.moduleName);
    ModuleRows rows;
    rows.moduleName = sm.moduleName;
    CollectObjectRows(sm, mod, rows);
    CollectDefinitionRows(mod, rows);
    CollectTrapRows(mod, rows);
    CollectComplianceRows(mod, rows);
    MarkIdentityAndGroups(mod, rows);
    WriteModuleTables(sm, mod, rows);
    run_.copyPaths.push_back(copyPath);
    stored_.push_back(sm.moduleName);
    return true;
}

bool ModuleStore::MayStore(const std::string& M)
{
    // The built-in base modules are never replaced.
    if (mibdb::IsBaseModuleName(M)) {
        c_.ui.showMessage("You can't remove a built-in MIB");
        return false;
    }
    const std::string reserved = mibdb::ReservedModuleTable(M);
    if (!reserved.empty())
        throw plat::db::DbError(fmt::format("the table name \"{}\" is reserved", reserved));
    return !(mibdb::CatalogueHas(db_, M) && confirmOverwrite && !confirmOverwrite(M));
}

std::string ModuleStore::WriteSourceCopy(const std::string& M)
{
    if (!run_.source) {
        const std::string mainPath = c_.mainIndex >= 0 && static_cast<size_t>(c_.mainIndex) < c_.inputSlots.size()
                                         ? c_.inputSlots[c_.mainIndex].path
                                         : "";
        const std::shared_ptr<const std::string> text = c_.ReadSource(mainPath);
        if (!text)
            throw std::runtime_error(fmt::format("cannot read the source file \"{}\"", mainPath));
        run_.source = text;
    }
    const std::string finalPath = sourceFolder_ + "/" + SourceCopyName(M);
    // The file's copy is written once, by the first module stored (before its transaction, so that
    // a failure leaves the database as it was), without a name; it reaches the disk beside the rest
    // of the run's work and takes its names once the run's commits are on disk (PlaceSourceCopies).
    if (!run_.copy) {
        // The copy follows its folder's rule: what the folder's users may do with files, no more
        // (the operators' group's db/SMIDB, 2770, makes 0660; a user's own, 0700, makes 0600).
        struct stat folder {};
        const mode_t bits = ::stat(sourceFolder_.c_str(), &folder) == 0 ? folder.st_mode & 0666 : 0600;
        auto copy = std::make_unique<plat::UnnamedFile>(sourceFolder_, finalPath, plat::FileMode{bits, true});
        // ORV_SOURCE_COPY_STALL (a test hook) stops the compile for good once the copy's first piece
        // is written, so that a test can end the program while the copy is open and half written.
        const bool stall = plat::testHook("ORV_SOURCE_COPY_STALL") != nullptr;
        if (!PutWithCrLf(*run_.source, [&copy, stall](std::string_view piece) {
                if (!copy->write(piece))
                    return false;
                if (stall)
                    StallForTest();
                return true;
            }))
            throw std::runtime_error(fmt::format("cannot write the source copy \"{}\"", finalPath));
        plat::UnnamedFile* file = copy.get();
        run_.copyFlushed.done = Flusher::shared().run([file] { return file->sync(); });
        run_.copy = std::move(copy);
    }
    return finalPath;
}

void ModuleStore::CollectObjectRows(StoredModule& sm, const SmiModule* mod, ModuleRows& rows)
{
    const std::string& M = sm.moduleName;
    ObjectRows& objects = rows.objects;
    // The module's root: the first node of its root name, or a later one of the module itself.
    const SmiNode* top = nullptr;
    std::string rootOid;
    if (sm.hasRootName)
        if (auto named = run_.named.find(sm.rootName); named != run_.named.end())
            for (const TreeItem& it : named->second) {
                const SmiNode* n = it.node;
                const bool ofModule = n->module && n->module->name && n->module->name->text == M;
                if (!top || (ofModule && top->module != mod))
                    top = n, rootOid = it.oid;
            }
    const std::vector<TreeItem>& nodes = run_.nodesOf[M];
    // Room for the module's rows and a few ancestors, so the look-ups are not rebuilt as they grow.
    const size_t expected = nodes.size() + 16;
    objects.rows.reserve(expected);
    objects.byOid.reserve(expected);
    objects.byLabel.reserve(expected);
    objects.nodes.reserve(expected);
    int visited = 0;
    c_.ui.beginProgress(M, static_cast<int>(nodes.size()));
    std::vector<const SmiNode*> written;
    written.reserve(nodes.size());
    for (const TreeItem& it : nodes) {
        if (c_.ui.stopRequested())
            throw std::runtime_error("the compile was stopped");
        c_.ui.stepProgress(visited++);
        Row row = NodeRow(it.node, it.oid);
        row.set("MIB_Module_Name", M);
        const std::string label = row.cols[1].second.text();
        objects.add(std::move(row), it.oid, label, it.node);
        written.push_back(it.node);
    }
    c_.ui.endProgress();
    // Unnamed nodes outside the root's subtree are ancestors the module made on its way down.
    for (size_t i = 0; i < written.size(); ++i) {
        const SmiNode* n = written[i];
        if (n->name && !n->name->text.empty())
            continue;
        const SmiNode* up = n;
        while (up && up != top)
            up = up->parent;
        if (up)
            continue;
        Row& row = objects.rows[i];
        auto old = objects.byLabel.find(row.cols[1].second.text());
        if (old != objects.byLabel.end() && old->second == i)
            objects.byLabel.erase(old);
        row.set("Label", AncestorLabel(n));
        objects.byLabel.emplace(row.cols[1].second.text(), i);
    }
    // Every node of the module is reachable in the stored tree: add the ancestors it lacks.
    for (const SmiNode* n : written)
        if (n->parent && !(n->parent->flags & nfRoot))
            AddAncestorRows(objects, n->parent, nullptr);
    sm.rootOid = sm.hasRootName && top ? rootOid : std::string("None");
}

void ModuleStore::WarnMissing(const std::string& what, const std::string& name, const std::string& M)
{
    c_.OutputCompileStatus(fmt::format("Warning:  {} \"{}\" of module \"{}\" has no row in the module's table; "
                                       "it is left out.",
                                       what, name, M),
                           kOutputInfo);
}

void ModuleStore::CollectDefinitionRows(const SmiModule* mod, ModuleRows& rows)
{
    std::vector<Row>& definitions = rows.definitions;
    std::set<std::string> done;
    auto typeRow = [&](const SmiType* t) {
        Row row;
        row.set("Name", t->name->text);
        row.set("MIB_Module_Name", Text(t->module ? t->module->name : nullptr));
        if (t->isTextualConvention) {
            row.set("Type", 2);
            row.set("Description", t->description);
            row.set("Display_Hint", t->displayHint);
            row.set("Reference", t->reference);
        } else {
            row.set("Type", 1);
        }
        row.set("Base_Syntax", t->parent->code);
        row.set("Composed_Syntax", t->code);
        if (t->isTextualConvention)
            row.set("Status", t->status);
        row.set("Size_List", ConstraintList(t));
        definitions.push_back(std::move(row));
    };
    auto baseRow = [&](const std::string& module, const std::string& name) {
        const BaseDefinitions& base = baseDefinitions(module);
        const auto found = base.exists ? base.rows.find(name) : base.rows.end();
        if (found == base.rows.end()) {
            WarnMissing("type", name, rows.moduleName);
            return;
        }
        if (found->second.empty()) // neither a type nor a textual convention
            return;
        definitions.push_back(Row{found->second});
        done.insert(name);
    };
    for (const SmiImport& imp : mod->imports) {
        if (!imp.module || !imp.name)
            continue;
        // An imported type is the one its source module defines.
        for (const SmiType* t : imp.module->types) {
            if (t->code >= synSequenceOf || !t->name || !t->parent || t->name != imp.name || done.count(t->name->text))
                continue;
            if (mibdb::IsBaseModuleName(Text(imp.module->name))) {
                baseRow(Text(imp.module->name), t->name->text);
            } else {
                typeRow(t);
                done.insert(t->name->text);
            }
        }
    }
    for (const SmiType* t : mod->types) {
        if (t->code >= synSequenceOf || !t->name || !t->parent || done.count(t->name->text))
            continue;
        typeRow(t);
        done.insert(t->name->text);
    }
}

void ModuleStore::CollectTrapRows(const SmiModule* mod, ModuleRows& rows)
{
    for (const SmiTrap* r : mod->traps) {
        Row row;
        if (r->flags & 0x2) {
            const std::string& name = Text(r->name);
            if (Row* own = rows.objects.find(name))
                own->set("Mib_Syntax", mibdb::kSyntaxNotification);
            else if (r->node)
                AddAncestorRows(rows.objects, r->node, r->name);
            row.set("Name", name);
            row.set("Type", 0);
            row.set("MIB_Module_Name", Text(r->module ? r->module->name : nullptr));
            row.set("Description", r->description);
            row.set("Reference", r->reference);
            if (!r->variables.empty())
                row.set("Size_List", TrapVariablesText(r->variables));
            row.set("Version", 2);
            row.set("Status", Text(r->status));
        } else {
            if (r->name)
                row.set("Name", r->name->text);
            row.set("Type", 0);
            row.set("MIB_Module_Name", Text(r->module ? r->module->name : nullptr));
            row.set("Number", static_cast<long long>(r->number));
            row.set("Enterprise", Text(r->enterpriseName ? r->enterpriseName : (r->node ? r->node->name : nullptr)));
            row.set("Description", r->description);
            row.set("Reference", r->reference);
            if (!r->variables.empty())
                row.set("Size_List", TrapVariablesText(r->variables));
            row.set("Version", 1);
        }
        rows.definitions.push_back(std::move(row));
    }
}

void ModuleStore::CollectComplianceRows(const SmiModule* mod, ModuleRows& rows)
{
    // MODULE clauses are numbered across the whole module, so each statement finds only its own
    // refinements by the clause number.
    int compIdx = 0;
    for (const SmiCompliance* comp : mod->compliances) {
        const std::string& name = Text(comp->name);
        Row* own = rows.objects.find(name);
        if (!own) {
            WarnMissing("MODULE-COMPLIANCE", name, rows.moduleName);
            continue;
        }
        own->set("Mib_Syntax", mibdb::kSyntaxModuleCompliance);
        Row row;
        row.set("Module_Comp_Name", name);
        row.set("Status", Text(comp->status));
        row.set("Description", comp->description);
        rows.compliances.push_back(std::move(row));
        for (const SmiComplianceModule& cm : comp->modules) {
            const std::string moduleName = cm.moduleName ? cm.moduleName->text : rows.moduleName;
            std::string mandatory;
            for (const SmiComplianceRef& g : cm.mandatoryGroups)
                mandatory += Text(g.name) + ";";
            Row mrow;
            mrow.set("Module_Name", moduleName);
            mrow.set("Mandatory_Group", mandatory);
            mrow.set("Module_Comp_Name", name);
            mrow.set("Idx", compIdx);
            rows.complianceModules.push_back(std::move(mrow));
            for (const SmiComplianceRef& ref : cm.refinements) {
                Row crow;
                crow.set("Module_Name", moduleName);
                if (ref.isObject) {
                    crow.set("Type", 1);
                    crow.set("MinAccess", Text(ref.minAccess));
                    crow.set("Component_Syntax", Text(ref.syntax ? ref.syntax->name : nullptr));
                    crow.set("Write_Syntax", Text(ref.writeSyntax ? ref.writeSyntax->name : nullptr));
                } else {
                    crow.set("Type", 0);
                }
                crow.set("Description", ref.description);
                crow.set("Component_Name", Text(ref.name));
                crow.set("Idx", compIdx);
                rows.complianceComponents.push_back(std::move(crow));
            }
            ++compIdx;
        }
    }
}

void ModuleStore::MarkIdentityAndGroups(const SmiModule* mod, ModuleRows& rows)
{
    if (const SmiIdentity* id = mod->identity) {
        if (Row* own = rows.objects.find(Text(id->name))) {
            own->set("Mib_Syntax", mibdb::kSyntaxModuleIdentity);
            std::string description;
            for (const std::string* part : {&id->lastUpdated, &id->organization, &id->contactInfo, &id->description}) {
                AppendLines(description, *part);
                AppendLines(description, kSeparator);
            }
            own->set("Description", description);
            std::string revisions;
            for (const SmiRevision& r : id->revisions) {
                AppendLines(revisions, kSeparator);
                AppendLines(revisions, r.date);
                AppendLines(revisions, r.description);
            }
            own->set("ref", revisions);
        } else {
            WarnMissing("MODULE-IDENTITY", Text(id->name), rows.moduleName);
        }
    }
    auto markGroups = [&](const std::vector<SmiGroup*>& groups, int code, const char* what) {
        for (const SmiGroup* g : groups) {
            Row* own = rows.objects.find(Text(g->name));
            if (!own) {
                WarnMissing(what, Text(g->name), rows.moduleName);
                continue;
            }
            own->set("Mib_Syntax", code);
            std::string members;
            for (const SmiGroupMember& m : g->members)
                AppendLines(members, Text(m.name));
            own->set("Sequence_Clause", members);
            own->set("Description", g->description);
            const std::string& status = Text(g->status);
            own->set("Status", EqualNoCase(status, "current")      ? mibdb::kStatusCurrent
                               : EqualNoCase(status, "deprecated") ? mibdb::kStatusDeprecated
                                                                   : mibdb::kStatusObsolete);
        }
    };
    markGroups(mod->objectGroups, mibdb::kSyntaxObjectGroup, "OBJECT-GROUP");
    markGroups(mod->notificationGroups, mibdb::kSyntaxNotificationGroup, "NOTIFICATION-GROUP");
}

void ModuleStore::WriteModuleTables(const StoredModule& sm, const SmiModule* mod, const ModuleRows& rows)
{
    const std::string& M = sm.moduleName;
    const std::vector<std::string> tables = mibdb::ModuleTableNames(M);
    // The layouts are read before the transaction: a module's store then makes no schema
    // look-ups of its own beyond the tables it replaces.
    const Layout& objectsLayout = layout(mibdb::kWorkingDatabase.name);
    const Layout& definitionsLayout = layout(mibdb::kTrapSample.name);
    const Layout& metaLayout = layout(mibdb::kMetaBase.name);
    plat::db::Transaction transaction(db_);
    mibdb::DropModule(db_, M);
    db_.createTable(tables[0], objectsLayout.fields);
    db_.createTable(tables[1], definitionsLayout.fields);
    // Each table's INSERT is prepared once its tables exist (a later schema change would make
    // SQLite prepare it again) and serves all of its rows.
    RowInsert objectInsert(db_, tables[0], objectsLayout);
    RowInsert metaInsert(db_, mibdb::kMetaBase.name, metaLayout);
    RowInsert definitionInsert(db_, tables[1], definitionsLayout);
    for (const Row& r : rows.objects.rows)
        objectInsert.add(r);
    Row meta;
    meta.set("Module_Name", M);
    meta.set("Root_ID", sm.rootOid);
    meta.set("Imported_Module", ImportedModulesText(mod));
    meta.set("Source_Path", SourceCopyName(M));
    meta.set("Snmp_Version", (mod->flags & mfSmiV2) ? 1 : 0);
    meta.set("Import_Detail", ImportDetailText(mod));
    metaInsert.add(meta);
    for (const Row& r : rows.definitions)
        definitionInsert.add(r);
    if (!mod->compliances.empty()) {
        const std::pair<const std::vector<Row>*, const char*> parts[] = {
            {&rows.compliances, mibdb::kModuleComplianceSample.name},
            {&rows.complianceModules, mibdb::kModuleComplianceModuleSample.name},
            {&rows.complianceComponents, mibdb::kModuleComplianceComponentSample.name}};
        for (size_t k = 0; k < std::size(parts); ++k) {
            const Layout& l = layout(parts[k].second);
            db_.createTable(tables[2 + k], l.fields);
            RowInsert insert(db_, tables[2 + k], l);
            for (const Row& r : *parts[k].first)
                insert.add(r);
        }
    }
    transaction.commit();
}

bool CompileAndStore(Compiler& compiler, const std::string& mainFile, const ModuleLocator& locate, ModuleStore& store,
                     const std::function<bool(const std::string&)>& mayReplace)
{
    EnableModuleChecks(compiler);
    store.clearStoredModules();
    if (!compiler.Compile(mainFile, locate, mayReplace))
        return false;
    try {
        AssignNodeNames(compiler);
    } catch (const CompileAbort&) {
        compiler.errorFlag = true;
        return false;
    }
    return store.SaveCompiledModules();
}

} // namespace mibc
