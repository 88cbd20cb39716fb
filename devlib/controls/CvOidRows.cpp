/*
 * Moves values between a descriptor table, which ends at the first row with a null oid, and list
 * views, and computes row values from expressions and conditions. IsListedRow decides which rows
 * take part; the code that fills a list and the code that copies it back both walk the table with
 * that test, so columns or items pair with rows purely by position. Mode 2 serves lists with a
 * column per row, mode 1 lists with an item per row. Expressions and conditions name rows by their
 * index in the whole table, listed or not.
 */
#include "CvOidRows.h"

#include "CvControlProfile.h"

#include <devlib/core/CvExpression.h>
#include <plat/ListView.h>
#include <plat/Rtl.h>
#include <plat/Text.h>

#include <QFontMetrics>

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace devlib {

namespace {

// RowValue returns a reference to this for a row without a value string, so it has to outlive the
// callers.
const std::string kEmpty;

// The text followed by "LR", and at least what this toolkit's list needs to show the text whole.
int textWidth(const plat::ListView* list, const std::string& text)
{
    return std::max(QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(text + "LR")),
                    list->widthForText(text));
}

std::string rowName(const OidDescriptor& row)
{
    return row.name ? std::string(row.name) : std::string();
}

// Truncates toward zero into the 64-bit range (saturating), so that a narrower cast wraps as the
// original's integer conversions did.
int64_t truncToInt64(double v)
{
    // NaN fails the range tests below, and casting it to an integer is undefined.
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    // As a double this literal rounds up to 2^63, the first value the cast cannot hold, hence >=
    // and not >.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Values below 2^63 go through the signed conversion, so negatives wrap: -1 gives
// 18446744073709551615. NaN skips both range tests and ends as 0.
uint64_t truncToUint64(double v)
{
    if (!std::isnan(v) && v >= 18446744073709551615.0)
        return std::numeric_limits<uint64_t>::max();
    if (!std::isnan(v) && v >= 9223372036854775808.0)
        return static_cast<uint64_t>(std::trunc(v));
    return static_cast<uint64_t>(truncToInt64(v));
}

// Matches the name without regard to case. The 32-bit types wrap instead of saturating: 4294967295
// as "int" gives "-1", and -1 as "uint" gives "4294967295". An unknown name returns false and
// leaves `out` untouched, which lets the caller try the display type instead.
bool formatByTypeName(const std::string& name, double v, std::string& out)
{
    const std::string n = plat::lowerText(name);
    if (n == "int")
        out = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(truncToInt64(v))));
    else if (n == "uint")
        out = std::to_string(static_cast<uint32_t>(truncToInt64(v)));
    else if (n == "int64")
        out = std::to_string(truncToInt64(v));
    else if (n == "uint64")
        out = std::to_string(truncToUint64(v));
    else if (n == "double")
        out = plat::FloatToStr(v);
    else
        return false;
    return true;
}

bool formatByDisplayType(uint8_t type, double v, std::string& out)
{
    switch (type) {
    case CV_TYPE_INTEGER: return formatByTypeName("int", v, out);
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE: return formatByTypeName("uint", v, out);
    case CV_TYPE_INT64: return formatByTypeName("int64", v, out);
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: return formatByTypeName("uint64", v, out);
    default: return false;
    }
}

// A row number of a condition or reference: decimal digits only, naming a row of the table.
bool rowNumber(const OidDescriptor* table, const std::string& text, int& row)
{
    // Nine digits at most keep the sum below within an int: 999999999 still fits.
    if (!table || text.empty() || text.size() > 9)
        return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n >= CountDescriptors(table))
        return false;
    row = n;
    return true;
}

} // namespace

const std::string& RowValue(const OidDescriptor& row)
{
    return row.value ? *row.value : kEmpty;
}

