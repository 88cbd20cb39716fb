#pragma once
// The rows of the browser's "Add Table Entry" dialog, without widgets: the columns and INDEX names
// of a table read from the module's object table, the display types, hints and named values of
// the columns, the instance suffix a new row gets from the typed index fields, and the texts of a
// Set's answer.
#include <plat/db/Database.h>

#include <cstdint>
#include <string>
#include <vector>

namespace maskell {

// One named value of an enumerated object ("up(1)").
struct NamedValue {
    int32_t value = 0;
    std::string label;
};
using ValueList = std::vector<NamedValue>;

// One object the dialog shows, in the order read.
struct AddTableRow {
    std::string oid;     // the column's OID as read, without instance suffix
    std::string name;    // its Label (the display name)
    uint8_t type = 0;    // display type
    uint32_t access = 0; // access code
    int valueList = -1;  // position of its value list, -1 for none
};

// The placeholder index name of an entry without INDEX clause.
inline constexpr const char* kIntegerIndexName = "INTEGER";

struct AddTableModel {
    std::vector<AddTableRow> rows;
    std::vector<ValueList> valueLists;
    std::vector<std::string> indexNames; // in INDEX order
    int indexNameCount = 0;
    bool rowMode = false;              // a table, an entry or a column of an entry
    bool complete = false;             // read to the end (the dialog may send)
    std::vector<std::string> messages; // the message boxes of the reading, in order

    bool integerPlaceholder() const { return indexNames.size() == 1 && indexNames[0] == kIntegerIndexName; }
    // Whether `name` is the display name of a row (exact comparison).
    bool isRowName(const std::string& name) const;
};

// Reads the rows of node `tableName` (compared without regard to case) from the object table of
// `module`. An empty module name gives the missing-table message and no rows.
AddTableModel ReadAddTableRows(plat::db::Database& db, const std::string& module, const std::string& tableName);

// The browser's display type of a MIB syntax code before the composed syntax refines it.
int BrowserTypeOf(int mibSyntax);
// The browser's access of a stored Access code (mibdb::kAccess...): read-create is written like
// read-write, not-accessible is an index.
uint32_t BrowserAccessOf(int access);

// Display type of an object row; Mib_Syntax 13 only counts for a selected single object.
uint8_t AddTableDisplayType(int mibSyntax, const std::string& composedSyntax, bool singleObject);
// The name a field's hint gives a display type ("Integer", "Mac Address", ...); null for a type
// without one.
const char* DisplayTypeHintName(int displayType);
// The field's hint of a display type ("SYNTAX:" and its name); empty for a type without one.
std::string SyntaxHint(uint8_t displayType);
// A choice box item: label "(" number ")".
std::string NamedValueItem(const NamedValue& v);

// What a field gives the instance suffix or a value.
struct FieldValue {
    std::string text;    // the part (without its leading ".") or the value text
    std::string message; // a message box to show ("" none)
    bool stop = false;   // the press ends: nothing is sent
};

// The index part of an index column taken by position, by the kind of its field and its display
// type (`list` is the column's value list when its field is a choice box, else null).
FieldValue IndexPart(const AddTableRow& row, const ValueList* list, const std::string& text);
// The value text of an enabled choice box: the label of the item shown, else the typed number.
FieldValue ChoiceValue(const ValueList& list, const std::string& text);

// The message box of the Set's answer (status and failing row of the result).
std::string AddTableReplyText(int32_t status, int32_t row, const std::vector<AddTableRow>& rows);

} // namespace maskell
