/*
 * Turns a MIB node's database rows into the entries a query asks for, and formats codes, values
 * and reports as text. BuildQueryTable empties the table and sets its dialect, then Builder picks
 * the rows by the node's syntax and access and adds one entry per object. A BuildFailed thrown
 * anywhere below ends the build but leaves the entries added so far. Type codes, access flags and
 * edit rules go through the QueryDialect's functions; CompilerDialect supplies one such set.
 */
#include "QueryTable.h"

#include <mib/dbbuild/MibCodes.h>
#include <plat/Text.h>
#include <plat/db/Dataset.h>

#include <cctype>
#include <sstream>

namespace snmpquery {

namespace {

using plat::db::Query;

// Thrown inside the build: the build fails with what was filled so far.
struct BuildFailed {};

// A column the result lacks and a NULL both read as empty text, so callers need no check of their
// own.
std::string Text(Query& q, const char* field)
{
    plat::db::Field* f = q.findField(field);
    return f && !f->isNull() ? f->asString() : std::string();
}

// Missing, NULL and unconvertible fields all give 0, so a caller cannot tell them from a stored 0.
int Number(Query& q, const char* field)
{
    plat::db::Field* f = q.findField(field);
    if (!f || f->isNull())
        return 0;
    try {
        return f->asInteger();
    } catch (const std::exception&) {
        return 0;
    }
}

// Splits at line feeds and drops a carriage return before them, so both line ending styles give
// the same lines. Blank lines inside the text are kept; a final line feed adds no extra line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Fills one table for one build. It holds references only, and reads the dialect through the
// table, so table.dialect must be set before a Builder is constructed.
class Builder {
public:
    Builder(plat::db::Database& db, const std::string& module, QueryTable& table, BuildReport& report)
        : db_(db), module_(module), t_(table), r_(report), d_(*table.dialect)
    {}

    void Build(const std::string& node)
    {
        Query q(db_);
        // The 0 asks StrComp for a binary comparison: labels that differ only in case are
        // different nodes.
        Select(q, "StrComp(Label, :v, 0) = 0", node);
        q.first();
        if (q.eof())
            throw BuildFailed{};
        const int syntax = Number(q, "Mib_Syntax");
        const int access = Number(q, "ACCESS");
        const std::string oid = Text(q, "OID");
        const std::string parent = Text(q, "Parent_OID");
        // The order of the tests matters. A table or its row lists the columns whatever its
        // access; a node without syntax lists its children. Only then does access decide: a
        // not-accessible object is shown through the table it belongs to, and anything else is
        // queried alone.
        if (syntax == mibdb::synSequenceOf || syntax == mibdb::synSequence) {
            AddTableColumns(syntax, oid, {});
        } else if (syntax == mibdb::kSyntaxNone) {
            AddGroupObjects(oid);
        } else if (access == mibdb::kAccessNotAccessible) {
            // Here the parent's OID stands for the table row. The syntax passed is not
            // synSequenceOf, so AddTableColumns uses that OID unchanged, and the node's name lets
            // it find the index position.
            AddTableColumns(syntax, parent, node);
        } else {
            AddObjectEntry(q);
        }
        // listKind is 1 for a table, a table row or a column, which is recognised by its parent
        // having syntax synSequence. A parent that is not in the module gives 0.
        if (syntax == mibdb::synSequenceOf || syntax == mibdb::synSequence) {
            t_.listKind = 1;
        } else {
            Query p(db_);
            Select(p, "OID = :v", parent);
            p.first();
            t_.listKind = !p.eof() && Number(p, "MIB_Syntax") == mibdb::synSequence ? 1 : 0;
        }
    }

private:
    // Only the value is bound as a parameter; the condition goes into the SQL as it stands and
    // must contain :v. The query is left open, and callers move to the first row themselves.
    void Select(Query& q, const std::string& where, const std::string& value)
    {
        q.setSql("SELECT * FROM " + plat::db::quoteIdentifier(module_) + " WHERE " + where);
        q.paramByName("v").setValue(value);
        q.open();
    }