// Mode 1 also demands a non-empty name, as the name becomes the item's caption there; other modes
// let nameless rows through. An access value that is neither index nor computed needs its lowest
// bit set.
bool IsListedRow(const OidDescriptor& row, int mode)
{
    if (!row.selected)
        return false;
    if (!(row.access == CV_ACCESS_INDEX || row.access == CV_ACCESS_COMPUTED || (row.access & 1)))
        return false;
    return mode != 1 || (row.name && *row.name);
}

int CountListedRows(const OidDescriptor* table, int mode)
{
    if (!table)
        return 0;
    int n = 0;
    for (const OidDescriptor* r = table; r->oid; ++r)
        n += IsListedRow(*r, mode);
    return n;
}

void BuildTableColumns(const OidDescriptor* table, plat::ListView* list, bool autoWidth)
{
    if (!list)
        return;
    list->items().clear();
    if (!table)
        return;
    std::vector<std::string> names;
    // Nameless rows still get a column, so that column numbers stay in step with the cells of
    // TableRowLine.
    for (const OidDescriptor* r = table; r->oid; ++r)
        if (IsListedRow(*r, 2))
            names.push_back(rowName(*r));
    // Columns are rebuilt only when their number differs; otherwise the present ones keep their
    // captions and just the widths below change.
    if (list->columnCount() != static_cast<int>(names.size())) {
        list->clearColumns();
        for (const std::string& name : names)
            list->addColumn(name);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // A nameless row's column is hidden by zero width, whether or not autoWidth is set.
        if (names[i].empty())
            list->setColumnWidth(int(i), 0);
        else if (autoWidth)
            list->setColumnWidth(int(i), textWidth(list, names[i]));
    }
}

// Adds up the widths of the names, not of the cells. Nameless rows count nothing, matching their
// zero-width columns; a null table or list gives 0.
int TableColumnsWidth(const OidDescriptor* table, const plat::ListView* list)
{
    int width = 0;
    for (const OidDescriptor* r = table; list && r && r->oid; ++r)
        if (IsListedRow(*r, 2) && r->name && *r->name)
            width += textWidth(list, r->name);
    return width;
}

// The first listed row becomes the caption and each later one a sub-item, so column c > 0 is
// subItems[c - 1]. SelectedItemToRows reads back in the same order.
plat::NewListItem TableRowLine(const OidDescriptor* table)
{
    plat::NewListItem line;
    bool first = true;
    for (const OidDescriptor* r = table; r && r->oid; ++r) {
        if (!IsListedRow(*r, 2))
            continue;
        if (first)
            line.caption = RowValue(*r);
        else
            line.subItems.push_back(RowValue(*r));
        first = false;
    }
    return line;
}

// Only widens, never narrows. `line` must come from TableRowLine for the same table, as the
// sub-items are indexed without a bounds check.
void WidenToLine(const OidDescriptor* table, plat::ListView* list, const plat::NewListItem& line)
{
    int column = 0;
    for (const OidDescriptor* r = table; r && r->oid && list; ++r) {
        if (!IsListedRow(*r, 2))
            continue;
        if (r->name && *r->name && column < list->columnCount()) {
            const std::string& cell = column == 0 ? line.caption : line.subItems[size_t(column) - 1];
            const int w = textWidth(list, cell);
            if (list->columnWidth(column) < w)
                list->setColumnWidth(column, w);
        }
        // Counts nameless rows too, since they occupy a cell in the line.
        ++column;
    }
}

void AddTableRow(const OidDescriptor* table, plat::ListView* list, bool autoWidth)
{
    if (!table || !list)
        return;
    std::vector<plat::NewListItem> lines{TableRowLine(table)};
    // Has to come before the lines are moved into the list.
    if (autoWidth)
        WidenToLine(table, list, lines.front());
    list->items().addItems(std::move(lines));
}

