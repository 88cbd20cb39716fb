#pragma once
// Plain functions over the rows of a descriptor table: which rows a list shows, filling a list
// view from the rows' value texts and reading it back, the editor kind a row needs, values
// computed from expressions over other rows, and row conditions.
#include <devlib/core/OidDescriptor.h>
#include <plat/ListView.h>

#include <cstdint>
#include <string>
#include <vector>

namespace devlib {

// One computed row of an OID-bound control: the read expression turns received values into what
// the form shows, the write expression turns the form's value back before a Set.
struct SnmpOIDExpression {
    int32_t row = 0;
    std::string readExpression;
    std::string writeExpression;
    std::string result;
    std::string typeName; // "int", "uint", "int64", "uint64", "double" or empty
};

// Editor kinds of a row.
constexpr int CV_EDIT_PLAIN = 0;
constexpr int CV_EDIT_SPLIT = 1;
constexpr int CV_EDIT_CHOICE = 2;
constexpr int CV_EDIT_CHECK = 3;

bool IsListedRow(const OidDescriptor& row, int mode);
int CountListedRows(const OidDescriptor* table, int mode);
void BuildTableColumns(const OidDescriptor* table, plat::ListView* list, bool autoWidth);
// How wide the columns BuildTableColumns makes with `autoWidth` are together: each named column as
// its caption needs.
int TableColumnsWidth(const OidDescriptor* table, const plat::ListView* list);
void AddTableRow(const OidDescriptor* table, plat::ListView* list, bool autoWidth);
// The line AddTableRow adds for the table's row, and the widening of the list's named columns to
// the line's cells that it does with `autoWidth`.
plat::NewListItem TableRowLine(const OidDescriptor* table);
void WidenToLine(const OidDescriptor* table, plat::ListView* list, const plat::NewListItem& line);
void BuildNameValueColumns(plat::ListView* list, const std::string& firstCaption, const std::string& secondCaption,
                           bool autoWidth);
void AddNameValueRows(const OidDescriptor* table, plat::ListView* list, bool autoWidth);
void SelectedItemToRows(plat::ListView* list, OidDescriptor* table, int n);
void NameValueItemsToRows(plat::ListView* list, OidDescriptor* table, int n);
int EditKindOfRow(const OidDescriptor& row);

// "$<digits>" replaced by the value text of that row; a reference to no row of the table stays as
// it is written.
std::string SubstituteRowValues(const OidDescriptor* table, const std::string& text);
void ApplyOidExpressions(std::vector<SnmpOIDExpression>& expressions, OidDescriptor* table, bool writeSide);
// The first of "<>", ">=", "<=", ">", "<", "=" found in the term; false when none occurs.
bool FindConditionOperator(const std::string& term, size_t& position, size_t& length);
// "<row><op><text>": the row's value text compared with the text octet by octet. A row number that
// names no row of the table makes the term false.
bool EvaluateComparison(const OidDescriptor* table, const std::string& term);
// Terms joined by "&" and "|", combined strictly from left to right; an empty condition is true.
bool EvaluateRowCondition(const OidDescriptor* table, const std::string& condition);

// The value text of a row, empty when the row has none.
const std::string& RowValue(const OidDescriptor& row);

} // namespace devlib
