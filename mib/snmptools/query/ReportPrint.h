#pragma once
// The query window's list on paper. Each line of the report text is a row of cells (its fields
// end with a tab), each column as wide as its widest text where the page has room for all of them.
// Where it has not, the widest columns are narrowed and their texts wrap inside their cells, and
// where not even the longest word of every column fits beside the others, the whole table is
// printed in a smaller font: every column stands on the page and no word is cut.
#include <string>

class QFont;
namespace plat {
class Printer;
}

namespace snmpquery {

// Prints `text` (lines of tab-ended fields, as the window's report makes it) on the open printer,
// in `windowFont` as it is printed (plat::Printer::pageFont), or smaller as above; a new page is
// begun for a row that does not fit below the last one.
void PrintReportTable(plat::Printer& printer, const QFont& windowFont, const std::string& text);

} // namespace snmpquery