void BuildNameValueColumns(plat::ListView* list, const std::string& firstCaption, const std::string& secondCaption,
                           bool autoWidth)
{
    if (!list)
        return;
    list->items().clear();
    // The two captions are used only when the list does not already have two columns; the widths
    // below measure whatever captions the list holds.
    if (list->columnCount() != 2) {
        list->clearColumns();
        list->addColumn(firstCaption);
        list->addColumn(secondCaption);
    }
    if (autoWidth)
        for (int i = 0; i < 2; ++i)
            list->setColumnWidth(i, textWidth(list, list->columnCaption(i)));
}

void AddNameValueRows(const OidDescriptor* table, plat::ListView* list, bool autoWidth)
{
    if (!table || !list)
        return;
    for (const OidDescriptor* r = table; r->oid; ++r) {
        // Mode 1 guarantees a non-null name, which the caption and width calls below rely on.
        if (!IsListedRow(*r, 1))
            continue;
        plat::ListItem* item = list->items().add();
        item->setCaption(r->name);
        item->addSubItem(RowValue(*r));
        if (autoWidth && list->columnCount() >= 2) {
            list->setColumnWidth(0, std::max(list->columnWidth(0), textWidth(list, r->name)));
            list->setColumnWidth(1, std::max(list->columnWidth(1), textWidth(list, RowValue(*r))));
        }
    }
}

// Copies the selected item's cells back into the rows. A positive n limits how many listed rows
// are filled: with n = 2 the caption and the first sub-item are copied. Zero or less means no
// limit.
void SelectedItemToRows(plat::ListView* list, OidDescriptor* table, int n)
{
    if (!list || !table)
        return;
    plat::ListItem* item = list->selected();
    if (!item)
        return;
    int column = 0;
    for (OidDescriptor* r = table; r->oid; ++r) {
        if (!IsListedRow(*r, 2))
            continue;
        if (n > 0 && column >= n)
            break;
        if (r->value)
            *r->value = column == 0 ? item->caption() : item->subItem(column - 1);
        // A row without a value string still uses up its column, or the later cells would land in
        // the wrong rows.
        ++column;
    }
}

// The k-th item goes to the k-th listed row; captions are not compared, so the items must still be
// in the order AddNameValueRows added them.
void NameValueItemsToRows(plat::ListView* list, OidDescriptor* table, int n)
{
    if (!list || !table)
        return;
    int k = 0;
    for (OidDescriptor* r = table; r->oid; ++r) {
        if (!IsListedRow(*r, 1))
            continue;
        if (k >= list->items().count() || (n > 0 && k >= n))
            break;
        if (r->value)
            *r->value = list->items().item(k)->subItem(0);
        ++k;
    }
}

int EditKindOfRow(const OidDescriptor& row)
{
    switch (row.type) {
    case CV_TYPE_BOOL: return CV_EDIT_CHECK;
    case CV_TYPE_INTEGER:
    case CV_TYPE_OCTETS:
    case CV_TYPE_OID: return row.labels ? CV_EDIT_CHOICE : CV_EDIT_PLAIN;
    case CV_TYPE_IPADDRESS:
    case CV_TYPE_TIMETICKS: return CV_EDIT_SPLIT;
    default: return CV_EDIT_PLAIN;
    }
}