    void AddTableColumns(int syntax, const std::string& oid, const std::string& columnName)
    {
        // A table has its row object as child 1, so table 1.3.6.1.2.1.2.2 has the row
        // 1.3.6.1.2.1.2.2.1. For other syntaxes the OID given already is the row's.
        const std::string entryOid = syntax == mibdb::synSequenceOf ? oid + ".1" : oid;
        Query entry(db_);
        Select(entry, "OID = :v", entryOid);
        entry.first();
        const std::vector<IndexItem> items =
            ParseIndexClause(entry.eof() ? std::string() : Text(entry, "Index_Clause"));
        // A row without a usable index clause still counts as having one index.
        t_.indexCount = items.empty() ? 1 : int(items.size());
        if (!columnName.empty()) {
            // Stays -1 when the column asked for is not part of the index; otherwise it is the
            // zero-based place in the clause.
            t_.indexColumn = -1;
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].name == columnName) {
                    t_.indexColumn = int(i);
                    break;
                }
        }
        Query rows(db_);
        Select(rows, "Parent_OID = :v", entryOid);
        auto isIndex = [&](const std::string& label) {
            for (const IndexItem& it : items)
                if (it.name == label)
                    return true;
            return false;
        };
        // Index columns go first, in clause order and not database order, with the result
        // rescanned for each. Exactly one entry is added per item, so entry i belongs to item i,
        // which the access pass at the end relies on.
        for (const IndexItem& it : items) {
            bool found = false;
            for (rows.first(); !rows.eof(); rows.next())
                if (Text(rows, "Label") == it.name) {
                    AddObjectEntry(rows);
                    found = true;
                    break;
                }
            if (!found) {
                // The index object belongs to another table: it only names the instance.
                QueryEntry e;
                e.oid = " ";
                e.name = it.name;
                // With no row in this table to read, the type comes from the syntax number in the
                // index clause, with no composed name and access 0.
                e.syntax = d_.typeOf(it.mibSyntax, {}, 0);
                e.access = d_.foreignIndexAccess(it.implied);
                t_.entries.push_back(std::move(e));
            }
        }
        // The remaining columns follow in the order the database returns them; those already added
        // as index are passed over.
        for (rows.first(); !rows.eof(); rows.next())
            if (!isIndex(Text(rows, "Label")))
                AddObjectEntry(rows);
        // Overrides the access AddObjectEntry gave the index columns, when the dialect asks for
        // it. With two items of which the second is implied, entry 0 gets CV_SNMP_NOTACCESS and
        // entry 1 gets CV_SNMP_LASTKEY as well.
        for (std::size_t i = 0; d_.indexPass && i < items.size() && i < t_.entries.size(); ++i)
            t_.entries[i].access = items[i].implied ? CV_SNMP_NOTACCESS | CV_SNMP_LASTKEY : CV_SNMP_NOTACCESS;
    }

    // Takes direct children only, since the match is on Parent_OID; objects further down the tree
    // are not listed.
    void AddGroupObjects(const std::string& oid)
    {
        Query rows(db_);
        Select(rows, "Parent_OID = :v", oid);
        for (rows.first(); !rows.eof(); rows.next())
            AddObjectEntry(rows);
    }

