#pragma once
// The report a query window saves and prints, as the user sees it in its list: an empty first
// line, the column captions each followed by a tab, then per row the caption and every sub-item
// each followed by a tab.
#include <plat/ListView.h>

#include <string>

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

} // namespace appwindows::testing