// Replaces "$" and the digits after it with that row's value, taking as many digits as follow:
// "$12" is row 12, not row 1 and a "2". With three rows and "5" in row 1, "$1+$99" becomes
// "5+$99", as a reference to no row stays as written. Inserted values are not scanned again.
std::string SubstituteRowValues(const OidDescriptor* table, const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            int row = 0;
            if (rowNumber(table, text.substr(i + 1, j - i - 1), row))
                out += RowValue(table[row]);
            else
                out += text.substr(i, j - i);
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void ApplyOidExpressions(std::vector<SnmpOIDExpression>& expressions, OidDescriptor* table, bool writeSide)
{
    if (!table)
        return;
    const int rows = CountDescriptors(table);
    // All results are computed before any is stored, so each expression sees the table as it was
    // on entry: "$1" for row 0 and "$0" for row 1 swap the two values.
    for (SnmpOIDExpression& e : expressions) {
        const std::string& expr = writeSide ? e.writeExpression : e.readExpression;
        if (expr.empty() || e.row < 0 || e.row >= rows)
            continue;
        double v = EvaluateExpression(SubstituteRowValues(table, expr));
        std::string text;
        bool made = false;
        if (CvExpressionResultFn result = ActiveControlProfile().expressionResult) {
            made = result(e.typeName, table[e.row].type, writeSide, v, text);
        } else {
            // On the read side the expression's type name has priority and the row's display type
            // is the fallback; the write side uses the display type alone.
            made = !writeSide && formatByTypeName(e.typeName, v, text);
            if (!made)
                made = formatByDisplayType(table[e.row].type, v, text);
        }
        // Without a new text the previous result stays, and the second loop still writes it to the
        // row.
        if (made)
            e.result = text;
    }
    for (const SnmpOIDExpression& e : expressions) {
        const std::string& expr = writeSide ? e.writeExpression : e.readExpression;
        if (expr.empty() || e.row < 0 || e.row >= rows)
            continue;
        if (table[e.row].value)
            *table[e.row].value = e.result;
    }
}

bool FindConditionOperator(const std::string& term, size_t& position, size_t& length)
{
    // The order of this list decides, not the place in the term. Two-character operators come
    // first, or "3>=10" would split at ">" and leave "=10" as the value.
    static const char* const ops[] = {"<>", ">=", "<=", ">", "<", "="};
    for (const char* op : ops) {
        size_t p = term.find(op);
        if (p != std::string::npos) {
            position = p;
            length = std::char_traits<char>::length(op);
            return true;
        }
    }
    return false;
}

// The left side must be a bare row number, the right side is literal text: "2=up" asks whether row
// 2 holds "up". A term without an operator or with an invalid row is false. The comparison is
// textual, so "10" sorts before "9".
bool EvaluateComparison(const OidDescriptor* table, const std::string& term)
{
    size_t pos = 0, len = 0;
    if (!FindConditionOperator(term, pos, len))
        return false;
    int row = 0;
    if (!rowNumber(table, term.substr(0, pos), row))
        return false;
    const std::string op = term.substr(pos, len);
    const std::string& a = RowValue(table[row]);
    const std::string b = term.substr(pos + len);
    // std::string compares octets as unsigned char through char_traits<char>::compare.
    const int c = a.compare(b);
    if (op == "<>")
        return c != 0;
    if (op == ">=")
        return c >= 0;
    if (op == "<=")
        return c <= 0;
    if (op == ">")
        return c > 0;
    if (op == "<")
        return c < 0;
    return c == 0;
}

// Works strictly left to right with no precedence: "0=a|1=b&2=c" means (0=a or 1=b) and 2=c. An
// empty condition is true.
bool EvaluateRowCondition(const OidDescriptor* table, const std::string& condition)
{
    bool result = true;
    char connector = 0;
    std::string rest = condition;
    bool more = !rest.empty();
    while (more) {
        size_t amp = rest.find('&');
        size_t bar = rest.find('|');
        std::string term;
        char next = 0;
        if (amp == std::string::npos && bar == std::string::npos) {
            term = rest;
            more = false;
        } else if (amp != std::string::npos && (bar == std::string::npos || amp < bar)) {
            term = rest.substr(0, amp);
            rest = rest.substr(amp + 1);
            // The connector found here joins this term to the following one; `connector` still
            // holds the one before it.
            next = '&';
        } else {
            term = rest.substr(0, bar);
            rest = rest.substr(bar + 1);
            next = '|';
        }
        // An empty term, as after a trailing connector, evaluates to false: "0=a&" is false, while
        // "0=a|" keeps the result of "0=a".
        const bool v = EvaluateComparison(table, term);
        if (connector == '&')
            result = result && v;
        else if (connector == '|')
            result = result || v;
        else
            result = v;
        connector = next;
    }
    return result;
}

} // namespace devlib
