#pragma once
// The variable table of a MIB node as the query window and its set dialogs use it: one entry per
// object to query, read from the module's object table in the MIB database, with its OID, name,
// type code, access flags and the labels of its named numbers; the texts the windows show for
// type codes, access values and received values; and the tab-separated report of a list. No
// widgets: the forms of QueryForm.h and SetForms.h show what this builds.
#include <mib/snmptools/snmpreq/CvSNMPRequest.h>
#include <plat/db/Database.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace snmpquery {

// What tells the SNMP layers of the two MIB programs apart in the query window: the type codes
// and access flags an object row gets, the texts of those codes, which access flags may be
// written, how a typed value is checked, and which index columns can name a new row. The MIB
// compiler's request layer is CompilerDialect(); the MIB browser brings its own.
struct QueryDialect {
    // Type code of an object row (Mib_Syntax, Composed_Syntax, ACCESS); 0 when it has none.
    int (*typeOf)(int mibSyntax, const std::string& composedSyntax, int access);
    // Access flags of an ACCESS value (not accessible-for-notify, which fails the build).
    std::uint32_t (*accessOf)(int access);
    // The access flags of an index entry taken from another table (IMPLIED or not).
    std::uint32_t (*foreignIndexAccess)(bool implied);
    // Index entries of the table get the not-accessible flags of their IMPLIED mark at the end.
    bool indexPass;
    // The Syntax cell and the set dialog's hint of a type code.
    std::string (*syntaxText)(int type);
    std::string (*hintText)(int type);
    // The type codes shown as dotted hexadecimal pairs and as MAC addresses.
    int hexPairsType;
    int macType;
    // Whether an entry of these flags may be written (a table with one is writable).
    bool (*writable)(std::uint32_t access);
    // Whether a column of these flags is fixed in the set row dialog (its field disabled, its
    // check box hidden); `combo` for a field with a list of values.
    bool (*fixedField)(std::uint32_t access, bool combo);
    bool (*hiddenCheck)(std::uint32_t access);
    // Checks a typed value by its type code and stores the text to send; false with the message
    // to show when it is not one (the holder keeps its text).
    bool (*convert)(std::string& holder, const std::string& text, int type, std::string& message);
    // Whether an index column of a new row names the instance: a list field (`combo`) or an edit
    // of the type; `other` asks for "Other Value in Add_TableEntry".
    bool (*indexAccepted)(int type, bool combo, bool& other);
};

const QueryDialect& CompilerDialect();

// One entry of the table; `options` points into the table's own option lists.
struct QueryEntry {
    std::string oid;
    std::string name;
    int syntax = 0;
    std::uint32_t access = 0;
    const CvOptionList* options = nullptr;
    int rawAccess = 0; // the object row's ACCESS (0 for an index taken from another table)

    bool operator==(const QueryEntry&) const = default;
};

struct QueryTable {
    std::vector<QueryEntry> entries;
    int indexCount = 0;   // the first indexCount entries are the index columns, in INDEX order
    int indexColumn = -1; // the selected not-accessible index column, when only it is listed
    int listKind = 0;     // 1: the query walks a table; 0: it gets scalars
    // The option lists of the first enumerated objects.
    std::vector<std::unique_ptr<CvOptionList>> optionLists;
    const QueryDialect* dialect = &CompilerDialect();

    // The entry whose name is `name`, or null.
    const QueryEntry* find(const std::string& name) const;
    // Whether some entry may be written (read-write, write-only or read-create).
    bool anyWritable() const;
};

// Enumerated objects beyond this many get no option list.
inline constexpr int kMaxOptionLists = 40;
// Entries of one option table in the source text, its closing {0, NULL} entry included.
inline constexpr int kMaxOptionEntries = 40;

// What a build has to show: the status text ("" when none) and the message boxes, in order.
struct BuildReport {
    bool ok = true;
    std::string status;
    std::vector<std::string> messages;
};

// Builds the table of `node` in module `module`'s object table. A failure leaves what was filled
// before it, with "Query Failed!" as status.
BuildReport BuildQueryTable(plat::db::Database& db, const std::string& module, const std::string& node,
                            QueryTable& table, const QueryDialect& dialect = CompilerDialect());

// Type code of an object row (Mib_Syntax and Composed_Syntax); 0 when it has none.
int TypeCodeOf(int mibSyntax, const std::string& composedSyntax);
// Access flags of an ACCESS value (not for accessible-for-notify, which fails the build).
std::uint32_t AccessFlagsOf(int access);

// One INDEX item: the index object's name, its Mib_Syntax and whether it is IMPLIED.
struct IndexItem {
    std::string name;
    int mibSyntax = -1;
    bool implied = false;
};
std::vector<IndexItem> ParseIndexClause(const std::string& clause);
// Named numbers ("up(1)" a line) into an option list; false with the message on a bad line.
bool ParseNamedNumbers(const std::vector<std::string>& lines, CvOptionList& list, std::string& message);

// The Syntax cell of a type code, the Access cell of a raw ACCESS value, the hint of a type code
// in the set table row dialog.
std::string SyntaxText(int syntax);
std::string AccessText(int rawAccess);
std::string HintText(int syntax);
// An option as the combo boxes show it: label "(" number ")".
std::string OptionItemText(const CvOptionList::Entry& e);

// A received value as a list cell shows it. `badMac` tells that a MAC address value had a length
// other than 0 or 12 (the value is then returned as received).
std::string ValueText(const std::string& value, int syntax, const CvOptionList* options, bool& badMac,
                      const QueryDialect& dialect = CompilerDialect());

// Looks a code up in a table of texts.
struct CodeText {
    int code;
    const char* text;
};
std::string CodeTextOf(const CodeText* table, std::size_t n, int code, const char* other);
template <std::size_t N>
std::string CodeTextOf(const CodeText (&table)[N], int code, const char* other)
{
    return CodeTextOf(table, N, code, other);
}

// The tab-separated report of a list: an empty first line, the captions each followed by a tab,
// then per row the caption and every sub-item each followed by a tab, rows on lines of their own.
std::string ReportText(const std::vector<std::string>& captions, const std::vector<std::vector<std::string>>& rows);

} // namespace snmpquery