    // Adds the object at the query's current row without moving it, so callers can use it inside
    // their own loops. The entry is appended last: an object that fails the build is not in the
    // table, while those before it are.
    void AddObjectEntry(Query& q)
    {
        QueryEntry e;
        const int mibSyntax = Number(q, "Mib_Syntax");
        e.name = Text(q, "Label");
        e.oid = Text(q, "OID");
        e.rawAccess = Number(q, "ACCESS");
        e.syntax = d_.typeOf(mibSyntax, Text(q, "Composed_Syntax"), e.rawAccess);
        // One such object ends the whole build, even when it is just one child of a group.
        if (e.rawAccess == mibdb::kAccessForNotify) {
            r_.messages.push_back(" This OID is access for notify ");
            throw BuildFailed{};
        }
        e.access = d_.accessOf(e.rawAccess);
        // Marks a lone not-accessible text object as the last key when it comes first. Where the
        // index clause named an item, the pass at the end of AddTableColumns sets this access
        // again from the implied flag, so the mark lasts only without one.
        if (d_.indexPass && e.rawAccess == mibdb::kAccessNotAccessible && t_.indexCount == 1 && t_.entries.empty() &&
            e.syntax == CV_SNMP_DISPLAY_STR)
            e.access = CV_SNMP_NOTACCESS | CV_SNMP_LASTKEY;
        if (mibSyntax != mibdb::synSequenceOf && mibSyntax != mibdb::kSyntaxNone) {
            const std::vector<std::string> lines = Lines(Text(q, "Sequence_Clause"));
            // Named numbers need at least two lines, the first starting with a letter, on an
            // INTEGER or octet string. Once kMaxOptionLists lists exist, further objects are still
            // added, but without options.
            if (lines.size() >= 2 && !lines[0].empty() && std::isalpha(static_cast<unsigned char>(lines[0][0])) &&
                int(t_.optionLists.size()) < kMaxOptionLists &&
                (mibSyntax == mibdb::synINTEGER || mibSyntax == mibdb::synOctetString)) {
                auto list = std::make_unique<CvOptionList>();
                std::string message;
                if (!ParseNamedNumbers(lines, *list, message)) {
                    if (!message.empty())
                        r_.messages.push_back(message);
                    throw BuildFailed{};
                }
                // The entry only borrows the list; the table's optionLists owns it. Each list has
                // its own heap allocation, so the pointer stays good when that vector grows, but
                // not beyond the list's removal.
                e.options = list.get();
                t_.optionLists.push_back(std::move(list));
            }
        }
        t_.entries.push_back(std::move(e));
    }

    plat::db::Database& db_;
    const std::string& module_;
    QueryTable& t_;
    BuildReport& r_;
    const QueryDialect& d_;
};

} // namespace

