#pragma once
// What a query window's list shows. The report it saves and prints, as the user sees it in its
// list: an empty first line, the column captions each followed by a tab, then per row the caption
// and every sub-item each followed by a tab. The values of an index column it lists, in order.
#include <plat/ListView.h>

#include <string>
#include <vector>

namespace appwindows::testing {

inline std::string ListReport(const plat::ListView& list)
{
    std::string report = "\n";
    for (int c = 0; c < list.columnCount(); ++c)
        report += list.columnCaption(c) + "\t";
    report += "\n";
    for (int i = 0; i < list.items().count(); ++i) {
        plat::ListItem* row = list.items().item(i);
        report += row->caption() + "\t";
        for (const std::string& s : row->subItems())
            report += s + "\t";
        report += "\n";
    }
    return report;
}

// The values of the index column `index` a query window lists, in order: the caption of each line
// in Table View, the Value cell of each line of that name in Info (one line a variable).
inline std::vector<std::string> ListedIndexes(const plat::ListView& list, bool tableView, const std::string& index)
{
    std::vector<std::string> values;
    for (int i = 0; i < list.items().count(); ++i) {
        const plat::ListItem* row = list.items().item(i);
        if (tableView)
            values.push_back(row->caption());
        else if (row->caption() == index)
            values.push_back(row->subItem(3));
    }
    return values;
}

} // namespace appwindows::testing
