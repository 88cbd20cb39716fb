/*
 * Turns the stored description of one MIB node into the rows, value lists and index names of an
 * entry form, and turns what is typed there back into values. ReadAddTableRows looks the node up
 * by label and has a Reader fill an AddTableModel in place. Bad data throws Stop past the
 * remaining steps, so the model keeps the rows and messages gathered until then. The free
 * functions below need no database: they map syntax and access codes to display codes, convert
 * field and index text, and word the reply to a set request.
 */
#include "AddTableRows.h"

#include <devlib/core/OidDescriptor.h>
#include <mib/dbbuild/MibCodes.h>
#include <plat/Text.h>
#include <plat/db/Dataset.h>

#include <cctype>

namespace maskell {

namespace {

using plat::db::Query;

constexpr int kTable = mibdb::synSequenceOf;
constexpr int kEntry = mibdb::synSequence;
constexpr int kSubtree = mibdb::kSyntaxNone;

// Ends the reading; the message (if any) is already recorded.
struct Stop {};

// A column that is absent and one that is null both read as empty text, so callers cannot tell the
// two apart.
std::string Text(Query& q, const char* field)
{
    plat::db::Field* f = q.findField(field);
    return f && !f->isNull() ? f->asString() : std::string();
}

// An absent column, a null and a value that will not convert all give `missing`. The conversion
// error is swallowed here so that one odd cell does not end the reading.
int Number(Query& q, const char* field, int missing = -1)
{
    plat::db::Field* f = q.findField(field);
    if (!f || f->isNull())
        return missing;
    try {
        return f->asInteger();
    } catch (const std::exception&) {
        return missing;
    }
}

// The lines of a memo text: "\n" or "\r\n" ends a line; a last line without text is no line.
std::vector<std::string> MemoLines(const std::string& text)
{
    // Empty lines in the middle are kept: "a\n\nb" gives "a", "" and "b". AddValueList relies on
    // that to refuse such a text, since an empty line has no "(".
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Holds references to the caller's database, module name and model, so it must not outlive them.
// Writing straight into the model is what preserves the partial result when Stop is thrown.
class Reader {
public:
    Reader(plat::db::Database& db, const std::string& module, AddTableModel& m) : db_(db), module_(module), m_(m) {}

    // A single object gives one row, a table or entry gives its columns, and a subtree gives its
    // direct members. The first database row with the label decides which.
    void Read(const std::string& tableName)
    {
        Query node(db_);
        Select(node, "Label", tableName);
        node.first();
        const int syntax = node.eof() ? -1 : Number(node, "Mib_Syntax");
        const std::string oid = node.eof() ? std::string() : Text(node, "OID");
        const std::string parent = node.eof() ? std::string() : Text(node, "Parent_OID");
        // The range test depends on the numeric order of the syntax codes in MibCodes.h;
        // renumbering them changes which nodes count as single objects.
        if (syntax >= mibdb::synINTEGER && syntax <= mibdb::synBITS) {
            AddTableRow r;
            r.oid = oid;
            r.name = Text(node, "Label");
            r.type = AddTableDisplayType(syntax, Text(node, "Composed_Syntax"), true);
            // Must come before the value list: for a notify object this adds the row itself and
            // throws, so neither the list nor the push below is reached.
            AccessOf(node, r);
            if (Qualifies(node))
                r.valueList = AddValueList(node);
            m_.rows.push_back(std::move(r));
        } else if (syntax == kTable || syntax == kEntry) {
            // An SMI table has its entry at sub-identifier 1, so a table at 1.3.6.1.2.1.2.2 has
            // its columns under 1.3.6.1.2.1.2.2.1.
            const std::string entry = syntax == kTable ? oid + ".1" : oid;
            ReadIndexNames(entry);
            ReadMembers(entry, false);
        } else if (syntax == kSubtree) {
            ReadMembers(oid, true);
        }
        if (syntax == kTable || syntax == kEntry) {
            m_.rowMode = true;
        } else {
            // A lone column also belongs to a table row. Its own record holds just the parent's
            // OID, so the parent is fetched to see whether it is an entry.
            Query p(db_);
            Select(p, "OID", parent);
            p.first();
            m_.rowMode = !p.eof() && Number(p, "Mib_Syntax") == kEntry;
        }
        // Reached only when no Stop was thrown, which is how a caller tells a full reading from a
        // broken one.
        m_.complete = true;
    }

private:
    void Select(Query& q, const char* field, const std::string& value)
    {
        // A table name cannot be a bound parameter, so the module is quoted as an identifier while
        // the value is bound. `field` is pasted in as it stands and must be a fixed column name.
        q.setSql("SELECT * FROM " + plat::db::quoteIdentifier(module_) + " WHERE " + field + " = :v");
        q.paramByName("v").setValue(value);
        q.open();
    }

    void ReadIndexNames(const std::string& entryOid)
    {
        Query q(db_);
        Select(q, "OID", entryOid);
        q.first();
        const std::string clause = q.eof() ? std::string() : Text(q, "Index_Clause");
        // "name - syntax+implied;" per index; the stored clause ends with ";".
        size_t from = 0;
        while (from < clause.size()) {
            size_t end = clause.find(';', from);
            if (end == std::string::npos)
                end = clause.size();
            // From "ifIndex - 0+0" the name kept is "ifIndex"; an item without " - " is kept
            // whole, and an empty one is skipped.
            const std::string item = clause.substr(from, end - from);
            if (!item.empty())
                m_.indexNames.push_back(item.substr(0, item.find(" - ")));
            from = end + 1;
        }
        // A missing entry record or an empty clause still yields one index name, so the count
        // below is at least 1.
        if (m_.indexNames.empty())
            m_.indexNames.push_back(kIntegerIndexName);
        m_.indexNameCount = static_cast<int>(m_.indexNames.size());
    }

    // The columns of an entry, or the members of a subtree node (`subtree`): value lists first,
    // in the order returned, then one row per object.
    void ReadMembers(const std::string& parentOid, bool subtree)
    {
        Query q(db_);
        Select(q, "Parent_OID", parentOid);
        std::vector<int> lists;
        // This pass stores one element per record, -1 where there is no list, so that the second
        // pass can match lists by position. A malformed list therefore stops the reading before
        // any member row is added.
        for (q.first(); !q.eof(); q.next()) {
            const int syntax = Number(q, "Mib_Syntax");
            const bool skip = subtree && (syntax == kTable || syntax == kSubtree);
            lists.push_back(!skip && Qualifies(q) ? AddValueList(q) : -1);
        }
        size_t at = 0;
        // `at` advances in the loop header so that the `continue` below also counts the skipped
        // record; otherwise later rows would get their neighbour's list.
        for (q.first(); !q.eof(); q.next(), ++at) {
            const int syntax = Number(q, "Mib_Syntax");
            if (syntax < mibdb::synINTEGER || syntax > mibdb::synUInteger32)
                continue;
            AddTableRow r;
            r.oid = Text(q, "OID");
            r.name = Text(q, "Label");
            r.type = AddTableDisplayType(syntax, Text(q, "Composed_Syntax"), false);
            r.valueList = at < lists.size() ? lists[at] : -1;
            const bool notify = Number(q, "Access") == mibdb::kAccessForNotify;
            r.access = BrowserAccessOf(Number(q, "Access"));
            m_.rows.push_back(std::move(r));
            // The notify object's own row is already in the model at this point; the members after
            // it are not read.
            if (notify) {
                m_.messages.emplace_back(" This OID is access for notify ");
                throw Stop{};
            }
        }
    }

    void AccessOf(Query& q, AddTableRow& r)
    {
        const int access = Number(q, "Access");
        if (access == mibdb::kAccessForNotify) {
            // Read's own push is skipped by the throw, so the row is added here, with its access
            // and value list still at their defaults.
            m_.rows.push_back(r);
            m_.messages.emplace_back(" This OID is access for notify ");
            throw Stop{};
        }
        r.access = BrowserAccessOf(access);
    }

    static bool Qualifies(Query& q)
    {
        const int syntax = Number(q, "Mib_Syntax");
        if (syntax != mibdb::synINTEGER && syntax != mibdb::synOctetString)
            return false;
        const std::vector<std::string> lines = MemoLines(Text(q, "Sequence_Clause"));
        // A list needs at least two lines and a leading letter: "up(1)\ndown(2)" qualifies, while
        // "up(1)" alone or a text starting with a digit does not. The cast matters because isalpha
        // is undefined for negative char values.
        return lines.size() > 1 && !lines[0].empty() && std::isalpha(static_cast<unsigned char>(lines[0][0]));
    }

    // Parses lines of the form "label(number)" and returns the new list's index in the model. The
    // list is stored once all its lines have parsed, so a failure leaves no partial list behind.
    int AddValueList(Query& q)
    {
        ValueList list;
        for (const std::string& line : MemoLines(Text(q, "Sequence_Clause"))) {
            const size_t open = line.find('(');
            const size_t close = open == std::string::npos ? std::string::npos : line.find(')', open + 1);
            // Without a ")" the rest of the line is taken, so "up(1" still gives 1. A sign is no
            // digit, so "other(-1)" ends the reading.
            const std::string digits =
                open == std::string::npos
                    ? std::string()
                    : line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            if (open == std::string::npos || !plat::allDigits(digits)) {
                m_.messages.emplace_back(" OID Expression Error in named number");
                throw Stop{};
            }
            int64_t n = 0;
            // Once past INT32_MAX the number stops growing, so a long run of digits cannot
            // overflow int64_t. 2147483647 is accepted, and 2147483648 is refused below.
            for (char c : digits)
                n = n > INT32_MAX ? n : n * 10 + (c - '0');
            if (digits.empty() || n > INT32_MAX) {
                m_.messages.emplace_back("字串轉整數時發生錯誤,Browse_Result");
                throw Stop{};
            }
            list.push_back({static_cast<int32_t>(n), line.substr(0, open)});
        }
        m_.valueLists.push_back(std::move(list));
        return static_cast<int>(m_.valueLists.size()) - 1;
    }

    plat::db::Database& db_;
    const std::string& module_;
    AddTableModel& m_;
};

} // namespace

bool AddTableModel::isRowName(const std::string& name) const
{
    for (const AddTableRow& r : rows)
        if (r.name == name)
            return true;
    return false;
}

AddTableModel ReadAddTableRows(plat::db::Database& db, const std::string& module, const std::string& tableName)
{
    AddTableModel m;
    if (module.empty()) {
        m.messages.emplace_back("缺少Table名稱 (Browse_Result");
        return m;
    }
    // Only Stop is caught; other exceptions, such as those of the database, reach the caller.
    try {
        Reader(db, module, m).Read(tableName);
    } catch (const Stop&) {
        m.rowMode = false;
    }
    return m;
}

int BrowserTypeOf(int mibSyntax)
{
    // BIT STRING and Opaque have display codes of their own that the device library names no type for.
    static constexpr int kBitStringType = 3;
    // This code and kBitStringType appear again as plain numbers in kHints below, and must be
    // changed there too.
    static constexpr int kOpaqueType = 68;
    // Counter64 shares the counter code and BITS the binary code, so the syntax cannot be
    // recovered from the result.
    static constexpr mibdb::SyntaxValueTypes kBrowserTypes{.integer = devlib::CV_TYPE_INTEGER,
                                                           .bitString = kBitStringType,
                                                           .octetString = devlib::CV_TYPE_BINARY,
                                                           .objectIdentifier = devlib::CV_TYPE_OID,
                                                           .address = devlib::CV_TYPE_IPADDRESS,
                                                           .counter = devlib::CV_TYPE_COUNTER,
                                                           .gauge = devlib::CV_TYPE_GAUGE,
                                                           .timeTicks = devlib::CV_TYPE_TIMETICKS,
                                                           .opaque = kOpaqueType,
                                                           .counter64 = devlib::CV_TYPE_COUNTER,
                                                           .unsigned32 = devlib::CV_TYPE_UNSIGNED,
                                                           .bits = devlib::CV_TYPE_BINARY};
    return mibdb::ValueTypeOf(mibSyntax, kBrowserTypes);
}

uint32_t BrowserAccessOf(int access)
{
    switch (access) {
    case mibdb::kAccessNotAccessible: return devlib::CV_ACCESS_INDEX;
    case mibdb::kAccessWriteOnly: return devlib::CV_ACCESS_WRITE;
    case mibdb::kAccessReadWrite:
    case mibdb::kAccessReadCreate: return devlib::CV_ACCESS_READWRITE; // read-create is written like read-write
    default: return devlib::CV_ACCESS_READ;
    }
}

// An OCTET STRING is told apart by the exact name of its composed syntax; other names fall through
// to the binary code. BITS gives 0 for a member of a table or subtree, which the hints show as
// "Universal".
uint8_t AddTableDisplayType(int mibSyntax, const std::string& composed, bool singleObject)
{
    if (mibSyntax == mibdb::synOctetString) {
        if (composed == "DisplayString")
            return devlib::CV_TYPE_OCTETS;
        if (composed == "PhysAddress" || composed == "MacAddress")
            return devlib::CV_TYPE_MAC;
    }
    if (mibSyntax == mibdb::synBITS && !singleObject)
        return 0;
    return uint8_t(BrowserTypeOf(mibSyntax));
}

const char* DisplayTypeHintName(int type)
{
    static constexpr struct {
        int type;
        const char* name;
    } kHints[] = {
        {0, "Universal"},
        {devlib::CV_TYPE_BOOL, "Boolean"},
        {devlib::CV_TYPE_INTEGER, "Integer"},
        {3, "Bit String"},
        {devlib::CV_TYPE_OCTETS, "Octet String"},
        {5, "NULL"},
        {devlib::CV_TYPE_OID, "Object Identifier"},
        {devlib::CV_TYPE_UNSIGNED, "UInteger"},
        {16, "Sequence"},
        {17, "Set"},
        {devlib::CV_TYPE_IPADDRESS, "IP Address"},
        {devlib::CV_TYPE_COUNTER, "Counter"},
        {devlib::CV_TYPE_GAUGE, "Gauge"},
        {devlib::CV_TYPE_TIMETICKS, "Timeticks"},
        {68, "Opaque"},
        {devlib::CV_TYPE_MAC, "Mac Address"},
        {devlib::CV_TYPE_BINARY, "Binary String"},
        {128, "Bit8"},
    };
    for (const auto& h : kHints)
        if (h.type == type)
            return h.name;
    return nullptr;
}

std::string SyntaxHint(uint8_t type)
{
    const char* name = DisplayTypeHintName(type);
    return name ? std::string("SYNTAX:") + name : std::string();
}

std::string NamedValueItem(const NamedValue& v)
{
    return v.label + "(" + std::to_string(v.value) + ")";
}

// A picked item gives its label, not its number: with up = 1 in the list, "up(1)" becomes "up".
// Typed digits pass unchanged even if the list has no such number.
FieldValue ChoiceValue(const ValueList& list, const std::string& text)
{
    for (const NamedValue& v : list)
        if (NamedValueItem(v) == text)
            return {v.label, {}, false};
    if (plat::allDigits(text))
        return {text, {}, false};
    return {{}, text + " contains illegal character!", true};
}

// Converts one index field for use in an instance OID, so a picked item gives its number here:
// "up(1)" becomes "1", where ChoiceValue gives "up". `list` is null for a row without named
// values.
FieldValue IndexPart(const AddTableRow& row, const ValueList* list, const std::string& text)
{
    const FieldValue other{{}, "Other Value in Add_TableEntry", false};
    if (list) {
        if (row.type == devlib::CV_TYPE_INTEGER) {
            for (const NamedValue& v : *list)
                if (NamedValueItem(v) == text)
                    return {std::to_string(v.value), {}, false};
            if (plat::allDigits(text))
                return {text, {}, false};
            return {{}, text + " contains illegal character!", true};
        }
        // Text types with a value list give an empty part with no message, unlike the types that
        // end in `other`.
        if (row.type == devlib::CV_TYPE_OCTETS || row.type == devlib::CV_TYPE_MAC)
            return {};
        return other;
    }
    switch (row.type) {
    case devlib::CV_TYPE_INTEGER: return {text, {}, false};
    case devlib::CV_TYPE_OCTETS: return {devlib::OctetsToIndexText(text), {}, false};
    case devlib::CV_TYPE_MAC: {
        // Expects twelve hex digits without separators: "00a0c9112233" passes, while
        // "00:a0:c9:11:22:33" fails on its length.
        bool ok = text.size() == 12;
        for (char c : text)
            ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        if (!ok)
            return {{}, row.name + " Contains illegal character or has wrong length", true};
        return {devlib::MacToIndexText(text), {}, false};
    }
    default: return other;
    }
}

// `row` counts from 0, whereas the error index in an SNMP reply counts from 1. A row out of range
// or without a name gets the fallback wording: status 2 with row 7 of three rows gives "No such
// OID in field(7)!".
std::string AddTableReplyText(int32_t status, int32_t row, const std::vector<AddTableRow>& rows)
{
    const bool named = row >= 0 && row < static_cast<int32_t>(rows.size()) && !rows[size_t(row)].name.empty();
    const std::string name = named ? rows[size_t(row)].name : std::string();
    switch (status) {
    // Statuses 0 to 5 are the SNMPv1 error-status values, from noError to genErr.
    case 0: return "Set Set Successfully";
    case 1: return "Packet is too big!";
    case 2: return "No such OID in field(" + (named ? name : std::to_string(row)) + ")!";
    case 3: return named ? "Bad value in field(" + name + ")!" : "Bad value in hidden field!";
    case 4:
        return named ? "Can't write read-only object in filed(" + name + ")!"
                     : "Can't write read-only object in hidden filed!";
    case 5: return "Gen error!";
    case 6001: return "More Variable Bindings!";
    case 6003: return "Timeout!";
    case -1: return "No memory!";
    case -2: return "No OID in request!";
    default: return "Unexcept SNMP Error!";
    }
}

} // namespace maskell