// Returns the first entry of exactly that name, or null. The pointer leads into entries and is
// lost when that vector is changed or the table rebuilt.
const QueryEntry* QueryTable::find(const std::string& name) const
{
    for (const QueryEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Asks the dialect about the flags of each entry, so a table with entries must have its dialect
// set.
bool QueryTable::anyWritable() const
{
    for (const QueryEntry& e : entries)
        if (dialect->writable(e.access))
            return true;
    return false;
}

BuildReport BuildQueryTable(plat::db::Database& db, const std::string& module, const std::string& node,
                            QueryTable& table, const QueryDialect& dialect)
{
    // Clearing first means a failed build never shows entries of the previous node. The table then
    // keeps the dialect's address, so the dialect must outlive it.
    table = QueryTable{};
    table.dialect = &dialect;
    BuildReport report;
    if (module.empty()) {
        report.ok = false;
        report.status = "Query Failed!";
        return report;
    }
    try {
        // Only BuildFailed becomes a failed report; any other exception passes on to the caller.
        Builder(db, module, table, report).Build(node);
    } catch (const BuildFailed&) {
        report.ok = false;
        report.status = "Query Failed!";
    }
    return report;
}

int TypeCodeOf(int mibSyntax, const std::string& composed)
{
    static constexpr mibdb::SyntaxValueTypes kQueryTypes{.integer = CV_SNMP_INTEGER,
                                                         .bitString = CV_SNMP_BIT_STR,
                                                         .octetString = CV_SNMP_DISPLAY_STR,
                                                         .objectIdentifier = CV_SNMP_OBJECT_ID,
                                                         .address = CV_SNMP_IPADDRESS,
                                                         .counter = CV_SNMP_COUNTER,
                                                         .gauge = CV_SNMP_GAUGE,
                                                         .timeTicks = CV_SNMP_TIMETICKS,
                                                         .opaque = CV_SNMP_OPAQUE,
                                                         .counter64 = CV_SNMP_COUNTER64,
                                                         .unsigned32 = CV_SNMP_UINTEGER,
                                                         .bits = CV_SNMP_DISPLAY_STR};
    // The composed name matters for octet strings only and must match exactly. "MacAddress" gives
    // CV_SNMP_MACADDRESS, whereas "DisplayString" falls through to the mapping above, whose octet
    // string type is CV_SNMP_DISPLAY_STR.
    if (mibSyntax == mibdb::synOctetString) {
        if (composed == "PhysAddress" || composed == "MacAddress")
            return CV_SNMP_MACADDRESS;
        if (composed == "TAddress" || composed == "PortList")
            return CV_SNMP_BIT_STR;
    }
    return mibdb::ValueTypeOf(mibSyntax, kQueryTypes);
}

std::uint32_t AccessFlagsOf(int access)
{
    switch (access) {
    case mibdb::kAccessNotAccessible: return CV_SNMP_NOTACCESS;
    case mibdb::kAccessReadWrite:
    case mibdb::kAccessReadCreate: return CV_SNMP_READWRITE;
    case mibdb::kAccessWriteOnly: return CV_SNMP_WRITEONLY;
    // Codes without a case count as read-only. That includes kAccessForNotify, which
    // AddObjectEntry turns away before it asks for flags.
    default: return CV_SNMP_READONLY;
    }
}

// Reads items of the form "name - syntax+implied" separated by semicolons. "ifIndex - 2+0;ifDescr
// - 4+1" gives ifIndex with syntax 2, not implied, and ifDescr with syntax 4, implied.
std::vector<IndexItem> ParseIndexClause(const std::string& clause)
{
    std::vector<IndexItem> items;
    std::size_t from = 0;
    while (from < clause.size()) {
        std::size_t end = clause.find(';', from);
        const std::string_view piece =
            std::string_view(clause).substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? clause.size() : end + 1;
        // The blanks std::isspace knows.
        const std::string item(plat::trimmed(piece, " \t\n\v\f\r"));
        // Empty pieces, as after a closing semicolon, add no item and so do not raise the index
        // count.
        if (item.empty())
            continue;
        IndexItem it;
        std::size_t dash = item.find(" - ");
        // Without " - " the whole piece is the name, and the syntax and implied flag keep their
        // defaults.
        it.name = item.substr(0, dash);
        if (dash != std::string::npos) {
            std::string rest = item.substr(dash + 3);
            std::size_t plus = rest.find('+');
            try {
                // std::stoi throws when no number starts the text or it does not fit an int; the
                // item is then kept with syntax -1, because its name still matters.
                it.mibSyntax = std::stoi(rest.substr(0, plus));
            } catch (const std::exception&) {
                it.mibSyntax = -1;
            }
            it.implied = plus != std::string::npos && rest.substr(plus + 1) == "1";
        }
        items.push_back(std::move(it));
    }
    return items;
}

// Reads lines such as "up(1)" into label "up" and number 1. One bad line rejects them all, and the
// caller's list is assigned only after every line has passed. Signs are refused, as only digits
// may stand between the brackets.
bool ParseNamedNumbers(const std::vector<std::string>& lines, CvOptionList& list, std::string& message)
{
    std::vector<std::string> labels;
    std::vector<std::int32_t> numbers;
    for (const std::string& line : lines) {
        std::size_t open = line.find('(');
        std::size_t close = open == std::string::npos ? std::string::npos : line.find(')', open + 1);
        // A label is a name: a NUL in it cannot be written as one.
        if (open == std::string::npos || close == std::string::npos || line.find('\0') != std::string::npos) {
            message = " OID Expression Error in named number";
            return false;
        }
        std::string digits = line.substr(open + 1, close - open - 1);
        // Empty brackets fail without setting a message, which is why AddObjectEntry checks for
        // one before reporting it.
        if (digits.empty())
            return false;
        for (char c : digits)
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                message = " OID Expression Error in named number";
                return false;
            }
        std::int64_t n = 0;
        for (char c : digits) {
            n = n * 10 + (c - '0');
            // Checked after every digit, so the 64-bit sum cannot overflow however long the text
            // is: 2147483647 passes and 2147483648 is refused.
            if (n > INT32_MAX) {
                message = " OID Expression Error in named number";
                return false;
            }
        }
        labels.push_back(line.substr(0, open));
        numbers.push_back(std::int32_t(n));
    }
    // The rows point into the strings of labels, so they are made only once that vector is
    // complete; adding a label later could move the strings and leave the pointers dangling.
    std::vector<CvOption> rows;
    for (std::size_t i = 0; i < labels.size(); ++i)
        rows.push_back(CvOption{cvsnmp::CvOptionValue(numbers[i]), labels[i].c_str()});
    // The constructor is given no row count, so an empty row closes the array.
    rows.push_back(CvOption{});
    list = CvOptionList(rows.data(), CV_NUM_VALUE_OPTION);
    return true;
}

// Returns the first match, or the caller's fallback for an unlisted code. The fallback must not be
// null, since a std::string is made from it.
std::string CodeTextOf(const CodeText* table, std::size_t n, int code, const char* other)
{
    for (std::size_t i = 0; i < n; ++i)
        if (table[i].code == code)
            return table[i].text;
    return other;
}

namespace {

// The Syntax cells of the query window.
constexpr CodeText kSyntaxTexts[] = {
    {0, "Universal"},  {1, "Boolean"},   {2, "Integer"},           {3, "Bit String"},   {4, "Octet String"},
    {5, "Null"},       {6, "Object ID"}, {64, "IP Address"},       {65, "Counter"},     {66, "Gauge"},
    {67, "TimeTicks"}, {68, "Opaque"},   {71, "Unsigned Integer"}, {73, "MAC Address"}, {75, "Display String"},
    {128, "Context"},  {192, "Private"}};

// The tool tips of the set table row dialog's fields.
constexpr CodeText kHintTexts[] = {
    {0, "Universal"},    {1, "Boolean"},      {2, "Integer"},           {3, "Bit String"},
    {4, "Octet String"}, {5, "NULL"},         {6, "Object Identifier"}, {64, "IP Address"},
    {65, "Counter"},     {66, "Gauge"},       {67, "Timeticks"},        {68, "Opaque"},
    {71, "UInteger"},    {73, "Mac Address"}, {75, "Display String"},   {193, "Bool8"}};

// Keyed by the raw access codes of the MIB database, not by the flags AccessFlagsOf makes from
// them.
constexpr CodeText kAccessTexts[] = {
    {mibdb::kAccessNotAccessible, "NA"},     {mibdb::kAccessForNotify, "Access for Notify"},
    {mibdb::kAccessReadOnly, "Read Only"},   {mibdb::kAccessReadWrite, "Read Write"},
    {mibdb::kAccessWriteOnly, "Write Only"}, {mibdb::kAccessReadCreate, "Read Create"}};

} // namespace

// A code missing from the table, such as 193, gives an empty cell; HintText returns a visible
// fallback instead.
std::string SyntaxText(int syntax)
{
    return CodeTextOf(kSyntaxTexts, syntax, "");
}

std::string AccessText(int raw)
{
    return CodeTextOf(kAccessTexts, raw, "");
}

std::string HintText(int syntax)
{
    return CodeTextOf(kHintTexts, syntax, "Unkonwn DataType");
}

// Gives "up(1)", the same form ValueText uses for a value that matches an option.
std::string OptionItemText(const CvOptionList::Entry& e)
{
    return e.label + "(" + std::to_string(e.number) + ")";
}

namespace {

// Puts a dot after every second character except at the end: "001122" becomes "00.11.22", and an
// odd "00112" becomes "00.11.2".
std::string DottedPairs(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (i % 2 == 1 && i + 1 < s.size())
            out += '.';
    }
    return out;
}

} // namespace

// Adds the option number first and then formats by type, so the type rules see the extended text.
// badMac is reset on each call and set only for an address of unexpected length.
std::string ValueText(const std::string& value, int syntax, const CvOptionList* options, bool& badMac,
                      const QueryDialect& dialect)
{
    badMac = false;
    std::string text = value;
    // Compares with the labels, not the numbers: "up" becomes "up(1)" if that option exists. A
    // value matching no label stays as it came.
    if (options)
        for (int i = 0; i < options->count(); ++i)
            if (options->at(i).label == value) {
                text += "(" + std::to_string(options->at(i).number) + ")";
                break;
            }
    if (syntax == dialect.hexPairsType)
        return DottedPairs(text);
    if (syntax == dialect.macType) {
        // The request layer reads an address shorter than six bytes as no value.
        if (text.empty() || text == "(NULL)")
            return "(Zero Length)";
        // Twelve characters are six octets in hex, so "001122334455" becomes "00.11.22.33.44.55".
        // Any other length is returned without dots and flagged through badMac.
        if (text.size() == 12)
            return DottedPairs(text);
        badMac = true;
    }
    return text;
}

// Starts with an empty line and ends every cell, the last one too, with a tab. Rows are written at
// their own length, so one may hold more cells than there are captions.
std::string ReportText(const std::vector<std::string>& captions, const std::vector<std::vector<std::string>>& rows)
{
    std::string out = "\n";
    for (const std::string& c : captions)
        out += c + "\t";
    out += "\n";
    for (const auto& row : rows) {
        for (const std::string& cell : row)
            out += cell + "\t";
        out += "\n";
    }
    return out;
}

namespace {

// The unnamed last parameter is the raw access; it is there to fit the dialect's function type and
// has no effect on this dialect's types.
int CompilerTypeOf(int mibSyntax, const std::string& composed, int)
{
    return TypeCodeOf(mibSyntax, composed);
}

// Gives an index object from another table the same flags the index pass gives the table's own
// index columns.
std::uint32_t CompilerForeignIndex(bool implied)
{
    return implied ? CV_SNMP_NOTACCESS | CV_SNMP_LASTKEY : CV_SNMP_NOTACCESS;
}

// A bit test, so further flags beside the write bit do not matter; the checks below compare the
// whole value instead.
bool CompilerWritable(std::uint32_t access)
{
    return (access & CV_SNMP_WRITEONLY) != 0;
}

bool CompilerHiddenCheck(std::uint32_t access)
{
    return access == CV_SNMP_NOTACCESS || access == (CV_SNMP_NOTACCESS | CV_SNMP_LASTKEY) || access == CV_SNMP_READONLY;
}

// The two field kinds differ only for CV_SNMP_NOTACCESS with CV_SNMP_LASTKEY, which is fixed as a
// text field but not as a list.
bool CompilerFixedField(std::uint32_t access, bool combo)
{
    // A list field of a not-accessible last key stays editable.
    return combo ? access == CV_SNMP_NOTACCESS || access == CV_SNMP_READONLY : CompilerHiddenCheck(access);
}

bool CompilerConvert(std::string& holder, const std::string& text, int type, std::string& message)
{
    return cvsnmp::ConvertSetValue(holder, text, type, message);
}

// Tells two refusals apart through other. A display string in a list field returns false with
// other false; a type outside the switch in a text field returns false with other true.
bool CompilerIndexAccepted(int type, bool combo, bool& other)
{
    other = false;
    if (combo)
        return type == CV_SNMP_INTEGER;
    switch (type) {
    case CV_SNMP_INTEGER:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OBJECT_ID:
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_GAUGE:
    case CV_SNMP_TIMETICKS:
    case CV_SNMP_MACADDRESS:
    case CV_SNMP_DISPLAY_STR: return true;
    default: other = true; return false;
    }
}

} // namespace

const QueryDialect& CompilerDialect()
{
    // Built once and kept until the program ends, so tables may hold its address. The values are
    // matched by position and must follow the member order of QueryDialect.
    static const QueryDialect dialect{
        &CompilerTypeOf,       &AccessFlagsOf,      &CompilerForeignIndex, true,
        &SyntaxText,           &HintText,           CV_SNMP_BIT_STR,       CV_SNMP_MACADDRESS,
        &CompilerWritable,     &CompilerFixedField, &CompilerHiddenCheck,  &CompilerConvert,
        &CompilerIndexAccepted};
    return dialect;
}

} // namespace snmpquery
